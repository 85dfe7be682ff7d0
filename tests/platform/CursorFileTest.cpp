#include "platform/CursorFile.h"

#include "tests/platform/CursorFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace cursor_fixtures;

namespace {

void ExpectPixel(const CursorImage& image, int x, int y, int r, int g, int b, int a)
{
    const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    EXPECT_EQ(p[0], r) << "x=" << x << " y=" << y;
    EXPECT_EQ(p[1], g) << "x=" << x << " y=" << y;
    EXPECT_EQ(p[2], b) << "x=" << x << " y=" << y;
    EXPECT_EQ(p[3], a) << "x=" << x << " y=" << y;
}

void ExpectMatchesPicture(const CursorImage& image, const Picture& picture)
{
    ASSERT_EQ(image.width, picture.width);
    ASSERT_EQ(image.height, picture.height);
    ASSERT_EQ(image.rgba.size(), picture.rgba.size());
    // Transparent pixels may keep any colour; visible ones must be exact.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* want = picture.At(x, y);
            if (want[3] == 0)
                ExpectPixel(image, x, y, image.rgba[(y * image.width + x) * 4], image.rgba[(y * image.width + x) * 4 + 1],
                            image.rgba[(y * image.width + x) * 4 + 2], 0);
            else
                ExpectPixel(image, x, y, want[0], want[1], want[2], want[3]);
        }
}

}  // namespace

TEST(CursorFileTest, ReadsTrueColourCursorsWithTheirHotspot)
{
    const Picture picture = MakeGradient(32, 32);
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const Bytes file = EncodeSimpleCursor(picture, 5, 7, bits);
        CursorImage image;
        const char* why = nullptr;
        ASSERT_TRUE(ReadCursorFile(file.data(), file.size(), image, &why)) << why;
        EXPECT_EQ(image.hotspotX, 5);
        EXPECT_EQ(image.hotspotY, 7);
        ExpectMatchesPicture(image, picture);
    }
}

TEST(CursorFileTest, ThirtyTwoBitImageWithoutAlphaTakesTransparencyFromItsMask)
{
    const Picture picture = MakeGradient(16, 16);
    const Bytes file = EncodeCursorFile({{EncodeDib(picture, 32, false), 16, 16, 0, 0}});
    CursorImage image;
    ASSERT_TRUE(ReadCursorFile(file.data(), file.size(), image));
    ExpectMatchesPicture(image, picture);
}

TEST(CursorFileTest, MonochromeCursorUsesPaletteAndMaskAndDrawsInvertedPixelsBlack)
{
    const Bytes file = EncodeCursorFile({{EncodeMonochromeDib(8, 4), 8, 4, 1, 1}});
    CursorImage image;
    const char* why = nullptr;
    ASSERT_TRUE(ReadCursorFile(file.data(), file.size(), image, &why)) << why;
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 4);
    ExpectPixel(image, 0, 0, 0, 0, 0, 0);          // mask set over black: transparent
    ExpectPixel(image, 1, 0, 0, 0, 0, 255);        // mask set over white: "inverted", drawn black
    ExpectPixel(image, 2, 0, 0, 0, 0, 255);        // (2 + 0) even: black
    ExpectPixel(image, 3, 0, 255, 255, 255, 255);  // odd: white
    ExpectPixel(image, 2, 1, 255, 255, 255, 255);
}

