/*
 * Checks the follow, free and fixed camera controllers, and the three-point interpolation used for
 * the follow distance, against positions and angles worked out by hand. A controller is first
 * given a pose through Reset, SetFromView or setters, then driven by Update with a frame time in
 * milliseconds, and its state or returned view is compared. The world has z up and most scenes
 * head along +x, so being behind the car means a negative x. Obstacles come from a fake ray caster
 * that the follow camera reaches through a pointer, so changing the fake between updates changes
 * what the next one sees.
 */
#include "render/RaceCamera.h"

#include "core/MathUtil.h"
#include "device/InputEvent.h"
#include "render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A wall across the x axis at wallX (hit from either side), or none.
class WallRaycaster : public RaycastWorld {
public:
    // The wall is the plane x = wallX, so y and z play no part in a hit. The call is recorded
    // before the early exits, so a miss also leaves its origin and range to look at. On a miss
    // hitDistance is left untouched.
    bool RaycastClosest(const Vector3& origin, const Vector3& direction, float maxDistance, float& hitDistance) override
    {
        ++casts;
        lastOrigin = origin;
        lastMax = maxDistance;
        if (!hasWall || direction.x == 0.0f)
            return false;
        // This equals a distance only for a direction of unit length. From x = 0 looking along -x
        // at a wall at -4, t is -4 / -1 = 4; looking along +x it is -4, which is behind the origin
        // and counts as a miss.
        const float t = (wallX - origin.x) / direction.x;
        if (t < 0.0f || t > maxDistance)
            return false;
        hitDistance = t;
        return true;
    }

    bool hasWall = false;
    float wallX = 0.0f;
    int casts = 0;
    Vector3 lastOrigin;
    float lastMax = 0.0f;
};

// Compares per component, and a failed one does not stop the test, so all three are reported.
// Callers pass a looser tolerance where the free camera's movement is integrated.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

const Vector3 kOrigin(0, 0, 0);
const Vector3 kEast(1, 0, 0);
// Same value as kOrigin, but passed as the car's velocity: with it and zero throttle the follow
// distance stays at rest.
const Vector3 kStill(0, 0, 0);

}  // namespace

TEST(LagrangeInterpolate3, ReproducesItsThreePointsAndTheSpeedCurve)
{
    struct Case {
        float x0, y0, x1, y1, x2, y2;
    };
    for (const Case& c : {Case{0, 1, 30, 0.7f, 200, 0.1f}, Case{-1, -1.5f, 0, -0.5f, 1, 0.8f}, Case{-1, 2, 0, 1, 1, 1}}) {
        EXPECT_NEAR(LagrangeInterpolate3(c.x0, c.x0, c.y0, c.x1, c.y1, c.x2, c.y2), c.y0, 1e-5f);
        EXPECT_NEAR(LagrangeInterpolate3(c.x1, c.x0, c.y0, c.x1, c.y1, c.x2, c.y2), c.y1, 1e-5f);
        EXPECT_NEAR(LagrangeInterpolate3(c.x2, c.x0, c.y0, c.x1, c.y1, c.x2, c.y2), c.y2, 1e-5f);
    }
    // A quadratic is reproduced everywhere, extrapolation included: y = x^2 - 2x + 3.
    for (float x : {-5.0f, 0.5f, 1.5f, 7.0f})
        EXPECT_NEAR(LagrangeInterpolate3(x, 0, 3, 1, 2, 2, 3), x * x - 2 * x + 3, 1e-4f);
}

// The expected up is perpendicular to the heading and in its vertical plane. The heading need not
// have unit length, as (0, 3, 0) shows.
TEST(FollowCamera, UpOfALevelHeadingIsVerticalAndTiltsBackWhenClimbing)
{
    ExpectNear(FollowCameraController::UpOf(Vector3(0, 3, 0)), Vector3(0, 0, 1));
    const Vector3 climbing = Vector3(1, 0, 1).Normalized();
    ExpectNear(FollowCameraController::UpOf(climbing), Vector3(-1, 0, 1).Normalized());
    // No NaN for a vertical heading.
    const Vector3 up = FollowCameraController::UpOf(Vector3(0, 0, 1));
    EXPECT_TRUE(std::isfinite(up.x) && std::isfinite(up.z));
}

