#include "render/FrameProfiler.h"

#include "render/Font.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// A clock the test moves by hand: one tick per microsecond.
std::uint64_t gNow = 0;
std::uint64_t ManualTicks()
{
    return gNow;
}

class FrameProfilerTest : public testing::Test {
protected:
    void SetUp() override
    {
        gNow = 1000000;
        profiler.SetTickSource(&ManualTicks, 1000000);
        profiler.Init();
        profiler.SetEnabled(true);
    }
    // Init looked the fonts up: without a font system they are empty stand-ins, gone with it.
    void TearDown() override { ShutdownFonts(); }
    // Opens a section, lets ms pass, closes it.
    void Span(const char* name, int ms)
    {
        profiler.Begin(name);
        gNow += static_cast<std::uint64_t>(ms) * 1000;
        profiler.End();
    }

    FrameProfiler profiler;
};

const char* const kA = "A";
const char* const kB = "B";

}  // namespace

TEST_F(FrameProfilerTest, RepeatedSectionGrowsOneEntry)
{
    Span(kA, 3);
    gNow += 50000;  // time between the two spans is not counted
    Span(kA, 4);
    ASSERT_EQ(profiler.GetRecordedCount(), 1);
    const ProfileEntry& entry = profiler.GetRecording()[0];
    EXPECT_EQ(entry.name, kA);
    EXPECT_FLOAT_EQ(entry.value, 7.0f);
    EXPECT_EQ(profiler.GetRecording()[1].name, nullptr);
}

TEST_F(FrameProfilerTest, NamesMatchByPointerNotText)
{
    static const char otherA[] = "A";
    Span(kA, 1);
    Span(otherA, 1);
    EXPECT_EQ(profiler.GetRecordedCount(), 2);
}

TEST_F(FrameProfilerTest, SectionsNestWithTheirDepth)
{
    profiler.Begin(kA);
    gNow += 1000;
    profiler.Begin(kB);
    gNow += 2000;
    profiler.End();
    gNow += 3000;
    profiler.End();
    ASSERT_EQ(profiler.GetRecordedCount(), 2);
    const ProfileEntry* rows = profiler.GetRecording();
    EXPECT_EQ(rows[0].name, kA);
    EXPECT_EQ(rows[0].depth, 0);
    EXPECT_FLOAT_EQ(rows[0].value, 6.0f);
    EXPECT_EQ(rows[1].name, kB);
    EXPECT_EQ(rows[1].depth, 1);
    EXPECT_FLOAT_EQ(rows[1].value, 2.0f);
    EXPECT_EQ(profiler.GetDepth(), 0);
}

TEST_F(FrameProfilerTest, The65thSectionIsNotRecordedAndItsEndChangesNothing)
{
    static char names[70][8];
    for (int i = 0; i < 64; ++i) {
        std::snprintf(names[i], sizeof names[i], "s%d", i);
        Span(names[i], 1);
    }
    ASSERT_EQ(profiler.GetRecordedCount(), 64);
    const ProfileEntry before = profiler.GetRecording()[63];
    profiler.Begin("s64");
    gNow += 5000;
    profiler.End();
    EXPECT_EQ(profiler.GetRecordedCount(), 64);
    EXPECT_EQ(profiler.GetRecording()[63].ticks, before.ticks);
    EXPECT_FLOAT_EQ(profiler.GetRecording()[63].value, 1.0f);
    EXPECT_EQ(profiler.GetRecording()[64].name, nullptr);
    // Value rows are refused as well once the buffer is full.
    profiler.AddValue("v", 0, 1.0f);
    EXPECT_EQ(profiler.GetRecordedCount(), 64);
}

TEST_F(FrameProfilerTest, SectionsDeeperThan16AreCountedButNotRecorded)
{
    static char names[20][8];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(names[i], sizeof names[i], "d%d", i);
        profiler.Begin(names[i]);
    }
    EXPECT_EQ(profiler.GetDepth(), 20);
    EXPECT_EQ(profiler.GetRecordedCount(), 16);
    gNow += 1000;
    for (int i = 0; i < 20; ++i)
        profiler.End();
    EXPECT_EQ(profiler.GetDepth(), 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(profiler.GetRecording()[i].depth, i);
        EXPECT_FLOAT_EQ(profiler.GetRecording()[i].value, 1.0f) << i;
    }
    // A stray End at depth 0 does nothing.
    profiler.End();
    EXPECT_EQ(profiler.GetDepth(), 0);
}

