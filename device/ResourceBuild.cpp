/*
 * Picks the source asset folder at start-up and hands it, with the fixed command table, to the
 * builder installed beforehand; with none installed it logs the folder and builds nothing.
 */
#include "device/ResourceBuild.h"

#include "core/FileSystem.h"
#include "core/Log.h"

namespace {

ResourceBuilderFunction gBuilder = nullptr;

}  // namespace

const ResourceBuildCommand kResourceBuildCommands[kResourceBuildCommandCount] = {
    {"file", nullptr},     {"animation", "vra"}, {"cubeTexture", nullptr}, {"data", "g"},
    {"mesh", "vrt"},       {"texture", nullptr}, {"movie", "avi"},         {"sound", "wav"},
};

void SetResourceBuilder(ResourceBuilderFunction builder)
{
    gBuilder = builder;
}

bool RegisterResourceBuilders(bool assetsRequired)
{
    const char* assetRoot = FileExists("../Asset") ? "../Asset" : "mod";
    // "mod" was chosen without a look at the disk, so its existence is tested here, and only when
    // assets are required.
    if (assetsRequired && !FileExists(assetRoot))
        return false;
    if (!gBuilder) {
        LogInfo("Resource build is not part of this program; assets=%s", assetRoot);
        return false;
    }
    gBuilder(assetRoot, "Resource", kResourceBuildCommands, kResourceBuildCommandCount);
    return true;
}
