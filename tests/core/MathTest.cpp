#include "core/MathUtil.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Random.h"
#include "core/Vector.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr float kTolerance = 1e-5f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// True when a and b are the same rotation (q or -q) within the tolerance.
bool SameRotation(const Quaternion& a, const Quaternion& b, float tolerance)
{
    float sign = Quaternion::Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return AbsFloat(a.w - sign * b.w) <= tolerance && AbsFloat(a.x - sign * b.x) <= tolerance &&
           AbsFloat(a.y - sign * b.y) <= tolerance && AbsFloat(a.z - sign * b.z) <= tolerance;
}

Quaternion RandomUnitQuaternion(MersenneTwister& generator)
{
    float v[4];
    RandomUnitVector(generator, 4, v);
    return Quaternion(v[0], v[1], v[2], v[3]).Normalized();
}

TEST(VectorTest, BasicOperations)
{
    Vector3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, Vector3(5, -3, 9));
    EXPECT_EQ(a - b, Vector3(-3, 7, -3));
    EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 4 - 10 + 18);
    EXPECT_EQ(Vector3::Cross(Vector3(1, 0, 0), Vector3(0, 1, 0)), Vector3(0, 0, 1));
    EXPECT_EQ(Vector3::Min(a, b), Vector3(1, -5, 3));
    EXPECT_EQ(Vector3::Max(a, b), Vector3(4, 2, 6));
    EXPECT_EQ(Vector3::Clamp(b, 0, 5), Vector3(4, 0, 5));
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).Length(), 5);
    EXPECT_FLOAT_EQ(Vector3::DistanceSquared(a, b), 9 + 49 + 9);
    EXPECT_FLOAT_EQ(Vector2(3, 4).Normalized().Length(), 1);
    EXPECT_TRUE(Vector3(2e-4f, 0, 0).IsNonZero());
    EXPECT_FALSE(Vector3(0.5e-4f, 0.5e-4f, 0).IsNonZero());

    Vector4 v;
    v.Set(1, 2, 3, 4);
    EXPECT_EQ(v + v, Vector4(2, 4, 6, 8));
    v.Zero();
    EXPECT_EQ(v, Vector4());
}

