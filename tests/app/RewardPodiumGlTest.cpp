// The reward window's podium on Mesa with the build's stage (Stage/Podium) and the stage of
// "rewardWindow" in ui.g: the race queens stand at the stage's queen places with their motions
// running, the stage's sparkle and a driver's level-up start once per filling, nothing is left
// running in the animation manager once the podium is cleared or destroyed, and three cars in
// three paints are found by pixel probes where their steps' locators project. The picture is
// written to "reward_podium.png" in the work directory for a look.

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

}  // namespace
