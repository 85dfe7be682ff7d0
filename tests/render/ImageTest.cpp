// Image: sizes of levels and chains, the block layout, mipmaps, conversions, resize, blits,
// region copies, compositing (pixel and block) and the placeholder pictures.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/Error.h"
#include "render/Image.h"
#include "TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pixel (x, y) of level 0 (y counts memory rows).
const std::uint8_t* At(const Image& image, int x, int y)
{
    // Rows are stored one after another without padding, so in a 4-wide rgba image pixel (1, 1)
    // starts at byte (1 * 4 + 1) * 4 = 20. The cast comes before the multiplication so that the
    // offset is worked out in std::size_t. Coordinates are not checked against the image.
    return image.info.data + (static_cast<std::size_t>(y) * image.info.width + x) * BytesPerPixel(image.info.format);
}

Bytes PixelAt(const Image& image, int x, int y)
{
    // The bytes are copied out, so the result stays valid when the image is a temporary, as in
    // PixelAt(Numbered(5, 4), 0, 3), and two pixels can be compared with ==.
    const std::uint8_t* p = At(image, x, y);
    return Bytes(p, p + BytesPerPixel(image.info.format));
}

// An rgba picture whose every pixel differs: B = x, G = y, R = 100 + x + y, A = alpha.
Image Numbered(int w, int h, std::uint8_t alpha = 255)
{
    Image image;
    image.Init(w, h, 1, 1, IF_RGBA);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.info.data + (y * w + x) * 4;
            // Steps of 16 keep B and G distinct for coordinates 0 to 15, and a coordinate of 16
            // would wrap back to 0. Pictures built here therefore stay within 16 x 16 if their
            // pixels are to differ.
            p[0] = static_cast<std::uint8_t>(x * 16);
            p[1] = static_cast<std::uint8_t>(y * 16);
            // R may wrap: at (15, 15) it is 100 + 120 + 60 = 280, stored as 24. B and G still tell
            // such pixels apart.
            p[2] = static_cast<std::uint8_t>(100 + x * 8 + y * 4);
            p[3] = alpha;
        }
    return image;
}

// Turns a thrown Error into its text so that a test can compare it with ==. A call that throws
// nothing gives "(no error)", which then fails the comparison readably; exceptions of other types
// pass through to the test framework.
std::string ErrorText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.Message();
    }
    return "(no error)";
}

}  // namespace

TEST(Image, LevelAndChainSizes)
{
    struct Case {
        int w, h, d, levels, format;
        std::size_t level0, chain;
    };
    // Sides halve from level to level, rounding down but not below 1: 5 x 3 luminance gives 15,
    // then 2 x 1 = 2, then 1. Compressed sides round up to whole 4 x 4 blocks, so 5 x 5 takes four
    // blocks, 32 bytes in dxt1 and 64 in dxt5, and the 1 x 1 level of a dxt1 chain still costs 8.
    // Depth halves too: 64, 8 and 1 pixels for the 4 x 4 x 4 case. An unknown format or a zero
    // side gives size 0 instead of an error.
    const Case cases[] = {
        {4, 4, 1, 3, IF_DXT1, 8, 24},
        {1, 1, 1, 1, IF_RGB, 3, 3},
        {8, 4, 1, 4, IF_RGBA, 128, 128 + 32 + 8 + 4},
        {5, 3, 1, 3, IF_LUMINANCE, 15, 15 + 2 + 1},
        {5, 5, 1, 1, IF_DXT1, 32, 32},
        {5, 5, 1, 2, IF_DXT5, 64, 64 + 16},
        {4, 4, 4, 3, IF_RGB, 192, 192 + 24 + 3},
        {4, 4, 1, 1, 6, 0, 0},
        {0, 4, 1, 1, IF_RGB, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.d << " format " << c.format);
        EXPECT_EQ(GetImageSize(c.w, c.h, c.d, c.format), c.level0);
        EXPECT_EQ(GetMipChainSize(c.w, c.h, c.d, c.levels, c.format), c.chain);
    }
    // The longest side decides: 256 needs eight halvings to reach 1, hence nine levels, whatever
    // the 64 does. 65535 rounds down on the way and needs 15 halvings, hence 16.
    EXPECT_EQ(FullMipLevelCount(256, 64, 1), 9);
    EXPECT_EQ(FullMipLevelCount(1, 1, 1), 1);
    EXPECT_EQ(FullMipLevelCount(65535, 1, 1), 16);
}

