// The image readers against files written by ImageMagick (fixtures/make-fixtures.sh), the
// readers' refusals, and the writers read back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <unistd.h>

#include "core/Error.h"
#include "render/Image.h"
#include "TestSupport.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The size shared by the main fixtures. Width and height differ, so a reader that swaps them fails
// the size checks.
constexpr int kWidth = 16;
constexpr int kHeight = 12;

// The reference pixels (top row first, R, G, B[, A] as ImageMagick dumps them) compared with an
// image (bottom row first, B, G, R[, A]); returns the largest difference of any channel.
int LargestDifference(const Image& image, const Bytes& reference, int channels, int width, int height)
{
    // The image's own channel count sets the stride and how many channels are compared, so an RGB
    // image can be checked against an RGBA or a grey reference.
    int imageChannels = BytesPerPixel(image.info.format);
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* ref = &reference[(static_cast<std::size_t>(y) * width + x) * channels];
            // Flips the rows: with a height of 12, reference row 0 (the top) is compared with
            // image row 11, the last one stored.
            const std::uint8_t* p =
                image.info.data + (static_cast<std::size_t>(height - 1 - y) * width + x) * imageChannels;
            // Starts as a grey pixel with full alpha. A one-channel reference thus stands for B, G
            // and R alike, and a reference without alpha expects 255 wherever the image has an
            // alpha channel.
            int expected[4] = {ref[0], ref[0], ref[0], 255};
            if (channels >= 3) {
                expected[0] = ref[2];
                expected[1] = ref[1];
                expected[2] = ref[0];
            }
            if (channels == 4)
                expected[3] = ref[3];
            for (int c = 0; c < imageChannels; ++c)
                largest = std::max(largest, std::abs(p[c] - expected[imageChannels == 1 ? 0 : c]));
        }
    }
    return largest;
}

// The caller passes a fresh capture, since any line already in it would fail the check here. The
// image is returned even then, so callers still have to check its format and size before they read
// pixels.
Image LoadFixture(const char* name, LogCapture& log)
{
    Image image;
    image.Load(FixturePath(name).c_str());
    EXPECT_TRUE(log.Lines().empty()) << name << ": " << log.All();
    return image;
}

// Builds a 24-bit BMP of 2 x 2 pixels. The size written in the header and the number of data bytes
// that follow are set separately, so a test can make the two disagree.
Bytes Bmp2x2(std::uint32_t fileSize, std::size_t dataBytes)
{
    // 54 bytes are the 14-byte file header and the 40-byte info header. Everything not set below
    // stays 0, including the compression type and the high bytes of each field.
    Bytes b(54 + dataBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    std::memcpy(&b[2], &fileSize, 4);
    b[10] = 54;
    b[14] = 40;
    b[18] = 2;
    b[22] = 2;
    b[26] = 1;
    b[28] = 24;
    // Data bytes count up from 1, so a skipped, repeated or misplaced byte shows in the decoded
    // pixels.
    for (std::size_t i = 0; i < dataBytes; ++i)
        b[54 + i] = static_cast<std::uint8_t>(i + 1);
    return b;
}

// An 18-byte header without pixel data, which callers append. Only the low bytes of width and
// height are written, so sizes above 255 need bytes 13 and 15 set by hand.
Bytes TgaHeader(int type, int width, int height, int depth, int descriptor = 0)
{
    Bytes h(18, 0);
    h[2] = static_cast<std::uint8_t>(type);
    h[12] = static_cast<std::uint8_t>(width);
    h[14] = static_cast<std::uint8_t>(height);
    h[16] = static_cast<std::uint8_t>(depth);
    h[17] = static_cast<std::uint8_t>(descriptor);
    return h;
}

// Reads bytes through Image::Load from a file of the given name; returns what was logged.
std::string LoadBytes(const char* name, const Bytes& bytes, Image& image)
{
    // Written before the capture opens, so the returned text covers the load alone.
    WriteBytes(name, bytes);
    LogCapture log;
    image.Load(name);
    return log.All();
}

// Tells whether a load fell back to the replacement picture. Format and size are compared first,
// because the 768 bytes (16 x 16 x 3) can only be read from an image that has them.
bool IsCheckerboard(const Image& image)
{
    Image board;
    board.MakeCheckerboard();
    return image.info.format == IF_RGB && image.info.width == 16 && image.info.height == 16 &&
           std::memcmp(image.info.data, board.info.data, 768) == 0;
}

}  // namespace

