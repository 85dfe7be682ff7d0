#pragma once
// LicenseScene ("license"): the driving-licence tests. A new player comes here from the name
// window. The scene first lists the licence missions of the game's data ("licenseSelectWin" with
// "missionList", each with its best medal) unless the session already names one to drive (retry,
// next mission); picking one loads its course and car and runs it (game/LicenseSim.h: countdown,
// objectives, conditions, failure rules, trophies). The end shows "licenseSuccessWin" or
// "licenseFailWin", reports the result to the session (which keeps the medal and, offline, grants
// the rewards at once), and, once the session has answered, opens the menu "licenseMenuWin":
// retry, the next mission, the demonstration, or on to the garage ("newGarage").
//
// Windows and widgets it needs (from the UI data, "license" scene): "licenseSelectWin"
// ("missionList", "missionDescLabel"), "licenseHudWin" ("licenseText", "currentLapTime",
// "totalTime", "curLapLabel", "totalLapLabel", "bestLapTime1".."bestLapTime3", "bestLapTimeMe",
// "myBestRecord"), "licenseConditionWin" ("questConditionList"), "raceReadyWin"
// ("timeToStartLabel"), "licenseSuccessWin" ("trophyLabel"), "licenseFailWin", "licenseMenuWin"
// ("licenseRetryMission", "licenseNextMission", "licenseViewDemo", the check boxes "autoShift",
// "steerAid", "playerGhost", "demoGhost"), "licensePitStopWin" ("pitStopLabel",
// "pitStopTimeLabel"), "inputWin" ("steeringWin", "accelMeter", "brakeMeter"), "reverseWarnWin"
// ("reverseWarnText") and "dirSignWin". A missing one is logged and the scene goes back to
// "newGarage". While a test is driven the scene shows it as a race does (LicenseViews.cpp):
// the racing camera on the car with its modes and keys ("racingViewWin" with "racingCamera"), the
// mini-map ("licenseMapWin" with "miniMapWidget"), the dashboard ("licenseDashboardWin" with
// "dashboard"), the car's shadow and skid marks; each of these is optional (one log line). The
// aids round the car are the driving scene's (DrivingScene.h).
//
// A mission's demonstration (its "carData") drives the car through the lead-in until the player
// takes it at its control start; "viewDemo" reloads the test in the demonstration mode, where it
// drives the whole run with its controls shown ("inputWin") and no result counts. The player's
// best run and the demonstration drive beside the car as ghosts by the check boxes (the option
// "ghostCarType"). The end plays "Sound/license_success.ogg" or "Sound/license_fail.ogg".
// Main thread only.

#include "core/RefPtr.h"
#include "game/LicenseRules.h"
#include "game/LicenseSim.h"
#include "game/RacingCamera.h"
#include "scenes/license/DrivingScene.h"

#include <cstdint>
#include <memory>
#include <string>

class Car;
class CheckWidget;
class Course;
class ImageDrawable;
class LabelWidget;
class ListWidget;
class MiniMapWidget;
class RaceDashboardWidget;
class Widget;

class LicenseScene : public DrivingScene, public ProgressListener, public LicenseRunEvents {
public:
    LicenseScene();
    ~LicenseScene() override;

    void OnLoad(DataNode* definition) override;
    void Update(std::uint32_t now) override;
    bool UpdateInput() override;
    bool OnAction(Widget* source, DataNode* action) override;
    bool HandleCancel(int command) override;
    // The camera's keys and mouse (LicenseViews.cpp).
    bool OnMouse(const InputEvent& event) override;
    bool OnKey(const KeyMessage& message) override;
    // Before a test the backdrop fills the screen under the licence centre (LicenseViews.cpp).
    void DrawUnderUi() override;

    // The session's answer to the reported result.
    void OnQuestUpdate(const QuestKey& key, int count, const RewardRecord* rewards) override;

    // LicenseRunEvents.
    void OnCountdownOpen(int seconds) override;
    void OnCountdownTick(int seconds) override;
    void OnRaceStart() override;
    void OnObjectiveText(const std::string& textKey) override;
    void RefreshConditionList() override;
    void OnLap(int lap) override;
    void OnRunEnded() override;
    void OnSign(const std::string& texture) override;
    void OnWrongWay(bool show) override;
    void OnPitStop(bool stopped, bool left, float seconds) override;

    // The scripted pilot drives the player's car from the start (the demo tool; tests).
    static void SetAutopilot(bool on);

