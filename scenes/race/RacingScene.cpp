#include "scenes/race/RacingScene.h"
#include "scenes/race/RewardWindow.h"
#include "scenes/race/RaceHud.h"

#include "game/CarReflectionMaps.h"
#include "game/CarIcon.h"
#include "game/DrivingControls.h"
#include "game/CustomMusic.h"
#include "game/OfflineSession.h"
#include "game/RaceSetup.h"
#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "game/RoomMirror.h"
#include "car/PartTypes.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "net/Network.h"
#include "net/RecordKinds.h"
#include "game/session/SessionHelpers.h"
#include "render/Animation.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/FrameProfiler.h"
#include "scenes/replay/ReplayScene.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/TextFocus.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "world/EnvironmentMap.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

bool gLocalAutopilot = false;
bool gLocalTurboHeld = false;   // the race demo tool holds the booster key
std::int32_t gLocalAutopilotAfterMs = -1;
bool gLocalKeysFirst = false;

std::u16string Printf(const char16_t* format, FormatArgs args)
{
    char16_t buffer[256] = {};
    if (FormatWide(buffer, 256, format, args) < 0)
        return u"";
    return buffer;
}

// "m:ss.mmm" of a time in ms.
std::u16string LapText(std::int32_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%03d", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return Utf8ToUtf16(text);
}

}  // namespace

void RacingScene::SetLocalAutopilot(bool on)
{
    gLocalAutopilot = on;
}

void RacingScene::SetLocalAutopilotAfter(std::int32_t ms, bool keysFirst)
{
    gLocalAutopilotAfterMs = ms;
    gLocalKeysFirst = keysFirst;
}

void RacingScene::SetLocalTurboHeld(bool held)
{
    gLocalTurboHeld = held;
}

RacingScene::RacingScene() : ClientScene(kPhysics), race(RaceSim::Create())
{
    race->SetEvents(this);
    race->SetContactEvents(this);
}

RacingScene::~RacingScene()
{
    EndFrameProfile();
    // The next screen is worked with the pointer, and the wheel stops pulling as the car did.
    if (windowManager)
        windowManager->SetCursorControl(false);
    StopSteeringForces();
    // A time attack left some other way than its exit (the window closed) still keeps its laps.
    if (timeAttack && race && !attackSaved)
        SaveTimeAttack();
    // The recording becomes the last replay.
    if (recording && race->StopRecording()) {
        if (!RenameFile(tempReplayPath.c_str(), lastReplayPath.c_str()))
            LogError("RacingScene: the last replay could not be kept; path=%s", lastReplayPath.c_str());
    }
    roomMirror.reset();
    RestoreStaticReflection(staticReflection.get(), previousCubeMap);
    // The replay of this race looks at the same course round the same start: it takes the map.
    if (replayFollows && race && race->GetTrack())
        KeepStaticReflection(std::move(staticReflection), course.get(), race->GetTrack()->IsReverse());
    staticReflection.reset();
    if (env)
        env->SetShadowCamera(nullptr);
    race.reset();
    course.reset();
    // The garage and the next race choose their own time of day.
    if (night && gRenderDevice)
        gRenderDevice->SetNight(false);
}

void RacingScene::OnLoad(DataNode* definition)
{
    ClientScene::OnLoad(definition);
    FindWindows();
    if (definition)
        fieldOfView = definition->GetFloat("fov", 45.0f);
    ResetAxes();
    EnableUiInput(false);
    GameSession* session = GetGameSession();
    online = session && !session->IsOffline();
    if (session) {
        // The player's replay folder: the login id only when it is one safe folder name.
        if (!session->MakeSaveFolder())
            LogError("RacingScene: no replay folder; folder=%s", GetGarageModel()->GetReplayFolderName());
        char path[kMaxPath];
        session->MakeTempReplayPath(path, sizeof path);
        tempReplayPath = path;
        session->MakeLastReplayPath(path, sizeof path);
        lastReplayPath = path;
        char dated[260];
        session->MakeReplayFileName(dated, sizeof dated);
        datedReplayPath = dated;
        GetRaceModel()->ClearLoadedSeats();
    }
    hasRacers = BuildRace();
    if (hasRacers)
        SetupViews();
    // A race without its display cannot be shown: back to the garage, online too.
    const bool hudMissing = hasRacers && !BuildHud();
    if (hudMissing)
        hasRacers = false;
    if (hasRacers && !hudMissing) {
        SetupJumpWindows();
        SetupDebugWindows();
    }
    flow.Setup(this, online, hasRacers);
    // The room's owner may send off a racer still loading half a minute from now.
    if (online && hasRacers)
        session->ArmOwnerTimer();
    // An online race nobody finishes ends when the race server ends it, by the same rule.
    const std::uint32_t mode = session ? GetRoomModel()->GetGameMode() : kGameModeNone;
    if (online && hasRacers && IsRaceGameMode(mode) && course && !course->IsJumpMode())
        flow.SetTimeLimit(RaceTimeLimitMs(lapCount));
    if (raceRefused) {
        // Nothing to race, online neither: the room is left (its loading with it, so the garage
        // does not start the same hollow race again) and the player is back in the garage.
        if (session)
            session->LeaveChannel();
        ChangeScene("newGarage");
    } else if ((!hasRacers && !online) || hudMissing) {
        // Offline nothing else would ever end this race.
        ChangeScene("newGarage");
    }
}

