#pragma once
// The catalogue of car parts: which parts a car comes with, where a part's data lives, and the
// names of part types and decal locations.
//
// Part types are the ids 0..44 of the catalogue type "partType"; each part type names its own
// catalogue type, holding the parts of that type ("engine" holds the engines, "brake" the
// brakes). A car's parts are its own ("car.<car>.<type>.<part>") unless the part is global:
// engines always are ("part.engine.<part>"), and a part listed under "globalParts" is read from
// "part.<type>.<part>".
//
//   std::int32_t parts[kPartTypeCount];
//   GetDefaultParts(carId, parts);
//   const DataNode* engine = FindPartData(carId, kPartEngine, parts[kPartEngine]);
//
// Everything is looked up in the ID catalog and the data root as they are at the call.

#include "car/CarPhysicsData.h"
#include "car/PartTypes.h"

#include <cstdint>

class DataNode;

// The catalogue ids of the car's default parts, per part type, from the children of the car's
// "defaultParts" (a part type name, then a part name): 0 where the car names none, -1 where the
// catalogue does not know the part. All 0 for a car without that node or an unknown car.
void GetDefaultParts(int carId, std::int32_t ids[kPartTypeCount]);

// The data node of a part of a car, or null when there is none.
const DataNode* FindPartData(int carId, int partType, int partId);

// The name of a part type id; null when unknown.
const char* PartTypeName(int partType);
// "body" when the text contains "body", else the first part type name (by id) the text contains;
// null when none.
const char* FindPartTypeInName(const char* text);
// The catalogue name of a decal location (slot 0..143); null when unknown.
const char* DecalLocationName(int slot);
