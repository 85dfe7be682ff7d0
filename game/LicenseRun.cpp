/*
 * Runs one licence test: it builds a world holding the player's car, the mission's objects and up
 * to two ghosts, and feeds the judge from the physics steps. Advance is called per frame and lets
 * the world step; the step hooks come back as AfterUpdate before the judge's StepBegin and
 * AfterStep, which records the car, follows the gates and passes contacts, wheels and speed to the
 * judge. A demonstration has to be loaded before Start, because it decides the car, the lead-in
 * and the ghost. RestartMission puts clock, car, laps, objectives and recording back without
 * building the world again, and Start ends with it. The optional events object hears the
 * countdown, laps, pit stop and result.
 */
#include "game/LicenseRun.h"

#include "car/Car.h"
#include "car/CarController.h"
#include "car/CarPhysicsData.h"
#include "car/CarSimulator.h"
#include "car/CarStateRecord.h"
#include "car/CarVisualState.h"
#include "car/ClientSimulator.h"
#include "car/DriverInput.h"
#include "car/PartCatalogue.h"
#include "car/ReplayFile.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "game/ClientConditions.h"
#include "game/PitService.h"
#include "render/Locator.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStartRaise = 0.1f;          // m above the start locator
constexpr int kRedLight = 2;                 // CourseTrack::SetSignal
constexpr int kYellowLight = 1;
constexpr int kGreenLight = 0;
constexpr int kPitNumber = 1;                // the test car's pit
constexpr float kPitStopSpeedSquared = 10.0f;   // (m/s)^2: slower than about 3.16 m/s stops in the pit
constexpr float kPitFullDurabilityAt = 0.8f; // the car is whole again while this share of the stop is left
// The mission's objects stand in a collision group the ghosts (group 4) pass through, as the team
// groups are: a ghost never knocks a cone over.
constexpr std::uint32_t kLicenseObjectGroup = 5;
const char16_t kRecordingUser[] = u"Ghost";

// The start pose of a locator: its position raised a little, turned so that the car's +y runs
// along the locator's.
bool StartPose(Node* node, const std::string& name, GridSlot& slot)
{
    // A null node or an empty name is treated as a missing locator, and the slot is then left as
    // it was.
    const Locator* locator = node && !name.empty() ? node->FindLocator(name.c_str()) : nullptr;
    if (!locator)
        return false;
    const Vector3 forward = locator->transform.GetColumn(1);
    slot.position = locator->transform.GetTranslation() + Vector3(0.0f, 0.0f, kStartRaise);
    // Turning by an angle a about z takes +y to (-sin a, cos a), hence the swapped arguments and
    // the sign. A locator pointing along -x gives atan2(1, 0), 90 degrees; one along +x gives -90.
    // The height part of the direction is dropped, so the car starts level even on a tilted
    // locator.
    slot.orientation = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), std::atan2(-forward.x, forward.y));
    return true;
}

}  // namespace

LicenseRun::LicenseRun() = default;

LicenseRun::~LicenseRun()
{
    // Comes first because keeping a new best run loads the player's ghost again, which needs the
    // world's environment. The ghosts then go before the world they were created in.
    FinishRecording();
    playerGhost.Destroy();
    demoGhost.Destroy();
    world.Stop();
}

Car* LicenseRun::GetCar() const
{
    return world.GetCar(0);
}

CarController* LicenseRun::GetController() const
{
    return world.GetController(0);
}

std::int32_t LicenseRun::GetSimulatedTime() const
{
    return world.GetEnv() ? world.GetEnv()->GetSimulatedTime() : 0;
}

// Call before Start. A replay without users is dropped here, so that the rest of the code can take
// users.front() wherever demo is set.
bool LicenseRun::LoadDemonstration(const std::string& path)
{
    demo = LoadGhostReplay(path.c_str());
    if (demo && demo->users.empty())
        demo.reset();
    return demo != nullptr;
}

