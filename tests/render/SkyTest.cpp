// The sky: elements that keep their place on screen, the turning sky animation, and the sun's
// lens flares behind an occlusion query on Mesa.
#include "render/SkyElem.h"
#include "render/SkySun.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/MathUtil.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/MeshDrawable.h"
#include "render/RenderQueue.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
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

// ---- The sky at the lowest detail: the cube map taken at the dome's vertices ----

// A smooth colour for every direction that tells the axes apart: a face turned or mirrored
// would show colours far from it.
Color TestSkyColour(const Vector3& direction)
{
    const Vector3 d = direction.Normalized();
    return Color{0.5f + 0.4f * d.x, 0.5f + 0.4f * d.y, 0.5f + 0.4f * d.z, 1.0f};
}

// The direction of texel (column, row) of face f as GL's cube map lookup finds it.
Vector3 TexelDirection(int face, int column, int row, int size)
{
    const float s = (float(column) + 0.5f) / float(size) * 2.0f - 1.0f;
    const float t = (float(row) + 0.5f) / float(size) * 2.0f - 1.0f;
    switch (face) {
    case 0: return Vector3(1, -t, -s);
    case 1: return Vector3(-1, -t, s);
    case 2: return Vector3(s, 1, t);
    case 3: return Vector3(s, -1, -t);
    case 4: return Vector3(s, -t, 1);
    default: return Vector3(-s, -t, -1);
    }
}

// A cube map image of TestSkyColour, size x size texels a face, stored B, G, R.
void MakeTestSky(Image& image, int size)
{
    std::vector<std::uint8_t> texels;
    for (int face = 0; face < kCubeFaces; ++face)
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column) {
                const Color c = TestSkyColour(TexelDirection(face, column, row, size));
                texels.push_back(std::uint8_t(std::lround(c.b * 255.0f)));
                texels.push_back(std::uint8_t(std::lround(c.g * 255.0f)));
                texels.push_back(std::uint8_t(std::lround(c.r * 255.0f)));
            }
    ImageInfo info;
    info.SetDefaults();
    info.format = IF_RGB;
    info.width = info.height = size;
    info.faces = kCubeFaces;
    info.data = texels.data();
    image.CopyFrom(info);
}

TEST(SampleCubeImage, FindsTheFaceAndTexelGlWouldFind)
{
    Image sky;
    MakeTestSky(sky, 32);
    const Vector3 directions[] = {
        Vector3(1, 0, 0),   Vector3(-1, 0, 0),     Vector3(0, 1, 0),    Vector3(0, -1, 0),
        Vector3(0, 0, 1),   Vector3(0, 0, -1),     Vector3(1, 0.5f, -0.3f), Vector3(-0.2f, 0.9f, 0.4f),
        Vector3(0.3f, -0.4f, -0.8f), Vector3(0.6f, 0.6f, 0.55f), Vector3(-0.7f, -0.2f, 0.69f),
    };
    for (const Vector3& d : directions) {
        const Color expected = TestSkyColour(d);
        const Color got = SampleCubeImage(sky, d * 3.0f);  // any length
        EXPECT_NEAR(got.r, expected.r, 0.03f) << d.x << " " << d.y << " " << d.z;
        EXPECT_NEAR(got.g, expected.g, 0.03f) << d.x << " " << d.y << " " << d.z;
        EXPECT_NEAR(got.b, expected.b, 0.03f) << d.x << " " << d.y << " " << d.z;
    }
    // Not a cube map, or no direction: white.
    Image flat;
    flat.MakeCheckerboard();
    EXPECT_EQ(SampleCubeImage(flat, Vector3(1, 0, 0)).g, 1.0f);
    EXPECT_EQ(SampleCubeImage(sky, Vector3(0, 0, 0)).r, 1.0f);
}

class SkyVertexShadingTest : public GlTest {
protected:
    static constexpr int kSkySize = 16;

