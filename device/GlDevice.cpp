/*
 * Runs the per-frame and per-draw side of the OpenGL device: clock, frame statistics, presenting,
 * viewport scale, and a cache of GL state that spares repeated driver calls. Draws go through a
 * stage protocol: a reset zeroes the stage count, each allocation enables a target on the next
 * unit, and the finish switches off what the draw before left on. Light colours, and fragment
 * parameters inside a run, are compared with the last values sent before GL hears of them. The
 * cache holds only while GL state changes through these methods, so a new context needs
 * ResetTextureUnits before drawing.
 */
#include "device/GlDevice.h"

#include "core/Error.h"
#include "core/Log.h"
#include "device/Cursor.h"
#include "device/GlDeviceHooks.h"
#include "platform/Gl.h"
#include "platform/InputMethod.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000ull;
constexpr std::uint32_t kFpsWindowMs = 1000;

bool SameColor(const float a[4], const float b[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

void CopyColor(float to[4], const float from[4])
{
    for (int i = 0; i < 4; ++i)
        to[i] = from[i];
}

// ticks * scale / frequency without overflowing for any tick count.
std::uint64_t ScaleTicks(std::uint64_t ticks, std::uint64_t scale, std::uint64_t frequency)
{
    // Whole seconds and the remainder are scaled apart, so ticks times scale is never formed. With
    // 2500000000 ticks, scale 1000 and frequency 1000000000 this gives 2 * 1000 + 500000000 * 1000
    // / 1000000000 = 2500.
    return ticks / frequency * scale + ticks % frequency * scale / frequency;
}

}  // namespace

GlDevice::GlDevice()
{
    StartClock();
}

GlDevice::~GlDevice()
{
    Release();
}

void GlDevice::SetDisplaySettings(DisplaySettings* newSettings)
{
    settings = newSettings ? newSettings : &ownSettings;
}

void GlDevice::SetHooks(GlDeviceHooks* newHooks)
{
    hooks = newHooks;
}

// ---- Clock and frame ----

std::uint64_t GlDevice::ReadTicks()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::uint64_t GlDevice::GetTickFrequency()
{
    return kNanosecondsPerSecond;
}

void GlDevice::StartClock()
{
    startTicks = ReadTicks();
}

std::uint32_t GlDevice::GetTimeMs() const
{
    return static_cast<std::uint32_t>(ScaleTicks(ReadTicks() - startTicks, 1000, GetTickFrequency()));
}

std::uint64_t TicksToMicroseconds(std::uint64_t ticks)
{
    return ScaleTicks(ticks, 1000000, GlDevice::GetTickFrequency());
}

void GlDevice::CountFrame(std::uint32_t nowMs)
{
    ++fpsWindowFrames;
    // The unsigned subtraction stays right across the wrap of the clock: from 4294967290 to 10 is
    // 16 ms. Read as signed, a time slightly before the window start counts as negative instead of
    // huge.
    const std::int32_t elapsed = static_cast<std::int32_t>(nowMs - fpsWindowStart);
    if (elapsed >= static_cast<std::int32_t>(kFpsWindowMs)) {
        fpsWindowStart = nowMs;
        currentStats.fps = static_cast<float>(fpsWindowFrames) / (static_cast<float>(elapsed) * 0.001f);
        fpsWindowFrames = 0;
    }
    publishedStats = currentStats;
    const float fps = currentStats.fps;
    currentStats = FrameStats{};
    currentStats.fps = fps;
    // The frame clock also plays the animated cursors, wherever frames are counted.
    AnimateCursor(nowMs);
}

void GlDevice::EndFrame()
{
    if (!window)
        return;  // nothing to present, no context to ask
    // The frame is whole now and not yet swapped away; the profiler's overlay is not part of it.
    pixelReads.Serve(viewport[2] - viewport[0], viewport[1] - viewport[3]);
    if (hooks)
        hooks->DrawProfilerFrame();
    // Swap includes the frame limiter's sleep, so the window's own figure for it is taken off:
    // 16.6 ms in all with 12 ms of sleep leaves 4.6 ms of swap. The two are measured separately,
    // so the difference is held at zero or above.
    const std::uint64_t before = ReadTicks();
    window->Swap();
    const float presentMs = static_cast<float>(TicksToMicroseconds(ReadTicks() - before)) / 1000.0f;
    lastLimitWaitMs = static_cast<float>(window->GetLastLimitWaitUs()) / 1000.0f;
    lastSwapMs = std::max(presentMs - lastLimitWaitMs, 0.0f);
    const GLenum error = gl.GetError();
    // One bad frame is only logged, and a clean frame clears the flag; an error in the very next
    // frame throws.
    if (error == GL_NO_ERROR) {
        previousFrameHadGlError = false;
        return;
    }
    LogError("Frame GL error. 0x%x", error);
    if (previousFrameHadGlError)
        throw Error("Frame has error 0x%x", error);
    previousFrameHadGlError = true;
}

// ---- Viewport and UI scale ----

void GlDevice::SetViewportSize(std::uint32_t width, std::uint32_t height)
{
    // UpdateUiScale divides by the height, so it must not be zero; a zero width is tested there
    // instead.
    if (height == 0)
        height = 1;
    viewport[0] = 0;
    viewport[1] = static_cast<std::int32_t>(height);
    viewport[2] = static_cast<std::int32_t>(width);
    viewport[3] = 0;
    UpdateUiScale();
}

void GlDevice::UpdateUiScale()
{
    const bool hasSceneManager = hooks && hooks->HasSceneManager();
    int left = 0, top = 0, right = 0, bottom = 0;
    if (hasSceneManager && hooks->GetVirtualScreen(left, top, right, bottom)) {
        const std::int32_t width = viewport[2] - viewport[0];
        const std::int32_t height = viewport[1] - viewport[3];
        // With zero width the old scale stays. A virtual screen of 800 by 600 on a 1600 by 1200
        // viewport gives 0.5 UI units per pixel on both axes.
        if (width != 0) {
            uiScaleX = static_cast<float>(right - left) / static_cast<float>(width);
            uiScaleY = static_cast<float>(top - bottom) / static_cast<float>(height);
        }
    } else {
        uiScaleX = 1.0f;
        uiScaleY = 1.0f;
    }
    // Fonts take the inverse, pixels per UI unit: a scale of 0.5 asks for 2. They are rescaled
    // before OnResize, so the scene manager's step meets the new scale and the new fonts.
    if (hooks)
        hooks->RescaleFonts(1.0f / uiScaleX);
    if (hasSceneManager)
        hooks->OnResize();
}

// ---- Texture units and stages ----

unsigned GlDevice::GetEnabledTarget(int unitIndex) const
{
    return unitIndex >= 0 && unitIndex < kMaxTextureUnits ? unitTargets[unitIndex] : 0;
}

void GlDevice::BindTexture(unsigned unit, unsigned target, unsigned texture)
{
    if (texture == 0)
        texture = whiteTexture;
    const int index = static_cast<int>(unit) - static_cast<int>(GL_TEXTURE0);
    if (index < 0 || index >= caps.textureUnits) {
        LogError("bad unit for BindTexture; index=%d", index);
        return;
    }
    gl.ActiveTextureARB(unit);
    gl.BindTexture(target, texture);
    // The cache holds one enabled target per unit. The old one has to go off, because
    // fixed-function GL prefers a cube map over a 2-D texture when both are enabled.
    if (unitTargets[index] != target) {
        if (unitTargets[index] != 0)
            gl.Disable(unitTargets[index]);
        gl.Enable(target);
        unitTargets[index] = target;
    }
}

void GlDevice::ResetTextureUnits()
{
    // Disables both targets without asking the cache, which may describe an earlier context, then
    // records the units as empty.
    for (int i = 0; i < caps.textureUnits; ++i) {
        gl.ActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(i));
        gl.Disable(GL_TEXTURE_2D);
        gl.Disable(GL_TEXTURE_CUBE_MAP);
        unitTargets[i] = 0;
    }
    if (caps.textureUnits > 0)
        gl.ActiveTextureARB(GL_TEXTURE0);
    stagesAllocated = 0;
    previousStageCount = 0;
}

