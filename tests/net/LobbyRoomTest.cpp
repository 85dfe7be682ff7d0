// The lobby and the race room in the session, offline: the player's own room, seats taken,
// vacated and moved with the grid kept a permutation, ownership, access, free seats, car icons
// and the course cycle.

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "course/Course.h"
#include "game/CarStats.h"
#include "game/session/GameSession.h"
#include "game/session/CommunityModel.h"
#include "render/Texture.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string Narrowed(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

std::u16string Widened(const char* text)
{
    std::u16string out;
    for (; *text; ++text)
        out += static_cast<char16_t>(*text);
    return out;
}

class RecordingScene : public SessionListener, public ConnectionListener, public RoomListener,
                       public CommunityListener, public RaceListener {
public:
    void OnStartLoading() override { Add("loading"); }
    void OnSlotCarChanged(int seat, const RoomSlot& slot) override
    {
        Add("car " + std::to_string(seat) + " " + std::to_string(slot.carId));
    }
    void OnUserJoinedChannel(int mode, int seat, const RoomSlot&) override
    {
        Add("joined " + std::to_string(mode) + " " + std::to_string(seat));
    }
    void OnUserLeftChannel(int seat) override { Add("left " + std::to_string(seat)); }
    void OnCreateChannelResult(std::uint32_t id) override { Add("created " + std::to_string(id)); }
    void OnOwnerChanged(int seat) override { Add("owner " + std::to_string(seat)); }
    void OnRecv1103(int state) override { Add("free " + std::to_string(state)); }
    void OnRecv1107(int from, int to, const RoomSlot&) override
    {
        Add("moved " + std::to_string(from) + " " + std::to_string(to));
    }
    void OnSlotByteChanged(int seat, int ready) override
    {
        Add("ready " + std::to_string(seat) + " " + std::to_string(ready));
    }
    void OnEnterLobby(int count, const LobbyUser* users) override
    {
        std::string line = "lobby " + std::to_string(count);
        for (int n = 0; n < count; ++n)
            line += " " + Narrowed(users[n].name) + ":" + std::to_string(users[n].value);
        Add(line);
    }
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override
    {
        Add("chat " + std::to_string(kind) + " " + Narrowed(sender) + " " + Narrowed(text));
    }
    void ShowMessage(const char16_t* text, int flag) override
    {
        Add("message " + Narrowed(text) + " " + std::to_string(flag));
    }

    void Add(const std::string& line) { events.push_back(line); }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e.rfind(prefix, 0) == 0;
        return n;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& e : events)
            all += e + "; ";
        return all;
    }
    std::vector<std::string> events;
};

// Icons that count what was drawn and released.
class FakeIconMaker : public CarIconMaker {
public:
    Texture* MakeCarIcon(std::uint32_t carId, const std::uint32_t*, const SeatDecal*) override
    {
        cars.push_back(carId);
        return nullptr;
    }
    std::vector<std::uint32_t> cars;
};

RoomSlot Player(const char* name, std::uint32_t carId = 7)
{
    RoomSlot slot;
    slot.state = kSlotTaken;
    const std::u16string wide = Widened(name);
    std::copy(wide.begin(), wide.end(), slot.name);
    slot.carId = carId;
    return slot;
}

class LobbyRoomTest : public ::testing::Test {
protected:
    explicit LobbyRoomTest(const char* data = TestSourcePath("/data/lobby"))
    {
        const std::string root(data);
        CreateResourceManager(root.c_str());
        IdCatalog::Load("Data/id.g");
        CreateDataRoot((root + "/Data").c_str());
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->SetNullScene(&scene);
        session->StartOfflineRace();
        session->Room().SetIconMaker(&icons);
        session->Garage().SetPlayerName(u"Ann");
    }
    ~LobbyRoomTest() override
    {
        DestroyGameSession();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        ClearConfigValues();
    }

    // The player's own room of four drivers, with a bare car 7.
    void CreateRoom(std::uint32_t limit = 4)
    {
        session->SelectBasicCar(7);
        ChannelSettings settings;
        settings.playerLimit = limit;
        settings.courseId = 1;
        session->CreateChannel(settings);
    }
    const RoomSlot& Seat(int seat) const { return session->GetRoomSlots()[seat]; }

