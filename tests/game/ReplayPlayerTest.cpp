// A replay played back on the first course, "harbourLoop", as the build makes it: small replays
// written here through ReplayFile the way the race writes them, then loaded by ReplayPlayer. It
// checks the load (users by slot, the recorder's own user followed, frames per user), the user
// picked by a number outside the users, the viewer moving on only when the followed car goes, a
// reset record putting the car where it was put, and a jump replay's unfinished last frame left out.

#include "game/ReplayPlayer.h"

#include "car/Car.h"
#include "car/CarStateRecord.h"
#include "car/PartTypes.h"
#include "car/CarVisualState.h"
#include "car/ReplayFile.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "render/AnimationRegistry.h"
#include "render/EffectSystem.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/render/EffectTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSampleCar = 101;
constexpr int kInterval = 100;   // ms between frames

// A record of a user in a frame: along x by frame, a lane of its own in y.
CarStateRecord StateAt(int user, int frame)
{
    CarStateRecord r;
    r.Clear();
    r.orientation = Quaternion::Identity();
    r.position = Vector3(float(frame), 4.0f * float(user), 0.5f);
    r.eventCode = 1;
    return r;
}

struct Fixture {
    std::vector<int> slots = {0, 2, 5, 7};
    int frames = 20;
    int recorderSlot = 5;
    bool jump = false;
    // Whether a user is in a frame; true everywhere when unset.
    std::function<bool(int user, int frame)> present;
    // Changes a user's record of a frame before it is written.
    std::function<void(int user, int frame, CarStateRecord&)> edit;
    std::int32_t muffler = 0;   // every user's car's muffler part (0: the car's defaults)
};

bool WriteFixture(const std::string& path, const Fixture& f)
{
    RemoveFile(path.c_str());
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(path.c_str());
    if (!file)
        return false;
    ReplayInfo info{};
    info.interval = kInterval;
    info.field67Value = 5000;
    info.courseId = 1;
    info.userCount = int(f.slots.size());
    info.teamCount = 1;
    info.recorderSlot = f.recorderSlot;
    info.lapCount = 3;
    info.roomFlagA = true;
    info.clampMethod = ClampMethodFromName("B");
    info.collisionShape = CollisionShapeFromName("mesh");
    info.singleCar = f.jump;
    info.carCount = int(f.slots.size());
    file->WriteHeader();
    file->WriteInfo(info);
    for (std::size_t u = 0; u < f.slots.size(); ++u) {
        ReplayUser user{};
        user.name[0] = char16_t('A' + u);
        user.slot = f.slots[u];
        user.carId = kSampleCar;
        user.parts[kPartMuffler] = f.muffler;
        file->WriteUser(user);
    }
    for (int frame = 0; frame < f.frames; ++frame) {
        std::uint32_t mask = 0;
        for (std::size_t u = 0; u < f.slots.size(); ++u)
            if (!f.present || f.present(int(u), frame))
                mask |= 1u << unsigned(f.slots[u]);
        file->WriteFrame(mask);
        // Slots ascend with the users, so the records go in slot order.
        for (std::size_t u = 0; u < f.slots.size(); ++u) {
            if (!(mask & (1u << unsigned(f.slots[u]))))
                continue;
            CarStateRecord r = StateAt(int(u), frame);
            if (f.edit)
                f.edit(int(u), frame, r);
            file->WriteCarState(r);
        }
    }
    return ReplayFile::Close(file);
}

const CarStateRecord& Live(const ReplayPlayer& player, int user)
{
    return *static_cast<const CarStateRecord*>(player.GetLiveRecord(user));
}

class ReplayPlayerTest : public GameDataGlTest {
protected:
    static void TearDownTestSuite()
    {
        GameDataGlTest::TearDownTestSuite();
        // The suites after this one build no cars unless they open the device themselves.
        gRenderDevice = nullptr;
    }
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        MakeDirectory("replayplayer");
    }
    void TearDown() override
    {
        player.reset();
        GameDataGlTest::TearDown();
    }
    // Writes the fixture and loads it (paused at its start).
    void Load(const Fixture& f, const char* name)
    {
        const std::string path = std::string("replayplayer/") + name;
        ASSERT_TRUE(WriteFixture(path, f));
        player = std::make_unique<ReplayPlayer>();
        ASSERT_TRUE(player->Load(path, nullptr)) << log.All();
        player->SetPaused(true);
    }
    void SeekFrame(float frame)
    {
        ASSERT_TRUE(player->SeekSeconds(frame * float(kInterval) / 1000.0f));
        player->Advance(0, false);
    }

    LogCapture log;
    std::unique_ptr<ReplayPlayer> player;
};