bool RacingScene::BuildRace()
{
    GameSession* session = GetGameSession();
    if (!session || !env)
        return false;
    mySlot = session->GetMySlot();
    observer = session->IsObserver();
    lapCount = std::max(1, int(session->GetLapCount()));
    const int courseId = int(session->GetCourseId());
    const Course* known = GetRoomModel()->GetCourseOfId(courseId);
    if (!known) {
        LogError("failed to find course data; courseId=%d", courseId);
        raceRefused = true;
        return false;
    }
    // The time of day picks the lightmaps, the sky, the fog and the course's light.
    night = GetRoomModel()->GetRoomValue() == kRoomValueNight;
    if (gRenderDevice)
        gRenderDevice->SetNight(night);
    course.reset(CreateCourse(known->GetName(), night));
    if (!course) {
        LogError("failed to find course data; courseId=%d", courseId);
        return false;
    }
    RaceSimSetup setup;
    if (!MakeRaceSetup(*session, course.get(), online, setup)) {
        raceRefused = true;
        return false;
    }
    lapCount = setup.lapCount;
    viewSlot = setup.viewSlot;
    timeAttack = setup.timeAttack;
    setup.env = env;
    setup.fogFarDistance = GetFarClipDistance();
    setup.animations = &animations;
    setup.localAutopilot = gLocalAutopilot;
    setup.localAutopilotAfterMs = gLocalAutopilotAfterMs;
    setup.localKeysFirst = gLocalKeysFirst;
    setup.aiDifficulty = SessionAiDifficultyFactor();
    setup.replayPath = tempReplayPath;
    setup.timeOfDay = night ? int(kRoomValueNight) : 0;
    if (setup.racers.empty() || !race->Start(setup))
        return false;
    LoadCarWear();
    SetupHeadlights();
    recording = !tempReplayPath.empty();
    SetLabel(labels.lap, u"1");
    SetLabel(labels.lapCount, Printf(u"/ %d", {lapCount}));
    OpenWindow("lapWin");
    return true;
}

// --- Frames ------------------------------------------------------------------------------------

void RacingScene::Update(std::uint32_t now)
{
    UpdateFrameProfile();
    UpdateDeveloperShot();
    if (!frameTimesLogged) {
        if (lastFrameAt != 0) {
            frameTimes.push_back(now - lastFrameAt);
            // A game that stood still that long simulates it in one go without the peers' states
            // of that time: their cars wait, then catch up. Said for whoever compares the games.
            if (now - lastFrameAt >= kLongFrameMs && hasRacers)
                LogInfo("RacingScene: long frame; ms=%u raceMs=%d", unsigned(now - lastFrameAt), race->GetSimulatedTime());
        }
        lastFrameAt = now;
    }
    // The statistics count the device frame (at most a race frame's longest).
    const std::uint32_t statsFrame = lastStatsTime ? std::min<std::uint32_t>(now - lastStatsTime, kMaxRaceFrameMs) : 0;
    lastStatsTime = now;
    UpdateNetStats(int(statsFrame));
    // The frame profiler's sections of the race's update; each emplace closes the one before.
    std::optional<ProfileScope> section;
    section.emplace("RacingScene: flow and simulation");
    flow.Update(now);
    section.emplace("RacingScene: animations");
    animations.Update(now);
    section.emplace("RacingScene: HUD and the rest");
    UpdateHud(now);
    UpdateRoomMirror();
    if (hasRacers)
        UpdateDebugWindows();
}

