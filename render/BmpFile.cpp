// Windows bitmaps: 24-bit, uncompressed, with the 40-byte info header and no colour table.
// Rows are stored bottom row first in B, G, R order, which is the engine's own layout. Standard
// files pad each row to 4 bytes; the program's older files have no padding, and both are read.

#include <cstring>

#include "core/Error.h"
#include "core/Log.h"
#include "core/SafeFile.h"
#include "render/Image.h"
#include "render/ImageFile.h"

namespace {

constexpr std::size_t kBmpHeaderSize = 54;
constexpr std::uint32_t kBmpInfoSize = 40;

std::size_t PaddedRowBytes(std::size_t width)
{
    return (width * 3 + 3) & ~static_cast<std::size_t>(3);
}

}  // namespace

void Image::ReadBmp(const std::uint8_t* p, std::size_t size, const char* path)
{
    FreeData();
    if (size < kBmpHeaderSize)
        throw Error("Cannot read header from bmp file %s", path);
    if (p[0] != 'B' || p[1] != 'M')
        throw Error("Invalid BMP file %s", path);
    if (ReadLE32(p + 14) != kBmpInfoSize)
        throw Error("Unexpected header size in BMP file %s", path);
    std::int32_t width = static_cast<std::int32_t>(ReadLE32(p + 18));
    std::int32_t height = static_cast<std::int32_t>(ReadLE32(p + 22));
    if (ReadLE32(p + 10) != kBmpHeaderSize)
        throw Error("Image does not begin at expected location in BMP file %s.  One possible reason is that the file "
                    "might contain a color map, which we do not support.",
                    path);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        throw Error("Image size is unexpected in BMP file %s", path);
    std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    std::size_t fileSize = ReadLE32(p + 2);
    std::size_t tight = w * 3, padded = PaddedRowBytes(w);
    std::size_t rowBytes;
    if (fileSize == tight * h + kBmpHeaderSize)
        rowBytes = tight;
    else if (fileSize == padded * h + kBmpHeaderSize)
        rowBytes = padded;
    else
        throw Error("Image size is unexpected in BMP file %s", path);
    int planes = ReadLE16(p + 26), bits = ReadLE16(p + 28);
    std::uint32_t compression = ReadLE32(p + 30);
    if (planes != 1)
        throw Error("Unsupported number of planes %d in %s", planes, path);
    if (bits != 24)
        throw Error("Unsupported bits per pixel %d in %s", bits, path);
    if (compression != 0)
        throw Error("Unsupported compression type %d in %s", static_cast<int>(compression), path);
    // The header's size must be the file's: a shorter file would leave the picture unread.
    if (size < kBmpHeaderSize + rowBytes * h)
        throw Error("Image size is unexpected in BMP file %s", path);

    info.SetDefaults();
    Init(width, height, 1, 1, IF_RGB);
    for (std::size_t r = 0; r < h; ++r)
        std::memcpy(info.data + r * tight, p + kBmpHeaderSize + r * rowBytes, tight);
}

void Image::LoadBmp(const char* path)
{
    std::vector<std::uint8_t> file;
    if (!ReadImageFile(path, file))
        throw Error("Cannot open file %s", path);
    ReadBmp(file.data(), file.size(), path);
}

bool Image::SaveBmp(const char* path) const
{
    if (info.format != IF_RGB) {
        Image rgb;
        return ConvertForWriting(rgb, *this, IF_RGB, path) && rgb.SaveBmp(path);
    }
    SafeFileWriter out(path);
    if (!out.IsOpen()) {
        LogError("Cannot open file %s for writing", path);
        return false;
    }
    std::size_t w = static_cast<std::size_t>(info.width), h = static_cast<std::size_t>(info.height);
    std::size_t tight = w * 3, padded = PaddedRowBytes(w);
    std::uint8_t header[kBmpHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLE32(header + 2, static_cast<std::uint32_t>(padded * h + kBmpHeaderSize));
    PutLE32(header + 10, kBmpHeaderSize);
    PutLE32(header + 14, kBmpInfoSize);
    PutLE32(header + 18, static_cast<std::uint32_t>(info.width));
    PutLE32(header + 22, static_cast<std::uint32_t>(info.height));
    PutLE16(header + 26, 1);
    PutLE16(header + 28, 24);
    out.Write(header, sizeof header);
    const std::uint8_t zeros[3] = {};
    for (std::size_t r = 0; r < h; ++r) {
        out.Write(info.data + r * tight, tight);
        out.Write(zeros, padded - tight);
    }
    if (!out.Commit()) {
        LogError("Cannot write file %s", path);
        return false;
    }
    return true;
}
