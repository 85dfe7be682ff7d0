#pragma once
// Window: the program's one top-level window with its OpenGL context, and the display it is on.
//
// The engine's device creates it, windowed or full screen in a given display mode, with a pixel
// format of its choosing, and makes its context current on the main thread for the whole run:
//
//     StartVideo();
//     WindowDesc desc;  desc.title = " Tarvenne";  desc.width = 1024;  desc.height = 768;
//     Window* window = Window::Create(desc);      // null after one log line
//     ... draw ...;  window->Swap();
//     for (WindowEvent e; window->PollEvent(e);) ...  // what the window procedure used to receive
//
// Events come out as small plain records in the window's terms (close, size, focus, minimise,
// keys, text, mouse), to be translated into the game's messages by the main loop. Other platform
// modules that need the raw events see them through their own event watch; PollEvent is the one
// place that drains the queue. Nothing of SDL appears here.

#include "platform/WindowFrameLimiter.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SharedGlContext;

// One display mode as the options list it. bitsPerPixel is the storage size of a pixel (32 for
// the usual 8-bit-per-channel desktop), frequency the refresh rate in Hz (0 = unknown).
struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int frequency = 0;

    bool operator==(const DisplayMode&) const = default;
};

// What a window's GL context actually got (the requested format is a wish).
struct PixelFormat {
    int colorBits = 0;    // red + green + blue + alpha
    int alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    bool doubleBuffer = false;
    int samples = 0;      // multisample count, 0 = none
};

struct WindowDesc {
    std::string title;             // UTF-8
    std::string className;         // the X11 window class; empty: the program name
    int width = 1024;              // client area, pixels
    int height = 768;
    int colorBits = 32;            // 32 asks for 8 bits of alpha, anything else for none
    int depthBits = 24;
    int stencilBits = 8;
    int samples = 0;               // multisampling, 0 = off
    bool hidden = false;           // created without being shown (tests, probes)
};

enum class WindowEventType : std::uint8_t {
    Close,            // the user asked to close the window
    Resized,          // x, y: the new client size in pixels
    Exposed,          // the window needs to be drawn again
    Minimized,
    Restored,
    FocusGained,
    FocusLost,
    MouseEnter,
    MouseLeave,
    KeyDown,          // scancode, keycode, modifiers, repeat
    KeyUp,
    TextEditing,      // text: the composition; editStart, editLength: its selection
    TextInput,        // text: committed characters
    MouseMove,        // x, y: position in the client area; dx, dy: motion
    MouseButtonDown,  // x, y, button, clicks
    MouseButtonUp,
    MouseWheel,       // dx, dy: notches (positive y away from the user)
    Quit,             // the session is ending (signal, logout)
};

// Modifier bits of key events.
enum KeyModifier : unsigned {
    kModShift = 1u << 0,
    kModControl = 1u << 1,
    kModAlt = 1u << 2,
    kModSuper = 1u << 3,
    kModCapsLock = 1u << 4,
    kModNumLock = 1u << 5,
};

// Mouse buttons of button events.
enum MouseButton : int {
    kMouseLeft = 1,
    kMouseMiddle = 2,
    kMouseRight = 3,
    kMouseX1 = 4,
    kMouseX2 = 5,
};

struct WindowEvent {
    static constexpr int kTextSize = 32;

    WindowEventType type = WindowEventType::Exposed;
    std::uint32_t timeMs = 0;   // milliseconds since video start
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    int button = 0;             // MouseButton
    int clicks = 0;             // 1 single, 2 double click
    int scancode = 0;           // physical key: its USB HID usage number
    int keycode = 0;            // the key the layout puts there: its character, or 1<<30 | usage
    unsigned modifiers = 0;     // KeyModifier bits
    bool repeat = false;        // key auto-repeat
    int editStart = 0;
    int editLength = 0;
    char text[kTextSize] = {};  // UTF-8, terminated
};

// Starts and stops the video system. Counted: each StartVideo that returned true needs one
// StopVideo. False after logging when no video driver can be opened.
bool StartVideo();
void StopVideo();