// Builds the world once; later attempts go through RestartMission. The steps that need the track
// or the environment (start locator, pit, objects, ghosts) follow world.Start. A missing start
// locator is only logged here, and the false then comes from RestartMission with the world already
// standing.
bool LicenseRun::Start(const LicenseRunSetup& setup)
{
    mission = setup.mission;
    if (!mission || !setup.course) {
        LogError("LicenseRun: no mission or no course");
        return false;
    }
    courseId = setup.courseId;
    courseFolder = setup.course->GetFolder();
    carId = setup.carId;
    std::fill(std::begin(carParts), std::end(carParts), 0);
    if (demo) {
        // The demonstration's car, with its parts, is the mission's.
        carId = demo->users.front().carId;
        std::copy(std::begin(demo->users.front().parts), std::end(demo->users.front().parts), std::begin(carParts));
    }
    // The demonstration mode needs a loaded replay; without one the player drives as usual.
    demoMode = setup.demonstrationMode && demo;
    replayStart = mission->replayStartMs;
    controlStart = mission->controlStartMs;
    recordPath = setup.recordPath;
    bestPath = setup.bestPath;
    aids = setup.aids;
    wrongWayAid = setup.wrongWayAid;
    std::copy(std::begin(setup.playerName), std::end(setup.playerName), std::begin(playerName));
    auto data = std::make_unique<CarPhysicsData>();
    // A part list of nothing but zeros means the car's default parts. The list is filled from the
    // defaults further down because StartRecording later writes it into the replay.
    bool anyPart = false;
    for (std::int32_t part : carParts)
        anyPart = anyPart || part != 0;
    static const DecalEntry kNoDecals[kDecalSlotCount] = {};
    if (anyPart)
        data->Load(carId, carParts, kNoDecals);
    else
        data->LoadDefault(carId);
    if (!anyPart)
        GetDefaultParts(carId, carParts);
    auto car = std::make_unique<Car>();
    pictures = setup.pictures;
    // Without pictures, or when the drawn car does not load, the car is built for simulation
    // alone; only when that fails too does Start give up.
    const bool loaded = setup.pictures && car->Load(data->installed, true);
    if (!loaded && !car->CreateForSimulation(data->installed)) {
        LogError("Cannot find car data in LicenseScene.; carId=%d", carId);
        return false;
    }
    RacerSetup racer;
    racer.slot = 0;
    racer.control = kRacerLocal;
    racer.startSlot = 0;
    // Read before the car is moved into the racer below, after which the local pointer is null.
    if (car->GetParams())
        racer.params = *car->GetParams();
    racer.car = std::move(car);
    racer.makeBody = [](Entity& entity, const CarPhysicsParams& params) { AddCarBodyBox(entity, params); };
    std::vector<RacerSetup> racers;
    racers.push_back(std::move(racer));

    RaceCourse course;
    course.course = setup.course;
    course.fogFarDistance = setup.fogFarDistance;
    course.env = setup.env;
    course.animations = setup.animations;
    course.grid.push_back(GridSlot{});   // placed at the start locator once the track stands
    if (!world.Start(course, std::move(racers)))
        return false;
    world.SetCollisionGroups(true, true);
    world.SetStepHooks(this);
    CourseTrack* track = world.GetTrack();
    Node* node = track ? track->GetCourseNode() : nullptr;
    // Looked up once and kept, so that each restart uses the same pose without searching the
    // course again.
    hasStartSlot = StartPose(node, mission->startPoint, startSlot);
    if (!hasStartSlot)
        LogError("Failed to find startPoint; name=%s", mission->startPoint.c_str());
    if (track) {
        track->PlacePitStop(kPitNumber);
        track->SetPitStopVisible(false);
        PlaceObjects();
    }
    LoadPlayerGhost();
    LoadDemoGhost();
    return RestartMission();
}

// Puts the mission's objects on the course and remembers them, so that OnStepEnd can tell their
// contacts from others. An object that cannot be added is left out and the rest still stand. The
// track must exist; Start checks it before calling.
void LicenseRun::PlaceObjects()
{
    objects.clear();
    CourseTrack* track = world.GetTrack();
    Car* car = GetCar();
    for (const LicenseObject& object : mission->objects) {
        const std::string path = courseFolder + "/" + object.node;
        Entity* entity = track->AddDynamicObject(path, object.locator.c_str());
        if (!entity)
            continue;
        entity->SetCollisionGroup(kLicenseObjectGroup);
        // The judge learns of a knocked object from the environment's contact pairs, so reports
        // are requested for this pair of entities.
        if (car && car->GetEntity())
            world.GetEnv()->EnableContactReport(car->GetEntity(), entity);
        objects.push_back(entity);
    }
}