TEST(FollowCamera, ResetPlacesTheCameraBehindTheCar)
{
    FollowCameraController follow;
    follow.Reset(7, 1.5f, 6, 1.5f, Vector3(10, 0, 0), kEast);
    // The camera sits 6.5 behind the car, 10 - 6.5 = 3.5, although the first argument is 7. The
    // look point is 6 ahead of it, 10 + 6 = 16.
    ExpectNear(follow.GetPosition(), Vector3(3.5f, 0, 1.5f));
    ExpectNear(follow.GetLookPoint(), Vector3(16, 0, 1.5f));
    EXPECT_FLOAT_EQ(follow.GetCurrentDistance(), 6.5f);

    const CameraView view = follow.Update(16, Vector3(10, 0, 0), kEast, kStill, 0.0f, false);
    ExpectNear(view.position, Vector3(3.5f, 0, 1.5f));
    ExpectNear(view.direction, kEast);
    EXPECT_EQ(view.up, Vector3(0, 0, 1));
}

TEST(FollowCamera, JitterBelowTheThresholdsLeavesTheViewStill)
{
    FollowCameraController follow;
    follow.Reset(7, 1.5f, 6, 1.5f, kOrigin, kEast);
    const CameraView settled = follow.Update(16, kOrigin, kEast, kStill, 0.0f, false);
    for (int i = 0; i < 20; ++i) {
        // The sign flips each frame, so successive positions differ by 0.0078 while each stays
        // 0.0039 from the settled one. A camera comparing with the previous frame's input, not the
        // pose it last accepted, would move here, as the 0.005 step below does.
        const float s = (i % 2 == 0) ? 1.0f : -1.0f;
        const CameraView view =
            follow.Update(16, Vector3(0.0039f * s, 0.0f, 0.0f), Vector3(1.0f, 0.0019f * s, 0.0f), kStill, 0.0f, false);
        // Exact equality is intended: a held view must not change by even a rounding error.
        EXPECT_EQ(view.position, settled.position);
        EXPECT_EQ(view.direction, settled.direction);
    }
    // A move beyond the threshold is followed.
    const CameraView moved = follow.Update(16, Vector3(0.005f, 0, 0), kEast, kStill, 0.0f, false);
    EXPECT_NEAR(moved.position.x, settled.position.x + 0.005f, 1e-5f);
}

// Frame time is capped at 100 ms for the distance smoothing, so a 700 ms hitch moves the camera no
// further than a 100 ms frame.
TEST(FollowCamera, LongFramesAreSmoothedAsOneHundredMilliseconds)
{
    FollowCameraController a, b;
    a.Reset(7, 1.5f, 6, 1.5f, kOrigin, kEast);
    b.Reset(7, 1.5f, 6, 1.5f, kOrigin, kEast);
    // Full throttle along the heading at 20 units per second: the camera falls back.
    a.Update(100, kOrigin, kEast, Vector3(20, 0, 0), 1.0f, false);
    b.Update(700, kOrigin, kEast, Vector3(20, 0, 0), 1.0f, false);
    EXPECT_GT(a.GetCurrentDistance(), 6.5f);
    EXPECT_FLOAT_EQ(a.GetCurrentDistance(), b.GetCurrentDistance());
    const float rate = LagrangeInterpolate3(20, 0, 1, 30, 0.7f, 200, 0.1f);
    // The rate at speed 20 is about 0.7935, so the distance becomes 6.5 + 0.7935 * 0.1 * 1.3,
    // about 6.603, on its way to 7.8.
    EXPECT_NEAR(a.GetCurrentDistance(), 6.5f + rate * 0.1f * (7.8f - 6.5f), 1e-5f);
}

TEST(FollowCamera, AnObstacleNearerThan2_5PutsTheCameraAtTheObstacle)
{
    WallRaycaster wall;
    wall.hasWall = true;
    wall.wallX = -2.0f;
    FollowCameraController follow;
    follow.SetRaycastWorld(&wall);
    follow.Reset(7, 1.5f, 6, 1.5f, kOrigin, kEast);
    const CameraView view = follow.Update(16, kOrigin, kEast, kStill, 0.0f, false);
    // The ray starts where the view line passes the car and looks back 6.5 + 1.
    ExpectNear(wall.lastOrigin, Vector3(0, 0, 1.5f));
    EXPECT_FLOAT_EQ(wall.lastMax, 7.5f);
    // The hit is 2 away, under 2.5, so no margin is taken off; 5% would have given -1.9.
    ExpectNear(view.position, Vector3(-2.0f, 0, 1.5f));
    EXPECT_FLOAT_EQ(follow.GetObstacleDistance(), 2.0f);
}