    LogCapture log;
    RecordingScene scene;
    FakeIconMaker icons;
    GameSession* session = nullptr;
    // What the channel server tells the session.
    ChannelFeed Wire() const { return ChannelFeed(*session); }
};

// --- The player's own room ------------------------------------------------------------------------

TEST_F(LobbyRoomTest, OfflineRoomOfFourSeatsThePlayerAndOpensTheRest)
{
    PlayerInfoStat stats;
    stats.numOut = 2;
    stats.totalRacesI = 6;
    stats.totalRacesT = 4;
    stats.numGold = 1;
    stats.numSilver = 1;
    stats.numBronze = 1;
    stats.effRacesI = 6;
    session->Garage().SetPlayerStats(stats);
    CreateRoom(4);

    EXPECT_EQ(session->Room().GetRoomId(), 1u);
    EXPECT_TRUE(session->IsRoomOwner());
    const RoomSlot& own = Seat(0);
    EXPECT_EQ(own.state, kSlotTaken);
    EXPECT_EQ(Narrowed(own.name), "Ann");
    EXPECT_EQ(own.gridOrder, 0);
    EXPECT_EQ(own.ready, 1);
    EXPECT_EQ(own.carId, 7u);
    EXPECT_EQ(own.driverId, static_cast<std::uint32_t>(std::max(session->GetInstalledDriverId(), 0)));
    EXPECT_EQ(own.completionRate, 80u);
    EXPECT_EQ(own.podiumRate, 50u);
    for (int seat = 1; seat < kRoomSlotCount; ++seat) {
        SCOPED_TRACE(seat);
        const std::uint32_t expected = seat <= 3 || seat >= 12 ? kSlotOpen : kSlotClosed;
        EXPECT_EQ(Seat(seat).state, expected);
    }
    EXPECT_EQ(scene.Count("created 1"), 1) << scene.All();
    EXPECT_EQ(scene.Count("chat 2 _qv_client_ str_join_lobby_msg"), 1) << scene.All();
    EXPECT_EQ(session->Room().GetLocation(), 1u);
    EXPECT_EQ(icons.cars, std::vector<std::uint32_t>{7});
}

// A newcomer's practice room before his first car: the seat waits empty for the car change, and
// the error log stays for faults (the seat record itself is refused without a car).
TEST_F(LobbyRoomTest, WithoutACarTheOwnSeatWaitsEmptyWithoutAnError)
{
    ChannelSettings settings;
    settings.playerLimit = 2;
    LogCapture roomLog;
    session->CreateChannel(settings);
    EXPECT_TRUE(session->Room().IsInRoom());
    EXPECT_EQ(Seat(0).state, kSlotClosed);
    EXPECT_EQ(Seat(0).carId, 0u);
    EXPECT_TRUE(roomLog.Errors().empty()) << roomLog.All();
    EXPECT_TRUE(roomLog.Contains("GameSession: a room made without a car; the seat waits for one")) << roomLog.All();
    EXPECT_TRUE(icons.cars.empty());
    EXPECT_EQ(session->MakeChSlot(0).state, kSlotClosed);
    EXPECT_TRUE(log.Contains("Unable to make ChSlot; there is no current car")) << log.All();
}

TEST_F(LobbyRoomTest, OfflineLobbyHasEightMadeUpPlayers)
{
    session->RequestLobbyPlayers(0);
    EXPECT_EQ(scene.Count("lobby 8 Player1:0 Player2:10 Player3:20 Player4:30 Player5:40 Player6:50 "
                          "Player7:60 Player8:70"),
              1)
        << scene.All();
}

TEST_F(LobbyRoomTest, LeavingTheRoomReturnsToTheGarageLobbyOnce)
{
    CreateRoom();
    session->LeaveChannel();
    session->LeaveChannel();
    EXPECT_FALSE(session->Room().IsInRoom());
    EXPECT_EQ(session->Room().GetLocation(), 0u);
    EXPECT_EQ(scene.Count("chat 2 _qv_client_ str_join_lobby_msg"), 2) << scene.All();
}