TEST_F(FrameProfilerTest, ValueRowsTakeTheCurrentDepthPlusTheOffset)
{
    profiler.Begin(kA);
    profiler.AddValue("contacts", 1, 12.0f);
    profiler.End();
    ASSERT_EQ(profiler.GetRecordedCount(), 2);
    EXPECT_EQ(profiler.GetRecording()[1].depth, 2);
    EXPECT_FLOAT_EQ(profiler.GetRecording()[1].value, 12.0f);
}

TEST_F(FrameProfilerTest, EndFrameShowsTheFinishedFrameAndRecordsAfresh)
{
    Span(kA, 2);
    profiler.EndFrame(1024, 768);  // no GL here: the overlay is skipped
    EXPECT_EQ(profiler.GetRecordedCount(), 0);
    EXPECT_EQ(profiler.GetRecording()[0].name, nullptr);
    EXPECT_EQ(profiler.GetDisplay()[0].name, kA);
    EXPECT_FLOAT_EQ(profiler.GetDisplay()[0].value, 2.0f);
    Span(kB, 1);
    profiler.EndFrame(1024, 768);
    EXPECT_EQ(profiler.GetDisplay()[0].name, kB);
    EXPECT_EQ(profiler.GetDisplay()[1].name, nullptr);
}

// An averaged run, with the overlay off: what was recorded before it began is left out, each row
// is summed by name and depth and divided by the frames (a frame without the row counts 0), and
// the frames are timed from one EndFrame to the next.
TEST_F(FrameProfilerTest, AveragedRunSumsRowsByNameOverWholeFrames)
{
    profiler.SetEnabled(false);
    profiler.StartAveraging(2);
    EXPECT_TRUE(profiler.IsAveraging());
    EXPECT_FALSE(profiler.IsEnabled()) << "the run begins with the next whole frame";
    gNow += 7000;
    profiler.EndFrame(1024, 768);   // the run begins here
    ASSERT_TRUE(profiler.IsEnabled());
    EXPECT_FALSE(profiler.IsOverlayOn());

    profiler.Begin(kA);
    gNow += 1000;
    Span(kB, 2);
    gNow += 1000;
    profiler.End();   // A: 4 ms, B: 2 ms inside it
    profiler.AddValue("contacts", 0, 12.0f);
    gNow += 6000;
    profiler.EndFrame(1024, 768);   // a 10 ms frame
    EXPECT_EQ(profiler.TakeAverage(), nullptr) << "the run has a frame to go";

    Span(kA, 6);
    gNow += 24000;
    profiler.EndFrame(1024, 768);   // a 30 ms frame without B or the value row

    EXPECT_FALSE(profiler.IsEnabled()) << "recording stops with the run";
    EXPECT_FALSE(profiler.IsAveraging());
    const FrameAverage* average = profiler.TakeAverage();
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->frames, 2);
    EXPECT_DOUBLE_EQ(average->meanFrameMs, 20.0);
    EXPECT_DOUBLE_EQ(average->worstFrameMs, 30.0);
    ASSERT_EQ(average->rows.size(), 3u);
    EXPECT_EQ(average->rows[0].name, kA);
    EXPECT_EQ(average->rows[0].depth, 0);
    EXPECT_NEAR(average->rows[0].msPerFrame, 5.0, 1e-6);
    EXPECT_EQ(average->rows[1].name, kB);
    EXPECT_EQ(average->rows[1].depth, 1);
    EXPECT_NEAR(average->rows[1].msPerFrame, 1.0, 1e-6);
    EXPECT_STREQ(average->rows[2].name, "contacts");
    EXPECT_NEAR(average->rows[2].msPerFrame, 6.0, 1e-6);
    EXPECT_EQ(profiler.TakeAverage(), nullptr) << "a run is handed out once";
}

