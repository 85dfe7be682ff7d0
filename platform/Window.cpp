/*
 * Implements the window, its GL context, the display queries and the message box on top of SDL2.
 * Pixel format requests go through SDL's global GL attributes, so every path that opens a window
 * or context sets them first and reads back afterwards what the driver gave. Window::Create turns
 * a description into an SDL window plus context and hands both to a Window, which owns them until
 * its destructor. Drawing can move to a second thread by parking the window's own context on a
 * hidden window while a shared one takes its place. PollEvent translates SDL's queue into plain
 * records, and the message box runs under temporary signal handlers.
 */
#include "platform/Window.h"

#include "core/Log.h"

#include <SDL2/SDL.h>
#include <GL/gl.h>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Sets the attributes every window's pixel format is chosen by.
void RequestPixelFormat(int colorBits, int depthBits, int stencilBits, int samples)
{
    // SDL keeps these attributes for the whole program, not per window. Resetting first stops a
    // value from an earlier request, such as a probe's sample count, from leaking into this one.
    // They take effect at the next window and context creation, so this must run before both.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // 32 colour bits ask for 8 of alpha on top of the 24 for red, green and blue; 24, or any other
    // count, asks for none.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, colorBits == 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Both attributes go together: 4 samples request one multisample buffer with 4 samples, while
    // 0 or a negative count requests no buffer and no samples.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// Reads what the current context has, so a context must be current for the answer to describe it.
// A failed query gives 0, which callers treat as "none".
int GetAttribute(SDL_GLattr attribute)
{
    int value = 0;
    return SDL_GL_GetAttribute(attribute, &value) == 0 ? value : 0;
}

DisplayMode ToDisplayMode(const SDL_DisplayMode& mode)
{
    DisplayMode result;
    result.width = mode.w;
    result.height = mode.h;
    // Storage bits, as the options and the configuration count them: an X "depth 24" desktop
    // keeps its pixels in 32 bits.
    result.bitsPerPixel = static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8;
    result.frequency = mode.refresh_rate;
    return result;
}

// The display's own record of a mode, or false when the display has no such mode.
bool FindSdlMode(const DisplayMode& wanted, SDL_DisplayMode& found)
{
    // Only display 0 is searched. The match covers size, storage bits and refresh rate, all of
    // them exactly; where two SDL formats take the same storage, the first listed wins. The caller
    // gets SDL's own record because switching modes needs the pixel format that DisplayMode leaves
    // out.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && ToDisplayMode(mode) == wanted) {
            found = mode;
            return true;
        }
    }
    return false;
}

// A hidden 1 x 1 window with a context, to ask the driver something; restores the caller's
// current context when done.
class ProbeWindow {
public:
    // The caller sets the pixel format attributes beforehand. The previous window and context are
    // noted first, because creating a context makes the new one current. If either step fails,
    // context stays null and IsOpen tells so.
    ProbeWindow()
    {
        previousWindow = SDL_GL_GetCurrentWindow();
        previousContext = SDL_GL_GetCurrentContext();
        window = SDL_CreateWindow("probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window)
            context = SDL_GL_CreateContext(window);
    }
    // The context goes before the window it was made for, and the caller's binding is restored
    // last. With no context current beforehand there is nothing to restore.
    ~ProbeWindow()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        if (previousContext)
            SDL_GL_MakeCurrent(previousWindow, previousContext);
    }
    bool IsOpen() const { return context != nullptr; }

private:
    SDL_Window* previousWindow = nullptr;
    SDL_GLContext previousContext = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// SDL has separate bits for left and right keys; each KMOD mask here covers both, so either Shift
// sets kModShift. The lock bits report the lock's state, not a held key.
unsigned ToModifiers(Uint16 mod)
{
    unsigned result = 0;
    if (mod & KMOD_SHIFT)
        result |= kModShift;
    if (mod & KMOD_CTRL)
        result |= kModControl;
    if (mod & KMOD_ALT)
        result |= kModAlt;
    if (mod & KMOD_GUI)
        result |= kModSuper;
    if (mod & KMOD_CAPS)
        result |= kModCapsLock;
    if (mod & KMOD_NUM)
        result |= kModNumLock;
    return result;
}

void CopyWindowText(char (&target)[WindowEvent::kTextSize], const char* text)
{
    // Stops at 31 bytes, leaving the last of the 32 for the terminator, so longer text is cut to
    // fit the event record.
    std::size_t length = 0;
    while (length < WindowEvent::kTextSize - 1 && text[length])
        ++length;
    std::memcpy(target, text, length);
    target[length] = 0;
}

}  // namespace

