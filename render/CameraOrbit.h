#pragma once
// OrbitCameraController: turns a camera around a target point under mouse control.
//
// It serves the car preview of the garage screens and the helicopter mode of the racing camera:
// the right button drags the view round, the wheel and the middle button zoom within distance
// limits, the camera is kept within height limits above the target, a flick of the mouse keeps
// the view turning after the drag ends, and, given a world to cast rays in, the camera is pulled
// in front of obstacles at once and drifts back out when they are gone.
//
//     OrbitCameraController orbit;
//     orbit.SetTarget(carPosition);
//     orbit.SetDistanceLimits(2.5f, 50.0f);
//     orbit.HandleInput(mouseEvent);        // while the widget has the mouse
//     orbit.Update(*camera, frameMs);       // every frame
//
// The world is right-handed with z up: the camera's up is (0, 0, 1).

#include "core/Vector.h"
#include "render/RaycastWorld.h"

#include <cstdint>

class Camera;
struct InputEvent;

class OrbitCameraController {
public:
    // Elevation limit the camera never passes, radians (about 88.2 degrees).
    static constexpr float kMaxElevation = 1.5393804f;

    OrbitCameraController();

    void SetTarget(const Vector3& point) { target = point; }
    // From the camera to the target: the camera stands at target - offset.
    void SetOffset(const Vector3& value) { offset = value; }
    void SetRotationRate(float radiansPerUnit) { rotationRate = radiansPerUnit; }
    void SetDistanceLimits(float minimum, float maximum) { minDistance = minimum, maxDistance = maximum; }
    // Height of the camera above the target.
    void SetHeightLimits(float minimum, float maximum) { minHeight = minimum, maxHeight = maximum; }
    // Not owned; null switches obstacle tests off.
    void SetRaycastWorld(RaycastWorld* world) { raycastWorld = world; }
    void SetDragging(bool on) { dragging = on; }

    // Turns the offset by yaw about z and pitch up or down within the height limits; the
    // distance stays.
    void Rotate(float yaw, float pitch);
    // Scales the distance by (delta + 1) within the distance limits.
    void Zoom(float delta);
    // Wheel and middle button zoom, right button turns. Always true.
    bool HandleInput(const InputEvent& event);
    // Places the camera for a frame of dtMs milliseconds.
    void Update(Camera& camera, std::uint32_t dtMs);

    const Vector3& GetTarget() const { return target; }
    const Vector3& GetOffset() const { return offset; }
    float GetCurrentDistance() const { return currentDistance; }
    float GetSpinSpeed() const { return spinSpeed; }  // radians per millisecond

private:
    Vector3 target;                       // the point looked at
    Vector3 offset;                       // from the camera to the target
    float minDistance = 0.1f;
    float maxDistance;                    // +infinity
    float minHeight;                      // -infinity
    float maxHeight;                      // +infinity
    float rotationRate = 0.005f;          // radians per unit of mouse motion
    RaycastWorld* raycastWorld = nullptr;
    float currentDistance;                // smoothed distance used with a ray-cast world
    float dragSteps[3] = {0, 0, 0};       // yaw steps of the last three frames, newest first
    float spinSpeed = 0.0f;               // radians per millisecond
    bool dragging = false;
};
