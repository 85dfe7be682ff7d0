// The garage's command interpreter: the actions no window consumed.

#include "scenes/garage/GarageScene.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "core/TextUtf.h"
#include "device/Sound.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/QuickRace.h"
#include "game/session/GameSession.h"
#include "game/session/ReplayNames.h"
#include "game/session/SessionModels.h"
#include "net/RecordKinds.h"
#include "game/session/SessionHelpers.h"
#include "game/session/WideCopy.h"
#include "ui/ActionTable.h"
#include "ui/AnchorGrid.h"
#include "screens/GameWindows.h"
#include "screens/PlayerMenu.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/ListWidget.h"
#include "ui/PopupMenuWindow.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// The practice rooms.
constexpr std::uint32_t kPracticePlayers = 12;
// CreatePracticeRoom pairs this with a minimum of 0, so the grade range of a practice room runs
// from 0 to 1000000.
constexpr std::uint32_t kPracticeGradeMax = 1000000;
// Characters of a whisper's prefix.
constexpr std::size_t kWhisperChars = 128;
// Up to this many modal windows close before following a player.
constexpr int kModalsClosedToFollow = 5;

// The actions that work for every sender: any other action an edit sends only focuses it.
constexpr const char* kEverySenderActions[] = {"play2d", "music", "goAnchor"};

// Exact, case-sensitive comparison: "goAnchor" matches, "goanchor" does not. The name goes
// straight to strcmp, so it must not be null.
bool IsEverySenderAction(const char* name)
{
    for (const char* word : kEverySenderActions) {
        if (std::strcmp(word, name) == 0)
            return true;
    }
    return false;
}

}  // namespace

// A true result means the action is consumed. A null action is turned away before anything else,
// which is why the handlers below use theirs unchecked. The edit rule comes next, then the table,
// then the base class. Every handler here returns true even when it found nothing to do, so a word
// in the table does not go on to ClientScene.
bool NewGarageScene::OnAction(Widget* source, DataNode* action)
{
    using Self = NewGarageScene;
    // Built once, on the first call, and shared by later ones; the handlers are member pointers
    // run on this scene. Where words share a handler that must tell them apart, such as "show" and
    // "hide", it does so by the action's name, so renaming a word here means changing the
    // comparison there too.
    static const ActionTable<Self> kActions = {
        {"play2d", &Self::DoPlay2d},
        {"music", &Self::DoMusic},
        {"goAnchor", &Self::DoGoAnchor},
        {"askLogout", &Self::DoAskLogout},
        {"modal", &Self::DoModal},
        {"modeless", &Self::DoModeless},
        {"closeModeless", &Self::DoCloseModeless},
        {"showScene", &Self::DoShowScene},
        {"show", &Self::DoShowOrHide},
        {"hide", &Self::DoShowOrHide},
        {"enable", &Self::DoEnableOrDisable},
        {"disable", &Self::DoEnableOrDisable},
        {"focus", &Self::DoFocus},
        {"wait", &Self::DoWait},
        {"continue", &Self::DoContinue},
        {"disconnect", &Self::DoDisconnect},
        {"setPrevMenu", &Self::DoSetPrevMenu},
        {"setLogoutBtn", &Self::DoSetLogoutBtn},
        {"setLobby", &Self::DoSetLobby},
        {"raceOnline", &Self::DoRaceOnline},
        {"setRaceType", &Self::DoSetRaceType},
        {"chat", &Self::DoNothing},
        {"toggleChatWin", &Self::DoNothing},
        {"chatScroll", &Self::DoChatScroll},
        {"joinClub", &Self::DoCommunityConfirmed},
        {"quitClub", &Self::DoCommunityConfirmed},
        {"removeUser", &Self::DoCommunityConfirmed},
        {"disbandClub", &Self::DoCommunityConfirmed},
        {"communityAddUser", &Self::DoCommunityInput},
        {"createClub", &Self::DoCommunityInput},
        {"changeClubMessage", &Self::DoCommunityInput},
        {"follow", &Self::DoFollow},
        {"carGradWinOkay", &Self::DoCarGradWinOkay},
        {"openMyCarInfoWin", &Self::DoOpenMyCarInfoWin},
        {"updateWidget", &Self::DoUpdateWidget},
        {"popup", &Self::DoPopup},
        {"popupMessage", &Self::DoPopupMessage},
        {"buyItem", &Self::DoBuyItem},
        {"confirmRepairCar", &Self::DoConfirmRepairCar},
        {"repairCar", &Self::DoRepairCar},
        {"showGuideWin", &Self::DoShowGuideWin},
        {"modalCarChangeWin", &Self::DoModalCarChangeWin},
        {"closeNoticeWin", &Self::DoCloseNoticeWin},
        {"closeCarChangeWin", &Self::DoCloseCarChangeWin},
        {"shadow", &Self::DoShadow},
        {"createQuickRace", &Self::DoCreateQuickRace},
        {"createTimeAttack", &Self::DoCreateTimeAttack},
        {"startRace", &Self::DoStartRace},
        {"leaveRoom", &Self::DoLeaveRoom},
    };
    if (!action)
        return false;
    // An edit that sends "repairCar" only has its state set and the action stops here, while
    // "music" from the same edit goes on to the table. The garage's chat edit is exempt and can
    // send any action.
    if (source && source != chatEditInGarage && std::strcmp(source->GetTypeName(), "edit") == 0 &&
        !IsEverySenderAction(action->Name())) {
        source->SetState(1);
        return true;
    }
    if (kActions.Run(*this, source, action))
        return true;
    // Words the table lacks end up here. "logout" and "closeModal", which this scene hands to its
    // confirm windows, are two of them.
    return ClientScene::OnAction(source, action);
}

