// The channel connection through the network facade against the test server: the whole way in
// (login, hand-over, channel login, player info, the UDP set-up), new players, every row of the
// dispatch table with a packet of the server's, messages that close the connection, the update
// order and the logout, and the best-run transfers with the server's file faults, into a
// scratch run directory whose "save" folder is checked file by file.

#include "NetTestConn.h"
#include "tests/support/TestPaths.h"

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "net/Cipher.h"
#include "net/ClientChannelConn.h"
#include "net/ClientLoginConn.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/RecordKinds.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns UTF-16 into ASCII so that names fit into plain event lines. A code unit from 0x80 up
// becomes one '?', so the result is lossy and suits comparisons of ASCII names only. A null
// pointer gives an empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// Every event the session passes on, as one line of text each.
class RecordingScene : public SessionListener,
                       public ConnectionListener,
                       public GarageListener,
                       public RaceListener,
                       public ProgressListener {
public:
    void OnConnected() override { Add("OnConnected"); }
    void OnConnectFailed() override { Add("OnConnectFailed"); }
    void OnServerLost() override { Add("OnServerLost"); }
    void Quit() override { Add("Quit"); }
    void OnLoginChallengeResult(std::uint8_t status) override { Add("OnLoginChallengeResult " + std::to_string(status)); }
    void OnPasswordResult(std::uint8_t result) override { Add("OnPasswordResult " + std::to_string(result)); }
    void OnChannelLoginResult(std::uint8_t result) override { Add("OnChannelLoginResult " + std::to_string(result)); }
    void OnLoginComplete() override { Add("OnLoginComplete"); }
    void OnPlayerInfo(const PlayerInfo& info) override
    {
        Add("OnPlayerInfo " + Narrow(info.name) + " " + std::to_string(info.licenseLevel));
    }
    void OnNewPlayer() override { Add("OnNewPlayer"); }
    void OnCreatePlayerResult(const char16_t* name, bool accepted) override
    {
        // The bool goes through std::to_string as an integer, so the line ends in 1 for an
        // accepted name and 0 for a refused one. The new-player test matches on exactly those
        // endings.
        Add("OnCreatePlayerResult " + Narrow(name) + " " + std::to_string(accepted));
    }
    void OnRecv1138(std::uint32_t value, std::uint32_t smallValue) override
    {
        Add("OnRecv1138 " + std::to_string(value) + " " + std::to_string(smallValue));
    }
    void OnQuestInfo(int group, int item, int state) override
    {
        Add("OnQuestInfo " + std::to_string(group) + " " + std::to_string(item) + " " + std::to_string(state));
    }
    void OnQuestUpdate(const QuestKey& key, int count, const RewardRecord* rewards) override
    {
        // Keeps only the first and the last reward's payload, enough to show that the whole array
        // was decoded. It needs count of at least 1, as count 0 would index rewards[-1].
        Add("OnQuestUpdate " + std::to_string(key.group) + " " + std::to_string(key.item) + " " +
            std::to_string(count) + " " + std::to_string(rewards[0].payload[0]) + " " +
            std::to_string(rewards[count - 1].payload[0]));
    }
    void OnRecv1153(int category, const std::vector<LicenseRecord>& records) override
    {
        // The record count comes before the records, so an empty category still leaves a line:
        // category 3 with no records gives "OnRecv1153 3 0".
        std::string line = "OnRecv1153 " + std::to_string(category) + " " + std::to_string(records.size());
        for (const LicenseRecord& r : records)
            line += " " + std::to_string(r.missionId) + ":" + std::to_string(r.time);
        Add(line);
    }
    void OnUploadFilesDone() override { Add("OnUploadFilesDone"); }
    void OnFileRequested(const FileRequest& request) override { Add("OnFileRequested " + std::to_string(request.kind)); }
    void OnRestartRace() override { Add("OnRestartRace"); }

    void Add(const std::string& line) { events.push_back(line); }
    // Compares whole lines, not prefixes: "OnPlayerInfo Alice" would not match the recorded
    // "OnPlayerInfo Alice 0".
    int Count(const std::string& line) const { return static_cast<int>(std::count(events.begin(), events.end(), line)); }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    std::string All() const
    {
        std::string all;
        for (const std::string& e : events)
            all += e + "; ";
        return all;
    }

    // Kept in order of arrival. Several tests compare the whole vector, so an extra, repeated or
    // reordered event fails them as surely as an absent one.
    std::vector<std::string> events;
};

// Global because the trace hook is handed the address of a plain function, which has no fixture to
// write to. It outlives a test, so whoever turns the trace on clears it first.
std::vector<std::string> gTrace;
void RecordTrace(const char* step)
{
    gTrace.emplace_back(step);
}

// Fills a buffer from position and seed, so that both sides of a transfer can be worked out
// without keeping a copy. With seed 1, byte 0 is 17 and byte 1 is 148. The n >> 8 term stops the
// data from repeating every 256 bytes: byte 256 is 18 and not 17 again, so a lost, doubled or
// swapped block shows up in the comparison.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t n = 0; n < size; ++n)
        bytes[n] = static_cast<std::uint8_t>((n * 131 + seed * 17 + (n >> 8)) & 0xFF);
    return bytes;
}

// Creates the parent folders and replaces whatever the file held, so a test can reuse one name for
// files of different sizes.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty vector, the same as a file of no bytes. Where
// size 0 matters, check the file's existence separately, for instance through FilesUnder.
std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file under root, relative to it, sorted.
std::vector<std::string> FilesUnder(const fs::path& root)
{
    // A root that does not exist gives an empty list, so "no file was written" can be checked even
    // when the save folder was never created.
    std::vector<std::string> files;
    if (!fs::exists(root))
        return files;
    // Directory links below the root are not entered by the iterator, but is_regular_file follows
    // a link to a file, so such a link is listed under its own name.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).generic_string());
    // Directory iteration has no defined order; the sort lets the tests compare against a literal
    // list.
    std::sort(files.begin(), files.end());
    return files;
}

