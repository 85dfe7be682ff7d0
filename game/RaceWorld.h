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
// driven from the driving controls; a remote car's controller comes with its racer, and its
// stand-in (the computer that drives when the peer goes silent) is set up as the AI drivers are.
// Every car has a kinematic copy in the effects scene, sent to the car's pose before each physics
// step (a replay moves it with its car, MoveProxy): it knocks the course's cones over, and nothing
// there pushes back, so the race runs as it would without them.
// Main thread only.

#include "car/AiCourse.h"
#include "car/CarController.h"
#include "car/CarPhysicsParams.h"
#include "car/ReferenceLine.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AiController;
class AnimationManager;
class Car;
class Course;
class CourseTrack;
class Entity;
class Node;
class RaceWorld;
class SceneEnv;
class TrackpointSet;
struct TrackRoutes;

constexpr int kRaceStepMs = 5;             // ms of one physics step
constexpr int kMaxRaceCarryMs = 1000;      // ms a race carries into later frames at most

// Who drives a racer's car.
enum RacerControl {
    kRacerLocal = 0,    // the player at this client (LocalController)
    kRacerAi = 1,       // the computer (AiController on the course's main line)
    kRacerRemote = 2,   // a peer; its controller comes with the racer
    kRacerReplay = 3,   // nobody: a kinematic car the caller moves (replays), no simulator
    // The player at this client, driven by the computer (LocalAIController on the AI's lines):
    // its states go to the peers as a player's do.
    kRacerLocalAi = 4,
};

// The computer driving a controller's car: an AI driver itself, or the stand-in of a car driven
// from a peer's states (car/RemoteController.h); null for any other.
AiController* ComputerDriver(CarController* controller);

// Where a car stands at the start: the body frame's origin and its heading.
struct Locator;

struct GridSlot {
    Vector3 position;                            // m, world
    Quaternion orientation = Quaternion::Identity();
};

struct RaceCourse {
    // A course of the data, brought into the scene as its CourseTrack (reverse: the other way
    // round); or, without one, buildTrack makes the track in code (test roads, the AI's oval).
    Course* course = nullptr;
    bool reverse = false;
    // Above 0: the course's own fog is drawn, its range the course's fractions of this distance
    // (the scene's far view distance); 0: no fog.
    float fogFarDistance = 0.0f;
    AnimationManager* animations = nullptr;      // the course's animated objects; may be null
    std::function<bool(SceneEnv&)> buildTrack;   // false: the track could not be made
    std::vector<GridSlot> grid;                  // the start slots, slot 0 first
    // Above 0: the grid is that many slots of the course track's grid locators (CourseGrid),
    // read once the track stands, in place of grid.
    int gridFromTrack = 0;
    // At 0 or above: every start slot stands on that gate of the course track instead (the jump
    // contest starts each car on its start gate).
    int startGate = -1;
    // The scene's environment to build in (not owned; it must outlive the race); null: the
    // race makes its own.
    SceneEnv* env = nullptr;
    // The main line the AI drivers follow, made once the track stands (it may cast rays on it);
    // none: the AI drivers have no line.
    std::function<ReferenceLine(SceneEnv&)> mainLine;
    // A course raced on two sides (dual mode): the racers of the second side start on secondGrid
    // (with gridFromTrack: the track's "rGrid" locators, the other way round from its own) and
    // their AI drivers follow secondMainLine (the recorded reference line is the first side's).
    bool dualMode = false;
    std::vector<GridSlot> secondGrid;
    std::function<ReferenceLine(SceneEnv&)> secondMainLine;
    // Not empty: the AI drivers take their lines from the course's recorded reference replay
    // ("<resource prefix>/<referenceFolder>/ai01.qvr", AiController::LoadReferenceLine); a driver
    // that finds no lap in it keeps the main line above.
    std::string referenceFolder;
};

struct RacerSetup {
    RacerSetup();
    ~RacerSetup();
    RacerSetup(RacerSetup&&) noexcept;
    RacerSetup& operator=(RacerSetup&&) noexcept;

