// Linear fog per drawable on Mesa: a lit quad five metres in front of the camera, drawn through
// a mesh drawable and the render queue with its fog mode, with shader programs (the programs'
// fogged forms) and without. The centre pixel must be the quad's colour mixed with the fog
// colour by (end - 5) / (end - start), limited to 0..1.

#include "render/Camera.h"
#include "render/Fog.h"
#include "render/Light.h"
#include "render/MeshBuilder.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/Program.h"
#include "render/RenderQueue.h"
#include "render/StandardMaterial.h"
#include "render/TextureCache.h"

#include "core/DataNode.h"
#include "device/Screenshot.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using render_test::LogCapture;

namespace {

constexpr int kSize = render_test::GlTest::kSize;
constexpr float kDistance = 5.0f;             // from the eye to the quad
const Color kQuadColor(1.0f, 0.5f, 0.25f, 1.0f);
const Color kFogColor(0.1f, 0.9f, 0.6f, 1.0f);

class FogRenderTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        device->CreateProgramCache();
        device->SetPassMode(RenderDevice::kPassNormal);
        CreateBuiltInTextures(*device);  // the fixed-function colour stage samples "<white>"
    }
    void TearDown() override
    {
        EndDrawableFog();
        // The lit drawing switched the fixed-function light on; later suites draw unlit.
        gl.Disable(GL_LIGHTING);
        gl.Disable(GL_LIGHT0);
        ReleaseBuiltInTextures(*device);
        device->ResetTextureUnits();
        device->DestroyProgramCache();
        VertexFormat::ResetArrays();
        GlTest::TearDown();
    }

    // Draws the quad through a node with the fog mode and returns the centre pixel.
    std::vector<std::uint8_t> DrawQuad(int fogMode, float start, float end, const std::string& pngFile)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseText("material ( diffuse color ( r 1, g 0.5, b 0.25 ) )"));
        auto* material = new StandardMaterial;
        material->Load(root.FirstChild());
        auto* mesh = new Mesh;
        EXPECT_TRUE(MakeQuadMesh(*mesh));
        Node node;
        node.AddMesh(mesh, material);
        mesh->Release();
        material->Release();
        node.SetFogRecursive(fogMode, 1.0f);

        auto* camera = new Camera(Vector3(0, 0, kDistance), Vector3(0, 0, -1), Vector3(0, 1, 0),
                                  Matrix4::Perspective(1.0f, 1.0f, 0.1f, 100.0f));
        gl.Viewport(0, 0, kSize, kSize);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.Color4f(1, 1, 1, 1);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(camera->GetProjection().m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(camera->GetViewMatrix().m);
        Light light;  // straight down onto the quad: its colour at full strength
        light.Enable();
        light.Apply(*camera);
        SetLinearFog(kFogColor, start, end);

        RenderQueue queue;
        queue.SetCamera(camera);
        queue.Reset();
        node.Submit(queue, camera->GetViewMatrix());
        queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
        EXPECT_FALSE(gl.IsEnabled(GL_FOG)) << "fog left on after the flush";
        EXPECT_FALSE(IsDrawableFogOn());

        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, kSize, kSize, rgba));
        EXPECT_TRUE(WriteRgbaPngFile(pngFile.c_str(), kSize, kSize, rgba.data()));
        camera->Release();
        const int centre = 4 * (kSize / 2 * kSize + kSize / 2);
        return std::vector<std::uint8_t>(rgba.begin() + centre, rgba.begin() + centre + 4);
    }

};

// What linear fog makes of the quad's colour at kDistance.
std::vector<int> Fogged(int mode, float start, float end)
{
    const float f = mode == kFogLinear ? std::clamp((end - kDistance) / (end - start), 0.0f, 1.0f) : 1.0f;
    const float quad[3] = {kQuadColor.r, kQuadColor.g, kQuadColor.b};
    const float fog[3] = {kFogColor.r, kFogColor.g, kFogColor.b};
    std::vector<int> rgb;
    for (int c = 0; c < 3; ++c)
        rgb.push_back(int(std::lround((f * quad[c] + (1.0f - f) * fog[c]) * 255.0f)));
    return rgb;
}

}  // namespace

