#pragma once
// CarSnapshot: the 200-byte state of one car that the network carries between racing peers.
//
// The simulator writes it (GetSnapshot) and a remote copy of the car reads it (SetSnapshot);
// pose and velocities are the caller's to apply to the actor. The layout is the wire format:
// little-endian, every offset fixed (checked below).

#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstddef>
#include <cstdint>

struct SnapshotWheel {
    float compression;     // m
    float wheelSpeed;      // rad/s
    std::int32_t surface;  // 0..9
};

struct CarSnapshot {
    std::uint32_t stamp;           // the sender's time stamp; the simulator leaves it alone
    Vector3 position;              // m, world
    Quaternion orientation;        // w, x, y, z
    Vector3 linearVelocity;        // m/s
    Vector3 angularVelocity;       // rad/s
    SnapshotWheel wheels[4];
    float engineSpeed;             // rad/s
    float steering;                // rad
    std::int32_t gear;             // 0 reverse
    float throttle;                // 0..1
    float brake;                   // 0..1
    std::uint8_t lightsOn;
    std::uint8_t resetFlag;        // the reset bit of the event flags
    std::uint8_t hornLatch;        // the sender's; the simulator leaves it alone
    std::uint8_t backfire;
    std::uint8_t boostActive;
    std::uint8_t effect2Active;
    std::uint8_t unused[2];
    float effectValue;
    std::uint8_t skidding[4];      // 1 where the skid level is 7
    std::uint8_t smokeFlags[4];
    std::int32_t wearStage[4];     // 0 new .. 3 bad
    float wearProgress[4];         // 0..1
    float fuel;                    // 0..1
    float durability;              // percent
    float brakeHeat[4];            // 0..1
};

static_assert(sizeof(CarSnapshot) == 200, "the snapshot is 200 bytes on the wire");
static_assert(offsetof(CarSnapshot, position) == 4);
static_assert(offsetof(CarSnapshot, orientation) == 16);
static_assert(offsetof(CarSnapshot, linearVelocity) == 32);
static_assert(offsetof(CarSnapshot, angularVelocity) == 44);
static_assert(offsetof(CarSnapshot, wheels) == 56);
static_assert(offsetof(CarSnapshot, engineSpeed) == 104);
static_assert(offsetof(CarSnapshot, gear) == 112);
static_assert(offsetof(CarSnapshot, lightsOn) == 124);
static_assert(offsetof(CarSnapshot, backfire) == 127);
static_assert(offsetof(CarSnapshot, effectValue) == 132);
static_assert(offsetof(CarSnapshot, skidding) == 136);
static_assert(offsetof(CarSnapshot, wearStage) == 144);
static_assert(offsetof(CarSnapshot, wearProgress) == 160);
static_assert(offsetof(CarSnapshot, fuel) == 176);
static_assert(offsetof(CarSnapshot, durability) == 180);
static_assert(offsetof(CarSnapshot, brakeHeat) == 184);
