/*
 * Holds a picture as one contiguous byte block with a descriptor beside it, and does the CPU work
 * on it: sizes, mipmaps, format conversion, resizing, copying, mirroring and pasting. The block
 * runs face by face, each face a whole mip chain from the largest level down, each level slice by
 * slice; offsets come from GetImageSize and GetMipChainSize. The vector pixels owns the bytes and
 * info.data points into it, so code that swaps or reallocates the vector must set info.data again.
 * Work that needs single pixels of a compressed image goes through an RGBA copy and is compressed
 * back.
 */
#include "render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Error.h"
#include "core/Log.h"
#include "core/Text.h"
#include "render/Dxt.h"

namespace {

// The position in each of these tables is the value that the FromName functions return, so the
// order must match the format, clamp and filter constants.
const char* const kFormatNames[kImageFormatCount] = {"rgba", "rgb", "luminance", "dxt1", "dxt3", "dxt5"};
const char* const kClampNames[] = {"none", "edge", "border"};
const char* const kFilterNames[] = {"none", "nearest", "linear"};

// Linear search that ignores case. A null name matches nothing and gives -1, which the callers
// turn into a logged fallback.
int FindName(const char* const* names, int count, const char* name)
{
    for (int i = 0; i < count; ++i) {
        if (name && StrCompareNoCase(names[i], name) == 0)
            return i;
    }
    return -1;
}

// Halves per level, rounding down, and stays at 1: a size of 5 gives 5, 2, 1, 1. The level must be
// a valid shift count, 0 to 31 for a 32-bit int.
int LevelSize(int size, int level)
{
    return std::max(1, size >> level);
}

// The rgba form of any image (face 0's chain), the common ground of every conversion.
void ToRgba(const Image& source, Image& rgba)
{
    const ImageInfo& in = source.info;
    switch (in.format) {
    case IF_RGBA:
        // The copy keeps the bytes of all faces, but face 0 comes first in the block, so setting
        // faces to 1 is enough to make the descriptor cover only that one.
        rgba.CopyFrom(in);
        rgba.info.faces = 1;
        return;
    case IF_DXT1:
    case IF_DXT3:
    case IF_DXT5:
        rgba.Decompress(source);
        return;
    default:
        break;
    }
    rgba.Init(in.width, in.height, in.depth, in.levels, IF_RGBA);
    // The count spans the whole mip chain, not just level 0, so one flat loop converts all levels
    // and slices; this works because rows and levels have no padding.
    std::size_t pixels = source.GetChainSize() / std::max(1, BytesPerPixel(in.format));
    const std::uint8_t* s = in.data;
    std::uint8_t* d = rgba.info.data;
    for (std::size_t i = 0; i < pixels; ++i, d += 4) {
        if (in.format == IF_RGB) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            s += 3;
        } else {
            // A grey value is repeated in the three colour channels; like rgb it has no alpha of
            // its own and becomes opaque.
            d[0] = d[1] = d[2] = *s++;
        }
        d[3] = 255;
    }
}

// Overlay pixel (ox, oy) that lands on the decal's covered-area pixel (bx, by) after rotation;
// w and h are the overlay's size. The covered area is h x w for 90 and 270, else w x h.
void RotatedSource(int rotation, int w, int h, int bx, int by, int& ox, int& oy)
{
    // The mapping runs from target to source, so a loop over the covered area fills each pixel
    // exactly once. For a 4 x 2 overlay turned by 90 the area is 2 x 4: (0, 0) reads overlay pixel
    // (0, 1) and (1, 0) reads (0, 0). Any other angle than 90, 180 and 270 counts as no rotation.
    switch (rotation) {
    case 90:
        ox = by;
        oy = h - 1 - bx;
        break;
    case 270:
        ox = w - 1 - by;
        oy = bx;
        break;
    case 180:
        ox = w - 1 - bx;
        oy = h - 1 - by;
        break;
    default:
        ox = bx;
        oy = by;
        break;
    }
}

// Tells whether the covered area has the overlay's width and height exchanged.
bool IsQuarterTurn(int rotation)
{
    return rotation == 90 || rotation == 270;
}

