/*
 * Carries the offline player between the profile file and the running game session, and settles
 * the end of an offline race. Loading fills a ProfileData and hands it to the session piece by
 * piece; saving builds a new ProfileData from the session's current state, and does nothing until
 * a load has succeeded. At a race's end the player's points, the driver's experience and a
 * possible jackpot go into the session first, and the save comes last so that it covers them. The
 * functions share the process's one session and one profile, and do nothing without a session.
 */
#include "game/OfflineSession.h"

#include "car/CarGrade.h"
#include "core/IdCatalog.h"
#include "game/AiOpponents.h"
#include "game/ChampionshipRace.h"
#include "game/AiSeating.h"
#include "game/CarStats.h"
#include "game/GarageWindowRules.h"
#include "game/OfflineProfile.h"
#include "game/ProfileTables.h"
#include "game/RaceRewards.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "core/Random.h"
#include "game/session/GameSession.h"
#include "net/RecordKinds.h"
#include "game/session/CommunityModel.h"
#include "game/session/OfflineAnswers.h"
#include "net/RaceMessages.h"

#include <algorithm>
#include <cstdint>
#include <limits>

bool CreateOfflinePlayer(const char16_t* name)
{
    GameSession* session = GetGameSession();
    if (!session)
        return false;
    std::uint32_t counter = 1;
    const bool created = GetOfflineProfile().Create(name, counter);
    // The counter is handed on even when Create failed. Creating does not load the profile, so
    // LoadOfflinePlayer still has to run before a save is accepted.
    session->Garage().SetItemCounter(counter);
    return created;
}

bool LoadOfflinePlayer()
{
    GameSession* session = GetGameSession();
    if (!session)
        return false;
    // These three steps run before the file is read, so they have taken effect even when the load
    // then fails and false is returned.
    session->StartOfflineRace();
    session->LoadChatMacros();
    LoadRewardTables();
    ProfileData data;
    if (!GetOfflineProfile().Load(data, GetProfileTables()))
        return false;
    OfflineAnswers::LoadStateGroups(*session, data.stateGroups);
    session->SetCourse(data.courseId);
    session->Room().SetGameMode(data.gameMode);
    // The file holds the number of garage places while the session holds the extra ones.
    // SaveOfflinePlayer converts back with GaragePlaces, so the two calls must stay a pair, and
    // this one must come before LoadPlayer takes the info.
    data.info.garageSlots = GarageExtensions(data.info.garageSlots);
    OfflineAnswers::LoadPlayer(*session, data.info);
    session->SetOwnedCars(data.cars);
    session->SetOwnedParts(data.parts);
    session->SetStaffAndDrivers(data.staff, data.drivers);
    // The selection is an item id from the owned cars, so the car list is set first.
    session->SelectCar(data.currentCar, 0);
    session->Garage().SetItemCounter(data.itemCounter);
    session->SetAiCount(data.numAis);
    session->SetAiDifficulty(data.difficulty);
    session->SetAiCarLimit(data.aiCarLimit);
    if (data.hasItemList)
        OfflineAnswers::LoadItemList(*session, data.items);
    // Kind 0 is the friends and kind 1 the muted players; SaveOfflinePlayer uses the same numbers,
    // and changing one side alone would swap the lists.
    for (auto [kind, list] : {std::pair{0, &data.friends}, std::pair{1, &data.mutes}}) {
        for (CommunityMember& member : *list) {
            member.online = 0;   // nobody else plays offline
            CommunityModel::KeepOfflineIdsAbove(member.playerId);
        }
        OfflineAnswers::LoadCommunityList(*session, kind, static_cast<int>(list->size()), list->data());
    }
    LoadAiPlayers();
    return true;
}

