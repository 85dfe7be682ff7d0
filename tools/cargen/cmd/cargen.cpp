// cargen: the generator of the dealer's cars (the sample coupe, the hatchback, the estate).
//
//     cargen exports <repository root>      # Asset/Car/<folder>/*.vrt of every car, Asset/Car/Dashboard/*.vrt
//     cargen sources <asset directory>      # Car/<folder>/*.tga, toy/*.tga, Sound/Car/*.wav, Sound/Race/*.wav (run by the build)
//
// The exports are committed; run the first form after changing the generator. Both forms write
// the same bytes on every run.

#include "core/FileSystem.h"
#include "core/Log.h"
#include "tools/cargen/DashboardMeshes.h"
#include "tools/cargen/SampleCarAssets.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "exports") != 0 && std::strcmp(argv[1], "sources") != 0)) {
        std::fprintf(stderr, "usage: cargen exports <repository root> | cargen sources <asset directory>\n");
        return 2;
    }
    AddLogHandler(new StderrLogHandler());
    const std::string root = argv[2];
    bool ok;
    if (std::strcmp(argv[1], "exports") == 0) {
        ok = MakeDirectory((root + "/Asset/Car").c_str());
        for (const CarShape& car : kCarShapes) {
            const std::string folder = root + "/Asset/Car/" + car.folder;
            ok = ok && MakeDirectory(folder.c_str()) && WriteCarExports(car, folder);
        }
        const std::string dashboards = root + "/Asset/Car/Dashboard";
        ok = ok && MakeDirectory(dashboards.c_str()) && WriteDashboardExports(dashboards);
    } else {
        ok = WriteSampleCarSources(root);
    }
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
