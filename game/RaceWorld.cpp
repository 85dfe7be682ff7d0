/*
 * Builds a race from a course and a list of racers, then steps it on the physics clock. Start
 * fills the environment in a fixed order (track, main lines, start grid, cars, the AI drivers'
 * lines), and a track or racer that cannot be made sends it back through Stop. Cars, controllers,
 * slots, teams, sides and proxies are parallel arrays with one entry per racer, while order is the
 * separate list of controllers that RunRaceFrame steps. Advance and RunFrame pass that list with a
 * StepHooks object, through which the scene's hooks, the cars' copies and the recorder are reached
 * during a step. The free functions turn the track's locators, gates and pits into grids, routes
 * and lines.
 */
#include "game/RaceWorld.h"

#include "car/AiController.h"
#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "car/LocalAIController.h"
#include "car/LocalController.h"
#include "car/RemoteController.h"
#include "core/Log.h"
#include "course/Trackpoint.h"
#include "course/Course.h"
#include "car/Replay.h"
#include "car/TrackRoute.h"
#include "course/CourseTrack.h"
#include "platform/Physics.h"
#include "render/Locator.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Forwards the step's calls to the scene's hooks and tells the recorder once every controller
// has stepped.
class RaceWorld::StepHooks : public RaceStepHooks {
public:
    explicit StepHooks(RaceWorld& owner) : race(owner) {}

    // The scene's hook goes first, so whatever it does to the last car is already in the pose the
    // copies are sent to. The last entry of order marks the end of the phase, and it may be a
    // controller from AddDriver or SetDriver.
    void AfterUpdate(CarController& controller, std::uint32_t timeMs) override
    {
        if (race.sceneHooks)
            race.sceneHooks->AfterUpdate(controller, timeMs);
        // Every car has been driven for this step: the copies follow before the scenes step.
        if (&controller == race.order.back())
            race.MoveProxies();
    }
    void AfterPhysics(std::uint32_t timeMs) override
    {
        if (race.sceneHooks)
            race.sceneHooks->AfterPhysics(timeMs);
    }
    void AfterStep(CarController& controller, std::uint32_t timeMs) override
    {
        if (race.sceneHooks)
            race.sceneHooks->AfterStep(controller, timeMs);
        // Recorded once per step and after the scene's own hook, when the last controller in order
        // has stepped; testing on an earlier one would record some cars a step behind.
        if (race.recorder && &controller == race.order.back())
            race.recorder->OnRaceStep(race, timeMs);
    }

private:
    // Read afresh at each call, so the scene's hooks, the recorder and order may change between
    // frames without making a new StepHooks.
    RaceWorld& race;
};

// A null controller, as a replayed car has, gives null through both casts, so callers may pass
// entries of controllers without a test of their own.
AiController* ComputerDriver(CarController* controller)
{
    if (auto* ai = dynamic_cast<AiController*>(controller))
        return ai;
    if (auto* remote = dynamic_cast<RemoteController*>(controller))
        return remote->GetStandIn();
    return nullptr;
}

// Defined here and not in the header, because the unique_ptr members need the complete Car type to
// destroy or move it, and the header only declares Car.
RacerSetup::RacerSetup() = default;
RacerSetup::~RacerSetup() = default;
RacerSetup::RacerSetup(RacerSetup&&) noexcept = default;
RacerSetup& RacerSetup::operator=(RacerSetup&&) noexcept = default;

RaceWorld::RaceWorld() : hooks(std::make_unique<StepHooks>(*this)) {}

RaceWorld::~RaceWorld() { Stop(); }

// Clears in order of dependence: the raw pointers in order, then the controllers that point at
// cars, then the cars on their entities, then the track, and the environment last. Safe to call on
// an empty race, as Start does. The scene's hooks and the recorder stay set for the next race.
void RaceWorld::Stop()
{
    order.clear();
    controllers.clear();
    cars.clear();
    slots.clear();
    teams.clear();
    sides.clear();
    proxies.clear();  // the environment's entities, gone with them below
    secondLine.clear();
    delete track;
    track = nullptr;
    mainLine.clear();
    referenceFolder.clear();
    recorded = -1;
    noLapLogged = false;
    // A borrowed environment is emptied but left standing for its owner; only one made by Start is
    // destroyed.
    if (env && ownEnv)
        SceneEnv::Destroy(env);
    else if (env)
        env->RemoveAllEntities();
    env = nullptr;
    ownEnv = true;
    carryMs = 0;
}

