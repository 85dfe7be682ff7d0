// The engine's own texture file: a 32-byte header and the pixel block as Image holds it.
//
//   0 "TEX "   4 version 0   8 format  9 clamp  10 minFilter  11 magFilter  12 mipFilter
//  13 maxAnisotropy  14 reserved (2)  16 levels  17 faces  18 width  20 height  22 depth (u16)
//  24 reserved (8)   32 pixel block: per face the mip chain (ImageInfo::GetDataSize bytes)

#include <cstring>
#include <memory>

#include "core/Error.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/SafeFile.h"
#include "render/Image.h"
#include "render/ImageFile.h"

namespace {

constexpr std::size_t kTexHeaderSize = 32;
constexpr int kTexMaxDimension = 65535;
constexpr int kTexMaxByteField = 255;

}  // namespace

bool ImageInfo::ParseTex(const MappedView& file, const char* fileName)
{
    return ParseTex(file.data, file.size, fileName);
}

bool ImageInfo::ParseTex(const void* file, std::size_t size, const char* fileName)
{
    // Which file was refused is what a player or modder needs to mend it.
    const char* name = fileName ? fileName : "?";
    const std::uint8_t* p = static_cast<const std::uint8_t*>(file);
    if (!p || size < kTexHeaderSize) {
        LogError("unable to read .tex header; file=%s", name);
        return false;
    }
    if (std::memcmp(p, "TEX ", 4) != 0) {
        LogError("invalid TEX file; file=%s", name);
        return false;
    }
    std::uint32_t version = ReadLE32(p + 4);
    if (version != 0) {
        LogError("invalid TEX version=%d file=%s", static_cast<int>(version), name);
        return false;
    }
    int newFormat = p[8], newLevels = p[16], newFaces = p[17];
    int newWidth = ReadLE16(p + 18), newHeight = ReadLE16(p + 20), newDepth = ReadLE16(p + 22);
    // Every field that sizes the pixel block is checked before it is used: a crafted header
    // must not make the data size wrap or point the levels past the file.
    bool valid = newFormat < kImageFormatCount && (newFaces == 1 || newFaces == kCubeFaces) &&
                 newWidth >= 1 && newHeight >= 1 && newDepth >= 1 && newLevels >= 1 &&
                 newLevels <= FullMipLevelCount(newWidth, newHeight, newDepth) &&
                 (newFaces == 1 || newDepth == 1);
    if (!valid) {
        LogError("invalid TEX header: format=%d faces=%d width=%d height=%d depth=%d levels=%d file=%s", newFormat,
                 newFaces, newWidth, newHeight, newDepth, newLevels, name);
        return false;
    }
    std::size_t needed = kTexHeaderSize + GetMipChainSize(newWidth, newHeight, newDepth, newLevels, newFormat) *
                                              static_cast<std::size_t>(newFaces);
    if (size < needed) {
        LogError("not enough bytes in .tex file: avail=%zu needed=%zu file=%s", size, needed, name);
        return false;
    }
    format = newFormat;
    clamp = p[9];
    minFilter = p[10];
    magFilter = p[11];
    mipFilter = p[12];
    maxAnisotropy = p[13];
    levels = newLevels;
    faces = newFaces;
    width = newWidth;
    height = newHeight;
    depth = newDepth;
    // The file's bytes are read-only; the descriptor only carries the address.
    data = const_cast<std::uint8_t*>(p + kTexHeaderSize);
    return true;
}

bool ImageInfo::SaveTex(const char* path) const
{
    // What the header cannot express is refused rather than written truncated.
    bool fits = format >= 0 && format < kImageFormatCount && (faces == 1 || faces == kCubeFaces) && width >= 1 &&
                width <= kTexMaxDimension && height >= 1 && height <= kTexMaxDimension && depth >= 1 &&
                depth <= kTexMaxDimension && levels >= 1 && levels <= kTexMaxByteField && data != nullptr;
    if (!fits) {
        LogError("Cannot write image to file: %s (format=%d faces=%d size=%dx%dx%d levels=%d)", path, format, faces,
                 width, height, depth, levels);
        return false;
    }
    SafeFileWriter out(path);
    if (!out.IsOpen()) {
        LogError("Cannot open file for writing: %s", out.TempName());
        return false;
    }
    std::uint8_t header[kTexHeaderSize] = {};
    std::memcpy(header, "TEX ", 4);
    header[8] = static_cast<std::uint8_t>(format);
    header[9] = static_cast<std::uint8_t>(clamp);
    header[10] = static_cast<std::uint8_t>(minFilter);
    header[11] = static_cast<std::uint8_t>(magFilter);
    header[12] = static_cast<std::uint8_t>(mipFilter);
    header[13] = static_cast<std::uint8_t>(maxAnisotropy);
    header[16] = static_cast<std::uint8_t>(levels);
    header[17] = static_cast<std::uint8_t>(faces);
    PutLE16(header + 18, static_cast<unsigned>(width));
    PutLE16(header + 20, static_cast<unsigned>(height));
    PutLE16(header + 22, static_cast<unsigned>(depth));
    if (!out.Write(header, sizeof header)) {
        LogError("Cannot write header to file: %s", out.TempName());
        return false;
    }
    if (!out.Write(data, GetDataSize())) {
        LogError("Cannot write image to file: %s", out.TempName());
        return false;
    }
    if (!out.Commit()) {
        LogError("Cannot write image to file: %s", out.TempName());
        return false;
    }
    return true;
}

void Image::LoadTex(const char* path)
{
    FreeData();
    std::unique_ptr<MappedFile, void (*)(MappedFile*)> map(OpenMappedFile(path), CloseMappedFile);
    if (!map)
        throw Error("OpenMemoryMap failed: %s ", path);
    ImageInfo parsed;
    parsed.SetDefaults();
    if (!parsed.ParseTex(*map, path))
        throw Error("failed to load image: %s", path);
    CopyFrom(parsed);
}
