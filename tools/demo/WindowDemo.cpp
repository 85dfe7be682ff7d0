// window_demo: opens the game window with its OpenGL device and draws a moving coloured frame.
//
//     window_demo [--seconds N] [--fullscreen] [--screenshot FILE.png] [--vsync 0|1]
//
// The frame is cleared, a colour wheel of quads turns over it and a bar grows with the frame
// rate; the title shows the frames per second the device counts. With --screenshot the frame
// drawn after one second is read back before its swap and written as a PNG. Closing the window
// or Escape ends it early.

#include "core/Log.h"
#include "device/Cursor.h"
#include "device/GlDevice.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "platform/Window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kEscapeScancode = 41;  // USB usage of Escape

struct Options {
    int seconds = 5;
    bool fullscreen = false;
    bool vsync = true;
    std::string screenshot;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    // An option that needs a value is matched only when another argument follows, so a trailing
    // "--seconds" falls through to the refusal. For "--vsync" the value 0 turns it off and any
    // other number turns it on.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            options.seconds = std::atoi(argv[++i]);
        else if (arg == "--fullscreen")
            options.fullscreen = true;
        else if (arg == "--vsync" && i + 1 < argc)
            options.vsync = std::atoi(argv[++i]) != 0;
        else if (arg == "--screenshot" && i + 1 < argc)
            options.screenshot = argv[++i];
        else
            return false;
    }
    return true;
}

void DrawFrame(GlDevice& device, float seconds)
{
    const std::int32_t* viewport = device.GetViewport();
    // The right and top edges serve as width and height, which holds for a viewport that starts at
    // 0, 0.
    const int width = viewport[2];
    const int height = viewport[1];
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.08f + 0.05f * std::sin(seconds), 0.10f, 0.22f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // The view is always 2 units high and its width follows the window: 1024 by 768 gives -1.33 to
    // 1.33. This keeps the wheel round at any window shape.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    gl.Ortho(-aspect, aspect, -1.0, 1.0, -1.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    device.SetupUiDrawing(0);  // flat: vertex colours show as they are

    // A wheel of twelve coloured quads.
    gl.PushMatrix();
    // 40 degrees a second about the z axis, a full turn in 9 seconds.
    gl.Rotatef(seconds * 40.0f, 0.0f, 0.0f, 1.0f);
    gl.Begin(GL_QUADS);
    for (int i = 0; i < 12; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / 12.0f;
        // Each quad fills 0.8 of its 30-degree share: 24 degrees of colour, then a 6-degree gap.
        const float a1 = a0 + 2.0f * kPi / 12.0f * 0.8f;
        // The 2.1 radians are about a third of a turn, so the three channels peak at different
        // places round the wheel. At angle 0 red is 1.0 while green and blue are about 0.25.
        gl.Color4f(0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::cos(a0 - 2.1f), 0.5f + 0.5f * std::cos(a0 + 2.1f), 1.0f);
        gl.Vertex2f(0.3f * std::cos(a0), 0.3f * std::sin(a0));
        gl.Vertex2f(0.8f * std::cos(a0), 0.8f * std::sin(a0));
        gl.Vertex2f(0.8f * std::cos(a1), 0.8f * std::sin(a1));
        gl.Vertex2f(0.3f * std::cos(a1), 0.3f * std::sin(a1));
    }
    gl.End();
    gl.PopMatrix();

    // A bar along the bottom: one unit of length per 60 frames a second.
    const float fps = device.GetFrameStats().fps;
    // 30 frames a second give a length of 0.5; from 90 upwards it stays at 1.5.
    const float length = std::fmin(fps / 60.0f, 1.5f);
    gl.Begin(GL_QUADS);
    gl.Color4f(1.0f, 0.85f, 0.2f, 1.0f);
    gl.Vertex2f(-aspect + 0.05f, -0.95f);
    gl.Vertex2f(-aspect + 0.05f + length, -0.95f);
    gl.Vertex2f(-aspect + 0.05f + length, -0.9f);
    gl.Vertex2f(-aspect + 0.05f, -0.9f);
    gl.End();
    // The current colour is OpenGL state that outlasts the frame; white keeps the bar's yellow
    // from tinting what is drawn next.
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The wheel and the bar are one Begin/End batch each, drawn with direct GL calls, so they are
    // added to the count by hand.
    device.CurrentFrameStats().drawCalls += 2;
}

}  // namespace

