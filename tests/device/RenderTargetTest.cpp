// Render targets on Mesa: shared framebuffers per size, the pool's limit, drawing into targets
// and sampling them in the window, cube faces, and the missing pbuffer mode.

#include "device/RenderTarget.h"

#include "tests/support/GlTestSupport.h"
#include "tests/support/LogCapture.h"

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The width and height of a texture's level 0 (of one cube face for a cube map).
void LevelSize(GLenum binding, GLenum level, unsigned texture, GLint* width, GLint* height)
{
    // The binding target and the level target differ for a cube map: the texture binds as
    // GL_TEXTURE_CUBE_MAP, but a level query must name one face, such as
    // GL_TEXTURE_CUBE_MAP_NEGATIVE_Z. For a 2D texture both are GL_TEXTURE_2D.
    gl.BindTexture(binding, texture);
    gl.GetTexLevelParameteriv(level, 0, GL_TEXTURE_WIDTH, width);
    gl.GetTexLevelParameteriv(level, 0, GL_TEXTURE_HEIGHT, height);
    gl.BindTexture(binding, 0);
}

// Runs the render target tests on a real GL context. The targets, their framebuffer pool and the
// mode switch are reached through static calls, so they outlast a single test: a test has to
// destroy what it creates, or the count in TearDown fails.
class RenderTargetTest : public GlTestOf<GlDevice> {
protected:
    void SetUp() override
    {
        GlTestOf::SetUp();
        // Set again for each test, so one that stops after switching the mode off does not pass
        // that on to the next.
        RenderTarget::SetUseFramebufferObjects(true);
    }
    void TearDown() override
    {
        // Catches a leaked target: a framebuffer stays counted while a target of its size still
        // uses it.
        EXPECT_EQ(RenderTarget::GetFramebufferCount(), 0);
        GlTestOf::TearDown();
    }

    // Clears whatever is bound to a colour.
    static void Clear(float r, float g, float b)
    {
        gl.ClearColor(r, g, b, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The whole window cleared black, ready for a quad from -1 to 1 drawn flat over it.
    static void BeginWindowQuad()
    {
        // Elements 2 and 1 are the right and top edges, which equal the width and height as long
        // as left and bottom are 0.
        const std::int32_t* viewport = device->GetViewport();
        gl.Viewport(0, 0, viewport[2], viewport[1]);
        Clear(0, 0, 0);
        // With both matrices at identity, vertex positions are already clip coordinates, so -1 to
        // 1 spans the window whatever its size.
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_LIGHTING);
    }

    // Draws the texture over the whole window and reads the pixel at its centre (R, G, B, A).
    static Bytes SampleInWindow(unsigned texture)
    {
        // Must come first: the texture may still be attached to the bound framebuffer, and drawing
        // with a texture into itself gives undefined results.
        RenderTarget::Bind(nullptr);
        BeginWindowQuad();
        gl.Enable(GL_TEXTURE_2D);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        // Replace takes the texel as it is, alpha included, so the pixel read back does not depend
        // on the current colour.
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        gl.Begin(GL_QUADS);
        gl.TexCoord2f(0, 0);
        gl.Vertex2f(-1, -1);
        gl.TexCoord2f(1, 0);
        gl.Vertex2f(1, -1);
        gl.TexCoord2f(1, 1);
        gl.Vertex2f(1, 1);
        gl.TexCoord2f(0, 1);
        gl.Vertex2f(-1, 1);
        gl.End();
        gl.Disable(GL_TEXTURE_2D);
        const std::int32_t* viewport = device->GetViewport();
        std::vector<std::uint8_t> rgba;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_TRUE(ReadFramebufferRgba(viewport[2] / 2, viewport[1] / 2, 1, 1, rgba));
        return rgba;
    }

    // Fetches the whole face from the texture itself, without drawing, and cuts out the centre
    // texel. The face targets are consecutive, so 0 is +X and 5 is -Z. For size 32 the texel
    // starts at byte (16 * 32 + 16) * 4 = 2112.
    static Bytes FaceCentre(unsigned texture, int face, int size)
    {
        gl.BindTexture(GL_TEXTURE_CUBE_MAP, texture);
        Bytes pixels(static_cast<std::size_t>(size) * size * 4);
        gl.GetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::size_t centre = (static_cast<std::size_t>(size / 2) * size + size / 2) * 4;
        return Bytes(pixels.begin() + centre, pixels.begin() + centre + 4);
    }
};

}  // namespace