    CarPhysicsParams params;                     // the car's data
    int slot = -1;                               // the room slot it races for (-1: its index)
    int team = -1;                               // team games: the slot's team; -1 for none
    // A car loaded with its picture by the caller (taken over; its parameters are used); none:
    // a car of params alone, without a picture.
    std::unique_ptr<Car> car;
    RacerControl control = kRacerAi;
    int startSlot = 0;                           // index into RaceCourse::grid (secondGrid)
    bool secondSide = false;                     // a dual-mode course: it races the second side
    float torqueFactor = 1.0f;                   // the race rules' torque factor for this car
    // An AI seat's driver: its AI player (-1: the car's own settings) and the seat's skill, by
    // which the driver's skill factor and the car's torque and friction factors are multiplied.
    int aiPlayerId = -1;
    float skill = 1.0f;
    // The car's collision shapes on its new entity (a loaded car's picture gives them; test cars a
    // box); none: the entity has no shape.
    std::function<void(Entity&, const CarPhysicsParams&)> makeBody;
    std::unique_ptr<CarController> controller;   // a remote racer's (required there), else unused
};

// The start slots of a course track: slot n - 1 at locator "Grid%02d" n ("rGrid%02d" reversed),
// turned so that the car's +y runs along the locator's. A missing locator is logged and its slot
// lies kMissingGridStep metres behind the nearest earlier slot per missing place (behind the
// first found one when none comes earlier; the origin without any).
constexpr float kMissingGridStep = 8.0f;
// A car's collision body where its picture gives none: one box of the body's size (length along
// y) from kCarBodyBottom above the body frame's origin up to the roof.
constexpr float kCarBodyBottom = 0.3f;   // m
void AddCarBodyBox(Entity& entity, const CarPhysicsParams& params);
std::vector<GridSlot> CourseGrid(const CourseTrack& track, int count);
// The same from the locators of a course node (null: every slot at the origin, logged).
std::vector<GridSlot> CourseGrid(Node* node, bool reverse, int count);

