/*
 * Holds one process-wide pointer to the offline rules, null until SetOfflineRules is called.
 */
#include "net/OfflineRules.h"

namespace {

OfflineRules* gRules = nullptr;

}  // namespace

void SetOfflineRules(OfflineRules* rules)
{
    gRules = rules;
}

OfflineRules* GetOfflineRules()
{
    return gRules;
}
