/*
 * Computes where the racing camera stands and looks, for a chase, a flying and a stationary mode.
 * The chase runs the car's pose through a jitter filter, then smoothing, then a ray cast that
 * pulls the eye in; this state carries over between frames, so Reset has to come before the first
 * Update. The flying mode gathers key and mouse input as it arrives and moves in Update. The
 * results leave as a CameraView, which ApplyCameraView puts on a camera.
 */
#include "render/RaceCamera.h"

#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "device/InputEvent.h"
#include "device/MessageNumbers.h"
#include "render/Camera.h"

#include <cmath>

namespace {

constexpr Vector3 kUp(0.0f, 0.0f, 1.0f);
constexpr float kDirectionRate = 3.5f;      // of the heading smoothing, per second
constexpr float kObstacleRate = 0.0033f;    // of the obstacle smoothing, per ms
constexpr float kObstacleMargin = 0.05f;    // of the hit distance kept free, at most 1 unit

}  // namespace

float LagrangeInterpolate3(float x, float x0, float y0, float x1, float y1, float x2, float y2)
{
    // Each term equals its own y at its own x and vanishes at the other two. With the points (-1,
    // -1.5), (0, -0.5), (1, 0.8), x = 0.5 gives 0.1875 - 0.375 + 0.3 = 0.1125.
    return y0 * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) + y1 * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
           y2 * (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1));
}

void ApplyCameraView(Camera* camera, const CameraView& view)
{
    if (camera == nullptr)
        return;
    camera->SetPosition(view.position);
    camera->SetDirection(view.direction);
    camera->SetUp(view.up);
}

// --- Follow ------------------------------------------------------------------------------

Vector3 FollowCameraController::UpOf(const Vector3& heading)
{
    // The side is horizontal and square to the heading, and a quarter turn about it carries the
    // heading onto its up: (1, 0, 0) has side (0, 1, 0) and gives (0, 0, 1).
    const Vector3 side = Vector3::Cross(kUp, heading);
    const float length = side.Length();
    // A vertical heading has no side to tilt about.
    if (!(length > 1e-6f) || !(heading.Length() > 1e-6f))
        return kUp;
    const Quaternion turn = Quaternion::FromAxisAngle(side * (1.0f / length), -kHalfPi);
    return turn.RotateVector(heading.Normalized()).Normalized();
}

void FollowCameraController::Reset(float dist, float newHeight, float tDist, float tHeight, const Vector3& p,
                                   const Vector3& h)
{
    distance = dist;
    height = newHeight;
    targetDistance = tDist;
    targetHeight = tHeight;
    const Vector3 u = UpOf(h);
    // Half a unit less than dist is what Update aims for at zero pull, so the chase starts at
    // rest: dist 7 gives 6.5.
    position = p - h * (dist - 0.5f) + u * newHeight;
    lookPoint = p + h * tDist + u * tHeight;
    heldPosition = lookPoint;
    smoothedDirection = heldDirection = h;
    currentDistance = dist - 0.5f;
    obstacleDistance = std::numeric_limits<float>::infinity();
}

