/*
 * Fits a textured quad to the road beneath the car. Update builds four corners from the tyre
 * positions, drops each to the ground and sets valid. Submit queues the quad only while valid
 * holds, and Draw emits the stored corners without testing it again, so Update has to run before
 * Submit in each frame.
 */
#include "car/looks/UnderShadow.h"

#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"
#include "world/ScenePhysics.h"

namespace {

constexpr float kFrontReach = 28.0f / 75.0f;  // of the wheelbase, ahead of the front wheels
constexpr float kBackReach = 25.0f / 75.0f;   // behind the back wheels
constexpr float kRayLift = 0.1f;              // m
constexpr float kShadowRayLength = 2.0f;            // m
constexpr float kShadowAboveGround = 0.01f;         // m

}  // namespace

UnderShadow::UnderShadow()
{
    if (gRenderDevice)
        material = RefPtr<Material>::Adopt(gRenderDevice->GetMaterial("material.fx.underShadow"));
}

UnderShadow::~UnderShadow() = default;

bool UnderShadow::Update(const Matrix4& carWorld, const Vector3 tyreBottoms[4], float frontTyreWidth, ScenePhysics* env)
{
    valid = false;
    Vector3 c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = carWorld.TransformPoint(tyreBottoms[i]);
    const float track = (c[1] - c[0]).Length();
    const float wheelbase = (c[1] - c[3]).Length();
    if (!env || track <= 0.0f || wheelbase <= 0.0f)
        return false;
    // Scaling about the opposite tyre moves each front corner out by the whole tyre width: a track
    // of 1.5 m and a width of 0.2 m give s = 1.133, and a front edge 1.9 m long.
    const float s = (frontTyreWidth + track) / track;
    const Vector3 f0 = c[1] + (c[0] - c[1]) * s;
    const Vector3 f1 = c[0] + (c[1] - c[0]) * s;
    const Vector3 b0 = c[3] + (c[2] - c[3]) * s;
    const Vector3 b1 = c[2] + (c[3] - c[2]) * s;
    const float front = (kFrontReach * wheelbase + wheelbase) / wheelbase;
    const float back = (kBackReach * wheelbase + wheelbase) / wheelbase;
    Vector3 placed[4] = {
        b0 + (f0 - b0) * front,  // A, front left
        b1 + (f1 - b1) * front,  // B, front right
        f0 + (b0 - f0) * back,   // C, back left
        f1 + (b1 - f1) * back,   // D, back right
    };
    // Starting above the tyre bottom lets the ray find road slightly higher than it. A corner at z
    // 5.0 starts at 5.1, and a hit 0.15 m down leaves it at 4.96.
    for (Vector3& corner : placed) {
        corner.z += kRayLift;
        RaycastHit hit;
        if (!env->Raycast(corner, Vector3{0.0f, 0.0f, -1.0f}, kShadowRayLength, &hit))
            return false;
        corner.z = corner.z - hit.distance + kShadowAboveGround;
    }
    // Copied only after all four rays hit, so corners never mixes two updates.
    for (int i = 0; i < 4; ++i)
        corners[i] = placed[i];
    valid = true;
    return true;
}

void UnderShadow::Submit(RenderQueue& queue, const Matrix4& parentWorld)
{
    Node::Submit(queue, parentWorld);
    Camera* camera = queue.GetCamera();
    if (!IsVisible() || !valid || !material || !camera)
        return;
    queue.Add(material->GetLayer(), this, camera->GetViewMatrix().m, material.Get(), 1.0f);
}

void UnderShadow::Draw()
{
    if (!material || !material->Apply(&params, nullptr))
        return;
    const Vector3& a = corners[0];
    const Vector3& b = corners[1];
    const Vector3& c = corners[2];
    const Vector3& d = corners[3];
    // Two triangles share the diagonal from A to D, since four corners dropped separately need not
    // lie in one plane.
    gl.Begin(GL_TRIANGLES);
    gl.TexCoord2f(0.0f, 1.0f);
    gl.Vertex3f(a.x, a.y, a.z);
    gl.TexCoord2f(0.0f, 0.0f);
    gl.Vertex3f(c.x, c.y, c.z);
    gl.TexCoord2f(1.0f, 0.0f);
    gl.Vertex3f(d.x, d.y, d.z);
    gl.TexCoord2f(0.0f, 1.0f);
    gl.Vertex3f(a.x, a.y, a.z);
    gl.TexCoord2f(1.0f, 0.0f);
    gl.Vertex3f(d.x, d.y, d.z);
    gl.TexCoord2f(1.0f, 1.0f);
    gl.Vertex3f(b.x, b.y, b.z);
    gl.End();
}