TEST(CursorFileTest, PicksTheImageNearestThirtyTwoPixels)
{
    const Picture small = MakeGradient(16, 16);
    const Picture usual = MakeGradient(32, 32);
    const Picture large = MakeGradient(48, 48);
    const Bytes file = EncodeCursorFile({{EncodeDib(small, 32), 16, 16, 1, 1},
                                         {EncodeDib(large, 32), 48, 48, 3, 3},
                                         {EncodeDib(usual, 32), 32, 32, 2, 2}});
    CursorImage image;
    ASSERT_TRUE(ReadCursorFile(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.hotspotX, 2);
}

TEST(CursorFileTest, IconsReadWithoutAHotspotAndHotspotsStayInsideThePicture)
{
    const Picture picture = MakeGradient(16, 16);
    Bytes icon = EncodeCursorFile({{EncodeDib(picture, 32), 16, 16, 1, 32}}, 1);
    CursorImage image;
    ASSERT_TRUE(ReadCursorFile(icon.data(), icon.size(), image));
    EXPECT_EQ(image.hotspotX, 0);
    EXPECT_EQ(image.hotspotY, 0);

    Bytes cursor = EncodeCursorFile({{EncodeDib(picture, 32), 16, 16, 40, 99}});
    ASSERT_TRUE(ReadCursorFile(cursor.data(), cursor.size(), image));
    EXPECT_EQ(image.hotspotX, 15);
    EXPECT_EQ(image.hotspotY, 15);
}

TEST(CursorFileTest, RefusesMalformedFilesWithAReason)
{
    const Picture picture = MakeGradient(16, 16);
    const Bytes good = EncodeSimpleCursor(picture, 0, 0);
    const std::size_t dib = 6 + 16;  // where the image starts
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"truncated directory", [](Bytes& b) { b.resize(10); }},
        {"wrong type", [](Bytes& b) { b[2] = 3; }},
        {"no images", [](Bytes& b) { b[4] = 0; }},
        {"more images than the file holds", [](Bytes& b) { b[4] = 200; }},
        {"image offset past the end", [](Bytes& b) { Put32At(b, 6 + 12, 0xFFFFFFF0u); }},
        {"image length past the end", [](Bytes& b) { Put32At(b, 6 + 8, 0x7FFFFFFFu); }},
        {"truncated pixels", [&](Bytes& b) { b.resize(dib + 40 + 100); Put32At(b, 6 + 8, 140); }},
        {"zero width", [&](Bytes& b) { Put32At(b, dib + 4, 0); }},
        {"huge width", [&](Bytes& b) { Put32At(b, dib + 4, 100000); }},
        {"negative height", [&](Bytes& b) { Put32At(b, dib + 8, static_cast<std::uint32_t>(-32)); }},
        {"odd height", [&](Bytes& b) { Put32At(b, dib + 8, 31); }},
        {"compressed", [&](Bytes& b) { Put32At(b, dib + 16, 3); }},
        {"16 bits per pixel", [&](Bytes& b) { b[dib + 14] = 16; }},
        {"header size past the image", [&](Bytes& b) { Put32At(b, dib, 0x10000); }},
        {"PNG image", [&](Bytes& b) { const char png[] = "\x89PNG\r\n\x1a\n"; std::memcpy(&b[dib], png, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        c.damage(file);
        CursorImage image;
        const char* why = nullptr;
        EXPECT_FALSE(ReadCursorFile(file.data(), file.size(), image, &why));
        EXPECT_NE(why, nullptr);
        EXPECT_EQ(image.width, 0);  // a refused file leaves the output alone
    }
}

TEST(CursorFileTest, RefusesPaletteIndexBeyondThePalette)
{
    // A 4-bit image that declares two palette entries but uses index 5.
    Bytes dib;
    Put32(dib, 40);
    Put32(dib, 8);
    Put32(dib, 2 * 2);
    Put16(dib, 1);
    Put16(dib, 4);
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 2);  // colours used
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 0xFFFFFF);
    for (int row = 0; row < 2; ++row)
        Put32(dib, 0x00000005u);  // first pixel index 0, second 5... (high nibble first)
    for (int row = 0; row < 2; ++row)
        Put32(dib, 0);
    const Bytes file = EncodeCursorFile({{dib, 8, 2, 0, 0}});
    CursorImage image;
    const char* why = nullptr;
    EXPECT_FALSE(ReadCursorFile(file.data(), file.size(), image, &why));
    EXPECT_STREQ(why, "palette index out of range");
}