bool RaceWorld::Start(const RaceCourse& course, std::vector<RacerSetup> racers)
{
    Stop();
    // Noted before the environment is made, since Stop decides by it whether to destroy or merely
    // empty the environment, on the failure paths below too.
    ownEnv = course.env == nullptr;
    env = course.env ? course.env : SceneEnv::Create(0.0f);
    if (!env) {
        LogError("RaceWorld: no physics world");
        return false;
    }
    env->SetPhysicsStep(kRaceStepMs);
    bool ok = true;
    if (course.course) {
        if (course.env)
            ApplyLuminanceMap(*course.course);
        track = course.course->CreateTrack(env, course.reverse, course.fogFarDistance > 0.0f, course.animations);
        ok = track != nullptr;
        if (track)
            track->ApplyFog(course.fogFarDistance);
    } else {
        ok = course.buildTrack && course.buildTrack(*env);
    }
    if (!ok) {
        LogError("RaceWorld: the track could not be made; course=%s", course.course ? course.course->GetName() : "(built)");
        Stop();
        return false;
    }
    // The lines are made while the track stands but none of the race's cars does, so rays cast for
    // them cannot hit a car on the grid.
    if (course.mainLine)
        mainLine = course.mainLine(*env);
    if (course.dualMode && course.secondMainLine)
        secondLine = course.secondMainLine(*env);
    // Stands in for the caller's course, which is const, when the start slots are worked out here.
    // PlaceRacer reads only dualMode, grid and secondGrid, so only these are filled; another
    // course field read there has to be copied here as well.
    RaceCourse placed;
    placed.dualMode = course.dualMode;
    const RaceCourse* slots = &course;
    if (course.gridFromTrack > 0 && track) {
        placed.grid = CourseGrid(*track, course.gridFromTrack);
        // The second side runs against the track's own direction, hence the negated flag: on a
        // forward track it takes the "rGrid" locators.
        if (course.dualMode)
            placed.secondGrid = CourseGrid(track->GetCourseNode(), !track->IsReverse(), course.gridFromTrack);
        slots = &placed;
    }
    if (course.startGate >= 0 && track) {
        const TrackpointSet& gates = track->GetTrackpoints(course.reverse);
        if (course.startGate < gates.GetCount()) {
            const Trackpoint* gate = gates.GetGate(course.startGate);
            // Same convention as StartPoint::GetHeading: a gate direction of (0, 1) gives 0, and
            // (-1, 0) gives atan2(1, 0), a quarter turn counter-clockwise.
            const float heading = std::atan2(-gate->direction.x, gate->direction.y);
            // With gridFromTrack the slots are in placed already; otherwise the caller's are
            // copied first, because their number decides how many slots the loop below puts on the
            // gate.
            if (slots != &placed) {
                placed.grid = course.grid;
                placed.secondGrid = course.secondGrid;
            }
            for (GridSlot& slot : placed.grid)
                slot = {gate->position, Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), heading)};
            slots = &placed;
        } else {
            // Not fatal: the race goes on with the grid it has.
            LogError("RaceWorld: the start gate is not a gate of the course; gate=%d gates=%d", course.startGate,
                     gates.GetCount());
        }
    }
    for (std::size_t i = 0; i < racers.size(); ++i) {
        if (!PlaceRacer(*slots, racers[i], int(i))) {
            Stop();
            return false;
        }
    }
    referenceFolder = course.referenceFolder;
    // A second pass, because each AI driver is given every car of the race, its own included, and
    // the later cars do not exist while the earlier racers are being placed.
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        if (!controllers[i])
            continue;
        if (AiController* ai = ComputerDriver(controllers[i].get())) {
            for (const std::unique_ptr<Car>& car : cars)
                ai->OtherCars().push_back(car.get());
            GiveLines(*ai, IsSecondSide(int(i)));
        }
        controllers[i]->SetControlMode(kControlRacing);
    }
    return true;
}

