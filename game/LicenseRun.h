#pragma once
// LicenseRun: one licence test as it runs, without windows: the race assembly (RaceWorld) with the
// player's car at the mission's start locator, the start countdown on frame time, the car
// followed through the course's gates (laps and their times), the objective conditions evaluated
// every physics step, and the judge (game/LicenseRules.h) told about every step. What the player
// should see comes out through LicenseRunEvents; the licence scene shows it, tests read it.
//
//   LicenseRunSetup setup;  setup.mission = &mission;  setup.course = course;  ...
//   LicenseRun run;
//   if (!run.Start(setup)) ...                   // one log line says why
//   ... each frame: run.Advance(frameMs);        // countdown, steps, rules
//   if (run.Judge().HasEnded()) ... run.Restart();
//
// Main thread only.

#include "game/LicenseRules.h"
#include "game/LicenseSim.h"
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
class ReplayFile;
class SceneEnv;
class TimeAttack;
class Trackpoint;

class LicenseRun : public RaceStepHooks {
public:
    LicenseRun();
    ~LicenseRun() override;
    LicenseRun(const LicenseRun&) = delete;
    LicenseRun& operator=(const LicenseRun&) = delete;

    // The world with the course's track and the car at the start locator, then the first run
    // (Restart). False after one log line (no car, no track).
    bool Start(const LicenseRunSetup& setup);
    // The car back at the start at rest, the clock at 0, the countdown, the objectives and
    // conditions afresh. False (logged) without a car or a start locator.
    bool Restart();
    // One frame: the countdown, then the physics steps of frameMs (capped at 1000 ms a frame,
    // the rest carried) with the rules; the car's drawn state. The steps run.
    int Advance(int frameMs);
    // A controller of the caller's drives the car (a scripted driver); null: the player again.
    void SetDriver(CarController* controller);
    void SetEvents(LicenseRunEvents* value) { events = value; }
    // How objectives read the player's axes and buttons, and open or look for windows.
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
    bool HasStarted() const { return started; }
    int GetLap() const { return lap; }
    int GetLapCount() const { return lapCount; }
    std::int32_t GetLapStart() const { return lapStart; }
    std::int32_t GetTotalTime() const { return totalTime; }
    std::int32_t GetFinishTime() const { return finishTime; }
    int GetGate() const { return gate; }
    int GetGatesPassed() const { return gatesPassed; }
    const LicenseMission* GetMission() const { return mission; }
    // Frames written to the recording of this run.
    int GetRecordedFrames() const { return recordedFrames; }
    // Closes the recording; true when a file was written.
    bool StopRecording();
    // The demonstration: the run recorded in path replayed by a translucent ghost car beside the
    // car, from the clock's 0 (each run starts there). False, after one log line, for a replay
    // that is not one car's states; the run goes on without a ghost.
    bool ShowDemonstration(const std::string& path);
    const GhostCar& Ghost() const { return ghost; }

    // RaceStepHooks: before physics the time limit, after the step the gates, conditions, rules.
    void AfterUpdate(CarController& controller, std::uint32_t timeMs) override;
    void AfterStep(CarController& controller, std::uint32_t timeMs) override;

    // The countdown on frame time (the whole countdown rule; public for the scene and tests).
    void UpdateCountdown(int frameMs);

private:
    void TrackRacer(std::int32_t t);
    void StartRecording();
    void RecordStep(std::int32_t t);

    RaceWorld world;
    LicenseMission* mission = nullptr;
    int courseId = 0;
    std::string recordPath;
    char16_t playerName[17] = {};
    int carId = 0;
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
    bool pictures = true;
    std::unique_ptr<TimeAttack> demo;   // the demonstration's states
    GhostCar ghost;                      // goes before the world (the destructor sees to it)
};