// Fixture that runs the real network facade and game session against a test server in a scratch
// directory. The constructor builds the session's data, SetUp moves into the scratch directory and
// connects the network's events to the session, and the session hands them to the recording scene.
// Tests drive everything through Frame and steer the server by text commands. The network goes
// down in TearDown, before the destructor removes the session that listens to it.
class ChannelTest : public ::testing::Test {
protected:
    ChannelTest()
    {
        CreateResourceManager(TestSourcePath("/data/session"));
        IdCatalog::Load("Data/id.g");
        CreateDataRoot(TestSourcePath("/data/session/Data"));
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        // From here on the scene hears what the session passes on. The scene is a member, so it is
        // still alive when the destructor body destroys the session.
        session->SetNullScene(&scene);
    }
    ~ChannelTest() override
    {
        // The session goes first, while the data root and the resource manager it was created on
        // top of still exist.
        DestroyGameSession();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        ClearConfigValues();
    }

    // This part is in SetUp and not in the constructor because a fatal ASSERT needs a function
    // that returns void, and because a failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning());
        // A run directory of its own: the transfers write "save/..." relative to it.
        char pattern[] = "/tmp/channel-test-XXXXXX";
        // mkdtemp replaces the X's in place, so the argument has to be a writable array and holds
        // the real path afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        fs::create_directories(scratch / "run");
        fs::create_directories(scratch / "server");
        // The working directory belongs to the whole process. The old one is kept so that TearDown
        // can go back before the scratch folder is deleted.
        oldDirectory = fs::current_path();
        fs::current_path(scratch / "run");
        StartNetwork();
        SetNetEvents(session);
    }
    void TearDown() override
    {
        // Stops the network while its listener and the run directory still exist; the hooks and
        // the listener are cleared after that so that nothing of this test reaches the next one.
        DestroyNetwork();
        SetNetEvents(nullptr);
        SetUpdateTrace(nullptr);
        SetBindingNameReader(nullptr);
        fs::current_path(oldDirectory);
        std::error_code ignored;
        // The error_code overload does not throw on a file system error, so a failed clean-up
        // cannot fail a test that has already passed.
        fs::remove_all(scratch, ignored);
    }

    // One client update at the fixture's own clock. Time stands still between frames unless a test
    // changes now, which is what lets the timing tests hit exact milliseconds.
    void Frame() { UpdateNetwork(now); }

    // Runs frames until the condition holds or ms of real time have gone by. Those milliseconds do
    // not advance now, so a long wait here does not set off keep-alives or the logout limit.
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { Frame(); }, ms, std::chrono::microseconds(200));
    }

    // Logs in through the login server and waits until the session hears that the whole way
    // in is done.
    void LogInToChannel(const char* user = "alice", const char* password = "wonderland")
    {
        // A failed ASSERT in a helper leaves only the helper, and the calling test runs on. When
        // several checks fail at once, look at the first one.
        ASSERT_NE(ConnectLoginServer(server.LoginAddress(), user, password), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnLoginComplete"); })) << scene.All() << log.All() << server.All();
        // The login connection closes a little after the login is complete. Waiting for it here
        // means that the tests start with the channel connection alone.
        ASSERT_TRUE(PumpUntil([] { return GetLoginConnection() == nullptr; }));
    }

    // The server pings the channel stream and the client's answer comes back: everything the
    // server sent before has been dispatched.
    void Barrier()
    {
        // A new number for each barrier, so the answer to an earlier ping cannot be taken for this
        // one.
        const std::string value = std::to_string(++barrier);
        char hex[16];
        // The body is the number as four bytes, lowest first: barrier 1 gives "01000000" and
        // barrier 258 gives "02010000". The upper two bytes are fixed at zero, so this holds up to
        // 65535.
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", barrier & 0xFF, (barrier >> 8) & 0xFF, 0, 0);
        ASSERT_TRUE(server.Command(std::string("send type=5 body=") + hex));
        ASSERT_FALSE(server.Await("packet port=channel type=6 value=" + value, pump).empty()) << server.All() << log.All();
    }

    // Best-run files in the server's own folder.
    std::string ServerFile(const std::string& name, std::size_t size, unsigned seed)
    {
        // The path is built on the absolute scratch path, so it means the same to the server
        // whatever its working directory is.
        const fs::path path = scratch / "server" / name;
        WriteBytes(path, Pattern(size, seed));
        return path.string();
    }

    // Starts the time-attack downloads and waits for the race to be released.
    void DownloadBestRuns()
    {
        session->Room().SetGameMode(kGameModeTimeAttack);
        // Taken before the start because a test may run several rounds without clearing the
        // events; the wait is for one more release than there was.
        const int before = scene.Count("OnRestartRace");
        session->StartBestDownloads();
        ASSERT_TRUE(PumpUntil([&] { return scene.Count("OnRestartRace") > before; })) << log.All() << server.All();
        // Nothing further arrives for this round.
        for (int n = 0; n < 20; ++n)
            Frame();
        // Exactly one release per round, whether the files arrived, were refused or were cut off.
        // The extra frames above give a second release time to appear.
        EXPECT_EQ(scene.Count("OnRestartRace"), before + 1) << scene.All();
    }

    fs::path Save() const { return scratch / "run" / "save"; }

    // Declared first, so it is constructed before the server and the scene and destroyed after
    // them.
    LogCapture log;
    TestServer server;
    RecordingScene scene;
    GameSession* session = nullptr;
    fs::path scratch;
    fs::path oldDirectory;
    // Starts at 1000, a value the timing tests build on: with the first ping at 1000, the next one
    // is expected at 4000.
    std::uint32_t now = 1000;
    unsigned barrier = 0;
    // Handed to server.Await so that the client keeps updating while the test waits for a report.
    // Without it the client would neither read nor send, and the awaited packet might not come.
    TestServer::Pump pump = [this] { Frame(); };
};

