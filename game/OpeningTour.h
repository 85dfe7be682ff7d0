#pragma once
// OpeningTour: the camera tour over the grid before a race starts (the course's opening camera
// sequences, course/OpeningCamera.h), as the race and replay scenes play it.
//
//     OpeningTour tour;
//     tour.Place(course->GetOpeningCameras(side), targets, gridBox);
//     ... each frame before the start: CameraView view; if (tour.Play(nowMs, view)) ApplyCameraView(camera, view);
//
// Keys last their duration: a plain key moves the camera and the point looked at linearly to the
// next key of its sequence, a circle key turns the camera's offset from its target once about z.
// After a key comes the next, then the next sequence, wrapping to the first; a key of no length
// is passed over, and so is the rest of a key whose camera leaves the grid box. Main thread only.

#include "core/MathGeometry.h"
#include "core/Vector.h"
#include "course/OpeningCamera.h"
#include "render/RaceCamera.h"

#include <cstdint>
#include <vector>

class Node;

// What the target codes of the keys point at.
struct OpeningTargets {
    Node* courseNode = nullptr;     // holds the grid locators (not owned)
    bool secondSide = false;        // "RGrid%02u" in place of "Grid%02u"
    Vector3 viewedCar;              // the viewed car's look-at point
    std::vector<Vector3> byRank;    // the look-at point of the car at each rank; empty: no racer
};

// The point of a target code: 0 (and any negative code) the viewed car; 0 < c < 100 the point at
// fraction c - floor(c) between the grid locators floor(c) and floor(c) + 1, each raised by 0.1
// along its up axis (a missing locator counts as the origin); 100 the car ranked first, 101 the
// car at rank count / 2, any other the car ranked last; the origin when no car holds that rank.
Vector3 ResolveOpeningTarget(float code, const OpeningTargets& targets);

class OpeningTour {
public:
    // Copies the sequences with their targets resolved; grid is the box the camera must stay in.
    // The tour starts again at its first key on the next Play.
    void Place(const std::vector<OpeningCameraSequence>& sequences, const OpeningTargets& targets,
               const BoundingBox& grid);
    // The view at millisecond clock now; false when there is no sequence to play.
    bool Play(std::uint32_t now, CameraView& view);

    bool IsPlaced() const { return !sequences.empty(); }
    int GetSequence() const { return sequence; }
    int GetKey() const { return key; }
    const std::vector<OpeningCameraSequence>& GetSequences() const { return sequences; }

private:
    // Moves on to the next key, wrapping through the sequences.
    void Advance();
    bool CurrentKeyHasLength() const;

    std::vector<OpeningCameraSequence> sequences;
    BoundingBox grid;
    int sequence = 0;
    int key = 0;
    std::uint32_t keyStart = 0;
    bool started = false;
    bool wasInside = false;   // the camera was in the grid box last frame
};
