/*
 * Builds an empty car record and holds the bounded text copy its path fields use. The constructor
 * zeroes both data sets, then walks the data tree to the tyre wear settings; the null-tolerant
 * helpers let that walk fail at any level and still yield the constants. Only `defaults` gets
 * these values here; `installed` receives them when a tyre section is read with them as fallbacks.
 */
#include "car/CarPhysicsData.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"

#include <cstring>

namespace {

constexpr float kDefaultWearPeriod = 10.0f;    // s of skidding per wear stage
constexpr float kDefaultGoodFriction = 1.1f;
constexpr float kDefaultWeakFriction = 0.9f;
constexpr float kDefaultBadFriction = 0.8f;

const DataNode* FindChildOf(const DataNode* node, const char* name)
{
    return node ? node->FindChild(name) : nullptr;
}

float ReadFloat(const DataNode* node, const char* key, float fallback)
{
    return node ? node->GetFloat(key, fallback) : fallback;
}

}  // namespace

void FixedPath::Set(const char* value)
{
    if (!value)
        value = "";
    std::size_t length = std::strlen(value);
    // A text of 300 bytes is cut to its first 259, leaving room for the terminator.
    if (length > kFixedPathLength - 1)
        length = kFixedPathLength - 1;
    std::memcpy(text, value, length);
    text[length] = 0;
}

CarPhysicsData::CarPhysicsData()
{
    // Padding too, so that records read alike compare alike byte for byte.
    std::memset(static_cast<void*>(&defaults), 0, sizeof defaults);
    std::memset(static_cast<void*>(&installed), 0, sizeof installed);
    const DataNode* variant = FindChildOf(FindChildOf(FindChildOf(GetDataRoot(), "carphysics"), "simulation"), "tolve");
    TireSpec& tire = defaults.tireFront;
    tire.newPeriod = ReadFloat(variant, "defaultTireNewPeriod", kDefaultWearPeriod);
    tire.goodPeriod = ReadFloat(variant, "defaultTireGoodPeriod", kDefaultWearPeriod);
    tire.weakPeriod = ReadFloat(variant, "defaultTireWeakPeriod", kDefaultWearPeriod);
    tire.goodFriction = ReadFloat(variant, "defaultTireGoodFriction", kDefaultGoodFriction);
    tire.weakFriction = ReadFloat(variant, "defaultTireWeakFriction", kDefaultWeakFriction);
    tire.badFriction = ReadFloat(variant, "defaultTireBadFriction", kDefaultBadFriction);
    // Copied last, so the back tyre gets all six values.
    defaults.tireBack = defaults.tireFront;
}
