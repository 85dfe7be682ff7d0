// An online race played through by two real games against the protocol test server (a real
// process on loopback ports), each game in its own run folder and on its own X server, driven by
// the clicks and keys a player makes (the computer drives each player's car). Each starts as a
// newcomer: the logo, a driver's name, the licence centre left for the garage, whose "Race online"
// leads offline to the login scene; the installation's server list (its "Data/server.g") names the
// test server. Carol logs in and makes a room, Alice logs in and joins it from the channel list,
// Alice gets ready, Carol starts, the race loads on both, both cars finish and both see the
// results. Each game's pictures are kept in its run folder's "shots/".

#include "tests/playthrough/GamePlayer.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

using namespace playthrough;

namespace {

// The buttons, from Asset/Data/ui.g.
constexpr Point kNameEdit = ButtonCentre(312, 280, 50, 80, 300, 22);              // sorvandaWin.nameEdit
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
constexpr Point kRoomStart = ButtonCentre(216, 8, 520, 16, 120, 36);              // newChannelWin.startBtn
constexpr Point kResultsContinue = ButtonCentre(192, 134 + 8, 508, 10, 116, 30);  // resultsWin's bottom row.continueBtn
constexpr Point kRewardContinue = ButtonCentre(232, 150, 420, 8, 124, 28);        // rewardWin.rewardContinueBtn

// A run folder whose "Resource" is the build's but for the server list, which names the test
// server's login port as the first server ("Main Server", the setting "defaultServer"'s default).
fs::path MakeOnlineRunDirectory(const std::string& name, std::uint16_t loginPort)
{
    const fs::path directory = fs::absolute(name);
    fs::remove_all(directory);
    const fs::path built = fs::path(GAME_RUN_DIR) / "Resource";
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

    // A newcomer's way from the logo to the login scene: a driver's name, the licence centre
    // left for the garage, its "Race online".
    void ToTheLogin(Player& player, const std::string& driver)
    {
        ASSERT_TRUE(player.Game().WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout)) << "the game did not start";
        ASSERT_TRUE(player.SkipLogo(true)) << "no name window on a first start";
        Player::Pause(1000);
        ASSERT_TRUE(player.TypeInto(kNameEdit, driver));
        ASSERT_TRUE(player.Key(kKeyReturn));
        ASSERT_TRUE(player.WaitForScene("license")) << "no licence centre after the name";
        Player::Pause(1500);
        ASSERT_TRUE(player.Click(kLicenseToGarage));
        ASSERT_TRUE(player.WaitForScene("newGarage")) << "no garage from the licence centre";
        Player::Pause(2000);
        EXPECT_TRUE(player.Keep("01_garage_offline"));
        ASSERT_TRUE(player.Click(kMainMenuOnline));
        ASSERT_TRUE(player.WaitForScene("login")) << "\"Race online\" offline does not lead to the login";
        Player::Pause(1500);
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
        Player::Pause(2500);
        EXPECT_TRUE(player.Keep("03_garage_online"));
    }

    // The whole way: both log in, meet in Carol's room, race one lap, see the results and the
    // prizes and come back to the room.
    void RaceEachOther();

    TestServer server;
};

