// A player with a profile and a car, as the game runs under Xvfb: the logo (skipped), the garage
// with the car on its stage, the status bar's money and car, the garage window with the car on
// its lift, then the main menu's quick race and
// the room's Start clicked, and the race. The window's pictures are kept as garage_home.png,
// garage_window.png and garage_race.png for a person to look at.

#include "device/Screenshot.h"
#include "tests/app/ProcessSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

using namespace process_test;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kStepTimeout = std::chrono::seconds(30);

int Count(const std::vector<std::uint32_t>& pixels, int width, int left, int top, int right, int bottom,
          bool (*wanted)(int r, int g, int b))
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            count += wanted(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                            static_cast<int>(p & 0xFF));
        }
    }
    return count;
}

bool Lit(int r, int g, int b)
{
    return r > 40 || g > 40 || b > 40;
}

// The sample car's paint: red well above the other two, which the garage's grey mirrored in the
// paint lifts together.
bool Red(int r, int g, int b)
{
    return r > 120 && r > g + 60 && r > b + 60;
}

void Keep(const char* path, const std::vector<std::uint32_t>& pixels, int width, int height)
{
    std::vector<std::uint8_t> rgba;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            rgba.insert(rgba.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255});
        }
    }
    WriteRgbaPngFile(path, width, height, rgba.data());
}

TEST(ProcessXvfbTest, AProfileWithACarGoesToTheGarageAndIntoAQuickRace)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server (the app_xvfb test)";
    const fs::path run = MakeRunDirectory("garagePath");
    // The player: a profile made by the profile tool, with the sample car.
    const std::string tool = std::string(ProfileToolPath()) + " --resources " + (run / "Resource").string();
    const std::string profile = (run / "save" / "player.g").string();
    fs::create_directories(run / "save");
    ASSERT_EQ(std::system((tool + " new Tester " + profile + " > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system((tool + " give-car car.sample " + profile + " > /dev/null").c_str()), 0);

    GameProcess game(run, {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(game.WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout));
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // Space until the movies give way to the garage: its status bar along the top.
    bool garage = false;
    for (int attempt = 0; attempt < 100 && !garage; ++attempt) {
        if (attempt % 10 == 0)
            SendKeyByTitle(" Tarvenne", SpaceKeysym());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(CaptureWindowByTitle(" Tarvenne", pixels, width, height));
        garage = Count(pixels, width, 8, 6, 1016, 34, &Lit) > 8000 &&
                 Count(pixels, width, 200, 100, 900, 700, &Red) > 5000;
    }
    Keep("garage_home.png", pixels, width, height);
    ASSERT_TRUE(garage) << "no garage with its status bar and the car";
    // The main menu's garage: the car on the lift of the garage window's stage, its gauges.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(ClickByTitle(" Tarvenne", 108, 436));
    bool window = false;
    for (int attempt = 0; attempt < 50 && !window; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(CaptureWindowByTitle(" Tarvenne", pixels, width, height));
        // The preview's car in the upper right, the three gauges' white bars below.
        window = Count(pixels, width, 470, 60, 1010, 520, &Red) > 3000 &&
                 Count(pixels, width, 344, 620, 644, 690, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }) > 2000;
    }
    Keep("garage_window.png", pixels, width, height);
    ASSERT_TRUE(window) << "no garage window with the car and its gauges";
    // Back to the main menu by the window's own button.
    ASSERT_TRUE(ClickByTitle(" Tarvenne", 927, 736));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The main menu's quick race (its middle button).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(ClickByTitle(" Tarvenne", 108, 476));
    ASSERT_TRUE(game.WaitForLine("Created channel; chanId=1", kStepTimeout)) << "no quick race room";
    // The room's Start.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(ClickByTitle(" Tarvenne", 796, 726));
    ASSERT_TRUE(game.WaitForLine("car=101 opponents=", kStepTimeout)) << "the race did not start";
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ASSERT_TRUE(CaptureWindowByTitle(" Tarvenne", pixels, width, height));
    Keep("garage_race.png", pixels, width, height);
    // The race's sky over the track.
    EXPECT_GT(Count(pixels, width, 0, 100, 1024, 300, &Lit), 100000);
    ASSERT_TRUE(CloseWindowByTitle(" Tarvenne"));
    const std::optional<int> status = game.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
