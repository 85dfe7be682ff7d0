// Several players in the lobby at once: lobbyclient processes (the game's own network client and
// session, headless) against the test server, which learns its rooms from their requests. Their
// models of one room must agree, and every change one makes reaches the others.

#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class LobbyClient : public ScriptedProcess {
public:
    explicit LobbyClient(std::uint16_t loginPort)
        : ScriptedProcess({LobbyclientPath(), "--data", TestSourcePath("/data/lobby"), "--server",
                           "127.0.0.1:" + std::to_string(loginPort)},
                          "ready")
    {
    }
    // The command's answer is "ok".
    bool Do(const std::string& line) { return Command(line, {}, 10000); }
    bool Saw(const std::string& pattern) { return !Await(pattern, 10000).empty(); }
    // The room as this client holds it, without its own seat number.
    std::string Room()
    {
        if (!Do("state"))
            return "";
        std::string line = Await("state", 5000);
        const std::size_t my = line.find(" my=");
        if (my != std::string::npos)
            line.erase(my, line.find(' ', my + 1) - my);
        return line;
    }
    bool LogIn(const std::string& user, const std::string& password)
    {
        return Do("login user=" + user + " password=" + password) && Saw("event OnLoginComplete");
    }
};

class LobbyClientsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.IsRunning()); }
    std::unique_ptr<LobbyClient> Start(const std::string& user, const std::string& password)
    {
        auto client = std::make_unique<LobbyClient>(server.LoginPort());
        EXPECT_TRUE(client->IsStarted());
        EXPECT_TRUE(client->LogIn(user, password)) << client->All() << server.All();
        return client;
    }
    // The sample accounts: carol and dave have cars of their own.
    TestServer server{{"--accounts", ToolsAccounts()}};
};

