// The reward window's podium on Mesa with the build's stage (Stage/Podium) and the stage of
// "rewardWindow" in ui.g: the race queens stand at the stage's queen places with their motions
// running, the stage's sparkle and a driver's level-up start once per filling, nothing is left
// running in the animation manager once the podium is cleared or destroyed, and three cars in
// three paints are found by pixel probes where their steps' locators project; the camera flies
// in to the stage's framing, and the drivers' names stand over them scaled to the world. The
// pictures are written to "reward_podium.png" and "reward_name_tags*.png" in the work directory
// for a look.

#include "scenes/race/RewardPodium.h"
#include "tests/support/TestPaths.h"

#include "car/Car.h"
#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "device/Screenshot.h"
#include "game/Staff.h"
#include "platform/Gl.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/EffectSystem.h"
#include "render/Locator.h"
#include "render/MaterialCache.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSampleCar = 101;
constexpr int kGivenParts = 40;

// The first node named name below node, depth first.
const DataNode* FindBelow(const DataNode* node, const char* name)
{
    for (const DataNode* child = node ? node->FirstChild() : nullptr; child; child = child->Next()) {
        if (std::string(child->Name()) == name)
            return child;
        if (const DataNode* found = FindBelow(child, name))
            return found;
    }
    return nullptr;
}

class RewardPodiumGlTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        ASSERT_TRUE(ui.LoadFile(GameSourcePath("/Asset/Data/ui.g")));
        const DataNode* window = FindBelow(&ui, "rewardWindow");
        ASSERT_NE(window, nullptr);
        stage = window->FindChild("stage");
        ASSERT_NE(stage, nullptr);
    }

    // The podium of the game's stage with its motions played by animations.
    std::unique_ptr<RewardPodium> MakePodium()
    {
        auto podium = std::make_unique<RewardPodium>();
        podium->SetAnimationManager(&animations);
        EXPECT_TRUE(podium->Load(stage)) << log.All();
        return podium;
    }
    // Three sample cars, white, red and blue, with their drivers (catalogue driver 1).
    void FillCars(RewardPodium& podium)
    {
        for (int place = 0; place < RewardPodium::kPlaces; ++place) {
            std::uint32_t parts[kGivenParts] = {};
            parts[kPartPaint] = std::uint32_t(place + 1);   // pearlWhite, racingRed, midnightBlue
            podium.PlaceCar(place, kSampleCar, parts, kGivenParts);
            EXPECT_TRUE(podium.AddDriver(place, 1)) << log.All();
        }
    }
    // The node's place in the world (its transform's translation).
    static Vector3 WorldPlace(const Node* node) { return node->GetLocalTransform().GetTranslation(); }

    LogCapture log;
    AnimationManager animations;
    DataNode ui;
    const DataNode* stage = nullptr;
};

