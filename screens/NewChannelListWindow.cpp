/*
 * Runs the lobby's room list: it asks the session for pages of rooms, shows the answers, and sends
 * the player's join, watch and create requests. Eval binds the child widgets the rest relies on,
 * and Show resets the timer, page and pending bits. From then on Update drives the screen: it
 * takes a new page through TakePage, asks for a fresh one through RequestPage, and hands over to
 * the room window once the session is in a room. Button actions arrive in HandleAction, whose
 * table leads to the Do handlers. The outcome of a request is read later from the session's room
 * state.
 */
#include "screens/NewChannelListWindow.h"

#include "car/CarGrade.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/SceneManager.h"
#include "game/AbuseFilter.h"
#include "game/PartRules.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "screens/ChannelListWidget.h"
#include "screens/GarageHost.h"
#include "screens/RoomRules.h"
#include "ui/ActionTable.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/SpinWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

WindowManager* Windows()
{
    return GetUiWindowManager();
}

std::u16string ChannelListNumber(long value)
{
    return Utf8ToUtf16(std::to_string(value));
}

// The display text of "license_<name>" for a licence id.
std::u16string LicenseText(int id)
{
    const char* name = IdCatalog::NameOf("license", id);
    return LookupString((std::string("license_") + (name ? name : "")).c_str());
}

void SetChecked(CheckWidget* check, bool on)
{
    if (check)
        check->isChecked = on;
}

}  // namespace

// Registers the window for updates; without them neither the refresh timer nor the switch to the
// room window in Update would run.
void NewChannelListWindow::Create(float x0, float y0, float x1, float y1)
{
    WindowWidget::Create(x0, y0, x1, y1);
    if (UiContext* context = GetUiContext())
        context->AddUpdatedWidget(this);
}

void NewChannelListWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("channelList", channelList);
    RequireChild("pageOfChannelList", pageLabel);
    RequireChild("playerList", playerList);
    RequireChild("observeChannelBtn", observeButton);
    RequireChild("joinIndividualBtn", quickIndividualButton);
    RequireChild("joinTeamBtn", quickTeamButton);
    RequireChild("newCreateChannelWin", createWindow);
    RequireChild("channelTitleEdit", titleEdit);
    RequireChild("selectedCarLabel", carLabel);
    RequireChild("privateChk", privateCheck);
    RequireChild("channelPasswordEdit", passwordEdit);
    RequireChild("individualChk", individualCheck);
    RequireChild("teamChk", teamCheck);
    RequireChild("numPlayersLabel", playersLabel);
    RequireChild("numPlayersSpin", playersSpin);
    RequireChild("numTeamsLabel", teamsLabel);
    RequireChild("numTeamsSpin", teamsSpin);
    RequireChild("entranceLimitSpin", entranceSpin);
    RequireChild("myEntranceLimit", myLicenseLabel);
    RequireChild("unlimitedChk", unlimitedCheck);
    RequireChild("boosterChk", boosterCheck);
    RequireChild("gameChk", exerciseCheck);
    RequireChild("newCreateTAChannelWin", taCreateWindow);
    RequireChild("taChannelTitleEdit", taTitleEdit);
    RequireChild("taPrivateChk", taPrivateCheck);
    RequireChild("taSelectedCarLabel", taCarLabel);
    RequireChild("taChannelPasswordEdit", taPasswordEdit);
    RequireChild("newJoinPrivateChannelWin", passwordWindow);
    RequireChild("joinPrivateTitleLabel", passwordTitleLabel);
    RequireChild("joinPrivatePasswordEdit", joinPasswordEdit);
    // The wire's room title and password sizes, terminator included.
    titleEdit->SetMaxLength(kRoomTitleSize);
    taTitleEdit->SetMaxLength(kRoomTitleSize);
    passwordEdit->SetMaxLength(kRoomPasswordSize);
    taPasswordEdit->SetMaxLength(kRoomPasswordSize);
    joinPasswordEdit->SetMaxLength(kRoomPasswordSize);
}

void NewChannelListWindow::Show()
{
    WindowWidget::Show();
    elapsed = 0;
    refreshInterval = 0;
    page = 0;
    pending = 0;
    GameSession* session = GetGameSession();
    if (channelList) {
        // The version held now counts as already taken, so TakePage waits for an answer newer than
        // this opening instead of showing the list left from before. Without a session, ~0u stands
        // for none taken.
        listVersion = session ? GetRoomModel()->GetChannelListVersion() : ~0u;
        // The grid is a window of its own: shown with the list.
        channelList->SetVisible(true);
        channelList->Reset();
    }
    if (pageLabel)
        pageLabel->SetText(u"1/1");
    if (session)
        session->SetLocation(0);
    EnsureDriver();
    const bool race = session && GetRoomModel()->GetGameMode() == kGameModeRace;
    if (quickIndividualButton)
        quickIndividualButton->SetEnabled(race);
    if (quickTeamButton)
        quickTeamButton->SetEnabled(race);
    if (observeButton)
        observeButton->SetEnabled(false);
}

