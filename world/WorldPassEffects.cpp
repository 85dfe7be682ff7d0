// The shadow, projector and motion-blur passes of the world pass.

#include "world/WorldPass.h"

#include "world/Entity.h"
#include "world/MotionBlur.h"

#include "device/RenderTarget.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Node.h"
#include "render/RenderDevice.h"

#include <cmath>

namespace {

// These passes leave stencil marks for two kinds of shadow, add a projector's light to the picture
// and blur it along the viewer's motion. CollectShadowCasters fills the two lists that the shadow
// passes read, so it has to run before them. Both shadow passes share one stencil buffer and
// normally write no colour, so a later step must turn their marks into darkness. The projector
// pass draws entries already in the render queue a second time, relying on the depth laid down
// earlier. The blur works last on a finished picture, through the two filter targets.
constexpr GLuint kAllStencilBits = ~0u;
// The flattened shadows lie this far above the ground plane (m), clear of its depth.
constexpr float kProjectedShadowLift = 0.01f;
// A light this close to the horizon (sine of its height) would flatten shadows to infinity.
constexpr float kMinimumLightHeight = 1e-3f;

// Vertex-program environment parameters of the passes.
constexpr GLuint kProjectorTextureRows = 9;    // 9 to 12
constexpr GLuint kBlurTargetProjectionRows = 20;  // 20 to 23
constexpr GLuint kBlurStrengths = 0;           // fragment program

// Eye or world coordinates to texture space: x, y and z from [-1, 1] to [0, 1].
Matrix4 EffectTextureBias()
{
    // The last row stays that of the identity, so after the divide by w a coordinate becomes 0.5 *
    // x / w + 0.5: -1 gives 0, 0 gives 0.5 and 1 gives 1.
    Matrix4 bias = Matrix4::Identity();
    for (int row = 0; row < 3; ++row) {
        bias.At(row, row) = 0.5f;
        bias.At(row, 3) = 0.5f;
    }
    return bias;
}

// Fills four consecutive parameters from first with the rows of m, so a program gets each output
// coordinate as one dot product with a row.
void LoadMatrixRows(GLenum target, GLuint first, const Matrix4& m)
{
    for (int row = 0; row < 4; ++row)
        gl.ProgramEnvParameter4fARB(target, first + GLuint(row), m.At(row, 0), m.At(row, 1), m.At(row, 2),
                                    m.At(row, 3));
}

}  // namespace

// Gives for each picture corner how far a point seen there shifts on screen when it moves by
// -velocity. The frustum planes and velocity must both be in eye coordinates, since the projection
// alone is applied to them. A shift of 0.1 in projected x at width 512 yields 51.2.
void ComputeMotionBlurCornerVelocities(const Camera& camera, const Vector3& velocity, float width, float height,
                                       Vector2 corners[kMotionBlurCornerCount])
{
    const Frustum& frustum = camera.GetFrustum();
    const Matrix4& projection = camera.GetProjection();
    // This order, counter-clockwise from the lower left, must match the positions array in
    // ApplyMotionBlur, which pairs velocities and vertices by index.
    static constexpr int kSides[kMotionBlurCornerCount][2] = {
        {Frustum::kLeft, Frustum::kBottom},
        {Frustum::kRight, Frustum::kBottom},
        {Frustum::kRight, Frustum::kTop},
        {Frustum::kLeft, Frustum::kTop},
    };
    for (int corner = 0; corner < kMotionBlurCornerCount; ++corner) {
        const Plane& a = frustum.planes[kSides[corner][0]];
        const Plane& b = frustum.planes[kSides[corner][1]];
        const Vector3 nearPoint = Plane::IntersectThree(a, b, frustum.planes[Frustum::kNear]);
        const Vector3 farPoint = Plane::IntersectThree(a, b, frustum.planes[Frustum::kFar]);
        // The shift of a projected point depends on its depth, so one depth halfway along the
        // corner's edge stands for the whole scene. With planes at 1 and 1001 that is 501.
        const Vector3 c = (nearPoint + farPoint) * 0.5f;
        const Vector3 p0 = projection.TransformPointProjective(c);
        const Vector3 p1 = projection.TransformPointProjective(c - velocity);
        corners[corner] = Vector2((p1.x - p0.x) * width, (p1.y - p0.y) * height);
    }
}

