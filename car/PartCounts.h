#pragma once
// How many part types and decal locations a car has: the sizes of every per-part-type and
// per-decal-location table, in the car data, on the wire and in the garage alike.

// Part type ids 0 to 44 (catalogue type "partType"); kNoPartType stands for none or unknown.
constexpr int kPartTypeCount = 45;
constexpr int kNoPartType = kPartTypeCount;
// Decal locations 0 to 143 (catalogue type "decalLoc").
constexpr int kDecalSlotCount = 144;
