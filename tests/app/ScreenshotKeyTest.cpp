// The screenshot key: the keyboard keys of the "screenShot" binding, and a press on a keyboard
// taken once.

#include "app/ScreenshotKey.h"
#include "core/DataNode.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A device whose presses the test sets.
class PressedKeys : public Device {
public:
    explicit PressedKeys(int deviceKind) { kind = deviceKind; }
    bool WasButtonPressed(int key, bool keep) override
    {
        const bool was = pressed.count(key) > 0;
        if (!keep)
            pressed.erase(key);
        return was;
    }
    bool IsButtonDown(int key) const override { return down.count(key) > 0; }
    std::set<int> pressed;
    std::set<int> down;
};

TEST(ScreenshotKeyTest, TheKeyboardKeysOfTheBindingArePressedOnce)
{
    DataNode config("racingConfig");
    config.ParseText("light ( keyboard ( button l ) )\n"
                     "screenShot ( keyboard ( button sysrq ), gamepad ( button button4 ), keyboard ( button f12 ),"
                     " keyboard ( button nosuchkey ) )\n");
    const int print = KeyIndexFromName("sysrq");
    const int f12 = KeyIndexFromName("f12");
    ASSERT_NE(print, kNoKey);
    EXPECT_EQ(ScreenshotKeys(&config), (std::vector<int>{print, f12}));
    EXPECT_TRUE(ScreenshotKeys(nullptr).empty());

    PressedKeys keyboard(kDeviceKindKeyboard);
    PressedKeys pad(kDeviceKindGamepad);
    const std::vector<Device*> devices = {&pad, nullptr, &keyboard};
    EXPECT_FALSE(TakeScreenshotKeyPress(&config, devices));
    // Another key, or the key on a device that is not a keyboard: nothing.
    keyboard.pressed = {KeyIndexFromName("l")};
    pad.pressed = {print};
    EXPECT_FALSE(TakeScreenshotKeyPress(&config, devices));
    // Print Screen once: one shot, and the press is taken.
    keyboard.pressed = {print};
    EXPECT_TRUE(TakeScreenshotKeyPress(&config, devices));
    EXPECT_FALSE(TakeScreenshotKeyPress(&config, devices));
    keyboard.pressed = {f12};
    EXPECT_TRUE(TakeScreenshotKeyPress(&config, devices));
    // Without a configuration no key takes one.
    keyboard.pressed = {print};
    EXPECT_FALSE(TakeScreenshotKeyPress(nullptr, devices));
}

// Print Screen alone asks for the whole frame (2), with either Shift key held for the world
// before the windows (1); a Shift held on another keyboard changes nothing.
TEST(ScreenshotKeyTest, AShiftKeyAsksForTheWorldWithoutTheWindows)
{
    DataNode config("racingConfig");
    config.ParseText("screenShot ( keyboard ( button sysrq ) )\n");
    const int print = KeyIndexFromName("sysrq");
    const struct {
        const char* held;
        bool onOtherKeyboard;
        int expected;
    } cases[] = {{nullptr, false, 2}, {"lshift", false, 1}, {"rshift", false, 1}, {"lshift", true, 2}, {"lcontrol", false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held ? c.held : "nothing held");
        PressedKeys keyboard(kDeviceKindKeyboard);
        PressedKeys other(kDeviceKindKeyboard);
        keyboard.pressed = {print};
        if (c.held)
            (c.onOtherKeyboard ? other : keyboard).down = {KeyIndexFromName(c.held)};
        EXPECT_EQ(TakeScreenshotKeyPress(&config, {&keyboard, &other}), c.expected);
        EXPECT_EQ(TakeScreenshotKeyPress(&config, {&keyboard, &other}), 0) << "the press is taken";
    }
}

}  // namespace