// --- Seats and the grid ----------------------------------------------------------------------------

TEST_F(LobbyRoomTest, JoinsPutTheNewcomerInFrontAndLeaversCloseTheGap)
{
    CreateRoom(12);
    Wire().UserLeft(0);   // an empty room for three guests
    scene.events.clear();
    Wire().UserJoined(0, 1, Player("Bea"));
    Wire().UserJoined(0, 2, Player("Cid"));
    Wire().UserJoined(0, 3, Player("Dot"));
    EXPECT_EQ(Seat(3).gridOrder, 0);
    EXPECT_EQ(Seat(2).gridOrder, 1);
    EXPECT_EQ(Seat(1).gridOrder, 2);
    EXPECT_EQ(scene.Count("chat 2 _qv_client_ str_join_channel"), 3) << scene.All();

    Wire().UserLeft(2);
    EXPECT_EQ(Seat(2).state, kSlotOpen);
    EXPECT_EQ(Seat(3).gridOrder, 0);
    EXPECT_EQ(Seat(1).gridOrder, 1);
    EXPECT_EQ(scene.Count("left 2"), 1);
    EXPECT_EQ(scene.Count("chat 2 _qv_client_ str_exit_channel"), 1) << scene.All();

    // An open seat "leaving" is no player: no chat line, nobody moves.
    Wire().UserLeft(5);
    EXPECT_EQ(scene.Count("chat 2 _qv_client_ str_exit_channel"), 1) << scene.All();
    EXPECT_EQ(Seat(1).gridOrder, 1);
}

TEST_F(LobbyRoomTest, AQuietJoinFillsTheSeatWithoutEventOrLine)
{
    CreateRoom(12);
    scene.events.clear();
    RoomSlot quiet = Player("Eve");
    quiet.gridOrder = 4;
    Wire().UserJoined(3, 5, quiet);
    EXPECT_EQ(Narrowed(Seat(5).name), "Eve");
    EXPECT_EQ(Seat(5).gridOrder, 4);
    EXPECT_TRUE(scene.events.empty()) << scene.All();
    EXPECT_EQ(Seat(0).gridOrder, 0);
}

TEST_F(LobbyRoomTest, MovesToAndFromTheObserverSeatsKeepTheGridAPermutation)
{
    CreateRoom(12);
    Wire().UserJoined(0, 1, Player("Bea"));
    Wire().UserJoined(0, 2, Player("Cid"));
    // Grid now: Cid 0, Bea 1, Ann 2. A watcher in seat 12 takes driver seat 5 at the front.
    RoomSlot watcher = Player("Eve");
    Wire().UserJoined(1, 12, watcher);
    RoomSlot record = Player("Eve");
    record.gridOrder = 0;
    Wire().SeatMoved(12, 5, record);
    EXPECT_EQ(Seat(12).state, kSlotOpen);
    EXPECT_EQ(Seat(5).gridOrder, 0);
    EXPECT_EQ(Seat(2).gridOrder, 1);
    EXPECT_EQ(Seat(1).gridOrder, 2);
    EXPECT_EQ(Seat(0).gridOrder, 3);

    // Bea (place 2) goes to watch: Ann behind her moves up, those ahead stay.
    RoomSlot watching = Player("Bea");
    Wire().SeatMoved(1, 13, watching);
    EXPECT_EQ(Seat(1).state, kSlotOpen);
    EXPECT_EQ(Seat(5).gridOrder, 0);
    EXPECT_EQ(Seat(2).gridOrder, 1);
    EXPECT_EQ(Seat(0).gridOrder, 2);
    EXPECT_EQ(scene.Count("moved 12 5") + scene.Count("moved 1 13"), 2) << scene.All();
}

TEST_F(LobbyRoomTest, MovingTheOwnSeatCarriesItsCarAndTheOwnership)
{
    CreateRoom(12);
    RoomSlot record = Player("Ann", 0);
    Wire().SeatMoved(0, 4, record);
    EXPECT_EQ(session->GetMySlot(), 4);
    EXPECT_EQ(session->GetOwnerSlot(), 4);
    EXPECT_EQ(Seat(4).carId, 7u);   // the car travels with the driver between driver seats
    EXPECT_EQ(Seat(0).state, kSlotOpen);
}

