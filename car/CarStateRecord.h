#pragma once
// CarStateRecord: the recorded state of one car at one instant, 472 bytes with four 36-byte
// WheelStateRecords.
//
// Replays record one per car and frame (MakeCarStateRecord, car/ReplayFile.h), the race and
// replay scenes keep them for replays and ghost cars, and playback draws a car from two
// consecutive records:
//
//   CarStateRecord between;
//   CarStateRecord::Interpolate(between, frames[k], frames[k + 1], fraction);
//   between.ToVisualState(car.drawnState);
//
// The layout is the replay format's: little-endian, every offset fixed (checked below), so the
// replay field table addresses the record by offset. Reserved words are written 0 by this
// subsystem; the race scene may use them for the cars it records.

#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstddef>
#include <cstdint>

class Car;
class CarSimulator;
struct CarVisualState;

constexpr int kCarStateWheelCount = 4;
constexpr int kPreviousBodyFloatCount = 19;  // position 3, orientation 4, velocity 3, spin 3, two vectors 6
// Wheel angles are recorded in [0, kRecordedWheelAngleRange): eighty turns.
constexpr float kRecordedWheelAngleRange = 502.65485f;

// Bits of CarStateRecord::flags. The simulator's event flags (kEventReset, kEventHandbrake, ...)
// are ORed in as they are.
enum CarRecordFlag : std::uint32_t {
    kRecordLightsOn = 1u << 0,
    kRecordSkidSound = 1u << 2,        // skid sound at its full level 7
    kRecordEffectLevel = 1u << 3,      // effect level at 7
    kRecordPresentation = 1u << 4,
    kRecordTractionLight = 1u << 5,
    kRecordStabilityLight = 1u << 6,
    kRecordHorn = 1u << 12,
    kRecordAbsent = 1u << 15,          // exited: the car was not in the frame (made by the replay reader)
    kRecordRaceMark = 1u << 18,        // ghost: the car passed through the others
    kRecordBackfire = 1u << 25,
    kRecordBoost = 1u << 26,
    kRecordEffect2 = 1u << 27,
    kRecordEffectFlag = 1u << 28,
    kRecordFinish = 1u << 29,          // jump end: the jump's result record; read, never validated
};

// Bits of WheelStateRecord::flags.
enum WheelRecordFlag : std::uint32_t {
    kWheelRecordSmoke = 1u << 0,
    kWheelRecordSkid = 1u << 1,        // skid level above 0 (comes back as 7)
    kWheelRecordSkidMark = 1u << 2,
};

struct WheelStateRecord {
    std::int32_t surface;    // 0..9
    float compression;       // m
    float wheelAngle;        // rad in [0, kRecordedWheelAngleRange)
    float wheelSpeed;        // rad/s
    float slipRatio;         // -10..10
    float travelAngle;       // rad
    float contactLoad;       // N
    float currentLoad;       // N
    std::uint32_t flags;     // WheelRecordFlag
};

struct CarStateRecord {
    Vector3 position;             // m, world
    Quaternion orientation;       // w, x, y, z
    Vector3 velocity;             // m/s
    float steering;               // rad
    float throttle;               // 0..1
    float brake;                  // 0..1
    float aligningTorque;
    float feedbackExtra;
    float engineSpeed;            // rad/s
    float speed;                  // m/s, the simulator's current speed
    float forceInputValue;        // -1..1
    std::int32_t gear;            // 0 reverse
    std::uint32_t flags;          // CarRecordFlag
    Vector3 contactOffset;        // m: the last contact point in the car's frame
    float contactHeading;         // rad: atan2(x, y) of the last contact normal
    float effectValues[3];
    float effectValue;
    float previousBody[kPreviousBodyFloatCount];  // the body before the step
    WheelStateRecord wheels[kCarStateWheelCount];
    // Written 0 by the race; the replay scene rebuilds them from the states (game/ReplayRebuild.h).
    float velMag;                 // speed, miles per hour
    float velForward;             // speed along the car's forward axis, miles per hour
    float rpm;                    // engine, revolutions per minute
    float accel;                  // m/s per ms, rebuilt by the replay reader
    std::int32_t eventCode;       // the lap: the race records its lap here, the replay rebuilds it
    std::int32_t rank;            // race position, 0 first (rebuilt by the replay)
    std::int32_t raceValue;       // the current lap's time in ms (rebuilt by the replay)
    std::int32_t bestLap;         // ms, 0 for none (rebuilt by the replay)
    Vector3 toyPosition;          // the hanging toy's pose (rebuilt by the replay)
    Quaternion toyOrientation;
    std::uint32_t trackPoint;     // the gate reached (rebuilt by the replay)
    float tyreWear[4];            // 0..1 into the stage
    float fuel;                   // 0..1
    float durability;             // percent
    float lifespan;               // km left
    std::int32_t tyreStage[4];    // 0 new .. 3 bad
    // The jump result of a jump-end record (kRecordFinish).
    float finishTime;             // the jump's distance, m
    std::uint8_t finishA;         // the jump ended in a collision
    std::uint8_t finishB;         // the jump's time ran out
    std::uint8_t reserved446[2];
    float brakeHeat[4];           // 0..1
    float driftPoints;
    float bankedDriftPoints;

