// Cameras (view matrix, orientation angles, frustum) and the orbit controller.

#include "render/Camera.h"
#include "render/CameraOrbit.h"

#include "device/InputEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Camera* MakeCamera()
{
    return new Camera(Vector3(0, -10, 0), Vector3(0, 1, 0), Vector3(0, 0, 1),
                      Matrix4::Perspective(1.0f, 1.0f, 0.5f, 100.0f));
}

// Elevation of the camera above the target, radians.
float Elevation(const OrbitCameraController& orbit)
{
    const Vector3 u = orbit.GetOffset().Normalized();
    return std::asin(-u.z);
}

// A world with one wall across the ray at a fixed distance, or none.
class Wall : public RaycastWorld {
public:
    bool RaycastClosest(const Vector3&, const Vector3&, float maxDistance, float& hit) override
    {
        if (distance < 0.0f || distance > maxDistance)
            return false;
        hit = distance;
        return true;
    }
    float distance = -1.0f;
};

}  // namespace

TEST(CameraTest, ASetViewMatrixStaysUntilTheEyeMoves)
{
    Camera* camera = MakeCamera();
    // The look-along matrix: the target 10 units ahead lies on the negative z axis.
    ExpectNear(camera->GetViewMatrix().TransformPoint(Vector3(0, 0, 0)), Vector3(0, 0, -10));
    ExpectNear(camera->GetViewMatrix().TransformVector(Vector3(0, 0, 1)), Vector3(0, 1, 0));

    Matrix4 given = Matrix4::Translation(Vector3(1, 2, 3));
    camera->SetViewMatrix(given);
    EXPECT_FALSE(camera->IsViewDirty());
    EXPECT_EQ(camera->GetViewMatrix(), given);
    camera->SetProjection(Matrix4::Ortho(-1, 1, -1, 1, -1, 1));  // the projection is not the view
    EXPECT_EQ(camera->GetViewMatrix(), given);

    camera->SetPosition(Vector3(0, -20, 0));
    EXPECT_TRUE(camera->IsViewDirty());
    ExpectNear(camera->GetViewMatrix().TransformPoint(Vector3(0, 0, 0)), Vector3(0, 0, -20));
    EXPECT_FALSE(camera->IsViewDirty());
    EXPECT_EQ(camera->Release(), 0);
}

TEST(CameraTest, OrientationAnglesTurnTheViewAboutXThenYThenZ)
{
    Camera camera(Vector3(), 0.0f, 0.0f, 0.0f, Matrix4());
    ExpectNear(camera.GetDirection(), Vector3(0, 0, -1));
    ExpectNear(camera.GetUp(), Vector3(0, 1, 0));

    camera.SetOrientationAngles(kPi / 2, 0.0f, 0.0f);  // looking along +y, z up
    ExpectNear(camera.GetDirection(), Vector3(0, 1, 0));
    ExpectNear(camera.GetUp(), Vector3(0, 0, 1));
    camera.SetOrientationAngles(kPi / 2, 0.0f, kPi / 2);  // z turns first: only up changes
    ExpectNear(camera.GetDirection(), Vector3(0, 1, 0));
    ExpectNear(camera.GetUp(), Vector3(-1, 0, 0));
    camera.SetOrientationAngles(0.0f, kPi / 2, 0.0f);
    ExpectNear(camera.GetDirection(), Vector3(-1, 0, 0));
}

TEST(CameraTest, OnlyTheSettersNormalise)
{
    Camera camera(Vector3(), Vector3(0, 3, 0), Vector3(0, 0, 2), Matrix4());
    EXPECT_EQ(camera.GetDirection(), Vector3(0, 3, 0));
    EXPECT_EQ(camera.GetUp(), Vector3(0, 0, 2));
    camera.SetDirection(Vector3(0, 3, 4));
    ExpectNear(camera.GetDirection(), Vector3(0, 0.6f, 0.8f));
    camera.SetUp(Vector3(0, 0, 5));
    ExpectNear(camera.GetUp(), Vector3(0, 0, 1));
}

TEST(CameraTest, TheFrustumComesFromTheProjectionInEyeSpace)
{
    Camera* camera = MakeCamera();
    const Frustum& frustum = camera->GetFrustum();
    EXPECT_EQ(frustum.TestSphere(Sphere{Vector3(0, 0, -10), 1.0f}), kFrustumInside);
    EXPECT_EQ(frustum.TestSphere(Sphere{Vector3(0, 0, 10), 1.0f}), kFrustumOutside);      // behind
    EXPECT_EQ(frustum.TestSphere(Sphere{Vector3(0, 0, -200), 1.0f}), kFrustumOutside);    // past far
    EXPECT_EQ(frustum.TestSphere(Sphere{Vector3(0, 0, -100), 1.0f}), kFrustumIntersecting);
    camera->SetPosition(Vector3(500, 500, 500));  // moving the eye leaves the eye-space planes
    EXPECT_EQ(camera->GetFrustum().TestSphere(Sphere{Vector3(0, 0, -10), 1.0f}), kFrustumInside);
    camera->Release();
}

TEST(OrbitCameraTest, StartsAboveAndBesideTheTarget)
{
    OrbitCameraController orbit;
    Camera camera(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4());
    orbit.SetTarget(Vector3(1, 1, 1));
    orbit.Update(camera, 16);
    ExpectNear(camera.GetPosition(), Vector3(9, 9, 3.5f));
    ExpectNear(camera.GetDirection(), Vector3(-8, -8, -2.5f).Normalized());
    ExpectNear(camera.GetUp(), Vector3(0, 0, 1));
    EXPECT_NEAR(orbit.GetCurrentDistance(), Vector3(8, 8, 2.5f).Length(), 1e-5f);
}

