// The game session model: creation from the data, accessors and their range checks, lap counts,
// grade ranges, dual-course teams, the listener and the events passed through to it, timers.

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "course/Course.h"
#include "game/CarStats.h"
#include "game/ProfileTables.h"
#include "game/session/GameSession.h"
#include "core/StringTable.h"
#include "net/RecordKinds.h"
#include "game/session/SessionTimers.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Timers as the main window keeps them: armed periods by id.
class FakeTimers : public SessionTimers {
public:
    // Arming an id again replaces its period, and killing an id that is not armed does nothing.
    void SetTimer(int id, std::uint32_t periodMs) override { armed[id] = periodMs; }
    void KillTimer(int id) override { armed.erase(id); }
    std::uint32_t MsUntilMidnight() override { return untilMidnight; }

    // Tests compare the whole map, so a timer armed by mistake shows as readily as a missing one.
    std::map<int, std::uint32_t> armed;
    std::uint32_t untilMidnight = 3600000;   // 23:00:00
};

// Keeps the low byte of each unit, which is enough for the ASCII names used here. A null pointer
// gives an empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Records every event it hears as one line of text.
class RecordingScene : public SessionListener,
                       public ConnectionListener,
                       public GarageListener,
                       public RoomListener,
                       public RaceListener,
                       public CommunityListener,
                       public ProgressListener {
public:
    void OnConnected() override { Add("OnConnected"); }
    void OnConnectFailed() override { Add("OnConnectFailed"); }
    // Reads the room id from the session at the moment of the event. room=0 in the text therefore
    // shows that the session had already left its room when the scene heard of it; Quit does the
    // same.
    void OnServerLost() override { Add("OnServerLost room=" + std::to_string(GetGameSession()->Room().GetRoomId())); }
    void Quit() override { Add("Quit room=" + std::to_string(GetGameSession()->Room().GetRoomId())); }
    void OnLoginChallengeResult(std::uint8_t status) override { Add("OnLoginChallengeResult " + std::to_string(status)); }
    void OnPasswordResult(std::uint8_t result) override { Add("OnPasswordResult " + std::to_string(result)); }
    void OnChannelLoginResult(std::uint8_t result) override { Add("OnChannelLoginResult " + std::to_string(result)); }
    void OnLoginComplete() override { Add("OnLoginComplete"); }
    void OnNewPlayer() override { Add("OnNewPlayer"); }
    void OnCreatePlayerResult(const char16_t* name, bool accepted) override
    {
        // The name asked for and the session's own name are both written down, so the line tells
        // whether an accepted name was stored before the event and a refused one was not.
        Add("OnCreatePlayerResult " + Narrow(name) + " " + std::to_string(accepted) + " player=" +
            Narrow(GetGameSession()->GetPlayerName()));
    }
    void OnSetChatMacrosFailed(std::uint8_t code) override { Add("OnSetChatMacrosFailed " + std::to_string(code)); }
    void OnSetChatMacrosOk() override { Add("OnSetChatMacrosOk"); }
    void OnRecv1143(const PlayerProfile& profile) override { Add("OnRecv1143 " + Narrow(profile.name)); }
    // Prints the first record's name whatever the count is, so the caller has to pass at least one
    // record.
    void OnRecv1169(std::uint32_t value, int count, const RaceRecord* records) override
    {
        Add("OnRecv1169 " + std::to_string(value) + " " + std::to_string(count) + " " + Narrow(records[0].name));
    }
    void OnInvited(const char16_t* player, const ChannelRef& room) override
    {
        Add("OnInvited " + Narrow(player) + " " + std::to_string(room.channel.roomId));
    }
    void OnFollowPlayerInfo(std::uint8_t result, const char16_t* player, const ChannelRef& room) override
    {
        Add("OnFollowPlayerInfo " + std::to_string(result) + " " + Narrow(player) + " " +
            std::to_string(room.channel.roomId));
    }
    void OnRecv1046(int status) override { Add("OnRecv1046 " + std::to_string(status)); }
    // Reads the second record regardless of count, so two records must be readable even when count
    // is 0, as in the offline start that expects "OnBeginRace 0 0 0 0".
    void OnBeginRace(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records) override
    {
        Add("OnBeginRace " + std::to_string(start) + " " + std::to_string(time) + " " + std::to_string(count) + " " +
            std::to_string(records[1].first));
    }
    void OnBeginRaceWithRecords(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records) override
    {
        Add("OnBeginRaceWithRecords " + std::to_string(start) + " " + std::to_string(time) + " " +
            std::to_string(count) + " " + std::to_string(records[0].second));
    }
    void OnBeginRaceShort(std::uint32_t start) override { Add("OnBeginRaceShort " + std::to_string(start)); }
    void OnLapUpdate(int seat, int lap, std::uint32_t time) override
    {
        Add("OnLapUpdate " + std::to_string(seat) + " " + std::to_string(lap) + " " + std::to_string(time));
    }
    // std::to_string writes a float with six decimals, hence "87.500000" in the expected line.
    void OnJumpResult(const JumpResult& jump) override
    {
        Add("OnJumpResult " + std::to_string(jump.seat) + " " + std::to_string(jump.distance));
    }
    void OnTimeSyncReply(std::uint32_t clientClock, std::uint32_t serverClock) override
    {
        Add("OnTimeSyncReply " + std::to_string(clientClock) + " " + std::to_string(serverClock));
    }
    void OnSlotRaceValue(int seat, int value) override
    {
        Add("OnSlotRaceValue " + std::to_string(seat) + " " + std::to_string(value));
    }
    void OnRecv1158(std::uint32_t time) override { Add("OnRecv1158 " + std::to_string(time)); }
    void OnPurchaseResult(std::uint8_t result, const MailItem& gift, int value) override
    {
        Add("OnPurchaseResult " + std::to_string(result) + " " + std::to_string(gift.mailId) + " " + std::to_string(value));
    }
    void OnRecv1138(std::uint32_t value, std::uint32_t smallValue) override
    {
        Add("OnRecv1138 " + std::to_string(value) + " " + std::to_string(smallValue));
    }
    void OnRecv1164() override { Add("OnRecv1164"); }
    void OnClubList(int pageSize, int page, int count, const ClubEntry* clubs) override
    {
        Add("OnClubList " + std::to_string(pageSize) + " " + std::to_string(page) + " " + std::to_string(count) + " " +
            Narrow(clubs[0].clubName));
    }
    void OnPlayerInfo(const PlayerInfo& info) override { Add("OnPlayerInfo " + Narrow(info.name)); }
    void OnJoinChannelResult(std::uint8_t result, const ChannelInfo& room, int owner, int own, int value) override
    {
        Add("OnJoinChannelResult " + std::to_string(result) + " " + std::to_string(room.roomId) + " " +
            std::to_string(owner) + " " + std::to_string(own) + " " + std::to_string(value));
    }
    void OnUserJoinedChannel(int mode, int seat, const RoomSlot& slot) override
    {
        Add("OnUserJoinedChannel " + std::to_string(mode) + " " + std::to_string(seat) + " " + Narrow(slot.name));
    }
    void OnDayPassed() override { Add("OnDayPassed"); }
    void OnTimer4() override { Add("OnTimer4"); }

    void Add(const std::string& line) { events.push_back(line); }
    // The events heard since the last call.
    std::vector<std::string> Take()
    {
        // The swap leaves the member list empty, so each check sees just the events since the
        // previous one and calls must be taken in order.
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }

    std::vector<std::string> events;
};

// Builds the whole environment of a session for each test: the test data, the globals that serve
// it and the session itself. Derived fixtures choose another data root through the constructor's
// argument.
class GameSessionTest : public ::testing::Test {
protected:
    explicit GameSessionTest(const char* dataRoot = TestSourcePath("/data/session/Data"))
    {
        // Creation goes from the bottom up: resources, then the id catalog, then the data, then
        // the session that reads them. The destructor undoes the same chain in reverse.
        CreateResourceManager(TestSourcePath("/data/session"));
        IdCatalog::Load("Data/id.g");
        CreateDataRoot(dataRoot);
        // The timers are a member and so exist before this body runs. 5000 is the starting time,
        // which comes back as the time of the last chat.
        CreateGameSession(&timers, 5000);
        session = GetGameSession();
    }
    ~GameSessionTest() override
    {
        // Runs a second time after tests that destroyed the session or the data root themselves,
        // so these calls have to accept that nothing is left. The session goes before the timers,
        // which are destroyed after this body.
        DestroyGameSession();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        // Config values live outside the session; clearing them keeps one test's options from
        // reaching the next.
        ClearConfigValues();
    }

