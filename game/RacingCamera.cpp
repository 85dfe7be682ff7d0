/*
 * Places the 3-D camera for one followed car, frame by frame. Key and mouse handlers settle the
 * mode and the look direction. Update then reads the car once into a CarFrame, works out tilt and
 * shake from it, and hands the frame to the placement for the current mode: computed here for the
 * inside and helicopter views, through the controller members for the others. Snap puts a
 * controller at its starting place after a mode change or a request, so it has to run before that
 * controller's next update. The shake settings are one set shared by all cameras, while the car,
 * camera and track are borrowed pointers that may be null.
 */
#include "game/RacingCamera.h"

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/DriverInput.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/MathCurve.h"
#include "core/MathUtil.h"
#include "core/OptionCatalogue.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "core/Units.h"
#include "course/CourseTrack.h"
#include "device/Audio.h"
#include "device/InputEvent.h"
#include "device/MessageNumbers.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "ui/KeyMessage.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Until settings are loaded the curve is empty, which gives rate 0 and therefore no shake.
CameraShakeSettings gShake;

constexpr float kLookSideAngle = 70.0f * kDegreesToRadians;
// Both offsets are in the car's own axes, x right, y forward and z up, and serve when the model
// has no matching locator.
const Vector3 kBonnetOffset{0.0f, -0.8f, 0.65f};
const Vector3 kInCarOffset{-0.22f, -2.35f, 0.83f};

float Clamp(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

}  // namespace

// The scene's world as the controllers' obstacle test.
class RacingCamera::EnvRaycaster final : public RaycastWorld {
public:
    explicit EnvRaycaster(SceneEnv* env) : env(env) {}
    bool RaycastClosest(const Vector3& origin, const Vector3& direction, float maxDistance, float& distance) override
    {
        RaycastHit hit{};
        // The distance is written only on a hit, so a caller must not read it after false. A null
        // scene counts as no obstacle.
        if (!env || !env->Raycast(origin, direction, maxDistance, &hit))
            return false;
        distance = hit.distance;
        return true;
    }
    SceneEnv* env;
};

// --- Settings ------------------------------------------------------------------------------------

