#include "render/FontFile.h"

#include "core/ResourceManager.h"

#include <map>
#include <mutex>
#include <string>

std::shared_ptr<const FontFileImage> ReadFontFile(const char* path)
{
    // Text rasterizers may open faces on the loading-screen thread.
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<const FontFileImage>, std::less<>> images;
    std::lock_guard<std::mutex> hold(lock);
    auto it = images.find(path);
    if (it != images.end()) {
        if (std::shared_ptr<const FontFileImage> image = it->second.lock())
            return image;
    }
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return nullptr;
    auto image = std::make_shared<FontFileImage>();
    image->data = resources->ReadFile(path, image->size);
    if (!image->data)
        return nullptr;
    images[path] = image;
    return image;
}