TEST(FollowCamera, AFartherObstacleKeepsAMarginAndClearsSlowly)
{
    WallRaycaster wall;
    wall.hasWall = true;
    wall.wallX = -4.0f;
    FollowCameraController follow;
    follow.SetRaycastWorld(&wall);
    follow.Reset(7, 1.5f, 6, 1.5f, kOrigin, kEast);
    CameraView view = follow.Update(16, kOrigin, kEast, kStill, 0.0f, false);
    ExpectNear(view.position, Vector3(-3.8f, 0, 1.5f));  // 5% of the hit kept free

    // Without the wall the camera goes back by 0.33% of the gap per ms of the raw frame time.
    wall.hasWall = false;
    view = follow.Update(250, kOrigin, kEast, kStill, 0.0f, false);
    // 2.7 * 250 * 0.0033 is 2.2275, giving 6.0275. The 100 ms cap does not apply to this recovery;
    // with it the result would be 4.691.
    EXPECT_NEAR(follow.GetObstacleDistance(), 3.8f + (6.5f - 3.8f) * 250 * 0.0033f, 1e-4f);
}

TEST(FollowCamera, SwitchingLookBackMovesToTheOtherSideAtOnce)
{
    WallRaycaster wall;
    wall.hasWall = true;
    wall.wallX = -4.0f;
    FollowCameraController follow;
    follow.SetRaycastWorld(&wall);
    follow.Reset(7, 1.5f, 6, 1.5f, kOrigin, kEast);
    follow.Update(16, kOrigin, kEast, kStill, 0.0f, false);
    // Needed for the return to the forward view, whose ray would hit the wall again and stop at
    // 3.8. The distance left from the earlier hit must not ease out either: 16 ms of recovery
    // would reach only about 3.94, while the test wants 6.5 at once.
    wall.hasWall = false;
    const CameraView back = follow.Update(16, kOrigin, kEast, kStill, 0.0f, true);
    ExpectNear(back.position, Vector3(6.5f, 0, 1.5f));
    ExpectNear(back.direction, Vector3(-1, 0, 0));
    const CameraView forward = follow.Update(16, kOrigin, kEast, kStill, 0.0f, false);
    ExpectNear(forward.position, Vector3(-6.5f, 0, 1.5f));

    // Without a ray-cast world too.
    FollowCameraController plain;
    plain.Reset(7, 1.5f, 6, 1.5f, kOrigin, kEast);
    ExpectNear(plain.Update(16, kOrigin, kEast, kStill, 0.0f, true).position, Vector3(6.5f, 0, 1.5f));
}

TEST(FreeCamera, MovesTenUnitsPerSecondAndFasterAfterAWheelNotch)
{
    FreeCameraController free;
    free.SetFromView(Vector3(1, 2, 3), Vector3(0, 2, 0));
    // Azimuth is measured from +x towards +y, and an inclination of half pi is level. The
    // direction passed in has length 2, so it need not be normalised.
    EXPECT_NEAR(free.GetAzimuth(), kHalfPi, 1e-6f);
    EXPECT_NEAR(free.GetInclination(), kHalfPi, 1e-6f);
    EXPECT_TRUE(free.HandleKey(256, 'E'));
    free.Update(1000);
    ExpectNear(free.GetPosition(), Vector3(1, 12, 3), 1e-4f);

    InputEvent wheel;
    wheel.type = InputEvent::kWheel;
    wheel.wheel = 1.0f;
    EXPECT_TRUE(free.HandleMouse(wheel));
    EXPECT_NEAR(free.GetSpeed() / 10.0f, 1.35f, 0.001f);
    free.Update(1000);
    // E is still held from before, so this second moves at the new speed. One notch multiplies the
    // speed by about 1.34986, which matches e to the power 0.3.
    EXPECT_NEAR(free.GetPosition().y, 12 + 13.4986f, 1e-3f);

    // Diagonals add up: forward and up together.
    free.HandleKey(256, 'T');
    const Vector3 before = free.GetPosition();
    free.Update(100);
    // Both axes gain the full speed times 0.1 s, about 1.35, so a diagonal is faster than a single
    // direction.
    EXPECT_NEAR(free.GetPosition().z - before.z, free.GetSpeed() * 0.1f, 1e-4f);
    EXPECT_NEAR(free.GetPosition().y - before.y, free.GetSpeed() * 0.1f, 1e-4f);
}

TEST(FreeCamera, KeysSetAndClearTheirMovement)
{
    FreeCameraController free;
    EXPECT_TRUE(free.HandleKey(256, 'E'));
    EXPECT_TRUE(free.IsForwardHeld());
    // 256 presses a key and 257 releases it; movement lasts between the two, not for one message.
    EXPECT_TRUE(free.HandleKey(257, 'E'));
    EXPECT_FALSE(free.IsForwardHeld());
    EXPECT_FALSE(free.HandleKey(256, 'W'));
    EXPECT_FALSE(free.HandleKey(258, 'E'));  // a character message is not a key
    for (char key : {'D', 'S', 'F', 'T', 'G'})
        EXPECT_TRUE(free.HandleKey(256, static_cast<std::uintptr_t>(key)));
    free.ReleaseKeys();
    const Vector3 before = free.GetPosition();
    free.Update(1000);
    EXPECT_EQ(free.GetPosition(), before);

    // S moves left, F right, relative to the facing.
    free.SetFromView(kOrigin, kEast);
    free.HandleKey(256, 'S');
    free.Update(100);
    // Facing +x with z up, left is +y: 10 units per second for 0.1 s gives 1.
    ExpectNear(free.GetPosition(), Vector3(0, 1, 0), 1e-4f);
}

