// The session's domain models on their own: the room's seats and settings, the race's car-state
// series and loaded seats, the player's replay folder and balances, the licence records of
// progress, the club of the community and the offline race settings; and each reached on its
// own while the session lives.

#include "core/FileSystem.h"
#include "net/GarageMessages.h"
#include "game/session/CommunityModel.h"
#include "game/session/GameSession.h"
#include "game/session/GarageModel.h"
#include "game/session/OfflineModel.h"
#include "game/session/ProgressModel.h"
#include "game/session/RaceModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionLinks.h"
#include "game/session/SessionListeners.h"
#include "game/session/SessionModels.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the seat record the room tests hand to SeatPlayer. Fields not set here keep RoomSlot's
// defaults, and a caller may change them afterwards, as the grid order is below. The name and its
// terminator must fit in slot.name, because the copy is sized from the source alone.
RoomSlot TakenSeat(const char16_t* name, std::uint32_t carId = 0)
{
    RoomSlot slot;
    slot.state = kSlotTaken;
    slot.carId = carId;
    // The + 1 takes the terminator along and the product turns characters into bytes: "Ann" is 4
    // characters, 8 bytes.
    std::memcpy(slot.name, name, (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t));
    return slot;
}

// Compares addresses rather than contents, so a getter that handed out a copy of a model would
// fail. The null checks on both sides of the session's life show that the getters depend on it and
// leave no stale pointer behind.
TEST(SessionModelsTest, EachDomainIsTheOneSessionsAndNoneOutlivesIt)
{
    LogCapture log;
    EXPECT_EQ(GetGarageModel(), nullptr);
    EXPECT_EQ(GetOfflineModel(), nullptr);
    CreateGameSession(nullptr, 0);
    GameSession* session = GetGameSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(GetGarageModel(), &session->Garage());
    EXPECT_EQ(GetRoomModel(), &session->Room());
    EXPECT_EQ(GetRaceModel(), &session->Race());
    EXPECT_EQ(GetCommunityModel(), &session->Community());
    EXPECT_EQ(GetProgressModel(), &session->Progress());
    EXPECT_EQ(GetOfflineModel(), &session->Offline());
    // Written through the free getter and read through the session, so both must reach the same
    // object. The value 4 lies within the allowed AI counts and comes back unclamped.
    GetOfflineModel()->SetAiCount(4);
    EXPECT_EQ(session->Offline().GetAiCount(), 4u);
    DestroyGameSession();
    EXPECT_EQ(GetGarageModel(), nullptr);
    EXPECT_EQ(GetRoomModel(), nullptr);
    EXPECT_EQ(GetRaceModel(), nullptr);
    EXPECT_EQ(GetCommunityModel(), nullptr);
    EXPECT_EQ(GetProgressModel(), nullptr);
    EXPECT_EQ(GetOfflineModel(), nullptr);
}

