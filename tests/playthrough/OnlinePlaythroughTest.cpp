// An online race played through by two real games against the protocol test server (a real
// process on loopback ports), each game in its own run folder and on its own X server, driven by
// the clicks and keys a player makes (the computer drives each player's car). Each starts as a
// newcomer: the logo, a driver's name, the licence centre left for the garage, whose "Race online"
// leads offline to the login scene; the installation's server list (its "Data/server.g") names the
// test server. Carol logs in and makes a room, Alice logs in and joins it from the channel list,
// Alice gets ready, Carol starts, the race loads on both. Carol's car drives from the start;
// Alice's stands for 6 s before it drives. Carol chats and whispers to Alice during the race.
// Both cars finish and both see the results; each game drew the other's car where that car's own
// game had it, and both agree on the order and the times. Another race is left from the race menu;
// in another Alice never drives, and her game ends it as Carol's does; in another nobody finishes
// and the race's time limit ends it in both.
// Each game's pictures are kept in its run folder's "shots/".

#include "car/Replay.h"
#include "tests/playthrough/GameScreens.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

using namespace playthrough;

namespace {

constexpr unsigned long kKeyLights = 0x6c;   // "l", the "light" action's key

// The buttons, from Asset/Data/ui.g.
constexpr Point kLicenseToGarage = ButtonCentre(212, 150, 310, 20, 120, 28);      // licenseSelectWin.licenseGarageBtn
constexpr Point kMainMenuOnline = ButtonCentre(16, 220, 12, 136, 160, 32);        // mainMenu.onlineRaceBtn
constexpr Point kAccountEdit = ButtonCentre(680, 160, 130, 140, 170, 22);         // loginWin.accEdit
constexpr Point kPasswordEdit = ButtonCentre(680, 160, 130, 104, 170, 22);        // loginWin.pwdEdit
constexpr Point kCreateRoom = ButtonCentre(216, 8, 304, 214, 136, 32);            // newChannelListWin.createChannelBtn
constexpr Point kJoinRoom = ButtonCentre(216, 8, 16, 214, 136, 32);               // newChannelListWin.joinChannelBtn
constexpr Point kFirstRoomRow = {216 + 16 + 120, kScreenHeight - (8 + 300 + 340) + 2 + 13};  // channelList, row 1
// The creation window sits in the channel list's window: its bounds count from that window's.
constexpr Point kAnyCar = ButtonCentre(216 + 262, 8 + 174, 16, 148, 16, 24);      // newCreateChannelWin.unlimitedChk's box
constexpr Point kCreateRoomOk = ButtonCentre(216 + 262, 8 + 174, 110, 16, 130, 32);  // newCreateChannelWin.createChannelOkBtn
// The kick button of a rank row (rankWin.rankKickN, rows 20 apart from the top).
constexpr Point RankKick(int row) { return ButtonCentre(8, 400, 198, 265 - 20 * row, 22, 18); }
constexpr Point kFewerPlayers = ButtonCentre(216 + 262, 8 + 174, 140 + 120 - 24, 212, 24, 24);  // numPlayersSpin's right arrow: 8, 6, 4, 2

// Where the room window (newChannelWin at 216, 8; 800 x 712) puts seat card `card` of a room of
// `seats`: rows of two from the lowest up, even cards on the right, 264 x 48 with a margin of 16
// and 8 between the rows.
constexpr Point SeatCard(int seats, int card)
{
    const int rows = (seats + 1) / 2;
    const int top = 712 - 16 - (48 + 8) * (rows - 1 - card / 2);
    return ButtonCentre(216, 8, card % 2 == 0 ? 800 - 16 - 264 : 16, top - 48, 264, 48);
}
// The player menu ("channelPopup") opens with its top left at the pointer, a row an item: the
// fifth is "kick".
constexpr int kMenuRowHeight = 16;
constexpr Point MenuItem(Point pointer, int item)
{
    return {pointer.x + 40, pointer.y + 2 + item * kMenuRowHeight + kMenuRowHeight / 2};
}
// A seat of the starting grid's list (startGridWin.seatList): seats 0 to 5 down the first column,
// 6 to 11 down the second, 262 x 50 each.
constexpr Point GridSeat(int seat)
{
    return ButtonCentre(216 + 112 + 16, 8 + 136 + 60, 6 + seat / 6 * (262 + 8), 340 - 6 - 50 - seat % 6 * (50 + 4), 262, 50);
}

// Alice's car stands this long after the start signal before the computer drives it: she
// finishes that much later, within the 15 s Carol's game waits after its own finish (the
// computer's lap times vary by some seconds on a loaded machine).
constexpr int kAliceStandsMs = 6000;
// The login window, the list of rooms and the window that makes one (Asset/Data/ui.g).
constexpr const char kLoginWindow[] = "loginWin";
constexpr const char kRoomListWindow[] = "newChannelListWin";
constexpr const char kCreateRoomWindow[] = "newCreateChannelWin";
// What the race logs when its chat key has given the keys to the chat input.
constexpr const char kChatInputOpen[] = "RacingScene: the chat input takes the keys";
// What a game logs when a racer in its room has got ready.
constexpr const char kSeatReady[] = "GameSession: a seat is ready; ";
constexpr std::int32_t kRenderDelayMs = 100;   // the other player's car is shown so far behind, at least

// The lines of a game's output that hold text.
std::vector<std::string> LinesWith(Player& player, const std::string& text)
{
    player.Count(text);
    std::vector<std::string> found;
    for (const std::string& line : player.Game().Output())
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

// The value of key= in a log line ("" without it).
std::string Field(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

std::vector<int> Numbers(const std::string& list)
{
    std::vector<int> numbers;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        numbers.push_back(std::atoi(item.c_str()));
    return numbers;
}

// The race's recording a game kept as its last replay ("save/<login>/LastReplay.qvr").
bool ReadLastReplay(const fs::path& run, ReplayData& replay)
{
    const fs::path saves = run / "save";
    if (!fs::exists(saves))
        return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(saves))
        if (fs::exists(entry.path() / "LastReplay.qvr"))
            return ReadReplay(replay, (entry.path() / "LastReplay.qvr").c_str());
    return false;
}

float ForwardAngle(const Quaternion& a, const Quaternion& b)
{
    const Vector3 fa = a.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    const Vector3 fb = b.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    return Vector3::AngleBetween(fa, fb);
}

// A run folder whose "Resource" is the build's but for the server list, which names the test
// server's login port as the first server ("Main Server", the setting "defaultServer"'s default).
fs::path MakeOnlineRunDirectory(const std::string& name, std::uint16_t loginPort)
{
    const fs::path directory = fs::absolute(name);
    fs::remove_all(directory);
    const fs::path built = fs::path(GameRunDir()) / "Resource";
    fs::create_directories(directory / "Resource" / "Data");
    for (const fs::directory_entry& entry : fs::directory_iterator(built))
        if (entry.path().filename() != "Data")
            fs::create_directory_symlink(entry.path(), directory / "Resource" / entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(built / "Data")) {
        if (entry.path().filename() == "server.g")
            continue;
        if (entry.is_directory())
            fs::create_directory_symlink(entry.path(), directory / "Resource" / "Data" / entry.path().filename());
        else
            fs::create_symlink(entry.path(), directory / "Resource" / "Data" / entry.path().filename());
    }
    std::ofstream servers(directory / "Resource" / "Data" / "server.g");
    servers << "servers\n    server\n        name \"Main Server\"\n        address 127.0.0.1:" << loginPort << "\n";
    return directory;
}

class OnlinePlaythroughXvfbTest : public ::testing::Test {
protected:
    // The server's whole report (every message both ways) beside the run folders.
    ~OnlinePlaythroughXvfbTest() override
    {
        if (std::FILE* file = std::fopen("server.txt", "wb")) {
            const std::string all = server.All();
            std::fwrite(all.data(), 1, all.size(), file);
            std::fclose(file);
        }
    }

    // Reads every game's output and the server's reports until done holds.
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            server.Reports("none");
            Player::Pause(100);
        }
        return true;
    }

