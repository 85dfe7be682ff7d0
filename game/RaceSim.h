#pragma once
// RaceSim: the race as the race scene and the tools that show one hold it: RaceRun behind a
// narrow interface of plain types, so that a scene that also speaks to the game session never
// sees the car data's own records (car/CarPhysicsData.h and the protocol's records name some
// things alike). It loads each racer's car from the catalogue (carId and installed parts; no
// parts: the car's defaults), with its picture where a GL device runs, and records the race.
//
//   RaceSimSetup setup;  ...  setup.racers.push_back({slot, team, carId, parts, local});
//   std::unique_ptr<RaceSim> race = RaceSim::Create();
//   if (race->Start(setup)) ... each frame: race->Simulate(frameMs); race->UpdateCars(frameMs);
//
// Main thread only.

#include "game/RaceProgress.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimationManager;
class Car;
class Course;
class CourseTrack;
class SceneEnv;

constexpr int kRaceSimPartTypes = 45;   // part types of a car
constexpr int kRaceSimNameSize = 17;    // a racer's name, terminated

struct RaceSimRacer {
    int slot = 0;
    int team = -1;
    int carId = 0;
    std::int32_t parts[kRaceSimPartTypes] = {};   // 0 everywhere: the car's default parts
    bool local = false;                           // the player at this client
    char16_t name[kRaceSimNameSize] = {};
};

struct RaceSimSetup {
    int courseId = 0;
    Course* course = nullptr;            // not owned
    SceneEnv* env = nullptr;             // the scene's world (not owned); null: the race's own
    AnimationManager* animations = nullptr;
    int lapCount = 3;
    int localSlot = 0;                   // -1 for an observer
    int viewSlot = 0;
    int teamCount = 1;
    bool raceMode = true;
    bool carsCollide = true;
    bool teamMatesCollide = true;
    bool localAutopilot = false;
    bool pictures = true;                // load the cars' pictures (needs the GL device)
    std::string replayPath;              // the recording; empty: none
    // The installed driver's abilities (DriverAbilities order: 3 strength .. 9 attraction); the
    // day's mood is rolled on them at the start.
    std::int32_t driverAbilities[10] = {};
    std::vector<RaceSimRacer> racers;
};

class RaceSim {
public:
    virtual ~RaceSim() = default;
    static std::unique_ptr<RaceSim> Create();

    // The course's track in the world, the cars on its grid (held), the recording. False after a
    // log line; a car that cannot be loaded is left out (logged).
    virtual bool Start(const RaceSimSetup& setup) = 0;
    virtual void SetEvents(RaceProgressEvents* events) = 0;
    virtual void SetRaceStart(std::int32_t ms) = 0;
    virtual int Simulate(int frameMs) = 0;
    // The cars' drawn state and their sounds for the frame.
    virtual void UpdateCars(int frameMs) = 0;
    virtual std::int32_t GetSimulatedTime() const = 0;
    virtual RaceProgress& Progress() = 0;
    virtual CourseTrack* GetTrack() const = 0;
    virtual int GetRacerCount() const = 0;
    virtual int GetSlot(int index) const = 0;
    virtual bool HasRacer(int slot) const = 0;
    // The pose of a racer's car: position, forward direction, velocity; false without one.
    virtual bool GetCarPose(int slot, Vector3& position, Vector3& forward, Vector3& velocity) const = 0;
    // The car of a racer (for the camera and the views); null without one.
    virtual Car* GetCar(int slot) const = 0;
    // The race is over: every car finished (control mode 6), the local car to its autopilot,
    // the cars silent.
    virtual void FinishRace() = 0;
    virtual bool SetAutopilot() = 0;
    virtual int GetDriftPoints(int slot) const = 0;
    virtual float GetDurability(int slot) const = 0;   // percent; 100 without a car
    virtual void RemoveRacer(int slot) = 0;
    virtual void OnLapUpdate(int slot, int lap, std::int32_t lapMs) = 0;
    // Closes the recording (the file takes its place); false when none was open.
    virtual bool StopRecording() = 0;
    virtual int GetRecordedFrames() const = 0;
};