bool RacingScene::UpdateInput()
{
    const std::uint32_t now = GetMilliseconds();
    const std::uint32_t elapsed = lastInputTime ? now - lastInputTime : 0;
    lastInputTime = now;
    PollInput();
    if (!IsUiInputEnabled()) {
        UpdateAxes(float(elapsed) * 0.001f, 0.0f);
        // The race's own keys: the screenshot binding saves the next whole frame.
        if (ConsumeActionPress(kButtonScreenShot))
            RequestScreenshot(2);
        if (ConsumeActionPress(kButtonCycleGhostCar) && timeAttack)
            race->CycleGhostMode();
        // A watcher has no car of his own: neither lights nor booster.
        if (!observer) {
            if (ConsumeActionPress(kButtonLight))
                race->ToggleLocalLights();
            race->SetTurbo(IsActionDown(kButtonTurbo) || gLocalTurboHeld);
        }
        HandleRaceInput(now);
    } else {
        // The race menu is open: the menu keys move in it and cancel closes it.
        UpdateAxes(float(elapsed) * 0.001f, 0.0f);
        // While the chat input has the keyboard its keys are text: Space, Tab and the back quote
        // (the menu's check and tab commands) type into it; Enter sends it, Escape leaves it.
        if (Widget* chat = GetChatEdit(); chat && IsTextFocus(chat)) {
            ConsumeUiActionPress(kUiCheckPopup);
            ConsumeUiActionPress(kUiNextTab);
            ConsumeUiActionPress(kUiPrevTab);
        }
        // The cancel key closes the race menu it opened, whether or not the menu has keyboard
        // anchors to take it (without them the menu input would swallow it).
        Widget* chat = GetChatEdit();
        if (menuOpen && !(chat && IsTextFocus(chat)) && ConsumeUiActionPress(kUiMainMenu))
            ToggleRaceMenu(false);
        else
            UpdateMenuInput();
    }
    return false;
}

std::int32_t RacingScene::GetSimulatedTime() const
{
    return race->GetSimulatedTime();
}

void RacingScene::Simulate(int frameMs)
{
    race->SetRaceStart(flow.GetRaceStartTime());
    // Time this race runs behind the clock agreed with the server for good puts the peers'
    // stamps that much ahead of it; a long frame's rest, caught up by the next frames, does not.
    race->SetRemoteClockOffset(-flow.GetPeerStampLagMs(GetMilliseconds(), frameMs));
    if (flow.GetState() == kRaceRacing)
        PlayCustomMusic(false);
    {
        ProfileScope section("RaceSim::Simulate");
        race->Simulate(frameMs);
    }
    UpdateJumps(frameMs);
    UpdateRefuel(frameMs);
    {
        ProfileScope section("RaceSim::UpdateCars");
        race->UpdateCars(frameMs);
    }
    {
        ProfileScope section("RacingScene::UpdateCamera");
        UpdateCamera(frameMs);
    }
    CloseTimedWindows();
}

// --- The flow's requests --------------------------------------------------------------------------

void RacingScene::SendTimeSync(std::uint32_t)
{
    // The request carries the millisecond clock the replies are measured with, not the
    // device's frame clock.
    ::SendTimeSync(GetMilliseconds());
}

void RacingScene::OnTransfer()
{
    OpenWindow("taTransferWin");
    if (GameSession* session = GetGameSession())
        session->StartBestDownloads();
}

void RacingScene::OnTransferDone()
{
    CloseWindow("taTransferWin");
}

void RacingScene::ReportReady()
{
    if (GameSession* session = GetGameSession())
        session->ReportLoaded();
}

void RacingScene::OnCountdownStart(int seconds)
{
    SetLabel(labels.timeToStart, Printf(u"%d", {seconds}));
    OpenWindow("raceReadyWin");
    PlayCustomMusic(true);
    OnCountdownHud();
    if (CourseTrack* track = race->GetTrack())
        track->SetSignal(2);
}

void RacingScene::OnCountdownTick(int left)
{
    if (left < 3)
        CloseWindow("bestRecordsWin");
    if (left == 1)
        if (CourseTrack* track = race->GetTrack())
            track->SetSignal(1);
    SetLabel(labels.timeToStart, Printf(u"%d", {left}));
    Sound::PlayOnce("sound.countdown");
}

void RacingScene::OnStart(std::int32_t raceStartTime)
{
    if (CourseTrack* track = race->GetTrack())
        track->SetSignal(0);
    CloseWindow("raceReadyWin");
    // The sign's own data says how long it stays ("durateStartSignWin").
    OpenWindow("startSignWin");
    race->SetRaceStart(raceStartTime);
    LogInfo("RacingScene: the start signal; start_ms=%d", int(raceStartTime));
    Sound::PlayOnce("sound.start");
    GameSession* session = GetGameSession();
    // The session sends it only from the room's owner.
    if (session)
        session->NotifyCountdownEnd();
    // The consumables the seat has installed (types 38 and 39) are used by racing, once (a jump
    // contest starts every jumper with its own signal).
    if (session && !observer && mySlot >= 0 && mySlot < kRoomSlotCount && !consumablesUsed) {
        consumablesUsed = true;
        const RoomSlot& seat = session->GetRoomSlots()[mySlot];
        for (int type : {kPartEcu, kPartTireCompound})
            if (std::int32_t(seat.parts[type]) > 0)
                session->UseBooster(std::uint32_t(type), seat.parts[type]);
    }
}