    // Waits ms while reading the games' output as it comes (a game whose output is not read
    // stalls once the pipe is full).
    void Wait(int ms, std::initializer_list<Player*> players)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            for (Player* player : players)
                player->Count("\x01");
            server.Reports("none");
            Player::Pause(100);
        }
    }

    // Clicks there until the server reports what the click sends, a few times at most (a player
    // clicks again when nothing comes of a click), reading the games' output meanwhile. Each wait
    // is long enough that a click the game took is never made twice.
    bool ClickUntil(Player& player, Point point, const std::string& report, std::initializer_list<Player*> players,
                    int clicks = 4)
    {
        const TestServer::Pump read = [&] {
            for (Player* each : players)
                each->Count("\x01");
        };
        for (int click = 0; click < clicks; ++click) {
            if (!player.Click(point))
                return false;
            if (!server.Await(report, read, 10000).empty())
                return true;
        }
        return false;
    }

    // A newcomer's way from the logo to the login scene: a driver's name, the licence centre
    // left for the garage, its "Race online".
    void ToTheLogin(Player& player, const std::string& driver)
    {
        ASSERT_TRUE(player.Game().WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout)) << "the game did not start";
        ASSERT_TRUE(player.SkipLogo(true)) << "no name window on a first start";
        ASSERT_TRUE(player.WaitForWindow("sorvandaWin")) << "the name window did not show";
        ASSERT_TRUE(player.TypeInto(kNameEdit, driver));
        ASSERT_TRUE(player.Key(kKeyReturn));
        ASSERT_TRUE(player.WaitForScene("license")) << "no licence centre after the name";
        ASSERT_TRUE(player.WaitForWindow("licenseSelectWin")) << "the licence centre's list did not show";
        ASSERT_TRUE(player.Click(kLicenseToGarage));
        ASSERT_TRUE(player.WaitForScene("newGarage")) << "no garage from the licence centre";
        ASSERT_TRUE(player.WaitForWindow("mainMenu")) << "no main menu";
        EXPECT_TRUE(player.Keep("01_garage_offline"));
        ASSERT_TRUE(player.Click(kMainMenuOnline));
        ASSERT_TRUE(player.WaitForScene("login")) << "\"Race online\" offline does not lead to the login";
        ASSERT_TRUE(player.WaitForWindow(kLoginWindow)) << "the login window did not show";
        EXPECT_TRUE(player.Keep("02_login"));
    }

    // The account and its password typed into the login scene; Enter logs in.
    void LogIn(Player& player, const std::string& account, const std::string& password)
    {
        ASSERT_TRUE(player.TypeInto(kAccountEdit, account));
        ASSERT_TRUE(player.TypeInto(kPasswordEdit, password));
        ASSERT_TRUE(player.Key(kKeyReturn));
        ASSERT_TRUE(Until([&] { return player.Count("SceneManager: scene loaded; name=newGarage") >= 2; }, kSceneTimeout))
            << "no garage after the login\n" << server.All();
        ASSERT_TRUE(player.WaitForWindow("mainMenu")) << "no main menu after the login";
        EXPECT_TRUE(player.Keep("03_garage_online"));
    }

    // Both from the logo to the online garage, Carol first.
    void BothLogIn(Player& carol, Player& alice);

    // Both log in and meet in Carol's room; Alice gets ready, Carol starts and the race loads on
    // both.
    void MeetAndStart(Player& carol, Player& alice);

    // Carol types a chat line and a whisper to Alice while racing: each reaches the other game
    // whole and is shown there once, with one sender name.
    void ChatDuringTheRace(Player& carol, Player& alice);

    // The whole way: both log in, meet in Carol's room, race one lap, see the results and the
    // prizes and come back to the room; both games saw one race.
    void RaceEachOther();

    // Where each game drew the other player's car (its recording) against where that player's
    // own game had it a frame earlier, and the statistics of the cars placed from the states.
    void CompareTheGames(Player& carol, Player& alice);

    TestServer server;
};

void OnlinePlaythroughXvfbTest::BothLogIn(Player& carol, Player& alice)
{
    ToTheLogin(carol, "carol");
    if (HasFatalFailure())
        return;
    ToTheLogin(alice, "alice");
    if (HasFatalFailure())
        return;
    LogIn(carol, "carol", "abcdefghijklmnopq");
    if (HasFatalFailure())
        return;
    LogIn(alice, "alice", "wonderland");
}

