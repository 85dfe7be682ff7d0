// Input and closing for the game's window from outside, through Xlib and XTest (kept apart: its
// macros clash with the test framework's names). No test framework here: the start-up benchmark
// links this file too, and every sender says false when its input could not be given.

#include "tests/app/ProcessSupport.h"

#include <initializer_list>

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace process_test {

namespace {

// Xlib's own error handler ends the process on any error, and the game's windows come and go
// under the test: a window found by its title may be unmapped (XGetImage: BadMatch) or destroyed
// (BadWindow) before the next request reaches it. Such a request fails and says so by its result.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

Display* OpenDisplay()
{
    XSetErrorHandler(IgnoreXError);
    return XOpenDisplay(nullptr);
}

}  // namespace

bool CloseWindowByTitle(const char* title)
{
    Display* display = OpenDisplay();
    if (!display)
        return false;
    bool sent = false;
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        for (unsigned i = 0; i < count && !sent; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name) {
                if (std::strcmp(name, title) == 0) {
                    XEvent event{};
                    event.xclient.type = ClientMessage;
                    event.xclient.window = children[i];
                    event.xclient.message_type = protocols;
                    event.xclient.format = 32;
                    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
                    event.xclient.data.l[1] = CurrentTime;
                    sent = XSendEvent(display, children[i], False, NoEventMask, &event) != 0;
                }
                XFree(name);
            }
        }
        if (children)
            XFree(children);
    }
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

namespace {

// The top-level window with that title, or 0.
Window FindByTitle(Display* display, const char* title)
{
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            // The name's bytes, whatever their encoding (a UTF-8 name is not read by XFetchName).
            XTextProperty name{};
            if (XGetWMName(display, children[i], &name) && name.value) {
                if (name.format == 8 && std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title)
                    found = children[i];
                XFree(name.value);
            }
        }
        if (children)
            XFree(children);
    }
    return found;
}

}  // namespace

bool CaptureWindowByTitle(const char* title, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    Display* display = OpenDisplay();
    if (!display)
        return false;
    bool captured = false;
    if (Window window = FindByTitle(display, title)) {
        XWindowAttributes attributes{};
        // Only a window on the screen has pixels to read.
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
            width = attributes.width;
            height = attributes.height;
            if (XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
                pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x)
                        pixels[static_cast<std::size_t>(y) * width + x] =
                            static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
                }
                XDestroyImage(image);
                captured = true;
            }
        }
    }
    XCloseDisplay(display);
    return captured;
}

namespace {

// The input goes through the XTest extension: the X server makes of it the same events a real
// keyboard and mouse make (pointer moves, focus, grabs), not events flagged as sent by a client.
// A display without it is named on stderr, so a test that cannot send says why.
Display* OpenInputDisplay()
{
    Display* display = OpenDisplay();
    if (!display) {
        std::fprintf(stderr, "process test: cannot open the X display %s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return nullptr;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "process test: the X server has no XTEST extension: input cannot be sent\n");
        XCloseDisplay(display);
        return nullptr;
    }
    return display;
}

// The window's (x, y) on the root window, where the X server's pointer lives.
bool ToRoot(Display* display, Window window, int x, int y, int& rootX, int& rootY)
{
    Window child = 0;
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                                 &child) != 0;
}

// The pointer goes to the window's (x, y), as a mouse moved there.
bool MovePointer(Display* display, Window window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    if (!ToRoot(display, window, x, y, rootX, rootY))
        return false;
    const bool sent = XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime) != 0;
    XSync(display, False);
    return sent;
}

// Keys go where the keyboard's focus is: with no window manager it follows the pointer, so the
// window gets the focus outright (the pointer may rest anywhere after a click).
void FocusForKeys(Display* display, Window window)
{
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

// Presses (true) and releases (false) of the key, in order.
bool SendKeyEvents(const char* title, unsigned long keysym, std::initializer_list<bool> presses)
{
    Display* display = OpenInputDisplay();
    if (!display)
        return false;
    const Window window = FindByTitle(display, title);
    const KeyCode code = XKeysymToKeycode(display, static_cast<KeySym>(keysym));
    bool sent = window != 0 && code != 0;
    if (sent)
        FocusForKeys(display, window);
    bool first = true;
    for (bool press : presses) {
        if (!sent)
            break;
        // A press and its release in the same instant can fall into one frame of the game's
        // event loop; the release comes a moment later, as a finger lifts.
        if (!first)
            usleep(30000);
        first = false;
        sent = XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime) != 0;
        XSync(display, False);
    }
    XCloseDisplay(display);
    return sent;
}

}  // namespace

bool SendKeyByTitle(const char* title, unsigned long keysym)
{
    return SendKeyEvents(title, keysym, {true, false});
}

bool SendKeyStateByTitle(const char* title, unsigned long keysym, bool down)
{
    return SendKeyEvents(title, keysym, {down});
}

namespace {

bool SendButton(Display* display, unsigned button, bool press)
{
    const bool sent = XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime) != 0;
    XSync(display, False);
    return sent;
}

// The pointer goes to (fromX, fromY), the button goes down there, the pointer moves to (toX, toY)
// in `steps` moves with it held (none for a click), and the button comes up there.
bool PressAndMove(const char* title, unsigned button, int fromX, int fromY, int toX, int toY, int steps)
{
    Display* display = OpenInputDisplay();
    if (!display)
        return false;
    const Window window = FindByTitle(display, title);
    bool sent = window != 0;
    sent = sent && MovePointer(display, window, fromX, fromY);
    usleep(50000);
    const bool pressed = sent && SendButton(display, button, true);
    sent = pressed;
    usleep(50000);
    for (int i = 1; sent && i <= steps; ++i) {
        sent = MovePointer(display, window, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        usleep(30000);
    }
    // After a drag the pointer is held still a moment before letting go, so that nothing flung
    // keeps moving.
    if (steps > 0)
        usleep(400000);
    // Whatever went wrong above, a button pressed is let go: a button left down on the server
    // would hold every later click of the test.
    if (pressed)
        sent = SendButton(display, button, false) && sent;
    usleep(50000);
    XCloseDisplay(display);
    return sent;
}

}  // namespace

bool DragByTitle(const char* title, int fromX, int fromY, int toX, int toY, int steps)
{
    return PressAndMove(title, Button1, fromX, fromY, toX, toY, steps < 1 ? 1 : steps);
}

bool ClickByTitle(const char* title, int x, int y, int button)
{
    return PressAndMove(title, button == 3 ? Button3 : Button1, x, y, x, y, 0);
}

unsigned long PrintScreenKeysym()
{
    return XK_Print;
}

unsigned long SpaceKeysym()
{
    return XK_space;
}

}  // namespace process_test
