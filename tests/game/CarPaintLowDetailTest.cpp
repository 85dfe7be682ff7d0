// The car paint at the lowest detail, on Mesa with the game's built programs and materials: the
// programs that blend in three colours of the surroundings in place of the cube map are chosen
// only at "graphicDetail" 0 with "reflectionLevel" 0, and where the surroundings are those three
// colours (a cube whose four sides are alike) the cheap paint shows what the cube-mapped paint
// shows, looking down onto it, across it and up at it.

#include "core/MathUtil.h"
#include "device/Screenshot.h"
#include "core/OptionCatalogue.h"
#include "game/CarReflectionMaps.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/Program.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"
#include "world/Entity.h"
#include "world/EnvironmentMap.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char kBody[] = "Shader/Reflection_DC_SC.vfp";
constexpr char kLowBody[] = "Shader/ReflectionLow_DC_SC.vfp";

// The four sides green, the top blue, the bottom red (bytes r, g, b).
constexpr std::uint8_t kSide[3] = {40, 200, 60};
constexpr std::uint8_t kTop[3] = {30, 60, 230};
constexpr std::uint8_t kBottom[3] = {220, 50, 30};

class CarPaintLowDetailTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        device->SetPassMode(RenderDevice::kPassNormal);
        std::vector<std::uint8_t> texels;
        for (int face = 0; face < kCubeFaces; ++face) {
            const std::uint8_t* colour = face == 4 ? kTop : face == 5 ? kBottom : kSide;
            for (int i = 0; i < kFace * kFace; ++i)
                texels.insert(texels.end(), {colour[2], colour[1], colour[0]});  // stored b, g, r
        }
        ImageInfo info;
        info.SetDefaults();
        info.format = IF_RGB;
        info.width = info.height = kFace;
        info.faces = kCubeFaces;
        info.data = texels.data();
        cube = RefPtr<Texture>::Adopt(new Texture);
        cube->SetImage("paintTestCube", &info, false);
        device->SetEnvironmentCubeMap(cube.Get());
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override
    {
        SceneEnv::Destroy(env);
        device->SetEnvironmentCubeMap(nullptr);
        cube = RefPtr<Texture>();
        SetOption(kOptionGraphicDetail, 1);
        GameDataGlTest::TearDown();
    }

    // A square of side 2 x half facing +z through the origin with a clone of the car body's
    // material (and a second with the glass's), on an entity of env.
    Node* AddPaintedSquare(bool withGlass, float half = 2.0f)
    {
        MeshBuilder builder;
        builder.SetNormal(Vector3(0, 0, 1));
        builder.AddVertex(-half, -half, 0);
        builder.AddVertex(half, -half, 0);
        builder.AddVertex(half, half, 0);
        builder.AddVertex(-half, half, 0);
        auto* mesh = new Mesh;
        EXPECT_TRUE(builder.Build(*mesh, kPrimitiveQuads));
        auto* node = new Node();
        std::vector<const char*> names{"material.car.body"};
        if (withGlass)
            names.push_back("material.car.glass");
        for (const char* name : names) {
            RefPtr<Material> shared = RefPtr<Material>::Adopt(device->GetMaterial(name));
            Material* own = shared->Clone();
            node->AddMesh(mesh, own);
            own->Release();
        }
        mesh->Release();
        Entity* entity = env->CreateEntity(kEntityGroupZero);
        entity->SetNode(node);
        node->Release();
        return node;
    }

    static std::string ProgramOf(Node* node, int mesh)
    {
        const ProgramPair* pair = node->GetMesh(mesh)->GetMaterial()->GetProgram();
        return pair && pair->vertex ? pair->vertex->fileName : std::string();
    }

    // The middle pixel of the square seen from position, the square turned so that its front
    // faces the camera along direction.
    std::vector<int> Seen(Node* node, const Matrix4& turn, const Vector3& position, const Vector3& direction,
                          const Vector3& up)
    {
        node->SetLocalTransform(turn);
        gl.Disable(GL_CULL_FACE);
        gl.Viewport(0, 0, kSize, kSize);
        gl.ClearColor(0, 0, 0, 1);
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        auto* camera = new Camera(position, direction, up, Matrix4::Perspective(0.8f, 1.0f, 0.1f, 100.0f));
        const std::int32_t viewport[4] = {0, kSize, kSize, 0};
        env->Submit(*camera);
        env->Draw(*camera, viewport);
        camera->Release();
        const std::vector<std::uint8_t> pixel = render_test::ReadPixel(kSize / 2, kSize / 2);
        return {pixel[0], pixel[1], pixel[2]};
    }

    static constexpr int kFace = 16;
    static constexpr int kSize = 64;
    RefPtr<Texture> cube;
    SceneEnv* env = nullptr;
};

