// A lit, textured quad drawn on Mesa through the whole path: a standard material read from its
// text, a mesh drawable, the render queue, the light and the camera, with shader programs on
// and off. The centre pixel must be what the light and the material give; each picture is also
// written as a PNG file (in the test's working directory) for a person to look at.

#include "render/Camera.h"
#include "render/Image.h"
#include "render/Light.h"
#include "render/MeshBuilder.h"
#include "render/MeshDrawable.h"
#include "render/Program.h"
#include "render/RenderQueue.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"

#include "core/DataNode.h"
#include "device/Screenshot.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using render_test::LogCapture;

namespace {

constexpr int kSize = render_test::GlTest::kSize;
// The four texels under the quad's centre, in B, G, R, A order, and the twelve around them.
constexpr std::uint8_t kCentre[4] = {60, 150, 220, 255};
constexpr std::uint8_t kBorder[4] = {250, 250, 250, 255};
constexpr std::uint8_t kCorner[4] = {40, 40, 40, 255};

// A 4 x 4 picture sampled without filtering: the quad's centre shows the middle texels. Its
// chain holds levels of the three a full one has, the smaller ones grey.
Texture* MakePatternTexture(int levels = 1, int mipFilter = IFT_NONE)
{
    Image image;
    image.Init(4, 4, 1, levels, IF_RGBA);
    std::fill(image.info.data, image.info.data + image.GetChainSize(), std::uint8_t(128));
    auto middle = [](int i) { return i == 1 || i == 2; };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* texel = middle(x) && middle(y) ? kCentre : (middle(x) || middle(y)) ? kBorder : kCorner;
            std::copy(texel, texel + 4, image.GetLevelData(0) + 4 * (4 * y + x));
        }
    }
    image.info.minFilter = IFT_NEAREST;
    image.info.magFilter = IFT_NEAREST;
    image.info.mipFilter = mipFilter;
    image.info.clamp = IC_EDGE;
    auto* texture = new Texture;
    texture->SetImage("pattern", &image.info, false);
    return texture;
}

class MaterialRenderTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        LogCapture log;
        device->CreateProgramCache();
        device->SetPassMode(RenderDevice::kPassNormal);
        texture = MakePatternTexture();
        device->RegisterTexture("acceptancePattern", texture);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    }
    void TearDown() override
    {
        device->RegisterTexture("acceptancePattern", nullptr);
        texture->Release();
        device->ResetTextureUnits();
        device->GetTextureCache().Clear();
        device->DestroyProgramCache();
        VertexFormat::ResetArrays();
        GlTest::TearDown();
    }

    // Draws the quad with the material of text and returns the centre pixel (R, G, B, A); the
    // whole picture goes to pngFile.
    std::vector<std::uint8_t> DrawQuad(const char* text, const Light& light, const char* pngFile)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseText(text));
        auto* material = new StandardMaterial;
        material->Load(root.FirstChild());
        auto* mesh = new Mesh;
        EXPECT_TRUE(MakeQuadMesh(*mesh));
        MeshDrawable drawable;
        drawable.SetMesh(mesh);
        drawable.SetMaterial(material);
        mesh->Release();

        // Looking down on the quad from +z; the quad covers the middle half of the picture.
        auto* camera = new Camera(Vector3(0, 0, 5), Vector3(0, 0, -1), Vector3(0, 1, 0),
                                  Matrix4::Ortho(-2, 2, -2, 2, 0.1f, 100.0f));
        gl.Viewport(0, 0, kSize, kSize);
        gl.ClearColor(0.1f, 0.12f, 0.3f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_BLEND);
        gl.Color4f(1, 1, 1, 1);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(camera->GetProjection().m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(camera->GetViewMatrix().m);
        light.Enable();
        light.Apply(*camera);

        const Matrix4 modelView = camera->GetViewMatrix();  // the quad stands at the origin
        RenderQueue queue;
        queue.SetCamera(camera);
        queue.Reset();
        queue.Add(material->GetLayer(), &drawable, modelView.m, material, modelView.TransformPoint(Vector3()).z);
        queue.Flush(material->GetLayer(), RenderQueue::kSortMaterial);
        EXPECT_EQ(device->CurrentFrameStats().drawCalls > 0, true);

        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, kSize, kSize, rgba));
        EXPECT_TRUE(WriteRgbaPngFile(pngFile, kSize, kSize, rgba.data()));
        camera->Release();
        material->Release();
        const int centre = 4 * (kSize / 2 * kSize + kSize / 2);
        return std::vector<std::uint8_t>(rgba.begin() + centre, rgba.begin() + centre + 4);
    }

    // What the light does to the centre texel: (scene ambient + light ambient + light diffuse
    // times the cosine of the angle to the normal), each part and the sum limited to 1, times
    // the texel.
    static std::vector<int> Expected(const Light& light, const float sceneAmbient[4])
    {
        const Vector3 normal(0, 0, 1);
        const float cosine = std::max(0.0f, Vector3::Dot(normal, light.GetToLight().Normalized()));
        std::vector<int> rgb;
        for (int c = 0; c < 3; ++c) {
            const float lighting = std::min(1.0f, sceneAmbient[c] + light.GetAmbient()[c] + light.GetDiffuse()[c] * cosine);
            const float texel = static_cast<float>(kCentre[2 - c]) / 255.0f;
            rgb.push_back(static_cast<int>(std::lround(texel * lighting * 255.0f)));
        }
        return rgb;
    }

    Texture* texture = nullptr;
};