TEST(Image, NamesAreMatchedWithoutCase)
{
    LogCapture log;
    EXPECT_EQ(ImageFormatFromName("DXT5"), IF_DXT5);
    EXPECT_EQ(ImageFormatFromName("Luminance"), IF_LUMINANCE);
    EXPECT_EQ(ImageClampFromName("Edge"), IC_EDGE);
    EXPECT_EQ(ImageFilterFromName("NEAREST"), IFT_NEAREST);
    // This must stand before the unknown names below, which do write to the log.
    EXPECT_TRUE(log.Lines().empty());
    // An unknown name is no error: it is logged and replaced by a default, rgb for formats, none
    // for clamping and linear for filters.
    EXPECT_EQ(ImageFormatFromName("jpeg"), IF_RGB);
    EXPECT_EQ(ImageClampFromName("mirror"), IC_NONE);
    EXPECT_EQ(ImageFilterFromName("cubic"), IFT_LINEAR);
    EXPECT_TRUE(log.Contains("unknown image format: jpeg"));
    EXPECT_TRUE(log.Contains("unknown clamp type: mirror"));
    EXPECT_TRUE(log.Contains("unknown filter type: cubic"));
}

TEST(Image, InitChecksAndKeepsABlockOfTheSameSize)
{
    Image image;
    // The whole message is compared, so any change to its wording in Image::Init has to be made
    // here as well.
    EXPECT_EQ(ErrorText([&] { image.Init(0, 4, 1, 1, IF_RGB); }), "Image::Init requires positive width, heigh, and levels");
    EXPECT_EQ(ErrorText([&] { image.Init(4, 4, 1, 0, IF_RGB); }), "Image::Init requires positive width, heigh, and levels");
    EXPECT_EQ(ErrorText([&] { image.Init(4, 4, 1, 1, 6); }), "Unexpected format 6");
    image.Init(4, 4, 1, 1, IF_RGBA);
    // 4 x 4 x 4 and 8 x 2 x 4 bytes are both 64, so the second Init must keep the block and change
    // just the description. Code holding the old pointer then sees the new picture.
    const std::uint8_t* block = image.info.data;
    image.Init(8, 2, 1, 1, IF_RGBA);  // 64 bytes either way
    EXPECT_EQ(image.info.data, block);
    EXPECT_EQ(image.info.width, 8);
    image.Init(8, 8, 1, 4, IF_RGB);
    // Levels lie one behind the other, largest first: 8 x 8, 4 x 4, 2 x 2 and 1 x 1 at 3 bytes a
    // pixel. Level 3 thus starts after 192 + 48 + 12 bytes.
    EXPECT_EQ(image.GetChainSize(), 192u + 48 + 12 + 3);
    EXPECT_EQ(image.GetLevelData(1) - image.info.data, 192);
    EXPECT_EQ(image.GetLevelData(3) - image.info.data, 192 + 48 + 12);
    // Levels are numbered 0 to 3 here; asking for one past the end gives null, not a pointer
    // behind the block.
    EXPECT_EQ(image.GetLevelData(4), nullptr);
    image.Init(4, 4, 4, 2, IF_LUMINANCE);
    // Within a level the slices follow each other. Level 0 has four slices of 16 bytes, so slice 3
    // starts at 48; level 1 is 2 x 2 x 2 and starts at 64, with slices of 4 bytes.
    EXPECT_EQ(image.GetSliceData(0, 3) - image.info.data, 48);
    EXPECT_EQ(image.GetSliceData(1, 1) - image.info.data, 64 + 4);
}

TEST(Image, CopiesOwnTheirPixels)
{
    Image a = Numbered(4, 4);
    a.name = "a";
    Image b(a);
    EXPECT_NE(b.info.data, a.info.data);
    EXPECT_EQ(b.name, "a");
    EXPECT_EQ(std::memcmp(a.info.data, b.info.data, 64), 0);
    // The first byte of a is 0, so it could become 99 only if the two images shared a block.
    b.info.data[0] = 99;
    EXPECT_NE(a.info.data[0], 99);
    Image c;
    c.CopyFrom(a.info);
    // CopyFrom also takes the source's current mip filter as the new image's default one.
    EXPECT_EQ(c.defaultMipFilter, a.info.mipFilter);
    EXPECT_EQ(std::memcmp(a.info.data, c.info.data, 64), 0);
}

