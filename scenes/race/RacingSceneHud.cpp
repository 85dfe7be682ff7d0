// The race scene's head-up display and the player's commands in the race: the display's hooks
// into the scene (scenes/race/RaceHud.h does the work), the window actions, the cancel key, the
// race menu, the chat macros and observing.

#include "scenes/race/RacingScene.h"

#include "car/CarController.h"
#include "core/DataNode.h"
#include "core/Error.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/Sound.h"
#include "game/DrivingControls.h"
#include "game/ReplaySaves.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "net/Network.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/hud/ResultsWindow.h"
#include "scenes/race/RaceHud.h"
#include "scenes/replay/ReplayScene.h"
#include "ui/ActionTable.h"
#include "ui/ButtonWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/TextFocus.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t kRefuelFee = 500;
constexpr int kSystemChatKind = 2;

// The file part of a replay path, without folder and extension, as the player reads it.
std::u16string ReplayTitle(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return Utf8ToUtf16(name);
}

}  // namespace

bool RacingScene::BuildHud()
{
    if (!windowManager)
        return false;
    hud = std::make_unique<RaceHud>();
    if (!hud->Build(*windowManager, *race, course.get(), viewSlot, observer)) {
        LogError("RacingScene: the head-up display is incomplete; back to the garage");
        hud.reset();
        return false;
    }
    // The drift score is the race's extra: without its widgets the race goes on.
    try {
        hud->GetDrift().Init(*this);
    } catch (const Error& error) {
        LogWarning("%s", error.Message());
        LogWarning("Drift Point Widget-Set init failed");
    }
    // The corner signs show only while the player wants them; until the first the window is closed.
    signWindow = nullptr;
    if (GetOption(kOptionDirectionSign)) {
        signWindow = windowManager->FindWindow("dirSignWin");
        if (signWindow)
            CloseWindow("dirSignWin");
        else
            LogError("RacingScene: no corner-sign window; window=dirSignWin");
    }
    // An observer steps through the racers with the observer window's buttons.
    if (observer)
        OpenWindow("observerWin");
    OpenWindow("observerIconWin");
    UpdateObserverIcon();
    return true;
}

void RacingScene::UpdateHud(std::uint32_t now)
{
    const int frameMs = lastHudTime ? int(now - lastHudTime) : 0;
    lastHudTime = now;
    UpdateCursorControl();
    if (!hud)
        return;
    RaceHudFrame frame;
    frame.frameMs = frameMs;
    frame.deviceMs = now;
    frame.simulatedMs = race->GetSimulatedTime();
    frame.raceStartMs = flow.GetRaceStartTime();
    frame.state = flow.GetState();
    hud->Update(frame);
    UpdateRefuelOffer();
    UpdateRewards(frameMs);
    if (frame.state == kRaceResults && hud->IsShowingResults()) {
        if (hud->UpdateResults(frameMs))
            flow.EndResults();
        else if (hud->GetResultsWindow()->IsNameTouched())
            flow.HoldResults();
    }
}

void RacingScene::ShowResults()
{
    if (!hud) {
        OpenWindow("resultsWin");
        return;
    }
    const GameSession* session = GetGameSession();
    RaceResultRow rows[kDriverSlotCount];
    int count = 0;
    for (const RacerProgress& racer : race->Progress().Racers()) {
        if (count >= kDriverSlotCount)
            break;
        RaceResultRow& row = rows[count++];
        row.rank = racer.rank;
        row.slot = racer.slot;
        if (session && racer.slot >= 0 && racer.slot < kRoomSlotCount)
            row.name = session->GetRoomSlots()[racer.slot].name;
        row.totalMs = racer.finishTime;
        row.bestLapMs = racer.bestLap;
        if (const Jumper* jumper = race->IsJumpMode() ? race->Jumps().Find(racer.slot) : nullptr) {
            row.jumpDistance = jumper->distance;
            row.jumpCollision = jumper->collision;
            row.jumpExpired = jumper->expired;
        }
    }
    const std::u16string title = ReplayTitle(datedReplayPath);
    hud->ShowResults(rows, count, title.c_str(), race->IsJumpMode());
}

void RacingScene::SetViewSlot(int slot)
{
    viewSlot = slot;
    if (hud)
        hud->SetViewSlot(slot);
    const GameSession* session = GetGameSession();
    if (session && slot >= 0 && slot < kRoomSlotCount)
        SetLabel(labels.watchedName, session->GetRoomSlots()[slot].name);
}

