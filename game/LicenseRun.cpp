#include "game/LicenseRun.h"

#include "car/Car.h"
#include "car/CarController.h"
#include "car/CarPhysicsData.h"
#include "car/CarSimulator.h"
#include "car/ClientSimulator.h"
#include "car/CarStateRecord.h"
#include "car/ReplayFile.h"
#include "core/Log.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "game/ClientConditions.h"
#include "game/TimeAttack.h"
#include "render/Locator.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStartRaise = 0.1f;          // m above the start locator
constexpr int kLicenseReplayIntervalMs = 250;

// The start pose of a locator: its position raised a little, turned so that the car's +y runs
// along the locator's.
bool StartPose(Node* node, const std::string& name, GridSlot& slot)
{
    const Locator* locator = node && !name.empty() ? node->FindLocator(name.c_str()) : nullptr;
    if (!locator)
        return false;
    const Vector3 forward = locator->transform.GetColumn(1);
    slot.position = locator->transform.GetTranslation() + Vector3(0.0f, 0.0f, kStartRaise);
    slot.orientation = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), std::atan2(-forward.x, forward.y));
    return true;
}

}  // namespace

LicenseRun::LicenseRun() = default;

LicenseRun::~LicenseRun()
{
    ghost.Destroy();
    StopRecording();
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

bool LicenseRun::Start(const LicenseRunSetup& setup)
{
    mission = setup.mission;
    if (!mission || !setup.course) {
        LogError("LicenseRun: no mission or no course");
        return false;
    }
    courseId = setup.courseId;
    carId = setup.carId;
    recordPath = setup.recordPath;
    std::copy(std::begin(setup.playerName), std::end(setup.playerName), std::begin(playerName));
    auto data = std::make_unique<CarPhysicsData>();
    data->LoadDefault(setup.carId);
    auto car = std::make_unique<Car>();
    pictures = setup.pictures;
    const bool loaded = setup.pictures && car->Load(data->installed, true);
    if (!loaded && !car->CreateForSimulation(data->installed)) {
        LogError("Cannot find car data in LicenseScene.; carId=%d", setup.carId);
        return false;
    }
    RacerSetup racer;
    racer.slot = 0;
    racer.control = kRacerLocal;
    racer.startSlot = 0;
    if (car->GetParams())
        racer.params = *car->GetParams();
    racer.car = std::move(car);
    racer.makeBody = [](Entity& entity, const CarPhysicsParams& params) { AddCarBodyBox(entity, params); };
    std::vector<RacerSetup> racers;
    racers.push_back(std::move(racer));

    RaceCourse course;
    course.course = setup.course;
    course.env = setup.env;
    course.animations = setup.animations;
    course.grid.push_back(GridSlot{});   // placed at the start locator once the track stands
    if (!world.Start(course, std::move(racers)))
        return false;
    world.SetupCollisionRules(true, true);
    world.SetStepHooks(this);
    Node* node = world.GetTrack() ? world.GetTrack()->GetCourseNode() : nullptr;
    hasStartSlot = StartPose(node, mission->startPoint, startSlot);
    if (!hasStartSlot)
        LogError("Failed to find startPoint; name=%s", mission->startPoint.c_str());
    return Restart();
}

bool LicenseRun::Restart()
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
    if (ClientSimulator* sim = car->GetSimulator()) {
        CarWear wear = sim->GetWear();
        wear.lifespan = kFullLifespanKm;
        sim->SetWear(wear);
    }
    controller->SetResetTrackpoint(0);
    controller->SetControlMode(mission->countdownControl ? kControlHeld : kControlIgnored);

    countdown = std::max(mission->countdownMs, 0);
    countdownDelay = -1;
    countdownOpen = false;
    startTime = countdown;
    started = false;
    lapCount = std::max(mission->numLaps, 1);
    lap = 0;
    lapStart = 0;
    totalTime = 0;
    finishTime = 0;
    gate = 0;
    prevGate = -1;
    gatesPassed = 0;
    endReported = false;

    Node* node = world.GetTrack() ? world.GetTrack()->GetCourseNode() : nullptr;
    std::vector<std::unique_ptr<LicenseObjective>> objectives = LoadObjectives(*mission, node);
    if (mission->hasLap)
        lapCount = std::max(mission->numLaps, 1);
    judge.Begin(*mission, std::move(objectives), startTime);
    judge.onObjectiveChanged = [this]() {
        if (events)
            events->OnObjectiveText(judge.CurrentText());
    };
    ResetClientConditions(courseId);
    if (events) {
        events->OnObjectiveText(judge.CurrentText());
        events->OnConditionsChanged();
        events->OnLap(1);
    }
    StartRecording();
    return true;
}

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

