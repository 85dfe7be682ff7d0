// A skinned text node played with a bone animation: the bar's vertices follow the blend of its
// two bones, the node's mesh without skin data stays as it was read, the node cache's master
// keeps its bind pose, and the drawn picture moves with the bones (on Mesa). The pictures before
// and after are written as "skinned_bar_bind.png" and "skinned_bar_bent.png" (in the test's
// working directory) for a person to look at.

#include "render/BoneAnimation.h"
#include "tests/support/TestPaths.h"

#include "device/Screenshot.h"
#include "render/AnimationRegistry.h"
#include "render/BoneWeightList.h"
#include "render/Camera.h"
#include "render/Mesh.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/Program.h"
#include "render/RenderQueue.h"
#include "tests/render/NodeTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using render_test::LogCapture;

namespace {

constexpr int kSize = render_test::GlTest::kSize;
constexpr float kHalfView = 2.5f;   // the view spans 5 units around (1.5, 0)
constexpr float kViewCentreX = 1.5f;
constexpr int kBar = 0;             // the drawables of the fixture
constexpr int kMarker = 1;

class SkinnedNodeTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        device->CreateProgramCache();
        device->SetPassMode(RenderDevice::kPassNormal);
        resources = std::make_unique<node_test::TestResources>();
        resources->definitions = {
            {"material.test.red", "prt vertex, diffuse color ( r 1, g 0, b 0, a 1 )"},
            {"material.test.green", "prt vertex, diffuse color ( r 0, g 1, b 0, a 1 )"},
        };
        namespace fs = std::filesystem;
        const fs::path nodes = fs::path(TestSourceDir()) / "nodes";
        fs::copy_file(nodes / "skinned_bar.vrt", "Resource/Test/skinned_bar.vrt", fs::copy_options::overwrite_existing);
        fs::copy_file(nodes / "bar_bend.vra", "Resource/Test/bar_bend.vra", fs::copy_options::overwrite_existing);
        CreateAnimationRegistry();
    }
    void TearDown() override
    {
        DestroyAnimationRegistry();
        resources.reset();
        device->GetNodeCache().Clear();
        device->ResetTextureUnits();
        device->DestroyProgramCache();
        VertexFormat::ResetArrays();
        GlTest::TearDown();
    }

    static Vector3 Read(const Mesh& mesh, int vertex, int offset)
    {
        Vector3 v;
        std::memcpy(&v, mesh.GetVertexData() + std::size_t(vertex) * mesh.GetFormat().GetStride() + offset, sizeof v);
        return v;
    }

    // Draws root from above through the render queue and reads the picture back.
    std::vector<std::uint8_t> Draw(Node& root)
    {
        auto* camera = new Camera(Vector3(kViewCentreX, 0, 10), Vector3(0, 0, -1), Vector3(0, 1, 0),
                                  Matrix4::Ortho(-kHalfView, kHalfView, -kHalfView, kHalfView, 0.1f, 100.0f));
        gl.Viewport(0, 0, kSize, kSize);
        gl.ClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_BLEND);
        gl.Color4f(1, 1, 1, 1);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(camera->GetProjection().m);
        gl.MatrixMode(GL_MODELVIEW);
        RenderQueue queue;
        queue.SetCamera(camera);
        queue.Reset();
        root.Submit(queue, camera->GetViewMatrix());
        for (int layer = 0; layer < RenderQueue::kLayerCount; ++layer)
            queue.Flush(layer, RenderQueue::kSortNone);
        camera->Release();
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, kSize, kSize, rgba));
        return rgba;
    }

    // The RGB of the pixel under the world point (x, y).
    static std::vector<int> PixelAt(const std::vector<std::uint8_t>& rgba, float x, float y)
    {
        const int px = static_cast<int>((x - kViewCentreX + kHalfView) / (2 * kHalfView) * kSize);
        const int py = static_cast<int>((y + kHalfView) / (2 * kHalfView) * kSize);
        const std::size_t i = 4 * (static_cast<std::size_t>(py) * kSize + static_cast<std::size_t>(px));
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    std::unique_ptr<node_test::TestResources> resources;
};