bool NewGarageScene::DoPlay2d(Widget*, DataNode* action)
{
    Sound::PlayOnce(ActionWord(action, 0));
    return true;
}

bool NewGarageScene::DoMusic(Widget*, DataNode* action)
{
    PlayMusic(ActionWord(action, 0), true);
    return true;
}

bool NewGarageScene::DoGoAnchor(Widget*, DataNode* action)
{
    GoAnchor(action);
    return true;
}

bool NewGarageScene::DoAskLogout(Widget*, DataNode*)
{
    // Nothing logs out yet: "logout" and "closeModal" are only the action names given to the
    // confirm window. The last argument is where AskRepairCar passes a price; here there is
    // nothing to pay.
    OpenConfirmWindow(LookupString("str_ask_logout"), "logout", "closeModal", nullptr);
    return true;
}

bool NewGarageScene::DoModal(Widget*, DataNode* action)
{
    OpenModalWindow(ActionWord(action, 0));
    return true;
}

bool NewGarageScene::DoModeless(Widget*, DataNode* action)
{
    OpenModelessWindow(ActionWord(action, 0));
    return true;
}

bool NewGarageScene::DoCloseModeless(Widget*, DataNode* action)
{
    const char* name = ActionWord(action, 0);
    // displayGradCar is registered with the scene manager for updates, so closing its window has
    // to take it off that list as well. Other windows need only the close below.
    if (std::strcmp(name, "carGradWin") == 0) {
        if (SceneManager* manager = GetSceneManager())
            manager->RemoveUpdatedWidget(displayGradCar);
    }
    if (windowManager)
        windowManager->CloseWindowByName(name);
    return true;
}

bool NewGarageScene::DoShowScene(Widget*, DataNode* action)
{
    GoToScene(ActionWord(action, 0));
    return true;
}

bool NewGarageScene::DoShowOrHide(Widget*, DataNode* action)
{
    // The target's id is the name of the action's first child node, not a value. An action without
    // a child looks up a null id, and when no widget is found nothing changes, though the action
    // still counts as handled.
    const DataNode* target = action->FirstChild();
    if (Widget* widget = FindWidgetById(target ? target->Name() : nullptr, action->Name()))
        widget->SetVisible(std::strcmp(action->Name(), "show") == 0);
    return true;
}

