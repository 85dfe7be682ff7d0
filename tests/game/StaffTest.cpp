// Staff figures: the motion table read from a character's data, the weighted
// pick over the whole set, the follow-ups of the motion that ended, the refusals with their one
// log line, a detached figure that picks nothing more; and the game's own figure on the GL device.

#include "game/Staff.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "world/Entity.h"
#include "render/BoneAnimation.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

std::unique_ptr<DataNode> Parse(const char* text)
{
    auto root = std::make_unique<DataNode>("staff");
    EXPECT_TRUE(root->ParseText(text));
    return root;
}

// How often each path is picked in count draws of a seeded generator.
std::map<std::string, int> Picks(Staff& staff, const std::string& after, int count)
{
    MersenneTwister generator;
    generator.Seed(5489u);
    std::map<std::string, int> picks;
    for (int i = 0; i < count; ++i) {
        staff.SetCurrentPath(after);
        ++picks[staff.PickNext(generator)];
    }
    return picks;
}

const char* const kQueen = R"(queen1
    folder Stage/Staff
    mesh figure.nod
    animation
        garage
            "a.vra" ( ratio 0.2 )
            "b.vra" ( ratio 0.3 )
            "c.vra"
                ratio 0.5
                followedBy ( "a.vra" ( ratio 0.5 ), "b.vra" ( ratio 0.5 ) )
            "d.vra"
                ratio 0
                followedBy ( "c.vra" ( ratio 0.4 ) )
        short
            "x.vra" ( ratio 0.25 )
            "y.vra" ( ratio 0.25 )
        empty
)";

TEST(StaffTest, TheSetIsReadByPathWithItsFollowUps)
{
    const std::unique_ptr<DataNode> root = Parse(kQueen);
    RefPtr<Staff> staff = RefPtr<Staff>::Adopt(new Staff(nullptr));
    ASSERT_TRUE(staff->LoadFrom(*root->FindChild("queen1"), "garage"));
    const auto& table = staff->GetAnimations();
    ASSERT_EQ(table.size(), 4u);
    ASSERT_EQ(table.count("Stage/Staff/c.vra"), 1u);
    const StaffAnimation& c = table.at("Stage/Staff/c.vra");
    EXPECT_FLOAT_EQ(c.ratio, 0.5f);
    ASSERT_EQ(c.followedBy.size(), 2u);
    EXPECT_EQ(c.followedBy[0].path, "Stage/Staff/a.vra");
    EXPECT_FLOAT_EQ(c.followedBy[1].ratio, 0.5f);
}

TEST(StaffTest, WeightedPicksFollowTheRatios)
{
    const std::unique_ptr<DataNode> root = Parse(kQueen);
    RefPtr<Staff> staff = RefPtr<Staff>::Adopt(new Staff(nullptr));
    ASSERT_TRUE(staff->LoadFrom(*root->FindChild("queen1"), "garage"));
    constexpr int kDraws = 10000;
    // Nothing played yet: the whole set by weight (d weighs nothing).
    std::map<std::string, int> picks = Picks(*staff, "", kDraws);
    EXPECT_NEAR(picks["Stage/Staff/a.vra"], 0.2 * kDraws, 0.02 * kDraws);
    EXPECT_NEAR(picks["Stage/Staff/b.vra"], 0.3 * kDraws, 0.02 * kDraws);
    EXPECT_NEAR(picks["Stage/Staff/c.vra"], 0.5 * kDraws, 0.02 * kDraws);
    EXPECT_EQ(picks["Stage/Staff/d.vra"], 0);
    // After c, whose follow-ups sum to 1: always one of them.
    picks = Picks(*staff, "Stage/Staff/c.vra", kDraws);
    EXPECT_EQ(picks["Stage/Staff/a.vra"] + picks["Stage/Staff/b.vra"], kDraws);
    EXPECT_NEAR(picks["Stage/Staff/a.vra"], 0.5 * kDraws, 0.02 * kDraws);
    // After d, whose follow-ups sum to 0.4: 60 % of the time the weighted pick decides.
    picks = Picks(*staff, "Stage/Staff/d.vra", kDraws);
    EXPECT_NEAR(picks["Stage/Staff/c.vra"], (0.4 + 0.6 * 0.5) * kDraws, 0.02 * kDraws);
    EXPECT_NEAR(picks["Stage/Staff/a.vra"], 0.6 * 0.2 * kDraws, 0.02 * kDraws);
    EXPECT_EQ(staff->GetCurrentPath().empty(), false);
}

TEST(StaffTest, RatiosShortOfOneLeaveTheRestToTheFirst)
{
    const std::unique_ptr<DataNode> root = Parse(kQueen);
    RefPtr<Staff> staff = RefPtr<Staff>::Adopt(new Staff(nullptr));
    ASSERT_TRUE(staff->LoadFrom(*root->FindChild("queen1"), "short"));
    constexpr int kDraws = 10000;
    std::map<std::string, int> picks = Picks(*staff, "", kDraws);
    EXPECT_NEAR(picks["Stage/Staff/x.vra"], 0.75 * kDraws, 0.02 * kDraws);
    EXPECT_NEAR(picks["Stage/Staff/y.vra"], 0.25 * kDraws, 0.02 * kDraws);
}