// The display's modes as the driver lists them (no filtering), and the desktop's mode.
std::vector<DisplayMode> ListDisplayModes();
bool GetDesktopDisplayMode(DisplayMode& mode);
// Whether the display can be switched to exactly this mode.
bool IsDisplayModeAvailable(const DisplayMode& mode);
// The renderer text of the display adapter's OpenGL driver (its name on this system), read
// through a hidden window. False when no context could be made.
bool QueryGlRendererName(char* buffer, int size);
// Whether a window can have a context with at least this many samples per pixel.
bool IsMultisampleAvailable(int samples, int colorBits);

// Shows a modal message box; false when the system cannot show one (no display).
bool ShowMessageBox(const char* title, const char* text);

// Which step of opening a window failed.
enum class WindowError {
    None,
    Window,    // the window itself (no display, no matching visual)
    Context,   // its GL context
};

class Window {
public:
    // Opens the window (as a window: SetFullscreen switches it) and makes its context current.
    // Null after one log line; error, when given, says which step failed.
    static Window* Create(const WindowDesc& desc, WindowError* error = nullptr);
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool MakeCurrent();
    // Presents the frame: waits for the frame limiter, then swaps the buffers.
    bool Swap();
    // Microseconds the last Swap slept for the frame limiter before swapping.
    std::int64_t GetLastLimitWaitUs() const { return lastLimitWaitUs; }
    // 1 waits for the vertical blank, 0 does not. False when the driver refuses.
    bool SetSwapInterval(int interval);
    // Frames per second the window holds itself to when presenting; 0 = no limit.
    void SetFrameLimit(int framesPerSecond);
    int GetFrameLimit() const;

    // Switches to full screen in mode, or back to a window when mode is null.
    bool SetFullscreen(const DisplayMode* mode);
    bool IsFullscreen() const;
    void SetClientSize(int width, int height);
    void GetClientSize(int& width, int& height) const;
    void SetTitle(const char* utf8);
    // Shows the window and gives it the keyboard focus.
    void ShowAndFocus();
    bool HasFocus() const;
    bool IsMinimized() const;
    // Whether the pointer is over the client area, as the enter and leave events of the window
    // have told so far (inside until the first leave).
    bool IsPointerInside() const { return pointerInside; }

    const PixelFormat& GetPixelFormat() const { return pixelFormat; }

    // Takes the next event of this window; false when none is waiting.
    bool PollEvent(WindowEvent& event);

    // ---- A second context for a drawing thread (the loading screen) ----
    // Only one context may be current on a window at a time (EGL refuses a second one), so while
    // another thread draws into the window, the window's own context waits bound to a hidden
    // 1 x 1 window; the two contexts share textures and buffers.
    //
    //     SharedGlContext* loader = window->CreateSharedContext();  // main thread
    //     window->ParkContext();                                    // main: hands the window over
    //     window->MakeSharedCurrent(loader); ... window->SwapNow(); // drawing thread
    //     Window::ReleaseCurrentContext();                          // drawing thread, when done
    //     window->MakeCurrent();                                    // main: takes it back
    //     window->DestroySharedContext(loader);                     // main thread
    //
    // Made on the main thread while the window's context is current, which it stays; null after
    // a log line.
    SharedGlContext* CreateSharedContext();
    void DestroySharedContext(SharedGlContext* shared);
    // Binds the window's context to the hidden window (main thread).
    bool ParkContext();
    // Makes shared current on the calling thread, drawing into this window.
    bool MakeSharedCurrent(SharedGlContext* shared);
    // The calling thread has no current context any more.
    static void ReleaseCurrentContext();
    // Presents at once, without the frame limiter.
    void SwapNow();
    // The drawable's size in pixels.
    void GetDrawableSize(int& width, int& height) const;

private:
    Window() = default;

    SDL_Window* window = nullptr;
    void* context = nullptr;         // the GL context
    PixelFormat pixelFormat;
    bool fullscreen = false;
    bool pointerInside = true;
    FrameLimiter limiter;
    std::int64_t lastLimitWaitUs = 0;   // the last Swap's sleep for the limiter
    SDL_Window* parking = nullptr;   // the hidden 1 x 1 window of ParkContext; owned
};