void OnlinePlaythroughXvfbTest::MeetAndStart(Player& carol, Player& alice)
{
    BothLogIn(carol, alice);
    if (HasFatalFailure())
        return;

    // Carol makes a room for any car.
    ASSERT_TRUE(carol.Click(kMainMenuOnline));
    ASSERT_TRUE(carol.WaitForWindow(kRoomListWindow)) << "no list of rooms";
    EXPECT_TRUE(carol.Keep("04_channel_list"));
    ASSERT_TRUE(carol.Click(kCreateRoom));
    ASSERT_TRUE(carol.WaitForWindow(kCreateRoomWindow)) << "no room to make";
    ASSERT_TRUE(carol.Click(kAnyCar));
    EXPECT_TRUE(carol.Keep("05_create_room"));
    ASSERT_TRUE(carol.Click(kCreateRoomOk));
    ASSERT_FALSE(server.Await("room id=1 created", 20000).empty()) << server.All();

    // Alice finds it on her list and joins.
    ASSERT_TRUE(alice.Click(kMainMenuOnline));
    ASSERT_TRUE(alice.WaitForWindow(kRoomListWindow)) << "no list of rooms";
    EXPECT_TRUE(alice.Keep("04_channel_list"));
    ASSERT_TRUE(alice.Click(kFirstRoomRow));
    ASSERT_TRUE(alice.Click(kJoinRoom));
    ASSERT_FALSE(server.Await("room joined=1", 20000).empty()) << server.All();
    ASSERT_TRUE(alice.WaitForWindow("newChannelWin")) << "Alice's room did not show";
    EXPECT_TRUE(alice.Keep("05_room"));

    // Alice gets ready; Carol starts. Each click needs its window to take input: Alice's room
    // window opens once her game has the room the server sent, and Carol's start button is
    // enabled once her game has the server's word that Alice is ready. A loaded machine may draw
    // either a second or more late, so each clicks again when the server saw nothing of a click.
    ASSERT_TRUE(ClickUntil(alice, kRoomStart, "packet port=channel type=1120", {&carol, &alice})) << "Alice's ready was not sent\n"
                                                                                 << server.All();
    ASSERT_TRUE(Until([&] { return alice.Count("\x01") >= 0 && carol.Count(kSeatReady) > 0; }, kSceneTimeout))
        << "Carol's game did not hear that Alice is ready\n" << server.All();
    EXPECT_TRUE(carol.Keep("06_room"));
    ASSERT_TRUE(ClickUntil(carol, kRoomStart, "packet port=channel type=1045", {&carol, &alice})) << "Carol's start was not sent\n"
                                                                                << server.All();

    ASSERT_TRUE(Until([&] {
                    const int carolRacing = carol.Count("SceneManager: scene loaded; name=racing");
                    const int aliceRacing = alice.Count("SceneManager: scene loaded; name=racing");
                    return carolRacing > 0 && aliceRacing > 0;
                },
                      kSceneTimeout))
        << "the race did not load on both\n" << server.All();
}

void OnlinePlaythroughXvfbTest::ChatDuringTheRace(Player& carol, Player& alice)
{
    // The chat key (Enter, held until the input opens) gives the keys to the input; Space is a
    // letter there, Enter sends.
    ASSERT_TRUE(carol.HoldKeyUntil(kKeyReturn, kChatInputOpen)) << "the chat key did not open the input";
    ASSERT_TRUE(carol.Type("hello world"));
    ASSERT_TRUE(carol.Key(kKeyReturn));
    ASSERT_TRUE(Until([&] { return carol.Count("RaceChat: line shown; kind=0 text=[Carol]: hello world") > 0 &&
                                   alice.Count("RaceChat: line shown; kind=0 text=[Carol]: hello world") > 0; },
                      std::chrono::seconds(20)))
        << "the chat line did not reach both\n" << server.All();
    // Past the chat's flood guard.
    Wait(2500, {&carol, &alice});
    ASSERT_TRUE(carol.HoldKeyUntil(kKeyReturn, kChatInputOpen)) << "the chat key did not open the input again";
    ASSERT_TRUE(carol.Type("/w alice hi there"));
    ASSERT_TRUE(carol.Key(kKeyReturn));
    ASSERT_TRUE(Until([&] { return carol.Count("RaceChat: line shown; kind=5") >= 0 &&
                                   alice.Count("RaceChat: line shown; kind=4 text=") > 0; },
                      std::chrono::seconds(20)))
        << "the whisper did not reach Alice\n" << server.All();
    Wait(1500, {&carol, &alice});
    EXPECT_TRUE(alice.Keep("07_race_chat"));
    EXPECT_TRUE(carol.Keep("07_race_chat"));
    // Each line whole, once, with one sender name (the whisper's words are the language's).
    EXPECT_EQ(alice.Count("RaceChat: line shown; kind=0 text=[Carol]: hello world"), 1);
    EXPECT_EQ(alice.Count("RaceChat: line shown; kind=0"), 1) << "more room chat than was typed";
    EXPECT_EQ(carol.Count("text=[Carol]: hello "), carol.Count("text=[Carol]: hello world")) << "the line went out at the space";
    for (auto [player, kind, name] : {std::tuple{&alice, "kind=4", "Carol"}, std::tuple{&carol, "kind=5", "lice"}}) {
        const std::vector<std::string> lines = LinesWith(*player, std::string("RaceChat: line shown; ") + kind + " text=");
        ASSERT_EQ(lines.size(), 1u) << "the whisper not shown once";
        const std::string& line = lines[0];
        EXPECT_NE(line.find("hi there"), std::string::npos) << line;
        const std::size_t first = line.find(name);
        EXPECT_NE(first, std::string::npos) << line;
        EXPECT_EQ(line.find(name, first + 1), std::string::npos) << "two sender names: " << line;
    }
}