// Follows one room through joining, seating, refused input, leaving and going offline. The steps
// build on each other, so the seat numbers and grid orders checked later depend on the earlier
// calls.
TEST(RoomModelTest, AJoinTakesTheRoomAndClearsTheSeatsWhichThenFillOneByOne)
{
    LogCapture log;
    RoomModel room;
    EXPECT_FALSE(room.IsInRoom());
    EXPECT_EQ(room.GetOwnerSlot(), -1);
    // Seat 4 is filled before the join so that the join has something to clear. Without this the
    // check on seat 4 below would pass on an untouched room too.
    ASSERT_TRUE(room.SeatPlayer(0, 4, TakenSeat(u"Old")));

    ChannelInfo info;
    info.roomId = 9;
    info.teamCount = 2;
    info.courseId = 3;
    info.stage = 1;
    info.laps = 4;
    info.playerLimit = 8;
    std::memcpy(info.title, u"Night run", sizeof u"Night run");
    // The last two arguments are the owner's seat and the player's own. They differ here, 2 and 5,
    // which is why the player is not the owner.
    room.Join(info, 2, 5);
    EXPECT_TRUE(room.IsInRoom());
    EXPECT_EQ(room.GetRoomId(), 9u);
    EXPECT_EQ(room.GetTeamCount(), 2);
    EXPECT_EQ(room.GetCourseId(), 3u);
    EXPECT_EQ(room.GetLapCount(), 4u);
    EXPECT_EQ(room.GetPlayerLimit(), 8u);
    EXPECT_EQ(std::u16string(room.GetRoomTitle()), u"Night run");
    EXPECT_EQ(room.GetOwnerSlot(), 2);
    EXPECT_EQ(room.GetMySlot(), 5);
    EXPECT_FALSE(room.IsRoomOwner());
    // A cleared seat is compared with a default-built RoomSlot, so the check holds whatever state
    // the default is.
    EXPECT_EQ(room.GetRoomSlots()[4].state, RoomSlot().state);

    // Mode 0 puts the newcomer at the front and moves the others back; mode 3 only fills.
    ASSERT_TRUE(room.SeatPlayer(0, 0, TakenSeat(u"Ann")));
    // Ann went to grid order 0 first. Bo, seated later in mode 0, takes 0 and pushes Ann to 1.
    ASSERT_TRUE(room.SeatPlayer(0, 1, TakenSeat(u"Bo")));
    RoomSlot quiet = TakenSeat(u"Cy");
    // A grid order set by the caller, so that mode 3 can be seen to keep it: Cy stays at 7, and
    // Ann and Bo are not moved.
    quiet.gridOrder = 7;
    ASSERT_TRUE(room.SeatPlayer(3, 6, quiet));
    EXPECT_EQ(room.GetRoomSlots()[1].gridOrder, 0);
    EXPECT_EQ(room.GetRoomSlots()[0].gridOrder, 1);
    EXPECT_EQ(room.GetRoomSlots()[6].gridOrder, 7);
    // Ann, Bo and Cy; the player seated before the join no longer counts.
    EXPECT_EQ(room.CountRacers(), 3);

    ASSERT_TRUE(room.VacateSeat(0));
    EXPECT_EQ(room.GetRoomSlots()[0].state, kSlotOpen);
    EXPECT_EQ(room.GetRoomSlots()[0].name[0], 0);

    // Seats run from 0 to kRoomSlotCount - 1, that is 0 to 13. One past the end and -1 are both
    // refused with false and a log line that names the operation and the seat.
    EXPECT_FALSE(room.SeatPlayer(0, kRoomSlotCount, TakenSeat(u"Far")));
    EXPECT_FALSE(room.VacateSeat(-1));
    EXPECT_TRUE(log.Has("GameSession: seat out of range; what=UserJoinedCh seat=14")) << log.All();
    EXPECT_TRUE(log.Has("GameSession: seat out of range; what=UserLeftCh seat=-1")) << log.All();

    // kCourseCount is 35, one past the last course. Only the course is refused: it stays at 3 from
    // the join, while the stage from the same call is taken and goes from 1 to 2.
    room.SetCourse(RoomModel::kCourseCount, 2, 3);
    EXPECT_EQ(room.GetCourseId(), 3u);
    EXPECT_EQ(room.GetStage(), 2);
    EXPECT_TRUE(log.Has("GameSession: course out of range; courseId=35")) << log.All();

    room.Leave();
    EXPECT_FALSE(room.IsInRoom());
    EXPECT_EQ(room.GetTeamCount(), 0);
    room.EnterOffline();
    EXPECT_EQ(std::u16string(room.GetRoomTitle()), u"Offline Race");
    EXPECT_TRUE(room.IsRoomOwner());
    EXPECT_EQ(room.GetMySlot(), 0);
}