    // All 472 bytes 0 (the orientation too).
    void Clear();
    // The fields a visual state holds: pose and velocity, controls, gear, the flag bits of the
    // effect block, the last contact as an offset in the car's frame and a heading, effect
    // values, wear, brake heat, and per wheel surface, compression, recorded angle, speed and
    // flags. The other fields keep their values.
    void SetFromVisualState(const CarVisualState& state);
    // The visual state where the record holds the data: pose and velocity, controls, gear,
    // effect booleans from the flag bits (skid sound and effect level 7 or 0, eventFlags the
    // whole word), last contact from offset and heading, wheels with skid levels 7 or 0; the
    // angular velocity 0. Every other field of state keeps its value.
    void ToVisualState(CarVisualState& state) const;

    // out between a (t = 0) and b (t = 1): vectors and most numbers linearly, orientations along
    // the shorter arc, the contact heading along the shorter way, wheel angles forwards or
    // backwards across the recording range's wrap, discrete values from the nearer record.
    // The finish values of out are left as they were. out may be a or b.
    static void Interpolate(CarStateRecord& out, const CarStateRecord& a, const CarStateRecord& b, float t);
};

static_assert(sizeof(WheelStateRecord) == 36);
static_assert(sizeof(CarStateRecord) == 472);
static_assert(offsetof(CarStateRecord, orientation) == 12);
static_assert(offsetof(CarStateRecord, velocity) == 28);
static_assert(offsetof(CarStateRecord, steering) == 40);
static_assert(offsetof(CarStateRecord, engineSpeed) == 60);
static_assert(offsetof(CarStateRecord, forceInputValue) == 68);
static_assert(offsetof(CarStateRecord, gear) == 72);
static_assert(offsetof(CarStateRecord, flags) == 76);
static_assert(offsetof(CarStateRecord, contactOffset) == 80);
static_assert(offsetof(CarStateRecord, contactHeading) == 92);
static_assert(offsetof(CarStateRecord, effectValues) == 96);
static_assert(offsetof(CarStateRecord, effectValue) == 108);
static_assert(offsetof(CarStateRecord, previousBody) == 112);
static_assert(offsetof(CarStateRecord, wheels) == 188);
static_assert(offsetof(CarStateRecord, velMag) == 332);
static_assert(offsetof(CarStateRecord, velForward) == 336);
static_assert(offsetof(CarStateRecord, rpm) == 340);
static_assert(offsetof(CarStateRecord, accel) == 344);
static_assert(offsetof(CarStateRecord, eventCode) == 348);
static_assert(offsetof(CarStateRecord, rank) == 352);
static_assert(offsetof(CarStateRecord, raceValue) == 356);
static_assert(offsetof(CarStateRecord, bestLap) == 360);
static_assert(offsetof(CarStateRecord, toyPosition) == 364);
static_assert(offsetof(CarStateRecord, toyOrientation) == 376);
static_assert(offsetof(CarStateRecord, trackPoint) == 392);
static_assert(offsetof(CarStateRecord, tyreWear) == 396);
static_assert(offsetof(CarStateRecord, fuel) == 412);
static_assert(offsetof(CarStateRecord, durability) == 416);
static_assert(offsetof(CarStateRecord, lifespan) == 420);
static_assert(offsetof(CarStateRecord, tyreStage) == 424);
static_assert(offsetof(CarStateRecord, finishTime) == 440);
static_assert(offsetof(CarStateRecord, finishA) == 444);
static_assert(offsetof(CarStateRecord, finishB) == 445);
static_assert(offsetof(CarStateRecord, brakeHeat) == 448);
static_assert(offsetof(CarStateRecord, driftPoints) == 464);
static_assert(offsetof(CarStateRecord, bankedDriftPoints) == 468);

// The record of a car as the race records it every frame: all zero for a car without a simulator;
// else FillCarStateRecord of its simulator, with the points of its drift under way and of its
// finished drifts.
void MakeCarStateRecord(CarStateRecord& record, const Car& car);
// The record of a simulator's state: cleared, then the visual state the simulator gives, its
// current speed, its longitudinal acceleration in g as the force value, the saved body, and per
// wheel the slip ratio, loads and travel angle.
void FillCarStateRecord(CarStateRecord& record, const CarSimulator& simulator);

// The recorded form of a wheel angle: brought into [0, kRecordedWheelAngleRange).
float RecordWheelAngle(float radians);