void BlendPixel(std::uint8_t* base, int baseBytes, const std::uint8_t* over)
{
    // The overlay's alpha weighs the two colours in integers, rounded down: base 100, overlay 200
    // and alpha 128 give 38300 / 255 = 150. Alpha 0 leaves the base as it is and 255 replaces it
    // exactly.
    int a = over[3];
    for (int c = 0; c < 3; ++c)
        base[c] = static_cast<std::uint8_t>((base[c] * (255 - a) + over[c] * a) / 255);
    // Coverage adds up and can't pass 255: base alpha 128 under overlay alpha 128 gives 63 + 128 =
    // 191. A three-byte base has no alpha to update.
    if (baseBytes == 4)
        base[3] = static_cast<std::uint8_t>(base[3] * (255 - a) / 255 + a);
}

bool IsImagePowerOfTwo(int v)
{
    // A power of two has a single bit set, so 64 & 63 is 0 while 48 & 47 is 32. Zero would pass
    // the bit test and is ruled out first.
    return v > 0 && (v & (v - 1)) == 0;
}

}  // namespace

// An unknown or null name is logged, not thrown, and becomes IF_RGB, so the result is always a
// valid table index.
int ImageFormatFromName(const char* name)
{
    int i = FindName(kFormatNames, kImageFormatCount, name);
    if (i < 0) {
        LogError("unknown image format: %s", name ? name : "");
        return IF_RGB;
    }
    return i;
}

int ImageClampFromName(const char* name)
{
    int i = FindName(kClampNames, 3, name);
    if (i < 0) {
        LogError("unknown clamp type: %s", name ? name : "");
        return IC_NONE;
    }
    return i;
}

// Falls back to linear, the same filter that SetDefaults gives, where the clamp lookup falls back
// to none.
int ImageFilterFromName(const char* name)
{
    int i = FindName(kFilterNames, 3, name);
    if (i < 0) {
        LogError("unknown filter type: %s", name ? name : "");
        return IFT_LINEAR;
    }
    return i;
}

// Accepts out-of-range values because ConvertFormat passes the rejected format here to build its
// error text.
const char* ImageFormatName(int format)
{
    return format >= 0 && format < kImageFormatCount ? kFormatNames[format] : "unknown";
}

bool IsCompressedFormat(int format)
{
    return format == IF_DXT1 || format == IF_DXT3 || format == IF_DXT5;
}

// Compressed and unknown formats give 0, which callers take to mean that pixels can't be addressed
// one by one.
int BytesPerPixel(int format)
{
    switch (format) {
    case IF_RGBA:
        return 4;
    case IF_RGB:
        return 3;
    case IF_LUMINANCE:
        return 1;
    default:
        return 0;
    }
}

// Sizes below 1 and unknown formats give 0. The factors are widened to size_t before multiplying,
// so that large images don't overflow int.
std::size_t GetImageSize(int width, int height, int depth, int format)
{
    if (width < 1 || height < 1 || depth < 1)
        return 0;
    std::size_t w = static_cast<std::size_t>(width);
    std::size_t h = static_cast<std::size_t>(height);
    std::size_t d = static_cast<std::size_t>(depth);
    switch (format) {
    case IF_RGBA:
        return w * h * d * 4;
    case IF_RGB:
        return w * h * d * 3;
    case IF_LUMINANCE:
        return w * h * d;
    case IF_DXT1:
        // Compressed images are stored as 4 x 4 blocks and a partial block takes a whole one: 5 x
        // 5 needs 2 x 2 blocks, 32 bytes here and 64 in the 16-byte formats. A 1 x 1 image
        // therefore measures one block, which Blit and Composite use to get the block size.
        return ((w + 3) / 4) * ((h + 3) / 4) * d * 8;
    case IF_DXT3:
    case IF_DXT5:
        return ((w + 3) / 4) * ((h + 3) / 4) * d * 16;
    default:
        return 0;
    }
}

// Sums the levels of one face. Called with a level's index as the count, it gives that level's
// offset in the chain, 0 for level 0; GetLevelData relies on this. An 8 x 8 dxt1 image with 4
// levels takes 32 + 8 + 8 + 8 = 56 bytes.
std::size_t GetMipChainSize(int width, int height, int depth, int levels, int format)
{
    if (width < 1 || height < 1 || depth < 1)
        return 0;
    std::size_t total = 0;
    for (int i = 0; i < levels; ++i) {
        int w = LevelSize(width, i), h = LevelSize(height, i), d = LevelSize(depth, i);
        std::size_t size = GetImageSize(w, h, d, format);
        if (size == 0)
            break;
        // From here on each level is 1 x 1 x 1 and has the same size, so the rest is multiplied
        // out. Leaving the loop here also keeps the shift in LevelSize in range however large the
        // level count is.
        if (w == 1 && h == 1 && d == 1)
            return total + size * static_cast<std::size_t>(levels - i);
        total += size;
    }
    return total;
}