// Gives one driver its lines by falling back in steps: the recorded reference line, then the
// shared main line. Needs env and referenceFolder set, and the driver's car in place, so Start
// calls it after all racers are placed.
void RaceWorld::GiveLines(AiController& ai, bool secondSide)
{
    if (secondSide) {
        // The recording is of the first side's way round.
        ai.TakeSharedLine(GetMainLine(true));
        return;
    }
    // The recording is read once: one that cannot be read is refused once for the race (the
    // reader's line), not once per driver.
    if (recorded < 0) {
        // Only whether the file reads is kept, as 1 or 0 in recorded; the data is dropped and each
        // driver loads its own line below. An empty folder gives 0 without touching a file.
        ReplayData probe;
        recorded = !referenceFolder.empty() &&
                   ReadReplay(probe, AiController::ReferenceReplayPath(referenceFolder.c_str(), false, 1).c_str());
    }
    if (recorded > 0) {
        ai.LoadReferenceLine(referenceFolder.c_str(), env, false);
        // The file may read and still hold no usable lap, so success is judged by the lines the
        // driver ended up with; without one it falls through to the main line.
        if (ai.GetAltLineCount() > 0)
            return;
        if (!noLapLogged)
            LogError("RaceWorld: no lap in the course's reference line, the AI keeps the main line; folder=%s",
                     referenceFolder.c_str());
        noLapLogged = true;
    }
    // Fitted now, once the driver's skills and its car's race factors are set.
    ai.TakeSharedLine(mainLine);
}

// Adds one racer to the parallel arrays: each way out with true pushes exactly one entry to every
// one of them, null for a replayed car's controller, so an index means the same racer in all. Only
// a driven car also enters order. After false an entity may remain in the environment, which the
// caller clears with Stop.
bool RaceWorld::PlaceRacer(const RaceCourse& course, RacerSetup& racer, int index)
{
    const std::vector<GridSlot>& grid = racer.secondSide && course.dualMode ? course.secondGrid : course.grid;
    if (racer.startSlot < 0 || racer.startSlot >= int(grid.size())) {
        LogError("RaceWorld: no such start slot; racer=%d slot=%d slots=%zu", index + 1, racer.startSlot, grid.size());
        return false;
    }
    if (racer.control == kRacerRemote && !racer.controller) {
        LogError("RaceWorld: a remote racer came without its controller; racer=%d", index + 1);
        return false;
    }
    // A car brought by the caller keeps its own parameters; racer.params go only into a car made
    // here.
    std::unique_ptr<Car> car = std::move(racer.car);
    if (!car) {
        car = std::make_unique<Car>();
        car->SetParams(racer.params);
    }
    Entity* entity = env->CreateEntity(kEntityDynamic);
    if (!entity) {
        LogError("RaceWorld: no entity for a car; racer=%d", index + 1);
        return false;
    }
    if (racer.makeBody)
        racer.makeBody(*entity, car->GetParams() ? *car->GetParams() : racer.params);
    car->AttachToEntity(entity);
    const GridSlot& slot = grid[std::size_t(racer.startSlot)];
    if (racer.control == kRacerReplay) {
        // Moved by its records: the body pushes the others and is never pushed.
        if (PhysicsActor* actor = entity->GetActor())
            actor->SetKinematic(true);
        entity->SetPosition(slot.position);
        entity->SetOrientation(slot.orientation);
        // Made after the body has its pose and shapes, because MakeProxy copies both from it.
        proxies.push_back(MakeProxy(*car, racer));
        cars.push_back(std::move(car));
        slots.push_back(racer.slot >= 0 ? racer.slot : index);
        teams.push_back(racer.team);
        sides.push_back(racer.secondSide);
        controllers.push_back(nullptr);
        return true;
    }
    car->PlaceAt(env, kPlaceExact, slot.position, slot.orientation, Vector3{}, Vector3{});
    // PlaceAt's result is read from the simulator: without one the car cannot be driven, and the
    // next line would use a null pointer.
    if (!car->GetSimulator()) {
        LogError("RaceWorld: a car could not be placed; racer=%d", index + 1);
        return false;
    }
    car->GetSimulator()->SetRuleTorqueFactor(racer.torqueFactor);
    proxies.push_back(MakeProxy(*car, racer));

    std::unique_ptr<CarController> controller;
    if (racer.control == kRacerLocal)
        controller = std::make_unique<LocalController>();
    else if (racer.control == kRacerRemote)
        controller = std::move(racer.controller);
    else if (racer.control == kRacerLocalAi)
        controller = std::make_unique<LocalAIController>();
    else
        controller = std::make_unique<AiController>();
    controller->SetCar(car.get());
    if (AiController* ai = ComputerDriver(controller.get())) {
        ai->SetWorld(env);
        ai->SetMainLine(GetMainLine(racer.secondSide && course.dualMode));
    }
    cars.push_back(std::move(car));
    // A racer without a room slot takes its index, so slots never holds a negative value and -1
    // stays free to mean "none" in GetSlot and IndexOfSlot.
    slots.push_back(racer.slot >= 0 ? racer.slot : index);
    teams.push_back(racer.team);
    sides.push_back(racer.secondSide);
    // The raw pointer is taken before the move below empties the local; the controller itself does
    // not move in memory, so the pointer holds until controllers lets it go.
    order.push_back(controller.get());
    controllers.push_back(std::move(controller));
    return true;
}

