#include "core/MathCurve.h"

#include "core/Log.h"
#include "core/MathUtil.h"

float InterpolateTable(int count, const float* table, float x, float below, float above)
{
    if (count < 1 || x < table[0])
        return below;
    if (count == 1)
        return above;
    for (int i = 1; i < count; ++i) {
        float xi = table[2 * i];
        if (xi >= x) {
            float x0 = table[2 * i - 2], y0 = table[2 * i - 1], yi = table[2 * i + 1];
            float span = xi - x0;
            // Only equal first keys with x on them get here with a zero span; a step is the
            // sound reading of such a curve.
            if (span == 0.0f) {
                LogWarning("InterpolateTable: repeated key; x=%g", static_cast<double>(x));
                return yi;
            }
            return y0 + (yi - y0) * (x - x0) / span;
        }
    }
    return above;
}

float InterpolateTableClamped(int count, const float* table, float x)
{
    if (count < 1)
        return 0.0f;
    return InterpolateTable(count, table, x, table[1], table[2 * count - 1]);
}

float LookupTableNearest(int count, const float* table, float x)
{
    if (count < 1)
        return 0.0f;
    if (x < table[0])
        return table[1];
    for (int i = 1; i < count; ++i) {
        float xi = table[2 * i];
        if (xi >= x) {
            float previous = table[2 * i - 2];
            return AbsFloat(xi - x) <= AbsFloat(previous - x) ? table[2 * i + 1] : table[2 * i - 1];
        }
    }
    return table[2 * count - 1];
}

bool CheckCurveTable(int count, const float* table, const char* name)
{
    if (count < 1) {
        LogError("Curve table '%s': no keys", name);
        return false;
    }
    for (int i = 1; i < count; ++i) {
        if (!(table[2 * i] > table[2 * i - 2])) {
            LogError("Curve table '%s': keys not strictly increasing; index=%d", name, i);
            return false;
        }
    }
    return true;
}

float LerpAngle(float from, float to, float t)
{
    // The target moves by a full turn, not the start, so that t = 0 gives from itself.
    float d = to - from;
    if (d > kPi)
        to -= kTwoPi;
    else if (d < -kPi)
        to += kTwoPi;
    return from + (to - from) * t;
}
