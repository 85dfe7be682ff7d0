#pragma once
// The screen motion that the camera-motion blur (WorldPass::ApplyMotionBlur) spreads its taps
// along, computed at the four corners of the screen; the blur program interpolates it across.
//
//     Vector2 corners[4];
//     ComputeMotionBlurCornerVelocities(*camera, viewVelocity, float(width), float(height), corners);
//
// A world point seen at one corner of the picture, half way between the near and far planes,
// appears after the camera moved by the view-space velocity v where the point c - v appears now;
// the corner's velocity is that move on screen, in projected units times the target's size.

#include "core/Vector.h"

class Camera;

enum MotionBlurCorner {
    kMotionBlurBottomLeft,
    kMotionBlurBottomRight,
    kMotionBlurTopRight,
    kMotionBlurTopLeft,
    kMotionBlurCornerCount,
};

// corners[i] = ((p1.x - p0.x) x width, (p1.y - p0.y) x height) for the corner i, p0 and p1 the
// projections of the corner's point c and of c - velocity (view space, divided by w).
void ComputeMotionBlurCornerVelocities(const Camera& camera, const Vector3& velocity, float width, float height,
                                       Vector2 corners[kMotionBlurCornerCount]);
