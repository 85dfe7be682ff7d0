// The window, display modes and GL context of the device, and the capability check.

#include "device/GlWindow.h"

#include "core/Log.h"
#include "device/Cursor.h"
#include "device/DisplaySettings.h"
#include "device/GlDevice.h"
#include "device/RenderTarget.h"
#include "platform/Gl.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

constexpr int kMinimumModeWidth = 640;
constexpr int kMinimumModeFrequency = 60;
constexpr int kDesktopBits = 32;
constexpr int kDepthBits = 24;
constexpr int kStencilBits = 8;
// The X11 window class of the game window.
constexpr const char* kWindowClassName = "Brennock";
// The oldest GL the renderer runs on. Compared in double precision: the single-precision 1.2
// widened (1.2000000476837158) would turn away a driver that reports exactly "1.2".
constexpr double kMinimumGlVersion = 1.2;

std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Each half carries 10 bits, added to 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600. The second unit is consumed together with the first.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate
        }
        // The lead byte tells the length and each following byte carries 6 bits: 0xE9 becomes C3
        // A9, 0x20AC becomes E2 82 AC, 0x1F600 becomes F0 9F 98 80. Shifts bind tighter than & and
        // |, so they need no parentheses of their own.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Loads every entry point group that the capability check found.
bool LoadGlEntryPoints(const GlCapabilities& caps)
{
    // The first group that fails keeps the later ones from loading and makes the result false; a
    // group whose flag is off is no failure.
    bool loaded = LoadGlCoreEntryPoints() && LoadGlBufferObjectEntryPoints() && LoadGlTextureCompressionEntryPoints();
    if (caps.useShaders)
        loaded = loaded && LoadGlProgramEntryPoints();
    if (caps.occlusionQuery)
        loaded = loaded && LoadGlOcclusionQueryEntryPoints();
    if (caps.twoSidedStencil)
        loaded = loaded && LoadGlStencilTwoSideEntryPoints();
    if (caps.separateStencil)
        loaded = loaded && LoadGlSeparateStencilEntryPoints();
    if (caps.framebufferObjects)
        loaded = loaded && LoadGlFramebufferObjectEntryPoints();
    if (caps.framebufferBlit)
        loaded = loaded && LoadGlFramebufferBlitEntryPoints();
    return loaded;
}

}  // namespace

std::vector<DisplayMode> FilterDisplayModes(const std::vector<DisplayMode>& reported, int minimumBits)
{
    std::vector<DisplayMode> modes;
    for (const DisplayMode& mode : reported) {
        if (mode.width < kMinimumModeWidth || mode.bitsPerPixel < minimumBits)
            continue;
        if (mode.frequency != 0 && mode.frequency < kMinimumModeFrequency)
            continue;
        // Duplicates are dropped before sorting, by searching what was kept, so the first report
        // of a mode wins.
        if (std::find(modes.begin(), modes.end(), mode) != modes.end())
            continue;
        modes.push_back(mode);
    }
    // Bits per pixel take no part in the order.
    std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        // Ascending frequency matters to ChooseWindowMode: its fallback is the first mode of the
        // right size and depth, and thus the one with the lowest rate.
        return std::tie(a.width, a.height, a.frequency) < std::tie(b.width, b.height, b.frequency);
    });
    return modes;
}

// Returns true when the configured size is usable and nothing was changed, false after writing a
// replacement into settings. CreateWindow runs it before ChooseWindowMode, which looks for a mode
// of exactly this size.
bool FitWindowSize(DisplaySettings& settings, const std::vector<DisplayMode>& modes)
{
    const int minimumWidth = std::max(settings.minimumWindowWidth, 1);
    const int minimumHeight = std::max(settings.minimumWindowHeight, 1);
    auto fits = [&](int width, int height) {
        return width >= minimumWidth && height >= minimumHeight && width <= kMaxWindowSide && height <= kMaxWindowSide;
    };
    if (fits(settings.windowWidth, settings.windowHeight))
        return true;
    int width = DisplaySettings{}.windowWidth;
    int height = DisplaySettings{}.windowHeight;
    // The largest mode by area; a display whose modes are all smaller than the default gets it.
    const DisplayMode* largest = nullptr;
    for (const DisplayMode& mode : modes)
        if (fits(mode.width, mode.height) &&
            (!largest || static_cast<long long>(mode.width) * mode.height >
                             static_cast<long long>(largest->width) * largest->height))
            largest = &mode;
    // The default size stands unless that mode is smaller on either side. Were the default 1024 by
    // 768, a largest mode of 800 by 600 would replace it, while 1920 by 1080 or an empty list
    // would leave it.
    if (largest && (largest->width < width || largest->height < height)) {
        width = largest->width;
        height = largest->height;
    }
    LogError("GlDevice: window size out of range, replaced; windowWidth=%d windowHeight=%d size=%dx%d",
             settings.windowWidth, settings.windowHeight, width, height);
    settings.windowWidth = width;
    settings.windowHeight = height;
    return false;
}

