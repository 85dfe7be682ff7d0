// Real X key presses, sent with xdotool, reaching the game's key state. Runs under Xvfb as its
// own CTest entry (engine_xvfb); elsewhere it skips.
#include "device/InputDevice.h"
#include "device/InputNames.h"
#include "device/InputSystem.h"
#include "device/KeyCombo.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Pumps the window's events and polls the devices until done says so; false after 10 s, a
// bound for a stuck X server, not a measure of speed.
bool PumpUntil(const std::function<bool()>& done)
{
    const Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 10000) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        PollInputDevices();
        if (done())
            return true;
        SDL_Delay(5);
    }
    return false;
}

class InputXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver == nullptr || std::strcmp(driver, "x11") != 0 || std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X server (the engine_xvfb test)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xdotool";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("input", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        ASSERT_TRUE(StartInput());
        keyboard = GetInputDevice(0);
        ASSERT_TRUE(PumpUntil([this] { return SDL_GetKeyboardFocus() == window; })) << "the window never got focus";
    }

    void TearDown() override
    {
        StopInput();
        if (window != nullptr) {
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    SDL_Window* window = nullptr;
    Device* keyboard = nullptr;
};

TEST_F(InputXvfbTest, RealKeyPressesReachTheKeyState)
{
    const int s = KeyIndexFromName("s");
    ASSERT_EQ(std::system("xdotool keydown s"), 0);
    ASSERT_TRUE(PumpUntil([&] { return keyboard->IsButtonDown(s); }));
    EXPECT_TRUE(keyboard->WasButtonPressed(s, false));
    ASSERT_EQ(std::system("xdotool keyup s"), 0);
    ASSERT_TRUE(PumpUntil([&] { return keyboard->IsButtonUp(s); }));
    EXPECT_FALSE(keyboard->WasButtonPressed(s, false));

    const KeyCombo save = KeyCombo::Parse("lcontrol+s");
    ASSERT_EQ(std::system("xdotool key ctrl+s"), 0);
    ASSERT_TRUE(PumpUntil([&] { return keyboard->WasComboPressed(save, true); }));
    EXPECT_TRUE(keyboard->WasComboPressed(save, false));
    EXPECT_FALSE(keyboard->WasComboPressed(save, false));
}

}  // namespace
