#include "game/OfflineProfile.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Text.h"
#include "game/GameDataHelpers.h"
#include "game/ProfileTables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr const char kNoHistory[] = "zzzzzzzzzz";
constexpr const char kDefaultCourse[] = "course.Ciruit01";
const char* const kDriverSkills[] = {"strength", "concentration", "stamina", "condition", "spirit", "intelligence",
                                     "attraction"};

// An unsigned word as the file keeps it: the same 32 bits as a signed decimal, which reads back
// to the same word.
std::int32_t AsInt(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

std::uint32_t U32(const DataNode* node, const char* key, int fallback)
{
    return static_cast<std::uint32_t>(node->GetInt(key, fallback));
}

// A whole decimal name ("12"); false for anything else.
bool DecimalName(const DataNode* node, int& value)
{
    const char* text = node->Name();
    if (!*text)
        return false;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(n);
    return true;
}

// The entries of a list: at most "count" of the children named entry, never more than exist.
std::vector<const DataNode*> ListEntries(const DataNode* list, const char* listName, const char* entry)
{
    std::vector<const DataNode*> entries;
    if (!list)
        return entries;
    for (const DataNode* child = list->FindChild(entry); child; child = child->FindNextSibling(entry))
        entries.push_back(child);
    const int count = list->GetInt("count", static_cast<int>(entries.size()));
    if (count != static_cast<int>(entries.size())) {
        LogWarning("OfflineProfile: list count unlike its entries; list=%s count=%d entries=%d", listName, count,
                   static_cast<int>(entries.size()));
        entries.resize(static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(entries.size()))));
    }
    return entries;
}

// Clears the list and gives it its count; entries are appended by the caller.
DataNode* ResetList(DataNode& tree, const char* name, std::size_t count)
{
    DataNode* list = tree.FindOrCreateChild(name, true);
    list->ClearChildren();
    list->SetInt("count", static_cast<int>(count));
    return list;
}

DataNode* AppendEntry(DataNode* list, const char* name)
{
    DataNode* entry = new DataNode(name);
    list->AppendChild(entry);
    return entry;
}

void ReadStaff(const DataNode* node, StaffItem& staff)
{
    staff = StaffItem();
    Utf8ToWide(staff.name, kStaffNameSize, node->GetString("name", ""));
    staff.staffType = node->GetInt("staffType", 3);
    staff.staffId = node->GetInt("staffId", 0);
    staff.itemId = node->GetInt("itemId", 0);
    staff.expirations = node->GetInt("expirations", 0);
    staff.isInstalled = node->GetBool("isInstalled", false);
    staff.permanence = node->GetBool("permanence", false);
}

void WriteStaff(DataNode* node, const StaffItem& staff)
{
    char name[kStaffNameSize * 3] = {};
    WideToUtf8(name, sizeof name, staff.name);
    node->SetString("name", name);
    node->SetInt("staffType", staff.staffType);
    node->SetInt("staffId", staff.staffId);
    node->SetInt("itemId", staff.itemId);
    node->SetInt("expirations", staff.expirations);
    node->SetBool("isInstalled", staff.isInstalled != 0);
    node->SetBool("permanence", staff.permanence != 0);
}

// The friends or the muted players of the file: each its name and its player id.
void ReadCommunity(const DataNode& file, const char* listName, const char* entryName, std::vector<CommunityMember>& out)
{
    for (const DataNode* node : ListEntries(file.FindChild(listName), listName, entryName)) {
        CommunityMember member;
        Utf8ToWide(member.name, kPlayerNameSize, node->GetString("name", ""));
        member.playerId = U32(node, "playerId", 0);
        if (member.name[0] != 0 && member.playerId != 0)
            out.push_back(member);
    }
}

void WriteCommunity(DataNode& file, const char* listName, const char* entryName, const std::vector<CommunityMember>& in)
{
    DataNode* list = ResetList(file, listName, in.size());
    for (const CommunityMember& member : in) {
        char name[kPlayerNameSize * 3] = {};
        WideToUtf8(name, sizeof name, member.name);
        DataNode* entry = AppendEntry(list, entryName);
        entry->SetString("name", name);
        entry->SetInt("playerId", AsInt(member.playerId));
    }
}

