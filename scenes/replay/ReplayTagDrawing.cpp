#include "scenes/replay/ReplayTagDrawing.h"

#include "core/Matrix.h"
#include "game/NameTag.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "ui/TextDrawable.h"
#include "ui/UiDrawing.h"

namespace {

// The marker: one triangle, its tip at the car and its base under the label.
void DrawMarker(const Vector2& tip, const Vector2& base, const float rgba[4])
{
    const float half = 0.5f * (base.y - tip.y);
    BeginUiDrawing(0);
    gl.Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    gl.Begin(GL_TRIANGLES);
    gl.Vertex2f(tip.x + half, base.y);
    gl.Vertex2f(tip.x - half, base.y);
    gl.Vertex2f(tip.x, tip.y);
    gl.End();
}

}  // namespace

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
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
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
        const float markerRgba[4] = {marker.x, marker.y, marker.z, marker.w};
        DrawMarker(tip, base, markerRgba);
        const NameTag* label = view.labels && u < view.labels->size() ? (*view.labels)[u].get() : nullptr;
        if (label && label->HasTexture()) {
            const float* region = label->GetRegion();
            const float s[4] = {region[0], region[2], region[2], region[0]};
            const float t[4] = {region[1], region[1], region[3], region[3]};
            BeginUiDrawing(1);
            BindUiTexture(label->GetTextureName());
            DrawUiTexturedQuad(low.x, low.y, high.x, high.y, s, t, white);
            BindUiTexture(0);
            continue;
        }
        const float plateRgba[4] = {plate.x, plate.y, plate.z, plate.w};
        BeginUiQuads(0);
        DrawUiQuad(low.x, low.y, high.x, high.y, plateRgba);
        TextDrawable text(font, black, (*view.names)[u], TextDrawable::kAlignCenter | TextDrawable::kAlignMiddle);
        text.Draw(Rect(low.x, low.y, high.x, high.y));
    }
}
