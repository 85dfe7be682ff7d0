/*
 * Connects a RoomMirror to race cars: it creates the mirror with its camera, loads its meshes, and
 * feeds it car poses. Creation and loading come first; then ShowRoomMirror decides each frame
 * whether the mirror is on and moves its camera. Poses are read from each car's entity at the time
 * of the call, so they have to be passed again whenever the cars move.
 */
#include "game/RaceRoomMirror.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "game/RacingCamera.h"
#include "game/RoomMirror.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

namespace {

// The eye when the body has no "loc_pilot", in the car's frame (x right, y forward, z up).
const Vector3 kDefaultEye(-0.22f, -2.35f, 0.83f);

}  // namespace

bool LoadCarRoomMirror(RoomMirror& mirror, const Car* car, const std::vector<std::string>& courseMeshes,
                       const std::vector<Node*>& extra)
{
    if (!car)
        return false;
    return mirror.Load(car->GetRoomMirror(), courseMeshes, extra);
}

bool LoadRoomMirrorFiles(RoomMirror& mirror, const char* mask, const char* decoration,
                         const std::vector<std::string>& courseMeshes, const std::vector<Node*>& extra)
{
    // Zeroed first so that fields not set here hold nothing stray; valid is set by hand because no
    // car supplies this record.
    RoomMirrorSpec record{};
    record.valid = 1;
    record.mask.Set(mask);
    record.decoration.Set(decoration);
    return mirror.Load(record, courseMeshes, extra);
}

void SetRoomMirrorCar(RoomMirror& mirror, int slot, const Car* car)
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    // Returns without touching the mirror, so the slot keeps whatever it held before.
    if (!entity || !car->GetRootNode())
        return;
    mirror.SetCar(slot, car->GetRootNode(), entity->GetPosition(), entity->GetOrientation());
}

bool PlaceRoomMirrorCamera(Camera* camera, const Car* car)
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    if (!camera || !entity)
        return false;
    Vector3 eye = kDefaultEye;
    if (Node* body = car->GetBodyNode())
        if (const Locator* pilot = body->FindLocator("loc_pilot"))
            eye = pilot->transform.GetTranslation();
    const Quaternion& orientation = entity->GetOrientation();
    // The eye is in the car's frame, so it is rotated before the position is added. An unrotated
    // car at (10, 5, 0) with the default eye puts the camera at (9.78, 2.65, 0.83).
    camera->SetPosition(entity->GetPosition() + orientation.RotateVector(eye));
    camera->SetDirection(orientation.RotateVector(Vector3(0.0f, -1.0f, 0.0f)));
    camera->SetUp(orientation.RotateVector(Vector3(0.0f, 0.0f, 1.0f)));
    return true;
}

// camera is replaced before the mirror is built, since the mirror is constructed on that new
// camera.
std::unique_ptr<RoomMirror> CreateRoomMirror(RefPtr<Camera>& camera, SceneEnv* env, const Camera* from)
{
    if (from)
        camera = RefPtr<Camera>::Adopt(
            new Camera(from->GetPosition(), -from->GetDirection(), from->GetUp(), Matrix4::Identity()));
    else
        camera = RefPtr<Camera>::Adopt(
            new Camera(Vector3(), Vector3(0.0f, -1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), Matrix4::Identity()));
    auto mirror = std::make_unique<RoomMirror>(camera.Get());
    if (env)
        mirror->SetLight(env->GetLight());
    return mirror;
}

bool IsRoomMirrorView(int cameraMode)
{
    return cameraMode != kCameraHelicopter && cameraMode != kCameraStationary && cameraMode != kCameraOrbit;
}

bool ShowRoomMirror(RoomMirror& mirror, Camera* camera, const Car* car, int cameraMode, bool allowed)
{
    // The camera test stands last because it moves the camera: short-circuiting leaves the camera
    // alone while the mirror is hidden.
    const bool show = allowed && IsRoomMirrorView(cameraMode) && PlaceRoomMirrorCamera(camera, car);
    mirror.SetEnabled(show);
    return show;
}