std::int32_t* DriverWords(DriverInfo& d, int i)
{
    std::int32_t* words[] = {&d.driverId, &d.level, &d.experience, &d.strength, &d.concentration, &d.stamina,
                             &d.condition, &d.spirit, &d.intelligence, &d.attraction};
    return words[i];
}

const char* const kDriverKeys[] = {"driverId", "level", "experience", "strength", "concentration", "stamina",
                                   "condition", "spirit", "intelligence", "attraction"};
const char* const kPartKeys[] = {"itemId", "carId", "partType", "partId", "parentId", "flag", "partState"};

std::uint32_t* PartWords(OwnedPart& p, int i)
{
    std::uint32_t* words[] = {&p.itemId, &p.carId, &p.partType, &p.partId, &p.parentId, &p.flag, &p.partState};
    return words[i];
}

void ReadStats(const DataNode* node, PlayerInfoStat& stats)
{
    stats = PlayerInfoStat();
    if (!node) {
        SafeStrcpy(stats.last10, kLastTenSize, kNoHistory);
        return;
    }
    std::int32_t* words[] = {&stats.totalPrizes, &stats.totalRacesI, &stats.totalRacesT, &stats.effRacesI,
                             &stats.effRacesT, &stats.compRaces, &stats.retRaces, &stats.remRaces,
                             &stats.numGold, &stats.numSilver, &stats.numBronze, &stats.numWinT,
                             &stats.numGoldT, &stats.numOut, &stats.jackpotPoint};
    const char* const keys[] = {"totalPrizes", "totalRacesI", "totalRacesT", "effRacesI", "effRacesT",
                                "compRaces", "retRaces", "remRaces", "numGold", "numSilver",
                                "numBronze", "numWinT", "numGoldT", "numOut", "jackpotPoint"};
    for (std::size_t i = 0; i < std::size(words); ++i)
        *words[i] = node->GetInt(keys[i], 0);
    SafeStrcpy(stats.last10, kLastTenSize, node->GetString("last10", ""));
}

void ReadStateGroups(const DataNode* node, ProfileData& data)
{
    const int groups = IdCatalog::MaxId("stateGroup") + 1;
    data.stateGroups.assign(static_cast<std::size_t>(groups), StateGroupEntry());
    for (int g = 0; g < groups; ++g)
        data.stateGroups[static_cast<std::size_t>(g)].groupId = static_cast<std::uint32_t>(g);
    if (!node)
        return;
    for (const DataNode* group = node->FirstChild(); group; group = group->Next()) {
        int g = 0;
        if (!DecimalName(group, g) || g < 0 || g >= groups) {
            LogWarning("OfflineProfile: no such state group; group=%s", group->Name());
            continue;
        }
        StateGroupEntry& entry = data.stateGroups[static_cast<std::size_t>(g)];
        for (const DataNode* item = group->FirstChild(); item; item = item->Next()) {
            int n = 0;
            const int digit = item->GetInt("", 0);
            if (!DecimalName(item, n) || n < 1 || n > kStateGroupItems || digit < 0 || digit > 9) {
                LogWarning("OfflineProfile: bad state digit; group=%d item=%s", g, item->Name());
                continue;
            }
            if (digit != 0 || n <= static_cast<int>(entry.digits.size()))
                entry.SetState(n, digit);
        }
    }
}

void ReadBestLaps(const DataNode* node, ProfileTables& tables)
{
    if (!node)
        return;
    for (const DataNode* carClass = node->FirstChild(); carClass; carClass = carClass->Next()) {
        int c = 0;
        if (!DecimalName(carClass, c) || c < 1 || c > kCarClassCount) {
            LogWarning("OfflineProfile: best laps of no car class refused; class=%s", carClass->Name());
            continue;
        }
        for (const DataNode* course = carClass->FirstChild(); course; course = course->Next()) {
            int k = 0;
            if (!DecimalName(course, k) || !ProfileTables::IsBestLapSlot(c - 1, k)) {
                LogWarning("OfflineProfile: best laps of no course refused; class=%d course=%s", c, course->Name());
                continue;
            }
            for (const DataNode* rank = course->FirstChild(); rank; rank = rank->Next()) {
                int n = 0;
                if (!DecimalName(rank, n) || n < 1 || n > kBestLapRanks)
                    continue;
                tables.SetClassBestLap(c - 1, k, n - 1,
                                       ClassBestLap{rank->GetInt("carId", 0), rank->GetInt("lapTime", 0)});
            }
        }
    }
}

