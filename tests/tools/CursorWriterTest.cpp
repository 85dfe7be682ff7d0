/*
 * Checks cursor building mostly by round trip: a patterned picture is packed into cursor, icon or
 * animated cursor bytes, those bytes go back through the reader, and size, hot spot, pixels and
 * timing are compared with what went in. The picture depends on nothing but its size, so a test
 * can rebuild the expected image instead of keeping a copy. A few header bytes are checked
 * directly as well, because a round trip alone would pass if writer and reader shared a mistake.
 * The last two tests cover refused input, which must leave the output untouched, and saving to
 * disk.
 */
#include "tools/cursors/CursorWriter.h"

#include "platform/CursorFile.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using tool_test::LogCapture;

namespace {

// A picture with soft alpha, clear pixels and colour in every channel, so a swapped channel, a
// flipped row or a lost alpha all show.
CursorPicture MakePicture(int width, int height)
{
    CursorPicture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.At(x, y);
            // Clear pixels are zero in colour too, so a whole-buffer comparison still holds for
            // them.
            const bool clear = (x + 2 * y) % 7 == 0;
            // The cast wraps modulo 256 in wide pictures: column 35 gives 255 and column 36 gives
            // 6.
            px[0] = clear ? 0 : static_cast<std::uint8_t>(10 + x * 7);
            px[1] = clear ? 0 : static_cast<std::uint8_t>(20 + y * 5);
            px[2] = clear ? 0 : static_cast<std::uint8_t>(255 - x - y);
            // Ranges from 128 to 255, never 0, so an alpha of 0 in this picture always means a
            // clear pixel.
            px[3] = clear ? 0 : static_cast<std::uint8_t>(255 - (x * 3 + y) % 128);
        }
    return p;
}

// A failed read is recorded without stopping the test, since gtest's fatal assertions need a void
// function. The caller then gets whatever the reader left in the image, so it must assert the size
// before indexing pixels.
CursorImage ReadBack(const CursorBytes& file)
{
    CursorImage image;
    const char* why = nullptr;
    EXPECT_TRUE(ReadCursorFile(file.data(), file.size(), image, &why)) << why;
    return image;
}

}  // namespace

TEST(CursorWriterTest, EachPixelStyleReadsBackWithItsHotspot)
{
    struct Case {
        CursorPixels pixels;
        int width, height;
        bool keepsSoftAlpha;  // else only "clear or not" survives, through the mask
    };
    // Widths that leave the colour and mask rows padded.
    const Case cases[] = {
        {CursorPixels::Bgra32, 32, 32, true},
        {CursorPixels::Bgra32, 13, 5, true},
        {CursorPixels::Bgr32MaskOnly, 32, 32, false},
        {CursorPixels::Bgr24, 13, 5, false},
        {CursorPixels::Bgr24, 33, 2, false},
    };
    // Rows are padded to 4 bytes: 13 pixels at 24 bits take 39 bytes and are stored as 40, and a
    // 33 pixel mask row needs 33 bits and is stored as 8 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.pixels) << " " << c.width << "x" << c.height);
        const CursorPicture picture = MakePicture(c.width, c.height);
        CursorBytes file;
        // The last column is the furthest hot spot still inside the picture. Its x and y differ in
        // each case, such as (12, 2) for 13x5, so swapped coordinates show.
        ASSERT_TRUE(BuildSimpleCursor(picture, c.width - 1, c.height / 2, file, c.pixels));
        const CursorImage image = ReadBack(file);
        // Fatal, because the loops below index the pixels by the expected size and could run past
        // a smaller image.
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        EXPECT_EQ(image.hotspotX, c.width - 1);
        EXPECT_EQ(image.hotspotY, c.height / 2);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* want = picture.At(x, y);
                const std::uint8_t* got = &image.rgba[(static_cast<std::size_t>(y) * c.width + x) * 4];
                SCOPED_TRACE(testing::Message() << "x=" << x << " y=" << y);
                // The colour under a clear pixel is not compared, as it cannot be seen.
                if (want[3] == 0) {
                    EXPECT_EQ(got[3], 0);
                    continue;
                }
                EXPECT_EQ(got[0], want[0]);
                EXPECT_EQ(got[1], want[1]);
                EXPECT_EQ(got[2], want[2]);
                // Without soft alpha a pixel is either clear or opaque, so a source alpha of 128
                // is expected back as 255.
                EXPECT_EQ(got[3], c.keepsSoftAlpha ? want[3] : 255);
            }
    }
}

