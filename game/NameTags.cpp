#include "game/NameTags.h"

#include <algorithm>

void StepNameTag(NameTag& tag, bool placeable, std::uint32_t now)
{
    if (!placeable) {
        tag.state = kNameTagHidden;
        return;
    }
    switch (tag.state) {
    case kNameTagHidden:
        tag.state = kNameTagShowing;
        tag.shownAt = now;
        break;
    case kNameTagShowing:
        if (now - tag.shownAt > kNameTagShowMs)
            tag.state = kNameTagExpired;
        break;
    default:
        break;
    }
}

void PlaceNameTags(std::vector<NameTagCandidate>& candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const NameTagCandidate& a, const NameTagCandidate& b) { return a.distance < b.distance; });
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        NameTagCandidate& c = candidates[i];
        c.placed = true;
        for (std::size_t j = 0; j < i && c.placed; ++j) {
            const Rect& other = candidates[j].box;
            if (candidates[j].placed && c.box.min.x < other.max.x && other.min.x < c.box.max.x &&
                c.box.min.y < other.max.y && other.min.y < c.box.max.y)
                c.placed = false;
        }
    }
}
