// A race on the city circuit, "nightCity", as the build makes it: a course raced both ways round
// at once. Four computer-driven cars through RaceSim, every other slot on the second side: each
// side starts on its own grid, drives its own lane the other way round and its laps count at its
// own gates; the player's gaps and best-lap board hold only the player's side, whichever side that
// is. The race's replay follows each car on its own side's gates as the race did.

#include "game/RaceSim.h"

#include "car/CarStateRecord.h"
#include "car/Replay.h"
#include "core/FileSystem.h"
#include "game/ReplayPlayer.h"

#include "course/Course.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "core/Random.h"
#include "render/AnimationManager.h"
#include "tests/support/GameDataGlTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSampleCar = 101;

class DualCourseRaceTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        course.reset(CreateCourse("course.nightCity"));
        ASSERT_NE(course, nullptr);
        ASSERT_TRUE(course->IsDualMode());
    }
    void TearDown() override
    {
        course.reset();
        GameDataGlTest::TearDown();
    }

    AnimationManager animations;
    std::unique_ptr<Course> course;
};

// What the player's race tells: every slot's counted laps, the gaps and the best-lap board; the
// player's own laps answered as the offline session does.
class SideEvents : public RaceProgressEvents {
public:
    void OnReportLap(int lap, std::int32_t lapMs) override { race->OnLapUpdate(localSlot, lap, lapMs); }
    void OnLapCompleted(int slot, int, std::int32_t lapMs) override { laps[slot].push_back(lapMs); }
    void OnGap(const char* key, float) override { gaps.push_back(key); }
    void OnBestLap(int, std::int32_t, int slot) override { boardSlots.push_back(slot); }
    RaceSim* race = nullptr;
    int localSlot = 0;
    std::vector<std::int32_t> laps[4];
    std::vector<std::string> gaps;
    std::vector<int> boardSlots;
};

TEST_F(DualCourseRaceTest, BothSidesLapsCountAndThePlayerSeesItsOwnSide)
{
    const int courseId = IdCatalog::IdOf("course", "course.nightCity");
    ASSERT_GT(courseId, 0);
    constexpr int kLaps = 2;
    for (int player : {0, 1}) {
        SCOPED_TRACE("the player in slot " + std::to_string(player));
        const bool playerSecond = player % 2 == 1;
        RaceSimSetup setup;
        setup.courseId = courseId;
        setup.course = course.get();
        setup.animations = &animations;
        setup.lapCount = kLaps;
        setup.localSlot = player;
        setup.viewSlot = player;
        setup.localAutopilot = true;
        setup.pictures = false;
        for (int slot = 0; slot < 4; ++slot) {
            RaceSimRacer racer;
            racer.slot = slot;
            racer.carId = kSampleCar;
            racer.local = slot == player;
            racer.secondSide = slot % 2 == 1;
            setup.racers.push_back(racer);
        }
        GlobalRandom().Seed(7);
        std::unique_ptr<RaceSim> race = RaceSim::Create();
        SideEvents events;
        events.race = race.get();
        events.localSlot = player;
        race->SetEvents(&events);
        ASSERT_TRUE(race->Start(setup));
        ASSERT_EQ(race->GetRacerCount(), 4);
        RaceProgress& progress = race->Progress();
        ASSERT_TRUE(progress.IsDualMode());
        // Each side stands on its own grid, facing its own way: the second side on the north street.
        for (int slot = 0; slot < 4; ++slot) {
            Vector3 position, forward, velocity;
            ASSERT_TRUE(race->GetCarPose(slot, position, forward, velocity));
            const bool second = slot % 2 == 1;
            EXPECT_EQ(progress.Find(slot)->secondSide, second) << "slot " << slot;
            EXPECT_EQ(position.y > 100.0f, second) << "slot " << slot << " on the wrong street";
            EXPECT_GT(forward.x, 0.9f) << "slot " << slot << " faces away from its lap";
        }
        race->SetRaceStart(2000);
        const auto allFinished = [&]() {
            for (const RacerProgress& racer : progress.Racers())
                if (!racer.Finished())
                    return false;
            return true;
        };
        // At most five simulated minutes for the two laps.
        for (int t = 0; t < 300000 && !allFinished(); t += 20)
            race->Simulate(20);
        for (int slot = 0; slot < 4; ++slot) {
            const RacerProgress* racer = progress.Find(slot);
            ASSERT_NE(racer, nullptr);
            EXPECT_TRUE(racer->Finished()) << "slot " << slot << " did not finish; lap " << racer->lap;
            ASSERT_EQ(events.laps[slot].size(), std::size_t(kLaps)) << "slot " << slot;
            for (std::int32_t ms : events.laps[slot]) {
                // 1.19 km: a whole lap, not one cut short at a gate of the other side.
                EXPECT_GT(ms, 25000) << "slot " << slot;
                EXPECT_LT(ms, 120000) << "slot " << slot;
                std::printf("nightCity: player %d, slot %d (%s side): lap %.1f s\n", player, slot,
                            slot % 2 ? "second" : "first", ms / 1000.0);
            }
        }
        // The ranks hold both sides.
        std::vector<bool> ranks(4, false);
        for (const RacerProgress& racer : progress.Racers())
            ranks[std::size_t(racer.rank)] = true;
        EXPECT_EQ(ranks, std::vector<bool>(4, true));
        // The board and the gaps: the player's side only.
        ASSERT_FALSE(events.boardSlots.empty());
        for (int slot : events.boardSlots)
            EXPECT_EQ(slot % 2 == 1, playerSecond) << "slot " << slot << " of the other side on the board";
        for (int place = 0; place < 3; ++place) {
            const int slot = progress.GetBestLaps().slots[place];
            if (slot >= 0) {
                EXPECT_EQ(slot % 2 == 1, playerSecond) << "place " << place;
            }
        }
        for (const std::string& key : events.gaps)
            EXPECT_NE(key, "behind_leader") << "the leader's gap of a course of one side";
    }
}