void ReadMedals(const DataNode* node, ProfileTables& tables)
{
    if (!node)
        return;
    for (const DataNode* championship = node->FirstChild(); championship; championship = championship->Next()) {
        int id = 0;
        if (!DecimalName(championship, id))
            continue;
        for (const DataNode* race = championship->FirstChild(); race; race = race->Next()) {
            int index = 0;
            if (race->FirstChild() && DecimalName(race, index))
                tables.SetChampionshipRaceMedal(id, index, race->GetInt("", 0));
        }
    }
}

// The counter hands out ids above every id the lists hold (a new player's file has no counter
// yet: it starts above the player's own staff record without a word).
void MendItemCounter(ProfileData& data, bool stored)
{
    std::uint32_t largest = 0;
    for (const OwnedCar& car : data.cars)
        largest = std::max(largest, car.itemId);
    for (const OwnedPart& part : data.parts)
        largest = std::max(largest, part.itemId);
    for (const StaffItem& staff : data.staff)
        largest = std::max(largest, static_cast<std::uint32_t>(std::max(staff.itemId, 0)));
    if (largest != 0 && data.itemCounter <= largest) {
        if (stored)
            LogWarning("OfflineProfile: item counter below the items; itemId=%u largest=%u", data.itemCounter, largest);
        data.itemCounter = largest + 1;
    }
}

OfflineProfile gProfile;

}  // namespace

OfflineProfile& GetOfflineProfile()
{
    return gProfile;
}

OfflineProfile::OfflineProfile(std::string path) : path(std::move(path)) {}

OfflineProfile::~OfflineProfile() = default;

void OfflineProfile::Unload()
{
    tree.reset();
    loaded = false;
}

bool OfflineProfile::Exists() const
{
    return FileExists(path.c_str());
}

bool OfflineProfile::Create(const char16_t* name, std::uint32_t& itemCounter)
{
    itemCounter = 1;
    DataNode created(path.c_str());
    char utf8[kPlayerNameSize * 3] = {};
    WideToUtf8(utf8, sizeof utf8, name ? name : u"");
    created.SetString("name", utf8);
    created.SetString("license", "tutorial");
    created.SetInt("money", 1000);
    created.SetInt("garageSlots", 3);

    StaffItem player;
    SafeWcscpy(player.name, kStaffNameSize, name ? name : u"");
    player.staffType = 1;
    player.staffId = 1;
    player.itemId = static_cast<std::int32_t>(itemCounter++);
    player.permanence = 1;
    player.isInstalled = 1;
    WriteStaff(AppendEntry(ResetList(created, "staffs", 1), "staff"), player);

    DataNode* driver = AppendEntry(ResetList(created, "drivers", 1), "driver");
    driver->SetInt("driverId", player.itemId);
    driver->SetInt("level", 1);
    driver->SetInt("experience", 0);
    const DataNode* root = GetDataRoot();
    const DataNode* skills = root ? root->Find("staff.driver1") : nullptr;
    if (!skills)
        LogWarning("OfflineProfile: no data of the first driver; key=staff.driver1");
    for (const char* skill : kDriverSkills) {
        char key[64];
        SafeSnprintf(key, sizeof key, "skills.%s", skill);
        driver->SetInt(skill, skills ? skills->GetInt(key, 0) : 0);
    }

    const std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos && !MakeDirectory(path.substr(0, slash).c_str()))
        return false;
    return created.SaveFile(path.c_str(), true);
}

