// The .tex format: save then parse for every format, the byte counts of the header and chain,
// and crafted headers that must be refused without reading past the buffer (the buffers here are
// exactly as long as the file, so AddressSanitizer sees any over-read).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/Error.h"
#include "render/Image.h"
#include "TestSupport.h"

namespace {

// An image with distinct bytes in every position of its block.
Image MakePatterned(int width, int height, int depth, int levels, int format, int faces)
{
    // This image only serves to compute sizes. Init is given no face count, so the chain it
    // reports is multiplied by faces for the block. The block dies on return, so the result
    // depends on CopyFrom taking the bytes and not just the pointer.
    Image image;
    image.Init(width, height, depth, levels, format);
    std::size_t chain = image.GetChainSize();
    std::vector<std::uint8_t> block(chain * faces);
    // i * 7 alone would repeat every 256 bytes; the i / 251 term shifts each repeat. Byte 0 is 0,
    // while byte 256 is 1792 + 1, cut to 1.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    ImageInfo info = image.info;
    info.faces = faces;
    info.data = block.data();
    info.clamp = IC_EDGE;
    // Three different filters, so that two swapped filter bytes show up in the checks.
    info.minFilter = IFT_NEAREST;
    info.magFilter = IFT_LINEAR;
    info.mipFilter = IFT_NONE;
    info.maxAnisotropy = 4;
    Image result;
    result.CopyFrom(info);
    return result;
}

// Builds a bare 32-byte header without pixel data. Bytes not set here stay zero, the version at
// byte 4 among them. Sizes take two bytes, low byte first: a height of 16385 (0x4001) is stored as
// 0x01, 0x40. Nothing is range-checked, since the refusal tests need impossible values.
std::vector<std::uint8_t> Header(int format, int levels, int faces, int width, int height, int depth)
{
    std::vector<std::uint8_t> h(32, 0);
    std::memcpy(h.data(), "TEX ", 4);
    h[8] = static_cast<std::uint8_t>(format);
    h[16] = static_cast<std::uint8_t>(levels);
    h[17] = static_cast<std::uint8_t>(faces);
    h[18] = width & 0xFF;
    h[19] = width >> 8;
    h[20] = height & 0xFF;
    h[21] = height >> 8;
    h[22] = depth & 0xFF;
    h[23] = depth >> 8;
    return h;
}

// Parses a heap copy sized exactly to the bytes; the copy is kept in held, since the parsed
// descriptor points into it.
bool ParseExact(const std::vector<std::uint8_t>& bytes, ImageInfo& info, std::unique_ptr<std::uint8_t[]>& held)
{
    held.reset(new std::uint8_t[bytes.size()]);
    std::memcpy(held.get(), bytes.data(), bytes.size());
    info.SetDefaults();
    return info.ParseTex(held.get(), bytes.size(), "crafted.tex");
}

struct RoundTripCase {
    const char* label;
    int width, height, depth, levels, format, faces;
    // Worked out by hand: the 32-byte header plus one mip chain per face.
    std::size_t fileSize;
};

}  // namespace

TEST(TexFile, SaveThenParseIsByteIdentical)
{
    // Each level halves the sizes, rounding down but not below 1: 5x3 luminance gives 15, then
    // 2x1, then 1 byte. A DXT1 level smaller than 4x4 still takes a whole 8-byte block, hence 8 +
    // 8 + 8. In a volume the depth halves too, so 4x4x4 RGBA gives 256, 32 and 4 bytes.
    const RoundTripCase cases[] = {
        {"rgba", 8, 4, 1, 4, IF_RGBA, 1, 32 + (32 + 8 + 2 + 1) * 4},
        {"rgb 1x1", 1, 1, 1, 1, IF_RGB, 1, 35},
        {"luminance", 5, 3, 1, 3, IF_LUMINANCE, 1, 32 + 15 + 2 + 1},
        {"dxt1 4x4 3 levels", 4, 4, 1, 3, IF_DXT1, 1, 32 + 8 + 8 + 8},
        {"dxt3", 8, 8, 1, 2, IF_DXT3, 1, 32 + 64 + 16},
        {"dxt5", 16, 4, 1, 1, IF_DXT5, 1, 32 + 64},
        {"rgb cube", 4, 4, 1, 3, IF_RGB, 6, 32 + (48 + 12 + 3) * 6},
        {"dxt1 cube", 4, 4, 1, 3, IF_DXT1, 6, 32 + 24 * 6},
        {"rgba volume", 4, 4, 4, 3, IF_RGBA, 1, 32 + (256 + 32 + 4)},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.label);
        Image image = MakePatterned(c.width, c.height, c.depth, c.levels, c.format, c.faces);
        ASSERT_TRUE(image.info.SaveTex("round.tex"));
        // Saving goes through a .tmp file beside the target, which must be gone after a success.
        EXPECT_FALSE(PathExists("round.tex.tmp"));
        std::vector<std::uint8_t> file = ReadBytes("round.tex");
        ASSERT_EQ(file.size(), c.fileSize);

        ImageInfo parsed;
        // Must outlive the CopyFrom below, which reads the pixels through parsed.
        std::unique_ptr<std::uint8_t[]> held;
        ASSERT_TRUE(ParseExact(file, parsed, held));
        EXPECT_EQ(parsed.format, c.format);
        EXPECT_EQ(parsed.levels, c.levels);
        EXPECT_EQ(parsed.faces, c.faces);
        EXPECT_EQ(parsed.width, c.width);
        EXPECT_EQ(parsed.height, c.height);
        EXPECT_EQ(parsed.depth, c.depth);
        EXPECT_EQ(parsed.clamp, IC_EDGE);
        EXPECT_EQ(parsed.minFilter, IFT_NEAREST);
        EXPECT_EQ(parsed.magFilter, IFT_LINEAR);
        EXPECT_EQ(parsed.mipFilter, IFT_NONE);
        EXPECT_EQ(parsed.maxAnisotropy, 4);

        // Saved again from what was parsed, the file is the same byte for byte.
        Image again;
        again.CopyFrom(parsed);
        ASSERT_TRUE(again.info.SaveTex("again.tex"));
        EXPECT_EQ(ReadBytes("again.tex"), file);

        // And the Image loader reads it the same.
        Image loaded;
        loaded.Load("round.tex");
        // Asserted first, because the memcmp reads this many bytes from both blocks.
        ASSERT_EQ(loaded.info.GetDataSize(), image.info.GetDataSize());
        EXPECT_EQ(std::memcmp(loaded.info.data, image.info.data, image.info.GetDataSize()), 0);
    }
}

