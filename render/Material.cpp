#include "render/Material.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/Text.h"
#include "render/Program.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"
#include "render/Texture.h"

namespace {

constexpr const char* kSurfaceNames[kSurfaceTypeCount] = {
    "unknown", "road", "grass", "gravel", "concrete", "water", "ice", "snow", "mud", "sand",
};

}  // namespace

// ---- MaterialParams ----

MaterialParams::MaterialParams() = default;

MaterialParams::~MaterialParams() = default;

void MaterialParams::SetLightmap(Texture* texture)
{
    lightmap = texture;
}

void MaterialParams::SetEnvironment(Texture* texture)
{
    environment = texture;
}

void MaterialParams::CopyFrom(const MaterialParams& other)
{
    if (&other == this)
        return;
    lightmap = other.lightmap;
    environment = other.environment;
    hasFactor = other.hasFactor;
}

// ---- Surfaces ----

int SurfaceTypeFromName(const char* name)
{
    if (!name)
        return kSurfaceUnknown;
    for (int i = 0; i < kSurfaceTypeCount; ++i) {
        if (StrCompareNoCase(name, kSurfaceNames[i]) == 0)
            return i;
    }
    return kSurfaceUnknown;
}

const char* SurfaceTypeName(int surface)
{
    return surface >= 0 && surface < kSurfaceTypeCount ? kSurfaceNames[surface] : kSurfaceNames[kSurfaceUnknown];
}

Material::Material() = default;

Material::~Material() = default;

void Material::Load(const DataNode* node)
{
    if (!node) {
        LogError("Material: no data node to load");
        return;
    }
    name = node->PathName();
    surface = SurfaceTypeFromName(node->GetString("surface", "unknown"));
    collidable = node->FindChild("collidable") != nullptr;
    const char* layerName = node->GetString("layer", "opaque");
    layer = RenderQueue::FindLayer(layerName);
    if (layer < 0) {
        LogError("Material: unknown layer '%s' in %s; drawn as opaque", layerName, name.c_str());
        layer = RenderQueue::kOpaque;
    }
    drawOrder = node->GetInt("drawOrder", 0);
}

Color Material::GetDiffuseColor() const
{
    return Color(0.0f, 0.0f, 0.0f, 1.0f);
}

Color Material::GetEmissiveColor() const
{
    return Color(0.0f, 0.0f, 0.0f, 0.0f);
}

void Material::SetDiffuseColor(const Color&) {}

void Material::SetSpecularColor(const Color&) {}

void Material::SetEmissiveColor(const Color&) {}

void Material::SetDiffuseTexture(const char*) {}

void Material::SetSpecularTexture(const char*) {}

const char* Material::DetachDiffuseTexture()
{
    return "";
}

void Material::SetReflection(float) {}

void Material::SetShininess(float) {}

void Material::LoadDefault()
{
    // The checkerboard is found by the material's texture lookup under a registered name for
    // the time of the load; the diffuse stage keeps the one reference that stays.
    Texture* checkerboard = CreateCheckerboardTexture("<default>", false);
    if (gRenderDevice)
        gRenderDevice->RegisterTexture("materialDefault", checkerboard);
    DataNode root("__none__");
    root.ParseText("material diffuse texture map materialDefault");
    Load(root.FirstChild());
    if (gRenderDevice)
        gRenderDevice->RegisterTexture("materialDefault", nullptr);
    if (checkerboard)
        checkerboard->Release();
}

void Material::CopyFrom(const Material& other)
{
    name = other.name;
    layer = other.layer;
    drawOrder = other.drawOrder;
    surface = other.surface;
    collidable = other.collidable;
    alpha = other.alpha;
    glow = other.glow;
    colorOverride = other.colorOverride;
    overrideColors[0] = other.overrideColors[0];
    overrideColors[1] = other.overrideColors[1];
    program.reset(other.program ? new ProgramPair(*other.program) : nullptr);
}

void Material::SetProgram(ProgramPair* pair)
{
    program.reset(pair);
}
