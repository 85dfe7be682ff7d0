// A race on the first course, "harbourLoop", as the build makes it, through RaceSim without the
// cars' pictures: the racers keep their room slots, the recording holds a frame every 100 ms
// with one state per racer and its lap, the cars leave the grid at the start signal, the
// recording serves the AI as a reference line, and two runs of the same race agree.

#include "game/RaceSim.h"
#include "tests/support/TestPaths.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/ClientSimulator.h"
#include "car/CarController.h"
#include "car/CarSnapshot.h"
#include "car/CarStateSink.h"
#include "game/AiOpponents.h"
#include "game/CarEffectSet.h"
#include "render/EffectSystem.h"
#include "game/PartRules.h"
#include "game/RaceBooster.h"
#include "game/RaceContacts.h"
#include "game/RaceRun.h"
#include "game/ReplayPlayer.h"
#include "game/ReplayRebuild.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"

#include "car/Replay.h"
#include "game/ReplayPlayer.h"
#include "car/ReferenceLine.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "platform/AudioDevice.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/Locator.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/render/EffectTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSampleCar = 101;

class RaceSimTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        course.reset(CreateCourse("course.harbourLoop"));
        ASSERT_NE(course, nullptr);
    }
    void TearDown() override
    {
        course.reset();
        GameDataGlTest::TearDown();
    }

    // Three computer-driven racers in slots 0, 3 and 7, the first the local one.
    RaceSimSetup Setup(const std::string& replay)
    {
        RaceSimSetup setup;
        setup.courseId = 1;
        setup.course = course.get();
        setup.animations = &animations;
        setup.lapCount = 3;
        setup.localSlot = 0;
        setup.viewSlot = 0;
        setup.localAutopilot = true;
        setup.pictures = false;
        setup.replayPath = replay;
        for (int slot : {0, 3, 7}) {
            RaceSimRacer racer;
            racer.slot = slot;
            racer.carId = kSampleCar;
            racer.local = slot == 0;
            setup.racers.push_back(racer);
        }
        return setup;
    }

    AnimationManager animations;
    std::unique_ptr<Course> course;
};

// Every racer of the race has finished.
bool AllFinished(RaceSim& race)
{
    for (const RacerProgress& racer : race.Progress().Racers())
        if (!racer.Finished())
            return false;
    return true;
}

// Answers the local player's laps as the offline session does.
class OfflineLaps : public RaceProgressEvents {
public:
    void OnReportLap(int lap, std::int32_t lapMs) override { race->OnLapUpdate(localSlot, lap, lapMs); }
    RaceSim* race = nullptr;
    int localSlot = 0;
};

TEST_F(RaceSimTest, ARaceRecordsTenFramesASecondWithEveryRacersStateAndLap)
{
    const std::string path = "race_sim.qvr";
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    OfflineLaps laps;
    laps.race = race.get();
    race->SetEvents(&laps);
    ASSERT_TRUE(race->Start(Setup(path)));
    ASSERT_EQ(race->GetRacerCount(), 3);
    EXPECT_EQ(race->GetSlot(0), 0);
    EXPECT_EQ(race->GetSlot(1), 3);
    EXPECT_EQ(race->GetSlot(2), 7);
    ASSERT_EQ(race->Progress().Racers().size(), 3u);
    EXPECT_EQ(race->Progress().Racers()[2].slot, 7);
    race->SetRaceStart(5000);
    // 60 s of simulated time from the first step: steps 0 .. 59 995.
    for (int t = 20; t < 60000; t += 20)
        race->Simulate(20);
    EXPECT_EQ(race->GetRecordedFrames(), 600);
    // On until every car has driven a whole lap (about a minute each).
    for (int t = 0; t < 40000; t += 20)
        race->Simulate(20);
    const int frames = race->GetRecordedFrames();
    EXPECT_EQ(frames, 1000);
    ASSERT_TRUE(race->StopRecording());

    ReplayData replay;
    ASSERT_TRUE(ReadReplay(replay, path.c_str()));
    EXPECT_EQ(replay.info.interval, 100);
    EXPECT_EQ(replay.info.courseId, 1);
    ASSERT_EQ(replay.users.size(), 3u);
    EXPECT_EQ(replay.users[1].slot, 3);
    ASSERT_EQ(replay.states.size(), std::size_t(frames) * 3u);
    // Held on the grid until the start signal at 5000 ms (frame 50), driving soon after.
    for (int car = 0; car < 3; ++car) {
        const Vector3 grid = replay.states[std::size_t(car)].position;
        const Vector3 before = replay.states[std::size_t(49 * 3 + car)].position;
        const Vector3 after = replay.states[std::size_t(60 * 3 + car)].position;
        EXPECT_LT(std::hypot(before.x - grid.x, before.y - grid.y), 0.2f) << "car " << car;
        EXPECT_GT(std::hypot(after.x - grid.x, after.y - grid.y), 1.0f) << "car " << car;
    }
    // Each state carries its racer's lap: 0 on the grid, then 1, 2 ... never backwards.
    for (int car = 0; car < 3; ++car) {
        int lap = 0;
        for (int frame = 0; frame < frames; ++frame) {
            const int code = int(replay.states[std::size_t(frame * 3 + car)].eventCode);
            EXPECT_GE(code, lap) << "car " << car << " frame " << frame;
            lap = code;
        }
        EXPECT_GE(lap, 2) << "car " << car;
    }
    // The AI drivers take a lap of it as their line.
    ReplayData one;
    one.info = replay.info;
    one.info.userCount = 1;
    for (int frame = 0; frame < frames; ++frame)
        one.states.push_back(replay.states[std::size_t(frame * 3)]);
    ReferenceLine line;
    EXPECT_TRUE(ExtractLapLine(one, 1, line));
    EXPECT_GT(line.size(), 20u);
    RemoveFile(path.c_str());
}

// A race at night: the computer drivers' lights come on (once: switching again finds them on),
// the player's stay his to switch; the recording names its time of day, and every recorded
// state of the computers' cars has its lights on. A race by day records none of that, in the
// info layout every replay has always had.
TEST_F(RaceSimTest, AtNightTheComputersDriveWithTheirLightsOnAndTheReplayKeepsTheNight)
{
    for (const bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        const std::string path = night ? "race_night.qvr" : "race_day.qvr";
        std::unique_ptr<RaceSim> race = RaceSim::Create();
        RaceSimSetup setup = Setup(path);
        setup.timeOfDay = night ? 1 : 0;
        ASSERT_TRUE(race->Start(setup));
        if (night) {
            EXPECT_EQ(race->SwitchOnComputerLights(), 2);
            EXPECT_EQ(race->SwitchOnComputerLights(), 0);
        }
        race->SetRaceStart(5000);
        for (int t = 0; t < 8000; t += 20)
            race->Simulate(20);
        ASSERT_TRUE(race->StopRecording());

        ReplayData replay;
        ReplayLayouts layouts;
        replay.layoutsOut = &layouts;
        ASSERT_TRUE(ReadReplay(replay, path.c_str()));
        EXPECT_EQ(replay.info.timeOfDay, night ? 1 : 0);
        const std::vector<std::uint32_t>& builtIn = (*BuiltInReplayLayouts(5))[kChunkInfo].fields;
        if (night) {
            ASSERT_EQ(layouts[kChunkInfo].fields.size(), builtIn.size() + 1);
            EXPECT_EQ(layouts[kChunkInfo].fields.back(), ReplayFieldDescriptor(kReplayTimeOfDayField));
        } else {
            EXPECT_EQ(layouts[kChunkInfo].fields, builtIn);
        }
        // Played back, the replay loads the course for its time of day.
        {
            ReplayPlayer player;
            ASSERT_TRUE(player.Load(path, nullptr));
            EXPECT_EQ(player.IsNight(), night);
            EXPECT_EQ(gRenderDevice->IsNight(), night);
            gRenderDevice->SetNight(false);
        }
        ASSERT_EQ(replay.users.size(), 3u);
        const std::size_t frames = replay.states.size() / 3;
        ASSERT_GT(frames, 50u);
        for (std::size_t car = 0; car < 3; ++car) {
            std::size_t lit = 0;
            for (std::size_t frame = 0; frame < frames; ++frame)
                lit += (replay.states[frame * 3 + car].flags & kRecordLightsOn) != 0;
            EXPECT_EQ(lit, night && car != 0 ? frames : 0u) << "car " << car;
        }
        RemoveFile(path.c_str());
    }
}

// The laps each racer completes, and the local player's laps answered as the session does.
class LapCount : public OfflineLaps {
public:
    void OnLapCompleted(int slot, int, std::int32_t lapMs) override { lapTimes[slot].push_back(lapMs); }
    std::vector<std::int32_t> lapTimes[8];
};