// Settles between full screen and window and keeps settings in step with the outcome, since later
// calls such as SetVerticalSync read it. For full screen it wants size, depth and frequency
// exactly, then gives up the frequency, then gives up full screen.
WindowModeChoice ChooseWindowMode(DisplaySettings& settings, const std::vector<DisplayMode>& modes, int bitsPerPixel,
                                  int desktopBits, const std::function<bool(const DisplayMode&)>& isAvailable)
{
    WindowModeChoice choice;
    // A depth of 0 means the desktop mode could not be read, and windowed mode is then let
    // through. The forced full screen still needs a matching mode below; without one the choice
    // ends as windowed again.
    if (!settings.fullscreen && desktopBits != 0 && desktopBits != kDesktopBits) {
        LogError("Program will executed in fullscreen mode due to invalid windowed mode.");
        settings.fullscreen = true;
    }
    if (!settings.fullscreen)
        return choice;

    const DisplayMode* fallback = nullptr;
    for (const DisplayMode& mode : modes) {
        if (mode.bitsPerPixel != bitsPerPixel || mode.width != settings.windowWidth || mode.height != settings.windowHeight)
            continue;
        if (!fallback)
            fallback = &mode;
        if (mode.frequency == settings.displayFrequency && isAvailable(mode)) {
            choice.fullscreen = true;
            choice.mode = mode;
            return choice;
        }
    }
    // With 1280 by 1024 at 75 Hz wanted and only 60 and 85 listed, the 60 Hz mode is taken and
    // displayFrequency becomes 60.
    if (fallback && isAvailable(*fallback)) {
        settings.displayFrequency = fallback->frequency;
        choice.fullscreen = true;
        choice.mode = *fallback;
        return choice;
    }
    LogError("Program will executed in windowed mode due to invalid full screen mode.");
    settings.fullscreen = false;
    return choice;
}

double ParseGlVersion(const char* version)
{
    if (!version)
        return 0.0;
    // All digits into one integer, divided once by the power of ten of the fraction: the result
    // is the double nearest the text, so "1.2" reads exactly as the literal 1.2.
    constexpr int kMaxDigits = 15;
    // Integers of up to 15 digits stay below 2^53, and powers of ten up to 10^15 are exact as
    // double, so for ordinary versions the division is the one place where rounding happens.
    double digits = 0.0;
    double divisor = 1.0;
    int count = 0;
    const char* p = version;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (count++ < kMaxDigits)
            digits = digits * 10.0 + (*p - '0');
        else
            divisor /= 10.0;  // an absurdly long integer part: keep its magnitude
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p)
            if (count++ < kMaxDigits) {
                digits = digits * 10.0 + (*p - '0');
                divisor *= 10.0;
            }
    return digits / divisor;
}

const char* GetPrimaryDisplayDevice()
{
    static char description[1024];
    // The static buffer starts zeroed, so a non-empty first byte means an earlier call filled it.
    // The "unknown" written on failure counts too: the query is not repeated and the error is
    // logged once.
    if (description[0])
        return description;
    if (!QueryGlRendererName(description, sizeof description) || !description[0]) {
        LogError("No primary device found");
        std::snprintf(description, sizeof description, "unknown");
    }
    return description;
}

void GlDevice::EnumerateDisplayModes(int minimumBits)
{
    EnumerateDisplayModes(minimumBits, ListDisplayModes());
}

void GlDevice::EnumerateDisplayModes(int minimumBits, const std::vector<DisplayMode>& reported)
{
    displayModes = FilterDisplayModes(reported, minimumBits);
}