void RacingScene::OnRaceOver()
{
    RaceProgress& progress = race->Progress();
    // A jump contest ranks by its jumps (already in the standings).
    if (!race->IsJumpMode())
        progress.UpdateRanking();
    progress.SetEnded(true);
    int order[kDriverSlotCount];
    std::fill(std::begin(order), std::end(order), 0x7F7F7F7F);
    int count = 0;
    std::int32_t times[kDriverSlotCount] = {};
    for (const RacerProgress& racer : progress.Racers()) {
        if (racer.rank >= 0 && racer.rank < kDriverSlotCount) {
            order[racer.rank] = racer.slot;
            times[racer.rank] = racer.finishTime;
            count = std::max(count, racer.rank + 1);
        }
    }
    // The order and times this game saw, for whoever compares the players' games.
    std::string seats;
    std::string finishTimes;
    for (int i = 0; i < count; ++i) {
        seats += (i ? "," : "") + std::to_string(order[i]);
        finishTimes += (i ? "," : "") + std::to_string(times[i]);
    }
    LogInfo("RacingScene: race over; seats=%s times=%s raceMs=%d", seats.c_str(), finishTimes.c_str(),
            race->GetSimulatedTime());
    race->FinishRace();
    GameSession* session = GetGameSession();
    if (!session)
        return;
    int drift = 0;
    Price price;
    if (!observer && race->HasRacer(mySlot)) {
        drift = race->GetDriftPoints(mySlot);
        ComputeRepairCost(int(GetGarageModel()->GetSelectedCarClass()), 100.0f - race->GetDurability(mySlot), price);
    }
    session->EndRace(count, order, drift, price);
}

void RacingScene::OnResults()
{
    CloseWindow("endingCountWin");
    CloseWindow("leaderTimeWin");
    CloseWindow("followerTimeWin");
    ShowResults();
    LogInfo("RacingScene: results shown; racers=%d", static_cast<int>(race->Progress().Racers().size()));
    LogFrameTimes();
}

void RacingScene::LogFrameTimes()
{
    if (frameTimesLogged || frameTimes.empty())
        return;
    frameTimesLogged = true;
    std::vector<std::uint32_t> sorted = frameTimes;
    std::sort(sorted.begin(), sorted.end());
    double total = 0.0;
    for (const std::uint32_t ms : sorted)
        total += ms;
    const std::size_t p95 = std::min(sorted.size() - 1, (sorted.size() * 95) / 100);
    LogInfo("RacingScene: frame times; frames=%d mean_ms=%.1f p95_ms=%u worst_ms=%u", static_cast<int>(sorted.size()),
            total / static_cast<double>(sorted.size()), sorted[p95], sorted.back());
}

void RacingScene::OnLeave()
{
    if (OpenRewards())
        return;
    if (GameSession* session = GetGameSession())
        session->SetReplayToPlay(lastReplayPath.c_str());
    ConsumeStaffRace();
    ChangeScene("newGarage");
}

void RacingScene::ConsumeStaffRace()
{
    // An observer raced no car: his staff served nobody.
    if (staffRaceConsumed || observer)
        return;
    staffRaceConsumed = true;
    if (GameSession* session = GetGameSession())
        session->ConsumeStaffRaces();
}

// --- Session events --------------------------------------------------------------------------------

void RacingScene::OnTimeSyncReply(std::uint32_t clientClock, std::uint32_t serverClock)
{
    flow.OnTimeSyncReply(clientClock, serverClock, GetMilliseconds());
}

void RacingScene::OnRestartRace()
{
    flow.OnRestartRace();
}

void RacingScene::OnBeginRace(std::uint32_t start, std::uint32_t, int, const RaceRecord*)
{
    if (flow.BeginRace(start, GetMilliseconds()))
        flow.StartCountdown(kRaceCountdownMs);
}

void RacingScene::OnBeginRaceWithRecords(std::uint32_t start, std::uint32_t myRecord, int count,
                                         const RaceRecord* records)
{
    if (flow.BeginRace(start, GetMilliseconds())) {
        flow.StartCountdown(kRaceCountdownMs);
        FillBestRecords(myRecord, count, records);
        OpenWindow("bestRecordsWin");
    }
}