// Each of the dealer's cars (the light front-driven hatchback, the sample coupe, the heavy
// four-wheel-driven estate) is driven by the computer round both courses, on the recorded lines
// and on the gate centres, over a few draws of the drivers' chances: two counted laps each, every
// lap a whole one (over half a minute) and none far behind the fastest car's same lap (a lap
// missed at a gate, a spin or a car stuck shows as one of twice the time).
TEST_F(RaceSimTest, TheComputerDrivesEachOfTheDealersCarsRoundTheCourse)
{
    const int cars[3] = {IdCatalog::IdOf("car", "car.compact"), kSampleCar, IdCatalog::IdOf("car", "car.tundra")};
    for (int car : cars)
        ASSERT_GT(car, 0);
    const struct {
        int courseId;
        const char* course;
    } courses[] = {{1, "course.harbourLoop"}, {2, "course.pineValley"}};
    constexpr int kLaps = 2;
    constexpr float kSlowestShare = 1.5f;   // of the fastest car's lap
    for (const auto& where : courses) {
        course.reset(CreateCourse(where.course));
        ASSERT_NE(course, nullptr) << where.course;
        for (bool recorded : {true, false}) {
            for (std::uint32_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(where.course) + (recorded ? " recorded" : " gates") + " seed " + std::to_string(seed));
                RaceSimSetup setup = Setup("");
                setup.courseId = where.courseId;
                setup.recordedLines = recorded;
                for (int i = 0; i < 3; ++i)
                    setup.racers[std::size_t(i)].carId = cars[i];
                GlobalRandom().Seed(seed);
                std::unique_ptr<RaceSim> race = RaceSim::Create();
                LapCount events;
                events.race = race.get();
                race->SetEvents(&events);
                ASSERT_TRUE(race->Start(setup));
                ASSERT_EQ(race->GetRacerCount(), 3);
                race->SetRaceStart(2000);
                const auto allLapped = [&]() {
                    for (const RaceSimRacer& racer : setup.racers)
                        if (events.lapTimes[racer.slot].size() < std::size_t(kLaps))
                            return false;
                    return true;
                };
                // At most five simulated minutes for the two laps.
                for (int t = 0; t < 300000 && !allLapped(); t += 20)
                    race->Simulate(20);
                for (int lap = 0; lap < kLaps; ++lap) {
                    std::int32_t fastest = 0;
                    for (const RaceSimRacer& racer : setup.racers) {
                        const std::vector<std::int32_t>& laps = events.lapTimes[racer.slot];
                        ASSERT_GT(laps.size(), std::size_t(lap)) << "car " << racer.carId << " did not complete lap " << lap + 1;
                        fastest = fastest == 0 ? laps[std::size_t(lap)] : std::min(fastest, laps[std::size_t(lap)]);
                    }
                    for (const RaceSimRacer& racer : setup.racers) {
                        const std::int32_t ms = events.lapTimes[racer.slot][std::size_t(lap)];
                        EXPECT_GT(ms, 30000) << "car " << racer.carId << " lap " << lap + 1;
                        EXPECT_LT(float(ms), kSlowestShare * float(fastest)) << "car " << racer.carId << " lap " << lap + 1;
                        std::printf("%s %s seed %u car %d: lap %d %.1f s\n", where.course, recorded ? "recorded" : "gates", seed,
                                    racer.carId, lap + 1, ms / 1000.0);
                    }
                }
            }
        }
    }
}

// The race's replay tells its times as the race told them, to the millisecond: each car's finish
// and best lap, and the best laps of the field, none of them driven after a car's finish.
TEST_F(RaceSimTest, AReplayTellsTheRacesOwnTimesToTheMillisecond)
{
    const std::string path = "race_times.qvr";
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    LapCount events;
    events.race = race.get();
    race->SetEvents(&events);
    RaceSimSetup setup = Setup(path);
    setup.lapCount = 2;
    GlobalRandom().Seed(7);
    ASSERT_TRUE(race->Start(setup));
    race->SetRaceStart(5000);
    for (int t = 0; t < 400000 && !AllFinished(*race); t += 20)
        race->Simulate(20);
    ASSERT_TRUE(AllFinished(*race));
    // The cars drive on after the finish; the recording with them.
    for (int t = 0; t < 20000; t += 20)
        race->Simulate(20);
    const int frames = race->GetRecordedFrames();
    ASSERT_TRUE(race->StopRecording());

    ReplayData replay;
    ASSERT_TRUE(ReadReplay(replay, path.c_str()));
    ASSERT_NE(race->GetTrack(), nullptr);
    ReplayRebuildInput input;
    input.forward = &race->GetTrack()->GetTrackpoints(false);
    ReplayRaceResults results;
    RebuildReplayRace(replay.info, replay.users, replay.states, frames, input, results);
    ASSERT_EQ(results.users.size(), 3u);
    std::vector<std::int32_t> laps;
    for (std::size_t u = 0; u < replay.users.size(); ++u) {
        const RacerProgress* racer = race->Progress().Find(replay.users[u].slot);
        ASSERT_NE(racer, nullptr);
        SCOPED_TRACE("slot " + std::to_string(racer->slot));
        std::printf("slot %d: finish %d ms (replay %d), best lap %d ms (replay %d)\n", racer->slot, racer->finishTime,
                    results.users[u].finishTime, racer->bestLap, results.users[u].bestLap);
        EXPECT_GT(racer->finishTime, 60000);
        EXPECT_EQ(results.users[u].finishTime, racer->finishTime);
        EXPECT_EQ(results.users[u].bestLap, racer->bestLap);
        EXPECT_EQ(results.users[u].rank, racer->rank);
        const std::vector<std::int32_t>& own = events.lapTimes[racer->slot];
        ASSERT_EQ(own.size(), 2u);
        laps.insert(laps.end(), own.begin(), own.end());
        // The replay's lap clock never runs past the race's own lap, and stops at the finishing
        // lap's time, also through the laps driven after the finish.
        const std::int32_t longest = *std::max_element(own.begin(), own.end());
        for (int f = 0; f < frames; ++f)
            ASSERT_LE(replay.states[std::size_t(f) * replay.users.size() + u].raceValue, longest) << "frame " << f;
        EXPECT_EQ(replay.states[std::size_t(frames - 1) * replay.users.size() + u].raceValue, own.back());
    }
    std::sort(laps.begin(), laps.end());
    const BestLapsEntry& last = results.bestLaps.back();
    for (int place = 0; place < 3; ++place)
        EXPECT_EQ(last.times[place], laps[std::size_t(place)]) << "place " << place;
    RemoveFile(path.c_str());
}

TEST_F(RaceSimTest, TwoRunsOfTheSameRaceAgree)
{
    std::vector<Vector3> ends[2];
    for (std::vector<Vector3>& end : ends) {
        GlobalRandom().Seed(314159);
        std::unique_ptr<RaceSim> race = RaceSim::Create();
        ASSERT_TRUE(race->Start(Setup("")));
        race->SetRaceStart(1000);
        for (int t = 0; t < 15000; t += 20)
            race->Simulate(20);
        for (int i = 0; i < race->GetRacerCount(); ++i) {
            Vector3 position, forward, velocity;
            ASSERT_TRUE(race->GetCarPose(race->GetSlot(i), position, forward, velocity));
            end.push_back(position);
        }
    }
    ASSERT_EQ(ends[0].size(), 3u);
    for (std::size_t i = 0; i < ends[0].size(); ++i) {
        EXPECT_EQ(ends[0][i].x, ends[1][i].x) << i;
        EXPECT_EQ(ends[0][i].y, ends[1][i].y) << i;
    }
}

// The sparks and flames a race shows draw their own random numbers: the same race run twice, the
// second time with every car's exhaust flames burning all along, has the computer drivers make the
// same choices, so every recorded car state is the same to the bit and the rules' generator ends
// where it ended. (Sharing one generator, each particle drawn moved the drivers'.)
TEST_F(RaceSimTest, TheRacesEffectsNeverChangeHowItRuns)
{
    const int rocketId = IdCatalog::IdOf("rocket", "sampleRocket");
    ASSERT_GT(rocketId, 0);
    struct Run {
        bool shown;
        std::string replay;
        std::uint32_t nextRuleDraw = 0;
        bool effectsDrew = false;
    };
    Run runs[2] = {{false, "race_effects_few.qvr"}, {true, "race_effects_many.qvr"}};
    for (Run& r : runs) {
        SCOPED_TRACE(r.shown ? "flames burning" : "own effects only");
        GlobalRandom().Seed(314159);
        const MersenneTwister effectsBefore = EffectsRandom();
        {
            std::unique_ptr<RaceSim> race = RaceSim::Create();
            RaceSimSetup setup = Setup(r.replay);
            setup.pictures = true;
            setup.racers[0].parts[kPartRocket] = rocketId;
            setup.racers[0].parts[kPartMuffler] = IdCatalog::IdOf("muffler", "sampleMuffler");
            ASSERT_TRUE(race->Start(setup));
            race->SetRaceStart(1000);
            if (r.shown) {
                for (int i = 0; i < race->GetRacerCount(); ++i) {
                    Car* car = race->GetCar(race->GetSlot(i));
                    ASSERT_NE(car, nullptr);
                    for (int s = 0; s < car->GetBoostSlotCount(); ++s)
                        car->GetBoostEmitter(s, 0)->Start();
                }
            }
            // Three burns of the booster between stretches of racing: flames, backfires, smoke.
            for (int t = 0; t < 20000; t += 20) {
                race->SetTurbo(t % 6000 >= 3000 && t % 6000 < 4000);
                race->Simulate(20);
                race->UpdateCars(20);
            }
            ASSERT_TRUE(race->StopRecording());
        }
        r.nextRuleDraw = GlobalRandom().Next();
        MersenneTwister before = effectsBefore;
        MersenneTwister after = EffectsRandom();
        r.effectsDrew = before.Next() != after.Next();
    }
    EXPECT_TRUE(runs[1].effectsDrew) << "the flames drew";
    EXPECT_EQ(runs[0].nextRuleDraw, runs[1].nextRuleDraw);
    ReplayData replays[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(ReadReplay(replays[i], runs[i].replay.c_str())) << runs[i].replay;
    ASSERT_EQ(replays[0].states.size(), replays[1].states.size());
    ASSERT_GT(replays[0].states.size(), 3u * 150u) << "15 s of the race and more recorded";
    // Each car where it was, as fast and turned the same, to the bit.
    for (std::size_t i = 0; i < replays[0].states.size(); ++i) {
        const CarStateRecord& a = replays[0].states[i];
        const CarStateRecord& b = replays[1].states[i];
        ASSERT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0) << "state " << i;
        ASSERT_EQ(std::memcmp(&a.orientation, &b.orientation, sizeof a.orientation), 0) << "state " << i;
        ASSERT_EQ(std::memcmp(&a.velocity, &b.velocity, sizeof a.velocity), 0) << "state " << i;
        ASSERT_EQ(a.gear, b.gear) << "state " << i;
    }
    for (const Run& r : runs)
        RemoveFile(r.replay.c_str());
}