TEST(ImageFile, ImageMagickFilesDecodeToTheSourcePixels)
{
    const Bytes rgb = ReadBytes(FixturePath("source.rgb"));
    const Bytes rgba = ReadBytes(FixturePath("source-alpha.rgba"));
    const Bytes grey = ReadBytes(FixturePath("tga-grey.gray"));
    const Bytes pngGrey = ReadBytes(FixturePath("png-grey.gray"));
    // LargestDifference indexes the reference without a bounds check, so a missing or short file
    // has to stop the test here: 576 bytes for RGB, 768 for RGBA.
    ASSERT_EQ(rgb.size(), 16u * 12 * 3);
    ASSERT_EQ(rgba.size(), 16u * 12 * 4);
    struct Case {
        const char* file;
        int format;
        const Bytes* reference;
        int channels;
        int tolerance;  // largest channel difference allowed by the format
    };
    // All of these store the pixels without loss, so the tolerance is 0 throughout. Palette,
    // 16-bit and interlaced PNGs must come out as the same 8-bit RGB as the plain one.
    const Case cases[] = {
        {"bmp-24.bmp", IF_RGB, &rgb, 3, 0},
        {"tga-24.tga", IF_RGB, &rgb, 3, 0},
        {"tga-24-rle.tga", IF_RGB, &rgb, 3, 0},
        {"tga-24-id-topleft.tga", IF_RGB, &rgb, 3, 0},
        {"tga-32.tga", IF_RGBA, &rgba, 4, 0},
        {"tga-grey.tga", IF_LUMINANCE, &grey, 1, 0},
        {"png-rgb.png", IF_RGB, &rgb, 3, 0},
        {"png-palette.png", IF_RGB, &rgb, 3, 0},
        {"png-rgb16.png", IF_RGB, &rgb, 3, 0},
        {"png-interlaced.png", IF_RGB, &rgb, 3, 0},
        {"png-rgba.png", IF_RGB, &rgb, 3, 0},  // alpha dropped
        {"png-grey.png", IF_RGB, &pngGrey, 1, 0},
        {"dds-24.dds", IF_RGB, &rgb, 3, 0},
        {"dds-32.dds", IF_RGBA, &rgba, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        Image image = LoadFixture(c.file, log);
        // These assertions end the whole test on a mismatch, since the comparison below takes its
        // stride from the format and its row count from the fixture size.
        ASSERT_EQ(image.info.format, c.format);
        ASSERT_EQ(image.info.width, kWidth);
        ASSERT_EQ(image.info.height, kHeight);
        EXPECT_LE(LargestDifference(image, *c.reference, c.channels, kWidth, kHeight), c.tolerance);
    }
}

TEST(ImageFile, ImageMagickDxtFilesDecodeAsImageMagickDecodesThem)
{
    struct Case {
        const char* file;
        int format;
        const char* reference;  // ImageMagick's own decoding
        int channels;
    };
    const Case cases[] = {
        {"dds-dxt1.dds", IF_DXT1, "dds-dxt1.rgb", 3},
        {"dds-dxt5.dds", IF_DXT5, "dds-dxt5.rgba", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        Image image = LoadFixture(c.file, log);
        ASSERT_EQ(image.info.format, c.format);
        Image decoded;
        // The loader keeps DXT blocks compressed, so they are unpacked into a second image before
        // single pixels can be compared.
        decoded.Decompress(image);
        // The palette's thirds are rounded differently by different decoders.
        EXPECT_LE(LargestDifference(decoded, ReadBytes(FixturePath(c.reference)), c.channels, kWidth, kHeight), 1);
    }

    LogCapture log;
    Image mips = LoadFixture("dds-dxt1-mips.dds", log);
    EXPECT_EQ(mips.info.levels, 5);
    EXPECT_EQ(mips.info.width, 16);
    // DXT1 takes 8 bytes for each 4 x 4 block. 16 x 16 is 16 blocks (128 bytes), 8 x 8 is 4 (32),
    // and the 4, 2 and 1 pixel levels still take one whole block each: 184 bytes in all.
    EXPECT_EQ(mips.GetChainSize(), 128u + 32 + 8 + 8 + 8);
}

TEST(ImageFile, BmpSizesAndRefusals)
{
    Image image;
    // A 2 x 2 picture without row padding is exactly 66 bytes.
    EXPECT_EQ(LoadBytes("tight.bmp", Bmp2x2(66, 12), image), "");
    ASSERT_EQ(image.info.width, 2);
    // BMP data and the image both run bottom row first in B, G, R order, so the file's bytes
    // arrive unchanged.
    EXPECT_EQ(Bytes(image.info.data, image.info.data + 12), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Standard files pad rows to 4 bytes: 70 bytes, the padding skipped.
    EXPECT_EQ(LoadBytes("padded.bmp", Bmp2x2(70, 16), image), "");
    // Each row is 6 bytes of pixels and 2 of padding: 1 to 6 are kept, 7 and 8 skipped, 9 to 14
    // kept, 15 and 16 skipped.
    EXPECT_EQ(Bytes(image.info.data, image.info.data + 12), (Bytes{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}));

    LogCapture fixtureLog;
    Image padded = LoadFixture("bmp-6x5-padded.bmp", fixtureLog);
    // Six pixels make 18 bytes, padded to 20 in the file. If the padding were not skipped, every
    // row after the first would be shifted.
    EXPECT_EQ(LargestDifference(padded, ReadBytes(FixturePath("bmp-6x5-padded.rgb")), 3, 6, 5), 0);

    struct Refusal {
        const char* label;
        Bytes bytes;
        const char* message;
    };
    // Takes the bytes by value, so each case damages its own copy and the good file stays intact
    // for the next.
    auto with = [](Bytes b, std::size_t offset, std::uint8_t value) {
        b[offset] = value;
        return b;
    };
    const Bytes good = Bmp2x2(66, 12);
    // Each case breaks one thing. 53 bytes is one short of the headers; 67 is neither the tight
    // size (66) nor the padded one (70); the next declares 66 but holds 60. Offset 25 is the top
    // byte of the height, so 0xFF there makes the 32-bit value negative.
    const Refusal cases[] = {
        {"short", Bytes(good.begin(), good.begin() + 53), "Cannot read header from bmp file"},
        {"magic", with(good, 0, 'X'), "Invalid BMP file"},
        {"header size", with(good, 14, 12), "Unexpected header size in BMP file"},
        {"colour map", with(good, 10, 58), "Image does not begin at expected location in BMP file"},
        {"67 bytes", Bmp2x2(67, 13), "Image size is unexpected in BMP file"},
        {"size says more than the file", Bmp2x2(66, 6), "Image size is unexpected in BMP file"},
        {"negative height", with(good, 25, 0xFF), "Image size is unexpected in BMP file"},
        {"planes", with(good, 26, 2), "Unsupported number of planes 2 in"},
        {"32 bits", with(good, 28, 32), "Unsupported bits per pixel 32 in"},
        {"compression", with(good, 30, 1), "Unsupported compression type 1 in"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        std::string log = LoadBytes("bad.bmp", c.bytes, image);
        // Searched for rather than compared whole, because some messages go on after the part
        // listed, and the log may hold more around it.
        EXPECT_NE(log.find(std::string("Could not load texture: ") + c.message), std::string::npos) << log;
        EXPECT_TRUE(IsCheckerboard(image));
    }
}

TEST(ImageFile, TgaPacketsAndRefusals)
{
    Image image;
    // A run packet 0x83 and one pixel: four equal pixels.
    Bytes run = TgaHeader(10, 4, 1, 24);
    run.insert(run.end(), {0x83, 1, 2, 3});
    EXPECT_EQ(LoadBytes("run.tga", run, image), "");
    EXPECT_EQ(Bytes(image.info.data, image.info.data + 12), (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));

    // A raw packet of two, then a run longer than what is left: clipped to the picture.
    Bytes mixed = TgaHeader(10, 2, 2, 32);
    // 0x01 is a raw packet of 1 + 1 pixels, 8 bytes at 32 bits. 0xFF is a run of 127 + 1 = 128
    // pixels, of which only the 2 left in the 2 x 2 picture may be written.
    mixed.insert(mixed.end(), {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 9, 9, 9, 9});
    EXPECT_EQ(LoadBytes("mixed.tga", mixed, image), "");
    EXPECT_EQ(Bytes(image.info.data, image.info.data + 16), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9}));

    // Data that ends early leaves the rest black.
    Bytes shortRun = TgaHeader(10, 3, 1, 24);
    // The packet announces 3 pixels (9 bytes) but 4 bytes follow. Only the complete pixel is kept;
    // the odd fourth byte is dropped, not stored as part of a pixel.
    shortRun.insert(shortRun.end(), {0x02, 1, 2, 3, 4});
    EXPECT_EQ(LoadBytes("short.tga", shortRun, image), "");
    EXPECT_EQ(Bytes(image.info.data, image.info.data + 9), (Bytes{1, 2, 3, 0, 0, 0, 0, 0, 0}));

    // Origin bits: top-left stores the top row first, right-to-left the right column first.
    Bytes topLeft = TgaHeader(3, 2, 2, 8, 0x20);
    topLeft.insert(topLeft.end(), {1, 2, 3, 4});
    EXPECT_EQ(LoadBytes("top.tga", topLeft, image), "");
    // The file gives 1, 2 as the top row and 3, 4 as the bottom one. The image stores the bottom
    // row first, hence 3, 4, 1, 2.
    EXPECT_EQ(Bytes(image.info.data, image.info.data + 4), (Bytes{3, 4, 1, 2}));
    Bytes rightToLeft = TgaHeader(3, 2, 2, 8, 0x10);
    rightToLeft.insert(rightToLeft.end(), {1, 2, 3, 4});
    EXPECT_EQ(LoadBytes("right.tga", rightToLeft, image), "");
    // The rows keep their order here and each one is mirrored: 1, 2 becomes 2, 1.
    EXPECT_EQ(Bytes(image.info.data, image.info.data + 4), (Bytes{2, 1, 4, 3}));

    struct Refusal {
        const char* label;
        Bytes bytes;
        const char* message;
    };
    Bytes colourMap = TgaHeader(2, 1, 1, 24);
    colourMap[1] = 1;
    Bytes truncated = TgaHeader(2, 2, 2, 24);
    // 2 x 2 pixels at 24 bits need 12 bytes and get 11. Uncompressed data that is short is
    // refused, unlike the short packet above, which still loads.
    truncated.resize(18 + 11);
    Bytes huge = TgaHeader(10, 255, 255, 32);
    huge[13] = 0xFF;
    huge[15] = 0xFF;
    // One run packet covers at most 128 pixels, while the header asks for over four thousand
    // million, about 17 GB at 4 bytes each. The reader must refuse from the sizes alone, although
    // packet data that ends a little early is accepted.
    huge.insert(huge.end(), {0xFF, 1, 2, 3, 4});
    const Refusal cases[] = {
        {"short header", Bytes(17, 0), "Cannot read header from TGA file"},
        {"colour map", colourMap, "Colormap images are not supported in TGA file"},
        {"16 bits", TgaHeader(2, 1, 1, 16), "Pixel depth 16 with image type 2 not supported in TGA file"},
        {"grey 16 bits", TgaHeader(3, 1, 1, 16), "Pixel depth 16 with image type 3 not supported in TGA file"},
        {"type 1", TgaHeader(1, 1, 1, 8), "Image type 1 in TGA file"},
        {"truncated", truncated, "Image size is unexpected in TGA file"},
        {"zero width", TgaHeader(2, 0, 1, 24), "Image size is unexpected in TGA file"},
        {"65535 x 65535 from 23 bytes", huge, "Image size is unexpected in TGA file"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        std::string log = LoadBytes("bad.tga", c.bytes, image);
        EXPECT_NE(log.find(std::string("Could not load texture: ") + c.message), std::string::npos) << log;
        EXPECT_TRUE(IsCheckerboard(image));
    }
}

TEST(ImageFile, PngRefusalsAndCorruption)
{
    Image image;
    std::string log = LoadBytes("grey-alpha.png", ReadBytes(FixturePath("png-grey-alpha.png")), image);
    EXPECT_NE(log.find("Could not load texture: Cannot open RGBA format for grey-alpha.png"), std::string::npos) << log;
    EXPECT_TRUE(IsCheckerboard(image));

    Bytes good = ReadBytes(FixturePath("png-rgb.png"));
    Bytes corrupt = good;
    // A PNG ends with the 12-byte IEND chunk, and the 4 bytes before it are the CRC of the
    // previous chunk, so 20 from the end lands in that chunk's data.
    corrupt[good.size() - 20] ^= 0x5A;  // inside IDAT: a CRC or zlib error
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes badHeader = good;
    badHeader[20] ^= 0x01;  // IHDR width, caught by the chunk's CRC
    Bytes notPng = good;
    notPng[1] = 'Q';
    // Damage to the pixel data, the length, the header and the signature must all end in the same
    // message and the same replacement picture, never in a partly decoded image.
    const std::pair<const char*, Bytes> cases[] = {
        {"corrupt", corrupt}, {"truncated", truncated}, {"header", badHeader}, {"signature", notPng}};
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        log = LoadBytes("bad.png", bytes, image);
        EXPECT_NE(log.find("Could not load texture: Invalid PNG file bad.png"), std::string::npos) << log;
        EXPECT_TRUE(IsCheckerboard(image));
    }
}

TEST(ImageFile, DdsRefusals)
{
    Bytes good = ReadBytes(FixturePath("dds-dxt1.dds"));
    // Every call starts again from the good file, so each case differs from it in a single header
    // field.
    auto withU32 = [&](std::size_t offset, std::uint32_t value) {
        Bytes b = good;
        std::memcpy(&b[offset], &value, 4);
        return b;
    };
    Bytes unknown = good;
    std::memcpy(&unknown[84], "ATI2", 4);
    // The bit count after the four-character code is cleared as well, so the header offers no
    // other description of the pixels.
    std::memset(&unknown[88], 0, 4);
    // 127 bytes is one short of the magic and header. Offsets 12, 16, 24 and 28 hold height,
    // width, depth and mip-map count. The 16 x 12 picture takes 4 x 3 blocks, 96 bytes; a count of
    // 2 asks for 32 more, for an 8 x 6 level, that the file does not have.
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes(good.begin(), good.begin() + 127), "Invalid DDS file"},
        {unknown, "Unknown DDS format"},
        {withU32(16, 0x7FFFFFFF), "Image size is unexpected in DDS file"},
        {withU32(12, 0), "Image size is unexpected in DDS file"},
        {withU32(28, 40), "Unexpected mip-map count 40 in DDS file"},
        {withU32(28, 2), "Image size is unexpected in DDS file"},  // a second level the file lacks
        {withU32(24, 65535), "Image size is unexpected in DDS file"},
        {Bytes(good.begin(), good.end() - 1), "Image size is unexpected in DDS file"},
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message);
        // A new image for each case, so a checkerboard found below was put there by this load.
        Image image;
        std::string log = LoadBytes("bad.dds", bytes, image);
        EXPECT_NE(log.find(std::string("Could not load texture: ") + message), std::string::npos) << log;
        EXPECT_TRUE(IsCheckerboard(image));
    }
}