void GlDevice::ResetTextureStages()
{
    stagesAllocated = 0;
}

int GlDevice::AllocateTextureStage(unsigned target)
{
    if (caps.textureUnits <= 0)
        return 0;  // no context: nothing to enable
    // With 8 units a ninth call sets the count back to 7, returns unit 7 again and leaves the
    // count at 8.
    if (stagesAllocated >= caps.textureUnits)
        stagesAllocated = caps.textureUnits - 1;  // extra stages share the last unit
    const int stage = stagesAllocated;
    // The unit is left active, and callers depend on that: the BindTexture or TexEnvi call that
    // follows lands on it.
    gl.ActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(stage));
    if (unitTargets[stage] != target) {
        if (unitTargets[stage] != 0)
            gl.Disable(unitTargets[stage]);
        gl.Enable(target);
        unitTargets[stage] = target;
    }
    stageTexCoordSets[stage] = -1;
    ++stagesAllocated;
    return stage;
}

int GlDevice::BindStageTexture(unsigned target, unsigned texture, int coordinateSet)
{
    const int unit = AllocateTextureStage(target);
    if (caps.textureUnits <= 0)
        return unit;
    gl.BindTexture(target, untextured && target == GL_TEXTURE_2D ? whiteTexture : texture);
    stageTexCoordSets[unit] = coordinateSet;
    return unit;
}