    // Joins room 5 on course courseId with teamCount teams, owning seat 0.
    void JoinRoom(std::uint32_t courseId, std::uint32_t teamCount, std::uint32_t stage = 1)
    {
        ChannelInfo room;
        room.roomId = 5;
        room.courseId = courseId;
        room.teamCount = teamCount;
        room.stage = stage;
        // Two laps, unlike the fresh session's 1, so a test can tell that the count came from the
        // room.
        room.laps = 2;
        room.roomFlagD = 1;
        room.roomFlagC = 1;
        // Result 1 is the successful join. The three numbers after the room are the owner's seat,
        // the own seat and a further value that is passed on to the listener.
        Wire().JoinResult(1, room, 0, 0, 0);
    }

    // A player in state 2 joining seat in mode 0 (the front of the grid).
    void Seat(int seat, const char16_t* name)
    {
        RoomSlot slot;
        slot.state = kSlotTaken;
        // One unit more than the length is copied, so the terminator goes along. The name must fit
        // into slot.name, as nothing here checks it.
        std::memcpy(slot.name, name, (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t));
        Wire().UserJoined(0, seat, slot);
    }

    // Members are set up before the constructor's body, so the capture already holds what was
    // logged while the data was loaded and the session created. Several tests look for those
    // lines.
    LogCapture log;
    FakeTimers timers;
    // Points to the session that CreateGameSession set up. It is not owned here, and a test that
    // destroys the session should clear it.
    GameSession* session = nullptr;
    // What the channel server tells the session.
    ChannelFeed Wire() const { return ChannelFeed(*session); }
};

class GameSessionWithoutTablesTest : public GameSessionTest {
protected:
    // Changes just the data root. The resource manager and the id catalog come from the same place
    // as in the base fixture.
    GameSessionWithoutTablesTest() : GameSessionTest(TestSourcePath("/data/bare")) {}
};

TEST_F(GameSessionTest, AFreshSession)
{
    EXPECT_FALSE(session->IsOffline());
    EXPECT_FALSE(session->Room().IsInRoom());
    EXPECT_EQ(session->GetTeamCount(), 0);
    // Without a room the session still has a course, number 1, so GetCourse can be used from the
    // start.
    EXPECT_EQ(session->GetCourseId(), 1u);
    ASSERT_NE(session->GetCourse(), nullptr);
    EXPECT_STREQ(session->GetCourse()->GetName(), "course.circuit");
    EXPECT_EQ(session->GetLapCount(), 1u);
    EXPECT_EQ(session->Room().GetStage(), 0);
    EXPECT_EQ(session->GetRoomFlagA(), 0);
    EXPECT_EQ(session->Room().GetRoomFlagB(), 0);
    EXPECT_EQ(session->GetRoomFlagC(), 1);
    EXPECT_EQ(session->GetRoomFlagD(), 1);
    EXPECT_EQ(session->Offline().GetAiCount(), 1u);
    EXPECT_EQ(session->Offline().GetAiDifficulty(), 2u);
    EXPECT_EQ(session->Offline().GetAiCarLimit(), 2u);
    // No owner is -1, while the own seat is already 0. Comparing the two is what makes IsRoomOwner
    // false here.
    EXPECT_EQ(session->GetOwnerSlot(), -1);
    EXPECT_EQ(session->GetMySlot(), 0);
    EXPECT_FALSE(session->IsRoomOwner());
    EXPECT_EQ(session->Garage().GetSelectedCarClass(), 6u);
    // No scene has been set, so the listener is whatever the null scene is.
    EXPECT_EQ(session->GetListener(), session->GetNullScene());
    EXPECT_EQ(session->GetReplayToPlay(), nullptr);
    EXPECT_EQ(session->Progress().GetStateGroupCount(), 2);
    EXPECT_EQ(session->GetFirstCycleCourse(), -1);
    EXPECT_EQ(session->Community().GetLastChatTime(), 5000u);
    EXPECT_TRUE(GetConfigValue("forbiddenWord")->GetBool());
    // Course 3 is in the catalog without data.
    EXPECT_TRUE(log.Has("failed to find course data; courseId=3")) << log.All();
    EXPECT_EQ(session->Room().GetCourseOfId(3), nullptr);
    ASSERT_NE(session->Room().GetCourseOfId(34), nullptr);
    EXPECT_STREQ(session->Room().GetCourseOfId(34)->GetName(), "course.last");
}

TEST_F(GameSessionTest, OfflineSettingsAreClampedAndTheLicenceStopsAtFive)
{
    // The AI count is held to 0..11. The negative input matters because the stored value is
    // unsigned: -3 must become 0 and not a huge number.
    const int counts[][2] = {{12, 11}, {11, 11}, {0, 0}, {-3, 0}, {4, 4}};
    for (const auto& [in, out] : counts) {
        session->SetAiCount(in);
        EXPECT_EQ(session->Offline().GetAiCount(), static_cast<std::uint32_t>(out)) << in;
    }
    // Difficulty has a lower bound of 1, so 0 is raised, and 9 comes down to 3.
    const int difficulties[][2] = {{0, 1}, {2, 2}, {9, 3}};
    for (const auto& [in, out] : difficulties) {
        session->SetAiDifficulty(in);
        EXPECT_EQ(session->Offline().GetAiDifficulty(), static_cast<std::uint32_t>(out)) << in;
    }
    // The car limit is held to 1..4 in the same way.
    const int limits[][2] = {{0, 1}, {3, 3}, {5, 4}};
    for (const auto& [in, out] : limits) {
        session->SetAiCarLimit(in);
        EXPECT_EQ(session->Offline().GetAiCarLimit(), static_cast<std::uint32_t>(out)) << in;
    }
    PlayerInfo info;
    // The next licence is the level plus one, stopping at 5: 0 gives 1, 4 gives 5, and 5 stays 5.
    for (const auto& [level, next] : {std::pair{0u, 1u}, {4u, 5u}, {5u, 5u}}) {
        info.licenseLevel = level;
        Wire().PlayerInfo(info);
        EXPECT_EQ(session->GetNextLicenseLevel(), next) << level;
    }
}

TEST_F(GameSessionTest, TheListenerFallsBackToTheNullSceneOnlyWhenItLeaves)
{
    RecordingScene nullScene;
    RecordingScene garage;
    RecordingScene other;
    // Nobody was listening, so the null scene becomes the listener at once and not just the
    // fallback.
    session->SetNullScene(&nullScene);
    EXPECT_EQ(session->GetListener(), &nullScene);
    session->SetListener(&garage);
    session->OnConnected();
    EXPECT_EQ(garage.Take(), std::vector<std::string>{"OnConnected"});
    // Another scene going away changes nothing.
    session->RemoveListener(&other);
    EXPECT_EQ(session->GetListener(), &garage);
    // The scene that leaves is the current listener, so this removal does take effect and the null
    // scene steps in.
    session->RemoveListener(&garage);
    EXPECT_EQ(session->GetListener(), &nullScene);
    session->OnConnectFailed();
    EXPECT_EQ(nullScene.Take(), std::vector<std::string>{"OnConnectFailed"});
    // Without the null scene nobody listens and the events go nowhere.
    session->RemoveListener(&nullScene);
    EXPECT_EQ(session->GetListener(), nullptr);
    session->OnConnected();
    EXPECT_TRUE(nullScene.Take().empty());
}