bool OfflineProfile::Load(ProfileData& data, ProfileTables& tables)
{
    loaded = false;
    tree.reset();
    data = ProfileData();
    if (!Exists())
        return false;
    auto loadedTree = std::make_unique<DataNode>(path.c_str());
    DataTextReport report;
    if (!loadedTree->LoadFile(path.c_str(), &report) || report.damaged) {
        const std::string aside = path + ".bad";
        LogError("OfflineProfile: damaged profile set aside; file=%s line=%d problem=%s", aside.c_str(), report.line,
                 report.problem.c_str());
        if (std::rename(path.c_str(), aside.c_str()) != 0)
            LogError("OfflineProfile: cannot set the damaged profile aside; file=%s", path.c_str());
        return false;
    }
    ReadTree(*loadedTree, data, tables);
    tree = std::move(loadedTree);
    loaded = true;
    return true;
}

void OfflineProfile::ReadTree(const DataNode& file, ProfileData& data, ProfileTables& tables)
{
    data = ProfileData();
    PlayerInfo& info = data.info;
    Utf8ToWide(info.name, kPlayerNameSize, file.GetString("name", "name"));
    info.licenseLevel = static_cast<std::uint32_t>(LicenseIdFromName(file.GetString("license", "beginner")));
    info.money = U32(&file, "money", 0);
    info.cash = 0;
    info.eventStatus = U32(&file, "eventStatus", 0);
    info.garageSlots = U32(&file, "garageSlots", 1);
    ReadStats(file.FindChild("playerInfoStat"), info.stats);

    const int course = IdCatalog::IdOf("course", file.GetString("course", kDefaultCourse));
    data.courseId = course < 0 ? 1u : static_cast<std::uint32_t>(course);
    data.gameMode = static_cast<std::uint32_t>(ChannelTypeFromName(file.GetString("channelType", "race")));
    ReadStateGroups(file.FindChild("stateGroup"), data);

    for (const DataNode* node : ListEntries(file.FindChild("cars"), "cars", "car"))
        data.cars.push_back(OwnedCar{U32(node, "carId", 0), U32(node, "itemId", 0), U32(node, "partState", 0),
                                     U32(node, "flag", 0)});
    for (const DataNode* node : ListEntries(file.FindChild("parts"), "parts", "part")) {
        OwnedPart part;
        for (int i = 0; i < 7; ++i)
            *PartWords(part, i) = U32(node, kPartKeys[i], 0);
        data.parts.push_back(part);
    }
    for (const DataNode* node : ListEntries(file.FindChild("staffs"), "staffs", "staff")) {
        data.staff.emplace_back();
        ReadStaff(node, data.staff.back());
    }
    for (const DataNode* node : ListEntries(file.FindChild("drivers"), "drivers", "driver")) {
        DriverInfo driver;
        for (int i = 0; i < 10; ++i)
            *DriverWords(driver, i) = node->GetInt(kDriverKeys[i], 0);
        data.drivers.push_back(driver);
    }

    data.currentCar = U32(&file, "currentCar", 0);
    data.itemCounter = U32(&file, "itemId", 1);
    MendItemCounter(data, file.FindChild("itemId") != nullptr);
    data.numAis = file.GetInt("numAis", 3);
    data.difficulty = file.GetInt("difficulty", 2);
    data.aiCarLimit = file.GetInt("aiCarLimit", 1);

    ReadCommunity(file, "friends", "friend", data.friends);
    ReadCommunity(file, "mutes", "mute", data.mutes);

    ReadBestLaps(file.FindChild("classBestLaptime"), tables);
    ReadMedals(file.FindChild("championship"), tables);

    if (const DataNode* unlock = file.FindChild("unlock")) {
        data.hasItemList = true;
        for (const DataNode* item = unlock->FindChild("item"); item; item = item->FindNextSibling("item")) {
            data.items.emplace_back();
            data.items.back().Load(item);
        }
    }
}

bool OfflineProfile::Save(const ProfileData& data, const ProfileTables& tables)
{
    if (!loaded || !tree)
        return false;
    WriteTree(*tree, data, tables);
    return tree->SaveFile(path.c_str(), true);
}