// --- The way in ---------------------------------------------------------------------------------

TEST_F(ChannelTest, WholeWayInEndsInOneLoginCompleteWithOrWithoutUdp)
{
    struct Case {
        bool useUdp;
        const char* udpServer;
    };
    // UDP with the server's own address, UDP with "zero" as the address, and no UDP at all have to
    // give the same events and the same packets.
    for (const Case c : {Case{true, "own"}, Case{true, "zero"}, Case{false, "own"}}) {
        SCOPED_TRACE(std::string("useUDP=") + (c.useUdp ? "1 " : "0 ") + c.udpServer);
        // Drops the connections of the case before. The listener set in SetUp is not set again, so
        // these cases also rely on it outliving DestroyNetwork.
        DestroyNetwork();
        scene.events.clear();
        DeclareConfigBool("useUDP", true)->SetBool(c.useUdp);
        ASSERT_TRUE(server.Command(std::string("udpserver ") + c.udpServer));
        LogInToChannel();
        ASSERT_FALSE(server.Await("packet port=channel type=1128", pump).empty()) << server.All();
        for (int n = 0; n < 20; ++n)
            Frame();
        // OnConnected comes twice, once for the login connection and once for the channel
        // connection. The frames run just before would have added a second OnLoginComplete if
        // there were one.
        EXPECT_EQ(scene.events, (std::vector<std::string>{"OnConnected", "OnLoginChallengeResult 1", "OnPasswordResult 1",
                                                          "OnConnected", "OnChannelLoginResult 1", "OnPlayerInfo Alice 0",
                                                          "OnLoginComplete"}));
        EXPECT_EQ(Narrow(session->GetPlayerName()), "Alice");
        EXPECT_STREQ(session->Garage().GetLoginId(), "Alice");
        EXPECT_STREQ(session->Garage().GetReplayFolderName(), "Alice");
        EXPECT_EQ(session->Garage().GetPlayerId(), 1001u);
        ClientChannelConn* channel = GetChannelConnection();
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(channel->IsLoggedIn());

        // The client's side in order: the plain login, its driving aids, the end of the UDP set-up.
        const std::string accept = server.Reports("accept port=channel").back();
        // The reports still hold the earlier cases, so the newest accept line is used and its
        // "conn=..." word cut out, up to the next space. The packet lines are then filtered by
        // that word.
        const std::string conn = accept.substr(accept.find("conn="), accept.find(' ', accept.find("conn=")) - accept.find("conn="));
        std::vector<std::string> types;
        for (const std::string& line : server.Reports("packet port=channel " + conn)) {
            std::istringstream words(line);
            // Pings and their answers, types 5 and 6, are left out because when they fall among
            // the other packets depends on timing.
            for (std::string w; words >> w;)
                if (w.rfind("type=", 0) == 0 && w != "type=5" && w != "type=6")
                    types.push_back(w + (TestServer::Matches(line, "packet enc=1") ? " enc" : " plain"));
        }
        // Only the channel login itself travels in plain form; the packets after it are
        // enciphered.
        EXPECT_EQ(types, (std::vector<std::string>{"type=1000 plain", "type=1118 enc", "type=1128 enc"})) << server.All();
        // The login connection ended after its own logout: no server lost.
        EXPECT_FALSE(scene.Has("OnServerLost"));
    }
}

TEST_F(ChannelTest, AcceptedChannelLoginPingsEncipheredFromTheNextUpdate)
{
    LogInToChannel();
    // The session key went into the channel cipher and is gone.
    const std::uint8_t zero[kSessionKeySize] = {};
    // The key buffer must be all zero once the cipher has taken it over.
    EXPECT_EQ(std::memcmp(SessionKey(), zero, kSessionKeySize), 0);
    // Moves the clock by exactly one keep-alive interval, so the very next update has to ping. The
    // ping carries the update clock, which is why the awaited value is now.
    now += kKeepAliveMs;
    Frame();
    EXPECT_FALSE(server.Await("packet port=channel type=5 enc=1 value=" + std::to_string(now), pump).empty()) << server.All();
}

// Opens the channel directly, without the login server, so the cookie 12345 was not issued by
// anyone and the server reports it as bad.
TEST_F(ChannelTest, RefusedChannelLoginStaysPlainAndNeverPings)
{
    std::unique_ptr<Socket> socket = Socket::Connect(server.ChannelAddress());
    ASSERT_NE(socket, nullptr);
    ASSERT_NE(OpenChannelConnection(std::move(socket), 1001, 12345), nullptr);
    EXPECT_FALSE(server.Await("packet port=channel type=1000 enc=0 user=1001 cookie=bad", pump).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([] { return GetChannelConnection() == nullptr; })) << log.All();
    // The refusal reaches the scene before the loss of the connection does, so the scene can tell
    // why it lost the server.
    EXPECT_EQ(scene.events, (std::vector<std::string>{"OnConnected", "OnChannelLoginResult 0", "OnServerLost"}));
    EXPECT_TRUE(server.Reports("packet port=channel type=5").empty()) << server.All();
}

