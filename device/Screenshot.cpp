/*
 * Reads the drawn frame back from OpenGL and stores it as a PNG file under the next free number.
 * SaveScreenshot reserves a name by creating an empty file, then WritePngFile encodes through
 * SafeFileWriter and commits the result over that placeholder. Errors inside libpng travel by
 * longjmp to EncodePng, which turns them into a false result, with the text left in PngOutput. The
 * counter belongs to the caller and goes up by one for each name tried; InitScreenshotCounter
 * spares it the walk through the names of earlier runs.
 */
#include "device/Screenshot.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/SafeFile.h"
#include "core/Text.h"
#include "platform/Gl.h"

namespace {

constexpr char kScreenshotWord[] = "tarvenne";
constexpr int kScreenshotNameSize = 260;
// Names tried past the counter before a shot gives up (each one found already taken).
constexpr int kScreenshotNameAttempts = 10000;

// What libpng's callbacks reach. Plain data only: libpng leaves its calls by longjmp, which must
// not skip a destructor.
struct PngOutput {
    SafeFileWriter* file;
    char message[256];  // libpng's error
};

// libpng requires that its error handler does not return. The text is copied out first, because
// the jump abandons the stack frames that message may live in.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(out->message, sizeof out->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

// A failed write becomes a libpng error, so control leaves through OnPngError to the setjmp in
// EncodePng and encoding ends at the first failure.
void OnPngWrite(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (!out->file->Write(data, length))
        png_error(png, out->file->ErrorText());
}

// Empty but needed: given no flush callback, libpng falls back on its stdio one, which would treat
// the PngOutput pointer as a FILE.
void OnPngFlush(png_structp)
{
}

// Kept apart from WritePngFile so that the frame holding the setjmp has no objects with
// destructors. It must still be active whenever libpng reports an error, so the calls that encode
// belong in here.
bool EncodePng(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Only the row pointers are stored here; the rows and their pixels must stay alive until
    // png_write_png returns.
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_BGR, nullptr);
    return true;
}

}  // namespace

bool WritePngFile(const char* path, int width, int height, const std::uint8_t* pixels)
{
    if (!pixels || width < 1 || height < 1) {
        LogError("Cannot write PNG file %s: %s", path, "empty image");
        return false;
    }
    std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // PNG wants the top row first and the source is bottom-up: with height 3, row 0 points at
    // source row 2 and row 2 at source row 0.
    for (int i = 0; i < height; ++i)
        rows[static_cast<std::size_t>(i)] = const_cast<png_bytep>(pixels + (height - 1 - i) * rowBytes);
    SafeFileWriter file(path);
    if (!file.IsOpen()) {
        LogError("Cannot write PNG file %s: cannot open %s (%s)", path, file.TempName(), file.ErrorText());
        return false;
    }
    PngOutput out = {&file, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures, since info is also null when png is; png_destroy_write_struct accepts
    // a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        LogError("Cannot write PNG file %s: %s", path, "out of memory");
        return false;
    }
    png_set_write_fn(png, &out, OnPngWrite, OnPngFlush);
    bool encoded =
        EncodePng(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), rows.data());
    png_destroy_write_struct(&png, &info);
    if (!encoded) {
        LogError("Cannot write PNG file %s: %s", path, out.message);
        return false;
    }
    if (!file.Commit()) {
        LogError("Cannot write PNG file %s: cannot write %s (%s)", path, file.TempName(), file.ErrorText());
        return false;
    }
    return true;
}

int ScreenshotNumber(const char* fileName)
{
    const char* word = std::strstr(fileName, kScreenshotWord);
    if (!word)
        return -1;
    // Every digit counts (tarvenne1000 is 1000, not 100), held below INT_MAX.
    long long number = 0;
    // sizeof counts the terminator, hence the - 1. "tarvenne012.png" runs through 0, 1 and 12. The
    // cap leaves room for the + 1 in NextScreenshotNumber.
    for (const char* p = word + sizeof kScreenshotWord - 1; *p >= '0' && *p <= '9'; ++p)
        number = std::min<long long>(number * 10 + (*p - '0'), INT_MAX - 1);
    return static_cast<int>(number);
}

int NextScreenshotNumber(const char* folder)
{
    std::vector<std::string> names;
    ListFiles(folder, "png", names);
    int next = 0;
    for (const std::string& name : names) {
        int number = ScreenshotNumber(name.c_str());
        if (number >= 0)
            next = std::max(next, number + 1);
    }
    return next;
}

int InitScreenshotCounter(int counter)
{
    MakeDirectory(kScreenshotFolder);
    return std::max(counter, NextScreenshotNumber(kScreenshotFolder));
}

bool SaveScreenshot(int& counter, const std::int32_t* viewport, char* path, int pathSize)
{
    int left = viewport[0], top = viewport[1], right = viewport[2], bottom = viewport[3];
    // A multiple of 4 pixels keeps each RGB row a multiple of 4 bytes.
    int width = (right - left) / 4 * 4;
    // OpenGL's y grows upwards, so top is the larger value: {0, 768, 1366, 0} gives 1364x768 after
    // the width is cut.
    int height = top - bottom;
    if (width <= 0 || height <= 0) {
        LogError("Cannot take a screenshot of a %dx%d viewport", right - left, height);
        return false;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    GLint drawBuffer = GL_BACK, packAlignment = 4;
    gl.GetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    gl.GetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // What is being drawn: the back buffer of a double-buffered window, the front of a single one.
    gl.ReadBuffer(static_cast<GLenum>(drawBuffer));
    // Rows are read without padding, as the size of pixels and WritePngFile expect. The old
    // alignment is put back afterwards because it is state of the whole GL context.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(left, bottom, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    gl.PixelStorei(GL_PACK_ALIGNMENT, packAlignment);

    // The name is taken exclusively: an existing file (of an earlier run, or another program)
    // moves the shot on to the next number.
    char name[kScreenshotNameSize];
    std::FILE* reserved = nullptr;
    for (int attempt = 0; attempt < kScreenshotNameAttempts && !reserved; ++attempt) {
        SafeSnprintf(name, sizeof name, "%s/tarvenne%03d.png", kScreenshotFolder, counter);
        ++counter;
        // Mode "x" makes fopen fail when the file exists. Only that failure is worth another
        // number; a missing folder or a full disk would fail for the next name as well.
        reserved = std::fopen(name, "wx");
        if (!reserved && errno != EEXIST) {
            LogError("Cannot write PNG file %s: %s", name, std::strerror(errno));
            return false;
        }
    }
    if (!reserved) {
        LogError("Cannot write PNG file %s: %s", name, "every name is taken");
        return false;
    }
    std::fclose(reserved);
    if (!WritePngFile(name, width, height, pixels.data())) {
        // WritePngFile leaves an existing file alone when it fails, so the empty placeholder has
        // to be removed here.
        std::remove(name);
        return false;
    }
    if (path && pathSize > 0)
        SafeSnprintf(path, static_cast<std::size_t>(pathSize), "%s", name);
    return true;
}

bool WriteRgbaPngFile(const char* path, int width, int height, const std::uint8_t* rgba)
{
    // A size that is not positive gives a count of 0: no pixel is touched, and WritePngFile then
    // refuses the image and logs it.
    const std::size_t count = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    std::vector<std::uint8_t> bgr(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        bgr[3 * i] = rgba[4 * i + 2];
        bgr[3 * i + 1] = rgba[4 * i + 1];
        bgr[3 * i + 2] = rgba[4 * i];
    }
    return WritePngFile(path, width, height, bgr.data());
}
