#include "render/CameraOrbit.h"

#include "device/InputEvent.h"
#include "render/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kOrbitHalfPi = 1.57079632679f;
constexpr float kWheelZoomPerNotch = 0.05f;
constexpr float kMiddleZoomPerUnit = 0.01f;
constexpr float kSpinFactor = 0.02f;         // flick speed per step and millisecond
constexpr float kMaxSpinPerRate = 0.2f;      // spin limit as a share of the rotation rate
constexpr float kPullInShare = 0.05f;        // of the hit distance, at most kPullInLimit
constexpr float kPullInLimit = 1.0f;
constexpr float kDriftOutPerMs = 0.0033f;

}  // namespace

OrbitCameraController::OrbitCameraController()
    : offset(-8.0f, -8.0f, -2.5f), maxDistance(kInfinity), minHeight(-kInfinity), maxHeight(kInfinity)
{
    currentDistance = offset.Length();
}

void OrbitCameraController::Rotate(float yaw, float pitch)
{
    const float d = offset.Length();
    if (!(d > 0.0f))
        return;  // no direction to turn
    const Vector3 u = offset * (1.0f / d);
    float azimuth = std::atan2(u.y, u.x);
    float inclination = kOrbitHalfPi - std::atan2(u.z, std::sqrt(std::max(0.0f, 1.0f - u.z * u.z)));

    const float upper = d > std::fabs(maxHeight) ? std::sin(maxHeight / d) : kInfinity;
    const float lower = d > std::fabs(minHeight) ? std::sin(minHeight / d) : -kInfinity;
    const float high = std::min(upper, kMaxElevation) + kOrbitHalfPi;
    const float low = std::max(lower, -kMaxElevation) + kOrbitHalfPi;

    azimuth -= yaw;
    inclination = std::clamp(inclination - pitch, low, std::max(low, high));
    offset = Vector3(std::cos(azimuth) * std::sin(inclination), std::sin(azimuth) * std::sin(inclination),
                     std::cos(inclination)) *
             d;
}

void OrbitCameraController::Zoom(float delta)
{
    const float d = offset.Length();
    if (!(d > 0.0f))
        return;
    const float wanted = std::clamp((delta + 1.0f) * d, minDistance, std::max(minDistance, maxDistance));
    currentDistance = wanted;
    offset = offset * (wanted / d);
    Rotate(0.0f, 0.0f);
}

bool OrbitCameraController::HandleInput(const InputEvent& event)
{
    if (event.type == InputEvent::kWheel)
        Zoom(event.wheel * kWheelZoomPerNotch);
    if (event.middleDown)
        Zoom(event.dy * kMiddleZoomPerUnit);
    if (event.rightDown) {
        dragSteps[0] = event.dx * rotationRate;
        Rotate(event.dx * rotationRate, event.dy * rotationRate);
    }
    return true;
}

void OrbitCameraController::Update(Camera& camera, std::uint32_t dtMs)
{
    const float dt = static_cast<float>(dtMs);
    if (dragging) {
        // A frame of no time says nothing about the speed of the flick.
        if (dtMs > 0) {
            const float average = (dragSteps[0] + dragSteps[1] + dragSteps[2]) / 3.0f;
            const float speed = std::clamp(std::fabs(average) * kSpinFactor / dt, 0.0f, rotationRate * kMaxSpinPerRate);
            spinSpeed = average < 0.0f ? -speed : speed;
            dragSteps[2] = dragSteps[1];
            dragSteps[1] = dragSteps[0];
            dragSteps[0] = 0.0f;
        }
    } else {
        dragSteps[0] = dragSteps[1] = dragSteps[2] = 0.0f;
        if (spinSpeed != 0.0f)
            Rotate(dt * spinSpeed, 0.0f);
    }

    const float length = offset.Length();
    if (!(length > 0.0f))
        return;
    const Vector3 u = offset * (1.0f / length);
    Vector3 position = target - offset;
    if (raycastWorld) {
        float hit = 0.0f;
        float wanted = length;
        if (raycastWorld->RaycastClosest(target, -u, length + 1.0f, hit)) {
            wanted = std::max(minDistance, hit - std::min(kPullInShare * hit, kPullInLimit));
            if (wanted > hit) {
                currentDistance = hit;
                wanted = hit;
            }
        }
        if (currentDistance > wanted)
            currentDistance = wanted;
        else
            currentDistance += (wanted - currentDistance) * dt * kDriftOutPerMs;
        position = target - u * currentDistance;
    }
    camera.SetPosition(position);
    camera.SetDirection(u);
    camera.SetUp(Vector3(0.0f, 0.0f, 1.0f));
}