TEST(CursorWriterTest, SeveralImagesAndTheLargestSizeFindTheirPlaces)
{
    CursorFileEntry small, usual, large;
    ASSERT_TRUE(BuildCursorImage(MakePicture(16, 16), CursorPixels::Bgra32, small.image));
    ASSERT_TRUE(BuildCursorImage(MakePicture(32, 32), CursorPixels::Bgra32, usual.image));
    ASSERT_TRUE(BuildCursorImage(MakePicture(256, 256), CursorPixels::Bgra32, large.image));
    // BuildCursorImage returns just the image bytes, so the size and hot spot for the directory
    // are set on the entry by hand.
    small.width = small.height = 16;
    usual.width = usual.height = 32;
    large.width = large.height = 256;
    usual.hotspotX = 31;
    usual.hotspotY = 3;
    CursorBytes file;
    ASSERT_TRUE(BuildCursorFile({large, small, usual}, file));
    // The 32 pixel image is chosen although it is listed last, so its directory offset has to skip
    // the bytes of the other two.
    const CursorImage image = ReadBack(file);
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.hotspotX, 31);
    EXPECT_EQ(image.hotspotY, 3);
    EXPECT_EQ(image.rgba, MakePicture(32, 32).rgba);

    // 256 pixels is stored as 0 in the directory; alone, it still reads as 256.
    CursorBytes only;
    ASSERT_TRUE(BuildCursorFile({large}, only));
    // The directory header takes 6 bytes, so byte 6 is the first entry's width.
    EXPECT_EQ(only[6], 0);
    EXPECT_EQ(ReadBack(only).width, 256);

    // An icon file of the same image reads too, without a hot spot.
    CursorBytes icon;
    ASSERT_TRUE(BuildCursorFile({usual}, icon, true));
    // Byte 2 is the low byte of the file type: 1 for an icon, 2 for a cursor.
    EXPECT_EQ(icon[2], 1);
    // The entry still carries a hot spot of 31, but an icon's directory uses those fields for
    // other values, so 0 is expected.
    EXPECT_EQ(ReadBack(icon).hotspotX, 0);
}

