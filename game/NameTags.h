#pragma once
// Name tags over cars: a small triangle pointing down at the car and above it a label with the
// driver's name on a coloured plate. A tag shows for three seconds each time its car comes fully
// into view without its label landing on one already placed that frame, then stays hidden
// until the car leaves the view and comes back. This is the tags' state and placement, without
// drawing: the scenes place their cars' anchors, run one pass a frame and draw what it accepts.
//
//   std::vector<NameTagEntry> entries;        // per user: anchor in camera space, distance, visible
//   SortNameTagEntries(entries);              // visible first, nearer first
//   RunNameTagPass(entries, tags, racingUsers, projection, now, aspects, markerScales);
//   ... draw every entry whose tag is kNameTagShown, at NameTagShape(anchor, aspect, scale)
//
// Main thread only.

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

enum NameTagStateValue : int {
    kNameTagHidden = 0,
    kNameTagShown = 1,
    kNameTagExpired = 2,   // hidden until the car leaves the view
};

constexpr std::uint32_t kNameTagShowMs = 3001;   // shown until now - shown-at reaches this
constexpr float kNameTagLabelWidth = 256.0f;     // the label's texture, pixels
constexpr float kNameTagLabelHeight = 32.0f;

struct NameTagState {
    std::uint32_t shownAt = 0;   // engine ms
    int state = kNameTagHidden;
};

struct NameTagEntry {
    int user = 0;
    float distance = 0.0f;     // camera to anchor
    Vector3 anchor;            // camera space, one unit above the car's tag point
    bool visible = false;      // the car's sphere lies wholly inside the view
};

// A label's shape in camera space at depth -anchor.z: its height d = -z x 0.05, the marker's
// height h = clamp(0.2 d, 0.025, 0.25) x marker scale, and the label from (x - a d / 2, y + h +
// 0.005) to (x + a d / 2, y + h + 0.005 + d).
struct NameTagShape {
    float labelHeight = 0.0f;
    float markerHeight = 0.0f;
    Vector3 labelMin;
    Vector3 labelMax;
};
NameTagShape MakeNameTagShape(const Vector3& anchor, float aspect, float markerScale);

// Visible entries first, and within each group the nearer first (stable).
void SortNameTagEntries(std::vector<NameTagEntry>& entries);

// One frame of the tags (tags indexed by user): entries of users not below racingUsers, or whose
// aspect is 0 (no label), are skipped. A hidden tag whose car is visible and whose label's
// screen rectangle touches none accepted before is shown from now; a shown tag goes hidden when
// its car leaves the view and expires after kNameTagShowMs; an expired tag is hidden again once
// its car leaves the view.
void RunNameTagPass(const std::vector<NameTagEntry>& entries, std::vector<NameTagState>& tags, int racingUsers,
                    const Matrix4& projection, std::uint32_t now, const std::vector<float>& aspects,
                    const std::vector<float>& markerScales);

// The plate's colour (r, g, b, a): by user index mod 4 with fewer than 2 teams, else by team
// (index / (racing / teams), 0 when that divides into nothing).
Vector4 NameTagPlateColour(int user, int teams, int racingUsers);
// The marker's colour without teams: the leader, the followed user, the others.
Vector4 NameTagMarkerColour(bool leader, bool followed);
// The label's margin on each side for a name textWidth wide: min(max(0, (W - w) x 0.35), W / 4).
float NameTagMargin(float textWidth);

// A tag at the border of the screen that points the way to another car: ahead at the top,
// behind at the bottom, beside at the sides, green far and red near, fading out beyond 50 m and
// gone beyond 60 m (the race's border tags).
struct BorderTag {
    bool shown = false;
    float x = 0.0f;            // the tag's centre, screen pixels from the bottom left
    float y = 0.0f;
    float halfWidth = 0.0f;    // 0.3 of the tag's pixel size
    float halfHeight = 0.0f;
    Vector4 colour;            // red, green, blue, alpha
};
constexpr float kBorderTagHeight = 32.0f;   // the tag's texture height, pixels
constexpr float kBorderTagRange = 60.0f;    // m: no tag further away
// relative: the car's position in the viewed car's frame (x right, y ahead, z up), metres;
// tagWidth: the tag's width in pixels; the viewport's size in pixels.
BorderTag PlaceBorderTag(const Vector3& relative, float tagWidth, float viewportWidth, float viewportHeight);
