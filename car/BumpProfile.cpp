/*
 * Fits a clamped cubic spline through a list of points and evaluates it. Build checks the points
 * and solves for one cubic per interval, Evaluate picks the interval holding x and computes its
 * cubic, and Shared keeps one profile built from the constant table here. Until a Build succeeds,
 * Evaluate returns 0.
 */
#include "car/BumpProfile.h"

namespace {

constexpr int kProfilePoints = 17;
constexpr float kProfileX[kProfilePoints] = {0.0f, 1.0f, 1.7f, 2.5f, 3.1f, 4.1f, 4.5f, 5.0f, 5.3f,
                                             6.2f, 6.7f, 7.2f, 7.8f, 8.0f, 8.5f, 9.2f, 10.0f};
constexpr float kProfileY[kProfilePoints] = {0.0f, 0.5f, 0.1f, 0.2f, 0.2f, 0.1f, 0.5f, 0.9f, 0.4f,
                                             0.5f, 0.0f, 0.3f, 0.5f, 0.1f, 0.2f, 0.8f, 0.0f};

}  // namespace

bool BumpProfile::Build(const float* xs, const float* ys, int n)
{
    // Cleared first, so a rejected rebuild evaluates to 0 instead of keeping its old curve.
    count = 0;
    if (n < 2 || n > kMaxPoints)
        return false;
    for (int i = 1; i < n; ++i) {
        // The negated test also rejects NaN; every h below is then positive, as the divisions
        // need.
        if (!(xs[i] > xs[i - 1]))
            return false;
    }
    // The clamped spline: solve for the second derivatives M of a tridiagonal system whose end
    // rows fix the end slopes to the first and last straight segments.
    double h[kMaxPoints], slope[kMaxPoints];
    for (int i = 0; i < n - 1; ++i) {
        h[i] = double(xs[i + 1]) - double(xs[i]);
        slope[i] = (double(ys[i + 1]) - double(ys[i])) / h[i];
    }
    const double startSlope = slope[0];
    const double endSlope = slope[n - 2];
    double diag[kMaxPoints], upper[kMaxPoints], rhs[kMaxPoints], m[kMaxPoints];
    diag[0] = 2.0 * h[0];
    upper[0] = h[0];
    // This comes out 0, as does the last row; with n = 2 every m is 0 and the curve is a straight
    // line.
    rhs[0] = 6.0 * (slope[0] - startSlope);
    for (int i = 1; i < n - 1; ++i) {
        diag[i] = 2.0 * (h[i - 1] + h[i]);
        upper[i] = h[i];
        rhs[i] = 6.0 * (slope[i] - slope[i - 1]);
    }
    diag[n - 1] = 2.0 * h[n - 2];
    rhs[n - 1] = 6.0 * (endSlope - slope[n - 2]);
    // Thomas algorithm; the lower diagonal equals the upper one shifted (h[i - 1]).
    for (int i = 1; i < n; ++i) {
        // No pivoting is needed: each diagonal entry exceeds the sum of its neighbours.
        const double w = h[i - 1] / diag[i - 1];
        diag[i] -= w * upper[i - 1];
        rhs[i] -= w * rhs[i - 1];
    }
    m[n - 1] = rhs[n - 1] / diag[n - 1];
    for (int i = n - 2; i >= 0; --i)
        m[i] = (rhs[i] - upper[i] * m[i + 1]) / diag[i];
    for (int i = 0; i < n - 1; ++i) {
        Cubic& cubic = cubics[i];
        cubic.x0 = xs[i];
        cubic.a = ys[i];
        cubic.b = float(slope[i] - h[i] * (2.0 * m[i] + m[i + 1]) / 6.0);
        cubic.c = float(m[i] / 2.0);
        cubic.d = float((m[i + 1] - m[i]) / (6.0 * h[i]));
    }
    count = n;
    return true;
}

float BumpProfile::Evaluate(float x) const
{
    if (count < 2)
        return 0.0f;
    int interval = 0;
    // With the shared points, x = 2.0 passes the starts 1.0 and 1.7 and stops before 2.5: interval
    // 2, t about 0.3. Outside the points the end cubic is extrapolated, not clamped.
    while (interval + 1 < count - 1 && cubics[interval + 1].x0 < x)
        ++interval;
    const Cubic& cubic = cubics[interval];
    const float t = x - cubic.x0;
    return cubic.a + t * (cubic.b + t * (cubic.c + t * cubic.d));
}

const BumpProfile& BumpProfile::Shared()
{
    static const BumpProfile profile = [] {
        BumpProfile built;
        built.Build(kProfileX, kProfileY, kProfilePoints);
        return built;
    }();
    return profile;
}
