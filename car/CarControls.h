#pragma once
// CarControls: the driver's controls for one 5 ms step of the simulation, as the local controller
// fills it from the racing input and the network carries it between peers (car/CarInput.h).
//
// Fields: time, steering and the three pedals, six switch bytes and two pad bytes, the reset
// track point, a direct gear request and a reserved word. The simulator reads the controls and
// the switches it drives by; time, resetTrackpoint, horn and reverse are the controller's.

#include <cstdint>

struct CarControls {
    std::uint32_t time = 0;           // ms of simulated time the record is meant for
    float steer = 0.0f;               // radians, before clamping
    float accel = 0.0f;               // 0..1
    float brake = 0.0f;               // 0..1
    float clutch = 1.0f;              // engagement limit 0..1 (1 - the clutch pedal)
    std::uint8_t shiftUp = 0;
    std::uint8_t shiftDown = 0;
    std::uint8_t reset = 0;
    std::uint8_t horn = 0;
    std::uint8_t reverse = 0;
    std::uint8_t ebrake = 0;          // handbrake held
    std::uint8_t pad[2] = {};
    std::int32_t resetTrackpoint = 0;
    std::int32_t gear = -1;           // direct request: -1 none, 0 reverse, 1..7
    std::uint32_t reserved = 0;
};
