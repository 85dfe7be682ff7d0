#include "game/RoomMirror.h"

#include "car/CarPhysicsData.h"
#include "core/Log.h"
#include "game/LowDetailCar.h"
#include "core/MathUtil.h"
#include "core/Matrix.h"
#include "core/OptionCatalogue.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/NodePieces.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"
#include "render/SkyElem.h"
#include "ui/UiDrawing.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <cmath>

namespace {

constexpr float kFarPerRange = 300.0f;
constexpr float kFarBase = 100.0f;
// Meshes whose bounding sphere spans less than a pixel across in the glass are left out: the
// far cars' wheel nuts, lamps and badges cost a draw each and leave at most a pixel's tint.
constexpr float kSmallestPixelRadius = 0.5f;

void Release(Node*& node)
{
    if (node) {
        node->Release();
        node = nullptr;
    }
}

// Moves a mesh modelled in screen heights onto the screen: centred on its box's centre, one unit a
// screen height, x placed in units of three quarters of the screen width.
void PlaceMesh(Node* mesh, float screenWidth, float screenHeight)
{
    if (!mesh)
        return;
    const Vector3 c = mesh->GetWorldBounds(Matrix4::Identity()).Center();
    Matrix4 m = Matrix4::Identity();
    m.m[0] = screenHeight;
    m.m[5] = screenHeight;
    m.m[12] = c.x * screenWidth * 0.75f - c.x * screenHeight;
    m.m[13] = c.y * screenHeight - c.y * screenHeight;
    mesh->SetLocalTransform(m);
}

}  // namespace

RoomMirror::RoomMirror(Camera* mirrorCamera) : env(SceneEnv::Create(0.0f)), camera(mirrorCamera) {}

RoomMirror::~RoomMirror()
{
    if (env)
        SceneEnv::Destroy(env);
    Release(mirrorMesh);
    Release(frameMesh);
}

bool RoomMirror::Load(const RoomMirrorSpec& record, const std::vector<std::string>& courseMeshes,
                      const std::vector<Node*>& extra)
{
    if (!record.valid) {
        LogWarning("room mirror is invalid");
        return false;
    }
    Release(mirrorMesh);
    Release(frameMesh);
    if (record.mask.Get()[0])
        mirrorMesh = LoadNode(record.mask.Get());
    if (record.decoration.Get()[0])
        frameMesh = LoadNode(record.decoration.Get());
    if (!course && env) {
        course = env->CreateEntity(1);
        RefPtr<Node> merged;
        for (const std::string& path : courseMeshes) {
            if (!merged)
                merged = RefPtr<Node>::Adopt(LoadNode(path.c_str()));
            else
                merged->AttachFile(path.c_str());
        }
        if (merged) {
            // The course files merge the whole course into a mesh or two per material, which no
            // view culls: cut into pieces, the mirror draws only what lies behind the car.
            RefPtr<Node> root = RefPtr<Node>::Adopt(MakeGridPieces(*merged, coursePieceCell));
            for (Node* node : extra) {
                if (!node)
                    continue;
                root->AddChild(node);
                if (const auto* sky = dynamic_cast<const SkyElem*>(node); sky && sky->GetFlatUnderside())
                    env->SetBackdrop(sky->GetFlatUnderside());
            }
            course->SetNode(root.Get());
        }
    }
    return true;
}

void RoomMirror::SetCar(int slot, Node* root, const Vector3& position, const Quaternion& orientation)
{
    if (slot < 0 || slot >= kCars || !root || !env)
        return;
    if (!cars[slot]) {
        cars[slot] = env->CreateEntity(1);
        if (lowDetailCars) {
            if (!standInMaker)
                standInMaker = std::make_unique<LowDetailCars>();
            standIns[slot] = RefPtr<LowDetailCar>::Adopt(standInMaker->Make(*root));
        }
        cars[slot]->SetNode(standIns[slot] ? standIns[slot].Get() : root);
        carNodes[slot] = root;
        // The tree's bounds may be cached in the world (the main view asked first), so only
        // their size is taken: a sphere of the whole diagonal round the car's origin holds the
        // car wherever in its box the origin lies.
        const BoundingBox bounds = root->GetWorldBounds(Matrix4::Identity());
        const bool empty = !(bounds.max.x >= bounds.min.x);
        carRadii[slot] = empty ? 0.0f : (bounds.max - bounds.min).Length();
    }
    if (standIns[slot])
        standIns[slot]->SetLocalTransform(carNodes[slot]->GetLocalTransform());
    cars[slot]->SetPosition(position);
    cars[slot]->SetOrientation(orientation);
}

Node* RoomMirror::GetShownNode(int slot) const
{
    if (slot < 0 || slot >= kCars)
        return nullptr;
    return standIns[slot] ? standIns[slot].Get() : carNodes[slot];
}

LowDetailCar* RoomMirror::GetStandIn(int slot) const
{
    return slot >= 0 && slot < kCars ? standIns[slot].Get() : nullptr;
}

void RoomMirror::SetLight(Light* light)
{
    if (env)
        env->SetLight(light);
}

void RoomMirror::RemoveCar(int slot)
{
    if (slot < 0 || slot >= kCars || !cars[slot])
        return;
    env->RemoveEntity(cars[slot]);
    cars[slot] = nullptr;
    carNodes[slot] = nullptr;
    standIns[slot] = nullptr;
}

void RoomMirror::SetEnabled(bool on)
{
    enabled = on && rect[2] > rect[0] && rect[3] > rect[1];
}

