#include "render/ImageFile.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "core/Error.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/SafeFile.h"
#include "core/Text.h"
#include "render/Image.h"

bool ReadImageFile(const char* path, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::FILE* file = OpenFileStreamForReading(path);
    if (!file)
        return false;
    bool ok = true;
    std::uint8_t chunk[65536];
    for (;;) {
        std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    return ok;
}

const char* ImageFileExtension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot ? dot + 1 : "";
}

// --- Loading and saving by extension ---

void Image::Load(const char* path)
{
    name = path;
    try {
        const char* ext = ImageFileExtension(path);
        if (std::strcmp(ext, "tex") == 0)
            LoadTex(path);
        else if (StrCompareNoCase(ext, "tga") == 0)
            LoadTga(path);
        else if (StrCompareNoCase(ext, "dds") == 0)
            LoadDds(path);
        else if (StrCompareNoCase(ext, "bmp") == 0)
            LoadBmp(path);
        else if (StrCompareNoCase(ext, "png") == 0)
            LoadPng(path);
        else
            throw Error("Unknown image format %s", path);
        return;
    } catch (const Error& e) {
        LogError("Could not load texture: %s", e.Message());
    } catch (const std::bad_alloc&) {
        LogError("Could not load texture: %s", "out of memory");
    } catch (const std::exception& e) {
        LogError("Could not load texture: %s", e.what());
    }
    MakeCheckerboard();
}

bool Image::Save(const char* path) const
{
    const char* ext = ImageFileExtension(path);
    if (StrCompareNoCase(ext, "tex") == 0)
        return info.SaveTex(path);
    if (StrCompareNoCase(ext, "tga") == 0)
        return SaveTga(path);
    if (StrCompareNoCase(ext, "dds") == 0)
        return SaveDds(path);
    if (StrCompareNoCase(ext, "bmp") == 0)
        return SaveBmp(path);
    if (StrCompareNoCase(ext, "png") == 0)
        return SavePng(path);
    LogError("Unknown image format %s", path);
    return false;
}

bool ConvertForWriting(Image& converted, const Image& source, int format, const char* path)
{
    try {
        converted.ConvertFormat(source, format);
    } catch (const Error& e) {
        LogError("Cannot write file %s: %s", path, e.Message());
        return false;
    } catch (const std::bad_alloc&) {
        LogError("Cannot write file %s: %s", path, "out of memory");
        return false;
    }
    return true;
}

bool WriteImageFile(const char* path, const void* header, std::size_t headerSize, const void* data,
                    std::size_t dataSize)
{
    SafeFileWriter out(path);
    if (!out.IsOpen()) {
        LogError("Cannot open file %s for writing", path);
        return false;
    }
    if (!out.Write(header, headerSize) || !out.Write(data, dataSize) || !out.Commit()) {
        LogError("Cannot write file %s", path);
        return false;
    }
    return true;
}