// Counts the halvings of the largest side down to 1, plus level 0: 256 x 64 gives 9. The shorter
// sides stay at 1 once they get there.
int FullMipLevelCount(int width, int height, int depth)
{
    int largest = std::max({width, height, depth});
    int levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// --- ImageInfo ---

void ImageInfo::SetDefaults()
{
    format = IF_RGB;
    clamp = IC_NONE;
    minFilter = IFT_LINEAR;
    magFilter = IFT_LINEAR;
    mipFilter = IFT_LINEAR;
    maxAnisotropy = 1;
    levels = 1;
    width = 0;
    height = 0;
    depth = 1;
    faces = 1;
    // This only drops the pointer and frees nothing, as the descriptor doesn't own the bytes. An
    // Image that resets its descriptor has to call Init or Allocate afterwards to point it at its
    // block again.
    data = nullptr;
}

std::size_t ImageInfo::GetChainSize() const
{
    return GetMipChainSize(width, height, depth, levels, format);
}

std::size_t ImageInfo::GetDataSize() const
{
    // Faces lie one after another with a full chain each; a negative face count gives 0.
    return GetChainSize() * static_cast<std::size_t>(std::max(faces, 0));
}

// --- Image: shape of the block ---

Image::Image()
    : defaultMipFilter(IFT_LINEAR)
{
    info.SetDefaults();
}

Image::Image(const Image& other)
    : RefObject(), name(other.name), info(other.info), defaultMipFilter(other.defaultMipFilter)
{
    // The copied descriptor still points at the other image's block; Allocate gives it a block of
    // its own, so the two images never share bytes.
    info.data = nullptr;
    Allocate(other.info.GetDataSize());
    if (!pixels.empty())
        std::memcpy(info.data, other.info.data, pixels.size());
}

Image& Image::operator=(const Image& other)
{
    if (this != &other) {
        name = other.name;
        defaultMipFilter = other.defaultMipFilter;
        CopyFrom(other.info);
    }
    return *this;
}

Image::~Image() = default;

// Replaces the block with zeroed bytes; the old contents are lost and pointers into it become
// invalid. An empty block is shown by a null info.data, which the other methods test.
void Image::Allocate(std::size_t bytes)
{
    pixels.assign(bytes, 0);
    pixels.shrink_to_fit();
    info.data = pixels.empty() ? nullptr : pixels.data();
}

// Width, height and format stay as they were, so GetChainSize can still be above zero; whether
// there are pixels shows only in info.data.
void Image::FreeData()
{
    pixels.clear();
    pixels.shrink_to_fit();
    info.data = nullptr;
}

void Image::Init(int width, int height, int depth, int levels, int format)
{
    // Both checks come before any change, so a bad argument leaves the image as it was.
    if (width <= 0 || height <= 0 || depth <= 0 || levels <= 0)
        throw Error("Image::Init requires positive width, heigh, and levels");
    if (format < 0 || format >= kImageFormatCount)
        throw Error("Unexpected format %d", format);
    std::size_t size = GetMipChainSize(width, height, depth, levels, format);
    // A block that already has the right size is kept with its old bytes; only a newly allocated
    // one is zeroed. Callers that need cleared pixels must clear them, as MakeClear does. Clamp
    // and filter settings aren't touched either.
    if (size != pixels.size())
        Allocate(size);
    info.data = pixels.empty() ? nullptr : pixels.data();
    info.width = width;
    info.height = height;
    info.depth = depth;
    info.levels = levels;
    info.format = format;
    // The block holds one face now; a descriptor still claiming six would point past it.
    info.faces = 1;
}

void Image::CopyFrom(const ImageInfo& source)
{
    // A descriptor of this very block has nothing to copy.
    if (source.data && source.data == info.data)
        return;
    std::size_t size = source.GetDataSize();
    // The copy is finished before the old block is released, so the source may point into the
    // middle of this image's own block. A source without data but with a size gives a zeroed
    // block.
    std::vector<std::uint8_t> copy(size);
    if (size && source.data)
        std::memcpy(copy.data(), source.data, size);
    info = source;
    pixels.swap(copy);
    info.data = pixels.empty() ? nullptr : pixels.data();
    // The source's mip filter also becomes the one that GenerateMipmaps puts back.
    defaultMipFilter = source.mipFilter;
}

int Image::GetLevelWidth(int level) const
{
    return LevelSize(info.width, level);
}

int Image::GetLevelHeight(int level) const
{
    return LevelSize(info.height, level);
}

int Image::GetLevelDepth(int level) const
{
    return LevelSize(info.depth, level);
}

const std::uint8_t* Image::GetFaceData(int face) const
{
    if (!info.data || face < 0 || face >= info.faces)
        return nullptr;
    // One face's chain size is the distance between faces, so the result is level 0 of the face
    // asked for.
    return info.data + GetChainSize() * static_cast<std::size_t>(face);
}

std::uint8_t* Image::GetFaceData(int face)
{
    return const_cast<std::uint8_t*>(static_cast<const Image*>(this)->GetFaceData(face));
}

// Gives the address in face 0; for another face, add GetChainSize() times the face number, as
// Mirror and BuildMipmaps do.
const std::uint8_t* Image::GetLevelData(int level) const
{
    if (!info.data || level < 0 || level >= info.levels)
        return nullptr;
    return info.data + GetMipChainSize(info.width, info.height, info.depth, level, info.format);
}

std::uint8_t* Image::GetLevelData(int level)
{
    return const_cast<std::uint8_t*>(static_cast<const Image*>(this)->GetLevelData(level));
}

const std::uint8_t* Image::GetSliceData(int level, int slice) const
{
    const std::uint8_t* p = GetLevelData(level);
    if (!p || slice < 0 || slice >= GetLevelDepth(level))
        return nullptr;
    // Slices follow each other without padding, so the step is the size of the same level at depth
    // 1.
    return p + GetImageSize(GetLevelWidth(level), GetLevelHeight(level), 1, info.format) * static_cast<std::size_t>(slice);
}

std::uint8_t* Image::GetSliceData(int level, int slice)
{
    return const_cast<std::uint8_t*>(static_cast<const Image*>(this)->GetSliceData(level, slice));
}

// --- Mipmaps ---

void Image::GenerateMipmaps(bool squared)
{
    // Only width and height are checked; depth may have any size.
    if (!IsImagePowerOfTwo(info.width) || !IsImagePowerOfTwo(info.height)) {
        LogError("Cannot generate mipmaps for non power-of-two images (%d x %d)", info.width, info.height);
        return;
    }
    if (IsCompressedFormat(info.format)) {
        // Averaging needs plain pixels, so the levels are built in an RGBA copy and the whole
        // chain is compressed again into the format held before.
        Image rgba;
        rgba.name = name;
        rgba.Decompress(*this);
        rgba.BuildMipmaps(squared);
        Compress(rgba, info.format);
    } else {
        BuildMipmaps(squared);
    }
    // Undoes an earlier ClearMipFilter, now that there are levels to filter between.
    info.mipFilter = defaultMipFilter;
}

void Image::BuildMipmaps(bool squared)
{
    // Compressed formats have 0 bytes per pixel and end here; GenerateMipmaps unpacks them first.
    int bpp = BytesPerPixel(info.format);
    if (bpp == 0 || !info.data)
        return;
    int faces = std::max(1, info.faces);
    int levels = FullMipLevelCount(info.width, info.height, info.depth);
    // A different level count changes the distance between faces, so a new block is laid out and
    // each face's level 0 moves to its new start. With an equal count the smaller levels are
    // simply overwritten in place.
    if (levels != info.levels) {
        std::size_t oldChain = GetChainSize();
        std::size_t level0 = GetImageSize(info.width, info.height, info.depth, info.format);
        std::size_t newChain = GetMipChainSize(info.width, info.height, info.depth, levels, info.format);
        std::vector<std::uint8_t> block(newChain * static_cast<std::size_t>(faces));
        for (int f = 0; f < faces; ++f)
            std::memcpy(block.data() + newChain * f, info.data + oldChain * f, level0);
        pixels.swap(block);
        // After the swap the old pointer refers to memory that is freed at the end of this scope.
        // The level count must be set as well before the loop below, since GetLevelData returns
        // null for levels beyond it.
        info.data = pixels.data();
        info.levels = levels;
    }

    for (int f = 0; f < faces; ++f) {
        // Each level is made from the one just before it, so the levels have to be built in rising
        // order.
        for (int level = 1; level < levels; ++level) {
            int w = GetLevelWidth(level - 1), h = GetLevelHeight(level - 1);
            int ow = GetLevelWidth(level), oh = GetLevelHeight(level), od = GetLevelDepth(level);
            std::size_t faceOffset = GetChainSize() * static_cast<std::size_t>(f);
            // GetLevelData knows only face 0, so its offset within the chain is taken and applied
            // to the current face.
            const std::uint8_t* src = info.data + faceOffset + (GetLevelData(level - 1) - info.data);
            std::uint8_t* out = info.data + faceOffset + (GetLevelData(level) - info.data);
            std::size_t sliceBytes = static_cast<std::size_t>(w) * h * bpp;
            for (int oz = 0; oz < od; ++oz) {
                // Only the even source slice is read: depth is halved, not averaged.
                const std::uint8_t* slice = src + sliceBytes * (2 * oz);
                for (int oy = 0; oy < oh; ++oy) {
                    // The limits matter once a side has shrunk to 1: both samples then fall on the
                    // same row or column, and the sum still has four terms.
                    int y0 = std::min(2 * oy, h - 1), y1 = std::min(2 * oy + 1, h - 1);
                    for (int ox = 0; ox < ow; ++ox) {
                        int x0 = std::min(2 * ox, w - 1), x1 = std::min(2 * ox + 1, w - 1);
                        const std::uint8_t* s[4] = {
                            slice + (static_cast<std::size_t>(y0) * w + x0) * bpp,
                            slice + (static_cast<std::size_t>(y0) * w + x1) * bpp,
                            slice + (static_cast<std::size_t>(y1) * w + x0) * bpp,
                            slice + (static_cast<std::size_t>(y1) * w + x1) * bpp,
                        };
                        for (int c = 0; c < bpp; ++c) {
                            // The squared mode takes the root of the mean square, which keeps
                            // bright detail brighter: two pixels of 0 and two of 255 give 180,
                            // where the plain mean gives 127.
                            if (squared) {
                                float sum = 0.0f;
                                for (const std::uint8_t* p : s) {
                                    float v = p[c] / 255.0f;
                                    sum += v * v;
                                }
                                *out++ = static_cast<std::uint8_t>(std::sqrt(sum * 0.25f) * 255.0f);
                            } else {
                                *out++ = static_cast<std::uint8_t>((s[0][c] + s[1][c] + s[2][c] + s[3][c]) / 4);
                            }
                        }
                    }
                }
            }
        }
    }
}

// Changes only the current setting; defaultMipFilter keeps its value for the next GenerateMipmaps.
void Image::ClearMipFilter()
{
    info.mipFilter = IFT_NONE;
}

// --- Conversions and copies ---

void Image::ConvertFormat(const Image& source, int format)
{
    if (format < 0 || format >= kImageFormatCount)
        throw Error("Can't convert format %s to %s.", ImageFormatName(source.info.format), ImageFormatName(format));
    // The target is rewritten while the source is read, so converting in place works from a copy.
    if (&source == this) {
        Image copy(source);
        ConvertFormat(copy, format);
        return;
    }
    // An equal format is a plain copy with all faces; the other routes go through ToRgba and carry
    // only face 0.
    if (format == source.info.format) {
        CopyFrom(source.info);
        return;
    }
    Image rgba;
    ToRgba(source, rgba);
    ImageInfo kept = source.info;
    if (format == IF_RGBA) {
        CopyFrom(rgba.info);
    } else if (IsCompressedFormat(format)) {
        Compress(rgba, format);
    } else {
        Init(rgba.info.width, rgba.info.height, rgba.info.depth, rgba.info.levels, format);
        std::size_t pixels = rgba.GetChainSize() / 4;
        const std::uint8_t* s = rgba.info.data;
        std::uint8_t* d = info.data;
        for (std::size_t i = 0; i < pixels; ++i, s += 4) {
            if (format == IF_RGB) {
                *d++ = s[0];
                *d++ = s[1];
                *d++ = s[2];
            } else {
                // Integer weights: white stays 255 where float sums can land just below it.
                *d++ = static_cast<std::uint8_t>((721 * s[0] + 7154 * s[1] + 2125 * s[2]) / 10000);
            }
        }
    }
    // The steps above may have replaced the descriptor with that of the temporary RGBA image, so
    // the source's sampling settings are put back last.
    info.clamp = kept.clamp;
    info.minFilter = kept.minFilter;
    info.magFilter = kept.magFilter;
    info.mipFilter = kept.mipFilter;
    info.maxAnisotropy = kept.maxAnisotropy;
}

void Image::Resize(int width, int height)
{
    // Blocks can't be sampled by pixel, so the resizing is done on an unpacked copy.
    if (IsCompressedFormat(info.format)) {
        Image rgba;
        rgba.name = name;
        rgba.Decompress(*this);
        rgba.Resize(width, height);
        Compress(rgba, info.format);
        return;
    }
    int bpp = BytesPerPixel(info.format);
    if (width <= 0 || height <= 0)
        throw Error("Image::Init requires positive width, heigh, and levels");
    if (bpp == 0 || !info.data)
        return;
    int oldWidth = info.width, oldHeight = info.height;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * bpp);
    for (int y = 0; y < height; ++y) {
        // A target of one row or column samples the source's first one.
        int sy = height > 1 ? static_cast<int>(static_cast<std::int64_t>(oldHeight - 1) * y / (height - 1)) : 0;
        for (int x = 0; x < width; ++x) {
            int sx = width > 1 ? static_cast<int>(static_cast<std::int64_t>(oldWidth - 1) * x / (width - 1)) : 0;
            std::memcpy(&out[(static_cast<std::size_t>(y) * width + x) * bpp],
                        info.data + (static_cast<std::size_t>(sy) * oldWidth + sx) * bpp, bpp);
        }
    }
    pixels.swap(out);
    info.data = pixels.data();
    info.width = width;
    info.height = height;
    // Only the first slice of level 0 and face 0 was read, so the result has no mipmaps, depth or
    // further faces.
    info.depth = 1;
    info.levels = 1;
    info.faces = 1;
}

