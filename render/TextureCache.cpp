#include "render/TextureCache.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/MathCurve.h"
#include "core/ResourceManager.h"
#include "device/RenderDevice.h"
#include "platform/Gl.h"
#include "render/Image.h"
#include "render/ImageFile.h"
#include "render/Texture.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int kLineGradationWidth = 128;
constexpr std::uint8_t kLineGradationGrey = 178;
// The line's opacity along its length: in over the first 30 %, out over the last 30 %.
constexpr float kLineGradationCurve[] = {0.0f, 0.0f, 0.3f, 1.0f, 0.7f, 1.0f, 1.0f, 0.0f};

std::uint8_t ToByte(float component)
{
    return static_cast<std::uint8_t>(std::lround(component * 255.0f));
}

// The texture of a ".tex" resource as it stands (2-D, cube or 3-D); null when the path is not a
// ".tex" file or cannot be read (both logged).
Texture* ReadTexFile(const char* path, bool keepImage)
{
    if (std::strcmp(ImageFileExtension(path), "tex") != 0) {
        LogError("unsupported engine image format: %s", path);
        return nullptr;
    }
    ResourceManager* resources = GetResourceManager();
    MappedView* view = resources ? resources->OpenMapped(path) : nullptr;
    if (!view)
        return nullptr;  // the resource layer has logged the failed open
    Texture* texture = nullptr;
    ImageInfo info;
    info.SetDefaults();
    if (info.ParseTex(view->data, view->size)) {  // the parser logs why it refuses a file
        texture = new Texture;
        texture->SetImage(path, &info, keepImage);
    }
    resources->ReleaseMapped(view);
    return texture;
}

}  // namespace

Texture* RenderDevice::LoadTexture(const char* path, bool keepImage)
{
    if (!path)
        path = "";
    Texture* texture = registeredTextures.Find(path);
    if (!texture)
        texture = textureCache.Find(path);
    if (texture) {
        texture->AddRef();
        return texture;
    }
    texture = ReadTexFile(path, keepImage);
    if (!texture)
        texture = CreateCheckerboardTexture(path, false);
    texture->AddRef();
    textureCache.Insert(path, texture);  // the cache keeps one reference, the caller the other
    return texture;
}

Texture* RenderDevice::LoadEnvironmentCubeMap(const char* path)
{
    if (!path)
        path = "";
    environmentCubeMap.Reset();
    // A stand-in for a missing cube map must be a cube map too: the environment is bound to the
    // cube target, where a 2-D texture would be a GL error on every frame.
    Texture* texture = registeredTextures.Find(path);
    if (!texture)
        texture = textureCache.Find(path);
    if (texture && texture->GetTarget() == GL_TEXTURE_CUBE_MAP) {
        texture->AddRef();
    } else {
        texture = LoadTextureResource(path, false, true);
        texture->AddRef();
        textureCache.Insert(path, texture);
    }
    environmentCubeMap.Set(texture);
    texture->Release();
    return texture;
}

Texture* RenderDevice::SetHeadlightTexture(const char* path)
{
    headlightTexture.Reset();
    Texture* texture = LoadTexture(path);
    headlightTexture.Set(texture);
    texture->Release();
    return texture;
}

Texture* RenderDevice::LoadLightmapTexture(const char* path)
{
    if (!path)
        path = "";
    if (night) {
        char nightPath[kMaxPath];
        const std::string nightName = "N_" + GetFileName(path);
        JoinPath(nightPath, sizeof(nightPath), GetDirectoryName(path).c_str(), nightName.c_str());
        // Loose resource files count as well as the pack: the pack is never used in this build.
        ResourceManager* resources = GetResourceManager();
        if (resources &&
            (resources->ExistsInPack(nightPath) || FileExists(resources->ResolveName(nightPath).c_str())))
            return LoadTexture(nightPath);
        LogError("Cannot find night lightmap %s.", nightPath);
    }
    return LoadTexture(path);
}

void RenderDevice::SetLightmap(const char* path)
{
    lightmap.Reset();
    Texture* texture = LoadLightmapTexture(path);
    lightmap.Set(texture);
    texture->Release();
}

// ---- Built-in textures ----

Texture* CreateSolidTexture(const char* name, const float rgba[4])
{
    Image image;
    image.Init(1, 1, 1, 1, IF_RGBA);
    image.info.mipFilter = IFT_NONE;
    std::uint8_t* texel = image.GetLevelData(0);
    texel[0] = ToByte(rgba[2]);
    texel[1] = ToByte(rgba[1]);
    texel[2] = ToByte(rgba[0]);
    texel[3] = ToByte(rgba[3]);
    Texture* texture = new Texture;
    texture->SetImage(name, &image.info, false);
    return texture;
}

Texture* CreateLineGradationTexture(const char* name)
{
    Image image;
    image.Init(kLineGradationWidth, 1, 1, 1, IF_RGBA);
    image.info.mipFilter = IFT_NONE;  // one level: a mip filter would leave the texture incomplete
    std::uint8_t* texel = image.GetLevelData(0);
    for (int i = 0; i < kLineGradationWidth; ++i, texel += 4) {
        const float t = static_cast<float>(i) / static_cast<float>(kLineGradationWidth);
        texel[0] = texel[1] = texel[2] = kLineGradationGrey;
        texel[3] = ToByte(InterpolateTableClamped(4, kLineGradationCurve, t));
    }
    Texture* texture = new Texture;
    texture->SetImage(name, &image.info, false);
    return texture;
}

void CreateBuiltInTextures(RenderDevice& device)
{
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Texture* white = CreateSolidTexture("<white>", kWhite);
    device.WhiteTextureSlot().Set(white);
    device.SetWhiteTexture(white->GetGlName());
    white->Release();
    Texture* line = CreateLineGradationTexture("<lineGradation>");
    device.LineGradationSlot().Set(line);
    line->Release();
}

void ReleaseBuiltInTextures(RenderDevice& device)
{
    device.SetWhiteTexture(0);
    device.WhiteTextureSlot().Reset();
    device.LineGradationSlot().Reset();
    device.SetEnvironmentCubeMap<Texture>(nullptr);
    device.LightmapSlot().Reset();
    device.HeadlightTextureSlot().Reset();
}