TEST_F(FrameProfilerTest, AveragedRowsOfOneNameUnderTwoParentsStayApartUnderEach)
{
    // The world pass of the mini-map (inside the windows) and of the mirror (after them): the
    // rows must not merge into one that reads as the first parent's.
    const char* const kWindows = "windows";
    const char* const kMap = "map";
    const char* const kOver = "over";
    const char* const kMirror = "mirror";
    const char* const kPass = "pass";
    profiler.StartAveraging(2);
    profiler.EndFrame(1024, 768);
    for (int frame = 0; frame < 2; ++frame) {
        profiler.Begin(kWindows);
        profiler.Begin(kMap);
        Span(kPass, 1);
        profiler.End();
        profiler.End();
        profiler.Begin(kOver);
        profiler.Begin(kMirror);
        Span(kPass, 4);
        if (frame == 1)
            Span(kB, 2);   // first seen in the second frame: still under the mirror
        profiler.End();
        profiler.End();
        profiler.EndFrame(1024, 768);
    }
    const FrameAverage* average = profiler.TakeAverage();
    ASSERT_NE(average, nullptr);
    const struct {
        const char* name;
        int depth;
        double ms;
    } expected[] = {
        {kWindows, 0, 1.0}, {kMap, 1, 1.0}, {kPass, 2, 1.0},
        {kOver, 0, 5.0},    {kMirror, 1, 5.0}, {kPass, 2, 4.0}, {kB, 2, 1.0},
    };
    ASSERT_EQ(average->rows.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(average->rows[i].name, expected[i].name) << i;
        EXPECT_EQ(average->rows[i].depth, expected[i].depth) << i;
        EXPECT_NEAR(average->rows[i].msPerFrame, expected[i].ms, 1e-6) << i;
    }
}

TEST_F(FrameProfilerTest, AveragedRunGivesThe95thPercentileFrame)
{
    profiler.SetEnabled(false);
    profiler.StartAveraging(40);
    profiler.EndFrame(1024, 768);
    for (int ms = 40; ms >= 1; --ms) {   // 40 frames of 40, 39, ... 1 ms
        gNow += static_cast<std::uint64_t>(ms) * 1000;
        profiler.EndFrame(1024, 768);
    }
    const FrameAverage* average = profiler.TakeAverage();
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->frames, 40);
    EXPECT_DOUBLE_EQ(average->meanFrameMs, 20.5);
    EXPECT_DOUBLE_EQ(average->medianFrameMs, 20.5) << "an even count takes the mean of the two middle frames";
    EXPECT_DOUBLE_EQ(average->p95FrameMs, 39.0);
    EXPECT_DOUBLE_EQ(average->p99FrameMs, 40.0);
    EXPECT_DOUBLE_EQ(average->worstFrameMs, 40.0);
    EXPECT_TRUE(average->rows.empty());
}

TEST_F(FrameProfilerTest, AveragedRunGivesTheMiddleAnd99thPercentileFrames)
{
    // 201 frames: 1 ms to 200 ms once each, then one of 500 ms; listed out of order.
    profiler.SetEnabled(false);
    profiler.StartAveraging(201);
    profiler.EndFrame(1024, 768);
    gNow += 500000;
    profiler.EndFrame(1024, 768);
    for (int ms = 200; ms >= 1; --ms) {
        gNow += static_cast<std::uint64_t>(ms) * 1000;
        profiler.EndFrame(1024, 768);
    }
    const FrameAverage* average = profiler.TakeAverage();
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->frames, 201);
    EXPECT_DOUBLE_EQ(average->medianFrameMs, 101.0) << "an odd count takes the middle frame";
    EXPECT_DOUBLE_EQ(average->p99FrameMs, 199.0);
    EXPECT_DOUBLE_EQ(average->worstFrameMs, 500.0);
}