void Image::Blit(const Image& source, int x, int y)
{
    // Both images must share a format for the rows or blocks to be copied as bytes; the source is
    // converted, never this image.
    if (source.info.format != info.format) {
        Image converted;
        converted.ConvertFormat(source, info.format);
        Blit(converted, x, y);
        return;
    }
    if (!info.data || !source.info.data)
        return;
    if (IsCompressedFormat(info.format)) {
        std::size_t blockBytes = GetImageSize(1, 1, 1, info.format);
        int dstCols = (info.width + 3) / 4, dstRows = (info.height + 3) / 4;
        int srcCols = (source.info.width + 3) / 4, srcRows = (source.info.height + 3) / 4;
        // Compressed images are pasted in whole blocks, so the position is cut to a multiple of
        // four: x = 6 lands on block 1, at pixel 4.
        int bx = x / 4, by = y / 4;
        for (int r = 0; r < srcRows; ++r) {
            int row = by + r;
            if (row < 0 || row >= dstRows)
                continue;
            for (int c = 0; c < srcCols; ++c) {
                int col = bx + c;
                if (col < 0 || col >= dstCols)
                    continue;
                std::memcpy(info.data + (static_cast<std::size_t>(row) * dstCols + col) * blockBytes,
                            source.info.data + (static_cast<std::size_t>(r) * srcCols + c) * blockBytes, blockBytes);
            }
        }
        return;
    }
    int bpp = BytesPerPixel(info.format);
    // Clips the columns to this image. With x = -2, a source 8 wide and a target 4 wide, columns 0
    // to 3 are written from source columns 2 to 5.
    int x0 = std::max(0, x), x1 = std::min(info.width, x + source.info.width);
    if (x1 <= x0)
        return;
    for (int r = 0; r < source.info.height; ++r) {
        int row = y + r;
        if (row < 0 || row >= info.height)
            continue;
        std::memcpy(info.data + (static_cast<std::size_t>(row) * info.width + x0) * bpp,
                    source.info.data + (static_cast<std::size_t>(r) * source.info.width + (x0 - x)) * bpp,
                    static_cast<std::size_t>(x1 - x0) * bpp);
    }
}