TEST_F(RenderTargetTest, TargetsOfOneSizeShareAFramebuffer)
{
    RenderTarget* a = RenderTarget::Create(256, 256);
    RenderTarget* b = RenderTarget::Create(256, 256);
    RenderTarget* c = RenderTarget::Create(128, 64);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(RenderTarget::GetFramebufferName(a), RenderTarget::GetFramebufferName(b));
    EXPECT_NE(RenderTarget::GetFramebufferName(a), RenderTarget::GetFramebufferName(c));
    EXPECT_EQ(RenderTarget::GetFramebufferUsers(256, 256), 2);
    // Three targets but two sizes, hence two framebuffers.
    EXPECT_EQ(RenderTarget::GetFramebufferCount(), 2);
    EXPECT_NE(RenderTarget::GetTextureName(a), RenderTarget::GetTextureName(b));
    EXPECT_EQ(RenderTarget::GetWidth(c), 128);
    EXPECT_EQ(RenderTarget::GetHeight(c), 64);
    GLint width = 0, height = 0;
    LevelSize(GL_TEXTURE_2D, GL_TEXTURE_2D, RenderTarget::GetTextureName(c), &width, &height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);

    // Creation leaves drawing on the window.
    GLint bound = -1;
    // The variable starts at -1, so a query that writes nothing cannot pass for the window's
    // framebuffer 0.
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);

    RenderTarget::Destroy(&a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(RenderTarget::GetFramebufferUsers(256, 256), 1);
    // Binds b so that the framebuffer deleted with its last user is the one in use at that moment.
    EXPECT_TRUE(RenderTarget::Bind(b));
    RenderTarget::Destroy(&b);
    EXPECT_EQ(RenderTarget::GetFramebufferUsers(256, 256), 0);
    EXPECT_EQ(RenderTarget::GetFramebufferCount(), 1);
    // The deleted framebuffer was bound: drawing is back on the window.
    EXPECT_TRUE(RenderTarget::Bind(c));
    EXPECT_TRUE(RenderTarget::Bind(nullptr));
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    RenderTarget::Destroy(&c);
    // Destroy has to accept both a pointer that holds null and a null address.
    RenderTarget* none = nullptr;
    RenderTarget::Destroy(&none);
    RenderTarget::Destroy(nullptr);
}

TEST_F(RenderTargetTest, TheThirtyFirstSizeFails)
{
    std::vector<RenderTarget*> targets;
    for (int i = 0; i < RenderTarget::kMaxFrameBuffers; ++i) {
        // Only the width varies, from 16 up, which is enough to make each size new and fill the
        // pool.
        targets.push_back(RenderTarget::Create(16 + i, 16));
        ASSERT_NE(targets.back(), nullptr) << i;
    }
    {
        LogCapture log;
        // 64x64 is not among the sizes made above, whose height is 16 throughout, so it would need
        // one framebuffer more than the limit.
        EXPECT_EQ(RenderTarget::Create(64, 64), nullptr);
        EXPECT_TRUE(log.Contains("Exceeded MAX_FRAME_BUFFERS"));
        // Cube targets count against the same limit as flat ones.
        EXPECT_EQ(RenderTarget::CreateCube(64, 64), nullptr);
    }
    // A size that exists still works.
    RenderTarget* again = RenderTarget::Create(16, 16);
    // 16x16 was the first size made in the loop, so this shares its framebuffer and needs no free
    // place in the pool.
    EXPECT_NE(again, nullptr);
    RenderTarget::Destroy(&again);
    // Taken by reference because Destroy needs the address of the pointer itself.
    for (RenderTarget*& target : targets)
        RenderTarget::Destroy(&target);
}

