#pragma once
// The race camera controllers: three small controllers that place the racing camera of the race
// and replay scenes (besides the orbit controller of its helicopter mode).
//
// - FollowCameraController, the chase camera: trails the car at a distance that breathes with
//   speed and pull, ignores tiny jitter of the car's pose, can look back over the car, and keeps
//   out of obstacles by ray casts.
// - FreeCameraController, the fly camera: E, D, S, F, T, G move it, the mouse turns it, the
//   wheel changes its speed.
// - FixedCameraController, the stationary camera: a fixed point looking at a target.
// Each computes a CameraView; Apply puts it on a Camera. None of them rolls the view: up is
// always (0, 0, 1).
//
//     follow.Reset(7, 1.5f, 6, 1.5f, carPosition, carHeading);
//     follow.Update(camera, frameMs, carPosition, carHeading, carVelocity, pull, lookBack);
//
// LagrangeInterpolate3 shapes the follow camera's response curves. Main thread only.

#include "core/Vector.h"
#include "render/RaycastWorld.h"

#include <cstdint>
#include <limits>

class Camera;

// The value at x of the quadratic through (x0, y0), (x1, y1), (x2, y2); the x values must
// differ. Outside [x0, x2] it extrapolates.
float LagrangeInterpolate3(float x, float x0, float y0, float x1, float y1, float x2, float y2);

// Where a controller puts the camera.
struct CameraView {
    Vector3 position;
    Vector3 direction{0.0f, 1.0f, 0.0f};  // unit
    Vector3 up{0.0f, 0.0f, 1.0f};
};

// Sets the camera's position, direction and up.
void ApplyCameraView(Camera* camera, const CameraView& view);

class FollowCameraController {
public:
    static constexpr float kPositionHysteresis = 0.004f;  // car moves below this are ignored
    static constexpr float kHeadingHysteresis = 0.002f;
    static constexpr float kMinObstacleDistance = 2.5f;   // nearest the camera goes to an obstacle
    static constexpr float kMaxStepSeconds = 0.1f;        // the smoothing's longest frame

    // Places the camera at once: dist and height behind and above the car at p facing h, looking
    // at tDist ahead and tHeight above.
    void Reset(float dist, float height, float tDist, float tHeight, const Vector3& p, const Vector3& h);
    // Where obstacles are looked for; null: none.
    void SetRaycastWorld(RaycastWorld* world) { raycastWorld = world; }

    // One frame of the chase: the car at p heading h with velocity v; pull is the driver's pull
    // (throttle positive, brake negative); lookBack looks over the car to the rear.
    CameraView Update(int dtMs, const Vector3& p, const Vector3& h, const Vector3& v, float pull, bool lookBack);
    void Update(Camera* camera, int dtMs, const Vector3& p, const Vector3& h, const Vector3& v, float pull, bool lookBack)
    {
        ApplyCameraView(camera, Update(dtMs, p, h, v, pull, lookBack));
    }

    const Vector3& GetPosition() const { return position; }
    const Vector3& GetLookPoint() const { return lookPoint; }
    float GetCurrentDistance() const { return currentDistance; }
    float GetObstacleDistance() const { return obstacleDistance; }

    // The up vector of a heading: (0, 0, 1) for a level one, tilted back for a climbing one.
    static Vector3 UpOf(const Vector3& heading);

private:
    Vector3 position;                   // camera position of the forward view
    Vector3 lookPoint;                  // point looked at in the forward view
    Vector3 heldPosition;               // the car position last accepted
    Vector3 smoothedDirection;          // heading smoothed over time (not renormalised)
    Vector3 heldDirection;              // the car heading last accepted
    float distance = 7.0f;              // base distance behind the car
    float currentDistance = 0.0f;       // smoothed distance
    float height = 1.5f;                // camera height above the car's line
    float targetDistance = 6.0f;        // look point ahead of the car
    float targetHeight = 1.5f;          // look point height
    RaycastWorld* raycastWorld = nullptr;
    float obstacleDistance = std::numeric_limits<float>::infinity();  // from the view line's point nearest the car
    bool lastLookBack = false;
};

struct InputEvent;

class FreeCameraController {
public:
    static constexpr float kMinInclination = 0.01f;
    static constexpr float kMaxInclination = 3.1101768f;
    static constexpr float kTurnPerUnit = 0.005f;   // radians per unit of mouse movement
    static constexpr float kWheelGain = 0.3f;       // speed x exp(0.3) per notch

    // Starts from a camera's position and direction.
    void SetFromView(const Vector3& cameraPosition, const Vector3& cameraDirection);
    void SetFromCamera(const Camera* camera);
    // Every movement key up (at a mode change).
    void ReleaseKeys();
    // A key-down (256) or key-up (257) message of virtual key E, D, S, F, T or G sets or clears
    // that movement; true when the key was one of the six.
    bool HandleKey(std::uint32_t message, std::uintptr_t virtualKey);
    // The wheel changes the speed; while the right button is held the mouse turns. True.
    bool HandleMouse(const InputEvent& event);
    // Moves by the held keys for dtMs.
    void Update(int dtMs);
    CameraView GetView() const;
    void Apply(Camera* camera) const { ApplyCameraView(camera, GetView()); }

    const Vector3& GetPosition() const { return position; }
    float GetSpeed() const { return speed; }
    float GetAzimuth() const { return azimuth; }
    float GetInclination() const { return inclination; }
    bool IsForwardHeld() const { return forward; }

private:
    Vector3 Facing() const;

    Vector3 position;
    float inclination = 0.0f;  // radians from +z
    float azimuth = 0.0f;      // radians from +x towards +y
    float speed = 10.0f;       // units per second per held direction
    bool forward = false, back = false, left = false, right = false, up = false, down = false;
};

class FixedCameraController {
public:
    void SetPosition(const Vector3& point) { position = point; }
    // Turns to look at point (a point at the camera itself keeps the direction).
    void LookAt(const Vector3& point);
    void Update(Camera* camera, int dtMs)
    {
        (void)camera;
        (void)dtMs;
    }
    CameraView GetView() const;
    void Apply(Camera* camera) const { ApplyCameraView(camera, GetView()); }

private:
    Vector3 position;
    Vector3 direction{0.0f, 1.0f, 0.0f};
};
