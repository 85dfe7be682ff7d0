#pragma once
// RaceWorld: one race put together from a course and a list of racers, for every scene and tool
// that runs one. It owns the scene environment with the course's track in it, the cars placed on
// their start slots, one controller per car, and the race clock: a frame's milliseconds run the
// fixed physics steps (kRaceStepMs) through RunRaceFrame (car/CarController.h), and what a frame
// cannot use (beyond kMaxFrameMs, or a frame a controller refused) is carried into the next, up
// to kMaxRaceCarryMs. It owns no window and draws nothing: a scene adds cameras and windows around
// it, a tool reads the cars.
//
//   RaceCourse course;
//   course.buildTrack = [](SceneEnv& env) { return BuildAiOval(env) != nullptr; };
//   course.grid = {{Vector3{47.75f, -50.0f, 0.0f}, Quaternion::Identity()}, ...};
//   std::vector<RacerSetup> racers(2);          // params, control kind and start slot each
//   RaceWorld race;
//   if (!race.Start(course, std::move(racers))) ...   // one log line says why
//   race.SetRecorder(&replayRecorder);          // called after every physics step
//   ... each frame: race.Advance(frameMs);      // the first frame also runs the step at 0 ms
//
// AI drivers follow the course's main line and watch every car of the race; a local car is
// driven from the driving controls; a remote car's controller comes from the session and is
// handed in with its racer. Main thread only.

#include "car/CarController.h"
#include "car/CarPhysicsParams.h"
#include "car/ReferenceLine.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AnimationManager;
class Car;
class Course;
class CourseTrack;
class Entity;
class RaceWorld;
class SceneEnv;

constexpr int kRaceStepMs = 5;             // ms of one physics step
constexpr int kMaxRaceCarryMs = 1000;      // ms a race carries into later frames at most

// Who drives a racer's car.
enum RacerControl {
    kRacerLocal = 0,    // the player at this client (LocalController)
    kRacerAi = 1,       // the computer (AiController on the course's main line)
    kRacerRemote = 2,   // a peer; its controller comes with the racer
};

// Where a car stands at the start: the body frame's origin and its heading.
struct GridSlot {
    Vector3 position;                            // m, world
    Quaternion orientation = Quaternion::Identity();
};

struct RaceCourse {
    // A course of the data, brought into the scene as its CourseTrack (reverse: the other way
    // round); or, without one, buildTrack makes the track in code (test roads, the AI's oval).
    Course* course = nullptr;
    bool reverse = false;
    bool fog = false;
    AnimationManager* animations = nullptr;      // the course's animated objects; may be null
    std::function<bool(SceneEnv&)> buildTrack;   // false: the track could not be made
    std::vector<GridSlot> grid;                  // the start slots, slot 0 first
    // The main line the AI drivers follow, made once the track stands (it may cast rays on it);
    // none: the AI drivers have no line.
    std::function<ReferenceLine(SceneEnv&)> mainLine;
};

struct RacerSetup {
    CarPhysicsParams params;                     // the car's data
    RacerControl control = kRacerAi;
    int startSlot = 0;                           // index into RaceCourse::grid
    float torqueFactor = 1.0f;                   // the race rules' torque factor for this car
    // The car's collision shapes on its new entity (a loaded car's picture gives them; test cars a
    // box); none: the entity has no shape.
    std::function<void(Entity&, const CarPhysicsParams&)> makeBody;
    std::unique_ptr<CarController> controller;   // a remote racer's (required there), else unused
};

// Told after every physics step of the race, when every controller has stepped: a replay records
// its frames from here.
class RaceRecorder {
public:
    virtual ~RaceRecorder() = default;
    virtual void OnRaceStep(const RaceWorld& race, std::uint32_t timeMs) = 0;
};

class RaceWorld {
public:
    RaceWorld();
    ~RaceWorld();
    RaceWorld(const RaceWorld&) = delete;
    RaceWorld& operator=(const RaceWorld&) = delete;

    // Makes the environment (5 ms steps), the track, the main line, then the cars in racer order,
    // each placed on its slot at rest, and their controllers (racing). False, after one log line,
    // when the environment or the track cannot be made, a slot does not exist or a remote racer
    // has no controller; the race is then empty.
    bool Start(const RaceCourse& course, std::vector<RacerSetup> racers);
    // Everything Start made goes (drivers added are forgotten); Start may run again.
    void Stop();
    // A controller of the caller's for a car of its own on the race's environment (a test road's
    // scripted car): it steps with the race's controllers, after them. Not owned; it must stay
    // until Stop or the race's end.
    void AddDriver(CarController* controller);

    // One frame: frameMs plus the carry run as physics steps; then the entities' drawn poses are
    // brought up to date. The number of physics steps run.
    int Advance(int frameMs);

    // The scene's hooks between the controllers' calls (not owned; null for none).
    void SetStepHooks(RaceStepHooks* hooks) { sceneHooks = hooks; }
    // The replay's recorder (not owned; null for none).
    void SetRecorder(RaceRecorder* value) { recorder = value; }

    SceneEnv* GetEnv() const { return env; }
    CourseTrack* GetTrack() const { return track; }
    const ReferenceLine& GetMainLine() const { return mainLine; }
    int GetCarCount() const { return int(cars.size()); }
    Car* GetCar(int index) const;                          // null outside 0 .. count - 1
    CarController* GetController(int index) const;        // same order as the cars
    int GetCarryMs() const { return carryMs; }

private:
    class StepHooks;

    bool PlaceRacer(const RaceCourse& course, RacerSetup& racer, int index);

    SceneEnv* env = nullptr;
    CourseTrack* track = nullptr;
    ReferenceLine mainLine;
    std::vector<std::unique_ptr<Car>> cars;
    std::vector<std::unique_ptr<CarController>> controllers;
    std::vector<CarController*> order;                     // the controllers as RunRaceFrame takes them
    std::unique_ptr<StepHooks> hooks;
    RaceStepHooks* sceneHooks = nullptr;
    RaceRecorder* recorder = nullptr;
    int carryMs = 0;
};
