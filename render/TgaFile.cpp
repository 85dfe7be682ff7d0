// Truevision TGA: uncompressed true colour (type 2, 24 or 32 bits), uncompressed grey (type 3,
// 8 bits) and run-length true colour (type 10). Pixels are B, G, R(, A) as the engine stores
// them. The image ID is skipped and the origin bits of the descriptor are honoured, so files
// stored top row first or right to left come out the engine's way up.

#include <algorithm>
#include <cstring>

#include "core/Error.h"
#include "render/Image.h"
#include "render/ImageFile.h"

namespace {

constexpr std::size_t kTgaHeaderSize = 18;
constexpr int kTgaTrueColor = 2;
constexpr int kTgaGrey = 3;
constexpr int kTgaRunLength = 10;
constexpr int kTgaRightToLeft = 0x10;
constexpr int kTgaTopToBottom = 0x20;
// A run packet of 1 + 3 bytes yields at most 128 pixels: a file cannot describe more.
constexpr std::size_t kTgaMaxRunExpansion = 128;

}  // namespace

void Image::ReadTga(const std::uint8_t* p, std::size_t size, const char* path)
{
    FreeData();
    if (size < kTgaHeaderSize)
        throw Error("Cannot read header from TGA file %s", path);
    if (p[1] != 0)
        throw Error("Colormap images are not supported in TGA file %s", path);
    int width = ReadLE16(p + 12), height = ReadLE16(p + 14);
    int pixelDepth = p[16], type = p[2], descriptor = p[17];
    std::size_t start = kTgaHeaderSize + p[0];
    int format;
    if (type == kTgaTrueColor || type == kTgaRunLength) {
        if (pixelDepth == 24)
            format = IF_RGB;
        else if (pixelDepth == 32)
            format = IF_RGBA;
        else
            throw Error("Pixel depth %d with image type %d not supported in TGA file %s", pixelDepth, type, path);
    } else if (type == kTgaGrey) {
        if (pixelDepth != 8)
            throw Error("Pixel depth %d with image type %d not supported in TGA file %s", pixelDepth, type, path);
        format = IF_LUMINANCE;
    } else {
        throw Error("Image type %d in TGA file %s not supported", type, path);
    }
    std::size_t bpp = static_cast<std::size_t>(pixelDepth / 8);
    std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::size_t avail = size > start ? size - start : 0;
    bool enough = type == kTgaRunLength ? pixels <= avail * kTgaMaxRunExpansion : pixels * bpp <= avail;
    if (!enough || pixels == 0)
        throw Error("Image size is unexpected in TGA file %s", path);

    info.SetDefaults();
    Init(width, height, 1, 1, format);
    std::uint8_t* out = info.data;
    std::size_t total = pixels * bpp;
    if (type != kTgaRunLength) {
        std::memcpy(out, p + start, total);
    } else {
        // A short file leaves the rest of the picture black.
        std::size_t in = start, done = 0;
        while (done < total && in < size) {
            int header = p[in++];
            std::size_t count = static_cast<std::size_t>(header & 0x7F) + 1;
            count = std::min(count, (total - done) / bpp);
            if (header & 0x80) {
                if (size - in < bpp)
                    break;
                for (std::size_t i = 0; i < count; ++i, done += bpp)
                    std::memcpy(out + done, p + in, bpp);
                in += bpp;
            } else {
                std::size_t bytes = std::min(count * bpp, (size - in) / bpp * bpp);
                std::memcpy(out + done, p + in, bytes);
                done += bytes;
                in += bytes;
                if (bytes < count * bpp)
                    break;
            }
        }
    }
    if (descriptor & kTgaRightToLeft)
        Mirror(1);
    if (descriptor & kTgaTopToBottom)
        Mirror(2);
}

void Image::LoadTga(const char* path)
{
    std::vector<std::uint8_t> file;
    if (!ReadImageFile(path, file))
        throw Error("Cannot open file %s", path);
    ReadTga(file.data(), file.size(), path);
}

bool Image::SaveTga(const char* path) const
{
    if (IsCompressedFormat(info.format)) {
        Image rgba;
        return ConvertForWriting(rgba, *this, IF_RGBA, path) && rgba.SaveTga(path);
    }
    std::uint8_t header[kTgaHeaderSize] = {};
    header[2] = static_cast<std::uint8_t>(info.format == IF_LUMINANCE ? kTgaGrey : kTgaTrueColor);
    PutLE16(header + 12, static_cast<unsigned>(info.width));
    PutLE16(header + 14, static_cast<unsigned>(info.height));
    header[16] = static_cast<std::uint8_t>(BytesPerPixel(info.format) * 8);
    header[17] = info.format == IF_RGBA ? 8 : 0;  // alpha bits
    return WriteImageFile(path, header, sizeof header, info.data,
                          GetImageSize(info.width, info.height, 1, info.format));
}