    void SetUp() override
    {
        GlTest::SetUp();
        device->CreateProgramCache();
        device->SetPassMode(RenderDevice::kPassNormal);
        Image sky;
        MakeTestSky(sky, kSkySize);
        ASSERT_TRUE(sky.info.SaveTex("Resource/Test/testSky.tex"));
    }
    void TearDown() override
    {
        device->ResetTextureUnits();
        device->GetTextureCache().Clear();
        device->DestroyProgramCache();
        VertexFormat::ResetArrays();
        GlTest::TearDown();
    }

    // A sphere of radius 20 as the course's dome is made: rings from the nadir to the zenith,
    // wound counter-clockwise seen from the middle, with the material of text; with colourAt, each
    // vertex coloured by its height (r, g, b, a bytes in memory order).
    static SkyElem* MakeDome(const char* materialText,
                             const std::function<std::uint32_t(float z)>& colourAt = nullptr)
    {
        constexpr int kSegments = 24, kRings = 12;
        MeshBuilder builder;
        for (int ring = 0; ring <= kRings; ++ring)
            for (int segment = 0; segment <= kSegments; ++segment) {
                const float elevation = -kPi / 2.0f + kPi * float(ring) / kRings;
                const float azimuth = 2.0f * kPi * float(segment) / kSegments;
                if (colourAt)
                    builder.SetColor(colourAt(20.0f * std::sin(elevation)));
                builder.AddVertex(20.0f * std::cos(elevation) * std::cos(azimuth),
                                  20.0f * std::cos(elevation) * std::sin(azimuth), 20.0f * std::sin(elevation));
            }
        for (int ring = 0; ring < kRings; ++ring)
            for (int segment = 0; segment < kSegments; ++segment) {
                const auto a = std::uint16_t(ring * (kSegments + 1) + segment);
                const auto b = std::uint16_t(a + 1);
                const auto d = std::uint16_t(a + kSegments + 1);
                const auto c = std::uint16_t(d + 1);
                for (const std::uint16_t i : {a, c, b, a, d, c})
                    builder.AddIndex(i);
            }
        auto* mesh = new Mesh;
        EXPECT_TRUE(builder.Build(*mesh, kPrimitiveTriangles));
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseText(materialText));
        auto* material = new StandardMaterial;
        material->Load(root.FirstChild());
        auto* dome = new SkyElem();
        dome->AddMesh(mesh, material);
        mesh->Release();
        material->Release();
        return dome;
    }

    // The dome seen from its middle along direction; the picture's RGBA bytes.
    std::vector<std::uint8_t> Draw(SkyElem& dome, const Vector3& direction, const Color& clear = Color{0, 0, 0, 1})
    {
        const Vector3 up = std::fabs(direction.z) > 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
        auto* camera = new Camera(Vector3(), direction, up, Matrix4::Perspective(1.2f, 1.0f, 0.5f, 100.0f));
        gl.Viewport(0, 0, kSize, kSize);
        gl.ClearColor(clear.r, clear.g, clear.b, clear.a);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_BLEND);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(camera->GetProjection().m);
        gl.MatrixMode(GL_MODELVIEW);
        RenderQueue queue;
        queue.SetCamera(camera);
        queue.Reset();
        dome.Submit(queue, Matrix4::Identity());
        queue.Flush(RenderQueue::kSkyOpaque, RenderQueue::kSortNone);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, kSize, kSize, rgba));
        camera->Release();
        return rgba;
    }
};

constexpr char kCubeSky[] = "material ( layer skyOpaque, emissive ( texture ( map Test/testSky.tex, type cube ) ) )";