// The race runs on the cars' physical data alone: the same race, once with every car's picture
// loaded (every part's mesh, lights, mirrors, tail pipes) as the game shows it and once with the
// body and tyres the simulation needs, records every car in the same place, turned the same, as
// fast and in the same gear to the bit, and the cars finish in the same order at the same times.
// The dealer's three cars race, the sample coupe with tail pipes that hang below and behind it.
TEST_F(RaceSimTest, TheCarsPicturesNeverChangeHowTheRaceRuns)
{
    const int compact = IdCatalog::IdOf("car", "car.compact");
    const int tundra = IdCatalog::IdOf("car", "car.tundra");
    ASSERT_GT(compact, 0);
    ASSERT_GT(tundra, 0);
    struct Run {
        bool pictures;
        std::string replay;
        std::vector<std::pair<std::int32_t, int>> finishes;   // (finish ms, slot) by rank
        std::uint32_t nextRuleDraw = 0;
    };
    Run runs[2] = {{true, "race_pictures.qvr", {}}, {false, "race_no_pictures.qvr", {}}};
    for (Run& r : runs) {
        SCOPED_TRACE(r.pictures ? "with pictures" : "physical data only");
        GlobalRandom().Seed(271828);
        std::unique_ptr<RaceSim> race = RaceSim::Create();
        OfflineLaps laps;
        laps.race = race.get();
        race->SetEvents(&laps);
        RaceSimSetup setup = Setup(r.replay);
        setup.pictures = r.pictures;
        setup.lapCount = 1;
        setup.racers[0].parts[kPartMuffler] = 1;
        setup.racers[1].carId = compact;
        setup.racers[2].carId = tundra;
        ASSERT_TRUE(race->Start(setup));
        ASSERT_EQ(race->GetRacerCount(), 3);
        race->SetRaceStart(1000);
        for (int t = 0; t < 200000 && !AllFinished(*race); t += 20) {
            race->Simulate(20);
            race->UpdateCars(20);
        }
        ASSERT_TRUE(AllFinished(*race));
        ASSERT_TRUE(race->StopRecording());
        for (const RacerProgress& racer : race->Progress().Racers())
            r.finishes.emplace_back(racer.finishTime, racer.slot);
        std::sort(r.finishes.begin(), r.finishes.end());
        r.nextRuleDraw = GlobalRandom().Next();
    }
    EXPECT_EQ(runs[0].finishes, runs[1].finishes);
    EXPECT_EQ(runs[0].nextRuleDraw, runs[1].nextRuleDraw);
    ReplayData replays[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(ReadReplay(replays[i], runs[i].replay.c_str())) << runs[i].replay;
    ASSERT_GT(replays[0].states.size(), 3u * 300u) << "a lap of half a minute and more recorded";
    for (std::size_t i = 0; i < std::min(replays[0].states.size(), replays[1].states.size()); ++i) {
        const CarStateRecord& a = replays[0].states[i];
        const CarStateRecord& b = replays[1].states[i];
        const std::size_t frame = i / 3;
        ASSERT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0) << "frame " << frame << " car " << i % 3;
        ASSERT_EQ(std::memcmp(&a.orientation, &b.orientation, sizeof a.orientation), 0) << "frame " << frame << " car " << i % 3;
        ASSERT_EQ(std::memcmp(&a.velocity, &b.velocity, sizeof a.velocity), 0) << "frame " << frame << " car " << i % 3;
        ASSERT_EQ(a.gear, b.gear) << "frame " << frame << " car " << i % 3;
    }
    EXPECT_EQ(replays[0].states.size(), replays[1].states.size());
    for (const Run& r : runs)
        RemoveFile(r.replay.c_str());
}

// Two games race one race, each on its own world: in each, the other player's car follows the
// states the other game sends (handed over between frames, as the network does). The second player
// stands for 10 s before the computer drives for it. Each game draws the other player's car
// within 1.5 m and 10 degrees of where that player's own game has it (the fixed delay before), the
// cars are placed from the states nearly always, and both games end with the same times.
TEST_F(RaceSimTest, TwoGamesRaceOneRaceAndAgreeOnWhereTheCarsAreAndTheirTimes)
{
    struct Game {
        std::unique_ptr<RaceSim> race = RaceSim::Create();
        LapCount events;
        int own = 0;
        int other = 0;
        std::vector<CarSnapshot> sent;
        std::map<std::int32_t, std::pair<Vector3, Vector3>> ownPoses;   // race ms -> position, forward
    };
    Game games[2];
    games[0].own = 0;
    games[0].other = 3;
    games[1].own = 3;
    games[1].other = 0;
    for (Game& game : games) {
        RaceSimSetup setup = Setup("");
        setup.lapCount = 1;
        setup.localSlot = game.own;
        setup.viewSlot = game.own;
        setup.racers.erase(setup.racers.begin() + 2);
        for (RaceSimRacer& racer : setup.racers) {
            racer.local = racer.slot == game.own;
            racer.remote = !racer.local;
        }
        // The second player's car stands until 10 s after the start.
        setup.localAutopilot = game.own == 0;
        setup.localAutopilotAfterMs = game.own == 0 ? -1 : 10000;
        game.events.race = game.race.get();
        game.events.localSlot = game.own;
        game.race->SetEvents(&game.events);
        ASSERT_TRUE(game.race->Start(setup));
        game.race->SetRaceStart(5000);
    }
    constexpr int kFrameMs = 20;
    constexpr std::int32_t kShownBehindMs = 100;   // the remote car's render delay
    float worstDistance = 0.0f;
    float worstAngle = 0.0f;
    int compared = 0;
    int comparedWhileStanding = 0;
    std::vector<int> packetShares[2];
    std::int32_t lastSampledSecond[2] = {-1, -1};
    const auto finished = [&]() {
        for (Game& game : games)
            for (int slot : {0, 3})
                if (!game.race->Progress().Find(slot) || game.race->Progress().Find(slot)->finishTime <= 0)
                    return false;
        return true;
    };
    for (std::int32_t clock = 0; clock < 200000 && !finished(); clock += kFrameMs) {
        for (Game& game : games) {
            SetCarStateSink([&game](const CarSnapshot& state) { game.sent.push_back(state); });
            game.race->Simulate(kFrameMs);
        }
        SetCarStateSink(nullptr);
        for (int g = 0; g < 2; ++g) {
            Game& from = games[g];
            Game& to = games[1 - g];
            for (const CarSnapshot& state : from.sent)
                EXPECT_TRUE(to.race->OnRemoteState(from.own, state));
            from.sent.clear();
        }
        const std::int32_t now = games[0].race->GetSimulatedTime();
        for (int g = 0; g < 2; ++g) {
            Game& game = games[g];
            Vector3 position, forward, velocity;
            ASSERT_TRUE(game.race->GetCarPose(game.own, position, forward, velocity));
            game.ownPoses[now] = {position, forward};
            // The other car as this game draws it, against the other game's own car then.
            const Game& other = games[1 - g];
            const auto then = other.ownPoses.find(now - kShownBehindMs);
            if (now < 5000 || then == other.ownPoses.end())
                continue;
            ASSERT_TRUE(game.race->GetCarPose(game.other, position, forward, velocity));
            const float distance = Vector3::Distance(position, then->second.first);
            const float angle = Vector3::AngleBetween(forward, then->second.second);
            EXPECT_LT(distance, 1.5f) << "game " << g << " at " << now;
            EXPECT_LT(angle, 10.0f * 3.14159265f / 180.0f) << "game " << g << " at " << now;
            worstDistance = std::max(worstDistance, distance);
            worstAngle = std::max(worstAngle, angle);
            ++compared;
            comparedWhileStanding += g == 0 && now < 15000;
            // The network table's share of states, read once a second of the race.
            if (now / 1000 != lastSampledSecond[g]) {
                lastSampledSecond[g] = now / 1000;
                RacerNetRow row;
                ASSERT_TRUE(game.race->GetNetRow(game.other, row));
                packetShares[g].push_back(row.packet);
            }
        }
    }
    std::printf("two games: %d poses compared, worst %.3f m %.2f deg\n", compared, worstDistance,
                worstAngle * 180.0f / 3.14159265f);
    ASSERT_TRUE(finished()) << "not every car finished in both games";
    EXPECT_GT(comparedWhileStanding, 400);
    for (int slot : {0, 3}) {
        const std::int32_t first = games[0].race->Progress().Find(slot)->finishTime;
        const std::int32_t second = games[1].race->Progress().Find(slot)->finishTime;
        EXPECT_LE(std::abs(first - second), 40) << "slot " << slot << ": " << first << " and " << second;
    }
    // The second player started 10 s late: both games rank it behind.
    for (Game& game : games) {
        game.race->Progress().UpdateRanking();
        EXPECT_EQ(game.race->Progress().Find(0)->rank, 0);
        EXPECT_EQ(game.race->Progress().Find(3)->rank, 1);
    }
    for (const std::vector<int>& shares : packetShares) {
        ASSERT_FALSE(shares.empty());
        double sum = 0.0;
        for (int share : shares)
            sum += share;
        EXPECT_GE(sum / double(shares.size()), 90.0);
    }
}

TEST_F(RaceSimTest, ALeavingRacerGoesAndTheRaceRunsOn)
{
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    ASSERT_TRUE(race->Start(Setup("")));
    race->SetRaceStart(0);
    for (int t = 0; t < 3000; t += 20)
        race->Simulate(20);
    race->RemoveRacer(3);
    EXPECT_EQ(race->GetRacerCount(), 2);
    EXPECT_FALSE(race->HasRacer(3));
    EXPECT_EQ(race->Progress().Find(3), nullptr);
    for (int t = 0; t < 3000; t += 20)
        EXPECT_GT(race->Simulate(20), 0);
}