void NewChannelListWindow::Message(const char* key)
{
    LogInfo("NewChannelListWindow: %s", key);
    if (GarageHost* host = FindGarageHost())
        host->ShowMessage(LookupString(key), 0);
}

void NewChannelListWindow::Wait()
{
    if (GarageHost* host = FindGarageHost())
        host->ShowWaitResponse(kWaitMs);
}

// Sends the request and marks who asked, so TakePage can tell the answers apart. A player's
// request puts up the wait notice; an automatic one stays quiet and also asks for the lobby's
// players. The page member is left alone here: TakePage sets it from the answer.
void NewChannelListWindow::RequestPage(std::uint32_t wanted, bool byPlayer)
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    session->RequestChannelList(static_cast<std::uint8_t>(GetRoomModel()->GetGameMode()), static_cast<std::uint16_t>(wanted));
    // Restarting the timer here means a player's request also puts off the next automatic one by a
    // full interval.
    elapsed = 0;
    refreshInterval = kRefreshMs;
    if (byPlayer) {
        pending |= kPendingPage;
        Wait();
    } else {
        session->RequestLobbyPlayers(0);
        pending |= kPendingRefresh;
    }
}

// The arguments are ignored, since TakePage reads the page from the session. Whichever of this
// call and Update comes first takes it, and the version check makes the other do nothing.
void NewChannelListWindow::OnChannelListPage(std::uint32_t, std::uint32_t, std::uint32_t, int, const ChannelInfo*)
{
    TakePage();
}

void NewChannelListWindow::TakePage()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    const RoomModel& room = session->Room();
    if (room.GetChannelListVersion() == listVersion)
        return;
    // Recorded before any return below, so a dropped answer is not looked at again on the next
    // frame.
    listVersion = room.GetChannelListVersion();
    // With both requests under way pending is 3, and the first answer is credited to the refresh:
    // its bit goes, leaving 2, and the answer is dropped. The second answer clears the page bit,
    // hides the wait notice and fills the list.
    if (pending & kPendingRefresh) {
        pending &= ~kPendingRefresh;
        // The automatic refresh's answer while the player's page is on its way: dropped.
        if (pending & kPendingPage)
            return;
    } else if (pending & kPendingPage) {
        pending &= ~kPendingPage;
        if (GarageHost* host = FindGarageHost())
            host->HideWaitResponse();
    }
    page = room.GetChannelPage();
    const std::uint32_t pages = room.GetChannelPageCount();
    if (pageLabel) {
        // Pages count from 0 but are shown from 1: page 2 of 7 pages reads 3/7. An empty list
        // still reads 1/1.
        const std::u16string text = pages == 0 ? u"1/1" : ChannelListNumber(page + 1) + u"/" + ChannelListNumber(pages);
        pageLabel->SetText(text.c_str());
    }
    FillList();
}

void NewChannelListWindow::FillList()
{
    if (!channelList)
        return;
    // The room chosen before stays chosen where it now stands; gone, nothing is chosen.
    channelList->RefreshById();
    // Looked up after the refresh, because the selected room may have gone or changed whether it
    // can be watched.
    const ChannelInfo* entry = SelectedEntry();
    if (observeButton)
        observeButton->SetEnabled(entry && entry->roomByteE);
}

void NewChannelListWindow::OnLobbyPlayers(int count, const LobbyUser* users)
{
    if (!playerList)
        return;
    const char16_t* chosen = playerList->GetSelectedCellText(1);
    // Copied before Clear, so the name does not depend on the old cell's text staying alive.
    const std::u16string remembered = chosen ? chosen : u"";
    playerList->Clear();
    int keep = -1;
    for (int n = 0; n < count && users; ++n) {
        // Each step of 20 in value raises the number by one: 1 to 20 give 1, 21 gives 2, and 45
        // gives 44 / 20 + 1 = 3. The signed cast comes before the subtraction, so a value of 0
        // gives -1 / 20 = 0 and shows 1 instead of wrapping.
        const int row = playerList->AddItem(ChannelListNumber((static_cast<long>(users[n].value) - 1) / 20 + 1).c_str());
        playerList->SetCellText(row, 1, users[n].name);
        if (!remembered.empty() && remembered == users[n].name)
            keep = row;
    }
    if (keep >= 0)
        playerList->SelectRow(keep);
}

