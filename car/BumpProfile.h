#pragma once
// BumpProfile: the road's bump shape, a smooth curve over 0..10 that the ground rays of the step
// add to the suspension travel, scaled per surface and repeated along the road.
//
// It is a cubic spline with one cubic per interval (a + t(b + t(c + t d)), t measured from the
// interval's start) through the given points, its end slopes those of the first and last straight
// segments. The shared profile is built once and never changes.
//
//   float height = BumpProfile::Shared().Evaluate(10.0f * fraction);   // 0..0.9

class BumpProfile {
public:
    static constexpr int kMaxPoints = 49;

    // Builds the spline through count points (x strictly increasing); false (the profile stays
    // unbuilt, evaluating to 0) for fewer than 2 or more than kMaxPoints points.
    bool Build(const float* xs, const float* ys, int count);
    bool IsBuilt() const { return count > 1; }
    // The curve at x: the interval whose start lies below x (the first for x at or below the
    // first point, the last beyond the end).
    float Evaluate(float x) const;

    // The profile of every road, built from its 17 points on first use.
    static const BumpProfile& Shared();

private:
    struct Cubic {
        float x0, a, b, c, d;
    };
    Cubic cubics[kMaxPoints - 1] = {};
    int count = 0;  // points; count - 1 cubics
};
