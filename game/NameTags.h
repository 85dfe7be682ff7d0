#pragma once
// Name tags over the other cars of a race: when each tag shows and which tags find room.
//
// A tag shows for kNameTagShowMs once its car comes into view, then hides until the car has left
// the view; where tags overlap on the screen, the nearer car's keeps its place. The race scene
// projects the cars, asks PlaceNameTags which tags fit, steps every tag with StepNameTag and draws
// those that show.
//
//     std::vector<NameTagCandidate> seen = ...;   // the cars in view, with their screen boxes
//     PlaceNameTags(seen);
//     for (each slot) StepNameTag(tags[slot], placedThisFrame(slot), nowMs);

#include "core/MathGeometry.h"

#include <cstdint>
#include <vector>

enum NameTagState : int {
    kNameTagHidden = 0,
    kNameTagShowing = 1,
    kNameTagExpired = 2,
};

constexpr std::uint32_t kNameTagShowMs = 3000;

struct NameTag {
    int state = kNameTagHidden;
    std::uint32_t shownAt = 0;   // the millisecond clock when it began to show
};

// One frame of a tag: placeable (in view and given room) at clock now. Hidden and placeable
// shows; showing stays while placeable for at most kNameTagShowMs, then expires; whatever is not
// placeable hides.
void StepNameTag(NameTag& tag, bool placeable, std::uint32_t now);

struct NameTagCandidate {
    int slot = -1;
    float distance = 0.0f;   // from the camera
    Rect box;                // on the screen, min below max on both axes
    bool placed = false;     // PlaceNameTags' answer
};

// Places the candidates nearest first; one whose box overlaps an already placed box is not
// placed. The list is left sorted by distance.
void PlaceNameTags(std::vector<NameTagCandidate>& candidates);
