/*
 * Builds small textures in memory and hands two of them to the render device. Each Create function
 * fills a local Image and passes it to Texture::SetImage, which sends or copies the pixels before
 * the image goes. CreateBuiltInTextures sets the white and line textures in the device, and
 * ReleaseBuiltInTextures clears these and the device's other texture slots.
 */
#include "render/TextureCache.h"

#include "core/MathCurve.h"
#include "core/RefPtr.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <cmath>

namespace {

constexpr int kLineGradationWidth = 128;
constexpr std::uint8_t kLineGradationGrey = 178;
// The line's opacity along its length: in over the first 30 %, out over the last 30 %.
constexpr float kLineGradationCurve[] = {0.0f, 0.0f, 0.3f, 1.0f, 0.7f, 1.0f, 1.0f, 0.0f};
constexpr int kTransparentSize = 4;

// Rounds to nearest: 0.5 gives 127.5 and so 128. The component must lie in 0..1 to fit the byte.
std::uint8_t ToByte(float component)
{
    return static_cast<std::uint8_t>(std::lround(component * 255.0f));
}

}  // namespace

// ---- Built-in textures ----

Texture* CreateSolidTexture(const char* name, const float rgba[4])
{
    Image image;
    image.Init(1, 1, 1, 1, IF_RGBA);
    image.info.mipFilter = IFT_NONE;
    std::uint8_t* texel = image.GetLevelData(0);
    // Texels are stored blue, green, red, alpha, so red and blue change places.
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
        // Runs from 0 to 127/128, so the last texel falls just short of the curve's end.
        const float t = static_cast<float>(i) / static_cast<float>(kLineGradationWidth);
        texel[0] = texel[1] = texel[2] = kLineGradationGrey;
        // The 4 counts the curve's position and opacity pairs, not its eight floats.
        texel[3] = ToByte(InterpolateTableClamped(4, kLineGradationCurve, t));
    }
    Texture* texture = new Texture;
    texture->SetImage(name, &image.info, false);
    return texture;
}

Texture* CreateDefaultTransparentTexture()
{
    Image image;
    image.Init(kTransparentSize, kTransparentSize, 1, 1, IF_RGBA);  // every byte 0
    image.GenerateMipmaps(false);
    Texture* texture = new Texture;
    texture->SetImage("_default_transparent_", &image.info, false);
    return texture;
}

void CreateBuiltInTextures(RenderDevice& device)
{
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Adopt takes over the creator's one reference, which ends with this function.
    RefPtr<Texture> white = RefPtr<Texture>::Adopt(CreateSolidTexture("<white>", kWhite));
    device.SetWhiteTextureObject(white.Get());
    RefPtr<Texture> line = RefPtr<Texture>::Adopt(CreateLineGradationTexture("<lineGradation>"));
    device.SetLineGradationTexture(line.Get());
}

void ReleaseBuiltInTextures(RenderDevice& device)
{
    device.SetWhiteTextureObject(nullptr);
    device.SetLineGradationTexture(nullptr);
    device.SetEnvironmentCubeMap(nullptr);
    device.SetLightmapTexture(nullptr);
    device.SetHeadlight(nullptr);
}
