#pragma once
// AiCourse: what the AI driver needs of the course it races on: the pit box of each car with the
// orientation of its marker, the course's lap list and whether the course section runs in jump
// mode. The race scene fills one from its course (the pit locators, the track data) and hands it
// to every AI controller (AiController::SetCourse); the record must outlive them. The test oval
// builds its own (OvalCourse in tools/carsupport/AiOval.h).
//
//   AiCourse course;
//   course.pitBoxes.push_back({boxPosition, markerOrientation});   // car number 1, 2, ...
//   course.laps.push_back(lapLength);
//   ai.SetCourse(&course);
//   ai.LoadReferenceLine(folder, env, course.IsJumpMode());

#include "core/Quaternion.h"
#include "core/Vector.h"

#include <vector>

struct PitBox {
    Vector3 position;                         // m, world: where the car stops
    Quaternion marker = Quaternion::Identity();  // the box marker's orientation; (0, 1, 0) turned by
                                              // it points the way a car drives into the box
};

struct AiCourse {
    std::vector<PitBox> pitBoxes;             // by car number - 1
    // The lap list: lap lengths in metres, the first one the lap the fuel estimate counts in.
    std::vector<float> laps;
    bool jumpMode = false;

    // The pit box of car number n (from 1); null for a car without a box.
    const PitBox* GetPitBox(int carNumber) const
    {
        return carNumber >= 1 && carNumber <= int(pitBoxes.size()) ? &pitBoxes[std::size_t(carNumber - 1)] : nullptr;
    }
    // The first value of the lap list; 0 when the list is empty.
    float GetFirstLap() const { return laps.empty() ? 0.0f : laps.front(); }
    bool IsJumpMode() const { return jumpMode; }
};