bool StartVideo()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogError("Window: video start failed; %s", SDL_GetError());
        return false;
    }
    return true;
}

void StopVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A mode SDL cannot describe is skipped. Modes that differ only in a pixel format of equal storage
// size come out as equal entries, which are not merged here.
std::vector<DisplayMode> ListDisplayModes()
{
    std::vector<DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back(ToDisplayMode(mode));
    }
    return modes;
}

bool GetDesktopDisplayMode(DisplayMode& mode)
{
    SDL_DisplayMode desktop;
    // On failure the caller's mode is left as it was.
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return false;
    mode = ToDisplayMode(desktop);
    return true;
}

bool IsDisplayModeAvailable(const DisplayMode& mode)
{
    SDL_DisplayMode found;
    return FindSdlMode(mode, found);
}

bool QueryGlRendererName(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    // From here on a failure leaves an empty string in the buffer, so the caller can print it
    // whatever the result.
    buffer[0] = 0;
    RequestPixelFormat(32, 24, 8, 0);
    ProbeWindow probe;
    if (!probe.IsOpen())
        return false;
    // The lookup goes through SDL while the probe's context is current; glGetString has an answer
    // only with a current context.
    auto getString = reinterpret_cast<const GLubyte*(APIENTRY*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* renderer = getString ? getString(GL_RENDERER) : nullptr;
    if (!renderer)
        return false;
    // The driver owns the text, so it is copied while the probe still lives. strncpy does not
    // terminate a text that fills its count, hence the explicit zero: with size 8, "llvmpipe"
    // becomes "llvmpip".
    std::strncpy(buffer, reinterpret_cast<const char*>(renderer), static_cast<std::size_t>(size) - 1);
    buffer[size - 1] = 0;
    return true;
}

bool IsMultisampleAvailable(int samples, int colorBits)
{
    // One sample per pixel is ordinary drawing, so it does not count as multisampling.
    if (samples <= 1)
        return false;
    RequestPixelFormat(colorBits, 24, 8, samples);
    ProbeWindow probe;
    // The attributes now describe the probe's context: what the driver really gave.
    return probe.IsOpen() && GetAttribute(SDL_GL_MULTISAMPLESAMPLES) >= samples;
}

namespace {

constexpr int kMessageBoxSignalExitCode = 1;
pid_t gBoxOwner = 0;   // the process that shows the box

// Appends the decimal digits of value to text at length; async-signal-safe.
void AppendNumber(char* text, std::size_t& length, long value)
{
    // Digits come out lowest first and are then copied in reverse: 407 is stored as 7, 0, 4 and
    // appended as "407". The do-while makes 0 produce one digit. No terminator is written; the
    // caller appends what follows.
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 24);
    while (count > 0)
        text[length++] = digits[--count];
}

// The video system shows the box from a process of its own, forked by the thread that asked for
// it (this program's main thread): it goes with the program. Async-signal-safe.
void EndBoxProcesses()
{
    // The main thread's id equals the process id, so process 1234 reads
    // "/proc/self/task/1234/children". Copying sizeof "/children" bytes brings the terminator
    // along. The path is built by hand because the printf family is not async-signal-safe.
    char path[64] = "/proc/self/task/";
    std::size_t length = std::strlen(path);
    AppendNumber(path, length, static_cast<long>(::getpid()));
    std::memcpy(path + length, "/children", sizeof "/children");
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    char list[512];
    const ssize_t size = ::read(file, list, sizeof list);
    ::close(file);
    // The list is process ids separated by spaces. A character that is not a digit closes the
    // number before it: "1234 1240 " signals 1234 and then 1240. A failed read gives a negative
    // size and skips the loop.
    long child = 0;
    for (ssize_t i = 0; i < size; ++i) {
        if (list[i] >= '0' && list[i] <= '9') {
            child = child * 10 + (list[i] - '0');
        } else {
            // Zero must not reach kill, where it would mean the caller's whole process group. It
            // occurs here when two separators follow each other.
            if (child > 0)
                ::kill(static_cast<pid_t>(child), SIGTERM);
            child = 0;
        }
    }
    // Covers a list that ends in a digit, with no separator to close the last number.
    if (child > 0)
        ::kill(static_cast<pid_t>(child), SIGTERM);
}

// The box's own event loop never sees the quit request the video system makes of SIGINT and
// SIGTERM: while it is up, either ends the program at once (the box with it), with the status
// of a failed start.
void EndOnSignal(int)
{
    // A forked process inherits the handlers along with the value of gBoxOwner, but has its own
    // process id, so the comparison tells the two apart.
    if (::getpid() != gBoxOwner)
        ::_exit(kMessageBoxSignalExitCode);   // the box's own process: the program says it
    // The box's process must be ended before this one exits, or it would stay on screen without
    // its program.
    EndBoxProcesses();
    static const char kLine[] = "Window: message box ended by a signal\n";
    // write is used because the logger cannot be relied on inside a signal handler. The count
    // leaves out the string's terminator.
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, kLine, sizeof kLine - 1);
    ::_exit(kMessageBoxSignalExitCode);
}

}  // namespace

