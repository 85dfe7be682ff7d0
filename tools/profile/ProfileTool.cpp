// profile: the offline player profile from the command line.
//
//     profile new NAME [FILE]     writes a new player's profile (default "save/player.g")
//     profile show [FILE]         prints the profile as plain .g text
//     profile give-car CAR [FILE] adds a car (its ID catalog name, "car.sample") to the garage;
//                                 it becomes the selected car when none is
//     profile give-money N [FILE] adds N to the player's money (a test's player saved up)
//
// Options before the command: --resources DIR (default "Resource"), the folder holding
// "Data/id.g" and the data the new profile reads (the first driver's skills). The name is
// checked as the game checks a new player's name. Exit status 0 on success, 1 on failure
// (said on standard error), 2 on bad usage.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "core/Text.h"
#include "game/OfflineProfile.h"
#include "game/ProfileTables.h"
#include "net/ProtocolFields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: profile [--resources DIR] new NAME [FILE]\n"
                         "       profile [--resources DIR] show [FILE]\n"
                         "       profile [--resources DIR] give-car CAR [FILE]\n"
                         "       profile [--resources DIR] give-money N [FILE]\n");
    return 2;
}

int NewProfile(const std::string& resources, const char* name, const char* file)
{
    CreateResourceManager(resources.c_str());
    if (!IdCatalog::Load("Data/id.g"))
        std::fprintf(stderr, "profile: no ID catalog in %s; the profile gets no driver data\n", resources.c_str());
    CreateDataRoot((resources + "/Data").c_str());
    char16_t wide[kPlayerNameSize * 2] = {};
    if (!Utf8ToWide(wide, sizeof wide / sizeof wide[0], name) || ValidatePlayerName(wide) != kNameOk) {
        std::fprintf(stderr, "profile: not a player name: %s\n", name);
        return 1;
    }
    OfflineProfile profile(file);
    std::uint32_t counter = 0;
    const bool created = profile.Create(wide, counter);
    DestroyDataRoot();
    DestroyResourceManager();
    if (!created) {
        std::fprintf(stderr, "profile: cannot write %s\n", file);
        return 1;
    }
    std::printf("%s\n", file);
    return 0;
}

int GiveCar(const std::string& resources, const char* carName, const char* file)
{
    CreateResourceManager(resources.c_str());
    const bool catalog = IdCatalog::Load("Data/id.g");
    CreateDataRoot((resources + "/Data").c_str());
    const int carId = catalog ? IdCatalog::IdOf("car", carName) : -1;
    int status = 0;
    OfflineProfile profile(file);
    ProfileData data;
    if (carId <= 0) {
        std::fprintf(stderr, "profile: not a car of the catalogue: %s\n", carName);
        status = 1;
    } else if (!profile.Exists() || !profile.Load(data, GetProfileTables())) {
        std::fprintf(stderr, "profile: cannot read %s\n", file);
        status = 1;
    } else {
        const std::uint32_t itemId = data.itemCounter++;
        data.cars.push_back(OwnedCar{static_cast<std::uint32_t>(carId), itemId, 0, 0});
        if (data.currentCar == 0)
            data.currentCar = itemId;
        if (!profile.Save(data, GetProfileTables())) {
            std::fprintf(stderr, "profile: cannot write %s\n", file);
            status = 1;
        } else {
            std::printf("%s: %s item %u\n", file, carName, itemId);
        }
    }
    DestroyDataRoot();
    DestroyResourceManager();
    return status;
}

int GiveMoney(const std::string& resources, const char* amountText, const char* file)
{
    char* end = nullptr;
    const unsigned long amount = std::strtoul(amountText, &end, 10);
    if (!end || end == amountText || *end != '\0' || amountText[0] == '-' || amount > 100000000ul) {
        std::fprintf(stderr, "profile: not an amount of money: %s\n", amountText);
        return 1;
    }
    CreateResourceManager(resources.c_str());
    IdCatalog::Load("Data/id.g");
    CreateDataRoot((resources + "/Data").c_str());
    int status = 0;
    OfflineProfile profile(file);
    ProfileData data;
    if (!profile.Exists() || !profile.Load(data, GetProfileTables())) {
        std::fprintf(stderr, "profile: cannot read %s\n", file);
        status = 1;
    } else if (data.info.money + amount > 0x7FFFFFFFul) {
        std::fprintf(stderr, "profile: the money would overflow: %u + %lu\n", data.info.money, amount);
        status = 1;
    } else {
        data.info.money += static_cast<std::uint32_t>(amount);
        if (!profile.Save(data, GetProfileTables())) {
            std::fprintf(stderr, "profile: cannot write %s\n", file);
            status = 1;
        } else {
            std::printf("%s: money %u\n", file, data.info.money);
        }
    }
    DestroyDataRoot();
    DestroyResourceManager();
    return status;
}

int ShowProfile(const char* file)
{
    DataNode doc(file);
    DataTextReport report;
    if (!doc.LoadFile(file, &report) || report.damaged) {
        std::fprintf(stderr, "profile: cannot read %s%s%s\n", file, report.problem.empty() ? "" : ": ",
                     report.problem.c_str());
        return 1;
    }
    const std::string text = FormatDocument(&doc);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int Run(int argc, char** argv)
{
    std::string resources = "Resource";
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--resources") == 0) {
        resources = argv[arg + 1];
        arg += 2;
    }
    if (arg >= argc)
        return Usage();
    const char* command = argv[arg++];
    if (std::strcmp(command, "new") == 0 && arg < argc && argc - arg <= 2)
        return NewProfile(resources, argv[arg], arg + 1 < argc ? argv[arg + 1] : kOfflineProfilePath);
    if (std::strcmp(command, "give-car") == 0 && arg < argc && argc - arg <= 2)
        return GiveCar(resources, argv[arg], arg + 1 < argc ? argv[arg + 1] : kOfflineProfilePath);
    if (std::strcmp(command, "give-money") == 0 && arg < argc && argc - arg <= 2)
        return GiveMoney(resources, argv[arg], arg + 1 < argc ? argv[arg + 1] : kOfflineProfilePath);
    if (std::strcmp(command, "show") == 0 && argc - arg <= 1)
        return ShowProfile(arg < argc ? argv[arg] : kOfflineProfilePath);
    return Usage();
}

}  // namespace

int main(int argc, char** argv)
{
    AddLogHandler(new DebugLogHandler(LOG_ERROR));
    const int status = Run(argc, argv);
    IdCatalog::Clear();
    RemoveLogHandlers();
    return status;
}
