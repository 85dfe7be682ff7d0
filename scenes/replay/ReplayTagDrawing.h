#pragma once
// The replay's name tags on the screen: for each shown tag of the last pass (game/NameTags.h), a
// marker over the car and a plate with the driver's name, in the virtual screen's coordinates
// through the main camera's projection. The replay scene draws them under its windows each frame;
// what they need is passed in plain, so the drawing runs without a loaded replay too.
//
//   ReplayTagView view;  view.entries = &player.GetNameTagEntries(); ...
//   DrawReplayNameTags(view, camera->GetProjection(), GetVirtualScreen(), font);
//
// Main thread, inside a UI frame.

#include "game/NameTags.h"

#include <cstdint>
#include <string>
#include <vector>

class Font;
struct Matrix4;

struct ReplayTagView {
    const std::vector<NameTagEntry>* entries = nullptr;   // visible and nearer first
    const std::vector<NameTagState>* tags = nullptr;      // by user
    const std::vector<float>* aspects = nullptr;          // by user: label width / height
    const std::vector<std::u16string>* names = nullptr;   // by user
    const std::vector<int>* ranks = nullptr;              // by user: rank now, 0 first
    int followed = -1;       // the user the camera follows
    int teams = 1;           // two or more: markers in the team's colour
    int racingUsers = 0;
};

// Draws the shown tags; screen is the virtual screen (left, top, right, bottom). The font may
// be null (plates without names).
void DrawReplayNameTags(const ReplayTagView& view, const Matrix4& projection, const std::int32_t* screen,
                        Font* font);
