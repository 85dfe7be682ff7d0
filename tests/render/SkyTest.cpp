// The sky: elements that keep their place on screen, the turning sky animation, and the sun's
// lens flares behind an occlusion query on Mesa.
#include "render/SkyElem.h"
#include "render/SkySun.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/MathUtil.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderQueue.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using render_test::GlTest;

// Untextured, unlit, no programs: a flare is its colour.
class PlainMaterial : public Material {
public:
    bool Apply(MaterialParams*, const VertexFormat*) override
    {
        ++applied;
        gRenderDevice->ResetTextureStages();
        gRenderDevice->FinishTextureStages();
        gl.Disable(GL_LIGHTING);
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        return true;
    }
    Material* Clone() const override { return new PlainMaterial(); }
    int applied = 0;
};

const float kAspect = 1024.0f / 768.0f;

Camera* MakeCamera(const Vector3& position)
{
    return new Camera(position, Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4::Perspective(1.0f, kAspect, 1.0f, 1000.0f));
}

class SkySunTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_TRUE(device->GetCapabilities().occlusionQuery);
        camera = MakeCamera(Vector3(0, 0, 0));
        flare = new PlainMaterial();
        gl.Viewport(0, 0, 1024, 768);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(camera->GetProjection().m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LEQUAL);
        gl.DepthMask(GL_TRUE);
    }
    void TearDown() override
    {
        flare->Release();
        camera->Release();
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        device->ResetTextureUnits();
        GlTest::TearDown();
    }

    // One frame: clear, an occluder over the screen left of column x (in eye units at depth 50,
    // none when coverLeftOf is null), then the sun through the queue. The red of pixel (px, py).
    int Frame(SkySun& sun, const float* coverLeftOf, int px, int py)
    {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (coverLeftOf) {
            // Depth only: the occluder leaves the colour black.
            flare->Apply(nullptr, nullptr);
            gl.LoadIdentity();
            gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            gl.Begin(GL_QUADS);
            gl.Vertex3f(-200, -200, -50);
            gl.Vertex3f(*coverLeftOf, -200, -50);
            gl.Vertex3f(*coverLeftOf, 200, -50);
            gl.Vertex3f(-200, 200, -50);
            gl.End();
            gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        RenderQueue queue;
        queue.SetCamera(camera);
        queue.Reset();
        sun.Submit(queue, Matrix4());
        queue.Flush(flare->GetLayer(), RenderQueue::kSortNone);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(px, py, 1, 1, rgba));
        return rgba[0];
    }

    Camera* camera = nullptr;
    PlainMaterial* flare = nullptr;
};

const std::int32_t kViewport[4] = {0, 768, 1024, 0};

}  // namespace

TEST_F(SkySunTest, FlaresFadeWithTheVisibleShareOfTheSun)
{
    // The sun 100 ahead and 30 to the right; a flare at the screen centre.
    SkySun* sun = new SkySun(camera, Vector3(30, 100, 0), "none", kViewport);
    ASSERT_TRUE(sun->HasQuery());
    sun->AddFlare(flare, 1.0f, 0.5f);
    const float distance = std::sqrt(30.0f * 30.0f + 100.0f * 100.0f);
    EXPECT_FLOAT_EQ(sun->GetHalfSize(), distance / 25.0f);
    // The quad's width over its distance is 2 / 25, seen at 1 / tan(0.5) / aspect of half the width.
    const int w = static_cast<int>(8.0f / 100.0f / std::tan(0.5f) / kAspect * 512.0f);
    EXPECT_EQ(sun->GetTotalSamples(), w * w);

    // The first frame reads the empty query: no flare yet.
    EXPECT_EQ(Frame(*sun, nullptr, 512, 384), 0);
    EXPECT_NEAR(sun->GetSunEye().x, 30.0f, 1e-4f);
    EXPECT_NEAR(sun->GetSunEye().z, -100.0f, 1e-4f);
    EXPECT_NEAR(Frame(*sun, nullptr, 512, 384), 255, 4);
    EXPECT_GT(sun->GetLastVisibility(), 0.95f);

    // Half hidden (the occluder ends at the sun's centre): alpha near 0.5, a frame late.
    const float half = 15.0f;  // x = 30 at depth 100 is x = 15 at depth 50
    Frame(*sun, &half, 512, 384);
    const int halfRed = Frame(*sun, &half, 512, 384);
    EXPECT_NEAR(sun->GetLastVisibility(), 0.5f, 0.05f);
    EXPECT_NEAR(halfRed, 128, 14);

    // Wholly hidden: the flares go from the next frame on.
    const float all = 100.0f;
    EXPECT_GT(Frame(*sun, &all, 512, 384), 100);  // still last frame's answer
    EXPECT_EQ(Frame(*sun, &all, 512, 384), 0);
    EXPECT_LE(sun->GetLastVisibility(), 0.001f);
    EXPECT_EQ(Frame(*sun, &all, 512, 384), 0);
    sun->Release();
}