bool NewGarageScene::DoEnableOrDisable(Widget*, DataNode* action)
{
    const DataNode* target = action->FirstChild();
    // Finds its target as DoShowOrHide does. The table sends only "enable" and "disable" here, so
    // the comparison gives true for the first and false for the second.
    if (Widget* widget = FindWidgetById(target ? target->Name() : nullptr, action->Name()))
        widget->SetEnabled(std::strcmp(action->Name(), "enable") == 0);
    return true;
}

bool NewGarageScene::DoFocus(Widget*, DataNode* action)
{
    const DataNode* target = action->FirstChild();
    // The pushed state is what gives a widget the focus; StartWhisper uses the same state on the
    // chat edit.
    if (Widget* widget = FindWidgetById(target ? target->Name() : nullptr, action->Name()))
        widget->SetState(Widget::kStatePushed);
    return true;
}

bool NewGarageScene::DoWait(Widget*, DataNode*)
{
    ShowWaitResponse(kWaitResponseMs);
    return true;
}

bool NewGarageScene::DoContinue(Widget*, DataNode*)
{
    HideWaitResponse();
    return true;
}

bool NewGarageScene::DoDisconnect(Widget*, DataNode*)
{
    // Offline there is no server to log out from, so the scene takes the path of a lost server
    // directly. Online the session is asked to log out, and without a session nothing happens.
    GameSession* session = GetGameSession();
    if (session && session->IsOffline())
        OnServerLost();
    else if (session)
        session->Logout();
    return true;
}

bool NewGarageScene::DoSetPrevMenu(Widget*, DataNode* action)
{
    // The button keeps its action after this call has ended, so it gets a copy of its own and not
    // the sender's node. The two buttons trade places: after this handler or DoSetLogoutBtn
    // exactly one of them is set visible.
    prevMenuBtn->SetAction(action->Clone());
    prevMenuBtn->SetVisible(true);
    logoutBtn->SetVisible(false);
    PlayNewQuestAnimation();
    return true;
}

bool NewGarageScene::DoSetLogoutBtn(Widget*, DataNode*)
{
    logoutBtn->SetVisible(true);
    prevMenuBtn->SetVisible(false);
    PlayNewQuestAnimation();
    return true;
}

bool NewGarageScene::DoSetLobby(Widget*, DataNode* action)
{
    // Held as a string_view so that == compares the text and not the pointers. Places other than
    // "garage" and "license" leave the session's location as it was.
    const std::string_view place = ActionWord(action, 0);
    GameSession* session = GetGameSession();
    if (session && (place == "garage" || place == "license"))
        session->SetLocation(0);
    return true;
}

bool NewGarageScene::DoRaceOnline(Widget*, DataNode*)
{
    // The main menu's online race: logged in, the channel list; offline there is nobody to
    // race, and with no launcher on this system the login scene is the way online.
    GameSession* session = GetGameSession();
    if (session && session->IsOffline())
        GoToScene("login");
    else
        OpenModelessWindow("newChannelListWin");
    return true;
}

bool NewGarageScene::DoSetRaceType(Widget*, DataNode* action)
{
    const std::string_view race = ActionWord(action, 0);
    // Any word but the two named ones, an empty one included, means an ordinary race. The mode
    // goes into the room model, where CreatePracticeRoom reads it, so "setRaceType" has to run
    // before "createQuickRace" or "createTimeAttack".
    const int type = race == "timeAttackRace" ? kGameModeTimeAttack
                     : race == "quickRace"    ? kGameModeQuickRace
                                              : kGameModeRace;
    if (GetGameSession())
        GetRoomModel()->SetGameMode(static_cast<std::uint32_t>(type));
    return true;
}