TEST(FreeCamera, TheRightButtonTurnsWithinTheInclinationLimits)
{
    FreeCameraController free;
    free.SetFromView(kOrigin, kEast);
    InputEvent move;
    move.type = InputEvent::kMove;
    move.dx = 100.0f;
    move.dy = 0.0f;
    free.HandleMouse(move);  // no button: no turn
    EXPECT_FLOAT_EQ(free.GetAzimuth(), 0.0f);
    move.rightDown = 1;
    free.HandleMouse(move);
    // 100 units of mouse travel turn by 0.5 radians, 0.005 per unit, and moving right lowers the
    // azimuth.
    EXPECT_NEAR(free.GetAzimuth(), -0.5f, 1e-6f);
    move.dy = 10000.0f;
    free.HandleMouse(move);
    // A huge drag stops exactly at the limit instead of passing the vertical, and a positive dy
    // leads to the lower one.
    EXPECT_FLOAT_EQ(free.GetInclination(), FreeCameraController::kMinInclination);
    move.dy = -10000.0f;
    free.HandleMouse(move);
    EXPECT_FLOAT_EQ(free.GetInclination(), FreeCameraController::kMaxInclination);
    const CameraView view = free.GetView();
    EXPECT_NEAR(view.direction.Length(), 1.0f, 1e-6f);
    EXPECT_EQ(view.up, Vector3(0, 0, 1));
}

TEST(FixedCamera, LooksAtItsTarget)
{
    FixedCameraController fixed;
    EXPECT_EQ(fixed.GetView().direction, Vector3(0, 1, 0));
    fixed.SetPosition(Vector3(0, 0, 10));
    // The direction is taken from the current position, so SetPosition has to come first: (0, 10,
    // 0) - (0, 0, 10) is (0, 10, -10).
    fixed.LookAt(Vector3(0, 10, 0));
    ExpectNear(fixed.GetView().direction, Vector3(0, 1, -1).Normalized());
    fixed.LookAt(Vector3(0, 0, 10));  // its own position: keeps the direction
    ExpectNear(fixed.GetView().direction, Vector3(0, 1, -1).Normalized());
    EXPECT_EQ(fixed.GetView().position, Vector3(0, 0, 10));
}

TEST(RaceCameras, PlaceTheCameraWithoutRoll)
{
    Camera* camera = new Camera(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4::Perspective(1, 1, 0.1f, 100));
    FollowCameraController follow;
    follow.Reset(7, 1.5f, 6, 1.5f, kOrigin, kEast);
    follow.Update(camera, 16, kOrigin, kEast, kStill, 0.0f, false);
    ExpectNear(camera->GetPosition(), Vector3(-6.5f, 0, 1.5f));
    ExpectNear(camera->GetDirection(), kEast);
    EXPECT_EQ(camera->GetUp(), Vector3(0, 0, 1));
    // The eye looks down its negative z: the car ahead is in front of it.
    const Vector3 eye = camera->GetViewMatrix().TransformPoint(kOrigin);
    // The car is 6.5 along the view direction, and view space has that as -6.5.
    EXPECT_NEAR(eye.z, -6.5f, 1e-4f);

    FreeCameraController free;
    free.SetFromCamera(camera);
    EXPECT_EQ(free.GetPosition(), camera->GetPosition());
    EXPECT_NEAR(free.GetAzimuth(), 0.0f, 1e-6f);
    free.HandleKey(256, 'E');
    free.Update(500);
    // Update moves just the controller; the camera follows when Apply copies the view over. 500 ms
    // at 10 units per second turns -6.5 into -1.5.
    free.Apply(camera);
    ExpectNear(camera->GetPosition(), Vector3(-1.5f, 0, 1.5f), 1e-4f);

    FixedCameraController fixed;
    fixed.SetPosition(Vector3(0, -10, 0));
    fixed.LookAt(kOrigin);
    fixed.Update(camera, 16);
    fixed.Apply(camera);
    ExpectNear(camera->GetDirection(), Vector3(0, 1, 0));
    // The camera is reference counted, so the test gives up its own reference instead of deleting
    // it.
    camera->Release();
}