// A round trip would still pass if writer and parser shared the same wrong layout, so the header
// bytes are pinned here. The width of 256 is stored as 0, 1 at bytes 18 and 19, which fixes the
// byte order.
TEST(TexFile, HeaderLayout)
{
    Image image = MakePatterned(256, 64, 1, 2, IF_DXT5, 1);
    ASSERT_TRUE(image.Save("layout.tex"));
    std::vector<std::uint8_t> file = ReadBytes("layout.tex");
    ASSERT_GE(file.size(), 32u);
    const std::uint8_t expected[32] = {'T', 'E', 'X', ' ', 0, 0, 0, 0, IF_DXT5, IC_EDGE, IFT_NEAREST, IFT_LINEAR,
                                       IFT_NONE, 4, 0, 0, 2, 1, 0, 1, 64, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 32),
              std::vector<std::uint8_t>(expected, expected + 32));
}

TEST(TexFile, CraftedHeadersAreRefused)
{
    struct Crafted {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // Appends filler pixels after the header. The 4096 bytes used below are far more than a 4x4
    // RGB image needs (48), so those cases can only fail on the header itself and not for lack of
    // data.
    auto withData = [](std::vector<std::uint8_t> header, std::size_t bytes) {
        header.resize(header.size() + bytes, 0xAB);
        return header;
    };
    std::vector<std::uint8_t> badVersion = Header(IF_RGB, 1, 1, 1, 1, 1);
    badVersion[4] = 1;
    std::vector<std::uint8_t> badMagic = Header(IF_RGB, 1, 1, 1, 1, 1);
    badMagic[3] = 'X';
    // A 4x4 image has three levels at most (4, 2, 1), so a fourth is refused. The size cases carry
    // valid headers, so that only the byte count can stop them: 16 levels is the full chain of
    // 65535. At the edge, DXT1 with 3 levels needs 24 bytes and gets 23, and the 2x2 RGB cube
    // needs 12 x 6 = 72 and gets 60.
    const Crafted cases[] = {
        {"short header", std::vector<std::uint8_t>(31, 0), "unable to read .tex header"},
        {"bad magic", withData(badMagic, 3), "invalid TEX file"},
        {"bad version", withData(badVersion, 3), "invalid TEX version=1"},
        {"format 9", withData(Header(9, 1, 1, 4, 4, 1), 4096), "invalid TEX header"},
        {"format 6", withData(Header(6, 1, 1, 4, 4, 1), 4096), "invalid TEX header"},
        {"0 faces", withData(Header(IF_RGB, 1, 0, 4, 4, 1), 4096), "invalid TEX header"},
        {"7 faces", withData(Header(IF_RGB, 1, 7, 4, 4, 1), 4096), "invalid TEX header"},
        {"255 levels", withData(Header(IF_RGB, 255, 1, 4, 4, 1), 4096), "invalid TEX header"},
        {"0 levels", withData(Header(IF_RGB, 0, 1, 4, 4, 1), 4096), "invalid TEX header"},
        {"4 levels on 4x4", withData(Header(IF_RGB, 4, 1, 4, 4, 1), 4096), "invalid TEX header"},
        {"0 width", withData(Header(IF_RGB, 1, 1, 0, 4, 1), 4096), "invalid TEX header"},
        {"0 depth", withData(Header(IF_RGB, 1, 1, 4, 4, 0), 4096), "invalid TEX header"},
        {"cube with depth", withData(Header(IF_RGB, 1, 6, 4, 4, 2), 4096), "invalid TEX header"},
        // 65535^3 x 4 x 6 bytes: far beyond 32 bits, and no file holds it.
        {"huge cube", withData(Header(IF_RGBA, 16, 6, 65535, 65535, 1), 64), "not enough bytes in .tex file"},
        {"huge 3-D", withData(Header(IF_RGBA, 16, 1, 65535, 65535, 65535), 64), "not enough bytes in .tex file"},
        // 65535 x 16385 x 4 bytes is 196,604 in 32 bits: a file of that size must still be refused.
        {"wraps 32 bits", withData(Header(IF_RGBA, 1, 1, 65535, 16385, 1), 200000), "not enough bytes in .tex file"},
        {"one byte short", withData(Header(IF_DXT1, 3, 1, 4, 4, 1), 23), "not enough bytes in .tex file"},
        {"cube one face short", withData(Header(IF_RGB, 1, 6, 2, 2, 1), 12 * 5), "not enough bytes in .tex file"},
    };
    for (const Crafted& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture for each case, so the count of one line below covers this refusal alone.
        LogCapture log;
        ImageInfo info;
        std::unique_ptr<std::uint8_t[]> held;
        EXPECT_FALSE(ParseExact(c.bytes, info, held));
        ASSERT_EQ(log.Lines().size(), 1u) << log.All();
        EXPECT_TRUE(log.Contains(c.message)) << log.All();
        EXPECT_TRUE(log.Contains("file=crafted.tex")) << log.All();  // which file to mend
        EXPECT_EQ(info.data, nullptr);
    }
}

TEST(TexFile, LargestValidHeaderParses)
{
    // 9 levels is the whole chain of 256 x 2; the data follows exactly.
    std::vector<std::uint8_t> file = Header(IF_LUMINANCE, 9, 1, 256, 2, 1);
    // Height reaches 1 at the second level and stays there while the width goes on halving from
    // 256 to 1: 512 + 128 + 64 + ... + 1 = 767 bytes. Together with the refusal of 4 levels on
    // 4x4, this holds the level limit from both sides.
    file.resize(32 + GetMipChainSize(256, 2, 1, 9, IF_LUMINANCE));
    ImageInfo info;
    std::unique_ptr<std::uint8_t[]> held;
    EXPECT_TRUE(ParseExact(file, info, held));
    EXPECT_EQ(info.levels, 9);
}

TEST(TexFile, LoadFailuresGiveTheCheckerboard)
{
    WriteBytes("bad.tex", Header(9, 1, 1, 4, 4, 1));
    // Load does not throw: for an absent file and for a refused header alike it logs, puts in a
    // 16-wide RGB image and keeps the requested name. The first path must not exist in the working
    // directory.
    for (const char* path : {"missing.tex", "bad.tex"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        Image image;
        image.Load(path);
        EXPECT_TRUE(log.Contains(std::string("Could not load texture: ")));
        EXPECT_EQ(image.info.width, 16);
        EXPECT_EQ(image.info.format, IF_RGB);
        EXPECT_EQ(image.name, path);
    }
    Image image;
    // LoadTex, unlike Load, reports the same two failures by throwing.
    EXPECT_THROW(image.LoadTex("missing.tex"), Error);
    try {
        image.LoadTex("bad.tex");
        // Reached only when nothing was thrown, which would otherwise let the test pass unnoticed.
        ADD_FAILURE() << "a bad header was read";
    } catch (const Error& e) {
        EXPECT_STREQ(e.Message(), "failed to load image: bad.tex");
    }
}

TEST(TexFile, SaveRefusesWhatTheHeaderCannotHold)
{
    LogCapture log;
    Image wide;
    // 70000 is more than the 65535 that a two-byte width can hold. The image itself can be made;
    // only saving it is refused, and no file may be left behind.
    wide.Init(70000, 1, 1, 1, IF_LUMINANCE);
    EXPECT_FALSE(wide.info.SaveTex("wide.tex"));
    EXPECT_FALSE(PathExists("wide.tex"));
    Image fine = MakePatterned(4, 4, 1, 1, IF_RGB, 1);
    // This image fits the header, so the absent directory is what makes the save fail. The logged
    // path ends in .tmp because that file is opened first.
    EXPECT_FALSE(fine.info.SaveTex("no-such-dir/x.tex"));
    EXPECT_TRUE(log.Contains("Cannot open file for writing: no-such-dir/x.tex.tmp"));
}