    // Starts the mission of that id in place (at load, when the session names one).
    bool StartMission(int missionId);
    // The mission of that id from the game's data ("mission" of the ID catalog): its course, car,
    // objectives, conditions, limits and trophies read into the scene's mission record. Its data
    // node; null (logged) when there is no such mission or it cannot be read.
    const DataNode* LoadMission(int missionId);
    bool IsDriving() const { return sim != nullptr; }
    bool IsMenuOpen() const { return menuOpen; }
    bool IsResultConfirmed() const { return resultConfirmed; }
    const std::string& GetBestRunPath() const { return bestPath; }
    int GetMissionId() const { return mission.id; }
    bool IsDemonstrationMode() const { return demoMode; }
    // The ghosts by the check boxes "playerGhost" and "demoGhost": the option "ghostCarType"
    // takes the player's choice, the run shows them (none in the demonstration mode).
    void ApplyGhostVisibility();
    LicenseSim* GetSim() const { return sim.get(); }
    RacingCamera* GetRacingCamera() const { return racingCamera; }
    MiniMapWidget* GetMiniMap() const { return miniMap; }
    RaceDashboardWidget* GetDashboard() const { return dashboard; }

private:
    // A modal window closed by "closeModal" hands the controls back to the test while it runs
    // and its menu is shut.
    void OnCloseModalAction() override;
    bool FindWidgets();
    void ShowSelection();
    void SetPaused(bool paused);
    void Resume();
    void RefreshNextMission();
    void SetLabel(const char* id, const std::u16string& text);
    void SetTimeLabel(const char* id, std::int32_t ms);
    void OpenWindow(const char* name);
    void CloseWindow(const char* name);
    void Leave();
    // The views of the run (LicenseViews.cpp): the racing camera, the mini-map, the dashboard, the
    // car's shadow and skid marks; set up at the start, brought up to the car every frame.
    void SetupViews();
    // The licence centre's picture over the whole virtual screen: the scene has no course to show
    // before a test, and what the screen held before (the loading picture, the last scene's
    // frame) must not show round the windows.
    void DrawBackdrop();
    void UpdateViews(int frameMs, std::uint32_t now) override;
    // The run's steps (none while the menu is open) and the running test's time labels.
    void AdvanceRun(int frameMs) override;
    // The mission's demonstration ("carData.replayFile" under the resource folder), before the run
    // starts; false (logged) when the mission names none or it cannot be read.
    bool LoadMissionDemonstration();
    // The driving aids of a check box ("autoShift", "steerAid") into the options, the car and the
    // session.
    void ApplyAidBox(Widget* box);
    static bool IsChecked(const CheckWidget* box);
    static void SetChecked(CheckWidget* box, bool on);

    // The handlers of the scene's action tables (OnAction): the selection's check boxes by their
    // id, the rest by the action's name. Each takes the action.
    bool DoAidBox(Widget* source, DataNode* action);
    bool DoGhostBox(Widget* source, DataNode* action);
    bool DoStartMission(Widget* source, DataNode* action);
    bool DoExit(Widget* source, DataNode* action);
    bool DoQuit(Widget* source, DataNode* action);
    // "cancel", "closeMenu".
    bool DoResume(Widget* source, DataNode* action);
    bool DoShowMenu(Widget* source, DataNode* action);
    bool DoRetry(Widget* source, DataNode* action);
    bool DoViewDemo(Widget* source, DataNode* action);
    bool DoNextMission(Widget* source, DataNode* action);
    bool DoSelectMission(Widget* source, DataNode* action);
    bool DoShowQuests(Widget* source, DataNode* action);
    bool DoNothing(Widget* source, DataNode* action);

    std::unique_ptr<LicenseSim> sim;
    LicenseMission mission;
    RacingCamera* racingCamera = nullptr;       // the UI's, or ownCamera
    std::unique_ptr<RacingCamera> ownCamera;
    MiniMapWidget* miniMap = nullptr;
    RaceDashboardWidget* dashboard = nullptr;
    Car* viewedCar = nullptr;                   // the car the views were set up for
    bool widgetsMissing = false;
    bool menuOpen = false;
    bool resultConfirmed = false;
    bool resultReported = false;
    std::int32_t endTimer = 0;          // ms the result shows before the menu
    std::int32_t waitedForResult = 0;   // ms the reported result has waited for its answer
    std::uint32_t lastUpdate = 0;
    std::uint32_t lastInputTime = 0;
    int licenseId = 1;
    int chosenMission = 0;              // the selection's mission
    bool demoMode = false;              // the run only shows the demonstration
    bool autopilotDriving = false;      // the play-through's pilot has the car (until a driving key)
    std::string tempPath;               // the run's recording
    std::string bestPath;               // the mission's best run
    ListWidget* missionList = nullptr;
    ListWidget* conditionList = nullptr;
    CheckWidget* autoShiftBox = nullptr;        // "autoShift"
    CheckWidget* steerAidBox = nullptr;         // "steerAid"
    CheckWidget* playerGhostBox = nullptr;      // "playerGhost"
    CheckWidget* demoGhostBox = nullptr;        // "demoGhost"
    LabelWidget* trophyLabel = nullptr;         // "trophyLabel": the medal won
    RefPtr<ImageDrawable> backdrop;             // the licence centre's picture, once drawn
};
