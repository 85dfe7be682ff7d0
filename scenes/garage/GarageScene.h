#pragma once
// NewGarageScene: the garage ("newGarage"), the player's home screen online and offline. Every
// garage, lobby and community window lives in it (the main menu, the garage window, the shops,
// the channel list and race room, the licence, community, follow, profile, quest, car
// information and car change windows), all from the scene's definition in the UI data. The scene
// itself owns what those windows share:
// - the dialogs: confirmation ("newConfirmWin"), text input ("newInputTextWin"), the warning
//   and information boxes, the wait for a server answer ("waitResponseWin" after 5000 ms);
// - the status bar: the money ("currentMA"), the current car ("currentCarLabel",
//   "currentCarEdt"), the quest, community, option, back and logout buttons;
// - the car on the garage's own stage (its 3-D world), the garage chat panel, the car reward and
//   present windows.
//
// Three things reach it: the scene manager (load, update, draw, input), the actions no window
// consumed (OnAction, GarageActions.cpp: a table from action word to handler; navigation, the
// race type and the practice rooms, repairs, the player popup, following) and the game
// session's events (GarageEvents.cpp: join and create results, the move to the race, rewards,
// invitations, follow answers; most are handed to the window that asked).
//
//     scene
//         id newGarage
//         window ( id mainMenu, popup modeless, ... button ( action ( createQuickRace ) ) )
//
// A definition without one of the windows the scene needs stops the loading with Error "Could
// not find widget '<id>'". Main thread only.

#include "game/session/CommunityListener.h"
#include "game/session/GarageListener.h"
#include "game/session/ProgressListener.h"
#include "game/session/RaceListener.h"
#include "game/session/RoomListener.h"
#include "scenes/ClientScene.h"
#include "screens/GarageHost.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ButtonWidget;
class Car;
class CarChangeWindow;
class CarInfoWindow;
class CarWidget;
class CardWidget;
class ChampionshipListWindow;
class CheckWidget;
class CommunityWindow;
class ConsumptionItemWindow;
class EditWidget;
class FollowWindow;
class GuideNoticeWindow;
class LabelWidget;
class ListWidget;
class NewAgencyShopWindow;
class NewCarShopWindow;
class NewChannelListWindow;
class NewChannelWindow;
class NewGarageWindow;
class NewPartShopWindow;
class OptionWindow;
class PopupMenuWindow;
class PreviewWidget;
class PriceWidget;
class RewardListWidget;
class UserProfileWindow;
class WindowWidget;
struct Price;