void RacingScene::FillBestRecords(std::uint32_t myRecord, int count, const RaceRecord* records)
{
    // The board's car: its name and picture. A board missing one of its widgets is left as it is.
    try {
        LabelWidget* carName = nullptr;
        Widget* carImage = nullptr;
        RequireWidget("bestCarName", carName);
        RequireWidget("bestCarImage", carImage);
        char id[16];
        for (int i = 0; i < kRaceSimRecordPlaces; ++i) {
            std::snprintf(id, sizeof id, "bestDriver%d", i);
            RequireWidget(id);
        }
        // The car the player races: its seat's, or the garage's choice where the seat has none.
        const GameSession* session = GetGameSession();
        const int seat = session ? session->GetMySlot() : -1;
        int carId = seat >= 0 && seat < kRoomSlotCount ? int(session->GetRoomSlots()[seat].carId) : 0;
        if (carId == 0 && session)
            carId = int(session->GetSelectedCarId());
        const char* car = IdCatalog::NameOf("car", carId);
        carName->SetText(car ? LookupString(car) : u"");
        const std::string icon = car ? CarIconPath(carId) : std::string();
        if (icon.empty()) {
            carImage->ClearBackground();
        } else {
            auto* picture = new ImageDrawable(icon.c_str(), nullptr, 0, 1.0f);
            carImage->SetBackground(picture);
            picture->Release();
        }
    } catch (const Error& error) {
        LogError("%s", error.Message());
    }
    std::vector<std::pair<std::u16string, std::int32_t>> listed;
    for (int i = 0; i < std::min(count, kRaceSimRecordPlaces) && records; ++i) {
        std::u16string name(records[i].name, kPlayerNameSize);
        name.resize(std::min(name.find(u'\0'), name.size()));
        listed.push_back({name, std::int32_t(records[i].first)});
    }
    race->FillBestRecords(std::int32_t(myRecord), listed);
    RefreshRecordsBoard();
}

void RacingScene::OnBeginRaceShort(std::uint32_t start)
{
    if (flow.BeginRace(start, GetMilliseconds()))
        flow.StartCountdown(kRaceShortCountdownMs);
}

void RacingScene::OnEndRace()
{
    flow.OnEndRace();
}

void RacingScene::OnRaceEnding(int count, const RaceReward* results, const bool* levelUps, const DriverInfo& driver,
                               int listCount, const ByteList* lists)
{
    FillRewards(count, results, levelUps, driver, listCount, lists);
    resultsText.clear();
    const GameSession* session = GetGameSession();
    for (int i = 0; i < count && results; ++i) {
        const int slot = results[i].slot;
        RacerProgress* racer = race->Progress().Find(slot);
        if (racer)
            racer->rank = i;
        std::u16string name;
        if (session && slot >= 0 && slot < kRoomSlotCount)
            name = session->GetRoomSlots()[slot].name;
        const std::int32_t time = racer ? racer->finishTime : 0;
        resultsText += Printf(u"%d. %s  %s  %d\n", {i + 1, name.c_str(), time > 0 ? LapText(time).c_str() : u"--:--.---",
                                                     int(results[i].points)});
    }
    ReportCarWear();
    flow.OnRaceEnding();
}

void RacingScene::OnLapUpdate(int seat, int lap, std::uint32_t time)
{
    race->OnLapUpdate(seat, lap, std::int32_t(time));
}

// States and inputs for a seat without a car come many times a second: said once per seat and race.
void RacingScene::OnCarStateUpdate(int seat, const CarSnapshot& state)
{
    if (seat >= 0 && seat < kDriverSlotCount && seat != mySlot && race->OnRemoteState(seat, state))
        return;
    const std::uint32_t bit = 1u << (unsigned(seat) & 31u);
    if ((emptyStateLogged & bit) == 0) {
        emptyStateLogged |= bit;
        LogError("received car update for empty slot; slotNum=%d", seat);
    }
}

void RacingScene::OnCarInput(int seat, int count, const CarControls* inputs)
{
    if (seat >= 0 && seat < kDriverSlotCount && seat != mySlot && race->OnRemoteInputs(seat, count, inputs))
        return;
    const std::uint32_t bit = 1u << (unsigned(seat) & 31u);
    if ((emptyInputLogged & bit) == 0) {
        emptyInputLogged |= bit;
        LogError("received car input for empty slot; slotNum=%d", seat);
    }
}

