// The lobby and room messages on the wire against the test server: each decoded message reaches
// the session and its scene, bad ones (counts over their limits, seats the room does not have,
// texts longer than their fields) close the connection, and the requests leave in their layout.

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "net/ClientChannelConn.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/RecordKinds.h"
#include "tests/net/WireTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A message body, written like the server writes it, as hexadecimal for the "send" command.
class Body : public BodyBuilder<Body> {
public:
    // A ChannelInfo of room id in game mode.
    Body& Channel(std::uint32_t id, std::uint32_t mode = 1)
    {
        // Only the id and the mode vary: the id goes out in 32 bits, the mode in one byte. The
        // title and the remaining fields are the same for every room built here, so tests tell
        // rooms apart by id.
        return U16(1).Wide("Room").U8(mode).U32(id).U8(1).U8(8).U8(1).U8(3).U8(0).U8(0).U8(0).Zeros(8).U8(0).U8(0).U16(0);
    }
};

// Writes the mode, two 16-bit page numbers and a count byte, then one entry per room. Ids run up
// from 100, so a count of 8 gives rooms 100 to 107. The count matches the entries that follow, so
// ChannelList(9) is well formed and breaks nothing but the limit.
Body ChannelList(int count, std::uint32_t mode = 1)
{
    Body body;
    body.U8(mode).U16(0).U16(1).U8(static_cast<std::uint32_t>(count));
    for (int n = 0; n < count; ++n)
        body.Channel(static_cast<std::uint32_t>(100 + n), mode);
    return body;
}

// The values are 10, 20, 30 and so on, so each one tells its own position: with 14 of them the
// last is 140. A value decoded into the wrong place would show up in the recorded line.
Body Latencies(int count)
{
    Body body;
    body.U8(static_cast<std::uint32_t>(count));
    for (int n = 0; n < count; ++n)
        body.U32(static_cast<std::uint32_t>(10 * (n + 1)));
    return body;
}