TEST_F(RaceSimTest, ThePlayersBoosterRefillsByTheGapToTheLeader)
{
    RaceRunSetup setup;
    setup.course.course = course.get();
    setup.course.animations = &animations;
    setup.course.gridFromTrack = 3;
    setup.localSlot = 0;
    setup.viewSlot = 0;
    setup.localAutopilot = true;
    CarPhysicsParams params;
    for (int slot = 0; slot < 3; ++slot) {
        auto data = std::make_unique<CarPhysicsData>();
        data->LoadDefault(kSampleCar);
        auto car = std::make_unique<Car>();
        ASSERT_TRUE(car->CreateForSimulation(data->installed));
        RacerSetup racer;
        racer.slot = slot;
        racer.startSlot = slot;
        racer.params = params = *car->GetParams();
        racer.car = std::move(car);
        racer.makeBody = [](Entity& entity, const CarPhysicsParams& p) { AddCarBodyBox(entity, p); };
        setup.racers.push_back(std::move(racer));
    }
    RaceRun run;
    setup.course.mainLine = [&run, params](SceneEnv& env) {
        return GateCentreLine(run.World().GetTrack()->GetTrackpoints(false), params, env);
    };
    ASSERT_TRUE(run.Start(std::move(setup)));
    run.SetRaceStart(0);
    for (int t = 0; t < 20000; t += 20)
        run.Simulate(20);
    // The data's table: 0.5 s a second within 100 m of the leader, 1.0 within 300 m, 1.5 beyond.
    const int rate = run.GetBoosterRefillRate();
    EXPECT_TRUE(rate == 500 || rate == 1000 || rate == 1500) << rate;
    EXPECT_GE(run.GetBoosterAmount(), 500 * 19);
    EXPECT_LE(run.GetBoosterAmount(), kBoosterStandInCapacity);
}

TEST_F(RaceSimTest, TheRacesSoundsAndGapTextsAreInTheData)
{
    // The countdown's and the start's tones are heard (on a loopback device, as a player would).
    constexpr int kRate = 44100;
    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(kRate)));
    for (const char* spec : {"sound.countdown", "sound.start", "sound.gasWarning"}) {
        Sound::PlayOnce(spec);
        std::vector<float> out(std::size_t(kRate / 5) * 2);
        ASSERT_TRUE(GetAudioDevice()->Render(out.data(), int(out.size() / 2)));
        double energy = 0.0;
        for (float sample : out)
            energy += double(sample) * double(sample);
        EXPECT_GT(energy, 1.0) << spec;
        std::vector<float> rest(std::size_t(kRate) * 2);
        GetAudioDevice()->Render(rest.data(), int(rest.size() / 2));   // let it end
    }
    StopAudio();

    for (const char* spec : {"sound.start", "sound.countdown", "sound.gasWarning"}) {
        const DataNode* node = GetDataRoot()->Find(spec);
        ASSERT_NE(node, nullptr) << spec;
        const char* asset = node->FindFirstChildAt("assets") ? node->FindFirstChildAt("assets")->Name() : "";
        EXPECT_TRUE(FileExists((std::string(GameRunPath("/Resource/")) + asset).c_str())) << spec << " " << asset;
    }
    for (const char* language : {"english", "korean"}) {
        for (const char* key : {"behind_leader", "behind_fore", "ahead_back"}) {
            const std::string path = std::string("string.") + language + "." + key;
            const char* text = GetDataRoot()->GetString(path.c_str(), nullptr);
            ASSERT_NE(text, nullptr) << path;
            EXPECT_NE(std::string(text).find("%.3f"), std::string::npos) << path << ": one seconds value";
        }
    }
}

}  // namespace

namespace {

// Racers of the sample car on harbourLoop through RaceRun, each with its slot, AI player and
// skill; slot 0 is the local player's (driven by its autopilot) when local is set.
struct SkillRacer {
    int slot;
    int aiPlayerId;
    float skill;
};

bool StartSkillRace(RaceRun& run, Course* course, AnimationManager& animations, const std::vector<SkillRacer>& racers,
                    bool local, bool autopilot = true, const std::function<void(RaceRunSetup&)>& adjust = {})
{
    RaceRunSetup setup;
    if (adjust)
        adjust(setup);
    setup.course.course = course;
    setup.course.animations = &animations;
    setup.course.gridFromTrack = int(racers.size());
    setup.localSlot = local ? 0 : -1;
    setup.viewSlot = 0;
    setup.localAutopilot = autopilot;
    setup.carsCollide = false;
    CarPhysicsParams params;
    int place = 0;
    for (const SkillRacer& each : racers) {
        auto data = std::make_unique<CarPhysicsData>();
        data->LoadDefault(kSampleCar);
        auto car = std::make_unique<Car>();
        if (!car->CreateForSimulation(data->installed))
            return false;
        RacerSetup racer;
        racer.slot = each.slot;
        racer.startSlot = place++;
        racer.control = local && each.slot == 0 ? kRacerLocal : kRacerAi;
        racer.aiPlayerId = each.aiPlayerId;
        racer.skill = each.skill;
        racer.params = params = *car->GetParams();
        racer.car = std::move(car);
        racer.makeBody = [](Entity& entity, const CarPhysicsParams& p) { AddCarBodyBox(entity, p); };
        setup.racers.push_back(std::move(racer));
    }
    setup.course.mainLine = [&run, params](SceneEnv& env) {
        return GateCentreLine(run.World().GetTrack()->GetTrackpoints(false), params, env);
    };
    if (adjust)
        adjust(setup);
    return run.Start(std::move(setup));
}

}  // namespace

TEST_F(RaceSimTest, ASeatsSkillSlowsItsDriverAndScalesItsCar)
{
    ASSERT_TRUE(LoadAiPlayers());
    RaceRun run;
    // No local player: no catch-up, each driver keeps its seat's skill.
    ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{1, 2, 1.0f}, {2, 2, 0.6f}}, false));
    EXPECT_FLOAT_EQ(run.World().GetController(0)->GetSkillFactor(), 1.0f);
    EXPECT_FLOAT_EQ(run.World().GetController(1)->GetSkillFactor(), 0.6f);
    // AI player 2's torque 1.3 and friction 1.02, times the seat's skill.
    EXPECT_NEAR(run.GetTorqueBase(0), 1.3f, 1e-5f);
    EXPECT_NEAR(run.GetTorqueBase(1), 1.3f * 0.6f, 1e-5f);
    EXPECT_NEAR(run.GetFrictionBase(1), 1.02f * 0.6f, 1e-5f);
    run.SetRaceStart(0);
    for (int t = 0; t < 30000; t += 20)
        run.Simulate(20);
    const RacerProgress* full = run.Progress().Find(1);
    const RacerProgress* slow = run.Progress().Find(2);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(slow, nullptr);
    ASSERT_TRUE(run.Progress().HasDistances());
    EXPECT_GT(run.Progress().DistanceToGo(*slow) - run.Progress().DistanceToGo(*full), 50.0f)
        << "the driver of skill 0.6 is well behind after 30 s";
    ClearAiPlayers();
}

TEST_F(RaceSimTest, TheDifficultyScalesEveryAiCarAndChangesTheirPace)
{
    ASSERT_TRUE(LoadAiPlayers());
    // AI player 2's torque 1.3 and friction 1.02, times the seat's skill 1 and the difficulty.
    struct Case {
        float difficulty;
        float distanceAfter20s = 0.0f;
    };
    Case cases[] = {{0.92f}, {1.0f}, {1.06f}};
    for (Case& c : cases) {
        RaceRun run;
        GlobalRandom().Seed(7);
        const float difficulty = c.difficulty;
        ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{1, 2, 1.0f}}, false, true,
                                   [difficulty](RaceRunSetup& setup) { setup.aiDifficulty = difficulty; }));
        EXPECT_NEAR(run.GetTorqueBase(0), 1.3f * c.difficulty, 1e-5f) << c.difficulty;
        EXPECT_NEAR(run.GetFrictionBase(0), 1.02f * c.difficulty, 1e-5f) << c.difficulty;
        run.SetRaceStart(0);
        for (int t = 0; t < 20000; t += 20)
            run.Simulate(20);
        const RacerProgress* racer = run.Progress().Find(1);
        ASSERT_NE(racer, nullptr);
        c.distanceAfter20s = run.Progress().DistanceToGo(*racer);
    }
    // The same race on easy and on hard: the hard driver has less of it left.
    EXPECT_GT(cases[0].distanceAfter20s - cases[2].distanceAfter20s, 1.0f)
        << cases[0].distanceAfter20s << " " << cases[2].distanceAfter20s;
    ClearAiPlayers();
}

TEST_F(RaceSimTest, TheCarsFatigueRateTiresTheDriverEveryFrame)
{
    // The heavy estate tires its driver; the sample car does not.
    EXPECT_EQ(GetCarFatigueRate(IdCatalog::IdOf("car", "car.tundra")), 1);
    EXPECT_EQ(GetCarFatigueRate(kSampleCar), 0);
    struct Case {
        int rate;
        bool tired;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        RaceRun run;
        ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}, {1, -1, 1.0f}}, true, true,
                                   [&c](RaceRunSetup& setup) {
                                       setup.fatigueRate = c.rate;
                                       const std::int32_t abilities[10] = {0, 1, 0, 12, 20, 15, 0, 10, 10, 5};
                                       std::copy(std::begin(abilities), std::end(abilities), std::begin(setup.driver.base));
                                   }));
        const DriverAbilities before = run.GetDriver();
        run.SetRaceStart(0);
        for (int t = 0; t < 2000; t += 20)
            run.Simulate(20);
        const DriverAbilities& after = run.GetDriver();
        if (!c.tired) {
            EXPECT_EQ(after.effective[DriverAbilities::kStrength], before.effective[DriverAbilities::kStrength]);
            continue;
        }
        // Strength spent within the first seconds; the other abilities at 0.6 of their base.
        EXPECT_LT(after.effective[DriverAbilities::kStrength], 10);
        EXPECT_EQ(after.effective[DriverAbilities::kConcentration],
                  std::int32_t(after.base[DriverAbilities::kConcentration] * 0.6));
    }
}