TEST(Image, MipmapsOf256By64)
{
    Image image;
    image.Init(256, 64, 1, 1, IF_RGB);
    std::memset(image.info.data, 90, image.GetChainSize());
    // Switched off beforehand so that the linear filter expected below can be credited to
    // GenerateMipmaps.
    image.info.mipFilter = IFT_NONE;
    image.GenerateMipmaps(false);
    EXPECT_EQ(image.info.levels, 9);
    // 256 halved seven times is 2, while 64 halved seven times would be 0 and is held at 1. The
    // chain goes on until both sides are 1.
    EXPECT_EQ(image.GetLevelWidth(7), 2);
    EXPECT_EQ(image.GetLevelHeight(7), 1);
    EXPECT_EQ(image.GetLevelWidth(8), 1);
    EXPECT_EQ(image.GetLevelHeight(8), 1);
    EXPECT_EQ(image.info.mipFilter, IFT_LINEAR);
    EXPECT_EQ(image.GetChainSize(), GetMipChainSize(256, 64, 1, 9, IF_RGB));
    EXPECT_EQ(PixelAt(image, 0, 0), (Bytes{90, 90, 90}));
    // A picture of one colour must keep it down to the last level; averaging that lost a little at
    // each step would show here, eight levels down.
    EXPECT_EQ(image.GetLevelData(8)[2], 90);
}

TEST(Image, MipmapAveragesTruncateAndSquaredAveragesKeepEnergy)
{
    Image image;
    image.Init(2, 2, 1, 1, IF_LUMINANCE);
    const std::uint8_t values[4] = {0, 255, 0, 0};
    std::memcpy(image.info.data, values, 4);
    // Copied before the first GenerateMipmaps, so both ways of averaging start from the same
    // single level.
    Image squared(image);
    image.GenerateMipmaps(false);
    // The exact average is 63.75; the fraction is dropped, not rounded.
    EXPECT_EQ(image.GetLevelData(1)[0], 63);  // 255 / 4
    squared.GenerateMipmaps(true);
    // The squares are averaged and the root taken: sqrt(255 * 255 / 4) = 127.5, cut to 127. One
    // bright pixel in four thus stays brighter than the plain average of 63.
    EXPECT_EQ(squared.GetLevelData(1)[0], 127);  // sqrt(0.25) x 255
    // One-pixel-wide levels pair each pixel with itself.
    Image column;
    column.Init(1, 4, 1, 1, IF_LUMINANCE);
    const std::uint8_t col[4] = {10, 30, 50, 70};
    std::memcpy(column.info.data, col, 4);
    column.GenerateMipmaps(false);
    // Level 1 is 1 x 2: (10 + 10 + 30 + 30) / 4 = 20 and (50 + 50 + 70 + 70) / 4 = 60. Level 2
    // averages those two to 40.
    EXPECT_EQ(Bytes(column.GetLevelData(1), column.GetLevelData(1) + 2), (Bytes{20, 60}));
    EXPECT_EQ(column.GetLevelData(2)[0], 40);
}

TEST(Image, MipmapsRefuseOtherSizesAndCoverEveryFace)
{
    LogCapture log;
    Image odd;
    odd.Init(100, 64, 1, 1, IF_RGB);
    odd.GenerateMipmaps(false);
    // One side that is no power of two, here 100, is enough for a refusal. It is logged, not
    // thrown, and the image keeps its single level.
    EXPECT_EQ(odd.info.levels, 1);
    EXPECT_TRUE(log.Contains("Cannot generate mipmaps for non power-of-two images (100 x 64)"));

    Image cube;
    cube.MakeCheckerboardCube();
    cube.GenerateMipmaps(false);
    EXPECT_EQ(cube.info.levels, 5);
    EXPECT_EQ(cube.info.faces, 6);
    // Each face carries its own chain of five levels, 16 down to 1, so the total is six whole
    // chains.
    EXPECT_EQ(cube.info.GetDataSize(), GetMipChainSize(16, 16, 1, 5, IF_RGB) * 6);
    // The faces start out equal, so comparing whole chains shows that the smaller levels were made
    // for each face and not just for the first.
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(std::memcmp(cube.GetFaceData(f), cube.GetFaceData(0), cube.GetChainSize()), 0) << f;
}