// A start locator's heading: the angle (radians, about z, counter-clockwise from the course's y
// axis) of the direction its y axis points in on the ground.
namespace StartPoint {
float GetHeading(const Locator& locator);
}
// The controllers' routes of a course track: both gate sets, each starting at its lap end.
void FillTrackRoutes(const CourseTrack& track, TrackRoutes& routes);
// What the AI drivers know of a course track: its pit boxes (car number n stops at pit n, facing
// the way its locator heads) and the lap of the side raced, measured along its gates.
void FillAiCourse(const CourseTrack& track, bool reverse, bool jumpMode, AiCourse& course);
// One lap along the gate centres from the lap line (the first next of each gate), as a recorded
// lap would give it, prepared for the car: the AI drivers' main line where the course has no
// recorded one (each driver refits its speeds to its own car, AiController::TakeSharedLine).
// Its side clearances reach no further than the gates' half-widths less a margin, so a driver
// off the line stays within the gates. Empty when the gates do not close into a lap.
ReferenceLine GateCentreLine(const TrackpointSet& gates, const CarPhysicsParams& params, SceneEnv& env);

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
    // A racer leaves: its car goes from every AI driver's list of cars first, then its
    // controller, its car and its entity. Indexes after it move down by one.
    void RemoveRacer(int index);
    // The collision rules of the room: group 3 cars pass through each other unless carsCollide
    // (the room's option byte A), team-mates (groups 5-8) unless teamMatesCollide (byte C);
    // ghosts (group 4) pass everything. Team games put every car into group 5 + its team. Then
    // contact reports for every pair of cars and every car with the course.
    void SetCollisionGroups(bool carsCollide, bool teamMatesCollide);
    // One frame of the race as the race scene runs it: exactly frameMs (at most kMaxFrameMs) of
    // physics steps, nothing carried; a frame a controller refuses is dropped and the clock
    // stays. The number of physics steps run.
    int RunFrame(int frameMs);
    // A controller of the caller's for a car of its own on the race's environment (a test road's
    // scripted car): it steps with the race's controllers, after them. Not owned; it must stay
    // until Stop or the race's end.
    void AddDriver(CarController* controller);
    // An AI driver's lines, as Start gives them to the race's own: the course's recorded
    // reference line (its laps, and the base line through the pit lane for its stops), else the
    // shared main line of the side; the second side of a dual-mode course always the latter.
    void GiveLines(AiController& ai, bool secondSide);
    // Another controller of the caller's drives racer index's car from the next frame on (an
    // autopilot; not owned, it must stay until Stop); null gives the car back to its own.
    void SetDriver(int index, CarController* controller);

    // One frame: frameMs plus the carry run as physics steps; then the entities' drawn poses are
    // brought up to date. The number of physics steps run.
    int Advance(int frameMs);

    // The scene's hooks between the controllers' calls (not owned; null for none).
    void SetStepHooks(RaceStepHooks* hooks) { sceneHooks = hooks; }
    // The replay's recorder (not owned; null for none).
    void SetRecorder(RaceRecorder* value) { recorder = value; }

    SceneEnv* GetEnv() const { return env; }
    CourseTrack* GetTrack() const { return track; }
    // The AI drivers' main line of a side (the first side's on a course of one side).
    const ReferenceLine& GetMainLine(bool secondSide = false) const
    {
        return secondSide && !secondLine.empty() ? secondLine : mainLine;
    }
    // Whether racer index races the second side of a dual-mode course.
    bool IsSecondSide(int index) const
    {
        return index >= 0 && index < int(sides.size()) && sides[std::size_t(index)];
    }
    int GetCarCount() const { return int(cars.size()); }
    // The room slot of racer index (-1 outside).
    int GetSlot(int index) const;
    // The racer index of a room slot, -1 when no racer races for it.
    int IndexOfSlot(int slot) const;
    Car* GetCar(int index) const;                          // null outside 0 .. count - 1
    // Same order as the cars; null for a replayed car.
    CarController* GetController(int index) const;
    // The controller driving racer index's car now: the one SetDriver gave it, else its own.
    CarController* GetDriver(int index) const;
    int GetCarryMs() const { return carryMs; }

    // Racer index's kinematic copy in the effects scene (null outside): it knocks the course's
    // movable objects over and is never pushed back, so the race runs as it would without them.
    Entity* GetProxy(int index) const;
    // Sends racer index's copy to a pose, reached during the next physics step; a pose further
    // than kProxyJumpDistance away (a car put back on the road, a replay's jump), or jump set,
    // puts it there at once without sweeping everything on the way aside.
    void MoveProxy(int index, const Vector3& position, const Quaternion& orientation, bool jump = false);
    static constexpr float kProxyJumpDistance = 10.0f;  // m

private:
    class StepHooks;

    bool PlaceRacer(const RaceCourse& course, RacerSetup& racer, int index);
    // The copy of a placed car's body in the effects scene: its node's shapes, else makeBody's.
    Entity* MakeProxy(const Car& car, const RacerSetup& racer);
    // Every racer's copy to its car's pose (each physics step, before the scenes step).
    void MoveProxies();

    SceneEnv* env = nullptr;
    bool ownEnv = true;                                    // env is the race's own
    CourseTrack* track = nullptr;
    ReferenceLine mainLine;
    ReferenceLine secondLine;                              // a dual-mode course's second side
    std::vector<std::unique_ptr<Car>> cars;
    std::vector<std::unique_ptr<CarController>> controllers;
    std::vector<CarController*> order;                     // the controllers as RunRaceFrame takes them
    std::vector<int> slots;                                // room slot per racer
    std::vector<int> teams;                                // team per racer, -1 for none
    std::vector<bool> sides;                               // per racer: the second side
    std::vector<Entity*> proxies;                          // per racer: the environment's, or null
    std::unique_ptr<StepHooks> hooks;
    RaceStepHooks* sceneHooks = nullptr;
    RaceRecorder* recorder = nullptr;
    int carryMs = 0;
    std::string referenceFolder;                           // the course's recorded line's folder
    int recorded = -1;                                     // it reads: 1, 0 not, -1 not tried yet
    bool noLapLogged = false;
};
