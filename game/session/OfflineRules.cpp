/*
 * Holds the installed rules, which it doesn't own, and one mark that merges several garage changes
 * into a single save.
 */
#include "game/session/OfflineRules.h"

namespace {

OfflineRules* gRules = nullptr;
bool gGarageChanged = false;

}  // namespace

void SetOfflineRules(OfflineRules* rules)
{
    gRules = rules;
}

OfflineRules* GetOfflineRules()
{
    return gRules;
}

void MarkOfflineGarageChange()
{
    gGarageChanged = true;
}

bool TakeOfflineGarageChange()
{
    // Taking clears the mark.
    const bool changed = gGarageChanged;
    gGarageChanged = false;
    return changed;
}
