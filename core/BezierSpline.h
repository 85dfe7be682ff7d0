#pragma once
// BezierSpline: one cubic Bezier segment over four control points, used by value.
//
//   BezierSpline<Vector3, float> joint;
//   joint.control[0] = start; ... joint.control[3] = end;
//   Vector3 middle = joint.Evaluate(0.5f);
//
// Evaluate(0) is the first control point, Evaluate(1) the last; the inner two pull the curve
// toward themselves without being passed through.

template <class Point, class Scalar>
class BezierSpline {
public:
    virtual ~BezierSpline() = default;

    // The cubic Bernstein weight of control point i at t; 0 for an i outside 0..3.
    static Scalar Basis(int i, Scalar t)
    {
        const Scalar u = Scalar(1) - t;
        switch (i) {
        case 0: return u * u * u;
        case 1: return Scalar(3) * t * u * u;
        case 2: return Scalar(3) * t * t * u;
        case 3: return t * t * t;
        default: return Scalar(0);
        }
    }

    Point Evaluate(Scalar t) const
    {
        return control[0] * Basis(0, t) + control[1] * Basis(1, t) + control[2] * Basis(2, t) + control[3] * Basis(3, t);
    }

    Point control[4]{};
};
