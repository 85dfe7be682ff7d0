#pragma once
// GlDevice: the engine's one OpenGL device, below the renderer.
//
// It owns the window and its GL context, the frame clock and frame-rate counter, the frame
// statistics, the viewport and UI scale, the capability flags, the display modes, the switch of
// the system's input method that follows the window's text fields, and the cache of GL state every draw goes through (the target enabled on each texture unit, the colours of
// light 0, the fragment-program parameters of a queue flush). It knows GL names only: textures,
// programs and render targets are plain GL objects here. The renderer's resources (texture,
// material, node and program caches) belong to the render device of the layer above, which is a
// GlDevice; the program makes that one and reaches it through its global. Code of this layer is
// handed the device it works with.
//
// Start-up, in order (the engine's start-up drives it):
//     device.EnumerateDisplayModes(32);
//     device.CreateWindow(u" Tarvenne", 32);        // window, pixel format, context
//     device.CheckCapabilities();                     // version, extensions, entry points
//     ... multisampling: ChooseMultisamplePixelFormat, Release, CreateWindow again ...
//     device.ResetTextureUnits();
// Each main-loop frame: GetTimeMs, CountFrame; each drawn frame ends with EndFrame. Every draw
// enables texture targets only through BindTexture or the stage protocol
// (ResetTextureStages, AllocateTextureStage / BindStageTexture ..., FinishTextureStages), so
// the unit cache always equals what GL has enabled. Main thread only.

#include "device/DisplaySettings.h"
#include "device/PixelReads.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <vector>

class GlDeviceHooks;

// What one frame measured: its rate and what its drawing code counted.
struct FrameStats {
    float fps = 0.0f;                  // frames per second over the last whole second
    std::uint32_t drawCalls = 0;
    std::uint32_t vertices = 0;        // vertices or indices submitted
    std::uint32_t triangles = 0;
    std::uint32_t primitives = 0;
    std::uint32_t spare = 0;           // no drawing code counts into it
    std::uint32_t programChanges = 0;  // program binds that changed something
};

// Bytes held by GL objects, added on creation and subtracted on release; never reset.
struct ResourceTotals {
    std::int32_t indexBufferBytes = 0;
    std::int32_t vertexBufferBytes = 0;
    std::int32_t textureBytes = 0;
};

// What the capability check found on the driver.
struct GlCapabilities {
    int textureUnits = 0;              // GL_MAX_TEXTURE_UNITS_ARB, at most kMaxTextureUnits
    bool useShaders = false;           // ARB vertex and fragment programs in use
    bool occlusionQuery = false;
    bool twoSidedStencil = false;      // GL_EXT_stencil_two_side
    bool separateStencil = false;      // GL_ATI_separate_stencil
    bool framebufferObjects = false;   // GL_EXT_framebuffer_object
    bool framebufferBlit = false;      // GL_EXT_framebuffer_blit, with framebuffer objects
    bool nonPowerOfTwoTextures = false;
    bool multisample = false;          // multisampled pixel formats exist
};

class GlDevice {
public:
    static constexpr int kMaxTextureUnits = 8;

    GlDevice();
    virtual ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // The configuration values of the window and device. Until set, the device uses its own
    // copy with the defaults. The object must outlive the device; fallbacks are written into it.
    void SetDisplaySettings(DisplaySettings* settings);
    DisplaySettings& GetDisplaySettings() { return *settings; }
    // The parts above the device that follow its viewport and frame (scene manager, fonts,
    // profiler); not owned, null for none.
    void SetHooks(GlDeviceHooks* hooks);

    // ---- Window, display modes and context ----

    // Fills the display-mode list from the display (or from modes given, as a driver would list
    // them): at least 640 pixels wide, at least minimumBits, frequency 0 or at least 60 Hz,
    // no duplicates, sorted by width, height and frequency.
    void EnumerateDisplayModes(int minimumBits);
    void EnumerateDisplayModes(int minimumBits, const std::vector<DisplayMode>& reported);
    const std::vector<DisplayMode>& GetDisplayModes() const { return displayModes; }
    // Opens the window windowed or full screen (with the fallbacks), makes the context current,
    // sets the cursor and the viewport. False after logging what failed.
    bool CreateWindow(const std::u16string& title, int bitsPerPixel);
    // Finds a multisampled format with the requested sample count; false after logging.
    bool ChooseMultisamplePixelFormat(int bitsPerPixel);
    // Closes the window and context and gives the desktop its mode back. Safe to repeat.
    void Release();
    // Checks the driver's version and extensions and loads the entry points. False after
    // logging the first missing requirement. The second form takes the version and extension
    // texts from the caller instead of the driver (the entry points still come from the driver).
    bool CheckCapabilities();
    bool CheckCapabilities(const char* version, const char* extensions);
    // Switches the living window to full screen in a listed mode or back to a window.
    bool SetDisplayMode(int width, int height, int refreshRate, bool fullscreen);
    // Vertical sync on or off; where the driver does not wait for the vertical blank the window
    // holds itself to the display frequency instead.
    void SetVerticalSync(bool on);