TEST_F(SkinnedNodeTest, TheBarFollowsTheBlendOfItsBonesAndTheUnskinnedMeshStays)
{
    LogCapture log;
    Node* bar = LoadNode("Test/skinned_bar.vrt");
    ASSERT_FALSE(bar->IsPlaceholder());
    ASSERT_EQ(bar->GetMeshCount(), 2);
    Mesh* skin = bar->GetDrawableMesh(kBar);
    Mesh* marker = bar->GetDrawableMesh(kMarker);
    ASSERT_NE(skin->GetBoneWeights(), nullptr);
    EXPECT_EQ(marker->GetBoneWeights(), nullptr);  // no influences: no skin data
    const std::vector<std::uint8_t> markerBefore(marker->GetVertexData(),
                                                 marker->GetVertexData() + 3 * marker->GetFormat().GetStride());
    // The node is a copy of the cache's master: its dynamic mesh is its own, the skin data shared.
    Node* master = FindCachedNode("Test/skinned_bar.vrt");
    ASSERT_NE(master, nullptr);
    EXPECT_NE(master->GetDrawableMesh(kBar), skin);
    EXPECT_EQ(master->GetDrawableMesh(kBar)->GetBoneWeights(), skin->GetBoneWeights());

    BoneAnimation anim;
    ASSERT_TRUE(anim.LoadFile("Test/bar_bend.vra"));
    anim.SetTarget(bar);
    anim.Start(true);
    anim.Update(250);

    // At a quarter of the second the root has risen 0.1 and the elbow (at x = 1.5) has turned
    // 22.5 degrees about z. A vertex p with weights w0, w1 goes to
    //   w0 (p + (0, 0.1)) + w1 ((1.5, 0.1) + Rz(22.5) (p - (1.5, 0))).
    const double angle = 22.5 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const struct {
        double x, y, elbowWeight;
    } vertices[8] = {{0, -0.25, 0}, {0, 0.25, 0}, {1, -0.25, 0.25}, {1, 0.25, 0.25},
                     {2, -0.25, 0.75}, {2, 0.25, 0.75}, {3, -0.25, 1}, {3, 0.25, 1}};
    for (int v = 0; v < 8; ++v) {
        const double w1 = vertices[v].elbowWeight, w0 = 1 - w1;
        const double dx = vertices[v].x - 1.5, dy = vertices[v].y;
        const double x = w0 * vertices[v].x + w1 * (1.5 + c * dx - s * dy);
        const double y = w0 * (vertices[v].y + 0.1) + w1 * (0.1 + s * dx + c * dy);
        const Vector3 p = Read(*skin, v, 0);
        EXPECT_NEAR(p.x, x, 1e-5) << "vertex " << v;
        EXPECT_NEAR(p.y, y, 1e-5) << "vertex " << v;
        EXPECT_NEAR(p.z, 0.0, 1e-5) << "vertex " << v;
    }
    // Normals turn with the rotation alone and are not made unit length again.
    const Vector3 outer = Read(*skin, 4, 12);  // (1, 0, 0) at x = 2
    EXPECT_NEAR(outer.x, 0.25 + 0.75 * c, 1e-5);
    EXPECT_NEAR(outer.y, 0.75 * s, 1e-5);
    EXPECT_NEAR(outer.z, 0.0, 1e-5);
    const Vector3 up = Read(*skin, 0, 12);
    EXPECT_NEAR(up.z, 1.0, 1e-6);

    EXPECT_EQ(std::memcmp(marker->GetVertexData(), markerBefore.data(), markerBefore.size()), 0);
    // The master in the cache keeps its bind pose.
    const Vector3 tip = Read(*master->GetDrawableMesh(kBar), 7, 0);
    EXPECT_EQ(tip.x, 3.0f);
    EXPECT_EQ(tip.y, 0.25f);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    bar->Release();
}

TEST_F(SkinnedNodeTest, ACopyOfAPosedNodeIsSkinnedFromTheBindPose)
{
    Node* bar = LoadNode("Test/skinned_bar.vrt");
    BoneAnimation first;
    ASSERT_TRUE(first.LoadFile("Test/bar_bend.vra"));
    first.SetTarget(bar);
    first.Start(true);
    first.Update(600);
    // Copied while posed: the copy's vertices hold the pose, its skin data the bind pose.
    Node* copy = CloneNode(*bar);
    Mesh* skin = copy->GetDrawableMesh(kBar);
    EXPECT_NE(Read(*skin, 7, 0).x, 3.0f);

    BoneAnimation second;
    ASSERT_TRUE(second.LoadFile("Test/bar_bend.vra"));
    second.SetTarget(copy);
    second.Start(true);
    EXPECT_EQ(Read(*skin, 7, 0), Vector3(3.0f, 0.25f, 0.0f));
    EXPECT_EQ(Read(*skin, 4, 0), Vector3(2.0f, -0.25f, 0.0f));
    second.Update(600);
    for (int v = 0; v < 8; ++v) {
        const Vector3 posed = Read(*bar->GetDrawableMesh(kBar), v, 0), again = Read(*skin, v, 0);
        EXPECT_NEAR(again.x, posed.x, 1e-6) << "vertex " << v;
        EXPECT_NEAR(again.y, posed.y, 1e-6) << "vertex " << v;
    }
    copy->Release();
    bar->Release();
}

TEST_F(SkinnedNodeTest, TheDrawnBarMovesWithItsBones)
{
    Node* bar = LoadNode("Test/skinned_bar.vrt");
    BoneAnimation anim;
    ASSERT_TRUE(anim.LoadFile("Test/bar_bend.vra"));
    anim.SetTarget(bar);
    anim.Start(true);

    const std::vector<std::uint8_t> bind = Draw(*bar);
    EXPECT_TRUE(WriteRgbaPngFile("skinned_bar_bind.png", kSize, kSize, bind.data()));
    anim.Update(1000);  // the last key: the elbow turned a quarter, the root 0.4 higher
    const std::vector<std::uint8_t> bent = Draw(*bar);
    EXPECT_TRUE(WriteRgbaPngFile("skinned_bar_bent.png", kSize, kSize, bent.data()));

    const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, background{26, 26, 26};
    const struct {
        float x, y;
        std::vector<int> before, after;
    } expected[] = {
        {2.7f, 0.0f, red, background},   // the outer end of the bar swings away ...
        {1.5f, 1.6f, background, red},   // ... to stand upright over the elbow
        {0.2f, -0.2f, red, background},  // the root half rises 0.4
        {0.2f, 0.5f, background, red},
        {0.1f, -0.9f, green, green},     // the marker without skin data stays
    };
    for (const auto& e : expected) {
        const std::vector<int> before = PixelAt(bind, e.x, e.y), after = PixelAt(bent, e.x, e.y);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(before[k], e.before[k], 2) << "bind pose at (" << e.x << ", " << e.y << ") channel " << k;
            EXPECT_NEAR(after[k], e.after[k], 2) << "bent at (" << e.x << ", " << e.y << ") channel " << k;
        }
    }
    bar->Release();
}

}  // namespace
