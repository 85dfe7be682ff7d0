// The world render pass and the screen filters over its picture.

#include "world/WorldPass.h"

#include "core/Log.h"
#include "core/MathUtil.h"
#include "device/RenderTarget.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/FrameProfiler.h"
#include "render/Light.h"
#include "render/Node.h"
#include "render/RenderDevice.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

// The single-precision depth ranges of the sky and of the near layer, widened as GL takes them.
constexpr double kSkyDepthNear = double(0.9999f);
constexpr double kNearLayerDepthFar = double(0.001f);
// How much of a shadowed pixel's colour the darkening takes away.
constexpr float kShadowDarkening = 0.6f;
// Vertex-program environment parameters the materials' programs read.
constexpr GLuint kShadowTextureRows = 5;      // 5-8: eye space to the shadow camera's texture space
constexpr GLuint kReflectionTextureRows = 13; // 13-16: eye space to the mirrored view's screen texture
constexpr GLuint kEyeToWorldRows = 17;        // 17-19: the eye-to-world rotation
constexpr GLuint kLightmapRows = 24;          // 24-27: eye space to the course lightmap's texture space

bool UseShaders() { return gRenderDevice && gRenderDevice->UseShaders(); }

// Scale 0.5 and offset 0.5 on x, y and z: clip space to texture space.
Matrix4 TextureBias()
{
    Matrix4 bias;
    for (int i = 0; i < 3; ++i) {
        bias.At(i, i) = 0.5f;
        bias.At(i, 3) = 0.5f;
    }
    return bias;
}

void LoadVertexRows(GLuint first, const Matrix4& matrix, int rows)
{
    for (int i = 0; i < rows; ++i)
        gl.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, first + GLuint(i), matrix.m[i], matrix.m[i + 4],
                                    matrix.m[i + 8], matrix.m[i + 12]);
}

void LoadProgramParameters(Camera& camera, Camera& shadowCamera)
{
    const Matrix4& view = camera.GetViewMatrix();
    const Matrix4 eyeToWorld = view.InverseAffine();
    const Matrix4 bias = TextureBias();
    LoadVertexRows(kShadowTextureRows, bias * shadowCamera.GetProjection() * shadowCamera.GetViewMatrix() * eyeToWorld,
                   4);
    // Planar reflections: the view mirrored in the world plane z = 0.
    const Matrix4 mirror = Matrix4::Scaling(Vector3(1.0f, 1.0f, -1.0f));
    LoadVertexRows(kReflectionTextureRows, bias * camera.GetProjection() * view * mirror * eyeToWorld, 4);
    Matrix4 rotation = view.Transposed();
    rotation.m[3] = rotation.m[7] = rotation.m[11] = 0.0f;  // w = 0: directions only
    LoadVertexRows(kEyeToWorldRows, rotation, 3);
    // The course lightmap lies flat over its area of the ground: x and y to [0, 1], z ignored.
    const float* area = gRenderDevice->GetLightmapArea();
    Matrix4 ground;
    ground.At(0, 0) = 1.0f / (area[2] - area[0]);
    ground.At(0, 3) = -area[0] / (area[2] - area[0]);
    ground.At(1, 1) = 1.0f / (area[3] - area[1]);
    ground.At(1, 3) = -area[1] / (area[3] - area[1]);
    ground.At(2, 2) = 0.0f;
    LoadVertexRows(kLightmapRows, ground * eyeToWorld, 4);
}

void PushMatrices()
{
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
}

void PopMatrices()
{
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
}

// Ends the pass's stage before (its GL work waited for while the profiler asks for it) and
// opens the next one (none for null): a stage's rasterising shows in its own section.
void NextStage(std::optional<ProfileScope>& stage, const char* name)
{
    if (stage && gFrameProfiler)
        gFrameProfiler->WaitForGl();
    stage.reset();
    if (name)
        stage.emplace(name);
}

