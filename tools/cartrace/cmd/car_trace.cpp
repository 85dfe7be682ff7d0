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

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: car_trace <launch|brake|skidpad|lanechange> [output dir] [data dir]\n");
        return 2;
    }
    AddLogHandler(new DebugLogHandler(3));
    const char* directory = argc > 2 ? argv[2] : ".";
    CreateDataRoot(argc > 3 ? argv[3] : kDataRootDirectory);
    if (!CreatePhysicsSdk())
        return 1;
    TraceSummary summary;
    const bool ok = RunCarTrace(argv[1], directory, &summary);
    ReleasePhysicsSdk();
    DestroyDataRoot();
    if (!ok)
        return 1;
    std::printf("%s: %d steps, %.2f s; top speed %.2f m/s in gear %d; 0-100 km/h %.2f s\n%s\n%s\n", argv[1],
                summary.samples, double(summary.duration), double(summary.topSpeed), summary.topGearReached,
                double(summary.time100), summary.csvPath.c_str(), summary.pngPath.c_str());
    return 0;
}