int GlDevice::BindWhiteTexture()
{
    const int unit = AllocateTextureStage(GL_TEXTURE_2D);
    if (caps.textureUnits > 0)
        gl.BindTexture(GL_TEXTURE_2D, whiteTexture);
    return unit;
}

int GlDevice::FinishTextureStages()
{
    if (caps.textureUnits <= 0)
        return 0;
    // After a draw with 3 stages, a draw with 1 stage switches off units 1 and 2.
    for (int i = stagesAllocated; i < previousStageCount; ++i) {
        if (unitTargets[i] != 0) {
            gl.ActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(i));
            gl.Disable(unitTargets[i]);
            unitTargets[i] = 0;
        }
    }
    for (int i = stagesAllocated; i < kMaxTextureUnits; ++i)
        stageTexCoordSets[i] = -1;
    previousStageCount = stagesAllocated;
    gl.ActiveTextureARB(GL_TEXTURE0);
    return stagesAllocated;
}

int GlDevice::SetupUiDrawing(int stageCount)
{
    stagesAllocated = 0;
    if (caps.useShaders) {
        BindUiStages(stageCount);
        // The two rows of the identity texture-coordinate transform the UI program applies.
        gl.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 32, 1.0f, 0.0f, 0.0f, 0.0f);
        gl.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 33, 0.0f, 1.0f, 0.0f, 0.0f);
    } else {
        for (int i = 0; i < stageCount; ++i) {
            AllocateTextureStage(GL_TEXTURE_2D);
            gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        gl.Disable(GL_LIGHTING);
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        gl.MatrixMode(GL_TEXTURE);
        gl.LoadMatrixf(kIdentity);
        gl.MatrixMode(GL_MODELVIEW);
    }
    // Can be 1 for a stageCount of 0, as BindUiStages may have allocated a stage for the white
    // texture.
    return FinishTextureStages();
}

void GlDevice::SwitchUiStages(int stageCount)
{
    ResetTextureStages();
    if (caps.useShaders)
        BindUiStages(stageCount);
    else
        for (int i = 0; i < stageCount; ++i)
            AllocateTextureStage(GL_TEXTURE_2D);
    FinishTextureStages();
}

