#pragma once
// LicenseRun: one licence test as it runs, without windows: the race assembly (RaceWorld) with the
// player's car at the mission's start locator and the mission's objects (cones, markings) on the
// course, the start countdown on frame time with the course's start light, the car followed
// through the course's gates (laps and their times, corner signs, the wrong-way aid, the pit
// stop), the objective conditions evaluated every physics step, and the judge
// (game/LicenseRules.h) told about every step. A mission's demonstration (game/LicenseGhosts.h)
// drives the car through the lead-in before the start, or the whole run in the demonstration
// mode; the player's best run and the demonstration drive beside it as ghosts; the run is
// recorded, and a run marked as a new best becomes the best run. What the player should see comes
// out through LicenseRunEvents; the licence scene shows it, tests read it.
//
//   LicenseRunSetup setup;  setup.mission = &mission;  setup.course = course;  ...
//   LicenseRun run;
//   run.LoadDemonstration(path);                 // before Start, when the mission names one
//   if (!run.Start(setup)) ...                   // one log line says why
//   ... each frame: run.Advance(frameMs);        // countdown, steps, rules
//   if (run.Judge().HasEnded()) ... run.RestartMission();
//
// Main thread only.

#include "game/LicenseGhosts.h"
#include "game/LicenseRules.h"
#include "game/LicenseSim.h"
#include "game/RaceProgress.h"
#include "game/RaceWorld.h"

#include "game/GhostCar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AnimationManager;
class Car;
class CarController;
class Course;
class Entity;
class ReplayFile;
class SceneEnv;
class Trackpoint;

class LicenseRun : public RaceStepHooks, private RaceProgressEvents {
public:
    LicenseRun();
    ~LicenseRun() override;
    LicenseRun(const LicenseRun&) = delete;
    LicenseRun& operator=(const LicenseRun&) = delete;

    // The mission's demonstration (LicenseGhosts.h), before Start: its course, lap count and car
    // are the run's. False when it cannot be read; the run then goes without one.
    bool LoadDemonstration(const std::string& path);
    const LicenseReplay* GetDemonstration() const { return demo.get(); }
    // The world with the course's track, the mission's objects and the car at the start locator,
    // the ghosts, then the first run (Restart). False after one log line (no car, no track).
    bool Start(const LicenseRunSetup& setup);
    // The car back at the start at rest (or at the demonstration's replay start), the objects at
    // rest, the clock at 0, the countdown, the objectives and conditions afresh, a new recording
    // (the last one kept as the best run when it was marked so). False (logged) without a car or
    // a start locator.
    bool RestartMission();
    // One frame: the countdown, then the physics steps of frameMs with the rules (a frame counts
    // at most kMaxFrameMs, the rest is carried into the next frames as a race carries it); the
    // car's and the ghosts' drawn states. The steps run.
    int Advance(int frameMs);
    // A controller of the caller's drives the car (a scripted driver); null: the player again.
    void SetDriver(CarController* controller);
    void SetEvents(LicenseRunEvents* value) { events = value; }
    // How objectives read the player's axes and buttons, and open or look for windows. In the
    // demonstration mode the objectives read the demonstration's recorded controls instead.
    void SetInput(std::function<float(int, int)> reader) { input = std::move(reader); }
    void SetWindows(std::function<bool(const std::string&)> isOpen, std::function<void(const std::string&)> open)
    {
        isWindowOpen = std::move(isOpen);
        openWindow = std::move(open);
    }
    // A countdown delay (ms of frame time before the countdown runs; a demonstration's lead-in).
    void SetCountdownDelay(std::int32_t ms) { countdownDelay = ms; }

    RaceWorld& World() { return world; }
    const RaceWorld& World() const { return world; }
    const LicenseJudge& Judge() const { return judge; }
    LicenseJudge& Judge() { return judge; }
    Car* GetCar() const;
    int GetCarId() const { return carId; }
    CarController* GetController() const;
    std::int32_t GetSimulatedTime() const;
    std::int32_t GetStartTime() const { return startTime; }
    std::int32_t GetCountdown() const { return countdown; }
    std::int32_t GetCountdownDelay() const { return countdownDelay; }
    bool HasStarted() const { return started; }
    int GetLap() const { return lap; }
    int GetLapCount() const { return lapCount; }
    std::int32_t GetLapStart() const { return lapStart; }
    std::int32_t GetTotalTime() const { return totalTime; }
    std::int32_t GetFinishTime() const { return finishTime; }
    int GetGate() const { return gate; }
    int GetGatesPassed() const { return gatesPassed; }
    const LicenseMission* GetMission() const { return mission; }
    bool IsDemonstrationMode() const { return demoMode; }
    // The mission's objects placed on the course (their entities; one per object placed).
    const std::vector<Entity*>& GetObjects() const { return objects; }
    // Frames written to the recording of this run.
    int GetRecordedFrames() const { return recordedFrames; }
    // Closes the recording; true when a file was written. It stays where it was written.
    bool StopRecording();
    // The finished run set the mission's new best time (the recording becomes the best run at the
    // next restart or the end).
    void SetNewBest() { newBest = true; }
    // The ghosts: the player's best run (reloaded from the best-run path) and the demonstration
    // (at the replay start); each made hidden, shown by SetGhostVisibility.
    void LoadPlayerGhost();
    void LoadDemoGhost();
    void SetGhostVisibility(bool player, bool demoGhostShown);
    const GhostCar& PlayerGhost() const { return playerGhost; }
    const GhostCar& DemoGhost() const { return demoGhost; }
    // The driving aids on the car's simulator (kept over restarts).
    void SetAids(const LicenseAids& value);
    const LicenseAids& GetAids() const { return aids; }
    // The pit stop's length (a "pitin" objective sets it).
    std::int32_t GetPitStopMs() const { return pitStopMs; }
    bool IsWrongWayShown() const { return progress.IsWrongWayShown(); }