TEST(CursorFileTest, ReadsAnimatedCursorWithRatesAndSequence)
{
    const Picture a = MakeGradient(32, 32);
    Picture b = MakeGradient(32, 32);
    b.rgba[4 * 40] = 17;  // tell the frames apart
    const Bytes file = EncodeAnimatedCursor({EncodeSimpleCursor(a, 3, 4), EncodeSimpleCursor(b, 3, 4)}, 6, {6, 12, 3},
                                            {1, 0, 1});
    CursorAnimation animation;
    const char* why = nullptr;
    ASSERT_TRUE(ReadAnimatedCursorFile(file.data(), file.size(), animation, &why)) << why;
    ASSERT_EQ(animation.frames.size(), 2u);
    EXPECT_EQ(animation.frames[1].rgba[4 * 40], 17);
    EXPECT_EQ(animation.frames[0].hotspotY, 4);
    EXPECT_EQ(animation.sequence, (std::vector<int>{1, 0, 1}));
    // Rates count sixtieths of a second.
    EXPECT_EQ(animation.stepDurations, (std::vector<std::uint32_t>{100, 200, 50}));
}

TEST(CursorFileTest, AnimatedCursorWithoutSequencePlaysFramesInOrderAtTheDefaultRate)
{
    const Picture a = MakeGradient(16, 16);
    const Bytes frame = EncodeSimpleCursor(a, 0, 0);
    const Bytes file = EncodeAnimatedCursor({frame, frame, frame}, 0);
    CursorAnimation animation;
    ASSERT_TRUE(ReadAnimatedCursorFile(file.data(), file.size(), animation));
    EXPECT_EQ(animation.sequence, (std::vector<int>{0, 1, 2}));
    // A rate of 0 would spin: it becomes one sixtieth.
    EXPECT_EQ(animation.stepDurations, (std::vector<std::uint32_t>{16, 16, 16}));
}

TEST(CursorFileTest, RefusesMalformedAnimatedCursors)
{
    const Picture a = MakeGradient(16, 16);
    const Bytes frame = EncodeSimpleCursor(a, 0, 0);
    const Bytes good = EncodeAnimatedCursor({frame, frame}, 6, {}, {0, 1});
    const std::size_t header = 12 + 8;  // the "anih" body
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"not RIFF", [](Bytes& b) { b[0] = 'X'; }},
        {"not ACON", [](Bytes& b) { b[8] = 'X'; }},
        {"no header", [](Bytes& b) { b[12] = 'x'; }},
        {"short header", [](Bytes& b) { Put32At(b, 16, 8); }},
        {"chunk past the end", [](Bytes& b) { Put32At(b, 16, 0x7FFFFFF0u); }},
        {"raw bitmap frames", [&](Bytes& b) { Put32At(b, header + 32, 0); }},
        {"no frames declared", [&](Bytes& b) { Put32At(b, header + 4, 0); }},
        {"more frames declared than stored", [&](Bytes& b) { Put32At(b, header + 4, 3); }},
        {"absurd frame count", [&](Bytes& b) { Put32At(b, header + 4, 0xFFFFFFFFu); }},
        {"truncated frame list", [](Bytes& b) { b.resize(b.size() - 50); }},
        {"damaged frame", [&](Bytes& b) { b[b.size() - frame.size() + 2] = 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        c.damage(file);
        CursorAnimation animation;
        const char* why = nullptr;
        EXPECT_FALSE(ReadAnimatedCursorFile(file.data(), file.size(), animation, &why));
        EXPECT_NE(why, nullptr);
    }

    // A sequence naming a frame that does not exist.
    const Bytes badSequence = EncodeAnimatedCursor({frame, frame}, 6, {}, {0, 2});
    CursorAnimation animation;
    const char* why = nullptr;
    EXPECT_FALSE(ReadAnimatedCursorFile(badSequence.data(), badSequence.size(), animation, &why));
    EXPECT_STREQ(why, "sequence names a missing frame");
}

TEST(CursorFileTest, AnimatedCursorWithAWrongRiffSizeStillReads)
{
    const Picture a = MakeGradient(16, 16);
    Bytes file = EncodeAnimatedCursor({EncodeSimpleCursor(a, 0, 0)}, 6);
    Put32At(file, 4, 0xFFFFFFFFu);  // writers get this wrong; the file's end decides
    CursorAnimation animation;
    EXPECT_TRUE(ReadAnimatedCursorFile(file.data(), file.size(), animation));
}
