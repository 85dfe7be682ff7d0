#pragma once
// RacingCamera: the widget that places the 3-D camera of races, replays and driving tests. It
// follows one car in one of eight modes, answers the camera keys and the mouse, tilts the view
// with the car's pull, shakes it at speed and moves the audio listener with the camera.
//
// Modes: 0 in the car, 1 on the bonnet, 2 follow, 3 long follow, 4 helicopter, 5 trackside
// (stationary), 6 free flight, 7 mouse orbit; 8 none (as constructed). The smooth following,
// the trackside look-at, the orbit and the free flight are render/'s controllers
// (RaceCamera.h, CameraOrbit.h); this widget decides which runs and feeds it.
//
//     auto* view = dynamic_cast<RacingCamera*>(windowManager->FindWidget("racingCamera"));
//     view->SetCamera(camera); view->SetTrack(track); view->SetSceneEnv(env);
//     view->SetCar(car); view->SetMode(GetOption(kOptionCameraMode));
//     ... every frame: view->PollInput(); view->Update(frameMs);
//
// The shake settings ("camera.shake" of the data root) are one set for the program, read by every
// constructor. Main thread only.

#include "core/Quaternion.h"
#include "core/Vector.h"
#include "render/CameraOrbit.h"
#include "render/RaceCamera.h"
#include "ui/Widget.h"

#include <cstdint>

class Camera;
class Car;
class CourseTrack;
class DataNode;
class MersenneTwister;
class SceneEnv;

enum RacingCameraMode : int {
    kCameraInCar = 0,
    kCameraBonnet = 1,
    kCameraFollow = 2,
    kCameraLongFollow = 3,
    kCameraHelicopter = 4,
    kCameraStationary = 5,
    kCameraFree = 6,
    kCameraOrbit = 7,
    kCameraNone = 8,
    kCameraModeCount = 8,
};

// Look directions (RacingCamera::GetLook).
enum CameraLook : int { kLookAhead = 0, kLookLeft = 1, kLookRight = 2, kLookBack = 3 };

// Camera action codes: the racing action number ("incar" 18 .. "prevCamera" 26) plus these.
constexpr int kCameraCodeCtrl = 0x8000;
constexpr int kCameraCodeShift = 0x4000;
constexpr int kCameraActionFirst = 18;   // "incar"
constexpr int kCameraActionLast = 26;    // "prevCamera"

// How the view shakes at speed ("camera.shake").
struct CameraShakeSettings {
    static constexpr int kCurveCapacity = 10;
    float strength[kCameraModeCount] = {};   // modes 0..3 from the data, the rest 0
    float distance = 0.0f;
    float angle = 0.0f;
    int curveCount = 0;
    float curve[2 * kCurveCapacity] = {};    // (km/h, rate) pairs, ascending
};

// Reads "camera.shake" of root into the program's settings; without the node the previous
// settings stay. Velocity points out of order are sorted (logged); more than ten are dropped.
void LoadCameraShakeSettings(const DataNode* root);
const CameraShakeSettings& GetCameraShakeSettings();
void SetCameraShakeSettings(const CameraShakeSettings& settings);

// One frame's shake: an offset for the in-car modes and a turn for all.
struct CameraShake {
    bool shaking = false;
    Vector3 offset;
    Quaternion turn;
};

// The frame's shake at speedKmh in mode (0..7; any other mode never shakes), from the settings
// and the generator (which draws one number, and four more on a shaking frame).
CameraShake ComputeCameraShake(const CameraShakeSettings& settings, int mode, float speedKmh, int elapsedMs,
                               float scale, MersenneTwister& random);

// The head tilt angle (rad) of tilt value a: factor x sign(a) x a^2 / (a^2 + 0.4).
float HeadTiltAngle(float a, float factor);

// The mode a camera action code selects from current, or -1 when the code does nothing.
// "nextCamera" and "prevCamera" cycle through the five driving views (modes 0 to 4); the
// trackside cameras (mode 5) come only by "stationary", when stationaryAllowed, or Ctrl with it.
int CameraModeForCode(int code, int current, bool stationaryAllowed, bool hasTrack);

// The helicopter view over target T with forward F at speed (m/s).
CameraView HelicopterView(const Vector3& target, const Vector3& forward, float speed, bool lookBack);

class RacingCamera : public Widget {
public:
    static constexpr int kStationarySwitchMs = 500;

    RacingCamera();
    ~RacingCamera() override;
    RacingCamera(const RacingCamera&) = delete;
    RacingCamera& operator=(const RacingCamera&) = delete;

