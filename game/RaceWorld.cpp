#include "game/RaceWorld.h"

#include "car/AiController.h"
#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "car/LocalController.h"
#include "core/Log.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>

// Forwards the step's calls to the scene's hooks and tells the recorder once every controller
// has stepped.
class RaceWorld::StepHooks : public RaceStepHooks {
public:
    explicit StepHooks(RaceWorld& owner) : race(owner) {}

    void AfterUpdate(CarController& controller, std::uint32_t timeMs) override
    {
        if (race.sceneHooks)
            race.sceneHooks->AfterUpdate(controller, timeMs);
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
        if (race.recorder && &controller == race.order.back())
            race.recorder->OnRaceStep(race, timeMs);
    }

private:
    RaceWorld& race;
};

RaceWorld::RaceWorld() : hooks(std::make_unique<StepHooks>(*this)) {}

RaceWorld::~RaceWorld() { Stop(); }

void RaceWorld::Stop()
{
    order.clear();
    controllers.clear();
    cars.clear();
    delete track;
    track = nullptr;
    mainLine.clear();
    if (env)
        SceneEnv::Destroy(env);
    env = nullptr;
    carryMs = 0;
}

bool RaceWorld::Start(const RaceCourse& course, std::vector<RacerSetup> racers)
{
    Stop();
    env = SceneEnv::Create(0.0f);
    if (!env) {
        LogError("RaceWorld: no physics world");
        return false;
    }
    env->SetPhysicsStep(kRaceStepMs);
    bool ok = true;
    if (course.course) {
        track = course.course->CreateTrack(env, course.reverse, course.fog, course.animations);
        ok = track != nullptr;
    } else {
        ok = course.buildTrack && course.buildTrack(*env);
    }
    if (!ok) {
        LogError("RaceWorld: the track could not be made; course=%s", course.course ? course.course->GetName() : "(built)");
        Stop();
        return false;
    }
    if (course.mainLine)
        mainLine = course.mainLine(*env);
    for (std::size_t i = 0; i < racers.size(); ++i) {
        if (!PlaceRacer(course, racers[i], int(i))) {
            Stop();
            return false;
        }
    }
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        if (racers[i].control == kRacerAi) {
            auto* ai = static_cast<AiController*>(controllers[i].get());
            for (const std::unique_ptr<Car>& car : cars)
                ai->OtherCars().push_back(car.get());
        }
        controllers[i]->SetControlMode(kControlRacing);
    }
    return true;
}

bool RaceWorld::PlaceRacer(const RaceCourse& course, RacerSetup& racer, int index)
{
    if (racer.startSlot < 0 || racer.startSlot >= int(course.grid.size())) {
        LogError("RaceWorld: no such start slot; racer=%d slot=%d slots=%zu", index + 1, racer.startSlot, course.grid.size());
        return false;
    }
    if (racer.control == kRacerRemote && !racer.controller) {
        LogError("RaceWorld: a remote racer came without its controller; racer=%d", index + 1);
        return false;
    }
    auto car = std::make_unique<Car>();
    car->SetParams(racer.params);
    Entity* entity = env->CreateEntity(kEntityDynamic);
    if (!entity) {
        LogError("RaceWorld: no entity for a car; racer=%d", index + 1);
        return false;
    }
    if (racer.makeBody)
        racer.makeBody(*entity, racer.params);
    car->AttachToEntity(entity);
    const GridSlot& slot = course.grid[std::size_t(racer.startSlot)];
    car->PlaceAt(env, kPlaceExact, slot.position, slot.orientation, Vector3{}, Vector3{});
    if (!car->GetSimulator()) {
        LogError("RaceWorld: a car could not be placed; racer=%d", index + 1);
        return false;
    }
    car->GetSimulator()->rules.ruleTorqueFactor = racer.torqueFactor;

    std::unique_ptr<CarController> controller;
    if (racer.control == kRacerLocal)
        controller = std::make_unique<LocalController>();
    else if (racer.control == kRacerRemote)
        controller = std::move(racer.controller);
    else
        controller = std::make_unique<AiController>();
    controller->SetCar(car.get());
    if (racer.control == kRacerAi) {
        auto* ai = static_cast<AiController*>(controller.get());
        ai->SetWorld(env);
        ai->SetMainLine(mainLine);
    }
    cars.push_back(std::move(car));
    order.push_back(controller.get());
    controllers.push_back(std::move(controller));
    return true;
}

void RaceWorld::AddDriver(CarController* controller)
{
    if (env && controller)
        order.push_back(controller);
}

int RaceWorld::Advance(int frameMs)
{
    if (!env || order.empty())
        return 0;
    const int owed = std::min(carryMs + std::max(frameMs, 0), kMaxFrameMs + kMaxRaceCarryMs);
    const int frame = std::min(owed, kMaxFrameMs);
    const int clockBefore = env->GetClock();
    const int steps = RunRaceFrame(*env, order.data(), int(order.size()), frame, hooks.get());
    // A controller that refused the frame (a peer's input not in yet) leaves all of it owed.
    const int used = env->GetClock() - clockBefore;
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
