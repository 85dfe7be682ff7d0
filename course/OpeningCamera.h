#pragma once
// The opening camera tour of a course: what the race shows of the grid before the start.
//
// A course's data holds a list of sequences under "openingCamera" (and, for a course raced on two
// sides, "openingCameraDual" for the side that drives it the other way round). A sequence is a
// list of keys, each a camera position at a frame number with something to look at, or one circle
// flown round a target:
//
//     openingCamera
//         sequence
//             fps 30
//             key ( frame 0, x -40, y 10, z 6, target grid1 )
//             key ( frame 90, x 20, y 5, z 4, target middle )
//         sequence
//             fps 30
//             circle ( center myCar, endFrame 300, offset ( x 0, y -8, z 3 ) )
//
// Course::Load reads them; the race resolves each key's target code to a point once the cars are
// on the grid and plays the keys. Main thread only.

#include "core/Vector.h"

#include <vector>

class DataNode;

// Target codes of a key.
constexpr float kOpeningTargetMyCar = 0.0f;    // the viewed player's car (circles only)
constexpr float kOpeningTargetFirst = 100.0f;  // the car in first place
constexpr float kOpeningTargetMiddle = 101.0f; // the car at place (racers / 2)
constexpr float kOpeningTargetLast = 102.0f;   // the car in last place
constexpr float kOpeningTargetNone = -1.0f;    // a circle round anything but the player's car

struct OpeningCameraKey {
    int frame = 0;           // the key's frame number (0 for a circle)
    float duration = 0.0f;   // ms until the next key; 0 for the last
    Vector3 position;        // world position; for a circle the offset from the target
    Vector3 targetPosition;  // filled by the race from the target code
    float targetCode = 0.0f; // 0 < c < 100: between grid places floor(c) and floor(c) + 1; see above
};

class OpeningCameraSequence {
public:
    // Reads one sequence node and appends it to slot; a sequence that yields no key is dropped,
    // and so is one whose fps is 0 or less (its durations would divide by zero), with a log line.
    static void Load(const DataNode& node, std::vector<OpeningCameraSequence>& slot);

    // The target code of a key's "target" text: "grid" N gives N, "first", "middle" and "last"
    // give 100, 101 and 102; anything else (the empty text too) gives previous.
    static float TargetCodeFromText(const char* text, float previous);

    std::vector<OpeningCameraKey> keys;
    bool circle = false;
};