TEST_F(RaceSimTest, TheCatchUpSetsEachAiDriversSkillAndScalesItsOwnFactors)
{
    ASSERT_TRUE(LoadAiPlayers());
    RaceRun run;
    ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}, {1, 2, 1.0f}, {2, -1, 1.0f}}, true));
    run.SetRaceStart(0);
    for (int t = 0; t < 10000; t += 20)
        run.Simulate(20);
    ASSERT_FALSE(run.GetAssistTables().catchUpCurve.empty());
    for (int i = 1; i < 3; ++i) {
        const float factor = run.GetCatchUp()[std::size_t(i)];
        EXPECT_FLOAT_EQ(run.World().GetController(i)->GetSkillFactor(), factor) << i;
        const ClientSimulator* simulator = run.World().GetCar(i)->GetSimulator();
        EXPECT_NEAR(simulator->GetRaceRules().ruleTorqueFactor, std::clamp(factor * run.GetTorqueBase(i), 0.0f, 100.0f), 1e-5f) << i;
        EXPECT_NEAR(simulator->GetRaceRules().ruleGripFactor, std::clamp(run.GetFrictionBase(i) * factor, 0.1f, 10.0f), 1e-5f) << i;
    }
    EXPECT_NEAR(run.GetTorqueBase(1), 1.3f, 1e-5f);
    EXPECT_FLOAT_EQ(run.GetTorqueBase(2), 1.0f);
    ClearAiPlayers();
}

TEST_F(RaceSimTest, ATimeAttackRacesItsFirstLapsGhostAndKeepsItsLapsOutOfTheRecordingUntilTheEnd)
{
    const std::string path = "time_attack.qvr";
    const std::string last = "TimeAttack-Last.qvr";
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    OfflineLaps laps;
    laps.race = race.get();
    race->SetEvents(&laps);
    RaceSimSetup setup = Setup(path);
    setup.racers.resize(1);   // alone
    setup.timeAttack = true;
    setup.raceMode = false;
    setup.ghostMode = kGhostModeMine;
    const std::string myBest = "TimeAttack-MyBest-01-101.qvr";
    RemoveFile(myBest.c_str());
    setup.myBestPath = myBest;
    ASSERT_TRUE(race->Start(setup));
    race->SetRaceStart(1000);
    Vector3 ghost;
    // The first lap: no stored best, no ghost. A time attack counts no laps: the session's answer
    // runs the racer's time on.
    int t = 0;
    while (race->Progress().Find(0)->totalTime == 0 && t < 200000) {
        race->Simulate(20);
        race->UpdateCars(20);
        t += 20;
        if (race->Progress().Find(0)->totalTime == 0) {
            EXPECT_FALSE(race->GetGhostPose(ghost)) << t;
        }
    }
    ASSERT_GT(race->Progress().Find(0)->totalTime, 0) << "a lap within 200 s";
    EXPECT_EQ(race->Progress().Find(0)->lap, 1);
    EXPECT_EQ(race->GetRecordedFrames(), 0) << "a time attack writes no frames while it runs";
    const std::int32_t firstLap = race->GetGhostLapMs();
    EXPECT_GT(firstLap, 20000);
    // Into the second lap the ghost drives the first one: behind the car, whose flying lap
    // gains on the ghost's standing start, and moving.
    for (int i = 0; i < 450; ++i) {
        race->Simulate(20);
        race->UpdateCars(20);
    }
    ASSERT_TRUE(race->GetGhostPose(ghost));
    const Vector3 earlier = ghost;
    for (int i = 0; i < 50; ++i) {
        race->Simulate(20);
        race->UpdateCars(20);
    }
    ASSERT_TRUE(race->GetGhostPose(ghost));
    EXPECT_GT((ghost - earlier).Length(), 10.0f) << "the ghost drives";
    Vector3 position, forward, velocity;
    ASSERT_TRUE(race->GetCarPose(0, position, forward, velocity));
    EXPECT_LT((ghost - position).Length(), 120.0f);
    // Cycled to mode 2 (no car's best): no ghost; back round to 1: there again.
    race->CycleGhostMode();
    race->UpdateCars(20);
    EXPECT_FALSE(race->GetGhostPose(ghost));
    race->CycleGhostMode();
    race->CycleGhostMode();
    race->UpdateCars(20);
    EXPECT_TRUE(race->GetGhostPose(ghost));

    ASSERT_TRUE(race->ExitTimeAttack(last));
    ASSERT_TRUE(race->StopRecording());
    ReplayData kept;
    ASSERT_TRUE(ReadReplay(kept, last.c_str()));
    EXPECT_EQ(kept.info.userCount, 1);
    EXPECT_EQ(kept.users.size(), 1u);
    EXPECT_EQ(kept.users[0].carId, kSampleCar);
    EXPECT_NEAR(double(kept.states.size()), firstLap / 100.0, 2.0);
    ReplayData recorded;
    ASSERT_TRUE(ReadReplay(recorded, path.c_str()));
    EXPECT_EQ(recorded.users.size(), 1u);
    EXPECT_NEAR(double(recorded.states.size()), 500 / 5.0, 2.0) << "the lap being driven, appended";
    race.reset();

    // The best lap was kept: the next time attack has its ghost from the start.
    ReplayData best;
    ASSERT_TRUE(ReadReplay(best, myBest.c_str()));
    EXPECT_EQ(best.info.userCount, 1);
    EXPECT_NEAR(double(best.states.size()), firstLap / 100.0, 2.0);
    std::unique_ptr<RaceSim> again = RaceSim::Create();
    setup.replayPath.clear();
    ASSERT_TRUE(again->Start(setup));
    again->SetRaceStart(1000);
    for (int i = 0; i < 200; ++i) {
        again->Simulate(20);
        again->UpdateCars(20);
    }
    EXPECT_TRUE(again->GetGhostPose(ghost)) << "the stored best drives in the first lap";
    RemoveFile(path.c_str());
    RemoveFile(last.c_str());
    RemoveFile(myBest.c_str());
}

namespace {

class PartsUsed : public RaceModeEvents {
public:
    void OnPartUsed(int type, int id) override { used.push_back({type, id}); }
    std::vector<std::pair<int, int>> used;
};

}  // namespace

TEST_F(RaceSimTest, ThePlayersRocketBurnsOnTurboAndIsUsedUpOnce)
{
    const int rocketId = IdCatalog::IdOf("rocket", "sampleRocket");
    ASSERT_GT(rocketId, 0);
    for (bool allowed : {true, false}) {
        std::unique_ptr<RaceSim> race = RaceSim::Create();
        PartsUsed used;
        race->SetContactEvents(&used);
        RaceSimSetup setup = Setup("");
        setup.racers[0].parts[kPartRocket] = rocketId;
        setup.boostersAllowed = allowed;
        ASSERT_TRUE(race->Start(setup));
        EXPECT_EQ(race->HasBooster(), allowed);
        race->SetRaceStart(100);
        for (int t = 0; t < 1000; t += 20)
            race->Simulate(20);
        Vector3 position, forward, velocity;
        race->SetTurbo(true);
        for (int t = 0; t < 400; t += 20)
            race->Simulate(20);
        race->SetTurbo(false);
        race->Simulate(20);
        // The charge as the display's meter reads it.
        const RaceSimBooster shown = race->GetBoosterDisplay();
        if (!allowed) {
            EXPECT_TRUE(used.used.empty());
            EXPECT_FALSE(shown.display.window);
            EXPECT_EQ(shown.gauge, 0.0f);
            continue;
        }
        // A 400 ms press costs both phases (700 ms) of the 3000 ms charge.
        EXPECT_TRUE(shown.display.window);
        EXPECT_FALSE(shown.burning);
        EXPECT_FLOAT_EQ(shown.gauge, float(3000 - 700) / 3000.0f);
        ASSERT_EQ(used.used.size(), 1u);
        EXPECT_EQ(used.used[0], std::make_pair(int(kPartRocket), rocketId));
        // Ready again 2 s later; a second burn uses nothing more up.
        for (int t = 0; t < 2100; t += 20)
            race->Simulate(20);
        race->SetTurbo(true);
        race->Simulate(20);
        race->SetTurbo(false);
        race->Simulate(20);
        EXPECT_LT(race->GetBoosterDisplay().gauge, float(3000 - 700) / 3000.0f);
        EXPECT_EQ(used.used.size(), 1u);
        ASSERT_TRUE(race->GetCarPose(0, position, forward, velocity));
    }
}

TEST_F(RaceSimTest, ACarRollingSlowlyIntoItsPitStopsThereAndLeavesServiced)
{
    // The crew's slip (a longer stop) is drawn from the game's random numbers: seeded, the
    // stop is the same whatever ran before.
    GlobalRandom().Seed(1);
    RaceRun run;
    // The player's own car (no input: it rolls where it is put) and an AI car.
    ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}, {2, -1, 1.0f}}, true, false));
    CourseTrack* track = run.World().GetTrack();
    ASSERT_GE(track->GetPitCount(), 1);
    run.SetRaceStart(0);
    for (int t = 0; t < 1000; t += 20)
        run.Simulate(20);
    // It stands in its pit (pit 1) with little fuel and worn tyres, in the pit lane.
    Car* car = run.World().GetCar(0);
    ClientSimulator* simulator = car->GetSimulator();
    CarWear worn = simulator->GetWear();
    worn.fuel = 0.3f;
    for (int w = 0; w < 4; ++w)
        worn.stage[w] = 2;
    simulator->SetWear(worn);
    const Vector3 pit = track->GetPitPosition(1);
    PhysicsActor* actor = car->GetEntity()->GetActor();
    actor->SetPosition(pit);
    actor->SetLinearVelocity(Vector3{});
    actor->SetAngularVelocity(Vector3{});
    CarController* controller = run.World().GetController(0);
    controller->SetControlMode(kControlPitLane);
    run.Simulate(20);
    const RacerProgress* racer = run.Progress().Find(0);
    ASSERT_EQ(controller->GetControlMode(), kControlPitBox)
        << "stopped within 2 m of its pit; " << (racer->position - pit).Length() << " m, speed "
        << racer->velocity.Length();
    EXPECT_EQ(run.GetPit(0)->pitDuration, kPitBaseMs) << "intelligence 0";
    ASSERT_FALSE(run.GetPit(0)->pitMistake) << "this seed draws no slip";
    // Jacked up once 5 % of the planned 12 s have passed: lifted where it stands, wheels out of
    // the ground, and let down as it leaves.
    int boxMs = 0;
    int firstJackedMs = -1;
    Vector3 jackedAt;
    float aside = 0.0f, rise = 0.0f;
    while (controller->GetControlMode() == kControlPitBox && boxMs < 20000) {
        run.Simulate(20);
        boxMs += 20;
        if (simulator->IsHeldInPlace() && firstJackedMs < 0) {
            firstJackedMs = boxMs;
            jackedAt = car->GetEntity()->GetPosition();
        }
        if (firstJackedMs >= 0 && controller->GetControlMode() == kControlPitBox) {
            const Vector3 d = car->GetEntity()->GetPosition() - jackedAt;
            aside = std::max(aside, std::sqrt(d.x * d.x + d.y * d.y));
            rise = std::max(rise, d.z);
        }
    }
    EXPECT_NEAR(firstJackedMs, 600, 40) << "jacked once 5 % of the stop has passed";
    EXPECT_LT(aside, 0.01f) << "held where it stands";
    EXPECT_GT(rise, 0.02f) << "lifted on the jack";
    EXPECT_FALSE(simulator->IsHeldInPlace()) << "let down as it leaves";
    EXPECT_NE(controller->GetControlMode(), kControlPitBox);
    EXPECT_FLOAT_EQ(simulator->GetWear().fuel, 1.0f);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(simulator->GetWear().stage[w], 0) << w;
    // 0.7 fuel at 1/12000 a ms: serviced after 8400 ms, before the planned 12000.
    EXPECT_NEAR(boxMs, 8400, 100);
    EXPECT_EQ(run.GetPit(1)->pitEnd, 0) << "the other car never stopped";
}

