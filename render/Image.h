#pragma once
// Image: the engine's in-memory picture, and ImageInfo, the descriptor it is uploaded from.
//
// One pixel block holds every face and every mip level: the faces follow one another, each
// holds its mip chain level 0 first, each level its depth slices one after another, and each
// slice its rows bottom-up (the first row in memory is the picture's bottom row, as OpenGL
// expects). Pixels are stored in upload order: B, G, R for rgb and B, G, R, A for rgba.
//
// Images come from the readers (Image::Load, ImageFile.cpp), from `.tex` files (TexFile.cpp)
// and from the operations below, which the resource build, the texture cache's fallbacks and
// the car paint and decal code use. Operations that cannot go on throw Error with the text
// the log shows; Image::Load turns every such failure of a reader into the checkerboard and
// the writers into a false result, so no file ever stops the program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/RefObject.h"

struct MappedView;

enum ImageFormat {
    IF_RGBA = 0,       // 4 bytes per pixel: B, G, R, A
    IF_RGB = 1,        // 3 bytes per pixel: B, G, R
    IF_LUMINANCE = 2,  // 1 byte per pixel
    IF_DXT1 = 3,       // 8 bytes per 4 x 4 block
    IF_DXT3 = 4,       // 16 bytes per 4 x 4 block
    IF_DXT5 = 5,       // 16 bytes per 4 x 4 block
};
constexpr int kImageFormatCount = 6;

enum ImageClamp {
    IC_NONE = 0,    // repeat
    IC_EDGE = 1,
    IC_BORDER = 2,
};

enum ImageFilter {
    IFT_NONE = 0,
    IFT_NEAREST = 1,
    IFT_LINEAR = 2,
};

// A cube map has this many faces; every other image has one.
constexpr int kCubeFaces = 6;

// Names as data files spell them ("rgba", "edge", "linear"...), matched case-insensitively.
// An unknown name logs and gives rgb, none and linear respectively.
int ImageFormatFromName(const char* name);
int ImageClampFromName(const char* name);
int ImageFilterFromName(const char* name);
// "rgba" ... "dxt5"; "unknown" outside the range.
const char* ImageFormatName(int format);

bool IsCompressedFormat(int format);
// Bytes per pixel of an uncompressed format, 0 for the others.
int BytesPerPixel(int format);
// Bytes of one level of w x h x d pixels; 0 for a format outside the six or a size below 1.
std::size_t GetImageSize(int width, int height, int depth, int format);
// Bytes of levels 0 .. levels-1, each dimension halved per level and never below 1.
std::size_t GetMipChainSize(int width, int height, int depth, int levels, int format);
// 1 + the number of halvings that bring the largest dimension to 1.
int FullMipLevelCount(int width, int height, int depth);

// The descriptor of a picture: twelve 32-bit fields, as `.tex` headers and uploads use them.
struct ImageInfo {
    int format;          // ImageFormat
    int clamp;           // ImageClamp
    int minFilter;       // ImageFilter
    int magFilter;       // ImageFilter
    int mipFilter;       // ImageFilter; none = no mipmapping
    int maxAnisotropy;
    int levels;          // mip levels per face
    int width;           // pixels
    int height;          // pixels
    int depth;           // slices; 1 for 2-D pictures
    int faces;           // 1, or 6 for a cube map
    std::uint8_t* data;  // the pixel block (not owned by the descriptor)

    // rgb, repeat, linear filters, anisotropy 1, 1 level, 0 x 0 x 1, 1 face, no data.
    void SetDefaults();

    // Bytes of one face's mip chain; every face's together.
    std::size_t GetChainSize() const;
    std::size_t GetDataSize() const;

    // Fills the descriptor from a `.tex` file held in memory. data then points into that
    // memory (no copy, and it must not be written): the caller uses or copies the pixels before
    // releasing it. A malformed file logs one line, naming fileName when given, and returns false.
    bool ParseTex(const MappedView& file, const char* fileName = nullptr);
    bool ParseTex(const void* file, std::size_t size, const char* fileName = nullptr);
    // Writes a `.tex` file through "<path>.tmp" and a rename; false (logged) on failure.
    bool SaveTex(const char* path) const;
};

class Image : public RefObject {
public:
    Image();
    Image(const Image& other);
    Image& operator=(const Image& other);
    ~Image() override;

