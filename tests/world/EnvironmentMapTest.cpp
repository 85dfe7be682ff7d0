// The environment cube map on Mesa: which faces each update renders, the face cameras, the
// shadows setting around the renders, and a coloured room rendered into the six faces and read
// back the way GL samples a cube map. The faces are also written as one PNG file.

#include "WorldGlTestSupport.h"

#include "device/RenderTarget.h"
#include "world/EnvironmentMap.h"
#include "render/Camera.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace world_test;

namespace {

const Vector3 kDirections[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const Vector3 kUps[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};

bool Same(const Vector3& a, const Vector3& b, float tolerance = 1e-6f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// The face whose direction the camera looks along; -1 for none.
int FaceOf(const Camera& camera)
{
    for (int face = 0; face < 6; ++face) {
        if (Same(camera.GetDirection(), kDirections[face]))
            return face;
    }
    return -1;
}

TEST(EnvironmentMapFaces, DirectionsAndUpsFollowOpenGlsFaceOrder)
{
    for (int face = 0; face < 6; ++face) {
        Vector3 direction;
        Vector3 up;
        EnvironmentMap::GetFaceOrientation(face, &direction, &up);
        EXPECT_TRUE(Same(direction, kDirections[face])) << face;
        EXPECT_TRUE(Same(up, kUps[face])) << face;
    }
    for (const int face : {-1, 6, 1000}) {
        LogCapture log;
        Vector3 direction;
        Vector3 up;
        EnvironmentMap::GetFaceOrientation(face, &direction, &up);
        EXPECT_EQ(log.Count("Unexpected cube map face " + std::to_string(face)), 1);
        EXPECT_TRUE(Same(direction, Vector3(1, 0, 0)));
        EXPECT_TRUE(Same(up, Vector3(1, 0, 0)));
    }
}

TEST(EnvironmentMapFaces, AFreshMapHasNoTargetAndRendersNothing)
{
    EnvironmentMap map;
    EXPECT_EQ(map.GetUpdateLevel(), 2);
    EXPECT_EQ(map.GetNextFace(), -1);
    EXPECT_EQ(map.GetTexture(), nullptr);
    map.Update();  // no target, no GL call
    EXPECT_EQ(map.GetNextFace(), -1);
}

class EnvironmentMapTest : public WorldGlTest {
protected:
    void SetUp() override
    {
        WorldGlTest::SetUp();
        Entity* entity = env->CreateEntity(1);
        node = new QueueingNode;
        entity->SetNode(node);
        node->Release();
    }

    QueueingNode* node = nullptr;
};

struct UpdateLevelCase {
    int level;
    std::vector<std::vector<int>> updates;  // the faces of each update after the first
};

TEST_F(EnvironmentMapTest, EachUpdateRendersTheFacesItsLevelAsksFor)
{
    const UpdateLevelCase cases[] = {
        {0, {{0, 1}, {2, 3}, {4, 5}, {0, 1}}},
        {1, {{0, 1, 2, 3}, {4, 5, 0, 1}, {2, 3, 4, 5}}},
        {2, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}}},
        {7, {{0, 1, 2, 3, 4, 5}}},
    };
    std::vector<int> faces;
    std::vector<bool> shadowsSeen;
    FunctionDrawable recorder([&] {
        faces.push_back(FaceOf(*env->GetRenderQueue().GetCamera()));
        shadowsSeen.push_back(env->GetShadowsEnabled());
    });
    node->entries = {{RenderQueue::kOpaque, &recorder}};
    env->SetShadowsEnabled(true);

    for (const UpdateLevelCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        EnvironmentMap map;
        ASSERT_TRUE(map.Create(16, 16, 100.0f));
        map.SetEnvironment(env);
        map.SetUpdateLevel(c.level);
        faces.clear();
        map.Update();
        EXPECT_EQ(faces, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "the first update fills the cube";
        for (const std::vector<int>& expected : c.updates) {
            faces.clear();
            map.Update();
            EXPECT_EQ(faces, expected);
        }
        // Drawing is back on the window after each update.
        GLint framebuffer = -1;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
        EXPECT_EQ(framebuffer, 0);
    }
    // Every face was drawn with shadows off, and the setting is back.
    EXPECT_FALSE(shadowsSeen.empty());
    EXPECT_EQ(std::count(shadowsSeen.begin(), shadowsSeen.end(), true), 0);
    EXPECT_TRUE(env->GetShadowsEnabled());
    env->SetShadowsEnabled(false);
    EnvironmentMap map;
    ASSERT_TRUE(map.Create(16, 16, 100.0f));
    map.SetEnvironment(env);
    map.Update();
    EXPECT_FALSE(env->GetShadowsEnabled());
}

TEST_F(EnvironmentMapTest, FaceCamerasShareThePositionAndProjection)
{
    EnvironmentMap map;
    ASSERT_TRUE(map.Create(32, 32, 250.0f));
    map.SetPosition(Vector3(4, -2, 1.5f));
    Camera* cameras[6];
    for (Camera*& camera : cameras)
        camera = new Camera(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4::Identity());
    map.SetupFaceCameras(cameras);
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        EXPECT_TRUE(Same(cameras[face]->GetPosition(), Vector3(4, -2, 1.5f)));
        EXPECT_TRUE(Same(cameras[face]->GetDirection(), kDirections[face]));
        EXPECT_TRUE(Same(cameras[face]->GetUp(), kUps[face]));
        const Matrix4& projection = cameras[face]->GetProjection();
        // A square quarter turn: x and y scaled by 1 / tan(45 degrees).
        EXPECT_NEAR(projection.At(0, 0), 1.0f, 1e-5);
        EXPECT_NEAR(projection.At(1, 1), 1.0f, 1e-5);
        // Near 0.1 m and far 250 m: the depths of points there are -1 and 1.
        for (const auto& [distance, ndc] : {std::pair{0.1f, -1.0f}, std::pair{250.0f, 1.0f}})
            EXPECT_NEAR(projection.TransformPointProjective(Vector3(0, 0, -distance)).z, ndc, 1e-4);
        cameras[face]->Release();
    }
}

// Each face is drawn through a camera of its own, which looks out from where the map stands at
// that update: a map moved between updates draws its next faces from the new place.
TEST_F(EnvironmentMapTest, EachFaceIsDrawnWithItsOwnCameraFromWhereTheMapStands)
{
    std::vector<std::pair<const Camera*, Vector3>> drawn;
    FunctionDrawable recorder([&] {
        const Camera* camera = env->GetRenderQueue().GetCamera();
        drawn.emplace_back(camera, camera->GetPosition());
    });
    node->entries = {{RenderQueue::kOpaque, &recorder}};
    EnvironmentMap map;
    ASSERT_TRUE(map.Create(16, 16, 100.0f));
    map.SetEnvironment(env);
    map.SetUpdateLevel(0);
    const Vector3 places[] = {{1, 2, 3}, {-40, 8, 0.5f}, {7, 7, 7}};
    int firstFace = 0;
    for (const Vector3& place : places) {
        drawn.clear();
        map.SetPosition(place);
        map.Update();
        ASSERT_FALSE(drawn.empty());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const int face = (firstFace + int(i)) % 6;
            SCOPED_TRACE("face " + std::to_string(face));
            EXPECT_EQ(drawn[i].first, map.GetFaceCamera(face));
            EXPECT_TRUE(Same(drawn[i].second, place));
            EXPECT_EQ(FaceOf(*map.GetFaceCamera(face)), face);
        }
        firstFace = (firstFace + int(drawn.size())) % 6;
    }
    EXPECT_EQ(map.GetFaceCamera(6), nullptr);
    EXPECT_EQ(map.GetFaceCamera(-1), nullptr);
}

