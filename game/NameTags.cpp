/*
 * Decides when and where racers' name tags appear, without drawing anything. For labels over cars,
 * the entries are first sorted and then put through one pass per frame; the pass shapes each
 * label, projects it to the screen and moves that user's state on. The state lives in the caller's
 * tags between frames. The border tags, the colours and the margin are pure calculations that
 * share nothing with the pass.
 */
#include "game/NameTags.h"

#include <algorithm>
#include <cmath>

// Label height grows in proportion to depth, which keeps its size on screen constant under a
// perspective projection. At z = -10 the label is 0.5 high and the marker 0.1; at z = -40 the
// label is 2 and the marker's 0.4 is cut to 0.25.
NameTagShape MakeNameTagShape(const Vector3& anchor, float aspect, float markerScale)
{
    NameTagShape shape;
    const float d = -anchor.z * 0.05f;
    shape.labelHeight = d;
    shape.markerHeight = std::clamp(d * 0.2f, 0.025f, 0.25f) * markerScale;
    const float bottom = anchor.y + shape.markerHeight + 0.005f;
    shape.labelMin = Vector3(anchor.x - aspect * d * 0.5f, bottom, anchor.z);
    shape.labelMax = Vector3(anchor.x + aspect * d * 0.5f, bottom + d, anchor.z);
    return shape;
}

// RunNameTagPass depends on this order: labels claim screen space in turn, so the nearest car wins
// an overlap.
void SortNameTagEntries(std::vector<NameTagEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const NameTagEntry& a, const NameTagEntry& b) {
        if (a.visible != b.visible)
            return a.visible;
        return a.distance < b.distance;
    });
}