void RoomMirror::MirrorRectangle(const BoundingBox& bounds, int viewportWidth, int viewportHeight, int out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0;
    const Vector3 size = bounds.max - bounds.min;
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y))
        return;
    const Vector3 c = bounds.Center();
    const float cx = float(viewportWidth) * 0.75f * c.x;
    const float cy = float(viewportHeight) * c.y;
    const float halfWidth = size.x * float(viewportHeight) * 0.5f;
    const float halfHeight = size.y * float(viewportHeight) * 0.5f;
    out[0] = int(cx - halfWidth);
    out[2] = int(cx + halfWidth);
    out[1] = int(cy - halfHeight);
    out[3] = int(cy + halfHeight);
}

Matrix4 RoomMirror::MirrorProjection(const int r[4], float range)
{
    const int width = r[2] - r[0];
    const int height = r[3] - r[1];
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    Matrix4 projection = Matrix4::Perspective(kFovDegrees * kPi / 180.0f, aspect, kNear, range * kFarPerRange + kFarBase);
    // Left and right change places, as in a mirror.
    projection.m[0] = -projection.m[0];
    return projection;
}

void RoomMirror::LayoutOnScreen(const std::int32_t virtualScreen[4])
{
    if (!gRenderDevice)
        return;
    const std::int32_t* viewport = gRenderDevice->GetViewport();
    Layout(viewport[2] - viewport[0], viewport[1] - viewport[3], float(virtualScreen[2] - virtualScreen[0]),
           float(virtualScreen[1] - virtualScreen[3]));
}

void RoomMirror::Layout(int viewportWidth, int viewportHeight, float screenWidth, float screenHeight)
{
    PlaceMesh(frameMesh, screenWidth, screenHeight);
    PlaceMesh(mirrorMesh, screenWidth, screenHeight);
    const BoundingBox bounds = mirrorMesh ? mirrorMesh->GetWorldBounds(Matrix4::Identity()) : BoundingBox();
    MirrorRectangle(bounds, viewportWidth, viewportHeight, rect);
    if (rect[2] <= rect[0] || rect[3] <= rect[1]) {
        if (enabled || mirrorMesh)
            LogWarning("RoomMirror: the mirror's rectangle is empty; the mirror is off");
        enabled = false;
        return;
    }
    const Matrix4 projection = MirrorProjection(rect, GetOption(kOptionRoomMirrorRange));
    if (camera)
        camera->SetProjection(projection);
    // A metre at depth d spans m[5] x height / 2 / d pixels of the glass.
    farDepth = LowDetailCar::kFarCell * projection.m[5] * float(rect[3] - rect[1]) * 0.5f / kFarCellPixels;
    if (env)
        env->GetRenderQueue().SetSmallestRadiusPerDepth(
            RenderQueue::SmallestRadiusPerDepth(projection.m[5], rect[3] - rect[1], kSmallestPixelRadius));
}

void RoomMirror::ShowCars()
{
    const Frustum* frustum = camera ? &camera->GetFrustum() : nullptr;
    for (int slot = 0; slot < kCars; ++slot) {
        if (!carNodes[slot])
            continue;
        bool shown = slot != ownSlot;
        if (shown && frustum) {
            const Sphere sphere{camera->GetViewMatrix().TransformPoint(cars[slot]->GetPosition()), carRadii[slot]};
            shown = frustum->TestSphere(sphere) != kFrustumOutside;
            if (standIns[slot])
                standIns[slot]->ShowFar(-sphere.center.z > farDepth);
        }
        GetShownNode(slot)->SetVisible(shown);
    }
}

bool RoomMirror::IsCarShown(int slot) const
{
    const Node* shown = GetShownNode(slot);
    return shown && shown->IsVisible();
}

void RoomMirror::Draw()
{
    if (!enabled || !env || !camera)
        return;
    // The cars' nodes are the race's own: the main view gets them back as they were (the own car
    // shown, a ghost's body hidden) once the mirror has its picture.
    bool wasVisible[kCars] = {};
    for (int slot = 0; slot < kCars; ++slot)
        wasVisible[slot] = carNodes[slot] && carNodes[slot]->IsVisible();
    ShowCars();
    const std::int32_t viewport[4] = {rect[0], rect[3], rect[2], rect[1]};
    // No GL_ENABLE_BIT: the device keeps which texture targets and shader programs are enabled,
    // and popping them behind its back left it believing programs on that were off, so the next
    // picture (the mirror's own, over a frame that had drawn nothing before it) came out white.
    // The world pass sets every switch it draws with; the scissor, depth and culling switches
    // come back with their own groups.
    gl.PushAttrib(GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_SCISSOR_BIT | GL_TRANSFORM_BIT);
    // The world's pass loads its own projection; the frame is drawn with the caller's.
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    gl.DepthMask(GL_TRUE);
    if (!env->ClearToBackdrop(GL_DEPTH_BUFFER_BIT))
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    // The mirrored projection turns the winding round.
    gl.FrontFace(GL_CW);
    env->SetShadowsEnabled(false);
    env->Submit(*camera);
    env->Draw(*camera, viewport);
    env->SetShadowsEnabled(true);
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.PopAttrib();
    for (int slot = 0; slot < kCars; ++slot)
        if (carNodes[slot])
            carNodes[slot]->SetVisible(wasVisible[slot]);
    if (frameMesh) {
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        BeginUiDrawing(1);
        gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        frameMesh->Draw();
    }
}