TEST_F(RenderTargetTest, DrawingIntoATargetIsSampledInTheWindow)
{
    RenderTarget* red = RenderTarget::Create(64, 64);
    RenderTarget* green = RenderTarget::Create(64, 64);
    ASSERT_TRUE(RenderTarget::Bind(red));
    gl.Viewport(0, 0, 64, 64);
    Clear(1, 0, 0);
    // The other target of the size takes over the shared framebuffer, then gives it back.
    ASSERT_TRUE(RenderTarget::Bind(green));
    Clear(0, 1, 0);
    ASSERT_TRUE(RenderTarget::Bind(red));
    // Binding the target that is already bound must succeed too, and the clear below must still
    // land in it.
    ASSERT_TRUE(RenderTarget::Bind(red));
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, 8, 8);
    Clear(0, 0, 1);  // a corner only: red stays at the centre
    // The scissor also limits clears, so leaving it on would confine the window clear in
    // SampleInWindow to the same corner.
    gl.Disable(GL_SCISSOR_TEST);

    EXPECT_EQ(SampleInWindow(RenderTarget::GetTextureName(red)), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(SampleInWindow(RenderTarget::GetTextureName(green)), (Bytes{0, 255, 0, 255}));
    RenderTarget::Destroy(&red);
    RenderTarget::Destroy(&green);
    // The test set GL's viewport directly, so the device sets its size anew before the next test.
    device->SetViewportSize(1024, 768);
}

TEST_F(RenderTargetTest, CubeTargetsDrawEachFace)
{
    RenderTarget* cube = RenderTarget::CreateCube(32, 32);
    ASSERT_NE(cube, nullptr);
    GLint width = 0, height = 0;
    LevelSize(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, RenderTarget::GetTextureName(cube), &width, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    gl.Viewport(0, 0, 32, 32);
    for (int face = 0; face < 6; ++face) {
        ASSERT_TRUE(RenderTarget::BindCubeFace(cube, face));
        // Gives each face its own colour, so swapped faces show up. Face 2 gets 0.4 and 0.6, read
        // back below as 2 * 51 = 102 and 255 - 102 = 153, give or take 1 for rounding.
        Clear(face / 5.0f, 1.0f - face / 5.0f, 0.5f);
    }
    {
        LogCapture log;
        // An invalid face number is logged but the call still reports success. Nothing is drawn
        // after it, so the colours of the six faces stay as they were.
        EXPECT_TRUE(RenderTarget::BindCubeFace(cube, 9));
        EXPECT_TRUE(log.Contains("Unexpected cube map face 9"));
    }
    RenderTarget::Bind(nullptr);
    for (int face = 0; face < 6; ++face) {
        Bytes centre = FaceCentre(RenderTarget::GetTextureName(cube), face, 32);
        EXPECT_NEAR(centre[0], face * 51, 1) << face;
        EXPECT_NEAR(centre[1], 255 - face * 51, 1) << face;
    }
    RenderTarget::Destroy(&cube);
    device->SetViewportSize(1024, 768);
}

TEST_F(RenderTargetTest, ACubeTargetHoldsTheDrawnLevelOnlyAndSamplesUnderAMipFilter)
{
    RenderTarget* cube = RenderTarget::CreateCube(32, 32);
    ASSERT_NE(cube, nullptr);
    const unsigned texture = RenderTarget::GetTextureName(cube);
    gl.Viewport(0, 0, 32, 32);
    for (int face = 0; face < 6; ++face) {
        ASSERT_TRUE(RenderTarget::BindCubeFace(cube, face));
        // Only +X is red and the other five are blue, so sampling a wrong face cannot give the
        // expected pixel.
        Clear(face == 0 ? 1.0f : 0.0f, 0.0f, face == 0 ? 0.0f : 1.0f);
    }
    RenderTarget::Bind(nullptr);

    // No storage below the drawn level.
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, texture);
    // GL reports width 0 for a level that was never defined; the -1 shows up a query that wrote
    // nothing.
    GLint below = -1;
    gl.GetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 1, GL_TEXTURE_WIDTH, &below);
    EXPECT_EQ(below, 0);

    // A material that samples it with a mip filter still sees the drawn face, not an
    // incomplete texture's black.
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The cube map stays bound from the level query above, as this helper touches no texture
    // binding.
    BeginWindowQuad();
    gl.Enable(GL_TEXTURE_CUBE_MAP);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    static const float kCorners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    // A cube map is looked up by direction. (1, 0, 0) points at the middle of +X, and with all
    // four corners equal every pixel of the quad samples that spot.
    static const float kPlusX[12] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};  // the +X face throughout
    // With a buffer bound, the pointers below would be taken as offsets into it and not as
    // addresses of these arrays.
    gl.BindBufferARB(GL_ARRAY_BUFFER, 0);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, 0, kCorners);
    gl.TexCoordPointer(3, GL_FLOAT, 0, kPlusX);
    gl.DrawArrays(GL_QUADS, 0, 4);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.Disable(GL_TEXTURE_CUBE_MAP);
    const std::int32_t* viewport = device->GetViewport();
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(viewport[2] / 2, viewport[1] / 2, 1, 1, rgba));
    EXPECT_EQ(rgba, (Bytes{255, 0, 0, 255}));
    RenderTarget::Destroy(&cube);
    device->SetViewportSize(1024, 768);
}

