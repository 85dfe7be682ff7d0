#pragma once
// What the world pass and environment map tests share: the test device on Mesa with the
// engine's program pairs, a scene environment, drawables that paint plain colours in window
// space, and the picture read back and written as a PNG file for a person to look at.

#include "WorldTestSupport.h"

#include "device/Screenshot.h"
#include "render/Camera.h"
#include "render/Drawable.h"
#include "render/Node.h"
#include "render/RenderQueue.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace world_test {

using render_test::LogCapture;

constexpr int kSize = render_test::GlTest::kSize;
// The window pixels the pictures are drawn into: {left, top, right, bottom}.
constexpr std::int32_t kViewport[4] = {0, kSize, kSize, 0};

// A device with shader programs on, the engine's program pairs loaded, and one environment.
class WorldGlTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        LogCapture log;
        device->CreateProgramCache();
        device->LoadEnginePrograms();
        CreateBuiltInTextures(*device);  // untextured drawing samples "<white>"
        device->SetPassMode(RenderDevice::kPassNormal);
        ASSERT_TRUE(log.Errors().empty()) << log.Errors()[0];
        ASSERT_TRUE(CreatePhysicsSdk());
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_LIGHTING);
        gl.StencilMask(~0u);
    }
    void TearDown() override
    {
        SceneEnv::Destroy(env);
        ReleasePhysicsSdk();
        ReleaseBuiltInTextures(*device);
        device->DestroyProgramCache();
        device->SetPassMode(RenderDevice::kPassNormal);
        gl.DepthFunc(GL_LESS);
        GlTest::TearDown();
    }

    // Clears colour, depth and stencil of the test picture.
    static void ClearPicture(float r, float g, float b)
    {
        gl.Viewport(0, 0, kSize, kSize);
        gl.ClearColor(r, g, b, 1.0f);
        gl.ClearDepth(1.0);
        gl.ClearStencil(0);
        gl.DepthMask(GL_TRUE);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    SceneEnv* env = nullptr;
};

// A camera whose view is the identity and whose projection maps x and y from -1 to 1 onto the
// viewport: a drawable queued with the identity matrix draws in viewport coordinates.
inline Camera* NewScreenCamera()
{
    return new Camera(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0),
                      Matrix4::Ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f));
}

// Runs a function when drawn (the queue has loaded the entry's matrix before).
class FunctionDrawable final : public Drawable {
public:
    explicit FunctionDrawable(std::function<void()> draw) : draw(std::move(draw)) {}
    void Draw() override { draw(); }

private:
    std::function<void()> draw;
};

// Untextured, unlit colour drawing through the device (the UI program with shaders on).
inline void BeginColourDrawing()
{
    gRenderDevice->SetupUiDrawing(0);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_CULL_FACE);
}

// An axis-aligned quad at depth z between the corners, in the current matrices.
inline void DrawQuad(float x0, float y0, float x1, float y1, float z)
{
    gl.Begin(GL_QUADS);
    gl.Vertex3f(x0, y0, z);
    gl.Vertex3f(x1, y0, z);
    gl.Vertex3f(x1, y1, z);
    gl.Vertex3f(x0, y1, z);
    gl.End();
}

// A scene-graph node that queues its drawables into chosen layers with its world matrix.
class QueueingNode final : public Node {
public:
    void Submit(RenderQueue& queue, const Matrix4& parentWorld) override
    {
        world = parentWorld;
        for (auto& [layer, drawable] : entries)
            queue.Add(layer, drawable, world.m, nullptr, 0.0f);
    }
    std::vector<std::pair<int, Drawable*>> entries;
    Matrix4 world;
};

// The RGBA bytes of the w x h pixels at (x, y), rows bottom-up.
inline std::vector<std::uint8_t> ReadPicture(int x, int y, int w, int h)
{
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(ReadFramebufferRgba(x, y, w, h, rgba));
    return rgba;
}

// Writes RGBA pixels (rows bottom-up) as a PNG file in the working directory.
inline void WritePicture(const std::string& file, int w, int h, const std::vector<std::uint8_t>& rgba)
{
    EXPECT_TRUE(WriteRgbaPngFile(file.c_str(), w, h, rgba.data())) << file;
}

// The test picture as a PNG file.
inline void SavePicture(const std::string& file)
{
    WritePicture(file, kSize, kSize, ReadPicture(0, 0, kSize, kSize));
}

// Compares the red, green and blue of a pixel within a number of levels.
inline ::testing::AssertionResult ColourNear(const std::uint8_t* pixel, int r, int g, int b, int levels)
{
    const int want[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(pixel[c]) - want[c]) > levels)
            return ::testing::AssertionFailure() << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                                                 << int(pixel[2]) << ") expected (" << r << ", " << g << ", " << b
                                                 << ") within " << levels;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace world_test