CameraView FollowCameraController::Update(int dtMs, const Vector3& p, const Vector3& h, const Vector3& v, float pull,
                                          bool lookBack)
{
    const float dt = ClampFloat(static_cast<float>(dtMs) * 0.001f, 0.0f, kMaxStepSeconds);

    // The comparison is with the last accepted value, not the last frame's, so a slow drift adds
    // up until it passes the threshold and is taken over.
    if ((h - heldDirection).Length() > kHeadingHysteresis)
        heldDirection = h;
    if ((p - heldPosition).Length() > kPositionHysteresis)
        heldPosition = p;
    const Vector3 H = heldDirection;
    const Vector3 P = heldPosition;

    // The speed along the heading fades the pull out below 1 unit per second, so throttle at a
    // standstill leaves the distance alone.
    const float pulled = pull * AbsFloat(ClampFloat(Vector3::Dot(v, H), -1.0f, 1.0f));
    smoothedDirection += (H - smoothedDirection) * (kDirectionRate * dt);
    const Vector3 D = smoothedDirection;

    // For a base distance of 7 this asks for 5.5 at pull -1, 6.5 at 0 and 7.8 at 1.
    const float wanted = distance + LagrangeInterpolate3(pulled, -1.0f, -1.5f, 0.0f, -0.5f, 1.0f, 0.8f);
    const float rate = pulled > 0.1f ? LagrangeInterpolate3(v.Length(), 0.0f, 1.0f, 30.0f, 0.7f, 200.0f, 0.1f)
                                     : LagrangeInterpolate3(pulled, -1.0f, 2.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    currentDistance += rate * dt * (wanted - currentDistance);

    const Vector3 u = UpOf(D);
    position = P - D * currentDistance + u * height;
    lookPoint = P + H * targetDistance + u * targetHeight;

    Vector3 eye = position;
    Vector3 target = lookPoint;
    if (lookBack) {
        eye = P + D * currentDistance + u * height;
        target = P - H * targetDistance + u * targetHeight;
    }
    const Vector3 toTarget = target - eye;
    const float span = toTarget.Length();
    const Vector3 Dv = span > 0.0f ? toTarget * (1.0f / span) : Vector3(1.0f, 0.0f, 0.0f);

    CameraView view;
    view.position = eye;
    if (raycastWorld != nullptr) {
        // O: where the view line passes the car, the plane through p across the view.
        Vector3 O = eye + Dv * Vector3::Dot(p - eye, Dv);
        float X = (O - eye).Length();
        if (!(span > 0.0f)) {
            O = p;
            X = span;
        }
        float wantedDistance = X;
        float hit = 0.0f;
        // The ray runs from beside the car back towards the eye and 1 unit past it. A hit at 10
        // leaves 9.5, one at 30 leaves 29.
        if (raycastWorld->RaycastClosest(O, -Dv, X + 1.0f, hit)) {
            wantedDistance = MaxFloat(kMinObstacleDistance, hit - MinFloat(kObstacleMargin * hit, 1.0f));
            // A hit at 2 gives 1.9, raised to 2.5, which would lie behind the obstacle; the
            // distance then becomes 2 at once, without easing.
            if (wantedDistance > hit) {
                obstacleDistance = hit;
                wantedDistance = hit;
            }
        }
        // Moving in is immediate, so the view isn't left behind an obstacle, while moving out
        // eases: a 16 ms frame covers about 5 percent of the gap. Changing lookBack jumps, as the
        // old distance belongs to the other side.
        if (obstacleDistance > wantedDistance || lookBack != lastLookBack)
            obstacleDistance = wantedDistance;
        else
            obstacleDistance += (wantedDistance - obstacleDistance) * static_cast<float>(dtMs) * kObstacleRate;
        view.position = O - Dv * obstacleDistance;
    }
    view.direction = Dv;
    view.up = kUp;
    lastLookBack = lookBack;
    return view;
}

// --- Free --------------------------------------------------------------------------------

void FreeCameraController::SetFromView(const Vector3& cameraPosition, const Vector3& cameraDirection)
{
    position = cameraPosition;
    azimuth = std::atan2(cameraDirection.y, cameraDirection.x);
    const float length = cameraDirection.Length();
    const float cosine = length > 0.0f ? ClampFloat(cameraDirection.z / length, -1.0f, 1.0f) : 0.0f;
    // The limits keep the facing off the vertical, where it would have no side direction. A zero
    // direction comes out level, facing +x.
    inclination = ClampFloat(std::acos(cosine), kMinInclination, kMaxInclination);
}

void FreeCameraController::SetFromCamera(const Camera* camera)
{
    if (camera != nullptr)
        SetFromView(camera->GetPosition(), camera->GetDirection());
}

void FreeCameraController::ReleaseKeys()
{
    forward = back = left = right = up = down = false;
}

bool FreeCameraController::HandleKey(std::uint32_t message, std::uintptr_t virtualKey)
{
    if (message != kWmKeyDown && message != kWmKeyUp)
        return false;
    const bool held = message == kWmKeyDown;
    switch (virtualKey) {
    case 'E': forward = held; return true;
    case 'D': back = held; return true;
    case 'S': left = held; return true;
    case 'F': right = held; return true;
    case 'T': up = held; return true;
    case 'G': down = held; return true;
    default: return false;
    }
}

bool FreeCameraController::HandleMouse(const InputEvent& event)
{
    // Scaling keeps the speed positive and lets equal notches back undo it: one notch takes 10 to
    // about 13.5.
    if (event.type == InputEvent::kWheel)
        speed *= std::exp(kWheelGain * event.wheel);
    if (event.rightDown) {
        azimuth -= event.dx * kTurnPerUnit;
        inclination = ClampFloat(inclination - event.dy * kTurnPerUnit, kMinInclination, kMaxInclination);
    }
    return true;
}

Vector3 FreeCameraController::Facing() const
{
    return Vector3(std::cos(azimuth) * std::sin(inclination), std::sin(azimuth) * std::sin(inclination),
                   std::cos(inclination));
}

void FreeCameraController::Update(int dtMs)
{
    const Vector3 f = Facing();
    const Vector3 side = Vector3::Cross(kUp, f);
    const Vector3 l = side.Length() > 0.0f ? side.Normalized() : Vector3();
    Vector3 m;
    if (forward)
        m += f;
    if (back)
        m -= f;
    if (left)
        m += l;
    if (right)
        m -= l;
    if (up)
        m += kUp;
    if (down)
        m -= kUp;
    // Opposite keys cancel, and the sum isn't normalised: forward with left moves about 14.1 units
    // per second at speed 10.
    position += m * (static_cast<float>(dtMs) * 0.001f * speed);
}

CameraView FreeCameraController::GetView() const
{
    CameraView view;
    view.position = position;
    view.direction = Facing().Normalized();
    view.up = kUp;
    return view;
}

// --- Fixed -------------------------------------------------------------------------------

void FixedCameraController::LookAt(const Vector3& point)
{
    // The aim is taken from the position at this moment, so SetPosition comes first; a later
    // SetPosition keeps the old direction.
    const Vector3 d = point - position;
    if (d.Length() > 0.0f)
        direction = d.Normalized();
}

CameraView FixedCameraController::GetView() const
{
    CameraView view;
    view.position = position;
    view.direction = direction.Length() > 0.0f ? direction.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
    view.up = kUp;
    return view;
}
