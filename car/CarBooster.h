#pragma once
// CarBooster: the race's boost and push effects on one car. The race fires the booster (a torque
// added to the engine's for some milliseconds) or a push (a force along the car); the simulator
// steps it once per physics step, counting the time down and raising the presentation's flags
// while each runs.
//
//     booster.Fire(300.0f, 2000);                               // N m for 2 s
//     booster.Step(stepMs, presentation.boostActive, presentation.effect2Active);
//     torque += booster.GetTorque();

#include <cstdint>

class CarBooster {
public:
    // Nothing fires, nothing pushes.
    void Reset()
    {
        effectValue = 0.0f;
        boost = push = TimedEffect{};
    }
    // torque N m added to the engine's for ms milliseconds.
    void Fire(float newtonMetres, int ms) { boost.Start(newtonMetres, ms); }
    // force N along the car for ms milliseconds.
    void Push(float newtons, int ms) { push.Start(newtons, ms); }
    // One step of stepMs for both effects.
    void Step(int stepMs, std::uint8_t& boostActive, std::uint8_t& pushActive)
    {
        boost.Step(stepMs, boostActive);
        push.Step(stepMs, pushActive);
    }

    float GetTorque() const { return boost.value; }      // N m
    float GetPushForce() const { return push.value; }    // N
    // The first of the visual state's three effect values (nothing sets it while racing).
    float GetEffectValue() const { return effectValue; }

private:
    // A value that holds while its countdown runs.
    struct TimedEffect {
        float value = 0.0f;
        int countdown = 0;  // ms

        void Start(float newValue, int ms)
        {
            value = newValue;
            countdown = ms;
        }
        // Counts down while it runs and lights its flag; one that has run out is cleared. The
        // last step of a countdown still counts as running, so the effect acts for whole steps.
        void Step(int stepMs, std::uint8_t& active)
        {
            if (countdown >= 1) {
                countdown -= stepMs;
                active = 1;
            } else {
                value = 0.0f;
                active = 0;
            }
        }
    };

    float effectValue = 0.0f;
    TimedEffect boost;              // N m
    TimedEffect push;               // N along the car
};
