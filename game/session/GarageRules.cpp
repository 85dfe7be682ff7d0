/*
 * Keeps the one GarageRules pointer, null until set and never deleted here.
 */
#include "game/session/GarageRules.h"

namespace {
GarageRules* gRules = nullptr;
}

void SetGarageRules(GarageRules* rules)
{
    gRules = rules;
}

GarageRules* GetGarageRules()
{
    return gRules;
}