void NewChannelListWindow::Update(std::uint32_t elapsedMs)
{
    WindowWidget::Update(elapsedMs);
    GameSession* session = GetGameSession();
    if (!session || !IsShown())
        return;
    if (GetRoomModel()->IsInRoom()) {
        // Joined or created: the room takes over (the garage scene has usually done so already).
        if (WindowManager* windows = Windows()) {
            windows->CloseWindow(this);
            windows->OpenWindowByName("newChannelWin");
        }
        return;
    }
    // Polled on each shown frame outside a room, so an answer is taken even if OnChannelListPage
    // is not called, and also while a popup is up.
    TakePage();
    elapsed += elapsedMs;
    WindowManager* windows = Windows();
    // The comparison is strict: at 16 ms a frame, 312 frames make 4,992 and the 313th, at 5,008,
    // passes 5,000. Under a popup elapsed keeps growing, so an overdue refresh waits only until
    // the popup closes.
    if (elapsed > refreshInterval && !(windows && windows->GetPopup())) {
        if (pending & kPendingPage) {
            // The player's page is still awaited: only the timer restarts, so no refresh competes
            // with it.
            elapsed = 0;
            refreshInterval = kRefreshMs;
        } else {
            RequestPage(page, false);
        }
    }
}

const ChannelInfo* NewChannelListWindow::SelectedEntry() const
{
    const GameSession* session = GetGameSession();
    if (!session || !channelList || channelList->GetSelectedIndex() < 0)
        return nullptr;
    // The row index is used directly in the session's list, so the widget's rows must stand in the
    // same order as the session's entries.
    return session->GetChannelListEntry(channelList->GetSelectedIndex());
}

void NewChannelListWindow::JoinSelected(bool watch)
{
    GameSession* session = GetGameSession();
    const ChannelInfo* entry = SelectedEntry();
    // Joining and watching are allowed by different fields of the entry; a room that does not
    // allow the wanted one is ignored without a message.
    if (!session || !entry || (watch ? !entry->roomByteE : !entry->firstFlag))
        return;
    // Tested before the password window opens, so the player is not asked for the password of a
    // room the licence rules out.
    if (!LicenceAdmits(*entry, session->GetLicenseLevel())) {
        Message("err_join_out_of_range");
        return;
    }
    if (!entry->privateRoom) {
        session->JoinChannel(entry->roomId, u"", watch ? 3 : 2);
        Wait();
        return;
    }
    passwordTitleLabel->SetText(entry->title);
    joinPasswordEdit->SetText(u"");
    // The id is kept rather than the entry or row, since a list answer can still arrive while the
    // password is typed. DoJoinPrivateChannel looks the room up again by it.
    joinChannelId = entry->roomId;
    joinAsObserver = watch;
    if (WindowManager* windows = Windows())
        windows->OpenModal(passwordWindow);
}

namespace {

// The current car's name as the creation windows show it.
const char16_t* SelectedCarText(const GameSession& session)
{
    const char* carName = IdCatalog::NameOf("car", static_cast<int>(session.GetSelectedCarId()));
    return session.GetSelectedCarId() != 0 && carName ? LookupString(carName) : LookupString("str_nocar");
}

}  // namespace

void NewChannelListWindow::OnCurrentCarChanged()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    if (createWindow && carLabel && createWindow->IsShown())
        carLabel->SetText(SelectedCarText(*session));
    if (taCreateWindow && taCarLabel && taCreateWindow->IsShown())
        taCarLabel->SetText(SelectedCarText(*session));
}

void NewChannelListWindow::EnsureDriver()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    const StaffItem* driver = session->GetInstalledDriver();
    if (driver && (driver->expirations > 0 || driver->permanence))
        return;
    for (const StaffItem& member : session->GetStaffList()) {
        if (member.staffType != kStaffDriver || !member.permanence)
            continue;
        Message("str_change_default_driver");
        session->InstallStaff(kStaffDriver, member.staffId);
        return;
    }
    LogInfo("There isn't a default driver.");
}

