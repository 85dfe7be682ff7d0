/*
 * Owns one effect system for a group of cars and shares its loaded effects with them. Create makes
 * the system, loads the effects by path and attaches the system's node to an entity of the world;
 * AddCar then gives each car the system and the effect table. Destroy undoes this in reverse: cars
 * first, then the entity, then the system.
 */
#include "game/CarEffectSet.h"

#include "car/Car.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "render/EffectDesc.h"
#include "render/EffectNode.h"
#include "render/EffectSystem.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>

const char* const CarEffectSet::kEffectPaths[kEffectCount] = {
    "effect.road",      "effect.grass",     "effect.gravel",   "effect.concrete", "effect.water",
    "effect.ice",       "effect.snow",      "effect.mud",      "effect.sand",     "effect.wallSparks",
    "effect.nitro",     "effect.backfire",  "effect.backfire2", "effect.backfire3",
};

// Each car receives the bare effects array, so it must be long enough for every entry a car may
// look up.
static_assert(CarEffectSet::kEffectCount >= kCarEffectCount, "the cars' effect entries must be in the set");

CarEffectSet::~CarEffectSet()
{
    Destroy();
}

bool CarEffectSet::Create(SceneEnv* world)
{
    Destroy();
    system = EffectSystem::Create();
    if (!system) {
        LogError("CarEffectSet: no effect system");
        return false;
    }
    env = world;
    const DataNode* root = GetDataRoot();
    for (int i = 0; i < kEffectCount; ++i) {
        const DataNode* node = root ? root->Find(kEffectPaths[i]) : nullptr;
        EffectDesc desc;
        if (!node || !desc.Load(*node)) {
            LogError("CarEffectSet: the effect is missing or does not load; path=%s", kEffectPaths[i]);
            // The slot stays null instead of being closed up, so later effects keep the index that
            // the cars use.
            continue;
        }
        effects[i] = system->AddEffect(desc);
    }
    if (env) {
        entity = env->CreateEntity(kEntityGroupZero);
        if (entity)
            entity->SetNode(system->GetNode());
    }
    return true;
}

void CarEffectSet::Destroy()
{
    // Each RemoveCar shortens the list by one, so the loop ends. It must run while the system
    // still exists, because the cars release their emitters to it.
    while (!cars.empty())
        RemoveCar(cars.back());
    if (entity && env)
        env->RemoveEntity(entity);
    entity = nullptr;
    env = nullptr;
    std::fill(std::begin(effects), std::end(effects), nullptr);
    EffectSystem::Destroy(system);
}

void CarEffectSet::AddCar(Car* car)
{
    // A car already in the list is ignored, so one RemoveCar is enough to take it out.
    if (!system || !car || std::find(cars.begin(), cars.end(), car) != cars.end())
        return;
    car->SetEffectSystem(system, effects);
    cars.push_back(car);
}

void CarEffectSet::RemoveCar(Car* car)
{
    const auto it = std::find(cars.begin(), cars.end(), car);
    if (it == cars.end())
        return;
    car->ReleaseEffectEmitters(system);
    cars.erase(it);
}

void CarEffectSet::Update(int ms)
{
    if (system)
        system->Update(ms);
}

void CarEffectSet::ClearParticles()
{
    if (system)
        system->ClearParticles();
}
