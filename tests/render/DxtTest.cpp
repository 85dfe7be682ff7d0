// The S3TC block codec: the encoder's special blocks, decoding of known blocks, quality on
// smooth pictures, pictures whose size is not a multiple of 4, and mirroring without decoding.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "render/Dxt.h"
#include "render/Image.h"
#include "TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Block16(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    Bytes pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {b, g, r, a});
    return pixels;
}

Bytes Encode(int format, const Bytes& pixels, int pitch, int width, int height)
{
    Bytes block(DxtBlockBytes(format));
    if (format == IF_DXT1)
        EncodeDxt1Block(pixels.data(), pitch, width, height, block.data());
    else if (format == IF_DXT3)
        EncodeDxt3Block(pixels.data(), pitch, width, height, block.data());
    else
        EncodeDxt5Block(pixels.data(), pitch, width, height, block.data());
    return block;
}

Bytes Decode(int format, const Bytes& block)
{
    Bytes pixels(64);
    DecodeDxtBlock(format, block.data(), pixels.data());
    return pixels;
}

// A w x h rgba picture: smooth colour gradients and, when withAlpha, a smooth alpha gradient.
Image Gradient(int w, int h, bool withAlpha)
{
    Image image;
    image.Init(w, h, 1, 1, IF_RGBA);
    std::uint8_t* p = image.info.data;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(40 + 150 * y / std::max(1, h - 1));
            p[1] = static_cast<std::uint8_t>(255 * (x + y) / std::max(1, w + h - 2));
            p[2] = static_cast<std::uint8_t>(255 * x / std::max(1, w - 1));
            p[3] = withAlpha ? static_cast<std::uint8_t>(255 - 200 * x / std::max(1, w - 1)) : 255;
        }
    }
    return image;
}

