#include "render/ImageFile.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <strings.h>

#include "core/Error.h"
#include "core/Log.h"
#include "render/Image.h"

bool ReadImageFile(const char* path, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::FILE* file = std::fopen(path, "rb");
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

TempFileWriter::TempFileWriter(const char* path)
    : path_(path), temp_(std::string(path) + ".tmp"), file_(std::fopen(temp_.c_str(), "wb")), failed_(false)
{
}

TempFileWriter::~TempFileWriter()
{
    if (file_) {
        std::fclose(file_);
        std::remove(temp_.c_str());
    }
}

bool TempFileWriter::Write(const void* data, std::size_t size)
{
    if (!file_ || failed_)
        return false;
    if (size && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
    return !failed_;
}

bool TempFileWriter::Commit()
{
    if (!file_)
        return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && std::rename(temp_.c_str(), path_.c_str()) != 0) {
        LogError("Failed to rename: %s -> %s (%s)", temp_.c_str(), path_.c_str(), std::strerror(errno));
        ok = false;
    }
    if (!ok)
        std::remove(temp_.c_str());
    return ok;
}

// --- Loading and saving by extension ---

void Image::Load(const char* path)
{
    name = path;
    try {
        const char* ext = ImageFileExtension(path);
        if (std::strcmp(ext, "tex") == 0)
            LoadTex(path);
        else if (strcasecmp(ext, "tga") == 0)
            LoadTga(path);
        else if (strcasecmp(ext, "dds") == 0)
            LoadDds(path);
        else if (strcasecmp(ext, "bmp") == 0)
            LoadBmp(path);
        else if (strcasecmp(ext, "png") == 0)
            LoadPng(path);
        else
            throw Error("Unknown image format %s", path);
        return;
    } catch (const Error& e) {
        LogError("Could not load texture: %s", e.Message());
    } catch (const std::bad_alloc&) {
        LogError("Could not load texture: %s", "out of memory");
    }
    MakeCheckerboard();
}

bool Image::Save(const char* path) const
{
    const char* ext = ImageFileExtension(path);
    if (strcasecmp(ext, "tex") == 0)
        return info.SaveTex(path);
    if (strcasecmp(ext, "tga") == 0) {
        SaveTga(path);
        return true;
    }
    if (strcasecmp(ext, "dds") == 0) {
        SaveDds(path);
        return true;
    }
    if (strcasecmp(ext, "bmp") == 0) {
        SaveBmp(path);
        return true;
    }
    if (strcasecmp(ext, "png") == 0)
        return SavePng(path);
    throw Error("Unknown image format %s", path);
}
