// DirectDraw Surface files: DXT1, DXT3 and DXT5 by FourCC, else 8-bit luminance, 24-bit rgb
// and 32-bit rgba by bit count, with their mip chains and volume slices. A cube map file is
// read as its first face. DDS stores the top row first, so every level is mirrored top to
// bottom on the way in and out (compressed levels block by block, without decoding).

#include <cstring>

#include "core/Error.h"
#include "core/Log.h"
#include "render/Image.h"
#include "render/ImageFile.h"

namespace {

constexpr std::size_t kDdsFileHeaderSize = 128;  // "DDS " and the 124-byte header
constexpr std::uint32_t kDdsHeaderSize = 124;
constexpr std::uint32_t kDdsPixelFormatSize = 32;
constexpr int kDdsMaxDimension = 65535;

// Header flags.
constexpr std::uint32_t kDdsdBasic = 0x81007;  // caps, height, width, pixel format, linear size
constexpr std::uint32_t kDdsdMipMapCount = 0x20000;
constexpr std::uint32_t kDdsdDepth = 0x800000;
// Pixel format flags.
constexpr std::uint32_t kDdpfAlphaPixels = 0x1;
constexpr std::uint32_t kDdpfAlpha = 0x2;
constexpr std::uint32_t kDdpfFourCc = 0x4;
constexpr std::uint32_t kDdpfRgb = 0x40;
// Caps.
constexpr std::uint32_t kDdsCapsComplex = 0x8;
constexpr std::uint32_t kDdsCapsTexture = 0x1000;
constexpr std::uint32_t kDdsCaps2Volume = 0x200000;

}  // namespace

void Image::ReadDds(const std::uint8_t* p, std::size_t size, const char* path)
{
    FreeData();
    if (size < kDdsFileHeaderSize || std::memcmp(p, "DDS ", 4) != 0)
        throw Error("Invalid DDS file %s", path);
    int format;
    if (std::memcmp(p + 84, "DXT1", 4) == 0) {
        format = IF_DXT1;
    } else if (std::memcmp(p + 84, "DXT3", 4) == 0) {
        format = IF_DXT3;
    } else if (std::memcmp(p + 84, "DXT5", 4) == 0) {
        format = IF_DXT5;
    } else {
        switch (ReadLE32(p + 88)) {
        case 8:
            format = IF_LUMINANCE;
            break;
        case 24:
            format = IF_RGB;
            break;
        case 32:
            format = IF_RGBA;
            break;
        default:
            throw Error("Unknown DDS format %s", path);
        }
    }
    std::uint32_t height = ReadLE32(p + 12), width = ReadLE32(p + 16);
    std::uint32_t depth = ReadLE32(p + 24), levels = ReadLE32(p + 28);
    if (depth == 0)
        depth = 1;
    if (levels == 0)
        levels = 1;
    if (width < 1 || height < 1 || width > kDdsMaxDimension || height > kDdsMaxDimension || depth > kDdsMaxDimension)
        throw Error("Image size is unexpected in DDS file %s", path);
    int w = static_cast<int>(width), h = static_cast<int>(height), d = static_cast<int>(depth);
    if (levels > static_cast<std::uint32_t>(FullMipLevelCount(w, h, d)))
        throw Error("Unexpected mip-map count %u in DDS file %s", levels, path);
    int n = static_cast<int>(levels);
    std::size_t chain = GetMipChainSize(w, h, d, n, format);
    if (size - kDdsFileHeaderSize < chain)
        throw Error("Image size is unexpected in DDS file %s", path);

    info.SetDefaults();
    Init(w, h, d, n, format);
    std::memcpy(info.data, p + kDdsFileHeaderSize, chain);
    Mirror(2);
}

void Image::LoadDds(const char* path)
{
    std::vector<std::uint8_t> file;
    if (!ReadImageFile(path, file))
        throw Error("Cannot open file %s", path);
    ReadDds(file.data(), file.size(), path);
}

bool Image::SaveDds(const char* path) const
{
    if (info.format < 0 || info.format >= kImageFormatCount) {
        LogError("Cannot write a dds file in format %d", info.format);
        return false;
    }
    std::uint8_t header[kDdsFileHeaderSize] = {};
    std::memcpy(header, "DDS ", 4);
    std::uint8_t* h = header + 4;  // offsets below are those of the 124-byte header
    std::uint32_t flags = kDdsdBasic;
    if (info.levels > 1)
        flags |= kDdsdMipMapCount;
    if (info.depth > 1)
        flags |= kDdsdDepth;
    PutLE32(h + 0, kDdsHeaderSize);
    PutLE32(h + 4, flags);
    PutLE32(h + 8, static_cast<std::uint32_t>(info.height));
    PutLE32(h + 12, static_cast<std::uint32_t>(info.width));
    PutLE32(h + 16, static_cast<std::uint32_t>(GetImageSize(info.width, info.height, 1, info.format)));
    PutLE32(h + 20, static_cast<std::uint32_t>(info.depth));
    if (info.levels > 1)
        PutLE32(h + 24, static_cast<std::uint32_t>(info.levels));
    std::uint8_t* pf = h + 72;
    PutLE32(pf, kDdsPixelFormatSize);
    switch (info.format) {
    case IF_RGBA:
    case IF_RGB:
        PutLE32(pf + 4, info.format == IF_RGBA ? kDdpfRgb | kDdpfAlphaPixels : kDdpfRgb);
        PutLE32(pf + 12, info.format == IF_RGBA ? 32 : 24);
        PutLE32(pf + 16, 0x00FF0000);
        PutLE32(pf + 20, 0x0000FF00);
        PutLE32(pf + 24, 0x000000FF);
        if (info.format == IF_RGBA)
            PutLE32(pf + 28, 0xFF000000);
        break;
    case IF_LUMINANCE:
        PutLE32(pf + 4, kDdpfAlpha);
        PutLE32(pf + 12, 8);
        PutLE32(pf + 28, 0xFF);
        break;
    default:
        PutLE32(pf + 4, kDdpfFourCc);
        std::memcpy(pf + 8, info.format == IF_DXT1 ? "DXT1" : info.format == IF_DXT3 ? "DXT3" : "DXT5", 4);
        break;
    }
    PutLE32(h + 104, info.depth > 1 ? kDdsCapsTexture | kDdsCapsComplex : kDdsCapsTexture);
    if (info.depth > 1)
        PutLE32(h + 108, kDdsCaps2Volume);

    Image mirrored;
    mirrored.CopyFrom(info);
    mirrored.info.faces = 1;
    mirrored.Mirror(2);
    return WriteImageFile(path, header, sizeof header, mirrored.info.data, mirrored.GetChainSize());
}