// The reverse of Blit: fills this image from the source rectangle of the same size whose corner is
// at (x, y). Its own width, height and format decide how much is taken and how it is stored.
void Image::CopyRegion(int x, int y, const Image& source)
{
    if (&source == this) {
        Image copy(source);
        CopyRegion(x, y, copy);
        return;
    }
    int width = info.width, height = info.height;
    int target = info.format;
    if (IsCompressedFormat(target)) {
        Image rgba;
        ToRgba(source, rgba);
        Image region;
        // The region starts zeroed, so parts that lie outside the source become transparent black
        // before compression.
        region.Init(width, height, 1, 1, IF_RGBA);
        region.CopyRegion(x, y, rgba);
        region.name = name;
        Compress(region, target);
        return;
    }
    if (source.info.format != target) {
        Image converted;
        converted.ConvertFormat(source, target);
        CopyRegion(x, y, converted);
        return;
    }
    int bpp = BytesPerPixel(target);
    if (!info.data || !source.info.data || bpp == 0)
        return;
    // Rows outside the source keep what they held.
    int x0 = std::max(0, x), x1 = std::min(source.info.width, x + width);
    if (x1 <= x0)
        return;
    for (int r = 0; r < height; ++r) {
        int row = y + r;
        if (row < 0 || row >= source.info.height)
            continue;
        std::memcpy(info.data + (static_cast<std::size_t>(r) * width + (x0 - x)) * bpp,
                    source.info.data + (static_cast<std::size_t>(row) * source.info.width + x0) * bpp,
                    static_cast<std::size_t>(x1 - x0) * bpp);
    }
}