void RacingScene::OnCountdownHud()
{
    if (hud)
        hud->SetKickEnabled(false);
}

void RacingScene::OnRacerLeftHud(int seat)
{
    if (hud)
        hud->RemoveRacer(seat);
}

// --- Session events ------------------------------------------------------------------------------

void RacingScene::OnRecv1146(int seat)
{
    if (hud)
        hud->OnSlotLoaded(seat);
}

void RacingScene::OnSlotRaceValue(int seat, int value)
{
    if (seat < 0 || seat >= kRoomSlotCount) {
        LogWarning("RacingScene: a watched seat for no seat; seat=%d", seat);
        return;
    }
    watchedSeat[std::size_t(seat)] = value;
    UpdateObserverIcon();
}

void RacingScene::UpdateObserverIcon()
{
    Widget* icon = windowManager ? windowManager->FindWidget("observerIcon") : nullptr;
    if (!icon)
        return;
    bool watched = false;
    for (int seat = 0; seat < kRoomSlotCount && !observer; ++seat)
        watched = watched || (seat != mySlot && watchedSeat[std::size_t(seat)] == mySlot);
    icon->SetVisible(watched);
}

void RacingScene::UpdateCursorControl()
{
    if (!windowManager)
        return;
    // Typing a chat line works the windows' keys but needs no pointer; the race menu, a modal
    // window, the results, the refuel offer, the finish and a lost connection do.
    const Widget* chat = GetChatEdit();
    const bool typing = chat && IsTextFocus(chat);
    const bool wanted = menuOpen || windowManager->HasModal() || (hud && hud->IsShowingResults()) ||
                        refuelOffered || (IsUiInputEnabled() && !typing);
    windowManager->SetCursorControl(!observer && !wanted);
}

void RacingScene::UpdateRefuelOffer()
{
    // The player's own car only: the fee buys fuel for it, whichever car the display follows.
    RaceSimGauges gauges;
    if (observer || refuel.active || !race->GetGauges(mySlot, gauges))
        return;
    const bool inPitLane = gauges.controlMode == kControlPitLane || gauges.controlMode == kControlPitBox;
    const bool offer = gauges.fuel == 0.0f && !inPitLane;
    if (offer == refuelOffered)
        return;
    refuelOffered = offer;
    if (!offer) {
        CloseWindow("emergencyRefuelWin");
        if (!menuOpen)
            EnableUiInput(false);
        return;
    }
    WindowWidget* window = windowManager ? windowManager->FindWindow("emergencyRefuelWin") : nullptr;
    if (!window)
        return;
    OpenWindow("emergencyRefuelWin");
    if (Widget* button = window->FindWidget("emergencyRefuelBtn"))
        button->SetVisible(true);
    if (Widget* hint = window->FindWidget("emergencyRefuelText"))
        hint->SetVisible(false);
    SetLabel(labels.refuelCost, Utf8ToUtf16(std::to_string(kRefuelFee)));
    // The button wants the pointer.
    EnableUiInput(true);
}

void RacingScene::OnChatMessage(int kind, const char16_t* sender, const char16_t* text)
{
    if (hud)
        hud->GetChat().AddLine(kind, sender, text);
}

Widget* RacingScene::GetChatEdit()
{
    return hud ? hud->GetChat().GetInput() : nullptr;
}

void RacingScene::OnTimer4()
{
    const GameSession* session = GetGameSession();
    if (!hud || !session || flow.GetState() >= kRaceCountdown || !session->IsRoomOwner())
        return;
    hud->SetKickEnabled(true);
    hud->RefreshRankWindow(true);
}

// --- Commands ------------------------------------------------------------------------------------

