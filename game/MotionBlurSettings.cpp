/*
 * Fills the blur settings from the data root and works out a blur strength from them.
 * LoadMotionBlurSettings starts from the struct's defaults and replaces what the data supplies,
 * using ReadTable to turn the speed and angle nodes into flat key and value pairs in ascending key
 * order. Strength depends on that order when it interpolates. The sample count is separate and
 * comes from an option.
 */
#include "game/MotionBlurSettings.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/MathCurve.h"
#include "core/OptionCatalogue.h"
#include "core/Units.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Reads up to five (key, "value") points of node into table; sorts them when out of order.
int ReadTable(const DataNode* node, const char* key, bool degrees, float* table, const char* what)
{
    std::pair<float, float> points[MotionBlurSettings::kTableCapacity];
    int count = 0;
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        // Tested before a point is stored, so exactly five points pass silently and a sixth ends
        // the loop before it could write past the array.
        if (count == MotionBlurSettings::kTableCapacity) {
            LogError("gfx.motionBlur.%s: more than %d points; the rest are dropped", what,
                     MotionBlurSettings::kTableCapacity);
            break;
        }
        float x = child->GetFloat(key, 0.0f);
        // Strength looks angles up by cosine, so the keys are stored that way: 0, 60 and 90
        // degrees become 1, 0.5 and about 0, descending until the reversal below.
        if (degrees)
            x = std::cos(x * kDegreesToRadians);
        points[count++] = {x, child->GetFloat("value", 0.0f)};
    }
    // The angle table is written from the straight view outwards: reversed, it ascends.
    if (degrees)
        std::reverse(points, points + count);
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(points, points + count, byKey)) {
        LogError("gfx.motionBlur.%s: points out of order; sorted", what);
        std::stable_sort(points, points + count, byKey);
    }
    for (int i = 0; i < count; ++i) {
        table[2 * i] = points[i].first;
        table[2 * i + 1] = points[i].second;
    }
    return count;
}

}  // namespace

float MotionBlurSettings::Strength(float speedKmh, float cosAngle) const
{
    float strength = speedCount > 0 ? InterpolateTableClamped(speedCount, speed, speedKmh) : 0.0f;
    // The sign of the cosine is dropped, so driving towards the view counts like driving away.
    // With the default tables, 300 km/h gives 1.0 and a cosine of -0.7 gives 0.3, so the result is
    // 0.3.
    if (strength > 0.0f && angleCount > 0)
        strength *= InterpolateTableClamped(angleCount, angle, std::fabs(cosAngle));
    return strength;
}

MotionBlurSettings LoadMotionBlurSettings(const DataNode* root)
{
    MotionBlurSettings s;
    const DataNode* blur = root ? root->Find("gfx.motionBlur") : nullptr;
    const DataNode* booster = blur ? blur->Find("intensity.booster") : nullptr;
    if (booster) {
        s.rocketFactor = booster->GetFloat("rocketFactor", s.rocketFactor);
        s.torqueFactor = booster->GetFloat("torqueFactor", s.torqueFactor);
        s.maxValue = booster->GetFloat("maxValue", s.maxValue);
    } else {
        LogInfo("No blur data for booster.");
    }
    const DataNode* speed = blur ? blur->FindChild("speed") : nullptr;
    // A node without points counts as missing and leaves the default table and its count in place.
    if (speed && speed->FirstChild()) {
        float table[2 * MotionBlurSettings::kTableCapacity] = {};
        s.speedCount = ReadTable(speed, "kph", false, table, "speed");
        std::copy(std::begin(table), std::end(table), s.speed);
    } else {
        LogInfo("No blur speed data.");
    }
    const DataNode* angle = blur ? blur->FindChild("angle") : nullptr;
    if (angle && angle->FirstChild()) {
        float table[2 * MotionBlurSettings::kTableCapacity] = {};
        s.angleCount = ReadTable(angle, "angle", true, table, "angle");
        std::copy(std::begin(table), std::end(table), s.angle);
    } else {
        LogInfo("No blur angle data.");
    }
    if (const DataNode* intensity = blur ? blur->FindChild("intensity") : nullptr) {
        s.hasNormal = true;
        s.normal = intensity->GetFloat("normal", 0.6f);
    }
    return s;
}

int MotionBlurSamples()
{
    // Clamped here as well, so callers can rely on the range: -1 would give 0 and 12 would give 8.
    return std::clamp(GetOption(kOptionMotionBlur), 0, 8);
}
