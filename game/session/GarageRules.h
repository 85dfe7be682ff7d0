#pragma once
// GarageRules: what the garage model needs of the game's rules and statistics, which live above
// the network layer (game/): a car's default parts, whether a part exists for a car and whether
// it is locked, the default global parts, the price digests of purchases, staff prices, and the
// statistics of cars (the owned-car-stat map and the summary of the selected car). The
// application installs the game's implementation at start-up (game/SessionGarageRules.h);
// without one the model answers neutrally: no default parts, every part exists and is free, no
// digest (so nothing is bought online), prices 0, no statistics.
//
//     SetGarageRules(GetGameGarageRules());     // the application, once
//
// Main thread only.

#include "car/PartCounts.h"
#include "net/ProtocolFields.h"

#include <cstdint>

// The summary of a car the session keeps for its selection.
struct CarSummaryStats {
    int carClass = 6;      // 0..5; 6 none
    int rating = 0;        // the performance grade
    float mass = 0.0f;     // kg
    float power = 0.0f;    // PS
    int driveType = 1;     // 0 "FF", 1 "FR", 2 "MR", 3 "4WD"
};

class GarageRules {
public:
    virtual ~GarageRules() = default;

    // The car's default part id per part type (0 none).
    virtual void GetDefaultParts(int carId, std::int32_t (&parts)[kPartTypeCount]) = 0;
    virtual bool PartExistsForCar(int carId, int partType, int partId) = 0;
    // 1 locked, 0 free, -1 no data for the part.
    virtual int GetPartLockState(int carId, int partType, int partId) = 0;
    // The default part of global types 36, 38 and 39; 0 for other types.
    virtual int GetDefaultGlobalPart(int partType) = 0;
    // The name of a part type, for log lines; null when unknown.
    virtual const char* PartTypeName(int partType) = 0;
    virtual bool MakeCarDataDigest(int carId, std::uint8_t (&digest)[16]) = 0;
    virtual bool MakeStaffDataDigest(std::uint8_t (&digest)[16]) = 0;
    virtual void GetStaffPrice(int staffType, int staffId, Price& price) = 0;

    // Statistics. The owned car's stats from its setup ({part id, flag} per decal location).
    virtual void ComputeOwnedCarStat(std::uint32_t itemId, int carId, const std::int32_t (&parts)[kPartTypeCount],
                                     const std::uint32_t (&decals)[kDecalSlotCount][2]) = 0;
    virtual void RemoveOwnedCarStat(std::uint32_t itemId) = 0;
    virtual void ClearOwnedCarStats() = 0;
    // The summary of an owned car (itemId non-zero) or of a bare car; false when none is known.
    virtual bool GetCarSummary(std::uint32_t itemId, int carId, CarSummaryStats& summary) = 0;
    // The performance grade of any player's car from its setup (a part id per part type); false
    // when the car cannot be rated.
    virtual bool GetSetupRating(int /*carId*/, const std::int32_t (& /*parts*/)[kPartTypeCount], int& /*rating*/)
    {
        return false;
    }
};

// Null uninstalls.
void SetGarageRules(GarageRules* rules);
GarageRules* GetGarageRules();