void SetLinearClamped(GLuint texture)
{
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

void DrawScreenQuad(const std::int32_t* rect, float u, float v)
{
    if (!rect)
        return;
    const float left = float(rect[0]);
    const float top = float(rect[1]);
    const float right = float(rect[2]);
    const float bottom = float(rect[3]);
    gl.Viewport(0, 0, rect[2], rect[1]);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(Matrix4::Ortho(0.0f, right, 0.0f, top, -1.0f, 1.0f).m);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Begin(GL_QUADS);
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl.TexCoord2f(0.0f, 0.0f);
    gl.Vertex3f(left, bottom, 0.0f);
    gl.TexCoord2f(u, 0.0f);
    gl.Vertex3f(right, bottom, 0.0f);
    gl.TexCoord2f(u, v);
    gl.Vertex3f(right, top, 0.0f);
    gl.TexCoord2f(0.0f, v);
    gl.Vertex3f(left, top, 0.0f);
    gl.End();
}

WorldPass::WorldPass(const std::vector<Entity*>& entities)
    : entities(entities),
      shadowCamera(RefPtr<Camera>::Adopt(
          new Camera(Vector3(0.0f, 0.0f, 500.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f),
                     Matrix4::Ortho(-3000.0f, 3000.0f, -3000.0f, 3000.0f, -500.0f, 500.0f))))
{
}

WorldPass::~WorldPass()
{
    ReleaseScreenFilters();
}

void WorldPass::Submit(Camera& camera)
{
    SubmitTagged(camera, -1);
}

void WorldPass::SubmitTagged(Camera& camera, int tag)
{
    renderQueue.SetCamera(&camera);
    renderQueue.Reset();
    ForEachSubmitted(
        camera.GetViewMatrix(),
        [this](Entity& entity, const Matrix4& modelView) {
            if (Node* node = entity.GetSceneNode())
                node->Submit(renderQueue, modelView);
        },
        tag);
}

void WorldPass::UpdateEntityNodes(Camera& camera)
{
    renderQueue.SetCamera(&camera);
    const Matrix4& view = camera.GetViewMatrix();
    for (Entity* entity : entities) {
        if (Node* node = entity->GetSceneNode())
            node->UpdateWorld(Matrix4::MultiplyAffine(view, entity->GetWorldMatrix()));
    }
}

void WorldPass::SetLight(Light* newLight)
{
    if (!newLight) {
        LogError("Null light, ignored.");
        return;
    }
    light = newLight;
    light->Enable();
}

void WorldPass::SetShadowCamera(Camera* camera)
{
    projectorCamera = camera;
}

float WorldPass::SetMotionBlurStrength(float strength)
{
    const float old = motionBlurStrength;
    motionBlurStrength = strength;
    return old;
}

void WorldPass::ForgetEntity(Entity* entity)
{
    std::erase(shadowVolumeCasters, entity);
    std::erase(projectedShadowCasters, entity);
}

void WorldPass::ForgetEntities()
{
    shadowVolumeCasters.clear();
    projectedShadowCasters.clear();
}

void WorldPass::Draw(Camera& camera, const std::int32_t* viewport)
{
    if (!viewport) {
        LogError("WorldPass: no viewport to draw into");
        return;
    }
    RenderDevice* device = gRenderDevice;
    const Matrix4& view = camera.GetViewMatrix();

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadMatrixf(camera.GetProjection().m);
    gl.MatrixMode(GL_MODELVIEW);
    gl.Viewport(viewport[0], viewport[3], viewport[2] - viewport[0], viewport[1] - viewport[3]);
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);

    if (UseShaders())
        LoadProgramParameters(camera, *shadowCamera);
    if (light) {
        gl.LoadMatrixf(view.m);
        light->Apply(camera);
    }

    // The shadow passes need the light's direction; without one there is nothing to cast from.
    bool shadows = shadowsEnabled;
    if (shadows && !light) {
        if (!noLightReported)
            LogWarning("WorldPass: shadows enabled without a light; shadows not drawn");
        noLightReported = true;
        shadows = false;
    }

    // Opaque world.
    std::optional<ProfileScope> stage;
    NextStage(stage, "WorldPass: opaque");
    renderQueue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
    const bool alphaToCoverage = device && device->GetCapabilities().multisample;
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GREATER, 0.5f);
    if (alphaToCoverage)
        gl.Enable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
    renderQueue.Flush(RenderQueue::kAlphaTest, RenderQueue::kSortMaterial);
    gl.Disable(GL_ALPHA_TEST);
    if (alphaToCoverage)
        gl.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);

    // The sky never occludes: no depth writes, at the far end of the depth range.
    NextStage(stage, "WorldPass: sky");
    gl.DepthMask(GL_FALSE);
    gl.DepthRange(kSkyDepthNear, 1.0);
    renderQueue.Flush(RenderQueue::kSkyOpaque, RenderQueue::kSortNone);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderQueue.Flush(RenderQueue::kSkyTransparent, RenderQueue::kSortNone);
    gl.DepthRange(0.0, 1.0);

    // Decals and the transparent world.
    NextStage(stage, "WorldPass: decals, glass and ghosts");
    renderQueue.Flush(RenderQueue::kDecal, RenderQueue::kSortMaterial);
    renderQueue.Flush(RenderQueue::kInside, RenderQueue::kSortDepth);
    gl.DepthMask(GL_TRUE);
    renderQueue.Flush(RenderQueue::kWindow, RenderQueue::kSortMaterial);

    // Ghost cars: depth first, then only the front-most surface blended, once per pixel.
    if (device) {
        device->SetupUiDrawing(0);
        device->SetPassMode(RenderDevice::kPassDepthOnly);
    }
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    renderQueue.Flush(RenderQueue::kGhostDepth, RenderQueue::kSortMaterial);
    if (device)
        device->SetPassMode(RenderDevice::kPassNormal);
    gl.DepthFunc(GL_EQUAL);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    renderQueue.Flush(RenderQueue::kGhostAlpha, RenderQueue::kSortMaterial);
    gl.DepthFunc(GL_LESS);
    gl.DepthMask(GL_FALSE);

    NextStage(stage, "WorldPass: outside and particles");
    renderQueue.Flush(RenderQueue::kOutside, RenderQueue::kSortDepth);
    renderQueue.Flush(RenderQueue::kParticle, RenderQueue::kSortDepth);

    NextStage(stage, "WorldPass: shadows and the rest");
    if (shadows) {
        CollectShadowCasters();
        DrawShadowVolumes(view.TransformVector(light->GetToLight()));
        DrawProjectedShadows(camera);
    }

    renderQueue.Flush(RenderQueue::kNoShadowVolume, RenderQueue::kSortMaterial);

    // The shadow passes changed the matrices and the light.
    if (light) {
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(view.m);
        light->Apply(camera);
    }
    gl.Disable(GL_DEPTH_TEST);

    // Every pixel the shadow passes left a stencil mark on is darkened; the intensity setting
    // does not enter it.
    if (shadows) {
        gl.MatrixMode(GL_PROJECTION);
        gl.PushMatrix();
        gl.LoadMatrixf(Matrix4::Ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f).m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        if (device)
            device->SetupUiDrawing(0);
        gl.Enable(GL_STENCIL_TEST);
        gl.StencilFunc(GL_NOTEQUAL, 0, ~0u);
        gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        gl.Color4f(0.0f, 0.0f, 0.0f, kShadowDarkening);
        gl.Begin(GL_QUADS);
        gl.Vertex3f(0.0f, 0.0f, 0.0f);
        gl.Vertex3f(1.0f, 0.0f, 0.0f);
        gl.Vertex3f(1.0f, 1.0f, 0.0f);
        gl.Vertex3f(0.0f, 1.0f, 0.0f);
        gl.End();
        gl.Disable(GL_STENCIL_TEST);
        gl.MatrixMode(GL_PROJECTION);
        gl.PopMatrix();
        gl.MatrixMode(GL_MODELVIEW);
    }

    // The additive lit pass.
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_ONE, GL_ONE);
    gl.DepthMask(GL_FALSE);
    renderQueue.Flush(RenderQueue::kLitOpaque, RenderQueue::kSortMaterial);

    // What must never be hidden by the world: in front of everything.
    gl.DepthRange(0.0, kNearLayerDepthFar);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    renderQueue.Flush(RenderQueue::kNear, RenderQueue::kSortMaterial);
    gl.Enable(GL_BLEND);
    gl.DepthRange(0.0, 1.0);
    gl.DepthMask(GL_FALSE);

    if (projectorCamera)
        DrawProjectorPass(camera);

    gl.DepthFunc(GL_EQUAL);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    NextStage(stage, nullptr);
}