// The booster rule never travels with the room's creation: the owner races by the rule the
// server lists for the room, as those who join it do; other rooms of the list change nothing.
TEST(RoomModelTest, TheOwnerTakesTheRoomsBoosterRuleFromTheList)
{
    RoomModel room;
    ChannelSettings settings;
    // The rule starts at 1 so that a later 0 can only have come from the list.
    settings.roomFlagD = 1;
    settings.playerLimit = 4;
    room.Create(settings, TakenSeat(u"Owner"));
    // The id is set apart from Create, and it is what ties this room to its entry in the list.
    room.SetRoomId(7);
    ASSERT_EQ(room.GetRoomFlagD(), 1);
    ChannelInfo entries[2];
    entries[0].roomId = 3;
    entries[0].roomFlagD = 1;
    entries[1].roomId = 7;
    entries[1].roomFlagD = 0;
    // A count of 1 shows the room only the first entry, room 3, so the entry for room 7 must not
    // be read yet.
    room.SetChannelList(1, entries);
    EXPECT_EQ(room.GetRoomFlagD(), 1) << "another room's rule";
    room.SetChannelList(2, entries);
    EXPECT_EQ(room.GetRoomFlagD(), 0);
    // Out of the room, a list is only a list.
    room.Leave();
    // Turned back to 1 so that a list still applied after leaving would show up as a change from
    // 0.
    entries[1].roomFlagD = 1;
    room.SetChannelList(2, entries);
    EXPECT_EQ(room.GetRoomFlagD(), 0);
}

// The race model with the models it reads.
struct RaceFixture {
    GarageModel garage;
    RoomModel room;
    OfflineModel offline;
    SessionListeners listeners;
    // Must stay the last member. Members are built in the order they are declared and destroyed in
    // reverse, so the four models handed over here exist before the race model and outlive it.
    RaceModel race{garage, room, offline, listeners};
};

TEST(RaceModelTest, CarStatesGoForwardAcrossTheStampWrapAndEachSeatKeepsItsOwnSeries)
{
    RaceFixture fixture;
    RaceModel& race = fixture.race;
    struct Step {
        int seat;
        std::uint32_t stamp;
        bool accepted;
    };
    // The rows run in order against one model, and each result depends on the stamps taken before
    // it. Newer is judged by the wrapped difference: 5 minus 0xFFFFFFF0 is 21 in 32 bits, so 5 is
    // ahead, while the last row's 4 is one behind 5.
    const Step steps[] = {
        {3, 0xFFFFFFF0u, true},   // the first of a series is always taken
        {3, 0xFFFFFFF0u, false},  // a duplicate
        {3, 0xFFFFFFE0u, false},  // late
        {3, 5u, true},            // past the wrap is newer
        {4, 1u, true},            // another seat has a series of its own
        {3, 4u, false},
    };
    for (const Step& step : steps)
        EXPECT_EQ(race.AcceptCarState(step.seat, step.stamp), step.accepted) << step.seat << " " << step.stamp;
    // One for each refused row: the duplicate, the late stamp and the 4 after 5.
    EXPECT_EQ(race.GetDroppedCarStates(), 3u);

    // A newcomer in the seat starts afresh; so does every seat when a race begins.
    race.RestartSeat(3);
    // Seat 3 stood at 5, so a stamp of 1 would be late had the series not been restarted.
    EXPECT_TRUE(race.AcceptCarState(3, 1u));
    race.ResetCarStamps();
    // Seat 4 stood at 1, so 0 passes only because the reset forgot it. The count of dropped states
    // is not part of the reset and stays at 3.
    EXPECT_TRUE(race.AcceptCarState(4, 0u));
    EXPECT_EQ(race.GetDroppedCarStates(), 3u);

    // A stamp an hour ahead goes on to the race (which refuses it) but holds back nothing.
    EXPECT_TRUE(race.AcceptCarState(4, 40u));
    // Accepted but not kept as the seat's newest stamp. If it were kept, the 80 that follows would
    // count as late. The series goes on from 80, as the refused repeat shows.
    EXPECT_TRUE(race.AcceptCarState(4, 40u + 3600000u));
    EXPECT_TRUE(race.AcceptCarState(4, 80u));
    EXPECT_FALSE(race.AcceptCarState(4, 80u));
}

