#include "render/FontFile.h"

#include "core/MappedFile.h"
#include "core/ResourceManager.h"

#include <map>
#include <mutex>
#include <string>

FontFileImage::~FontFileImage()
{
    CloseMappedFile(map);
}

const unsigned char* FontFileImage::Bytes() const
{
    return map->data;
}

std::size_t FontFileImage::Size() const
{
    return map->size;
}

std::shared_ptr<const FontFileImage> ReadFontFile(const char* path)
{
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return nullptr;
    const std::string resolved = resources->ResolveName(path);
    // Text rasterizers may open faces on the loading-screen thread.
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<const FontFileImage>, std::less<>> images;
    std::lock_guard<std::mutex> hold(lock);
    auto it = images.find(resolved);
    if (it != images.end()) {
        if (std::shared_ptr<const FontFileImage> image = it->second.lock())
            return image;
    }
    MappedFile* map = OpenMappedFile(resolved.c_str());
    if (!map)
        return nullptr;
    auto image = std::make_shared<const FontFileImage>(map);
    images[resolved] = image;
    return image;
}