void WorldPass::ReleaseScreenFilters()
{
    RenderTarget::Destroy(&filterTargets[0]);
    RenderTarget::Destroy(&filterTargets[1]);
    if (copyTexture && gl.DeleteTextures)
        gl.DeleteTextures(1, &copyTexture);
    copyTexture = 0;
    copyWidth = copyHeight = 0;
}

void WorldPass::ResizeScreenFilters(const std::int32_t* viewport)
{
    ReleaseScreenFilters();

    viewportWidth = viewport ? viewport[2] - viewport[0] : 0;
    viewportHeight = viewport ? viewport[1] - viewport[3] : 0;
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const bool npot = gRenderDevice && gRenderDevice->GetCapabilities().nonPowerOfTwoTextures;
    int targetWidth = viewportWidth / 2;
    int targetHeight = viewportHeight / 2;
    copyWidth = viewportWidth;
    copyHeight = viewportHeight;
    if (!npot) {
        copyWidth = NextPowerOfTwo(viewportWidth);
        copyHeight = NextPowerOfTwo(viewportHeight);
        targetWidth = NextPowerOfTwo(targetWidth);
        targetHeight = NextPowerOfTwo(targetHeight);
    }
    // A viewport GL cannot hold (empty, upside down or beyond the largest texture) gets no filters.
    const bool fits = targetWidth > 0 && targetHeight > 0 && copyWidth <= maxSize && copyHeight <= maxSize;
    if (fits) {
        gl.GenTextures(1, &copyTexture);
        SetLinearClamped(copyTexture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, copyWidth, copyHeight, 0, GL_RGBA, GL_FLOAT, nullptr);
        filterTargets[0] = RenderTarget::Create(targetWidth, targetHeight);
        filterTargets[1] = RenderTarget::Create(targetWidth, targetHeight);
    }
    if (fits && filterTargets[0] && filterTargets[1] && copyTexture) {
        for (RenderTarget* target : filterTargets)
            SetLinearClamped(RenderTarget::GetTextureName(target));
        return;
    }
    LogError("Can't create render target for rendering filters; disabling");
    ReleaseScreenFilters();
}