bool RacingScene::OnAction(Widget* source, DataNode* action)
{
    using Self = RacingScene;
    static const ActionTable<Self> kActions = {
        {"observePrevBtn", &Self::DoObservePrev},
        {"observeNextBtn", &Self::DoObserveNext},
        {"cancel", &Self::DoCancel},
        {"rewardContinue", &Self::DoRewardContinue},
        {"watchReplay", &Self::DoWatchReplay},
        {"raceExit", &Self::DoRaceExit},
        {"timeAttackExit", &Self::DoRaceExit},
        {"raceSaveExit", &Self::DoSaveExit},
        {"raceViewExit", &Self::DoSaveExit},
        {"durateStartSignWin", &Self::DoDurateStartSignWin},
        {"restart", &Self::DoRestart},
        {"quit", &Self::DoQuit},
        {"closeStartSignWin", &Self::DoCloseStartSignWin},
        {"emergencyRefuel", &Self::DoEmergencyRefuel},
        {"saveResultsReplay", &Self::DoSaveResultsReplay},
    };
    if (source && hud && source == hud->GetChat().GetInput()) {
        // The chat input was entered: its text goes out and the race has the keys again.
        hud->GetChat().Send();
        if (!menuOpen)
            EnableUiInput(false);
        return true;
    }
    const char* word = action ? action->Name() : "";
    // A sound plays whoever asks for it, the rank rows too.
    if (std::strcmp(word, "play2d") == 0) {
        if (*ActionWord(action, 0))
            Sound::PlayOnce(ActionWord(action, 0));
        return true;
    }
    if (source && hud && source == hud->GetRankWindow()) {
        // A click on a rank row follows that racer, for a watcher only: a racer keeps his own car.
        if (observer)
            ObserveRank(hud->GetRankWindow()->GetClickedRow());
        return true;
    }
    // The watcher's buttons answer by their id whatever their action.
    if (source && (source->GetId() == "observePrevBtn" || source->GetId() == "observeNextBtn") &&
        std::strcmp(word, "observePrevBtn") != 0 && std::strcmp(word, "observeNextBtn") != 0)
        return kActions.RunAs(source->GetId().c_str(), *this, source, action);
    return kActions.Run(*this, source, action);
}

bool RacingScene::DoObservePrev(Widget*, DataNode*)
{
    ObserveStep(-1);
    return true;
}

bool RacingScene::DoObserveNext(Widget*, DataNode*)
{
    ObserveStep(1);
    return true;
}

bool RacingScene::DoCancel(Widget*, DataNode*)
{
    ToggleRaceMenu(false);
    return true;
}

bool RacingScene::DoRewardContinue(Widget*, DataNode*)
{
    CloseWindow("rewardWin");
    OnLeave();
    return true;
}

bool RacingScene::DoWatchReplay(Widget*, DataNode*)
{
    // The recording becomes "LastReplay.qvr" when this scene goes, before the replay loads.
    if (GameSession* session = GetGameSession())
        session->SetReplayToPlay(lastReplayPath.c_str());
    ReplayScene::SetReturnScene("newGarage");
    // The podium and the prize the results would have led to wait for the replay's end.
    ReplayScene::SetPendingRewards(RewardsDue() ? &rewardWindow->GetShowing() : nullptr);
    replayFollows = true;
    ChangeScene("replay");
    return true;
}

bool RacingScene::DoRaceExit(Widget*, DataNode*)
{
    if (timeAttack && !observer) {
        ToggleRaceMenu(false);
        ExitTimeAttack();
        return true;
    }
    // A watcher's time attack: the laps he saw are kept, then he leaves.
    if (timeAttack && !attackSaved)
        SaveTimeAttack();
    ConsumeStaffRace();
    if (GameSession* session = GetGameSession())
        session->LeaveChannel();
    ChangeScene("newGarage");
    return true;
}

bool RacingScene::DoSaveExit(Widget*, DataNode* action)
{
    // The race is kept under the dated name the menu showed; the view exit watches it at once.
    std::string saved;
    KeepRecording(ReplayTitle(datedReplayPath), saved);
    ConsumeStaffRace();
    GameSession* session = GetGameSession();
    if (session)
        session->LeaveChannel();
    if (std::strcmp(action->Name(), "raceViewExit") == 0 && !saved.empty()) {
        if (session)
            session->SetReplayToPlay(saved.c_str());
        ReplayScene::SetReturnScene("newGarage");
        replayFollows = true;
        ChangeScene("replay");
        return true;
    }
    ChangeScene("newGarage");
    return true;
}