TEST_F(SkyVertexShadingTest, TheDomeShadedAtItsVerticesLooksAsItsCubeMapDoes)
{
    SkyElem* mapped = MakeDome(kCubeSky);
    SkyElem* shaded = MakeDome(kCubeSky);
    ASSERT_EQ(shaded->ShadeCubeMapsAtVertices(), 1);
    const auto* material = dynamic_cast<const StandardMaterial*>(shaded->GetMesh(0)->GetMaterial());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetStageCount(), 0) << "the shaded sky reads no texture";
    EXPECT_TRUE(material->HasVertexColors());
    EXPECT_EQ(material->GetLayer(), RenderQueue::kSkyOpaque);
    EXPECT_EQ(material->GetProgramFile(), "Shader/UI.vfp");

    for (const Vector3& direction : {Vector3(1, 0, 0), Vector3(-1, 0.3f, 0.2f), Vector3(0, 1, 0.4f),
                                     Vector3(0.2f, -1, -0.3f), Vector3(0, 0.01f, 1), Vector3(0.3f, 0, -1)}) {
        const std::vector<std::uint8_t> expected = Draw(*mapped, direction.Normalized());
        const std::vector<std::uint8_t> got = Draw(*shaded, direction.Normalized());
        ASSERT_EQ(expected.size(), got.size());
        int worst = 0;
        for (std::size_t i = 0; i < got.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(got[i + c]) - int(expected[i + c])));
        EXPECT_LE(worst, 6) << "looking along " << direction.x << " " << direction.y << " " << direction.z;
        EXPECT_GT(int(got[4 * (kSize / 2 * kSize + kSize / 2)]), 0) << "the dome was drawn";
    }
    mapped->Release();
    shaded->Release();
}

TEST_F(SkyVertexShadingTest, MapsTheCpuCannotReadOrThatMoveAreKept)
{
    struct Case {
        const char* material;
        const char* log;   // the line a refusal logs, or null
    };
    const Case cases[] = {
        {"material ( layer skyOpaque, emissive ( texture ( map Test/noSuchSky.tex, type cube ) ) )",
         "the sky keeps its cube map; map=Test/noSuchSky.tex"},
        {"material ( layer skyOpaque, emissive ( texture ( map Test/testSky.tex, type cube, rotate ( 'time(0.1)' ) ) ) )",
         nullptr},
        {"material ( layer skyTransparent, prt noShade, diffuse ( texture ( map Test/testSky.tex ) ) )", nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        SkyElem* dome = MakeDome(c.material);
        Material* before = dome->GetMesh(0)->GetMaterial();
        EXPECT_EQ(dome->ShadeCubeMapsAtVertices(), 0) << c.material;
        EXPECT_EQ(dome->GetMesh(0)->GetMaterial(), before) << c.material;
        if (c.log)
            EXPECT_TRUE(log.Contains(c.log)) << c.material;
        else
            EXPECT_FALSE(log.Contains("keeps its cube map")) << c.material;
        dome->Release();
    }
}

// Cut 10 degrees under the horizon, the dome draws, looking level or up, exactly the pixels the
// whole dome drew wherever the view looks above the cut, cube mapped or shaded at its vertices,
// and nothing under it. Every vertex left lies on or above the plane.
TEST_F(SkyVertexShadingTest, TheCutDomeDrawsAboveTheCutWhatTheWholeDomeDrew)
{
    constexpr float kCut = 10.0f * kPi / 180.0f;
    const float tanHalf = std::tan(0.6f);  // the fixture's camera: 1.2 radians high, square
    for (const bool shaded : {false, true}) {
        SCOPED_TRACE(shaded ? "shaded at the vertices" : "cube mapped");
        SkyElem* whole = MakeDome(kCubeSky);
        SkyElem* cut = MakeDome(kCubeSky);
        if (shaded) {
            ASSERT_EQ(whole->ShadeCubeMapsAtVertices(), 1);
            ASSERT_EQ(cut->ShadeCubeMapsAtVertices(), 1);
        }
        ASSERT_EQ(cut->CutUnderHorizon(kCut), 1);
        const Mesh& mesh = *cut->GetMesh(0)->GetMesh();
        const Mesh& wholeMesh = *whole->GetMesh(0)->GetMesh();
        EXPECT_LT(mesh.GetIndexCount(), wholeMesh.GetIndexCount());
        EXPECT_LT(mesh.GetVertexCount(), wholeMesh.GetVertexCount()) << "the vertices beneath go too";
        const float plane = -20.0f * std::sin(kCut);
        for (std::uint32_t v = 0; v < mesh.GetVertexCount(); ++v) {
            float xyz[3];
            std::memcpy(xyz, mesh.GetVertexData() + mesh.GetFormat().GetAttribOffset(kSlotPosition, v), sizeof xyz);
            EXPECT_GE(xyz[2], plane - 1e-3f) << "vertex " << v;
        }
        EXPECT_NEAR(mesh.GetBox().min.z, plane, 1e-3f);

        for (const Vector3& direction : {Vector3(1, 0, 0), Vector3(-0.4f, 1, 0), Vector3(0.7f, -0.7f, 0)}) {
            const std::vector<std::uint8_t> expected = Draw(*whole, direction.Normalized());
            const std::vector<std::uint8_t> got = Draw(*cut, direction.Normalized());
            int above = 0, worst = 0, drawnBelow = 0;
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    // The elevation of the pixel's ray, level camera: above the cut, or well under.
                    const float up = (float(y) + 0.5f - kSize / 2.0f) / (kSize / 2.0f) * tanHalf;
                    const float across = (float(x) + 0.5f - kSize / 2.0f) / (kSize / 2.0f) * tanHalf;
                    const float elevation = std::atan(up / std::sqrt(1.0f + across * across));
                    const bool seen = elevation > -kCut + 0.01f;
                    const bool hidden = elevation < -kCut - 0.01f;
                    const std::size_t i = std::size_t(4 * (y * kSize + x));
                    if (seen) {
                        ++above;
                        for (int c = 0; c < 3; ++c)
                            worst = std::max(worst, std::abs(int(got[i + c]) - int(expected[i + c])));
                    } else if (hidden) {
                        drawnBelow += got[i] != 0 || got[i + 1] != 0 || got[i + 2] != 0;
                    }
                }
            }
            EXPECT_GT(above, kSize * kSize / 2);
            EXPECT_LE(worst, 1) << "looking along " << direction.x << " " << direction.y;
            EXPECT_EQ(drawnBelow, 0) << "looking along " << direction.x << " " << direction.y;
        }
        // Looking up, the dome is all there.
        const std::vector<std::uint8_t> up = Draw(*cut, Vector3(0.2f, 0.1f, 1).Normalized());
        EXPECT_EQ(up, Draw(*whole, Vector3(0.2f, 0.1f, 1).Normalized()));
        whole->Release();
        cut->Release();
    }
}