void WorldPass::CopyScreen(const std::int32_t* viewport)
{
    // Without filter buffers (never made, or the resize failed and said so) there is nothing to
    // copy into.
    if (!copyTexture || !viewport)
        return;
    gl.BindTexture(GL_TEXTURE_2D, copyTexture);
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[3], viewportWidth, viewportHeight);
}

void WorldPass::ApplyScreenGlow(Camera*, const std::int32_t* viewport)
{
    RenderDevice* device = gRenderDevice;
    if (!UseShaders() || !viewport || !copyTexture || !filterTargets[0] || !filterTargets[1])
        return;
    ProgramPair* reduce = device->GetScreenGlowProgram(0);
    ProgramPair* blur = device->GetScreenGlowProgram(1);
    if (!reduce || !blur)
        return;
    RenderTarget* a = filterTargets[0];
    RenderTarget* b = filterTargets[1];

    gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    PushMatrices();
    const std::int32_t targetRect[4] = {0, RenderTarget::GetHeight(a), RenderTarget::GetWidth(a), 0};
    const float texel[2] = {1.0f / float(RenderTarget::GetWidth(a)), 1.0f / float(RenderTarget::GetHeight(a))};
    gl.Disable(GL_BLEND);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);

    // The picture into A at the targets' size: straight from the window where the driver can
    // (no full-size copy), else through the copy texture, which the linear filter averages.
    bool bound = RenderTarget::CopyFromWindow(a, viewport[0], viewport[3], viewportWidth, viewportHeight);
    if (!bound) {
        CopyScreen(viewport);
        bound = RenderTarget::Bind(a);
        if (bound) {
            device->SetupUiDrawing(1);
            device->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, copyTexture);
            DrawScreenQuad(targetRect, float(viewportWidth) / float(copyWidth),
                           float(viewportHeight) / float(copyHeight));
        }
    }

    // The bright part, blurred along x, into B; then along y back into A. The two passes read
    // whole texels, which nearest sampling fetches at a fraction of the linear filter's cost.
    SetTargetFiltering(GL_NEAREST);
    if (bound)
        bound = RenderTarget::Bind(b);
    if (bound) {
        device->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, RenderTarget::GetTextureName(a));
        gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, glowA, glowB, 0.0f, 0.0f);
        gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 1, texel[0], 0.0f, 0.0f, 0.0f);
        device->UseProgram(reduce);
        DrawScreenQuad(targetRect, 1.0f, 1.0f);
        bound = RenderTarget::Bind(a);
    }
    if (bound) {
        device->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, RenderTarget::GetTextureName(b));
        gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, 0.0f, texel[1], 0.0f, 0.0f);
        device->UseProgram(blur);
        DrawScreenQuad(targetRect, 1.0f, 1.0f);
    }
    // The composite magnifies the glow: linear again, as the targets were made.
    SetTargetFiltering(GL_LINEAR);

    gl.Enable(GL_BLEND);
    RenderTarget::Bind(nullptr);
    if (bound) {
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        device->SetupUiDrawing(1);
        device->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, RenderTarget::GetTextureName(a));
        DrawScreenQuad(viewport, 1.0f, 1.0f);
    }

    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    PopMatrices();
    gl.PopAttrib();
}

