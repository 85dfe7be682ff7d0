// PNG through libpng. Every picture is read as 8-bit rgb (B, G, R in memory, rows bottom-up):
// palettes and grey are expanded, 16-bit samples stripped, the alpha of rgba files dropped.
// Pictures are written as 8-bit RGB by the screenshot code's encoder (device/Screenshot.h).
//
// libpng reports errors by longjmp to the setjmp of the call in progress. The calls that can
// fail run in small functions whose frames hold only plain data, so a jump never skips a
// destructor; the error text is kept and thrown afterwards.

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/Error.h"
#include "core/Log.h"
#include "device/Screenshot.h"
#include "render/Image.h"
#include "render/ImageFile.h"

namespace {

constexpr std::size_t kPngSignatureSize = 8;
// zlib cannot pack more than about 1032 bytes into one; with 1-bit samples widened to 24-bit
// pixels no real file describes more picture bytes than this many times its own size.
constexpr std::size_t kPngMaxExpansion = 1032 * 24;
constexpr png_uint_32 kPngMaxDimension = 65535;

struct PngStream {
    const std::uint8_t* data;  // reading: the file in memory
    std::size_t size;
    std::size_t offset;
    char message[256];         // libpng's last error
};

PngStream* StreamOf(png_structp png)
{
    return static_cast<PngStream*>(png_get_error_ptr(png));
}

void OnPngError(png_structp png, png_const_charp message)
{
    PngStream* stream = StreamOf(png);
    std::snprintf(stream->message, sizeof stream->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

void OnPngRead(png_structp png, png_bytep out, std::size_t length)
{
    PngStream* stream = static_cast<PngStream*>(png_get_io_ptr(png));
    if (length > stream->size - stream->offset)
        png_error(png, "unexpected end of file");
    std::memcpy(out, stream->data + stream->offset, length);
    stream->offset += length;
}

struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    int channels;
    std::size_t rowBytes;
};

// Reads the header and sets up the transformations; false when libpng failed.
bool ReadPngHeader(png_structp png, png_infop info, PngHeader* header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_sig_bytes(png, kPngSignatureSize);
    png_set_user_limits(png, kPngMaxDimension, kPngMaxDimension);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (bitDepth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        png_set_strip_alpha(png);
    // Every colour picture lands in the engine's B, G, R order, not only plain RGB ones.
    png_set_bgr(png);
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.2, gamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->width = width;
    header->height = height;
    header->channels = png_get_channels(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool ReadPngRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

class PngReadGuard {
public:
    PngReadGuard(png_structp png, png_infop info) : png(png), info(info) {}
    ~PngReadGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    PngReadGuard(const PngReadGuard&) = delete;
    PngReadGuard& operator=(const PngReadGuard&) = delete;

private:
    png_structp png;
    png_infop info;
};

}  // namespace

void Image::ReadPng(const std::uint8_t* p, std::size_t size, const char* path)
{
    FreeData();
    if (size < kPngSignatureSize || png_sig_cmp(p, 0, kPngSignatureSize) != 0)
        throw Error("Invalid PNG file %s", path);
    PngStream stream = {p, size, kPngSignatureSize, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &stream, OnPngError, OnPngWarning);
    if (!png)
        throw Error("Cannot allocate png_ptr for %s", path);
    png_infop pngInfo = png_create_info_struct(png);
    PngReadGuard guard(png, pngInfo);
    if (!pngInfo)
        throw Error("Cannot allocate info_ptr for %s", path);
    png_set_read_fn(png, &stream, OnPngRead);

    PngHeader header = {};
    if (!ReadPngHeader(png, pngInfo, &header))
        throw Error("Invalid PNG file %s: %s", path, stream.message);
    if (header.channels == 4)
        throw Error("Cannot open RGBA format for %s", path);
    std::size_t width = header.width, height = header.height;
    if (header.channels != 3 || header.rowBytes != width * 3 || width == 0 || height == 0 ||
        width * height * 3 > size * kPngMaxExpansion)
        throw Error("Image size is unexpected in PNG file %s", path);

    info.SetDefaults();
    Init(static_cast<int>(width), static_cast<int>(height), 1, 1, IF_RGB);
    std::vector<png_bytep> rows(height);
    for (std::size_t i = 0; i < height; ++i)
        rows[i] = info.data + (height - 1 - i) * header.rowBytes;
    if (!ReadPngRows(png, pngInfo, rows.data())) {
        FreeData();
        info.SetDefaults();
        throw Error("Invalid PNG file %s: %s", path, stream.message);
    }
}

void Image::LoadPng(const char* path)
{
    std::vector<std::uint8_t> file;
    if (!ReadImageFile(path, file))
        throw Error("Cannot open %s", path);
    ReadPng(file.data(), file.size(), path);
}

bool Image::SavePng(const char* path) const
{
    if (info.format != IF_RGB) {
        Image rgb;
        try {
            rgb.ConvertFormat(*this, IF_RGB);
        } catch (const Error& e) {
            LogError("Cannot write PNG file %s: %s", path, e.Message());
            return false;
        }
        return rgb.SavePng(path);
    }
    return WritePngFile(path, info.width, info.height, info.data);
}