TEST(Image, CompressedMipmapsAreBuiltThroughRgba)
{
    Image rgba = Numbered(16, 16);
    Image dxt;
    dxt.Compress(rgba, IF_DXT1);
    dxt.GenerateMipmaps(false);
    EXPECT_EQ(dxt.info.format, IF_DXT1);
    EXPECT_EQ(dxt.info.levels, 5);
    // 16 x 16 is sixteen blocks of 8 bytes, 8 x 8 is four and 4 x 4 is one. The 2 x 2 and 1 x 1
    // levels still take one whole block each.
    EXPECT_EQ(dxt.GetChainSize(), 128u + 32 + 8 + 8 + 8);
}

TEST(Image, ResizeKeepsTheCorners)
{
    Image image;
    image.Init(2, 2, 1, 1, IF_LUMINANCE);
    const std::uint8_t values[4] = {1, 2, 3, 4};
    std::memcpy(image.info.data, values, 4);
    image.Resize(3, 3);
    // Target columns 0, 1 and 2 read source columns 0, 0 and 1, and rows do the same. The corners
    // fall on the corners, the middle goes to the lower neighbour, and no values are mixed.
    EXPECT_EQ(Bytes(image.info.data, image.info.data + 9), (Bytes{1, 1, 2, 1, 1, 2, 3, 3, 4}));

    // A target of one column or row takes the source's first one.
    Image wide = Numbered(5, 4);
    wide.Resize(1, 4);
    EXPECT_EQ(PixelAt(wide, 0, 3), PixelAt(Numbered(5, 4), 0, 3));
    Image tall = Numbered(5, 4);
    tall.Resize(5, 1);
    EXPECT_EQ(PixelAt(tall, 4, 0), PixelAt(Numbered(5, 4), 4, 0));
    Image dot = Numbered(5, 4);
    dot.Resize(1, 1);
    EXPECT_EQ(PixelAt(dot, 0, 0), PixelAt(Numbered(5, 4), 0, 0));

    Image dxt;
    dxt.Compress(Numbered(8, 8), IF_DXT5);
    // A compressed image comes back in its own format with one level: 16 x 4 is four dxt5 blocks,
    // 64 bytes.
    dxt.Resize(16, 4);
    EXPECT_EQ(dxt.info.format, IF_DXT5);
    EXPECT_EQ(dxt.info.levels, 1);
    EXPECT_EQ(dxt.GetChainSize(), GetImageSize(16, 4, 1, IF_DXT5));
}

TEST(Image, ConvertFormat)
{
    Image rgb;
    rgb.Init(2, 1, 1, 1, IF_RGB);
    // One white and one green pixel in B, G, R order; the unequal channel weights of luminance
    // show on the green one.
    const std::uint8_t px[6] = {255, 255, 255, 0, 255, 0};
    std::memcpy(rgb.info.data, px, 6);
    Image rgba;
    rgba.ConvertFormat(rgb, IF_RGBA);
    EXPECT_EQ(Bytes(rgba.info.data, rgba.info.data + 8), (Bytes{255, 255, 255, 255, 0, 255, 0, 255}));
    Image lum;
    lum.ConvertFormat(rgba, IF_LUMINANCE);
    EXPECT_EQ(Bytes(lum.info.data, lum.info.data + 2), (Bytes{255, 182}));  // 0.7154 x 255
    Image back;
    back.ConvertFormat(lum, IF_RGB);
    EXPECT_EQ(Bytes(back.info.data, back.info.data + 6), (Bytes{255, 255, 255, 182, 182, 182}));

    // dxt5 to luminance goes through rgba: a flat block is exact.
    Image flat;
    flat.Init(4, 4, 1, 1, IF_RGBA);
    // The bytes are B, G, R, A, so this is opaque red. The length is given explicitly because the
    // literal contains zero bytes.
    for (int i = 0; i < 16; ++i)
        std::memcpy(flat.info.data + 4 * i, "\x00\x00\xFF\xFF", 4);
    Image dxt;
    dxt.ConvertFormat(flat, IF_DXT5);
    EXPECT_EQ(dxt.info.format, IF_DXT5);
    lum.ConvertFormat(dxt, IF_LUMINANCE);
    EXPECT_EQ(lum.info.data[0], 54);  // 0.2125 x 255
    EXPECT_EQ(ErrorText([&] { lum.ConvertFormat(rgb, 9); }), "Can't convert format rgb to unknown.");
    // Converting an image into itself works on a copy.
    rgb.ConvertFormat(rgb, IF_RGBA);
    EXPECT_EQ(rgb.info.format, IF_RGBA);
    EXPECT_EQ(rgb.info.data[3], 255);
}

