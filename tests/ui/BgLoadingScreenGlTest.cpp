// The loading screen: its expectation arithmetic, what each load is given (the transition's
// configuration value, tips, warning, picture), and the loader thread on a real window: it draws
// while the main thread loads, stops at EndLoading, hands the window back, and survives many
// switches in a row.

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/ui_textures/UiTextures.h"
#include "ui/BgLoadingScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using render_test::GlTest;

namespace {

// Checks the loading screen from its plain arithmetic up to its loader thread. Each load runs from
// BeginLoading, which picks the record and starts the drawing, to EndLoading, which stops it and
// stores the measured time under the transition's name. The fixture supplies tips, strings,
// pictures and fonts on disk, and resets the transition counts, which outlive any one loading
// screen. Between the two calls the loader thread draws, so the tests touch the window from the
// main thread only after EndLoading. The last two tests run without a window.
TEST(BgLoadingScreenArithmeticTest, TheExpectationMovesFourFifthsTowardsTheMeasuredTime)
{
    // One fifth of the old value plus four fifths of the measured one: (10000 + 4 * 5000) / 5 =
    // 6000.
    EXPECT_EQ(BgLoadingScreen::NextExpectation(10000, 5000), 6000);
    EXPECT_EQ(BgLoadingScreen::NextExpectation(0, 0), 0);   // an expectation of 0 counts as 1
    EXPECT_EQ(BgLoadingScreen::NextExpectation(1, 1), 1);
    // Four times 2000000000 does not fit in a 32-bit int, so this holds only if the weighting is
    // done in a wider type.
    EXPECT_EQ(BgLoadingScreen::NextExpectation(2000000000, 2000000000), 2000000000);

    EXPECT_FLOAT_EQ(BgLoadingScreen::Progress(0, 10000), 0.0f);
    EXPECT_FLOAT_EQ(BgLoadingScreen::Progress(5000, 10000), 0.5f);
    // 12000 of 10000 would be 1.2; a load that takes longer than expected stays at a full bar.
    EXPECT_FLOAT_EQ(BgLoadingScreen::Progress(12000, 10000), 1.0f);
    EXPECT_FLOAT_EQ(BgLoadingScreen::Progress(3, 0), 1.0f);   // never a division by 0
}

class BgLoadingScreenGlTest : public GlTest {
protected:
    void SetUp() override
    {
        // The base class goes first: it provides the device whose window the tests hand to the
        // loading screen.
        GlTest::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories("Resource/Data");
        // The two English tips have two and four lines, so one must be padded and the other cut to
        // the three lines of a record. The temporary stream closes at the end of the statement, so
        // the file is complete before anything reads it.
        std::ofstream("Resource/Data/tip.g", std::ios::trunc)
            << "english\n    tip\n        \"first line\"\n        \"second line\"\n"
               "    tip\n        one\n        two\n        three\n        four\n"
               "korean\n    tip\n        \"korean tip\"\n";
        std::ofstream("Resource/Data/warn.g", std::ios::trunc) << "str_warn1 \"Take a break\"\n";
        // The pictures and the text face the loader reads.
        fs::create_directories("Resource/Interface/LoadingIMG");
        // Writes 00.tex to 02.tex, one for each picture number a record may hold.
        for (int i = 0; i < 3; ++i) {
            Image picture;
            DrawLoadingImage(picture, i);
            picture.info.SaveTex(("Resource/Interface/LoadingIMG/0" + std::to_string(i) + ".tex").c_str());
        }
        fs::create_directories("Resource/Font");
        // Passing an error code keeps create_symlink from throwing when the links are still there
        // from an earlier test.
        std::error_code error;
        fs::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "Resource/Font/2002.ttf", error);
        fs::create_symlink("/usr/share/fonts/truetype/nanum/NanumGothic.ttf", "Resource/Font/h2gtre.ttf", error);
        // The data root is created after the files are written, and the string table is loaded
        // after the data root.
        CreateDataRoot("Resource/Data");
        LoadStringTable("Data/warn.g");
        SetOption(kOptionLanguage, "english");
        // The counts are shared by all loading screens in the process. Without the reset, a name
        // such as "transition_A_B_1" would depend on which tests ran before.
        BgLoadingScreen::ResetTransitionCounts();
    }
    // Undoes SetUp in reverse order, with the base class last.
    void TearDown() override
    {
        ClearStringTable();
        DestroyDataRoot();
        GlTest::TearDown();
    }