void OfflineProfile::WriteTree(DataNode& file, const ProfileData& data, const ProfileTables& tables)
{
    file.SetInt("money", AsInt(data.info.money));
    file.SetString("license", LicenseName(static_cast<int>(data.info.licenseLevel)));
    file.SetInt("garageSlots", AsInt(data.info.garageSlots));
    file.SetInt("currentCar", AsInt(data.currentCar));
    file.SetInt("itemId", AsInt(data.itemCounter));

    DataNode* cars = ResetList(file, "cars", data.cars.size());
    for (const OwnedCar& car : data.cars) {
        DataNode* entry = AppendEntry(cars, "car");
        entry->SetInt("carId", AsInt(car.carId));
        entry->SetInt("itemId", AsInt(car.itemId));
        entry->SetInt("partState", AsInt(car.partState));
        entry->SetInt("flag", static_cast<std::int32_t>(car.flag));
    }
    DataNode* parts = ResetList(file, "parts", data.parts.size());
    for (OwnedPart part : data.parts) {
        DataNode* entry = AppendEntry(parts, "part");
        for (int i = 0; i < 7; ++i)
            entry->SetInt(kPartKeys[i], static_cast<std::int32_t>(*PartWords(part, i)));
    }
    DataNode* staffs = ResetList(file, "staffs", data.staff.size());
    for (const StaffItem& staff : data.staff)
        WriteStaff(AppendEntry(staffs, "staff"), staff);
    DataNode* drivers = ResetList(file, "drivers", data.drivers.size());
    for (DriverInfo driver : data.drivers) {
        DataNode* entry = AppendEntry(drivers, "driver");
        for (int i = 0; i < 10; ++i)
            entry->SetInt(kDriverKeys[i], *DriverWords(driver, i));
    }

    DataNode* groups = file.FindOrCreateChild("stateGroup", true);
    groups->ClearChildren();
    const int groupCount = IdCatalog::MaxId("stateGroup") + 1;
    char name[16];
    for (int g = 0; g < groupCount; ++g) {
        SafeSnprintf(name, sizeof name, "%d", g);
        DataNode* group = AppendEntry(groups, name);
        const StateGroupEntry* entry =
            g < static_cast<int>(data.stateGroups.size()) ? &data.stateGroups[static_cast<std::size_t>(g)] : nullptr;
        for (int n = 1; n <= kStateGroupItems; ++n) {
            SafeSnprintf(name, sizeof name, "%d", n);
            group->SetInt(name, entry ? entry->GetState(n) : 0);
        }
    }

    WriteCommunity(file, "friends", "friend", data.friends);
    WriteCommunity(file, "mutes", "mute", data.mutes);

    file.SetInt("numAis", data.numAis);
    file.SetInt("difficulty", data.difficulty);
    file.SetInt("aiCarLimit", data.aiCarLimit);

    DataNode* laps = file.FindOrCreateChild("classBestLaptime", true);
    laps->ClearChildren();
    for (int c = 0; c < kCarClassCount; ++c) {
        SafeSnprintf(name, sizeof name, "%d", c + 1);
        DataNode* carClass = AppendEntry(laps, name);
        for (int k = 1; k <= kMaxBestLapCourseId; ++k) {
            SafeSnprintf(name, sizeof name, "%d", k);
            DataNode* course = AppendEntry(carClass, name);
            ClassBestLap entries[kBestLapRanks];
            tables.GetClassBestLaps(c, k, entries);
            for (int n = 0; n < kBestLapRanks; ++n) {
                SafeSnprintf(name, sizeof name, "%d", n + 1);
                DataNode* rank = AppendEntry(course, name);
                rank->SetInt("carId", entries[n].carId);
                rank->SetInt("lapTime", entries[n].lapTime);
            }
        }
    }

    DataNode* medals = file.FindOrCreateChild("championship", true);
    for (const ChampionshipResult& result : tables.GetChampionshipResults()) {
        SafeSnprintf(name, sizeof name, "%d", result.championshipId);
        DataNode* championship = medals->FindOrCreateChild(name, true);
        for (std::size_t i = 0; i < result.raceMedals.size(); ++i) {
            SafeSnprintf(name, sizeof name, "%d", static_cast<int>(i));
            championship->SetInt(name, result.raceMedals[i]);
        }
    }

    DataNode* unlock = file.FindOrCreateChild("unlock", true);
    unlock->ClearChildren();
    for (const ItemInfo& item : data.items)
        item.Save(AppendEntry(unlock, "item"));
}
