/*
 * Answers the garage rules' questions on parts, staff, digests and car stats by passing them to
 * the game's global functions. The adapter has no fields of its own. Stats of owned cars are kept
 * by item id outside it: ComputeOwnedCarStat refreshes or drops an entry, and GetCarSummary reads
 * it back.
 */
#include "game/SessionGarageRules.h"

#include "car/PartCatalogue.h"
#include "core/DataNode.h"
#include "game/CarStats.h"
#include "game/DataDigests.h"
#include "game/PartRules.h"
#include "game/session/GarageRules.h"

namespace {

class GameGarageRules : public GarageRules {
public:
    // The leading :: reaches the global function; without it the name would find this member, here
    // and in the methods below.
    void GetDefaultParts(int carId, std::int32_t (&parts)[kPartTypeCount]) override { ::GetDefaultParts(carId, parts); }

    bool PartExistsForCar(int carId, int partType, int partId) override
    {
        return ::PartExistsForCar(carId, partType, partId);
    }

    // Gives -1 for an unknown part, 1 for a locked one and 0 otherwise. The car's own entry wins
    // over the global one, and a part without a "locked" value counts as unlocked.
    int GetPartLockState(int carId, int partType, int partId) override
    {
        const DataNode* part = FindPartData(carId, partType, partId);
        if (!part)
            part = FindGlobalPartData(partType, partId);
        if (!part)
            return -1;
        return part->GetBool("locked", false) ? 1 : 0;
    }

    int GetDefaultGlobalPart(int partType) override { return ::GetDefaultGlobalPart(partType); }

    const char* PartTypeName(int partType) override { return ::PartTypeName(partType); }

    bool MakeCarDataDigest(int carId, std::uint8_t (&digest)[16]) override { return ::MakeCarDataDigest(carId, digest); }

    bool MakeStaffDataDigest(std::uint8_t (&digest)[16]) override { return ::MakeStaffDataDigest(digest); }

    void GetStaffPrice(int staffType, int staffId, Price& price) override { ::GetStaffPrice(staffType, staffId, price); }

    void ComputeOwnedCarStat(std::uint32_t itemId, int carId, const std::int32_t (&parts)[kPartTypeCount],
                             const std::uint32_t (&decals)[kDecalSlotCount][2]) override
    {
        const CarSpec spec = CarSpec::FromSetup(carId, parts, decals, itemId);
        // A setup that does not load drops the item's entry, so no stat of an earlier setup stays
        // behind.
        if (spec.Loaded())
            ::ComputeOwnedCarStat(spec);
        else
            ::RemoveOwnedCarStat(itemId);
    }

    bool GetSetupRating(int carId, const std::int32_t (&parts)[kPartTypeCount], int& rating) override
    {
        const CarSpec spec = CarSpec::FromSetup(carId, parts);
        // On failure rating keeps the caller's value.
        if (!spec.Loaded())
            return false;
        rating = MakeCarStat(spec).grade;
        return true;
    }

    void RemoveOwnedCarStat(std::uint32_t itemId) override { ::RemoveOwnedCarStat(itemId); }

    void ClearOwnedCarStats() override { ::ClearOwnedCarStats(); }

    bool GetCarSummary(std::uint32_t itemId, int carId, CarSummaryStats& summary) override
    {
        CarStat stat;
        // Item id 0 skips the owned lookup. An owned entry answers whatever carId is; without one
        // the stats come from carId, and carId 0 then fails with summary untouched.
        const CarStat* owned = itemId != 0 ? FindOwnedCarStat(itemId) : nullptr;
        if (owned)
            stat = *owned;
        else if (carId == 0 || !GetCarStat(carId, stat))
            return false;
        summary.carClass = stat.carClass;
        summary.rating = stat.grade;
        summary.mass = stat.mass;
        summary.power = stat.power;
        summary.driveType = stat.drivetrain;
        return true;
    }
};

}  // namespace

GarageRules* GetGameGarageRules()
{
    // Built at the first call and shared by all callers, who must not delete it.
    static GameGarageRules rules;
    return &rules;
}
