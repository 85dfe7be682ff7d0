// The setup of an owned car, as the game session keeps it (apart from the car data headers,
// whose records share names with the session's wire records).
#include "game/CarStats.h"

#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"

bool GetOwnedCarSetup(std::uint32_t itemId, int& carId, std::int32_t (&parts)[kPartTypeCount],
                      std::uint32_t (&decals)[kDecalSlotCount][2])
{
    GarageModel* garage = GetGarageModel();
    OwnedCarSetup setup;
    if (!garage || itemId == 0 || !garage->MakeCarSetup(true, itemId, setup))
        return false;
    carId = static_cast<int>(setup.carId);
    for (int type = 0; type < kPartTypeCount; ++type)
        parts[type] = static_cast<std::int32_t>(setup.parts[type]);
    for (int slot = 0; slot < kDecalSlotCount; ++slot) {
        decals[slot][0] = setup.decals[slot].decalId;
        decals[slot][1] = setup.decals[slot].location;
    }
    return true;
}
