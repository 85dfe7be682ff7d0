#include "render/SkySun.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/MathUtil.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kSunSizeDivisor = 25.0f;    // the sun's half-size is its distance over this
constexpr float kMinVisibility = 0.001f;    // at or below, no flare is drawn

bool OcclusionQueriesAvailable()
{
    return gl.GenQueriesARB != nullptr && (gRenderDevice == nullptr || gRenderDevice->GetCapabilities().occlusionQuery);
}

// A quad at centre, half-size h in x and y, counter-clockwise from the lower left.
void Quad(const Vector3& centre, float h, bool textured)
{
    gl.Begin(GL_QUADS);
    if (textured)
        gl.TexCoord2f(0.0f, 0.0f);
    gl.Vertex3f(centre.x - h, centre.y - h, centre.z);
    if (textured)
        gl.TexCoord2f(1.0f, 0.0f);
    gl.Vertex3f(centre.x + h, centre.y - h, centre.z);
    if (textured)
        gl.TexCoord2f(1.0f, 1.0f);
    gl.Vertex3f(centre.x + h, centre.y + h, centre.z);
    if (textured)
        gl.TexCoord2f(0.0f, 1.0f);
    gl.Vertex3f(centre.x - h, centre.y + h, centre.z);
    gl.End();
}

}  // namespace

SkySun::SkySun(Camera* camera, const Vector3& position, const char* skyName, const std::int32_t viewport[4])
    : sunPosition(position)
{
    if (!OcclusionQueriesAvailable())
        return;
    LoadFlares(skyName);
    sunDistance = position.Length();
    halfSize = sunDistance / kSunSizeDivisor;
    gl.GenQueriesARB(1, &query);
    // The first read must find a finished query.
    gl.BeginQueryARB(GL_SAMPLES_PASSED_ARB, query);
    gl.EndQueryARB(GL_SAMPLES_PASSED_ARB);
    if (camera != nullptr && viewport != nullptr) {
        const Matrix4& projection = camera->GetProjection();
        const Vector3 a = projection.TransformPointProjective(Vector3(-halfSize, 0.0f, -sunDistance));
        const Vector3 b = projection.TransformPointProjective(Vector3(halfSize, 0.0f, -sunDistance));
        const float width = std::fabs(static_cast<float>(viewport[2] - viewport[0]));
        const float pixels = (b - a).Length() * 0.5f * width;
        const int w = pixels == pixels && pixels < 65535.0f ? static_cast<int>(pixels) : 0;
        totalSamples = w * w;
    }
}

SkySun::~SkySun()
{
    for (LensFlare& flare : flares)
        if (flare.material != nullptr)
            flare.material->Release();
    if (query != 0 && gl.DeleteQueriesARB != nullptr)
        gl.DeleteQueriesARB(1, &query);
}

void SkySun::LoadFlares(const char* skyName)
{
    const DataNode* root = GetDataRoot();
    const DataNode* sky = root != nullptr && skyName != nullptr ? root->FindPathf("sky.%s", skyName) : nullptr;
    if (sky == nullptr || gRenderDevice == nullptr)
        return;
    for (const DataNode* child = sky->FirstChild(); child != nullptr; child = child->Next()) {
        if (std::strcmp(child->Name(), "lensFlare") != 0)
            continue;
        const char* materialName = child->GetString("material", nullptr);
        if (materialName == nullptr)
            continue;
        Material* material = gRenderDevice->GetMaterial(materialName);
        AddFlare(material, child->GetFloat("distance", 0.0f), child->GetFloat("scale", 0.0f));
        material->Release();
    }
}

void SkySun::AddFlare(Material* material, float distance, float scale)
{
    if (material == nullptr)
        return;
    material->AddRef();
    flares.push_back({material, scale, distance});
}

void SkySun::Submit(RenderQueue& queue, const Matrix4& parentWorld)
{
    if (flares.empty() || query == 0)
        return;
    Camera* camera = queue.GetCamera();
    if (camera == nullptr)
        return;
    sunEye = camera->GetViewMatrix().TransformPoint(camera->GetPosition() + sunPosition);
    UpdateWorld(parentWorld);
    Material* first = flares.front().material;
    queue.Add(first->GetLayer(), this, GetWorldTransform().m, first, 0.0f);
    const Vector3 toCentre = Vector3(0.0f, 0.0f, -sunDistance) - sunEye;
    flareLength = toCentre.Length();
    flareAxis = flareLength > 0.0f ? toCentre * (1.0f / flareLength) : Vector3();
}

float SkySun::MeasureVisibility()
{
    if (query == 0)
        return 0.0f;
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.DepthRange(0.9999, 1.0);
    GLuint samples = 0;
    gl.GetQueryObjectuivARB(query, GL_QUERY_RESULT_ARB, &samples);
    // A plain quad: the state a flare's material left (alpha testing) must not drop samples.
    if (gRenderDevice != nullptr)
        gRenderDevice->SetupUiDrawing(0);
    gl.Disable(GL_ALPHA_TEST);
    gl.BeginQueryARB(GL_SAMPLES_PASSED_ARB, query);
    Quad(sunEye, halfSize, false);
    gl.EndQueryARB(GL_SAMPLES_PASSED_ARB);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthRange(0.0, 1.0);
    if (totalSamples <= 0)
        return 0.0f;
    return ClampFloat(static_cast<float>(samples) / static_cast<float>(totalSamples), 0.0f, 1.0f);
}

void SkySun::Draw()
{
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();  // everything is in eye space
    const float visibility = MeasureVisibility();
    lastVisibility = visibility;
    if (visibility <= kMinVisibility)
        return;
    gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (const LensFlare& flare : flares) {
        // Only the sun itself can hide behind scenery.
        if (flare.distance == 0.0f)
            gl.Enable(GL_DEPTH_TEST);
        else
            gl.Disable(GL_DEPTH_TEST);
        DrawFlare(flare, sunEye + flareAxis * (flare.distance * flareLength), visibility);
    }
    gl.PopAttrib();
}

void SkySun::DrawFlare(const LensFlare& flare, const Vector3& centre, float visibility)
{
    if (!flare.material->Apply(&params, nullptr))
        return;
    gl.Color4f(1.0f, 1.0f, 1.0f, visibility);
    Quad(centre, halfSize * flare.scale, true);
}