void RunNameTagPass(const std::vector<NameTagEntry>& entries, std::vector<NameTagState>& tags, int racingUsers,
                    const Matrix4& projection, std::uint32_t now, const std::vector<float>& aspects,
                    const std::vector<float>& markerScales)
{
    // At most one accepted rectangle per user: no allocation once the scene runs.
    Rect accepted[16];
    int acceptedCount = 0;
    for (const NameTagEntry& entry : entries) {
        const std::size_t u = std::size_t(entry.user);
        // This check must come before any use of u: a negative user turns into a huge index.
        if (entry.user < 0 || entry.user >= racingUsers || u >= tags.size() || u >= aspects.size() || aspects[u] <= 0.0f)
            continue;
        const float scale = u < markerScales.size() ? markerScales[u] : 1.0f;
        const NameTagShape shape = MakeNameTagShape(entry.anchor, aspects[u], scale);
        const Vector3 a = projection.TransformPointProjective(shape.labelMin);
        const Vector3 b = projection.TransformPointProjective(shape.labelMax);
        // The projected corners are sorted per axis, so the rectangle stays well formed whichever
        // way the projection turns them.
        const Rect screen(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        bool occluded = false;
        for (int k = 0; k < acceptedCount && entry.visible && !occluded; ++k)
            occluded = Rect::Intersects(accepted[k], screen);
        NameTagState& tag = tags[u];
        bool accept = false;
        switch (tag.state) {
        case kNameTagHidden:
            if (entry.visible && !occluded) {
                tag.state = kNameTagShown;
                tag.shownAt = now;
                accept = true;
            }
            break;
        // A tag already shown is not tested for overlap again, so it does not flicker when cars
        // cross. Its rectangle still blocks hidden tags later in the order, until it expires.
        case kNameTagShown:
            if (!entry.visible) {
                tag.state = kNameTagHidden;
                tag.shownAt = 0;
            } else if (now - tag.shownAt >= kNameTagShowMs) {
                tag.state = kNameTagExpired;
                tag.shownAt = 0;
            } else {
                accept = true;
            }
            break;
        default:
            if (!entry.visible)
                tag.state = kNameTagHidden;
            break;
        }
        if (accept && acceptedCount < 16)
            accepted[acceptedCount++] = screen;
    }
}

Vector4 NameTagPlateColour(int user, int teams, int racingUsers)
{
    static const Vector4 kSolo[4] = {
        {1.0f, 1.0f, 1.0f, 0.7f}, {0.0f, 1.0f, 1.0f, 0.7f}, {1.0f, 0.4f, 0.4f, 0.7f}, {0.4f, 0.4f, 1.0f, 0.7f}};
    static const Vector4 kTeams[4] = {{1.0f, 0.718f, 0.149f, 0.7f},
                                      {0.263f, 0.733f, 0.573f, 0.7f},
                                      {0.267f, 0.318f, 0.726f, 0.7f},
                                      {0.922f, 0.318f, 0.259f, 0.7f}};
    // The double modulo keeps a negative user inside the table: -1 gives 3.
    if (teams < 2)
        return kSolo[((user % 4) + 4) % 4];
    // With 8 racing in 2 teams, user 5 is in team 5 / 4 = 1. With 5 racing in 2 teams, user 4
    // would come out as team 2; the clamp below keeps larger results inside the table.
    const int perTeam = racingUsers / teams;
    const int team = perTeam != 0 ? user / perTeam : 0;
    return kTeams[std::clamp(team, 0, 3)];
}

Vector4 NameTagMarkerColour(bool leader, bool followed)
{
    if (leader)
        return {0.153f, 0.549f, 1.0f, 0.7f};
    if (followed)
        return {0.349f, 0.38f, 0.388f, 0.7f};
    return {0.977f, 0.137f, 0.137f, 0.7f};
}

// A name 100 pixels wide gets 54.6 on each side; one of 10 pixels would get 86.1 and is held to
// 64.
float NameTagMargin(float textWidth)
{
    return std::min(std::max(0.0f, (kNameTagLabelWidth - textWidth) * 0.5f * 0.7f), kNameTagLabelWidth * 0.25f);
}

BorderTag PlaceBorderTag(const Vector3& relative, float tagWidth, float viewportWidth, float viewportHeight)
{
    BorderTag tag;
    const float d = relative.Length();
    // Written as a negation so that a distance that is not a number is turned away along with
    // zero.
    if (!(d > 0.0f) || d > kBorderTagRange || viewportWidth <= 0.0f || viewportHeight <= 0.0f)
        return tag;
    tag.shown = true;
    const float hw = 0.3f * tagWidth;
    const float hh = 0.3f * kBorderTagHeight;
    tag.halfWidth = hw;
    tag.halfHeight = hh;
    const float w = viewportWidth;
    const float h = viewportHeight;
    const float a = std::atan2(relative.x, relative.y);   // 0 ahead, positive to the right
    const float b = std::atan2(w, h);                     // the direction of the top right corner
    const float pi = 3.14159265358979f;
    float x = 0.0f;
    float y = 0.0f;
    // The angle picks the screen edge that a ray from the centre would hit. In each branch the
    // last step pulls the centre inwards in proportion to its offset: at the corner x = w becomes
    // w - hw, while the middle does not move, so the tag stays wholly on screen.
    if (a > -b && a < b) {
        y = h - hh;
        x = w * 0.5f + std::tan(a) * h * 0.5f;
        x -= hw * (x - w * 0.5f) / (w * 0.5f);
    } else if ((a >= b && a <= pi - b) || (a >= b - pi && a <= -b)) {
        x = a > 0.0f ? w - hw : hw;
        const float e = std::fabs(a);
        y = e < pi * 0.5f ? h * 0.5f + std::tan(pi * 0.5f - e) * w * 0.5f : h * 0.5f - std::tan(e - pi * 0.5f) * w * 0.5f;
        y -= hh * (y - h * 0.5f) / (h * 0.5f);
    } else {
        y = hh;
        const float sign = a < 0.0f ? -1.0f : 1.0f;
        x = w * 0.5f + std::tan(sign * pi - a) * h * 0.5f;
        x -= hw * (x - w * 0.5f) / (w * 0.5f);
    }
    tag.x = x;
    tag.y = y;
    // Fully red up to 5 m and half red at 10 m. Alpha is 0.5 at 55 m and reaches 0 at 60 m, where
    // the range check above ends the tag, so it does not vanish abruptly.
    const float red = std::clamp(5.0f / d, 0.0f, 1.0f);
    const float alpha = d > 50.0f ? std::clamp(1.0f + (50.0f - d) * 0.1f, 0.0f, 1.0f) : 1.0f;
    tag.colour = Vector4(red, 1.0f - red, 0.0f, alpha);
    return tag;
}
