#include "scenes/replay/ReplayTagDrawing.h"

#include "core/Matrix.h"
#include "game/NameTag.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "ui/TextDrawable.h"
#include "ui/UiDrawing.h"

namespace {

// The interface's projection keeps depths -2..2 (engine/Scene.cpp): a vertex at z = -2 d lands at
// the depth d of the world's projection, so the tags are hidden where the world is nearer.
constexpr float kUiDepthScale = -2.0f;

// Where the marker samples its texture: the middle of the line's white core (its edges are clear
// or shadow, which would leave the marker unseen or dark).
constexpr float kMarkerTexCoord = 0.5f;

// The marker: one triangle, its tip at the car and its base under the label.
void DrawMarker(const Vector2& tip, const Vector2& base, float z, const float rgba[4], unsigned texture)
{
    const float half = 0.5f * (base.y - tip.y);
    BeginUiDrawing(texture ? 1 : 0);
    if (texture)
        BindUiTexture(texture);
    gl.Enable(GL_DEPTH_TEST);
    gl.Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    gl.Begin(GL_TRIANGLES);
    gl.TexCoord2f(kMarkerTexCoord, kMarkerTexCoord);
    gl.Vertex3f(tip.x + half, base.y, z);
    gl.Vertex3f(tip.x - half, base.y, z);
    gl.Vertex3f(tip.x, tip.y, z);
    gl.End();
    if (texture)
        BindUiTexture(0);
}

void DrawLabel(const NameTag& label, const Vector2& low, const Vector2& high, float z)
{
    const float* region = label.GetRegion();
    BeginUiDrawing(1);
    gl.Enable(GL_DEPTH_TEST);
    BindUiTexture(label.GetTextureName());
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(region[0], region[1]);
    gl.Vertex3f(low.x, low.y, z);
    gl.TexCoord2f(region[2], region[1]);
    gl.Vertex3f(high.x, low.y, z);
    gl.TexCoord2f(region[2], region[3]);
    gl.Vertex3f(high.x, high.y, z);
    gl.TexCoord2f(region[0], region[3]);
    gl.Vertex3f(low.x, high.y, z);
    gl.End();
    BindUiTexture(0);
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
        // Depth-tested at the anchor's depth: scenery in front of the car hides its tag. Nothing
        // is written to the depth buffer, so tags never hide each other or the windows.
        const float z = kUiDepthScale * projection.TransformPointProjective(entry.anchor).z;
        gl.DepthMask(GL_FALSE);
        gl.DepthFunc(GL_LEQUAL);
        DrawMarker(tip, base, z, markerRgba, view.markerTexture);
        const NameTag* label = view.labels && u < view.labels->size() ? (*view.labels)[u].get() : nullptr;
        if (label && label->HasTexture()) {
            DrawLabel(*label, low, high, z);
            gl.Disable(GL_DEPTH_TEST);
            continue;
        }
        gl.Disable(GL_DEPTH_TEST);
        const float plateRgba[4] = {plate.x, plate.y, plate.z, plate.w};
        BeginUiQuads(0);
        DrawUiQuad(low.x, low.y, high.x, high.y, plateRgba);
        TextDrawable text(font, black, (*view.names)[u], TextDrawable::kAlignCenter | TextDrawable::kAlignMiddle);
        text.Draw(Rect(low.x, low.y, high.x, high.y));
    }
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
}