TEST(CursorWriterTest, AnimationReadsBackWithFramesRatesAndSequence)
{
    std::vector<CursorBytes> frames(3);
    for (int i = 0; i < 3; ++i) {
        CursorPicture p = MakePicture(32, 32);
        // Pixel (5, 5) is not clear, since (5 + 10) % 7 is 1, and its usual first byte of 45
        // matches none of the marks 0, 50 and 100.
        p.At(5, 5)[0] = static_cast<std::uint8_t>(i * 50);  // tell the frames apart
        ASSERT_TRUE(BuildSimpleCursor(p, 4, 6, frames[i]));
    }
    struct Case {
        const char* name;
        std::uint32_t defaultRate;
        // One rate per step, not per frame: the four-step sequence over three frames has four.
        // When empty, the default rate applies to each step.
        std::vector<std::uint32_t> rates;
        std::vector<std::uint32_t> sequence;
        std::vector<int> wantSequence;
        // Jiffies times 1000 / 60, so 6 become 100 ms and 3 become 50 ms.
        std::vector<std::uint32_t> wantMs;  // a jiffy is 1/60 s
    };
    const Case cases[] = {
        {"in order at the default rate", 6, {}, {}, {0, 1, 2}, {100, 100, 100}},
        {"a rate per frame", 6, {60, 3, 9}, {}, {0, 1, 2}, {1000, 50, 150}},
        {"a sequence with rates", 2, {6, 12, 3, 30}, {2, 0, 2, 1}, {2, 0, 2, 1}, {100, 200, 50, 500}},
        {"a sequence at the default rate", 12, {}, {1, 1, 0}, {1, 1, 0}, {200, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorBytes file;
        ASSERT_TRUE(BuildAnimatedCursorFile(frames, c.defaultRate, c.rates, c.sequence, file));
        EXPECT_EQ(file.size() % 2, 0u);  // RIFF chunks are padded to an even size
        // The RIFF size is exact: everything after its own field.
        EXPECT_EQ(file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24, static_cast<int>(file.size() - 8));
        CursorAnimation animation;
        const char* why = nullptr;
        ASSERT_TRUE(ReadAnimatedCursorFile(file.data(), file.size(), animation, &why)) << why;
        // Frames are stored once however the sequence uses them: {2, 0, 2, 1} repeats frame 2 and
        // {1, 1, 0} never shows it, yet three come back.
        ASSERT_EQ(animation.frames.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(animation.frames[i].rgba[(5 * 32 + 5) * 4], i * 50);
            EXPECT_EQ(animation.frames[i].hotspotX, 4);
            EXPECT_EQ(animation.frames[i].hotspotY, 6);
        }
        EXPECT_EQ(animation.sequence, c.wantSequence);
        EXPECT_EQ(animation.stepDurations, c.wantMs);
    }
}

TEST(CursorWriterTest, RefusesWhatWouldNotMakeAGoodFileWithALogLine)
{
    // A valid frame and entry for the cases to start from, so that each refusal comes from the one
    // thing its case spoils.
    CursorBytes frame;
    ASSERT_TRUE(BuildSimpleCursor(MakePicture(8, 8), 0, 0, frame));
    CursorFileEntry entry;
    ASSERT_TRUE(BuildCursorImage(MakePicture(8, 8), CursorPixels::Bgra32, entry.image));
    entry.width = entry.height = 8;

    struct Case {
        const char* name;
        const char* logLine;
        std::function<bool(CursorBytes&)> build;
    };
    const Case cases[] = {
        {"empty picture", "CursorWriter: picture size out of range; width=0 height=0",
         [](CursorBytes& out) { return BuildCursorImage(CursorPicture(), CursorPixels::Bgra32, out); }},
        {"picture too wide", "CursorWriter: picture size out of range; width=257 height=1",
         [](CursorBytes& out) { return BuildCursorImage(CursorPicture(257, 1), CursorPixels::Bgr24, out); }},
        {"bytes not matching the size", "CursorWriter: picture bytes do not match its size; bytes=252 width=8 height=8",
         [](CursorBytes& out) {
             CursorPicture p = MakePicture(8, 8);
             // Drops one pixel: 8 * 8 * 4 = 256 bytes become the 252 in the log line.
             p.rgba.resize(p.rgba.size() - 4);
             return BuildCursorImage(p, CursorPixels::Bgra32, out);
         }},
        {"no images", "CursorWriter: bad image count; count=0",
         [](CursorBytes& out) { return BuildCursorFile({}, out); }},
        {"entry of no bytes", "CursorWriter: bad image; width=8 height=8 bytes=0",
         [&](CursorBytes& out) {
             // Works on a copy, as the captured entry is shared by reference.
             CursorFileEntry e = entry;
             e.image.clear();
             return BuildCursorFile({e}, out);
         }},
        {"hot spot right of the picture", "CursorWriter: hot spot outside the picture; x=8 y=0 width=8 height=8",
         [&](CursorBytes& out) { return BuildSimpleCursor(MakePicture(8, 8), 8, 0, out); }},
        {"hot spot above the picture", "CursorWriter: hot spot outside the picture; x=0 y=-1 width=8 height=8",
         [&](CursorBytes& out) { return BuildSimpleCursor(MakePicture(8, 8), 0, -1, out); }},
        {"no frames", "CursorWriter: bad frame count; frames=0",
         [](CursorBytes& out) { return BuildAnimatedCursorFile({}, 6, {}, {}, out); }},
        {"frame that is not a cursor", "CursorWriter: frame is not a cursor file; frame=1",
         [&](CursorBytes& out) { return BuildAnimatedCursorFile({frame, {1, 2, 3, 4, 5, 6, 7}}, 6, {}, {}, out); }},
        {"sequence naming a missing frame", "CursorWriter: sequence names a missing frame; step=1 frame=2",
         [&](CursorBytes& out) { return BuildAnimatedCursorFile({frame, frame}, 6, {}, {0, 2}, out); }},
        {"fewer rates than steps", "CursorWriter: rates do not match the steps; rates=1 steps=2",
         [&](CursorBytes& out) { return BuildAnimatedCursorFile({frame, frame}, 6, {6}, {}, out); }},
        {"default rate of 0", "CursorWriter: rate of 0 jiffies; step=default",
         [&](CursorBytes& out) { return BuildAnimatedCursorFile({frame}, 0, {}, {}, out); }},
        {"step rate of 0", "CursorWriter: rate of 0 jiffies; step=1",
         [&](CursorBytes& out) { return BuildAnimatedCursorFile({frame, frame}, 6, {6, 0}, {}, out); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        LogCapture log;
        // Starts with a byte in it, so that clearing the output or writing part of a file before
        // refusing would show.
        CursorBytes out{42};
        EXPECT_FALSE(c.build(out));
        EXPECT_EQ(out, CursorBytes{42}) << "a refused build leaves its output alone";
        EXPECT_TRUE(log.Has(c.logLine)) << log.All();
    }
}

TEST(CursorWriterTest, SavingReplacesTheFileWholeAndLeavesNoTemporary)
{
    CursorBytes file;
    ASSERT_TRUE(BuildSimpleCursor(MakePicture(8, 8), 1, 1, file));
    tool_test::WriteFile("saved.cur", {'o', 'l', 'd'});
    ASSERT_TRUE(SaveCursorBytes("saved.cur", file));
    EXPECT_EQ(tool_test::ReadFile("saved.cur"), file);
    EXPECT_FALSE(tool_test::Exists("saved.cur.tmp"));

    // Begins after the successful save, so the log checked below can come only from the failing
    // one.
    LogCapture log;
    EXPECT_FALSE(SaveCursorBytes("no such folder/saved.cur", file));
    EXPECT_FALSE(log.All().empty());
    EXPECT_FALSE(tool_test::Exists("no such folder/saved.cur.tmp"));
    // Empty bytes are refused before they can replace the good file saved above, which the next
    // line reads back.
    EXPECT_FALSE(SaveCursorBytes("saved.cur", {}));
    EXPECT_EQ(tool_test::ReadFile("saved.cur"), file);
}
