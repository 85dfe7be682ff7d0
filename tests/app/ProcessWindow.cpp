// Closing the game's window from outside, through Xlib (kept apart: its macros clash with the
// test framework's names).

#include "tests/app/ProcessSupport.h"

#include <initializer_list>

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>

namespace process_test {

bool CloseWindowByTitle(const char* title)
{
    Display* display = XOpenDisplay(nullptr);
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
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool captured = false;
    if (Window window = FindByTitle(display, title)) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes)) {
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

// Sends the key events of types (KeyPress, KeyRelease) in order.
bool SendKeyEvents(const char* title, unsigned long keysym, std::initializer_list<int> types)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window window = FindByTitle(display, title);
    const KeyCode code = XKeysymToKeycode(display, static_cast<KeySym>(keysym));
    bool sent = window != 0 && code != 0;
    for (int type : types) {
        if (!sent)
            break;
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.x = event.xkey.y = event.xkey.x_root = event.xkey.y_root = 1;
        event.xkey.keycode = code;
        event.xkey.same_screen = True;
        sent = XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0;
        XFlush(display);
    }
    XCloseDisplay(display);
    return sent;
}

}  // namespace

bool SendKeyByTitle(const char* title, unsigned long keysym)
{
    return SendKeyEvents(title, keysym, {KeyPress, KeyRelease});
}

bool SendKeyStateByTitle(const char* title, unsigned long keysym, bool down)
{
    return SendKeyEvents(title, keysym, {down ? KeyPress : KeyRelease});
}

namespace {

// One pointer event to the window, as the X server delivers it: a move with `held` (the button
// masks down), or a press or release of `button` (1 left, 3 right).
bool SendPointerEvent(Display* display, Window window, int type, int x, int y, unsigned button, unsigned held)
{
    XEvent event{};
    event.type = type;
    long mask = 0;
    if (type == MotionNotify) {
        event.xmotion.display = display;
        event.xmotion.window = window;
        event.xmotion.root = DefaultRootWindow(display);
        event.xmotion.time = CurrentTime;
        event.xmotion.x = event.xmotion.x_root = x;
        event.xmotion.y = event.xmotion.y_root = y;
        event.xmotion.state = held;
        event.xmotion.same_screen = True;
        mask = held != 0 ? PointerMotionMask | ButtonMotionMask : PointerMotionMask;
    } else {
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.time = CurrentTime;
        event.xbutton.x = event.xbutton.x_root = x;
        event.xbutton.y = event.xbutton.y_root = y;
        event.xbutton.button = button;
        event.xbutton.state = held;
        event.xbutton.same_screen = True;
        mask = type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
    }
    const bool sent = XSendEvent(display, window, True, mask, &event) != 0;
    XFlush(display);
    return sent;
}

// The pointer goes to (fromX, fromY), the button goes down there, the pointer moves to (toX, toY)
// in `steps` moves with it held (none for a click), and the button comes up there.
bool PressAndMove(const char* title, unsigned button, int fromX, int fromY, int toX, int toY, int steps)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window window = FindByTitle(display, title);
    const unsigned mask = Button1Mask << (button - 1);
    bool sent = window != 0;
    sent = sent && SendPointerEvent(display, window, MotionNotify, fromX, fromY, 0, 0);
    usleep(50000);
    sent = sent && SendPointerEvent(display, window, ButtonPress, fromX, fromY, button, 0);
    usleep(50000);
    for (int i = 1; sent && i <= steps; ++i) {
        sent = SendPointerEvent(display, window, MotionNotify, fromX + (toX - fromX) * i / steps,
                                fromY + (toY - fromY) * i / steps, 0, mask);
        usleep(30000);
    }
    // After a drag the pointer is held still a moment before letting go, so that nothing flung
    // keeps moving.
    if (steps > 0)
        usleep(400000);
    sent = sent && SendPointerEvent(display, window, ButtonRelease, toX, toY, button, mask);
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
