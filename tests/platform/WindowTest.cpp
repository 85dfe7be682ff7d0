#include "platform/Gl.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

// One hidden window with the game's pixel format for the whole suite.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(StartVideo());
        WindowDesc desc;
        desc.title = "window test";
        desc.className = "Brennock";
        desc.width = 320;
        desc.height = 240;
        desc.hidden = true;
        window = Window::Create(desc);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(LoadGlCoreEntryPoints());
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
        ClearGlEntryPoints();
        StopVideo();
    }
    void SetUp() override
    {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->MakeCurrent());
        for (WindowEvent e; window->PollEvent(e);) {
        }
    }

    // Pushes an event as the system would queue it.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

    static Window* window;
};

Window* WindowTest::window = nullptr;

}  // namespace

TEST_F(WindowTest, ContextHasTheRequestedPixelFormat)
{
    const PixelFormat& format = window->GetPixelFormat();
    EXPECT_EQ(format.colorBits, 32);
    EXPECT_EQ(format.alphaBits, 8);
    EXPECT_GE(format.depthBits, 24);
    EXPECT_EQ(format.stencilBits, 8);
    EXPECT_EQ(format.samples, 0);
}

TEST_F(WindowTest, ClearedFrameReadsBackBeforeTheSwap)
{
    gl.ClearColor(1.0f, 0.0f, 0.5f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(ReadFramebufferRgba(10, 10, 2, 2, pixels));
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_NEAR(pixels[2], 128, 1);
    EXPECT_TRUE(window->Swap());
}

TEST_F(WindowTest, ProbingTheDriverKeepsTheWindowsContextCurrent)
{
    char renderer[1024];
    EXPECT_TRUE(QueryGlRendererName(renderer, sizeof renderer));
    EXPECT_GT(std::strlen(renderer), 0u);
    EXPECT_TRUE(IsMultisampleAvailable(4, 32));
    EXPECT_FALSE(IsMultisampleAvailable(1, 32));

    // Still drawing into the window: its clear colour reads back.
    gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, 1, 1, pixels));
    EXPECT_EQ(pixels[1], 255);
}

TEST_F(WindowTest, MultisampledWindowGetsItsSamples)
{
    WindowDesc desc;
    desc.width = 64;
    desc.height = 64;
    desc.samples = 4;
    desc.hidden = true;
    std::unique_ptr<Window> multisampled(Window::Create(desc));
    ASSERT_NE(multisampled, nullptr);
    EXPECT_EQ(multisampled->GetPixelFormat().samples, 4);
}

TEST_F(WindowTest, DesktopIsThirtyTwoBitsAndModesAreListed)
{
    DisplayMode desktop;
    ASSERT_TRUE(GetDesktopDisplayMode(desktop));
    EXPECT_EQ(desktop.bitsPerPixel, 32);
    EXPECT_FALSE(ListDisplayModes().empty());
    DisplayMode absent{123, 45, 32, 60};
    EXPECT_FALSE(IsDisplayModeAvailable(absent));
}

TEST_F(WindowTest, ResizeArrivesAsResizedEvent)
{
    window->SetClientSize(400, 300);
    bool resized = false;
    for (WindowEvent e; window->PollEvent(e);)
        if (e.type == WindowEventType::Resized) {
            EXPECT_EQ(e.x, 400);
            EXPECT_EQ(e.y, 300);
            resized = true;
        }
    EXPECT_TRUE(resized);
    int width = 0, height = 0;
    window->GetClientSize(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
}

TEST_F(WindowTest, InputEventsBecomeWindowEvents)
{
    const Uint32 id = 0;  // injected events name no window
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = id;
    key.key.repeat = 1;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    key.key.keysym.sym = SDLK_a;
    key.key.keysym.mod = KMOD_LCTRL | KMOD_RSHIFT;
    Push(key);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xED\x95\x9C");  // a Hangul syllable, UTF-8
    Push(text);

    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text, "\xE3\x84\xB1");
    edit.edit.start = 1;
    edit.edit.length = 0;
    Push(edit);

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.clicks = 2;
    click.button.x = 17;
    click.button.y = 23;
    Push(click);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(wheel);

    WindowEvent e;
    ASSERT_TRUE(window->PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::KeyDown);
    EXPECT_EQ(e.scancode, 4);  // the USB usage of A
    EXPECT_EQ(e.keycode, 'a');
    EXPECT_EQ(e.modifiers, kModControl | kModShift);
    EXPECT_TRUE(e.repeat);

    ASSERT_TRUE(window->PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::TextInput);
    EXPECT_STREQ(e.text, "\xED\x95\x9C");

    ASSERT_TRUE(window->PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::TextEditing);
    EXPECT_STREQ(e.text, "\xE3\x84\xB1");
    EXPECT_EQ(e.editStart, 1);

    ASSERT_TRUE(window->PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::MouseButtonDown);
    EXPECT_EQ(e.button, kMouseRight);
    EXPECT_EQ(e.clicks, 2);
    EXPECT_EQ(e.x, 17);
    EXPECT_EQ(e.y, 23);

    ASSERT_TRUE(window->PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::MouseWheel);
    EXPECT_EQ(e.dy, -1);  // a flipped wheel is turned back

    EXPECT_FALSE(window->PollEvent(e));
}

TEST_F(WindowTest, CloseAndQuitArriveAndOtherWindowsEventsDoNot)
{
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    other.window.event = SDL_WINDOWEVENT_CLOSE;
    other.window.windowID = 9999;
    Push(other);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = 0;
    // Our own window's id: found by asking SDL for the window behind the current context.
    close.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    Push(close);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);

    WindowEvent e;
    ASSERT_TRUE(window->PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::Close);
    ASSERT_TRUE(window->PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::Quit);
    EXPECT_FALSE(window->PollEvent(e));
}

// Ctrl+C in the terminal (and a polite kill) ends the game as its menu would: the window layer
// turns the signal into Quit rather than letting it end the process.
TEST_F(WindowTest, InterruptAndTerminateArriveAsQuit)
{
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(std::raise(signal), 0);
        WindowEvent e;
        ASSERT_TRUE(window->PollEvent(e));
        EXPECT_EQ(e.type, WindowEventType::Quit);
        EXPECT_FALSE(window->PollEvent(e));
    }
}

TEST_F(WindowTest, SwapIntervalAndFrameLimit)
{
    window->SetFrameLimit(60);
    EXPECT_EQ(window->GetFrameLimit(), 60);
    window->SetFrameLimit(0);
    EXPECT_EQ(window->GetFrameLimit(), 0);
    // Whether the driver takes an interval differs (offscreen takes it, Xvfb refuses); either
    // answer must leave the window usable.
    window->SetSwapInterval(1);
    window->SetSwapInterval(0);
    EXPECT_TRUE(window->Swap());
}
