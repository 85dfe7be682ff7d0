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
        effectValue = torque = pushForce = 0.0f;
        countdown = pushCountdown = 0;
    }
    // torque N m added to the engine's for ms milliseconds.
    void Fire(float newtonMetres, int ms)
    {
        torque = newtonMetres;
        countdown = ms;
    }
    // force N along the car for ms milliseconds.
    void Push(float newtons, int ms)
    {
        pushForce = newtons;
        pushCountdown = ms;
    }
    // One step of stepMs: each effect counts down while it runs and lights its flag; one that
    // has run out is cleared.
    void Step(int stepMs, std::uint8_t& boostActive, std::uint8_t& pushActive)
    {
        if (countdown >= 1) {
            countdown -= stepMs;
            boostActive = 1;
        } else {
            torque = 0.0f;
            boostActive = 0;
        }
        if (pushCountdown >= 1) {
            pushCountdown -= stepMs;
            pushActive = 1;
        } else {
            pushForce = 0.0f;
            pushActive = 0;
        }
    }

    float GetTorque() const { return torque; }         // N m
    float GetPushForce() const { return pushForce; }   // N
    // The first of the visual state's three effect values (nothing sets it while racing).
    float GetEffectValue() const { return effectValue; }

private:
    float effectValue = 0.0f;
    float torque = 0.0f;            // N m while countdown runs
    int countdown = 0;              // ms
    float pushForce = 0.0f;         // N along the car while pushCountdown runs
    int pushCountdown = 0;          // ms
};