TEST_F(FogRenderTest, ADrawableOfFogModeOneIsMixedWithTheFogColourByDistance)
{
    struct Case {
        bool programs;
        int mode;
        float start, end;
        const char* name;
    } const cases[] = {
        {true, kFogLinear, 0.0f, 10.0f, "halfway_programs"},
        {false, kFogLinear, 0.0f, 10.0f, "halfway_fixed"},
        {true, kFogLinear, 3.0f, 8.0f, "two_fifths_programs"},
        {true, kFogLinear, 6.0f, 20.0f, "before_the_start"},
        {true, kFogLinear, 0.0f, 4.0f, "past_the_end"},
        {false, kFogLinear, 0.0f, 4.0f, "past_the_end_fixed"},
        {true, kFogNone, 0.0f, 4.0f, "mode_none_programs"},
        {false, kFogNone, 0.0f, 4.0f, "mode_none_fixed"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetShaders(c.programs));
        device->GetProgramCache()->Unbind();  // switching shaders off left both program targets off
        const std::vector<std::uint8_t> pixel = DrawQuad(c.mode, c.start, c.end, std::string("fog_") + c.name + ".png");
        const std::vector<int> want = Fogged(c.mode, c.start, c.end);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LE(std::abs(int(pixel[channel]) - want[channel]), 4)
                << "channel " << channel << " is " << int(pixel[channel]) << ", expected " << want[channel];
    }
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(FogRenderTest, FoggedProgramsAreMadeOnceAndBoundOnlyForFoggedDrawables)
{
    ProgramCache& cache = *device->GetProgramCache();
    DrawQuad(kFogLinear, 0.0f, 10.0f, "fog_once_a.png");
    const std::size_t programs = cache.GetProgramCount(ProgramCache::kFragmentTarget);
    const std::uint32_t boundInFog = cache.GetBoundFragmentId();
    ShaderProgram* plain = cache.Load(ProgramCache::kFragmentTarget, "Shader/Flat_DC.vfp");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->fogged, nullptr);
    EXPECT_NE(plain->fogged, plain);
    EXPECT_EQ(boundInFog, plain->fogged->id);

    DrawQuad(kFogLinear, 0.0f, 10.0f, "fog_once_b.png");
    EXPECT_EQ(cache.GetProgramCount(ProgramCache::kFragmentTarget), programs);
    DrawQuad(kFogNone, 0.0f, 10.0f, "fog_once_c.png");
    EXPECT_EQ(cache.GetBoundFragmentId(), plain->id);
}

TEST(FogProgramText, TheFoggedFormsAddTheFogCoordinateAndTheOption)
{
    const std::string vertex = MakeFoggedProgramText(true, "!!ARBvp1.0\nMOV result.color, {1, 1, 1, 1};\nEND");
    EXPECT_EQ(vertex.rfind("END"), vertex.size() - 3);
    EXPECT_NE(vertex.find("result.fogcoord"), std::string::npos);
    EXPECT_LT(vertex.find("MOV result.color"), vertex.find("result.fogcoord"));
    const std::string fragment = MakeFoggedProgramText(false, "!!ARBfp1.0\nMOV result.color, {1, 1, 1, 1};\nEND");
    EXPECT_EQ(fragment.rfind("!!ARBfp1.0\nOPTION ARB_fog_linear;", 0), 0u) << fragment;
    // Text that is not a program of the asked kind stays as it is.
    EXPECT_EQ(MakeFoggedProgramText(true, "!!ARBfp1.0\nEND"), "!!ARBfp1.0\nEND");
    EXPECT_EQ(MakeFoggedProgramText(false, "nothing"), "nothing");
}