// The device owns the window made here until Release deletes it, so a second call must follow a
// Release. When the entry points fail to load, the result is false but the window exists and is
// still Release's to close.
bool GlDevice::CreateWindow(const std::u16string& title, int bitsPerPixel)
{
    DisplayMode desktop;
    const int desktopBits = GetDesktopDisplayMode(desktop) ? desktop.bitsPerPixel : 0;
    FitWindowSize(*settings, displayModes);
    const WindowModeChoice choice = ChooseWindowMode(*settings, displayModes, bitsPerPixel, desktopBits, IsDisplayModeAvailable);

    WindowDesc desc;
    desc.title = ToUtf8(title);
    desc.className = kWindowClassName;
    desc.width = settings->windowWidth;
    desc.height = settings->windowHeight;
    desc.colorBits = bitsPerPixel;
    desc.depthBits = kDepthBits;
    desc.stencilBits = kStencilBits;
    // The first window is made before CheckCapabilities has set caps.multisample, so it asks for
    // no samples. They take effect when the window is made again after
    // ChooseMultisamplePixelFormat has filled chosenSamples.
    desc.samples = caps.multisample && chosenSamples > 0 ? chosenSamples : 0;
    desc.hidden = true;  // shown once it has its mode
    WindowError error = WindowError::None;
    window = Window::Create(desc, &error);
    if (!window) {
        LogError(error == WindowError::Context ? "Can't create a GL rendering context." : "Window creation error");
        return false;
    }
    if (choice.fullscreen && !window->SetFullscreen(&choice.mode)) {
        LogError("Program will executed in windowed mode due to invalid full screen mode.");
        settings->fullscreen = false;
    }
    pixelFormat = window->GetPixelFormat();
    RenderTarget::SetDepthBits(pixelFormat.depthBits);  // their depth buffers match the window's

    // A window made again (for multisampling) after the capability check gets the same entry
    // points back, and its new context GL's own light 0, which the cached colours must describe.
    if (caps.textureUnits > 0) {
        // A unit count above 0 shows that a capability check went through before, as caps starts
        // with 0 and Release keeps it. The record of enabled texture targets is not renewed here,
        // so ResetTextureUnits must follow.
        if (!LoadGlEntryPoints(caps)) {
            LogError("Can't activate the GL rendering context.");
            return false;
        }
        gl.Lightfv(GL_LIGHT0, GL_AMBIENT, appliedAmbient);
        gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, appliedDiffuse);
        gl.Lightfv(GL_LIGHT0, GL_SPECULAR, appliedDiffuse);
    }

    window->ShowAndFocus();
    SetCursor(kCursorKey);
    SetViewportSize(static_cast<std::uint32_t>(settings->windowWidth), static_cast<std::uint32_t>(settings->windowHeight));
    return true;
}

// Records the sample count only; the current window keeps its format until Release and
// CreateWindow run again. Requests of 0 or 1 count as failure and are logged.
bool GlDevice::ChooseMultisamplePixelFormat(int bitsPerPixel)
{
    if (requestedSamples > 1 && IsMultisampleAvailable(requestedSamples, bitsPerPixel)) {
        chosenSamples = requestedSamples;
        return true;
    }
    LogError("Cannot find right pixel format for multisample(%dx)", requestedSamples);
    return false;
}

void GlDevice::Release()
{
    // A repeated call, or the destructor after an explicit Release, ends here. caps and
    // chosenSamples are kept below, since the next CreateWindow reads them.
    if (!window)
        return;
    // The window gives the desktop its mode back as it closes. The entry points belong to the
    // context that goes with it: no call may reach the driver through them any more.
    delete window;
    window = nullptr;
    pixelFormat = PixelFormat{};
    ClearGlEntryPoints();
}

bool GlDevice::CheckCapabilities()
{
    if (!window) {
        LogError("Can't activate the GL rendering context.");
        return false;
    }
    // GetString is itself a loaded entry point, so the core group must come before the texts can
    // be read.
    if (!LoadGlCoreEntryPoints())
        return false;
    const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    return CheckCapabilities(version, extensions);
}