void OnlinePlaythroughXvfbTest::RaceEachOther()
{
    ASSERT_TRUE(server.IsRunning());
    ExtraXServer second;
    ASSERT_FALSE(second.Display().empty()) << "no second X server (Xvfb)";

    Player carol(MakeOnlineRunDirectory("online_carol", server.LoginPort()), "shots");
    // Alice's car stands first: the computer drives it from kAliceStandsMs after the start.
    Player alice(MakeOnlineRunDirectory("online_alice", server.LoginPort()), "shots", second.Display(),
                 {"TARVENNE_AUTOPILOT", "TARVENNE_AUTOPILOT_AFTER=" + std::to_string(kAliceStandsMs)});
    MeetAndStart(carol, alice);
    if (HasFatalFailure())
        return;

    // The race runs to its end; Carol chats on the way, once both have the start signal; both
    // see the results.
    ASSERT_TRUE(Until([&] { return carol.Count("RacingScene: the start signal") > 0 && alice.Count("RacingScene: the start signal") > 0; },
                      kSceneTimeout))
        << "the race did not start on both\n" << server.All();
    ChatDuringTheRace(carol, alice);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Until([&] {
                    // Both read every time: an unread game stalls on its output.
                    const int carolResults = carol.Count("RacingScene: results shown");
                    const int aliceResults = alice.Count("RacingScene: results shown");
                    return carolResults > 0 && aliceResults > 0;
                },
                      kRaceTimeout))
        << "the race did not end with results on both\n" << server.All();
    for (Player* player : {&carol, &alice})
        EXPECT_TRUE(player->WaitForWindow("resultsWin")) << "the results did not show";
    EXPECT_TRUE(carol.Keep("08_results"));
    EXPECT_TRUE(alice.Keep("08_results"));
    EXPECT_FALSE(server.Reports("packet port=channel type=1122").empty()) << "no race result reached the server";
    // Each race reports its frame times with the results.
    EXPECT_EQ(carol.Count("RacingScene: frame times; frames="), 1);
    EXPECT_EQ(alice.Count("RacingScene: frame times; frames="), 1);

    // The same order and the same times in both games.
    const std::vector<std::string> carolOver = LinesWith(carol, "RacingScene: race over; ");
    const std::vector<std::string> aliceOver = LinesWith(alice, "RacingScene: race over; ");
    ASSERT_EQ(carolOver.size(), 1u);
    ASSERT_EQ(aliceOver.size(), 1u);
    EXPECT_EQ(Field(carolOver[0], "seats"), Field(aliceOver[0], "seats")) << carolOver[0] << "\n" << aliceOver[0];
    const std::vector<int> carolTimes = Numbers(Field(carolOver[0], "times"));
    const std::vector<int> aliceTimes = Numbers(Field(aliceOver[0], "times"));
    ASSERT_EQ(carolTimes.size(), 2u) << carolOver[0];
    ASSERT_EQ(aliceTimes.size(), 2u) << aliceOver[0];
    for (std::size_t i = 0; i < carolTimes.size(); ++i) {
        EXPECT_GT(carolTimes[i], 0) << "a car had not finished in Carol's game: " << carolOver[0];
        EXPECT_LE(std::abs(carolTimes[i] - aliceTimes[i]), 40) << carolOver[0] << "\n" << aliceOver[0];
    }

    // The results' continue: back to the room in the garage (through the prize window when the
    // game shows one).
    for (Player* player : {&carol, &alice}) {
        ASSERT_TRUE(player->Click(kResultsContinue));
        ASSERT_TRUE(Until([&] { return player->Count("RacingScene: rewards shown") > 0 ||
                                       player->Count("SceneManager: scene loaded; name=newGarage") >= 3; },
                          kSceneTimeout))
            << "the results' continue leads nowhere";
        if (player->Count("RacingScene: rewards shown") > 0) {
            EXPECT_TRUE(player->WaitForWindow("rewardWin")) << "the prize window did not show";
            EXPECT_TRUE(player->Keep("09_rewards"));
            ASSERT_TRUE(player->Click(kRewardContinue));
        }
    }
    for (Player* player : {&carol, &alice}) {
        ASSERT_TRUE(player->WaitForScene("newGarage", 3)) << "no way back to the garage after the race";
        EXPECT_TRUE(player->WaitForWindow("newChannelWin")) << "the room did not show again";
        EXPECT_TRUE(player->Keep("10_room_again"));
    }
    // Back for good: neither goes to the track again by itself. Nothing comes to wait for here: the
    // games are watched for a while, reading their output.
    Wait(8000, {&carol, &alice});
    EXPECT_EQ(carol.Count("SceneManager: scene loaded; name=racing"), 1);
    EXPECT_EQ(alice.Count("SceneManager: scene loaded; name=racing"), 1);
    EXPECT_EQ(carol.Faults(), "");
    EXPECT_EQ(alice.Faults(), "");
    CompareTheGames(carol, alice);
}

void OnlinePlaythroughXvfbTest::CompareTheGames(Player& carol, Player& alice)
{
    // Placed from the states nearly all the race (the race's totals, said when it ends), and
    // mostly between two of them. How far behind each game showed the other car, from the race
    // ms on (the delay grows where the states come late).
    std::vector<std::pair<std::int32_t, std::int32_t>> delays[2];
    for (int g = 0; g < 2; ++g) {
        Player* player = g == 0 ? &carol : &alice;
        const std::vector<std::string> lines = LinesWith(*player, "RemoteCar[");
        std::string line;
        for (const std::string& each : lines) {
            if (each.find("race totals") != std::string::npos)
                line = each;
            if (each.find("render delay;") != std::string::npos)
                delays[g].push_back({std::atoi(Field(each, "raceMs").c_str()), std::atoi(Field(each, "ms").c_str())});
        }
        ASSERT_FALSE(line.empty()) << "no remote car's totals";
        std::printf("game %d: %s\n", g, line.substr(line.find("RemoteCar[")).c_str());
        EXPECT_GE(std::atoi(Field(line, "packet").c_str()), 90) << line;
        EXPECT_GE(std::atoi(Field(line, "interpolated").c_str()), 60) << line;
    }
    const auto delayAt = [](const std::vector<std::pair<std::int32_t, std::int32_t>>& changes, std::int32_t ms) {
        std::int32_t delay = kRenderDelayMs;
        for (const auto& change : changes)
            if (change.first <= ms)
                delay = change.second;
        return delay;
    };
    // Compared while both games raced: up to the first race's end, and not where a game stood
    // still (a long frame on this shared machine: the other car waits for states the game did not
    // take in, then catches up within the blend).
    std::int32_t raceOverMs = 0x7FFFFFFF;
    std::vector<std::pair<std::int32_t, std::int32_t>> stalls;   // race ms from, to
    for (Player* player : {&carol, &alice}) {
        for (const std::string& line : LinesWith(*player, "RacingScene: race over; "))
            raceOverMs = std::min(raceOverMs, std::atoi(Field(line, "raceMs").c_str()));
        for (const std::string& line : LinesWith(*player, "RacingScene: long frame; ")) {
            const std::int32_t at = std::atoi(Field(line, "raceMs").c_str());
            // After the stall the other game's states of that time come through the loaded
            // machine (the server's relay too), behind the render delay and the blend.
            stalls.push_back({at - 200, at + std::atoi(Field(line, "ms").c_str()) + 800});
        }
    }
    ReplayData replays[2];
    ASSERT_TRUE(ReadLastReplay(carol.Shots().parent_path(), replays[0])) << "no recording of Carol's race";
    ASSERT_TRUE(ReadLastReplay(alice.Shots().parent_path(), replays[1])) << "no recording of Alice's race";
    ASSERT_EQ(replays[0].users.size(), 2u);
    ASSERT_EQ(replays[1].users.size(), 2u);
    const std::size_t frames[2] = {replays[0].states.size() / 2, replays[1].states.size() / 2};
    const std::size_t last = std::min({frames[0], frames[1], std::size_t(std::max(raceOverMs / 100 - 1, 0))});
    ASSERT_GT(last, 500u) << "shorter than 50 s";
    int skipped = 0;
    float worst = 0.0f;
    float worstAngle = 0.0f;
    int compared = 0;
    // Frame k of one game's recording holds the other car as shown its delay behind: its own
    // game's recording that much earlier, between two of its frames. From the start signal on.
    for (int g = 0; g < 2; ++g) {
        const int other = 1 - g;
        // The other player's car is the same racer index in both recordings (slot order).
        const int car = other;
        for (std::size_t k = 55; k < last; ++k) {
            const std::int32_t ms = std::int32_t(k) * 100;
            bool stalled = false;
            for (const auto& stall : stalls)
                stalled = stalled || (ms >= stall.first && ms <= stall.second);
            if (stalled) {
                ++skipped;
                continue;
            }
            const CarStateRecord& drawn = replays[g].states[k * 2 + std::size_t(car)];
            const std::int32_t ownMs = ms - delayAt(delays[g], ms);
            const std::size_t before = std::size_t(ownMs / 100);
            const float share = float(ownMs % 100) / 100.0f;
            const CarStateRecord& a = replays[other].states[before * 2 + std::size_t(car)];
            const CarStateRecord& b = replays[other].states[(before + 1) * 2 + std::size_t(car)];
            const Vector3 own = a.position + (b.position - a.position) * share;
            const float distance = Vector3::Distance(drawn.position, own);
            const float angle = ForwardAngle(drawn.orientation, Quaternion::Slerp(a.orientation, b.orientation, share));
            EXPECT_LT(distance, 1.5f) << "game " << g << " frame " << k;
            EXPECT_LT(angle, 10.0f * 3.14159265f / 180.0f) << "game " << g << " frame " << k;
            worst = std::max(worst, distance);
            worstAngle = std::max(worstAngle, angle);
            ++compared;
        }
    }
    std::printf("compared %d frames (%d skipped in %zu stalls); worst %.3f m, %.2f degrees\n", compared, skipped,
                stalls.size(), worst, worstAngle * 180.0f / 3.14159265f);
    // The stalls may not eat the comparison: at least 25 s of the race each way.
    EXPECT_GE(compared, 2 * 250);
}