// Turns each callback into one line of text, the callback's name followed by the arguments a test
// wants to compare. All three listener interfaces write into the same list, so a test can look for
// a session, connection or room event in one place.
class RecordingScene : public SessionListener, public ConnectionListener, public RoomListener {
public:
    void OnServerLost() override { Add("OnServerLost"); }
    void OnLoginComplete() override { Add("OnLoginComplete"); }
    // Leaves two lines for one page because the tests look at different things: the first has the
    // mode and count, the second the page position, such as "page 1/2 1" for the last page of nine
    // rooms.
    void OnRecv1005(std::uint32_t mode, std::uint32_t page, std::uint32_t pages, int count, const ChannelInfo*) override
    {
        Add("OnRecv1005 " + std::to_string(mode) + " " + std::to_string(count));
        Add("page " + std::to_string(page) + "/" + std::to_string(pages) + " " + std::to_string(count));
    }
    // Records the result, the room id and our own seat. The two unnamed numbers are left out, so
    // no test here notices a change in them.
    void OnJoinChannelResult(std::uint8_t result, const ChannelInfo& room, int, int own, int) override
    {
        Add("OnJoinChannelResult " + std::to_string(result) + " " + std::to_string(room.roomId) + " " +
            std::to_string(own));
    }
    // Reads entries 0 and 13 whatever the count is, so the session has to pass an array of at
    // least 14 values. An empty message is expected to give "0 0", which means seats without a
    // latency read as zero.
    void OnRecv1018(int, const std::uint32_t* latencies) override
    {
        Add("OnRecv1018 " + std::to_string(latencies[0]) + " " + std::to_string(latencies[13]));
    }
    void OnCreateChannelResult(std::uint32_t id) override { Add("OnCreateChannelResult " + std::to_string(id)); }
    void OnCourseChanged(int id, int stage, int laps) override
    {
        Add("OnCourseChanged " + std::to_string(id) + " " + std::to_string(stage) + " " + std::to_string(laps));
    }
    void OnStageChanged(int stage, int laps) override
    {
        Add("OnStageChanged " + std::to_string(stage) + " " + std::to_string(laps));
    }
    void OnTeamCountChanged(int n) override { Add("OnTeamCountChanged " + std::to_string(n)); }
    void OnRoomFlagAChanged(int v) override { Add("OnRoomFlagAChanged " + std::to_string(v)); }
    void OnRoomFlagBChanged(int v) override { Add("OnRoomFlagBChanged " + std::to_string(v)); }
    void OnRoomFlagCChanged(int v) override { Add("OnRoomFlagCChanged " + std::to_string(v)); }
    void OnRoomValueChanged(int v) override { Add("OnRoomValueChanged " + std::to_string(v)); }
    void OnRecv1104(int v) override { Add("OnRecv1104 " + std::to_string(v)); }
    void OnOwnerChanged(int seat) override { Add("OnOwnerChanged " + std::to_string(seat)); }
    void OnRecv1102(int seat, int state) override
    {
        Add("OnRecv1102 " + std::to_string(seat) + " " + std::to_string(state));
    }
    void OnRecv1103(int state) override { Add("OnRecv1103 " + std::to_string(state)); }
    void OnRecv1107(int from, int to, const RoomSlot&) override
    {
        Add("OnRecv1107 " + std::to_string(from) + " " + std::to_string(to));
    }
    // The password is reduced to 1 or 0 for present or empty, so the text itself is not compared.
    // A private room with password "abcde" gives "1 1".
    void OnChannelAccessChanged(bool isPrivate, const char16_t* password) override
    {
        Add("OnChannelAccessChanged " + std::to_string(isPrivate) + " " + std::to_string(password[0] != 0));
    }
    // Only the first UTF-16 unit of the title is kept, as a number: "T" becomes 84.
    void OnRecv1109(const char16_t* title) override { Add("OnRecv1109 " + std::to_string(title[0])); }
    void OnSlotCarChanged(int seat, const RoomSlot& slot) override
    {
        Add("OnSlotCarChanged " + std::to_string(seat) + " " + std::to_string(slot.carId));
    }
    void OnDrivingAidsChanged(int seat, const DrivingAids&) override
    {
        Add("OnDrivingAidsChanged " + std::to_string(seat));
    }
    void OnSlotByteChanged(int seat, int ready) override
    {
        Add("OnSlotByteChanged " + std::to_string(seat) + " " + std::to_string(ready));
    }
    void OnLeftChannel() override { Add("OnLeftChannel"); }
    void OnEnterLobby(int count, const LobbyUser*) override { Add("OnEnterLobby " + std::to_string(count)); }

