// ai_oval [picture.png] [seconds] [data directory]
// Races two AI cars on the test oval (the second with 1.3 times the torque, starting 15 m
// behind) and draws the oval from above: the main line coloured by target speed (blue slowest,
// red fastest, the scale in the infield), car 1's path yellow, car 2's green. Defaults:
// "ai_oval.png", 60 s, "Resource/Data" (run it in build/run).

#include "tools/aioval/AiOvalPicture.h"

#include "core/DataRoot.h"
#include "core/Log.h"
#include "world/ScenePhysics.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "ai_oval.png";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    const char* dataDirectory = argc > 3 ? argv[3] : kDataRootDirectory;
    if (seconds <= 0 || seconds > 3600) {
        std::fprintf(stderr, "ai_oval: seconds must be 1..3600, not '%s'\n", argv[2]);
        return 2;
    }
    AddLogHandler(new DebugLogHandler(3));
    std::error_code error;
    if (!std::filesystem::is_directory(dataDirectory, error)) {
        std::fprintf(stderr, "ai_oval: no data directory '%s' (run it in build/run or name one)\n", dataDirectory);
        return 2;
    }
    CreateDataRoot(dataDirectory);
    if (!CreatePhysicsSdk())
        return 1;
    OvalRace race;
    const bool ok = WriteOvalPicture(path, seconds * 1000, &race);
    ReleasePhysicsSdk();
    DestroyDataRoot();
    if (!ok)
        return 1;
    std::printf("%s: %d s, %zu line points, %zu samples per car, %d resets\n", path, seconds, race.line.size(),
                race.paths.empty() ? std::size_t(0) : race.paths[0].size(), race.resets);
    return 0;
}