// Starts an attempt from the beginning. The checks come before any change, so a false return
// leaves the current attempt as it was. The order below matters: the objectives are read before
// the laps and pit time, the car is placed before its gate is searched, and recording starts last,
// once the lap count is known.
bool LicenseRun::RestartMission()
{
    Car* car = GetCar();
    CarController* controller = GetController();
    if (!car) {
        LogError("Cannot find racer information.");
        return false;
    }
    if (!controller) {
        LogError("Car controller is null.");
        return false;
    }
    if (!hasStartSlot) {
        LogError("Failed to find startPoint; name=%s", mission->startPoint.c_str());
        return false;
    }
    SceneEnv* env = world.GetEnv();
    env->ResetClock();
    car->PlaceAt(env, kPlaceExact, startSlot.position, startSlot.orientation, Vector3{}, Vector3{});
    ApplyAidsToCar();
    if (ClientSimulator* sim = car->GetSimulator()) {
        CarWear wear = sim->GetWear();
        wear.lifespan = kFullLifespanKm;
        sim->SetWear(wear);
    }
    car->ClearDriftPoints();
    car->SetDriftValue2(0.0f);
    controller->SetResetTrackpoint(0);
    if (CourseTrack* track = world.GetTrack()) {
        track->ResetDynamicObjects();
        track->SetSignal(kRedLight);
        track->SetPitStopVisible(false);
    }

    countdown = std::max(mission->countdownMs, 0);
    // -1 means no wait is pending, while 0 is a wait that ends in the next frame; UpdateCountdown
    // tells the two apart by the sign.
    countdownDelay = -1;
    startTime = countdown;
    if (demo) {
        // The lead-in: the demonstration drives from its replay start until the player takes the
        // car at its control start; the countdown runs in the last part of it.
        const std::int32_t window = std::max(controlStart - replayStart, 0);
        // With a replay start of 10000, a control start of 18000 and a countdown of 5000 ms, the
        // window is 8000: the countdown waits 3000 ms and the player takes over at 8000. With a
        // window of only 3000 there is no wait and the countdown is cut to 3000, so it still ends
        // at the handover.
        countdownDelay = std::max(window - countdown, 0);
        startTime = window;
        countdown = std::min(countdown, window);
    }
    // kControlIgnored is also the condition under which OnStepBegin lets the demonstration move
    // the car. The demonstration mode keeps it for the whole run.
    controller->SetControlMode(!demoMode && mission->countdownControl ? kControlHeld : kControlIgnored);
    countdownOpen = false;
    started = false;
    lapCount = demo && demo->info.lapCount > 0 ? demo->info.lapCount : std::max(mission->numLaps, 1);
    lap = 0;
    lapStart = 0;
    totalTime = 0;
    finishTime = 0;
    gate = 0;
    prevGate = -1;
    gatesPassed = 0;
    endReported = false;
    pitEnd = pitDuration = 0;

    Node* node = world.GetTrack() ? world.GetTrack()->GetCourseNode() : nullptr;
    // Reading the objectives writes the lap count and the pit-stop time into the mission, so the
    // final lapCount and pitStopMs are taken from it only after this call.
    std::vector<std::unique_ptr<LicenseObjective>> objectives = LoadObjectives(*mission, node);
    if (mission->hasLap) {
        lapCount = std::max(mission->numLaps, 1);
        // From the grid, as a race starts: the gate before the line, so that crossing the line
        // begins the first lap rather than a lap the car never drove.
        if (const CourseTrack* track = world.GetTrack())
            gate = std::max(track->GetTrackpoints(false).lapEnd, 0);
    }
    pitStopMs = mission->pitStopMs;
    // The replay's pose replaces the start locator's. It has to be set before FindNearestGate,
    // which goes by where the car stands.
    if (demo)
        PlaceCarAtReplayTime(car, demo.get(), replayStart);
    // A test that drives no lap may start anywhere along the course (or where the lead-in has
    // it): the car's gate is the nearest one it has passed.
    if (!mission->hasLap)
        gate = FindNearestGate();
    // The judge is given the moment of the handover, not clock zero, as the start of the run.
    judge.Begin(*mission, std::move(objectives), startTime);
    judge.onObjectiveChanged = [this]() {
        if (events)
            events->OnObjectiveText(judge.CurrentText());
    };
    ResetClientConditions(courseId);
    if (CourseTrack* track = world.GetTrack()) {
        progress.Setup(&track->GetTrackpoints(false), lapCount, 0, 0, 1);
        progress.SetEvents(this);
        progress.AddRacer(0);
    }
    if (events) {
        events->OnObjectiveText(judge.CurrentText());
        events->RefreshConditionList();
        // The display begins with lap 1 although lap is still 0; the first crossing of the line
        // makes it 1 without another call.
        events->OnLap(1);
        events->OnWrongWay(false);
    }
    StartRecording();
    return true;
}

// Puts another controller at the wheel, or gives the car back with null. It takes over the control
// mode of the moment, so a change in the middle of a run goes on in the same phase. The pointer is
// kept without ownership and used in later frames, so set null before destroying the controller.
void LicenseRun::SetDriver(CarController* controller)
{
    if (controller) {
        controller->SetCar(GetCar());
        controller->SetResetTrackpoint(0);
        controller->SetControlMode(GetController() ? GetController()->GetControlMode() : kControlIgnored);
    }
    world.SetDriver(0, controller);
    scripted = controller;
}

