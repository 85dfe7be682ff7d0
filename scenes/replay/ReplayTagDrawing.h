#pragma once
// The replay's name tags on the screen: for each shown tag of the last pass (game/NameTags.h), a
// small triangle pointing down at the car and above it the driver's name on its plate, in the
// virtual screen's coordinates through the main camera's projection, each at its car's depth and
// tested against the world's: a car behind scenery has its tag hidden too. Each label is rendered once
// into a texture of its own (game/NameTag.h: the plate in the user's colour, the name in white
// with a dark outline) and drawn scaled to the tag's shape; a user whose label could not be
// rendered gets a plain plate with the name written over it. The replay scene draws them under
// its windows each frame; what they need is passed in plain, so the drawing runs without a loaded
// replay too.
//
//   ReplayTagView view;  view.entries = &player.GetNameTagEntries(); ...
//   DrawReplayNameTags(view, camera->GetProjection(), GetVirtualScreen(), font);
//
// Main thread, inside a UI frame.

#include "game/NameTags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Font;
class NameTag;
struct Matrix4;

struct ReplayTagView {
    const std::vector<NameTagEntry>* entries = nullptr;   // visible and nearer first
    const std::vector<NameTagState>* tags = nullptr;      // by user
    const std::vector<float>* aspects = nullptr;          // by user: label width / height
    const std::vector<std::u16string>* names = nullptr;   // by user
    const std::vector<int>* ranks = nullptr;              // by user: rank now, 0 first
    const std::vector<std::unique_ptr<NameTag>>* labels = nullptr;   // by user, may be null or short
    int followed = -1;       // the user the camera follows
    int teams = 1;           // two or more: markers in the team's colour
    int racingUsers = 0;
    // The markers' texture ("<shadowedLine>", the replay scene's), sampled in its white core so
    // the triangle keeps its colour; 0 draws them flat.
    unsigned markerTexture = 0;
};

// Draws the shown tags; screen is the virtual screen (left, top, right, bottom). The font may
// be null (plates without names where a label has no texture).
void DrawReplayNameTags(const ReplayTagView& view, const Matrix4& projection, const std::int32_t* screen,
                        Font* font);