TEST_F(OnlinePlaythroughXvfbTest, TwoPlayersMeetInARoomRaceOnceAndBothSeeTheResults)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_online_xvfb test)";
    RaceEachOther();
}

// Carol joins a room the server keeps beside a ready racer with no game behind it, so its seat
// never reports loaded; she owns the room and starts, and her race waits for that racer. For the
// first half minute the rank window offers her no kick; after the owner's timer its kick button
// sends the racer off, and the server empties the seat.
TEST_F(OnlinePlaythroughXvfbTest, TheOwnerSendsOffARacerStillLoadingAfterHalfAMinute)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_online_kick_xvfb test)";
    ASSERT_TRUE(server.IsRunning());
    Player carol(MakeOnlineRunDirectory("online_kick_carol", server.LoginPort()), "shots");
    ToTheLogin(carol, "carol");
    if (HasFatalFailure())
        return;
    LogIn(carol, "carol", "abcdefghijklmnopq");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(server.Command("room title=Slow course=1 bots=3 botcar=101 botready=1 owner=guest"));
    ASSERT_TRUE(server.Command("begin none"));

    ASSERT_TRUE(carol.Click(kMainMenuOnline));
    ASSERT_TRUE(carol.WaitForWindow(kRoomListWindow)) << "no list of rooms";
    EXPECT_TRUE(carol.Keep("04_channel_list"));
    ASSERT_TRUE(carol.Click(kFirstRoomRow));
    ASSERT_TRUE(carol.Click(kJoinRoom));
    ASSERT_TRUE(Until([&] { return server.All().find(" joined=") != std::string::npos; }, std::chrono::seconds(20)))
        << server.All();
    ASSERT_TRUE(carol.WaitForWindow("newChannelWin")) << "the room did not show";
    EXPECT_TRUE(carol.Keep("05_room"));
    ASSERT_TRUE(carol.Click(kRoomStart));
    ASSERT_FALSE(server.Await("packet port=channel type=1045", 20000).empty()) << server.All();
    ASSERT_TRUE(Until([&] { return carol.Count("SceneManager: scene loaded; name=racing") > 0; }, kSceneTimeout))
        << "the race did not load\n" << server.All();
    const Clock::time_point loaded = Clock::now();

    // Before the owner's timer the kick places do nothing.
    Wait(5000, {&carol});
    EXPECT_TRUE(carol.Keep("06_loading"));
    for (int row : {1, 0}) {
        ASSERT_TRUE(carol.Click(RankKick(row)));
        Wait(1000, {&carol});
    }
    EXPECT_EQ(server.All().find("kicked="), std::string::npos) << "a kick before the owner's half minute";

    // The timer is the game's own 30 s (no setting shortens it): waited out, with room for a
    // slow frame.
    Wait(static_cast<int>(std::max<std::int64_t>(0, 33000 - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 Clock::now() - loaded).count())),
         {&carol});
    EXPECT_TRUE(carol.Keep("07_kick_offered"));
    bool kicked = false;
    for (int row : {1, 0}) {
        ASSERT_TRUE(carol.Click(RankKick(row)));
        kicked = Until([&] { return carol.Count("\x01") >= 0 && server.All().find(" kicked=3") != std::string::npos; },
                       std::chrono::seconds(3));
        if (kicked)
            break;
    }
    EXPECT_TRUE(kicked) << "the owner could not send off the racer still loading\n" << server.All();
    Wait(1500, {&carol});
    EXPECT_TRUE(carol.Keep("08_racer_sent_off"));
    EXPECT_EQ(carol.Faults(), "");
}

