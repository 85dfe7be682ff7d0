/*
 * Renders the surroundings of a point into the six faces of a cube texture, a few faces per
 * update. Create builds the cameras, texture and target; Update then aims all face cameras from
 * the map's current position and draws the faces that are due, continuing round the cube from
 * where the last update stopped. RenderFace borrows the environment's own submit and draw, so an
 * environment must be set before anything is rendered. Without a target, Update does nothing.
 */
#include "world/EnvironmentMap.h"

#include "world/SceneEnv.h"

#include "core/Log.h"
#include "core/Matrix.h"
#include "device/RenderTarget.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Texture.h"

#include <numbers>

namespace {

constexpr float kFaceNear = 0.1f;  // metres

struct FaceOrientation {
    Vector3 direction;
    Vector3 up;
};

// OpenGL's cube face order; the ups are those under which a face drawn into a framebuffer
// matches the way GL samples it.
const FaceOrientation kFaces[EnvironmentMap::kFaceCount] = {
    {{1, 0, 0}, {0, -1, 0}},
    {{-1, 0, 0}, {0, -1, 0}},
    {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}},
    {{0, 0, 1}, {0, -1, 0}},
    {{0, 0, -1}, {0, -1, 0}},
};

// A 90-degree view with aspect 1 makes the six faces meet edge to edge, with neither gap nor
// overlap.
Matrix4 FaceProjection(float far)
{
    return Matrix4::Perspective(std::numbers::pi_v<float> / 2.0f, 1.0f, kFaceNear, far);
}

}  // namespace

EnvironmentMap::EnvironmentMap() = default;

EnvironmentMap::~EnvironmentMap()
{
    Release();
}

void EnvironmentMap::GetFaceOrientation(int face, Vector3* direction, Vector3* up)
{
    if (face < 0 || face >= kFaceCount) {
        LogError("Unexpected cube map face %d", face);
        *direction = *up = Vector3(1.0f, 0.0f, 0.0f);
        return;
    }
    *direction = kFaces[face].direction;
    *up = kFaces[face].up;
}

bool EnvironmentMap::Create(int faceWidth, int faceHeight, float far)
{
    // Drops what an earlier Create made, so calling it again leaks nothing; a call rejected below
    // therefore also leaves the map empty.
    Release();
    // Written as a negated comparison so that a NaN far plane is rejected too.
    if (faceWidth <= 0 || faceHeight <= 0 || !(far > kFaceNear)) {
        LogError("EnvironmentMap: bad face size or far plane; width=%d height=%d far=%g", faceWidth, faceHeight,
                 double(far));
        return false;
    }
    farPlane = far;
    camera = new Camera(Vector3(), kFaces[0].direction, kFaces[0].up, FaceProjection(far));
    for (int face = 0; face < kFaceCount; ++face)
        faceCameras[face] = new Camera(Vector3(), kFaces[face].direction, kFaces[face].up, FaceProjection(far));
    viewport[0] = 0;
    viewport[1] = faceHeight;
    viewport[2] = faceWidth;
    viewport[3] = 0;
    texture = RefPtr<Texture>::Adopt(new Texture);
    texture->RecordRenderTarget(faceWidth, faceHeight, true);
    target = RenderTarget::CreateCube(faceWidth, faceHeight, texture->GetGlName());
    if (!target) {
        // Only the texture is dropped here; the cameras stay until Release or the next Create.
        texture = nullptr;
        LogError("Can't create cube render target for envmap.");
        return false;
    }
    return true;
}

void EnvironmentMap::Release()
{
    // The target draws into the texture, so it goes first. Every pointer ends up null, which makes
    // a second Release harmless.
    RenderTarget::Destroy(&target);
    texture = nullptr;
    if (camera)
        camera->Release();
    camera = nullptr;
    for (Camera*& faceCamera : faceCameras) {
        if (faceCamera)
            faceCamera->Release();
        faceCamera = nullptr;
    }
}

void EnvironmentMap::SetPosition(const Vector3& point)
{
    if (camera)
        camera->SetPosition(point);
}

Texture* EnvironmentMap::GetTexture() const
{
    return target ? texture.Get() : nullptr;
}

void EnvironmentMap::Update()
{
    if (!target)
        return;  // Create failed and said so
    if (!environment) {
        // The flag limits the message to one per map, since Update runs every frame.
        if (!noEnvironmentReported)
            LogError("EnvironmentMap: no scene environment to render");
        noEnvironmentReported = true;
        return;
    }
    // After the first full pass nextFace is 0 again. Level 0 then draws faces 0 and 1, 2 and 3, 4
    // and 5; level 1 draws 0 to 3, then 4, 5, 0, 1, then 2 to 5.
    int faces = kFaceCount;
    if (nextFace < 0)
        nextFace = 0;  // the first update fills the whole cube
    else if (updateLevel == 0)
        faces = 2;
    else if (updateLevel == 1)
        faces = 4;
    // Every face looks out from where the map stands now.
    SetupFaceCameras(faceCameras);
    for (int i = 0; i < faces; ++i) {
        RenderFace(nextFace);
        nextFace = (nextFace + 1) % kFaceCount;
        RenderTarget::Bind(nullptr);
    }
}

// When the face cannot be bound it keeps its old contents, and Update still moves on to the next
// one.
void EnvironmentMap::RenderFace(int face)
{
    if (!RenderTarget::BindCubeFace(target, face))
        return;  // the target logged why
    // glClear obeys the depth mask, so with depth writes left off by an earlier draw the depth
    // clear would have no effect.
    gl.DepthMask(GL_TRUE);
    if (clearsColour) {
        gl.ClearColor(clearColour.x, clearColour.y, clearColour.z, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (!environment->ClearToBackdrop(GL_DEPTH_BUFFER_BIT)) {
        gl.Clear(GL_DEPTH_BUFFER_BIT);  // the colour comes from the sky and the scene
    }
    Camera& faceCamera = *faceCameras[face];
    // Stencil shadows need a stencil buffer the cube's framebuffer does not have.
    const bool shadows = environment->GetShadowsEnabled();
    // The setting belongs to the shared environment, so it is put back after the draw; otherwise
    // the main view would lose its shadows.
    environment->SetShadowsEnabled(false);
    environment->Submit(faceCamera);
    environment->Draw(faceCamera, viewport);
    environment->SetShadowsEnabled(shadows);
    gl.Flush();
}

void EnvironmentMap::SetupFaceCamera(Camera& faceCamera, int face) const
{
    Vector3 direction;
    Vector3 up;
    GetFaceOrientation(face, &direction, &up);
    faceCamera.SetDirection(direction);
    faceCamera.SetUp(up);
}

void EnvironmentMap::SetupFaceCameras(Camera* const* cameras) const
{
    if (!cameras)
        return;
    // Before Create there is no camera, so the position defaults and the projection is built from
    // farPlane. That is still 0 then, and 1.0 replaces it to keep the far plane beyond the near
    // one.
    const Vector3 position = camera ? camera->GetPosition() : Vector3();
    const Matrix4 projection = camera ? camera->GetProjection() : FaceProjection(farPlane > kFaceNear ? farPlane : 1.0f);
    for (int face = 0; face < kFaceCount; ++face) {
        // Callers may pass null entries for faces they do not need.
        if (!cameras[face])
            continue;
        cameras[face]->SetPosition(position);
        SetupFaceCamera(*cameras[face], face);
        cameras[face]->SetProjection(projection);
    }
}
