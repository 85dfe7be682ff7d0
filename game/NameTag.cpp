/*
 * Draws a name on a coloured plate into a texture once, then puts that texture on the screen as
 * often as needed. Create must come first: it makes the render target, paints plate and text, and
 * records which part of the texture the plate covers. Draw asks PlaceBorderTag where the tag
 * belongs and draws only that part there, while ReadPixels copies the whole target back. Both
 * drawing paths switch to pixel coordinates through PixelSpace, with a SavedDrawState around it to
 * put the caller's GL state back.
 */
#include "game/NameTag.h"

#include "core/Log.h"
#include "device/RenderTarget.h"
#include "game/NameTags.h"
#include "platform/Gl.h"
#include "render/TextRasterizer.h"
#include "render/Texture.h"
#include "ui/UiDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

// The GL state a tag's drawing changes, put back afterwards: viewport, both matrices, and the
// blending, alpha test, depth test and face culling switches. (Not through the attribute stack:
// that would also switch the device's shader programs behind its back.)
class SavedDrawState {
public:
    // Both matrix stacks are pushed here and popped in the destructor, so the object must live in
    // a scope that encloses every matrix change it is meant to undo.
    SavedDrawState()
    {
        gl.GetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < kSwitches; ++i)
            on[i] = gl.IsEnabled(kSwitch[i]) != GL_FALSE;
        gl.MatrixMode(GL_PROJECTION);
        gl.PushMatrix();
        gl.MatrixMode(GL_MODELVIEW);
        gl.PushMatrix();
    }
    ~SavedDrawState()
    {
        gl.MatrixMode(GL_PROJECTION);
        gl.PopMatrix();
        // Modelview comes last, so it is the current matrix mode once the object is gone.
        gl.MatrixMode(GL_MODELVIEW);
        gl.PopMatrix();
        for (int i = 0; i < kSwitches; ++i) {
            if (on[i])
                gl.Enable(kSwitch[i]);
            else
                gl.Disable(kSwitch[i]);
        }
        gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

private:
    static constexpr int kSwitches = 4;
    // on[i] holds the state of kSwitch[i], so a switch added here also needs kSwitches raised.
    static constexpr GLenum kSwitch[kSwitches] = {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_CULL_FACE};
    GLint viewport[4] = {};
    bool on[kSwitches] = {};
};

// Pixels (0, 0)..(w, h) from the bottom left, blended by alpha, no alpha or depth test.
void PixelSpace(float w, float h)
{
    // Overwrites both matrices without saving them, so callers create a SavedDrawState first.
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0.0, double(w), 0.0, double(h), -1.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_ALPHA_TEST);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
}

}  // namespace

NameTag::~NameTag()
{
    Release();
}

// Also run at the start of Create, so a tag can be made again with another name or scale without
// keeping its old target.
void NameTag::Release()
{
    RenderTarget::Destroy(&target);
    tagWidth = 0.0f;
    ratio = 0.0f;
}

unsigned NameTag::GetTextureName() const
{
    return RenderTarget::GetTextureName(target);
}