Entity* RaceWorld::MakeProxy(const Car& car, const RacerSetup& racer)
{
    Entity* body = car.GetEntity();
    Entity* proxy = env->CreateEntity(kEntityDynamic | kEntityEffects);
    // The result may be null and is stored as it is, to keep proxies in step with cars; MoveProxy
    // passes over a null entry.
    if (!proxy || !body)
        return proxy;
    if (body->GetNode()) {
        proxy->SetNode(body->GetNode());
        proxy->CreateShapesFromNode();
    }
    RigidActor* actor = proxy->GetMainActor();
    // The node may be missing or bring no shapes, and a copy without shapes would touch nothing,
    // so the racer's own body maker fills in.
    if (actor && actor->GetShapeCount() == 0 && racer.makeBody)
        racer.makeBody(*proxy, car.GetParams() ? *car.GetParams() : racer.params);
    proxy->GetActor()->SetKinematic(true);
    proxy->SetPosition(body->GetPosition());
    proxy->SetOrientation(body->GetOrientation());
    return proxy;
}

Entity* RaceWorld::GetProxy(int index) const
{
    return index >= 0 && index < int(proxies.size()) ? proxies[std::size_t(index)] : nullptr;
}

// Chooses between sweeping and placing. A swept copy pushes what lies between its old and new
// pose, which is wanted for driving but not for a car set down elsewhere.
void RaceWorld::MoveProxy(int index, const Vector3& position, const Quaternion& orientation, bool jump)
{
    Entity* proxy = GetProxy(index);
    PhysicsActor* actor = proxy ? proxy->GetActor() : nullptr;
    if (!actor)
        return;
    // Compared as squares to spare the root: 10 m becomes 100 m². At 70 m/s a car covers 0.35 m in
    // a 5 ms step, so ordinary driving stays far below the limit.
    if (jump || (actor->GetPosition() - position).LengthSquared() > kProxyJumpDistance * kProxyJumpDistance) {
        proxy->SetPosition(position);
        proxy->SetOrientation(orientation);
        return;
    }
    actor->MovePosition(position);
    actor->MoveOrientation(orientation);
}