void RacingScene::OnUserLeftChannel(int seat)
{
    if (seat >= kDriverSlotCount || !race->HasRacer(seat))
        return;
    if (race->IsJumpMode())
        OnJumperLeft(seat);
    RemoveMirrorCar(seat);
    race->RemoveRacer(seat);
    OnRacerLeftHud(seat);
    LogInfo("RacingScene: a racer left; slot=%d racers=%d", seat, race->GetRacerCount());
    if (race->GetRacerCount() == 0) {
        ConsumeStaffRace();
        if (GameSession* session = GetGameSession())
            session->LeaveChannel();
        ChangeScene("newGarage");
        return;
    }
    if (!race->HasRacer(viewSlot))
        SetViewSlot(race->GetSlot(0));
}

void RacingScene::OnLeftChannel()
{
    ChangeScene("newGarage");
}

void RacingScene::OnTransferOutTimeout()
{
    // The upload never answered: the same way out as its answer.
    OnUploadFilesDone();
}

void RacingScene::SaveTimeAttack()
{
    attackSaved = true;
    char path[260] = {};
    if (GameSession* session = GetGameSession())
        session->MakeTimeAttackLastPath(path, sizeof path);
    if (path[0])
        race->ExitTimeAttack(path);
}

void RacingScene::ExitTimeAttack()
{
    if (attackSaved)
        return;
    // The last lap and the lap being driven are kept, then the files go up; the session's answer
    // (or the transfer-out timeout) leaves the room.
    SaveTimeAttack();
    race->FinishRace();
    OpenWindow("taTransferWin");
    EnableUiInput(true);
    flow.BeginTransferOut();
    if (GameSession* session = GetGameSession())
        session->UploadFiles();
}

void RacingScene::OnUploadFilesDone()
{
    if (GameSession* session = GetGameSession())
        session->LeaveChannel();
    ChangeScene("newGarage");
}

void RacingScene::OnStartLoading()
{
    if (GameSession* session = GetGameSession())
        session->LeaveChannel();
}

// --- Progress events ---------------------------------------------------------------------------------

void RacingScene::OnLapLabel(int lap)
{
    SetLabel(labels.lap, Printf(u"%d", {lap}));
}

void RacingScene::OnFinalLap()
{
    ShowFor("finalLapWin", 3000);
}

void RacingScene::OnReportLap(int lap, std::int32_t lapMs)
{
    if (GameSession* session = GetGameSession())
        session->ReportLap(lap, std::uint32_t(lapMs));
}

void RacingScene::OnLocalFinished(std::int32_t deadline)
{
    flow.OnLocalFinished(deadline);
}

void RacingScene::OnRacerFinished(int slot)
{
    if (slot == mySlot && !observer)
        OpenWindow("endingCountWin");
}

void RacingScene::OnLapCompleted(int slot, int, std::int32_t lapMs)
{
    if (hud && slot == viewSlot)
        hud->ShowLastLap(lapMs);
    // The viewed racer's own best may change without a place on the board changing.
    RefreshBestLaps();
}

void RacingScene::OnTimeAttackResult(std::int32_t lapMs, bool newRecord)
{
    // Every lap's time shows under the clock; a record gets its own window as well.
    if (hud)
        hud->ShowLastLap(lapMs);
    if (!newRecord)
        return;
    SetLabel(labels.newRecordTime, LapText(lapMs));
    ShowFor("taNewRecordWin", 4000);
    if (WindowWidget* win = windowManager ? windowManager->FindWindow("taNewRecordWin") : nullptr) {
        AnimationManager* uiAnimations = GetUiAnimationManager();
        if (Animation* pop = win->GetAnimation(); pop && uiAnimations) {
            uiAnimations->Stop(pop);
            uiAnimations->Play(pop, true);
        }
    }
    RefreshRecordsBoard();
}

void RacingScene::OnSign(const std::string& texture)
{
    if (!signWindow || texture.empty())
        return;
    // A missing picture is the texture cache's placeholder, logged once by the resource layer.
    signWindow->SetBackgroundImage(texture.c_str());
    // Each sign pops up anew, also over the one still showing.
    AnimationManager* uiAnimations = GetUiAnimationManager();
    Animation* pop = signWindow->GetAnimation();
    if (pop && uiAnimations) {
        uiAnimations->Stop(pop);
        if (windowManager->IsWindowOpen(signWindow))
            uiAnimations->Play(pop, true);
    }
    ShowFor("dirSignWin", kSignShowMs);
}

void RacingScene::OnGap(const char* key, float seconds)
{
    // "behind_leader_dual" is the leader's label too (the text of a course of two sides); the
    // gap to the car behind has a window of its own.
    const std::string name(key);
    const bool follower = name == "ahead_back";
    const char* window = follower ? "followerTimeWin" : "leaderTimeWin";
    LabelWidget* label = follower ? labels.followerGap : name.rfind("behind_leader", 0) == 0 ? labels.leaderGap : labels.foreGap;
    const char16_t* format = LookupString(key);
    SetLabel(label, Printf(format ? format : u"%.3f", {double(seconds)}));
    ShowFor(window, 4000);
}