// Time attack has its own window and returns early, so the licence, play kind and count widgets
// are set for the other modes only.
void NewChannelListWindow::PrepareCreateWindow()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    const std::u16string title = LookupStringf("channel_%s_class", CarGradeName(5));
    const char16_t* carText = SelectedCarText(*session);
    WindowManager* windows = Windows();
    if (GetRoomModel()->GetGameMode() == kGameModeTimeAttack) {
        taTitleEdit->SetText(title.c_str());
        taCarLabel->SetText(carText);
        SetChecked(taPrivateCheck, false);
        taPasswordEdit->SetText(u"");
        taPasswordEdit->SetVisible(false);
        if (windows)
            windows->OpenModal(taCreateWindow);
        return;
    }
    titleEdit->SetText(title.c_str());
    carLabel->SetText(carText);
    SetChecked(privateCheck, false);
    passwordEdit->SetText(u"");
    passwordEdit->SetVisible(false);
    SetChecked(individualCheck, true);
    SetChecked(teamCheck, false);
    SetChecked(boosterCheck, true);
    SetChecked(exerciseCheck, GetRoomModel()->GetRoomFlagA() != 0);
    const int limit = LicenseLimitCount(static_cast<int>(session->GetLicenseLevel()));
    myLicenseLabel->SetText(LicenseText(limit).c_str());
    entranceSpin->Clear();
    // Offers the licences below the limit: with a limit of 3, the ids 0, 1 and 2. The value text
    // is the id itself, which CreateChannel turns back into a number.
    for (int id = 0; id < limit; ++id)
        entranceSpin->AddItem(LicenseText(id).c_str(), std::to_string(id).c_str());
    if (entranceSpin->GetItemCount() > 0)
        entranceSpin->SetSelection(0);
    UpdateCountWidgets();
    if (windows)
        windows->OpenModal(createWindow);
}

void NewChannelListWindow::UpdateCountWidgets()
{
    const bool individual = individualCheck && individualCheck->isChecked;
    playersLabel->SetVisible(individual);
    playersSpin->SetVisible(individual);
    teamsLabel->SetVisible(false);
    teamsSpin->SetVisible(false);
}

// True means the request was sent, not that the room exists: Update sees the room later through
// IsInRoom.
bool NewChannelListWindow::CreateChannel()
{
    GameSession* session = GetGameSession();
    if (!session)
        return false;
    if (session->GetSelectedCarId() == 0) {
        // Without a car the car change window comes first.
        if (WindowManager* windows = Windows())
            windows->OpenModalByName("carChangeWin");
        return false;
    }
    const std::uint32_t type = GetRoomModel()->GetGameMode();
    const bool timeAttack = type == kGameModeTimeAttack;
    RoomCreation input;
    input.raceType = static_cast<int>(type);
    input.privateRoom = timeAttack ? taPrivateCheck->isChecked : privateCheck->isChecked;
    input.password = timeAttack ? taPasswordEdit->GetText() : passwordEdit->GetText();
    input.title = timeAttack ? taTitleEdit->GetText() : titleEdit->GetText();
    input.booster = !timeAttack && boosterCheck->isChecked;
    // Time attack has no widgets of its own for these options, so they are read from the other
    // creation window for both types.
    input.exercise = exerciseCheck->isChecked;
    input.individual = individualCheck->isChecked;
    input.unlimited = unlimitedCheck->isChecked;
    input.players = std::atoi(playersSpin->GetItemValue(playersSpin->GetSelection()));
    input.entranceLicense = std::atoi(entranceSpin->GetItemValue(entranceSpin->GetSelection()));
    if (const char* refused = CheckRoomCreation(input, gAbuseFilter)) {
        Message(refused);
        return false;
    }
    ChannelSettings settings;
    if (!MakeRoomSettings(*session, input, settings))
        return false;
    session->CreateChannel(settings);
    Wait();
    return true;
}

// Reuses the creation window's defaults, then sets what the quick join asked for.
// PrepareCreateWindow must come first, or it would overwrite these choices. The window it opens is
// not closed here, so after a refusal the player can still correct the inputs.
void NewChannelListWindow::QuickCreate()
{
    PrepareCreateWindow();
    SetChecked(individualCheck, !quickTeam);
    SetChecked(teamCheck, quickTeam);
    if (playersSpin->GetItemCount() > 0)
        playersSpin->SetSelection(0);
    SetChecked(unlimitedCheck, false);
    CreateChannel();
}