// The lowest detail's dome: coloured at its vertices, one colour under the horizon below its
// lowest ring above it. The triangles there go, the colour is handed back, and a picture cleared to
// it shows what the whole dome drew, looking down past the horizon and straight down. A dome
// whose underside changes colour, one not drawn in its vertex colours alone and one in the
// blended layer keep every triangle.
TEST_F(SkyVertexShadingTest, AFlatUndersideIsLeftToTheClearColour)
{
    constexpr std::uint32_t kUnder = 0xFFCCC2B3u;  // r 0xB3, g 0xC2, b 0xCC
    const auto ringColour = [](float z, bool flatUnder) {
        if (z < 0.0f && flatUnder)
            return kUnder;
        const auto level = std::uint32_t(std::lround(127.0f + 6.0f * z));
        return 0xFF000000u | (255u << 16) | (level << 8) | level;
    };
    // The fixture's ring dome with these colours at its vertices and material.
    const auto colouredDome = [&](bool flatUnder, const char* material) {
        return MakeDome(material, [&](float z) { return ringColour(z, flatUnder); });
    };
    constexpr char kVertexColoured[] = "material ( prt vertex, layer skyOpaque )";

    SkyElem* whole = colouredDome(true, kVertexColoured);
    SkyElem* dropped = colouredDome(true, kVertexColoured);
    const std::optional<Color> clear = dropped->DropFlatUnderside();
    ASSERT_TRUE(clear);
    EXPECT_EQ(dropped->GetFlatUnderside()->g, clear->g);
    EXPECT_NEAR(clear->r, 0xB3 / 255.0f, 1e-6f);
    EXPECT_NEAR(clear->g, 0xC2 / 255.0f, 1e-6f);
    EXPECT_NEAR(clear->b, 0xCC / 255.0f, 1e-6f);
    const std::uint32_t before = whole->GetMesh(0)->GetMesh()->GetIndexCount() / 3;
    const std::uint32_t after = dropped->GetMesh(0)->GetMesh()->GetIndexCount() / 3;
    // The 5 bands between the 6 rings under the horizon go, 48 triangles each; the band up to the
    // horizon's ring stays.
    EXPECT_EQ(before - after, 5u * 48u);
    for (const Vector3& direction : {Vector3(1, 0, -0.3f), Vector3(-0.5f, 0.8f, -0.6f), Vector3(0.1f, 0, -1)}) {
        SCOPED_TRACE(testing::Message() << direction.x << " " << direction.y << " " << direction.z);
        const std::vector<std::uint8_t> expected = Draw(*whole, direction.Normalized(), Color{1, 0, 1, 1});
        const std::vector<std::uint8_t> got = Draw(*dropped, direction.Normalized(), *clear);
        EXPECT_EQ(got, expected);
    }
    whole->Release();
    dropped->Release();

    struct Kept {
        const char* name;
        bool flatUnder;
        const char* material;
    };
    const Kept kept[] = {
        {"its underside changes colour", false, kVertexColoured},
        {"fogged vertex colours", true, "material ( prt noShade, layer skyOpaque )"},
        {"in the blended layer", true, "material ( prt vertex, layer skyTransparent )"},
    };
    for (const Kept& c : kept) {
        SkyElem* dome = colouredDome(c.flatUnder, c.material);
        const Mesh* mesh = dome->GetMesh(0)->GetMesh();
        EXPECT_FALSE(dome->DropFlatUnderside()) << c.name;
        EXPECT_FALSE(dome->GetFlatUnderside()) << c.name;
        EXPECT_EQ(dome->GetMesh(0)->GetMesh(), mesh) << c.name;
        dome->Release();
    }
}