TEST(Image, BlitClipsToTheTarget)
{
    Image base;
    base.Init(4, 4, 1, 1, IF_LUMINANCE);
    std::memset(base.info.data, 0, 16);
    Image patch;
    patch.Init(3, 2, 1, 1, IF_RGB);
    std::memset(patch.info.data, 200, patch.GetChainSize());  // converts to luminance 200
    // The patch would cover columns 2 to 4 and rows 3 to 4; the part inside the 4 x 4 base is
    // columns 2 and 3 of row 3, the last two bytes.
    base.Blit(patch, 2, 3);
    const Bytes expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 200};
    EXPECT_EQ(Bytes(base.info.data, base.info.data + 16), expected);
    // With negative offsets the patch's first two columns and first row fall away, leaving its
    // pixel (2, 1) to land on base pixel (0, 0).
    base.Blit(patch, -2, -1);
    EXPECT_EQ(base.info.data[0], 200);
    EXPECT_EQ(base.info.data[1], 0);

    Image dxtBase;
    dxtBase.Compress(Numbered(8, 8), IF_DXT1);
    Image dxtPatch;
    dxtPatch.Compress(Numbered(4, 4, 255), IF_DXT1);
    dxtBase.Blit(dxtPatch, 4, 4);
    // The base has two blocks per row, so the pixel position (4, 4) is block (1, 1), number 3, at
    // byte 24. The patch's block arrives bit for bit, without being encoded again.
    EXPECT_EQ(std::memcmp(dxtBase.info.data + 3 * 8, dxtPatch.info.data, 8), 0);
    dxtBase.Blit(dxtPatch, 8, 8);  // entirely outside: nothing written
}

TEST(Image, CopyRegionFillsFromTheSource)
{
    Image source = Numbered(8, 8);
    Image region;
    region.Init(3, 2, 1, 1, IF_RGBA);
    // The position is in the source; the region's own size decides how much is taken. Its pixel
    // (2, 1) therefore comes from (4 + 2, 5 + 1) = (6, 6).
    region.CopyRegion(4, 5, source);
    EXPECT_EQ(PixelAt(region, 0, 0), PixelAt(source, 4, 5));
    EXPECT_EQ(PixelAt(region, 2, 1), PixelAt(source, 6, 6));

    Image dxt;
    dxt.Compress(Numbered(8, 8), IF_DXT1);
    Image flat;
    flat.Init(8, 8, 1, 1, IF_RGBA);
    // This colour survives the 5, 6 and 5 bits a dxt1 block keeps for its end colours: B 16 is
    // stored as 2, G 130 as 32 and R 132 as 16, and each expands to the same byte. That permits an
    // exact comparison after decoding.
    for (int i = 0; i < 64; ++i)
        std::memcpy(flat.info.data + 4 * i, "\x10\x82\x84\xFF", 4);
    dxt.CopyRegion(0, 0, flat);
    Image decoded;
    decoded.Decompress(dxt);
    EXPECT_EQ(std::memcmp(decoded.info.data, flat.info.data, 256), 0);
}

TEST(Image, CompositeRefusesOpaqueAndLuminanceOverlays)
{
    Image base = Numbered(8, 8);
    Image lum;
    lum.Init(4, 4, 1, 1, IF_LUMINANCE);
    Image rgb;
    rgb.Init(4, 4, 1, 1, IF_RGB);
    Image dxtBase;
    dxtBase.Compress(base, IF_DXT5);
    // Luminance is refused on either side of the call, as overlay and as base. An overlay without
    // alpha is refused for plain and compressed bases alike.
    EXPECT_EQ(ErrorText([&] { base.Composite(0, 0, lum, 0, 0); }), "Compositing of IF_LUMINANCE images not supported.");
    EXPECT_EQ(ErrorText([&] { lum.Composite(0, 0, base, 0, 0); }), "Compositing of IF_LUMINANCE images not supported.");
    EXPECT_EQ(ErrorText([&] { base.Composite(0, 0, rgb, 0, 0); }), "Cannot composite an opaque image onto a base image.");
    EXPECT_EQ(ErrorText([&] { dxtBase.Composite(0, 0, rgb, 0, 0); }),
              "Cannot composite an opaque image onto a base image.");
}