TEST_F(CarPaintLowDetailTest, TheCheapPaintIsChosenOnlyAtTheLowestDetailWithoutAMapRoundTheCar)
{
    struct Case {
        int graphicDetail;
        int reflectionLevel;
        bool low;
    };
    const Case cases[] = {{0, 0, true}, {0, 1, false}, {0, 3, false}, {1, 0, false}, {2, 0, false}, {2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("graphicDetail " + std::to_string(c.graphicDetail) + ", reflectionLevel " +
                     std::to_string(c.reflectionLevel));
        SceneEnv::Destroy(env);
        env = SceneEnv::Create(0.0f);
        Node* square = AddPaintedSquare(true);
        const std::string glass = ProgramOf(square, 1);
        ASSERT_EQ(ProgramOf(square, 0), kBody);
        SetOption(kOptionGraphicDetail, c.graphicDetail);
        std::unique_ptr<EnvironmentMap> map = CreateCarReflection(env, c.reflectionLevel);
        EXPECT_EQ(map != nullptr, c.reflectionLevel != 0);
        EXPECT_EQ(ProgramOf(square, 0), c.low ? kLowBody : kBody);
        EXPECT_EQ(ProgramOf(square, 1), glass) << "the glass reflects nothing";
        map.reset();
    }
    // Without a reflection texture there are no surroundings to take: the paint stays.
    SceneEnv::Destroy(env);
    env = SceneEnv::Create(0.0f);
    Node* square = AddPaintedSquare(false);
    device->SetEnvironmentCubeMap(nullptr);
    SetOption(kOptionGraphicDetail, 0);
    EXPECT_EQ(CreateCarReflection(env, 0), nullptr);
    EXPECT_EQ(ProgramOf(square, 0), kBody);
}

TEST_F(CarPaintLowDetailTest, FileNamesOfTheCheapPaint)
{
    EXPECT_EQ(LowDetailPaintProgram("Shader/Reflection_DC_SC.vfp"), "Shader/ReflectionLow_DC_SC.vfp");
    EXPECT_EQ(LowDetailPaintProgram("Shader/Reflection.vfp"), "Shader/ReflectionLow.vfp");
    EXPECT_EQ(LowDetailPaintProgram("Shader/ReflectionLow_DC.vfp"), "");
    EXPECT_EQ(LowDetailPaintProgram("Shader/PlanarReflection_DC.vfp"), "");
    EXPECT_EQ(LowDetailPaintProgram("Shader/Flat_DC.vfp"), "");
}

TEST_F(CarPaintLowDetailTest, WhereTheSurroundingsAreThreeColoursTheCheapPaintLooksTheSame)
{
    // Small, so that its corners see nearly what its middle sees: the cheap paint works out the
    // surroundings at the corners.
    Node* square = AddPaintedSquare(false, 0.25f);
    struct View {
        const char* name;
        Matrix4 turn;      // the square's front towards the camera
        Vector3 position;
        Vector3 direction;
        Vector3 up;
    };
    const View views[] = {
        {"down onto it, the sky reflected", Matrix4::Identity(), Vector3(0, 0, 6), Vector3(0, 0, -1), Vector3(0, 1, 0)},
        {"across it, the horizon reflected", Matrix4::FromAxisAngle(Vector3(1, 0, 0), kPi / 2.0f), Vector3(0, -6, 0),
         Vector3(0, 1, 0), Vector3(0, 0, 1)},
        {"up at it, the ground reflected", Matrix4::FromAxisAngle(Vector3(1, 0, 0), kPi), Vector3(0, 0, -6),
         Vector3(0, 0, 1), Vector3(0, 1, 0)},
    };
    std::vector<std::vector<int>> mapped;
    for (const View& view : views)
        mapped.push_back(Seen(square, view.turn, view.position, view.direction, view.up));
    ASSERT_TRUE(SetPaintSurroundings(cube.Get()));
    ASSERT_EQ(UseLowDetailPaint(square), 1);
    ASSERT_EQ(ProgramOf(square, 0), kLowBody);
    for (std::size_t v = 0; v < std::size(views); ++v) {
        const std::vector<int> cheap = Seen(square, views[v].turn, views[v].position, views[v].direction, views[v].up);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(cheap[std::size_t(c)], mapped[v][std::size_t(c)], 3)
                << views[v].name << ", channel " << c << ": cube mapped " << mapped[v][0] << " " << mapped[v][1] << " "
                << mapped[v][2] << ", cheap " << cheap[0] << " " << cheap[1] << " " << cheap[2];
    }
    // The three views differ: each shows its own part of the surroundings.
    EXPECT_NE(mapped[0], mapped[1]);
    EXPECT_NE(mapped[1], mapped[2]);
}

}  // namespace