// The same race with the UDP server named as port 0: the cars' states go through the channel
// server, and each game relays its own.
// The server keeps a room whose races run at night (its time of day 1). Carol joins it first and
// owns it, Alice joins; Alice gets ready, Carol starts. Both games race at night with every
// car's lights on and find the course's night lightmap. Alice's light key ("l") switches her
// lamps and their beam off and on again. Carol leaves from the race menu; her game's last replay
// holds the night and the lights as they were. The pictures (lights on and off, the car ahead
// seen from behind, racing in the dark) are kept for a person to look at.
TEST_F(OnlinePlaythroughXvfbTest, ARoomAtNightRacesWithTheLightsOn)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_online_night_xvfb test)";
    ASSERT_TRUE(server.IsRunning());
    ExtraXServer second;
    ASSERT_FALSE(second.Display().empty()) << "no second X server (Xvfb)";
    const fs::path carolRun = MakeOnlineRunDirectory("online_night_carol", server.LoginPort());
    Player carol(carolRun, "shots");
    Player alice(MakeOnlineRunDirectory("online_night_alice", server.LoginPort()), "shots", second.Display());
    BothLogIn(carol, alice);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(server.Command("room title=Night course=1 time=1 owner=guest"));
    for (Player* player : {&carol, &alice}) {
        ASSERT_TRUE(player->Click(kMainMenuOnline));
        ASSERT_TRUE(player->WaitForWindow(kRoomListWindow)) << "no list of rooms";
        EXPECT_TRUE(player->Keep("04_channel_list"));
        ASSERT_TRUE(player->Click(kFirstRoomRow));
        ASSERT_TRUE(player->Click(kJoinRoom));
        ASSERT_FALSE(server.Await(player == &carol ? "room id=1 by=carol" : "room id=1 by=alice", [&] {
                      carol.Count("\x01");
                      alice.Count("\x01");
                  }, 20000).empty())
            << server.All();
        ASSERT_TRUE(player->WaitForWindow("newChannelWin")) << "the room did not show";
    }
    EXPECT_TRUE(alice.Keep("05_night_room"));
    ASSERT_TRUE(ClickUntil(alice, kRoomStart, "packet port=channel type=1120", {&carol, &alice}))
        << "Alice's ready was not sent\n" << server.All();
    ASSERT_TRUE(Until([&] { return alice.Count("\x01") >= 0 && carol.Count(kSeatReady) > 0; }, kSceneTimeout))
        << "Carol's game did not hear that Alice is ready\n" << server.All();
    ASSERT_TRUE(ClickUntil(carol, kRoomStart, "packet port=channel type=1045", {&carol, &alice}))
        << "Carol's start was not sent\n" << server.All();
    ASSERT_TRUE(Until([&] { return carol.Count("SceneManager: scene loaded; name=racing") > 0 &&
                                   alice.Count("SceneManager: scene loaded; name=racing") > 0; },
                      kSceneTimeout))
        << "the race did not load on both\n" << server.All();
    for (Player* player : {&carol, &alice}) {
        EXPECT_EQ(player->Count("RacingScene: a night race; the lights of the player and 0 computer drivers are on"), 1);
        EXPECT_EQ(player->Count("RaceRun: the player's lights on"), 1);
        EXPECT_EQ(player->Count("Cannot find night lightmap"), 0) << "the course's night lightmap";
    }

    // On the grid after the opening tour, in the countdown: Alice's car stands ahead of Carol's.
    // Alice's light key switches her lamps and their beam off, and on again.
    Wait(5500, {&carol, &alice});
    EXPECT_TRUE(alice.Keep("06_night_lights_on"));
    EXPECT_TRUE(carol.Keep("06_night_car_ahead"));
    ASSERT_TRUE(alice.Key(kKeyLights));
    ASSERT_TRUE(Until([&] { return carol.Count("\x01") >= 0 && alice.Count("RaceRun: the player's lights off") > 0; },
                      std::chrono::seconds(5)));
    Wait(500, {&carol, &alice});
    EXPECT_TRUE(alice.Keep("07_night_lights_off"));
    EXPECT_TRUE(carol.Keep("07_night_car_ahead_lights_off"));
    ASSERT_TRUE(alice.Key(kKeyLights));
    ASSERT_TRUE(Until([&] { return carol.Count("\x01") >= 0 && alice.Count("RaceRun: the player's lights on") > 1; },
                      std::chrono::seconds(5)));

    // Racing: Carol's car ahead at night, then out through the race menu.
    Wait(10000, {&carol, &alice});
    EXPECT_TRUE(alice.Keep("08_night_racing"));
    ASSERT_TRUE(carol.Key(kKeyEscape));
    ASSERT_TRUE(carol.WaitForWindow("raceMenuWin")) << "no race menu";
    ASSERT_TRUE(carol.Click(kRaceMenuExit));
    ASSERT_TRUE(carol.WaitForScene("newGarage", 3)) << "the race menu's leave does not lead to the garage";
    ReplayData replay;
    ASSERT_TRUE(ReadLastReplay(carolRun, replay));
    EXPECT_EQ(replay.info.timeOfDay, 1) << "the replay of a night race";
    std::size_t lights = 0;
    for (const CarStateRecord& state : replay.states)
        lights += (state.flags & kRecordLightsOn) != 0;
    EXPECT_GT(lights, replay.states.size() / 2) << "the cars' lights as they were recorded";
    EXPECT_EQ(carol.Faults(), "");
    EXPECT_EQ(alice.Faults(), "");
}

// Carol leaves a race from the race menu: the server hears it at once, Alice's game takes her car
// and its rank row away and races on to its results, and Carol's list shows her in no room.
TEST_F(OnlinePlaythroughXvfbTest, LeavingFromTheRaceMenuLeavesTheRoom)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_online_leave_xvfb test)";
    ASSERT_TRUE(server.IsRunning());
    ExtraXServer second;
    ASSERT_FALSE(second.Display().empty()) << "no second X server (Xvfb)";
    Player carol(MakeOnlineRunDirectory("online_leave_carol", server.LoginPort()), "shots");
    Player alice(MakeOnlineRunDirectory("online_leave_alice", server.LoginPort()), "shots", second.Display());
    MeetAndStart(carol, alice);
    if (HasFatalFailure())
        return;
    Wait(15000, {&carol, &alice});
    ASSERT_TRUE(carol.Key(kKeyEscape));
    ASSERT_TRUE(carol.WaitForWindow("raceMenuWin")) << "no race menu";
    EXPECT_TRUE(carol.Keep("07_race_menu"));
    ASSERT_TRUE(carol.Click(kRaceMenuExit));
    ASSERT_FALSE(server.Await("room left=0", 3000).empty()) << "the server did not hear the leave\n" << server.All();
    ASSERT_TRUE(Until([&] { return carol.Count("\x01") >= 0 && alice.Count("RacingScene: a racer left; slot=0 racers=1") > 0; },
                      std::chrono::seconds(10)))
        << "Alice's game kept Carol's car";
    ASSERT_TRUE(carol.WaitForScene("newGarage", 3)) << "the race menu's leave does not lead to the garage";
    Wait(2500, {&carol, &alice});
    EXPECT_TRUE(alice.Keep("08_alone"));
    // Carol's list: the room with Alice alone.
    ASSERT_TRUE(carol.Click(kMainMenuOnline));
    ASSERT_TRUE(carol.WaitForWindow(kRoomListWindow)) << "no list of rooms";
    EXPECT_TRUE(carol.Keep("09_channel_list"));
    EXPECT_EQ(carol.Count("SceneManager: scene loaded; name=racing"), 1);
    // Alice races on alone to her results.
    ASSERT_TRUE(Until([&] { return carol.Count("\x01") >= 0 && alice.Count("RacingScene: results shown") > 0; }, kRaceTimeout))
        << "Alice's race did not end\n" << server.All();
    const std::vector<std::string> over = LinesWith(alice, "RacingScene: race over; ");
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(Field(over[0], "seats"), "1") << over[0];
    EXPECT_EQ(carol.Faults(), "");
    EXPECT_EQ(alice.Faults(), "");
}

