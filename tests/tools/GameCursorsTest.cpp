/*
 * Builds the game's cursor files once for the whole fixture, then reads them back from the working
 * directory and measures the pictures. The fixture tests walk one table of expected hot spots and
 * frame counts and share no other state, so they can run in any order once the suite setup has
 * written the files. They cover the load by the game, frame size and pace, the outline round the
 * drawing, and a magnified sheet. The last test stands outside the fixture and checks that a
 * folder which can't be made is refused.
 */
#include "tools/cursors/GameCursors.h"

#include "device/Cursor.h"
#include "platform/CursorFile.h"
#include "tools/PngFile.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using tool_test::LogCapture;

namespace {

struct Expected {
    const char* file;
    int hotspotX, hotspotY;
    std::size_t minFrames, maxFrames;
    bool centred;  // the hot spot is the middle of the drawing
};

// The animated entries ask for at least two frames, so the comparison of neighbouring frames below
// has a pair to work on.
const Expected kExpected[] = {
    {"key.ani", 1, 1, 4, 8, false},
    {"vertical.ani", 15, 15, 2, 8, true},
    {"move.ani", 15, 15, 2, 8, true},
    {"ibeam.cur", 15, 15, 1, 1, true},
};

const char* const kFolder = "GameCursors/Interface/Cursor";

// The cursors as the game reads them from make_cursors' output.
struct LoadedCursor {
    std::vector<CursorImage> frames;
    // Stays empty for a .cur, so the pace check has nothing to loop over there.
    std::vector<std::uint32_t> stepMs;
};

// Picks the reader by extension. A failed read is reported with EXPECT because ASSERT can't return
// from a function that has a value, so the caller goes on with whatever was read.
LoadedCursor Load(const std::string& name)
{
    const tool_test::Bytes bytes = tool_test::ReadFile(std::string(kFolder) + "/" + name);
    LoadedCursor cursor;
    const char* why = nullptr;
    if (name.ends_with(".ani")) {
        CursorAnimation animation;
        EXPECT_TRUE(ReadAnimatedCursorFile(bytes.data(), bytes.size(), animation, &why)) << name << ": " << why;
        cursor.frames = animation.frames;
        cursor.stepMs = animation.stepDurations;
        // Compares counts only: as many steps as stored frames, in whatever order.
        EXPECT_EQ(animation.sequence.size(), animation.frames.size());
    } else {
        CursorImage image;
        EXPECT_TRUE(ReadCursorFile(bytes.data(), bytes.size(), image, &why)) << name << ": " << why;
        cursor.frames.push_back(image);
    }
    return cursor;
}

// Rows run top to bottom without padding, four bytes a pixel with alpha last: at width 32, pixel
// (1, 2) starts at byte (2 * 32 + 1) * 4 = 260. No bounds check, so callers must keep x and y
// inside the picture.
const std::uint8_t* Pixel(const CursorImage& image, int x, int y)
{
    return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

// The weights add up to 10, so the result stays within 0..255: white gives 255, pure red 765 / 10
// = 76. Alpha is ignored.
int Luminance(const std::uint8_t* p)
{
    return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
}

class GameCursorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        LogCapture log;
        ASSERT_TRUE(MakeGameCursors("GameCursors")) << log.All();
    }
};

}  // namespace

TEST_F(GameCursorsTest, TheGameLoadsEveryCursorWithoutComplaint)
{
    LogCapture log;
    // Nothing returned is looked at here; a cursor that fails shows up only as a line in the
    // captured log.
    LoadCursors("GameCursors");
    FreeCursors();
    EXPECT_EQ(log.All().find("failed to load cursor"), std::string::npos) << log.All();
    for (const Expected& e : kExpected)
        EXPECT_FALSE(tool_test::Exists(std::string(kFolder) + "/" + e.file + ".tmp")) << e.file;
}

TEST_F(GameCursorsTest, EachCursorHasItsSizeFramesRatesAndHotspot)
{
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.file);
        const LoadedCursor cursor = Load(e.file);
        // Must stop the test here: with no frames the loop below would pass without checking
        // anything.
        ASSERT_GE(cursor.frames.size(), e.minFrames);
        ASSERT_LE(cursor.frames.size(), e.maxFrames);
        for (const CursorImage& frame : cursor.frames) {
            EXPECT_EQ(frame.width, GameCursor::kSize);
            EXPECT_EQ(frame.height, GameCursor::kSize);
            EXPECT_EQ(frame.hotspotX, e.hotspotX);
            EXPECT_EQ(frame.hotspotY, e.hotspotY);
            // A click point over nothing would be a pointer that misses.
            EXPECT_GT(Pixel(frame, e.hotspotX, e.hotspotY)[3], 100);
        }
        // Frames of an animation differ from their neighbours, and the pace is gentle: no step
        // flickers faster than 50 ms or freezes longer than 2 s.
        for (std::size_t i = 1; i < cursor.frames.size(); ++i)
            EXPECT_NE(cursor.frames[i].rgba, cursor.frames[i - 1].rgba) << "frame " << i;
        for (std::uint32_t ms : cursor.stepMs) {
            EXPECT_GE(ms, 50u);
            EXPECT_LE(ms, 2000u);
        }
    }
}

