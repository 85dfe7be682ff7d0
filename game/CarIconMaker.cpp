// Apart from the car data headers, whose records share names with the session's wire records.
#include "game/CarIconMaker.h"

#include "game/CarIcon.h"

Texture* GameCarIconMaker::MakeCarIcon(std::uint32_t carId, const std::uint32_t* parts, const SeatDecal* decals)
{
    std::int32_t installed[kPartTypeCount] = {};
    std::uint32_t placed[kDecalSlotCount][2] = {};
    for (int type = 0; parts && type < kPartTypeCount && type < kPartTypeCount; ++type)
        installed[type] = static_cast<std::int32_t>(parts[type]);
    for (int slot = 0; decals && slot < kDecalSlotCount && slot < kDecalSlotCount; ++slot) {
        placed[slot][0] = decals[slot].decalId;
        placed[slot][1] = decals[slot].location;
    }
    return RenderCarIcon(carId, installed, placed);
}
