#include "render/MaterialCache.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "device/RenderDevice.h"
#include "render/StandardMaterial.h"

#include <map>
#include <string>

namespace {

std::map<std::string, MaterialCreator, std::less<>>& Classes()
{
    static std::map<std::string, MaterialCreator, std::less<>> classes;
    return classes;
}

Material* CreateStandardMaterial()
{
    return new StandardMaterial;
}

}  // namespace

void RegisterMaterialClass(const char* className, MaterialCreator create)
{
    if (className && create)
        Classes()[className] = create;
}

void RegisterStandardMaterialClass()
{
    RegisterMaterialClass("standard", &CreateStandardMaterial);
}

Material* CreateMaterialOfClass(const char* className)
{
    auto it = Classes().find(std::string_view(className ? className : ""));
    return it == Classes().end() ? nullptr : it->second();
}

void ClearMaterialClasses()
{
    Classes().clear();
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
    const DataNode* root = GetDataRoot();
    if (const DataNode* definition = root ? root->Find(name) : nullptr) {
        const char* className = definition->GetString("class", "");
        material = CreateMaterialOfClass(className);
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
    material->AddRef();  // the cache's reference
    materialCache.Insert(name, material);
    return material;
}