void OnlinePlaythroughXvfbTest::RaceEachOther()
{
    ASSERT_TRUE(server.IsRunning());
    ExtraXServer second;
    ASSERT_FALSE(second.Display().empty()) << "no second X server (Xvfb)";

    Player carol(MakeOnlineRunDirectory("online_carol", server.LoginPort()), "shots");
    Player alice(MakeOnlineRunDirectory("online_alice", server.LoginPort()), "shots", second.Display());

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
    if (HasFatalFailure())
        return;

    // Carol makes a room for any car.
    ASSERT_TRUE(carol.Click(kMainMenuOnline));
    Player::Pause(1500);
    EXPECT_TRUE(carol.Keep("04_channel_list"));
    ASSERT_TRUE(carol.Click(kCreateRoom));
    Player::Pause(1000);
    ASSERT_TRUE(carol.Click(kAnyCar));
    EXPECT_TRUE(carol.Keep("05_create_room"));
    ASSERT_TRUE(carol.Click(kCreateRoomOk));
    ASSERT_FALSE(server.Await("room id=1 created", 20000).empty()) << server.All();

    // Alice finds it on her list and joins.
    ASSERT_TRUE(alice.Click(kMainMenuOnline));
    Player::Pause(2500);
    EXPECT_TRUE(alice.Keep("04_channel_list"));
    ASSERT_TRUE(alice.Click(kFirstRoomRow));
    ASSERT_TRUE(alice.Click(kJoinRoom));
    ASSERT_FALSE(server.Await("room joined=1", 20000).empty()) << server.All();
    Player::Pause(2000);
    EXPECT_TRUE(alice.Keep("05_room"));

    // Alice gets ready; Carol starts.
    ASSERT_TRUE(alice.Click(kRoomStart));
    Player::Pause(1500);
    EXPECT_TRUE(carol.Keep("06_room"));
    ASSERT_TRUE(carol.Click(kRoomStart));
    ASSERT_FALSE(server.Await("packet port=channel type=1045", 20000).empty()) << server.All();

    // The race loads on both and runs to its end; both see the results.
    ASSERT_TRUE(Until([&] { return carol.Count("SceneManager: scene loaded; name=racing") > 0 &&
                                   alice.Count("SceneManager: scene loaded; name=racing") > 0; },
                      kSceneTimeout))
        << "the race did not load on both\n" << server.All();
    Player::Pause(10000);
    EXPECT_TRUE(carol.Keep("07_race"));
    EXPECT_TRUE(alice.Keep("07_race"));
    ASSERT_TRUE(Until([&] { return carol.Count("RacingScene: results shown") > 0 && alice.Count("RacingScene: results shown") > 0; },
                      kRaceTimeout))
        << "the race did not end with results on both\n" << server.All();
    Player::Pause(1500);
    EXPECT_TRUE(carol.Keep("08_results"));
    EXPECT_TRUE(alice.Keep("08_results"));
    EXPECT_FALSE(server.Reports("packet port=channel type=1122").empty()) << "no race result reached the server";
    // Each race reports its frame times with the results.
    EXPECT_EQ(carol.Count("RacingScene: frame times; frames="), 1);
    EXPECT_EQ(alice.Count("RacingScene: frame times; frames="), 1);

    // The results' continue: back to the room in the garage (through the prize window when the
    // game shows one).
    for (Player* player : {&carol, &alice}) {
        ASSERT_TRUE(player->Click(kResultsContinue));
        ASSERT_TRUE(Until([&] { return player->Count("RacingScene: rewards shown") > 0 ||
                                       player->Count("SceneManager: scene loaded; name=newGarage") >= 3; },
                          kSceneTimeout))
            << "the results' continue leads nowhere";
        if (player->Count("RacingScene: rewards shown") > 0) {
            Player::Pause(1500);
            EXPECT_TRUE(player->Keep("09_rewards"));
            ASSERT_TRUE(player->Click(kRewardContinue));
        }
    }
    for (Player* player : {&carol, &alice}) {
        ASSERT_TRUE(player->WaitForScene("newGarage", 3)) << "no way back to the garage after the race";
        Player::Pause(2500);
        EXPECT_TRUE(player->Keep("10_room_again"));
    }
    // Back for good: neither goes to the track again by itself.
    Player::Pause(8000);
    EXPECT_EQ(carol.Count("SceneManager: scene loaded; name=racing"), 1);
    EXPECT_EQ(alice.Count("SceneManager: scene loaded; name=racing"), 1);
    EXPECT_EQ(carol.Faults(), "");
    EXPECT_EQ(alice.Faults(), "");
}

TEST_F(OnlinePlaythroughXvfbTest, TwoPlayersMeetInARoomRaceOnceAndBothSeeTheResults)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_online_xvfb test)";
    RaceEachOther();
}

// The same race with the UDP server named as port 0: the cars' states go through the channel
// server, and each game relays its own.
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