void RaceWorld::MoveProxies()
{
    for (std::size_t i = 0; i < cars.size() && i < proxies.size(); ++i) {
        Entity* body = cars[i]->GetEntity();
        // The pose comes from the physics actor, not from the entity, whose drawn pose is
        // interpolated once per frame and would lag within a frame of several steps.
        if (PhysicsActor* actor = body ? body->GetActor() : nullptr)
            MoveProxy(int(i), actor->GetPosition(), actor->GetOrientation());
    }
}

// Swaps only the entry in order; controllers keeps owning the racer's own controller, which is how
// null can bring it back. The new controller is not given the car here, so the caller has to do
// that.
void RaceWorld::SetDriver(int index, CarController* controller)
{
    if (index < 0 || index >= int(controllers.size()) || index >= int(order.size()))
        return;
    order[std::size_t(index)] = controller ? controller : controllers[std::size_t(index)].get();
}

// Ignored before Start, since there is no environment to drive in. An added driver becomes the
// last in order, so the copies move and the recorder is told only after it.
void RaceWorld::AddDriver(CarController* controller)
{
    if (env && controller)
        order.push_back(controller);
}

int RaceWorld::Advance(int frameMs)
{
    // A race of replayed cars alone has an empty order: no step runs, the clock stands, and the
    // carry is left as it was.
    if (!env || order.empty())
        return 0;
    // A negative frame counts as 0. The cap drops the time of a long stall instead of letting the
    // race chase it over many frames.
    const int owed = std::min(carryMs + std::max(frameMs, 0), kMaxFrameMs + kMaxRaceCarryMs);
    const int frame = std::min(owed, kMaxFrameMs);
    const int clockBefore = env->GetClock();
    const int steps = RunRaceFrame(*env, order.data(), int(order.size()), frame, hooks.get());
    // A controller that refused the frame (a peer's input not in yet) leaves all of it owed.
    const int used = env->GetClock() - clockBefore;
    // What ran is measured on the environment's clock, not taken from the step count. With 20 ms
    // carried and a frame of 16 that is refused, used is 0 and 36 ms are carried on; beyond
    // kMaxRaceCarryMs the rest is lost.
    carryMs = std::min(owed - used, kMaxRaceCarryMs);
    env->InterpolateEntities();
    return steps;
}

Car* RaceWorld::GetCar(int index) const
{
    return index >= 0 && index < int(cars.size()) ? cars[std::size_t(index)].get() : nullptr;
}

CarController* RaceWorld::GetController(int index) const
{
    return index >= 0 && index < int(controllers.size()) ? controllers[std::size_t(index)].get() : nullptr;
}

// The test against controllers keeps drivers added by AddDriver, which stand after the racers' in
// order, from being returned as a racer's.
CarController* RaceWorld::GetDriver(int index) const
{
    if (index < 0 || index >= int(controllers.size()) || index >= int(order.size()))
        return GetController(index);
    return order[std::size_t(index)];
}

int RaceWorld::GetSlot(int index) const
{
    return index >= 0 && index < int(slots.size()) ? slots[std::size_t(index)] : -1;
}

// The first match wins when two racers were given the same slot.
int RaceWorld::IndexOfSlot(int slot) const
{
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == slot)
            return int(i);
    return -1;
}

// Takes one racer out while the race runs, in an order that leaves no pointer to a freed object
// behind. Not to be called from within a step, since it erases from the list RunRaceFrame is
// walking.
void RaceWorld::RemoveRacer(int index)
{
    if (index < 0 || index >= int(cars.size()))
        return;
    Car* leaving = cars[std::size_t(index)].get();
    // The AI drivers watch every car: none may keep the leaving one.
    for (const std::unique_ptr<CarController>& controller : controllers) {
        if (AiController* ai = ComputerDriver(controller.get())) {
            std::vector<Car*>& others = ai->OtherCars();
            others.erase(std::remove(others.begin(), others.end(), leaving), others.end());
        }
    }
    // A replayed car has no place in the stepping order (a replay's world has none at all).
    if (controllers[std::size_t(index)] && index < int(order.size()))
        order.erase(order.begin() + index);
    // The controller points at its car, so it is freed before the car is.
    controllers.erase(controllers.begin() + index);
    // The entity belongs to the environment and outlives the car: it is fetched here while the car
    // still exists and removed below once the car is gone.
    Entity* entity = leaving->DetachFromEntity();
    cars.erase(cars.begin() + index);
    slots.erase(slots.begin() + index);
    teams.erase(teams.begin() + index);
    sides.erase(sides.begin() + index);
    Entity* proxy = GetProxy(index);
    if (index < int(proxies.size()))
        proxies.erase(proxies.begin() + index);
    if (entity && env)
        env->RemoveEntity(entity);
    if (proxy && env)
        env->RemoveEntity(proxy);
}