TEST_F(LobbyRoomTest, OnlyACarChangeDrawsAnIcon)
{
    CreateRoom(12);
    Wire().UserJoined(0, 1, Player("Bea", 9));
    const std::size_t drawn = icons.cars.size();
    for (int n = 0; n < 100; ++n)
        Wire().SeatReady(1, n & 1);
    DrivingAids aids;
    aids.abs = 1;
    Wire().SeatDrivingAids(1, aids);
    EXPECT_EQ(icons.cars.size(), drawn);
    CarSetup setup;
    setup.carId = 11;
    Wire().SeatCar(1, setup);
    EXPECT_EQ(icons.cars.back(), 11u);
    EXPECT_EQ(Seat(1).carId, 11u);
}

// The engine's part type.
constexpr int kEngineType = 5;

// The cars' statistics as the garage would hold them, without a device to build the cars: car 11
// grades 1100, car 3 grades 342 and car 40 grades 4000.
void HoldCarGrades()
{
    for (auto [carId, grade] : {std::pair{11, 1100}, std::pair{3, 342}, std::pair{40, 4000}}) {
        CarStat stat;
        stat.carClass = 2;
        stat.carId = carId;
        stat.grade = grade;
        SetCarStat(carId, stat);
    }
}

TEST_F(LobbyRoomTest, AMembersGradeRangeFollowsTheOwnersCarNotHisOwn)
{
    HoldCarGrades();
    CreateRoom(5);
    Wire().UserJoined(0, 1, Player("Bea", 9));
    Wire().Owner(1);
    ASSERT_FALSE(session->IsRoomOwner());
    struct Case {
        std::uint32_t carId, engine, grade;
    } cases[] = {{11, 0, 1100}, {3, 42, 342}};
    for (const Case& c : cases) {
        CarSetup setup;
        setup.carId = c.carId;
        setup.parts[kEngineType] = c.engine;
        Wire().SeatCar(1, setup);
        std::uint32_t min = 0, max = 0;
        session->Room().ComputeGradeRange(min, max, session->Room().IsWideRange(), c.grade);
        EXPECT_EQ(session->Room().GetGradeMin(), min) << c.carId;
        EXPECT_EQ(session->Room().GetGradeMax(), max) << c.carId;
    }
    // Another member's car changes nothing.
    const std::uint32_t min = session->Room().GetGradeMin(), max = session->Room().GetGradeMax();
    Wire().UserJoined(0, 2, Player("Cid", 5));
    CarSetup other;
    other.carId = 40;
    Wire().SeatCar(2, other);
    EXPECT_EQ(session->Room().GetGradeMin(), min);
    EXPECT_EQ(session->Room().GetGradeMax(), max);
    ClearCarStats();
}

TEST_F(LobbyRoomTest, DrivingAidsForTheOwnSeatAreDropped)
{
    CreateRoom();
    DrivingAids aids;
    aids.abs = 1;
    Wire().SeatDrivingAids(0, aids);
    EXPECT_EQ(Seat(0).drivingAids.abs, session->Garage().GetDrivingAids().abs);
    EXPECT_TRUE(log.Contains("received player options changed for ourselves; slotNum=0")) << log.All();
}

// --- Ownership, access and the owner's requests ---------------------------------------------------------

TEST_F(LobbyRoomTest, BecomingOwnerReadiesTheSeatsAndTellsThePlayer)
{
    CreateRoom(12);
    Wire().UserJoined(0, 1, Player("Bea"));
    Wire().SeatReady(0, 0);
    Wire().Owner(1);
    EXPECT_FALSE(session->IsRoomOwner());
    EXPECT_EQ(Seat(0).ready, 1);
    EXPECT_EQ(Seat(1).ready, 1);
    scene.events.clear();
    Wire().Owner(0);
    EXPECT_TRUE(session->IsRoomOwner());
    EXPECT_EQ(scene.Count("owner 0"), 1);
    EXPECT_EQ(scene.Count("chat 2 _qv_client_ str_ch_owner_changed"), 1) << scene.All();
    EXPECT_EQ(scene.Count("message str_be_ch_owner 0"), 1) << scene.All();
    // A seat that is none of the fourteen is refused with its packet and changes nothing.
    EXPECT_FALSE(Wire().Owner(14));
    EXPECT_EQ(session->GetOwnerSlot(), 0);
}

