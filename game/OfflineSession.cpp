#include "game/OfflineSession.h"

#include "core/IdCatalog.h"
#include "game/AiOpponents.h"
#include "game/AiSeating.h"
#include "game/CarStats.h"
#include "game/OfflineProfile.h"
#include "game/ProfileTables.h"
#include "game/RaceRewards.h"
#include "net/GameSession.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

std::uint32_t SelectedCarClass(const std::vector<OwnedCar>& cars, std::uint32_t itemId)
{
    for (const OwnedCar& car : cars) {
        CarStat stat;
        if (car.itemId == itemId && GetCarStat(static_cast<int>(car.carId), stat))
            return static_cast<std::uint32_t>(stat.carClass);
    }
    return GameSession::kNoGrade;
}

}  // namespace

bool CreateOfflinePlayer(const char16_t* name)
{
    GameSession* session = GetGameSession();
    if (!session)
        return false;
    std::uint32_t counter = 1;
    const bool created = GetOfflineProfile().Create(name, counter);
    session->SetItemCounter(counter);
    return created;
}

bool LoadOfflinePlayer()
{
    GameSession* session = GetGameSession();
    if (!session)
        return false;
    session->StartOfflineRace();
    LoadRewardTables();
    ProfileData data;
    if (!GetOfflineProfile().Load(data, GetProfileTables()))
        return false;
    session->SetStateGroups(data.stateGroups);
    session->SetCourse(data.courseId);
    session->SetGameMode(data.gameMode);
    session->SetPlayerInfo(data.info);
    session->SetOwnedCars(data.cars);
    session->SetOwnedParts(data.parts);
    session->SetStaffAndDrivers(data.staff, data.drivers);
    session->SelectCar(data.currentCar, SelectedCarClass(data.cars, data.currentCar));
    session->SetItemCounter(data.itemCounter);
    session->SetAiCount(data.numAis);
    session->SetAiDifficulty(data.difficulty);
    session->SetAiCarLimit(data.aiCarLimit);
    if (data.hasItemList)
        session->SetItemList(data.items);
    LoadAiPlayers();
    return true;
}

bool SaveOfflinePlayer()
{
    GameSession* session = GetGameSession();
    OfflineProfile& profile = GetOfflineProfile();
    if (!session || !profile.IsLoaded())
        return false;
    ProfileData data;
    data.info.money = static_cast<std::uint32_t>(std::clamp<std::int64_t>(session->GetMoney(), 0, std::numeric_limits<std::int32_t>::max()));
    data.info.licenseLevel = session->GetLicenseLevel();
    data.info.garageSlots = session->GetExtraGarageSlots();
    data.currentCar = session->GetSelectedCarItemId();
    data.itemCounter = session->GetItemCounter();
    data.cars = session->GetOwnedCars();
    data.parts = session->GetOwnedParts();
    data.staff = session->GetStaffList();
    data.drivers = session->GetDrivers();
    const int groups = session->GetStateGroupCount();
    data.stateGroups.resize(static_cast<std::size_t>(groups));
    for (int g = 0; g < groups; ++g) {
        StateGroupEntry& entry = data.stateGroups[static_cast<std::size_t>(g)];
        entry.groupId = static_cast<std::uint32_t>(g);
        for (int n = 1; n <= kStateGroupItems; ++n) {
            const int digit = session->GetGroupState(g, n);
            if (digit != 0)
                entry.SetState(n, digit);
        }
    }
    data.numAis = static_cast<std::int32_t>(session->GetAiCount());
    data.difficulty = static_cast<std::int32_t>(session->GetAiDifficulty());
    data.aiCarLimit = static_cast<std::int32_t>(session->GetAiCarLimit());
    data.items = session->GetShopItems();
    return profile.Save(data, GetProfileTables());
}

void SeatAiOpponents()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    const RoomSlot player = session->GetRoomSlots()[0];
    for (int seat = 1; seat < kRoomSlotCount; ++seat)
        session->UserLeftCh(seat);
    const std::vector<RoomSlot> seats =
        ChooseAiCar(player, static_cast<int>(session->GetAiCount()), static_cast<int>(session->GetAiCarLimit()));
    for (std::size_t k = 0; k < seats.size(); ++k) {
        RoomSlot seat = seats[k];
        seat.state = kSlotTaken;
        session->UserJoinedCh(1, static_cast<int>(k) + 1, seat);
    }
}
