#include "render/FrameProfiler.h"

#include "render/Font.h"

#include <gtest/gtest.h>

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
