// MakePartDescription on the session's car setups; apart from the rest so the protocol's records
// and the car data's own (both have a DecalSlot) never meet in one file.
#include "game/PartDescription.h"

#include "net/ProtocolRecords.h"

bool MakePartDescription(char16_t* out, std::size_t count, const CarSetup* first, const CarSetup* second, int partType,
                         int partId)
{
    if (!first || !second)
        return false;
    return MakePartDescriptionFromParts(out, count, static_cast<int>(first->carId), first->parts,
                                        static_cast<int>(second->carId), second->parts, partType, partId);
}
