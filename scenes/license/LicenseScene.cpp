/*
 * Runs one driving test from the choice of the test to its result. On load it starts the test
 * named by the session or, with none named or a failed start, shows the list of tests. A running
 * test is marked by a non-null sim, which is stepped from Update through the base class's
 * UpdateFrame and answers with events that become labels, windows, sounds and music here. Choosing
 * another test, or going between a test and its demonstration, writes the mission id and the
 * demonstration flag into the session and loads the scene anew, so both must be set before
 * ChangeScene. After a run ends, endTimer and resultConfirmed together decide when the menu may
 * open.
 */
#include "scenes/license/LicenseScene.h"

#include "core/Clock.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "course/Course.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "game/ClientConditions.h"
#include "game/DrivingControls.h"
#include "game/GameDataHelpers.h"
#include "game/LicenseRewards.h"
#include "game/OfflineSession.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "screens/garage/LicenseMissions.h"
#include "ui/ActionTable.h"
#include "ui/CheckWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// StartMission reads this as a run begins, so a change made during a run waits for the next
// StartMission.
bool gAutopilot = false;

constexpr int kMenuCommand = 5;              // the cancel command toggles the menu
constexpr int kConditionTextSize = 256;
constexpr int kPilotStopGate = -1;           // the pilot stops where the test's stop objective asks
constexpr const char* kSuccessMusic = "Sound/license_success.ogg";
constexpr const char* kFailMusic = "Sound/license_fail.ogg";

// FindWidgets turns the scene down when one of these is absent. Windows such as "licenseHudWin" or
// "raceReadyWin" are not listed, and OpenWindow and CloseWindow pass over them silently if they
// are missing.
const char* const kRequiredWidgets[] = {
    "missionList", "missionDescLabel", "licenseText", "currentLapTime", "totalTime", "curLapLabel",
    "totalLapLabel", "bestLapTime1", "bestLapTime2", "bestLapTime3", "bestLapTimeMe", "myBestRecord",
    "questConditionList", "timeToStartLabel", "trophyLabel", "licenseRetryMission", "licenseNextMission",
    "playerGhost", "demoGhost", "autoShift", "steerAid", "licensePitStopWin", "pitStopLabel", "pitStopTimeLabel",
    "inputWin", "steeringWin", "accelMeter", "brakeMeter", "reverseWarnWin", "reverseWarnText", "dirSignWin",
};

// Each byte becomes one UTF-16 unit, which suits the digits and punctuation passed here but does
// not decode UTF-8. The cast through unsigned char keeps a byte above 127 from being
// sign-extended. A null pointer gives an empty string.
std::u16string WidenLicenseText(const char* text)
{
    std::u16string out;
    for (const char* p = text; p && *p; ++p)
        out.push_back(char16_t(static_cast<unsigned char>(*p)));
    return out;
}

// "m:ss.mmm"; "-:--.---" for no time.
std::u16string LicenseTimeText(std::int32_t ms)
{
    // Zero and negative values both stand for "no time", so callers pass 0 to blank a time label.
    if (ms <= 0)
        return u"-:--.---";
    char text[32];
    // For 83456 ms the parts are 83456 / 60000 = 1, 83 % 60 = 23 and 456, giving "1:23.456".
    // Minutes are not carried into hours: 3600000 ms reads "60:00.000".
    std::snprintf(text, sizeof text, "%d:%02d.%03d", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return WidenLicenseText(text);
}

// Returns an empty text, not null, for a null or empty key and for a key without a string, so the
// result can go straight into a label or a list row.
const char16_t* LicenseText(const char* key)
{
    const char16_t* text = key && *key ? LookupString(key) : nullptr;
    return text ? text : u"";
}

// Any value other than the three medals, the 0 of an untried test included, gets the text for no
// medal.
const char* MedalKey(int medal)
{
    switch (medal) {
    case kMedalGold: return "str_trophy_gold";
    case kMedalSilver: return "str_trophy_silver";
    case kMedalBronze: return "str_trophy_bronze";
    default: return "str_license_medal_none";
    }
}

}  // namespace

void LicenseScene::SetAutopilot(bool on)
{
    gAutopilot = on;
}

LicenseScene::LicenseScene() : DrivingScene(kPhysics) {}

LicenseScene::~LicenseScene()
{
    // The pointer comes back for the next screen (the garage's windows are worked with it), and
    // the wheel no longer pulls as the car did.
    if (windowManager)
        windowManager->SetCursorControl(false);
    StopSteeringForces();
    // The display goes first because it points to the run's car and track and to the course
    // without owning them.
    ReleaseHud();
    // The run keeps a best run or drops its recording as it goes.
    sim.reset();
    // The course goes after the run, which was given a plain pointer to it in StartMission.
    course.reset();
}