TEST_F(RewardPodiumGlTest, QueensStandAtTheirPlacesAndEffectsStartOncePerFilling)
{
    std::unique_ptr<RewardPodium> podium = MakePodium();
    ASSERT_NE(podium->GetEnvironment(), nullptr);
    ASSERT_NE(podium->GetEffects(), nullptr);
    EXPECT_EQ(podium->GetLevelUpEffect(), "levelUp");
    FillCars(*podium);
    ASSERT_EQ(podium->GetStaff().size(), 3u);

    // Group 0 (gold) names two queens and a third the stage has no place for; group 1 one; group
    // 2 a zero id, which is refused.
    RewardPodium::QueenGroup groups[3];
    groups[0].count = 3;
    groups[0].ids[0] = 1;
    groups[0].ids[1] = 2;
    groups[0].ids[2] = 1;
    groups[1].count = 1;
    groups[1].ids[0] = 2;
    groups[2].count = 1;
    groups[2].ids[0] = 0;
    EXPECT_EQ(podium->AddQueens(3, groups), 3);
    EXPECT_TRUE(log.Has("Failed to add staff; staffId=0"));
    ASSERT_EQ(podium->GetStaff().size(), 6u);
    const char* const expectedPlaces[] = {"gold1", "gold2", "silver1"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(expectedPlaces[k]);
        Staff* queen = podium->GetStaff()[std::size_t(3 + k)];
        const Locator* place = podium->GetStageNode()->FindLocator(expectedPlaces[k]);
        ASSERT_NE(place, nullptr);
        const Vector3 at = WorldPlace(queen);
        const Vector3 expected = place->transform.GetTranslation();
        EXPECT_NEAR(at.x, expected.x, 1e-3f);
        EXPECT_NEAR(at.y, expected.y, 1e-3f);
        EXPECT_NEAR(at.z, expected.z, 1e-3f);
        EXPECT_NE(queen->GetEntity(), nullptr);
        EXPECT_FALSE(queen->GetCurrentPath().empty());
    }
    // Every figure's motion runs.
    EXPECT_EQ(animations.GetRunningCount(), 6);

    // The stage's sparkle and the winner's level-up, each started once.
    EXPECT_TRUE(podium->AddLevelUpEffect(0));
    EXPECT_EQ(podium->StartStageEffects(), 1);
    EXPECT_EQ(podium->GetStartedEffects(), (std::vector<std::string>{"levelUp", "podiumSparkle"}));
    EXPECT_EQ(podium->GetEffects()->GetEffectCount(), 2);
    for (int frame = 0; frame < 10; ++frame)
        podium->Update(50);
    EXPECT_GT(podium->GetEffects()->GetParticleCount(), 0);

    // An effect the data lacks is refused with its line.
    EXPECT_FALSE(podium->AddEffect("noSuchEffect", "trophy"));
    EXPECT_TRUE(log.Has("Unable to find effect; path=effect.noSuchEffect"));

    // Filled again (the next race): the same effects, started once more, the definitions kept.
    podium->Clear();
    EXPECT_EQ(animations.GetRunningCount(), 0);
    EXPECT_TRUE(podium->GetStartedEffects().empty());
    EXPECT_EQ(podium->GetEffects()->GetEmitterCount(), 0);
    FillCars(*podium);
    EXPECT_EQ(podium->AddCatalogueQueens(), 4);
    EXPECT_EQ(podium->StartStageEffects(), 1);
    EXPECT_EQ(podium->GetStartedEffects(), (std::vector<std::string>{"podiumSparkle"}));
    EXPECT_EQ(podium->GetEffects()->GetEffectCount(), 2);
    EXPECT_EQ(podium->GetEffects()->GetEmitterCount(), 1);
    EXPECT_EQ(animations.GetRunningCount(), 7);

    // Destroyed while seven motions play (the window closing with the scene): none is left.
    podium.reset();
    EXPECT_EQ(animations.GetRunningCount(), 0);
    animations.Update(100000);
}

TEST_F(RewardPodiumGlTest, EachCarsPaintShowsWhereItsStepProjects)
{
    std::unique_ptr<RewardPodium> podium = MakePodium();
    EXPECT_EQ(podium->GetSkyNodeCount(), 2) << "the clear noon's dome and clouds";
    FillCars(*podium);
    EXPECT_EQ(podium->AddCatalogueQueens(), 4);
    podium->StartStageEffects();
    for (int place = 0; place < RewardPodium::kPlaces; ++place)
        ASSERT_NE(podium->GetCar(place), nullptr) << place << log.All();
    for (int frame = 0; frame < 5; ++frame) {
        animations.Update(std::uint32_t(frame * 16 + 1));
        podium->Update(16);
    }

    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    Camera* camera = podium->GetCamera();
    camera->SetProjection(Matrix4::Perspective(podium->GetFov() * 3.14159265f / 180.0f, float(width) / float(height),
                                               0.1f, 400.0f));
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    podium->GetEnvironment()->Submit(*camera);
    podium->GetEnvironment()->Draw(*camera, viewport);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, width, height, rgba));
    EXPECT_TRUE(WriteRgbaPngFile("reward_podium.png", width, height, rgba.data()));

    // Over the stage the sky: the top row is the dome's light blue, not the black cleared.
    for (int x : {4, width / 2, width - 5}) {
        const std::uint8_t* p = &rgba[std::size_t(((height - 2) * width + x) * 4)];
        EXPECT_GT(int(p[2]), 120) << "x " << x;
        EXPECT_GE(int(p[2]), int(p[0])) << "x " << x;
    }

    // Each car's body half a metre above its locator, projected; within a few pixels of there
    // the paint of its place: white (all channels high), red (red above the others), blue (blue
    // above the others).
    const Matrix4 viewProjection = camera->GetProjection() * camera->GetViewMatrix();
    auto paintNear = [&](int px, int py, int place) {
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = px + dx;
                const int y = py + dy;
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                const std::uint8_t* p = &rgba[std::size_t((y * width + x) * 4)];
                const int r = p[0], g = p[1], b = p[2];
                const bool found = place == 0   ? (r > 140 && g > 140 && b > 130 && std::abs(r - b) < 50)
                                   : place == 1 ? (r > 90 && r > 2 * g && r > 2 * b)
                                                : (b > 40 && b > g + 15 && b > r + 15);
                if (found)
                    return true;
            }
        }
        return false;
    };
    for (int place = 0; place < RewardPodium::kPlaces; ++place) {
        SCOPED_TRACE(place);
        const Locator* locator = podium->GetCarLocator(place);
        ASSERT_NE(locator, nullptr);
        const Vector3 body = locator->transform.GetTranslation() + Vector3(0.0f, 0.0f, 0.6f);
        const Vector3 ndc = viewProjection.TransformPointProjective(body);
        const int px = int(std::lround((ndc.x + 1.0f) * 0.5f * float(width)));
        const int py = int(std::lround((ndc.y + 1.0f) * 0.5f * float(height)));
        ASSERT_GE(px, 0);
        ASSERT_LT(px, width);
        ASSERT_GE(py, 0);
        ASSERT_LT(py, height);
        EXPECT_TRUE(paintNear(px, py, place)) << "at " << px << "," << py;
        // The other places' paints are not what stands there.
        EXPECT_FALSE(paintNear(px, py, (place + 1) % 3) && paintNear(px, py, (place + 2) % 3));
    }
}