// Takes effect at once and also holds for later attempts, since RestartMission applies the stored
// aids again.
void LicenseRun::SetAids(const LicenseAids& value)
{
    aids = value;
    ApplyAidsToCar();
}

void LicenseRun::ApplyAidsToCar()
{
    ClientSimulator* sim = GetCar() ? GetCar()->GetSimulator() : nullptr;
    if (!sim)
        return;
    sim->SetAutoTransmission(aids.autoShift);
    sim->SetAutoReverse(aids.autoReverse);
    sim->SetTractionControlMode(aids.tractionControl);
    sim->SetSteerAidLevel(aids.steerAid);
}

// Counts in frame time and rounds the remaining time up to whole ticks: with exactly two ticks
// left the number is 2, with one millisecond more it is 3. A long frame may skip numbers; then
// only the last one is announced and only its light is set.
void LicenseRun::UpdateCountdown(int frameMs)
{
    int used = frameMs;
    if (countdownDelay >= 0) {
        countdownDelay -= frameMs;
        if (countdownDelay > 0)
            return;
        // The part of the frame beyond the wait already counts towards the countdown: with 10 ms
        // of waiting left and a frame of 16 ms, the wait becomes -6 and 6 ms are used.
        used = -countdownDelay;
        countdownDelay = -1;
    }
    if (!countdownOpen && countdown > 0) {
        countdownOpen = true;
        LogInfo("DoModeless(raceReadyWin)");
        if (events)
            events->OnCountdownOpen((countdown + kCountdownTickMs - 1) / kCountdownTickMs);
    }
    const int before = (countdown + kCountdownTickMs - 1) / kCountdownTickMs;
    countdown = std::max(countdown - used, 0);
    const int after = (countdown + kCountdownTickMs - 1) / kCountdownTickMs;
    if (before != after) {
        LogInfo("UpdateCountdown(%d)", after);
        if (CourseTrack* track = world.GetTrack()) {
            if (after == 1)
                track->SetSignal(kYellowLight);
            else if (after == 0)
                track->SetSignal(kGreenLight);
        }
        if (events)
            events->OnCountdownTick(after);
    }
}

// Runs one frame and returns the number of physics steps made. The car is interpolated after the
// steps, so that it is drawn between the last two states. The end of the run is reported here
// rather than inside a step, so a listener is called when the world has finished stepping.
int LicenseRun::Advance(int frameMs)
{
    if (!GetCar())
        return 0;
    if (countdown > 0 || countdownDelay >= 0)
        UpdateCountdown(frameMs);
    const int steps = world.Advance(frameMs);
    if (Car* car = GetCar()) {
        if (SceneEnv* env = world.GetEnv())
            car->InterpolateState(env->GetInterpolationFraction());
        car->Update(frameMs);
    }
    playerGhost.Update(frameMs);
    demoGhost.Update(frameMs);
    SortRacers();
    if (judge.HasEnded() && !endReported) {
        endReported = true;
        // In the demonstration mode the control mode stays as it is, so the replay goes on moving
        // the car behind the result.
        if (!demoMode)
            if (CarController* controller = scripted ? scripted : GetController())
                controller->SetControlMode(kControlFinished);
        if (events)
            events->OnRunEnded();
    }
    return steps;
}

void LicenseRun::AfterUpdate(CarController& controller, std::uint32_t timeMs)
{
    OnStepBegin(controller, std::int32_t(timeMs));
}

// Poses the replayed cars for this step, hands the car to the player at the first step at or after
// startTime, and then lets the judge check the time limit. The judge is told of the steps before
// the start as well.
void LicenseRun::OnStepBegin(const CarController& controller, std::int32_t t)
{
    if (demo) {
        // The demonstration drives the car while the player does not (the lead-in, and the whole
        // run in the demonstration mode).
        if (controller.GetControlMode() == kControlIgnored && (demoMode || !started))
            PlaceCarAtReplayTime(GetCar(), demo.get(), replayStart + t);
        if (demoGhost.IsCreated())
            PlaceCarAtReplayTime(demoGhost.GetCar(), demo.get(), replayStart + t);
    }
    // The player's best run was recorded from clock zero, countdown included, so it takes t
    // directly. The demonstration is shifted: with a replay start of 10000, step time 2000 shows
    // its state at 12000.
    if (playerReplay && playerGhost.IsCreated())
        PlaceCarAtReplayTime(playerGhost.GetCar(), playerReplay.get(), t);
    if (!started && t >= startTime && !judge.HasEnded()) {
        started = true;
        lapStart = t;
        if (!demoMode) {
            if (CarController* own = scripted ? scripted : GetController())
                own->SetControlMode(kControlRacing);
            // The pit and objective code read the mode from GetController(), so that controller
            // has to follow even while a scripted driver has the wheel.
            if (GetController() && scripted)
                GetController()->SetControlMode(kControlRacing);
        }
        if (ClientSimulator* sim = GetCar() ? GetCar()->GetSimulator() : nullptr) {
            // The lifespan is made full again at the handover, so that nothing used up in the
            // lead-in counts against the run.
            CarWear wear = sim->GetWear();
            wear.lifespan = kFullLifespanKm;
            sim->SetWear(wear);
        }
        if (CourseTrack* track = world.GetTrack())
            track->SetSignal(kGreenLight);
        if (events)
            events->OnRaceStart();
    }
    judge.StepBegin(t);
}