// Checks that the whole list of widgets is there before any is used, and stops at the first one
// missing. Success also proves windowManager non-null, which ShowSelection and StartMission rely
// on along with the two lists.
bool LicenseScene::FindWidgets()
{
    // Cleared first, so that an early return leaves these pointers null rather than pointing to
    // old widgets.
    autoShiftBox = steerAidBox = playerGhostBox = demoGhostBox = nullptr;
    trophyLabel = nullptr;
    for (const char* id : kRequiredWidgets) {
        if (!windowManager || !windowManager->FindWidget(id)) {
            LogError("Could not find widget '%s'", id);
            return false;
        }
    }
    // The two lists must also be of the right kind, since they are used later without a null
    // check. The boxes and the trophy label may end up null, and their users test for it.
    missionList = dynamic_cast<ListWidget*>(windowManager->FindWidget("missionList"));
    conditionList = dynamic_cast<ListWidget*>(windowManager->FindWidget("questConditionList"));
    if (!missionList || !conditionList) {
        LogError("Could not find widget '%s'", missionList ? "questConditionList" : "missionList");
        return false;
    }
    // Present (checked above); of another kind they are left alone, as before a run.
    autoShiftBox = dynamic_cast<CheckWidget*>(windowManager->FindWidget("autoShift"));
    steerAidBox = dynamic_cast<CheckWidget*>(windowManager->FindWidget("steerAid"));
    playerGhostBox = dynamic_cast<CheckWidget*>(windowManager->FindWidget("playerGhost"));
    demoGhostBox = dynamic_cast<CheckWidget*>(windowManager->FindWidget("demoGhost"));
    trophyLabel = dynamic_cast<LabelWidget*>(windowManager->FindWidget("trophyLabel"));
    return true;
}

void LicenseScene::OnLoad(DataNode* definition)
{
    ClientScene::OnLoad(definition);
    ResetAxes();
    if (!FindWidgets() || !IsLicenseCentreOpen()) {
        // A broken definition, or licence tables that could not be read (said at start-up),
        // send the player on to the garage instead of ending the program.
        widgetsMissing = true;
        return;
    }
    // Mission 0 in the session means that none is chosen. A chosen mission that cannot start falls
    // through to the selection instead of leaving an empty scene.
    GameSession* session = GetGameSession();
    const int chosen = session ? int(session->GetLicenseMission()) : 0;
    if (chosen > 0 && StartMission(chosen))
        return;
    ShowSelection();
}

// Decides who gets the input once a modal window has closed. The car gets it back if a run exists
// and the menu is shut; closing the quest window over the pause menu therefore leaves the pointer
// and the UI active.
void LicenseScene::OnCloseModalAction()
{
    const bool driving = sim != nullptr && !menuOpen;
    EnableUiInput(!driving);
    if (windowManager)
        windowManager->SetCursorControl(driving);
}

void LicenseScene::Leave()
{
    ChangeScene("newGarage");
}

// --- The selection -----------------------------------------------------------------------------

