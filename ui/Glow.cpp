#include "ui/Glow.h"

#include "core/MathGeometry.h"
#include "render/RenderDevice.h"
#include "device/RenderTarget.h"
#include "platform/Gl.h"
#include "render/UiBatch.h"
#include "ui/UiDrawing.h"

namespace {

// Rounds of the separable blur: each blurs C (A the first time) vertically into B, then B
// horizontally back into C.
constexpr int kBlurRounds = 10;
// The glow program's vertex parameter: one texel step along the axis being blurred.
constexpr GLuint kTexelStepParameter = 4;

unsigned gRenderCount = 0;

struct GlowTargets {
    RenderTarget* a = nullptr;
    RenderTarget* b = nullptr;
    RenderTarget* c = nullptr;
};

bool GetTargets(bool large, GlowTargets& targets)
{
    if (!gRenderDevice)
        return false;
    const int row = large ? kGlowLarge : kGlowSmall;
    targets.a = gRenderDevice->GetIconGlowTarget(row, 0);
    targets.b = gRenderDevice->GetIconGlowTarget(row, 1);
    targets.c = gRenderDevice->GetIconGlowTarget(row, 2);
    return targets.a && targets.b && targets.c;
}

// The whole of source's texture over a target of width x height units.
void DrawTargetQuad(RenderTarget* source, float width, float height)
{
    static const float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gRenderDevice->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, RenderTarget::GetTextureName(source));
    DrawUiTexturedQuad(0.0f, 0.0f, width, height, kU, kV, kWhite);
}

}  // namespace

Glowable::~Glowable()
{
    for (KeptGlow& kept : keptGlow) {
        if (kept.texture && gl.DeleteTextures) {
            // Quads already batched with the copy are drawn first; the device forgets the name
            // before GL may hand it out again.
            if (gRenderDevice && gRenderDevice->GetTextureUnitCount() > 0) {
                FlushUiBatch();
                gRenderDevice->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, 0);
            }
            gl.DeleteTextures(1, &kept.texture);
        }
    }
}

unsigned GetGlowRenderCount()
{
    return gRenderCount;
}

bool CanGlow(bool large)
{
    return gRenderDevice && gRenderDevice->MayHaveIconGlowTargets(large ? kGlowLarge : kGlowSmall);
}

bool RenderGlow(Glowable& widget, bool large)
{
    GlowTargets targets;
    if (!GetTargets(large, targets) || !gl.Begin)
        return false;
    RenderDevice& device = *gRenderDevice;
    const int pixelWidth = RenderTarget::GetWidth(targets.c);
    const int pixelHeight = RenderTarget::GetHeight(targets.c);
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return false;
    const float width = static_cast<float>(pixelWidth) * device.GetUiScaleX();
    const float height = static_cast<float>(pixelHeight) * device.GetUiScaleY();

    // The interface's quads so far belong to the screen, not to the targets; the window's clip
    // is in the screen's pixels too.
    FlushUiBatch();
    const UiBatchClipPause screenClip;
    gl.PushAttrib(GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Ortho(0.0, width, 0.0, height, -1.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();

    // The sharp picture into A.
    RenderTarget::Bind(targets.a);
    gl.Viewport(0, 0, pixelWidth, pixelHeight);
    gl.Scissor(0, 0, pixelWidth, pixelHeight);
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    widget.Glow(width, height);
    FlushUiBatch();

    // The blur: A (then C) -> B vertically, B -> C horizontally.
    gl.BlendFunc(GL_ONE, GL_ZERO);
    ProgramPair* program = device.GetGlowProgram();
    if (program)
        device.UseProgram(program);
    else
        device.SetupUiDrawing(1);
    for (int round = 0; round < kBlurRounds; ++round) {
        if (program)
            gl.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kTexelStepParameter, 0.0f,
                                        1.0f / static_cast<float>(pixelHeight), 0.0f, 0.0f);
        RenderTarget::Bind(targets.b);
        DrawTargetQuad(round == 0 ? targets.a : targets.c, width, height);
        if (program)
            gl.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kTexelStepParameter,
                                        1.0f / static_cast<float>(pixelWidth), 0.0f, 0.0f, 0.0f);
        RenderTarget::Bind(targets.c);
        DrawTargetQuad(targets.b, width, height);
    }

    // The sharp picture on top of the blurred one.
    device.SetupUiDrawing(1);
    gl.BlendFunc(GL_ONE, GL_ONE);
    DrawTargetQuad(targets.a, width, height);

    RenderTarget::Bind(nullptr);
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.PopAttrib();
    ++gRenderCount;
    return true;
}

namespace {

// Copies target C into the widget's own texture (made on first use); false when it cannot.
bool KeepGlow(Glowable::KeptGlow& kept, RenderTarget* c)
{
    const int width = RenderTarget::GetWidth(c);
    const int height = RenderTarget::GetHeight(c);
    if (!gl.GenTextures || !gl.CopyTexSubImage2D || width <= 0 || height <= 0)
        return false;
    FlushUiBatch();
    if (!kept.texture) {
        gl.GenTextures(1, &kept.texture);
        BindUiTexture(kept.texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (!RenderTarget::Bind(c))
        return false;
    BindUiTexture(kept.texture);
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    RenderTarget::Bind(nullptr);
    return true;
}

}  // namespace

bool DrawGlow(Glowable& widget, const Rect& bounds, bool large)
{
    GlowTargets targets;
    if (!GetTargets(large, targets))
        return false;
    Glowable::KeptGlow& kept = widget.keptGlow[large ? kGlowLarge : kGlowSmall];
    unsigned texture = kept.texture;
    if (widget.IsGlowDirty() || !kept.texture || kept.width != bounds.Width() || kept.height != bounds.Height()) {
        // Without a copy of its own the widget shows the targets' picture (drawn this frame).
        texture = RenderGlow(widget, large) && KeepGlow(kept, targets.c) ? kept.texture
                                                                          : RenderTarget::GetTextureName(targets.c);
        widget.ClearGlowDirty();
        kept.width = bounds.Width();
        kept.height = bounds.Height();
    }
    const float width = static_cast<float>(RenderTarget::GetWidth(targets.c)) * gRenderDevice->GetUiScaleX();
    const float height = static_cast<float>(RenderTarget::GetHeight(targets.c)) * gRenderDevice->GetUiScaleY();
    const float x = -(width - bounds.Width()) * 0.5f;
    const float y = -(height - bounds.Height()) * 0.5f;
    static const float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    BeginUiDrawing(1);
    gl.BlendFunc(GL_ONE, GL_ONE);
    BindUiTexture(texture);
    DrawUiTexturedQuad(x, y, x + width, y + height, kU, kV, kWhite);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}