bool NewGarageScene::DoNothing(Widget*, DataNode*)
{
    // "chat": the garage chat's edit sends its line by its own key. "toggleChatWin": the panel
    // does not slide in this garage, nothing makes its animation.
    return true;
}

bool NewGarageScene::DoChatScroll(Widget*, DataNode*)
{
    ResetChatFade();
    return true;
}

bool NewGarageScene::DoCommunityConfirmed(Widget*, DataNode* action)
{
    // The modal closes first because CloseTopModal takes whichever window is in front: called
    // after OnConfirmed, it could close one that OnConfirmed had just opened. The action's name
    // tells the community window which question was confirmed.
    CloseTopModal();
    newCommunityWin->OnConfirmed(action->Name());
    return true;
}

bool NewGarageScene::DoCommunityInput(Widget*, DataNode* action)
{
    CloseTopModal();
    // The text is read after the modal has closed, so closing must leave the text of inputTextEdit
    // in place.
    newCommunityWin->OnInputResult(action->Name(), inputTextEdit->GetText());
    return true;
}

bool NewGarageScene::DoFollow(Widget*, DataNode*)
{
    JoinFollowedRoom();
    return true;
}

bool NewGarageScene::DoCarGradWinOkay(Widget*, DataNode*)
{
    CloseCarReward();
    return true;
}

bool NewGarageScene::DoOpenMyCarInfoWin(Widget*, DataNode*)
{
    if (GameSession* session = GetGameSession())
        carInfoWin->Open(session->GetSelectedCarItemId(), true);
    return true;
}

bool NewGarageScene::DoUpdateWidget(Widget*, DataNode*)
{
    if (IsOpen(newGarageWin))
        newGarageWin->UpdateCarInfo();
    return true;
}

bool NewGarageScene::DoPopup(Widget*, DataNode* action)
{
    // "playerPopup" is the one popup opened here; other names are consumed without effect. The
    // second word becomes the context that OnPopupMessage later checks to find the player.
    if (std::strcmp(ActionWord(action, 0), "playerPopup") == 0)
        ShowPlayerPopup(action, ActionWord(action, 1));
    return true;
}

bool NewGarageScene::DoPopupMessage(Widget*, DataNode* action)
{
    OnPopupMessage(ActionWord(action, 0));
    return true;
}

bool NewGarageScene::DoBuyItem(Widget*, DataNode*)
{
    // A "buyItem" that arrives when the shop window is not open as a modal is swallowed, so
    // nothing is bought.
    if (IsModalOpen(consumptionItemWin))
        consumptionItemWin->BuyItem();
    return true;
}

bool NewGarageScene::DoConfirmRepairCar(Widget*, DataNode*)
{
    AskRepairCar();
    return true;
}

bool NewGarageScene::DoRepairCar(Widget*, DataNode*)
{
    // Reached through the confirm window that AskRepairCar opens. The car is the one selected at
    // this moment; the action itself carries no car id.
    ShowWaitResponse(kWaitResponseMs);
    if (GameSession* session = GetGameSession())
        session->RepairCar(session->GetSelectedCarItemId());
    return true;
}

bool NewGarageScene::DoShowGuideWin(Widget*, DataNode* action)
{
    ShowGuide(ActionWord(action, 0));
    return true;
}

bool NewGarageScene::DoModalCarChangeWin(Widget*, DataNode*)
{
    OpenCarChangeWindow(0);
    return true;
}

bool NewGarageScene::DoCloseNoticeWin(Widget*, DataNode*)
{
    // The option stores the revision number and not a plain yes, so it records which notice the
    // player ticked. Closing without the tick leaves the option untouched.
    if (noticeCheck->isChecked)
        SetOption(kOptionNoticeRev, std::to_string(kNoticeRevision).c_str());
    CloseTopModal();
    return true;
}

