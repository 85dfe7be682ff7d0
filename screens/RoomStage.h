#pragma once
// The race room's stage cars from a seat's setup given as plain numbers (the room's records and
// the car's data each declare the part and decal counts, so they meet only here).

#include <cstdint>

class PreviewWidget;

// Builds the car carId with the seat's parts (partCount part ids by part type) and decals
// (decalCount pairs of decal id and location) and puts it on the preview's seat; false (logged
// by the preview) when it could not be shown.
bool ShowSeatCar(PreviewWidget& preview, int seat, int carId, const std::uint32_t* parts, int partCount,
                 const std::uint32_t* decalPairs, int decalCount);