    Window* GetWindow() const { return window; }
    const PixelFormat& GetPixelFormat() const { return pixelFormat; }
    const GlCapabilities& GetCapabilities() const { return caps; }
    bool UseShaders() const { return caps.useShaders; }
    int GetTextureUnitCount() const { return caps.textureUnits; }
    // Sample count asked for ("fsaa" when above 1) and the one chosen (0 = none).
    void SetRequestedSamples(int samples) { requestedSamples = samples; }
    int GetRequestedSamples() const { return requestedSamples; }
    int GetChosenSamples() const { return chosenSamples; }

    // ---- Clock and frame ----

    // Restarts the clock: GetTimeMs counts from here.
    void StartClock();
    // Milliseconds since the clock started; wraps after about 49.7 days.
    std::uint32_t GetTimeMs() const;
    // Ticks of the device clock and their rate (ticks per second, the same for every device).
    static std::uint64_t ReadTicks();
    static std::uint64_t GetTickFrequency();
    // Once per main-loop frame with the frame's time: counts the frame, publishes the
    // statistics of the frame before, and renews the rate once a second.
    void CountFrame(std::uint32_t nowMs);
    // Answers the pixel reads asked for since the last frame, then presents the frame; a GL
    // error at the end of two frames in a row throws Error.
    void EndFrame();
    // Pixels asked for by the code above, read by EndFrame before the swap.
    PixelReads& GetPixelReads() { return pixelReads; }

    const FrameStats& GetFrameStats() const { return publishedStats; }
    // How long the last EndFrame took to present: the frame limiter's sleep and the buffer swap
    // after it (with a software rasteriser the swap also waits for the frame to be drawn).
    float GetLastLimitWaitMs() const { return lastLimitWaitMs; }
    float GetLastSwapMs() const { return lastSwapMs; }
    // The statistics of the frame being drawn; the drawing code adds to them.
    FrameStats& CurrentFrameStats() { return currentStats; }
    ResourceTotals& GetResourceTotals() { return totals; }

    // ---- Viewport and UI scale ----

    // {left, top, right, bottom} in window pixels: always (0, height, width, 0).
    const std::int32_t* GetViewport() const { return viewport; }
    void SetViewportSize(std::uint32_t width, std::uint32_t height);
    void UpdateUiScale();
    float GetUiScaleX() const { return uiScaleX; }
    float GetUiScaleY() const { return uiScaleY; }

    // ---- Texture units and stages ----

    // Binds texture (a GL name; 0 = the white texture) to target on unit (GL_TEXTURE0 + i).
    void BindTexture(unsigned unit, unsigned target, unsigned texture);
    void ResetTextureUnits();
    void ResetTextureStages();
    // The next stage's unit with target enabled on it; past the last unit, the last unit again.
    int AllocateTextureStage(unsigned target);
    int BindStageTexture(unsigned target, unsigned texture, int coordinateSet);
    int BindWhiteTexture();
    // Switches off the units the draw before used and this one does not; returns the stage count.
    int FinishTextureStages();
    // Which texture-coordinate set feeds each unit (-1 = none), kMaxTextureUnits entries.
    const std::int32_t* GetStageTexCoordSets() const { return stageTexCoordSets; }
    // State for untransformed, unlit, textured 2-D drawing with stageCount stages; with shader
    // programs on, the UI program (UseUiProgram) draws, or for 0 stages the plain one
    // (UseUiPlainProgram) where there is one.
    int SetupUiDrawing(int stageCount);
    // After a SetupUiDrawing: from flat drawing to textured (1 stage) or back, the stages and the
    // program alone; the program parameters SetupUiDrawing wrote stand.
    void SwitchUiStages(int stageCount);
    void ToggleUntexturedMode() { untextured = !untextured; }
    bool IsUntexturedMode() const { return untextured; }
    // The target the cache holds enabled on a unit (0 = none).
    unsigned GetEnabledTarget(int unitIndex) const;
    // The GL name of the white texture that stands in for texture 0 and for untextured drawing.
    void SetWhiteTexture(unsigned textureName) { whiteTexture = textureName; }
    unsigned GetWhiteTexture() const { return whiteTexture; }