// The answer is true the first time a seat number is given and false on repeats, so a caller can
// report each seat once. Numbers outside the room, such as 200 and -1, are remembered too, each
// apart from the others.
TEST(RaceModelTest, ASeatWithoutACarIsSaidOnceARace)
{
    RaceFixture fixture;
    RaceModel& race = fixture.race;
    EXPECT_TRUE(race.FirstBadCarSeat(200));
    EXPECT_FALSE(race.FirstBadCarSeat(200));
    EXPECT_TRUE(race.FirstBadCarSeat(-1));
    EXPECT_TRUE(race.FirstBadCarSeat(12));
    EXPECT_FALSE(race.FirstBadCarSeat(12));
    // Resetting the stamps also forgets which seats were reported, so seat 200 is new again in the
    // next race.
    race.ResetCarStamps();
    EXPECT_TRUE(race.FirstBadCarSeat(200));
}

TEST(RaceModelTest, LoadedSeatsAreMarkedClearedWithTheSeatAndAllAtOnce)
{
    LogCapture log;
    RaceFixture fixture;
    RaceModel& race = fixture.race;
    race.MarkSeatLoaded(2);
    race.MarkSeatLoaded(7);
    EXPECT_TRUE(race.IsSlotLoaded(2));
    EXPECT_FALSE(race.IsSlotLoaded(3));
    // Clearing one seat must leave the others alone: seat 7 is still loaded until
    // ClearLoadedSeats.
    race.ClearSeat(2);
    EXPECT_FALSE(race.IsSlotLoaded(2));
    EXPECT_TRUE(race.IsSlotLoaded(7));
    race.ClearLoadedSeats();
    EXPECT_FALSE(race.IsSlotLoaded(7));
    // One past the last seat answers false and logs the seat.
    EXPECT_FALSE(race.IsSlotLoaded(kRoomSlotCount));
    EXPECT_TRUE(log.Has("GameSession: seat out of range; what=IsSlotLoaded seat=14")) << log.All();
}

TEST(RaceModelTest, OfflineTheUploadAndTheBestRunsAreDoneAtOnceForTheRaceListener)
{
    // The scene is both a SessionListener, which is what SetListener takes, and a RaceListener,
    // which is how the fan-out finds it for race events.
    struct Scene : SessionListener, RaceListener {
        void OnUploadFilesDone() override { heard.push_back("OnUploadFilesDone"); }
        void OnRestartRace() override { heard.push_back("OnRestartRace"); }
        std::vector<std::string> heard;
    } scene;
    LogCapture log;
    RaceFixture fixture;
    // The listener and the offline mode must both be in place before the requests, because the
    // answers arrive during the calls themselves. No network is pumped here.
    fixture.listeners.SetListener(&scene);
    fixture.offline.Start();
    fixture.race.UploadFiles();
    fixture.race.StartBestDownloads();
    EXPECT_EQ(scene.heard, (std::vector<std::string>{"OnUploadFilesDone", "OnRestartRace"}));
    EXPECT_FALSE(fixture.race.IsBestDownloadPending(0));
    EXPECT_FALSE(fixture.race.IsBestDownloadPending(1));
}

