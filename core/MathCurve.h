#pragma once
// Curves given as tables of (x, y) pairs, and angle interpolation along the shorter arc.
//
// A curve table is count pairs of floats stored x0, y0, x1, y1, ..., sorted by ascending x; the
// car simulation, the AI driver, the race scene and the screens read torque curves, gear ratios
// and the like through these helpers. Tables loaded from data should pass CheckCurveTable once.
//
//   float torque = InterpolateTableClamped(count, torqueCurve, rpm);

// y at x by linear interpolation; below before the first key, above after the last. Where the
// first two keys are equal and x lies on them, the later y is given (and a warning logged).
float InterpolateTable(int count, const float* table, float x, float below, float above);
// InterpolateTable with below = the first y and above = the last y.
float InterpolateTableClamped(int count, const float* table, float x);
// The y of the key nearest to x (a tie goes to the later key).
float LookupTableNearest(int count, const float* table, float x);
// True when the table has at least one pair and strictly increasing keys; otherwise logs
// "Curve table '%s': keys not strictly increasing; index=%d" (or the empty table) and gives false.
bool CheckCurveTable(int count, const float* table, const char* name);

// The angle t of the way from from to to (radians) along the shorter arc: t = 0 gives from, t = 1
// gives to or to +/- 2 pi; the result is not wrapped again.
float LerpAngle(float from, float to, float t);
