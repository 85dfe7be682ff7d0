/*
 * Checks the choices made ahead of opening a window, with no window opened: which display modes
 * are offered, whether full screen or windowed is used, what size is taken and how a GL version
 * text becomes a number. Display modes are plain lists and the display's answer to a mode switch
 * is a callback, so the results do not depend on the machine. The mode and size choices edit a
 * DisplaySettings in place, so those tests compare the return value, the edited settings and the
 * captured error log together. Each table row starts with new settings and a new log.
 */
#include "device/GlWindow.h"

#include "device/DisplaySettings.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Compared in full with the captured errors, so a change to the logged wording has to be made here
// too.
constexpr const char* kWindowedFallback = "Program will executed in windowed mode due to invalid full screen mode.";
constexpr const char* kFullscreenForced = "Program will executed in fullscreen mode due to invalid windowed mode.";

// Plays a display that can switch to whatever mode it is asked for.
bool Always(const DisplayMode&)
{
    return true;
}

}  // namespace

TEST(GlWindowTest, DisplayModesAreFilteredAndSorted)
{
    // The last argument of the call below is the least depth, 32 bits, which is what drops the
    // 16-bit entry.
    const std::vector<DisplayMode> reported = {
        {1024, 768, 32, 60}, {800, 600, 32, 75}, {640, 480, 32, 56},  // 56 Hz is dropped
        {800, 600, 32, 60},  {800, 600, 32, 60},                      // a duplicate
        {800, 600, 16, 60},                                            // too few bits
        {512, 384, 32, 60},                                            // too narrow
        {640, 480, 32, 0},                                             // the driver's default rate stays
    };
    // Four of the eight reported modes remain, ordered by size and then by rate. The two equal 800
    // x 600 entries at 60 Hz become one.
    const std::vector<DisplayMode> expected = {
        {640, 480, 32, 0}, {800, 600, 32, 60}, {800, 600, 32, 75}, {1024, 768, 32, 60}};
    EXPECT_EQ(FilterDisplayModes(reported, 32), expected);
}

TEST(GlWindowTest, ModesOfTheSameSizeAndRateKeepTheirListedOrderAcrossDepths)
{
    // Both depths pass the minimum of 16 and agree in size and rate, so neither sorts before the
    // other. They also must not be merged as duplicates, because their depths differ.
    const std::vector<DisplayMode> reported = {{800, 600, 32, 60}, {800, 600, 24, 60}};
    const std::vector<DisplayMode> modes = FilterDisplayModes(reported, 16);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].bitsPerPixel, 32);
}

TEST(GlWindowTest, WindowModeChoiceAndItsFallbacks)
{
    // The 85 Hz entry has only 16 bits, so it cannot serve a 32-bit request. That leaves 60 and 75
    // Hz for 1024 x 768, and a request for 85 Hz ends at 60, the first of the two in the list.
    const std::vector<DisplayMode> modes = {{800, 600, 32, 60}, {1024, 768, 16, 85}, {1024, 768, 32, 60}, {1024, 768, 32, 75}};
    struct Case {
        const char* name;
        bool fullscreen;
        int width, height, frequency;
        int desktopBits;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        bool (*isAvailable)(const DisplayMode&);
        bool expectFullscreen;
        int expectFrequency;
        std::vector<std::string> expectLog;
    };
    // The asked frequency is replaced only when a full-screen mode is taken. A row that ends
    // windowed keeps its value, as where 75 stays 75 though nothing can be switched to. A desktop
    // depth of 0 means unknown and does not force full screen, while 16 does.
    const Case cases[] = {
        {"exact mode", true, 1024, 768, 75, 32, Always, true, 75, {}},
        {"85 Hz asked, nearest of the size taken", true, 1024, 768, 85, 32, Always, true, 60, {}},
        {"no 32-bit mode of the size", true, 640, 480, 60, 32, Always, false, 60, {kWindowedFallback}},
        {"asked mode cannot be switched to", true, 1024, 768, 75, 32,
         [](const DisplayMode& m) { return m.frequency != 75; }, true, 60, {}},
        {"nothing can be switched to", true, 1024, 768, 75, 32, [](const DisplayMode&) { return false; }, false, 75,
         {kWindowedFallback}},
        {"windowed on a 32-bit desktop", false, 1024, 768, 60, 32, Always, false, 60, {}},
        {"windowed on a desktop of unknown depth", false, 1024, 768, 60, 0, Always, false, 60, {}},
        {"a 16-bit desktop forces full screen", false, 1024, 768, 60, 16, Always, true, 60, {kFullscreenForced}},
        {"forced full screen without a mode ends windowed", false, 1280, 1024, 60, 16, Always, false, 60,
         {kFullscreenForced, kWindowedFallback}},
    };
    for (const Case& c : cases) {
        // The rows share the same expectations, so the name is what tells them apart in a failure
        // report.
        SCOPED_TRACE(c.name);
        LogCapture log;
        DisplaySettings settings;
        settings.fullscreen = c.fullscreen;
        settings.windowWidth = c.width;
        settings.windowHeight = c.height;
        settings.displayFrequency = c.frequency;
        // The call writes its decision back into settings, which is why they are built anew for
        // each row.
        const WindowModeChoice choice = ChooseWindowMode(settings, modes, 32, c.desktopBits, c.isAvailable);
        EXPECT_EQ(choice.fullscreen, c.expectFullscreen);
        EXPECT_EQ(settings.fullscreen, c.expectFullscreen);  // the choice is what gets saved
        EXPECT_EQ(settings.displayFrequency, c.expectFrequency);
        if (choice.fullscreen) {
            // The mode is compared only for a full-screen result. The extra parentheses keep the
            // commas inside the braces from splitting the macro's arguments.
            EXPECT_EQ(choice.mode, (DisplayMode{c.width, c.height, 32, c.expectFrequency}));
        }
        EXPECT_EQ(log.Errors(), c.expectLog);
    }
}