bool RacingScene::DoDurateStartSignWin(Widget*, DataNode* action)
{
    // The start sign stays the given time, then closes itself.
    const int ms = std::atoi(ActionWord(action, 0));
    if (!closeStartSignAction) {
        closeStartSignAction = std::make_unique<DataNode>();
        const char* text = "closeStartSignWin";
        closeStartSignAction->ParseBuffer(text, std::strlen(text));
    }
    if (UiContext* ui = GetUiContext())
        ui->AddTimedEvent(nullptr, std::max(ms, 0), closeStartSignAction.get());
    return true;
}

bool RacingScene::DoRestart(Widget*, DataNode*)
{
    // Online the server would never begin that race.
    if (online) {
        LogWarning("RacingScene: a restart online is refused");
        return true;
    }
    ChangeScene("racing");
    return true;
}

bool RacingScene::DoQuit(Widget*, DataNode*)
{
    Quit();
    return true;
}

bool RacingScene::DoCloseStartSignWin(Widget*, DataNode*)
{
    CloseWindow("startSignWin");
    return true;
}

bool RacingScene::DoEmergencyRefuel(Widget*, DataNode*)
{
    GameSession* session = GetGameSession();
    if (!session)
        return true;
    // The fee buys one refuel: a press while the car takes fuel pays nothing again.
    if (refuel.active) {
        LogWarning("RacingScene: a refuel is running; the press is refused");
        return true;
    }
    if (session->GetMoney() < std::int64_t(kRefuelFee) || !session->PayFee(kRefuelFee)) {
        session->AddChatMessage(kSystemChatKind, GetSystemSenderName(), LookupString("str_insufficient_funds"));
        return true;
    }
    LogInfo("RacingScene: emergency refuel; fee=%u", unsigned(kRefuelFee));
    refuel = Refuel{};
    refuel.active = true;
    refuelOffered = false;
    CloseWindow("emergencyRefuelWin");
    if (!menuOpen)
        EnableUiInput(false);
    return true;
}

bool RacingScene::DoSaveResultsReplay(Widget*, DataNode*)
{
    ResultsWindow* results = hud ? hud->GetResultsWindow() : nullptr;
    char path[ResultsWindow::kMaxPath + 64];
    if (!results || !results->GetReplayPath(path, sizeof path)) {
        LogWarning("RacingScene: the replay name is not usable; nothing saved");
        if (results)
            results->ShowSaveOutcome(false);
        return true;
    }
    std::string saved;
    KeepRecordingAs(path, saved);
    results->ShowSaveOutcome(!saved.empty());
    return true;
}

bool RacingScene::KeepRecordingAs(const std::string& path, std::string& saved)
{
    // The recording is closed first, so the copy is a whole replay.
    if (recording && race->StopRecording()) {
        recording = false;
        if (!RenameFile(tempReplayPath.c_str(), lastReplayPath.c_str()))
            LogError("RacingScene: the last replay could not be kept; path=%s", lastReplayPath.c_str());
    }
    // A name already taken gets a counter: an earlier replay is never replaced.
    if (!SaveReplayCopy(lastReplayPath, path, saved))
        return false;
    LogInfo("RacingScene: replay saved; path=%s", saved.c_str());
    return true;
}

bool RacingScene::KeepRecording(const std::u16string& name, std::string& saved)
{
    const GameSession* session = GetGameSession();
    char path[ResultsWindow::kMaxPath + 64];
    if (!session || name.empty() || !session->MakeNamedReplayPath(path, sizeof path, Utf16ToUtf8(name).c_str())) {
        LogWarning("RacingScene: the replay name is not usable; nothing saved");
        return false;
    }
    return KeepRecordingAs(path, saved);
}

bool RacingScene::HandleCancel(int command)
{
    if (command == kUiMainMenu) {
        ToggleRaceMenu(!menuOpen);
        return true;
    }
    ClientScene::HandleCancel(command);
    return true;
}