// (Without the recorded reference line the AI drivers have no base line into the pit lane, so
// no AI car heads for its pit by itself yet.)


// The rules of each game mode on the player's car, as the race's assists set them every frame:
// a race keeps fuel and damage and wears the tyres by the driver's concentration; a time attack
// runs without handicap, wear, fuel or damage; a jump contest takes no damage.
TEST_F(RaceSimTest, EachGameModeSetsItsOwnFactorsOnThePlayersCar)
{
    struct Case {
        const char* mode;
        bool timeAttack;
        bool jump;
        float damage, fuel, tyreWear;
    };
    const Case cases[] = {
        {"race", false, false, 1.0f, 1.0f, 0.6f},
        {"time attack", true, false, 0.0f, 0.0f, 0.0f},
        {"jump contest", false, true, 0.0f, 1.0f, 0.6f},
    };
    for (const Case& c : cases) {
        RaceRun run;
        ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}, {1, -1, 1.0f}}, true, true,
                                   [&](RaceRunSetup& setup) {
                                       setup.timeAttack = c.timeAttack;
                                       setup.raceMode = !c.timeAttack && !c.jump;
                                       setup.jumpMode = c.jump;
                                       setup.jumpStartGate = 0;
                                       setup.jumpGate = 2;
                                       setup.driver.base[DriverAbilities::kConcentration] = 40;
                                   }))
            << c.mode;
        run.SetRaceStart(0);
        for (int t = 0; t < 2000; t += 20)
            run.Simulate(20);
        ASSERT_TRUE(run.HasStarted()) << c.mode;
        const ClientSimulator* simulator = run.World().GetCar(0)->GetSimulator();
        EXPECT_FLOAT_EQ(simulator->GetRaceRules().ruleDamageFactor, c.damage) << c.mode;
        EXPECT_FLOAT_EQ(simulator->GetRaceRules().ruleFuelFactor, c.fuel) << c.mode;
        if (!c.jump) {
            // The mood of the day shifts the concentration by the condition (0 here): 1 - 40 / 100.
            EXPECT_NEAR(simulator->GetRaceRules().ruleTireWearFactor, c.tyreWear, 1e-5f) << c.mode;
        }
        if (c.timeAttack) {
            EXPECT_EQ(simulator->GetExtraArea(), 0.0f) << c.mode;
        }
    }
}

// A finished car takes no more collision damage and its current drift is gone (drift scoring off),
// the others race on as they were; the player's finish hands the car to its autopilot.
TEST_F(RaceSimTest, AFinishedCarTakesNoDamageAndScoresNoDrift)
{
    RaceRun run;
    ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}, {1, -1, 1.0f}, {2, -1, 1.0f}}, true, false,
                               [](RaceRunSetup& setup) { setup.lapCount = 1; }));
    run.SetRaceStart(0);
    for (int t = 0; t < 1000; t += 20)
        run.Simulate(20);
    struct Case {
        int slot;
        bool finishes;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, false}};
    // A drift under way on every car (a car without a drift counter holds none).
    float held[3] = {};
    for (const Case& c : cases) {
        Car* car = run.World().GetCar(run.World().IndexOfSlot(c.slot));
        car->SetDriftValue1(120.0f);
        held[c.slot] = car->GetDriftPoints();
    }
    for (const Case& c : cases) {
        if (!c.finishes)
            continue;
        RacerProgress* racer = run.Progress().Find(c.slot);
        ASSERT_NE(racer, nullptr);
        racer->lap = 1;
        run.Progress().LapCompleted(c.slot, 1, 60000 + 1000 * c.slot);
    }
    for (const Case& c : cases) {
        Car* car = run.World().GetCar(run.World().IndexOfSlot(c.slot));
        EXPECT_EQ(run.Progress().Find(c.slot)->Finished(), c.finishes) << c.slot;
        EXPECT_FLOAT_EQ(car->GetSimulator()->GetRaceRules().ruleDamageFactor, c.finishes ? 0.0f : 1.0f) << c.slot;
        EXPECT_EQ(car->GetDriftPoints(), c.finishes ? 0.0f : held[c.slot]) << c.slot;
    }
}

// What the session's lap event does by game mode: a race counts the lap (the last one finishes
// the player); a time attack's laps never finish it, only run its time on, and a lap better than
// every one before is a new record on the records board under the player's name.
class LapResults : public RaceProgressEvents {
public:
    void OnTimeAttackResult(std::int32_t lapMs, bool newRecord) override { results.push_back({lapMs, newRecord}); }
    std::vector<std::pair<std::int32_t, bool>> results;
};

TEST_F(RaceSimTest, TheSessionsLapGoesToTheTimeAttackOrToTheRacesLapCount)
{
    struct Lap {
        std::int32_t ms;
        bool record;
    };
    const Lap laps[] = {{70000, true}, {72000, false}, {65000, true}, {65000, false}, {64999, true}};
    for (const bool timeAttack : {false, true}) {
        RaceRun run;
        LapResults events;
        ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}, {1, -1, 1.0f}}, true, true,
                                   [&](RaceRunSetup& setup) {
                                       setup.timeAttack = timeAttack;
                                       setup.raceMode = !timeAttack;
                                       setup.lapCount = 3;
                                       for (int i = 0; i < 5; ++i)
                                           setup.localUser.name[i] = u"Kaito"[i];
                                   }));
        run.SetEvents(&events);
        run.SetRaceStart(0);
        run.Simulate(20);
        RacerProgress* me = run.Progress().Find(0);
        ASSERT_NE(me, nullptr);
        me->lap = 1;
        std::int32_t total = 0;
        int lap = 1;
        LogCapture lapLog;
        // A race of three laps hears three; a time attack goes on.
        for (std::size_t i = 0; i < (timeAttack ? std::size(laps) : 3u); ++i) {
            run.OnLapUpdate(0, lap++, laps[i].ms);
            total += laps[i].ms;
        }
        // An ordinary lap is news, not an error.
        EXPECT_TRUE(lapLog.Errors().empty()) << lapLog.All();
        if (!timeAttack) {
            EXPECT_TRUE(me->Finished()) << "the third lap finished the race";
            EXPECT_EQ(me->finishTime, 70000 + 72000 + 65000);
            EXPECT_TRUE(events.results.empty());
            continue;
        }
        EXPECT_TRUE(lapLog.Has("OnTimeAttackLapUpdate(0, 70000)")) << lapLog.All();
        EXPECT_FALSE(me->Finished()) << "a time attack has no finish";
        EXPECT_EQ(me->lap, 1) << "nor a lap count";
        EXPECT_EQ(me->totalTime, total);
        EXPECT_EQ(me->lapStart, total);
        ASSERT_EQ(events.results.size(), std::size(laps));
        for (std::size_t i = 0; i < std::size(laps); ++i)
            EXPECT_EQ(events.results[i], (std::pair<std::int32_t, bool>{laps[i].ms, laps[i].record})) << i;
        EXPECT_EQ(run.GetRecordLap(), 64999);
        EXPECT_EQ(run.Attack().Board().GetMine(), 64999);
        EXPECT_EQ(run.Attack().Board().Place(0).name, u"Kaito");
        EXPECT_EQ(run.Attack().Board().Place(1).ms, 0) << "a name stands on the board once";
    }
}

// Before the countdown the course's records fill the board; the player's own best is the record
// to beat, and without one (offline) the stored best lap of the player's ghost is.
TEST_F(RaceSimTest, TheBestRecordsSetTheRecordToBeat)
{
    RaceRun run;
    LapResults events;
    ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}}, true, true, [](RaceRunSetup& setup) {
        setup.timeAttack = true;
        setup.raceMode = false;
    }));
    run.SetEvents(&events);
    run.FillBestRecords(66000, {{u"Mira", 61000}, {u"Jun", 0}, {u"Sol", 63000}});
    EXPECT_EQ(run.GetRecordLap(), 66000);
    EXPECT_EQ(run.Attack().Board().Place(0).name, u"Mira");
    EXPECT_EQ(run.Attack().Board().Place(1).name, u"Sol");
    EXPECT_EQ(run.Attack().Board().Place(2).ms, 0) << "a record without a time is not listed";
    run.SetRaceStart(0);
    run.Simulate(20);
    run.OnLapUpdate(0, 1, 67000);
    run.OnLapUpdate(0, 2, 62000);
    ASSERT_EQ(events.results.size(), 2u);
    EXPECT_FALSE(events.results[0].second) << "slower than the player's own best";
    EXPECT_TRUE(events.results[1].second);
    EXPECT_EQ(run.Attack().Board().Place(1).ms, 62000);
}