void LoadCameraShakeSettings(const DataNode* root)
{
    const DataNode* node = root ? root->Find("camera.shake") : nullptr;
    if (!node)
        return;
    // Filled apart from the shared set and copied over at the end. A key missing from the node
    // therefore becomes 0 instead of keeping its earlier value, and modes 4 to 7 keep strength 0.
    CameraShakeSettings s;
    static const char* const kStrengths[4] = {"strength.bumper", "strength.bonnet", "strength.follow",
                                              "strength.longFollow"};
    for (int i = 0; i < 4; ++i)
        s.strength[i] = node->GetFloat(kStrengths[i], 0.0f);
    s.distance = node->GetFloat("distance", 0.0f);
    s.angle = node->GetFloat("angle", 0.0f);
    // Pairs keep each rate with its velocity while sorting; the flat table is made from them
    // afterwards.
    std::pair<float, float> points[CameraShakeSettings::kCurveCapacity];
    if (const DataNode* curve = node->FindChild("velCurve")) {
        for (const DataNode* p = curve->FirstChild(); p; p = p->Next()) {
            // Tested before the write, so an eleventh point never lands past the array. The
            // message comes once because the loop ends here.
            if (s.curveCount == CameraShakeSettings::kCurveCapacity) {
                LogError("camera.shake: velCurve holds more than %d points; the rest are dropped",
                         CameraShakeSettings::kCurveCapacity);
                break;
            }
            points[s.curveCount++] = {p->GetFloat("velocity", 0.0f), p->GetFloat("rate", 0.0f)};
        }
    }
    // The table lookup needs ascending velocities. Equal velocities pass this test, and the stable
    // sort also leaves them in file order.
    if (!std::is_sorted(points, points + s.curveCount,
                        [](const auto& a, const auto& b) { return a.first < b.first; })) {
        LogError("camera.shake: velCurve points out of order; sorted by velocity");
        std::stable_sort(points, points + s.curveCount, [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // Point i fills entries 2i and 2i + 1, so the fourth point lands in curve[6] and curve[7].
    for (int i = 0; i < s.curveCount; ++i) {
        s.curve[2 * i] = points[i].first;
        s.curve[2 * i + 1] = points[i].second;
    }
    gShake = s;
}

const CameraShakeSettings& GetCameraShakeSettings()
{
    return gShake;
}

void SetCameraShakeSettings(const CameraShakeSettings& settings)
{
    // Cameras that already exist follow the change at their next Update, since the settings are
    // fetched there each frame.
    gShake = settings;
}

// --- Pure pieces ---------------------------------------------------------------------------------

CameraShake ComputeCameraShake(const CameraShakeSettings& settings, int mode, float speedKmh, int elapsedMs,
                               float scale, MersenneTwister& random)
{
    CameraShake shake;
    // An empty curve must not reach the interpolation, so it counts as rate 0.
    float rate = settings.curveCount > 0 ? InterpolateTableClamped(settings.curveCount, settings.curve, speedKmh) : 0.0f;
    if (speedKmh < 0.1f)
        rate = 0.0f;
    const float r = random.NextFloat();
    // Longer frames shake more readily: 16 ms gives 0.64, and the cap of 10 is reached at 250 ms.
    const float k = Clamp(float(elapsedMs) * 0.001f * 40.0f, 0.0f, 10.0f);
    // The draw decides whether this frame shakes. At 16 ms with rate 0.5 and scale 1 the product
    // is 0.32, so it shakes when r is below 0.32. A rate of 0 fails for any r from 0 up.
    if (!(k * rate * scale > r))
        return shake;
    // Modes past 7 have no strength: such a frame shakes by nothing.
    const float strength = mode >= 0 && mode < kCameraModeCount ? settings.strength[mode] : 0.0f;
    // These draws are made even when the strength is 0, so the mode does not change how many
    // numbers a shaking frame takes from the generator.
    const float s1 = random.RandomFloat(-rate, rate);
    const float s2 = random.RandomFloat(-rate, rate);
    const float s3 = random.RandomFloat(-rate, rate);
    const float w = random.NextSignedFloat() * strength;
    // The largest shift along each axis. With distance 5 and strength 1 it is 0.05: a draw of 0.5
    // moves the view by 0.025, and a draw of 1.5, possible when the rate exceeds 1, is held at
    // 0.05.
    const float m = settings.distance * strength * 0.01f;
    shake.shaking = true;
    shake.offset = Vector3(Clamp(m * s1, -m, m), Clamp(m * s2, -m, m), Clamp(m * s3, -m, m));
    const Vector3 axis(s1, s2, s3);
    const float turn = w * settings.angle * 0.004f;
    // A zero axis cannot be normalized; in that case, or with no angle, the default turn stays.
    if (axis.IsNonZero() && turn != 0.0f)
        shake.turn = Quaternion::FromAxisAngle(axis.Normalized(), turn);
    return shake;
}

// Small pulls hardly tilt the view and large ones level off towards factor: a = 1 gives 0.71 of
// it, a = 2 gives 0.91.
float HeadTiltAngle(float a, float factor)
{
    const float a2 = a * a;
    // Squaring loses the direction of the pull, so the sign is taken beforehand.
    const float sign = a > 0.0f ? 1.0f : (a < 0.0f ? -1.0f : 0.0f);
    return factor * sign * a2 / (a2 + 0.4f);
}

int CameraModeForCode(int code, int current, bool stationaryAllowed, bool hasTrack)
{
    // The cycle holds the driver's five views: a trackside camera stands still and loses the car
    // the player is driving, so it is only chosen by its own action.
    const int n = 5;
    // Modifier bits are part of the code, so Ctrl or Shift with 18 to 22 matches no case and gives
    // -1.
    switch (code) {
    case 18: case 19: case 20: case 21: case 22:
        return code - 18;
    case 23:
        return stationaryAllowed ? kCameraStationary : -1;
    case 25:
        // From a mode outside the cycle the remainder still lands in it: orbit (7) goes to 8 % 5 =
        // 3, long follow.
        return (current + 1) % n;
    case 26:
        // The second remainder is needed because C++ keeps the sign: from mode 0, -1 % 5 is -1,
        // and adding 5 gives 4.
        return ((current - 1) % n + n) % n;
    // This code does not ask for stationaryAllowed, only for trackside cameras, and falls back to
    // the orbit.
    case 23 + kCameraCodeCtrl:
        return hasTrack ? kCameraStationary : kCameraOrbit;
    case 24 + kCameraCodeCtrl:
        return kCameraOrbit;
    default:
        return -1;
    }
}

CameraView HelicopterView(const Vector3& target, const Vector3& forward, float speed, bool lookBack)
{
    const float q = LagrangeInterpolate3(speed, 0.0f, 10.0f, 30.0f, 15.0f, 500.0f, 20.0f);
    // The distance along the car's heading grows with q: q = 10 gives h = 10, so the camera stands
    // 10 behind the target and 30 above it, aimed 10 ahead.
    const float h = 0.6f * q + 4.0f;
    // Looking back moves the camera and its aim point by the same h towards the rear, so the view
    // direction is unchanged. With h = 10 the camera stands 20 behind and aims at the target
    // itself.
    const float e = lookBack ? -1.0f : 0.0f;
    CameraView view;
    view.position = target + forward * ((e - 1.0f) * h) + Vector3(0.0f, 0.0f, q + 20.0f);
    const Vector3 lookAt = target + forward * ((e + 1.0f) * h);
    const Vector3 d = lookAt - view.position;
    view.direction = d.IsNonZero() ? d.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
    // The view looks steeply down, so the car's heading serves as up and points to the top of the
    // screen.
    view.up = forward;
    return view;
}

// --- The widget ------------------------------------------------------------------------------------

struct RacingCamera::CarFrame {
    // What the cameras aim at; position below is the body's origin, from which the inside views
    // are measured.
    Vector3 target;
    Vector3 position;
    Quaternion orientation;
    Vector3 forward{0.0f, 1.0f, 0.0f};
    // Taken from the drawn state, whereas entitySpeed comes from the entity; the shake uses the
    // latter.
    Vector3 velocity;
    float throttle = 0.0f;
    float brake = 0.0f;
    float tilt = 0.0f;          // the drawn state's head-tilt value
    float entitySpeed = 0.0f;   // m/s
    bool hasEntity = false;
};

RacingCamera::RacingCamera()
{
    // This replaces the shared set, including values put there by SetCameraShakeSettings, whenever
    // the data root has the node.
    LoadCameraShakeSettings(GetDataRoot());
    orbit.SetDistanceLimits(2.5f, 50.0f);
    orbit.SetHeightLimits(0.0f, std::numeric_limits<float>::infinity());
}

RacingCamera::~RacingCamera()
{
    delete raycaster;
}

void RacingCamera::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    // A missing key goes back to its default. The new distances reach the follow and orbit
    // controllers only at the next Snap.
    cameraDistance = node->GetFloat("cameraDistance", 7.0f);
    cameraLongDistance = node->GetFloat("cameraLongDistance", 8.0f);
    cameraHeight = node->GetFloat("cameraHeight", 1.5f);
    cameraLongHeight = node->GetFloat("cameraLongHeight", 1.5f);
    targetDistance = node->GetFloat("targetDistance", 6.0f);
    targetHeight = node->GetFloat("targetHeight", 1.5f);
}

void RacingCamera::SetSceneEnv(SceneEnv* value)
{
    sceneEnv = value;
    delete raycaster;
    raycaster = value ? new EnvRaycaster(value) : nullptr;
}

bool RacingCamera::HasTrackCameras() const
{
    return track && !track->GetCameras().empty();
}

void RacingCamera::SetMode(int value)
{
    // The trackside view needs trackside cameras: without them it would stay at the origin.
    if (value == kCameraStationary && !HasTrackCameras())
        value = kCameraOrbit;
    // Compared after the fallback above: asking for trackside without such cameras while already
    // in orbit neither snaps nor fires the action.
    if (value == mode)
        return;
    mode = value;
    // What is stored is the mode really taken, so a trackside request that fell back is saved as
    // orbit. kCameraNone is not stored.
    if (saveMode && mode >= 0 && mode < kCameraModeCount)
        SetOption(kOptionCameraMode, mode);
    // Snap works on the mode member, so the mode has to be assigned first.
    Snap(ReadCar());
    // Outside free flight HandleKey no longer passes key messages on, so the release of a held key
    // would not reach the controller.
    if (mode != kCameraFree)
        freeFlight.ReleaseKeys();
    FireAction();
}

RacingCamera::CarFrame RacingCamera::ReadCar() const
{
    CarFrame f;
    Entity* entity = car ? car->GetEntity() : nullptr;
    // Without a car the views centre on the fixed point, facing +Y and at rest; hasEntity stays
    // false, which also turns the shake off.
    if (!entity) {
        f.target = f.position = fixedPosition;
        return f;
    }
    f.hasEntity = true;
    f.position = entity->GetPosition();
    f.orientation = entity->GetOrientation();
    // The camera aims at the car's reference point (its centre of gravity), not at the body's
    // origin between the axles.
    const CarPhysicsParams* params = car->GetParams();
    // The centre of gravity is given in car axes: with the car unrotated at (10, 0, 0) and the
    // centre at (0, -1, 0.5), the target is (10, -1, 0.5).
    f.target = params ? Matrix4::FromPose(f.position, f.orientation).TransformPoint(params->cgPosition) : f.position;
    const CarVisualState& state = car->GetDrawnState();
    f.velocity = state.velocity;
    f.throttle = state.throttle;
    f.brake = state.brake;
    f.tilt = state.tilt;
    f.entitySpeed = entity->GetVelocity().Length();
    const Vector3 forward = f.orientation.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    // Users of the frame may rely on a unit vector here, even from a degenerate orientation.
    f.forward = forward.IsNonZero() ? forward.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
    return f;
}

void RacingCamera::ChooseStationary(const Vector3& target, bool snap)
{
    Vector3 point;
    // The search may change the track's current camera, so the old index is read first for the
    // comparison below.
    const int previous = track ? track->GetCurrentCamera() : -1;
    // A snap takes the nearest of all; on the way the view steps only to a neighbour of the
    // camera in use, so it follows the course's order instead of jumping across the infield.
    if (!track || !(snap ? track->FindNearestCamera(target, &point) : track->NextNearestCamera(target, &point)))
        return;
    // No better neighbour was found, so the timer stays at 0 and the next frame asks again.
    if (!snap && track->GetCurrentCamera() == previous) {
        stationaryTimer = 0;
        return;
    }
    stationary.SetPosition(point);
    // Holds the chosen camera for a while, so the view cannot flicker between two that are about
    // equally near. At 16 ms a frame the next search comes after 32 frames.
    stationaryTimer = kStationarySwitchMs;
    ++stationaryChoices;
}

void RacingCamera::Snap(const CarFrame& f)
{
    // Any snap, also one made by SetMode, settles a pending request. The in-car, bonnet and
    // helicopter views need no case below because they are computed afresh each frame.
    snapRequested = false;
    switch (mode) {
    case kCameraFollow:
    case kCameraLongFollow: {
        const bool longView = mode == kCameraLongFollow;
        follow.Reset(longView ? cameraLongDistance : cameraDistance, longView ? cameraLongHeight : cameraHeight,
                     targetDistance, targetHeight, f.target, f.forward);
        follow.SetRaycastWorld(raycaster);
        break;
    }
    case kCameraStationary:
        ChooseStationary(f.target, true);
        stationary.LookAt(f.target);
        break;
    case kCameraFree:
        // Free flight starts from the view last shown.
        if (camera)
            freeFlight.SetFromCamera(camera);
        break;
    case kCameraOrbit:
        orbit.SetTarget(f.target);
        // The orbit opens behind the car, where the follow view stands: left at its last angle it
        // could open on any side of the car, at the grid beside the gantry's pillar, which then
        // filled a third of the screen.
        if (f.hasEntity) {
            // The heading is flattened so that a car on a slope does not raise or lower the
            // opening view; a car pointing straight up falls back to +Y.
            Vector3 ahead(f.forward.x, f.forward.y, 0.0f);
            ahead = ahead.IsNonZero() ? ahead.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
            // The offset runs from the eye to the target: heading +Y with distance 7 and height
            // 1.5 gives (0, 7, -1.5), which puts the eye 7 behind and 1.5 above.
            orbit.SetOffset(ahead * cameraDistance - Vector3(0.0f, 0.0f, cameraHeight));
        }
        orbit.SetRaycastWorld(raycaster);
        orbit.Zoom(0.0f);
        break;
    default:
        break;
    }
}

void RacingCamera::PollInput()
{
    DriverInput& input = GetDriverInput();
    // The modifier bits are added to the action number: Ctrl with action 23 becomes 0x8017, which
    // CameraModeForCode treats as a case of its own.
    int modifiers = 0;
    if (IsVirtualKeyDown(kVkControl))
        modifiers |= kCameraCodeCtrl;
    if (IsVirtualKeyDown(kVkShift))
        modifiers |= kCameraCodeShift;
    // Presses are handled in ascending order, each starting from the mode the one before left.
    for (int action = kCameraActionFirst; action <= kCameraActionLast; ++action)
        if (input.ConsumeActionPress(action))
            HandleCameraCode(action + modifiers);
    constexpr int kLookLeftAction = 41;
    constexpr int kLookRightAction = 42;
    constexpr int kRearViewAction = 27;
    // With several keys held, left wins over right and right over rear. Each poll overwrites a
    // value given through SetLook.
    look = input.IsActionDown(kLookLeftAction)    ? kLookLeft
           : input.IsActionDown(kLookRightAction) ? kLookRight
           : input.IsActionDown(kRearViewAction)  ? kLookBack
                                                  : kLookAhead;
}

void RacingCamera::HandleCameraCode(int code)
{
    const int next = CameraModeForCode(code, mode, stationaryAllowed, HasTrackCameras());
    if (next >= 0)
        SetMode(next);
}

bool RacingCamera::HandleMouse(const InputEvent& event)
{
    if (!mouseEnabled)
        return true;
    const int button = event.button;
    // Taken before the event changes the array, so the mouse is captured only for the first button
    // pressed and released with the last one.
    const bool anyHeld = buttons[0] || buttons[1] || buttons[2];
    if (event.type == InputEvent::kButtonDown && button >= 0 && button < 3) {
        if (!anyHeld)
            CaptureMouse();
        buttons[button] = true;
    } else if (event.type == InputEvent::kButtonUp && button >= 0 && button < 3) {
        buttons[button] = false;
        if (!(buttons[0] || buttons[1] || buttons[2]))
            ReleaseMouse();
    } else if (event.type == InputEvent::kMove && !anyHeld) {
        return false;
    }
    if (mode == kCameraFree)
        return freeFlight.HandleMouse(event);
    // Reads the buttons as the event left them, so releasing the last one is no drag and does not
    // switch modes.
    const bool drag = event.type == InputEvent::kWheel || buttons[0] || buttons[1] || buttons[2];
    if (!drag)
        return false;
    // A drag or the wheel in any mode but free flight brings up the orbit. SetMode snaps it behind
    // the car first, and the event then moves it from there.
    if (mode != kCameraOrbit)
        SetMode(kCameraOrbit);
    return orbit.HandleInput(event);
}

bool RacingCamera::HandleKey(const KeyMessage& message)
{
    // Bit 24 of lParam is the Windows extended-key flag, which tells the right Ctrl key from the
    // left.
    constexpr std::intptr_t kExtendedKey = std::intptr_t(1) << 24;
    if (message.wParam == std::uintptr_t(kVkControl) && (message.lParam & kExtendedKey) != 0) {
        if (message.message == kWmKeyDown)
            rightControl = true;
        else if (message.message == kWmKeyUp)
            rightControl = false;
    }
    // Handled before free flight gets its keys, so the combination is consumed even when that mode
    // is already on.
    if (message.message == kWmKeyDown && message.wParam == '8' && rightControl) {
        SetMode(kCameraFree);
        return true;
    }
    if (mode == kCameraFree)
        return freeFlight.HandleKey(message.message, message.wParam);
    return false;
}

void RacingCamera::PlaceInside(const CarFrame& f, float tilt)
{
    const bool back = look == kLookBack;
    Vector3 offset = kInCarOffset;
    // The driver's eye: the cockpit's locator, or the body's when the cockpit has none.
    Node* cockpit = car ? car->GetDriverNode() : nullptr;
    const Locator* pilot = cockpit ? cockpit->FindLocator("loc_pilot") : nullptr;
    if (!pilot && car && car->GetBodyNode())
        pilot = car->GetBodyNode()->FindLocator("loc_pilot");
    if (pilot)
        offset = pilot->transform.GetTranslation();
    // Looking back from the bonnet keeps the driver's eye chosen above, as IsInsideView also
    // assumes.
    if (mode == kCameraBonnet && !back) {
        offset = kBonnetOffset;
        Node* body = car ? car->GetBodyNode() : nullptr;
        if (const Locator* bonnet = body ? body->FindLocator("loc_bonnet") : nullptr)
            offset = bonnet->transform.GetTranslation();
    }
    Quaternion lookTurn;
    // A positive turn about z swings forward (+Y) towards -X, the car's left.
    if (look == kLookLeft)
        lookTurn = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), kLookSideAngle);
    else if (look == kLookRight)
        lookTurn = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), -kLookSideAngle);
    // Applied from right to left: the look turn, then the tilt about the car's x axis, then the
    // car's orientation. In another order the tilt would follow the sideways look.
    const Quaternion qc = f.orientation * Quaternion::FromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), tilt) * lookTurn;
    // Only the car's orientation moves the eye; tilt and look turn the view around it.
    Vector3 position = f.position + f.orientation.RotateVector(offset);
    Vector3 direction = qc.RotateVector(Vector3(0.0f, back ? -1.0f : 1.0f, 0.0f));
    Vector3 up = qc.RotateVector(Vector3(0.0f, 0.0f, 1.0f));
    if (lastShake.shaking) {
        // The shake is added in world axes, after the car's rotation.
        position = position + lastShake.offset;
        direction = lastShake.turn.RotateVector(direction);
        up = lastShake.turn.RotateVector(up);
    }
    ApplyCameraView(camera, CameraView{position, direction, up});
}