bool NewGarageScene::DoCloseCarChangeWin(Widget*, DataNode*)
{
    // The car may have changed while the modal was open, so an open room window checks the
    // selected car again once the modal is gone.
    CloseTopModal();
    if (IsOpen(newChannelWin))
        newChannelWin->CheckSelectedCar();
    return true;
}

bool NewGarageScene::DoShadow(Widget*, DataNode* action)
{
    // Only the exact word "on" turns shadows on; anything else turns them off.
    preview->SetShadowsEnabled(std::strcmp(ActionWord(action, 0), "on") == 0);
    return true;
}

bool NewGarageScene::DoCreateQuickRace(Widget*, DataNode*)
{
    CreateQuickRace();
    return true;
}

bool NewGarageScene::DoCreateTimeAttack(Widget*, DataNode*)
{
    CreateTimeAttack();
    return true;
}

bool NewGarageScene::DoStartRace(Widget*, DataNode*)
{
    // The race room's start while the room window cannot start by itself: offline the quick race
    // sets out from the room just made.
    GameSession* session = GetGameSession();
    // A course id of 7 is raced as 7, while 0 falls back to kQuickRaceCourse. Loading starts only
    // if SetupQuickRace succeeds; online, the action is consumed without starting anything.
    if (session && session->IsOffline() &&
        SetupQuickRace(session->GetCourseId() > 0 ? int(session->GetCourseId()) : kQuickRaceCourse))
        OnStartLoading();
    return true;
}

bool NewGarageScene::DoLeaveRoom(Widget*, DataNode*)
{
    if (GameSession* session = GetGameSession())
        session->LeaveChannel();
    // The windows change over even without a session, so the player always gets back to the main
    // menu.
    Close(newChannelWin);
    Open(mainMenu);
    return true;
}

void NewGarageScene::GoAnchor(DataNode* action)
{
    if (!windowManager)
        return;
    // The grid of the window named by "anchorNode", else the current one; the cell of "anchor".
    AnchorGrid* grid = nullptr;
    // The default of "" keeps the pointer valid, and the test of its first character skips the
    // lookup when no node is named. A name that matches no grid leaves the pointer null, so the
    // active grid is used then too.
    if (const char* name = action->GetString("anchorNode", ""); name[0])
        grid = windowManager->FindAnchorNode(name);
    if (!grid)
        grid = windowManager->GetActiveGrid();
    if (!grid)
        return;
    // GetAnchorAt takes the row before the column: anchor.x 2 and anchor.y 1 ask for (1, 2).
    // Missing coordinates count as 0, the first cell.
    if (Widget* widget = grid->GetAnchorAt(action->GetInt("anchor.y", 0), action->GetInt("anchor.x", 0), true))
        windowManager->SetActiveAnchor(widget, grid);
}

void NewGarageScene::OpenModalWindow(const char* name)
{
    // The list is read from disk again at each opening, before the window shows, so races saved
    // since the last time appear in it.
    if (name && std::strcmp(name, "newReplayListWin") == 0)
        FillReplayList();
    if (windowManager)
        windowManager->OpenModalByName(name);
}

void NewGarageScene::OpenModelessWindow(const char* name)
{
    GameSession* session = GetGameSession();
    // The part shop needs a car to fit parts to. The check comes before the stage is cleared, so a
    // player without cars gets the message and the main menu while the other windows stay as they
    // are.
    if (name && std::strcmp(name, "newPartShopWin") == 0 && session && session->GetOwnedCars().empty()) {
        ShowMessageKey("str_need_car", 0);
        Open(mainMenu);
        return;
    }
    if (!windowManager)
        return;
    // Clearing comes before opening so that two stage windows are not open together. For an
    // unknown name ClearStageFor gets null and closes nothing.
    ClearStageFor(windowManager->FindWindow(name));
    windowManager->OpenWindowByName(name);
}