// Stands in for the player's input when input objectives are judged in the demonstration mode. A
// named button wins over the axis. It gives 0 without a demonstration, when the replay has no
// state for the time, and for what is not recorded, so a shift button never reads as pressed.
float LicenseRun::DemonstrationInput(int axis, int button) const
{
    CarStateRecord record;
    if (!demo || !ReplayStateAt(*demo, replayStart + GetSimulatedTime(), record))
        return 0.0f;
    if (button != kNoObjectiveButton) {
        // Of the buttons only the handbrake and the horn are recorded.
        if (button == kButtonEbrake)
            return (record.flags & kEventHandbrake) != 0 ? 1.0f : 0.0f;
        if (button == kButtonHorn)
            return (record.flags & kRecordHorn) != 0 ? 1.0f : 0.0f;
        return 0.0f;
    }
    switch (axis) {
    case 0: return record.steering;
    case 1: return record.throttle;
    case 2: return record.brake;
    default: return 0.0f;
    }
}

// Recording and gate tracking also run before the start and after the end; the recording thus
// covers the countdown and lines up with the clock when replayed. Gates come before the judge, so
// a finish time set in this step reaches the objectives in the same step.
void LicenseRun::AfterStep(CarController&, std::uint32_t timeMs)
{
    const std::int32_t t = std::int32_t(timeMs);
    const Car* car = GetCar();
    const Entity* entity = car ? car->GetEntity() : nullptr;
    if (!entity || !entity->GetActor())
        return;
    RecordStep(t);
    TrackRacer(t);
    if (!started || judge.HasEnded())
        return;
    OnStepEnd(t);
    // The judge may have ended the run just now; wrong-way and pit handling must not change the
    // control mode or the display after that.
    if (judge.HasEnded())
        return;
    UpdateWrongWay(t);
    UpdateLocalRacer(t);
}

// Gathers what the judge reads of this step. The state object is reused from step to step: the
// callbacks are set once and the contacts cleared each time. The callbacks hold this, so the run
// must stay at its address. AfterStep has already checked the car, its entity and the actor.
void LicenseRun::OnStepEnd(std::int32_t t)
{
    Car* car = GetCar();
    Entity* entity = car->GetEntity();
    const PhysicsActor* actor = entity->GetActor();
    LicenseStepState& state = stepState;
    state.objective.position = actor->GetPosition();
    const Vector3 forward = actor->GetOrientation().RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    // The speed along the car's own +y axis is signed: reversing gives a negative value, and
    // sliding sideways adds nothing.
    state.objective.forwardSpeed = Vector3::Dot(actor->GetLinearVelocity(), forward);
    state.objective.finishTime = finishTime;
    CarController* controller = GetController();
    state.objective.controlMode = controller ? controller->GetControlMode() : 0;
    if (!state.objective.input)
        state.objective.input = [this](int axis, int button) {
            if (demoMode)
                return DemonstrationInput(axis, button);
            return input ? input(axis, button) : 0.0f;
        };
    if (!state.objective.isWindowOpen)
        state.objective.isWindowOpen = [this](const std::string& name) { return isWindowOpen && isWindowOpen(name); };
    if (!state.objective.openWindow)
        state.objective.openWindow = [this](const std::string& name) {
            if (openWindow)
                openWindow(name);
        };
    state.contacts.clear();
    SceneEnv* env = world.GetEnv();
    Entity* terrain = world.GetTrack() ? world.GetTrack()->GetCourseEntity() : nullptr;
    for (const ContactPairInfo& pair : env->GetContactPairs()) {
        // The car may be either side of the pair. Pairs without it are skipped, and so are its
        // contacts with anything but the course and the mission's objects.
        Entity* other = pair.entityA == entity ? pair.entityB : pair.entityB == entity ? pair.entityA : nullptr;
        if (!other)
            continue;
        // The mission's objects count as the course does: knocking a cone is a collision.
        const bool object = std::find(objects.begin(), objects.end(), other) != objects.end();
        if (other == terrain || object)
            state.contacts.push_back(LicenseContact{true, pair.normalForce});
    }
    if (const ClientSimulator* sim = car->GetSimulator())
        for (int i = 0; i < 4; ++i)
            state.wheelSurface[i] = sim->GetWheelState(i).surface;
    judge.StepEnd(t, kRaceStepMs, state);
}