TEST(OrbitCameraTest, ZoomStaysWithinTheDistanceLimits)
{
    OrbitCameraController orbit;
    orbit.Zoom(-1.0f);  // asks for distance 0
    EXPECT_NEAR(orbit.GetOffset().Length(), 0.1f, 1e-6f);
    EXPECT_NEAR(orbit.GetCurrentDistance(), 0.1f, 1e-6f);
    orbit.SetDistanceLimits(2.5f, 50.0f);
    orbit.Zoom(1000.0f);
    EXPECT_NEAR(orbit.GetOffset().Length(), 50.0f, 1e-4f);
    orbit.Zoom(-0.5f);
    EXPECT_NEAR(orbit.GetOffset().Length(), 25.0f, 1e-4f);
}

TEST(OrbitCameraTest, HeightLimitsKeepTheCameraAboveTheTarget)
{
    OrbitCameraController orbit;
    orbit.SetHeightLimits(0.0f, std::numeric_limits<float>::infinity());
    for (int i = 0; i < 20; ++i) {
        orbit.Rotate(0.1f, 0.3f);  // a positive pitch lowers the camera
        EXPECT_LE(orbit.GetOffset().z, 1e-5f) << i;
    }
    EXPECT_NEAR(Elevation(orbit), 0.0f, 1e-4f);
    const float distance = orbit.GetOffset().Length();
    EXPECT_NEAR(distance, Vector3(8, 8, 2.5f).Length(), 1e-4f);  // turning never changes it
}

TEST(OrbitCameraTest, WithoutLimitsTheCameraStopsShortOfStraightUpOrDown)
{
    OrbitCameraController orbit;
    orbit.Rotate(0.0f, -10.0f);
    EXPECT_NEAR(Elevation(orbit), OrbitCameraController::kMaxElevation, 1e-4f);
    orbit.Rotate(0.0f, 10.0f);
    EXPECT_NEAR(Elevation(orbit), -OrbitCameraController::kMaxElevation, 1e-4f);
    EXPECT_NEAR(OrbitCameraController::kMaxElevation * 180.0f / kPi, 88.2f, 0.01f);
}

TEST(OrbitCameraTest, AnObstaclePullsTheCameraInAtOnceAndItDriftsBack)
{
    OrbitCameraController orbit;
    orbit.SetOffset(Vector3(10, 0, 0));
    Wall wall;
    orbit.SetRaycastWorld(&wall);
    Camera camera(Vector3(), Vector3(1, 0, 0), Vector3(0, 0, 1), Matrix4());
    orbit.Zoom(0.0f);  // currentDistance = 10
    wall.distance = 4.0f;
    orbit.Update(camera, 10);
    EXPECT_NEAR(orbit.GetCurrentDistance(), 3.8f, 1e-5f);
    ExpectNear(camera.GetPosition(), Vector3(-3.8f, 0, 0));

    wall.distance = -1.0f;   // gone
    orbit.Update(camera, 10);
    EXPECT_NEAR(orbit.GetCurrentDistance(), 3.8f + (10.0f - 3.8f) * 10 * 0.0033f, 1e-4f);

    // An obstacle nearer than the minimum distance: the camera stands at the obstacle.
    orbit.SetDistanceLimits(1.0f, 100.0f);
    wall.distance = 0.5f;
    orbit.Update(camera, 10);
    EXPECT_NEAR(orbit.GetCurrentDistance(), 0.5f, 1e-6f);
}

TEST(OrbitCameraTest, AFlickKeepsTheViewTurningAtALimitedSpeed)
{
    OrbitCameraController orbit;
    Camera camera(Vector3(), Vector3(1, 0, 0), Vector3(0, 0, 1), Matrix4());
    InputEvent drag;
    drag.type = InputEvent::kMove;
    drag.rightDown = 1;
    drag.dx = 400.0f;
    orbit.SetDragging(true);
    for (int i = 0; i < 3; ++i) {
        orbit.HandleInput(drag);
        orbit.Update(camera, 16);
    }
    orbit.SetDragging(false);
    const float speed = orbit.GetSpinSpeed();
    EXPECT_NEAR(speed, 0.005f * 0.2f, 1e-7f);  // capped
    const Vector3 before = orbit.GetOffset();
    orbit.Update(camera, 100);
    orbit.Update(camera, 100);
    EXPECT_EQ(orbit.GetSpinSpeed(), speed);  // no decay
    const float turned = std::atan2(before.y, before.x) - std::atan2(orbit.GetOffset().y, orbit.GetOffset().x);
    EXPECT_NEAR(turned, 200 * speed, 1e-4f);

    // A frame of no time while dragging keeps the speed it had.
    orbit.SetDragging(true);
    orbit.Update(camera, 0);
    EXPECT_EQ(orbit.GetSpinSpeed(), speed);
}

TEST(OrbitCameraTest, TheWheelAndTheMiddleButtonZoom)
{
    OrbitCameraController orbit;
    orbit.SetOffset(Vector3(10, 0, 0));
    InputEvent wheel;
    wheel.type = InputEvent::kWheel;
    wheel.wheel = 2.0f;
    EXPECT_TRUE(orbit.HandleInput(wheel));
    EXPECT_NEAR(orbit.GetOffset().Length(), 11.0f, 1e-4f);
    InputEvent middle;
    middle.type = InputEvent::kMove;
    middle.middleDown = 1;
    middle.dy = -50.0f;
    orbit.HandleInput(middle);
    EXPECT_NEAR(orbit.GetOffset().Length(), 5.5f, 1e-4f);
}