    // ---- Colours of light 0 ----

    void SetLightColors(const float ambient[4], const float diffuse[4]);
    void ResetLightColors();
    void SetDefaultLightColors(const float ambient[4], const float diffuse[4]);

    // ---- Program parameters ----

    // A fragment-program environment parameter. Inside a parameter run (the draws of one queue
    // flush, where materials are the only writers) a value equal to the one the run already wrote
    // is not sent again: on Mesa's llvmpipe every such write, even of the same value, makes the
    // next draw store the whole fragment state anew (tens of kilobytes per draw). Outside a run
    // every value is sent, since other passes write the same parameters straight to GL.
    void SetFragmentParameter(int index, float x, float y, float z, float w);
    void BeginParameterRun();
    void EndParameterRun();
    // Fragment parameter values sent to GL in this context since it was opened.
    std::uint64_t GetFragmentParameterWrites() const { return fragmentParameterWrites; }

    // ---- Input method ----

    // Counts the fields that want composed text: the system's input method is switched on when
    // the count becomes 1 and off when it becomes 0 (it starts off).
    void EnableIme(bool on);
    int GetImeUseCount() const { return imeUseCount; }
    // The input method's conversion and sentence mode bits, each set bit logged at level 3;
    // false when the system tells none.
    bool GetImeConversionStatus(std::uint32_t& conversion, std::uint32_t& sentence);

protected:
    // Binds the program pair of UI drawing (SetupUiDrawing, shader programs on). The device
    // itself has none; the render device binds its engine UI pair.
    virtual void UseUiProgram() {}
    // Binds the program pair of flat UI drawing, the vertex colour alone; false when there is
    // none (the UI program then draws flat quads with the white texture).
    virtual bool UseUiPlainProgram() { return false; }

private:
    // With shader programs on: the program of UI drawing with stageCount stages (the plain one
    // for none, where there is one, else the UI program and the white texture) and the stages.
    void BindUiStages(int stageCount);

    FrameStats publishedStats;
    FrameStats currentStats;
    ResourceTotals totals;

    DisplaySettings ownSettings;
    DisplaySettings* settings = &ownSettings;
    GlDeviceHooks* hooks = nullptr;
    PixelReads pixelReads;

    Window* window = nullptr;
    PixelFormat pixelFormat;
    std::vector<DisplayMode> displayModes;
    GlCapabilities caps;
    int requestedSamples = 0;
    int chosenSamples = 0;       // the multisample format chosen, 0 = none

    std::int32_t viewport[4] = {0, 0, 0, 0};
    float uiScaleX = 1.0f;
    float uiScaleY = 1.0f;

    std::uint64_t startTicks = 0;
    std::uint32_t fpsWindowStart = 0;   // ms
    std::int32_t fpsWindowFrames = 0;
    bool previousFrameHadGlError = false;
    float lastLimitWaitMs = 0.0f;        // the last present's sleep for the frame limiter
    float lastSwapMs = 0.0f;             // the last present's swap, without that sleep

    int imeUseCount = 0;                 // fields holding the input method on

    unsigned whiteTexture = 0;
    unsigned unitTargets[kMaxTextureUnits] = {};   // target enabled on each unit, 0 = none
    int stagesAllocated = 0;                       // stages of the draw being set up
    int previousStageCount = 0;                    // stages of the draw before
    std::int32_t stageTexCoordSets[kMaxTextureUnits] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool untextured = false;

    float defaultAmbient[4] = {0, 0, 0, 0};
    float defaultDiffuse[4] = {0, 0, 0, 0};
    float appliedAmbient[4] = {0, 0, 0, 0};
    float appliedDiffuse[4] = {0, 0, 0, 0};

    static constexpr int kCachedFragmentParameters = 32;
    bool parameterRun = false;
    std::uint32_t knownFragmentParameters = 0;     // bit i: sentFragmentParameters[i] holds GL's value
    float sentFragmentParameters[kCachedFragmentParameters][4] = {};
    std::uint64_t fragmentParameterWrites = 0;
};

// Microseconds for a difference of device clock ticks.
std::uint64_t TicksToMicroseconds(std::uint64_t ticks);

// The name of the primary display adapter, read once (a 1,024-byte buffer); "unknown" when
// none could be found.
const char* GetPrimaryDisplayDevice();