    void Add(const std::string& line) { events.push_back(line); }
    // Compares whole lines, not prefixes, and ignores position. An event left over from an earlier
    // step also counts, so tests that reuse an event text must clear the list first.
    bool Has(const std::string& line) const
    {
        for (const std::string& e : events) {
            if (e == line)
                return true;
        }
        return false;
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

class LobbyWireTest : public SessionWireTest<RecordingScene> {
protected:
    LobbyWireTest() : SessionWireTest(TestSourcePath("/data/lobby")) {}
};

TEST_F(LobbyWireTest, LobbyAndRoomMessagesReachTheSceneDecoded)
{
    // The rows below need a logged-in channel connection, and the room rows need a room to act on,
    // which the join message sent next provides.
    LogIn();
    // In room 77, seat 0, the owner; the lobby location is the room's.
    Send(1012, Body().U8(1).Channel(77).U8(0).U8(0).U8(0).Hex());
    struct Row {
        int type;
        std::string body;
        std::string event;
    };
    // The rows share one connection and run in order, so state carries over: room 77 has to stay
    // joined until the 1016 row leaves it. Put new room messages before that row. The car row pads
    // its body with 2 * 45 + 6 * 144 = 954 zeros after the seat, the car id and one more byte.
    const Row rows[] = {
        {1005, ChannelList(8).Hex(), "OnRecv1005 1 8"},
        {1018, Latencies(0).Hex(), "OnRecv1018 0 0"},
        {1018, Latencies(14).Hex(), "OnRecv1018 10 140"},
        {1093, Body().U8(2).Hex(), "OnTeamCountChanged 2"},
        {1094, Body().U8(3).U8(1).U8(2).Hex(), "OnCourseChanged 3 1 2"},
        {1095, Body().U8(2).U8(4).Hex(), "OnStageChanged 2 4"},
        {1096, Body().U8(1).Hex(), "OnRoomFlagAChanged 1"},
        {1097, Body().U8(1).Hex(), "OnRoomFlagBChanged 1"},
        {1098, Body().U8(0).Hex(), "OnRoomFlagCChanged 0"},
        {1099, Body().U8(9).Hex(), "OnRoomValueChanged 9"},
        {1104, Body().U8(0).Hex(), "OnRecv1104 0"},
        {1102, Body().U8(5).U8(0).Hex(), "OnRecv1102 5 0"},
        {1103, Body().U8(1).Hex(), "OnRecv1103 1"},
        {1107, Body().U8(12).U8(4).U8(1).Hex(), "OnRecv1107 12 4"},
        {1108, Body().U8(1).Wide("abcde").Hex(), "OnChannelAccessChanged 1 1"},
        {1109, Body().Wide("T").Hex(), "OnRecv1109 84"},
        {1110, Body().U8(3).U8(21).U8(1).Zeros(2 * 45 + 6 * 144).Hex(), "OnSlotCarChanged 3 21"},
        {1119, Body().U8(2).Zeros(5).Hex(), "OnDrivingAidsChanged 2"},
        {1121, Body().U8(3).U8(1).Hex(), "OnSlotByteChanged 3 1"},
        {1100, Body().U8(3).Hex(), "OnOwnerChanged 3"},
        {1006, Body().U8(1).U16(1).Wide("Bo").U8(7).Hex(), "OnEnterLobby 1"},
        {1016, Body().U32(77).Hex(), "OnLeftChannel"},
        {1008, Body().U32(0).Hex(), "OnCreateChannelResult 0"},
    };
    // Has does not wait, so Barrier comes between sending and checking. The final assertion stops
    // the loop if a valid message closed the connection, since the later rows could then only fail
    // for the same reason.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Send(row.type, row.body);
        Barrier();
        EXPECT_TRUE(scene.Has(row.event)) << scene.All() << log.All();
        ASSERT_NE(GetChannelConnection(), nullptr);
    }
    // The list came with the first row and has to outlast all the others, including leaving the
    // room. Eight entries starting at 100 end at 107, so finding 107 shows that the last one was
    // stored too.
    EXPECT_EQ(session->GetChannelCount(), 8);
    EXPECT_NE(session->FindChannel(107), nullptr);

    // Another game mode's list is not this lobby's: ignored, the list kept.
    scene.events.clear();
    // The list is well formed, with two rooms of mode 3, so it must be dropped for its mode alone.
    // Without the Barrier the negative check could pass simply because the message had not arrived
    // yet. A count of 2 would mean the old list was replaced.
    Send(1005, ChannelList(2, 3).Hex());
    Barrier();
    EXPECT_FALSE(scene.Has("OnRecv1005 3 2")) << scene.All();
    EXPECT_EQ(session->GetChannelCount(), 8);
}

TEST_F(LobbyWireTest, BadLobbyAndRoomMessagesCloseTheConnection)
{
    struct Row {
        const char* what;
        int type;
        std::string body;
    };
    // Most rows go just one past a limit: 9 rooms where 8 fit, 15 latencies where 14 fit, seat 14
    // where seats run from 0 to 13, 6 password characters where 5 fit. A move is tried with each
    // of its two seats out of range. The last row gives two of the three bytes a course change
    // needs.
    const Row rows[] = {
        {"9 channels", 1005, ChannelList(9).Hex()},
        {"81 lobby players", 1006, Body().U8(0).U16(81).Hex()},
        {"15 latencies", 1018, Latencies(15).Hex()},
        {"owner seat 14", 1100, Body().U8(14).Hex()},
        {"state of seat 14", 1102, Body().U8(14).U8(1).Hex()},
        {"a move from seat 14", 1107, Body().U8(14).U8(1).U8(1).Hex()},
        {"a move to seat 14", 1107, Body().U8(1).U8(14).U8(1).Hex()},
        {"a 6-character password", 1108, Body().U8(1).Wide("abcdef").Hex()},
        {"a 32-character title", 1109, Body().Wide("abcdefghijklmnopqrstuvwxyzABCDEF").Hex()},
        {"a car for seat 14", 1110, Body().U8(14).U8(21).U8(1).Zeros(2 * 45 + 6 * 144).Hex()},
        {"aids for seat 20", 1119, Body().U8(20).Zeros(5).Hex()},
        {"ready for seat 14", 1121, Body().U8(14).U8(1).Hex()},
        {"a short course", 1094, Body().U8(1).U8(1).Hex()},
    };
    // Each row ends its connection, so each needs a login of its own. Clearing the events makes
    // sure that OnServerLost comes from this row, and DestroyNetwork drops what is left before the
    // next login.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scene.events.clear();
        LogIn();
        Send(row.type, row.body);
        // The close is seen only while the network is pumped, so the test waits for the connection
        // pointer to become null before it looks for the scene's notification.
        ASSERT_TRUE(PumpUntil([] { return GetChannelConnection() == nullptr; })) << log.All();
        EXPECT_TRUE(scene.Has("OnServerLost")) << scene.All();
        DestroyNetwork();
    }
}