TEST_F(ReplayPlayerTest, LoadsTheUsersBySlotAndFollowsTheRecordersOwn)
{
    Fixture f;
    Load(f, "four.qvr");
    EXPECT_TRUE(player->IsLoaded());
    EXPECT_EQ(player->GetVersion(), 5);
    ASSERT_EQ(player->GetUserCount(), 4);
    EXPECT_EQ(player->GetFramesPerUser(), 20);
    EXPECT_EQ(player->GetDuration(), 19 * kInterval);
    // Slot 5 is the third user: the recorder, listed as its own and followed.
    EXPECT_EQ(player->GetFollowedUser(), 2);
    for (int u = 0; u < 4; ++u) {
        EXPECT_EQ(player->IsOwnUser(u), u == 2) << u;
        EXPECT_TRUE(player->IsUserShown(u)) << u;
        EXPECT_EQ(player->GetUserCarId(u), kSampleCar) << u;
        EXPECT_EQ(player->GetUserName(u), std::u16string(1, char16_t('A' + u))) << u;
        EXPECT_NE(player->GetCar(u), nullptr) << u;
    }
    EXPECT_EQ(player->GetCar(4), nullptr);

    // A number outside the users counts round them; a negative one from the end.
    const struct {
        int asked, followed;
    } picks[] = {{-1, 3}, {4, 0}, {5, 1}, {-4, 0}, {-5, 3}, {3, 3}, {0, 0}};
    for (const auto& p : picks) {
        player->SelectUser(p.asked);
        EXPECT_EQ(player->GetFollowedUser(), p.followed) << p.asked;
    }

    // Halfway between frames 8 and 9 the cars stand halfway between their records.
    SeekFrame(8.5f);
    EXPECT_NEAR(Live(*player, 1).position.x, 8.5f, 0.05f);
    EXPECT_NEAR(Live(*player, 1).position.y, 4.0f, 0.05f);
    // Raw play goes record to record.
    player->SetRaw(true);
    player->Advance(0, false);
    EXPECT_NEAR(Live(*player, 1).position.x, 8.0f, 0.05f);
}

TEST_F(ReplayPlayerTest, TheViewerMovesOnOnlyWhenTheFollowedCarGoes)
{
    Fixture f;
    // User 0 leaves at frame 10, the followed user 2 at frame 15.
    f.present = [](int user, int frame) { return !(user == 0 && frame >= 10) && !(user == 2 && frame >= 15); };
    Load(f, "exits.qvr");
    ASSERT_EQ(player->GetFollowedUser(), 2);

    // Another user's going hides it and leaves the viewer where it was.
    SeekFrame(12.0f);
    EXPECT_FALSE(player->IsUserShown(0));
    EXPECT_TRUE(player->IsUserShown(2));
    EXPECT_EQ(player->GetFollowedUser(), 2);

    // Following a car that is gone moves on to the next one there.
    player->SelectUser(0);
    player->Advance(0, false);
    EXPECT_EQ(player->GetFollowedUser(), 1);

    // The followed car going moves the viewer on to the next car there.
    player->SelectUser(2);
    SeekFrame(16.0f);
    EXPECT_FALSE(player->IsUserShown(2));
    EXPECT_EQ(player->GetFollowedUser(), 3);
    // Back before the exits everyone is there again, and the viewer stays on its car.
    SeekFrame(3.0f);
    for (int u = 0; u < 4; ++u)
        EXPECT_TRUE(player->IsUserShown(u)) << u;
    EXPECT_EQ(player->GetFollowedUser(), 3);
}

TEST_F(ReplayPlayerTest, AResetRecordPutsTheCarWhereItWasPut)
{
    const Vector3 placed(60.0f, -30.0f, 0.5f);   // where the reset put user 1
    Fixture f;
    f.edit = [placed](int user, int frame, CarStateRecord& r) {
        if (user == 1 && frame >= 6)
            r.position = placed + Vector3(float(frame - 6), 0.0f, 0.0f);
        if (user == 1 && frame == 6)
            r.flags |= kEventReset;
    };
    Load(f, "reset.qvr");
    // Between frame 5 and the reset the car is not drawn sliding across: it is at the new place.
    SeekFrame(5.5f);
    EXPECT_NEAR(Live(*player, 1).position.x, placed.x, 0.05f);
    EXPECT_NEAR(Live(*player, 1).position.y, placed.y, 0.05f);
    // Its neighbour without a reset is halfway.
    EXPECT_NEAR(Live(*player, 0).position.x, 5.5f, 0.05f);
    // After the reset it moves on from there.
    SeekFrame(7.5f);
    EXPECT_NEAR(Live(*player, 1).position.x, placed.x + 1.5f, 0.05f);
}