// A mesh wholly above the cut (a cloud band), one of another primitive and one wholly beneath
// keep or lose all: the first two are not changed, the last keeps no triangle.
TEST_F(SkyVertexShadingTest, MeshesTheCutDoesNotCrossAreKeptOrEmptied)
{
    struct Case {
        const char* name;
        float z0, z1;           // the quad's lower and upper edge
        std::uint32_t primitive;
        int changed;
        std::uint32_t indicesAfter;
    };
    const Case cases[] = {
        {"above", 1.0f, 7.0f, kPrimitiveTriangles, 0, 6},
        {"quads across the cut", -10.0f, 7.0f, kPrimitiveQuads, 0, 4},
        {"beneath", -18.0f, -8.0f, kPrimitiveTriangles, 1, 0},
    };
    for (const Case& c : cases) {
        MeshBuilder builder;
        builder.AddVertex(18.0f, -2.0f, c.z0);
        builder.AddVertex(18.0f, 2.0f, c.z0);
        builder.AddVertex(18.0f, 2.0f, c.z1);
        builder.AddVertex(18.0f, -2.0f, c.z1);
        const std::uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
        const std::uint16_t quad[] = {0, 1, 2, 3};
        if (c.primitive == kPrimitiveQuads)
            for (const std::uint16_t i : quad)
                builder.AddIndex(i);
        else
            for (const std::uint16_t i : triangles)
                builder.AddIndex(i);
        auto* mesh = new Mesh;
        ASSERT_TRUE(builder.Build(*mesh, c.primitive)) << c.name;
        auto* sky = new SkyElem();
        auto* material = new PlainMaterial();
        sky->AddMesh(mesh, material);
        EXPECT_EQ(sky->CutUnderHorizon(0.07f), c.changed) << c.name;
        EXPECT_EQ(sky->GetMesh(0)->GetMesh() == mesh, c.changed == 0) << c.name;
        EXPECT_EQ(sky->GetMesh(0)->GetMesh()->GetIndexCount(), c.indicesAfter) << c.name;
        mesh->Release();
        material->Release();
        sky->Release();
    }
}
