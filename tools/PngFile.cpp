#include "tools/PngFile.h"

#include "core/Log.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// libpng reports its errors by longjmp: nothing here lives past the jump but plain values.
bool WriteImage(png_structp png, png_infop info, std::FILE* file, png_const_bytep* rows, int width, int height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_rows(png, const_cast<png_bytepp>(rows), static_cast<png_uint_32>(height));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool WriteBgrPng(const char* path, const unsigned char* bgr, int width, int height)
{
    const std::string temporary = std::string(path) + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        LogError("WriteBgrPng: cannot create %s", temporary.c_str());
        return false;
    }
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = bgr + static_cast<std::size_t>(y) * width * 3;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && WriteImage(png, info, file, rows.data(), width, height);
    png_destroy_write_struct(&png, &info);
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        LogError("WriteBgrPng: cannot write %s", path);
        return false;
    }
    return true;
}