bool ShowMessageBox(const char* title, const char* text)
{
    // Stored before the handlers are installed: a signal arriving with the id still 0 would make
    // the program take itself for the box's process and leave without ending the box.
    gBoxOwner = ::getpid();
    struct sigaction ending = {};
    ending.sa_handler = EndOnSignal;
    sigemptyset(&ending.sa_mask);
    struct sigaction previousInterrupt = {};
    struct sigaction previousTerminate = {};
    sigaction(SIGINT, &ending, &previousInterrupt);
    sigaction(SIGTERM, &ending, &previousTerminate);
    // Blocks until the user dismisses the box, so the handlers stay in force for exactly that
    // time.
    const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0;
    // The earlier handlers come back whether or not the box could be shown, so that SIGINT and
    // SIGTERM reach the video system again as quit requests.
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    return shown;
}

// Each failure undoes the steps before it, so null means nothing is left to free. On success the
// caller owns the Window and deletes it to close everything.
Window* Window::Create(const WindowDesc& desc, WindowError* error)
{
    if (error)
        *error = WindowError::None;
    if (!desc.className.empty()) {
        SDL_SetHint(SDL_HINT_APP_NAME, desc.className.c_str());
        SDL_SetHint("SDL_VIDEO_X11_WMCLASS", desc.className.c_str());
    }
    // Must precede the window's creation, as the window's visual is chosen from these attributes.
    RequestPixelFormat(desc.colorBits, desc.depthBits, desc.stencilBits, desc.samples);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (desc.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* sdlWindow = SDL_CreateWindow(desc.title.c_str(), 0, 0, desc.width, desc.height, flags);
    if (!sdlWindow) {
        LogError("Window: window not created; %s", SDL_GetError());
        if (error)
            *error = WindowError::Window;
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        LogError("Window: GL context not created; %s", SDL_GetError());
        SDL_DestroyWindow(sdlWindow);
        if (error)
            *error = WindowError::Context;
        return nullptr;
    }

    // Allocated only once both SDL objects exist, so a Window always has a window and a context.
    // From here its destructor is what releases them.
    Window* window = new Window;
    window->window = sdlWindow;
    window->context = context;
    PixelFormat& format = window->pixelFormat;
    // The new context is current, so these reads give its real format rather than the requested
    // one. With 8 bits in each channel colorBits is 32; without alpha it is 24.
    format.alphaBits = GetAttribute(SDL_GL_ALPHA_SIZE);
    format.colorBits = GetAttribute(SDL_GL_RED_SIZE) + GetAttribute(SDL_GL_GREEN_SIZE) +
                       GetAttribute(SDL_GL_BLUE_SIZE) + format.alphaBits;
    format.depthBits = GetAttribute(SDL_GL_DEPTH_SIZE);
    format.stencilBits = GetAttribute(SDL_GL_STENCIL_SIZE);
    format.doubleBuffer = GetAttribute(SDL_GL_DOUBLEBUFFER) != 0;
    format.samples = GetAttribute(SDL_GL_MULTISAMPLEBUFFERS) ? GetAttribute(SDL_GL_MULTISAMPLESAMPLES) : 0;
    return window;
}

// The context is released and deleted before the windows it may be bound to. Shared contexts are
// not tracked here, so they must go through DestroySharedContext before this runs.
Window::~Window()
{
    if (fullscreen)
        SDL_SetWindowFullscreen(window, 0);  // gives the desktop its own mode back
    if (SDL_GL_GetCurrentContext() == context)
        SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    if (parking)
        SDL_DestroyWindow(parking);
    SDL_DestroyWindow(window);
}

bool Window::MakeCurrent()
{
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        LogError("Window: GL context not made current; %s", SDL_GetError());
        return false;
    }
    return true;
}

