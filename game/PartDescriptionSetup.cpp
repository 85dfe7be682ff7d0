// MakePartDescription on the session's car setups.
#include "game/PartDescription.h"

#include "net/ProtocolRecords.h"

bool MakePartDescription(char16_t* out, std::size_t count, const CarSetup* first, const CarSetup* second, int partType,
                         int partId)
{
    // The setups are read in the call below, so their null check belongs here; out, count and the
    // part type are checked by MakePartDescriptionFromParts.
    if (!first || !second)
        return false;
    return MakePartDescriptionFromParts(out, count, static_cast<int>(first->carId), first->parts,
                                        static_cast<int>(second->carId), second->parts, partType, partId);
}