// Flip 1 exchanges left and right, flip 2 top and bottom, and any other value does nothing. All
// faces, levels and slices are turned, so the mipmaps stay in step with level 0.
void Image::Mirror(int flip)
{
    if (flip != 1 && flip != 2)
        return;
    if (IsCompressedFormat(info.format)) {
        for (int f = 0; f < std::max(1, info.faces); ++f) {
            std::size_t faceOffset = GetChainSize() * static_cast<std::size_t>(f);
            for (int level = 0; level < info.levels; ++level) {
                std::uint8_t* p = GetLevelData(level) + faceOffset;
                MirrorDxtLevel(p, GetLevelWidth(level), GetLevelHeight(level), GetLevelDepth(level), info.format, flip);
            }
        }
        return;
    }
    int bpp = BytesPerPixel(info.format);
    if (bpp == 0 || !info.data)
        return;
    for (int f = 0; f < std::max(1, info.faces); ++f) {
        std::size_t faceOffset = GetChainSize() * static_cast<std::size_t>(f);
        for (int level = 0; level < info.levels; ++level) {
            int w = GetLevelWidth(level), h = GetLevelHeight(level), d = GetLevelDepth(level);
            std::size_t rowBytes = static_cast<std::size_t>(w) * bpp;
            for (int z = 0; z < d; ++z) {
                std::uint8_t* slice = GetSliceData(level, z) + faceOffset;
                if (flip == 2) {
                    // Swapping pairs up to the middle works in place; the middle row of an odd
                    // height stays where it is, as does the middle column below.
                    for (int r = 0; r < h / 2; ++r)
                        std::swap_ranges(slice + rowBytes * r, slice + rowBytes * (r + 1), slice + rowBytes * (h - 1 - r));
                } else {
                    for (int r = 0; r < h; ++r) {
                        std::uint8_t* row = slice + rowBytes * r;
                        for (int i = 0; i < w / 2; ++i)
                            std::swap_ranges(row + i * bpp, row + (i + 1) * bpp, row + (w - 1 - i) * bpp);
                    }
                }
            }
        }
    }
}