TEST(GarageModelTest, TheReplayFolderIsTheLoginIdOnlyWhenItIsOneSafeFolder)
{
    struct Case {
        const char16_t* name;
        const char* folder;
    };
    // An empty name, a dot name, or one with a slash or colon falls back to "player" and the
    // player id, 77 here. The last row shows that a name outside ASCII is kept, written as UTF-8.
    const Case cases[] = {
        {u"Kim", "Kim"},
        {u"..", "player77"},
        {u".", "player77"},
        {u"a/b", "player77"},
        {u"c:d", "player77"},
        {u"", "player77"},
        {u"\u4E2D", "\xE4\xB8\xAD"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        GarageModel garage;
        PlayerInfo info;
        std::memcpy(info.name, c.name, (std::char_traits<char16_t>::length(c.name) + 1) * sizeof(char16_t));
        info.playerId = 77;
        info.money = 500;
        info.licenseLevel = 5;
        garage.SetPlayerInfo(info);
        EXPECT_STREQ(garage.GetReplayFolderName(), c.folder);
        EXPECT_EQ(garage.GetMoney(), 500);
        // The level comes back as the player record gave it: 5 in, 5 out, with nothing added.
        EXPECT_EQ(garage.GetNextLicenseLevel(), 5u);
        char path[kMaxPath];
        // The two numbers are padded with zeros to two and three digits, so 4 and 12 become 04 and
        // 012.
        garage.MakeMyBestReplayPath(path, sizeof path, 4, 12);
        EXPECT_EQ(std::string(path), std::string("save/") + c.folder + "/TimeAttack-MyBest-04-012.qvr");
        garage.MakeCarBestReplayPath(path, sizeof path, 4, 12);
        EXPECT_EQ(std::string(path), std::string("save/") + c.folder + "/TimeAttack-CarBest-04-012.qvr");
    }
}

TEST(GarageModelTest, ANewPlayersNameAndAFreshGarage)
{
    GarageModel garage;
    EXPECT_EQ(garage.GetSelectedCarClass(), static_cast<std::uint32_t>(kNoCarGrade));
    EXPECT_TRUE(garage.GetOwnedCars().empty());
    // Longer than the limit on purpose: the name is cut to kPlayerNameSize - 1 characters, which
    // leaves room for the terminator.
    garage.SetPlayerName(u"A name longer than a player name may be");
    EXPECT_EQ(std::char_traits<char16_t>::length(garage.GetPlayerName()),
              static_cast<std::size_t>(kPlayerNameSize - 1));
    garage.AddMoney(10);
    garage.SpendMoney(4);
    EXPECT_EQ(garage.GetMoney(), 6);
}

// A garage holds 45 cars, as the server's list does: a list of 200,000 (a hostile server, a
// profile grown without end) keeps the first 45 with one line, an item listed twice once, and a
// full garage refuses the next car with one line until a car leaves.
TEST(GarageModelTest, TheOwnedCarsAreCappedAndEachItemIsTakenOnce)
{
    LogCapture log;
    GarageModel garage;
    std::vector<OwnedCar> cars;
    cars.push_back(OwnedCar{3, 7, 0, 0});
    cars.push_back(OwnedCar{4, 7, 0, 0});   // the same item again
    for (std::uint32_t n = 0; n < 200000; ++n)
        cars.push_back(OwnedCar{3, 1000 + n, 0, 0});
    garage.SetOwnedCars(cars);
    ASSERT_EQ(garage.GetOwnedCars().size(), static_cast<std::size_t>(kMaxOwnedCars));
    EXPECT_EQ(garage.GetOwnedCars()[0].carId, 3u);
    // The repeated item 7 is skipped without using up a place, so the first car of the loop comes
    // second.
    EXPECT_EQ(garage.GetOwnedCars()[1].itemId, 1000u);
    // Item 7 takes one of the 45 places and the loop's cars the other 44, items 1000 to 1043,
    // which is 1000 + 45 - 2.
    EXPECT_EQ(garage.GetOwnedCars().back().itemId, 1000u + kMaxOwnedCars - 2);
    // With a fresh garage, the first car of the list becomes the selected one.
    EXPECT_EQ(garage.GetSelectedCarItemId(), 7u);
    // The whole log is compared, so the 199,956 cars beyond the limit must share a single line.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"GameSession: car already owned; itemId=7 carId=4",
                                                     "GameSession: more cars than a garage holds, the rest refused; "
                                                     "cars=200002 max=45"}));

    for (std::uint32_t n = 0; n < 1000; ++n)
        EXPECT_FALSE(garage.AddOwnedCar(OwnedCar{5, 500000 + n, 0, 0}, false));
    // A thousand refusals give one line, which names the first car refused.
    EXPECT_EQ(log.Count("GameSession: the garage is full, cars refused; max=45 itemId=500000 carId=5"), 1);
    EXPECT_EQ(log.Lines().size(), 3u) << log.All();
    // Freeing a place lets one more car in and also arms the warning again: the refusal of 600001
    // writes the fourth line.
    ASSERT_TRUE(garage.RemoveOwnedCar(7));
    EXPECT_TRUE(garage.AddOwnedCar(OwnedCar{5, 600000, 0, 0}, false));
    EXPECT_FALSE(garage.AddOwnedCar(OwnedCar{5, 600001, 0, 0}, false));
    EXPECT_EQ(log.Lines().size(), 4u) << log.All();
}