// The race recorded by the player on the first side, then played back: every car passes the gates
// of its own side, the second side the course's other gate set, in the order it drives them, and
// the replay's places at the end are the race's.
TEST_F(DualCourseRaceTest, TheReplayFollowsEachCarOnItsOwnSidesGates)
{
    const int courseId = IdCatalog::IdOf("course", "course.nightCity");
    ASSERT_GT(courseId, 0);
    MakeDirectory("dualreplay");
    const std::string path = "dualreplay/race.qvr";
    RemoveFile(path.c_str());
    std::vector<int> raceRanks(4, -1);
    {
        RaceSimSetup setup;
        setup.courseId = courseId;
        setup.course = course.get();
        setup.animations = &animations;
        setup.lapCount = 1;
        setup.localSlot = 0;
        setup.viewSlot = 0;
        setup.localAutopilot = true;
        setup.pictures = false;
        setup.replayPath = path;
        for (int slot = 0; slot < 4; ++slot) {
            RaceSimRacer racer;
            racer.slot = slot;
            racer.carId = kSampleCar;
            racer.local = slot == 0;
            racer.secondSide = slot % 2 == 1;
            setup.racers.push_back(racer);
        }
        GlobalRandom().Seed(11);
        std::unique_ptr<RaceSim> race = RaceSim::Create();
        SideEvents events;
        events.race = race.get();
        race->SetEvents(&events);
        ASSERT_TRUE(race->Start(setup));
        race->SetRaceStart(2000);
        RaceProgress& progress = race->Progress();
        const auto allFinished = [&]() {
            for (const RacerProgress& racer : progress.Racers())
                if (!racer.Finished())
                    return false;
            return true;
        };
        for (int t = 0; t < 200000 && !allFinished(); t += 20)
            race->Simulate(20);
        ASSERT_TRUE(allFinished());
        for (int t = 0; t < 1000; t += 20)
            race->Simulate(20);
        progress.UpdateRanking();
        for (int slot = 0; slot < 4; ++slot)
            raceRanks[std::size_t(slot)] = progress.Find(slot)->rank;
        ASSERT_TRUE(race->StopRecording());
    }

    ReplayData recorded;
    ASSERT_TRUE(ReadReplay(recorded, path.c_str()));
    EXPECT_TRUE(recorded.info.dualMode);
    EXPECT_FALSE(recorded.info.reverseRoute) << "the recorder drove the first side";
    ASSERT_EQ(recorded.users.size(), 4u);

    ReplayPlayer player;
    ASSERT_TRUE(player.Load(path, nullptr));
    player.SetPaused(true);
    ASSERT_NE(player.GetTrack(), nullptr);
    const TrackpointSet* sides[2] = {&player.GetTrack()->GetTrackpoints(false), &player.GetTrack()->GetTrackpoints(true)};
    ASSERT_GT(sides[0]->GetCount(), 4);
    ASSERT_GT(sides[1]->GetCount(), 4);
    const int frames = player.GetFramesPerUser();
    const float interval = float(recorded.info.interval);
    std::vector<std::set<std::uint32_t>> visited(4);
    std::vector<int> backwards(4, 0);
    std::vector<std::uint32_t> last(4, 0);
    for (int f = 0; f < frames; ++f) {
        ASSERT_TRUE(player.SeekSeconds(float(f) * interval / 1000.0f));
        player.Advance(0, false);
        for (int u = 0; u < 4; ++u) {
            if (!player.IsUserShown(u) || player.GetLap(u) != 1)
                continue;   // the lap raced, not the drive on after the line
            const std::uint32_t gate = static_cast<const CarStateRecord*>(player.GetLiveRecord(u))->trackPoint;
            // A step back along the gates (other than over the line) is a car on the wrong set.
            backwards[std::size_t(u)] += gate < last[std::size_t(u)] && gate != 0;
            last[std::size_t(u)] = gate;
            visited[std::size_t(u)].insert(gate);
        }
    }
    for (int u = 0; u < 4; ++u) {
        const int slot = recorded.users[std::size_t(u)].slot;
        const int gates = sides[slot % 2]->GetCount();
        std::printf("replay: slot %d (%s side) passed %zu of %d gates, %d steps back\n", slot,
                    slot % 2 ? "second" : "first", visited[std::size_t(u)].size(), gates, backwards[std::size_t(u)]);
        EXPECT_GE(int(visited[std::size_t(u)].size()) * 10, gates * 8) << "slot " << slot << " lost its gates";
        EXPECT_EQ(backwards[std::size_t(u)], 0) << "slot " << slot;
        EXPECT_EQ(player.GetRank(u), raceRanks[std::size_t(slot)]) << "slot " << slot;
    }
}

}  // namespace