TEST_F(ChannelTest, NewPlayerIsNamedOnlyWhenTheServerAccepts)
{
    // Refused first: an accepted player stays with the account.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        DestroyNetwork();
        scene.events.clear();
        ASSERT_TRUE(server.Command(accept ? "newplayer accept" : "newplayer refuse"));
        ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "carol", "abcdefghijklmnopq"), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnNewPlayer"); })) << scene.All() << log.All();
        // Copied into a string, because GetPlayerName returns a pointer and the text behind it may
        // change before the comparison below.
        const std::u16string before = session->GetPlayerName();
        EXPECT_TRUE(SendPlayerName(u"Caro"));
        EXPECT_FALSE(server.Await("packet port=channel type=1125 enc=1 name=Caro", pump).empty()) << server.All();
        // Waits for either answer, so a wrong one fails at once in the checks below and does not
        // use up the whole time limit.
        ASSERT_TRUE(PumpUntil([&] {
            return scene.Has("OnCreatePlayerResult Caro 1") || scene.Has("OnCreatePlayerResult Caro 0");
        })) << scene.All();
        if (accept) {
            EXPECT_TRUE(scene.Has("OnCreatePlayerResult Caro 1"));
            ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnLoginComplete"); })) << scene.All();
            EXPECT_EQ(Narrow(session->GetPlayerName()), "Caro");
            EXPECT_TRUE(scene.Has("OnPlayerInfo Caro 0"));
        } else {
            EXPECT_TRUE(scene.Has("OnCreatePlayerResult Caro 0"));
            EXPECT_EQ(std::u16string(session->GetPlayerName()), before);
            // After a refusal the way in stays open: the login counts as complete only once a name
            // has been accepted.
            EXPECT_FALSE(scene.Has("OnLoginComplete"));
        }
    }
}

// --- The dispatch table -------------------------------------------------------------------------