void RacingCamera::PlaceFollow(const CarFrame& f, int elapsedMs, float tilt)
{
    // Braking takes precedence over the throttle and counts negative: brake 0.5 with full throttle
    // gives -0.5.
    const float swing = f.brake > 0.0f ? -f.brake : f.throttle;
    // The controller writes its view into the camera; the code below reads that back and turns it,
    // so this call must come first.
    follow.Update(camera, elapsedMs, f.target, f.forward, f.velocity, swing, look == kLookBack);
    Vector3 d = camera->GetDirection();
    Vector3 u = camera->GetUp();
    // The tilt turns about the camera's own right-hand axis. If direction and up are parallel
    // there is none, and the tilt is left out.
    const Vector3 right = Vector3::Cross(d, u);
    Quaternion turn;
    if (right.IsNonZero())
        turn = Quaternion::FromAxisAngle(right.Normalized(), tilt);
    if (look == kLookLeft)
        turn = turn * Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), kLookSideAngle);
    else if (look == kLookRight)
        turn = turn * Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), -kLookSideAngle);
    d = turn.RotateVector(d);
    u = turn.RotateVector(u);
    // Only the shake's turn is used here; its offset applies to the inside views.
    if (lastShake.shaking) {
        d = lastShake.turn.RotateVector(d);
        u = lastShake.turn.RotateVector(u);
    }
    camera->SetDirection(d);
    camera->SetUp(u);
}

