/*
 * Turns race distances, ranks and driver abilities into numbers the caller applies to the cars.
 * Tuning points are read once from the data tree and then looked up by distance, for catch-up
 * skill and for the booster refill rate. That rate, with the table's smallest rate, feeds a refill
 * that carries its leftover time from frame to frame. The driver's mood and fatigue change the
 * effective abilities, which the local handicaps then read, so both must be applied before those
 * are computed.
 */
#include "game/RaceAssists.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kAssistHalfPi = 1.5707963705062866f;

void ReadPoints(const DataNode* list, const char* distanceKey, const char* valueKey, int limit,
                std::vector<AssistTables::Point>& out)
{
    // Cleared before the null check, so a missing list leaves an empty table.
    out.clear();
    if (!list)
        return;
    for (const DataNode* child = list->FirstChild(); child; child = child->Next()) {
        if (int(out.size()) >= limit) {
            LogWarning("AssistTables: entries past %d ignored; table=%s", limit, list->Name());
            break;
        }
        out.push_back({child->GetFloat(distanceKey, 0.0f), child->GetFloat(valueKey, 0.0f)});
    }
}

}  // namespace

AssistTables AssistTables::Read(const DataNode* root)
{
    AssistTables tables;
    if (!root)
        return tables;
    if (const DataNode* bonus = root->Find("carphysics.cheatBonus")) {
        tables.frontalAreaByRank = bonus->GetFloat("frontalAreaByRank", 0.1f);
        tables.frontalAreaByRankIgnore = bonus->GetFloat("frontalAreaByRankIgnore", 200.0f);
        ReadPoints(bonus->Find("boosterRefill"), "dist", "value", kMaxBoosterRefill, tables.boosterRefill);
    }
    ReadPoints(root->Find("ai.setup.catchUpCurve"), "distance", "skill", kMaxCatchUpPoints, tables.catchUpCurve);
    return tables;
}

float AssistTables::CatchUp(float diff) const
{
    if (catchUpCurve.empty())
        return 1.0f;
    if (diff <= catchUpCurve.front().distance)
        return catchUpCurve.front().value;
    for (std::size_t i = 1; i < catchUpCurve.size(); ++i) {
        const Point& a = catchUpCurve[i - 1];
        const Point& b = catchUpCurve[i];
        // Every earlier point lay below diff, so this is the first segment reaching it; the points
        // must be in ascending distance. Between (0, 1.0) and (100, 1.5), a diff of 50 gives 1.25.
        if (diff <= b.distance) {
            const float span = b.distance - a.distance;
            return span > 0.0f ? a.value + (b.value - a.value) * (diff - a.distance) / span : b.value;
        }
    }
    return catchUpCurve.back().value;
}

int AssistTables::RefillRate(float leaderGap) const
{
    int rate = 0;
    // Walking backwards and overwriting leaves the lowest-index match. With entries (50, 0.25) and
    // (200, 0.5), a gap of 120 gives 500, while a gap of 30 first gets 500 and then 250.
    for (int i = int(boosterRefill.size()) - 1; i >= 0; --i)
        if (boosterRefill[std::size_t(i)].distance >= leaderGap)
            rate = int(1000.0f * boosterRefill[std::size_t(i)].value);
    return rate;
}

int AssistTables::MinRefillRate() const
{
    int least = 1000000;
    for (const Point& p : boosterRefill)
        least = std::min(least, int(1000.0f * p.value));
    return std::max(least, 1);
}

void ComputeSlipStream(const Vector3* positions, const Vector3* velocities, int count, float* slip)
{
    for (int i = 0; i < count; ++i)
        slip[i] = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector3& vi = velocities[i];
        if (vi.LengthSquared() <= 1e-8f)
            continue;
        for (int j = 0; j < count; ++j) {
            if (i == j)
                continue;
            const Vector3 r = positions[j] - positions[i];
            // Car i makes the stream and car j receives it: j must lie behind i's direction of
            // travel and move roughly the same way. The length test also keeps the division below
            // from dividing by zero.
            if (!(Vector3::Dot(vi, r) < 0.0f) || !(Vector3::Dot(vi, velocities[j]) > 10.0f) ||
                r.LengthSquared() <= 1e-8f)
                continue;
            // The stream reaches back half of i's speed value. At speed 80 and distance 20, s is
            // 0.64 - 0.16 = 0.48; directly behind gets all of it, 45 degrees off gets half, 0.24.
            // Streams of several cars add up to at most 1.
            const float s = std::clamp(vi.LengthSquared() / 10000.0f - r.LengthSquared() / 2500.0f, 0.0f, 1.0f);
            // Rounding can push the quotient just past 1, where acos would return NaN.
            const float cosine = std::clamp(Vector3::Dot(vi * -1.0f, r) / (vi.Length() * r.Length()), -1.0f, 1.0f);
            const float theta = std::acos(cosine);
            slip[j] = std::clamp(slip[j] + s * (1.0f - std::fabs(theta) / kAssistHalfPi), 0.0f, 1.0f);
        }
    }
}

