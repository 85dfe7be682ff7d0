#include "render/MaterialCache.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "engine/RenderDevice.h"
#include "render/StandardMaterial.h"

namespace {

MaterialFactoryMap* gMaterialFactoryMap = nullptr;

Material* CreateStandardMaterial()
{
    return new StandardMaterial;
}

}  // namespace

MaterialFactoryMap* GetMaterialFactoryMap()
{
    return gMaterialFactoryMap;
}

void SetMaterialFactoryMap(MaterialFactoryMap* map)
{
    gMaterialFactoryMap = map;
}

void RegisterStandardMaterial(MaterialFactoryMap& map)
{
    map.emplace("standard", &CreateStandardMaterial);
}

Material* RenderDevice::GetMaterial(const char* name)
{
    if (!name)
        name = "";
    if (Material* cached = materialCache.Find(name)) {
        cached->AddRef();
        return cached;
    }
    Material* material = nullptr;
    DataNode* root = GetDataRoot();
    const DataNode* definition = root && name[0] ? root->Find(name) : nullptr;
    if (definition) {
        const char* className = definition->GetString("class", "");
        if (gMaterialFactoryMap) {
            auto it = gMaterialFactoryMap->find(className);
            if (it != gMaterialFactoryMap->end())
                material = it->second();
        }
        if (material) {
            material->Load(definition);
            material->SetName(name);
        } else {
            LogError("Could not create material class '%s'", className);
        }
    } else {
        LogError("Could not find material '%s'", name);
    }
    if (!material) {
        material = new StandardMaterial;
        material->LoadDefault();
        material->SetName(name);
    }
    material->AddRef();
    materialCache.Insert(name, material);  // the cache keeps one reference, the caller the other
    return material;
}