void RacingScene::ToggleRaceMenu(bool show)
{
    // Cancel while typing a chat line leaves the chat, nothing else.
    if (Widget* input = GetChatEdit(); input && IsTextFocus(input)) {
        hud->GetChat().Cancel();
        if (!menuOpen)
            EnableUiInput(false);
        return;
    }
    if (hud && hud->IsShowingResults())
        return;
    if (flow.GetState() == kRaceFinished) {
        // The player has seen enough: the race ends now, and so does the wait for it.
        flow.OnEndRace();
        flow.SetFinishDeadline(GetSimulatedTime());
        return;
    }
    if (!windowManager)
        return;
    if (windowManager->HasModal())
        windowManager->CloseTopModal();
    if (!show) {
        menuOpen = false;
        EnableUiInput(false);
        return;
    }
    // A time attack has its own menu: its exit keeps the laps and sends them.
    const char* menu = timeAttack ? "timeAttackMenuWin" : "raceMenuWin";
    if (GameSession* session = GetGameSession()) {
        char dated[260];
        session->MakeReplayFileName(dated, sizeof dated);
        datedReplayPath = dated;
        SetLabel(labels.replayName, ReplayTitle(datedReplayPath));
    }
    // Racing again is the offline game's: online the server would never begin that race.
    if (WindowWidget* window = windowManager->FindWindow(menu))
        if (Widget* restart = window->FindWidget("raceMenuRestart"))
            restart->SetVisible(!online);
    if (!windowManager->OpenModalByName(menu))
        return;
    menuOpen = true;
    EnableUiInput(true);
}

void RacingScene::HandleRaceInput(std::uint32_t now)
{
    // The chat key opens the chat input; while it has the keys the race's actions wait.
    Widget* input = GetChatEdit();
    const bool chatDown = IsChatActionDown(kChatSay);
    const bool chatPressed = chatDown && !chatKeyDown;
    chatKeyDown = chatDown;
    if (input && IsTextFocus(input))
        return;
    if (input && chatPressed) {
        FocusChatEdit(0);
        EnableUiInput(true);
        LogInfo("RacingScene: the chat input takes the keys");
        return;
    }
    if (ConsumeActionPress(kButtonMenu)) {
        ToggleRaceMenu(!menuOpen);
        return;
    }
    ToggleRoomMirrorKey();
    for (int n = 0; n < CommunityModel::kChatMacroCount; ++n)
        if (ConsumeActionPress(kButtonChat1 + n))
            SendChatMacro(n, now);
}

void RacingScene::SendChatMacro(int n, std::uint32_t now)
{
    GameSession* session = GetGameSession();
    if (!session || n < 0 || n >= CommunityModel::kChatMacroCount)
        return;
    if (!hud || !hud->GetChat().TakeMacroTurn(now)) {
        session->AddChatMessage(kSystemChatKind, GetSystemSenderName(), LookupString("str_chat_quota_exceed"));
        return;
    }
    const char16_t* macro = session->GetChatMacro(n);
    if (macro && *macro)
        session->SendChat(macro);
}

void RacingScene::ObserveRank(int rank)
{
    const auto& racers = race->Progress().Racers();
    if (racers.empty())
        return;
    int slot = -1;
    for (const RacerProgress& racer : racers)
        if (racer.rank == rank && race->HasRacer(racer.slot))
            slot = racer.slot;
    if (slot < 0) {
        for (const RacerProgress& racer : racers)
            if (race->HasRacer(racer.slot)) {
                slot = racer.slot;
                break;
            }
    }
    if (slot < 0)
        return;
    SetViewSlot(slot);
    GameSession* session = GetGameSession();
    if (online)
        SendRaceValue(std::uint8_t(slot));
    else if (session)
        OnSlotRaceValue(session->GetMySlot(), slot);
}

void RacingScene::UpdateRefuel(int stepMs)
{
    if (!refuel.active)
        return;
    // A moving car is asked to stop; a standing one takes its fuel.
    const RefuelReport report = race->UpdateLocalRefuel(refuel, stepMs);
    if (report.windowShown) {
        // Paid already: the window only asks the player to stop the car.
        OpenWindow("emergencyRefuelWin");
        WindowWidget* window = windowManager ? windowManager->FindWindow("emergencyRefuelWin") : nullptr;
        if (Widget* button = window ? window->FindWidget("emergencyRefuelBtn") : nullptr)
            button->SetVisible(false);
        if (Widget* hint = window ? window->FindWidget("emergencyRefuelText") : nullptr)
            hint->SetVisible(true);
    } else {
        CloseWindow("emergencyRefuelWin");
    }
}

void RacingScene::ObserveStep(int direction)
{
    const int count = int(race->Progress().Racers().size());
    if (count == 0)
        return;
    const RacerProgress* viewed = race->Progress().Find(viewSlot);
    const int rank = viewed ? viewed->rank : 0;
    ObserveRank(((rank + count + direction) % count + count) % count);
}