    // --- Loading and saving (ImageFile.cpp) ---
    // Reads a picture chosen by the extension (tex, tga, dds, bmp, png); never fails: an
    // unreadable file logs "Could not load texture: %s" and gives the checkerboard.
    void Load(const char* path);
    // Writes by extension (tex, tga, dds, bmp, png) through the safe writer. False after one
    // log line when the extension is unknown or the file cannot be written; an existing file is
    // then left as it was.
    bool Save(const char* path) const;
    bool SaveBmp(const char* path) const;
    bool SaveTga(const char* path) const;
    bool SavePng(const char* path) const;
    bool SaveDds(const char* path) const;
    // The readers behind Load, each for one format. They throw Error with the text the log shows
    // for a file that is missing or malformed; Load is the one that turns it into the
    // checkerboard, so the program calls Load and the tests and fuzz targets call these.
    void LoadTex(const char* path);
    void LoadBmp(const char* path);
    void LoadTga(const char* path);
    void LoadPng(const char* path);
    void LoadDds(const char* path);
    // The same over a whole file in memory; path names it in messages.
    void ReadBmp(const std::uint8_t* file, std::size_t size, const char* path);
    void ReadTga(const std::uint8_t* file, std::size_t size, const char* path);
    void ReadPng(const std::uint8_t* file, std::size_t size, const char* path);
    void ReadDds(const std::uint8_t* file, std::size_t size, const char* path);

    // --- Shape of the block ---
    // Sizes the image for one face; the contents are undefined when the block was reallocated.
    void Init(int width, int height, int depth, int levels, int format);
    // Takes every descriptor field and a copy of the pixels (mip chain x faces).
    void CopyFrom(const ImageInfo& source);
    void FreeData();
    std::size_t GetChainSize() const { return info.GetChainSize(); }
    // Addresses inside face 0.
    std::uint8_t* GetLevelData(int level);
    const std::uint8_t* GetLevelData(int level) const;
    std::uint8_t* GetSliceData(int level, int slice);
    const std::uint8_t* GetSliceData(int level, int slice) const;
    // Start of a face's mip chain.
    std::uint8_t* GetFaceData(int face);
    const std::uint8_t* GetFaceData(int face) const;
    int GetLevelWidth(int level) const;
    int GetLevelHeight(int level) const;
    int GetLevelDepth(int level) const;

    // --- Operations ---
    // Builds the whole mip chain from level 0 (power-of-two sizes only; otherwise logs).
    // squared averages in squared space (for normal and gloss maps).
    void GenerateMipmaps(bool squared);
    void BuildMipmaps(bool squared);
    void ClearMipFilter();
    // This image becomes source in another format (whole chain of face 0).
    void ConvertFormat(const Image& source, int format);
    // Nearest-neighbour resize of level 0, corners kept on the corners; one level remains.
    void Resize(int width, int height);
    // Copies source's level 0 into this image's level 0 at (x, y), clipped to this image.
    void Blit(const Image& source, int x, int y);
    // Fills this image (size kept) from source's level 0 starting at (x, y).
    void CopyRegion(int x, int y, const Image& source);
    // Draws a decal: overlay level 0 mirrored by flip (1 left-right, 2 top-bottom), turned by
    // rotation (0, 90, 180 or 270 degrees) and blended (or, onto a compressed base, block-
    // copied) at (x, y) of level 0.
    void Composite(int x, int y, const Image& overlay, int rotation, int flip);
    // Mirrors every level: flip 1 left to right, 2 top to bottom.
    void Mirror(int flip);

    // --- DXT (Dxt.cpp) ---
    // This image becomes the rgba decoding of a dxt source; the same size and levels.
    void Decompress(const Image& source);
    // This image becomes the dxt encoding (format 3, 4 or 5) of an rgba source.
    void Compress(const Image& source, int format);

    // --- Placeholders ---
    // 16 x 16 rgb light red and white checks, nearest magnification.
    void MakeCheckerboard();
    // The same checks on six faces: what a cube map request that misses gets.
    void MakeCheckerboardCube();
    // 4 x 4 rgba, all bytes 0.
    void MakeClear();

    std::string name;     // the file the picture came from
    ImageInfo info;       // descriptor; info.data points into the block this image owns
    int defaultMipFilter; // the mip filter mipmap generation installs

private:
    // Resizes the owned block to bytes and points info.data at it.
    void Allocate(std::size_t bytes);

    std::vector<std::uint8_t> pixels;
};
