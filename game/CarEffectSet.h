#pragma once
// CarEffectSet: the particle effects of a scene's cars (the race's, the replay's): one
// EffectSystem drawn through an entity of the scene's world, and the fourteen effects the cars
// take their emitters from, in the order Car's effect entries name them: the nine ground
// surfaces ("effect.road" .. "effect.sand"), the wall sparks, the boost flame and the three
// backfire flames. An effect the data lacks is logged once and left empty: its emitters play
// nothing.
//
//   CarEffectSet effects;
//   effects.Create(env);              // the system and its entity in env
//   effects.AddCar(car);              // the car's spark and exhaust emitters
//   ... each frame: effects.Update(frameMs);
//   effects.RemoveCar(car);           // before the car goes
//
// Every car added must be removed before the set goes (the destructor removes those still
// added). Main thread only.

#include <vector>

class Car;
struct EffectDef;
class EffectSystem;
class Entity;
class SceneEnv;

class CarEffectSet {
public:
    static constexpr int kEffectCount = 14;
    // The data nodes of the effects, in list order.
    static const char* const kEffectPaths[kEffectCount];

    CarEffectSet() = default;
    ~CarEffectSet();
    CarEffectSet(const CarEffectSet&) = delete;
    CarEffectSet& operator=(const CarEffectSet&) = delete;

    // The system, its fourteen effects and the entity that draws it in env. False (logged) when
    // the system cannot be made; a missing effect is not a failure.
    bool Create(SceneEnv* env);
    void Destroy();
    bool IsCreated() const { return system != nullptr; }

    // The car's emitters come from this set's system; nothing without a system or a car.
    void AddCar(Car* car);
    void RemoveCar(Car* car);
    void Update(int ms);
    // Every live particle goes (a replay jumping in time).
    void ClearParticles();

    EffectSystem* GetSystem() const { return system; }
    const EffectDef* GetEffect(int index) const { return index >= 0 && index < kEffectCount ? effects[index] : nullptr; }
    int GetCarCount() const { return int(cars.size()); }

private:
    SceneEnv* env = nullptr;
    EffectSystem* system = nullptr;   // owned
    Entity* entity = nullptr;         // of env, carries the system's node
    const EffectDef* effects[kEffectCount] = {};
    std::vector<Car*> cars;
};