TEST_F(LobbyWireTest, RequestsLeaveInTheirLayout)
{
    LogIn();
    // JoinChannel looks the room up in the received list, so room 100 has to be listed before the
    // requests. The Barrier lets the list arrive first.
    Send(1005, ChannelList(1).Hex());
    Barrier();
    session->RequestChannelList(1, 2);
    session->RequestLobbyPlayers(1);
    session->JoinChannel(100, u"pw", 3);
    session->JoinChannel(555, u"", 0);            // not listed: nothing sent
    session->JoinChannelDirect(100, u"sixsix", 0);  // a password the server cannot hold
    session->SendReady(true);
    session->SetRoomFlagB(true);
    struct Row {
        int type;
        const char* body;
    };
    // Numbers are little-endian: page 2 is "0200" and room 100 is "64000000". In the join, "0200"
    // is the length of "pw", followed by two bytes for each character, then the value 3 and ten
    // bytes for the car.
    const Row rows[] = {
        {1002, "010200"},
        {1003, "0100"},
        // Room 100, "pw", value 3, no car: not owned, id 0, grade 6, performance 0.
        {1011, "640000000200700077000300000000000600000000"},
        {1120, "01"},
        {1097, "01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_FALSE(server.Await("packet port=channel type=" + std::to_string(row.type) + " body=" + row.body, pump)
                         .empty())
            << server.All();
    }
    // The two joins that are not sent must each leave their reason in the log. The session refuses
    // them itself, without asking the server.
    EXPECT_TRUE(log.Contains("cannot join channel; unknown channel id=555")) << log.All();
    EXPECT_TRUE(log.Contains("cannot join channel; the password is longer than 5 characters")) << log.All();
    Barrier();
    // The valid join was already matched in the loop, so another 1011 could only come from one of
    // the refused joins. This counts on Await not handing out the same report twice. The wait is
    // short because nothing is expected.
    EXPECT_TRUE(server.Await("packet port=channel type=1011", pump, 200).empty()) << server.All();
}

// --- The rooms the test server keeps ---------------------------------------------------------------

