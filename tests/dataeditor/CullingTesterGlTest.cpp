// The culling tester on Mesa: two boxes seen from above, one in front of the tested camera and
// one behind it; only the first is drawn, and the tested frustum's lines show in blue, green and
// red. Without a viewing camera nothing is drawn, a second view leaves the first selected, and a
// removed view is no longer drawn. The pictures are written as PNG files into the working
// directory.

#include "render/Camera.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/world/WorldGlTestSupport.h"
#include "tools/dataeditor/CullingTesterWidget.h"
#include "world/Entity.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace world_test;

namespace {

// A node that queues its drawable unless its position lies outside the queue camera's frustum,
// as mesh nodes do with their bounding spheres.
class CulledNode final : public Node {
public:
    explicit CulledNode(Drawable* drawable) : drawable(drawable) {}
    void Submit(RenderQueue& queue, const Matrix4& parentWorld) override
    {
        UpdateWorld(parentWorld);
        const Matrix4& world = GetWorldTransform();
        const Camera* camera = queue.GetCamera();
        const Sphere sphere{world.TransformPoint(Vector3(0, 0, 0)), 2.0f};
        if (camera && camera->GetFrustum().TestSphere(sphere) == kFrustumOutside)
            return;
        queue.Add(RenderQueue::kOpaque, drawable, world.m, nullptr, 0.0f);
    }

private:
    Drawable* drawable;
};

class CullingTesterGlTest : public WorldGlTest {
protected:
    void SetUp() override
    {
        WorldGlTest::SetUp();
        const std::int32_t* viewport = device->GetViewport();
        hooks.SetScreen(viewport[2] - viewport[0], viewport[1] - viewport[3]);
        for (float y : {10.0f, -10.0f}) {
            Entity* entity = env->CreateEntity(1);
            auto* node = new CulledNode(&box);
            entity->SetNode(node);
            node->Release();
            entity->SetPosition(Vector3(0.0f, y, 0.0f));
        }
        // Tested: at the origin, looking along +y. Viewing: high above, looking down.
        tested = new Camera(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1),
                            Matrix4::Perspective(60.0f * 3.14159265f / 180.0f, 1.0f, 1.0f, 20.0f));
        viewer = new Camera(Vector3(0, 0, 50), Vector3(0, 0, -1), Vector3(0, 1, 0), Matrix4::Identity());
        widget.Create(0.0f, 0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
        widget.SetEnvironment(env);
    }
    void TearDown() override
    {
        widget.RemoveView(tested);
        tested->Release();
        viewer->Release();
        WorldGlTest::TearDown();
    }
    std::vector<std::uint8_t> Draw(const std::string& file)
    {
        ClearPicture(0.0f, 0.0f, 0.0f);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, kSize, 0, kSize, -2, 2);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        widget.DrawContent();
        std::vector<std::uint8_t> picture = ReadPicture(0, 0, kSize, kSize);
        WritePicture(file, kSize, kSize, picture);
        return picture;
    }
    // Pixels close to the colour.
    static int Count(const std::vector<std::uint8_t>& picture, int r, int g, int b)
    {
        int n = 0;
        for (std::size_t i = 0; i + 3 < picture.size(); i += 4)
            n += std::abs(picture[i] - r) < 60 && std::abs(picture[i + 1] - g) < 60 && std::abs(picture[i + 2] - b) < 60;
        return n;
    }
    // The pixel under a world point of the ground, seen by the viewer (-30..30 over the picture).
    static const std::uint8_t* At(const std::vector<std::uint8_t>& picture, float x, float y)
    {
        const int px = static_cast<int>((x + 30.0f) / 60.0f * kSize);
        const int py = static_cast<int>((y + 30.0f) / 60.0f * kSize);
        return &picture[static_cast<std::size_t>(4 * (py * kSize + px))];
    }

    ui_test::UiHooks hooks;
    FunctionDrawable box{[] {
        BeginColourDrawing();
        gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        DrawQuad(-2.0f, -2.0f, 2.0f, 2.0f, 0.0f);
    }};
    Camera* tested = nullptr;
    Camera* viewer = nullptr;
    CullingTesterWidget widget;
};

TEST_F(CullingTesterGlTest, OnlyTheBoxInTheTestedFrustumShowsUnderItsColouredLines)
{
    widget.AddView(tested, nullptr);
    // No viewing camera: nothing.
    std::vector<std::uint8_t> picture = Draw("culling_none.png");
    EXPECT_EQ(Count(picture, 0, 0, 0), kSize * kSize);

    widget.SetOrthoCamera(viewer, -30.0f, 30.0f, -30.0f, 30.0f, false);
    Camera* other = new Camera(Vector3(0, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, 1), tested->GetProjection());
    widget.AddView(other, nullptr);
    EXPECT_EQ(widget.GetSelectedView(), 0);  // a second view keeps the first
    picture = Draw("culling_tester.png");
    EXPECT_TRUE(ColourNear(At(picture, 0.0f, 10.0f), 255, 255, 255, 8));  // in front: drawn
    EXPECT_TRUE(ColourNear(At(picture, 0.0f, -10.0f), 0, 0, 0, 8));       // behind: culled
    EXPECT_GT(Count(picture, 0, 0, 255), 10);  // the left face
    EXPECT_GT(Count(picture, 0, 255, 0), 10);  // the right face
    EXPECT_GT(Count(picture, 255, 0, 0), 10);  // the edges between them
    // The camera's owner ends it: its view goes, the other one is shown, the other box drawn.
    widget.RemoveView(tested);
    EXPECT_EQ(widget.GetViews().size(), 1u);
    EXPECT_EQ(widget.GetSelectedView(), 0);
    picture = Draw("culling_other.png");
    EXPECT_TRUE(ColourNear(At(picture, 0.0f, -10.0f), 255, 255, 255, 8));
    EXPECT_TRUE(ColourNear(At(picture, 0.0f, 10.0f), 0, 0, 0, 8));
    widget.RemoveView(other);
    EXPECT_EQ(widget.GetSelectedView(), -1);
    other->Release();
}

TEST(CullingTesterTest, APathOfNoSegmentsStillHidesTheWidget)
{
    CullingTesterWidget widget;
    widget.SetPath({Vector3(10, 0, 0), Vector3(10, 1, 0)}, {Vector3(0, 0, 0), Vector3(0, 1, 0)}, 0,
                   Vector3(0, 0, 1));
    EXPECT_TRUE(widget.GetPathSegments().empty());
    EXPECT_FALSE(widget.IsVisible());
    widget.SetVisible(true);
    widget.SetPath({Vector3(10, 0, 0), Vector3(10, 1, 0)}, {Vector3(0, 0, 0), Vector3(0, 1, 0)}, 2,
                   Vector3(0, 0, 1));
    ASSERT_EQ(widget.GetPathSegments().size(), 2u);
    EXPECT_FLOAT_EQ(widget.GetPathSegments()[1].first.x, 5.0f);
    EXPECT_FALSE(widget.IsVisible());
}

}  // namespace