// A size no window can have falls back to the default, or to the largest mode of a display too
// small for it; a size that can be made is kept even when no mode has it (a window need not).
TEST(GlWindowTest, AWindowSizeThatCannotBeMadeFallsBack)
{
    const std::vector<DisplayMode> large = {{800, 600, 32, 60}, {1920, 1080, 32, 60}};
    // The largest mode stands in the middle, so picking simply the first or the last entry would
    // fail. No mode here reaches the default of 1024 x 768.
    const std::vector<DisplayMode> small = {{640, 480, 32, 60}, {800, 600, 32, 75}, {720, 400, 32, 60}};
    struct Case {
        const char* name;
        int width, height;
        const std::vector<DisplayMode>* modes;
        int expectWidth, expectHeight;
    };
    // With no modes to compare against, a bad size still falls back to the default.
    const std::vector<DisplayMode> none;
    // One bad side replaces both: 639 x 480 becomes 1024 x 768, not 1024 x 480. Both limits are
    // inclusive, so 640 x 480 and kMaxWindowSide square are kept.
    const Case cases[] = {
        {"the default", 1024, 768, &large, 1024, 768},
        {"a size no mode has", 1000, 700, &large, 1000, 700},
        {"the largest side there is", kMaxWindowSide, kMaxWindowSide, &none, kMaxWindowSide, kMaxWindowSide},
        {"a negative width", -1024, 768, &large, 1024, 768},
        {"a negative height", 1024, -768, &none, 1024, 768},
        {"zero", 0, 0, &large, 1024, 768},
        {"read from 1e30", 2147483647, 768, &large, 1024, 768},
        {"one past the largest side", kMaxWindowSide + 1, 768, &none, 1024, 768},
        {"100000 square", 100000, 100000, &large, 1024, 768},
        {"on a display smaller than the default", -1, -1, &small, 800, 600},
        {"narrower than the screens allow", 639, 480, &large, 1024, 768},
        {"lower than the screens allow", 640, 479, &none, 1024, 768},
        {"the least the screens allow", 640, 480, &large, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        DisplaySettings settings;
        settings.windowWidth = c.width;
        settings.windowHeight = c.height;
        // The lower limit is read from the settings, so it has to be set before the call. The last
        // three rows test its edge.
        settings.minimumWindowWidth = 640;
        settings.minimumWindowHeight = 480;
        // A row whose expected size equals the asked one must return true and log nothing. Any
        // other row must return false and log exactly one error.
        const bool kept = c.expectWidth == c.width && c.expectHeight == c.height;
        EXPECT_EQ(FitWindowSize(settings, *c.modes), kept);
        EXPECT_EQ(settings.windowWidth, c.expectWidth);
        EXPECT_EQ(settings.windowHeight, c.expectHeight);
        if (kept) {
            EXPECT_TRUE(log.Errors().empty());
        } else {
            // The message gives the asked size first and then the replacement. The row "zero"
            // gives windowWidth=0 windowHeight=0 size=1024x768.
            EXPECT_EQ(log.Errors(), std::vector<std::string>{"GlDevice: window size out of range, replaced; windowWidth=" +
                                                             std::to_string(c.width) + " windowHeight=" +
                                                             std::to_string(c.height) + " size=" +
                                                             std::to_string(c.expectWidth) + "x" +
                                                             std::to_string(c.expectHeight)});
        }
    }
}

// Reading stops at the first character that cannot continue the number, so "1.1.0" gives 1.1. Text
// without a leading number, empty text and null all give 0, which compares as lower than any real
// version.
TEST(GlWindowTest, VersionTextsReadAsTheirLeadingNumber)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4.5},
        {"1.1.0", 1.1},
        {"1.2", 1.2},
        {"2", 2.0},
        {"3.10 Vendor", 3.1},
        {"abc", 0.0},
        {"", 0.0},
        {".5", 0.5},
        {nullptr, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseGlVersion(c.text), c.value) << (c.text ? c.text : "(null)");
    // Exactly 1.2 is enough; the double read must not fall below the literal.
    EXPECT_FALSE(ParseGlVersion("1.2") < 1.2);
    // The text is read as a decimal fraction, not as major and minor parts, so 1.19 is below 1.2
    // and "3.10" equals 3.1.
    EXPECT_TRUE(ParseGlVersion("1.19") < 1.2);
}