// The windows that share the main area, one at a time. The order matters to CloseStageWindow,
// which closes the first open one. kStageWindows must equal the number listed: too small does not
// compile, too large leaves null entries at the end.
std::array<WindowWidget*, NewGarageScene::kStageWindows> NewGarageScene::StageWindows() const
{
    return {newCarShopWin, newAgencyShopWin, newPartShopWin,      newGarageWin,
            newLicenseWin, newCommunityWin,  championshipListWin, newChannelListWin};
}

void NewGarageScene::ClearStageFor(WindowWidget* window)
{
    const std::array<WindowWidget*, kStageWindows> stage = StageWindows();
    // The room window clears the stage without belonging to it: opening it closes an open garage
    // window, but opening the garage window does not close the room. Windows outside both groups,
    // and null, leave the stage alone.
    const bool onStage = std::find(std::begin(stage), std::end(stage), window) != std::end(stage);
    if (!window || (!onStage && window != newChannelWin))
        return;
    for (WindowWidget* other : stage) {
        if (other != window && IsOpen(other))
            Close(other);
    }
}

bool NewGarageScene::CloseStageWindow()
{
    // Closes one window at most per call; false tells the caller that none was open.
    for (WindowWidget* window : StageWindows()) {
        if (IsOpen(window)) {
            Close(window);
            return true;
        }
    }
    return false;
}

void NewGarageScene::GoToScene(const char* name)
{
    // PlaySelectedReplay runs only for "replay", and it also hands the chosen path to the session,
    // so it must come before the scene changes. Without a valid selection the garage stays.
    if (name && std::strcmp(name, "replay") == 0 && !PlaySelectedReplay())
        return;
    ChangeScene(name);
}

void NewGarageScene::FillReplayList()
{
    // The list and replayPaths are cleared and filled together because PlaySelectedReplay uses the
    // row number as an index into the paths. Changing one without the other would play the wrong
    // file.
    replayList->Clear();
    replayPaths.clear();
    // The player's own replay folder under the save folder, where the races keep them.
    if (GameSession* session = GetGameSession())
        session->ListReplayFiles(replayPaths);
    // Must come before the rows are added, so that row n stays path n. The order is by character
    // and not by number: "race10" sorts before "race2".
    std::sort(replayPaths.begin(), replayPaths.end());
    for (const std::string& path : replayPaths) {
        char16_t name[260];
        FileNameToWide(name, 260, path.c_str());
        replayList->AddItem(name);
    }
    // Preselecting the first row lets the player start a replay without clicking one. An empty
    // list keeps no selection, and PlaySelectedReplay then refuses.
    if (replayList->GetRowCount() > 0)
        replayList->SelectRow(0);
}

bool NewGarageScene::PlaySelectedReplay()
{
    const int row = replayList ? replayList->GetSelectedIndex() : -1;
    // The size is cast to int so that the comparison stays signed. A missing list counts as row -1
    // and is refused like a list with nothing selected.
    if (row < 0 || row >= static_cast<int>(replayPaths.size())) {
        LogError("First, select a file in list");
        return false;
    }
    if (GameSession* session = GetGameSession())
        session->SetReplayToPlay(replayPaths[static_cast<std::size_t>(row)].c_str());
    return true;
}

void NewGarageScene::AskRepairCar()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    // The damage is the upper 16 bits of the wear value: 0x00050003 gives 5, and 0x00000003 gives
    // 0, which counts as a car in good order.
    const std::uint32_t damage = session->FindOwnedCarWear(session->GetSelectedCarItemId()) >> 16;
    if (damage == 0) {
        ShowMessageKey("str_car_ok", 0);
        return;
    }
    Price price;
    ComputeRepairCost(static_cast<int>(GetGarageModel()->GetSelectedCarClass()), static_cast<float>(damage), price);
    // Both currencies must cover their share, and an exact match is enough: 500 money pays a price
    // of 500. The repair itself waits for the "repairCar" action from the confirm window.
    if (price.money <= session->GetMoney() && price.cash <= session->GetCash())
        OpenConfirmWindow(LookupString("str_repair_car"), "repairCar", "closeModal", &price);
    else
        ShowMessageKey("str_insufficient_funds", 0);
}

