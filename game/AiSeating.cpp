/*
 * Builds the opponents' seats for a race: each starts as a copy of the player's seat, then gets a
 * paint, an AI player's identity and, above car limit 1, a drawn car. The candidate cars are
 * listed once per call and shared by the opponents, so two of them may get the same car. The AI
 * player indices already drawn are kept for the length of the call, so no AI player is seated
 * twice.
 */
#include "game/AiSeating.h"

#include "car/PartTypes.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Text.h"
#include "game/AiOpponents.h"
#include "game/CarStats.h"
#include "game/PartRules.h"

#include <algorithm>

namespace {

std::vector<int> Candidates(int carLimit, int playerCarId)
{
    std::vector<int> candidates;
    if (carLimit <= 1)
        return candidates;
    CarStat player;
    const bool known = GetCarStat(playerCarId, player);
    std::vector<int> cars;
    IdCatalog::GetIds("car", cars);
    for (int car : cars) {
        CarStat stat;
        if (!GetCarStat(car, stat))
            continue;
        if (carLimit == 2) {
            // The casts drop the fraction: a player's car of grade 55 admits grades 49 to 60. If
            // the player's own car has no stats, no car matches and the list stays empty.
            if (!known || stat.grade < static_cast<int>(0.9f * player.grade) || stat.grade > static_cast<int>(1.1f * player.grade))
                continue;
        } else if (carLimit == 3) {
            if (!known || stat.carClass != player.carClass)
                continue;
        }
        candidates.push_back(car);
    }
    return candidates;
}

}  // namespace

int DrawDistinctPlayer(std::vector<int>& drawn, int tableCount, int opponents)
{
    MersenneTwister& random = GlobalRandom();
    int i = random.RandomIntBelow(0, tableCount);
    for (;;) {
        if (std::find(drawn.begin(), drawn.end(), i) == drawn.end())
            break;
        // ChooseAiCar calls this with fewer than opponents indices drawn, so 0 to opponents - 1
        // still holds a free one and the loop ends. With 11 players and 3 opponents, a repeated 7
        // is drawn again from 0 to 2.
        i = random.RandomIntBelow(0, opponents);
    }
    drawn.push_back(i);
    return i;
}

std::vector<RoomSlot> ChooseAiCar(const RoomSlot& playerSeat, int aiCount, int carLimit)
{
    std::vector<RoomSlot> seats;
    const int table = GetAiPlayerCount();
    int opponents = std::clamp(aiCount, 0, kDriverSlotCount - 1);
    if (opponents > table) {
        LogWarning("AiOpponents: fewer AI players than opponents; opponents=%d players=%d", opponents, table);
        opponents = table;
    }
    const std::vector<int> candidates = Candidates(carLimit, static_cast<int>(playerSeat.carId));
    std::vector<int> drawn;
    for (int k = 0; k < opponents; ++k) {
        RoomSlot seat = playerSeat;
        const AiPlayer* player = GetAiPlayer(DrawDistinctPlayer(drawn, table, opponents));
        seat.ready = 1;
        seat.carItemId = 0;
        seat.ownedCar = 0;
        if (carLimit > 1) {
            // Parts and decals copied from the player's seat belong to the player's car. They are
            // cleared even when no candidate is found and the seat keeps that car.
            std::fill(std::begin(seat.parts), std::end(seat.parts), 0u);
            std::fill(std::begin(seat.decals), std::end(seat.decals), SeatDecal());
            if (candidates.empty())
                LogError("can't find matched ai car. ai car limit type : %d, user carId : %u", carLimit, seat.carId);
            else
                seat.carId = static_cast<std::uint32_t>(
                    candidates[static_cast<std::size_t>(GlobalRandom().RandomIntBelow(0, static_cast<int>(candidates.size())))]);
        }
        // This must follow the choice of car, because the paint is drawn for seat.carId.
        const int paint = GetRandomCarPart(static_cast<int>(seat.carId), kPartPaint, false);
        if (paint != 0)
            seat.parts[kPartPaint] = static_cast<std::uint32_t>(paint);
        if (player) {
            SafeWcscpy(seat.name, kPlayerNameSize, player->name);
            seat.driverId = static_cast<std::uint32_t>(player->driverId);
            seat.aiPlayerId = player->aiId;
        }
        seat.skill = 1.0f;
        seat.aggressiveness = 1.0f;
        seats.push_back(seat);
    }
    return seats;
}