// Rebuilds both lists from scratch. They hold plain pointers taken from entities, so they go stale
// once an entity is destroyed. An entity flagged as an effect, or with a shadow mode other than 1
// or 2, lands in neither list.
void WorldPass::CollectShadowCasters()
{
    shadowVolumeCasters.clear();
    projectedShadowCasters.clear();
    for (Entity* entity : entities) {
        if (entity->GetFlags() & kEntityEffects)
            continue;
        if (entity->GetShadowMode() == 1)
            shadowVolumeCasters.push_back(entity);
        else if (entity->GetShadowMode() == 2)
            projectedShadowCasters.push_back(entity);
    }
}

// Counts volume sides in the stencil buffer, both faces in one drawing of each caster. Where
// neither two-sided stencil extension is usable no volume is drawn, and the calls at the end just
// set the common state.
void WorldPass::DrawShadowVolumes(const Vector3& lightDirection)
{
    RenderDevice* device = gRenderDevice;
    if (!device || !device->UseShaders() || shadowVolumeCasters.empty() || !lightDirection.IsNonZero())
        return;
    const GlCapabilities& caps = device->GetCapabilities();
    const bool twoSide = caps.twoSidedStencil && gl.ActiveStencilFaceEXT;
    const bool separate = !twoSide && caps.separateStencil && gl.StencilFuncSeparateATI && gl.StencilOpSeparateATI;

    // With the strict test a volume side at exactly the depth of a surface does not count.
    // GL_LEQUAL is set again at the end.
    gl.DepthFunc(GL_LESS);
    gl.Enable(GL_STENCIL_TEST);
    gl.StencilMask(kAllStencilBits);
    // Depth-pass counting: the sides facing the eye count up, those facing away count down, so
    // a pixel stays marked where its surface lies inside a volume.
    if (twoSide) {
        // The face chosen here decides which side the following StencilFunc and StencilOp calls
        // change, so each group must stay behind its own selection.
        gl.ActiveStencilFaceEXT(GL_BACK);
        gl.StencilFunc(GL_ALWAYS, 0, kAllStencilBits);
        // Wrapping makes the result independent of drawing order. In an 8-bit buffer a far side
        // drawn first takes 0 to 255 and the near side brings it back to 0; a clamped decrement
        // would stay at 0 and end at 1, a false mark.
        gl.StencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP_EXT);
        gl.ActiveStencilFaceEXT(GL_FRONT);
        gl.StencilFunc(GL_ALWAYS, 0, kAllStencilBits);
        gl.StencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP_EXT);
        gl.Enable(GL_STENCIL_TEST_TWO_SIDE_EXT);
    } else if (separate) {
        gl.StencilFuncSeparateATI(GL_ALWAYS, GL_ALWAYS, 0, kAllStencilBits);
        gl.StencilOpSeparateATI(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP_EXT);
        gl.StencilOpSeparateATI(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP_EXT);
    }

    if (twoSide || separate) {
        // Culling would drop one of the two faces and with it half of the count.
        gl.Disable(GL_CULL_FACE);
        gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        const bool show = device->IsShowingShadowVolumes();
        if (show) {
            device->SetupUiDrawing(0);
            gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            gl.Color4f(1.0f, 0.0f, 0.0f, 1.0f);
            // Without the depth test, volumes hidden behind walls show as well, and their sides
            // count as passed in the stencil buffer too.
            gl.Disable(GL_DEPTH_TEST);
        } else {
            device->UseProgram(device->GetShadowVolumeProgram());
        }
        if (show || device->GetShadowVolumeProgram()) {
            for (Entity* caster : shadowVolumeCasters) {
                if (Node* node = caster->GetSceneNode())
                    node->DrawShadowVolumes(lightDirection);
            }
        }
        if (show)
            gl.Enable(GL_DEPTH_TEST);
    }

    // Later stencil users (the flattened shadows, the darkening) set one state for both faces.
    if (twoSide) {
        gl.Disable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        gl.ActiveStencilFaceEXT(GL_FRONT);
    }
    gl.Enable(GL_CULL_FACE);
    gl.Disable(GL_STENCIL_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void WorldPass::DrawProjectedShadows(Camera& camera)
{
    RenderDevice* device = gRenderDevice;
    if (!device || projectedShadowCasters.empty() || !light)
        return;
    // Points move along the light's rays down onto the ground plane z = 0.
    const Vector3 rays = -light->GetToLight();
    // The left side is the light's height times the ray length, so rays need no unit length. A
    // light below the ground gives a negative value and is turned away too.
    if (!rays.IsNonZero() || -rays.z < kMinimumLightHeight * rays.Length())
        return;

    device->SetPassMode(RenderDevice::kPassDepthOnly);
    device->UseProgram(device->GetShadowVolumeProgram());
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.Enable(GL_STENCIL_TEST);
    // Each pixel is marked once, however many flattened casters overlap there.
    gl.StencilFunc(GL_EQUAL, 0, kAllStencilBits);
    // The first fragment takes a pixel from 0 to 1 and later ones fail the test. A pixel still
    // holding a count from DrawShadowVolumes fails as well.
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    gl.StencilMask(kAllStencilBits);

    // The plane is z = 0 with its normal up. With rays (0, -0.6, -0.8) the point (0, 0, 2) travels
    // 2.5 ray lengths and lands at (0, -1.5, 0).
    const Matrix4 flatten = Matrix4::PlanarShadow(Vector4(0.0f, 0.0f, 1.0f, 0.0f), rays);
    const Matrix4 lifted =
        Matrix4::MultiplyAffine(camera.GetViewMatrix(), Matrix4::Translation(Vector3(0.0f, 0.0f, kProjectedShadowLift)));
    // Points are flattened first, then lifted, then taken to the eye. Lifting before flattening
    // would be lost, as the flattening removes all height.
    const Matrix4 shadowView = lifted.AffineTimes(flatten);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(shadowView.m);
    for (Entity* caster : projectedShadowCasters) {
        Node* node = caster->GetSceneNode();
        if (!node)
            continue;
        gl.PushMatrix();
        gl.MultMatrixf(caster->GetWorldMatrix().m);
        node->DrawMarked();
        gl.PopMatrix();
    }

    device->SetPassMode(RenderDevice::kPassNormal);
    gl.Disable(GL_STENCIL_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Needs the queue still filled from the main drawing and the depth buffer that drawing left,
// because the marked entries are drawn again over themselves.
void WorldPass::DrawProjectorPass(Camera& camera)
{
    RenderDevice* device = gRenderDevice;
    if (!device || !projectorCamera)
        return;
    Camera& projector = *projectorCamera;

    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    // The second drawing must use the viewer's projection, or its depths would not equal the
    // stored ones.
    gl.LoadMatrixf(camera.GetProjection().m);
    gl.MatrixMode(GL_MODELVIEW);

    // Mark the queued entries of the marked entities the projector sees; submitting with the
    // projector's view culls against its frustum but leaves the nodes with its matrices, which
    // UpdateEntityNodes puts back to the camera's before the entries are drawn again.
    renderQueue.SetCamera(&projector);
    renderQueue.BeginMarking();
    const Matrix4& projectorView = projector.GetViewMatrix();
    for (Entity* entity : entities) {
        Node* node = entity->GetSceneNode();
        if (entity->IsMarked() && node)
            node->Submit(renderQueue, Matrix4::MultiplyAffine(projectorView, entity->GetWorldMatrix()));
    }
    UpdateEntityNodes(camera);

    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_ONE, GL_ONE);
    gl.Enable(GL_DEPTH_TEST);
    // Equal depth limits the added light to surfaces already visible; the depth values are final,
    // so writing them is turned off.
    gl.DepthFunc(GL_EQUAL);
    gl.DepthMask(GL_FALSE);
    device->SetPassMode(RenderDevice::kPassHeadlight);

    if (device->UseShaders()) {
        // Read from right to left: eye to world, world to projector view, projector clip space,
        // then texture space. A point in the middle of the projector's view arrives at 0.5, 0.5
        // after the divide by w.
        const Matrix4 eyeToProjector = (EffectTextureBias() * projector.GetProjection())
                                           .MultiplyByAffine(projectorView)
                                           .MultiplyByAffine(camera.GetViewMatrix().InverseAffine());
        LoadMatrixRows(GL_VERTEX_PROGRAM_ARB, kProjectorTextureRows, eyeToProjector);
    }

    renderQueue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);

    device->SetPassMode(RenderDevice::kPassNormal);
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
}

// The picture goes from the window into target a, is blurred from a into b, and b is blended back
// over the window.
void WorldPass::ApplyMotionBlur(Camera& camera, const std::int32_t* viewport, const Vector3& velocity, float strength,
                               int program)
{
    RenderDevice* device = gRenderDevice;
    // Written as a negated comparison, the strength test also turns away a NaN.
    if (!device || !device->UseShaders() || !(strength > 0.0f) || !viewport)
        return;
    RenderTarget* a = filterTargets[0];
    RenderTarget* b = filterTargets[1];
    ProgramPair* blur = device->GetMotionBlurProgram(program);
    // Without the filter buffers (ResizeScreenFilters not run, or failed) there is nothing to
    // blur into; without the program nothing to blur with.
    if (!a || !b || !copyTexture || copyWidth <= 0 || copyHeight <= 0 || !blur)
        return;
    const int width = RenderTarget::GetWidth(a);
    const int height = RenderTarget::GetHeight(a);
    // Same entry order as viewport: left, top, right, bottom, with y pointing up.
    const std::int32_t targetRect[4] = {0, height, width, 0};
    const Matrix4 targetProjection = Matrix4::Ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);

    // These groups bring back the caller's blending and viewport. Depth state is not among them,
    // so the end sets it by hand: test off, writes on.
    gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();

    // The picture into A at its size: straight from the window where the driver can, else
    // through the copy texture.
    const bool scaled = RenderTarget::CopyFromWindow(a, viewport[0], viewport[3], viewportWidth, viewportHeight);
    if (!scaled)
        CopyScreen(viewport);

    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_FALSE);
    if (!scaled) {
        // The picture may fill just part of the copy texture. A width of 800 in a texture 1024
        // wide gives s = 0.78125.
        const float s = float(viewportWidth) / float(copyWidth);
        const float t = float(viewportHeight) / float(copyHeight);
        RenderTarget::Bind(a);
        device->SetupUiDrawing(1);
        device->BindTexture(GL_TEXTURE0_ARB, GL_TEXTURE_2D, copyTexture);
        DrawScreenQuad(targetRect, s, t);
    }

    RenderTarget::Bind(b);
    gl.Viewport(0, 0, width, height);
    device->UseProgram(blur);
    device->BindTexture(GL_TEXTURE0_ARB, GL_TEXTURE_2D, RenderTarget::GetTextureName(a));
    LoadMatrixRows(GL_VERTEX_PROGRAM_ARB, kBlurTargetProjectionRows, targetProjection);
    gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, kBlurStrengths, strength, 1.0f, 1.0f, motionBlurStrength);

    Vector2 corners[kMotionBlurCornerCount];
    // The sizes are those of the target, not the window, so the velocities fit the texture being
    // blurred.
    ComputeMotionBlurCornerVelocities(camera, velocity, float(width), float(height), corners);
    const float positions[kMotionBlurCornerCount][2] = {
        {0.0f, 0.0f}, {float(width), 0.0f}, {float(width), float(height)}, {0.0f, float(height)}};
    gl.Begin(GL_QUADS);
    for (int corner = 0; corner < kMotionBlurCornerCount; ++corner) {
        // The normal carries the corner's velocity to the blur program. It must come before
        // Vertex3f, which takes the current attributes with it.
        gl.Normal3f(corners[corner].x, corners[corner].y, 0.0f);
        gl.Vertex3f(positions[corner][0], positions[corner][1], 0.0f);
    }
    gl.End();

    // Drawing returns to the window before b is read, since a target cannot be reliably sampled
    // while it is being drawn into.
    RenderTarget::Bind(nullptr);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    device->SetupUiDrawing(1);
    device->BindTexture(GL_TEXTURE0_ARB, GL_TEXTURE_2D, RenderTarget::GetTextureName(b));
    DrawScreenQuad(viewport, 1.0f, 1.0f);

    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.PopAttrib();
}
