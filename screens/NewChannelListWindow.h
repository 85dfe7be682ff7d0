#pragma once
// The lobby's channel list ("newChannelListWin"): one page of the race rooms of the current race
// type, asked for on the first frame after the window opens and every 5,000 ms while it is open
// and no popup is shown, with paging, joining or watching the selected room (a locked room asks
// for its password first), the quick joins, and the creation of a room of one's own with its
// title, password, individual or team play, player count, entrance licence, booster and exercise
// options. Once the session is in a room the scene (or, without one, the window itself) opens the
// room window "newChannelWin" in its place.
//
// Children (by id, each required): "channelList" (a ChannelListWidget of room items whose
// "selectAction" is "selectChannel"), "pageOfChannelList", "playerList", "observeChannelBtn",
// "joinIndividualBtn", "joinTeamBtn"; the creation window "newCreateChannelWin" with
// "channelTitleEdit", "selectedCarLabel", "privateChk", "channelPasswordEdit", "individualChk",
// "teamChk", "numPlayersLabel", "numPlayersSpin", "numTeamsLabel", "numTeamsSpin",
// "entranceLimitSpin", "myEntranceLimit", "unlimitedChk", "boosterChk", "gameChk"; the time-attack
// creation window "newCreateTAChannelWin" with "taChannelTitleEdit", "taPrivateChk",
// "taSelectedCarLabel", "taChannelPasswordEdit"; the password window "newJoinPrivateChannelWin"
// with "joinPrivateTitleLabel" and "joinPrivatePasswordEdit". A definition without one of them is
// refused ("Could not find widget '%s'").
//
// Actions: "prevChannelList", "nextChannelList", "refreshChannels", "selectChannel",
// "joinChannel", "observeChannel", "joinPrivateChannel", "joinIndividualQuickly",
// "joinTeamQuickly", "modalCreateChannelWin", "privateGame", "taPrivateGame", "individualGame",
// "teamGame", "createChannel", "closeChannelList". Main thread only.

#include "ui/WindowWidget.h"

#include <cstdint>

class ChannelListWidget;
class CheckWidget;
class ClientScene;
class EditWidget;
class LabelWidget;
class ListWidget;
class SpinWidget;
struct ChannelInfo;
struct LobbyUser;

class NewChannelListWindow : public WindowWidget {
public:
    static constexpr std::uint32_t kRefreshMs = 5000;
    static constexpr int kWaitMs = 5000;
    // Bits of the requests under way.
    static constexpr int kPendingRefresh = 1;   // the automatic refresh
    static constexpr int kPendingPage = 2;      // a page the player asked for

    NewChannelListWindow() = default;

    void Create(float x0, float y0, float x1, float y1) override;
    void Eval(DataNode* node) override;
    void Show() override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Update(std::uint32_t elapsedMs) override;

    // The page shown (from 0, as the server counts), and the list rebuilt from the session.
    std::uint32_t GetPage() const { return page; }
    int GetPending() const { return pending; }
    // Makes a room with the last quick join's choice (no room matched it).
    void QuickCreate();
    // The creation window's inputs become a room request; false when a check refused them (its
    // message shown) or nothing was sent.
    bool CreateChannel();

    // What the garage scene hands on: a page of the list arrived, the lobby's players.
    // The current car's name again in a creation window that is shown.
    void OnCurrentCarChanged();
    void OnChannelListPage(std::uint32_t gameMode, std::uint32_t page, std::uint32_t pageCount, int count,
                           const ChannelInfo* entries);
    void OnLobbyPlayers(int count, const LobbyUser* users);
    ListWidget* GetLobbyPlayerList() { return playerList; }
    ChannelListWidget* GetChannelList() const { return channelList; }

private:
    void RequestPage(std::uint32_t wanted, bool byPlayer);
    // The session's page arrived (from the scene or seen by Update): the pending bits, the label
    // and the rows.
    void TakePage();
    void FillList();
    const ChannelInfo* SelectedEntry() const;
    void JoinSelected(bool watch);
    void PrepareCreateWindow();
    // An installed driver with races left, else the first permanent one, installed with a word.
    void EnsureDriver();
    void UpdateCountWidgets();
    void Message(const char* key);
    void Wait();

    // The handlers of the window's action table (HandleAction); they run only with a session.
    bool DoRefreshChannels(Widget* source, DataNode* action);
    bool DoPrevChannelList(Widget* source, DataNode* action);
    bool DoNextChannelList(Widget* source, DataNode* action);
    bool DoSelectChannel(Widget* source, DataNode* action);
    bool DoJoinChannel(Widget* source, DataNode* action);
    bool DoObserveChannel(Widget* source, DataNode* action);
    bool DoJoinPrivateChannel(Widget* source, DataNode* action);
    bool DoJoinQuickly(Widget* source, DataNode* action);
    bool DoModalCreateChannelWin(Widget* source, DataNode* action);
    bool DoPrivateGame(Widget* source, DataNode* action);
    bool DoTaPrivateGame(Widget* source, DataNode* action);
    bool DoGameKind(Widget* source, DataNode* action);
    bool DoCreateChannel(Widget* source, DataNode* action);
    bool DoCloseChannelList(Widget* source, DataNode* action);

    ChannelListWidget* channelList = nullptr;
    LabelWidget* pageLabel = nullptr;
    ListWidget* playerList = nullptr;
    Widget* observeButton = nullptr;
    Widget* quickIndividualButton = nullptr;
    Widget* quickTeamButton = nullptr;
    WindowWidget* createWindow = nullptr;
    EditWidget* titleEdit = nullptr;
    LabelWidget* carLabel = nullptr;
    CheckWidget* privateCheck = nullptr;
    EditWidget* passwordEdit = nullptr;
    CheckWidget* individualCheck = nullptr;
    CheckWidget* teamCheck = nullptr;
    Widget* playersLabel = nullptr;
    SpinWidget* playersSpin = nullptr;
    Widget* teamsLabel = nullptr;
    SpinWidget* teamsSpin = nullptr;
    SpinWidget* entranceSpin = nullptr;
    LabelWidget* myLicenseLabel = nullptr;
    CheckWidget* unlimitedCheck = nullptr;
    CheckWidget* boosterCheck = nullptr;
    CheckWidget* exerciseCheck = nullptr;
    WindowWidget* taCreateWindow = nullptr;
    EditWidget* taTitleEdit = nullptr;
    CheckWidget* taPrivateCheck = nullptr;
    LabelWidget* taCarLabel = nullptr;
    EditWidget* taPasswordEdit = nullptr;
    WindowWidget* passwordWindow = nullptr;
    LabelWidget* passwordTitleLabel = nullptr;
    EditWidget* joinPasswordEdit = nullptr;

    std::uint32_t elapsed = 0;           // ms since the last request of the list
    std::uint32_t refreshInterval = 0;   // 0 right after opening: the first frame asks
    std::uint32_t page = 0;
    int pending = 0;
    std::uint32_t listVersion = ~0u;     // the session's list last taken
    std::uint32_t joinChannelId = 0;     // the locked room waiting for its password
    bool joinAsObserver = false;
    bool quickTeam = false;
};