void LicenseScene::ShowSelection()
{
    EnableUiInput(true);
    GameSession* session = GetGameSession();
    missionList->Clear();
    DataNode* root = GetDataRoot();
    const DataNode* missions = root ? root->Find("license") : nullptr;
    // The tests of one licence: the one being driven, else the one the player works towards (the
    // garage's licence centre lists the others, each behind its own requirements).
    std::string category;
    // The session still names a mission here when its start has just failed, so the list stays
    // with the licence of that test.
    if (session && session->GetLicenseMission() > 0) {
        const char* current = IdCatalog::NameOf("mission", static_cast<int>(session->GetLicenseMission()));
        const DataNode* node = current && root ? root->Find(current) : nullptr;
        category = node ? node->GetString("category", "") : "";
    }
    // Without a category from a mission, the next licence level of the player picks it, or level 1
    // when there is no session.
    if (category.empty()) {
        const char* next = LicenseName(session ? static_cast<int>(session->GetNextLicenseLevel()) : 1);
        category = next ? next : "";
    }
    // A first pass finds out whether any test belongs to the category. If none does, the filter
    // below is dropped and the tests of all categories are listed, so that the player does not
    // face an empty list.
    bool anyOfCategory = false;
    for (const DataNode* node = missions ? missions->FirstChild() : nullptr; node; node = node->Next())
        anyOfCategory = anyOfCategory || category == node->GetString("category", "");
    int first = -1;
    for (const DataNode* node = missions ? missions->FirstChild() : nullptr; node; node = node->Next()) {
        // The catalogue knows a test by its full path, the data node by its last part: a node "a"
        // is looked up as "license.a". A node without an id is left out, as it could not be
        // started.
        const std::string name = std::string("license.") + node->Name();
        const int id = IdCatalog::IdOf("mission", name.c_str());
        if (id < 0 || (anyOfCategory && category != node->GetString("category", "")))
            continue;
        const int row = missionList->AddItem(LicenseText(node->GetString("text", "")));
        // The row carries the mission id as its data; OnAction and DoStartMission read it back
        // from there, so the order of the rows is free to change.
        missionList->SetRowData(row, id);
        const int medal = session ? session->GetGroupState(0, id) : 0;
        missionList->SetCellText(row, 1, LicenseText(MedalKey(medal)));
        // Remembers the first test without a medal, which is selected below. When all have one,
        // first stays -1 and row 0 is taken.
        if (first < 0 && medal == 0)
            first = row;
    }
    if (missionList->GetRowCount() > 0) {
        missionList->SelectRow(first < 0 ? 0 : first);
        chosenMission = missionList->GetRowData(first < 0 ? 0 : first);
    }
    SetLabel("missionDescLabel", LicenseText("str_license_choose"));
    // The test's displays stay shut until a test runs; the mouse-steering gauge opens only then,
    // and only with mouse steering.
    CloseWindow("licenseHudWin");
    CloseWindow("licenseConditionWin");
    CloseWindow("steerGaugeWin");
    OpenWindow("licenseSelectWin");
    // No course is shown yet: every frame starts from a cleared screen, the backdrop over it
    // (DrawUnderUi).
    clearColor = true;
    // The clear colour can be set only with a window and a loaded GL function, so a run without
    // pictures skips it.
    if (gRenderDevice && gRenderDevice->GetWindow() && gl.ClearColor)
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

// Fills the member "mission" from the game's data and returns the node it came from, which
// StartMission needs again to ask whether the test is open to the player. Null, after a log line,
// means the id, its node or its contents could not be used.
const DataNode* LicenseScene::LoadMission(int missionId)
{
    const char* name = IdCatalog::NameOf("mission", missionId);
    DataNode* root = GetDataRoot();
    const DataNode* node = name && root ? root->Find(name) : nullptr;
    if (!node || !ReadLicenseMission(*node, name, missionId, mission)) {
        LogError("LicenseScene: no such mission; mission=%d", missionId);
        return nullptr;
    }
    LogInfo("LicenseScene: mission %s (%d)", name, missionId);
    return node;
}

// Builds a run in the order its parts depend on each other: mission data, demonstration, course,
// simulation, views, then the display. Returning false leaves sim null, which the rest of the
// scene reads as "no test running", and OnLoad then shows the selection.
bool LicenseScene::StartMission(int missionId)
{
    GameSession* session = GetGameSession();
    const DataNode* node = LoadMission(missionId);
    if (!node)
        return false;
    // Stored before the steps that can fail, so that after a failure ShowSelection can still find
    // the category of this test.
    if (session)
        session->SetLicenseMission(std::uint32_t(missionId));
    // This is the wish of the player; it is taken back below if the demonstration does not load.
    demoMode = session && session->GetLicenseViewDemo();
    licenseId = LicenseIdFromName(mission.category.c_str());
    // The simulation is created this early because the demonstration is loaded into it and is then
    // asked for the course and the laps.
    sim = LicenseSim::Create();
    // The demonstration names the course and the car; without one the mission's own keys do.
    const bool demonstration = LoadMissionDemonstration();
    if (!demonstration)
        demoMode = false;
    const int courseId = demonstration ? sim->GetDemonstrationCourseId() : IdCatalog::IdOf("course", mission.course.c_str());
    if (!LoadCourse(courseId)) {
        sim.reset();
        return false;
    }
    // The laps of the demonstration replace those of the mission. This has to happen before Start,
    // which receives the mission by pointer through the setup.
    if (demonstration && sim->GetDemonstrationLapCount() > 0)
        mission.numLaps = sim->GetDemonstrationLapCount();
    // The car is looked up from mission.car whether or not a demonstration was loaded.
    const int carId = IdCatalog::IdOf("car", mission.car.c_str());
    // The records of the category, when stale, so that the result can be kept.
    if (session && GetProgressModel()->NeedsLicenseRefresh(licenseId))
        session->RequestLicenseRecords(licenseId);

    LicenseRunSetup setup;
    setup.mission = &mission;
    setup.course = course.get();
    setup.courseId = courseId;
    setup.env = env;
    setup.fogFarDistance = GetFarClipDistance();
    setup.carId = carId;
    setup.pictures = gRenderDevice != nullptr;   // a headless run simulates the car only
    setup.demonstrationMode = demoMode;
    LicenseAids aids;
    if (session) {
        session->MakeSaveFolder();
        char path[260];
        session->MakeTempReplayPath(path, sizeof path);
        setup.recordPath = tempPath = path;
        session->MakeLicenseReplayPath(path, sizeof path, missionId);
        setup.bestPath = bestPath = path;
        SafeWcscpy(setup.playerName, 17, session->GetPlayerName());
        const DrivingAids& own = session->GetDrivingAids();
        aids.tractionControl = own.tractionControl;
        aids.autoShift = own.autoshift != 0;
        aids.autoReverse = own.autoReverse != 0;
        aids.steerAid = own.steerAid;
        // A player without a licence yet learns without the wrong-way aid.
        setup.wrongWayAid = session->GetLicenseLevel() != 0;
    }
    // The mission's rules are applied over the player's own aids. The check boxes are therefore
    // filled later from sim->GetAids(), not from the session.
    setup.aids = ApplyMissionAids(mission, aids);
    // Events, input and windows are connected before Start, so that the run has them from its
    // first step.
    sim->SetEvents(this);
    // An objective may ask for a button or an axis. A button takes precedence and reads as 1 or 0,
    // an axis gives its current value, and with neither the answer is 0.
    sim->SetInput([](int axis, int button) {
        if (button != kNoObjectiveButton)
            return IsActionDown(button) ? 1.0f : 0.0f;
        return axis == kNoObjectiveAxis ? 0.0f : GetRacingAxisValue(axis);
    });
    // The run deals with windows by name through these two functions: one asks whether a window is
    // shown, the other opens it. A name without a window counts as not shown and is not opened.
    sim->SetWindows([this](const std::string& window) {
                        WindowWidget* win = windowManager ? windowManager->FindWindow(window.c_str()) : nullptr;
                        return win && win->IsShown();
                    },
                    [this](const std::string& window) {
                        // The opened window needs the pointer and keys, so the UI takes the input;
                        // OnCloseModalAction hands it back to the car when the window closes.
                        if (windowManager && windowManager->FindWindow(window.c_str())) {
                            windowManager->OpenModalByName(window.c_str());
                            EnableUiInput(true);
                        }
                    });
    if (!sim->Start(setup)) {
        sim.reset();
        return false;
    }
    // The views are set up ahead of BuildHud, which is handed the racing camera.
    SetupViews();
    BuildHud(sim->GetCar(), course.get(), sim->GetTrack(), racingCamera);
    // A demonstration already has its driver, so the autopilot stays out of it.
    autopilotDriving = gAutopilot && !demoMode;
    if (autopilotDriving)
        sim->SetPilot(true, kPilotStopGate);
    endTimer = 0;
    resultConfirmed = false;
    resultReported = false;
    waitedForResult = 0;
    // Zero tells Update that there was no earlier frame, so the time spent loading is not counted
    // as driving.
    lastUpdate = 0;

    CloseWindow("licenseSelectWin");
    // The labels run opposite to the array: "bestLapTime1" shows trophyMs[2] and "bestLapTime3"
    // shows trophyMs[0].
    SetTimeLabel("bestLapTime1", mission.trophyMs[2]);
    SetTimeLabel("bestLapTime2", mission.trophyMs[1]);
    SetTimeLabel("bestLapTime3", mission.trophyMs[0]);
    SetTimeLabel("bestLapTimeMe", session ? session->GetLicenseBest(licenseId, missionId) : 0);
    // While the records of this licence are stale, 0 is passed and the label shows no time rather
    // than an outdated one.
    SetTimeLabel("myBestRecord", session && !GetProgressModel()->NeedsLicenseRefresh(licenseId)
                                     ? session->GetLicenseRecord(licenseId, missionId) : 0);
    SetLabel("totalLapLabel", WidenLicenseText(std::to_string(sim->GetLapCount()).c_str()));
    OpenWindow("licenseHudWin");
    OpenWindow("licenseConditionWin");
    RefreshConditionList();

    // The check boxes: the aids of the run, the ghosts the player wants.
    const LicenseAids& applied = sim->GetAids();
    SetChecked(autoShiftBox, applied.autoShift);
    SetChecked(steerAidBox, applied.steerAid != 0);
    // One option holds the choice of ghost, so at most one of the two boxes is ticked here.
    // ApplyGhostVisibility then passes the choice on to the run and writes the option back.
    const int ghostCarType = GetOption(kOptionGhostCarType);
    SetChecked(playerGhostBox, ghostCarType == kGhostCarPlayer);
    SetChecked(demoGhostBox, ghostCarType == kGhostCarDemo);
    ApplyGhostVisibility();
    if (Widget* retryButton = windowManager->FindWidget("licenseRetryMission"))
        retryButton->SetEnabled(IsMissionAvailable(node));

    StopMusic();
    if (demoMode)
        OpenWindow("inputWin");
    else
        CloseWindow("inputWin");
    EnableUiInput(false);
    // While the car is driven the pointer hides; the pause menu gives it back.
    windowManager->SetCursorControl(true);
    return true;
}

// Loads the mission's replay into sim, which must exist by then. A false result does not stop the
// test: StartMission goes on with the mission's own course and drops the demonstration mode.
bool LicenseScene::LoadMissionDemonstration()
{
    if (mission.replayFile.empty()) {
        LogError("No replayFile specified");
        return false;
    }
    const ResourceManager* resources = GetResourceManager();
    // The replay's name is relative to the resource folder: "x/y" becomes "Resource/x/y" when
    // there is no resource manager to give another prefix.
    const std::string path = std::string(resources ? resources->Prefix() : "Resource") + "/" + mission.replayFile;
    if (!sim->LoadDemonstration(path)) {
        LogInfo("Failed to load mission replay: path=%s", path.c_str());
        return false;
    }
    LogInfo("LicenseScene: demonstration %s; viewing=%d", path.c_str(), demoMode ? 1 : 0);
    return true;
}

// A box that is absent or of another kind counts as not ticked.
bool LicenseScene::IsChecked(const CheckWidget* box)
{
    return box && box->isChecked;
}

void LicenseScene::SetChecked(CheckWidget* box, bool on)
{
    if (box)
        box->isChecked = on;
}

// Turns the two boxes and the demonstration mode into what the run shows, and keeps the choice as
// an option. The option is written without a run too, and StartMission sets the boxes from it next
// time.
void LicenseScene::ApplyGhostVisibility()
{
    const GhostVisibility shown = ResolveGhostVisibility(IsChecked(playerGhostBox), IsChecked(demoGhostBox), demoMode);
    SetOption(kOptionGhostCarType, shown.ghostCarType);
    if (sim)
        sim->SetGhostVisibility(shown.player, shown.demo);
    LogInfo("LicenseScene: ghosts; player=%d demo=%d", shown.player ? 1 : 0, shown.demo ? 1 : 0);
}

// Carries one changed aid to the three places that hold it: the run, the options and the driving
// aids of the session. Whichever box is not "autoShift" is treated as the steering aid.
void LicenseScene::ApplyAidBox(Widget* box)
{
    if (!sim)
        return;
    // Starts from the aids in force, and below from the stored ones, so that changing one setting
    // leaves the others as they were.
    LicenseAids aids = sim->GetAids();
    const bool on = IsChecked(box->GetId() == "autoShift" ? autoShiftBox : steerAidBox);
    GameSession* session = GetGameSession();
    DrivingAids stored = session ? session->GetDrivingAids() : DrivingAids{};
    if (box->GetId() == "autoShift") {
        aids.autoShift = on;
        SetOption(kOptionAutoshift, on);
        stored.autoshift = on ? 1 : 0;
    } else {
        aids.steerAid = on ? 1 : 0;
        SetOption(kOptionSteerAid, aids.steerAid);
        stored.steerAid = aids.steerAid;
    }
    sim->SetAids(aids);
    if (session)
        session->SetDrivingAids(stored);
}

// --- Frames --------------------------------------------------------------------------------------

void LicenseScene::Update(std::uint32_t now)
{
    // OnLoad only notes the failure and the scene changes here, on the next update. The flag is
    // cleared first so that Leave is asked for once.
    if (widgetsMissing) {
        widgetsMissing = false;
        Leave();
        return;
    }
    if (!sim)
        return;
    // The whole frame: the run counts at most a second of it and carries the rest, as a race does.
    const std::int32_t frameMs = lastUpdate ? std::int32_t(std::min<std::uint32_t>(now - lastUpdate, 0x7FFFFFFF)) : 0;
    // Taken after the difference is made. That difference is unsigned and survives the clock's
    // wrap: from 0xFFFFFFF0 to 0x10 it is 32 ms.
    lastUpdate = now;
    // Counts down after the end of a run. When the time is up, the menu opens if the result is
    // confirmed; otherwise the timer is held until it is, or until the wait runs out.
    if (endTimer > 0) {
        endTimer -= frameMs;
        if (endTimer < 1) {
            if (resultConfirmed) {
                endTimer = 0;
                SetPaused(true);
            } else {
                // Holding the timer at 1 brings the next frame back here. With 10 ms left and a
                // frame of 16, it falls to -6, is put back to 1 and 16 ms are added to the wait;
                // another such frame makes the wait 32 ms.
                endTimer = 1;
                waitedForResult += frameMs;
                if (waitedForResult >= kLicenseResultWaitMs) {
                    LogError("LicenseScene: the result was not answered; the menu opens; mission=%d", mission.id);
                    // The menu itself opens on a following frame, through the confirmed branch
                    // above.
                    resultConfirmed = true;
                }
            }
        }
    }
    // The unattended play-through's pilot lets go of the car once the player drives it: a key on
    // the throttle, the brake or the steering takes the wheel for the rest of the test.
    if (autopilotDriving && (GetRacingAxisValue(kAxisAccel) > 0.5f || GetRacingAxisValue(kAxisBrake) > 0.5f ||
                             std::fabs(GetRacingAxisValue(kAxisSteer)) > 0.5f)) {
        autopilotDriving = false;
        sim->SetPilot(false, -1);
        LogInfo("LicenseScene: the player takes the wheel from the autopilot");
    }
    // This calls back into AdvanceRun and UpdateViews of this scene. The controls are read after
    // it, so the display of a demonstration shows the state that this frame's steps have reached.
    UpdateFrame(int(frameMs), now);
    float steering = 0.0f, throttle = 0.0f, brake = 0.0f;
    if (demoMode && sim->GetControls(steering, throttle, brake))
        ShowInputs(steering, throttle, brake);
}

void LicenseScene::AdvanceRun(int frameMs)
{
    // An open menu holds the run still while the rest of the frame goes on.
    if (!menuOpen)
        sim->Advance(frameMs);
    // The time labels.
    if (sim->HasStarted() && sim->GetFinishTime() == 0 && !sim->Judge().HasEnded()) {
        // The times come from the run's own clock, not from the frame's. Once the run has finished
        // or been judged they are no longer written, so the final time set by OnRunEnded stays on
        // the label.
        const std::int32_t t = sim->GetSimulatedTime();
        SetTimeLabel("currentLapTime", t - sim->GetLapStart());
        SetTimeLabel("totalTime", t - sim->GetStartTime());
    }
}

// Reads the driving controls while the car has the input, and leaves the work to the base class
// when the UI has it or no test is running.
bool LicenseScene::UpdateInput()
{
    const std::uint32_t now = GetMilliseconds();
    const std::uint32_t elapsed = lastInputTime ? now - lastInputTime : 0;
    // Stored before the early return, so that time spent in a menu does not reach the steering
    // axes as one large step on the way back to the car.
    lastInputTime = now;
    if (!sim || IsUiInputEnabled())
        return ClientScene::UpdateInput();
    PollInput();
    // The axes take seconds: 16 ms are passed as 0.016.
    UpdateAxes(float(elapsed) * 0.001f, 0.0f);
    if (ConsumeActionPress(kButtonScreenShot))
        RequestScreenshot(2);
    // The menu button goes through HandleCancel, so it obeys the same rules as the cancel command,
    // including the wait after a run's end.
    if (ConsumeActionPress(kButtonMenu))
        HandleCancel(kMenuCommand);
    return false;
}

bool LicenseScene::HandleCancel(int command)
{
    if (command != kMenuCommand || !sim)
        return ClientScene::HandleCancel(command);
    // A window opened over the menu (the quests) closes first.
    if (windowManager && windowManager->IsModalOpenByName("questWin")) {
        windowManager->CloseTopModal();
        return true;
    }
    // During the countdown after a run the command shortens the wait instead of toggling the menu;
    // Update then opens it.
    if (endTimer >= 1) {
        endTimer = 1;   // the menu opens as soon as the result is confirmed
        return true;
    }
    // An ended run without a confirmed result swallows the command, so the menu cannot open ahead
    // of the answer.
    if (sim->Judge().HasEnded() && !resultConfirmed)
        return true;
    SetPaused(!menuOpen);
    return true;
}

// Moves the scene between driving and the menu: input, pointer, wheel forces, sound and the menu
// window change together. Go through here rather than setting menuOpen alone, or these fall out of
// step.
void LicenseScene::SetPaused(bool paused)
{
    // Set first, because OnCloseModalAction reads it to decide who gets the input.
    menuOpen = paused;
    EnableUiInput(paused);
    if (windowManager)
        windowManager->SetCursorControl(!paused);
    // A paused car feeds the wheel nothing: its last pull would hold the wheel over.
    if (paused)
        StopSteeringForces();
    if (sim)
        sim->SetSoundEnabled(!paused);
    if (!windowManager)
        return;
    // Serves both directions: resuming closes the menu, and pausing removes a window in front
    // before the menu opens. One window is closed, the topmost.
    if (windowManager->HasModal())
        windowManager->CloseTopModal();
    if (paused) {
        // The menu's buttons are brought up to date before it is shown.
        RefreshNextMission();
        windowManager->OpenModalByName("licenseMenuWin");
    }
}

void LicenseScene::Resume()
{
    SetPaused(false);
}

void LicenseScene::RefreshNextMission()
{
    // The demonstration needs the mission's demonstration replay.
    if (Widget* demo = windowManager ? windowManager->FindWidget("licenseViewDemo") : nullptr)
        demo->SetEnabled(sim && sim->HasDemonstration());
    Widget* next = windowManager ? windowManager->FindWidget("licenseNextMission") : nullptr;
    if (!next)
        return;
    DataNode* root = GetDataRoot();
    // The next mission must be named, have data and have an id; if one of these is missing the
    // button is disabled.
    const bool known = !mission.nextMission.empty() && root && root->Find(mission.nextMission.c_str()) &&
                       IdCatalog::IdOf("mission", mission.nextMission.c_str()) >= 0;
    next->SetEnabled(known);
}

// Tries the handlers from the most specific to the most general: boxes by widget id, actions by
// name, the list of tests, then the base class. The return value tells whether the input was
// handled.
bool LicenseScene::OnAction(Widget* source, DataNode* action)
{
    using Self = LicenseScene;
    // The check boxes of the selection answer by their id.
    static const ActionTable<Self> kBoxes = {
        {"autoShift", &Self::DoAidBox},
        {"steerAid", &Self::DoAidBox},
        {"playerGhost", &Self::DoGhostBox},
        {"demoGhost", &Self::DoGhostBox},
    };
    static const ActionTable<Self> kActions = {
        {"startMission", &Self::DoStartMission},
        {"exit", &Self::DoExit},
        {"quit", &Self::DoQuit},
        {"cancel", &Self::DoResume},
        {"closeMenu", &Self::DoResume},
        {"showMenu", &Self::DoShowMenu},
        {"retry", &Self::DoRetry},
        {"viewDemo", &Self::DoViewDemo},
        {"nextMission", &Self::DoNextMission},
        {"selectMission", &Self::DoSelectMission},
        {"showQuests", &Self::DoShowQuests},
        // The quest window's own buttons (it handles them itself).
        {"claimReward", &Self::DoNothing},
        {"chooseReward", &Self::DoNothing},
    };
    if (source && kBoxes.RunAs(source->GetId().c_str(), *this, source, action))
        return true;
    if (kActions.Run(*this, source, action))
        return true;
    if (source && missionList && source == missionList) {
        // Choosing a row remembers its mission and shows the text of its first objective. With no
        // row selected, the earlier choice and description stay.
        const int row = missionList->GetSelectedIndex();
        if (row >= 0)
            chosenMission = missionList->GetRowData(row);
        const char* missionName = row >= 0 ? IdCatalog::NameOf("mission", chosenMission) : nullptr;
        DataNode* root = GetDataRoot();
        const DataNode* node = missionName && root ? root->Find(missionName) : nullptr;
        if (node)
            SetLabel("missionDescLabel", LicenseText(node->GetString("objectives.[0].text", "str_license_choose")));
        return true;
    }
    // A widget without an action of its own (a list row pressed) passes nothing to handle.
    if (!action)
        return false;
    if (ClientScene::OnAction(source, action))
        return true;
    LogError("Unhandled action: %s", action->Name());
    return false;
}

bool LicenseScene::DoAidBox(Widget* source, DataNode*)
{
    ApplyAidBox(source);
    return true;
}

// Ticking one box clears the other, but both may be off, which shows whatever
// ResolveGhostVisibility makes of no choice.
bool LicenseScene::DoGhostBox(Widget* source, DataNode*)
{
    // The two exclude each other.
    SetChecked(source->GetId() == "playerGhost" ? demoGhostBox : playerGhostBox, false);
    ApplyGhostVisibility();
    return true;
}

bool LicenseScene::DoStartMission(Widget*, DataNode*)
{
    const int row = missionList ? missionList->GetSelectedIndex() : -1;
    // The selected row wins; without one, the mission remembered by ShowSelection or OnAction is
    // used.
    const int id = row >= 0 ? missionList->GetRowData(row) : chosenMission;
    // A test whose requirements the player does not meet stays shut (as in the garage's
    // licence centre).
    const char* name = id > 0 ? IdCatalog::NameOf("mission", id) : nullptr;
    DataNode* root = GetDataRoot();
    if (name && root && !IsMissionAvailable(root->Find(name))) {
        // The refusal appears in place of the description and counts as handled, so OnAction does
        // not pass the press on.
        SetLabel("missionDescLabel", LicenseText("str_mission_requirements"));
        return true;
    }
    // The chosen test loads as every test does: named by the session, the scene anew.
    GameSession* session = GetGameSession();
    if (id > 0 && session) {
        session->SetLicenseMission(std::uint32_t(id));
        // The flag outlives the scene in the session, so it must be cleared here, or a
        // demonstration watched earlier would play instead of the test.
        session->SetLicenseViewDemo(false);
        ChangeScene("license");
    }
    return true;
}

bool LicenseScene::DoExit(Widget*, DataNode*)
{
    Leave();
    return true;
}

bool LicenseScene::DoQuit(Widget*, DataNode*)
{
    Quit();
    return true;
}

bool LicenseScene::DoResume(Widget*, DataNode*)
{
    Resume();
    return true;
}

bool LicenseScene::DoShowMenu(Widget*, DataNode*)
{
    SetPaused(true);
    return true;
}

// A test restarts in place and keeps its loaded course and run. From a demonstration the scene is
// loaded again, because demoMode and the setup of the run are fixed in StartMission.
bool LicenseScene::DoRetry(Widget*, DataNode*)
{
    GameSession* session = GetGameSession();
    if (demoMode) {
        // From the demonstration the test itself, anew.
        if (session && mission.id > 0) {
            session->SetLicenseMission(std::uint32_t(mission.id));
            session->SetLicenseViewDemo(false);
            ChangeScene("license");
        }
        return true;
    }
    if (sim) {
        Resume();
        CloseWindow("licenseSuccessWin");
        CloseWindow("licenseFailWin");
        StopMusic();
        sim->RestartMission();
        endTimer = 0;
        // The state of the last ending is wiped, or the new run would end with its result already
        // confirmed and the menu would not wait for the answer.
        resultConfirmed = resultReported = false;
        waitedForResult = 0;
        if (racingCamera)
            racingCamera->RequestSnap();   // the view starts afresh behind the car
        // AdvanceRun does not write these labels until the run has started, so the old times would
        // otherwise stand through the countdown.
        SetTimeLabel("currentLapTime", 0);
        SetTimeLabel("totalTime", 0);
        EnableUiInput(false);
    }
    return true;
}

// When a demonstration is already running it restarts in place; from a test the scene is loaded
// again with the demonstration flag set.
bool LicenseScene::DoViewDemo(Widget*, DataNode*)
{
    if (demoMode && sim) {
        // Watching it again, in place.
        Resume();
        sim->RestartMission();
        endTimer = 0;
        // The wait counter is left alone here: OnRunEnded confirms a demonstration at once, so
        // there is no answer to wait for.
        resultConfirmed = resultReported = false;
        if (racingCamera)
            racingCamera->RequestSnap();
        EnableUiInput(false);
        return true;
    }
    // The same test anew, driven by its demonstration.
    GameSession* session = GetGameSession();
    if (session && mission.id > 0) {
        session->SetLicenseMission(std::uint32_t(mission.id));
        session->SetLicenseViewDemo(true);
        ChangeScene("license");
    }
    return true;
}

bool LicenseScene::DoNextMission(Widget*, DataNode*)
{
    const int id = IdCatalog::IdOf("mission", mission.nextMission.c_str());
    GameSession* session = GetGameSession();
    // An unknown next mission has a negative id and the press does nothing. RefreshNextMission
    // disables the button in the same case.
    if (id >= 0 && session) {
        session->SetLicenseMission(std::uint32_t(id));
        session->SetLicenseViewDemo(false);
        ChangeScene("license");
    }
    return true;
}

bool LicenseScene::DoSelectMission(Widget*, DataNode*)
{
    // Mission 0 makes OnLoad of the new scene show the selection.
    if (GameSession* session = GetGameSession())
        session->SetLicenseMission(0);
    ChangeScene("license");
    return true;
}

bool LicenseScene::DoShowQuests(Widget*, DataNode*)
{
    // Opens on top of the pause menu; HandleCancel closes it before it touches the menu.
    if (windowManager && windowManager->FindWindow("questWin"))
        windowManager->OpenModalByName("questWin");
    return true;
}

bool LicenseScene::DoNothing(Widget*, DataNode*)
{
    return true;
}

// --- The run's events --------------------------------------------------------------------------

void LicenseScene::OnCountdownOpen(int seconds)
{
    SetLabel("timeToStartLabel", WidenLicenseText(std::to_string(seconds).c_str()));
    OpenWindow("raceReadyWin");
}

// Counts above zero sound the countdown; zero or less closes the window and sounds the start.
void LicenseScene::OnCountdownTick(int seconds)
{
    SetLabel("timeToStartLabel", WidenLicenseText(std::to_string(seconds).c_str()));
    if (seconds > 0) {
        Sound::PlayOnce("sound.countdown");
    } else {
        CloseWindow("raceReadyWin");
        Sound::PlayOnce("sound.start");
    }
}

void LicenseScene::OnRaceStart()
{
    // Closes the countdown window also for a start that was not preceded by a tick of zero.
    CloseWindow("raceReadyWin");
}

void LicenseScene::OnObjectiveText(const std::string& textKey)
{
    // An empty key clears the line, since LicenseText gives an empty text for it.
    SetLabel("licenseText", LicenseText(textKey.c_str()));
}

void LicenseScene::RefreshConditionList()
{
    if (!conditionList)
        return;
    // The list is rebuilt from nothing, with the conditions to fulfil first and those to avoid
    // after them. StartMission and the base class's frame, when a drift condition is done, both
    // call for it.
    conditionList->Clear();
    char16_t text[kConditionTextSize];
    for (int pass = 0; pass < 2; ++pass) {
        for (int id : pass == 0 ? mission.mustDo : mission.mustNot) {
            // Emptied for each condition, so that one without a description gives a blank row and
            // not the text of the row before.
            text[0] = 0;
            DescribeClientCondition(text, kConditionTextSize, id, pass == 0, true);
            conditionList->AddItem(text);
        }
    }
}

void LicenseScene::OnLap(int lap)
{
    SetLabel("curLapLabel", WidenLicenseText(std::to_string(lap).c_str()));
}

// Shows the outcome, keeps a new best time and reports the result. It does not open the menu: it
// starts endTimer, and Update opens the menu when the time is up and the result is confirmed.
void LicenseScene::OnRunEnded()
{
    const LicenseJudge& judge = sim->Judge();
    const int medal = judge.GetMedal();
    endTimer = kLicenseEndTimerMs;
    if (demoMode) {
        // A demonstration counts for nothing: the menu follows.
        resultConfirmed = true;
        return;
    }
    SetLabel("licenseText", u"");
    SetTimeLabel("totalTime", judge.GetFinishTime());
    LogInfo("LicenseTestComplete(%d, %d); reason=%s", mission.id, medal, judge.GetEndText().c_str());
    StopMusic();
    if (medal == kMedalNone) {
        OpenWindow("licenseFailWin");
        PlayMusic(kFailMusic, false);
    } else {
        // The medal is used as the index, so its values must stay within 0 to 3 and keep the order
        // of these rows. Row 0 is not reached, as a run without a medal takes the branch above.
        static const float kColors[4][4] = {
            {1, 1, 1, 1}, {0.78f, 0.42f, 0.19f, 1}, {0.83f, 0.83f, 0.83f, 1}, {1.0f, 0.76f, 0.33f, 1}};
        if (LabelWidget* trophy = trophyLabel) {
            trophy->SetColorRGBA(kColors[medal]);
            trophy->SetText(LicenseText(MedalKey(medal)));
        }
        OpenWindow("licenseSuccessWin");
        PlayMusic(kSuccessMusic, false);
    }
    GameSession* session = GetGameSession();
    if (!session) {
        // Without a session no answer can come, so the result counts as confirmed and the menu
        // need not wait.
        resultConfirmed = true;
        return;
    }
    // A run without a medal does not touch the best time, however fast it was.
    if (medal > kMedalNone && session->UpdateLicenseBest(licenseId, mission.id, judge.GetFinishTime())) {
        SetTimeLabel("bestLapTimeMe", judge.GetFinishTime());
        sim->SetNewBest();   // the recording becomes the best run at the next start or the end
    }
    resultReported = true;
    // The confirmation comes through OnQuestUpdate when the answer names this mission. If none
    // arrives, Update gives up after kLicenseResultWaitMs.
    session->ReportLicenseResult(licenseId, mission.id, medal, judge.GetFinishTime());
    SetTimeLabel("myBestRecord", GetProgressModel()->NeedsLicenseRefresh(licenseId)
                                     ? 0 : session->GetLicenseRecord(licenseId, mission.id));
}

void LicenseScene::OnSign(const std::string& texture)
{
    if (GetOption(kOptionDirectionSign))
        ShowSign(texture);
}

void LicenseScene::OnWrongWay(bool show)
{
    ShowWrongWay(show);
}

void LicenseScene::OnPitStop(bool stopped, bool left, float seconds)
{
    ShowPitStop(stopped, left, seconds);
}

void LicenseScene::OnQuestUpdate(const QuestKey& key, int, const RewardRecord*)
{
    // Updates for other quests arrive here too; group 0 with this mission's id is the answer to
    // the reported result. ShowSelection reads the medals from the same group.
    if (key.group != 0 || int(key.item) != mission.id)
        return;
    resultConfirmed = true;
    // The menu may already be open if the wait ran out before the answer came, so its buttons are
    // refreshed here as well.
    RefreshNextMission();
    // Offline the medal and the rewards belong in the profile now.
    GameSession* session = GetGameSession();
    if (session && session->IsOffline() && !SaveOfflinePlayer())
        LogError("LicenseScene: the licence result was not saved");
}

// --- Widgets ------------------------------------------------------------------------------------

void LicenseScene::SetLabel(const char* id, const std::u16string& text)
{
    // A missing widget or one that is not a label is passed over in silence.
    if (auto* label = windowManager ? dynamic_cast<LabelWidget*>(windowManager->FindWidget(id)) : nullptr)
        label->SetText(text);
}

// Passing 0 shows the placeholder for no time.
void LicenseScene::SetTimeLabel(const char* id, std::int32_t ms)
{
    SetLabel(id, LicenseTimeText(ms));
}

void LicenseScene::OpenWindow(const char* name)
{
    // The window is looked up first, so a UI definition without it simply goes without that
    // display.
    if (windowManager && windowManager->FindWindow(name))
        windowManager->OpenWindowByName(name);
}

void LicenseScene::CloseWindow(const char* name)
{
    if (windowManager && windowManager->FindWindow(name))
        windowManager->CloseWindowByName(name);
}