TEST_F(GameSessionTest, PassThroughOperationsReachTheirEventsUnchanged)
{
    RecordingScene scene;
    session->SetListener(&scene);
    // The values differ from one another, and BeginRace prints the second record where the others
    // print the first, so a swapped argument or a wrong record would change the expected text.
    RaceRecord records[2];
    records[0].first = 61000;
    records[0].second = 7;
    std::memcpy(records[0].name, u"Ace", sizeof u"Ace");
    records[1].first = 62000;
    ChannelRef room;
    room.present = 1;
    room.channel.roomId = 44;
    PlayerProfile profile;
    std::memcpy(profile.name, u"Lee", sizeof u"Lee");
    MailItem gift;
    gift.mailId = 31;
    ClubEntry club;
    std::memcpy(club.clubName, u"Speed", sizeof u"Speed");
    JumpResult jump;
    jump.seat = 3;
    jump.distance = 87.5f;

    struct Case {
        std::function<void()> call;
        std::vector<std::string> events;
    };
    // The order of the cases counts. The refused name comes before the accepted one, which is why
    // its line ends in an empty player name; after "Kim" is accepted the session keeps that name.
    const std::vector<Case> cases = {
        {[&] { session->OnConnected(); }, {"OnConnected"}},
        {[&] { session->OnConnectFailed(); }, {"OnConnectFailed"}},
        {[&] { session->OnLoginServerClosed(false); }, {"OnServerLost room=0"}},
        {[&] { session->OnLoginServerClosed(true); }, {}},
        {[&] { session->OnLoginChallenge(7); }, {"OnLoginChallengeResult 7"}},
        {[&] { session->OnPasswordResult(2); }, {"OnPasswordResult 2"}},
        {[&] { Wire().ChannelLoginResult(1); }, {"OnChannelLoginResult 1"}},
        {[&] { session->OnNetworkReady(); }, {"OnLoginComplete"}},
        {[&] { Wire().NewPlayer(); }, {"OnNewPlayer"}},
        {[&] { Wire().CreatePlayerResult(u"Refused", false); }, {"OnCreatePlayerResult Refused 0 player="}},
        {[&] { Wire().CreatePlayerResult(u"Kim", true); }, {"OnCreatePlayerResult Kim 1 player=Kim"}},
        {[&] { Wire().SetChatMacrosFailed(3); }, {"OnSetChatMacrosFailed 3"}},
        {[&] { Wire().SetChatMacrosOk(); }, {"OnSetChatMacrosOk"}},
        {[&] { Wire().Profile(profile); }, {"OnRecv1143 Lee"}},
        {[&] { Wire().BestRecords(9, 2, records); }, {"OnRecv1169 9 2 Ace"}},
        {[&] { Wire().Invited(u"Park", room); }, {"OnInvited Park 44"}},
        {[&] { Wire().FollowInfo(2, u"Choi", room); }, {"OnFollowPlayerInfo 2 Choi 44"}},
        {[&] { Wire().MatchStatus(4); }, {"OnRecv1046 4"}},
        {[&] { Wire().BeginRace(100, 200, 2, records); }, {"OnBeginRace 100 200 2 62000"}},
        {[&] { Wire().BeginRaceWithRecords(101, 201, 1, records); }, {"OnBeginRaceWithRecords 101 201 1 7"}},
        {[&] { Wire().BeginRaceShort(102); }, {"OnBeginRaceShort 102"}},
        {[&] { Wire().LapUpdate(5, 2, 61234); }, {"OnLapUpdate 5 2 61234"}},
        {[&] { Wire().Jump(jump); }, {"OnJumpResult 3 87.500000"}},
        {[&] { Wire().TimeSyncReply(1000, 2000); }, {"OnTimeSyncReply 1000 2000"}},
        {[&] { Wire().SeatRaceValue(4, 9); }, {"OnSlotRaceValue 4 9"}},
        {[&] { Wire().Value1158(59999); }, {"OnRecv1158 59999"}},
        {[&] { Wire().PresentResult(1, gift, 6); }, {"OnPurchaseResult 1 31 6"}},
        {[&] { Wire().Value1138(8, 2); }, {"OnRecv1138 8 2"}},
        {[&] { Wire().Signal1164(); }, {"OnRecv1164"}},
        {[&] { Wire().ClubList(10, 2, 1, &club); }, {"OnClubList 10 2 1 Speed"}},
    };
    // Taking the events after each call ties them to their case: an event too many fails there and
    // cannot hide in a later case. The index is the distance from the start of the vector.
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(scene.Take(), c.events) << "case " << (&c - cases.data());
    }
}

TEST_F(GameSessionTest, ALostChannelServerLeavesTheRoomBeforeTheSceneHears)
{
    RecordingScene scene;
    session->SetListener(&scene);
    JoinRoom(1, 1);
    // Discards the event of the join itself, so the comparison below sees just what the closed
    // server causes.
    scene.Take();
    ASSERT_TRUE(session->Room().IsInRoom());
    session->OnChannelServerClosed(false);
    // The room was 5 a moment ago. room=0 in the event shows that the session left it first, so a
    // scene may rely on this when it chooses what to show next.
    EXPECT_EQ(scene.Take(), std::vector<std::string>{"OnServerLost room=0"});
    JoinRoom(1, 1);
    scene.Take();
    // The flag picks the event: false reports a lost server, true asks the scene to quit. The room
    // is left in both cases.
    session->OnChannelServerClosed(true);
    EXPECT_EQ(scene.Take(), std::vector<std::string>{"Quit room=0"});
}

