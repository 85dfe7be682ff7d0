#pragma once
// LicenseSim: a licence test as the licence scene holds it: the run (game/LicenseRun.h) behind a
// narrow interface of plain types, so that a scene that also speaks to the game session never
// sees the car data's own records (car/CarPhysicsData.h and the protocol's records name some
// things alike). It can hand the car to the scripted pilot (game/LicensePilot.h) for the
// demonstration and for tests.
//
//   std::unique_ptr<LicenseSim> sim = LicenseSim::Create();
//   if (sim->Start(setup)) ... each frame: sim->Advance(frameMs);
//
// Main thread only.

#include "game/LicenseRules.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AnimationManager;
class Car;
class Course;
class CourseTrack;
class SceneEnv;

constexpr std::int32_t kCountdownTickMs = 1000;

// What the run tells its owner.
class LicenseRunEvents {
public:
    virtual ~LicenseRunEvents() = default;
    // The countdown window opens showing seconds.
    virtual void OnCountdownOpen(int /*seconds*/) {}
    // The whole seconds left changed (1: the light turns yellow; 0: green, the window closes).
    virtual void OnCountdownTick(int /*seconds*/) {}
    virtual void OnRaceStart() {}
    // The current objective changed; its text key ("" for none).
    virtual void OnObjectiveText(const std::string& /*textKey*/) {}
    // A condition became done.
    virtual void RefreshConditionList() {}
    // The lap being driven.
    virtual void OnLap(int /*lap*/) {}
    // The run ended (the judge holds how).
    virtual void OnRunEnded() {}
    // The car passed a gate with a corner sign: the sign's texture.
    virtual void OnSign(const std::string& /*texture*/) {}
    // The wrong-way warning begins or ends.
    virtual void OnWrongWay(bool /*show*/) {}
    // The car was put back on its gate (the wrong way for too long).
    virtual void OnCarReset() {}
    // The pit stop began (stopped), goes on (seconds since it began) or ended (left).
    virtual void OnPitStop(bool /*stopped*/, bool /*left*/, float /*seconds*/) {}
};

struct RaceSimGauges;

struct LicenseRunSetup {
    LicenseMission* mission = nullptr;   // not owned; the objectives are loaded from it
    Course* course = nullptr;            // not owned
    int courseId = 0;
    SceneEnv* env = nullptr;             // the scene's world (not owned); null: the run's own
    float fogFarDistance = 0.0f;         // above 0: the course's fog over this far distance
    AnimationManager* animations = nullptr;
    int carId = 0;
    bool pictures = true;                // load the car's picture (needs the GL device)
    std::string recordPath;              // the run's replay; empty: none
    // The mission's best run: a run that the owner marks as a new best (SetNewBest) replaces it
    // at the next restart or the end; the player's ghost drives it. Empty: none.
    std::string bestPath;
    char16_t playerName[17] = {};
    // The demonstration mode: the mission's demonstration drives the car the whole run.
    bool demonstrationMode = false;
    LicenseAids aids;                    // the run's driving aids (the mission's already applied)
    bool wrongWayAid = true;             // the wrong-way warning and reset
};

// Which ghost (LicenseSim::GetGhostPose).
enum LicenseGhostKind { kLicensePlayerGhost = 0, kLicenseDemoGhost = 1 };

class LicenseSim {
public:
    virtual ~LicenseSim() = default;
    static std::unique_ptr<LicenseSim> Create();

    // The mission's demonstration replay, before Start: it names the run's course, lap count and
    // car. False when it cannot be read (the run then goes without one).
    virtual bool LoadDemonstration(const std::string& path) = 0;
    virtual bool HasDemonstration() const = 0;
    // What the demonstration names (0 without one).
    virtual int GetDemonstrationCourseId() const = 0;
    virtual int GetDemonstrationLapCount() const = 0;
    virtual bool Start(const LicenseRunSetup& setup) = 0;
    virtual bool RestartMission() = 0;
    virtual int Advance(int frameMs) = 0;
    virtual void SetEvents(LicenseRunEvents* events) = 0;
    virtual void SetInput(std::function<float(int, int)> reader) = 0;
    virtual void SetWindows(std::function<bool(const std::string&)> isOpen,
                            std::function<void(const std::string&)> open) = 0;
    // The scripted pilot drives the car (past stopAfterGate it brakes to a stop; -1 never);
    // off gives the car back to the player.
    virtual void SetPilot(bool on, int stopAfterGate) = 0;
    virtual const LicenseJudge& Judge() const = 0;
    virtual CourseTrack* GetTrack() const = 0;
    // The car's position, forward direction and velocity; false without a car.
    virtual bool GetCarPose(Vector3& position, Vector3& forward, Vector3& velocity) const = 0;
    // The car driven (null before the start); the views (camera, shadow, skid marks) take it.
    virtual Car* GetCar() const = 0;
    // The car's readings for the dashboard and gauges, with the name of its default dashboard;
    // false without a car.
    virtual bool GetGauges(RaceSimGauges& out) const = 0;
    // Shows or hides the two ghosts (the player's best run, the demonstration).
    virtual void SetGhostVisibility(bool player, bool demo) = 0;
    // Whether that ghost exists (its replay gave a car).
    virtual bool HasGhost(LicenseGhostKind kind) const = 0;
    // Where that ghost is now; false when it is not shown.
    virtual bool GetGhostPose(LicenseGhostKind kind, Vector3& position) const = 0;
    // The finished run set the mission's new best time: its recording becomes the best run.
    virtual void SetNewBest() = 0;
    // The car's driving aids now.
    virtual void SetAids(const LicenseAids& aids) = 0;
    virtual const LicenseAids& GetAids() const = 0;
    // What the car's controls are now: steering (rad), throttle and brake (0..1).
    virtual bool GetControls(float& steering, float& throttle, float& brake) const = 0;
    virtual int GetControlMode() const = 0;
    virtual bool IsDemonstrationMode() const = 0;
    virtual void SetSoundEnabled(bool on) = 0;
    virtual std::int32_t GetSimulatedTime() const = 0;
    virtual std::int32_t GetStartTime() const = 0;
    virtual bool HasStarted() const = 0;
    virtual int GetLap() const = 0;
    virtual int GetLapCount() const = 0;
    // The player's place in the race order (0-based).
    virtual int GetRacePosition() const = 0;
    virtual std::int32_t GetLapStart() const = 0;
    virtual std::int32_t GetFinishTime() const = 0;
    virtual bool StopRecording() = 0;
};