// Moves the car's gate on and counts laps. Nothing happens once finishTime is above 0, so the
// result is fixed. The passed gates go to the conditions first and to the laps after, so a gate
// that finishes the run is still evaluated.
void LicenseRun::TrackRacer(std::int32_t t)
{
    if (finishTime > 0 || !world.GetTrack())
        return;
    Car* car = GetCar();
    const PhysicsActor* actor = car->GetEntity()->GetActor();
    passed.clear();
    const int next = world.GetTrack()->AdvanceTrackpoint(false, actor->GetPosition(), gate, passed);
    passedIndexes.clear();
    for (const Trackpoint* p : passed)
        passedIndexes.push_back(p->index);
    // Every step, not only at gates: braking between two gates counts too.
    if (started && !judge.HasEnded()) {
        const ConditionRacer racer = ReadConditionRacer(*car, 0);
        if (EvaluateClientConditions(std::uint32_t(t), racer, 1, nullptr, passedIndexes, false) && events)
            events->RefreshConditionList();
    }
    if (next == gate && passed.empty())
        return;
    for (const Trackpoint* p : passed) {
        LogInfo("Car[%d]: Passed checkpoint #%d", 0, p->index);
        ++gatesPassed;
        bool finished = false;
        // Laps count only where the mission drives them (a "lap" objective).
        if (p->checkpoint == 0 && started && mission->hasLap) {
            // The first crossing only sets lap to 1 and leaves lapStart at the start signal, so
            // the run-up belongs to the first lap. With two laps, a start at 5000, the line at
            // 8000 and crossings at 68000 and 128000, the laps are 63000 and 60000 and the finish
            // time is 123000, the whole time since the start.
            if (lap > 0) {
                const std::int32_t lapMs = t - lapStart;
                lapStart = t;
                totalTime += lapMs;
                if (lap >= lapCount) {
                    finishTime = totalTime;
                    finished = true;
                    if (!demoMode)
                        if (CarController* controller = scripted ? scripted : GetController())
                            controller->SetControlMode(kControlFinished);
                    judge.OnFinished();
                } else {
                    ++lap;
                    if (events)
                        events->OnLap(lap);
                }
            } else {
                lap = 1;
            }
        }
        if (p->sign != kSignNone && !finished && events) {
            const std::string texture = RaceProgress::SignTexture(p->sign);
            if (!texture.empty())
                events->OnSign(texture);
        }
    }
    if (CarController* controller = GetController())
        controller->SetResetTrackpoint(next);
    prevGate = gate;
    gate = next;
}

void LicenseRun::SortRacers()
{
    progress.UpdateRanking();
}

int LicenseRun::GetRacePosition() const
{
    return progress.Racers().empty() ? 0 : progress.Racers().front().rank;
}

