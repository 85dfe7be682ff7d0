#include "scenes/replay/ReplayTagDrawing.h"

#include "core/Matrix.h"
#include "render/Font.h"
#include "ui/TextDrawable.h"
#include "ui/UiDrawing.h"

void DrawReplayNameTags(const ReplayTagView& view, const Matrix4& projection, const std::int32_t* screen,
                        Font* font)
{
    if (!view.entries || !view.tags || !view.aspects || !view.names || !view.ranks || !screen)
        return;
    // Camera space to the virtual screen: the label keeps its size on the screen.
    const float left = float(screen[0]);
    const float top = float(screen[1]);
    const float right = float(screen[2]);
    const float bottom = float(screen[3]);
    auto toScreen = [&](const Vector3& p) {
        const Vector3 ndc = projection.TransformPointProjective(p);
        return Vector2(left + (ndc.x + 1.0f) * 0.5f * (right - left), bottom + (ndc.y + 1.0f) * 0.5f * (top - bottom));
    };
    const std::vector<NameTagState>& tags = *view.tags;
    const bool teams = view.teams >= 2;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (const NameTagEntry& entry : *view.entries) {
        const std::size_t u = std::size_t(entry.user);
        if (u >= tags.size() || tags[u].state != kNameTagShown || u >= view.aspects->size() || u >= view.names->size() ||
            u >= view.ranks->size())
            continue;
        const NameTagShape shape = MakeNameTagShape(entry.anchor, (*view.aspects)[u], 1.0f);
        const Vector2 low = toScreen(shape.labelMin);
        const Vector2 high = toScreen(shape.labelMax);
        const Vector2 tip = toScreen(entry.anchor);
        const Vector2 base = toScreen(entry.anchor + Vector3(0.0f, shape.markerHeight, 0.0f));
        const Vector4 plate = NameTagPlateColour(entry.user, view.teams, view.racingUsers);
        const Vector4 marker =
            teams ? plate : NameTagMarkerColour((*view.ranks)[u] == 0, entry.user == view.followed);
        const float plateRgba[4] = {plate.x, plate.y, plate.z, plate.w};
        const float markerRgba[4] = {marker.x, marker.y, marker.z, marker.w};
        BeginUiQuads(0);
        const float half = 0.5f * (base.y - tip.y);
        DrawUiQuad(tip.x - half, tip.y, tip.x + half, base.y, markerRgba);
        DrawUiQuad(low.x, low.y, high.x, high.y, plateRgba);
        TextDrawable text(font, black, (*view.names)[u], TextDrawable::kAlignCenter | TextDrawable::kAlignMiddle);
        text.Draw(Rect(low.x, low.y, high.x, high.y));
    }
}