TEST(Image, PixelCompositeRotatesFlipsAndBlends)
{
    const int w = 3, h = 2;
    struct Case {
        int rotation, flip;
        // overlay pixel (ox, oy) expected at base (bx, by) relative to the placement
        int bx, by, ox, oy;
    };
    // The overlay is flipped first and then turned. At 90 degrees base (bx, by) shows overlay (by,
    // h - 1 - bx), at 270 degrees (w - 1 - by, bx). Flip 1 mirrors left and right, flip 2 top and
    // bottom. In the last case (0, 0) reads (0, h - 1) of the mirrored picture, which is (w - 1, h
    // - 1) of the original.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},     {0, 0, 2, 1, 2, 1},     {90, 0, 0, 0, 0, h - 1}, {90, 0, 1, 2, 2, 0},
        {270, 0, 0, 0, w - 1, 0}, {270, 0, 1, 2, 0, 1}, {180, 0, 0, 0, w - 1, h - 1}, {180, 0, 2, 1, 0, 0},
        {0, 1, 0, 0, w - 1, 0}, {0, 2, 0, 0, 0, h - 1}, {90, 1, 0, 0, w - 1, h - 1},
    };
    // Unequal sides make a mix-up of width and height show after a quarter turn.
    Image overlay = Numbered(w, h);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " flip " << c.flip << " at " << c.bx << ","
                                        << c.by);
        Image base;
        base.Init(8, 8, 1, 1, IF_RGBA);
        std::memset(base.info.data, 0, base.GetChainSize());
        base.Composite(2, 3, overlay, c.rotation, c.flip);
        EXPECT_EQ(PixelAt(base, 2 + c.bx, 3 + c.by), PixelAt(overlay, c.ox, c.oy));
    }
    // Blending: alpha 128 of white over black, onto base alpha 0.
    Image white;
    white.Init(1, 1, 1, 1, IF_RGBA);
    std::memcpy(white.info.data, "\xFF\xFF\xFF\x80", 4);
    Image black;
    black.Init(2, 2, 1, 1, IF_RGBA);
    std::memset(black.info.data, 0, 16);
    black.Composite(1, 1, white, 0, 0);
    // 255 * 128 / 255 = 128 in each colour, and the empty base adds nothing to colour or alpha.
    EXPECT_EQ(PixelAt(black, 1, 1), (Bytes{128, 128, 128, 128}));
    EXPECT_EQ(PixelAt(black, 0, 0), (Bytes{0, 0, 0, 0}));
    // Partly outside the base: clipped.
    black.Composite(-1, 1, Numbered(3, 3), 90, 0);
}

TEST(Image, BlockCompositeEqualsPixelCompositeAfterDecoding)
{
    // Two routes must meet: decode both pictures and composite pixels, or composite blocks and
    // decode the result. Overlay alpha is 255, so blending equals copying.
    for (int format : {IF_DXT1, IF_DXT3, IF_DXT5}) {
        for (int rotation : {0, 90, 180, 270}) {
            for (int flip : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << ImageFormatName(format) << " rotation " << rotation << " flip "
                                                << flip);
                Image base;
                base.Compress(Numbered(16, 16, 255), format);
                Image overlay;
                overlay.Compress(Numbered(8, 4, 255), format);

                Image expected;
                expected.Decompress(base);
                Image decodedOverlay;
                decodedOverlay.Decompress(overlay);
                // Position and overlay sides are multiples of 4, so every turn and flip maps whole
                // blocks onto whole blocks: the 8 x 4 overlay becomes 4 x 8 at quarter turns and
                // still ends inside the 16 x 16 base.
                expected.Composite(4, 8, decodedOverlay, rotation, flip);

                Image composited(base);
                composited.Composite(4, 8, overlay, rotation, flip);
                Image actual;
                actual.Decompress(composited);
                // The whole picture is compared, so a change to a block outside the overlay fails
                // as well.
                EXPECT_EQ(std::memcmp(actual.info.data, expected.info.data, expected.GetChainSize()), 0);
            }
        }
    }
}