TEST(ProgressModelTest, ACategoryTakesItsRecordsOnceAndOnlyTheSixExist)
{
    LogCapture log;
    ProgressModel progress;
    LicenseRecord first;
    first.time = 61000;
    LicenseRecord second;
    second.time = 59000;
    EXPECT_TRUE(progress.NeedsLicenseRefresh(3));
    EXPECT_TRUE(progress.SetLicenseRecords(3, {first}));
    EXPECT_FALSE(progress.NeedsLicenseRefresh(3));
    // True here says that the category exists, not that the records were stored: the first set,
    // with its one time of 61000, stays.
    EXPECT_TRUE(progress.SetLicenseRecords(3, {second, first}));
    ASSERT_NE(progress.GetLicenseRecords(3), nullptr);
    ASSERT_EQ(progress.GetLicenseRecords(3)->size(), 1u);
    EXPECT_EQ(progress.GetLicenseRecords(3)->front().time, 61000);
    EXPECT_TRUE(progress.NeedsLicenseRefresh(2));

    // The count is 6, so categories run from 0 to 5. Setting one past the end fails with a log
    // line, and reading -1 gives null.
    EXPECT_FALSE(progress.SetLicenseRecords(ProgressModel::kLicenseCategoryCount, {first}));
    EXPECT_EQ(progress.GetLicenseRecords(-1), nullptr);
    EXPECT_TRUE(log.Has("GameSession: no such licence category; category=6")) << log.All();

    RewardRecord rewards[3];
    rewards[0].reason = ProgressModel::kPresentRewardKind;
    rewards[1].reason = 1;
    rewards[2].reason = ProgressModel::kPresentRewardKind;
    EXPECT_FALSE(progress.HasPendingRewards(ProgressModel::kPresentRewardKind));
    // The count of 2 passes only the first two rewards, so the third is never seen.
    progress.AddRewards(2, rewards);
    EXPECT_TRUE(progress.HasPendingRewards(ProgressModel::kPresentRewardKind));
    EXPECT_FALSE(progress.HasPendingRewards(ProgressModel::kMissionRewardKind));
}

TEST(ProgressModelTest, MissionPresentAndChampionshipRewardsWaitAndAreHandedOverOnce)
{
    ProgressModel progress;
    RewardRecord rewards[5];
    // Kind 2 comes twice, at positions 0 and 4, to show that one kind can hold several rewards.
    // Kind 1 is not one that waits, so it is never pending.
    const int reasons[5] = {2, 19, 20, 1, 2};
    for (int n = 0; n < 5; ++n) {
        rewards[n].reason = reasons[n];
        // The position serves as a mark, so the values 0 and 4 taken below prove which rewards
        // came back and that they kept their order.
        rewards[n].value = n;
    }
    progress.AddRewards(5, rewards);
    for (int kind : {2, 19, 20})
        EXPECT_TRUE(progress.HasPendingRewards(kind)) << kind;
    EXPECT_FALSE(progress.HasPendingRewards(1));
    const std::vector<RewardRecord> missions = progress.TakePendingRewards(2);
    ASSERT_EQ(missions.size(), 2u);
    EXPECT_EQ(missions[0].value, 0);
    EXPECT_EQ(missions[1].value, 4);
    EXPECT_FALSE(progress.HasPendingRewards(2));
    // Taking a kind empties that kind alone: a second take of 2 finds nothing, while 19 is still
    // pending at the end.
    EXPECT_TRUE(progress.TakePendingRewards(2).empty());
    EXPECT_EQ(progress.TakePendingRewards(20).size(), 1u);
    EXPECT_TRUE(progress.TakePendingRewards(1).empty());
    EXPECT_TRUE(progress.HasPendingRewards(19));
}

