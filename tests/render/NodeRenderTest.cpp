// A node tree loaded from a text node file and drawn on Mesa through the render queue with a
// camera: the meshes cover the pixels they should, and culling drops what lies outside the view.
// The picture is also written as "node_scene.png" (in the test's working directory) for a
// person to look at.

#include "render/Node.h"
#include "tests/support/TestPaths.h"

#include "device/Screenshot.h"
#include "render/Camera.h"
#include "render/NodeFileLoad.h"
#include "render/RenderQueue.h"
#include "tests/render/NodeTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using render_test::LogCapture;

namespace {

constexpr int kSize = render_test::GlTest::kSize;
constexpr float kHalfView = 5.0f;  // the orthographic view spans -5 to 5 on x and y

class NodeRenderTest : public render_test::GlTest {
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
            {"material.test.blue", "prt vertex, diffuse color ( r 0, g 0, b 1, a 1 )"},
        };
        std::ifstream in(std::string(TestSourceDir()) + "/nodes/sample_v3.vrt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::create_directories("Resource/Test");
        std::ofstream("Resource/Test/scene.vrt", std::ios::binary) << text.str();
    }
    void TearDown() override
    {
        resources.reset();
        device->GetNodeCache().Clear();
        device->ResetTextureUnits();
        device->DestroyProgramCache();
        VertexFormat::ResetArrays();
        GlTest::TearDown();
    }

    // Submits root with the camera's view, flushes every layer and returns the drawables queued.
    int DrawScene(Node& root, Camera& camera)
    {
        gl.Viewport(0, 0, kSize, kSize);
        gl.ClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_BLEND);
        gl.Color4f(1, 1, 1, 1);  // the vertex colour of meshes without a colour slot
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(camera.GetProjection().m);
        gl.MatrixMode(GL_MODELVIEW);
        RenderQueue queue;
        queue.SetCamera(&camera);
        queue.Reset();
        root.Submit(queue, camera.GetViewMatrix());
        int queued = 0;
        for (int layer = 0; layer < RenderQueue::kLayerCount; ++layer) {
            queued += queue.GetCount(layer);
            // In submission order: the group node at the origin is drawn over the square it shares
            // the plane with (a material sort would order them by address).
            queue.Flush(layer, RenderQueue::kSortNone);
        }
        return queued;
    }

    // The RGB of the pixel under the world point (x, y) of the orthographic view.
    static std::vector<int> PixelAt(const std::vector<std::uint8_t>& rgba, float x, float y)
    {
        const int px = static_cast<int>((x + kHalfView) / (2 * kHalfView) * kSize);
        const int py = static_cast<int>((y + kHalfView) / (2 * kHalfView) * kSize);
        const std::size_t i = 4 * (static_cast<std::size_t>(py) * kSize + static_cast<std::size_t>(px));
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    std::unique_ptr<node_test::TestResources> resources;
};

TEST_F(NodeRenderTest, ATextNodeTreeCoversTheExpectedPixels)
{
    LogCapture log;
    Node* scene = LoadNode("Test/scene.vrt");
    ASSERT_FALSE(scene->IsPlaceholder());
    // Looking straight down from above the origin.
    auto* camera = new Camera(Vector3(0, 0, 10), Vector3(0, 0, -1), Vector3(0, 1, 0),
                              Matrix4::Ortho(-kHalfView, kHalfView, -kHalfView, kHalfView, 0.1f, 100.0f));
    // The square, the standing triangle, the group node and its two copies.
    EXPECT_EQ(DrawScene(*scene, *camera), 5);

    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, kSize, kSize, rgba));
    EXPECT_TRUE(WriteRgbaPngFile("node_scene.png", kSize, kSize, rgba.data()));

    const std::vector<int> red{255, 0, 0}, blue{0, 0, 255}, background{26, 26, 26};
    const struct {
        float x, y;
        std::vector<int> rgb;
    } expected[] = {
        {0.8f, 0.8f, red},          // the square, clear of the group triangle at the origin
        {-0.8f, -0.9f, red},
        {3.0f, -0.2f, blue},        // the copy at (3, 0)
        {-3.0f, -0.2f, blue},       // the copy at (-3, 0)
        {0.0f, -0.2f, blue},        // the group node itself, drawn over the square
        {3.0f, 0.8f, background},   // above the copy's apex
        {1.5f, 0.0f, background},   // between the square and the copy
        {0.0f, 3.0f, background},
    };
    for (const auto& e : expected) {
        const std::vector<int> pixel = PixelAt(rgba, e.x, e.y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], e.rgb[c], 2) << "at (" << e.x << ", " << e.y << ") channel " << c;
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    camera->Release();
    scene->Release();
}

// A node class of the test's own, as the course's sky nodes are.
class SkyTestNode : public Node {
public:
    Node* CreateInstance() const override { return new SkyTestNode; }
};

TEST_F(NodeRenderTest, LoadFileFillsANodeOfItsOwnClass)
{
    auto* sky = new SkyTestNode;
    sky->LoadFile("Test/scene.vrt");
    EXPECT_FALSE(sky->IsPlaceholder());
    EXPECT_EQ(sky->GetMeshCount(), 2);   // the square and the standing triangle
    EXPECT_EQ(sky->GetChildCount(), 3);  // the group node and its two copies
    ASSERT_NE(sky->FindLocator("SunPosition"), nullptr);
    // Drawn, it queues what the plain node of the same file does.
    auto* camera = new Camera(Vector3(0, 0, 10), Vector3(0, 0, -1), Vector3(0, 1, 0),
                              Matrix4::Ortho(-kHalfView, kHalfView, -kHalfView, kHalfView, 0.1f, 100.0f));
    EXPECT_EQ(DrawScene(*sky, *camera), 5);

    // A missing file gives the placeholder cube.
    LogCapture log;
    auto* missing = new SkyTestNode;
    missing->LoadFile("Test/none.vrt");
    EXPECT_TRUE(missing->IsPlaceholder());
    EXPECT_EQ(missing->GetMeshCount(), 1);
    EXPECT_EQ(log.Lines().back(), "failed to load node: Test/none.vrt");
    missing->Release();
    camera->Release();
    sky->Release();
}

TEST_F(NodeRenderTest, CullingDropsTheNodesOutsideTheView)
{
    Node* scene = LoadNode("Test/scene.vrt");
    // A view of -2 to 2: the copies at x = +-3 (radius about 0.7) lie outside it.
    auto* narrow = new Camera(Vector3(0, 0, 10), Vector3(0, 0, -1), Vector3(0, 1, 0),
                              Matrix4::Ortho(-2, 2, -2, 2, 0.1f, 100.0f));
    EXPECT_EQ(DrawScene(*scene, *narrow), 3);
    // Moved off to the side, nothing of the tree is queued.
    scene->SetPosition(Vector3(20, 0, 0));
    EXPECT_EQ(DrawScene(*scene, *narrow), 0);
    // A hidden tree is not even tested.
    scene->SetPosition(Vector3(0, 0, 0));
    scene->SetVisible(false);
    EXPECT_EQ(DrawScene(*scene, *narrow), 0);
    narrow->Release();
    scene->Release();
}

}  // namespace