void RacingScene::OnWrongWay(bool show)
{
    if (show)
        OpenWindow("reverseWarnWin");
    else
        CloseWindow("reverseWarnWin");
}

void RacingScene::OnBestLap(int, std::int32_t, int)
{
    // A new time pushes the places below it down: every place is shown again.
    RefreshBestLaps();
}

std::u16string RacingScene::SeatName(int slot) const
{
    const GameSession* session = GetGameSession();
    if (!session || slot < 0 || slot >= kRoomSlotCount)
        return {};
    const RoomSlot& seat = session->GetRoomSlots()[slot];
    std::u16string name(seat.name, kPlayerNameSize);
    name.resize(std::min(name.find(u'\0'), name.size()));
    return name;
}

void RacingScene::RefreshBestLaps()
{
    const BestLapBoard& board = race->Progress().GetBestLaps();
    for (int place = 0; place < 3; ++place) {
        const bool empty = board.times[place] == 0;
        SetLabel(labels.bestLapTime[place], empty ? std::u16string() : LapText(board.times[place]));
        SetLabel(labels.bestLapName[place], empty ? std::u16string() : SeatName(board.slots[place]));
    }
    const bool none = board.ownBest == 0;
    SetLabel(labels.bestLapTimeMe, none ? std::u16string() : LapText(board.ownBest));
    SetLabel(labels.bestLapNameMe, none ? std::u16string() : SeatName(viewSlot));
}

void RacingScene::RefreshRecordsBoard()
{
    for (int i = 0; i < kRaceSimRecordPlaces; ++i) {
        std::u16string name;
        std::int32_t ms = 0;
        const bool listed = race->GetRecord(i, name, ms);
        SetLabel(labels.recordName[i], listed ? name : std::u16string());
        SetLabel(labels.recordTime[i], listed ? LapText(ms) : std::u16string());
    }
    // Without a record of the server's, the player's own best is the lap his ghost drives.
    std::int32_t mine = race->GetMyRecord();
    if (mine <= 0)
        mine = race->GetGhostLapMs();
    SetLabel(labels.myRecord, mine > 0 ? LapText(mine) : std::u16string());
}

void RacingScene::OnTeamScore(int other, int own, bool open)
{
    SetLabel(labels.otherTeam, Printf(u"%d", {other}));
    SetLabel(labels.ownTeam, Printf(u"%d", {own}));
    if (open)
        OpenWindow("teamPointWin");
}

void RacingScene::OnLocalCollision(int kind)
{
    if (online)
        SendContact(kind == 1);
}

void RacingScene::OnLocalDamage(float lost)
{
    const GameSession* session = GetGameSession();
    Price cost;
    ComputeRepairCost(session ? int(GetGarageModel()->GetSelectedCarClass()) : 0, lost, cost);
    LogInfo("RacingScene: the car is damaged; lost=%.2f cost=%d raceMs=%d", double(lost), int(cost.money), race->GetSimulatedTime());
    if (cost.money == 0)
        return;
    SetLabel(labels.damageCost, Printf(u"- %d", {cost.money}));
    ShowFor("damageCostWin", kDamageCostShownMs);
}

void RacingScene::PlayCustomMusic(bool restart)
{
    if (!restart && IsMusicPlaying())
        return;
    const char* track = NextTrack();
    if (!track)
        return;
    if (restart)
        StopMusic();
    LogInfo("RacingScene: custom music; track=%s", track);
    PlayMusic(track, false);
}

void RacingScene::OnViewedJolt(float strength)
{
    SetCollisionFeedback(strength);
}

void RacingScene::OnPartUsed(int partType, int partId)
{
    if (GameSession* session = GetGameSession())
        session->UseBooster(std::uint32_t(partType), std::uint32_t(partId));
}

// --- Windows -------------------------------------------------------------------------------------------

template <class T>
T* RacingScene::FindInWindow(const char* window, const char* id) const
{
    WindowWidget* win = windowManager ? windowManager->FindWindow(window) : nullptr;
    return win ? dynamic_cast<T*>(win->FindWidget(id)) : nullptr;
}