// Pastes the overlay, flipped first and then rotated, with the corner of its covered area at (x,
// y). A plain base is blended by the overlay's alpha, a compressed one has its blocks replaced.
// Only level 0 of the first face is written; smaller levels keep their contents.
void Image::Composite(int x, int y, const Image& overlay, int rotation, int flip)
{
    if (info.format == IF_LUMINANCE || overlay.info.format == IF_LUMINANCE)
        throw Error("Compositing of IF_LUMINANCE images not supported.");
    if (overlay.info.format == IF_RGB)
        throw Error("Cannot composite an opaque image onto a base image.");
    if (!info.data || !overlay.info.data)
        return;

    if (!IsCompressedFormat(info.format)) {
        // Works on a copy because Mirror changes it. Luminance and rgb overlays were rejected
        // above, so the copy has 4 bytes per pixel, as the blend below expects.
        Image over;
        if (IsCompressedFormat(overlay.info.format))
            over.Decompress(overlay);
        else
            over = overlay;
        over.Mirror(flip);
        int w = over.info.width, h = over.info.height;
        int areaW = IsQuarterTurn(rotation) ? h : w, areaH = IsQuarterTurn(rotation) ? w : h;
        int bpp = BytesPerPixel(info.format);
        for (int by = 0; by < areaH; ++by) {
            int ty = y + by;
            if (ty < 0 || ty >= info.height)
                continue;
            for (int bx = 0; bx < areaW; ++bx) {
                int tx = x + bx;
                if (tx < 0 || tx >= info.width)
                    continue;
                int ox, oy;
                RotatedSource(rotation, w, h, bx, by, ox, oy);
                BlendPixel(info.data + (static_cast<std::size_t>(ty) * info.width + tx) * bpp, bpp,
                           over.info.data + (static_cast<std::size_t>(oy) * w + ox) * 4);
            }
        }
        return;
    }

    // Compressed base: blocks replace blocks, each moved whole with its pixels turned inside.
    Image over;
    if (overlay.info.format == info.format) {
        over = overlay;
    } else {
        Image rgba;
        ToRgba(overlay, rgba);
        over.Compress(rgba, info.format);
    }
    over.Mirror(flip);
    int cols = (over.info.width + 3) / 4, rows = (over.info.height + 3) / 4;
    int areaCols = IsQuarterTurn(rotation) ? rows : cols, areaRows = IsQuarterTurn(rotation) ? cols : rows;
    int baseCols = (info.width + 3) / 4, baseRows = (info.height + 3) / 4;
    std::size_t blockBytes = GetImageSize(1, 1, 1, info.format);
    // For each pixel of a target block, the pixel of the source block that belongs there. The
    // rotation by 90 starts with 12, 8, 4, 0: the top row is read from the left column, bottom to
    // top.
    int map[16];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            int si, sj;
            RotatedSource(rotation, 4, 4, i, j, si, sj);
            map[4 * j + i] = 4 * sj + si;
        }
    }
    for (int r = 0; r < areaRows; ++r) {
        int row = y / 4 + r;
        if (row < 0 || row >= baseRows)
            continue;
        for (int c = 0; c < areaCols; ++c) {
            int col = x / 4 + c;
            if (col < 0 || col >= baseCols)
                continue;
            int oc, orow;
            // The same mapping turns the grid of blocks here and the pixels inside a block through
            // map; both need the same rotation, or the picture would break up at block edges.
            RotatedSource(rotation, cols, rows, c, r, oc, orow);
            const std::uint8_t* src = over.info.data + (static_cast<std::size_t>(orow) * cols + oc) * blockBytes;
            std::uint8_t* dst = info.data + (static_cast<std::size_t>(row) * baseCols + col) * blockBytes;
            RemapDxtBlock(info.format, src, dst, map);
        }
    }
}