class NewGarageScene : public ClientScene,
                       public GarageHost,
                       public GarageListener,
                       public RoomListener,
                       public RaceListener,
                       public CommunityListener,
                       public ProgressListener {
public:
    // How long a request waits for its answer before "waitResponseWin" opens, ms.
    static constexpr int kWaitResponseMs = 5000;
    // A frame counts at most this much against the wait, ms.
    static constexpr int kMaxFrameMs = 1000;
    // Wait states of waitTimer.
    static constexpr int kNotWaiting = -2;
    static constexpr int kWaitExpired = -1;
    // A chat line stays opaque this long, then fades out over kChatFadeMs.
    static constexpr std::uint32_t kChatOpaqueMs = 30000;
    static constexpr std::uint32_t kChatFadeMs = 2000;
    static constexpr const char* kMenuMusic = "Sound/menu01.ogg";
    // The build revision "closeNoticeWin" stores in "noticeRev".
    static constexpr int kNoticeRevision = 10005;

    NewGarageScene();
    ~NewGarageScene() override;

    // Scene.
    void OnLoad(DataNode* definition) override;
    void Update(std::uint32_t now) override;
    bool OnAction(Widget* source, DataNode* action) override;
    bool OnKey(const KeyMessage& message) override;
    Widget* GetChatEdit() override;
    bool HandleCancel(int command) override;
    bool CancelWithoutGrid() override;

    // The shared dialogs and the status bar (GarageHost).
    void ShowMessage(const char16_t* text, int flag) override;
    void ShowWaitResponse(int ms) override;
    void HideWaitResponse() override;
    void OpenConfirmWindow(const char16_t* text, const char* okAction, const char* cancelAction,
                           const Price* price) override;
    void UpdateMoneyDisplay() override;
    void UpdateCurrentCarLabel() override;
    void UnloadGarageCar() override;
    void OpenInputWindow(const char16_t* prompt, int maxLength, const char* okAction,
                         const char* cancelAction) override;
    // The car of the garage's stage for the selected car (nothing without one).
    void LoadGarageCar();
    // The chosen car is the one that could not be put on the stage.
    bool IsGarageCarRefused() const;
    // mustSelect 1: the player has to choose (the window cannot be cancelled).
    void OpenCarChangeWindow(int mustSelect) override;
    void StartWhisper(const char16_t* name) override;
    void CreateQuickRace();
    void CreateTimeAttack();
    void OnPopupMessage(const char* message);
    void ShowCarReward(std::uint32_t itemId);
    void CloseCarReward();
    void ResetChatFade();
    // Appends a chat line to the garage chat panel, stamped now.
    void AddChatLine(const char16_t* text, const float rgba[4]);
    // CommunityListener: the session's chat lines, in the colour of their kind.
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override;

    // Connection events.
    void OnDisconnected() override;

    // Room events.
    void OnRecv1005(std::uint32_t gameMode, std::uint32_t page, std::uint32_t pageCount, int count,
                    const ChannelInfo* channels) override;
    void OnEnterLobby(int count, const LobbyUser* users) override;
    void OnJoinChannelResult(std::uint8_t result, const ChannelInfo& room, int ownerSeat, int ownSeat,
                             int value) override;
    void OnCreateChannelResult(std::uint32_t roomId) override;
    void OnOwnerChanged(int seat) override;
    void OnRecv1103(int state) override;
    void OnRecv1107(int fromSeat, int toSeat, const RoomSlot& slot) override;
    void OnRecv1109(const char16_t* title) override;
    void OnSlotCarChanged(int seat, const RoomSlot& slot) override;
    void OnRecv1169(std::uint32_t value, int count, const RaceRecord* records) override;
    void OnUserJoinedChannel(int mode, int seat, const RoomSlot& slot) override;
    void OnUserLeftChannel(int seat) override;
    void OnLeftChannel() override;
    void OnSlotByteChanged(int seat, int ready) override;

    // Race events.
    void OnStartLoading() override;
    void OnRecv1046(int status) override;
    void OnRecv1164() override;

    // Garage events.
    void OnShopItems(const std::vector<ItemInfo>& items, const char* shopName) override;
    void OnRecv1062(std::uint8_t result, int carId, std::uint32_t itemId, std::uint32_t paintPartId,
                    std::uint32_t paintItemId) override;
    void OnPurchaseResult(std::uint8_t result, const MailItem& gift, int value) override;
    void OnRecv1075(std::uint8_t result, int count, const OwnedPart* parts) override;
    void OnRecv1077(int kind, int value) override;
    void OnRepairResult(std::uint8_t result, std::uint32_t itemId) override;
    void OnRecv1086(std::uint8_t result, int count, const IdPair* entries) override;
    void OnStaffData(std::uint8_t result, int count, const StaffItem* staff) override;

    // Community events.
    void OnInvited(const char16_t* invitingPlayer, const ChannelRef& room) override;
    void OnFollowPlayerInfo(std::uint8_t result, const char16_t* player, const ChannelRef& room) override;
    void OnClubInvitation(const char16_t* club, const char16_t* invitingPlayer) override;
    // Another player's profile (offline: the player's own) opens the profile window.
    void OnRecv1143(const PlayerProfile& profile) override;
    // Friends, mutes, clubs and mail, handed to "newCommunityWin".
    void OnCommunityChanged(int kind) override;
    void OnClubList(int pageCount, int page, int count, const ClubEntry* clubs) override;
    void OnRecv1042(int result) override;
    void OnRecv1043() override;
    // The server's answer to the chat macros the options sent, handed to "newOptionWin".
    void OnSetChatMacrosOk() override;
    void OnSetChatMacrosFailed(std::uint8_t code) override;

    // Progress events.
    void OnRewards(int reason, int count, const RewardRecord* rewards) override;
    void OnRecv1153(int category, const std::vector<LicenseRecord>& records) override;

    // State, for the status bar's keys and the tests.
    int GetWaitTimer() const { return waitTimer; }
    Car* GetGarageCar() const { return garageCar; }
    const std::vector<std::uint32_t>& GetChatTimes() const { return chatTimes; }
    // The alpha of a chat line stamped at rowTime, at now: 1 for 30 s, then down to 0 over 2 s.
    static float ChatAlpha(std::uint32_t now, std::uint32_t rowTime);
    // The clock the chat fade reads (the render device's, or this one; tests).
    using Clock = std::uint32_t (*)();
    static void SetClock(Clock clock);

private:
    void LookUpWidgets();
    void ChooseFirstWindow();
    void UpdateChatFade();
    bool IsOpen(WindowWidget* window) const;
    bool IsModalOpen(WindowWidget* window) const;
    void Open(WindowWidget* window);
    void OpenModal(WindowWidget* window);
    void Close(WindowWidget* window);
    void ShowMessageKey(const char* key, int flag);
    void PressButton(Widget* button);
    void FillReplayList();
    bool PlaySelectedReplay();
    void OpenModalWindow(const char* name);
    void GoAnchor(DataNode* action);
    // The handlers of the garage's action table (OnAction), one for each action word or group of
    // words; each takes the action.
    bool DoPlay2d(Widget* source, DataNode* action);
    bool DoMusic(Widget* source, DataNode* action);
    bool DoGoAnchor(Widget* source, DataNode* action);
    bool DoAskLogout(Widget* source, DataNode* action);
    bool DoModal(Widget* source, DataNode* action);
    bool DoModeless(Widget* source, DataNode* action);
    bool DoCloseModeless(Widget* source, DataNode* action);
    bool DoShowScene(Widget* source, DataNode* action);
    bool DoShowOrHide(Widget* source, DataNode* action);
    bool DoEnableOrDisable(Widget* source, DataNode* action);
    bool DoFocus(Widget* source, DataNode* action);
    bool DoWait(Widget* source, DataNode* action);
    bool DoContinue(Widget* source, DataNode* action);
    bool DoDisconnect(Widget* source, DataNode* action);
    bool DoSetPrevMenu(Widget* source, DataNode* action);
    bool DoSetLogoutBtn(Widget* source, DataNode* action);
    bool DoSetLobby(Widget* source, DataNode* action);
    bool DoRaceOnline(Widget* source, DataNode* action);
    bool DoSetRaceType(Widget* source, DataNode* action);
    bool DoNothing(Widget* source, DataNode* action);
    bool DoChatScroll(Widget* source, DataNode* action);
    // "joinClub", "quitClub", "removeUser", "disbandClub": a community confirmation answered.
    bool DoCommunityConfirmed(Widget* source, DataNode* action);
    // "communityAddUser", "createClub", "changeClubMessage": a community text input answered.
    bool DoCommunityInput(Widget* source, DataNode* action);
    bool DoFollow(Widget* source, DataNode* action);
    bool DoCarGradWinOkay(Widget* source, DataNode* action);
    bool DoOpenMyCarInfoWin(Widget* source, DataNode* action);
    bool DoUpdateWidget(Widget* source, DataNode* action);
    bool DoPopup(Widget* source, DataNode* action);
    bool DoPopupMessage(Widget* source, DataNode* action);
    bool DoBuyItem(Widget* source, DataNode* action);
    bool DoConfirmRepairCar(Widget* source, DataNode* action);
    bool DoRepairCar(Widget* source, DataNode* action);
    bool DoShowGuideWin(Widget* source, DataNode* action);
    bool DoModalCarChangeWin(Widget* source, DataNode* action);
    bool DoCloseNoticeWin(Widget* source, DataNode* action);
    bool DoCloseCarChangeWin(Widget* source, DataNode* action);
    bool DoShadow(Widget* source, DataNode* action);
    bool DoCreateQuickRace(Widget* source, DataNode* action);
    bool DoCreateTimeAttack(Widget* source, DataNode* action);
    bool DoStartRace(Widget* source, DataNode* action);
    bool DoLeaveRoom(Widget* source, DataNode* action);
    void OpenModelessWindow(const char* name);
    // The windows right of the main menu (the shops, the garage window, the licence centre, the
    // community, the championships, the channel list, the race room) share that place: one at a
    // time. Closes the others before window opens there; the race room itself is left only by
    // leaving the room, never closed for another window.
    static constexpr int kStageWindows = 8;
    std::array<WindowWidget*, kStageWindows> StageWindows() const;
    void ClearStageFor(WindowWidget* window);
    // Closes the screen on the stage beside the main menu (a shop, the garage, the licences...);
    // false when none is open.
    bool CloseStageWindow();
    void GoToScene(const char* name);
    void AskRepairCar();
    void CreatePracticeRoom(const char* titleKey);
    void JoinFollowedRoom();
    void ShowPlayerPopup(DataNode* action, const char* context);
    void PlayNewQuestAnimation();
    // Shows or hides the new-quest mark as quests arrive and are read.
    void UpdateNewQuestMark();
    // The guide notices: the unseen guides (at most three, lowest ids), none while "showGuide"
    // is off; "showGuideWin NAME" shows one in the information box and marks it read.
    void RefreshGuides();
    void ShowGuide(const char* name);
    // The notices stand under the main menu and are shown only with it: while another main
    // window (the race room, the channel list, the licence centre) has taken its place they hide.
    void PlaceGuideNotices();
    void SetRoomRefresh();

    std::uint32_t lastUpdateTime = 0;   // the clock at the previous Update, ms
    int waitTimer = kNotWaiting;        // ms left of the wait; kNotWaiting, kWaitExpired

    WindowWidget* mainMenu = nullptr;
    PreviewWidget* preview = nullptr;
    WindowWidget* warningMessageWin = nullptr;
    ListWidget* warningMessageList = nullptr;
    WindowWidget* informMessageWin = nullptr;
    ListWidget* informMessageList = nullptr;
    WindowWidget* waitResponseWin = nullptr;
    LabelWidget* currentCarLabel = nullptr;
    CardWidget* currentCarEdt = nullptr;
    PriceWidget* currentMA = nullptr;
    WindowWidget* statusBar = nullptr;
    Widget* questBtn = nullptr;
    Widget* communityBtn = nullptr;
    Widget* optionBtn = nullptr;
    Widget* prevMenuBtn = nullptr;
    Widget* logoutBtn = nullptr;
    CarChangeWindow* carChangeWin = nullptr;
    Widget* newQuestLabel = nullptr;
    bool newQuestShown = false;     // the mark is up (its blinking hides it now and then)
    WindowWidget* carGradWin = nullptr;
    LabelWidget* carGradName = nullptr;
    Widget* congBlinkLabel = nullptr;
    CarWidget* displayGradCar = nullptr;
    WindowWidget* presentWin = nullptr;
    LabelWidget* presentTitle = nullptr;
    ListWidget* presentContent = nullptr;
    RewardListWidget* presentRewards = nullptr;
    WindowWidget* newConfirmWin = nullptr;
    LabelWidget* confirmLabel = nullptr;
    PriceWidget* priceMA = nullptr;
    Widget* confirmOkayBtn = nullptr;
    Widget* confirmCancelBtn = nullptr;
    WindowWidget* newInputTextWin = nullptr;
    LabelWidget* inputTextLabel = nullptr;
    EditWidget* inputTextEdit = nullptr;
    Widget* inputTextOkayBtn = nullptr;
    Widget* inputTextCancelBtn = nullptr;
    WindowWidget* noticeWin = nullptr;
    ListWidget* noticeList = nullptr;
    CheckWidget* noticeCheck = nullptr;
    WindowWidget* newGarageChatWin = nullptr;
    Widget* downChatWinBtn = nullptr;
    Widget* upChatWinBtn = nullptr;
    ListWidget* chatListInGarage = nullptr;
    EditWidget* chatEditInGarage = nullptr;
    NewCarShopWindow* newCarShopWin = nullptr;
    NewAgencyShopWindow* newAgencyShopWin = nullptr;
    NewPartShopWindow* newPartShopWin = nullptr;
    NewGarageWindow* newGarageWin = nullptr;
    NewChannelListWindow* newChannelListWin = nullptr;
    NewChannelWindow* newChannelWin = nullptr;
    WindowWidget* newLicenseWin = nullptr;
    ChampionshipListWindow* championshipListWin = nullptr;
    ListWidget* replayList = nullptr;
    std::vector<std::string> replayPaths;   // full paths of the rows of replayList
    CarInfoWindow* carInfoWin = nullptr;
    UserProfileWindow* userProfileWin = nullptr;
    CommunityWindow* newCommunityWin = nullptr;
    FollowWindow* newFollowWin = nullptr;
    WindowWidget* questWin = nullptr;
    ConsumptionItemWindow* consumptionItemWin = nullptr;
    GuideNoticeWindow* guideNoticeWin = nullptr;
    OptionWindow* newOptionWin = nullptr;   // null: a garage without the options
    PopupMenuWindow* newPlayerPopup = nullptr;
    std::string popupContext;               // the context word of the last "popup"

    Car* garageCar = nullptr;               // owned; on the scene's stage
    // The car that could not be put on the stage (its data is damaged): said once, and not tried
    // again every frame until another car is chosen.
    std::uint32_t refusedCarItemId = 0;
    int refusedCarId = 0;
    DataNode* skyBoxMap = nullptr;          // "<skyBox>.emissive.texture.map" of the data root
    bool chatExpanded = false;
    float chatListHeight = 0.0f;
    std::vector<std::uint32_t> chatTimes;   // the stamp of each row of chatListInGarage
    bool carRewardShowing = false;
};