void WorldPass::SetTargetFiltering(int filter)
{
    for (RenderTarget* target : filterTargets) {
        gl.BindTexture(GL_TEXTURE_2D, RenderTarget::GetTextureName(target));
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
}

void WorldPass::ApplyScreenLuminance(Camera*, const std::int32_t* viewport)
{
    RenderDevice* device = gRenderDevice;
    if (!UseShaders() || !viewport || !copyTexture)
        return;
    ProgramPair* luminance = device->GetScreenLuminanceProgram();
    if (!luminance)
        return;

    gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    PushMatrices();
    CopyScreen(viewport);
    const float s[2] = {float(viewportWidth) / float(copyWidth), float(viewportHeight) / float(copyHeight)};
    gl.Disable(GL_BLEND);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    device->ResetTextureStages();
    device->BindStageTexture(GL_TEXTURE_2D, copyTexture, -1);
    device->FinishTextureStages();
    device->UseProgram(luminance);
    DrawScreenQuad(viewport, s[0], s[1]);

    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    PopMatrices();
    gl.PopAttrib();
}

bool WorldPass::ClearToBackdrop(unsigned otherBuffers) const
{
    if (!backdrop)
        return false;
    GLfloat previous[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    gl.ClearColor(backdrop->r, backdrop->g, backdrop->b, backdrop->a);
    gl.Clear(GL_COLOR_BUFFER_BIT | otherBuffers);
    gl.ClearColor(previous[0], previous[1], previous[2], previous[3]);
    return true;
}