void ExpectWithin3(const std::vector<std::uint8_t>& pixel, const std::vector<int>& expected, const char* what)
{
    ASSERT_EQ(pixel.size(), 4u);
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(static_cast<int>(pixel[c]) - expected[c]), 3)
            << what << ": channel " << c << " is " << static_cast<int>(pixel[c]) << ", expected " << expected[c];
}

}  // namespace

TEST_F(MaterialRenderTest, ALitTexturedQuadShowsTheLightTimesTheTexture)
{
    // A light from above and behind the viewer's top edge: 0.8 of its diffuse colour reaches
    // the quad's face.
    LightDesc desc;
    desc.direction = Vector3(0.0f, -0.6f, -0.8f);
    desc.ambient[0] = desc.ambient[1] = desc.ambient[2] = 0.15f;
    desc.diffuse[0] = 0.7f;
    desc.diffuse[1] = 0.6f;
    desc.diffuse[2] = 0.5f;
    Light light;
    light.SetDesc(desc);
    float sceneAmbient[4];
    gl.GetFloatv(GL_LIGHT_MODEL_AMBIENT, sceneAmbient);
    const std::vector<int> expected = Expected(light, sceneAmbient);

    LogCapture log;
    const std::vector<std::uint8_t> programmed =
        DrawQuad("material ( diffuse texture map acceptancePattern )", light, "material_quad_programs.png");
    ExpectWithin3(programmed, expected, "with shader programs");
    EXPECT_EQ(device->GetProgramCache()->GetBoundFragmentId(), device->GetProgramCache()->Load(
                                                                 ProgramCache::kFragmentTarget, "Shader/Flat_DT.vfp")->id);

    ASSERT_TRUE(SetShaders(false));
    const std::vector<std::uint8_t> fixed =
        DrawQuad("material ( diffuse texture map acceptancePattern )", light, "material_quad_fixed_function.png");
    ExpectWithin3(fixed, expected, "without shader programs");
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];

    // The same light scaled down for the night, with programs again.
    ASSERT_TRUE(SetShaders(true));
    light.Scale(1.0f, 0.1f);
    const std::vector<std::uint8_t> night =
        DrawQuad("material ( diffuse texture map acceptancePattern )", light, "material_quad_night.png");
    ExpectWithin3(night, Expected(light, sceneAmbient), "at night");
    EXPECT_LT(night[0], programmed[0]);
}

TEST_F(MaterialRenderTest, AVertexMaterialShowsTheTextureUnlit)
{
    Light light;  // straight down: no effect on an unlit material
    const std::vector<std::uint8_t> pixel =
        DrawQuad("material ( prt vertex, diffuse texture map acceptancePattern )", light, "material_quad_ui.png");
    ExpectWithin3(pixel, {kCentre[2], kCentre[1], kCentre[0]}, "UI_DT with programs");
    ASSERT_TRUE(SetShaders(false));
    const std::vector<std::uint8_t> fixed =
        DrawQuad("material ( prt vertex, diffuse texture map acceptancePattern )", light, "material_quad_ui_fixed.png");
    ExpectWithin3(fixed, {kCentre[2], kCentre[1], kCentre[0]}, "vertex colours without programs");
}

// A picture whose mip chain stops short of 1 x 1 while it asks for a mip filter (one level, as
// the tools draw their pictures, or a chain cut short) is drawn all the same: GL counts a
// texture without its whole chain incomplete and samples it black, unless told where the chain
// ends.
TEST_F(MaterialRenderTest, APictureWithAShortMipChainIsStillDrawn)
{
    struct Case {
        const char* name;
        int levels;
        int mipFilter;
    };
    const Case cases[] = {{"one level, no mip filter", 1, IFT_NONE},
                          {"one level, nearest mip filter", 1, IFT_NEAREST},
                          {"one level, linear mip filter", 1, IFT_LINEAR},
                          {"two levels of three, linear mip filter", 2, IFT_LINEAR},
                          {"the whole chain, linear mip filter", 3, IFT_LINEAR}};
    Light light;
    for (bool programs : {true, false}) {
        ASSERT_TRUE(SetShaders(programs));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (programs ? ", programs" : ", fixed function"));
            Texture* shortChain = MakePatternTexture(c.levels, c.mipFilter);
            device->RegisterTexture("shortChain", shortChain);
            const std::vector<std::uint8_t> pixel = DrawQuad("material ( prt vertex, diffuse texture map shortChain )",
                                                             light, "material_quad_short_chain.png");
            ExpectWithin3(pixel, {kCentre[2], kCentre[1], kCentre[0]}, c.name);
            device->RegisterTexture("shortChain", nullptr);
            device->GetTextureCache().Clear();
            shortChain->Release();
        }
    }
}