void RacingCamera::MoveListener(const CarFrame& f)
{
    // A trackside camera stands still, so its listener gets no velocity; in every other mode the
    // listener moves with the car.
    SetAudioListener(camera->GetPosition(), camera->GetDirection(), camera->GetUp(),
                     mode == kCameraStationary ? Vector3() : f.velocity);
}

void RacingCamera::ApplyAmbientSounds(Car* other) const
{
    // For the followed car too, the sounds go off in the helicopter, trackside and free views, so
    // the answer changes with the mode.
    if (other)
        other->SetAmbientSoundsEnabled(other == car && IsCloseView());
}

void RacingCamera::Update(std::uint32_t elapsedMs)
{
    // Without a camera or a real mode nothing happens, and a requested snap stays pending.
    if (!camera || mode < 0 || mode >= kCameraModeCount)
        return;
    // A long stall counts as one second at most, which also keeps the conversion to int in range.
    const int dt = int(std::min<std::uint32_t>(elapsedMs, 1000u));
    const CarFrame f = ReadCar();
    if (snapRequested)
        Snap(f);
    const float tilt = HeadTiltAngle(f.tilt, GetOption(kOptionHeadTiltFactor));
    // Cleared each frame so that a still frame does not repeat the last shake.
    lastShake = CameraShake{};
    // Computed whatever the mode, though only the inside and follow placements apply it. The curve
    // is in km/h, so 50 m/s is looked up as 180.
    if (shakeScale > 0.0f && f.hasEntity)
        lastShake = ComputeCameraShake(GetCameraShakeSettings(), mode, f.entitySpeed * kMsToKmh, dt, shakeScale,
                                       random ? *random : EffectsRandom());
    switch (mode) {
    case kCameraInCar:
    case kCameraBonnet:
        PlaceInside(f, tilt);
        break;
    case kCameraFollow:
    case kCameraLongFollow:
        PlaceFollow(f, dt, tilt);
        break;
    case kCameraHelicopter:
        ApplyCameraView(camera, HelicopterView(f.target, f.forward, f.velocity.Length(), look == kLookBack));
        break;
    case kCameraStationary:
        stationaryTimer -= dt;
        if (stationaryTimer < 1)
            ChooseStationary(f.target, false);
        // Aimed anew each frame, because the car moves on while the camera stays put.
        stationary.LookAt(f.target);
        stationary.Apply(camera);
        break;
    case kCameraFree:
        freeFlight.Update(dt);
        freeFlight.Apply(camera);
        break;
    case kCameraOrbit:
        orbit.SetTarget(f.target);
        orbit.Update(*camera, std::uint32_t(dt));
        break;
    default:
        break;
    }
    // Comes last because the listener copies the position and axes the camera has just been given.
    MoveListener(f);
}