TEST_F(LobbyRoomTest, AccessLinesTellWhatChanged)
{
    CreateRoom();
    Wire().ChannelAccess(false, u"abc");
    Wire().ChannelAccess(true, u"abc");
    Wire().ChannelAccess(false, u"");
    EXPECT_EQ(scene.Count("chat 3 _qv_client_ str_change_chpassword"), 1) << scene.All();
    EXPECT_EQ(scene.Count("chat 3 _qv_client_ str_change_chprivate"), 1) << scene.All();
    EXPECT_EQ(scene.Count("chat 3 _qv_client_ str_change_chpublic"), 1) << scene.All();
}

TEST_F(LobbyRoomTest, FreeSeatsTakeOnlyStatesZeroAndOneFromTheOwner)
{
    CreateRoom(4);
    scene.events.clear();
    session->SetFreeSeatsState(2);
    EXPECT_EQ(scene.Count("free"), 0);
    EXPECT_EQ(Seat(5).state, kSlotClosed);
    session->SetFreeSeatsState(1);
    EXPECT_EQ(scene.Count("free 1"), 1);
    EXPECT_EQ(Seat(5).state, kSlotOpen);
    EXPECT_EQ(Seat(0).state, kSlotTaken);
    Wire().UserJoined(0, 1, Player("Bea"));
    Wire().Owner(1);
    scene.events.clear();
    session->SetFreeSeatsState(0);
    EXPECT_EQ(scene.Count("free"), 0);
    EXPECT_EQ(Seat(5).state, kSlotOpen);
}

TEST_F(LobbyRoomTest, KickByRankCountsFromTheBackOfTheGrid)
{
    CreateRoom(12);
    Wire().UserJoined(0, 1, Player("Bea"));
    Wire().UserJoined(0, 2, Player("Cid"));
    // Grid: Cid 0, Bea 1, Ann 2; position 0 is the last place, Ann's own.
    session->KickByRank(1);
    EXPECT_EQ(Seat(1).state, kSlotOpen);
    EXPECT_EQ(Seat(2).state, kSlotTaken);
    session->KickPlayer(u"Ann");
    EXPECT_EQ(Seat(0).state, kSlotTaken);
    session->KickPlayer(u"Cid");
    EXPECT_EQ(Seat(2).state, kSlotOpen);
}

// The chat's owner commands, as the shipped aliases name them.
const char16_t* ResolveOwnerCommand(const char16_t* word)
{
    const std::u16string typed(word);
    if (typed == u"kick" || typed == u"ban" || typed == u"renameTitle")
        return word;
    return nullptr;
}

TEST_F(LobbyRoomTest, TheChatsKickCommandKicksThroughTheOwnersRequest)
{
    CreateRoom(12);
    Wire().UserJoined(0, 1, Player("Bea"));
    ASSERT_EQ(Seat(1).state, kSlotTaken);
    SetSlashCommandResolver(&ResolveOwnerCommand);
    session->SendChat(u"/kick Bea");
    SetSlashCommandResolver(nullptr);
    EXPECT_EQ(Seat(1).state, kSlotOpen);
}

// --- The course cycle ---------------------------------------------------------------------------------

TEST_F(LobbyRoomTest, CourseCycleTakesTheUsableCoursesInDisplayOrder)
{
    RoomModel& room = session->Room();
    room.SetCourse(2, 0, 1);
    // Grade L1 with dual courses: harbour, random, twin, pines; the unknown and missing names are
    // left out; the room's course keeps its place.
    EXPECT_EQ(room.RebuildCourseCycle(true, 0), -1);
    EXPECT_EQ(room.GetCourseCycle(), (std::vector<std::uint32_t>{1, 4, 3, 2}));
    EXPECT_EQ(room.GetCourseCycleIndex(), 3);
    EXPECT_TRUE(log.Contains("cannot find a course nowhere in [course.Circuit.display]")) << log.All();

    // One team: no dual course; grade F: pines is not permitted, the room's course changes.
    EXPECT_EQ(room.RebuildCourseCycle(false, 5), 1);
    EXPECT_EQ(room.GetCourseCycle(), (std::vector<std::uint32_t>{1, 4}));
    EXPECT_EQ(room.GetCourseCycleIndex(), 0);
}