TEST_F(ReplayPlayerTest, AJumpReplaysUnfinishedLastFrameIsLeftOut)
{
    Fixture f;
    f.slots = {0, 1};
    f.recorderSlot = 1;
    f.jump = true;
    f.frames = 6;
    // The last frame ends after the first jumper's result: one record beyond the whole frames.
    f.present = [](int user, int frame) { return !(user == 1 && frame == 5); };
    f.edit = [](int user, int frame, CarStateRecord& r) {
        if (user == 0 && frame == 5)
            r.flags |= kRecordFinish;
    };
    const std::string path = "replayplayer/jump.qvr";
    ASSERT_TRUE(WriteFixture(path, f));
    ReplayPlayer jump;
    ASSERT_TRUE(jump.Load(path, nullptr)) << log.All();
    EXPECT_TRUE(jump.IsJumpReplay());
    // A jump replay follows its first jumper.
    EXPECT_EQ(jump.GetFollowedUser(), 0);
    ASSERT_EQ(jump.GetUserCount(), 2);
    EXPECT_EQ(jump.GetFramesPerUser(), 5);
    // Played to its end, every car stands at its last whole frame.
    ASSERT_TRUE(jump.SetPlayPosition(1.0f));
    jump.Advance(0, false);
    EXPECT_NEAR(Live(jump, 0).position.x, 4.0f, 0.05f);
    EXPECT_NEAR(Live(jump, 1).position.x, 4.0f, 0.05f);
    for (int i = 0; i < 5; ++i)
        jump.Advance(100, false);
    EXPECT_TRUE(jump.IsAtEnd());
}

TEST_F(ReplayPlayerTest, WithoutAReplayNothingIsFollowedOrPlaced)
{
    ReplayPlayer empty;
    EXPECT_FALSE(empty.Load("replayplayer/none.qvr", nullptr));
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_EQ(empty.GetUserCount(), 0);
    empty.SelectUser(3);   // nobody to follow: nothing happens
    EXPECT_EQ(empty.GetFollowedUser(), -1);
    empty.Advance(100, false);
    EXPECT_EQ(empty.GetLiveRecord(0), nullptr);
    EXPECT_FALSE(empty.IsUserShown(0));
}

}  // namespace

TEST_F(ReplayPlayerTest, RecordedContactsThrowSparksAndARecordedBoostBurnsAtThePipes)
{
    Fixture f;
    f.frames = 30;
    f.muffler = IdCatalog::IdOf("muffler", "sampleMuffler");
    ASSERT_GT(f.muffler, 0);
    f.edit = [](int user, int frame, CarStateRecord& r) {
        if (user == 0 && frame >= 4 && frame < 8)
            r.flags |= kContactStartEvent;
        if (user == 1 && frame >= 14)
            r.flags |= kRecordBoost;
    };
    Load(f, "effects.qvr");
    EffectSystem* system = player->GetEffectSystem();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(player->GetCar(0)->GetCollisionEmitter(), nullptr);
    const EffectDef* sparks = player->GetCar(0)->GetCollisionEmitter()->GetEffect();
    ASSERT_EQ(player->GetCar(1)->GetBoostSlotCount(), 2);
    const EffectDef* flame = player->GetCar(1)->GetBoostEmitter(0, 0)->GetEffect();
    ASSERT_NE(sparks, nullptr);
    ASSERT_NE(flame, nullptr);

    player->SetPaused(false);
    int mostSparks = 0;
    for (int t = 0; t < 900; t += 20) {
        player->Advance(20, false);
        mostSparks = std::max(mostSparks, ParticlesOf(*system, sparks));
    }
    EXPECT_GT(mostSparks, 0) << "the recorded contact threw sparks";
    EXPECT_EQ(ParticlesOf(*system, flame), 0) << "no flame before the recorded burn";
    for (int t = 0; t < 700; t += 20)
        player->Advance(20, false);
    EXPECT_GT(ParticlesOf(*system, flame), 0) << "the recorded burn lights the flames";

    // Back to the start: nothing of the later moment is left burning.
    player->SetPaused(true);
    SeekFrame(1.0f);
    EXPECT_EQ(ParticlesOf(*system, flame), 0);
    EXPECT_EQ(ParticlesOf(*system, sparks), 0);
}