// A map of a scene that leaves part of the sphere empty (a sky without ground) clears every face
// to its colour first: nothing of the cube is left undefined.
TEST_F(EnvironmentMapTest, AClearColourFillsWhatTheSceneLeavesEmpty)
{
    node->entries = {};
    constexpr int kFace = 8;
    EnvironmentMap map;
    ASSERT_TRUE(map.Create(kFace, kFace, 100.0f));
    map.SetEnvironment(env);
    map.SetClearColour(Vector3(0.2f, 0.4f, 0.6f));
    map.Update();
    std::vector<std::uint8_t> texels(std::size_t(kFace * kFace * 4));
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, map.GetTexture()->GetGlName());
    for (int face = 0; face < 6; ++face) {
        gl.GetTexImage(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        for (const int texel : {0, kFace * kFace / 2 + 3, kFace * kFace - 1})
            EXPECT_TRUE(ColourNear(&texels[std::size_t(4 * texel)], 51, 102, 153, 2)) << "face " << face;
    }
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST_F(EnvironmentMapTest, TargetsThatCannotBeMadeAreRefused)
{
    LogCapture log;
    {
        EnvironmentMap map;
        RenderTarget::SetUseFramebufferObjects(false);
        EXPECT_FALSE(map.Create(16, 16, 100.0f));
        RenderTarget::SetUseFramebufferObjects(true);
        EXPECT_EQ(log.Count("Can't create cube render target for envmap."), 1);
        EXPECT_EQ(map.GetTexture(), nullptr);
        map.SetEnvironment(env);
        map.Update();
        EXPECT_EQ(map.GetNextFace(), -1);
    }
    for (const auto& [width, height, far] : {std::tuple{0, 16, 100.0f}, std::tuple{16, -4, 100.0f},
                                              std::tuple{16, 16, 0.0f}, std::tuple{16, 16, std::nanf("")}}) {
        EnvironmentMap map;
        log.Clear();
        EXPECT_FALSE(map.Create(width, height, far));
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(map.GetTexture(), nullptr);
    }
    // Without an environment an update is refused once, not every frame.
    EnvironmentMap map;
    ASSERT_TRUE(map.Create(16, 16, 100.0f));
    log.Clear();
    map.Update();
    map.Update();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(map.GetNextFace(), -1);
}

// The direction GL samples at the centre of texel (i, j) of a face with n texels a side.
Vector3 SampleDirection(int face, int i, int j, int n)
{
    const float sc = 2.0f * (float(i) + 0.5f) / float(n) - 1.0f;
    const float tc = 2.0f * (float(j) + 0.5f) / float(n) - 1.0f;
    switch (face) {
    case 0: return {1, -tc, -sc};
    case 1: return {-1, -tc, sc};
    case 2: return {sc, 1, tc};
    case 3: return {sc, -1, -tc};
    case 4: return {sc, -tc, 1};
    default: return {-sc, -tc, -1};
    }
}

TEST_F(EnvironmentMapTest, FacesHoldTheRoomAsACubeMapSamplesIt)
{
    // A room of 20 m around the map's position whose colour tells the point of the wall:
    // (x, y, z) from -10 to 10 becomes red, green and blue from 0 to 1.
    const Vector3 centre(30, -12, 4);
    constexpr float kHalf = 10.0f;
    FunctionDrawable room([] {
        BeginColourDrawing();
        auto corner = [](float x, float y, float z) {
            gl.Color4f(x > 0 ? 1.0f : 0.0f, y > 0 ? 1.0f : 0.0f, z > 0 ? 1.0f : 0.0f, 1.0f);
            gl.Vertex3f(x, y, z);
        };
        const float h = kHalf;
        gl.Begin(GL_QUADS);
        for (const float s : {-h, h}) {
            corner(s, -h, -h), corner(s, h, -h), corner(s, h, h), corner(s, -h, h);
            corner(-h, s, -h), corner(h, s, -h), corner(h, s, h), corner(-h, s, h);
            corner(-h, -h, s), corner(h, -h, s), corner(h, h, s), corner(-h, h, s);
        }
        gl.End();
    });
    node->entries = {{RenderQueue::kOpaque, &room}};
    env->GetEntities()[0]->SetPosition(centre);

    constexpr int kFace = 32;
    EnvironmentMap map;
    ASSERT_TRUE(map.Create(kFace, kFace, 100.0f));
    map.SetEnvironment(env);
    map.SetPosition(centre);
    map.Update();
    ASSERT_NE(map.GetTexture(), nullptr);

    std::vector<std::uint8_t> strip(std::size_t(6 * kFace * kFace * 4));
    std::vector<std::uint8_t> faceTexels(std::size_t(kFace * kFace * 4));
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, map.GetTexture()->GetGlName());
    int wrong = 0;
    for (int face = 0; face < 6; ++face) {
        gl.GetTexImage(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA, GL_UNSIGNED_BYTE, faceTexels.data());
        for (int j = 0; j < kFace; ++j) {
            for (int i = 0; i < kFace; ++i) {
                const std::uint8_t* texel = &faceTexels[std::size_t(4 * (j * kFace + i))];
                std::copy(texel, texel + 4, &strip[std::size_t(4 * (j * 6 * kFace + face * kFace + i))]);
                const Vector3 d = SampleDirection(face, i, j, kFace);
                const int want[3] = {int(std::lround((d.x + 1) * 127.5f)), int(std::lround((d.y + 1) * 127.5f)),
                                     int(std::lround((d.z + 1) * 127.5f))};
                if (!ColourNear(texel, want[0], want[1], want[2], 3) && ++wrong <= 5)
                    ADD_FAILURE() << "face " << face << " texel " << i << ", " << j << ": "
                                  << ColourNear(texel, want[0], want[1], want[2], 3).message();
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, 0);
    WritePicture("EnvironmentMap_faces.png", 6 * kFace, kFace, strip);
}

}  // namespace
