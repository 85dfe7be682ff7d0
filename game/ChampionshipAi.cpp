// The AI field of a championship race.

#include "game/Championships.h"

#include "car/PartTypes.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Text.h"
#include "game/AiOpponents.h"
#include "game/AiSeating.h"
#include "game/CarStats.h"
#include "game/PartRules.h"

#include <algorithm>

namespace {

// The catalogue's cars the championship admits whose grade lies in the range around the
// player's car's grade.
std::vector<int> ChampionshipCandidates(const ChampionshipDef& def, int championship, int playerGrade)
{
    const int low = static_cast<int>(def.carGradeMin * static_cast<float>(playerGrade));
    const int high = static_cast<int>(def.carGradeMax * static_cast<float>(playerGrade));
    std::vector<int> cars;
    IdCatalog::GetIds("car", cars);
    std::vector<int> candidates;
    for (int car : cars) {
        const CarStat* stat = FindCarStat(car);
        if (stat && stat->grade >= low && stat->grade <= high && IsCarAllowedInChampionship(championship, car))
            candidates.push_back(car);
    }
    return candidates;
}

int FirstCatalogueCar()
{
    std::vector<std::string> names;
    IdCatalog::GetNames("car", names);
    return names.empty() ? 0 : IdCatalog::IdOf("car", names.front().c_str());
}

}  // namespace

std::vector<RoomSlot> ChooseChampionshipAiCar(const RoomSlot& playerSeat, int aiCount, int championship)
{
    std::vector<RoomSlot> seats;
    const ChampionshipDef* def = GetChampionship(championship);
    if (!def || aiCount < 1)
        return seats;
    const int table = GetAiPlayerCount();
    int opponents = std::min(aiCount, kDriverSlotCount - 1);
    if (opponents > table) {
        LogWarning("Championship: fewer AI players than opponents; championship=%d opponents=%d players=%d", championship,
                   opponents, table);
        opponents = table;
    }
    const CarStat* player = FindCarStat(static_cast<int>(playerSeat.carId));
    const std::vector<int> candidates = ChampionshipCandidates(*def, championship, player ? player->grade : 0);
    MersenneTwister& random = GlobalRandom();
    std::vector<int> drawn;
    for (int k = 0; k < opponents; ++k) {
        RoomSlot seat = playerSeat;
        const AiPlayer* ai = GetAiPlayer(DrawDistinctPlayer(drawn, table, opponents));
        seat.ready = 1;
        seat.carItemId = 0;
        seat.ownedCar = 0;
        if (candidates.empty()) {
            LogWarning("can't find suitable ai car in championship. Champ. Id : %d", championship);
            seat.carId = static_cast<std::uint32_t>(FirstCatalogueCar());
        } else {
            seat.carId = static_cast<std::uint32_t>(
                candidates[static_cast<std::size_t>(random.RandomIntBelow(0, static_cast<int>(candidates.size())))]);
        }
        seat.skill = random.RandomFloat(def->skillMin, def->skillMax);
        seat.aggressiveness = random.RandomFloat(def->aggressiveMin, def->aggressiveMax);
        const int paint = GetRandomCarPart(static_cast<int>(seat.carId), kPartPaint, false);
        if (paint != 0)
            seat.parts[kPartPaint] = static_cast<std::uint32_t>(paint);
        if (ai) {
            SafeWcscpy(seat.name, kPlayerNameSize, ai->name);
            seat.driverId = static_cast<std::uint32_t>(ai->driverId);
            seat.aiPlayerId = ai->aiId;
        }
        seats.push_back(seat);
    }
    return seats;
}
