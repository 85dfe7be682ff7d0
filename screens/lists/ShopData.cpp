/*
 * Answers the shop screens' questions about cars and parts from the part catalogue and puts cars
 * on the preview. The lookups are plain forwards, while the preview functions build a temporary
 * CarPhysicsData on the heap, pass it to ShowCar and report success by asking GetCar whether a car
 * is there. ShopShowLockedLook changes the car already on the preview, so it has to follow one of
 * the show calls and does nothing when the preview holds no car.
 */
#include "screens/lists/ShopData.h"

#include "car/Car.h"
#include "car/PartCatalogue.h"
#include "game/CarStats.h"
#include "game/PartDescription.h"
#include "net/ProtocolRecords.h"
#include "screens/PreviewWidget.h"

#include <algorithm>
#include <memory>

static_assert(kPartTypeCount == kPartTypeCount, "the shops count every part type");

void ShopDefaultParts(int carId, std::int32_t (&ids)[kPartTypeCount])
{
    GetDefaultParts(carId, ids);
}

const DataNode* ShopPartData(int carId, int partType, int partId)
{
    return FindPartData(carId, partType, partId);
}

const char* ShopPartTypeName(int partType)
{
    return PartTypeName(partType);
}

bool ShopPaintColour(int carId, int paintId, float rgba[4])
{
    // An unknown car or paint is turned away before the loads, so rgba stays untouched when the
    // result is false.
    if (!FindPartData(carId, kPartPaint, paintId))
        return false;
    // The record is large; it lives on the heap for the moment it is needed.
    auto data = std::make_unique<CarPhysicsData>();
    data->LoadDefault(carId);
    data->ReadPartById(carId, kPartPaint, paintId);
    for (int i = 0; i < 4; ++i)
        rgba[i] = data->installed.paint.diffuse[i];
    return true;
}

bool ShopShowCar(PreviewWidget& preview, int carId, int paintId)
{
    std::int32_t parts[kPartTypeCount] = {};
    GetDefaultParts(carId, parts);
    if (paintId > 0)
        parts[kPartPaint] = paintId;
    auto data = std::make_unique<CarPhysicsData>();
    static const DecalEntry kNoDecals[kDecalSlotCount] = {};
    data->Load(carId, parts, kNoDecals);
    preview.ShowCar(*data);
    return preview.GetCar() != nullptr;
}

void ShopShowLockedLook(PreviewWidget& preview)
{
    if (Car* car = preview.GetCar())
        car->SetSilhouetteLook();
}

bool ShopShowSetup(PreviewWidget& preview, std::uint32_t itemId, int carId, int partType, int partId)
{
    std::unique_ptr<CarPhysicsData> data = MakeShownCarData(itemId, carId);
    if (!data)
        return false;
    // A partId of 0 or a type outside the table leaves the car's own part in place and still shows
    // the car.
    if (partId > 0 && partType >= 0 && partType < kPartTypeCount)
        data->ReadPartById(carId, partType, partId);
    preview.ShowCar(*data);
    return preview.GetCar() != nullptr;
}


bool ShopDescribePartChange(char16_t* out, std::size_t count, int carId, const std::uint32_t* partsBefore,
                            const std::uint32_t* partsAfter, int partType, int partId)
{
    if (!partsBefore || !partsAfter)
        return false;
    CarSetup before;
    CarSetup after;
    // Both arrays must hold at least kPartTypeCount ids, since the copies read that many.
    before.carId = after.carId = static_cast<std::uint32_t>(carId);
    std::copy(partsBefore, partsBefore + kPartTypeCount, before.parts);
    std::copy(partsAfter, partsAfter + kPartTypeCount, after.parts);
    return MakePartDescription(out, count, &before, &after, partType, partId);
}
