// The offline profile's file as the game reads it at start: any bytes in "save/player.g",
// scrambled or plain, with a check line or without, cut anywhere. The load either refuses the file
// (kept aside and gone from its place, or left there when it could not be kept, never loaded) or
// loads it within every limit the game holds; and what it loaded, written back with its check
// when needed, loads again with nothing refused and nothing kept aside.

#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "fuzz/ScratchFolder.h"
#include "game/OfflineProfile.h"
#include "game/ProfileTables.h"
#include "net/GarageMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& scratch = ScratchFolder("fuzz-profile-file");
    if (scratch.empty() || chdir(scratch.c_str()) != 0)
        std::abort();
    // A catalogue with licences, courses and two state groups, as the profile reads them.
    fs::create_directories("resources/Data");
    std::ofstream("resources/Data/id.g") << "license\n    0 tutorial\n    1 beginner\n"
                                            "course\n    1 course.a\n    2 course.b\n"
                                            "stateGroup\n    0 license\n    1 quest\n";
    CreateResourceManager("resources");
    IdCatalog::Load("Data/id.g");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::error_code ignored;
    fs::remove_all("save", ignored);
    fs::create_directories("save");
    std::ofstream("save/player.g", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                            static_cast<std::streamsize>(size));
    OfflineProfile profile;
    ProfileData first;
    ProfileTables tables;
    if (!profile.Load(first, tables)) {
        if (profile.IsLoaded() || (FileExists("save/player.g") && !profile.IsDamagedInPlace()))
            std::abort();
        return 0;
    }
    if (first.cars.size() > static_cast<std::size_t>(kMaxOwnedCars) ||
        first.parts.size() > static_cast<std::size_t>(kMaxOwnedParts) ||
        first.staff.size() > static_cast<std::size_t>(kMaxListedStaff) ||
        first.drivers.size() > static_cast<std::size_t>(kMaxListedStaff) ||
        first.items.size() > static_cast<std::size_t>(kMaxUnlockedItems) || first.info.money > 2147483647u ||
        first.info.garageSlots > 255u)
        std::abort();
    OfflineProfile again;
    ProfileData second;
    ProfileTables reread;
    if (!again.Load(second, reread) || !again.KeptAside().empty() || second.cars.size() != first.cars.size() ||
        second.parts.size() != first.parts.size() || second.staff.size() != first.staff.size() ||
        second.info.money != first.info.money || second.itemCounter != first.itemCounter)
        std::abort();
    return 0;
}
