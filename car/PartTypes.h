#pragma once
// The part types of the catalogue type "partType", by name: the one place that says which id a
// part type has. Every table per part type is kPartTypeCount long; kNoPartType stands for none.
//
//   if (part.type == kPartPaint) ...
//   seat.parts[kPartRocket]

#include "car/PartCounts.h"

enum PartType : int {
    kPartTire = 1,
    kPartRim = 2,
    kPartEngine = 5,
    kPartClutch = 6,
    kPartTransmission = 7,
    kPartMuffler = 9,
    kPartSuspension = 10,
    kPartAntiRoll = 11,
    kPartApronBack = 12,
    kPartApronFront = 13,
    kPartBonnet = 14,
    kPartHeadlight = 15,
    kPartTaillight = 16,
    kPartMirror = 17,
    kPartSkirt = 18,
    kPartWing = 19,
    kPartMesh20 = 20,
    kPartPaint = 21,
    kPartForcedInduction = 22,
    kPartRevLimit = 23,
    kPartExhaust = 24,
    kPartIntake = 25,
    kPartBrake = 26,
    kPartEngineFriction = 27,
    kPartTorqueBoost = 28,
    kPartFlywheel = 29,
    kPartLsd = 30,
    kPartHorn = 31,
    kPartMesh32 = 32,
    kPartRoomMirror = 33,
    kPartDashboard = 34,
    kPartDriver = 35,
    kPartRocket = 36,
    kPartDecal = 37,
    kPartEcu = 38,
    kPartTireCompound = 39,
    kPartMassHarden40 = 40,
    kPartMassHarden41 = 41,
    kPartSpringLength = 42,
    kPartInchUp = 43,
    kPartToy = 44,
};

// Part types 36, 38 and 39 (the booster, the ECU and the tyre compound): their parts are global,
// whatever the car, and they are used up (a "repeat" count).
constexpr bool IsGlobalPartType(int partType)
{
    return partType == kPartRocket || partType == kPartEcu || partType == kPartTireCompound;
}
