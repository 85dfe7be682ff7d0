// car_trace <script> [output directory] [data directory]
// Drives the sample car on the flat road by a named script ("launch", "brake", "skidpad",
// "lanechange") and writes <script>.csv and <script>.png into the output directory (default:
// the current one). The data directory (default "Resource/Data") supplies the surfaces and the
// simulation settings.

#include "tools/cartrace/CarTrace.h"

#include "core/DataRoot.h"
#include "core/Log.h"
#include "world/SceneEnv.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: car_trace <launch|brake|skidpad|lanechange> [output dir] [data dir]\n");
        return 2;
    }
    AddLogHandler(new DebugLogHandler(3));
    const char* directory = argc > 2 ? argv[2] : ".";
    const char* dataDirectory = argc > 3 ? argv[3] : kDataRootDirectory;
    // Without the surfaces the car would crawl on a road with no grip, a trace of nothing.
    std::error_code error;
    if (!std::filesystem::is_directory(dataDirectory, error)) {
        std::fprintf(stderr, "car_trace: no data directory '%s' (run it in build/run or name one)\n", dataDirectory);
        return 2;
    }
    CreateDataRoot(dataDirectory);
    if (!CreatePhysicsSdk())
        return 1;
    TraceSummary summary;
    const bool ok = RunCarTrace(argv[1], directory, &summary);
    ReleasePhysicsSdk();
    DestroyDataRoot();
    if (!ok)
        return 1;
    std::printf("%s\n%s\n%s\n", FormatTraceSummary(argv[1], summary).c_str(), summary.csvPath.c_str(),
                summary.pngPath.c_str());
    return 0;
}
