// The offline quick race on the game's own data: it races the course the room's course button
// picked (the second circuit among them), a time attack too; a course the data does not know is
// refused with one line and the first course raced. (The AI opponents' seating, which needs the
// cars' figures from a render device, logs its own lines here; only the quick race's count.)

#include "game/QuickRace.h"
#include "RulesTestSupport.h"
#include "core/ConfigValue.h"
#include "core/IdCatalog.h"
#include "core/Random.h"
#include "game/AiOpponents.h"
#include "game/CarStats.h"
#include "game/OfflineSession.h"
#include "game/ProfileTables.h"
#include "game/RaceRewards.h"
#include "game/SessionGarageRules.h"
#include "game/session/GameSession.h"
#include "game/session/OfflineRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class QuickRaceTest : public RulesDataTest {
protected:
    QuickRaceTest() : RulesDataTest(GAME_SOURCE_DIR "/Asset")
    {
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        GetProfileTables().Clear();
        CreateGameSession(nullptr, 0);
        SetGarageRules(GetGameGarageRules());
        SetOfflineRules(GetGameOfflineRules());
        GlobalRandom().Seed(11);
    }
    ~QuickRaceTest() override
    {
        SetOfflineRules(nullptr);
        SetGarageRules(nullptr);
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
        {false, pine, pine, kQuickRaceMode},
        {false, harbour, harbour, kQuickRaceMode},
        {true, pine, pine, kTimeAttackMode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.course);
        ASSERT_TRUE(c.attack ? SetupTimeAttack(c.course) : SetupQuickRace(c.course));
        EXPECT_EQ(int(session.GetCourseId()), c.raced);
        EXPECT_EQ(int(session.GetGameMode()), c.mode);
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

}  // namespace
