/*
 * Converts a seat's plain part and decal arrays into car physics data and hands that to the
 * preview.
 */
#include "screens/RoomStage.h"

#include "car/CarPhysicsData.h"
#include "screens/PreviewWidget.h"

#include <algorithm>
#include <memory>

bool ShowSeatCar(PreviewWidget& preview, int seat, int carId, const std::uint32_t* parts, int partCount,
                 const std::uint32_t* decalPairs, int decalCount)
{
    // Part types the caller does not supply stay 0, and entries beyond either table's size are
    // ignored.
    std::int32_t installed[kPartTypeCount] = {};
    for (int type = 0; type < std::min(partCount, kPartTypeCount); ++type)
        installed[type] = static_cast<std::int32_t>(parts[type]);
    auto decals = std::make_unique<DecalEntry[]>(kDecalSlotCount);
    for (int slot = 0; slot < std::min(decalCount, kDecalSlotCount); ++slot)
        decals[slot] = DecalEntry{decalPairs[2 * slot], decalPairs[2 * slot + 1]};
    auto data = std::make_unique<CarPhysicsData>();
    data->Load(carId, installed, decals.get());
    // Load's outcome is read from the car id it leaves in the data.
    if (data->installed.carId != carId)
        return false;
    return preview.ShowSlotCar(*data, seat);
}
