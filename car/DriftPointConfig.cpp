/*
 * Scores a car's slides step by step. The constructor settles the thresholds and point rates once;
 * Update then judges each step from the simulator's motion and carries the result in driftTime,
 * currentPoints and totalPoints. Points gather in currentPoints while a slide lasts and move to
 * totalPoints on the first step that no longer qualifies.
 */
#include "car/DriftPointConfig.h"

#include "car/CarSimulator.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDriftPercent = 0.01f;
constexpr float kDefaultMinAngle = 0.2f;       // degrees
constexpr float kDefaultMinSideVelRate = 0.3f; // percent
constexpr float kDefaultMinVelRate = 0.3f;     // percent

}  // namespace

DriftPointConfig::DriftPointConfig()
{
    minAngle = kDefaultMinAngle;
    minSideVelRate = kDefaultMinSideVelRate;
    minVelRate = kDefaultMinVelRate;
    const DataNode* root = GetDataRoot();
    if (const DataNode* node = root ? root->Find("carphysics.driftPoint") : nullptr) {
        minTime = node->GetInt("minTime", minTime);
        minAngle = node->GetFloat("minAngle", minAngle);
        minSideVelRate = node->GetFloat("minSideVelRate", minSideVelRate);
        minVelRate = node->GetFloat("minVelRate", minVelRate);
        pointPerSec = node->GetFloat("pointPerSec", pointPerSec);
        pointByAngle = node->GetFloat("pointByAngle", pointByAngle);
        pointByVel = node->GetFloat("pointByVel", pointByVel);
    }
    // Converted after the lookup, so defaults and data values go through the same units: 0.3
    // percent becomes 0.003, which at a top speed of 80 m/s asks for 0.24 m/s.
    minAngle *= kDegreesToRadians;
    minSideVelRate *= kDriftPercent;
    minVelRate *= kDriftPercent;
}

void DriftPointConfig::Update(const CarSimulator* simulator, int stepMs)
{
    if (!simulator || !simulator->GetParams())
        return;
    const Vector3 v = simulator->GetCgVelocityLocal();
    const float beta = simulator->GetBodySlipAngle();
    const float speed = simulator->GetLinearVelocity().Length();
    const float topSpeed = simulator->GetParams()->estTopSpeed;
    const float least = topSpeed * minVelRate;
    drifting = enabled && std::fabs(beta) > minAngle && std::fabs(v.x) > minSideVelRate * topSpeed && v.y > 0.0f &&
               v.LengthSquared() > least * least;
    if (drifting) {
        driftTime += stepMs;
    } else {
        // Runs on every step outside a drift; clearing currentPoints right after keeps a finished
        // drift from being added again.
        if (currentPoints > 0.0f)
            totalPoints += currentPoints;
        currentPoints = 0.0f;
        driftTime = 0;
    }
    // Strictly greater: with minTime 500 and 5 ms steps, the 101st step is the first to score. At
    // 30 m/s and 20 degrees, the default rates then add 1000 * 5 / 1000 * 1.3 * 1.2 = 7.8 points.
    if (driftTime > minTime) {
        currentPoints = std::max(currentPoints, 0.0f) + pointPerSec * float(stepMs) / 1000.0f *
                                                            (1.0f + std::fabs(speed) * pointByVel) *
                                                            (1.0f + std::fabs(beta * kRadiansToDegrees) * pointByAngle);
    }
}