void RacingScene::FindWindows()
{
    rewardWindow = windowManager ? dynamic_cast<RewardWindow*>(windowManager->FindWindow("rewardWin")) : nullptr;
    trackPointLabel = FindInWindow<LabelWidget>("debug2Win", "trackPointLabel");
    assistTotalLabel = FindInWindow<LabelWidget>("debug2Win", "assistTotalLabel");
    assistList = FindInWindow<ListWidget>("debug2Win", "assistList");
    netStatsList = FindInWindow<ListWidget>("debug3Win", "debugList");

    labels = Labels();
    labels.lap = FindLabel("lapWin", "lapLabel");
    labels.lapCount = FindLabel("lapWin", "lapCountLabel");
    labels.timeToStart = FindLabel("raceReadyWin", "timeToStartLabel");
    labels.newRecordTime = FindLabel("taNewRecordWin", "taNewTimeLabel");
    labels.followerGap = FindLabel("followerTimeWin", "followerTimeText");
    labels.leaderGap = FindLabel("leaderTimeWin", "leaderTimeText");
    labels.foreGap = FindLabel("leaderTimeWin", "foreTimeText");
    char id[32];
    for (int place = 0; place < 3; ++place) {
        std::snprintf(id, sizeof id, "bestLapTime%d", place + 1);
        labels.bestLapTime[place] = FindLabel("bestLapTimeWin", id);
        std::snprintf(id, sizeof id, "bestLapName%d", place + 1);
        labels.bestLapName[place] = FindLabel("bestLapTimeWin", id);
        std::snprintf(id, sizeof id, "bestDistanceName%d", place + 1);
        labels.bestJumpName[place] = FindLabel("bestDistanceWin", id);
        std::snprintf(id, sizeof id, "bestDistance%d", place + 1);
        labels.bestJump[place] = FindLabel("bestDistanceWin", id);
    }
    labels.bestLapTimeMe = FindLabel("bestLapTimeWin", "bestLapTimeMe");
    labels.bestLapNameMe = FindLabel("bestLapTimeWin", "bestLapNameMe");
    for (int i = 0; i < kRaceSimRecordPlaces; ++i) {
        std::snprintf(id, sizeof id, "bname%d", i);
        labels.recordName[i] = FindLabel("bestRecordsWin", id);
        std::snprintf(id, sizeof id, "brecord%d", i);
        labels.recordTime[i] = FindLabel("bestRecordsWin", id);
    }
    labels.myRecord = FindLabel("bestRecordsWin", "bmyrecord");
    labels.otherTeam = FindLabel("teamPointWin", "otherTeamLabel");
    labels.ownTeam = FindLabel("teamPointWin", "ownTeamLabel");
    labels.damageCost = FindLabel("damageCostWin", "damageCostLabel");
    labels.clampMethod = FindLabel("debug2Win", "clampMethod");
    labels.collisionShape = FindLabel("debug2Win", "collisionShape");
    labels.watchedName = FindLabel("observerWin", "playerNameStatic");
    labels.refuelCost = FindLabel("emergencyRefuelWin", "emergencyRefuelCost");
    labels.replayName = FindLabel("raceMenuWin", "menuSaveFileName");
    labels.jumpTime = FindLabel("jumpTimeWin", "jumpTime");
    labels.jumpName = FindLabel("jumpResultWin", "jumpNameLabel");
    labels.jumpDistance = FindLabel("jumpResultWin", "jumpDistanceLabel");
    labels.ownJump = FindLabel("bestDistanceWin", "bestPlayerDistance");
}

LabelWidget* RacingScene::FindLabel(const char* window, const char* id) const
{
    LabelWidget* label = FindInWindow<LabelWidget>(window, id);
    if (!label)
        LogWarning("RacingScene: no label to write to; window=%s id=%s", window, id);
    return label;
}

void RacingScene::SetLabel(LabelWidget* label, const std::u16string& text)
{
    if (label)
        label->SetText(text);
}

void RacingScene::OpenWindow(const char* name)
{
    if (windowManager && windowManager->FindWindow(name))
        windowManager->OpenWindowByName(name);
}

void RacingScene::ShowFor(const char* name, int ms)
{
    OpenWindow(name);
    const std::int32_t closeAt = race->GetSimulatedTime() + ms;
    for (TimedWindow& timed : timedWindows)
        if (std::string(timed.name) == name) {
            timed.closeAt = closeAt;
            return;
        }
    timedWindows.push_back({name, closeAt});
}

void RacingScene::CloseTimedWindows()
{
    const std::int32_t now = race->GetSimulatedTime();
    for (auto it = timedWindows.begin(); it != timedWindows.end();) {
        if (now >= it->closeAt) {
            CloseWindow(it->name);
            it = timedWindows.erase(it);
        } else {
            ++it;
        }
    }
}

void RacingScene::CloseWindow(const char* name)
{
    if (windowManager && windowManager->FindWindow(name))
        windowManager->CloseWindowByName(name);
}