TEST_F(ChannelTest, EachRowReachesItsOperationWithTheDecodedFields)
{
    LogInToChannel();
    // One server command with its expected effect: the event the scene hears, the state the
    // session keeps, or both. The rows share one session, so later rows may build on earlier ones.
    struct Row {
        const char* command;
        const char* event;                           // null: none expected
        std::function<bool(const GameSession&)> check;  // null: none
    };
    const Row rows[] = {
        {"stategroups list=0:1234,1:56", nullptr,
         [](const GameSession& s) {
             // The digits of the number are the states, counted from 1 at the left. For 0:1234,
             // position 1 is 1 and position 4 is 4; for 1:56, position 2 is 6, and position 3,
             // past the end, reads 0.
             return s.GetGroupState(0, 1) == 1 && s.GetGroupState(0, 4) == 4 && s.GetGroupState(1, 2) == 6 &&
                    s.GetGroupState(1, 3) == 0;
         }},
        // A group past the table is dropped; the others of the message still count.
        {"stategroups list=9:777,1:89", nullptr,
         [](const GameSession& s) { return s.GetGroupState(1, 1) == 8 && s.GetGroupState(0, 1) == 1; }},
        {"quest group=3 item=4 state=5", "OnQuestInfo 3 4 5", nullptr},
        {"value1138 a=70000 b=9", "OnRecv1138 70000 9", nullptr},
        {"questupdate group=2 item=6 count=3 kind=1 value=100", "OnQuestUpdate 2 6 3 100 102", nullptr},
        {"rewards count=10 kind=2 reason=19 value=1", nullptr,
         [](const GameSession& s) { return s.HasPendingRewards(19); }},
        {"licence category=2 records=7:900,8:1000", "OnRecv1153 2 2 7:900 8:1000",
         [](const GameSession& s) { return s.Progress().GetLicenseRecords(2)->size() == 2; }},
        // None: the category is kept all the same.
        {"licence category=3", "OnRecv1153 3 0", nullptr},
        // A category above 5 is dropped.
        {"licence category=6 records=1:1", nullptr, nullptr},
        {"send type=1157", "OnUploadFilesDone", nullptr},
        {"player name=Bob license=3", "OnPlayerInfo Bob 3",
         [](const GameSession& s) { return s.GetLicenseLevel() == 3 && Narrow(s.GetPlayerName()) == "Bob"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // Each row starts with no events, and the barrier after the command makes sure that it was
        // handled. Only then does an empty list prove that no event was raised.
        scene.events.clear();
        ASSERT_TRUE(server.Command(row.command));
        Barrier();
        if (row.event) {
            EXPECT_EQ(scene.events, std::vector<std::string>{row.event});
        } else {
            EXPECT_TRUE(scene.events.empty()) << scene.All();
        }
        if (row.check) {
            EXPECT_TRUE(row.check(*session));
        }
        // Rows whose content is dropped, such as group 9 or licence category 6, must not cost the
        // connection. That is the difference from the cases of the next test.
        ASSERT_NE(GetChannelConnection(), nullptr) << log.All();
    }
    EXPECT_TRUE(log.Contains("state group out of range; group=9")) << log.All();
    EXPECT_TRUE(log.Contains("no such licence category; category=6")) << log.All();
    EXPECT_TRUE(server.Reports("closed port=channel").empty());
}

TEST_F(ChannelTest, TypesWithoutARowAndBadBodiesCloseTheConnection)
{
    struct Case {
        const char* command;
        const char* logged;
    };
    // Covers types without a row, a count of 11 where the table test has 10 accepted, and two
    // bodies that do not decode. They end alike: a log line, a closed connection and OnServerLost.
    const Case cases[] = {
        {"send type=1004", "unexpected packet; type=1004"},
        // A lobby message whose row has not come yet.
        {"send type=1010 body=00", "unexpected packet; type=1010"},
        {"send type=1300", "unexpected packet; type=1300"},
        {"rewards count=11 kind=2", "too many rewards"},
        {"send type=1134 body=01", "connection error"},
        {"send type=1153 body=0200", "connection error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The case before ended with its connection closed, so each case logs in afresh.
        DestroyNetwork();
        scene.events.clear();
        LogInToChannel();
        // Clears the login's own events, so that the comparison below sees OnServerLost alone.
        scene.events.clear();
        ASSERT_TRUE(server.Command(c.command));
        ASSERT_TRUE(PumpUntil([] { return GetChannelConnection() == nullptr; })) << log.All();
        EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        EXPECT_EQ(scene.events, std::vector<std::string>{"OnServerLost"});
    }
}

// A request for kind 2 gets a reply but no file. The awaited body 020100000000 is the kind, then
// error 1, then a size of zero in four bytes. Neither side may gain a file from it.
TEST_F(ChannelTest, ServerAsksForAFileKindTwoIsAnsweredWithOneByteAndError1)
{
    LogInToChannel();
    const std::vector<std::string> before = FilesUnder(Save());
    ASSERT_TRUE(server.Command("askfile kind=2 store=" + (scratch / "server" / "none.bin").string()));
    EXPECT_FALSE(server.Await("packet port=channel type=1155 body=020100000000 kind=2 error=1 size=0", pump).empty())
        << server.All();
    EXPECT_EQ(FilesUnder(Save()), before);
    EXPECT_FALSE(fs::exists(scratch / "server" / "none.bin"));
}

// --- The facade ---------------------------------------------------------------------------------

TEST_F(ChannelTest, UpdateGreetsPingsThenPumpsLoginThenChannel)
{
    SetUpdateTrace(&RecordTrace);
    gTrace.clear();
    // Keeps the login server from passing the client on, so that the login connection stays up
    // next to a channel connection opened by hand. Both have to exist for the trace to show their
    // order.
    ASSERT_TRUE(server.Command("handover off"));
    ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
    ASSERT_NE(OpenChannelConnection(Socket::Connect(server.ChannelAddress()), 1001, 1), nullptr);
    Frame();
    // The first update pings at once. This is the ping, at 1000, from which the interval below is
    // counted.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"greet", "ping", "login", "channel"}));
    // 1 ms and 2,999 ms after the ping there is no new one; at 4000, a full 3,000 ms later, there
    // is. The first and the last quiet millisecond pin down the limit.
    for (const std::uint32_t t : {1001u, 3999u}) {
        gTrace.clear();
        now = t;
        Frame();
        EXPECT_EQ(gTrace, (std::vector<std::string>{"greet", "login", "channel"})) << t;
    }
    gTrace.clear();
    now = 4000;
    Frame();
    // Fatal on purpose, as the next check reads gTrace[1].
    ASSERT_GE(gTrace.size(), 2u);
    EXPECT_EQ(gTrace[1], "ping");
}

// A logout the player asks for sends the options and the logout packet, both enciphered, and ends
// in Quit. OnServerLost would be wrong here although the server is the side that closes.
TEST_F(ChannelTest, LogoutSendsOptionsThenLogoutAndTheServerCloses)
{
    DeclareConfigString("axisControl", "unknown")->SetString("wheel");
    // Fills all the names with the device name and an index, "wheel0", "wheel1" and so on. The
    // test can then find the first one in the packet and so show that axisControl was passed to
    // the reader.
    SetBindingNameReader([](const char* device, char (&names)[kPlayerOptionBindings][kBindingNameSize]) {
        for (int n = 0; n < kPlayerOptionBindings; ++n)
            std::snprintf(names[n], kBindingNameSize, "%s%d", device, n);
    });
    LogInToChannel();
    scene.events.clear();
    LogoutAll();
    const std::string options = server.Await("packet port=channel type=1129 enc=1", pump);
    ASSERT_FALSE(options.empty()) << server.All();
    // The controller kind is the body's eighth byte: 'W' for "wheel".
    const std::size_t body = options.find("body=");
    ASSERT_NE(body, std::string::npos);
    // Skips the five characters of "body=" and then 14 hex digits, which are seven bytes, to reach
    // the eighth. 57 is hexadecimal for 87, the code of "wheel".
    EXPECT_EQ(options.substr(body + 5 + 14, 2), "57") << options;
    EXPECT_NE(options.find("776865656C30"), std::string::npos) << options;  // "wheel0"
    EXPECT_FALSE(server.Await("packet port=channel type=7 enc=1", pump).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([] { return GetChannelConnection() == nullptr; }));
    EXPECT_EQ(scene.events, std::vector<std::string>{"Quit"});
}

TEST_F(ChannelTest, LogoutWithOnlyALoginConnectionSendsNoOptions)
{
    ASSERT_TRUE(server.Command("handover off"));
    ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
    // Waits for the accepted password first, since the logout packet is expected enciphered.
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnPasswordResult 1"); })) << scene.All();
    LogoutAll();
    EXPECT_FALSE(server.Await("packet port=login type=7 enc=1", pump).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([] { return GetLoginConnection() == nullptr; }));
    // No port is named, so options sent on either connection would be found.
    EXPECT_TRUE(server.Reports("packet type=1129").empty()) << server.All();
}

// With "logout stay" the server leaves the connection open after the logout, so the client has to
// end it by its own limit.
TEST_F(ChannelTest, AServerThatNeverClosesIsClosedThreeSecondsAfterTheLogout)
{
    ASSERT_TRUE(server.Command("logout stay"));
    LogInToChannel();
    scene.events.clear();
    LogoutAll();
    ASSERT_FALSE(server.Await("packet port=channel type=7 enc=1", pump).empty()) << server.All();
    const std::uint32_t start = now;
    // Many updates with the clock standing still must not end the wait: the limit counts the time
    // passed to the update, not frames or real time.
    for (int n = 0; n < 50; ++n)
        Frame();
    // One millisecond before the limit the connection is still there and nothing has been raised;
    // at the limit itself it is closed and Quit follows.
    now = start + kLogoutWaitMs - 1;
    Frame();
    ASSERT_NE(GetChannelConnection(), nullptr);
    EXPECT_TRUE(scene.events.empty()) << scene.All();
    now = start + kLogoutWaitMs;
    Frame();
    EXPECT_EQ(GetChannelConnection(), nullptr);
    EXPECT_EQ(scene.events, std::vector<std::string>{"Quit"});
    EXPECT_FALSE(server.Await("closed port=channel by=peer", pump).empty()) << server.All();
}

// The codes are the capital first letters, such as 75 for 'K' and 87 for 'W'. The name has to
// match exactly, case included: "Wheel", "wheels", an empty name and null all give 78, which is
// 'N'.
TEST(PlayerOptionsTest, DeviceNamesGiveTheirControllerCodes)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"keyboard", 75}, {"mouse", 77}, {"gamepad", 71}, {"joystick", 74}, {"wheel", 87},
        {"Wheel", 78},    {"", 78},      {"wheels", 78},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(DeviceTypeFromName(name), code) << name;
    EXPECT_EQ(DeviceTypeFromName(nullptr), 78u);
}

// --- Files --------------------------------------------------------------------------------------

TEST_F(ChannelTest, BestRunsOfEverySizeArriveWholeUnderTheirNames)
{
    LogInToChannel();
    const fs::path mine = Save() / "Alice" / "TimeAttack-MyBest-01-000.qvr";
    const fs::path cars = Save() / "Alice" / "TimeAttack-CarBest-01-000.qvr";
    // No bytes, exactly 2048, one byte more, and three times 2048. The second file is always one
    // byte longer, so the round also covers 1, 2050 and 6145.
    for (const std::size_t size : {std::size_t{0}, std::size_t{2048}, std::size_t{2049}, std::size_t{6144}}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(server.Command("bestfile kind=0 path=" + ServerFile("mine.bin", size, 1)));
        ASSERT_TRUE(server.Command("bestfile kind=1 path=" + ServerFile("cars.bin", size + 1, 2)));
        DownloadBestRuns();
        EXPECT_EQ(ReadBytes(mine), Pattern(size, 1));
        EXPECT_EQ(ReadBytes(cars), Pattern(size + 1, 2));
        // Needed besides the byte comparison: for size 0 an absent file would also read as empty.
        // It also shows that no temporary file is left behind.
        EXPECT_EQ(FilesUnder(Save()),
                  (std::vector<std::string>{"Alice/TimeAttack-CarBest-01-000.qvr", "Alice/TimeAttack-MyBest-01-000.qvr"}));
        // Removed so that the next size cannot pass on a file from this round.
        fs::remove(mine);
        fs::remove(cars);
    }
    EXPECT_FALSE(server.Await("packet port=channel type=1154 kind=0 course=1 car=0", pump).empty()) << server.All();
}

TEST_F(ChannelTest, ProgressRunsFromZeroToOne)
{
    LogInToChannel();
    ASSERT_TRUE(server.Command("bestfile kind=0 path=" + ServerFile("mine.bin", 6144, 3)));
    // Only one file may come in this test. A second one would start again from 0 and break the
    // check that progress only grows.
    ASSERT_TRUE(server.Command("bestfile kind=1 none"));
    // Sends the file in small slices, nine for 6,144 bytes at 700 each, so that the samples catch
    // values between 0 and 1.
    ASSERT_TRUE(server.Command("pace bytes=700 every=5"));
    session->Room().SetGameMode(kGameModeTimeAttack);
    session->StartBestDownloads();
    std::vector<float> seen;
    ASSERT_TRUE(PumpUntil([&] {
        // Samples the progress at each check of the condition, so the list follows the download as
        // the updates see it.
        seen.push_back(GetFileReceiveProgress());
        return scene.Has("OnRestartRace");
    }));
    // Before the offer nothing is being received (1); from the offer on it only grows.
    const auto start = std::find(seen.begin(), seen.end(), 0.0f);
    ASSERT_NE(start, seen.end());
    EXPECT_TRUE(std::is_sorted(start, seen.end())) << "progress went back";
    EXPECT_TRUE(std::any_of(start, seen.end(), [](float p) { return p > 0.0f && p < 1.0f; }));
    EXPECT_EQ(GetFileReceiveProgress(), 1.0f);
}

// Cuts the first of two downloads short in different ways. A failed file must leave neither its
// final nor its temporary name behind, and the race must be released all the same.
TEST_F(ChannelTest, BrokenDownloadsLeaveNoFileAndTheRaceGoesOn)
{
    struct Case {
        const char* name;
        std::string bestfile;   // of kind 0, on a 6,144-byte file
        bool connectionLost;
    };
    // The first and the last case keep the connection, so the second file still has to arrive. The
    // middle one loses it, which ends the round with no file at all. The announced size in the
    // last case is one byte above the limit.
    const Case cases[] = {
        {"cut by the end", " cut=end at=2049", false},
        {"cut by a close", " cut=close at=4096", true},
        {"above the cap", " announce=" + std::to_string(RaceModel::kMaxDownloadSize + 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestroyNetwork();
        scene.events.clear();
        LogInToChannel();
        ASSERT_TRUE(server.Command("bestfile kind=0 path=" + ServerFile("mine.bin", 6144, 4) + c.bestfile));
        ASSERT_TRUE(server.Command("bestfile kind=1 path=" + ServerFile("cars.bin", 3000, 5)));
        DownloadBestRuns();
        EXPECT_FALSE(fs::exists(Save() / "Alice" / "TimeAttack-MyBest-01-000.qvr"));
        EXPECT_FALSE(fs::exists(Save() / "Alice" / "TimeAttack-MyBest-01-000.qvr.tmp"));
        if (c.connectionLost) {
            EXPECT_TRUE(scene.Has("OnServerLost"));
            EXPECT_TRUE(FilesUnder(Save()).empty()) << ::testing::PrintToString(FilesUnder(Save()));
        } else {
            // The next download was asked for and arrived.
            EXPECT_EQ(ReadBytes(Save() / "Alice" / "TimeAttack-CarBest-01-000.qvr"), Pattern(3000, 5));
            EXPECT_EQ(FilesUnder(Save()), std::vector<std::string>{"Alice/TimeAttack-CarBest-01-000.qvr"});
            // Leaves the save folder without files for the next case, which may expect to find
            // none.
            fs::remove(Save() / "Alice" / "TimeAttack-CarBest-01-000.qvr");
        }
    }
}

// Links planted where a download could land: the old scratch name, the run's temporary name,
// the run's own name and the replay folder itself. The server's bytes reach no link's target:
// a temporary name taken is passed over, a run or folder that leads out of the run directory is
// refused (one line each, the offer refused), and the links stay links.
TEST_F(ChannelTest, ADownloadNeverWritesThroughALink)
{
    // Next to the run directory but inside the scratch folder, so it counts as outside for the
    // download and is still removed by TearDown.
    const fs::path outside = scratch / "outside";
    const std::vector<std::uint8_t> theirs = Pattern(100, 42);
    struct Case {
        const char* name;
        // An empty name stands for the folder save/Alice itself, which is then a link and not a
        // real folder.
        std::vector<std::pair<std::string, std::string>> links;   // under save/Alice: name -> target in outside
        bool mineArrives;                                         // the MyBest run arrives whole
        const char* refused;                                      // the refusal's path, or null
    };
    const Case cases[] = {
        {"the scratch name and the temporary name", {{"Transfer.tmp", "file"}, {"TimeAttack-MyBest-01-000.qvr.tmp", "file"}},
         true, nullptr},
        {"the run's own name", {{"TimeAttack-MyBest-01-000.qvr", "file"}}, false,
         "save/Alice/TimeAttack-MyBest-01-000.qvr"},
        {"the replay folder", {{"", "folder"}}, false, "save/Alice/TimeAttack-MyBest-01-000.qvr"},
    };
    LogInToChannel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a link and not what it points to, so the links of the case before go
        // without touching their targets.
        fs::remove_all(Save());
        fs::remove_all(outside);
        WriteBytes(outside / "file", theirs);
        fs::create_directories(outside / "folder");
        fs::create_directories(Save());
        for (const auto& [name, target] : c.links) {
            if (name.empty())
                fs::create_directory_symlink(outside / target, Save() / "Alice");
            else {
                fs::create_directories(Save() / "Alice");
                fs::create_symlink(outside / target, Save() / "Alice" / name);
            }
        }
        // The refusal is counted below and has to appear exactly once, so lines from earlier cases
        // must be gone.
        log.Clear();
        ASSERT_TRUE(server.Command("bestfile kind=0 path=" + ServerFile("mine.bin", 6144, 11)));
        // With no second file on offer, the round holds a single download and so at most one
        // refusal to count.
        ASSERT_TRUE(server.Command("bestfile kind=1 none"));
        DownloadBestRuns();
        EXPECT_EQ(ReadBytes(outside / "file"), theirs);
        EXPECT_TRUE(FilesUnder(outside / "folder").empty()) << ::testing::PrintToString(FilesUnder(outside / "folder"));
        // Catches a new file placed beside the target as well as one written into the linked
        // folder.
        EXPECT_EQ(FilesUnder(outside), std::vector<std::string>{"file"});
        for (const auto& [name, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(name.empty() ? Save() / "Alice" : Save() / "Alice" / name)) << name;
        }
        const fs::path mine = Save() / "Alice" / "TimeAttack-MyBest-01-000.qvr";
        if (c.mineArrives) {
            // symlink_status does not follow links. A plain status check would also accept a link
            // that points to a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(mine)));
            EXPECT_EQ(ReadBytes(mine), Pattern(6144, 11));
        }
        if (c.refused) {
            EXPECT_EQ(log.Count(std::string("SafeFile: link leads out of the run directory, refused; path=") + c.refused), 1)
                << log.All();
            EXPECT_FALSE(server.Await("packet port=channel type=10", pump).empty()) << server.All();  // the refusal
        } else {
            EXPECT_TRUE(log.Errors().empty()) << log.All();
        }
        ASSERT_NE(GetChannelConnection(), nullptr);
    }
}

TEST_F(ChannelTest, UnaskedAndSecondOffersChangeNoFile)
{
    LogInToChannel();
    // Nobody asked.
    ASSERT_TRUE(server.Command("offer kind=0 size=3000 path=" + ServerFile("stray.bin", 3000, 6)));
    // Makes sure that the offer has been handled. Without it, the empty folder below might only
    // mean that the offer had not arrived yet.
    Barrier();
    EXPECT_TRUE(FilesUnder(Save()).empty()) << ::testing::PrintToString(FilesUnder(Save()));
    EXPECT_TRUE(log.Contains("unasked file offer refused; kind=0 size=3000")) << log.All();
    EXPECT_FALSE(server.Await("packet port=channel type=10", pump).empty()) << server.All();  // the refusal

    // A second offer while the first file streams: the running one goes on, the second opens
    // nothing.
    ASSERT_TRUE(server.Command("bestfile kind=0 path=" + ServerFile("mine.bin", 6144, 7) + " second=2048"));
    ASSERT_TRUE(server.Command("bestfile kind=1 none"));
    DownloadBestRuns();
    EXPECT_TRUE(log.Contains("file offer during a download refused; kind=1 size=100")) << log.All();
    // The refused second offer must not disturb the running download, so the first file is
    // compared byte for byte.
    EXPECT_EQ(ReadBytes(Save() / "Alice" / "TimeAttack-MyBest-01-000.qvr"), Pattern(6144, 7));
    EXPECT_EQ(FilesUnder(Save()), std::vector<std::string>{"Alice/TimeAttack-MyBest-01-000.qvr"});
    ASSERT_NE(GetChannelConnection(), nullptr);
}

// The player's name comes from the server and names the replay folder. Names with path separators,
// dots alone, a colon or a control character are replaced by "player" and the player id, here
// player1001, while the download itself goes on as usual.
TEST_F(ChannelTest, PlayerNamesThatEscapeKeepEveryFileUnderSave)
{
    LogInToChannel();
    for (const char* name : {"..", "../x", "a/b", "a\\b", "a%01b", "c:d", "."}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(server.Command(std::string("player name=") + name));
        Barrier();
        EXPECT_STREQ(session->Garage().GetReplayFolderName(), "player1001");
        ASSERT_TRUE(server.Command("bestfile kind=0 path=" + ServerFile("mine.bin", 2048, 8)));
        ASSERT_TRUE(server.Command("bestfile kind=1 none"));
        DownloadBestRuns();
        // Lists the whole run directory and not just the save folder, so a file that landed beside
        // "save" would show up too.
        EXPECT_EQ(FilesUnder(scratch / "run"), std::vector<std::string>{"save/player1001/TimeAttack-MyBest-01-000.qvr"});
        fs::remove_all(Save());
    }
    // A name of many-byte characters is kept whole.
    ASSERT_TRUE(server.Command("player name=%E3%81%82%E3%81%84%E3%81%86%E3%81%88%E3%81%8A%E3%81%8B%E3%81%8D%E3%81%8F"
                               "%E3%81%91%E3%81%93%E3%81%95%E3%81%97%E3%81%99%E3%81%9B%E3%81%9D%E3%81%9F"));
    Barrier();
    // Sixteen characters of three UTF-8 bytes each make 48 bytes. A cut anywhere, even between two
    // characters, would change the length.
    EXPECT_EQ(std::strlen(session->Garage().GetLoginId()), 48u);
    EXPECT_STREQ(session->Garage().GetReplayFolderName(), session->Garage().GetLoginId());
}

// The request names a kind, and the client replies with the same kind, course, car and value plus
// the size, then sends the bytes. The 5,000 bytes are compared in the server's stored copy.
TEST_F(ChannelTest, ServerRequestForTheLastRunUploadsItByteForByte)
{
    LogInToChannel();
    const std::vector<std::uint8_t> run = Pattern(5000, 9);
    WriteBytes(Save() / "Alice" / "TimeAttack-Last.qvr", run);
    const fs::path stored = scratch / "server" / "upload.bin";
    ASSERT_TRUE(server.Command("askfile kind=0 course=3 car=7 value=5 store=" + stored.string()));
    EXPECT_FALSE(server.Await("packet port=channel type=1155 kind=0 course=3 car=7 value=5 error=0 size=5000", pump).empty())
        << server.All();
    // The stored file is read only after the server has reported the upload as finished; before
    // that it could be incomplete.
    EXPECT_FALSE(server.Await("upload size=5000 stored=yes", pump).empty()) << server.All();
    EXPECT_EQ(ReadBytes(stored), run);
    EXPECT_TRUE(scene.Has("OnFileRequested 0"));
    EXPECT_EQ(GetFileSendProgress(), 1.0f);

    // Without the file: error 1, and nothing follows.
    fs::remove(Save() / "Alice" / "TimeAttack-Last.qvr");
    ASSERT_TRUE(server.Command("askfile kind=1 store=" + (scratch / "server" / "none.bin").string()));
    EXPECT_FALSE(server.Await("packet port=channel type=1155 kind=1 error=1", pump).empty()) << server.All();

    // The upload round.
    session->UploadFiles();
    EXPECT_FALSE(server.Await("packet port=channel type=1156", pump).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnUploadFilesDone"); }));
}

// Losing the server in the middle of a file must still release the race, once and not once per
// outstanding download, and must leave no partial file.
TEST_F(ChannelTest, LostConnectionDuringADownloadReleasesTheRace)
{
    LogInToChannel();
    ASSERT_TRUE(server.Command("bestfile kind=0 path=" + ServerFile("mine.bin", 6144, 10)));
    // At 100 bytes a slice the 6,144 bytes need 62 slices, which leaves time for the close command
    // to arrive while the file is still on its way.
    ASSERT_TRUE(server.Command("pace bytes=100 every=20"));
    session->Room().SetGameMode(kGameModeTimeAttack);
    session->StartBestDownloads();
    // Proves that the download is really under way. A close before the first byte or after the
    // last would test something else.
    ASSERT_TRUE(PumpUntil([] { return GetFileReceiveProgress() > 0.0f && GetFileReceiveProgress() < 1.0f; }));
    ASSERT_TRUE(server.Command("close"));
    ASSERT_TRUE(PumpUntil([] { return GetChannelConnection() == nullptr; }));
    EXPECT_EQ(scene.Count("OnRestartRace"), 1) << scene.All();
    EXPECT_TRUE(scene.Has("OnServerLost"));
    EXPECT_TRUE(FilesUnder(Save()).empty()) << ::testing::PrintToString(FilesUnder(Save()));
}

}  // namespace
