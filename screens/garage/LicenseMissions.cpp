/*
 * Decides which licence missions are open to the player and builds their display names.
 * IsMissionAvailable joins the helpers: the node gives an id, the id a trophy, and a trophy
 * settles the question before the requirements are read. A missing session model counts as no
 * progress (level 0, no trophies, no races) rather than as an error.
 */
#include "screens/garage/LicenseMissions.h"

#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "core/TextUtf.h"
#include "game/GameDataHelpers.h"
#include "game/session/GarageModel.h"
#include "game/session/ProgressModel.h"
#include "game/session/SessionModels.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Progress group of the licence missions.
constexpr int kLicenseGroup = 0;
// What FormatMissionName skips: the node name of the missions and its dot.
constexpr const char* kMissionPrefix = "license.";
// Characters kept of a mission name's digits and of its other characters.
constexpr std::size_t kDigitChars = 15;
constexpr std::size_t kOtherChars = 23;

}  // namespace

int MissionIdOf(const DataNode* mission)
{
    if (!mission)
        return -1;
    const std::string path = mission->PathName();
    return IdCatalog::IdOf("mission", path.c_str());
}

int MissionTrophy(int missionId)
{
    ProgressModel* progress = GetProgressModel();
    // Ids of 0 and below give 0, so the -1 of MissionIdOf can be passed in unchecked.
    return progress && missionId > 0 ? progress->GetGroupState(kLicenseGroup, missionId) : 0;
}

int PlayerRaceCount()
{
    GarageModel* garage = GetGarageModel();
    if (!garage)
        return 0;
    const PlayerInfoStat& stats = garage->GetPlayerStats();
    return stats.totalRacesI + stats.totalRacesT;
}

bool IsMissionAvailable(const DataNode* mission)
{
    if (!mission)
        return false;
    if (MissionTrophy(MissionIdOf(mission)) > 0)
        return true;
    GarageModel* garage = GetGarageModel();
    const int level = garage ? static_cast<int>(garage->GetLicenseLevel()) : 0;
    // The licence is the name of the entry's first child. An absent or empty entry demands
    // nothing, and a level equal to the required one is enough.
    if (const DataNode* required = mission->FindChild("requiredLicense"); required && required->FirstChild()) {
        if (level < LicenseIdFromName(required->FirstChild()->Name()))
            return false;
    }
    if (const DataNode* missions = mission->FindChild("requiredMission")) {
        for (const DataNode* child = missions->FirstChild(); child; child = child->Next()) {
            // One listed mission without a trophy closes this one; a name with no catalogue id
            // counts as having none.
            if (MissionTrophy(IdCatalog::IdOf("mission", child->Name())) < 1)
                return false;
        }
    }
    // The default of -1 lets a mission without this entry pass at 0 races. With an entry of 3, 2
    // races fail and 3 pass.
    return mission->GetInt("requiredNumRaces", -1) <= PlayerRaceCount();
}

void FormatMissionName(const char* name, char16_t* out, std::size_t count)
{
    if (!out || count == 0)
        return;
    out[0] = 0;
    const char* rest = name ? name : "";
    const std::size_t prefix = std::strlen(kMissionPrefix);
    if (std::strncmp(rest, kMissionPrefix, prefix) == 0)
        rest += prefix;
    std::string digits, others;
    for (const char* c = rest; *c; ++c) {
        // The cast is needed because isdigit is undefined for negative char values. Digits past
        // the limit are dropped here and do not spill into the other characters.
        if (std::isdigit(static_cast<unsigned char>(*c))) {
            if (digits.size() < kDigitChars)
                digits.push_back(*c);
        } else if (others.size() < kOtherChars) {
            others.push_back(*c);
        }
    }
    // Digits are gathered from anywhere in the name, not just its end: "a1b2" gives the key
    // "license_ab" and the digits "12".
    const std::string licenseKey = "license_" + others;
    const std::u16string digitText = Utf8ToUtf16(digits);
    SafeSwprintf(out, count, LookupString("str_fmt_mission"), LookupString(licenseKey.c_str()), digitText.c_str());
}