// Works on the cars present now, so it is called after Start and again after another Start. The
// cars' copies are given no group here.
void RaceWorld::SetCollisionGroups(bool carsCollide, bool teamMatesCollide)
{
    if (!env)
        return;
    // The last argument is negated: the rule is passed on as "cars pass through each other", the
    // opposite of carsCollide.
    env->SetupCollisionGroups(4, teamMatesCollide, !carsCollide);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        Entity* entity = cars[i]->GetEntity();
        if (!entity)
            continue;
        // A team number is an offset: team 2 lands two groups above kFirstTeamCollisionGroup, and
        // a negative team means racing alone.
        entity->SetCollisionGroup(teams[i] >= 0 ? kFirstTeamCollisionGroup + std::uint32_t(teams[i]) : kSoloCollisionGroup);
        // Starting at i + 1 takes each pair once and never a car with itself: four cars give six
        // pairs.
        for (std::size_t j = i + 1; j < cars.size(); ++j)
            if (cars[j]->GetEntity())
                env->EnableContactReport(entity, cars[j]->GetEntity());
        if (track && track->GetCourseEntity())
            env->EnableContactReport(entity, track->GetCourseEntity());
    }
}

// Unlike Advance it neither reads nor changes carryMs, and time above kMaxFrameMs is lost.
int RaceWorld::RunFrame(int frameMs)
{
    if (!env || order.empty() || frameMs <= 0)
        return 0;
    const int steps = RunRaceFrame(*env, order.data(), int(order.size()), std::min(frameMs, kMaxFrameMs), hooks.get());
    env->InterpolateEntities();
    return steps;
}

// Uses only the ground part of the y axis, so a locator on a slope still gives a level heading. An
// axis along (-1, 0) gives atan2(1, 0), a quarter turn to the left.
float StartPoint::GetHeading(const Locator& locator)
{
    const Vector3 forward = locator.transform.GetColumn(1);
    return std::atan2(-forward.x, forward.y);
}

std::vector<GridSlot> CourseGrid(const CourseTrack& track, int count)
{
    return CourseGrid(track.GetCourseNode(), track.IsReverse(), count);
}

// Works in two passes: the first reads the locators that exist, the second fills the gaps from
// them. A negative count gives an empty grid.
std::vector<GridSlot> CourseGrid(Node* node, bool reverse, int count)
{
    std::vector<GridSlot> grid(std::size_t(std::max(count, 0)));
    std::vector<bool> found(grid.size(), false);
    for (int n = 0; n < count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, reverse ? "rGrid%02d" : "Grid%02d", n + 1);
        const Locator* locator = node ? node->FindLocator(name) : nullptr;
        if (!locator) {
            LogError("RaceWorld: missing grid locator; name=%s", name);
            continue;
        }
        grid[std::size_t(n)] = {locator->transform.GetTranslation(), Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), StartPoint::GetHeading(*locator))};
        found[std::size_t(n)] = true;
    }
    for (int n = 0; n < count; ++n) {
        if (found[std::size_t(n)])
            continue;
        // Looks backwards first, then forwards, and only at slots that had a locator, never at one
        // filled in by this loop, so the distance is counted once from a real place.
        int from = -1;
        for (int k = n - 1; k >= 0 && from < 0; --k)
            if (found[std::size_t(k)])
                from = k;
        for (int k = n + 1; k < count && from < 0; ++k)
            if (found[std::size_t(k)])
                from = k;
        if (from < 0)
            continue;   // no locator at all: the origin
        const GridSlot& base = grid[std::size_t(from)];
        const Vector3 forward = base.orientation.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
        // With slot 0 found and slots 1 and 2 missing, slot 2 lies 2 places and so 16 m behind
        // slot 0. With only slot 0 missing, it lies 8 m behind slot 1, as the absolute value
        // always counts backwards.
        const float places = float(std::abs(n - from));
        grid[std::size_t(n)] = {base.position - forward * (kMissingGridStep * places), base.orientation};
    }
    return grid;
}

