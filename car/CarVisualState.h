#pragma once
// CarVisualState: the state of one car at one instant as the presentation draws it.
//
// The simulator fills it after every step (CarSimulator::GetVisualState) and can be set from it
// (ApplyVisualState); the car keeps three (previous, latest, drawn) and draws its body, wheels,
// lights, smoke and skid marks from the drawn one, interpolated between the other two. Replays
// keep the recorded form, CarStateRecord (car/CarStateRecord.h), and turn it back into this one. The presentation block is the simulator's own
// (CarPresentation), exchanged whole.

#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstdint>

// The values the simulator computes for the presentation only.
struct CarPresentation {
    std::uint8_t smokeFlags[4];
    std::int32_t skidLevels[4];     // 0..7
    std::uint8_t skidMarkFlags[4];  // bit 0 longitudinal mark, bit 1 lateral mark
    std::uint8_t lightsOn;
    std::int32_t skidSoundLevel;    // 0..7
    std::int32_t effectLevel;
    std::uint8_t presentationFlag;
    std::uint8_t tractionLight;     // traction control acted in the last step
    std::uint8_t stabilityLight;    // stability control acted in the last step
    std::uint8_t hornOn;
    std::uint8_t boostActive;
    std::uint8_t effect2Active;
    std::uint8_t backfire;
    std::uint32_t eventFlags;       // kEventReset, kEventHandbrake, ... of the step
    Vector3 lastContactPoint;       // world
    Vector3 lastContactNormal;
    float effectValue;
    std::int32_t eventCode;         // 1 a collision, 2 a hard one, in the last step
    std::uint8_t effectFlag;        // the forced induction's blow-off
};

// Bits of CarPresentation::eventFlags.
enum CarEventFlag : std::uint32_t {
    kEventReset = 1u << 7,
    kEventHandbrake = 1u << 24,
};

// The force-feedback values of a step.
struct CarFeedback {
    float aligningTorque;
    float feedbackExtra;
    float bumpMagnitude;     // m
    float bumpPeriod;        // ms
    float frictionFeedback;
};

struct CarVisualState {
    std::int32_t stateCounter;
    Vector3 position;
    Quaternion orientation;
    Vector3 velocity;         // m/s
    Vector3 angularVelocity;  // rad/s
    float compression[4];     // m
    float wheelAngle[4];      // rad
    float wheelSpeed[4];      // rad/s
    std::int32_t surface[4];
    Vector3 contactPoint[4];
    Vector3 contactNormal[4];
    float brakeHeat[4];       // 0..1
    float throttle;
    float brake;
    float engineSpeed;        // rad/s
    float steering;           // rad
    CarFeedback feedback;
    std::int32_t gear;        // 0 reverse
    CarPresentation effects;
    float accel;              // m/s per ms, from the controller's speed filter
    float tilt;               // the head-tilt value: accel's pull in g, scaled (see SetPull)
    Vector3 lastContactPoint;
    Vector3 lastContactNormal;
    float effectValues[3];
    float tyreWear[4];        // 0..1 into the stage
    float fuel;               // 0..1
    float durability;         // percent
    float lifespan;           // km left
    std::int32_t tyreStage[4];  // 0 new .. 3 bad

    // accel and, from it, tilt. A hard launch of 0.8 g gives a tilt of 0.32, which the default
    // head-tilt factor turns into about 2.3 degrees: the view nods without hiding the road.
    void SetPull(float metresPerSecondPerMs);
    static constexpr float kTiltPerG = 0.4f;

    // Every field 0 but orientation (identity), gear 1, fuel 1 and lastContactNormal (0, 0, 1).
    void Reset();

    // out between a (t = 0) and b (t = 1): positions, velocities, wheels, controls, wear and
    // the last contact linearly (the normal not renormalised), the orientation along the shorter
    // arc, the state counter truncated; gear, surfaces and the effect block from the nearer
    // state (b from t = 0.5 on); brake heat and tyre stages from b. The bump and friction
    // feedback values of out are left as they were. out may be a or b.
    static void Interpolate(CarVisualState& out, const CarVisualState& a, const CarVisualState& b, float t);
};