// Wraps the SDL handle so that the header needs only a forward declaration and no SDL type.
struct SharedGlContext {
    SDL_GLContext context = nullptr;
};

SharedGlContext* Window::CreateSharedContext()
{
    SDL_GLContext own = SDL_GL_GetCurrentContext();
    // SDL shares with whatever context is current, so with another one current the new context
    // would share the wrong objects, or none.
    if (own != context) {
        LogError("Window: a shared context needs the window's context current");
        return nullptr;
    }
    // Asks again for what the window's context actually got, since both contexts must suit the
    // same window. Any alpha bits map back to a request for 32 colour bits, none to 24.
    RequestPixelFormat(pixelFormat.alphaBits > 0 ? 32 : 24, pixelFormat.depthBits, pixelFormat.stencilBits,
                       pixelFormat.samples);
    // Created at the first call and kept for later ones, and needed by ParkContext. It is made
    // after the format request because the window's own context will be bound to it.
    if (!parking) {
        parking = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!parking) {
            LogError("Window: parking window not created; %s", SDL_GetError());
            return nullptr;
        }
    }
    // Switched on for this one creation and off again at once, so that contexts made later do not
    // share by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext made = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Creating a context makes it current: the window's own comes back.
    SDL_GL_MakeCurrent(window, context);
    if (!made) {
        LogError("Window: shared GL context not created; %s", SDL_GetError());
        return nullptr;
    }
    auto* shared = new SharedGlContext;
    shared->context = made;
    return shared;
}

// Belongs on the thread that owns the window's context, since it ends by making that context
// current there. The drawing thread must have released the shared one first.
void Window::DestroySharedContext(SharedGlContext* shared)
{
    if (!shared)
        return;
    if (shared->context)
        SDL_GL_DeleteContext(shared->context);
    // Deleting may leave no context current on this thread.
    SDL_GL_MakeCurrent(window, context);
    delete shared;
}

bool Window::ParkContext()
{
    // The hidden window exists only after CreateSharedContext has made it; before that, parking
    // fails and the window's context stays where it was.
    if (!parking || SDL_GL_MakeCurrent(parking, context) != 0) {
        LogError("Window: GL context not parked; %s", SDL_GetError());
        return false;
    }
    return true;
}

bool Window::MakeSharedCurrent(SharedGlContext* shared)
{
    // Binds to the visible window, so the window's own context must already be parked.
    if (!shared || SDL_GL_MakeCurrent(window, shared->context) != 0) {
        LogError("Window: shared GL context not made current; %s", SDL_GetError());
        return false;
    }
    return true;
}

void Window::ReleaseCurrentContext()
{
    SDL_GL_MakeCurrent(nullptr, nullptr);
}

// Leaves the limiter and lastLimitWaitUs untouched, so a drawing thread can present without
// altering the state Swap keeps on the main thread.
void Window::SwapNow()
{
    SDL_GL_SwapWindow(window);
}

void Window::GetDrawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(window, &width, &height);
}

bool Window::Swap()
{
    // The wait comes before the swap, so the limit spaces out the moments at which frames appear.
    // Its length is kept for GetLastLimitWaitUs.
    lastLimitWaitUs = limiter.Wait();
    SDL_GL_SwapWindow(window);
    return true;
}

bool Window::SetSwapInterval(int interval)
{
    // The interval applies to the context that is current, so the window's context must be current
    // when this is called.
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void Window::SetFrameLimit(int framesPerSecond)
{
    limiter.SetRate(framesPerSecond);
}

int Window::GetFrameLimit() const
{
    return limiter.GetRate();
}

bool Window::SetFullscreen(const DisplayMode* mode)
{
    if (!mode) {
        // Zero flags mean an ordinary window. The fullscreen field changes only after SDL agrees,
        // because the destructor relies on it to decide whether the desktop's mode must be
        // restored.
        if (SDL_SetWindowFullscreen(window, 0) != 0) {
            LogError("Window: leaving full screen failed; %s", SDL_GetError());
            return false;
        }
        fullscreen = false;
        return true;
    }
    SDL_DisplayMode sdlMode;
    // A mode the display does not list is refused here without a log line and with the window
    // unchanged.
    if (!FindSdlMode(*mode, sdlMode))
        return false;
    // The mode is stored in the window first, because SDL_WINDOW_FULLSCREEN switches the display
    // to the window's stored mode.
    if (SDL_SetWindowDisplayMode(window, &sdlMode) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
        LogError("Window: full screen %dx%d@%d failed; %s", mode->width, mode->height, mode->frequency, SDL_GetError());
        return false;
    }
    fullscreen = true;
    return true;
}

bool Window::IsFullscreen() const
{
    return fullscreen;
}

void Window::SetClientSize(int width, int height)
{
    SDL_SetWindowSize(window, width, height);
}

void Window::GetClientSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(window, &width, &height);
}