void FillTrackRoutes(const CourseTrack& track, TrackRoutes& routes)
{
    for (int reverse = 0; reverse < 2; ++reverse) {
        const TrackpointSet& set = track.GetTrackpoints(reverse != 0);
        TrackRoute& route = reverse ? routes.reverse : routes.forward;
        route.points.clear();
        for (int i = 0; i < set.GetCount(); ++i) {
            const Trackpoint* gate = set.GetGate(i);
            route.points.push_back({gate->centre, gate->direction, gate->nexts});
        }
        // Without a lap end the route starts at gate 0, and a set without gates gets -1.
        route.startIndex = set.lapEnd >= 0 ? set.lapEnd : (set.GetCount() > 0 ? 0 : -1);
    }
}

void FillAiCourse(const CourseTrack& track, bool reverse, bool jumpMode, AiCourse& course)
{
    course.pitBoxes.clear();
    // Pits are numbered from 1, so pit n ends up at index n - 1 of pitBoxes.
    for (int n = 1; n <= track.GetPitCount(); ++n)
        course.pitBoxes.push_back(
            {track.GetPitPosition(n), Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), track.GetPitHeading(n))});
    course.laps.clear();
    const TrackpointSet& gates = track.GetTrackpoints(reverse);
    // The first gate distance serves as the lap's length; when it is missing or not positive, laps
    // stays empty rather than holding a lap of no length.
    if (!gates.gateDistances.empty() && gates.gateDistances.front() > 0.0f)
        course.laps.push_back(gates.gateDistances.front());
    course.jumpMode = jumpMode;
}

namespace {

// m kept inside a gate's edge by a driver off the line: a car that runs wide of its offset on
// the way out of a bend still passes the gate.
constexpr float kGateEdgeMargin = 3.0f;

// m^2 from p to the segment a-b, in the ground plane.
float DistanceToSegmentSquared(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float lengthSq = abx * abx + aby * aby;
    // t is how far along a-b the point projects, 0 at a and 1 at b. When a and b coincide, t is 0
    // and the distance is simply that to a, without dividing by zero.
    float t = lengthSq > 0.0f ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSq : 0.0f;
    // Keeps the nearest point on the segment: for a (0, 0), b (10, 0) and p (12, 3), t of 1.2
    // becomes 1, and the result is 4 + 9 = 13.
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = p.x - (a.x + abx * t), dy = p.y - (a.y + aby * t);
    return dx * dx + dy * dy;
}

}  // namespace

