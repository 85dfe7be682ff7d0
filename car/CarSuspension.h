#pragma once
// The suspension of one wheel: spring, damper and bump stop, and the anti-roll bar between the
// two wheels of an axle.

#include "car/CarPhysicsParams.h"

#include <algorithm>

constexpr float kBumpStopStiffness = 4.0f;   // bump stop spring, in springs of the suspension
constexpr float kBumpStopDamping = 0.05f;    // s: the bump stop's damping per unit of its stiffness
constexpr float kMaxSuspensionAccel = 20.0f; // m/s^2 one wheel's spring may give the body

// N the suspension pushes with at compression m and compression velocity m/s (positive while
// compressing), tuned by suspensionFactor, with rollTransfer N added; springsOff drops spring,
// damper and roll transfer. Never pulling, and capped so that it accelerates bodyMass kg by at
// most kMaxSuspensionAccel.
inline float SuspensionForce(const SuspensionParams& axle, float compression, float compressionVelocity, float rollTransfer,
                             float suspensionFactor, bool springsOff, float bodyMass)
{
    const float damper = (compressionVelocity <= 0.0f ? axle.dampRebound : axle.dampBound) * suspensionFactor;
    float force = springsOff ? 0.0f
                             : damper * compressionVelocity + compression * axle.springCoeff * suspensionFactor + rollTransfer;
    if (compression > axle.maxDisp) {
        const float stop = kBumpStopStiffness * axle.springCoeff;
        force += stop * kBumpStopDamping * compressionVelocity + stop * (compression - axle.maxDisp);
    }
    force = std::max(force, 0.0f);
    if (force > kMaxSuspensionAccel * bodyMass)
        force = kMaxSuspensionAccel * bodyMass;
    return force;
}

// N the anti-roll bar moves from the right wheel onto the left one of an axle.
inline float AntiRollTransfer(float k, float d, float compressionLeft, float compressionRight, float velocityLeft,
                              float velocityRight, float rollCenterBack)
{
    return ((compressionLeft - compressionRight) * k + (velocityLeft - velocityRight) * d) * (1.0f - rollCenterBack * 0.1f);
}