// Alice never drives (her car stands the whole race); Carol's car finishes. Carol's game ends its
// race after her finish and reports it; the server ends the race for Alice, whose game ends it with
// the same order and times though its own player never finished. Alice's developer network table
// (F11) shows Carol's car placed from its states.
TEST_F(OnlinePlaythroughXvfbTest, ARaceOneDriverNeverFinishesEndsTheSameInBothGames)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_online_unfinished_xvfb test)";
    ASSERT_TRUE(server.IsRunning());
    ExtraXServer second;
    ASSERT_FALSE(second.Display().empty()) << "no second X server (Xvfb)";
    Player carol(MakeOnlineRunDirectory("online_unfinished_carol", server.LoginPort()), "shots");
    Player alice(MakeOnlineRunDirectory("online_unfinished_alice", server.LoginPort()), "shots", second.Display(),
                 {"TARVENNE_AUTOPILOT", "TARVENNE_AUTOPILOT_AFTER=3600000"});
    MeetAndStart(carol, alice);
    if (HasFatalFailure())
        return;
    Wait(20000, {&carol, &alice});
    ASSERT_TRUE(alice.HoldKey(kKeyF11));
    Wait(2500, {&carol, &alice});
    EXPECT_TRUE(alice.Keep("07_network_table"));
    ASSERT_TRUE(alice.HoldKey(kKeyF11));
    ASSERT_TRUE(Until([&] {
                    const int carolResults = carol.Count("RacingScene: results shown");
                    const int aliceResults = alice.Count("RacingScene: results shown");
                    return carolResults > 0 && aliceResults > 0;
                },
                      kRaceTimeout))
        << "the race did not end with results on both\n" << server.All();
    EXPECT_TRUE(alice.WaitForWindow("resultsWin")) << "the results did not show";
    EXPECT_TRUE(alice.Keep("08_results"));
    // Carol's result ended the race for Alice.
    EXPECT_EQ(server.Reports("packet type=1122 ended=1").size(), 1u) << server.All();
    const std::vector<std::string> carolOver = LinesWith(carol, "RacingScene: race over; ");
    const std::vector<std::string> aliceOver = LinesWith(alice, "RacingScene: race over; ");
    ASSERT_EQ(carolOver.size(), 1u);
    ASSERT_EQ(aliceOver.size(), 1u);
    EXPECT_EQ(Field(carolOver[0], "seats"), "0,1") << carolOver[0];
    EXPECT_EQ(Field(aliceOver[0], "seats"), "0,1") << aliceOver[0];
    const std::vector<int> carolTimes = Numbers(Field(carolOver[0], "times"));
    const std::vector<int> aliceTimes = Numbers(Field(aliceOver[0], "times"));
    ASSERT_EQ(carolTimes.size(), 2u) << carolOver[0];
    ASSERT_EQ(aliceTimes.size(), 2u) << aliceOver[0];
    EXPECT_GT(carolTimes[0], 0) << carolOver[0];
    EXPECT_LE(std::abs(carolTimes[0] - aliceTimes[0]), 40) << carolOver[0] << "\n" << aliceOver[0];
    EXPECT_EQ(carolTimes[1], 0) << "Alice's car finished in Carol's game: " << carolOver[0];
    EXPECT_EQ(aliceTimes[1], 0) << "Alice's car finished in her game: " << aliceOver[0];
    EXPECT_EQ(carol.Faults(), "");
    EXPECT_EQ(alice.Faults(), "");
}

// Nobody finishes: Carol's car drives part of the lap, Alice's stands. At the race's time limit
// (shortened for the test) the server ends the race for both; each game ends it with the order
// as it stands, Carol ahead, no time for either, and shows the results.
TEST_F(OnlinePlaythroughXvfbTest, ARaceNobodyFinishesEndsForBothAtItsTimeLimit)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_online_timelimit_xvfb test)";
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(server.Command("racelimit ms=25000"));
    ExtraXServer second;
    ASSERT_FALSE(second.Display().empty()) << "no second X server (Xvfb)";
    Player carol(MakeOnlineRunDirectory("online_timelimit_carol", server.LoginPort()), "shots");
    Player alice(MakeOnlineRunDirectory("online_timelimit_alice", server.LoginPort()), "shots", second.Display(),
                 {"TARVENNE_AUTOPILOT", "TARVENNE_AUTOPILOT_AFTER=3600000"});
    MeetAndStart(carol, alice);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Until([&] {
                    const int carolResults = carol.Count("RacingScene: results shown");
                    const int aliceResults = alice.Count("RacingScene: results shown");
                    return carolResults > 0 && aliceResults > 0;
                },
                      kRaceTimeout))
        << "the race did not end with results on both\n" << server.All();
    for (Player* player : {&carol, &alice})
        EXPECT_TRUE(player->WaitForWindow("resultsWin")) << "the results did not show";
    EXPECT_TRUE(carol.Keep("08_results"));
    EXPECT_TRUE(alice.Keep("08_results"));
    // The server's limit ended it for both at once, before either game's own limit.
    EXPECT_EQ(server.Reports("race time up room=1 ended=2").size(), 1u) << server.All();
    EXPECT_EQ(carol.Count("RaceFlow: the race's time is up"), 0);
    const std::vector<std::string> carolOver = LinesWith(carol, "RacingScene: race over; ");
    const std::vector<std::string> aliceOver = LinesWith(alice, "RacingScene: race over; ");
    ASSERT_EQ(carolOver.size(), 1u);
    ASSERT_EQ(aliceOver.size(), 1u);
    EXPECT_EQ(Field(carolOver[0], "seats"), "0,1") << carolOver[0];
    EXPECT_EQ(Field(aliceOver[0], "seats"), "0,1") << aliceOver[0];
    EXPECT_EQ(Field(carolOver[0], "times"), "0,0") << carolOver[0];
    EXPECT_EQ(Field(aliceOver[0], "times"), "0,0") << aliceOver[0];
    // Ended 25 s after the start in both (the start signal at 5 s of race time), give or take
    // the long frames of a loaded machine.
    for (const std::string& over : {carolOver[0], aliceOver[0]}) {
        const int raceMs = std::atoi(Field(over, "raceMs").c_str());
        EXPECT_GE(raceMs, 27500) << over;
        EXPECT_LE(raceMs, 34000) << over;
    }
    EXPECT_EQ(carol.Faults(), "");
    EXPECT_EQ(alice.Faults(), "");
}

