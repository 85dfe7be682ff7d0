#pragma once
// Physical units and the conversions between them, one definition each for the whole game.
//
// Gravity has three values in the game's results, each kept where results depend on it: the
// standard gravity the physics world pulls with and the car's weight is computed from; the
// rounded 9.8 the car model's estimates, its g readings, the steering aid and the AI's speed
// limits are tuned with; and 9.81, which the wheels' particles fall with.
//
//   float rpm = engineSpeed * kRadPerSecToRpm;
//   float angle = degrees * kDegreesToRadians;

constexpr float kStandardGravity = 9.80665f;   // m/s^2, standard gravity (the physics world's)
constexpr float kRoundedGravity = 9.8f;        // m/s^2, the car model's and the AI's tuning g
constexpr float kParticleGravity = 9.81f;      // m/s^2 the wheels' particles fall with

constexpr float kDegreesToRadians = 0.017453292f;   // rad per degree
constexpr float kRadiansToDegrees = 57.29578f;      // degrees per rad

constexpr float kRpmToRadPerSec = 6.28318530717958647692f / 60.0f;   // rad/s per rpm
constexpr float kRadPerSecToRpm = 60.0f / 6.28318530717958647692f;   // rpm per rad/s

constexpr float kMsToKmh = 3.6f;                    // km/h per m/s
