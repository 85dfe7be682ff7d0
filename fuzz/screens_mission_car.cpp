// The car of a licence mission recorded in the mission's replay, as the licence centre loads it:
// any bytes as the replay file, read for the car (its id, parts and decals) and the course, over
// a small data root of three cars and their parts. The load either refuses (false) or gives a car
// of the catalogue with a drive type it names; nothing reads outside a part or decal table.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "fuzz/ScratchFolder.h"
#include "screens/garage/MissionCar.h"
#include "tests/support/TestPaths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

constexpr const char kReplayName[] = "mission.qvr";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CreateResourceManager(FuzzRulesData());
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(FuzzRulesDataPath("/Data"));
    const std::string& scratch = ScratchFolder("fuzz-mission-car");
    if (scratch.empty() || chdir(scratch.c_str()) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream(kReplayName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    static DataNode mission("mission");
    static const bool parsed = mission.ParseText("carData\nreplayFile mission.qvr\n");
    if (!parsed)
        std::abort();
    MissionCar car;
    if (!LoadMissionCar(mission, nullptr, car))
        return 0;
    if (car.carId <= 0 || IdCatalog::NameOf("car", car.carId) == nullptr)
        std::abort();
    const char* const drives[] = {"FF", "FR", "MR", "4WD"};
    bool known = false;
    for (const char* drive : drives)
        known = known || car.driveType == drive;
    if (!known)
        std::abort();
    return 0;
}
