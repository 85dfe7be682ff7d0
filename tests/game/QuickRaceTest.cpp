// The offline quick race on the game's own data: it races the course the room's course button
// picked (the second circuit among them), a time attack too; a course the data does not know is
// refused with one line and the first course raced. (The AI opponents' seating, which needs the
// cars' figures from a render device, logs its own lines here; only the quick race's count.)

#include "game/QuickRace.h"
#include "RulesTestSupport.h"
#include "car/PartTypes.h"
#include "core/ConfigValue.h"
#include "core/IdCatalog.h"
#include "core/Random.h"
#include "game/AiOpponents.h"
#include "game/CarStats.h"
#include "game/OfflineSession.h"
#include "game/ProfileTables.h"
#include "game/RaceRewards.h"
#include "game/RaceSetup.h"
#include "game/TimeAttack.h"
#include "game/session/GameSession.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class QuickRaceTest : public RulesDataTest {
protected:
    QuickRaceTest() : RulesDataTest(GameSourcePath("/Asset"))
    {
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        GetProfileTables().Clear();
        CreateGameSession(nullptr, 0);
        GlobalRandom().Seed(11);
    }
    ~QuickRaceTest() override
    {
        DestroyGameSession();
        GetProfileTables().Clear();
        ClearAiPlayers();
        ClearCarStats();
        ClearConfigValues();
    }
};

TEST_F(QuickRaceTest, TheRaceRunsOnTheCourseTheRoomPicked)
{
    const int harbour = IdCatalog::IdOf("course", "course.harbourLoop");
    const int pine = IdCatalog::IdOf("course", "course.pineValley");
    ASSERT_EQ(harbour, kQuickRaceCourse);
    ASSERT_GT(pine, 0);
    GameSession& session = *GetGameSession();
    const struct {
        bool attack;
        int course;      // asked for
        int raced;       // the session's course after it
        int mode;
    } cases[] = {
        {false, pine, pine, kGameModeQuickRace},
        {false, harbour, harbour, kGameModeQuickRace},
        {true, pine, pine, kGameModeTimeAttack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.course);
        ASSERT_TRUE(c.attack ? SetupTimeAttack(c.course) : SetupQuickRace(c.course));
        EXPECT_EQ(int(session.GetCourseId()), c.raced);
        EXPECT_EQ(int(session.Room().GetGameMode()), c.mode);
        EXPECT_GE(session.GetLapCount(), 1u);
        EXPECT_TRUE(log.Contains("course=" + std::to_string(c.raced) + " laps=")) << log.All();
    }
    for (const std::string& error : log.Errors())
        EXPECT_EQ(error.rfind("QuickRace", 0), std::string::npos) << error;
}

TEST_F(QuickRaceTest, ACourseTheDataDoesNotKnowIsRefusedAndTheFirstCourseRaced)
{
    for (int unknown : {99, -3}) {
        SCOPED_TRACE(unknown);
        LogCapture caseLog;
        ASSERT_TRUE(SetupQuickRace(unknown));
        EXPECT_EQ(int(GetGameSession()->GetCourseId()), kQuickRaceCourse);
        std::vector<std::string> refusals;
        for (const std::string& error : caseLog.Errors())
            if (error.rfind("QuickRace", 0) == 0)
                refusals.push_back(error);
        ASSERT_EQ(refusals.size(), 1u) << caseLog.All();
        EXPECT_EQ(refusals.front(), "QuickRace: no such course, the first one is raced; course=" + std::to_string(unknown));
    }
}

// The player's seat carries the player's name; without a profile (a developer's start) the
// data's stand-in, so the rank rows and name tags never show an empty row for the player.
TEST_F(QuickRaceTest, ThePlayersSeatIsNamedEvenWithoutAProfile)
{
    GameSession& session = *GetGameSession();
    const struct {
        const char16_t* profileName;
        std::u16string seatName;
    } cases[] = {
        {u"", u"Player"},
        {u"Mina", u"Mina"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.seatName.begin(), c.seatName.end()));
        session.Garage().SetPlayerName(c.profileName);
        ASSERT_TRUE(SetupQuickRace());
        EXPECT_EQ(std::u16string(session.GetRoomSlots()[0].name), c.seatName);
    }
}