bool SaveOfflinePlayer()
{
    GameSession* session = GetGameSession();
    OfflineProfile& profile = GetOfflineProfile();
    if (!session || !profile.IsLoaded())
        return false;
    // Fields not set below, such as the name and the course, stay at their defaults; the profile
    // keeps those keys from the tree it loaded.
    ProfileData data;
    // Held to the range a load accepts, since money outside it would be refused next time:
    // 3,000,000,000 would be stored as 2,147,483,647.
    data.info.money = static_cast<std::uint32_t>(std::clamp<std::int64_t>(session->GetMoney(), 0, std::numeric_limits<std::int32_t>::max()));
    data.info.licenseLevel = session->GetLicenseLevel();
    data.info.garageSlots = GaragePlaces(session->GetExtraGarageSlots());
    data.currentCar = session->GetSelectedCarItemId();
    data.itemCounter = session->Garage().GetItemCounter();
    data.cars = session->GetOwnedCars();
    data.parts = session->GetOwnedParts();
    data.staff = session->GetStaffList();
    data.drivers = session->GetDrivers();
    const int groups = session->Progress().GetStateGroupCount();
    data.stateGroups.resize(static_cast<std::size_t>(groups));
    for (int g = 0; g < groups; ++g) {
        StateGroupEntry& entry = data.stateGroups[static_cast<std::size_t>(g)];
        // The group id equals the index, which is the order ProfileData requires.
        entry.groupId = static_cast<std::uint32_t>(g);
        for (int n = 1; n <= kStateGroupItems; ++n) {
            // Items count from 1, and a state of 0 is not written into the entry.
            const int digit = session->GetGroupState(g, n);
            if (digit != 0)
                entry.SetState(n, digit);
        }
    }
    data.numAis = static_cast<std::int32_t>(session->Offline().GetAiCount());
    data.difficulty = static_cast<std::int32_t>(session->Offline().GetAiDifficulty());
    data.aiCarLimit = static_cast<std::int32_t>(session->Offline().GetAiCarLimit());
    data.items = session->GetShopItems();
    for (auto [kind, list] : {std::pair{0, &data.friends}, std::pair{1, &data.mutes}})
        if (const auto* members = session->GetCommunityList(kind))
            for (const auto& [id, member] : *members)
                list->push_back(member);
    return profile.Save(data, GetProfileTables());
}

bool CloseOfflinePlayer()
{
    OfflineProfile& profile = GetOfflineProfile();
    // With nothing loaded there is nothing to lose, so this counts as success.
    if (!profile.IsLoaded())
        return true;
    const bool saved = SaveOfflinePlayer();
    // Unloading must follow the save, which needs the loaded tree. It happens even when the save
    // failed, so the result is the caller's only sign that progress was not written.
    profile.Unload();
    return saved;
}

void SeatAiOpponents()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    const RoomSlot player = session->GetRoomSlots()[0];
    // Seat 0 is the player's and stays. All the others are emptied first, so that a smaller field
    // leaves no opponents from an earlier one: three chosen cars then take seats 1, 2 and 3.
    for (int seat = 1; seat < kRoomSlotCount; ++seat)
        OfflineAnswers::LeaveSeat(*session, seat);
    const std::vector<RoomSlot> seats =
        ChooseAiCar(player, static_cast<int>(session->Offline().GetAiCount()), static_cast<int>(session->Offline().GetAiCarLimit()));
    for (std::size_t k = 0; k < seats.size(); ++k) {
        RoomSlot seat = seats[k];
        seat.state = kSlotTaken;
        OfflineAnswers::TakeSeat(*session, 1, static_cast<int>(k) + 1, seat);
    }
}