    LogCapture log;
};

TEST_F(BgLoadingScreenGlTest, EachLoadGetsItsTransitionTipsWarningAndPicture)
{
    BgLoadingScreen loading(device->GetWindow());
    loading.BeginLoading("A", "B");
    // The name is made of the scene left, the scene entered and how often this switch has been
    // made, so every repetition has its own expected time.
    EXPECT_EQ(loading.GetExpectedName(), "transition_A_B_1");
    EXPECT_EQ(loading.GetRecord().warning, u"Take a break");
    // A copy, so the checks below look at one fixed choice; which tip and which picture are chosen
    // is left open.
    const LoadingRecord first = loading.GetRecord();
    EXPECT_GE(first.picture, 0);
    EXPECT_LE(first.picture, 2);
    // Either tip: two lines and a blank third, or the first three of four.
    if (first.tips[0] == u"first line") {
        EXPECT_EQ(first.tips[1], u"second line");
        EXPECT_EQ(first.tips[2], u" ");
    } else {
        EXPECT_EQ(first.tips[0], u"one");
        EXPECT_EQ(first.tips[2], u"three");
    }
    loading.EndLoading();

    loading.BeginLoading("A", "B");
    EXPECT_EQ(loading.GetExpectedName(), "transition_A_B_2");
    EXPECT_EQ(loading.GetRecord().warning, u"Take a break");   // still one transition
    loading.EndLoading();
    loading.BeginLoading("B", "C");
    // The warning depends on how many different switches have been seen, not on the number of
    // loads. A to B twice still counts as one; B to C is the second and ends the warning, and
    // going from A to B again does not bring it back.
    EXPECT_EQ(loading.GetRecord().warning, u"");
    loading.EndLoading();
    loading.BeginLoading("A", "B");
    EXPECT_EQ(loading.GetRecord().warning, u"");
    loading.EndLoading();
}

// A run that never set "language" shows the tips of the option's default language, as the
// string table does.
TEST_F(BgLoadingScreenGlTest, WithoutALanguageSetTheTipsAreThoseOfTheDefaultLanguage)
{
    // Removes the "english" that SetUp stored, so the option falls back to its default.
    ClearConfigValues();
    BgLoadingScreen loading(device->GetWindow());
    loading.BeginLoading("A", "B");
    EXPECT_EQ(loading.GetRecord().tips[0], u"korean tip");
    // The Korean tip has one line, so the next one is filled with a single space.
    EXPECT_EQ(loading.GetRecord().tips[1], u" ");
    loading.EndLoading();
    EXPECT_STREQ(GetOption(kOptionLanguage), "korean");
}