bool NewChannelListWindow::HandleAction(Widget* source, DataNode* action)
{
    using Self = NewChannelListWindow;
    static const ActionTable<Self> kActions = {
        {"refreshChannels", &Self::DoRefreshChannels},
        {"prevChannelList", &Self::DoPrevChannelList},
        {"nextChannelList", &Self::DoNextChannelList},
        {"selectChannel", &Self::DoSelectChannel},
        {"joinChannel", &Self::DoJoinChannel},
        {"observeChannel", &Self::DoObserveChannel},
        {"joinPrivateChannel", &Self::DoJoinPrivateChannel},
        {"joinTeamQuickly", &Self::DoJoinQuickly},
        {"joinIndividualQuickly", &Self::DoJoinQuickly},
        {"modalCreateChannelWin", &Self::DoModalCreateChannelWin},
        {"privateGame", &Self::DoPrivateGame},
        {"taPrivateGame", &Self::DoTaPrivateGame},
        {"individualGame", &Self::DoGameKind},
        {"teamGame", &Self::DoGameKind},
        {"createChannel", &Self::DoCreateChannel},
        {"closeChannelList", &Self::DoCloseChannelList},
    };
    // Without a session nothing here can act.
    if (GetGameSession() && kActions.Run(*this, source, action))
        return true;
    // Takes the actions the table does not handle, and every action while there is no session.
    return WindowWidget::HandleAction(source, action);
}

// Sent as an automatic refresh, so there is no wait notice, and its answer is dropped if a page
// the player asked for is still on its way.
bool NewChannelListWindow::DoRefreshChannels(Widget*, DataNode*)
{
    RequestPage(page, false);
    return true;
}

bool NewChannelListWindow::DoPrevChannelList(Widget*, DataNode*)
{
    // The page is unsigned, so 0 - 1 would wrap; on the first page that page is asked for again.
    RequestPage(page > 0 ? page - 1 : 0, true);
    return true;
}

bool NewChannelListWindow::DoNextChannelList(Widget*, DataNode*)
{
    // The page moves only with the answer, so two quick presses on page 3 both ask for page 4.
    RequestPage(page + 1, true);
    return true;
}

bool NewChannelListWindow::DoSelectChannel(Widget*, DataNode*)
{
    const ChannelInfo* entry = SelectedEntry();
    observeButton->SetEnabled(entry && entry->roomByteE);
    return true;
}

bool NewChannelListWindow::DoJoinChannel(Widget*, DataNode*)
{
    JoinSelected(false);
    return true;
}

bool NewChannelListWindow::DoObserveChannel(Widget*, DataNode*)
{
    JoinSelected(true);
    return true;
}

bool NewChannelListWindow::DoJoinPrivateChannel(Widget*, DataNode*)
{
    GameSession* session = GetGameSession();
    // The room may have gone from the session's list since the password window opened.
    if (!session->FindChannel(joinChannelId)) {
        Message("err_join");
    } else {
        session->JoinChannel(joinChannelId, joinPasswordEdit->GetText(), joinAsObserver ? 3 : 2);
        Wait();
    }
    return true;
}

bool NewChannelListWindow::DoJoinQuickly(Widget*, DataNode* action)
{
    GameSession* session = GetGameSession();
    // The action's name tells the two quick joins apart, and quickTeam keeps the choice for
    // QuickCreate.
    quickTeam = std::strcmp(action->Name(), "joinTeamQuickly") == 0;
    if (quickTeam)
        session->RequestAutoJoinB();
    else
        session->QuickJoinIndividual();
    session->AddChatMessage(8, GetSystemSenderName(), LookupString("str_on_join"));
    Wait();
    return true;
}

bool NewChannelListWindow::DoModalCreateChannelWin(Widget*, DataNode*)
{
    PrepareCreateWindow();
    return true;
}

bool NewChannelListWindow::DoPrivateGame(Widget*, DataNode*)
{
    // Hiding the field does not clear it: CreateChannel passes on both the text and the private
    // flag.
    passwordEdit->SetVisible(privateCheck->isChecked);
    return true;
}

bool NewChannelListWindow::DoTaPrivateGame(Widget*, DataNode*)
{
    taPasswordEdit->SetVisible(taPrivateCheck->isChecked);
    return true;
}

bool NewChannelListWindow::DoGameKind(Widget*, DataNode* action)
{
    const bool individual = std::strcmp(action->Name(), "individualGame") == 0;
    // Both boxes are set, so exactly one stays ticked even when the one pressed was already on.
    SetChecked(individualCheck, individual);
    SetChecked(teamCheck, !individual);
    UpdateCountWidgets();
    return true;
}

bool NewChannelListWindow::DoCreateChannel(Widget*, DataNode*)
{
    CreateChannel();
    return true;
}

bool NewChannelListWindow::DoCloseChannelList(Widget*, DataNode*)
{
    if (WindowManager* windows = Windows())
        windows->CloseWindow(this);
    return true;
}