TEST_F(LobbyClientsTest, ThreePlayersShareOneRoom)
{
    auto alice = Start("alice", "wonderland");
    auto carol = Start("carol", "abcdefghijklmnopq");

    // alice makes "Room A"; carol finds it on the list and joins.
    ASSERT_TRUE(alice->Do("create title=Room%20A limit=4"));
    ASSERT_TRUE(alice->Saw("event OnCreateChannelResult 1")) << alice->All();
    // Her car, as the room window tells the room when it opens: the sample car with its paint.
    ASSERT_TRUE(alice->Do("select item=100")) << alice->All();
    ASSERT_TRUE(carol->Do("list mode=1"));
    ASSERT_TRUE(carol->Saw("event OnRecv1005 mode=1 page=0 pages=1 count=1 room=1:Room_A:1/4")) << carol->All();
    ASSERT_TRUE(carol->Do("join id=1"));
    ASSERT_TRUE(carol->Saw("event OnJoinChannelResult 1 room=1 owner=0 own=1")) << carol->All() << server.All();
    ASSERT_TRUE(alice->Saw("event OnUserJoinedChannel 0 1 Carol")) << alice->All();
    // Both hold the same room: alice the owner, carol at the front of the grid.
    const std::string room = alice->Room();
    EXPECT_EQ(room, "state room=1 owner=0 course=1 stage=0 laps=1 seats=0:Alice:1:1:101,1:Carol:0:0:0");
    EXPECT_EQ(carol->Room(), room);
    // The joiner learns which seats are open: seats 2 and 3 of four, 12 and 13 to watch.
    EXPECT_TRUE(carol->Saw("event OnRecv1102 2 1")) << carol->All();
    EXPECT_TRUE(carol->Saw("event OnRecv1102 4 0")) << carol->All();
    EXPECT_TRUE(carol->Saw("event OnRecv1102 12 1")) << carol->All();
    // The server took her car's fitted parts from her garage.
    EXPECT_TRUE(carol->Saw("event OnUserJoinedChannel 0 0 Alice")) << carol->All();

    // carol's ready flag, alice's course, stage and car reach the other.
    ASSERT_TRUE(carol->Do("ready 1"));
    EXPECT_TRUE(alice->Saw("event OnSlotByteChanged 1 1")) << alice->All();
    ASSERT_TRUE(alice->Do("course 2"));
    EXPECT_TRUE(carol->Saw("event OnCourseChanged 2")) << carol->All();
    ASSERT_TRUE(alice->Do("stage 1"));
    EXPECT_TRUE(carol->Saw("event OnStageChanged 1")) << carol->All();
    // Choosing her car again tells the room (1066 relayed as 1110, the parts from her garage).
    ASSERT_TRUE(alice->Do("select item=100")) << alice->All();
    EXPECT_TRUE(carol->Saw("event OnSlotCarChanged 0 car=101 parts=21:2")) << carol->All() << server.All();
    EXPECT_EQ(carol->Room(), alice->Room());

    // dave comes and goes.
    auto dave = Start("dave", "driver");
    ASSERT_TRUE(dave->Do("join id=1"));
    ASSERT_TRUE(dave->Saw("event OnJoinChannelResult 1 room=1 owner=0 own=2")) << dave->All();
    EXPECT_TRUE(alice->Saw("event OnUserJoinedChannel 0 2 Dave"));
    EXPECT_TRUE(carol->Saw("event OnUserJoinedChannel 0 2 Dave"));
    EXPECT_EQ(dave->Room(), alice->Room());
    ASSERT_TRUE(dave->Do("leave"));
    EXPECT_TRUE(alice->Saw("event OnUserLeftChannel 2"));
    EXPECT_TRUE(carol->Saw("event OnUserLeftChannel 2"));
    EXPECT_EQ(carol->Room(), alice->Room());

    // alice leaves: carol, in the room longest after her, owns it and is told so.
    ASSERT_TRUE(alice->Do("leave"));
    EXPECT_TRUE(carol->Saw("event OnUserLeftChannel 0"));
    EXPECT_TRUE(carol->Saw("event OnOwnerChanged 1")) << carol->All();
    EXPECT_TRUE(carol->Saw("event ShowMessage str_be_ch_owner")) << carol->All();
    EXPECT_TRUE(carol->Saw("event OnChatMessage 2")) << carol->All();

    // dave comes back and carol kicks him: his room ends.
    ASSERT_TRUE(dave->Do("join id=1"));
    ASSERT_TRUE(dave->Saw("event OnJoinChannelResult 1 room=1 owner=1")) << dave->All();
    ASSERT_TRUE(carol->Saw("event OnUserJoinedChannel 0 0 Dave")) << carol->All();
    ASSERT_TRUE(carol->Do("kick name=Dave"));
    EXPECT_TRUE(dave->Saw("event OnLeftChannel")) << dave->All() << server.All();
    EXPECT_TRUE(carol->Saw("event OnUserLeftChannel 0")) << carol->All();
    const std::string left = dave->Room();
    EXPECT_EQ(left.rfind("state room=0 ", 0), 0u) << left;
    EXPECT_NE(left.find(" seats=-"), std::string::npos) << left;

    // Only the owner starts the race; the start reaches the room.
    ASSERT_TRUE(dave->Do("join id=1"));
    ASSERT_TRUE(dave->Saw("event OnJoinChannelResult 1 room=1 owner=1")) << dave->All();
    EXPECT_FALSE(dave->Do("start"));
    ASSERT_TRUE(carol->Do("start"));
    EXPECT_TRUE(carol->Saw("event OnStartLoading")) << carol->All();
    EXPECT_TRUE(dave->Saw("event OnStartLoading")) << dave->All();

    // The race begins once both have loaded, not when the first has; the server's race
    // commands reach this room as they reach the scripted one.
    ASSERT_TRUE(carol->Do("loaded"));
    ASSERT_FALSE(server.Await("packet port=channel type=1048 waiting=yes", 5000).empty()) << server.All();
    ASSERT_TRUE(carol->Do("sleep ms=500"));
    EXPECT_TRUE(carol->Await("event OnBeginRace", 200).empty()) << "a begin before everybody loaded";
    ASSERT_TRUE(dave->Do("loaded"));
    EXPECT_TRUE(carol->Saw("event OnBeginRace")) << carol->All();
    EXPECT_TRUE(dave->Saw("event OnBeginRace")) << dave->All();
    // The first result ends the race for the rest of the room (a driver who never finishes
    // does not keep it running), once; the server's end reaches everyone.
    ASSERT_TRUE(carol->Do("result seats=1,0"));
    EXPECT_FALSE(server.Await("packet port=channel type=1122 count=2 seats=1,0 ended=1", 5000).empty()) << server.All();
    EXPECT_TRUE(dave->Saw("event OnEndRace")) << dave->All();
    ASSERT_TRUE(dave->Do("result seats=1,0"));
    EXPECT_FALSE(server.Await("packet port=channel type=1122 count=2 seats=1,0", 5000).empty()) << server.All();
    EXPECT_TRUE(dave->Await("event OnEndRace", 500).empty()) << "the end came twice";
    EXPECT_TRUE(carol->Await("event OnEndRace", 10).empty()) << "the first to report was told the end";
    EXPECT_EQ(server.Reports("packet type=1122 ended=1").size(), 1u) << server.All();
    ASSERT_TRUE(server.Command("endrace room=1"));
    EXPECT_TRUE(carol->Saw("event OnEndRace")) << carol->All();
    EXPECT_TRUE(dave->Saw("event OnEndRace")) << dave->All();
    EXPECT_FALSE(server.Command("endrace room=9")) << "no such room";
}

}  // namespace
