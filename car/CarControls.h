#pragma once
// CarControls: the control record of one physics step, what a driver asks of the car.
//
// The local controller fills one from the driving controls every fourth step and hands it to
// the simulator (ClientSimulator::ApplyControls); the network carries the same record between
// peers through the input codec (car/CarInputCodec.h), which keeps all but the gear and the
// handbrake. The simulator reads neither `time` nor `resetTrackpoint`; the controller does.
//
//   CarControls controls;                  // everything 0, no gear asked for
//   controls.accel = 1.0f;
//   controls.steer = 0.5f * kMaxSteeringAngle;
//   simulator.ApplyControls(controls);

#include <cstdint>

constexpr std::int32_t kNoGearRequest = -1;
constexpr std::int32_t kMaxDirectGear = 7;  // "gear1" .. "gear7"; any other request keeps the gear

struct CarControls {
    std::uint32_t time = 0;        // ms of simulated time of the step the record is meant for
    float steer = 0.0f;            // rad, before the simulator's clamp to 40 degrees either way
    float accel = 0.0f;            // throttle 0..1
    float brake = 0.0f;            // 0..1
    float clutch = 0.0f;           // clutch engagement limit 0..1 (1 - the clutch pedal)
    std::uint8_t shiftUp = 0;      // a shift up was asked for
    std::uint8_t shiftDown = 0;
    std::uint8_t reset = 0;        // put the car back on the track at resetTrackpoint
    std::uint8_t horn = 0;
    std::uint8_t reverse = 0;
    std::uint8_t ebrake = 0;       // handbrake held
    std::uint8_t pad[2] = {};
    std::int32_t resetTrackpoint = -1;     // index into the active track-point route
    std::int32_t gear = kNoGearRequest;    // direct gear: -1 none, 0 reverse, 1..7
    std::uint32_t reserved = 0;
};