TEST(Image, BlockCompositeMovesAlphaWithThePixels)
{
    // Translucent overlays are copied, not blended, onto compressed bases: every pixel's alpha
    // must land where its colour lands.
    for (int format : {IF_DXT3, IF_DXT5}) {
        for (int rotation : {0, 90, 180, 270}) {
            for (int flip : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << ImageFormatName(format) << " rotation " << rotation << " flip "
                                                << flip);
                Image overlayRgba = Numbered(8, 4, 255);
                // A period of three does not divide the width of 8, so each row starts at another
                // step: row 0 with 0, row 1 with 136. Dxt3 stores alpha in steps of 17, and 0, 136
                // and 255 are multiples of it.
                for (int i = 0; i < 32; ++i)
                    overlayRgba.info.data[4 * i + 3] = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 136);
                Image overlay;
                overlay.Compress(overlayRgba, format);
                Image decodedOverlay;
                decodedOverlay.Decompress(overlay);
                // The expected picture is mirrored beforehand because the flip comes before the
                // turn; the loop below then has just the rotation to undo. Decoding the compressed
                // overlay first keeps encoding losses out of the comparison.
                decodedOverlay.Mirror(flip);

                Image base;
                base.Compress(Numbered(16, 16, 255), format);
                base.Composite(4, 8, overlay, rotation, flip);
                Image actual;
                actual.Decompress(base);
                bool quarter = rotation == 90 || rotation == 270;
                for (int by = 0; by < (quarter ? 8 : 4); ++by) {
                    for (int bx = 0; bx < (quarter ? 4 : 8); ++bx) {
                        int ox = bx, oy = by;
                        // Base pixel to overlay pixel for an 8 x 4 overlay: at 90 degrees (0, 0)
                        // reads (0, 3), at 270 degrees (7, 0), at 180 degrees (7, 3).
                        if (rotation == 90) {
                            ox = by;
                            oy = 3 - bx;
                        } else if (rotation == 270) {
                            ox = 7 - by;
                            oy = bx;
                        } else if (rotation == 180) {
                            ox = 7 - bx;
                            oy = 3 - by;
                        }
                        // ASSERT leaves the test at the first wrong pixel instead of reporting
                        // every one of them.
                        ASSERT_EQ(PixelAt(actual, 4 + bx, 8 + by), PixelAt(decodedOverlay, ox, oy)) << bx << "," << by;
                    }
                }
            }
        }
    }
}

TEST(Image, Placeholders)
{
    Image board;
    board.MakeCheckerboard();
    EXPECT_EQ(board.info.width, 16);
    EXPECT_EQ(board.info.height, 16);
    EXPECT_EQ(board.info.format, IF_RGB);
    EXPECT_EQ(board.info.levels, 1);
    EXPECT_EQ(board.info.magFilter, IFT_NEAREST);
    // The squares are 4 pixels wide; those whose column and row numbers add up to an even number
    // are coloured. (3, 12) lies in column 0, row 3, so it is white.
    EXPECT_EQ(PixelAt(board, 0, 0), (Bytes{127, 127, 255}));
    EXPECT_EQ(PixelAt(board, 4, 0), (Bytes{255, 255, 255}));
    EXPECT_EQ(PixelAt(board, 4, 4), (Bytes{127, 127, 255}));
    EXPECT_EQ(PixelAt(board, 3, 12), (Bytes{255, 255, 255}));

    Image cube;
    cube.MakeCheckerboardCube();
    EXPECT_EQ(cube.info.faces, 6);
    EXPECT_EQ(cube.info.GetDataSize(), 16u * 16 * 3 * 6);
    EXPECT_EQ(std::memcmp(cube.GetFaceData(5), board.info.data, 768), 0);

    Image clear;
    clear.MakeClear();
    EXPECT_EQ(clear.info.format, IF_RGBA);
    // 64 bytes are sixteen rgba pixels, all zero, alpha included.
    EXPECT_EQ(clear.GetChainSize(), 64u);
    EXPECT_EQ(Bytes(clear.info.data, clear.info.data + 64), Bytes(64, 0));
}