// Collects into a local and copies it to caps only at the end, so a failed check leaves the former
// caps standing. The shader setting is different: it is switched off in settings as soon as a
// shader requirement is missing. A window must be open even when the texts are passed in, as the
// swap interval is set through it.
bool GlDevice::CheckCapabilities(const char* version, const char* extensions)
{
    // Every optional group is loaded again below only when its extension is there.
    ClearGlEntryPoints();
    if (!LoadGlCoreEntryPoints())
        return false;
    GlCapabilities found;
    GLint units = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    // Limits the count to the size of the per-unit arrays: 32 units reported become 8, a negative
    // value becomes 0.
    found.textureUnits = std::clamp(static_cast<int>(units), 0, kMaxTextureUnits);

    const double number = ParseGlVersion(version);
    if (number == 0.0) {
        LogError("Cannot extract OpenGL version number");
        return false;
    }
    if (number < kMinimumGlVersion) {
        LogError("OpenGL version is less than 1.2");
        return false;
    }

    auto has = [extensions](const char* name) { return HasGlExtension(extensions, name); };
    if (!has("GL_ARB_vertex_buffer_object")) {
        LogError("This graphic card doesn't support OpenGL extension GL_ARB_vertex_buffer_object");
        return false;
    }
    if (!LoadGlBufferObjectEntryPoints())
        return false;
    if (!has("GL_ARB_multitexture")) {
        LogError("This graphic card doesn't support OpenGL extension GL_ARB_multitexture");
        return false;
    }
    // Missing shader support is not fatal: the setting falls to false and the check goes on,
    // leaving drawing to the fixed-function path. Fragment and vertex programs are needed
    // together, so lacking either one turns both off.
    if (settings->useShaders && !has("GL_ARB_fragment_program")) {
        LogError("This graphic card doesn't support OpenGL extension GL_ARB_fragment_program");
        settings->useShaders = false;
    }
    if (settings->useShaders) {
        if (has("GL_ARB_vertex_program")) {
            if (!LoadGlProgramEntryPoints())
                settings->useShaders = false;
        } else {
            LogError("This graphic card doesn't support OpenGL extension GL_ARB_vertex_program");
            settings->useShaders = false;
        }
    }
    if (!has("GL_ARB_texture_compression")) {
        LogError("This graphic card doesn't support OpenGL extension GL_ARB_texture_compression");
        return false;
    }
    if (!LoadGlTextureCompressionEntryPoints())
        return false;
    if (has("GL_ARB_occlusion_query")) {
        found.occlusionQuery = LoadGlOcclusionQueryEntryPoints();
    } else {
        LogError("This graphic card doesn't support OpenGL extension GL_ARB_occlusion_query");
    }
    if (!found.occlusionQuery) {
        // The rest of the program tells occlusion queries apart by this pointer.
        gl.GenQueriesARB = nullptr;
    }
    if (!has("GL_EXT_texture_compression_s3tc")) {
        LogError("This graphic card doesn't support OpenGL extension GL_EXT_texture_compression_s3tc");
        return false;
    }
    if (!has("GL_EXT_bgra")) {
        LogError("This graphic card doesn't support OpenGL extension GL_EXT_bgra");
        return false;
    }
    // These optional features need both the name in the extension text and entry points that load;
    // if either is missing the flag is false and the check goes on.
    found.twoSidedStencil = has("GL_EXT_stencil_two_side") && LoadGlStencilTwoSideEntryPoints();
    found.separateStencil = has("GL_ATI_separate_stencil") && LoadGlSeparateStencilEntryPoints();
    if (!has("GL_EXT_stencil_wrap")) {
        LogError("This graphic card doesn't support OpenGL extension GL_EXT_stencil_wrap");
        return false;
    }
    found.framebufferObjects = has("GL_EXT_framebuffer_object") && LoadGlFramebufferObjectEntryPoints();
    found.framebufferBlit =
        found.framebufferObjects && has("GL_EXT_framebuffer_blit") && LoadGlFramebufferBlitEntryPoints();
    found.nonPowerOfTwoTextures = has("GL_ARB_texture_non_power_of_two");

    // Vertical sync stays off until the application asks for it.
    window->SetSwapInterval(0);
    found.multisample = has("GL_ARB_multisample");
    found.useShaders = settings->useShaders;
    caps = found;

    // GL's light 0 starts white; make it hold what the cache says it holds.
    gl.Lightfv(GL_LIGHT0, GL_AMBIENT, appliedAmbient);
    gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, appliedDiffuse);
    gl.Lightfv(GL_LIGHT0, GL_SPECULAR, appliedDiffuse);
    return true;
}

// Full screen takes only a listed 32-bit mode with the exact size and rate; unlike
// ChooseWindowMode there is no fallback to another rate. With no match it returns before touching
// the window.
bool GlDevice::SetDisplayMode(int width, int height, int refreshRate, bool fullscreen)
{
    if (!window)
        return false;
    if (fullscreen) {
        const DisplayMode* found = nullptr;
        for (const DisplayMode& mode : displayModes) {
            if (mode.bitsPerPixel == kDesktopBits && mode.width == width && mode.height == height &&
                mode.frequency == refreshRate && IsDisplayModeAvailable(mode)) {
                found = &mode;
                break;
            }
        }
        if (!found) {
            LogError("Invalid full screen mode.");
            return false;
        }
        window->SetClientSize(width, height);
        if (!window->SetFullscreen(found)) {
            LogError("Invalid full screen mode.");
            return false;
        }
        return true;
    }
    // The window's resize event then resets the viewport.
    window->SetFullscreen(nullptr);
    window->SetClientSize(width, height);
    return true;
}

void GlDevice::SetVerticalSync(bool on)
{
    if (!window)
        return;
    window->SetSwapInterval(on ? 1 : 0);
    if (!on) {
        window->SetFrameLimit(settings->unsyncedFrameLimit);
        return;
    }
    // Some drivers accept the interval and still do not wait (offscreen), others refuse it
    // (Xvfb): the window holds the display's rate itself, which costs nothing where the swap
    // does wait.
    DisplayMode current;
    int rate = 0;
    if (window->IsFullscreen())
        rate = settings->displayFrequency;
    else if (GetDesktopDisplayMode(current))
        rate = current.frequency;
    // An unknown rate falls back to the configured one, then to 60: with a desktop frequency of 0
    // and a displayFrequency of 0 the limit is 60.
    if (rate <= 0)
        rate = settings->displayFrequency > 0 ? settings->displayFrequency : kMinimumModeFrequency;
    window->SetFrameLimit(rate);
}