// Walks the gates into a closed ring of centres, lays an artificial two-lap recording over it, and
// sends that through the same extraction and preparation a real recording would use. The
// clearances are narrowed last, because the preparation works with the side rays.
ReferenceLine GateCentreLine(const TrackpointSet& gates, const CarPhysicsParams& params, SceneEnv& env)
{
    ReferenceLine line;
    if (gates.GetCount() < 2 || gates.lapEnd < 0)
        return line;
    std::vector<Vector3> centres;
    int gate = 0;
    // The walk follows each gate's first next and ends when it is back at gate 0. The guard stops
    // one that runs into a loop without gate 0; the test after the loop then returns the empty
    // line.
    for (int guard = 0; guard <= gates.GetCount(); ++guard) {
        centres.push_back(gates.GetGate(gate)->centre);
        const std::vector<int>& nexts = gates.GetGate(gate)->nexts;
        if (nexts.empty() || nexts.front() < 0 || nexts.front() >= gates.GetCount())
            return line;
        gate = nexts.front();
        if (gate == 0)
            break;
    }
    if (gate != 0)
        return line;
    // The first centre is repeated at the end, so that leg i always runs from centres[i] to
    // centres[i + 1], the closing leg included.
    centres.push_back(centres.front());
    ReplayData replay;
    replay.info.userCount = 1;
    // One lap and a fifth of the next, a point every 2 m, as a recording gives the laps.
    float lapLength = 0.0f;
    for (std::size_t i = 0; i + 1 < centres.size(); ++i)
        lapLength += Vector3::Distance(centres[i], centres[i + 1]);
    float travelled = 0.0f;
    for (int lap = 1; lap <= 2; ++lap) {
        for (std::size_t i = 0; i + 1 < centres.size(); ++i) {
            const Vector3 from = centres[i];
            const Vector3 to = centres[i + 1];
            const float length = Vector3::Distance(from, to);
            // Each leg starts again at its own gate: a leg of 5 m gives points at 0, 2 and 4 m and
            // adds 6 to travelled. A leg of no length gives no point, so s / length never divides
            // by zero.
            for (float s = 0.0f; s < length; s += 2.0f) {
                // Leaves only this leg's loop; the later legs stop here at once, because travelled
                // no longer grows.
                if (lap == 2 && travelled > 1.2f * lapLength)
                    break;
                CarStateRecord r;
                r.Clear();
                r.position = from + (to - from) * (s / length);
                // Each record carries its lap number here, which is what tells the two laps apart
                // in the artificial recording.
                r.eventCode = lap;
                replay.states.push_back(r);
                travelled += 2.0f;
            }
        }
    }
    if (!ExtractLapLine(replay, 1, line))
        return line;
    PrepareReferenceLine(line, ComputeLineLimits(params, 1.0f, 1.0f, 1.0f), &env, false);
    // The gates bound the road where no wall stands near it: a driver that moves off the line
    // (to pass, or to let a car by) keeps within the narrower gate of the leg it is on, and so
    // passes every gate. On an open course the side rays find nothing to stop it otherwise.
    std::vector<float> halfWidths;
    // Follows the same nexts as the walk above, so halfWidths[i] belongs to centres[i]. Three
    // gates make four centres: the loop collects three widths and the line after it repeats the
    // first for the closing centre.
    for (gate = 0; halfWidths.size() + 1 < centres.size(); gate = gates.GetGate(gate)->nexts.front())
        halfWidths.push_back(gates.GetGate(gate)->halfWidth);
    halfWidths.push_back(halfWidths.front());
    for (ReferencePoint& point : line) {
        std::size_t leg = 0;
        float nearest = 1e30f;
        // Finds the leg nearest to the point; on a tie, as at a shared gate, the earlier leg
        // stays.
        for (std::size_t i = 0; i + 1 < centres.size(); ++i) {
            const float d = DistanceToSegmentSquared(point.Position(), centres[i], centres[i + 1]);
            if (d < nearest) {
                nearest = d;
                leg = i;
            }
        }
        // Half-widths of 8 and 6 m leave 6 - 3 = 3 m to each side. A gate narrower than the margin
        // gives 0, never a negative clearance, and so holds the driver on the line.
        const float room = std::max(std::min(halfWidths[leg], halfWidths[leg + 1]) - kGateEdgeMargin, 0.0f);
        point.leftClearance = std::min(point.leftClearance, room);
        point.rightClearance = std::min(point.rightClearance, room);
    }
    return line;
}

void AddCarBodyBox(Entity& entity, const CarPhysicsParams& params)
{
    // bodySize holds the length in x and the width in y, while the car's length runs along y,
    // hence the swap. A height of 1.3 m gives half.z of 0.5 and a centre at 0.8, so the box spans
    // 0.3 to 1.3 m.
    const Vector3 half{0.5f * params.bodySize.y, 0.5f * params.bodySize.x, 0.5f * (params.bodySize.z - kCarBodyBottom)};
    entity.AddBoxShape(Matrix4::Translation(Vector3{0.0f, 0.0f, kCarBodyBottom + half.z}), half);
}