    bool OnStateChanged(int) override { return false; }
    // The widget, then the distances (cameraDistance 7, cameraLongDistance 8, cameraHeight 1.5,
    // cameraLongHeight 1.5, targetDistance 6, targetHeight 1.5).
    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    bool HandleKey(const KeyMessage& message) override;
    // Places the camera for a frame of elapsedMs.
    void Update(std::uint32_t elapsedMs) override;

    void SetCamera(Camera* value) { camera = value; }
    void SetTrack(CourseTrack* value) { track = value; }
    void SetSceneEnv(SceneEnv* value);
    void SetCar(Car* value) { car = value; }
    void SetStationaryAvailable(bool on) { stationaryAllowed = on; }
    void SetViewedSlot(int slot) { viewedSlot = slot; }
    void SetSaveMode(bool on) { saveMode = on; }
    void SetMouseEnabled(bool on) { mouseEnabled = on; }
    void SetShakeScale(float value) { shakeScale = value; }
    void SetFixedPosition(const Vector3& point) { fixedPosition = point; }
    // The generator of the shake (the effects' by default; not owned).
    void SetRandom(MersenneTwister* generator) { random = generator; }

    // Mode 5 without a track (or a track without trackside cameras) becomes 7. A change is
    // stored ("cameraMode" with the save flag), snaps the camera and fires the widget's action.
    void SetMode(int mode);
    int GetMode() const { return mode; }
    void RequestSnap() { snapRequested = true; }
    // The camera actions pressed since the last poll and the look keys held.
    void PollInput();
    // One camera action code (see CameraModeForCode).
    void HandleCameraCode(int code);
    void SetLook(int value) { look = value; }
    int GetLook() const { return look; }
    bool IsInsideView() const { return mode == kCameraInCar || (mode == kCameraBonnet && look == kLookBack); }
    bool IsCloseView() const { return mode <= kCameraLongFollow || mode == kCameraOrbit; }
    // The wind and the gear changes are heard from the viewed car only, and only from close by:
    // switches them on for that car and off for any other. The scenes call it for every car
    // after the camera's update.
    void ApplyAmbientSounds(Car* other) const;

    Car* GetCar() const { return car; }
    Camera* GetCamera() const { return camera; }
    int GetViewedSlot() const { return viewedSlot; }
    bool IsStationaryAvailable() const { return stationaryAllowed; }
    int GetStationaryTimer() const { return stationaryTimer; }
    int GetStationaryChoices() const { return stationaryChoices; }
    const CameraShake& GetLastShake() const { return lastShake; }
    float GetCameraDistance() const { return cameraDistance; }
    float GetTargetHeight() const { return targetHeight; }
    const FollowCameraController& GetFollow() const { return follow; }
    const OrbitCameraController& GetOrbit() const { return orbit; }

private:
    struct CarFrame;
    CarFrame ReadCar() const;
    void Snap(const CarFrame& frame);
    bool HasTrackCameras() const;
    void ChooseStationary(const Vector3& target, bool snap);
    void PlaceInside(const CarFrame& frame, float tilt);
    void PlaceFollow(const CarFrame& frame, int elapsedMs, float tilt);
    void MoveListener(const CarFrame& frame);

    Car* car = nullptr;
    Camera* camera = nullptr;
    CourseTrack* track = nullptr;
    SceneEnv* sceneEnv = nullptr;
    MersenneTwister* random = nullptr;
    int mode = kCameraNone;
    FollowCameraController follow;
    FixedCameraController stationary;
    OrbitCameraController orbit;
    FreeCameraController freeFlight;
    class EnvRaycaster;
    EnvRaycaster* raycaster = nullptr;   // owned
    bool buttons[3] = {false, false, false};
    float cameraDistance = 7.0f;
    float cameraLongDistance = 8.0f;
    float cameraHeight = 1.5f;
    float cameraLongHeight = 1.5f;
    float targetDistance = 6.0f;
    float targetHeight = 1.5f;
    bool stationaryAllowed = false;
    bool snapRequested = false;
    bool saveMode = true;
    bool mouseEnabled = true;
    bool rightControl = false;
    Vector3 fixedPosition{0.0f, 0.0f, 2.0f};
    float shakeScale = 1.0f;
    int viewedSlot = -1;
    int look = kLookAhead;
    int stationaryTimer = 0;
    int stationaryChoices = 0;   // how often a new trackside camera was taken
    CameraShake lastShake;
};