// The stage's camera as the window opens: it starts low beside the winner's car, flies its path
// and comes to rest exactly where the stage's "pos" and "target" frame the podium; stopped, it
// stays where it is; started again, it flies from the beginning.
TEST_F(RewardPodiumGlTest, TheCameraFliesInFromBesideTheWinnerAndRestsAtTheStagesFraming)
{
    std::unique_ptr<RewardPodium> podium = MakePodium();
    ASSERT_TRUE(podium->HasCameraFlight()) << log.All();
    Camera* camera = podium->GetCamera();
    const Vector3 rest(stage->GetFloat("camera.pos.x", 0.0f), stage->GetFloat("camera.pos.y", 0.0f),
                       stage->GetFloat("camera.pos.z", 0.0f));
    const Vector3 target(stage->GetFloat("camera.target.x", 0.0f), stage->GetFloat("camera.target.y", 0.0f),
                         stage->GetFloat("camera.target.z", 0.0f));
    const Locator* gold = podium->GetCarLocator(0);
    ASSERT_NE(gold, nullptr);
    EXPECT_LT((camera->GetPosition() - rest).Length(), 1e-3f) << "before the window shows";

    podium->StartCameraFlight();
    EXPECT_TRUE(podium->IsCameraFlying());
    const Vector3 start = camera->GetPosition();
    EXPECT_GT((start - rest).Length(), 10.0f);
    EXPECT_LT((start - gold->transform.GetTranslation()).Length(), 12.0f) << "not beside the winner's car";
    EXPECT_LT(start.z, 3.0f) << "not low";
    int frames = 0;
    while (podium->IsCameraFlying() && frames < 1000) {
        podium->Update(16);
        ++frames;
    }
    EXPECT_FALSE(podium->IsCameraFlying());
    EXPECT_GT(frames, 100) << "the flight lasts a few seconds";
    EXPECT_LT((camera->GetPosition() - rest).Length(), 1e-2f);
    const Vector3 looking = (target - rest).Normalized();
    EXPECT_GT(Vector3::Dot(camera->GetDirection(), looking), 0.9999f);
    EXPECT_GT(camera->GetUp().z, 0.0f) << "upside down";

    // Stopped halfway (the window closed): the camera stays; shown again: from the start.
    podium->StartCameraFlight();
    podium->Update(1000);
    const Vector3 halfway = camera->GetPosition();
    podium->StopCameraFlight();
    podium->Update(1000);
    EXPECT_LT((camera->GetPosition() - halfway).Length(), 1e-4f);
    podium->StartCameraFlight();
    EXPECT_LT((camera->GetPosition() - start).Length(), 1e-4f);
}