namespace {

// The installed driver's record, or null.
const DriverInfo* InstalledDriver(const GameSession& session)
{
    // An installed driver without a matching record is passed over and the search goes on, so null
    // means that no installed driver has a record.
    for (const StaffItem& member : session.GetStaffList()) {
        if (member.staffType != kStaffDriver || !member.isInstalled)
            continue;
        for (const DriverInfo& driver : session.GetDrivers())
            if (driver.driverId == member.itemId)
                return &driver;
    }
    return nullptr;
}

// The attraction of every installed staff member's driver record.
std::int32_t TotalAttraction(const GameSession& session)
{
    // Summed in 64 bits and clamped at the end, so a large total cannot wrap and a negative one
    // becomes 0. The staff type is not checked; members without a driver record add nothing.
    std::int64_t total = 0;
    for (const StaffItem& member : session.GetStaffList()) {
        if (!member.isInstalled)
            continue;
        for (const DriverInfo& driver : session.GetDrivers())
            if (driver.driverId == member.itemId)
                total += driver.attraction;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

float SessionAiDifficultyFactor()
{
    const GameSession* session = GetGameSession();
    // Outside quick race, and during a championship, the difficulty setting has no effect and the
    // factor is neutral.
    if (!session || session->Room().GetGameMode() != kGameModeQuickRace || session->Progress().IsChampionshipActive())
        return 1.0f;
    return GetQuickRaceDifficultyFactor(static_cast<int>(session->Offline().GetAiDifficulty()));
}

namespace {

// Gives each won car and part the next item id (written into its record); a car's part won with
// the car (its paint) belongs to that car, since the garage keeps no car part without one.
void NumberRewardItems(GameSession& session, RewardRecord* rewards, int count)
{
    std::uint32_t next = session.Garage().GetItemCounter();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cars;   // car id, item id, won here
    for (int n = 0; n < count; ++n) {
        // For a car, p[0] is the car id and p[1] its item id. For a part, p[0] is the item id,
        // p[1] the car id it fits (0 for none) and p[4] the item id of the car that owns it. With
        // the counter at 40, a won car 7 followed by its paint gives the car item 40, the paint
        // item 41 with p[4] = 40, and a counter of 42.
        std::int32_t* p = rewards[n].payload;
        if (rewards[n].kind == kRewardCar) {
            p[1] = static_cast<std::int32_t>(next++);
            cars.emplace_back(static_cast<std::uint32_t>(p[0]), static_cast<std::uint32_t>(p[1]));
        } else if (rewards[n].kind == kRewardPart) {
            p[0] = static_cast<std::int32_t>(next++);
            if (p[1] != 0 && p[4] == 0) {
                // Searched from the newest, so of two equal cars the later one gets the part. Only
                // cars earlier in the rewards are known here, so a car has to come before its
                // parts.
                for (auto car = cars.rbegin(); car != cars.rend(); ++car) {
                    if (car->first == static_cast<std::uint32_t>(p[1])) {
                        p[4] = static_cast<std::int32_t>(car->second);
                        break;
                    }
                }
                // No such car was won before this part: the last matching car in the garage takes
                // it. If there is none either, p[4] stays 0.
                if (p[4] == 0) {
                    const std::vector<OwnedCar>& owned = session.GetOwnedCars();
                    for (auto car = owned.rbegin(); car != owned.rend(); ++car) {
                        if (car->carId == static_cast<std::uint32_t>(p[1])) {
                            p[4] = static_cast<std::int32_t>(car->itemId);
                            break;
                        }
                    }
                }
            }
        }
    }
    // Without this the next item handed out would repeat an id given here.
    session.Garage().SetItemCounter(next);
}

}  // namespace

void GiveOfflineRewards(std::vector<RewardRecord>& rewards)
{
    GameSession* session = GetGameSession();
    if (!session || rewards.empty())
        return;
    // Numbering comes first because the session takes the records as they stand; the ids are
    // written into the caller's vector.
    NumberRewardItems(*session, rewards.data(), static_cast<int>(rewards.size()));
    // The session applies them and keeps the presents for the garage.
    OfflineAnswers::GiveRewards(*session, static_cast<int>(rewards.size()), rewards.data());
}

void RecordOfflineLap(std::int32_t lapMs)
{
    GameSession* session = GetGameSession();
    if (!session || !session->IsOffline() || session->IsObserver())
        return;
    // This changes the tables in memory only; the lap reaches the file with the next save.
    GetProfileTables().RecordClassBestLap(static_cast<int>(session->Garage().GetSelectedCarClass()),
                                          static_cast<int>(session->GetCourseId()),
                                          ClassBestLap{static_cast<std::int32_t>(session->GetSelectedCarId()), lapMs});
}

int OfflineBestRecords(RaceRecord* records, int size)
{
    const GameSession* session = GetGameSession();
    if (!session || !records)
        return 0;
    ClassBestLap laps[kBestLapRanks];
    GetProfileTables().GetClassBestLaps(static_cast<int>(session->Garage().GetSelectedCarClass()),
                                        static_cast<int>(session->GetCourseId()), laps);
    int held = 0;
    // A record keeps its rank as its index, and empty ranks are blanked rather than closed up. The
    // result counts the laps held, not the records written: laps at ranks 0 and 2 give 2, with a
    // blank record between them.
    for (int rank = 0; rank < kBestLapRanks && rank < size; ++rank) {
        records[rank] = RaceRecord();
        if (laps[rank].carId == 0)
            continue;
        records[rank].first = static_cast<std::uint32_t>(laps[rank].lapTime);
        records[rank].second = static_cast<std::uint32_t>(laps[rank].carId);
        const char* name = IdCatalog::NameOf("car", laps[rank].carId);
        // The name field carries the car's name, or an empty text when the catalog has none.
        SafeWcscpy(records[rank].name, kPlayerNameSize, name ? LookupString(name) : u"");
        ++held;
    }
    return held;
}

void EndOfflineRace(int count, const int* seats, int driftScore, const Price& basePrice)
{
    GameSession* session = GetGameSession();
    if (!session || !session->IsOffline() || !seats)
        return;
    RaceEnding ending;
    // Bounds the index into seats and rewards below. The seats are in finishing order, so index 0
    // is the winner.
    ending.count = std::clamp(count, 0, kDriverSlotCount);
    const int mySeat = session->GetMySlot();
    const int laps = static_cast<int>(session->GetLapCount());
    // Stays -1 when the player is not among the finishers; then there is no experience, no level
    // and no championship result.
    int myPosition = -1;
    for (int i = 0; i < ending.count; ++i) {
        RaceReward& reward = ending.rewards[i];
        if (seats[i] == mySeat && session->Progress().IsChampionshipActive()) {
            // A championship race pays its prize by place, nothing else.
            myPosition = i;
            reward.points = CurrentChampionshipPrize(i);
        } else if (seats[i] == mySeat) {
            myPosition = i;
            CalcRacePoints(reward, static_cast<int>(session->GetCourseId()), session->Room().GetStage(), laps, ending.count, i,
                           laps, static_cast<int>(session->Garage().GetSelectedCarClass()), session->GetSelectedCarItemId() != 0,
                           driftScore, basePrice, session->GetRoomFlagA());
        }
        reward.slot = seats[i];
        // Offline there are no teams: the rank the prize window shows is the racer's own place.
        reward.extra = i;
    }
    if (const DriverInfo* installed = InstalledDriver(*session)) {
        ending.driver = *installed;
        const std::int32_t gain = myPosition >= 0 ? ending.rewards[myPosition].driverExp : 0;
        const std::int32_t level = ending.driver.level;
        const std::int64_t experience = static_cast<std::int64_t>(ending.driver.experience) + gain;
        // At most one level is gained per race, and the experience must exceed the step, not just
        // reach it: with a step of 500, 480 plus 30 raises the level and 480 plus 20 does not.
        if (level < kMaxDriverLevel && myPosition >= 0 &&
            DriverExpForLevel(level + 1) - DriverExpForLevel(level) < experience) {
            ending.driver.level = level + 1;
            ending.levelUps[myPosition] = true;
        }
        // The gain is kept with or without a new level.
        ending.driver.experience = static_cast<std::int32_t>(std::min<std::int64_t>(experience, std::numeric_limits<std::int32_t>::max()));
    }
    ending.stats = session->Garage().GetPlayerStats();
    // The loop above has already read the prize, so nothing settled here can change this race's
    // reward.
    if (myPosition >= 0)
        SettleChampionshipRace(myPosition);
    OfflineAnswers::EndRace(*session, ending);
    // The mode is tested first, so other modes draw no random number. The jackpot follows EndRace,
    // so its attraction total is taken from the records as they are after the race.
    if (session->Room().GetGameMode() == kGameModeQuickRace && GlobalRandom().RandomInt(1, 20) == 1) {
        std::vector<RewardRecord> rewards;
        DrawJackpot(rewards, TotalAttraction(*session));
        GiveOfflineRewards(rewards);
    }
    // Also false when no profile is loaded. A failure is only logged, and the session keeps its
    // progress for a later save.
    if (!SaveOfflinePlayer())
        LogError("OfflineSession: progress not saved after the race; file=%s", GetOfflineProfile().GetPath().c_str());
}

namespace {

// Several changes before the next take count as one.
bool gGarageChanged = false;

}  // namespace

void MarkOfflineGarageChange()
{
    gGarageChanged = true;
}

// Reads and clears the mark together, so a change is reported to one caller only and a second call
// gives false until the next mark.
bool TakeOfflineGarageChange()
{
    const bool changed = gGarageChanged;
    gGarageChanged = false;
    return changed;
}
