/*
 * Runs the mouse cursor code against cursor files generated on disk. The suite starts video and
 * writes the files once; SetUp then calls LoadCursors before each test and keeps the errors it
 * logged in loadLog. Tests select kinds with SetCursor and pass made-up millisecond times to
 * AnimateCursor, so none of them has to sleep. Results are read back through the kind, the frame
 * number, the shown flag and the cursor last applied.
 */
#include "device/Cursor.h"

#include "platform/Cursor.h"
#include "platform/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/platform/CursorFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace cursor_fixtures;

namespace {

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The cursor files in the scratch directory's "Resource/Interface/Cursor": key.ani has two
// frames (100 ms, then 200 ms), move.ani is damaged, the others are fine.
class CursorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(StartVideo());
        const std::filesystem::path dir = "CursorTest/Interface/Cursor";
        std::filesystem::create_directories(dir);
        Picture first = MakeGradient(32, 32);
        Picture second = MakeGradient(32, 32);
        second.rgba[4 * 100] = 1;
        // Rates in an .ani file count sixtieths of a second: 6 gives 100 ms and 12 gives 200 ms,
        // so one full cycle takes 300 ms.
        WriteFile(dir / "key.ani",
                  EncodeAnimatedCursor({EncodeSimpleCursor(first, 0, 0), EncodeSimpleCursor(second, 0, 0)}, 6, {6, 12}));
        WriteFile(dir / "vertical.ani", EncodeAnimatedCursor({EncodeSimpleCursor(first, 16, 16)}, 6));
        // Has the RIFF tag but ends inside the four-byte size that must follow it, so loading has
        // to fail.
        WriteFile(dir / "move.ani", Bytes{'R', 'I', 'F', 'F', 1, 2, 3});
        WriteFile(dir / "ibeam.cur", EncodeCursorFile({{EncodeMonochromeDib(32, 32), 32, 32, 16, 16}}));
    }
    static void TearDownTestSuite()
    {
        FreeCursors();
        StopVideo();
    }
    void SetUp() override
    {
        // Must exist before LoadCursors runs, or the load errors would go uncaptured.
        LogCapture log;
        LoadCursors("CursorTest");
        loadLog = log.Errors();
    }

    std::vector<std::string> loadLog;
};

}  // namespace

TEST_F(CursorTest, AFileThatDoesNotLoadIsLoggedByItsPath)
{
    EXPECT_EQ(loadLog, (std::vector<std::string>{"failed to load cursor: CursorTest/Interface/Cursor/move.ani"}));
}

TEST_F(CursorTest, KindSevenIsCurrentAtStartSoSelectingItChangesNothing)
{
    EXPECT_EQ(GetCursorKind(), kCursorIBeam);
    SetCursor(kCursorIBeam);
    EXPECT_EQ(GetCursorKind(), kCursorIBeam);
    EXPECT_TRUE(IsMouseCursorShown());
}

TEST_F(CursorTest, HidingTwiceThenSelectingAKindShowsThePointerAgain)
{
    SetCursor(kCursorHidden);
    EXPECT_FALSE(IsMouseCursorShown());
    // Hiding is a state, not a count: one selection undoes two hides.
    SetCursor(kCursorHidden);
    EXPECT_FALSE(IsMouseCursorShown());
    SetCursor(kCursorKey);
    EXPECT_TRUE(IsMouseCursorShown());
    EXPECT_EQ(GetCursorKind(), kCursorKey);
}

TEST_F(CursorTest, AnimatedCursorStepsThroughItsFramesOnTheFrameClock)
{
    SetCursor(kCursorKey);
    AnimateCursor(5000);  // the animation starts now
    EXPECT_EQ(GetCursorFrame(), 0);
    AnimateCursor(5099);
    EXPECT_EQ(GetCursorFrame(), 0);
    AnimateCursor(5100);
    EXPECT_EQ(GetCursorFrame(), 1);
    AnimateCursor(5299);
    EXPECT_EQ(GetCursorFrame(), 1);
    AnimateCursor(5300);
    EXPECT_EQ(GetCursorFrame(), 0);
    // A long stall lands on the frame due, without replaying every step.
    AnimateCursor(5300 + 300 * 1000 + 150);
    // The stall is 1000 whole cycles of 300 ms plus 150 ms, which is past the 100 ms of frame 0.
    EXPECT_EQ(GetCursorFrame(), 1);
    // Selecting another kind and back starts the animation again.
    SetCursor(kCursorArrow);
    SetCursor(kCursorKey);
    EXPECT_EQ(GetCursorFrame(), 0);
}

TEST_F(CursorTest, EachKindShowsItsOwnCursorAndMissingOnesShowTheArrow)
{
    SetCursor(kCursorArrow);
    PlatformCursor* arrow = GetAppliedCursor();
    if (!arrow)
        GTEST_SKIP() << "this video driver makes no cursors (offscreen); runs under Xvfb";
    SetCursor(kCursorKey);
    PlatformCursor* key = GetAppliedCursor();
    EXPECT_NE(key, arrow);
    SetCursor(kCursorIBeam);
    EXPECT_NE(GetAppliedCursor(), arrow);
    EXPECT_NE(GetAppliedCursor(), key);
    SetCursor(kCursorMove);  // its file did not load
    EXPECT_EQ(GetAppliedCursor(), arrow);
    // A number with no cursor of its own falls back to the arrow, like a kind whose file failed.
    SetCursor(42);
    EXPECT_EQ(GetAppliedCursor(), arrow);

    // The animation really switches the pointer.
    SetCursor(kCursorKey);
    // The first call only sets the start time; 250 is then 150 ms in, within the second frame.
    AnimateCursor(100);
    AnimateCursor(250);
    EXPECT_NE(GetAppliedCursor(), key);
    EXPECT_NE(GetAppliedCursor(), arrow);
}