// The tyre wear and the frontal area of a frame are read from the driver's abilities before the
// frame's fatigue tires them: the first frame of the race wears by the rested concentration.
TEST_F(RaceSimTest, FatigueTiresTheDriverAfterTheFramesAssistsAreRead)
{
    RaceRun run;
    ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}, {1, -1, 1.0f}}, true, true,
                               [](RaceRunSetup& setup) {
                                   setup.driver.base[DriverAbilities::kStrength] = 1;
                                   setup.driver.base[DriverAbilities::kConcentration] = 50;
                                   setup.fatigueRate = 1;
                               }));
    run.SetRaceStart(0);
    run.Simulate(20);
    ASSERT_TRUE(run.HasStarted());
    const ClientSimulator* simulator = run.World().GetCar(0)->GetSimulator();
    const int rested = run.GetDriver().base[DriverAbilities::kConcentration];
    EXPECT_NEAR(simulator->GetRaceRules().ruleTireWearFactor, 1.0f - float(rested) / 100.0f, 1e-5f) << "read before the fatigue";
    const int tired = run.GetDriver().effective[DriverAbilities::kConcentration];
    EXPECT_LT(tired, rested) << "strength 1 tired to 0 or below drops the other abilities";
    run.Simulate(20);
    EXPECT_NEAR(simulator->GetRaceRules().ruleTireWearFactor, 1.0f - float(tired) / 100.0f, 1e-5f);
}

// A player who leaves the road and meets the barrier head-on pays for it in durability, the
// more the faster; nudging the barrier at walking pace is free. (The barrier of the straight
// at gate 3 lies some 20 m to the right of its centre line, the grass before it a metre below
// the road.) The car stands on the grass a few metres short of the barrier before each run at it,
// so what it meets is the barrier and not the ground it would still be falling to.
TEST_F(RaceSimTest, ACarDrivenIntoTheBarrierAtSpeedLosesDurability)
{
    RaceRun run;
    ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}}, true, false));
    run.SetRaceStart(0);
    for (int t = 0; t < 1000; t += 20)
        run.Simulate(20);
    Car* car = run.World().GetCar(0);
    ClientSimulator* simulator = car->GetSimulator();
    PhysicsActor* actor = car->GetEntity()->GetActor();
    const TrackpointSet& gates = run.World().GetTrack()->GetTrackpoints(false);
    ASSERT_GT(gates.GetCount(), 4);
    const Trackpoint* gate = gates.GetGate(3);
    const Vector3 right = Vector3::Cross(gate->direction, Vector3{0, 0, 1}).Normalized();
    const auto along = [&]() { return Vector3::Dot(car->GetEntity()->GetPosition() - gate->centre, right); };
    struct Case {
        float speed;  // m/s, straight at the barrier
        float atLeast;
        float atMost;
    };
    const Case cases[] = {{4.0f, 0.0f, 0.0f}, {10.0f, 1.0f, 4.0f}, {20.0f, 3.0f, 8.0f}};
    constexpr float kStandAt = 16.0f;   // m right of the centre line
    float previous = 0.0f;
    for (const Case& c : cases) {
        actor->SetPosition(gate->centre + right * kStandAt + Vector3{0, 0, 0.5f});
        actor->SetOrientation(Quaternion::FromTwoVectors(Vector3{0, 1, 0}, right));
        actor->SetLinearVelocity(Vector3{});
        actor->SetAngularVelocity(Vector3{});
        for (int t = 0; t < 2000; t += 20)
            run.Simulate(20);
        ASSERT_LT(actor->GetLinearVelocity().Length(), 0.2f) << c.speed << " m/s: it stands on the grass";
        const float start = along();
        ASSERT_LT(start, 17.0f) << c.speed << " m/s: short of the barrier";
        CarWear wear = simulator->GetWear();
        wear.durability = 100.0f;
        simulator->SetWear(wear);
        actor->SetLinearVelocity(right * c.speed);
        float stopped = 0.0f;
        for (int t = 0; t < 4000; t += 20) {
            run.Simulate(20);
            stopped = std::max(stopped, along());
        }
        ASSERT_GT(stopped, 18.8f) << c.speed << " m/s: it reached the barrier";
        const float lost = 100.0f - simulator->GetWear().durability;
        EXPECT_GE(lost, c.atLeast) << c.speed << " m/s";
        EXPECT_LE(lost, c.atMost) << c.speed << " m/s";
        EXPECT_GE(lost, previous) << c.speed << " m/s: a harder hit costs no less";
        previous = lost;
    }
}

TEST_F(RaceSimTest, TheBoosterLightsFlamesBehindTheCarAndABarrierHitThrowsSparks)
{
    const int rocketId = IdCatalog::IdOf("rocket", "sampleRocket");
    ASSERT_GT(rocketId, 0);
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    RaceSimSetup setup = Setup("");
    setup.pictures = true;
    setup.racers[0].parts[kPartRocket] = rocketId;
    // The tail pipes whose mouths the flames burn at.
    setup.racers[0].parts[kPartMuffler] = IdCatalog::IdOf("muffler", "sampleMuffler");
    ASSERT_GT(setup.racers[0].parts[kPartMuffler], 0);
    ASSERT_TRUE(race->Start(setup));
    EffectSystem* system = race->GetEffectSystem();
    ASSERT_NE(system, nullptr);
    // Every effect of the cars' list is in the data.
    EXPECT_EQ(system->GetEffectCount(), CarEffectSet::kEffectCount);
    Car* car = race->GetCar(0);
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->GetBoostSlotCount(), 2) << "the sample car's two exhausts";
    const EffectDef* flame = car->GetBoostEmitter(0, 0)->GetEffect();
    ASSERT_NE(flame, nullptr);
    ASSERT_NE(car->GetCollisionEmitter(), nullptr);
    const EffectDef* sparks = car->GetCollisionEmitter()->GetEffect();
    ASSERT_NE(sparks, nullptr);

    auto frames = [&](int ms) {
        for (int t = 0; t < ms; t += 20) {
            race->Simulate(20);
            race->UpdateCars(20);
        }
    };
    race->SetRaceStart(100);
    frames(1500);
    EXPECT_EQ(ParticlesOf(*system, flame), 0) << "no flame before the booster burns";

    race->SetTurbo(true);
    frames(300);
    ASSERT_GT(ParticlesOf(*system, flame), 20);
    Vector3 position, forward, velocity;
    ASSERT_TRUE(race->GetCarPose(0, position, forward, velocity));
    // The flames are born at the exhausts, behind the car's middle.
    for (int i = 0; i < system->GetParticleCount(); ++i) {
        const EffectParticle& p = system->GetParticle(i);
        if (IsParticleOf(p, flame)) {
            EXPECT_LT(Vector3::Dot(p.startPosition - position, forward), -1.0f);
        }
    }
    race->SetTurbo(false);
    frames(1000);
    EXPECT_EQ(ParticlesOf(*system, flame), 0) << "the flame goes out with the burn";

    // Straight into the harbour's barrier at 20 m/s.
    const TrackpointSet& gates = race->GetTrack()->GetTrackpoints(false);
    const Trackpoint* gate = gates.GetGate(3);
    ASSERT_NE(gate, nullptr);
    const Vector3 right = Vector3::Cross(gate->direction, Vector3{0, 0, 1}).Normalized();
    PhysicsActor* actor = car->GetEntity()->GetActor();
    actor->SetPosition(gate->centre + right * 10.0f + Vector3{0, 0, 0.5f});
    actor->SetOrientation(Quaternion::FromTwoVectors(Vector3{0, 1, 0}, right));
    actor->SetLinearVelocity(right * 20.0f);
    actor->SetAngularVelocity(Vector3{});
    int most = 0;
    for (int t = 0; t < 2000; t += 20) {
        race->Simulate(20);
        race->UpdateCars(20);
        most = std::max(most, ParticlesOf(*system, sparks));
    }
    EXPECT_GT(most, 5) << "the hit threw sparks";

    // A racer who leaves gives his emitters back.
    const int emitters = system->GetEmitterCount();
    race->RemoveRacer(3);
    EXPECT_LT(system->GetEmitterCount(), emitters);
}

namespace {

// The harbour's movable objects: five cones along the pit-lane entry, then seven on the run-off
// outside the first bend, then three tyre stacks at the pit-lane exit; the tests drive at the
// run-off row's middle cone.
constexpr std::size_t kHarbourObjects = 15;
constexpr std::size_t kRunOffCone = 8;

// Where the run-off cone rests, and outward across the row (a car running wide goes that way).
struct RunOffCone {
    Vector3 rest;
    Vector3 outward;
};

RunOffCone FindRunOffCone(const CourseTrack& track)
{
    const std::vector<DynamicObject>& cones = track.GetDynamicObjects();
    const Vector3 along = (cones[kRunOffCone + 1].restPosition - cones[kRunOffCone - 1].restPosition).Normalized();
    return {cones[kRunOffCone].restPosition, Vector3::Cross(along, Vector3{0, 0, 1}).Normalized()};
}

// The car back metres inside the cone, side metres along the row from it, running outward at speed.
void SendAtCone(Car& car, const RunOffCone& cone, float back, float side, float speed)
{
    PhysicsActor* actor = car.GetEntity()->GetActor();
    const Vector3 along = Vector3::Cross(Vector3{0, 0, 1}, cone.outward);
    actor->SetPosition(cone.rest - cone.outward * back + along * side + Vector3{0, 0, 0.5f});
    actor->SetOrientation(Quaternion::FromTwoVectors(Vector3{0, 1, 0}, cone.outward));
    actor->SetLinearVelocity(cone.outward * speed);
    actor->SetAngularVelocity(Vector3{});
}

// How far a cone stands from where it rests, and how upright it is (1 standing, 0 on its side).
float Moved(const DynamicObject& cone) { return (cone.entity->GetPosition() - cone.restPosition).Length(); }
float Upright(const DynamicObject& cone) { return cone.entity->GetOrientation().RotateVector(Vector3{0, 0, 1}).z; }

}  // namespace