// Returns 2 for a bad command line, 1 when the video, window or capability check fails or the
// screenshot is not written, and 0 otherwise.
int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: window_demo [--seconds N] [--fullscreen] [--screenshot FILE.png] [--vsync 0|1]\n");
        return 2;
    }
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    if (!StartVideo())
        return 1;

    DisplaySettings settings;
    settings.fullscreen = options.fullscreen;
    GlDevice device;
    device.SetDisplaySettings(&settings);
    LoadCursors("Resource");
    device.EnumerateDisplayModes(32);
    if (!device.CreateWindow(u" Tarvenne", 32) || !device.CheckCapabilities()) {
        StopVideo();
        return 1;
    }
    // Texture units and vertical sync are set only once the window exists and its capabilities
    // have been checked.
    device.ResetTextureUnits();
    device.SetVerticalSync(options.vsync);
    LogInfo("window_demo: %s, %d x %d, shaders %s", GetPrimaryDisplayDevice(), settings.windowWidth, settings.windowHeight,
            device.UseShaders() ? "on" : "off");

    Window* window = device.GetWindow();
    const std::uint32_t start = device.GetTimeMs();
    std::uint32_t lastTitle = start;
    // With no file name the picture counts as taken already, so the loop never tries to write one.
    bool screenshotTaken = options.screenshot.empty();
    bool running = true;
    int status = 0;
    while (running) {
        // Empties the event queue before drawing, so a resize takes effect in the same frame. A
        // close or Escape only clears the flag, and the current frame is still finished.
        for (WindowEvent e; window->PollEvent(e);) {
            if (e.type == WindowEventType::Close || e.type == WindowEventType::Quit ||
                (e.type == WindowEventType::KeyDown && e.scancode == kEscapeScancode))
                running = false;
            else if (e.type == WindowEventType::Resized)
                device.SetViewportSize(static_cast<std::uint32_t>(e.x), static_cast<std::uint32_t>(e.y));
        }
        const std::uint32_t now = device.GetTimeMs();
        device.CountFrame(now);
        DrawFrame(device, static_cast<float>(now - start) * 0.001f);

        if (!screenshotTaken && now - start >= 1000) {
            const std::int32_t* viewport = device.GetViewport();
            std::vector<std::uint8_t> pixels;
            if (ReadFramebufferRgba(0, 0, viewport[2], viewport[1], pixels) &&
                WriteRgbaPngFile(options.screenshot.c_str(), viewport[2], viewport[1], pixels.data())) {
                LogInfo("window_demo: screenshot %s", options.screenshot.c_str());
            } else {
                LogError("window_demo: screenshot %s not written", options.screenshot.c_str());
                status = 1;
            }
            // Set after a failure as well: there is one attempt, and a failure shows in the exit
            // status.
            screenshotTaken = true;
        }
        device.EndFrame();

        // The title is renewed at most once a second, counted from its last change.
        if (now - lastTitle >= 1000) {
            char title[64];
            std::snprintf(title, sizeof title, " Tarvenne - %.1f fps", static_cast<double>(device.GetFrameStats().fps));
            window->SetTitle(title);
            lastTitle = now;
        }
        // Tested after drawing, so even "--seconds 0" shows one frame.
        if (now - start >= static_cast<std::uint32_t>(options.seconds) * 1000u)
            running = false;
    }
    LogInfo("window_demo: %.1f frames per second", static_cast<double>(device.GetFrameStats().fps));
    // The device is released while the video system is still running, and the log handlers go last
    // so that shutdown messages can still be logged.
    device.Release();
    FreeCursors();
    StopVideo();
    RemoveLogHandlers();
    return status;
}