// A ball of paint under the game's clear sky (its cube map): over the whole ball the cheap paint
// keeps the mapped paint's colours on average, the sky's blue on its upper half and the pale
// underside below. GAME_WRITE_PAINT_PNG names a folder for both pictures.
TEST_F(CarPaintLowDetailTest, ABallOfCheapPaintUnderTheSkyKeepsItsColours)
{
    RefPtr<Texture> sky(device->LoadCubeTexture("Sky/ClearNoon/sky.tex"));
    ASSERT_EQ(sky->GetTarget(), unsigned(GL_TEXTURE_CUBE_MAP));
    device->SetEnvironmentCubeMap(sky.Get());
    constexpr int kRings = 16, kSegments = 32;
    MeshBuilder builder;
    for (int ring = 0; ring <= kRings; ++ring)
        for (int segment = 0; segment <= kSegments; ++segment) {
            const float elevation = -kPi / 2.0f + kPi * float(ring) / kRings;
            const float azimuth = 2.0f * kPi * float(segment) / kSegments;
            const Vector3 n(std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
                            std::sin(elevation));
            builder.SetNormal(n);
            builder.AddVertex(n.x, n.y, n.z);
        }
    for (int ring = 0; ring < kRings; ++ring)
        for (int segment = 0; segment < kSegments; ++segment) {
            const auto a = std::uint16_t(ring * (kSegments + 1) + segment);
            const auto d = std::uint16_t(a + kSegments + 1);
            for (const std::uint16_t i : {a, std::uint16_t(a + 1), std::uint16_t(d + 1), a, std::uint16_t(d + 1), d})
                builder.AddIndex(i);
        }
    auto* mesh = new Mesh;
    ASSERT_TRUE(builder.Build(*mesh, kPrimitiveTriangles));
    auto* ball = new Node();
    RefPtr<Material> body = RefPtr<Material>::Adopt(device->GetMaterial("material.car.body"));
    Material* own = body->Clone();
    ball->AddMesh(mesh, own);
    own->Release();
    mesh->Release();
    env->CreateEntity(kEntityGroupZero)->SetNode(ball);
    ball->Release();

    constexpr int kPicture = 256;
    const auto picture = [&] {
        gl.Viewport(0, 0, kPicture, kPicture);
        gl.ClearColor(0, 0, 0, 1);
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        auto* camera = new Camera(Vector3(0, -3.2f, 0.6f), Vector3(0, 1, -0.2f).Normalized(), Vector3(0, 0, 1),
                                  Matrix4::Perspective(0.8f, 1.0f, 0.1f, 100.0f));
        const std::int32_t viewport[4] = {0, kPicture, kPicture, 0};
        env->Submit(*camera);
        env->Draw(*camera, viewport);
        camera->Release();
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, kPicture, kPicture, rgba));
        return rgba;
    };
    const std::vector<std::uint8_t> mapped = picture();
    ASSERT_TRUE(SetPaintSurroundings(sky.Get()));
    ASSERT_EQ(UseLowDetailPaint(ball), 1);
    const std::vector<std::uint8_t> cheap = picture();
    if (const char* folder = std::getenv("GAME_WRITE_PAINT_PNG")) {
        EXPECT_TRUE(WriteRgbaPngFile((std::string(folder) + "/paint_ball_mapped.png").c_str(), kPicture, kPicture,
                                     mapped.data()));
        EXPECT_TRUE(WriteRgbaPngFile((std::string(folder) + "/paint_ball_cheap.png").c_str(), kPicture, kPicture,
                                     cheap.data()));
    }
    // The ball's mean colour, and its upper and lower halves' blue, both ways.
    double sum[2][3] = {}, blue[2][2] = {};
    int count = 0, half[2] = {};
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x) {
            const std::size_t i = std::size_t(4 * (y * kPicture + x));
            if (mapped[i] + mapped[i + 1] + mapped[i + 2] == 0)
                continue;  // not the ball
            ++count;
            const int upper = y >= kPicture / 2 ? 1 : 0;
            ++half[upper];
            for (int c = 0; c < 3; ++c) {
                sum[0][c] += mapped[i + c];
                sum[1][c] += cheap[i + c];
            }
            blue[0][upper] += mapped[i + 2];
            blue[1][upper] += cheap[i + 2];
        }
    ASSERT_GT(count, 5000) << "the ball fills much of the picture";
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sum[1][c] / count, sum[0][c] / count, 6.0) << "channel " << c;
    for (int upper = 0; upper < 2; ++upper)
        EXPECT_NEAR(blue[1][upper] / half[upper], blue[0][upper] / half[upper], 8.0) << (upper ? "upper" : "lower");
}
