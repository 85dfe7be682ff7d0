#include "render/RenderedTextures.h"

#include "render/ResourceCache.h"
#include "render/Texture.h"

namespace {

// Never destroyed at exit: what is still kept then would free GL names after the context.
ResourceCache<Texture>& Kept()
{
    static auto* kept = new ResourceCache<Texture>;
    return *kept;
}

}  // namespace

Texture* FindRenderedTexture(std::string_view name)
{
    return Kept().Find(name);
}

void KeepRenderedTexture(std::string_view name, Texture* texture, std::size_t limit)
{
    if (!texture)
        return;
    ResourceCache<Texture>& kept = Kept();
    if (!kept.Find(name) && kept.Size() >= limit)
        kept.Clear();
    kept.Assign(name, texture);
}

std::size_t RenderedTextureCount()
{
    return Kept().Size();
}

void ClearRenderedTextures()
{
    Kept().Clear();
}