bool NameTag::Create(TextRasterizer& text, const std::u16string& name, const Vector4& plateColour, float uiScale,
                     float padding)
{
    Release();
    const float scale = uiScale > 0.0f ? uiScale : 1.0f;
    width = std::max(1, int(std::lround(kWidth * scale)));
    height = std::max(1, int(std::lround(kHeight * scale)));
    target = RenderTarget::Create(width, height);
    // Without a target the widths stay at the zeros set by Release, and Draw and ReadPixels return
    // false.
    if (!target) {
        LogInfo("Can't create render target for name tag.");
        return true;
    }
    const float w = float(width);
    const float h = float(height);
    text.Render(name.c_str());
    Texture* picture = name.empty() ? nullptr : text.GetTexture();
    // The name's own width, without the picture's margins.
    const float textWidth =
        picture ? std::max(0.0f, float(text.width - 2 * TextRasterizer::kMargin)) * scale : 0.0f;
    // The margin is the empty strip on each side of the plate. For a width of 200, text 100 wide
    // and scale 1, a padding of 10 gives 50 - 10 = 40 and a plate 120 wide. A negative padding
    // picks the proportional rule instead: the smaller of 35 and 50, so a plate 130 wide. Text
    // wider than the target gives 0 in both cases, and the plate fills the whole width.
    if (padding >= 0.0f)
        margin = std::clamp(0.5f * (w - textWidth) - padding * scale, 0.0f, 0.5f * w - 1.0f);
    else
        margin = w > textWidth ? std::min(0.35f * (w - textWidth), w * 0.25f) : 0.0f;
    {
        SavedDrawState saved;
        RenderTarget::Bind(target);
        gl.Viewport(0, 0, width, height);
        PixelSpace(w, h);
        // Cleared to zero alpha so that the strips beside the plate stay transparent.
        gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        const float plate[4] = {plateColour.x, plateColour.y, plateColour.z, plateColour.w};
        BeginUiDrawing(0);
        if (padding >= 0.0f) {
            // The frame: the plate's colour darkened, a pixel wide (at the UI scale).
            const float frame[4] = {plateColour.x * 0.35f, plateColour.y * 0.35f, plateColour.z * 0.35f, 0.9f};
            const float edge = std::max(1.0f, std::round(scale));
            DrawUiQuad(margin, 0.0f, w - margin, h, frame);
            // Covers all of the frame quad but a border of edge pixels.
            DrawUiQuad(margin + edge, edge, w - margin - edge, h - edge, plate);
        } else {
            DrawUiQuad(margin, 0.0f, w - margin, h, plate);
        }
        if (picture) {
            // The name in the middle of the plate, at its own pixel size.
            const float pw = float(text.width) * scale;
            const float ph = float(text.height) * scale;
            // Rounded down to a whole pixel so that the text does not start between two: a 101
            // pixel picture on a width of 128 starts at 13, not 13.5.
            const float x0 = std::floor((w - pw) * 0.5f);
            const float y0 = std::floor((h - ph) * 0.5f);
            const float u[4] = {text.uMin, text.uMax, text.uMax, text.uMin};
            const float v[4] = {text.vMin, text.vMin, text.vMax, text.vMax};
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            BeginUiDrawing(1);
            BindUiTexture(picture->GetGlName());
            DrawUiTexturedQuad(x0, y0, x0 + pw, y0 + ph, u, v, white);
            BindUiTexture(0);
        }
        RenderTarget::Bind(nullptr);
    }
    // Released only after the quad that samples it has been drawn; an empty name has no picture to
    // release.
    if (picture)
        picture->Release();
    // Texture coordinates of the plate alone. A margin of 40 on a width of 200 gives 0.2 to 0.8,
    // and tagWidth becomes 120, so Draw leaves the transparent strips out.
    region[0] = margin / w;
    region[1] = 0.0f;
    region[2] = (w - margin) / w;
    region[3] = 1.0f;
    tagWidth = w - 2.0f * margin;
    tagHeight = h;
    ratio = tagWidth / h;
    return true;
}

bool NameTag::ReadPixels(std::vector<std::uint8_t>& rgba) const
{
    if (!target || !RenderTarget::Bind(target))
        return false;
    const bool read = ReadFramebufferRgba(0, 0, width, height, rgba);
    RenderTarget::Bind(nullptr);
    return read;
}

bool NameTag::Draw(const Vector3& relative, float viewportWidth, float viewportHeight) const
{
    if (!target)
        return false;
    // Placement uses the plate's width without its margins. A tag that is not shown returns before
    // any GL state is touched.
    const BorderTag tag = PlaceBorderTag(relative, tagWidth, viewportWidth, viewportHeight);
    if (!tag.shown)
        return false;
    SavedDrawState saved;
    // The GL viewport is not set here, so the given size must match the current one for the tag's
    // coordinates to be pixels.
    PixelSpace(viewportWidth, viewportHeight);
    const float u[4] = {region[0], region[2], region[2], region[0]};
    const float v[4] = {region[1], region[1], region[3], region[3]};
    const float colour[4] = {tag.colour.x, tag.colour.y, tag.colour.z, tag.colour.w};
    BeginUiDrawing(1);
    BindUiTexture(GetTextureName());
    DrawUiTexturedQuad(tag.x - tag.halfWidth, tag.y - tag.halfHeight, tag.x + tag.halfWidth, tag.y + tag.halfHeight, u,
                       v, colour);
    BindUiTexture(0);
    return true;
}