TEST_F(GameSessionTest, LapCounts)
{
    // Stages are kept in ascending order: 0.5, 1.0, 2.0.
    EXPECT_EQ(session->Room().GetStageFactors(), (std::vector<float>{0.5f, 1.0f, 2.0f}));
    EXPECT_EQ(session->GetStageCount(), 3);
    struct Case {
        int course, grade, stage, laps;
    };
    // The count is grade factor x the course's laps x stage factor, held between 1 and the
    // course's laps. Course 1 with grade 5 on stage 2 gives 1.0 x 5 x 2.0 = 10, cut to 5; grade 1
    // gives 0.1 x 5 x 1.0 = 0.5, raised to 1. An index without an entry gives 1 and no failure.
    const Case cases[] = {
        {1, 0, 1, 3},   // maxLaps 5, factor 0.6, stage 1.0
        {1, 1, 1, 1},   // factor 0.1: never below one lap
        {1, 5, 2, 5},   // 10 laps would exceed the course's 5
        {1, 2, 0, 2},   // 0.8 x 5 x 0.5
        {2, 2, 1, 3},   // 0.8 x 4 x 1.0 = 3.2
        {1, 3, 1, 1},   // L4 has no factor
        {1, 6, 1, 1},   // no grade
        {1, 0, 3, 1},   // stage past the factors
        {1, 0, -1, 1},
        {3, 0, 1, 1},   // a course without data
        {35, 0, 1, 1},  // beyond the course table
        {-1, 0, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(session->ComputeLapCount(c.course, c.grade, c.stage), c.laps)
            << "course " << c.course << " grade " << c.grade << " stage " << c.stage;
    // Without a course there is nothing to multiply, and the answer is again 1.
    EXPECT_EQ(session->ComputeCourseLaps(nullptr, 2, 5), 1);

    // The room's own lap count: 1 outside a room.
    EXPECT_EQ(session->GetRoomLapCount(0), 1);
    JoinRoom(1, 1, 1);
    // In the room the course and stage are the room's own: 0.6 x 5 x 1.0 = 3.
    EXPECT_EQ(session->GetRoomLapCount(0), 3);
    // These values agree with the largest stage factor, 2.0: 0.6 x 5 x 2.0 = 6 stops at 5, and 0.1
    // x 5 x 2.0 gives 1.
    EXPECT_EQ(session->GetMaxLapCount(0), 5);
    EXPECT_EQ(session->GetMaxLapCount(1), 1);
}

TEST_F(GameSessionWithoutTablesTest, WithoutLapFactorsEveryLapCountIsOne)
{
    EXPECT_TRUE(log.Has("Cannot find file[lap.g]")) << log.All();
    // With no stages and no factors the formula has nothing to work on, so valid and invalid
    // arguments alike must end at one lap.
    EXPECT_EQ(session->GetStageCount(), 0);
    EXPECT_EQ(session->ComputeLapCount(1, 0, 0), 1);
    EXPECT_EQ(session->ComputeLapCount(35, 6, 9), 1);
    // No restriction curve: the range is the performance itself; wideX defaults to 1.
    std::uint32_t min = 0, max = 0;
    // Asks for the wide range on purpose: with no restriction the spread is 0, and widening it
    // still leaves 1000 to 1000.
    session->Room().ComputeGradeRange(min, max, true, 1000);
    EXPECT_EQ(min, 1000u);
    EXPECT_EQ(max, 1000u);
    EXPECT_FLOAT_EQ(session->Room().GetWideX(), 1.0f);
}

TEST_F(GameSessionTest, GradeRanges)
{
    EXPECT_EQ(session->Room().GetGradeRestrictionCount(), 3);
    struct Case {
        std::uint32_t performance;
        bool wide;
        std::uint32_t min, max;
    };
    // At 1000 the restriction lies halfway between 10 % and 20 %, so 15 % or 150 to either side.
    // Wide multiplies the spread by 2, giving 300. At 6000 the spread is 9000: the minimum would
    // be negative and stops at 0, and the maximum is 15000. The last case must stop at the largest
    // 32-bit value instead of wrapping round to a small one.
    const Case cases[] = {
        {1000, false, 850, 1150},   // 15 % between the points (500, 10 %) and (1500, 20 %)
        {1000, true, 700, 1300},    // wideX 2
        {100, false, 90, 110},      // below the first point: 10 %
        {6000, false, 0, 15000},    // 150 %: the minimum stops at 0
        {0, true, 0, 0},
        {0xFFFFFFF0u, false, 0, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        // Starts both at 1, a value that no case expects, so a result of 0 must have been written
        // by the call.
        std::uint32_t min = 1, max = 1;
        session->Room().ComputeGradeRange(min, max, c.wide, c.performance);
        EXPECT_EQ(min, c.min) << c.performance << (c.wide ? " wide" : "");
        EXPECT_EQ(max, c.max) << c.performance << (c.wide ? " wide" : "");
    }
}

TEST_F(GameSessionTest, DualCoursesSplitTheSeatsIntoTwoTeams)
{
    // On an ordinary course everybody is one team.
    JoinRoom(1, 2);
    EXPECT_FALSE(session->IsDualSecondTeam(1));
    EXPECT_TRUE(session->IsSameDualTeam(0, 1));

    // Joining again replaces the room. Teams by seat need a dual course: the same team count on
    // course 1 left everybody in one team.
    JoinRoom(2, 2);
    ASSERT_TRUE(session->Room().IsDualCourse());
    EXPECT_EQ(session->GetTeamCount(), 2);
    // Odd seats form the second team and even seats the first, so seats 0 and 2 belong together
    // and seat 3 is in team 1.
    EXPECT_TRUE(session->IsDualSecondTeam(1));
    EXPECT_FALSE(session->IsDualSecondTeam(0));
    EXPECT_FALSE(session->IsDualSecondTeam(2));
    EXPECT_TRUE(session->IsSameDualTeam(0, 2));
    EXPECT_FALSE(session->IsSameDualTeam(0, 1));
    EXPECT_EQ(session->GetSlotTeam(3), 1);

    // Four players join one after another; each newcomer starts at the front.
    Seat(0, u"A");
    Seat(1, u"B");
    Seat(2, u"C");
    Seat(3, u"D");
    const RoomSlot* slots = session->GetRoomSlots();
    // A newcomer takes order 0 and moves the others back by one, so after four joins the first
    // player stands at 3 and the last at 0.
    EXPECT_EQ(slots[0].gridOrder, 3);
    EXPECT_EQ(slots[1].gridOrder, 2);
    EXPECT_EQ(slots[2].gridOrder, 1);
    EXPECT_EQ(slots[3].gridOrder, 0);
    // Own seat 0: team 0 holds seats 0 and 2.
    EXPECT_EQ(session->Room().CountRacers(), 2);
    // The rank is the place within the seat's own team. Seat 0 with order 3 stands behind seat 2
    // with order 1, so their ranks are 1 and 0. Seat 1 with order 2 stands behind seat 3 with
    // order 0 and has rank 1.
    EXPECT_EQ(session->Room().GridRank(0), 1);
    EXPECT_EQ(session->Room().GridRank(2), 0);
    EXPECT_EQ(session->Room().GridRank(1), 1);
    int position = 0;
    // Starts as true so that the false expected for seat 0 must come from the call.
    bool second = true;
    // On a dual course the positions run against the ranks: with two cars in the team, rank 1
    // gives position 1 and rank 0 gives position 2. On an ordinary course the position is the rank
    // plus one, as rank 3 and position 4 show further down.
    session->GetGridPosition(0, position, second);
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(second);
    session->GetGridPosition(2, position, second);
    EXPECT_EQ(position, 2);
    session->GetGridPosition(1, position, second);
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(second);

    // Back on an ordinary course: the grid order itself.
    Wire().Course(1, 1, 3);
    // Changing the course alone ends the split: the same four seats now count as one field, and
    // their stored order has not changed.
    EXPECT_EQ(session->Room().CountRacers(), 4);
    EXPECT_EQ(session->Room().GridRank(0), 3);
    session->GetGridPosition(0, position, second);
    EXPECT_EQ(position, 4);
    EXPECT_FALSE(second);
}

TEST_F(GameSessionTest, SeatsAndRoomChanges)
{
    RecordingScene scene;
    session->SetListener(&scene);
    JoinRoom(1, 1);
    // The listener gets the join with the room's id and the three seat values as they were sent.
    EXPECT_EQ(scene.Take(), std::vector<std::string>{"OnJoinChannelResult 1 5 0 0 0"});
    EXPECT_TRUE(session->IsRoomOwner());
    EXPECT_EQ(session->GetLapCount(), 2u);
    EXPECT_FALSE(session->GetMyReady());

    // Mode 3 only fills the seat.
    RoomSlot quiet;
    // The quiet state goes with mode 3: the seat's data, here the ready byte, is taken over, but
    // the scene gets no event.
    quiet.state = kSlotTakenQuiet;
    quiet.ready = 1;
    Wire().UserJoined(3, 0, quiet);
    EXPECT_TRUE(scene.Take().empty());
    EXPECT_TRUE(session->GetMyReady());
    Seat(4, u"Kim");
    EXPECT_EQ(scene.Take(), std::vector<std::string>{"OnUserJoinedChannel 0 4 Kim"});
    // The address is zero because Seat leaves it at its default; the log line is written even so.
    EXPECT_TRUE(log.Has("UserJoinedCh: slot=4 addr=0.0.0.0:0")) << log.All();

    // A course id beyond the table is ignored; stage and laps are taken.
    Wire().Course(40, 2, 4);
    // Course 40 does not exist, so course 1 stays, yet the stage and laps of the same message are
    // used. A caller cannot take a message as accepted or refused as a whole.
    EXPECT_EQ(session->GetCourseId(), 1u);
    EXPECT_EQ(session->Room().GetStage(), 2);
    EXPECT_EQ(session->GetLapCount(), 4u);
    Wire().Course(34, 0, 1);
    // Number 34 is the last valid course, so together with the lap cases for 35 this marks the
    // edge of the table.
    EXPECT_STREQ(session->GetCourse()->GetName(), "course.last");

    // A failed join changes nothing but is passed on; it carries the room's id alone.
    ChannelInfo other;
    other.roomId = 99;
    // Result 3 stands for a join that failed. The session must stay in room 5, while the scene is
    // told of room 99.
    Wire().JoinResult(3, other, 0, 0, 0);
    EXPECT_EQ(session->Room().GetRoomId(), 5u);
    // Looks at the last event alone, so whatever the course changes before it may have added does
    // not matter.
    EXPECT_EQ(scene.Take().back(), "OnJoinChannelResult 3 99 0 0 0");
}

TEST_F(GameSessionTest, SeatMacroGroupAndCategoryArgumentsAreRangeChecked)
{
    // Outside a room there are no seats at all. The question is answered with 0 and a log line of
    // its own, before the seat number plays a part.
    EXPECT_EQ(session->GetSlotLatency(3), 0u);
    EXPECT_TRUE(log.Has("Channel Is is null"));
    JoinRoom(1, 1);
    // Valid seats run from 0 to 13. The values take the nearest number on either side and one far
    // outside, and the accessors must give a neutral answer without touching the seat array.
    for (int seat : {-1, 14, 1000}) {
        // Clearing here makes sure the line found below belongs to this seat number.
        log.Clear();
        EXPECT_EQ(session->GetSlotLatency(seat), 0u);
        EXPECT_EQ(session->GetSlotCarIcon(seat), nullptr);
        EXPECT_FALSE(session->IsSlotLoaded(seat));
        EXPECT_EQ(session->GetSlotTeam(seat), 0);
        EXPECT_FALSE(session->IsDualSecondTeam(seat));
        EXPECT_FALSE(session->IsSameDualTeam(seat, 0));
        EXPECT_EQ(session->Room().GridRank(seat), 0);
        EXPECT_TRUE(log.Has("GameSession: seat out of range; what=GetSlotLatency seat=" + std::to_string(seat)))
            << log.All();
    }
    // Seat 13 is the last valid one; 0 is simply the latency of an empty seat here.
    EXPECT_EQ(session->GetSlotLatency(13), 0u);

    // Macros run from 0 to 7. An index outside gives null, whereas the valid but unset macro 7
    // gives an empty string, so callers can tell the two apart.
    for (int macro : {-1, 8}) {
        EXPECT_EQ(session->GetChatMacro(macro), nullptr);
        EXPECT_TRUE(log.Has("GameSession: no such chat macro; index=" + std::to_string(macro)));
    }
    ASSERT_NE(session->GetChatMacro(7), nullptr);
    EXPECT_EQ(session->GetChatMacro(7)[0], 0);

    // There are two state groups, 0 and 1. Both a bad group and an unset state return 0, so the
    // log line is what tells them apart.
    EXPECT_EQ(session->GetGroupState(2, 1), 0);
    EXPECT_EQ(session->GetGroupState(-1, 1), 0);
    EXPECT_TRUE(log.Has("GameSession: no such state group; group=2"));
    EXPECT_EQ(session->GetGroupState(1, 1), 0);

    EXPECT_FALSE(session->Progress().NeedsLicenseRefresh(6));
    EXPECT_TRUE(log.Has("GameSession: no such licence category; category=6"));
    // Category 5 is the last one, and it needs a refresh in a fresh session, so the false for 6
    // comes from the range check.
    EXPECT_TRUE(session->Progress().NeedsLicenseRefresh(5));

    // Ten colours, 0 to 9, and three community lists, 0 to 2. The channel list is still empty, so
    // even entry 0 gives null.
    EXPECT_EQ(session->GetMessageColour(10), nullptr);
    EXPECT_EQ(session->GetChannelListEntry(0), nullptr);
    EXPECT_EQ(session->GetChannelListEntry(-1), nullptr);
    EXPECT_EQ(session->GetCommunityList(3), nullptr);
    EXPECT_NE(session->GetCommunityList(2), nullptr);
}

TEST_F(GameSessionTest, BalancesAreSixtyFourBitsAndNeverGoBelowZero)
{
    PlayerInfo info;
    info.money = 0xFFFFFFF0u;   // beyond the i32 range
    info.cash = 300;
    Wire().PlayerInfo(info);
    // 0xFFFFFFF0 must stay 4294967280; read as a signed 32-bit number it would be -16.
    EXPECT_EQ(session->GetMoney(), 4294967280LL);
    session->AddMoney(100);
    EXPECT_EQ(session->GetMoney(), 4294967380LL);
    // The amount itself is above 32 bits: 4294967380 - 4294967300 = 80.
    session->SpendMoney(4294967300LL);
    EXPECT_EQ(session->GetMoney(), 80);
    // Spending one more than is held empties the balance and logs it, but does not refuse the
    // call. A caller that must not overspend has to compare first.
    session->SpendMoney(81);
    EXPECT_EQ(session->GetMoney(), 0);
    EXPECT_TRUE(log.Has("GameSession: spending more money than held; money=80 amount=81")) << log.All();
    // Spending exactly the balance is allowed and leaves 0; the next unit is what triggers the log
    // line.
    session->SpendCash(300);
    EXPECT_EQ(session->GetCash(), 0);
    session->SpendCash(1);
    EXPECT_EQ(session->GetCash(), 0);
    EXPECT_TRUE(log.Has("GameSession: spending more cash than held; cash=0 amount=1")) << log.All();
}

TEST_F(GameSessionTest, PlayerInfoTakesTheClubOnlyWhenThePlayerHasOne)
{
    RecordingScene scene;
    session->SetListener(&scene);
    PlayerInfo info;
    std::memcpy(info.name, u"Lee", sizeof u"Lee");
    std::memcpy(info.clubName, u"Speedsters", sizeof u"Speedsters");
    info.clubGrade = 6;
    info.hasClub = 1;
    info.stats.numGold = 4;
    Wire().PlayerInfo(info);
    EXPECT_EQ(scene.Take(), std::vector<std::string>{"OnPlayerInfo Lee"});
    // The login id is a narrow string made from the player's wide name.
    EXPECT_STREQ(session->Garage().GetLoginId(), "Lee");
    EXPECT_TRUE(session->HasClub());
    EXPECT_EQ(session->GetClubGrade(), 6u);
    EXPECT_EQ(session->Garage().GetPlayerStats().numGold, 4);

    std::memcpy(info.clubName, u"Other", sizeof u"Other");
    info.clubGrade = 2;
    // Without the flag the club fields in the message are to be ignored. The older name and grade
    // stay as they were, although the message carries others.
    info.hasClub = 0;
    Wire().PlayerInfo(info);
    EXPECT_EQ(Narrow(session->GetClubName()), "Speedsters");
    EXPECT_EQ(session->GetClubGrade(), 6u);
}

TEST_F(GameSessionTest, TheTablesReadAtCreation)
{
    // The pointer leads into the session's own table, so it is good for reading as long as the
    // session lives.
    const MessageColour* channel = session->GetMessageColour(0);
    // "unknownKind" names no kind and lands on kind 0, after "channel".
    EXPECT_FLOAT_EQ(channel->r, 0.0f);
    EXPECT_FLOAT_EQ(channel->g, 1.0f);
    EXPECT_FLOAT_EQ(channel->a, 1.0f);
    const MessageColour* error = session->GetMessageColour(3);
    EXPECT_FLOAT_EQ(error->r, 1.0f);
    EXPECT_FLOAT_EQ(error->a, 0.5f);
    EXPECT_FLOAT_EQ(session->GetMessageColour(9)->b, 1.0f);
    EXPECT_FLOAT_EQ(session->GetMessageColour(1)->r, 0.0f);
    EXPECT_FLOAT_EQ(session->GetMessageColour(1)->a, 1.0f);

    // These are the factors the lap cases multiply by: 0.6 for grade 0 and 1.0 for grade 5. Grade
    // 3 has no entry and reads 0, which is why its lap count ends at 1.
    EXPECT_FLOAT_EQ(session->Room().GetGradeFactor(0), 0.6f);
    EXPECT_FLOAT_EQ(session->Room().GetGradeFactor(5), 1.0f);
    EXPECT_FLOAT_EQ(session->Room().GetGradeFactor(3), 0.0f);
    EXPECT_FLOAT_EQ(session->Room().GetChannelWeight(0), 1.5f);
    // A channel without a weight in the data reads 0, just as a missing grade factor does.
    EXPECT_FLOAT_EQ(session->Room().GetChannelWeight(1), 0.0f);
    EXPECT_FLOAT_EQ(session->Room().GetChannelWeight(5), 3.0f);
    EXPECT_FLOAT_EQ(session->Room().GetUnlimitedWeight(), 0.25f);
    // The data sets 2 here, which doubles the spread in the wide grade ranges. Without the table
    // the value is 1.
    EXPECT_FLOAT_EQ(session->Room().GetWideX(), 2.0f);
}

TEST_F(GameSessionTest, OfflineAndExit)
{
    RecordingScene scene;
    session->SetListener(&scene);
    // The options are set before the race starts, and the checks below read them back through the
    // session. One option, abs, is left alone to show the default.
    GetConfigValue("autoshift")->SetBool(true);
    GetConfigValue("steerAid")->SetInt(2);
    GetConfigValue("steerSensitivity")->SetFloat(1.25f);
    GetConfigValue("guideState")->SetString("AQAAAA==");   // guide 0 seen
    session->StartOfflineRace();
    EXPECT_TRUE(session->IsOffline());
    // Offline there is no room, but the session still counts as the owner. Code that needs the
    // owner's rights works offline, while code that needs a server's room has to ask IsInRoom.
    EXPECT_FALSE(session->Room().IsInRoom());
    EXPECT_EQ(Narrow(session->GetRoomTitle()), "Offline Race");
    EXPECT_TRUE(session->IsRoomOwner());
    EXPECT_EQ(session->GetDrivingAids().autoshift, 1);
    EXPECT_EQ(session->GetDrivingAids().abs, 1);  // never set: the option's default
    EXPECT_EQ(session->GetDrivingAids().steerAid, 2);
    EXPECT_FLOAT_EQ(session->GetDrivingAids().steerSensitivity, 1.25f);
    EXPECT_TRUE(session->Garage().GetGuideState().Bits().Test(0));
    EXPECT_FALSE(session->Garage().GetGuideState().Bits().Test(1));

    session->SetReplayToPlay("save/Kim/LastReplay.qvr");
    EXPECT_STREQ(session->GetReplayToPlay(), "save/Kim/LastReplay.qvr");
    // Null clears the choice and is not taken as a name.
    session->SetReplayToPlay(nullptr);
    EXPECT_EQ(session->GetReplayToPlay(), nullptr);

    EXPECT_FALSE(session->IsExitRequested());
    session->RequestExit();
    EXPECT_TRUE(session->IsExitRequested());
    // This is the one event since the scene was set, so starting the offline race told it nothing
    // and the exit request reached it once.
    EXPECT_EQ(scene.Take(), std::vector<std::string>{"OnServerLost room=0"});
}

TEST_F(GameSessionTest, TheLicenceMissionsCategory)
{
    // Category 2 is what a mission gets when its category cannot be found, whatever the reason, so
    // a missing table entry does not stop the licence screen from having a category.
    const std::pair<std::uint32_t, int> cases[] = {
        {7, 3},   // category "rookie"
        {8, 2},   // no category: "beginner"
        {9, 2},   // no data
        {0, 2},   // no mission
    };
    for (const auto& [mission, category] : cases) {
        session->SetLicenseMission(mission);
        EXPECT_EQ(session->GetLicenseMissionCategory(), category) << mission;
    }
}

TEST_F(GameSessionTest, TimersAreArmedDeliveredAndKilled)
{
    RecordingScene scene;
    session->SetListener(&scene);
    // At 23:00:00 the midnight timer falls due one second before midnight.
    EXPECT_EQ(timers.armed, (std::map<int, std::uint32_t>{{kTimerPlayHour, kPlayHourMs}, {kTimerMidnight, 3599000}}));
    // Timer 4 is the room owner's.
    session->ArmOwnerTimer();
    // A fresh session is not the owner, so the request is silently dropped. After the offline
    // start it is the owner, and the same call arms the timer.
    EXPECT_EQ(timers.armed.count(kTimerSession), 0u);
    session->StartOfflineRace();
    session->ArmOwnerTimer();
    EXPECT_EQ(timers.armed[kTimerSession], kSessionTimerMs);

    session->OnPlayHour();
    session->OnPlayHour();
    // The hours are counted inside the session. The scene hears nothing of them, as the event list
    // below holds just the day and timer 4.
    EXPECT_EQ(session->GetPlayHours(), 2u);
    session->OnMidnight();
    session->OnTimer4();
    EXPECT_EQ(scene.Take(), (std::vector<std::string>{"OnDayPassed", "OnTimer4"}));

    DestroyGameSession();
    // The pointer is dead after the destroy call. The fixture's destructor will call
    // DestroyGameSession once more.
    session = nullptr;
    // The session must kill its timers when it goes, or the window would go on firing them at a
    // session that no longer exists.
    EXPECT_TRUE(timers.armed.empty());
}

TEST_F(GameSessionTest, EachHourOfPlayAddsItsReminderAndMidnightCountsStaffDown)
{
    // Hides the fixture's capture for this test, so the later check looks at lines logged from
    // here on.
    LogCapture log;
    // Loaded before the hours pass, because the reminder's text is looked up in the string table.
    ASSERT_TRUE(LoadStringTable("Data/string/playtime.g"));
    for (int hour = 1; hour <= 3; ++hour)
        session->OnPlayHour();
    // A reference to the session's own history, not a copy; the later checks see the fourth and
    // fifth line through it.
    const std::list<ChatLine>& chat = session->Community().GetChatHistory();
    ASSERT_EQ(chat.size(), 3u);
    // The text depends on the hour: the first two use the hour in the same sentence, and the third
    // is a sentence of its own.
    const char16_t* expected[] = {u"Played 1 hour(s).", u"Played 2 hour(s).", u"Played 3 hours: take a break."};
    int n = 0;
    for (const ChatLine& line : chat) {
        EXPECT_EQ(line.kind, 2u);
        EXPECT_EQ(std::u16string(line.sender), std::u16string(GetSystemSenderName()));
        EXPECT_EQ(line.text, expected[n++]);
    }
    // A reminder text whose items do not take the hours shows as it stands, with one line
    // logged; "%%" is a percent sign.
    ClearStringTable();
    ASSERT_TRUE(LoadStringTable("Data/string/badplaytime.g"));
    // This is the fourth hour. The faulty text is still shown, so a wrong translation costs the
    // number but not the reminder.
    session->OnPlayHour();
    EXPECT_EQ(chat.size(), 4u);
    EXPECT_EQ(chat.back().text, u"Played %d%% of %d hours.");
    EXPECT_TRUE(log.Contains("format does not match")) << log.All();
    // A direct call tells its caller about the mismatch by returning false: %d is given a text.
    // The next call passes two numbers, and its %% takes no argument.
    EXPECT_FALSE(session->AddChatMessagef(2, GetSystemSenderName(), u"%d hours", {u"text"}));
    EXPECT_TRUE(session->AddChatMessagef(2, GetSystemSenderName(), u"%d%% of %d", {50, 5}));
    EXPECT_EQ(chat.back().text, u"50% of 5");
    // The string table is global. The macro test below expects no table at all, so it must not be
    // left loaded.
    ClearStringTable();

    // Midnight: a day off every contract still running; those at 0 stay listed.
    std::vector<StaffItem> staff(3);
    // The three contracts cover the cases of the countdown: 1 becomes 0, 0 must not turn negative,
    // and 7 becomes 6. An expired contract stays in the list, so its size remains 3.
    staff[0].expirations = 1;
    staff[1].expirations = 0;
    staff[2].expirations = 7;
    session->SetStaffAndDrivers(staff, {});
    session->OnMidnight();
    ASSERT_EQ(session->GetStaffList().size(), 3u);
    EXPECT_EQ(session->GetStaffList()[0].expirations, 0);
    EXPECT_EQ(session->GetStaffList()[1].expirations, 0);
    EXPECT_EQ(session->GetStaffList()[2].expirations, 6);
}

TEST(GameSessionDataTest, TheGamesOwnTablesLoad)
{
    LogCapture log;
    // Uses the game's real data and not the small test set, in the same order of creation as the
    // fixture.
    CreateResourceManager(GameSourcePath("/Asset"));
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    // No timers are passed; the session has to work without them.
    CreateGameSession(nullptr, 0);
    GameSession* session = GetGameSession();
    EXPECT_EQ(session->Progress().GetStateGroupCount(), 2);
    EXPECT_EQ(session->GetStageCount(), 4);
    // In the test data a grade without an entry reads 0 and races one lap. The real tables must
    // therefore fill each of the six grades.
    for (int grade = 0; grade < 6; ++grade) {
        EXPECT_GT(session->Room().GetGradeFactor(grade), 0.0f) << grade;
        EXPECT_GT(session->Room().GetChannelWeight(grade), 0.0f) << grade;
    }
    EXPECT_GT(session->Room().GetUnlimitedWeight(), 0.0f);
    EXPECT_EQ(session->Room().GetGradeRestrictionCount(), 4);
    // Every kind has a colour of its own, fully opaque.
    for (int kind = 0; kind < CommunityModel::kMessageColourCount; ++kind) {
        const MessageColour* colour = session->GetMessageColour(kind);
        EXPECT_GT(colour->r + colour->g + colour->b, 0.0f) << kind;
        EXPECT_FLOAT_EQ(colour->a, 1.0f) << kind;
        // Comparing just with the earlier kinds covers each pair once and keeps a colour from
        // being compared with itself.
        for (int other = 0; other < kind; ++other) {
            const MessageColour* earlier = session->GetMessageColour(other);
            EXPECT_FALSE(colour->r == earlier->r && colour->g == earlier->g && colour->b == earlier->b)
                << kind << " " << other;
        }
    }
    // The F grade races a course's full lap count on the normal stage.
    ASSERT_NE(session->GetCourse(), nullptr);
    EXPECT_EQ(session->ComputeLapCount(1, 5, 1), session->GetCourse()->GetMaxLaps());
    EXPECT_FALSE(log.Contains("Cannot find file")) << log.All();
    EXPECT_FALSE(log.Contains("failed to find course data")) << log.All();
    // There is no fixture here, so the test takes down what it built, in reverse order.
    DestroyGameSession();
    DestroyDataRoot();
    DestroyResourceManager();
    IdCatalog::Clear();
}

// The first period is the time to midnight less 1000 ms: a full day of 86400000 gives 86399000,
// and with one second left the period is 0 and must not fall below it.
TEST(GameSessionMidnightTest, TheFirstMidnightFiringIsOneSecondEarly)
{
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {kDayMs, 86399000},   // at midnight itself
        {60000, 59000},       // 23:59:00
        {1000, 0},            // 23:59:59
    };
    for (const auto& [untilMidnight, due] : cases) {
        FakeTimers timers;
        // Set before the session is created, because creation asks for the time and arms the
        // timer. No data is loaded here, so creation has to get by without it.
        timers.untilMidnight = untilMidnight;
        CreateGameSession(&timers, 0);
        EXPECT_EQ(timers.armed[kTimerMidnight], due) << untilMidnight;
        DestroyGameSession();
    }
}

}  // namespace

TEST_F(GameSessionTest, CarStatesMoveACarOnlyWhenNewerUntilTheSeatOrTheRaceStartsAfresh)
{
    // Listens to car states alone and writes them as seat:stamp. The other events keep the
    // listener classes' own handling.
    struct StateScene : SessionListener, RaceListener {
        void OnCarStateUpdate(int seat, const CarSnapshot& state) override
        {
            delivered.push_back(std::to_string(seat) + ":" + std::to_string(state.stamp));
        }
        std::vector<std::string> delivered;
    } scene;
    session->SetListener(&scene);
    JoinRoom(1, 0);
    Seat(3, u"Kim");
    Seat(5, u"Lee");
    // The three things that can happen to a seat here: a state arrives, another player takes the
    // seat, or a race begins.
    enum Op { kState, kRejoin, kBegin };
    struct Step {
        Op op;
        int seat;
        std::uint32_t stamp;
        bool delivered;
    };
    // Each seat remembers its newest stamp, and a state must be newer than that. 0xFFFFFFF0 after
    // 440 counts as 456 behind, not as far ahead, because the distance is taken across the wrap.
    // After a rejoin or a race start the memory is gone, so 40 passes although 440 or 360 came
    // before.
    const Step steps[] = {
        {kState, 3, 400, true},
        {kState, 3, 400, false},         // a duplicate
        {kState, 3, 360, false},         // late
        {kState, 5, 360, true},          // another seat has a mark of its own
        {kState, 3, 440, true},
        {kState, 3, 0xFFFFFFF0u, false}, // far behind across the wrap
        {kRejoin, 3, 0, false},
        {kState, 3, 40, true},           // a newcomer's series
        {kBegin, 0, 0, false},
        {kState, 5, 40, true},           // a new race
        {kState, 0, 9000, false},        // the own seat
        {kState, 12, 9000, false},       // an observer seat
        {kState, 14, 9000, false},       // no such seat
    };
    for (const Step& step : steps) {
        // The list grows over the whole run, so each step is judged by how much it adds.
        const std::size_t before = scene.delivered.size();
        if (step.op == kRejoin)
            Seat(step.seat, u"New");
        else if (step.op == kBegin)
            Wire().BeginRaceShort(1000);
        else {
            // Zeroed first, so apart from the stamp the states are alike and the stamp alone
            // decides.
            CarSnapshot state{};
            state.stamp = step.stamp;
            session->OnCarState(step.seat, state);
        }
        SCOPED_TRACE(std::to_string(step.seat) + ":" + std::to_string(step.stamp));
        EXPECT_EQ(scene.delivered.size() - before, step.delivered ? 1u : 0u);
    }
    // Counts the duplicate, the late state and the one across the wrap. The own seat, the observer
    // seat and the seat that does not exist are turned away without being counted.
    EXPECT_EQ(session->Race().GetDroppedCarStates(), 3u);
    EXPECT_TRUE(log.Contains("received car update for ourselves; slotNum=0")) << log.All();
    // The scene is local to the test and ends before the fixture destroys the session.
    session->RemoveListener(&scene);
}

namespace {

// Offline the session answers the race's reports itself: a lap joins the best laps of the
// selected car's class on the room's course, and the race's end comes back as its result, the
// next grid in finishing order.
TEST_F(GameSessionTest, OfflineLapsAndRaceEndsAreAnsweredByTheOfflineRules)
{
    RecordingScene scene;
    session->SetListener(&scene);
    session->StartOfflineRace();
    // The profile tables are global, so laps left by another test could take the first rank.
    GetProfileTables().Clear();
    CarStat coupe;
    coupe.carClass = 2;
    // The best laps are filed by car class, and the class is found through the car's id. Car 7
    // therefore needs its stats before it is owned and selected.
    SetCarStat(7, coupe);
    session->SetOwnedCars({OwnedCar{7, 70, 0, 0}});
    // The car is selected by 70, the second number of the owned car, and not by its car id 7.
    session->SelectCar(70, 0);
    session->SetCourse(1);
    session->Room().SetGameMode(kGameModeTimeAttack);
    session->ReportLap(2, 60500);
    // The report is answered at once, without a server: first the time, then the lap update for
    // seat 0.
    EXPECT_EQ(scene.Take(), (std::vector<std::string>{"OnRecv1158 60500", "OnLapUpdate 0 2 60500"}));
    ClassBestLap laps[kBestLapRanks];
    // The lap is found under class 2 and course 1, the selected car's class and the session's
    // course.
    ASSERT_TRUE(GetProfileTables().GetClassBestLaps(2, 1, laps));
    EXPECT_EQ(laps[0].lapTime, 60500);
    EXPECT_EQ(laps[0].carId, 7);
    session->RequestBestRecords();
    // The answer is built from the lap just stored: 60500 as the value and three records, the
    // first without a name.
    EXPECT_EQ(scene.Take(), std::vector<std::string>{"OnRecv1169 60500 3 "});
    // Finishing order by seat: seat 2 won, then 0, then 1. Their next grid places are 0, 1 and 2.
    const int seats[] = {2, 0, 1};
    Price base;
    base.money = 700;
    session->EndRace(3, seats, 40, base);
    EXPECT_EQ(session->GetRoomSlots()[2].gridOrder, 0u);
    EXPECT_EQ(session->GetRoomSlots()[0].gridOrder, 1u);
    EXPECT_EQ(session->GetRoomSlots()[1].gridOrder, 2u);
    // Clears both global tables, which would otherwise outlive this test.
    GetProfileTables().Clear();
    ClearCarStats();
}

TEST_F(GameSessionTest, OfflineTheReadyReportBeginsTheRaceAtOnce)
{
    RecordingScene scene;
    session->SetListener(&scene);
    session->StartOfflineRace();
    // Two modes, two starts: mode 3 begins with the plain event, and time attack with the one that
    // carries records. Both come during ReportLoaded itself, without a pump or a wait.
    session->Room().SetGameMode(3);
    session->ReportLoaded();
    EXPECT_EQ(scene.Take(), std::vector<std::string>{"OnBeginRace 0 0 0 0"});
    session->Room().SetGameMode(kGameModeTimeAttack);
    session->ReportLoaded();
    EXPECT_EQ(scene.Take(), std::vector<std::string>{"OnBeginRaceWithRecords 0 0 0 0"});
}

TEST_F(GameSessionTest, TheDatedReplayNameLiesInThePlayersFolder)
{
    char name[260];
    // The second argument is the whole size of the buffer, terminator included.
    session->MakeReplayFileName(name, sizeof name);
    const std::string text = name;
    const std::string folder = std::string("save/") + session->Garage().GetReplayFolderName() + "/RZ ";
    // rfind with position 0 can match just at the start, so this tests for a prefix.
    ASSERT_EQ(text.rfind(folder, 0), 0u) << text;
    // "YYYY-MM-DD HHhMMm.qvr"
    const std::string rest = text.substr(folder.size());
    // 10 characters of date, a space, "HHhMMm" with 6 and ".qvr" with 4 make 21. The digits are
    // not compared, since they depend on the clock.
    ASSERT_EQ(rest.size(), 21u) << text;
    EXPECT_EQ(rest[4], '-');
    EXPECT_EQ(rest[7], '-');
    EXPECT_EQ(rest[10], ' ');
    EXPECT_EQ(rest.substr(13, 1), "h");
    EXPECT_EQ(rest.substr(16), "m.qvr");
    // A short buffer is cut and terminated.
    char shortName[8];
    session->MakeReplayFileName(shortName, sizeof shortName);
    // Eight bytes hold 7 characters and the terminator. Those 7 lie before the date in the name,
    // so a minute passing between the two calls cannot change them.
    EXPECT_EQ(std::string(shortName), text.substr(0, 7));
}

}  // namespace

namespace {

TEST_F(GameSessionTest, DefaultChatMacrosComeFromTheMacroData)
{
    session->LoadChatMacros();
    // Without a string table the keys show.
    EXPECT_EQ(Narrow(session->GetChatMacro(0)), "str_macro_hello");
    EXPECT_EQ(Narrow(session->GetChatMacro(1)), "str_macro_bye");
    EXPECT_EQ(Narrow(session->GetChatMacro(2)), "");
    // Two entries of the macro data are refused with a log line each, and the valid ones are still
    // loaded.
    EXPECT_TRUE(log.Has("invalid chat macro; index=9"));
    EXPECT_TRUE(log.Has("invalid chat macro; index=3"));
    DestroyDataRoot();
    // Without the data the call logs and leaves the macros alone, so the earlier texts stay in
    // place instead of being emptied.
    session->LoadChatMacros();
    EXPECT_TRUE(log.Has("Can't find macro.g"));
    EXPECT_EQ(Narrow(session->GetChatMacro(0)), "str_macro_hello");
}

}  // namespace

// The next race starts in the order the last one finished: each seat of the result takes its
// place on the grid; every driver seat has to ready up again, the owner's stays ready.
TEST_F(GameSessionTest, TheRaceEndOrdersTheGridByTheResultAndClearsTheReadyBytes)
{
    ChannelInfo room;
    room.roomId = 5;
    room.courseId = 1;
    room.teamCount = 1;
    // The owner sits in seat 2 and the own seat is 0, so the test can tell whether the owner or
    // the own player keeps the ready byte.
    Wire().JoinResult(1, room, 2, 0, 0);
    ASSERT_EQ(session->Room().GetOwnerSlot(), 2);
    for (int seat : {0, 2, 4, 7}) {
        // Writes into the seat directly. Joining through the wire would renumber the grid, and the
        // test needs each seat to start with its own number as its order.
        RoomSlot* record = session->Room().GetSeatForChange(seat);
        record->state = kSlotTaken;
        record->ready = 1;
        record->gridOrder = seat;
    }
    RaceEnding ending;
    // Finishing order is the order of the rewards: seat 4, then 0, then 7. The driver in seat 2 is
    // left out on purpose.
    ending.count = 3;
    ending.rewards[0].slot = 4;
    ending.rewards[1].slot = 0;
    ending.rewards[2].slot = 7;
    Wire().RaceEnding(ending);
    struct Expect {
        int seat, gridOrder, ready;
    };
    // Seats 4, 0 and 7 get places 0, 1 and 2 and lose their ready byte. Seat 2 is not in the
    // result, so it keeps its old order 2, the same number that seat 7 now has, and as the owner
    // it stays ready.
    for (const Expect e : {Expect{4, 0, 0}, Expect{0, 1, 0}, Expect{7, 2, 0}, Expect{2, 2, 1}}) {
        EXPECT_EQ(session->GetRoomSlots()[e.seat].gridOrder, e.gridOrder) << e.seat;
        EXPECT_EQ(session->GetRoomSlots()[e.seat].ready, e.ready) << e.seat;
    }
}

// The race end settles the own seat's prize and driver in the session itself, so a race whose
// reward window never shows still pays; any other seat, or an observer, changes nothing.
TEST_F(GameSessionTest, TheRaceEndPaysTheOwnSeatAndStoresItsDriver)
{
    // Each case fixes who sits where and what the record says of the driver, then gives the
    // balance and the driver expected afterwards. Money and driver are listed apart because one
    // can change without the other.
    struct Case {
        const char* name;
        int ownSeat;
        int resultSeat;        // the seat of the second result
        std::int32_t driverLevel;
        std::int64_t money;    // the balance after the race end, from 5000
        std::int32_t level;    // the installed driver's level after it
        std::int32_t experience;
    };
    // The own seat in second place earns 120 + 2000 - 300 = 1820, so 5000 becomes 6820. A driver
    // level of 0 keeps level 3 and experience 60, but the money is still paid. For the observer
    // even a result that carries its own seat number changes nothing.
    const Case cases[] = {
        // 120 drift + 2000 points - 300 repair = 1820
        {"own seat second", 0, 0, 4, 5000 + 1820, 4, 95},
        {"a level-0 record keeps the driver", 0, 0, 0, 5000 + 1820, 3, 60},
        {"own seat not among the results", 0, 6, 4, 5000, 3, 60},
        {"an observer", RoomModel::kObserverSlot, RoomModel::kObserverSlot, 4, 5000, 3, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelInfo room;
        room.roomId = 5;
        room.courseId = 1;
        room.teamCount = 1;
        Wire().JoinResult(1, room, 0, c.ownSeat, 0);
        // The balance carries over from the previous case. Spending all of it first makes each
        // case start from exactly 5000.
        session->SpendMoney(session->GetMoney());
        session->AddMoney(5000);
        StaffItem driver;
        driver.staffType = 1;
        driver.staffId = 1;
        // The staff item and the driver's record both carry 7, and the item is marked as
        // installed; GetInstalledDriverInfo must find this record.
        driver.itemId = 7;
        driver.isInstalled = 1;
        DriverInfo info;
        info.driverId = 7;
        info.level = 3;
        info.experience = 60;
        session->SetStaffAndDrivers({driver}, {info});

        RaceEnding ending;
        ending.count = 3;
        ending.rewards[0].slot = 2;
        // A sum large enough to stand out: if the first result were paid instead of the own one,
        // the balance would be far off.
        ending.rewards[0].points = 9000;   // another seat's prize is not ours
        ending.rewards[1].slot = c.resultSeat;
        ending.rewards[1].driftBonus = 120;
        ending.rewards[1].points = 2000;
        ending.rewards[1].price.money = 300;
        ending.rewards[2].slot = 4;
        ending.driver.driverId = 99;   // the record's id never replaces the installed one's
        ending.driver.level = c.driverLevel;
        ending.driver.experience = 95;
        Wire().RaceEnding(ending);

        EXPECT_EQ(session->GetMoney(), c.money);
        // Asked for again after the race end, since the stored record is what counts. The id must
        // still be 7 although the level and experience may have been replaced.
        const DriverInfo* stored = session->GetInstalledDriverInfo();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->driverId, 7);
        EXPECT_EQ(stored->level, c.level);
        EXPECT_EQ(stored->experience, c.experience);
    }
}