TEST_F(RenderTargetTest, ATargetOnTheCallersTextureLeavesItToTheCaller)
{
    GLuint callers = 0;
    gl.GenTextures(1, &callers);
    // The third argument makes the target draw into an existing texture, which must then outlive
    // the target.
    RenderTarget* borrowed = RenderTarget::Create(64, 64, callers);
    RenderTarget* own = RenderTarget::Create(64, 64);
    ASSERT_NE(borrowed, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(RenderTarget::GetTextureName(borrowed), callers);
    // Kept now, because Destroy sets the target pointer to null and the name could not be asked
    // for afterwards.
    const GLuint ownName = RenderTarget::GetTextureName(own);
    ASSERT_TRUE(RenderTarget::Bind(borrowed));
    gl.Viewport(0, 0, 64, 64);
    Clear(0, 0, 1);
    EXPECT_EQ(SampleInWindow(callers), (Bytes{0, 0, 255, 255}));

    RenderTarget::Destroy(&borrowed);
    RenderTarget::Destroy(&own);
    // The caller's texture keeps its picture; the target's own is gone (binding its name again
    // makes a new, empty texture).
    GLint width = 0, height = 0;
    LevelSize(GL_TEXTURE_2D, GL_TEXTURE_2D, callers, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(SampleInWindow(callers), (Bytes{0, 0, 255, 255}));
    LevelSize(GL_TEXTURE_2D, GL_TEXTURE_2D, ownName, &width, &height);
    EXPECT_EQ(width, 0);
    // Both are deleted here: the first belongs to the test, and the second exists again because
    // LevelSize bound its name.
    const GLuint names[2] = {callers, ownName};
    gl.DeleteTextures(2, names);
    device->SetViewportSize(1024, 768);
}

TEST_F(RenderTargetTest, WithoutFramebufferObjectsNoTargetIsMade)
{
    LogCapture log;
    // The mode is looked at when a target is created, so the same call fails here and succeeds
    // once the mode is back on.
    RenderTarget::SetUseFramebufferObjects(false);
    EXPECT_EQ(RenderTarget::Create(64, 64), nullptr);
    EXPECT_EQ(RenderTarget::CreateCube(64, 64), nullptr);
    EXPECT_TRUE(log.Contains("pbuffers are not supported"));
    RenderTarget::SetUseFramebufferObjects(true);
    RenderTarget* target = RenderTarget::Create(64, 64);
    EXPECT_NE(target, nullptr);
    RenderTarget::Destroy(&target);
}