// The race is set up from the room and the garage: every taken driver seat races with its car,
// parts, decals and name; the game mode decides whether the cars race each other or the player
// laps against a ghost; online every other seat is driven from its player's states.
TEST_F(QuickRaceTest, TheRaceIsSetUpFromTheRoomAndTheGarage)
{
    GameSession& session = *GetGameSession();
    const int pine = IdCatalog::IdOf("course", "course.pineValley");
    ASSERT_TRUE(SetupQuickRace(pine));
    // A second seat, as an online room would hold it.
    RoomSlot* other = session.Room().GetSeatForChange(3);
    ASSERT_NE(other, nullptr);
    *other = session.GetRoomSlots()[0];
    other->state = kSlotTaken;
    other->parts[kPartPaint] = 7;
    other->decals[5].decalId = 11;
    other->decals[5].location = 5;
    session.Room().SetRoomFlagA(0);
    session.Room().SetRoomFlagC(1);

    struct Case {
        std::uint32_t mode;
        bool online;
        bool raceMode;
        bool timeAttack;
    } const cases[] = {
        {kGameModeQuickRace, false, true, false},
        {kGameModeRace, true, true, false},
        {kGameModeTimeAttack, false, false, true},
        {kGameModeNone, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        session.Room().SetGameMode(c.mode);
        RaceSimSetup setup;
        MakeRaceSetup(session, nullptr, c.online, setup);
        EXPECT_EQ(setup.courseId, pine);
        EXPECT_EQ(setup.lapCount, std::max(1, int(session.GetLapCount())));
        EXPECT_EQ(setup.localSlot, 0);
        EXPECT_EQ(setup.viewSlot, 0);
        EXPECT_EQ(setup.raceMode, c.raceMode);
        EXPECT_EQ(setup.timeAttack, c.timeAttack);
        EXPECT_FALSE(setup.carsCollide);
        EXPECT_TRUE(setup.teamMatesCollide);
        EXPECT_FALSE(setup.jumpMode);
        EXPECT_EQ(setup.myBestPath.empty(), !c.timeAttack);
        EXPECT_EQ(setup.carBestPath.empty(), !c.timeAttack);
        EXPECT_EQ(setup.ghostMode, kGhostModeMine);

        std::vector<int> seats;
        for (int s = 0; s < kDriverSlotCount; ++s)
            if (session.GetRoomSlots()[s].state == kSlotTaken)
                seats.push_back(s);
        ASSERT_EQ(setup.racers.size(), seats.size());
        ASSERT_GE(seats.size(), 2u);
        for (std::size_t i = 0; i < seats.size(); ++i) {
            const RaceSimRacer& racer = setup.racers[i];
            const RoomSlot& seat = session.GetRoomSlots()[seats[i]];
            EXPECT_EQ(racer.slot, seats[i]);
            EXPECT_EQ(racer.carId, int(seat.carId));
            EXPECT_EQ(racer.local, seats[i] == 0);
            EXPECT_EQ(racer.remote, c.online && seats[i] != 0);
            EXPECT_EQ(racer.team, -1);
            for (int k = 0; k < kPartTypeCount; ++k)
                EXPECT_EQ(racer.parts[k], std::int32_t(seat.parts[k])) << k;
            EXPECT_EQ(std::u16string(racer.name), std::u16string(seat.name));
        }
        const RaceSimRacer& second = setup.racers.back();
        EXPECT_EQ(second.slot, 3);
        EXPECT_EQ(second.parts[kPartPaint], 7);
        EXPECT_EQ(second.decals[5][0], 11u);
        EXPECT_EQ(second.decals[5][1], 5u);
    }
}

// A room that gives nothing to race is refused where the race is set up, with one line and no
// racer built: no course the data knows (a room made before any course was chosen holds 0), or
// no car in the player's own seat (a newcomer's room before the car change). A watcher needs no
// car of his own.
TEST_F(QuickRaceTest, AHollowRaceIsRefusedWhereItIsSetUp)
{
    GameSession& session = *GetGameSession();
    const struct Case {
        const char* name;
        std::function<void(GameSession&)> change;
        const char* refusal;   // the one error line; null: accepted
    } cases[] = {
        {"no course chosen", [](GameSession& s) { s.Room().SetCourse(0, 0, 1); }, "failed to find course data; courseId=0"},
        {"a course the data does not know", [](GameSession& s) { s.Room().SetCourse(33, 0, 1); },
         "failed to find course data; courseId=33"},
        {"the player's seat is empty",
         [](GameSession& s) { *s.Room().GetSeatForChange(s.GetMySlot()) = RoomSlot(); },
         "RaceSetup: no car in the player's seat; the race is refused; slot=0 courseId=1"},
        {"the player's seat holds no car",
         [](GameSession& s) { s.Room().GetSeatForChange(s.GetMySlot())->carId = 0; },
         "RaceSetup: no car in the player's seat; the race is refused; slot=0 courseId=1"},
        {"a watcher without a car",
         [](GameSession& s) {
             const RoomSlot own = s.GetRoomSlots()[s.GetMySlot()];
             ChannelInfo info;
             info.courseId = kQuickRaceCourse;
             info.teamCount = 1;
             s.Room().Join(info, 1, RoomModel::kObserverSlot);
             RoomSlot racer = own;
             s.Room().SeatPlayer(3, 1, racer);
             RoomSlot watcher = own;
             watcher.state = kSlotTakenQuiet;
             watcher.carId = 0;
             s.Room().SeatPlayer(3, RoomModel::kObserverSlot, watcher);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetupQuickRace(kQuickRaceCourse));
        c.change(session);
        LogCapture caseLog;
        RaceSimSetup setup;
        const bool made = MakeRaceSetup(session, nullptr, false, setup);
        EXPECT_EQ(made, c.refusal == nullptr);
        const std::vector<std::string> errors = caseLog.Errors();
        if (c.refusal) {
            EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
            EXPECT_TRUE(setup.racers.empty());
        } else {
            EXPECT_TRUE(errors.empty()) << caseLog.All();
            EXPECT_FALSE(setup.racers.empty());
        }
    }
}

}  // namespace