bool BoosterRefill::Run(int frameMs, int rate, int minRate, int& amount, int capacity, std::int32_t clockMs)
{
    if (rate == 0) {
        accumulatorMs = 0;
        return false;
    }
    accumulatorMs += frameMs;
    // The slowest rate sets the step length. With minRate 250 a period is 4 ms, and rate 500 adds
    // 2 ms in each; a 16 ms frame runs three periods and carries 4 ms over, as the loop needs more
    // than a full period.
    const int period = std::max(1000 / std::max(minRate, 1), 1);
    while (accumulatorMs > period) {
        const int grown = period * rate / 1000;
        amount = std::min(amount + grown, capacity);
        accumulatorMs = std::max(accumulatorMs - period, 0);
        indicatedMs += grown;
    }
    if (indicatedMs > 1000 && clockMs - lastIndication > 200) {
        // Subtracting rather than zeroing keeps the surplus for the next indication.
        indicatedMs -= 1000;
        lastIndication = clockMs;
        return true;
    }
    return false;
}

void DriverAbilities::RollDriverMood(MersenneTwister& random)
{
    const int r = random.RandomInt(1, 10);
    // Of the ten draws, 1 is bad, 2 to 7 normal, 8 and 9 good, 10 best. A condition of 50 then
    // shifts the abilities by -10, 0, 10 or 15.
    mood = r == 1 ? 0 : r < 8 ? 1 : r < 10 ? 2 : 3;
    const std::int32_t condition = base[kCondition];
    std::int32_t delta = 0;
    if (mood == 0)
        delta = -(condition / 5);
    else if (mood == 2)
        delta = condition / 5;
    else if (mood == 3)
        delta = condition / 5 + 5;
    // Condition itself stays put. The shift is written into base, so another roll adds to the
    // previous one.
    for (int k : {kStrength, kConcentration, kStamina, kSpirit, kIntelligence, kAttraction})
        base[k] += delta;
    std::copy(std::begin(base), std::end(base), std::begin(effective));
}

void DriverAbilities::ApplyFatigue(std::int32_t amount)
{
    effective[kStrength] -= amount;
    float k = 0.0f;
    if (effective[kStrength] == 0)
        k = 0.3f;
    else if (effective[kStrength] > 10)
        return;
    else
        k = 0.6f;
    // Scaled from base, so repeated calls do not compound: a base of 50 at 0.6 gives 30. Strength,
    // in contrast, keeps falling with each call.
    for (int a : {kConcentration, kStamina, kCondition, kSpirit, kIntelligence, kAttraction})
        effective[a] = std::int32_t(float(base[a]) * k);
}

LocalAssists ComputeLocalAssists(const AssistTables& tables, int racerCount, int localRank, float leaderGap,
                                 bool leaderFound, const DriverAbilities& driver)
{
    LocalAssists out;
    // With four racers and the default 0.1, rank 0 gets 0.3 and rank 3 gets 0.
    float rankAdjust = float(racerCount - localRank - 1) * tables.frontalAreaByRank;
    out.rankAdjust = rankAdjust;
    // Only the rank share is dropped here; the spirit share still applies, and out.rankAdjust
    // keeps the value from before the drop.
    if (leaderGap > tables.frontalAreaByRankIgnore) {
        rankAdjust = 0.0f;
        out.rankIgnored = true;
    }
    const float tyreWear = 1.0f - float(driver.effective[DriverAbilities::kConcentration]) / 100.0f;
    if (leaderFound && leaderGap > 30.0f)
        out.spiritAdjust = -float(driver.effective[DriverAbilities::kSpirit]) / 50.0f;
    rankAdjust += out.spiritAdjust;
    out.frontalArea = std::clamp(rankAdjust, -10.0f, 10.0f);
    out.tyreWear = std::clamp(tyreWear, 0.0f, 100.0f);
    return out;
}