// Carol makes a room of six for cars of her class and closes one of its free seats with a right
// click on it in the starting grid; Alice joins from her list. Both rooms show the five seats'
// cards where they belong and none for the closed seat; Alice's room has the grade range of
// Carol's car and her car fits it, so she can get ready. A right click on Alice's card opens
// Carol's player menu, whose kick sends Alice back to the lobby; Alice's own menu on Carol's card
// offers no kick.
TEST_F(OnlinePlaythroughXvfbTest, ARoomOfFiveSeatsItsGradeRangeAndTheSeatCardsMenus)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_online_room_xvfb test)";
    ASSERT_TRUE(server.IsRunning());
    ExtraXServer second;
    ASSERT_FALSE(second.Display().empty()) << "no second X server (Xvfb)";
    Player carol(MakeOnlineRunDirectory("online_room_carol", server.LoginPort()), "shots");
    Player alice(MakeOnlineRunDirectory("online_room_alice", server.LoginPort()), "shots", second.Display());
    BothLogIn(carol, alice);
    if (HasFatalFailure())
        return;

    // A room of six (the spin offers 8 first), for cars of Carol's class.
    ASSERT_TRUE(carol.Click(kMainMenuOnline));
    ASSERT_TRUE(carol.WaitForWindow(kRoomListWindow)) << "no list of rooms";
    ASSERT_TRUE(carol.Click(kCreateRoom));
    ASSERT_TRUE(carol.WaitForWindow(kCreateRoomWindow)) << "no room to make";
    ASSERT_TRUE(carol.Click(kFewerPlayers));
    EXPECT_TRUE(carol.Keep("04_create_room_of_six"));
    ASSERT_TRUE(carol.Click(kCreateRoomOk));
    const std::string created = server.Await("room id=1 created", 20000);
    ASSERT_FALSE(created.empty()) << server.All();
    ASSERT_TRUE(carol.WaitForWindow("newChannelWin")) << "Carol's room did not show";

    // The owner's right click on the last seat in the starting grid closes it.
    ASSERT_TRUE(carol.Click(kRoomStartGrid));
    ASSERT_TRUE(carol.WaitForWindow("startGridWin")) << "no starting grid";
    ASSERT_TRUE(carol.Click(GridSeat(5), 3));
    ASSERT_FALSE(server.Await("packet port=channel type=1102", 10000).empty()) << "no seat closed\n" << server.All();
    Wait(1000, {&carol, &alice});
    EXPECT_TRUE(carol.Keep("05_start_grid_seat_closed"));
    ASSERT_TRUE(carol.Click(kStartGridClose));
    ASSERT_TRUE(carol.WaitForWindowGone("startGridWin")) << "the starting grid stayed";

    // Alice joins from her list.
    ASSERT_TRUE(alice.Click(kMainMenuOnline));
    ASSERT_TRUE(alice.WaitForWindow(kRoomListWindow)) << "no list of rooms";
    EXPECT_TRUE(alice.Keep("04_channel_list"));
    ASSERT_TRUE(alice.Click(kFirstRoomRow));
    ASSERT_TRUE(alice.Click(kJoinRoom));
    ASSERT_FALSE(server.Await("room joined=1", 20000).empty()) << server.All();
    ASSERT_TRUE(alice.WaitForWindow("newChannelWin")) << "Alice's room did not show";
    ASSERT_TRUE(Until([&] { return alice.Count("\x01") >= 0 && carol.Count("UserJoinedCh: slot=1") > 0; }, kSceneTimeout))
        << "Carol's game did not see Alice join";
    EXPECT_TRUE(alice.Keep("05_room_of_five"));
    EXPECT_TRUE(carol.Keep("06_room_of_five"));

    // The grade range: Carol's from her car, Alice's as she joined, the same and a real range.
    const std::vector<std::string> carolRanges = LinesWith(carol, "GameSession: grade range; by=ownerCar");
    const std::vector<std::string> aliceRanges = LinesWith(alice, "GameSession: grade range; by=joined");
    ASSERT_FALSE(carolRanges.empty()) << "Carol's room has no range from her car";
    ASSERT_EQ(aliceRanges.size(), 1u);
    const std::string& carolRange = carolRanges.back();
    EXPECT_EQ(Field(carolRange, "wide"), "0") << carolRange;
    EXPECT_LT(std::atoi(Field(carolRange, "min").c_str()), std::atoi(Field(carolRange, "max").c_str())) << carolRange;
    EXPECT_EQ(Field(aliceRanges[0], "min"), Field(carolRange, "min")) << aliceRanges[0] << "\n" << carolRange;
    EXPECT_EQ(Field(aliceRanges[0], "max"), Field(carolRange, "max")) << aliceRanges[0] << "\n" << carolRange;

    // Her car fits the range: she gets ready.
    ASSERT_TRUE(alice.Click(kRoomStart));
    ASSERT_FALSE(server.Await("packet port=channel type=1120", 10000).empty()) << "Alice could not get ready\n" << server.All();
    EXPECT_EQ(alice.Count("NewChannelWindow: str_must_select_ch_car"), 0);

    // Alice's menu on Carol's card: no kick for her.
    const auto menuColour = [](int r, int g, int b) { return r >= 225 && g >= 225 && b >= 200 && b <= 235; };
    const Point carolsCard = SeatCard(6, 0);
    // A loaded machine may draw the menu some frames late: looked for again, then clicked again.
    bool menuShown = false;
    for (int attempt = 1; attempt <= 3 && !menuShown; ++attempt) {
        ASSERT_TRUE(alice.Click(carolsCard, 3));
        for (int look = 0; look < 4 && !menuShown; ++look) {
            Wait(750, {&carol, &alice});
            EXPECT_TRUE(alice.Keep("06_member_menu"));
            menuShown = alice.Find(carolsCard.x, carolsCard.y, carolsCard.x + 80, carolsCard.y + 130, menuColour, 400).has_value();
        }
        std::printf("Alice's right click %d: menu %s\n", attempt, menuShown ? "shown" : "not shown");
    }
    ASSERT_TRUE(menuShown) << "no player menu at the pointer";

    // Carol's menu on Alice's card, and its kick.
    ASSERT_TRUE(carol.Click(SeatCard(6, 1), 3));
    Wait(1000, {&carol, &alice});
    EXPECT_TRUE(carol.Keep("07_owner_menu"));
    ASSERT_TRUE(carol.Click(MenuItem(SeatCard(6, 1), 4)));
    ASSERT_FALSE(server.Await("room id=1 kicked=1", 10000).empty()) << "the kick did not reach the server\n" << server.All();
    Wait(2500, {&carol, &alice});
    EXPECT_TRUE(carol.Keep("08_kicked"));
    EXPECT_TRUE(alice.Keep("07_kicked"));
    // Her menu went with the room.
    EXPECT_FALSE(alice.Find(carolsCard.x, carolsCard.y, carolsCard.x + 80, carolsCard.y + 130, menuColour, 400))
        << "the room's player menu outlived the room";
    EXPECT_EQ(carol.Faults(), "");
    EXPECT_EQ(alice.Faults(), "");
}

TEST_F(OnlinePlaythroughXvfbTest, WithoutUdpTheCarStatesAreRelayedByTheServer)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_online_xvfb test)";
    ASSERT_TRUE(server.Command("udpserver zero"));
    RaceEachOther();
    if (HasFatalFailure())
        return;
    // Both games sent their states to the server (P_CAR_STATE_RELAY), each on its own stream.
    std::set<std::string> senders;
    for (const std::string& report : server.Reports("packet port=channel type=1051"))
        senders.insert(report.substr(0, report.find(" type=")));
    EXPECT_EQ(senders.size(), 2u) << "not both cars were relayed";
}

}  // namespace
