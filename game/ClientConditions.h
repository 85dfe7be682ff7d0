#pragma once
// Objective conditions: small tests of how the player drives (reach a speed, hold it for some
// seconds, stay on valid surfaces, touch the brake, drift, drive a distance), read once at
// start-up from "quest.clientConditions" into one global list, each under its numeric id. The
// licence scene resets the list when a run starts, evaluates it every physics step against the
// player's car and describes its mustDo and mustNot conditions; the race scene evaluates it with
// reporting (channel message 1058). A condition once satisfied stays so until the next reset.
//
//     if (!LoadClientConditions()) ...            // start-up stops (one log line says why)
//     ResetClientConditions(courseId);              // a run starts
//     ConditionRacer me = ReadConditionRacer(car, rank);
//     if (EvaluateClientConditions(nowMs, me, 1, nullptr, passedGates, false)) refresh...;
//     DescribeClientCondition(text, 256, id, true, true);
//
// Main thread only.

#include "core/Vector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Car;
class DataNode;

constexpr int kConditionWheelCount = 4;
constexpr int kConditionRankTable = 12;          // racers an out-of-range test can place
constexpr float kUseBrakeThreshold = 0.2f;       // brake control above this counts
constexpr int kOffSurfaceWheels = 3;             // wheels off the valid surfaces that count
constexpr float kFullLifespanKm = 1000.0f;       // the lifespan a licence run starts with

// What a condition reads of a racer's car in one update.
struct ConditionRacer {
    float speed = 0.0f;                          // m/s, length of the body's linear velocity
    Vector3 position;                            // m, the body's drawn position
    int wheelSurface[kConditionWheelCount] = {}; // surface type under each wheel (0 = none)
    float brake = 0.0f;                          // brake control 0..1
    float lifespanKm = kFullLifespanKm;          // km of engine life left
    int rank = 0;                                // 0-based race position
};

// The racer record of a car (speed, position, wheel surfaces, brake, lifespan).
ConditionRacer ReadConditionRacer(const Car& car, int rank);

enum ConditionType {
    kConditionKeepSpeed = 0,
    kConditionTrackpointSpeed = 1,
    kConditionOffSurface = 2,
    kConditionUseBrake = 3,
    kConditionOutOfRange = 4,
    kConditionReachSpeed = 5,
    kConditionDrift = 6,
    kConditionLifespan = 7,
    kConditionTypeCount = 8,
};

// One objective condition. Conditions own nothing; the global list owns them.
class ConditionDesc {
public:
    ConditionDesc(int id, int type) : id(id), type(type) {}
    virtual ~ConditionDesc() = default;

    // Reads the parameters from the kind's node; false after one log line.
    virtual bool Parse(const DataNode& node) = 0;
    // Re-arms before a run (courseId: the course of the run).
    virtual void Reset(int /*courseId*/) {}
    // True when the condition holds in this update. racers (may be null) are racerCount
    // pointers; passedGates the gate indexes the racer passed in this update, in order.
    virtual bool Test(std::uint32_t nowMs, const ConditionRacer& racer, int racerCount,
                      const ConditionRacer* const* racers, const std::vector<int>& passedGates) = 0;
    // The display text (positive: must be satisfied; else must not). Characters written.
    virtual int Describe(char16_t* buffer, std::size_t capacity, bool positive) const = 0;

    int id;
    int type;
    bool done = false;
};

// Builds the list from "quest.clientConditions"; false (logged) when the node is missing, an
// entry's id is below 1 (or above 255, which the report's one byte cannot carry), its kind is
// unknown or its parameters are bad. Start-up stops on false.
bool LoadClientConditions();
void ClearClientConditions();
const std::vector<std::unique_ptr<ConditionDesc>>& GetClientConditions();

// Clears every done flag and re-arms each condition for a run on courseId.
void ResetClientConditions(int courseId);
// Tests every condition not done yet; those that hold become done and, when report is set, are
// reported to the channel server (nothing is sent without a channel). True when one became done.
bool EvaluateClientConditions(std::uint32_t nowMs, const ConditionRacer& racer, int racerCount,
                              const ConditionRacer* const* racers, const std::vector<int>& passedGates,
                              bool report);
// The drift conditions against the points of a drift just ended and the run's total.
bool EvaluateDriftConditions(int currentPoints, int totalPoints, bool report);
bool IsClientConditionDone(int id);
// The text of the conditions with id into buffer; withStatus appends "str_cond_complete" (positive)
// or "str_cond_fail" to a done one. An unknown id leaves the buffer untouched.
void DescribeClientCondition(char16_t* buffer, std::size_t capacity, int id, bool positive, bool withStatus);