TEST_F(SkySunTest, AFlareAtDistanceTwoMirrorsTheSunThroughTheCentre)
{
    SkySun* sun = new SkySun(camera, Vector3(30, 100, 0), "none", kViewport);
    sun->AddFlare(flare, 2.0f, 0.5f);
    Frame(*sun, nullptr, 0, 0);
    // The screen centre at the sun's distance d is (0, 0, -d); the mirror image of the sun at
    // (30, 0, -100) through it is (-30, 0, 100 - 2d), left of the centre.
    const float d = std::sqrt(30.0f * 30.0f + 100.0f * 100.0f);
    const Vector3 mirrored(-30.0f, 0.0f, 100.0f - 2.0f * d);
    const int column = static_cast<int>((mirrored.x / -mirrored.z / std::tan(0.5f) / kAspect + 1.0f) * 512.0f);
    EXPECT_NEAR(Frame(*sun, nullptr, column, 384), 255, 4);
    EXPECT_EQ(Frame(*sun, nullptr, 512, 384), 0);
    const Vector3 toCentre = Vector3(0.0f, 0.0f, -d) - Vector3(30.0f, 0.0f, -100.0f);
    EXPECT_NEAR(sun->GetFlareLength(), toCentre.Length(), 1e-3f);
    EXPECT_NEAR(sun->GetFlareAxis().x, toCentre.x / toCentre.Length(), 1e-5f);
    sun->Release();
}

TEST_F(SkySunTest, FlaresComeFromTheSkyDataAndASunWithoutThemDrawsNothing)
{
    namespace fs = std::filesystem;
    fs::remove_all("sky_test");
    fs::create_directories("sky_test/Data");
    std::ofstream("sky_test/Data/sky.g") << "harbour\n    lensFlare\n        material material.flare\n        distance 0.5\n"
                                            "        scale 2\n    lensFlare\n        distance 1\n"
                                            "    lensFlare\n        material material.ring\n";
    std::ofstream("sky_test/Data/material.g") << "flare\n    class standard\nring\n    class standard\n";
    CreateDataRoot("sky_test/Data");
    SkySun* sun = new SkySun(camera, Vector3(0, 100, 0), "harbour", kViewport);
    EXPECT_EQ(sun->GetFlareCount(), 2);  // the flare without a material is skipped
    SkySun* bare = new SkySun(camera, Vector3(0, 100, 0), "noSuchSky", kViewport);
    EXPECT_EQ(bare->GetFlareCount(), 0);
    RenderQueue queue;
    queue.SetCamera(camera);
    bare->Submit(queue, Matrix4());
    int queued = 0;
    for (int layer = 0; layer < RenderQueue::kLayerCount; ++layer)
        queued += queue.GetCount(layer);
    EXPECT_EQ(queued, 0);
    bare->Release();
    sun->Release();
    device->ClearCaches();
    DestroyDataRoot();
}

TEST_F(GlTest, ASkyElementStaysInPlaceOnScreenWhileTheCameraMoves)
{
    static float vertices[3][3] = {{-1, 50, 0}, {1, 50, 0}, {0, 50, 1}};
    MeshGeometryDesc desc;
    desc.format.stride = 12;
    desc.format.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.vertexCount = 3;
    desc.vertexData = reinterpret_cast<std::uint8_t*>(vertices);
    desc.box = BoundingBox(Vector3(-1, 50, 0), Vector3(1, 50, 1));
    Mesh* mesh = new Mesh();
    ASSERT_TRUE(mesh->Init(desc));
    PlainMaterial* material = new PlainMaterial();
    SkyElem* dome = new SkyElem();
    dome->AddMesh(mesh, material);

    std::vector<Matrix4> queued;
    for (const Vector3& eye : {Vector3(0, 0, 0), Vector3(500, -300, 20)}) {
        Camera* camera = MakeCamera(eye);
        RenderQueue queue;
        queue.SetCamera(camera);
        queue.Reset();
        dome->Submit(queue, Matrix4::Translation(Vector3(1000, 0, 0)));  // the parent is not used
        ASSERT_EQ(queue.GetCount(material->GetLayer()), 1);
        queued.push_back(Matrix4(queue.GetEntries(material->GetLayer())[0].matrix));
        camera->Release();
    }
    EXPECT_EQ(queued[0], queued[1]);
    // Straight ahead of the camera, 50 away, wherever the camera stands.
    const Vector3 eyeSpace = queued[1].TransformPoint(Vector3(0, 50, 0));
    EXPECT_NEAR(eyeSpace.z, -50.0f, 1e-4f);
    EXPECT_NEAR(eyeSpace.x, 0.0f, 1e-4f);
    dome->Release();
    material->Release();
    mesh->Release();
}

TEST(SkyAnim, TurnsItsNodeAndWrapsAfterPi)
{
    Node* clouds = new Node();
    SkyAnim anim;
    anim.Init(clouds, 0.5f);
    anim.Update(1000);
    EXPECT_NEAR(anim.GetAngle(), 0.5f, 1e-6f);
    const Vector3 x = clouds->GetLocalTransform().TransformVector(Vector3(1, 0, 0));
    EXPECT_NEAR(x.x, std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(x.y, std::sin(0.5f), 1e-5f);
    anim.Update(6000);  // 3.5 radians: one turn back
    EXPECT_NEAR(anim.GetAngle(), 3.5f - kTwoPi, 1e-5f);
    EXPECT_FALSE(anim.IsFinished());
    clouds->Release();
}