void NewGarageScene::CreateQuickRace()
{
    // The title is all that sets the two kinds of practice room apart here; the game mode comes
    // from the room model.
    CreatePracticeRoom("quick_race");
}

void NewGarageScene::CreateTimeAttack()
{
    CreatePracticeRoom("time_attack");
}

void NewGarageScene::CreatePracticeRoom(const char* titleKey)
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    // Has to run before GetFirstCycleCourse below, which reads the cycle built here. The flag is
    // true from two teams up.
    session->RebuildCourseCycle(session->GetTeamCount() > 1);
    ChannelSettings settings;
    CopyWide(settings.title, LookupString(titleKey));
    settings.gameMode = GetRoomModel()->GetGameMode();
    settings.teamCount = 0;
    settings.playerLimit = kPracticePlayers;
    settings.roomFlagA = 1;
    settings.roomFlagB = 1;
    settings.roomFlagC = 1;
    settings.privateRoom = 0;
    settings.roomFlagD = 0;
    const int first = session->GetFirstCycleCourse();
    // A negative result means there is no course. Cast directly, -1 would become 4294967295, so
    // course 0 is sent instead.
    settings.courseId = first >= 0 ? static_cast<std::uint32_t>(first) : 0;
    settings.stage = 0;
    settings.laps = 0;
    settings.gradeMin = 0;
    settings.gradeMax = kPracticeGradeMax;
    settings.wideRange = 1;
    // Clamped before the cast because converting a negative float to an unsigned integer is
    // undefined. The fraction is dropped: a mass of 1234.7 is sent as 1234.
    settings.furtherValue1 = static_cast<std::uint32_t>(std::max(0.0f, GetGarageModel()->GetSelectedCarMass()));
    settings.furtherValue2 = static_cast<std::uint32_t>(std::max(0.0f, GetGarageModel()->GetSelectedCarPower()));
    settings.roomValueG = 0;
    settings.roomValueH = 0;
    session->CreateChannel(settings);
    // Online the room exists only once the server has answered, so input is ignored and the wait
    // timer started meanwhile. Offline there is no answer to wait for.
    if (!session->IsOffline()) {
        waitTimer = kWaitResponseMs;
        if (SceneManager* manager = GetSceneManager())
            manager->SetIgnoreInput(true);
    }
}

void NewGarageScene::ShowPlayerPopup(DataNode* action, const char* context)
{
    GameSession* session = GetGameSession();
    ListWidget* players = newChannelListWin->GetLobbyPlayerList();
    // Column 1 of the selected row holds the player's name; it stays null when there is no list.
    const char16_t* name = players ? players->GetSelectedCellText(1) : nullptr;
    // The same menu serves every player, so all its items are switched off first and then enabled
    // one by one; otherwise items allowed for the previous player would remain.
    newPlayerPopup->SetAllItemsEnabled(false);
    newPlayerPopup->SetItemEnabled("playerInfo", true);
    const char16_t* own = session ? session->GetPlayerName() : nullptr;
    // The names are compared as text. The player's own row, or no selected name, leaves just
    // "playerInfo" enabled.
    if (session && name && !(own && std::u16string_view(own) == name)) {
        newPlayerPopup->SetItemEnabled("whisper", true);
        // Someone already a friend or already muted gets neither item, so one player cannot be put
        // on both lists from this menu.
        if (!session->IsFriend(name) && !session->IsMuted(name)) {
            newPlayerPopup->SetItemEnabled("addFriend", true);
            newPlayerPopup->SetItemEnabled("addMute", true);
        }
    }
    // Stored before the menu opens because OnPopupMessage needs it when an item is chosen. A null
    // context becomes empty, since a std::string cannot be assigned from null.
    popupContext = context ? context : "";
    newPlayerPopup->Popup(action->GetFloat("x", 0.0f), action->GetFloat("y", 0.0f));
}