TEST(ImageFile, UnknownExtensionGivesTheCheckerboard)
{
    LogCapture log;
    Image image;
    // The test never creates this file: the extension alone has to decide the outcome.
    image.Load("picture.jpg");
    EXPECT_TRUE(log.Contains("Could not load texture: Unknown image format picture.jpg"));
    EXPECT_TRUE(IsCheckerboard(image));
    // The requested name is kept even though the pixels are the replacement's.
    EXPECT_EQ(image.name, "picture.jpg");
    EXPECT_FALSE(image.Save("picture.jpg"));
    EXPECT_TRUE(log.Has("Unknown image format picture.jpg"));
    EXPECT_FALSE(PathExists("picture.jpg"));
    // "tex" is matched exactly; other extensions without case.
    image.Load("picture.TEX");
    EXPECT_TRUE(log.Contains("Unknown image format picture.TEX"));
    WriteBytes("upper.BMP", Bmp2x2(66, 12));
    image.Load("upper.BMP");
    // A width of 2 proves the file was decoded, as the checkerboard would give 16.
    EXPECT_EQ(image.info.width, 2);
}

TEST(ImageFile, WritersReadBack)
{
    LogCapture fixtureLog;
    Image source = LoadFixture("tga-32.tga", fixtureLog);
    Image rgb;
    rgb.ConvertFormat(source, IF_RGB);
    Image lum;
    lum.ConvertFormat(source, IF_LUMINANCE);
    Image dxt1, dxt3, dxt5;
    Image mipped(source);
    // The 16 x 12 source is made square first, so the levels halve evenly from 16 x 16 down to 1 x
    // 1. The compressed images are then made from this one.
    mipped.Resize(16, 16);
    mipped.GenerateMipmaps(false);
    dxt1.Compress(mipped, IF_DXT1);
    dxt3.Compress(mipped, IF_DXT3);
    dxt5.Compress(mipped, IF_DXT5);
    struct Case {
        const char* file;
        const Image* image;
        int readFormat;
    };
    const Case cases[] = {
        {"out.bmp", &rgb, IF_RGB},      {"out.tga", &source, IF_RGBA}, {"out-rgb.tga", &rgb, IF_RGB},
        {"out-l.tga", &lum, IF_LUMINANCE}, {"out.png", &rgb, IF_RGB},  {"out.dds", &source, IF_RGBA},
        {"out-rgb.dds", &rgb, IF_RGB},  {"out-l.dds", &lum, IF_LUMINANCE}, {"out1.dds", &dxt1, IF_DXT1},
        {"out3.dds", &dxt3, IF_DXT3},   {"out5.dds", &dxt5, IF_DXT5}, {"out.tex", &dxt5, IF_DXT5},
        {"mipped.dds", &mipped, IF_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        EXPECT_TRUE(c.image->Save(c.file));
        // Writers go through a temporary file beside the target; after a successful save it must
        // be gone.
        EXPECT_FALSE(PathExists(std::string(c.file) + ".tmp"));
        Image back;
        back.Load(c.file);
        EXPECT_TRUE(log.Lines().empty()) << log.All();
        ASSERT_EQ(back.info.format, c.readFormat);
        ASSERT_EQ(back.info.width, c.image->info.width);
        ASSERT_EQ(back.info.height, c.image->info.height);
        // DDS and tex files hold the whole mip chain, so all of it is compared; the IF_DXT5 test
        // is what selects out.tex here. The other formats hold only the first level.
        std::size_t bytes = std::string(c.file).find(".dds") != std::string::npos || c.readFormat == IF_DXT5
                                ? c.image->GetChainSize()
                                : GetImageSize(back.info.width, back.info.height, 1, c.readFormat);
        // Equal sizes have to be established first, or the comparison below could read past the
        // end of the loaded image.
        ASSERT_EQ(back.GetChainSize(), bytes);
        EXPECT_EQ(std::memcmp(back.info.data, c.image->info.data, bytes), 0);
    }
    // Writers of rgb-only formats convert first.
    EXPECT_TRUE(source.Save("converted.png"));
    Image back;
    back.Load("converted.png");
    // PNG is lossless, so the pixels must equal the RGB conversion made directly from the same
    // source.
    EXPECT_EQ(std::memcmp(back.info.data, rgb.info.data, rgb.GetChainSize()), 0);
    EXPECT_TRUE(dxt1.Save("converted.bmp"));
    back.Load("converted.bmp");
    // Only format and width are checked, since the blocks were unpacked on saving and there is no
    // exact original to compare with.
    EXPECT_EQ(back.info.format, IF_RGB);
    EXPECT_EQ(back.info.width, 16);
    EXPECT_TRUE(dxt5.Save("converted.tga"));
    back.Load("converted.tga");
    // TGA can carry alpha, so a DXT5 image is saved as RGBA where the BMP writer had to settle for
    // RGB.
    EXPECT_EQ(back.info.format, IF_RGBA);
}

TEST(ImageFile, BmpRowsArePaddedOnlyWhereTheyMustBe)
{
    Image image;
    image.Init(4, 2, 1, 1, IF_RGB);
    ASSERT_TRUE(image.Save("four.bmp"));
    // Four pixels make 12 bytes, already a multiple of 4, so nothing is added: 54 + 24 = 78 bytes.
    EXPECT_EQ(ReadBytes("four.bmp").size(), 54u + 4 * 2 * 3);
    image.Init(6, 5, 1, 1, IF_RGB);
    ASSERT_TRUE(image.Save("six.bmp"));
    // Six pixels make 18 bytes, rounded up to 20, and five such rows give 54 + 100 = 154 bytes.
    EXPECT_EQ(ReadBytes("six.bmp").size(), 54u + 20 * 5);
}

TEST(ImageFile, FailedWritesAreReported)
{
    Image image;
    image.MakeCheckerboard();
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"no-such-dir/shot.png", "Cannot write PNG file no-such-dir/shot.png: cannot open no-such-dir/shot.png.tmp ("},
        {"no-such-dir/x.bmp", "Cannot open file no-such-dir/x.bmp for writing"},
        {"no-such-dir/x.tga", "Cannot open file no-such-dir/x.tga for writing"},
        {"no-such-dir/x.dds", "Cannot open file no-such-dir/x.dds for writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        EXPECT_FALSE(image.Save(c.file));
        ASSERT_EQ(log.Lines().size(), 1u) << log.All();
        // Compares only the start of the line: rfind with position 0 can match nowhere else. The
        // PNG message goes on after its bracket with text that is not fixed here.
        EXPECT_EQ(log.Lines()[0].rfind(c.line, 0), 0u) << log.All();
    }
    // A disk that fills up: the old file stays, for every writer.
    for (const char* file : {"full.png", "full.bmp", "full.tga", "full.dds", "full.tex"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        // Puts a recognisable old file in place, so the test can tell whether a failed save
        // touched it.
        WriteBytes(file, Bytes{4, 5, 6});
        const std::string temporary = std::string(file) + ".tmp";
        {
            // The limit is confined to this block, so the checks after it run without it.
            FileSizeLimit full;
            EXPECT_FALSE(image.Save(file));
        }
        EXPECT_EQ(log.Lines().size(), 1u) << log.All();
        EXPECT_EQ(ReadBytes(file), (Bytes{4, 5, 6}));
        EXPECT_FALSE(PathExists(temporary));
    }
    // An existing file is replaced only by a complete one.
    WriteBytes("keep.png", Bytes{1, 2, 3});
    // An image that was never given any pixels, so the save fails without any limit on the disk.
    Image empty;
    {
        // Holds the expected error message; its text is not checked, only that the old file
        // survives.
        LogCapture log;
        EXPECT_FALSE(empty.SavePng("keep.png"));
    }
    EXPECT_EQ(ReadBytes("keep.png"), (Bytes{1, 2, 3}));
}
