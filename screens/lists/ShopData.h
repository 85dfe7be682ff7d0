#pragma once
// The car catalogue as the shop screens read it: a car's default parts, a part's data node and
// a part type's name. The catalogue's own header (car/PartCatalogue.h) cannot stand beside the
// session's records in one file, so the screens go through these.

#include "car/PartCounts.h"

#include <cstddef>
#include <cstdint>

class DataNode;

void ShopDefaultParts(int carId, std::int32_t (&ids)[kPartTypeCount]);
const DataNode* ShopPartData(int carId, int partType, int partId);
const char* ShopPartTypeName(int partType);
// The paint colour the car takes with the paint (its defaults, then the paint read over them);
// false when the car or the paint is unknown.
bool ShopPaintColour(int carId, int paintId, float rgba[4]);

class PreviewWidget;

// The model with its default parts, paintId (when above 0) as its paint, on the preview.
bool ShopShowCar(PreviewWidget& preview, int carId, int paintId);
// The car on the preview takes its locked (silhouette) look.
void ShopShowLockedLook(PreviewWidget& preview);
// The owned car (or, with item 0, the bare car) on the preview, with part partId of partType in
// place of its own when partId is above 0.
bool ShopShowSetup(PreviewWidget& preview, std::uint32_t itemId, int carId, int partType, int partId);
// The description of a part change (at most count units); false when there is none.
bool ShopDescribePartChange(char16_t* out, std::size_t count, int carId, const std::uint32_t* partsBefore,
                            const std::uint32_t* partsAfter, int partType, int partId);