// --- Placeholders ---

void Image::MakeCheckerboard()
{
    // Resets clamp and filters left from an earlier picture, which Init would keep.
    info.SetDefaults();
    Init(16, 16, 1, 1, IF_RGB);
    info.magFilter = IFT_NEAREST;
    std::uint8_t* p = info.data;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x, p += 3) {
            // Bit 2 of x ^ y changes every four pixels in both directions, giving 4 x 4 squares:
            // (0, 0) is light blue, (4, 0) white and (4, 4) light blue again.
            if ((x ^ y) & 4) {
                p[0] = p[1] = p[2] = 255;
            } else {
                p[0] = 127;
                p[1] = 127;
                p[2] = 255;
            }
        }
    }
}

void Image::MakeCheckerboardCube()
{
    MakeCheckerboard();
    // The face is saved first, as Allocate wipes the block when it grows it to hold all faces.
    std::vector<std::uint8_t> face(pixels);
    Allocate(face.size() * kCubeFaces);
    for (int f = 0; f < kCubeFaces; ++f)
        std::memcpy(info.data + face.size() * f, face.data(), face.size());
    // Set last, because Init inside MakeCheckerboard put the count at 1.
    info.faces = kCubeFaces;
}

void Image::MakeClear()
{
    info.SetDefaults();
    Init(4, 4, 1, 1, IF_RGBA);
    info.magFilter = IFT_NEAREST;
    // Needed although new blocks are zeroed: Init keeps the old bytes when the size already fits.
    std::memset(info.data, 0, pixels.size());
}