TEST_F(LobbyWireTest, TheServersRoomsPageTheListAndRefuseJoinsByTheirRules)
{
    LogIn();
    // Nine rooms of mode 1 are two pages; a room of mode 2 is not among them.
    for (int n = 0; n < 9; ++n)
        ASSERT_TRUE(server.Command("room mode=1"));
    // This room also takes a number, the tenth, which is why the next four are 11 to 14. Adding or
    // removing a room up to here shifts the ids in the cases below.
    ASSERT_TRUE(server.Command("room mode=2"));
    // Page numbers start at 0 and a page holds 8 rooms, so nine rooms give "page 0/2 8" and then
    // "page 1/2 1". Counting the mode 2 room would make the second page hold 2.
    ASSERT_TRUE(SendChannelListRequest(1, 0));
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("page 0/2 8"); })) << scene.All();
    ASSERT_TRUE(SendChannelListRequest(1, 1));
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("page 1/2 1"); })) << scene.All();

    // Rooms 11 to 14: a password, full, licences 2-3 (alice has none), and an open one.
    ASSERT_TRUE(server.Command("room private=abc"));
    ASSERT_TRUE(server.Command("room limit=1 bots=0"));
    ASSERT_TRUE(server.Command("room licence=2-3"));
    ASSERT_TRUE(server.Command("room bots=0,1 time=1"));
    struct Case {
        std::uint32_t room;
        const char16_t* password;
        std::uint32_t value;
        std::string event;
    };
    // The successful join has to come last, because once in a room any further join is refused.
    // Room 11 appears twice, so the wrong password must not keep the right one from working. Value
    // 3 joins as a watcher, who gets seat 12, while refusals report seat 0.
    const Case cases[] = {
        {99, u"", 2, "OnJoinChannelResult 2 99 0"},     // no such room
        {11, u"abd", 2, "OnJoinChannelResult 4 11 0"},  // wrong password
        {12, u"", 2, "OnJoinChannelResult 3 12 0"},     // full
        {13, u"", 2, "OnJoinChannelResult 9 13 0"},     // licence out of range
        {11, u"abc", 3, "OnJoinChannelResult 1 11 12"}, // the password, to watch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        ASSERT_TRUE(SendJoinChannel(c.room, c.password, static_cast<std::uint8_t>(c.value), CarSummary()));
        ASSERT_TRUE(PumpUntil([&] { return scene.Has(c.event); })) << scene.All() << server.All();
    }
    // In a room already: a second join is refused; after leaving, the bots' room seats us in
    // seat 2 behind its two bots, who own it.
    ASSERT_TRUE(SendJoinChannel(14, u"", 2, CarSummary()));
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnJoinChannelResult 2 14 0"); })) << scene.All();
    // The server's report names seat 12, the watcher's seat from the last case, so it shows that
    // the right seat was freed before the next join is tried.
    session->LeaveChannel();
    ASSERT_FALSE(server.Await("room id=11 left=12", pump).empty()) << server.All();
    ASSERT_TRUE(SendJoinChannel(14, u"", 2, CarSummary()));
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnJoinChannelResult 1 14 2"); })) << scene.All();
    // The first bot, in seat 0, stays the owner when a player joins. The room was made with
    // time=1, which has to arrive as the night value.
    EXPECT_EQ(session->GetOwnerSlot(), 0);
    EXPECT_EQ(session->Room().GetRoomValue(), kRoomValueNight) << "the room races at night";
    // The grid order runs against the seats here: the player who came last, in seat 2, has 0, and
    // the bots in seats 1 and 0 have 1 and 2.
    EXPECT_EQ(session->GetRoomSlots()[2].gridOrder, 0);
    EXPECT_EQ(session->GetRoomSlots()[0].gridOrder, 2);
    EXPECT_EQ(session->GetRoomSlots()[1].gridOrder, 1);

    // A refused creation answers 0.
    ASSERT_TRUE(server.Command("create refuse"));
    // The session is still in room 14 from the join above, so it leaves before it asks for a room
    // of its own.
    session->LeaveChannel();
    ChannelSettings settings;
    settings.playerLimit = 4;
    session->CreateChannel(settings);
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnCreateChannelResult 0"); })) << scene.All();
}

}  // namespace
