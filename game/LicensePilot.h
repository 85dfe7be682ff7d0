#pragma once
// LicensePilot: a scripted driver for the licence tests, as the player's input devices would be:
// it steers toward the course's next gates, holds a cruising speed and, once past a chosen gate,
// brakes the car to a stop. It stands in for the player's driving controls (car/DriverInput.h),
// so the player's own controller drives the car from it; the licence demonstration and the
// tests drive with it.
//
//   LicensePilot pilot;
//   pilot.Follow(car, &track->GetTrackpoints(false), 1);
//   pilot.StopAfterGate(2);                  // brake once past gate index 2
//   SetDriverInput(&pilot);  ... SetDriverInput(nullptr);
//
// Main thread only.

#include "car/DriverInput.h"
#include "core/Vector.h"

class Car;
class TrackpointSet;

constexpr float kPilotCruiseSpeed = 16.0f;    // m/s
constexpr float kPilotGateReach = 12.0f;      // m: a gate this near counts as reached
constexpr float kPilotBraking = 4.0f;         // m/s^2 the pilot plans a stop at a point with

class LicensePilot final : public DriverInput {
public:
    // The car to drive and the gates to follow from gate index first.
    void Follow(const Car* car, const TrackpointSet* gates, int first);
    // Past this gate index the pilot brakes to a stop; -1: never.
    void StopAfterGate(int gate) { stopGate = gate; }
    // The pilot brakes so as to stand at point (a stopping box), then holds the brake.
    void StopAt(const Vector3& point)
    {
        stopPoint = point;
        stopAtPoint = true;
    }
    void SetCruiseSpeed(float metresPerSecond) { cruise = metresPerSecond; }
    // While waiting the pilot holds the car on the handbrake, as a player does while the test's
    // message is read: the objective after it (hold the accelerator down) then starts from a
    // standstill.
    void SetWaiting(bool on) { waiting = on; }
    // Its axes as the objectives read them: 0 steer, 1 accel, 2 brake.
    float Axis(int axis) const;
    int GetTargetGate() const { return target; }

    void UpdateAxes(float seconds, float extra) override;
    void ResetAxes() override { steer = accel = brake = 0.0f; }
    void ReadDriverControls(CarControls& controls) override;
    bool IsActionDown(int) override { return false; }
    bool ConsumeActionPress(int) override { return false; }
    void SetSteeringForce(float) override {}
    void SetSteeringSpring(float) override {}
    void SetRoadVibration(float, float) override {}
    void SetEngineVibration(float, float) override {}

private:
    const Car* car = nullptr;
    const TrackpointSet* gates = nullptr;
    int target = 0;
    int stopGate = -1;
    bool stopping = false;
    bool waiting = false;
    bool handbrake = false;
    bool stopAtPoint = false;
    Vector3 stopPoint;
    float cruise = kPilotCruiseSpeed;
    float steer = 0.0f;   // rad
    float accel = 0.0f;
    float brake = 0.0f;
};