void GlDevice::BindUiStages(int stageCount)
{
    // The plain program is tried only when no stages are asked for; if it binds, no texture is
    // needed.
    if (stageCount > 0 || !UseUiPlainProgram()) {
        UseUiProgram();
        if (stageCount == 0)
            BindWhiteTexture();
    }
    for (int i = 0; i < stageCount; ++i)
        AllocateTextureStage(GL_TEXTURE_2D);
}

// ---- Colours of light 0 ----

void GlDevice::SetLightColors(const float ambient[4], const float diffuse[4])
{
    // A colour is sent only when it differs from the cached one. This works because CreateWindow
    // and CheckCapabilities load the cached colours into a new context.
    if (!SameColor(ambient, appliedAmbient)) {
        CopyColor(appliedAmbient, ambient);
        gl.Lightfv(GL_LIGHT0, GL_AMBIENT, appliedAmbient);
    }
    if (!SameColor(diffuse, appliedDiffuse)) {
        CopyColor(appliedDiffuse, diffuse);
        gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, appliedDiffuse);
        gl.Lightfv(GL_LIGHT0, GL_SPECULAR, appliedDiffuse);
    }
}

void GlDevice::ResetLightColors()
{
    SetLightColors(defaultAmbient, defaultDiffuse);
}

void GlDevice::SetDefaultLightColors(const float ambient[4], const float diffuse[4])
{
    CopyColor(defaultAmbient, ambient);
    CopyColor(defaultDiffuse, diffuse);
    SetLightColors(defaultAmbient, defaultDiffuse);
}

// ---- Program parameters ----

void GlDevice::SetFragmentParameter(int index, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    // Parameters 0 to 31 fit the bits of the mask; a higher index, or a write outside a run, is
    // sent without being remembered.
    if (parameterRun && index >= 0 && index < kCachedFragmentParameters) {
        const std::uint32_t bit = 1u << index;
        // Bitwise, so that a NaN written twice is also known.
        if ((knownFragmentParameters & bit) && std::memcmp(sentFragmentParameters[index], value, sizeof value) == 0)
            return;
        std::memcpy(sentFragmentParameters[index], value, sizeof value);
        knownFragmentParameters |= bit;
    }
    gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(index), x, y, z, w);
    ++fragmentParameterWrites;
}

void GlDevice::BeginParameterRun()
{
    parameterRun = true;
    // Values may have been written straight to GL since the last run, so nothing counts as already
    // sent.
    knownFragmentParameters = 0;
}

void GlDevice::EndParameterRun()
{
    parameterRun = false;
    knownFragmentParameters = 0;
}

void GlDevice::EnableIme(bool on)
{
    imeUseCount += on ? 1 : -1;
    // Two takes and two releases run 1, 2, 1, 0: switched on at the first, off at the last.
    if (on && imeUseCount == 1)
        GetInputMethod()->SetEnabled(true);
    else if (!on && imeUseCount == 0)
        GetInputMethod()->SetEnabled(false);
    // A surplus release matches neither branch above. Without the reset to 0 the next take would
    // reach 0, not 1, and leave the input method off.
    if (imeUseCount < 0) {
        LogError("GlDevice: input method released more often than taken; count=%d", imeUseCount);
        imeUseCount = 0;
    }
}

bool GlDevice::GetImeConversionStatus(std::uint32_t& conversion, std::uint32_t& sentence)
{
    conversion = 0;
    sentence = 0;
    if (!GetInputMethod()->GetConversionStatus(conversion, sentence))
        return false;
    static const std::uint32_t kConversionFlags[] = {0x0001, 0x0020, 0x0200, 0x0800, 0x0008, 0x0040,
                                                     0x0002, 0x0100, 0x0010, 0x0080, 0x0400};
    static const std::uint32_t kSentenceFlags[] = {0x0004, 0x0008, 0x0001, 0x0002, 0x0010};
    for (std::uint32_t flag : kConversionFlags) {
        if (conversion & flag)
            LogMessage(3, "0x%04x", flag);
    }
    for (std::uint32_t flag : kSentenceFlags) {
        if (sentence & flag)
            LogMessage(3, "0x%04x", flag);
    }
    return true;
}