TEST(CommunityModelTest, TheClubTheListsAndTheLastChatTime)
{
    // Borrowed for the models the community model is built on. It is declared first so that it
    // outlives the community model.
    RaceFixture models;
    CommunityModel community(models.garage, models.room, models.offline, models.listeners, 1234);
    EXPECT_EQ(community.GetLastChatTime(), 1234u);
    EXPECT_FALSE(community.HasClub());
    community.SetClub(u"Drifters", 3);
    EXPECT_TRUE(community.HasClub());
    EXPECT_EQ(std::u16string(community.GetClubName()), u"Drifters");
    EXPECT_EQ(community.GetClubGrade(), 3u);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_NE(community.GetCommunityList(kind), nullptr) << kind;
    // Kinds run from 0 to 2; any past them, like 3 here, has no list and gives null.
    EXPECT_EQ(community.GetCommunityList(3), nullptr);
    EXPECT_NE(community.GetCommunityList(0), community.GetCommunityList(2));
}

TEST(OfflineModelTest, OfflineIsForTheRestOfTheRunAndItsSettingsAreClamped)
{
    OfflineModel offline;
    EXPECT_FALSE(offline.IsOffline());
    EXPECT_EQ(offline.GetAiCount(), 1u);
    EXPECT_EQ(offline.GetAiDifficulty(), 2u);
    EXPECT_EQ(offline.GetAiCarLimit(), 2u);
    offline.Start();
    EXPECT_TRUE(offline.IsOffline());
    struct Case {
        int n;
        std::uint32_t count, difficulty, limit;
    };
    // Each setting has its own range: the count 0 to 11, the difficulty 1 to 3, the car limit 1 to
    // 4. So 0 stays 0 as a count but is raised to 1 for the other two, and 11 passes as a count
    // but is cut to 3 and 4.
    const Case cases[] = {{-3, 0, 1, 1}, {0, 0, 1, 1}, {2, 2, 2, 2}, {11, 11, 3, 4}, {40, 11, 3, 4}};
    for (const Case& c : cases) {
        offline.SetAiCount(c.n);
        offline.SetAiDifficulty(c.n);
        offline.SetAiCarLimit(c.n);
        EXPECT_EQ(offline.GetAiCount(), c.count) << c.n;
        EXPECT_EQ(offline.GetAiDifficulty(), c.difficulty) << c.n;
        EXPECT_EQ(offline.GetAiCarLimit(), c.limit) << c.n;
    }
}

// The mode is decided in one place: every model's link is the offline answers while the run is
// offline and the wire before, and a model on its own follows the mode as it changes.
TEST(OfflineModelTest, TheModeHandsEveryModelItsSide)
{
    OfflineModel offline;
    // Compares the address of each link, so the model must hand out the shared link objects
    // themselves.
    const auto expectSides = [&](bool off) {
        EXPECT_EQ(&offline.Garage(), off ? &OfflineGarageLink() : &WireGarageLink());
        EXPECT_EQ(&offline.Community(), off ? &OfflineCommunityLink() : &WireCommunityLink());
        EXPECT_EQ(&offline.Room(), off ? &OfflineRoomLink() : &WireRoomLink());
        EXPECT_EQ(&offline.Race(), off ? &OfflineRaceLink() : &WireRaceLink());
        EXPECT_EQ(&offline.Progress(), off ? &OfflineProgressLink() : &WireProgressLink());
        EXPECT_EQ(&offline.Connection(), off ? &OfflineConnectionLink() : &WireConnectionLink());
    };
    expectSides(false);
    LogCapture log;
    GarageModel garage;
    // Attached once, before the mode changes, and not again. The purchase after Start therefore
    // shows that the garage asks the offline model for its link at each call rather than keeping
    // the first one.
    garage.Attach(nullptr, &offline, nullptr);
    garage.BuyGarageSlot();   // online the server's answer adds the slot, later
    EXPECT_EQ(garage.GetExtraGarageSlots(), 0u);
    offline.Start();
    expectSides(true);
    garage.BuyGarageSlot();   // offline at once
    // One slot after two purchases: the online one added nothing by itself.
    EXPECT_EQ(garage.GetExtraGarageSlots(), 1u);
}

}  // namespace