TEST_F(GameCursorsTest, DrawingsHaveAClosedDarkOutlineRoundALightFill)
{
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.file);
        const LoadedCursor cursor = Load(e.file);
        for (std::size_t f = 0; f < cursor.frames.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "frame " << f);
            const CursorImage& image = cursor.frames[f];
            // The extents start inside out, so the first drawn pixel sets all four. A blank frame
            // would leave them that way and pass the border checks, but it fails the light and
            // dark counts.
            int light = 0, dark = 0, left = image.width, right = -1, top = image.height, bottom = -1;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const std::uint8_t* p = Pixel(image, x, y);
                    if (p[3] == 0)
                        continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    // Dark counts opaque pixels only, so soft edges don't add to it; luminance
                    // from 60 to 150 counts as neither dark nor light.
                    if (p[3] == 255 && Luminance(p) < 60)
                        ++dark;
                    // Fill never touches the outside: it would vanish on a light background.
                    if (Luminance(p) > 150) {
                        ++light;
                        // Also keeps the neighbour reads below inside the picture, which is why it
                        // is an ASSERT.
                        ASSERT_TRUE(x > 0 && y > 0 && x < image.width - 1 && y < image.height - 1);
                        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                            EXPECT_GT(Pixel(image, x + dx, y + dy)[3], 128) << "x=" << x << " y=" << y;
                    }
                }
            EXPECT_GT(light, 30);
            EXPECT_GT(dark, 30);
            // Nothing drawn on the border rows and columns: the outline closes inside the picture.
            EXPECT_GT(left, 0);
            EXPECT_GT(top, 0);
            EXPECT_LT(right, image.width - 1);
            EXPECT_LT(bottom, image.height - 1);
            if (e.centred) {
                // Both sides are doubled to stay in whole numbers. For hot spot 15, extents 2..28
                // differ by 0 and 2..29 by 1, which an even width needs; 3..29 differ by 2 and
                // fail.
                EXPECT_LE(std::abs(left + right - 2 * e.hotspotX), 1) << left << ".." << right;
                EXPECT_LE(std::abs(top + bottom - 2 * e.hotspotY), 1) << top << ".." << bottom;
            } else {
                // The pointer's tip is its top-left corner.
                EXPECT_LE(left, e.hotspotX);
                // Together with the border check, a hot spot of 1 pins the edge at exactly 1.
                EXPECT_LE(top, e.hotspotY);
            }
        }
    }
}

// Every frame of every cursor, magnified, over a light and a dark backdrop, for a person to look
// at in "cursors.png"; the hot spot is marked with a red pixel in a third copy.
TEST_F(GameCursorsTest, WritesAContactSheet)
{
    constexpr int kScale = 3;
    // The 4 extra pixels are a margin of 2 on each side of a picture.
    constexpr int kCell = GameCursor::kSize * kScale + 4;
    std::vector<LoadedCursor> cursors;
    std::size_t columns = 0;
    for (const Expected& e : kExpected) {
        cursors.push_back(Load(e.file));
        columns = std::max(columns, cursors.back().frames.size());
    }
    const int backdrops[3] = {235, 70, 150};
    const int width = static_cast<int>(columns) * kCell;
    const int height = static_cast<int>(cursors.size()) * 3 * kCell;
    // Mid-grey shows through in the margins and where a cursor has fewer frames than the widest
    // row.
    tool_test::Bytes bgr(static_cast<std::size_t>(width) * height * 3, 128);
    for (std::size_t row = 0; row < cursors.size(); ++row)
        for (int backdrop = 0; backdrop < 3; ++backdrop)
            for (std::size_t column = 0; column < cursors[row].frames.size(); ++column) {
                const CursorImage& image = cursors[row].frames[column];
                const int cellX = static_cast<int>(column) * kCell + 2;
                // Each cursor takes three rows of cells, one a backdrop: cursor 1 on backdrop 2
                // starts 5 cells down, plus the margin.
                const int cellY = (static_cast<int>(row) * 3 + backdrop) * kCell + 2;
                for (int y = 0; y < GameCursor::kSize * kScale; ++y)
                    for (int x = 0; x < GameCursor::kSize * kScale; ++x) {
                        const int sx = x / kScale, sy = y / kScale;
                        const std::uint8_t* p = Pixel(image, sx, sy);
                        unsigned char* out = &bgr[(static_cast<std::size_t>(cellY + y) * width + cellX + x) * 3];
                        const int back = backdrops[backdrop];
                        // Blends by alpha and swaps RGB to BGR through 2 - c. A value of 200 at
                        // alpha 128 over 70 gives (25600 + 8890) / 255 = 135.
                        for (int c = 0; c < 3; ++c)
                            out[2 - c] = static_cast<unsigned char>((p[c] * p[3] + back * (255 - p[3])) / 255);
                        if (backdrop == 2 && sx == image.hotspotX && sy == image.hotspotY)
                            out[0] = 0, out[1] = 0, out[2] = 255;
                    }
            }
    ASSERT_TRUE(WriteBgrPng("cursors.png", bgr.data(), width, height));
    EXPECT_TRUE(tool_test::Exists("cursors.png"));
}

TEST(GameCursorsMakeTest, RefusesAResourceFolderItCannotCreate)
{
    // A plain file already holds the name, so no directory can be created under it.
    tool_test::WriteFile("not a folder", {'x'});
    LogCapture log;
    EXPECT_FALSE(MakeGameCursors("not a folder"));
    EXPECT_TRUE(log.Has("failed to create directory: not a folder")) << log.All();
}