TEST_F(BgLoadingScreenGlTest, TheLoaderDrawsWhileLoadingStopsAtTheEndAndTheTimeGoesToThatLoad)
{
    DeclareConfigInt("transition_Garage_Race_1", 10000)->SetInt(10000);
    {
        // The inner scope destroys the loading screen before the log is checked, so messages from
        // its shutdown count as well.
        BgLoadingScreen loading(device->GetWindow());
        loading.BeginLoading("Garage", "Race");
        EXPECT_TRUE(loading.IsLoading());
        EXPECT_TRUE(loading.IsPendingScene("Race"));
        // Ten frames while the main thread is busy (llvmpipe on a loaded machine may be slow).
        const auto start = std::chrono::steady_clock::now();
        // The time limit turns a loader that never draws into a failed check below and not into a
        // hang.
        while (loading.GetFramesDrawn() < 10 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(loading.IsLoading());
        loading.EndLoading();
        // Read after EndLoading, when the count must stand still. The pause that follows gives a
        // loader that was still running time to add a frame and be noticed.
        const int frames = loading.GetFramesDrawn();
        EXPECT_GE(frames, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(loading.GetFramesDrawn(), frames) << "no frame after EndLoading";
        EXPECT_FALSE(loading.IsLoading());

        const int measured = loading.GetLastMeasuredMs();
        // The wait is timed from after BeginLoading to before EndLoading, so the loader's own
        // measurement cannot be shorter.
        EXPECT_GE(measured, std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
        // This is the first switch from Garage to Race since the reset, so the new expectation
        // must land in the value ending in 1. A measured 500 ms, for example, would give (10000 +
        // 2000) / 5 = 2400.
        EXPECT_EQ(GetConfigValue("transition_Garage_Race_1")->GetInt(),
                  BgLoadingScreen::NextExpectation(10000, measured));

        // The main thread has its window back.
        gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        // The colour is read back as well, because a clear without a current context would change
        // nothing in the window.
        gl.Clear(GL_COLOR_BUFFER_BIT);
        const std::vector<std::uint8_t> pixel = render_test::ReadPixel(1, 1);
        ASSERT_EQ(pixel.size(), 4u);
        EXPECT_EQ(pixel[1], 255);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_FALSE(log.HasPrefix("Window:"));
    EXPECT_FALSE(log.HasPrefix("Fail to get image file"));
}

TEST_F(BgLoadingScreenGlTest, TheScreenLaysOutPictureTipsWarningAndBar)
{
    LoadingRecord record;
    record.tips[0] = u"first line";
    record.tips[1] = u"second line";
    record.tips[2] = u" ";
    record.warning = u"Take a break";
    record.picture = 2;
    // Builds the screen straight from a hand-made record, with no loader thread, so every position
    // can be computed from 1024 by 768.
    LoadingScreen screen(record, 1024.0f, 768.0f, true);
    EXPECT_NE(screen.GetQuad(0).texture, 0u);
    EXPECT_FLOAT_EQ(screen.GetQuad(0).right, 1024.0f);
    const LoadingQuad& warning = screen.GetQuad(1);
    EXPECT_FLOAT_EQ(warning.color[3], 1.0f);
    EXPECT_NEAR((warning.left + warning.right) * 0.5f, 0.75f * 1024.0f, 0.01f);
    EXPECT_NEAR(warning.bottom, 0.92f * 768.0f, 0.01f);
    for (int k = 0; k < 2; ++k) {
        const LoadingQuad& line = screen.GetQuad(2 + k);
        EXPECT_FLOAT_EQ(line.color[3], 1.0f) << k;
        EXPECT_FLOAT_EQ(line.color[0], 0.0f) << k;   // black
        EXPECT_NEAR((line.left + line.right) * 0.5f, 0.29f * 1024.0f, 0.01f) << k;
        // Heights are measured from the bottom, so the first line stands above the second: 0.18 *
        // 768 = 138.24 against 0.145 * 768 = 111.36.
        EXPECT_NEAR(line.bottom, (0.11f + 0.035f * static_cast<float>(2 - k)) * 768.0f, 0.01f) << k;
    }
    // Quads with no text to show stay fully transparent.
    for (int i = 5; i <= 40; ++i)
        EXPECT_LE(screen.GetQuad(i).color[3], 0.0f) << i;
    screen.SetProgress(0.0f);
    // The bar starts at 0.05 * 1024 = 51.2 and has no width at progress 0. Half way it reaches
    // 51.2 + 460.8 = 512, and a progress of 2 is held at the full end, 972.8.
    EXPECT_FLOAT_EQ(screen.GetQuad(42).right, 0.05f * 1024.0f);
    screen.SetProgress(0.5f);
    EXPECT_NEAR(screen.GetQuad(42).right, 0.05f * 1024.0f + 0.9f * 1024.0f * 0.5f, 0.01f);
    screen.SetProgress(2.0f);
    EXPECT_NEAR(screen.GetQuad(42).right, 0.95f * 1024.0f, 0.01f);
    const float b = 0.003f * 768.0f;
    // The frame reaches past the bar by the border b, 2.304 here, so its left edge is at 48.896
    // and its top at 23.808.
    EXPECT_NEAR(screen.GetQuad(41).left, 0.05f * 1024.0f - b, 0.01f);
    EXPECT_NEAR(screen.GetQuad(41).top, 0.028f * 768.0f + b, 0.01f);

    // Drawn into the window: the bar's white and the frame's black at the bottom, the picture above.
    screen.Draw(1.0f, kSize, kSize);
    // The height 0.024 lies just below the bar's top edge at 0.028. The progress was last set
    // beyond 1, so the bar is full and covers the middle column.
    const std::vector<std::uint8_t> bar = render_test::ReadPixel(kSize / 2, static_cast<int>(0.024f * kSize));
    ASSERT_EQ(bar.size(), 4u);
    EXPECT_GT(bar[0], 200);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// An idle loader holding its context would keep the driver's buffers and drawing code of that
// context through every scene; each load makes its own and gives it up at its end.
TEST_F(BgLoadingScreenGlTest, EachLoadDrawsWithAContextOfItsOwnThatGoesAtItsEnd)
{
    BgLoadingScreen loading(device->GetWindow());
    EXPECT_FALSE(loading.HoldsContext());
    // Each load is asked for three frames more than the total so far, so frames drawn in the first
    // load cannot satisfy the second.
    int framesBefore = 0;
    for (const char* next : {"Race", "Garage"}) {
        loading.BeginLoading("Garage", next);
        EXPECT_TRUE(loading.HoldsContext());
        const auto start = std::chrono::steady_clock::now();
        while (loading.GetFramesDrawn() < framesBefore + 3 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        loading.EndLoading();
        EXPECT_GE(loading.GetFramesDrawn(), framesBefore + 3) << "the load to " << next << " was drawn";
        EXPECT_FALSE(loading.HoldsContext());
        framesBefore = loading.GetFramesDrawn();
        // The main thread draws into its window again.
        gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        const std::vector<std::uint8_t> pixel = render_test::ReadPixel(1, 1);
        ASSERT_EQ(pixel.size(), 4u);
        EXPECT_EQ(pixel[2], 255);
    }
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(log.HasPrefix("Window:"));
}

TEST_F(BgLoadingScreenGlTest, AHundredSwitchesInARow)
{
    BgLoadingScreen loading(device->GetWindow());
    for (int i = 0; i < 100; ++i) {
        loading.BeginLoading("Quick", i % 2 ? "One" : "Two");
        // Nine of ten loads end at once, perhaps before the loader has drawn anything; every tenth
        // leaves it time to draw.
        if (i % 10 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loading.EndLoading();
        ASSERT_FALSE(loading.IsLoading());
    }
    EXPECT_GE(loading.GetLastMeasuredMs(), 0);
    // Shows that the window's context is free again and that the main thread can take it.
    EXPECT_TRUE(device->GetWindow()->MakeCurrent());
    EXPECT_FALSE(log.HasPrefix("BgLoadingScreen:"));
    EXPECT_FALSE(log.HasPrefix("Window:"));
}

TEST(BgLoadingScreenWithoutWindowTest, ASecondRequestBeforeTheEndReplacesTheFirst)
{
    BgLoadingScreen loading(nullptr);
    loading.BeginLoading("x", "y");
    loading.BeginLoading("x", "z");
    EXPECT_TRUE(loading.IsPendingScene("z"));
    // A single EndLoading finishes the load, although BeginLoading was called twice.
    loading.EndLoading();
    EXPECT_FALSE(loading.IsLoading());
}

TEST(BgLoadingScreenWithoutWindowTest, KeepsTimeAndFramesWithoutDrawing)
{
    BgLoadingScreen loading(nullptr);
    loading.BeginLoading("x", "y");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    loading.EndLoading();
    // Without a window the loader still runs and counts its frames, and sleep_for waits at least
    // the given time, so 200 ms is a firm lower bound.
    EXPECT_GE(loading.GetFramesDrawn(), 1);
    EXPECT_GE(loading.GetLastMeasuredMs(), 200);
}

}  // namespace