TEST_F(LobbyRoomTest, CourseCycleWrapsBothWaysAndDrawsOnlyRealCourses)
{
    RoomModel& room = session->Room();
    room.SetCourse(1, 0, 1);
    room.RebuildCourseCycle(true, 0);   // 1, 4 (random), 3, 2
    MersenneTwister random;
    EXPECT_EQ(room.CycleCourse(2, random), 2);   // previous of the first: the last
    EXPECT_EQ(room.CycleCourse(1, random), 1);   // next of the last: the first
    EXPECT_EQ(room.CycleCourse(1, random), 4);   // the random course is a step of the cycle
    EXPECT_EQ(room.CycleCourse(7, random), 4);   // above 3 keeps the course
    EXPECT_EQ(room.CycleCourse(0, random), 1);
    int seen[6] = {};
    for (int n = 0; n < 1000; ++n) {
        const int id = room.CycleCourse(3, random);
        ASSERT_TRUE(id == 1 || id == 2 || id == 3) << id;
        ++seen[id];
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

TEST_F(LobbyRoomTest, SessionCycleChangesTheRoomsCourse)
{
    CreateRoom();
    session->Room().RebuildCourseCycle(true, 0);
    session->CycleCourse(1);
    EXPECT_EQ(session->GetCourseId(), 4u);
    session->CycleCourse(1);
    EXPECT_EQ(session->GetCourseId(), 3u);
}

TEST_F(LobbyRoomTest, TheRandomCourseIsRacedAsADrawnCourseAndComesBackAfterwards)
{
    CreateRoom();
    session->Room().RebuildCourseCycle(true, 0);
    // Not on the random course: nothing is drawn and nothing comes back.
    EXPECT_FALSE(session->DrawRandomCourse());
    session->TakeBackRandomCourse();
    EXPECT_EQ(session->GetCourseId(), 1u);

    session->CycleCourse(1);
    ASSERT_EQ(session->GetCourseId(), 4u);
    ASSERT_TRUE(session->DrawRandomCourse());
    const std::uint32_t drawn = session->GetCourseId();
    EXPECT_TRUE(drawn == 1 || drawn == 2 || drawn == 3) << drawn;
    ASSERT_NE(session->GetCourse(), nullptr);
    EXPECT_FALSE(session->GetCourse()->IsRandom());

    // Back from the race: the random course again, at its place (the next step is twin).
    session->TakeBackRandomCourse();
    EXPECT_EQ(session->GetCourseId(), 4u);
    session->CycleCourse(1);
    EXPECT_EQ(session->GetCourseId(), 3u);
    // The memory is used once.
    session->TakeBackRandomCourse();
    EXPECT_EQ(session->GetCourseId(), 3u);
}

TEST_F(LobbyRoomTest, OnlyTheOwnerTakesTheRoomBackToTheRandomCourse)
{
    CreateRoom();
    session->Room().RebuildCourseCycle(true, 0);
    session->CycleCourse(1);
    ASSERT_TRUE(session->DrawRandomCourse());
    const std::uint32_t drawn = session->GetCourseId();
    Wire().UserJoined(0, 1, Player("Bea"));
    Wire().Owner(1);
    session->TakeBackRandomCourse();
    EXPECT_EQ(session->GetCourseId(), drawn);
}

// --- Starting the race ------------------------------------------------------------------------------

TEST_F(LobbyRoomTest, OnlyTheOwnerStartsTheRaceAndTheDualTeamIsTaken)
{
    struct Case {
        const char* name;
        int ownerSeat;        // after the room is made with the player in seat 0
        std::uint32_t course; // 3: the dual-mode course
        int teams;
        bool starts;
        bool secondTeam;
    };
    const Case cases[] = {
        {"owner", 0, 1, 0, true, false},
        {"owner on a dual course, seat 0 is team 0", 0, 3, 2, true, false},
        {"someone else owns the room", 1, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.events.clear();
        CreateRoom(12);
        Wire().UserJoined(0, 1, Player("Bea"));
        session->Room().SetCourse(static_cast<int>(c.course), 0, 1);
        Wire().TeamCount(c.teams);
        if (c.ownerSeat != 0)
            Wire().Owner(c.ownerSeat);
        session->InitiateCourseLoading();
        EXPECT_EQ(scene.Count("loading"), c.starts ? 1 : 0) << scene.All();
        EXPECT_EQ(session->Community().IsCourseLoading(), c.starts);
        EXPECT_EQ(session->IsOnDualSecondTeam(), c.secondTeam);
        EXPECT_EQ(log.Contains("cannot initiate course loading; not channel owner"), !c.starts) << log.All();
        Wire().EndRace();
        session->LeaveChannel();
    }
}

TEST_F(LobbyRoomTest, TheServersStartTakesTheDualTeamOfTheOwnSeat)
{
    ChannelInfo info;
    info.roomId = 9;
    info.courseId = 3;
    info.teamCount = 2;
    Wire().JoinResult(1, info, 0, 1, 0);
    Wire().StartLoading(true);
    EXPECT_EQ(scene.Count("loading"), 1) << scene.All();
    EXPECT_TRUE(session->IsOnDualSecondTeam());
}

// A player who did not start the race: the server's start marks the course loading, and the
// race's ending clears it (the room would otherwise start the same race again on the return).
TEST_F(LobbyRoomTest, TheRacesEndingEndsTheCourseLoading)
{
    ChannelInfo info;
    info.roomId = 9;
    info.courseId = 1;
    info.teamCount = 1;
    Wire().JoinResult(1, info, 0, 1, 0);
    Wire().StartLoading(true);
    EXPECT_TRUE(session->Community().IsCourseLoading());
    RaceEnding ending;
    ending.count = 2;
    ending.rewards[0].slot = 1;
    ending.rewards[1].slot = 0;
    Wire().RaceEnding(ending);
    EXPECT_FALSE(session->Community().IsCourseLoading());
    EXPECT_TRUE(session->Room().IsInRoom()) << "the player stays in the room";
}

// A repair charge above the prize: the balance goes down to zero at most, never below; a
// plain prize is paid once, to the own seat only.
TEST_F(LobbyRoomTest, ARaceChargeAbovePrizeAndBalanceLeavesZeroMoney)
{
    ChannelInfo info;
    info.roomId = 9;
    info.courseId = 1;
    info.teamCount = 1;
    Wire().JoinResult(1, info, 0, 1, 0);
    struct Case {
        std::int64_t balance;
        std::int32_t points, charge;
        std::int64_t after;
    };
    for (const Case& c : {Case{100, 10, 500, 0}, Case{0, 10, 500, 0}, Case{1000, 10, 500, 510}, Case{0, 300, 100, 200}}) {
        SCOPED_TRACE(c.balance * 1000 + c.charge);
        session->SpendMoney(session->GetMoney());
        session->AddMoney(c.balance);
        ASSERT_EQ(session->GetMoney(), c.balance);
        RaceEnding ending;
        ending.count = 2;
        ending.rewards[0].slot = 0;
        ending.rewards[0].points = 5000;
        ending.rewards[1].slot = 1;
        ending.rewards[1].points = c.points;
        ending.rewards[1].price.money = c.charge;
        Wire().RaceEnding(ending);
        EXPECT_EQ(session->GetMoney(), c.after);
    }
}

// A room left while its race was loading (a test drive ended from its menu, or the server's word
// that the room is gone): the loading ends with the room, so the next room made does not go
// straight to a race of nobody's car on no course.
TEST_F(LobbyRoomTest, LeavingTheRoomEndsItsCourseLoading)
{
    const struct {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"the player leaves", [&] { session->LeaveChannel(); }},
        {"the server reports the room left",
         [&] { Wire().Send(P_LEFT_CHANNEL, [&](PacketBuffer& b) { b.WriteUint32(session->Room().GetRoomId()); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateRoom();
        session->InitiateCourseLoading();
        ASSERT_TRUE(session->Community().IsCourseLoading());
        c.leave();
        EXPECT_FALSE(session->Room().IsInRoom());
        EXPECT_FALSE(session->Community().IsCourseLoading());
        // The next room waits for its owner's start.
        CreateRoom();
        EXPECT_FALSE(session->Community().IsCourseLoading());
        session->LeaveChannel();
    }
}

TEST_F(LobbyRoomTest, AStartOutsideARoomIsLoggedAndIgnored)
{
    Wire().StartLoading(true);
    EXPECT_EQ(scene.Count("loading"), 0);
    EXPECT_FALSE(session->Community().IsCourseLoading());
    EXPECT_TRUE(log.Contains("start loading outside a room; ignored")) << log.All();
}

// --- The own car in a room ------------------------------------------------------------------------------

TEST_F(LobbyRoomTest, ChoosingACarInTheRoomDrawsItsIconOnce)
{
    OwnedCar car;
    car.carId = 9;
    car.itemId = 50;
    session->AddOwnedCar(car, false);
    CreateRoom();
    const std::size_t drawn = icons.cars.size();
    scene.events.clear();
    session->SelectCar(50, 0);
    EXPECT_EQ(Seat(0).carId, 9u);
    ASSERT_EQ(icons.cars.size(), drawn + 1) << "one icon for the one change";
    EXPECT_EQ(icons.cars.back(), 9u);
    EXPECT_EQ(scene.Count("car 0 9"), 1) << scene.All();
    // A car the player does not own changes nothing.
    session->SelectCar(77, 0);
    EXPECT_EQ(Seat(0).carId, 9u);
    EXPECT_EQ(icons.cars.size(), drawn + 1);
}

// --- The room's lines in the chat -----------------------------------------------------------------------

TEST_F(LobbyRoomTest, TheRoomsSystemLinesStayInTheChatHistory)
{
    CreateRoom(12);
    Wire().UserJoined(0, 1, Player("Bea"));
    Wire().Owner(1);
    std::vector<std::string> lines;
    for (const ChatLine& line : session->Community().GetChatHistory())
        lines.push_back(std::to_string(line.kind) + " " + Narrowed(line.text.c_str()));
    EXPECT_EQ(lines, (std::vector<std::string>{"2 str_join_lobby_msg", "2 str_join_channel", "2 str_ch_owner_changed"}));
}

TEST_F(LobbyRoomTest, TheRoomsSystemLinesNameThePlayer)
{
    ASSERT_TRUE(LoadStringTable("Data/string/lines.g"));
    CreateRoom(12);
    Wire().UserJoined(0, 1, Player("Bea"));
    Wire().Owner(1);
    ClearStringTable();
    EXPECT_EQ(scene.Count("chat 2 _qv_client_ Bea joined the room."), 1) << scene.All();
    EXPECT_EQ(scene.Count("chat 2 _qv_client_ Bea runs the room now."), 1) << scene.All();
    EXPECT_FALSE(log.Contains("malformed")) << log.All();
}

// Without the display list: one line, an empty cycle, and the course stays whatever is asked.
class LobbyRoomWithoutDisplayTest : public LobbyRoomTest {
protected:
    LobbyRoomWithoutDisplayTest() : LobbyRoomTest(TestSourcePath("/data/session")) {}
};

TEST_F(LobbyRoomWithoutDisplayTest, EmptyCycleKeepsTheCourse)
{
    CreateRoom();
    session->SetCourse(2);
    session->RebuildCourseCycle(true);
    EXPECT_TRUE(log.Contains("cannot find a definition [course.Circuit.display]")) << log.All();
    EXPECT_TRUE(session->Room().GetCourseCycle().empty());
    EXPECT_EQ(session->Room().GetCourseCycleIndex(), -1);
    for (int how = 0; how < 5; ++how)
        session->CycleCourse(how);
    EXPECT_EQ(session->GetCourseId(), 2u);
}

}  // namespace