// PSNR over the colour channels, or over alpha alone.
double Psnr(const Image& a, const Image& b, bool alpha)
{
    double sum = 0.0;
    std::size_t n = 0;
    std::size_t bytes = static_cast<std::size_t>(a.info.width) * a.info.height * 4;
    for (std::size_t i = 0; i < bytes; ++i) {
        if ((i % 4 == 3) != alpha)
            continue;
        double d = static_cast<double>(a.info.data[i]) - b.info.data[i];
        sum += d * d;
        ++n;
    }
    double mse = sum / static_cast<double>(n);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

TEST(Dxt, TransparentBlockEncodesAsAllIndicesThree)
{
    Bytes pixels = Block16(10, 200, 30, 127);
    Bytes block = Encode(IF_DXT1, pixels, 4, 4, 4);
    EXPECT_EQ(block, (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Decode(IF_DXT1, block), Bytes(64, 0));
}

TEST(Dxt, FlatBlockHasEqualEndpointsAndZeroIndices)
{
    // Red 255 packs to 0xF800 in 5-6-5.
    for (int format : {IF_DXT1, IF_DXT3, IF_DXT5}) {
        SCOPED_TRACE(format);
        Bytes block = Encode(format, Block16(0, 0, 255, 255), 4, 4, 4);
        int colour = format == IF_DXT1 ? 0 : 8;
        EXPECT_EQ(Bytes(block.begin() + colour, block.end()), (Bytes{0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}));
        EXPECT_EQ(Decode(format, block), Block16(0, 0, 255, 255));
    }
}

TEST(Dxt, Dxt5WithOnlyOpaqueAndClearAlphaUsesTheExplicitValues)
{
    Bytes pixels = Block16(50, 60, 70, 255);
    for (int i = 0; i < 16; i += 2)
        pixels[4 * i + 3] = 0;
    Bytes block = Encode(IF_DXT5, pixels, 4, 4, 4);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
    std::uint64_t indices = 0;
    for (int i = 7; i >= 2; --i)
        indices = (indices << 8) | block[i];
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((indices >> (3 * i)) & 7, i % 2 == 0 ? 6u : 7u) << i;
    Bytes decoded = Decode(IF_DXT5, block);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(decoded[4 * i + 3], i % 2 == 0 ? 0 : 255);
}

TEST(Dxt, Dxt5AlphaEndpointsAreTheInnerExtremes)
{
    Bytes pixels = Block16(0, 0, 0, 255);
    const int alphas[16] = {0, 255, 40, 200, 100, 100, 100, 100, 40, 40, 40, 40, 200, 200, 200, 120};
    for (int i = 0; i < 16; ++i)
        pixels[4 * i + 3] = static_cast<std::uint8_t>(alphas[i]);
    Bytes block = Encode(IF_DXT5, pixels, 4, 4, 4);
    EXPECT_EQ(block[0], 40);
    EXPECT_EQ(block[1], 200);
    Bytes decoded = Decode(IF_DXT5, block);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(decoded[4 * i + 3], alphas[i], 16) << i;
    EXPECT_EQ(decoded[3], 0);
    EXPECT_EQ(decoded[7], 255);
    EXPECT_EQ(decoded[11], 40);
    EXPECT_EQ(decoded[15], 200);
}

TEST(Dxt, DecodesKnownBlocks)
{
    struct Case {
        const char* label;
        int format;
        Bytes block;
        int pixel;
        Bytes bgra;
    };
    // Red (0xF800) and blue (0x001F); indices 0, 1, 2, 3 for pixels 0 to 3.
    const Bytes fourColour = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    const Bytes threeColour = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    Bytes dxt3(8, 0);
    dxt3[0] = 0x8F;  // pixel 0 alpha 15, pixel 1 alpha 8
    dxt3.insert(dxt3.end(), fourColour.begin(), fourColour.end());
    Bytes dxt5Eight = {255, 0, 0x88, 0xC6, 0xFA, 0, 0, 0};  // indices 0..7 for pixels 0..7
    dxt5Eight.insert(dxt5Eight.end(), fourColour.begin(), fourColour.end());
    Bytes dxt5Six = {0, 255, 0x88, 0xC6, 0xFA, 0, 0, 0};
    dxt5Six.insert(dxt5Six.end(), fourColour.begin(), fourColour.end());
    // dxt3 and dxt5 always use four colours, whatever the endpoint order.
    Bytes dxt3Reversed(8, 0xFF);
    dxt3Reversed.insert(dxt3Reversed.end(), threeColour.begin(), threeColour.end());
    const Case cases[] = {
        {"dxt1 colour 0", IF_DXT1, fourColour, 0, {0, 0, 255, 255}},
        {"dxt1 colour 1", IF_DXT1, fourColour, 1, {255, 0, 0, 255}},
        {"dxt1 two thirds", IF_DXT1, fourColour, 2, {85, 0, 170, 255}},
        {"dxt1 one third", IF_DXT1, fourColour, 3, {170, 0, 85, 255}},
        {"dxt1 midpoint", IF_DXT1, threeColour, 2, {128, 0, 128, 255}},
        {"dxt1 transparent", IF_DXT1, threeColour, 3, {0, 0, 0, 0}},
        {"dxt3 alpha 15", IF_DXT3, dxt3, 0, {0, 0, 255, 255}},
        {"dxt3 alpha 8", IF_DXT3, dxt3, 1, {255, 0, 0, 0x88}},
        {"dxt3 reversed endpoints", IF_DXT3, dxt3Reversed, 3, {85, 0, 170, 255}},
        {"dxt5 eight a0", IF_DXT5, dxt5Eight, 0, {0, 0, 255, 255}},
        {"dxt5 eight a2", IF_DXT5, dxt5Eight, 2, {85, 0, 170, 219}},
        {"dxt5 eight a7", IF_DXT5, dxt5Eight, 7, {0, 0, 255, 36}},
        {"dxt5 six a2", IF_DXT5, dxt5Six, 2, {85, 0, 170, 51}},
        {"dxt5 six a5", IF_DXT5, dxt5Six, 5, {0, 0, 255, 204}},
        {"dxt5 six a6", IF_DXT5, dxt5Six, 6, {0, 0, 255, 0}},
        {"dxt5 six a7", IF_DXT5, dxt5Six, 7, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes decoded = Decode(c.format, c.block);
        EXPECT_EQ(Bytes(decoded.begin() + 4 * c.pixel, decoded.begin() + 4 * c.pixel + 4), c.bgra);
    }
}

TEST(Dxt, SmoothGradientsSurviveEncoding)
{
    for (int format : {IF_DXT1, IF_DXT3, IF_DXT5}) {
        SCOPED_TRACE(ImageFormatName(format));
        bool alpha = format != IF_DXT1;
        Image source = Gradient(64, 64, alpha);
        Image compressed;
        compressed.Compress(source, format);
        EXPECT_EQ(compressed.info.format, format);
        EXPECT_EQ(compressed.GetChainSize(), GetImageSize(64, 64, 1, format));
        Image decoded;
        decoded.Decompress(compressed);
        EXPECT_GT(Psnr(source, decoded, false), 30.0);
        if (alpha) {
            EXPECT_GT(Psnr(source, decoded, true), 30.0);
        }
    }
}

TEST(Dxt, SizesThatAreNotMultiplesOfFourStayInsideTheImage)
{
    // Image blocks are sized exactly, so a read past a level shows under AddressSanitizer.
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 5}, {6, 6}, {5, 7}, {13, 2}};
    for (const auto& size : sizes) {
        for (int format : {IF_DXT1, IF_DXT3, IF_DXT5}) {
            SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " " << ImageFormatName(format));
            Image flat;
            flat.Init(size[0], size[1], 1, 1, IF_RGBA);
            for (int i = 0; i < size[0] * size[1]; ++i)
                std::memcpy(flat.info.data + 4 * i, "\x10\x82\x84\xFF", 4);  // exact in 5-6-5
            LogCapture log;
            Image compressed;
            compressed.Compress(flat, format);
            Image decoded;
            decoded.Decompress(compressed);
            ASSERT_EQ(decoded.GetChainSize(), flat.GetChainSize());
            EXPECT_EQ(std::memcmp(decoded.info.data, flat.info.data, flat.GetChainSize()), 0);

            Image gradient = Gradient(size[0], size[1], true);
            compressed.Compress(gradient, format);
            decoded.Decompress(compressed);
            EXPECT_EQ(decoded.info.width, size[0]);
        }
    }
}