void NewGarageScene::OnPopupMessage(const char* message)
{
    GameSession* session = GetGameSession();
    const char16_t* name = nullptr;
    // The player is looked up when the item is chosen, from the row selected at that time. With
    // any other context the name stays null, and "ban" then does nothing.
    if (popupContext == "playersInLobby" || popupContext == "playersInLicense") {
        if (ListWidget* players = newChannelListWin->GetLobbyPlayerList())
            name = players->GetSelectedCellText(1);
    }
    const std::string word = message ? message : "";
    // The shared words are tried first, so a word handled there does not reach the branches below.
    // A null message has become an empty word and, if nobody takes it, is logged as unknown.
    if (HandlePlayerMenuWord(word, name, session ? &session->Community() : nullptr, this)) {
        // The words every player menu shares.
    } else if (word == "open" || word == "close") {
        // A seat of -1 is no seat: nothing changes.
    } else if (word == "ban") {
        if (session && name)
            session->BanPlayer(name);
    } else {
        LogError("unknown popup message %s", word.c_str());
    }
}

void NewGarageScene::StartWhisper(const char16_t* name)
{
    if (!name || !chatEditInGarage)
        return;
    char16_t text[kWhisperChars];
    // The text around the name takes 10 of the buffer's characters. The space at the end lets the
    // player type the message straight after the name.
    SafeSwprintf(text, kWhisperChars, u"/whisper %s ", name);
    chatEditInGarage->SetText(text);
    chatEditInGarage->SetState(Widget::kStatePushed);
    // Must follow SetText, since the end depends on the new text: for "Ann" the caret lands after
    // "/whisper Ann ".
    chatEditInGarage->MoveCaretToEnd();
    if (windowManager)
        windowManager->SetActiveAnchor(chatEditInGarage, nullptr);
}

void NewGarageScene::JoinFollowedRoom()
{
    GameSession* session = GetGameSession();
    auto* follow = newFollowWin;
    // No room's password is longer than the join request carries: say so while the menu, the
    // room and the shops are still open, not after closing them for a join that cannot succeed.
    if (std::u16string_view(follow->GetKeyText()).size() > static_cast<std::size_t>(FollowWindow::kPasswordChars)) {
        ShowMessageKey("err_join_pwd_mismatch", 1);
        return;
    }
    CloseTopModal();
    const ChannelRef* info = follow->GetFollowInfo();
    // Without a player in a room, or when already in that room, only the follow menu closes; the
    // current room and its windows stay as they are.
    if (!session || !info || info->present != 1 || info->channel.roomId == GetRoomModel()->GetRoomId())
        return;
    GetRoomModel()->SetGameMode(info->channel.gameMode);
    // The count bounds the loop, so a modal that stays open or opens another cannot keep it
    // running forever. With two modals open it stops after two rounds.
    for (int n = 0; n < kModalsClosedToFollow && windowManager && windowManager->HasModal(); ++n)
        CloseTopModal();
    // Unlike StageWindows, this list includes the main menu and the present room's window, since
    // both would cover the room being joined. Close is called without asking IsOpen first.
    WindowWidget* const covering[] = {mainMenu,       newChannelWin, newCarShopWin, newAgencyShopWin,
                                      newPartShopWin, newGarageWin,  newLicenseWin};
    for (WindowWidget* window : covering)
        Close(window);
    // The key is read from the follow window once more, after that window has closed, so closing
    // it must not clear the text.
    if (info->channel.gameMode == kGameModeRace)
        session->JoinChannelDirect(info->channel.roomId, follow->GetKeyText(), 2);
    else if (info->channel.gameMode == kGameModeTimeAttack)
        session->JoinChannelDirect(info->channel.roomId, follow->GetKeyText(), 3);
}
