#include "render/MaterialCache.h"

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
