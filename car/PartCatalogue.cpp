/*
 * Answers questions about car parts by joining two sources: IdCatalog, which maps ids to names and
 * back, and the data root, whose paths are built from those names. Lookups keep no state here and
 * return pointers into data owned elsewhere. A missing name or node leads to null, or to zeros in
 * the default list.
 */
#include "car/PartCatalogue.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"

#include <cstring>

namespace {

constexpr const char kBody[] = "body";

// Part types whose parts may be global under "globalParts" whatever the car has.
bool IsGlobalFirst(int partType)
{
    return partType == kPartRocket || partType == kPartEcu || partType == kPartTireCompound;
}

}  // namespace

// The array must hold kPartTypeCount entries. It is zeroed before any lookup, so an unknown car or
// one without defaults leaves all zeros.
void GetDefaultParts(int carId, std::int32_t ids[kPartTypeCount])
{
    for (int i = 0; i < kPartTypeCount; ++i)
        ids[i] = 0;
    const DataNode* root = GetDataRoot();
    const char* carName = IdCatalog::NameOf("car", carId);
    const DataNode* car = root && carName ? root->Find(carName) : nullptr;
    const DataNode* parts = car ? car->FindChild("defaultParts") : nullptr;
    if (!parts)
        return;
    for (const DataNode* part = parts->FirstChild(); part; part = part->Next()) {
        const int type = IdCatalog::IdOf("partType", part->Name());
        // The range check keeps an unrecognised node name from writing outside the array. The
        // node's name serves twice, as the part type and as the catalogue in which its value is
        // looked up.
        if (type >= 0 && type < kPartTypeCount)
            ids[type] = IdCatalog::IdOf(part->Name(), part->Value());
    }
}

const DataNode* FindPartData(int carId, int partType, int partId)
{
    const DataNode* root = GetDataRoot();
    const char* car = IdCatalog::NameOf("car", carId);
    const char* type = PartTypeName(partType);
    const char* part = type ? IdCatalog::NameOf(type, partId) : nullptr;
    if (!root || !type || !part)
        return nullptr;
    if (partType == kPartEngine)
        return root->FindPathf("part.engine.%s", part);
    // A "globalParts" entry only tells that the part is available; the data returned comes from
    // "part.<type>.<part>", and is null if that node is absent.
    if (IsGlobalFirst(partType) && root->FindPathf("globalParts.%s.%s", type, part))
        return root->FindPathf("part.%s.%s", type, part);
    // The car's own data comes before shared data, so a car can override a part. An id without a
    // car name skips these two steps and can still find global parts.
    if (car) {
        if (const DataNode* own = root->FindPathf("%s.%s.%s", car, type, part))
            return own;
        if (root->FindPathf("%s.globalParts.%s.%s", car, type, part))
            return root->FindPathf("part.%s.%s", type, part);
    }
    if (root->FindPathf("globalParts.%s.%s", type, part))
        return root->FindPathf("part.%s.%s", type, part);
    return nullptr;
}

const char* PartTypeName(int partType)
{
    return IdCatalog::NameOf("partType", partType);
}

// Matches by substring and case. "body" is tested first and so wins over any other type in the
// text; after it the lowest type index wins.
const char* FindPartTypeInName(const char* text)
{
    if (!text)
        return nullptr;
    if (std::strstr(text, kBody))
        return kBody;
    for (int type = 0; type < kPartTypeCount; ++type) {
        const char* name = PartTypeName(type);
        // An empty name has to be skipped, because strstr finds an empty string in every text.
        if (name && name[0] && std::strstr(text, name))
            return name;
    }
    return nullptr;
}

const char* DecalLocationName(int slot)
{
    return IdCatalog::NameOf("decalLoc", slot);
}