TEST(StaffTest, MissingDataAndEmptySetsAreRefusedWithOneLine)
{
    const std::unique_ptr<DataNode> root = Parse(kQueen);
    struct Case {
        const char* set;
        const char* line;
    };
    const Case cases[] = {
        {"empty", "No data at animation empty in "},
        {"podium", "Can't find animation.podium from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        LogCapture log;
        RefPtr<Staff> staff = RefPtr<Staff>::Adopt(new Staff(nullptr));
        EXPECT_FALSE(staff->LoadFrom(*root->FindChild("queen1"), c.set));
        EXPECT_TRUE(log.HasPrefix(c.line)) << log.All();
        EXPECT_EQ(staff->GetAnimation(), nullptr);
        EXPECT_FALSE(staff->ChooseAnimation());
    }
    LogCapture log;
    RefPtr<Staff> staff = RefPtr<Staff>::Adopt(new Staff(nullptr));
    EXPECT_FALSE(staff->Load("nosuchtype", 1, "garage"));
    EXPECT_TRUE(log.HasPrefix("Cannot find data for staff.")) << log.All();
}

// A figure whose motion ends while it stands nowhere picks nothing more, and leaves nothing in
// the animation manager when it goes.
TEST(StaffTest, ADetachedFigurePicksNothingAndLeavesNothingRunning)
{
    const std::unique_ptr<DataNode> root = Parse(kQueen);
    AnimationManager manager;
    RefPtr<Staff> staff = RefPtr<Staff>::Adopt(new Staff(&manager));
    ASSERT_TRUE(staff->LoadFrom(*root->FindChild("queen1"), "garage"));
    staff->SetCurrentPath("Stage/Staff/c.vra");
    EXPECT_EQ(staff->Detach(), nullptr);
    staff->OnAnimationEnd(staff->GetAnimation());
    EXPECT_EQ(staff->GetCurrentPath(), "Stage/Staff/c.vra");
    staff = nullptr;
    EXPECT_EQ(manager.GetRunningCount(), 0);
}

// The game's own figure from the run directory's resources on the shared GL test device: the
// driver stands up with his motions, holds the trophy in his hand, goes on from idling to waving
// when the idle motion ends, and leaves nothing running once taken off the stage.
class StaffFigureTest : public GameDataGlTest {
protected:
    static void TearDownTestSuite()
    {
        GameDataGlTest::TearDownTestSuite();
        gRenderDevice = nullptr;
    }
};

TEST_F(StaffFigureTest, TheDriverIdlesThenWavesHoldingHisTrophy)
{
    GlobalRandom().Seed(7u);
    AnimationManager manager;
    LogCapture log;
    RefPtr<Staff> staff = RefPtr<Staff>::Adopt(new Staff(&manager));
    ASSERT_TRUE(staff->Load("driver", 1, "garage")) << log.All();
    EXPECT_NE(staff->FindLocator("root"), nullptr);
    EXPECT_NE(staff->FindLocator("hand"), nullptr);
    EXPECT_EQ(staff->GetAnimations().size(), 2u);
    Entity entity(kEntityGroupZero);
    ASSERT_TRUE(staff->Attach(&entity)) << log.All();
    EXPECT_EQ(entity.GetSceneNode(), staff.Get());
    EXPECT_EQ(manager.GetRunningCount(), 1);
    ASSERT_TRUE(staff->AttachProp("Stage/Staff/trophy.nod", "hand")) << log.All();
    ASSERT_NE(staff->GetAnimation(), nullptr);
    EXPECT_NE(staff->GetAnimation()->GetAttachedNode(), nullptr);
    EXPECT_GE(staff->GetAnimation()->GetAttachBone(), 0);

    // Twenty seconds of motions: every idle is followed by a wave.
    std::uint32_t now = 1;
    manager.Update(now);
    int changes = 0;
    std::string last = staff->GetCurrentPath();
    for (int step = 0; step < 200; ++step) {
        now += 100;
        manager.Update(now);
        const std::string current = staff->GetCurrentPath();
        if (current == last && manager.GetRunningCount() == 1)
            continue;
        SCOPED_TRACE(last + " -> " + current);
        EXPECT_EQ(manager.GetRunningCount(), 1);
        if (last == "Stage/Staff/idle.vra") {
            EXPECT_EQ(current, "Stage/Staff/wave.vra");
        }
        last = current;
        ++changes;
    }
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(log.Errors().empty()) << log.All();

    EXPECT_EQ(staff->Detach(), &entity);
    EXPECT_EQ(entity.GetSceneNode(), nullptr);
    EXPECT_EQ(manager.GetRunningCount(), 0);
    staff = nullptr;
    EXPECT_EQ(manager.GetRunningCount(), 0);
}

}  // namespace
