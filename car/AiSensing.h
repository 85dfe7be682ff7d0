#pragma once
// What the AI driver senses around its car: ray casts into the course and at the other cars,
// gathered into records that stay valid until the next ClearSensing (every 50 ms of driving),
// and the per-step summary of the cars within 10 m. AiController fills and reads them.

#include "core/Vector.h"

#include <cstdint>

constexpr float kSenseNothing = 999999.0f;  // m: the distance of a record nothing hit
constexpr float kFrontProbeBack = 0.2f;     // m the front rays start behind the body origin

// One ray's (or a group's nearest) result. `hit` marks that the probe has run since the reset.
struct SenseHit {
    std::uint8_t hit = 0;
    float distance = kSenseNothing;
    Vector3 velocity;            // of the car hit; zero for the course
    std::uint8_t byCar = 0;      // the distance comes from the car cast
    std::uint8_t sideWall = 0;   // the surface was nearly parallel to the ray

    void Reset() { *this = SenseHit{}; }
};

constexpr int kSenseGroups = 6;
constexpr int kSenseRecords = 5;

// Groups of the near block.
enum SenseGroup : int {
    kSenseFront = 0,
    kSenseBehind = 1,      // read as the room behind the car; no probe fills it
    kSenseRight = 2,
    kSenseLeft = 3,
    kSenseCarsRight = 4,   // the car ray ahead on the right (summary only)
    kSenseCarsLeft = 5,    // the car ray ahead on the left (summary only)
};
// Groups of the fan block.
enum FanGroup : int {
    kFanLineRight = 2,     // across the line to the right: the free room D_right (summary)
    kFanLineLeft = 3,
    kFanRight = 4,         // rays along the line, starting 2 .. 5 line-normals to the right
    kFanLeft = 5,
};
// The line records of the near block.
enum LineEdge : int {
    kEdgeAhead = 0,
    kEdgeBehind = 1,
    kEdgeNearRight = 2,
    kEdgeNearLeft = 3,
    kEdgeFarRight = 4,
    kEdgeFarLeft = 5,
};

struct NearSensing {
    SenseHit groups[kSenseGroups][kSenseRecords];
    SenseHit summary[kSenseGroups];        // nearest of all casts of the group
    SenseHit staticSummary[kSenseGroups];  // nearest of its course casts
    SenseHit line[kSenseGroups];           // LineEdge order
};

struct FanSensing {
    SenseHit groups[kSenseGroups][kSenseRecords];
    SenseHit summary[kSenseGroups];
};

// The cars within 10 m, reset at every Update.
struct TrafficSummary {
    std::uint8_t alongsideLeft = 0;
    std::uint8_t alongsideRight = 0;
    float leftGap = 99999.0f;
    float rightGap = 99999.0f;
    float nearestAhead = kSenseNothing;
    float timeToAhead = kSenseNothing;
};
