/*
 * Keeps one name tag per index in a growing table: Make builds or replaces a tag, Get looks it up
 * and Clear drops them all.
 */
#include "scenes/race/NameTagLabels.h"

#include "game/NameTag.h"
#include "render/TextRasterizer.h"

NameTagLabels::NameTagLabels() = default;

NameTagLabels::~NameTagLabels() = default;

const NameTag* NameTagLabels::Make(int index, const std::u16string& name, const Vector4& plateColour, float uiScale,
                                   float padding)
{
    if (index < 0)
        return nullptr;
    const std::size_t at = std::size_t(index);
    // Indices skipped over hold null, which Get then returns.
    if (tags.size() <= at)
        tags.resize(at + 1);
    // Created on first use and shared by later tags; Clear keeps it.
    if (!text)
        text = std::make_unique<TextRasterizer>(kFont, kFontSize, 1);
    auto tag = std::make_unique<NameTag>();
    tag->Create(*text, name, plateColour, uiScale, padding);
    tags[at] = std::move(tag);
    return tags[at].get();
}

const NameTag* NameTagLabels::Get(int index) const
{
    return index >= 0 && std::size_t(index) < tags.size() ? tags[std::size_t(index)].get() : nullptr;
}

void NameTagLabels::Clear()
{
    tags.clear();
}