// The course's cones stand on the grass where its data puts them; a car that runs wide into one
// sends it metres away at the car's speed, spinning, until it comes to rest on the grass; a car
// passing a few metres beside it leaves it standing.
TEST_F(RaceSimTest, ACarRunningWideKnocksAConeAwayAndOnePassingBesideLeavesItStanding)
{
    RaceRun run;
    ASSERT_TRUE(StartSkillRace(run, course.get(), animations, {{0, -1, 1.0f}}, true, false));
    run.SetRaceStart(0);
    const CourseTrack* track = run.World().GetTrack();
    ASSERT_EQ(track->GetDynamicObjects().size(), kHarbourObjects);
    for (const DynamicObject& object : track->GetDynamicObjects()) {
        EXPECT_NEAR(object.restPosition.z, -0.04f, 0.01f) << object.locator->name << ": on the grass";
        EXPECT_TRUE(object.entity->GetFlags() & kEntityEffectsGroup2);
        EXPECT_EQ(object.locator->name.rfind(&object - track->GetDynamicObjects().data() < 12 ? "cone" : "tyres", 0), 0u)
            << object.locator->name;
    }
    const DynamicObject& cone = track->GetDynamicObjects()[kRunOffCone];
    const RunOffCone target = FindRunOffCone(*track);
    Car* car = run.World().GetCar(0);
    ASSERT_NE(run.World().GetProxy(0), nullptr);
    EXPECT_EQ(run.World().GetProxy(0)->GetFlags(), std::uint32_t(kEntityDynamic | kEntityEffects));

    SendAtCone(*car, target, 9.0f, 3.0f, 15.0f);
    for (int t = 0; t < 2000; t += 20)
        run.Simulate(20);
    EXPECT_GT(Vector3::Dot(car->GetEntity()->GetPosition() - target.rest, target.outward), 3.0f) << "it went past";
    EXPECT_LT(Moved(cone), 0.01f) << "passed beside it";
    EXPECT_GT(Upright(cone), 0.99f);

    SendAtCone(*car, target, 9.0f, 0.0f, 15.0f);
    float farthest = 0.0f;
    float fastest = 0.0f;
    float fastestSpin = 0.0f;
    for (int t = 0; t < 4000; t += 20) {
        run.Simulate(20);
        farthest = std::max(farthest, Moved(cone));
        fastest = std::max(fastest, cone.entity->GetActor()->GetLinearVelocity().Length());
        fastestSpin = std::max(fastestSpin, cone.entity->GetActor()->GetAngularVelocity().Length());
    }
    EXPECT_GT(farthest, 5.0f) << "sent metres away";
    EXPECT_GT(fastest, 12.0f) << "at the car's speed, m/s";
    EXPECT_GT(fastestSpin, 1.5f) << "spinning, rad/s";
    EXPECT_GT(Vector3::Dot(cone.entity->GetPosition() - target.rest, target.outward), 2.0f) << "the way the car went";
    EXPECT_LT(cone.entity->GetActor()->GetLinearVelocity().Length(), 0.5f) << "at rest again";
    EXPECT_NEAR(cone.entity->GetPosition().z, 0.0f, 0.4f) << "lying on the grass, not through it";
    // Its neighbours in the row stand.
    EXPECT_LT(Moved(track->GetDynamicObjects()[kRunOffCone - 1]), 0.01f);
    EXPECT_LT(Moved(track->GetDynamicObjects()[kRunOffCone + 1]), 0.01f);
}

namespace {

// A race of three on the harbour in which, 4 s in, the car of slot 3 is sent wide into the
// run-off cone (its place given: the course may have no cones): when it came within 2 m of the
// cone and when the cone had moved half a metre (-1: never), by the race clock.
struct ConeRace {
    int nearMs = -1;
    int knockMs = -1;
};

}  // namespace

// The cones live beside the race, never in it: the same race run on the harbour with its cones and
// on the harbour without them, a car sent into a cone in both, records every car in the same
// place, turned the same and as fast to the bit. Its replay knocks the cone over when the race did
// (its car drawn into it by the recorded states), and a jump back in the replay stands it again.
TEST_F(RaceSimTest, TheConesNeverChangeTheRaceAndItsReplayKnocksThemOverAsTheRaceDid)
{
    DataNode* data = GetDataRoot()->Find("course.harbourLoop");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<DataNode> coneList(data->RemoveChildNamed("dynamicMesh"));
    ASSERT_NE(coneList, nullptr);
    std::unique_ptr<Course> bare(CreateCourse("course.harbourLoop"));
    data->AppendChild(coneList.release());
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(bare->GetDynamicMeshes().empty());

    RunOffCone target{};
    const auto runRace = [&](Course* raced, const std::string& replay, ConeRace& out) {
        GlobalRandom().Seed(161803);
        std::unique_ptr<RaceSim> race = RaceSim::Create();
        RaceSimSetup setup = Setup(replay);
        setup.course = raced;
        ASSERT_TRUE(race->Start(setup));
        race->SetRaceStart(1000);
        const std::vector<DynamicObject>& cones = race->GetTrack()->GetDynamicObjects();
        if (!cones.empty())
            target = FindRunOffCone(*race->GetTrack());
        for (int t = 0; t < 9000; t += 20) {
            if (t == 4000)
                SendAtCone(*race->GetCar(3), target, 9.0f, 0.0f, 15.0f);
            race->Simulate(20);
            race->UpdateCars(20);
            Vector3 position, forward, velocity;
            ASSERT_TRUE(race->GetCarPose(3, position, forward, velocity));
            if (t >= 4000 && out.nearMs < 0 && (position - target.rest).Length() < 2.0f)
                out.nearMs = t;
            if (!cones.empty() && out.knockMs < 0 && Moved(cones[kRunOffCone]) > 0.5f)
                out.knockMs = t;
        }
        ASSERT_TRUE(race->StopRecording());
    };
    ConeRace withCones;
    ConeRace without;
    runRace(course.get(), "race_cones.qvr", withCones);
    runRace(bare.get(), "race_no_cones.qvr", without);
    ASSERT_GE(withCones.knockMs, 4000) << "the cone was knocked over";
    EXPECT_EQ(withCones.nearMs, without.nearMs);
    EXPECT_EQ(without.knockMs, -1);

    ReplayData replays[2];
    ASSERT_TRUE(ReadReplay(replays[0], "race_cones.qvr"));
    ASSERT_TRUE(ReadReplay(replays[1], "race_no_cones.qvr"));
    ASSERT_EQ(replays[0].states.size(), replays[1].states.size());
    ASSERT_GT(replays[0].states.size(), 3u * 80u);
    for (std::size_t i = 0; i < replays[0].states.size(); ++i) {
        const CarStateRecord& a = replays[0].states[i];
        const CarStateRecord& b = replays[1].states[i];
        ASSERT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0) << "state " << i;
        ASSERT_EQ(std::memcmp(&a.orientation, &b.orientation, sizeof a.orientation), 0) << "state " << i;
        ASSERT_EQ(std::memcmp(&a.velocity, &b.velocity, sizeof a.velocity), 0) << "state " << i;
        ASSERT_EQ(a.gear, b.gear) << "state " << i;
    }

    // The replay, frame by frame as the replay scene plays it in its world.
    std::unique_ptr<SceneEnv, void (*)(SceneEnv*)> world(SceneEnv::Create(0.0f), &SceneEnv::Destroy);
    ASSERT_NE(world, nullptr);
    ReplayPlayer player;
    LogCapture log;
    ASSERT_TRUE(player.Load("race_cones.qvr", world.get())) << log.All();
    ASSERT_NE(player.GetTrack(), nullptr);
    const std::vector<DynamicObject>& cones = player.GetTrack()->GetDynamicObjects();
    ASSERT_EQ(cones.size(), kHarbourObjects);
    int user = -1;
    for (int u = 0; u < player.GetUserCount(); ++u)
        if (player.GetUserSlot(u) == 3)
            user = u;
    ASSERT_GE(user, 0);
    player.SetPaused(false);
    ConeRace replayed;
    float farthest = 0.0f;
    for (int frame = 0; frame < 1000 && !player.IsAtEnd(); ++frame) {
        player.Advance(20, false);
        Vector3 position, forward;
        const int now = int(player.GetTimeMs());
        if (player.GetUserPose(user, position, forward) && replayed.nearMs < 0 &&
            (position - cones[kRunOffCone].restPosition).Length() < 2.0f)
            replayed.nearMs = now;
        if (replayed.knockMs < 0 && Moved(cones[kRunOffCone]) > 0.5f)
            replayed.knockMs = now;
        farthest = std::max(farthest, Moved(cones[kRunOffCone]));
    }
    ASSERT_GE(replayed.nearMs, 0) << "the car came to the cone";
    ASSERT_GE(replayed.knockMs, 0) << "and knocked it over";
    EXPECT_NEAR(replayed.knockMs - replayed.nearMs, withCones.knockMs - withCones.nearMs, 150);
    EXPECT_GT(farthest, 2.0f) << "sent flying";
    for (std::size_t i = 0; i < cones.size(); ++i)
        if (i != kRunOffCone) {
            EXPECT_LT(Moved(cones[i]), 0.01f) << "cone " << i << ": nothing else was hit";
        }

    // Back to the start: every cone stands where it rests, still.
    ASSERT_TRUE(player.SetPlayPosition(0.0f));
    player.Advance(20, false);
    for (const DynamicObject& cone : cones) {
        EXPECT_LT(Moved(cone), 1e-3f);
        EXPECT_GT(Upright(cone), 0.999f);
        EXPECT_LT(cone.entity->GetActor()->GetLinearVelocity().Length(), 1e-3f);
    }
    player.Unload();
    RemoveFile("race_cones.qvr");
    RemoveFile("race_no_cones.qvr");
}
