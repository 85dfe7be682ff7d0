#pragma once
// NameTagLabels: the drivers' name tags of a race or of its replay, one per seat or recorded user,
// each rendered once into a texture of its own (game/NameTag.h) through one text renderer shared
// by all of them. The race makes its tags for the border-tag mode, the replay the labels over its
// cars; both in the same face.
//
//     NameTagLabels labels;
//     if (!labels.Get(seat))
//         labels.Make(seat, name, NameTagPlateColour(seat, teams, racing), gRenderDevice->GetUiScaleY());
//     ... labels.Get(seat)->Draw(...)
//
// Main thread only, with the GL context current while tags are made.

#include "core/Vector.h"

#include <memory>
#include <string>
#include <vector>

class NameTag;
class TextRasterizer;

class NameTagLabels {
public:
    static constexpr const char* kFont = "Font/NanumGothicBold.ttf";
    static constexpr int kFontSize = 18;

    NameTagLabels();
    ~NameTagLabels();
    NameTagLabels(const NameTagLabels&) = delete;
    NameTagLabels& operator=(const NameTagLabels&) = delete;

    // Renders index's tag, replacing the one it had: name on a plate of plateColour at uiScale;
    // padding as NameTag::Create takes it (below 0: the plate spans the label). A tag whose
    // texture could not be made is kept too, without texture. Null for a negative index.
    const NameTag* Make(int index, const std::u16string& name, const Vector4& plateColour, float uiScale,
                        float padding = -1.0f);
    // index's tag, null when none was made.
    const NameTag* Get(int index) const;
    // By index, null where none was made; as long as the highest index made.
    const std::vector<std::unique_ptr<NameTag>>& GetAll() const { return tags; }
    // Gives every tag's texture back (the text renderer stays for the next ones).
    void Clear();

private:
    std::unique_ptr<TextRasterizer> text;
    std::vector<std::unique_ptr<NameTag>> tags;
};