TEST(Dxt, EdgeBlocksIgnoreWhatLiesOutsideTheImage)
{
    // A 2 x 2 corner read with the image's own pitch: the encoder must not look further.
    Bytes pixels = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[pixels.size()]);
    std::memcpy(exact.get(), pixels.data(), pixels.size());
    for (int format : {IF_DXT1, IF_DXT3, IF_DXT5}) {
        Bytes block(DxtBlockBytes(format));
        if (format == IF_DXT1)
            EncodeDxt1Block(exact.get(), 2, 2, 2, block.data());
        else if (format == IF_DXT3)
            EncodeDxt3Block(exact.get(), 2, 2, 2, block.data());
        else
            EncodeDxt5Block(exact.get(), 2, 2, 2, block.data());
        Bytes decoded = Decode(format, block);
        EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + 4), (Bytes{0, 0, 255, 255}));
    }
}

TEST(Dxt, MirroringBlocksMatchesMirroringPixels)
{
    for (int format : {IF_DXT1, IF_DXT3, IF_DXT5}) {
        for (int size : {8, 2, 1}) {
            for (int flip : {1, 2}) {
                SCOPED_TRACE(testing::Message() << ImageFormatName(format) << " " << size << " flip " << flip);
                Image compressed;
                compressed.Compress(Gradient(size, size, true), format);
                Image expected;
                expected.Decompress(compressed);
                expected.Mirror(flip);
                compressed.Mirror(flip);
                Image actual;
                actual.Decompress(compressed);
                EXPECT_EQ(std::memcmp(actual.info.data, expected.info.data, expected.GetChainSize()), 0);
            }
        }
    }
}