TEST(VectorTest, PerpendicularAndAngles)
{
    EXPECT_EQ(Vector3(0, 0, 1).Perpendicular(), Vector3(0, -1, 0));
    EXPECT_EQ(Vector3(1, 0, 0).Perpendicular(), Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(Vector3::AngleBetween(Vector3(1, 0, 0), Vector3(0, 3, 0)), kHalfPi);
    EXPECT_FLOAT_EQ(Vector3::AngleBetween(Vector3(1, 0, 0), Vector3(-2, 0, 0)), kPi);
    EXPECT_NEAR(Vector3::AngleBetween(Vector3(1, 1, 0), Vector3(2, 2, 0)), 0.0f, 1e-3);  // float rounding of the dot
    EXPECT_EQ(Vector3::AngleBetween(Vector3(1, 0, 0), Vector3(1, 0, 0)), 0.0f);

    Vector3 direction = Vector3(1, -2, 0.5f).Normalized();
    float azimuth, inclination;
    direction.ToSpherical(&azimuth, &inclination);
    ExpectNear(Vector3::FromSpherical(azimuth, inclination), direction);
}

TEST(ColorTest, HsvKnownValuesAndRoundTrips)
{
    float h, s, v;
    Color(1, 0, 0, 1).GetHsv(&h, &s, &v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(v, 1.0f);

    Color c(0, 0, 0, 0.5f);
    c.SetHsv(0, 1, 1);
    EXPECT_EQ(c, Color(1, 0, 0, 0.5f));
    c.SetHsv(1.0f / 3.0f, 1, 1);
    EXPECT_NEAR(c.r, 0, 1e-6);
    EXPECT_NEAR(c.g, 1, 1e-6);
    EXPECT_NEAR(c.b, 0, 1e-6);
    c.SetHsv(0.5f, 0, 0.25f);
    EXPECT_EQ(c, Color(0.25f, 0.25f, 0.25f, 0.5f));
    c.SetHsv(1.0f, 1, 1);  // a full turn is red again, never an unset colour
    EXPECT_EQ(c, Color(1, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(Color(1, 1, 1, 0).Luminance(), 1.0f);

    // Hues within 0.001 of zero are read as exactly red.
    Color(1, 0.003f, 0, 1).GetHsv(&h, &s, &v);
    EXPECT_EQ(h, 0.0f);

    MersenneTwister generator;
    generator.Seed(7);
    int checked = 0;
    for (int i = 0; i < 10000; ++i) {
        Color original(generator.NextFloat(), generator.NextFloat(), generator.NextFloat(), 1);
        original.GetHsv(&h, &s, &v);
        ASSERT_GE(h, 0.0f);
        ASSERT_LE(h, 1.0f);
        if (h == 0.0f && s > 0.0f)
            continue;  // snapped to red above
        ++checked;
        Color back(0, 0, 0, 1);
        back.SetHsv(h, s, v);
        ASSERT_NEAR(back.r, original.r, 1e-4) << i;
        ASSERT_NEAR(back.g, original.g, 1e-4) << i;
        ASSERT_NEAR(back.b, original.b, 1e-4) << i;
    }
    EXPECT_GT(checked, 9900);
}

TEST(MatrixTest, TranslationAndRotationMapAsDocumented)
{
    Matrix4 t = Matrix4::Translation(Vector3(1, 2, 3));
    EXPECT_EQ(t.m[12], 1);
    EXPECT_EQ(t.m[13], 2);
    EXPECT_EQ(t.m[14], 3);
    EXPECT_EQ(t.TransformPoint(Vector3()), Vector3(1, 2, 3));
    EXPECT_EQ(t.TransformVector(Vector3(1, 0, 0)), Vector3(1, 0, 0));

    Matrix4 r = Matrix4::FromAxisAngle(Vector3(0, 0, 1), kHalfPi);
    ExpectNear(r.TransformPoint(Vector3(1, 0, 0)), Vector3(0, 1, 0));
    ExpectNear(Matrix3::RotationZ(kHalfPi) * Vector3(1, 0, 0), Vector3(0, 1, 0));

    // T * R rotates first, then translates.
    Matrix4 tr = Matrix4::MultiplyAffine(t, r);
    ExpectNear(tr.TransformPoint(Vector3(1, 0, 0)), Vector3(1, 3, 3));
    ExpectNear((t * r).TransformPoint(Vector3(1, 0, 0)), Vector3(1, 3, 3));
    Matrix4 assigned = t;
    assigned.MultiplyAffineAssign(r);
    EXPECT_TRUE(assigned.EqualsAffine(tr));
    EXPECT_EQ(tr.GetColumn(3), Vector3(1, 2, 3));
}

TEST(MatrixTest, ProjectionsHaveTheirElements)
{
    Matrix4 p = Matrix4::Perspective(kHalfPi, 1.0f, 1.0f, 100.0f);
    EXPECT_NEAR(p.m[0], 1.0f, 1e-6);
    EXPECT_NEAR(p.m[5], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(p.m[10], -101.0f / 99.0f);
    EXPECT_EQ(p.m[11], -1.0f);
    EXPECT_FLOAT_EQ(p.m[14], -200.0f / 99.0f);
    EXPECT_EQ(p.m[15], 0.0f);
    // The near and far planes land on clip z -1 and +1.
    EXPECT_NEAR(p.TransformPointProjective(Vector3(0, 0, -1)).z, -1.0f, 1e-5);
    EXPECT_NEAR(p.TransformPointProjective(Vector3(0, 0, -100)).z, 1.0f, 1e-5);

    Matrix4 o = Matrix4::Ortho(0, 800, 600, 0, -1, 1);
    ExpectNear(o.TransformPoint(Vector3(0, 600, 0)), Vector3(-1, -1, 0));
    ExpectNear(o.TransformPoint(Vector3(800, 0, 0)), Vector3(1, 1, 0));
    EXPECT_EQ(o.m[15], 1.0f);
}

TEST(MatrixTest, ViewMatrixMovesTheEyeToTheOriginLookingDownMinusZ)
{
    Vector3 eye(5, 0, 2);
    Matrix4 view = Matrix4::LookAt(eye, Vector3(-1, 0, 0), Vector3(0, 0, 1));
    ExpectNear(view.TransformPoint(eye), Vector3());
    ExpectNear(view.TransformPoint(Vector3(0, 0, 2)), Vector3(0, 0, -5));   // ahead: -z
    ExpectNear(view.TransformPoint(Vector3(5, 0, 3)), Vector3(0, 1, 0));    // above: +y
    ExpectNear(view.TransformPoint(Vector3(5, 1, 2)), Vector3(1, 0, 0));    // world +y is to the right
}

TEST(MatrixTest, InversesUndoTheMatrix)
{
    Matrix4 m = Matrix4::MultiplyAffine(Matrix4::Translation(Vector3(3, -1, 2)),
                                        Matrix4::FromAxisAngle(Vector3(0, 0.6f, 0.8f), 0.7f));
    m = Matrix4::MultiplyAffine(m, Matrix4::Scaling(Vector3(2, 3, 0.5f)));
    Vector3 p(0.3f, -4, 7);
    ExpectNear(m.InverseAffine().TransformPoint(m.TransformPoint(p)), p, 1e-4f);
    ExpectNear(m.Inverse().TransformPoint(m.TransformPoint(p)), p, 1e-4f);

    Matrix4 projection = Matrix4::Perspective(1.0f, 1.5f, 0.5f, 300.0f);
    Matrix4 identity = projection * projection.Inverse();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(identity.m[i], Matrix4().m[i], 1e-5) << i;

    Matrix3 r = Matrix3::FromAxisAngle(Vector3(1, 0, 0), 0.4f) * Matrix3::Scale2D(Vector2(2, 4));
    Matrix3 product = r * r.Inverse();
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product.m[i], Matrix3().m[i], 1e-6) << i;
    Matrix3 transposed = r.MultiplyTransposed(r);
    Matrix3 expected = r * r.Transposed();
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(transposed.m[i], expected.m[i]);
}

TEST(MatrixTest, PlanarShadowProjectsOntoThePlane)
{
    Vector4 plane(0, 0, 1, -2);  // z = 2
    for (Vector3 light : {Vector3(0.3f, 0.2f, -1), Vector3(-0.3f, 0.2f, 1)}) {
        Matrix4 shadow = Matrix4::PlanarShadow(plane, light);
        Vector3 shadowed = shadow.TransformPointProjective(Vector3(1, 1, 5));
        EXPECT_NEAR(shadowed.z, 2.0f, 1e-5);
        // Along the light: the offset is parallel to the direction.
        Vector3 offset = shadowed - Vector3(1, 1, 5);
        ExpectNear(Vector3::Cross(offset, light), Vector3());
    }
}

TEST(MatrixTest, DecomposeSplitsScaleRotationTranslation)
{
    Quaternion turn = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.9f);
    Matrix4 m = Matrix4::MultiplyAffine(Matrix4::Translation(Vector3(4, 5, 6)), Matrix4::FromQuaternion(turn));
    m = Matrix4::MultiplyAffine(m, Matrix4::Scaling(Vector3(2, 3, 4)));
    Vector3 scale, translation;
    Quaternion rotation;
    ASSERT_TRUE(m.Decompose(&scale, &rotation, &translation));
    ExpectNear(scale, Vector3(2, 3, 4));
    ExpectNear(translation, Vector3(4, 5, 6));
    EXPECT_TRUE(SameRotation(rotation, turn, kTolerance));

    // A mirror: every scale turns negative and the rest is a half turn about x.
    ASSERT_TRUE(Matrix4::Scaling(Vector3(-1, 1, 1)).Decompose(&scale, &rotation, &translation));
    EXPECT_EQ(scale, Vector3(-1, -1, -1));
    EXPECT_TRUE(SameRotation(rotation, Quaternion(0, 1, 0, 0), kTolerance));

    Matrix4 zero(std::array<float, 16>{}.data());
    scale = Vector3(9, 9, 9);
    EXPECT_FALSE(zero.Decompose(&scale, &rotation, &translation));
    EXPECT_EQ(scale, Vector3(9, 9, 9));
}

TEST(QuaternionTest, MatrixRoundTripKeepsTheRotation)
{
    MersenneTwister generator;
    generator.Seed(12345);
    for (int i = 0; i < 10000; ++i) {
        Quaternion q = RandomUnitQuaternion(generator);
        ASSERT_TRUE(SameRotation(Quaternion::FromMatrix4(Matrix4::FromQuaternion(q)), q, 1e-5f)) << i;
        ASSERT_TRUE(SameRotation(Quaternion::FromMatrix3(Matrix3::FromQuaternion(q)), q, 1e-5f)) << i;
        Vector3 v(0.3f, -0.7f, 0.2f);
        ASSERT_NEAR((q.RotateVector(v) - Matrix4::FromQuaternion(q).TransformVector(v)).Length(), 0.0f, 1e-5f) << i;
    }
    // A half turn about x has trace -1 and comes out of the x branch.
    Quaternion halfTurn = Quaternion::FromMatrix4(Matrix4::FromAxisAngle(Vector3(1, 0, 0), kPi));
    EXPECT_TRUE(SameRotation(halfTurn, Quaternion(0, 1, 0, 0), kTolerance));
    EXPECT_NEAR(halfTurn.x, 1.0f, kTolerance);
}

TEST(QuaternionTest, AxisAngleMatchesTheMatrices)
{
    Vector3 axis = Vector3(1, 2, 2).Normalized();
    Quaternion q = Quaternion::FromAxisAngle(axis, 1.2f);
    Matrix4 fromQuaternion = Matrix4::FromQuaternion(q);
    Matrix4 fromAxis = Matrix4::FromAxisAngle(axis, 1.2f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(fromQuaternion.m[i], fromAxis.m[i], 1e-6) << i;
    EXPECT_EQ(Quaternion::FromAxisAngle(axis, 0.0f), Quaternion::Identity());
    EXPECT_EQ(Quaternion::FromRotationVector(Vector3(0, 0, 5e-5f)), Quaternion::Identity());
    EXPECT_TRUE(SameRotation(Quaternion::FromRotationVector(axis * 1.2f), q, kTolerance));

    // q1 * q2 applies q2 first.
    Quaternion aboutZ = Quaternion::FromAxisAngle(Vector3(0, 0, 1), kHalfPi);
    Quaternion aboutX = Quaternion::FromAxisAngle(Vector3(1, 0, 0), kHalfPi);
    ExpectNear((aboutX * aboutZ).RotateVector(Vector3(1, 0, 0)), Vector3(0, 0, 1));
    ExpectNear((aboutX * aboutZ).RotatePoint(Vector3(1, 0, 0)), Vector3(0, 0, 1));
    Quaternion product = q * q.Inverse();
    EXPECT_TRUE(SameRotation(product, Quaternion::Identity(), kTolerance));
    EXPECT_FALSE(Quaternion(0, 0, 0, 5e-5f).IsNonZero());
}

TEST(QuaternionTest, FromTwoVectorsAndSlerp)
{
    Vector3 a = Vector3(1, 1, 0).Normalized();
    EXPECT_TRUE(SameRotation(Quaternion::FromTwoVectors(a, a), Quaternion::Identity(), kTolerance));
    Quaternion opposite = Quaternion::FromTwoVectors(a, -a);
    EXPECT_EQ(opposite.w, 0.0f);
    EXPECT_NEAR(Vector3::Dot(Vector3(opposite.x, opposite.y, opposite.z), a), 0.0f, kTolerance);
    ExpectNear(opposite.RotateVector(a), -a);
    Vector3 b = Vector3(0, 0.6f, 0.8f);
    ExpectNear(Quaternion::FromTwoVectors(a, b).RotateVector(a), b);

    Quaternion p = Quaternion::FromAxisAngle(Vector3(0, 0, 1), 0.2f);
    Quaternion q = Quaternion::FromAxisAngle(Vector3(0, 0, 1), 1.4f);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(p, q, 0), p, kTolerance));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(p, q, 1), q, kTolerance));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(p, q, 0.5f), Quaternion::FromAxisAngle(Vector3(0, 0, 1), 0.8f), kTolerance));
    EXPECT_EQ(Quaternion::Slerp(p, p, 0.3f), p);
    // Towards -q (the same rotation as q) the shorter arc ends at q itself.
    Quaternion end = Quaternion::Slerp(p, -q, 1);
    EXPECT_NEAR(end.w, q.w, kTolerance);
    EXPECT_NEAR(end.z, q.z, kTolerance);
}

}  // namespace