    // RaceStepHooks: before physics the replays and the time limit, after the step the
    // recording, the gates, conditions, rules, the wrong-way aid and the pit stop.
    void AfterUpdate(CarController& controller, std::uint32_t timeMs) override;
    void AfterStep(CarController& controller, std::uint32_t timeMs) override;

    // The countdown on frame time (the whole countdown rule; public for the scene and tests).
    void UpdateCountdown(int frameMs);
    // The race order of the run's racers by the race's ranking, once a frame (the test drives one
    // car: it is always first).
    void SortRacers();
    // The player's place in that order, 0-based.
    int GetRacePosition() const;
    // The gate of the course's forward set nearest to the car among those whose plane it is not
    // behind; 0 when there is none.
    int FindNearestGate() const;

private:
    // What a physics step does before its physics (after the controllers' update): the replays
    // drive the demonstration's car and the ghosts, the run starts at its start time, the judge's
    // time limit.
    void OnStepBegin(const CarController& controller, std::int32_t t);
    // What the rules read after a step of the running test (the car's pose, the objectives'
    // input, the contacts, the wheels' surfaces), handed to the judge.
    void OnStepEnd(std::int32_t t);
    // The player's own racer after the rules of a step: the pit stop and the control modes of
    // the pit lane's gates.
    void UpdateLocalRacer(std::int32_t t);
    // The pit stop in the control mode mode: begun near the pit at a crawl, the car serviced
    // while stopped, left when its time is up. The mode that follows.
    int UpdatePitStop(std::int32_t t, int mode);
    void TrackRacer(std::int32_t t);
    void StartRecording();
    void FinishRecording();
    void RecordStep(std::int32_t t);
    void PlaceObjects();
    void ApplyAidsToCar();
    void UpdateWrongWay(std::int32_t t);
    float DemonstrationInput(int axis, int button) const;
    // RaceProgressEvents of the wrong-way check.
    void OnWrongWay(bool show) override;
    void OnResetCar(int slot, int gate) override;

    RaceWorld world;
    LicenseMission* mission = nullptr;
    int courseId = 0;
    std::string courseFolder;            // the course's node files ("Course/HarbourLoop")
    std::string recordPath;
    std::string bestPath;
    char16_t playerName[17] = {};
    int carId = 0;
    std::int32_t carParts[kPartTypeCount] = {};
    LicenseRunEvents* events = nullptr;
    CarController* scripted = nullptr;   // the caller's driver, when one drives
    LicenseJudge judge;
    std::function<float(int, int)> input;
    std::function<bool(const std::string&)> isWindowOpen;
    std::function<void(const std::string&)> openWindow;
    GridSlot startSlot;
    bool hasStartSlot = false;
    std::int32_t countdown = 0;          // ms still to count
    std::int32_t countdownDelay = -1;    // ms before the countdown; negative: none pending
    bool countdownOpen = false;
    std::int32_t startTime = 0;          // simulated ms of the start
    bool started = false;
    int lapCount = 1;
    int lap = 0;                         // 0 before the lap line is first crossed
    std::int32_t lapStart = 0;
    std::int32_t totalTime = 0;
    std::int32_t finishTime = 0;
    int gate = 0;
    int prevGate = -1;
    int gatesPassed = 0;
    bool endReported = false;
    std::vector<Trackpoint*> passed;     // scratch of a step
    std::vector<int> passedIndexes;
    LicenseStepState stepState;          // scratch of a step
    std::unique_ptr<ReplayFile> recording;
    int recordedFrames = 0;
    std::int32_t nextRecordMs = 0;
    bool newBest = false;
    bool pictures = true;
    LicenseAids aids;
    std::vector<Entity*> objects;        // the mission's objects (the environment's entities)
    // The replays and the ghosts (they leave the world before it goes: the destructor sees to it).
    std::unique_ptr<LicenseReplay> demo;
    std::int32_t replayStart = 0;        // ms into the demonstration where the lead-in starts
    std::int32_t controlStart = 0;       // ms into it where the player takes the car
    bool demoMode = false;
    std::unique_ptr<LicenseReplay> playerReplay;
    GhostCar playerGhost;
    GhostCar demoGhost;
    bool playerGhostShown = false;
    bool demoGhostShown = false;
    // The race's bookkeeping on the one racer: its wrong-way check and its race order.
    RaceProgress progress;
    bool wrongWayAid = true;
    // The pit stop.
    std::int32_t pitStopMs = kDefaultPitStopMs;
    std::int32_t pitEnd = 0;             // simulated ms
    std::int32_t pitDuration = 0;
};