// Looks for the closest gate whose plane has the car on its non-negative side, and falls back to
// gate 0 when there is none. Squared distances are enough for comparing; on a tie the lower index
// stays.
int LicenseRun::FindNearestGate() const
{
    const CourseTrack* track = world.GetTrack();
    const Car* car = GetCar();
    if (!track || !car || !car->GetEntity())
        return 0;
    const Vector3 at = car->GetEntity()->GetPosition();
    const TrackpointSet& gates = track->GetTrackpoints(false);
    int nearest = -1;
    float best = 0.0f;
    for (int i = 0; i < gates.GetCount(); ++i) {
        const Trackpoint* candidate = gates.GetGate(i);
        if (candidate->plane.Distance(at) < 0.0f)
            continue;
        const float d = Vector3::DistanceSquared(at, candidate->position);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    return nearest < 0 ? 0 : nearest;
}

// Copies the car's state into its progress entry and lets the check run. The outcome comes back
// through OnWrongWay and OnResetCar, since RestartMission registered this object for the events.
// It is off in the demonstration mode and while the car has the ghost look.
void LicenseRun::UpdateWrongWay(std::int32_t t)
{
    Car* car = GetCar();
    CarController* controller = GetController();
    if (!wrongWayAid || demoMode || !car || !controller || progress.Racers().empty() || car->GetLook() == kLookGhost)
        return;
    RacerProgress& racer = progress.Racers().front();
    const PhysicsActor* actor = car->GetEntity()->GetActor();
    racer.position = actor->GetPosition();
    racer.velocity = actor->GetLinearVelocity();
    racer.trackpoint = gate;
    racer.prevTrackpoint = prevGate;
    racer.resetTrackpoint = controller->GetResetTrackpoint();
    progress.CheckWrongWay(racer, t);
}

void LicenseRun::OnWrongWay(bool show)
{
    if (events)
        events->OnWrongWay(show);
}

void LicenseRun::OnResetCar(int, int resetGate)
{
    if (CarController* controller = GetController()) {
        // The gate is stored first because ResetToTrackpoint is given no gate of its own.
        controller->SetResetTrackpoint(resetGate);
        controller->ResetToTrackpoint(world.GetEnv());
    }
    if (events)
        events->OnCarReset();
}

// Works out the control mode in a local variable, first from the pit stop and then from the lane's
// gates, and hands it to the controller only if it changed.
void LicenseRun::UpdateLocalRacer(std::int32_t t)
{
    Car* car = GetCar();
    CarController* controller = GetController();
    CourseTrack* track = world.GetTrack();
    if (!controller || !track || !car->GetSimulator())
        return;
    int mode = UpdatePitStop(t, controller->GetControlMode());
    // The pit lane's gates: driving into the lane slows the car to the pit, leaving it (or
    // leaving the pit) gives the race back.
    if (gate >= 0 && gate < track->GetTrackpoints(false).GetCount()) {
        const bool pitGate = track->GetTrackpoints(false).GetGate(gate)->pit;
        // A car standing in the pit is left out, so a gate cannot end its stop. Once UpdatePitStop
        // turns the mode to leaving, the gate is considered in that same step.
        if (mode == kPitModeDriving || mode == kPitModeLane || mode == kPitModeLeaving) {
            const int laneMode = PitLaneMode(mode, pitGate);
            if (laneMode != mode)
                track->SetPitStopVisible(laneMode == kPitModeLane);
            mode = laneMode;
        }
    }
    if (mode != controller->GetControlMode())
        controller->SetControlMode(mode);
}

// Begins a stop when a car in the lane is slow enough near the pit, services it on each following
// step, and returns the new mode. The caller has made sure of the simulator and the track.
int LicenseRun::UpdatePitStop(std::int32_t t, int mode)
{
    Car* car = GetCar();
    ClientSimulator* sim = car->GetSimulator();
    const PhysicsActor* actor = car->GetEntity()->GetActor();
    if (mode == kPitModeLane && actor->GetLinearVelocity().LengthSquared() < kPitStopSpeedSquared &&
        world.GetTrack()->IsNearPitStop(actor->GetPosition())) {
        mode = kPitModeStopped;
        // At least 1 ms, because the service below divides by it.
        pitDuration = std::max(pitStopMs, 1);
        pitEnd = t + pitDuration;
        LogInfo("Car[%d]: pit stop; duration=%d", 0, pitDuration);
        if (events)
            events->OnPitStop(true, false, 0.0f);
    } else if (mode == kPitModeStopped) {
        const float remaining = float(pitEnd - t) / float(pitDuration) * 100.0f;
        CarWear wear = sim->GetWear();
        // Each step adds its share of the stop's length to the fuel; over the whole stop the
        // shares add up to about 1.
        SetFuelLevel(wear, wear.fuel + float(kRaceStepMs) / float(pitDuration));
        wear.durability = std::clamp(std::max(wear.durability, remaining / kPitFullDurabilityAt), 0.0f, 100.0f);
        for (int w = 0; w < 4; ++w) {
            // The limits are 20, 30, 40 and 50 percent of the stop left for wheels 0 to 3, so
            // wheel 3 is renewed first. In a stop of 6000 ms that is just after 3000 ms for wheel
            // 3 and just after 4800 ms for wheel 0.
            if (remaining < float((w + 2) * 10)) {
                wear.progress[w] = 0.0f;
                wear.stage[w] = 0;
            }
        }
        sim->SetWear(wear);
        const float seconds = float(t - (pitEnd - pitDuration)) / 1000.0f;
        const bool left = t >= pitEnd;
        if (left)
            mode = kPitModeLeaving;
        if (events)
            events->OnPitStop(false, left, seconds);
    }
    return mode;
}

// The previous recording is finished first, because that moves or removes the file at the path
// about to be opened. An empty path means no recording; a file that cannot be opened is logged and
// the run goes on without one.
void LicenseRun::StartRecording()
{
    FinishRecording();
    recordedFrames = 0;
    nextRecordMs = 0;
    if (recordPath.empty())
        return;
    recording = ReplayFile::OpenWrite(recordPath.c_str());
    if (!recording) {
        LogError("LicenseRun: the run is not recorded; path=%s", recordPath.c_str());
        return;
    }
    ReplayInfo info{};
    info.interval = kLicenseReplayIntervalMs;
    info.field67Value = 5000;
    info.courseId = courseId;
    info.userCount = 1;
    info.teamCount = 1;
    info.recorderSlot = 0;
    info.lapCount = lapCount;
    info.roomFlagA = true;
    info.clampMethod = ClampMethodFromName(GetOption(kOptionClampMethod));
    info.collisionShape = CollisionShapeFromName(GetOption(kOptionCollisionShape));
    info.singleCar = true;
    info.carCount = 1;
    recording->WriteHeader();
    recording->WriteInfo(info);
    ReplayUser user{};
    // The end of the array includes its terminating zero, so the name is copied with it.
    std::copy(std::begin(kRecordingUser), std::end(kRecordingUser), user.name);
    user.slot = 0;
    user.carId = carId;
    std::copy(std::begin(carParts), std::end(carParts), std::begin(user.parts));
    recording->WriteUser(user);
}

// Closes the recording and settles its file: a fully written new best run is moved to bestPath,
// and one that was not written, is no best or has no bestPath is removed. Without an open
// recording nothing is touched, so repeated calls do no harm.
void LicenseRun::FinishRecording()
{
    if (!recording)
        return;
    const bool written = ReplayFile::Close(recording);
    if (written && newBest && !bestPath.empty()) {
        if (RenameFile(recordPath.c_str(), bestPath.c_str())) {
            LogInfo("LicenseRun: new best run kept; path=%s", bestPath.c_str());
            LoadPlayerGhost();
            // The reloaded ghost is a new car, so the player's earlier choice has to be applied to
            // it again.
            SetGhostVisibility(playerGhostShown, demoGhostShown);
        } else {
            LogError("LicenseRun: the best run could not be kept; path=%s", bestPath.c_str());
        }
    } else {
        RemoveFile(recordPath.c_str());
    }
    newBest = false;
}

void LicenseRun::RecordStep(std::int32_t t)
{
    Car* car = GetCar();
    if (!recording || t < nextRecordMs || !car)
        return;
    // Counted from the step actually recorded, so frames are at least one interval apart.
    // StartRecording sets the limit to 0, which records the first step.
    nextRecordMs = t + kLicenseReplayIntervalMs;
    recording->WriteFrame(1u);
    CarStateRecord record;
    MakeCarStateRecord(record, *car);
    recording->WriteCarState(record);
    // Cleared only once a frame has been written, not on each step, so an event raised between two
    // frames is still there for the next record.
    if (ClientSimulator* sim = car->GetSimulator())
        sim->ClearEvents();
    ++recordedFrames;
}

bool LicenseRun::StopRecording()
{
    if (!recording)
        return false;
    // Closed here, the file is the caller's: no restart moves or removes it.
    return ReplayFile::Close(recording);
}

// Called at Start and again after a new best run. Replay and ghost car are kept or dropped
// together: if the car cannot be created the replay goes too, and OnStepBegin then has nothing to
// pose.
void LicenseRun::LoadPlayerGhost()
{
    playerGhost.Destroy();
    playerReplay.reset();
    if (bestPath.empty() || !world.GetEnv())
        return;
    playerReplay = LoadGhostReplay(bestPath.c_str());
    if (playerReplay && !CreateGhostCar(playerGhost, world.GetEnv(), *playerReplay, 0, pictures))
        playerReplay.reset();
}

void LicenseRun::LoadDemoGhost()
{
    demoGhost.Destroy();
    // No ghost in the demonstration mode, where the player's car itself follows the replay. The
    // replay is kept even when the ghost cannot be created, as the lead-in still needs it.
    if (!demo || demoMode || !world.GetEnv())
        return;
    CreateGhostCar(demoGhost, world.GetEnv(), *demo, replayStart, pictures);
}

void LicenseRun::SetGhostVisibility(bool player, bool demoGhostWanted)
{
    // The wishes are stored as given, even in the demonstration mode where neither ghost shows, so
    // that FinishRecording can pass them in again after reloading the player's ghost.
    playerGhostShown = player;
    demoGhostShown = demoGhostWanted;
    playerGhost.SetVisible(player && !demoMode);
    demoGhost.SetVisible(demoGhostWanted && !demoMode);
}
