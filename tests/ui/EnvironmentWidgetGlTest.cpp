// An environment widget on Mesa drawing a scene environment into its rectangle: a red triangle
// facing the camera in the upper left and a green one facing away in the lower right, with back
// faces culled. Mirrored, the red triangle shows in the upper right and the green one stays
// culled; the picture outside the rectangle and the GL state of the interface are left as they
// were. The pictures are written as PNG files into the working directory.
#include "tests/ui/UiTestSupport.h"
#include "tests/world/WorldGlTestSupport.h"
#include "ui/EnvironmentWidget.h"

#include <gtest/gtest.h>

#include <string>

using namespace world_test;

namespace {

constexpr float kLeft = 64.0f;   // the widget's rectangle in UI units = pixels
constexpr float kBottom = 64.0f;
constexpr float kExtent = 128.0f;

// A triangle at depth -1 in the order given.
void DrawTriangle(float x0, float y0, float x1, float y1, float x2, float y2)
{
    gl.Begin(GL_TRIANGLES);
    gl.Vertex3f(x0, y0, -1.0f);
    gl.Vertex3f(x1, y1, -1.0f);
    gl.Vertex3f(x2, y2, -1.0f);
    gl.End();
}

class EnvironmentWidgetGlTest : public WorldGlTest {
protected:
    void SetUp() override
    {
        WorldGlTest::SetUp();
        // One UI unit a pixel of the device's viewport, whose lower left the picture is.
        const std::int32_t* viewport = device->GetViewport();
        hooks.SetScreen(viewport[2] - viewport[0], viewport[1] - viewport[3]);
        entity = env->CreateEntity(0);
        auto* node = new QueueingNode;
        node->entries.push_back({RenderQueue::kOpaque, &scene});
        entity->SetNode(node);
        node->Release();
        camera = NewScreenCamera();
        widget.Create(kLeft, kBottom, kLeft + kExtent, kBottom + kExtent);
        widget.SetEnvironment(env);
    }
    void TearDown() override
    {
        camera->Release();
        WorldGlTest::TearDown();
    }

    // The widget drawn over a blue picture as the interface draws it; the picture, rows bottom-up.
    std::vector<std::uint8_t> Draw(bool mirrored, const std::string& file)
    {
        widget.SetOrthoCamera(camera, -1.0f, 1.0f, -1.0f, 1.0f, mirrored);
        ClearPicture(0.0f, 0.0f, 1.0f);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, kSize, 0, kSize, -2, 2);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.FrontFace(GL_CCW);
        widget.DrawContent();
        std::vector<std::uint8_t> picture = ReadPicture(0, 0, kSize, kSize);
        WritePicture(file, kSize, kSize, picture);
        return picture;
    }
    static const std::uint8_t* At(const std::vector<std::uint8_t>& picture, int x, int y)
    {
        return &picture[static_cast<std::size_t>(4 * (y * kSize + x))];
    }

    ui_test::UiHooks hooks;
    Entity* entity = nullptr;
    Camera* camera = nullptr;
    EnvironmentWidget widget;
    FunctionDrawable scene{[] {
        BeginColourDrawing();
        gl.Enable(GL_CULL_FACE);
        gl.CullFace(GL_BACK);
        gl.Color4f(1.0f, 0.0f, 0.0f, 1.0f);
        DrawTriangle(-0.9f, 0.1f, -0.1f, 0.1f, -0.5f, 0.9f);    // counter-clockwise: faces the camera
        gl.Color4f(0.0f, 1.0f, 0.0f, 1.0f);
        DrawTriangle(0.1f, -0.1f, 0.9f, -0.1f, 0.5f, -0.9f);    // clockwise: faces away
    }};
};

TEST_F(EnvironmentWidgetGlTest, AMirroredWidgetDrawsTheSceneFlippedAndCullsTheSameFaces)
{
    int rect[4];
    widget.GetScreenRect(rect);
    ASSERT_EQ(rect[0], 64);
    ASSERT_EQ(rect[1], 192);

    // Probes in the widget's four quarters, and one outside it.
    const int upperLeft[2] = {96, 140}, upperRight[2] = {160, 140};
    const int lowerLeft[2] = {96, 110}, lowerRight[2] = {160, 110};
    const struct {
        bool mirrored;
        const char* file;
        const int* red;       // where the facing triangle shows
        const int* clear[3];  // the other quarters: nothing drawn there
    } cases[] = {
        {false, "Environment_plain.png", upperLeft, {upperRight, lowerLeft, lowerRight}},
        {true, "Environment_mirrored.png", upperRight, {upperLeft, lowerLeft, lowerRight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::uint8_t> picture = Draw(c.mirrored, c.file);
        EXPECT_TRUE(ColourNear(At(picture, c.red[0], c.red[1]), 255, 0, 0, 2));
        for (const int* quarter : c.clear)
            EXPECT_TRUE(ColourNear(At(picture, quarter[0], quarter[1]), 0, 0, 255, 2)) << quarter[0] << "," << quarter[1];
        EXPECT_TRUE(ColourNear(At(picture, 20, 20), 0, 0, 255, 2));  // outside the rectangle

        // The interface's state comes back: winding, culling, scissor, viewport and matrices.
        GLint value = 0;
        gl.GetIntegerv(GL_FRONT_FACE, &value);
        EXPECT_EQ(GLenum(value), GLenum(GL_CCW));
        EXPECT_FALSE(gl.IsEnabled(GL_SCISSOR_TEST));
        EXPECT_FALSE(gl.IsEnabled(GL_CULL_FACE));
        GLint viewport[4] = {};
        gl.GetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], kSize);
        EXPECT_EQ(viewport[3], kSize);
        float projection[16];
        gl.GetFloatv(GL_PROJECTION_MATRIX, projection);
        EXPECT_FLOAT_EQ(projection[0], 2.0f / kSize);
    }
}

}  // namespace