// Asking again starts the run over; asking for no frames cancels it; the overlay keeps
// recording through both.
TEST_F(FrameProfilerTest, AveragedRunStartsOverOrIsCancelled)
{
    profiler.SetEnabled(false);
    profiler.StartAveraging(2);
    profiler.EndFrame(1024, 768);
    Span(kA, 50);
    profiler.EndFrame(1024, 768);
    profiler.StartAveraging(1);   // the 50 ms frame is forgotten
    EXPECT_FALSE(profiler.IsEnabled());
    profiler.EndFrame(1024, 768);
    Span(kB, 3);
    profiler.EndFrame(1024, 768);
    const FrameAverage* average = profiler.TakeAverage();
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->frames, 1);
    ASSERT_EQ(average->rows.size(), 1u);
    EXPECT_EQ(average->rows[0].name, kB);
    EXPECT_DOUBLE_EQ(average->meanFrameMs, 3.0);

    profiler.StartAveraging(3);
    profiler.EndFrame(1024, 768);
    profiler.StartAveraging(0);
    EXPECT_FALSE(profiler.IsAveraging());
    EXPECT_FALSE(profiler.IsEnabled());
    for (int i = 0; i < 4; ++i)
        profiler.EndFrame(1024, 768);
    EXPECT_EQ(profiler.TakeAverage(), nullptr);

    profiler.SetEnabled(true);
    profiler.StartAveraging(1);
    profiler.EndFrame(1024, 768);
    profiler.StartAveraging(0);
    EXPECT_TRUE(profiler.IsEnabled()) << "the overlay still records";
}

TEST(FrameProfilerBars, A20MsBarIsHalfThePanelOnA1024By768Screen)
{
    float x0 = 0.0f, length = 0.0f;
    FrameProfiler::BarGeometry(1024.0f, 768.0f, 0, 20.0f, &x0, &length);
    const float panel = 1024.0f / 3.5f;
    EXPECT_FLOAT_EQ(x0, 1024.0f - panel + 5.0f);
    EXPECT_FLOAT_EQ(length, (panel - 10.0f) / 2.0f);
    FrameProfiler::BarGeometry(1024.0f, 768.0f, 2, 20.0f, &x0, &length);
    EXPECT_FLOAT_EQ(x0, 1024.0f - panel + 5.0f + 16.0f);
}

TEST(FrameProfilerScope, OpensOnlyWhenEnabled)
{
    FrameProfiler profiler;
    profiler.Init();
    gFrameProfiler = &profiler;
    {
        ProfileScope scope("off");
    }
    EXPECT_EQ(profiler.GetRecordedCount(), 0);
    profiler.SetEnabled(true);
    {
        ProfileScope scope("on");
        EXPECT_EQ(profiler.GetDepth(), 1);
    }
    EXPECT_EQ(profiler.GetDepth(), 0);
    EXPECT_EQ(profiler.GetRecordedCount(), 1);
    gFrameProfiler = nullptr;
    ShutdownFonts();
}

// A tally sums the spans of a loop's part into one value row at the depth it was made in, and
// times nothing while the profiler is off.
TEST_F(FrameProfilerTest, TallyAddsTheSumOfItsSpansAsOneRow)
{
    gFrameProfiler = &profiler;
    static const char kPhysics[] = "physics";
    profiler.Begin(kA);
    {
        ProfileTally tally(kPhysics);
        for (int pass = 0; pass < 3; ++pass) {
            tally.Start();
            gNow += 2000;
            tally.Stop();
            gNow += 5000;   // the loop's other parts
        }
    }
    profiler.End();
    ASSERT_EQ(profiler.GetRecordedCount(), 2);
    EXPECT_EQ(profiler.GetRecording()[1].name, kPhysics);
    EXPECT_EQ(profiler.GetRecording()[1].depth, 1);
    EXPECT_FLOAT_EQ(profiler.GetRecording()[1].value, 6.0f);
    EXPECT_FLOAT_EQ(profiler.GetRecording()[0].value, 21.0f);

    profiler.EndFrame(1024, 768);
    profiler.SetEnabled(false);
    {
        ProfileTally tally(kPhysics);
        tally.Start();
        gNow += 2000;
        tally.Stop();
    }
    EXPECT_EQ(profiler.GetRecordedCount(), 0);
    gFrameProfiler = nullptr;
}