// The drivers' names stand in the stage's world: each a picture just above the point two metres
// over its driver, on screen as high as its world size at that distance, and higher when the
// camera is nearer (the flight's first pose) than at rest.
TEST_F(RewardPodiumGlTest, NameTagsStandOverTheDriversScaledToTheWorld)
{
    std::unique_ptr<RewardPodium> podium = MakePodium();
    const char16_t* const names[RewardPodium::kPlaces] = {u"Mika", u"Sora", u"Rin"};
    for (int place = 0; place < RewardPodium::kPlaces; ++place) {
        podium->SetName(place, names[place]);
        const RewardPodium::NameTagImage& tag = podium->GetNameTag(place);
        ASSERT_NE(tag.texture.Get(), nullptr) << place << log.All();
        EXPECT_GT(tag.width, tag.height);
        EXPECT_GT(tag.height, 20);
    }
    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    Camera* camera = podium->GetCamera();
    camera->SetProjection(Matrix4::Perspective(podium->GetFov() * 3.14159265f / 180.0f, float(width) / float(height),
                                               0.1f, 400.0f));
    const int rect[4] = {0, height, width, 0};
    // The names alone over black: the rows and columns of lit pixels in a box round a point.
    struct Extent {
        int rows = 0;
        int lowest = -1;   // the lowest lit row
    };
    const auto drawAndMeasure = [&](int place, const char* picture) {
        gl.Viewport(0, 0, width, height);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        podium->DrawNameTags(rect);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, width, height, rgba));
        if (picture)
            WriteRgbaPngFile(picture, width, height, rgba.data());
        Vector3 point;
        EXPECT_TRUE(podium->GetTagPoint(place, point));
        const Vector3 ndc = (camera->GetProjection() * camera->GetViewMatrix()).TransformPointProjective(point);
        const int px = int(std::lround((ndc.x + 1.0f) * 0.5f * float(width)));
        const int py = int(std::lround((ndc.y + 1.0f) * 0.5f * float(height)));
        Extent extent;
        for (int y = std::max(py - 4, 0); y < std::min(py + 200, height); ++y) {
            bool lit = false;
            for (int x = std::max(px - 12, 0); x < std::min(px + 12, width) && !lit; ++x)
                lit = rgba[std::size_t((y * width + x) * 4)] > 128;
            if (lit) {
                ++extent.rows;
                if (extent.lowest < 0)
                    extent.lowest = y - py;
            }
        }
        return extent;
    };
    // At rest: each name right above its point.
    podium->StartCameraFlight();
    for (int frame = 0; frame < 400 && podium->IsCameraFlying(); ++frame)
        podium->Update(16);
    int restRows = 0;
    for (int place = 0; place < RewardPodium::kPlaces; ++place) {
        SCOPED_TRACE(place);
        const Extent extent = drawAndMeasure(place, place == 0 ? "reward_name_tags.png" : nullptr);
        EXPECT_GE(extent.lowest, 0) << "the name is not above its point";
        EXPECT_LE(extent.lowest, 20);
        // The picture's height in the world at the point's distance, on screen: the lit text is
        // the picture less its margins.
        const RewardPodium::NameTagImage& tag = podium->GetNameTag(place);
        Vector3 point;
        ASSERT_TRUE(podium->GetTagPoint(place, point));
        const Vector3 eye = camera->GetViewMatrix().TransformPoint(point);
        const float worldHeight = float(tag.height) * podium->GetFontScale();
        const float screenHeight = 0.5f * float(height) * camera->GetProjection().At(1, 1) * worldHeight / -eye.z;
        EXPECT_GT(float(extent.rows), 0.3f * screenHeight);
        EXPECT_LT(float(extent.rows), 1.05f * screenHeight);
        if (place == 0)
            restRows = extent.rows;
    }
    // Near: the winner's name at the flight's start is larger.
    podium->StartCameraFlight();
    const Extent closeUp = drawAndMeasure(0, "reward_name_tags_near.png");
    EXPECT_GT(closeUp.rows, restRows * 3 / 2) << "near " << closeUp.rows << " rows, at rest " << restRows;
}

}  // namespace