void Window::SetTitle(const char* utf8)
{
    SDL_SetWindowTitle(window, utf8);
}

void Window::ShowAndFocus()
{
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

bool Window::HasFocus() const
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool Window::IsMinimized() const
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

// Events without a counterpart here, or meant for another window such as the hidden one, are
// dropped, and the loop goes on to the next. Each "continue" below therefore belongs to the while,
// not to the switch. One call delivers at most one event, so callers repeat it until it returns
// false.
bool Window::PollEvent(WindowEvent& event)
{
    const Uint32 id = SDL_GetWindowID(window);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Cleared for each SDL event, so fields a type does not use hold their defaults. A skipped
        // event also overwrites the record, so its content means nothing when the result is false.
        event = WindowEvent{};
        event.timeMs = e.common.timestamp;
        switch (e.type) {
        case SDL_QUIT:
            event.type = WindowEventType::Quit;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id)
                continue;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: event.type = WindowEventType::Close; return true;
            // SDL sends this for changes made by the program as well as by the user. The separate
            // RESIZED event falls to the default case, so one change is not reported twice.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                event.type = WindowEventType::Resized;
                event.x = e.window.data1;
                event.y = e.window.data2;
                return true;
            case SDL_WINDOWEVENT_EXPOSED: event.type = WindowEventType::Exposed; return true;
            case SDL_WINDOWEVENT_MINIMIZED: event.type = WindowEventType::Minimized; return true;
            case SDL_WINDOWEVENT_RESTORED: event.type = WindowEventType::Restored; return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED: event.type = WindowEventType::FocusGained; return true;
            case SDL_WINDOWEVENT_FOCUS_LOST: event.type = WindowEventType::FocusLost; return true;
            case SDL_WINDOWEVENT_ENTER:
                // Kept here as well as reported, so IsPointerInside is only as current as the last
                // event polled.
                pointerInside = true;
                event.type = WindowEventType::MouseEnter;
                return true;
            case SDL_WINDOWEVENT_LEAVE:
                pointerInside = false;
                event.type = WindowEventType::MouseLeave;
                return true;
            default: continue;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Injected and background events carry no window: they are the main window's.
            if (e.key.windowID != id && e.key.windowID != 0)
                continue;
            event.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
            event.scancode = e.key.keysym.scancode;
            event.keycode = e.key.keysym.sym;
            event.modifiers = ToModifiers(e.key.keysym.mod);
            event.repeat = e.key.repeat != 0;
            return true;
        case SDL_TEXTEDITING:
            if (e.edit.windowID != id && e.edit.windowID != 0)
                continue;
            event.type = WindowEventType::TextEditing;
            CopyWindowText(event.text, e.edit.text);
            event.editStart = e.edit.start;
            event.editLength = e.edit.length;
            return true;
        case SDL_TEXTINPUT:
            if (e.text.windowID != id && e.text.windowID != 0)
                continue;
            event.type = WindowEventType::TextInput;
            CopyWindowText(event.text, e.text.text);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != id && e.motion.windowID != 0)
                continue;
            event.type = WindowEventType::MouseMove;
            event.x = e.motion.x;
            event.y = e.motion.y;
            event.dx = e.motion.xrel;
            event.dy = e.motion.yrel;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID != id && e.button.windowID != 0)
                continue;
            event.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::MouseButtonDown : WindowEventType::MouseButtonUp;
            event.x = e.button.x;
            event.y = e.button.y;
            event.button = e.button.button;
            event.clicks = e.button.clicks;
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.windowID != id && e.wheel.windowID != 0)
                continue;
            event.type = WindowEventType::MouseWheel;
            // A flipped wheel reports its values negated, as with "natural" scrolling. Multiplying
            // by -1 undoes that: y = -1 when flipped becomes 1, the same as an unflipped notch
            // away from the user.
            const int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            event.dx = e.wheel.x * sign;
            event.dy = e.wheel.y * sign;
            return true;
        }
        default:
            continue;
        }
    }
    return false;
}