void LicenseRun::UpdateCountdown(int frameMs)
{
    int used = frameMs;
    if (countdownDelay >= 0) {
        countdownDelay -= frameMs;
        if (countdownDelay > 0)
            return;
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
        if (events)
            events->OnCountdownTick(after);
    }
}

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
    if (demo && ghost.IsCreated()) {
        CarStateRecord state;
        const bool shown = demo->SampleGhost(GetSimulatedTime(), state);
        ghost.Show(shown ? &state : nullptr, frameMs);
    }
    if (judge.HasEnded() && !endReported) {
        endReported = true;
        if (CarController* controller = scripted ? scripted : GetController())
            controller->SetControlMode(kControlFinished);
        if (events)
            events->OnRunEnded();
    }
    return steps;
}

void LicenseRun::AfterUpdate(CarController&, std::uint32_t timeMs)
{
    const std::int32_t t = std::int32_t(timeMs);
    if (!started && t >= startTime && !judge.HasEnded()) {
        started = true;
        lapStart = t;
        if (CarController* controller = scripted ? scripted : GetController())
            controller->SetControlMode(kControlRacing);
        if (GetController() && scripted)
            GetController()->SetControlMode(kControlRacing);
        if (ClientSimulator* sim = GetCar() ? GetCar()->GetSimulator() : nullptr) {
            CarWear wear = sim->GetWear();
            wear.lifespan = kFullLifespanKm;
            sim->SetWear(wear);
        }
        if (events)
            events->OnRunStart();
    }
    judge.StepBegin(t);
}

void LicenseRun::AfterStep(CarController&, std::uint32_t timeMs)
{
    const std::int32_t t = std::int32_t(timeMs);
    Car* car = GetCar();
    Entity* entity = car ? car->GetEntity() : nullptr;
    PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    if (!actor)
        return;
    RecordStep(t);
    TrackRacer(t);
    if (!started || judge.HasEnded())
        return;
    LicenseStepState& state = stepState;
    state.objective.position = actor->GetPosition();
    const Vector3 forward = actor->GetOrientation().RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    state.objective.forwardSpeed = Vector3::Dot(actor->GetLinearVelocity(), forward);
    state.objective.finishTime = finishTime;
    CarController* controller = GetController();
    state.objective.controlMode = controller ? controller->GetControlMode() : 0;
    if (!state.objective.input)
        state.objective.input = [this](int axis, int button) { return input ? input(axis, button) : 0.0f; };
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
        if ((pair.entityA == entity && pair.entityB == terrain) || (pair.entityB == entity && pair.entityA == terrain))
            state.contacts.push_back(LicenseContact{true, pair.normalForce});
    }
    if (const ClientSimulator* sim = car->GetSimulator())
        for (int i = 0; i < 4; ++i)
            state.wheelSurface[i] = sim->GetWheelState(i).surface;
    judge.StepEnd(t, kRaceStepMs, state);
}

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
            events->OnConditionsChanged();
    }
    if (next == gate && passed.empty())
        return;
    for (const Trackpoint* p : passed) {
        LogInfo("Car[%d]: Passed checkpoint #%d", 0, p->index);
        ++gatesPassed;
        if (p->checkpoint != 0 || !started)
            continue;
        if (lap > 0) {
            const std::int32_t lapMs = t - lapStart;
            lapStart = t;
            totalTime += lapMs;
            if (lap >= lapCount) {
                finishTime = totalTime;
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
    if (CarController* controller = GetController())
        controller->SetResetTrackpoint(next);
    prevGate = gate;
    gate = next;
}

void LicenseRun::StartRecording()
{
    StopRecording();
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
    info.singleCar = true;
    info.carCount = 1;
    recording->WriteHeader();
    recording->WriteInfo(info);
    ReplayUser user{};
    for (int i = 0; i < kReplayNameLength - 1 && playerName[i]; ++i)
        user.name[i] = playerName[i];
    user.slot = 0;
    user.carId = carId;
    recording->WriteUser(user);
}

void LicenseRun::RecordStep(std::int32_t t)
{
    Car* car = GetCar();
    if (!recording || t < nextRecordMs || !car)
        return;
    nextRecordMs = t + kLicenseReplayIntervalMs;
    recording->WriteFrame(1u);
    CarStateRecord record;
    MakeCarStateRecord(record, *car);
    recording->WriteCarState(record);
    if (ClientSimulator* sim = car->GetSimulator())
        sim->ClearEvents();
    ++recordedFrames;
}

bool LicenseRun::StopRecording()
{
    if (!recording)
        return false;
    return ReplayFile::Close(recording);
}

bool LicenseRun::ShowDemonstration(const std::string& path)
{
    auto states = std::make_unique<TimeAttack>();
    if (!states->LoadGhost(kGhostModeMine, path.c_str())) {
        LogError("LicenseRun: no demonstration; path=%s", path.c_str());
        return false;
    }
    states->SetGhostMode(kGhostModeMine);
    Car* car = GetCar();
    const Vector3 parkedAt = car && car->GetEntity() ? car->GetEntity()->GetPosition() : Vector3{};
    if (!ghost.Create(world.GetEnv(), carId, nullptr, pictures, parkedAt))
        return false;
    demo = std::move(states);
    return true;
}
