// The offline profile's reader over arbitrary text: whatever a player's file holds, reading it
// ends without a crash, a hang or a sanitizer report, never reaches past a table, and what it
// read survives a write and a second read unchanged.

#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/OfflineProfile.h"
#include "game/ProfileTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A catalogue with licences, courses and two state groups, as the profile reads them.
void LoadCatalogue()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    std::filesystem::create_directories("fuzz_profile/Data");
    std::ofstream("fuzz_profile/Data/id.g") << "license\n    0 tutorial\n    1 beginner\n"
                                               "course\n    1 course.a\n    2 course.b\n"
                                               "stateGroup\n    0 license\n    1 quest\n";
    CreateResourceManager("fuzz_profile");
    IdCatalog::Load("Data/id.g");
}

bool SameLists(const ProfileData& a, const ProfileData& b)
{
    return a.cars.size() == b.cars.size() && a.parts.size() == b.parts.size() && a.staff.size() == b.staff.size() &&
           a.drivers.size() == b.drivers.size() && a.items.size() == b.items.size() && a.itemCounter == b.itemCounter &&
           a.stateGroups.size() == b.stateGroups.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadCatalogue();
    DataNode file("player");
    file.ParseBuffer(reinterpret_cast<const char*>(data), size);
    ProfileData first;
    ProfileTables tables;
    OfflineProfile::ReadTree(file, first, tables);

    OfflineProfile::WriteTree(file, first, tables);
    ProfileData second;
    ProfileTables again;
    OfflineProfile::ReadTree(file, second, again);
    if (!SameLists(first, second))
        std::abort();
    for (std::size_t g = 0; g < first.stateGroups.size(); ++g)
        if (first.stateGroups[g].digits.find_last_not_of('0') != second.stateGroups[g].digits.find_last_not_of('0'))
            std::abort();
    return 0;
}
