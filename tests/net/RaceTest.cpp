// Races through the network facade against the test server: the race and seat messages of the
// channel connection (decoded or refused), the UDP registration with an injected clock, the
// greeting of the room's peers, car states by UDP and by the server's relay under loss,
// duplication and reordering, the keep-alive, the race's message flow and the traffic per car.

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "net/ClientChannelConn.h"
#include "net/ClientUdpConn.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/RaceMessages.h"
#include "tests/net/WireTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include <gtest/gtest.h>

#include <algorithm>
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
    // A 30-byte race reward of slot with the given points and money.
    Body& Reward(std::uint32_t slot, std::uint32_t points, std::uint32_t money)
    {
        // The fields add up to 1+2+2+10+2+4+4+2+1+2 = 30 bytes. The points go in twice, as the
        // third field and as the last, so a test that checks them does not show which of the two
        // the client reads.
        U8(slot).U16(100).U16(points);
        for (int n = 0; n < 5; ++n)
            U16(100);
        U16(0).U32(money).U32(0x80000000u).U16(5).U8(0).U16(points);
        return *this;
    }
    // Driver record, list count with lists of one byte each, statistics.
    Body& EndingTail(int lists)
    {
        // The driver id 3 is what the scene prints as "driver=3". With the byte, the word and the
        // seven bytes counted 1 to 7, the record takes 4+1+4+7 = 16 bytes.
        U32(3).U8(2).U32(40);
        for (int n = 0; n < 7; ++n)
            U8(static_cast<std::uint32_t>(n + 1));
        U8(static_cast<std::uint32_t>(lists));
        // A list is its length, 1, and then one byte, 9. The loop must write as many lists as the
        // count byte before it says, or the statistics behind it would be read from the wrong
        // place.
        for (int n = 0; n < lists; ++n)
            U8(1).U8(9);
        // Fourteen words of statistics, zero except the second. That single 1 is what the decoding
        // test finds again as totalRacesI, so moving it would test another field.
        for (int n = 0; n < 14; ++n)
            U32(n == 1 ? 1 : 0);
        return U8(0).Narrow("wzzzzzzzzz");
    }
};

// Builds a whole 1123 body: count rewards, count level-up flags, then the tail with one list. The
// layout stays well formed for a bad count or slot too, so a refusal comes from the value and not
// from the length. RaceEndingBody(2, 11) gives slot 11 with 30 points and slot 1 with 29.
Body RaceEndingBody(int count, std::uint32_t firstSlot = 0)
{
    Body body;
    body.U8(static_cast<std::uint32_t>(count));
    // The modulo keeps the slots of later rewards within 0 to 11. With 13 rewards the last one
    // gets slot 0 again, so the count is the one thing wrong with that body.
    for (int n = 0; n < count; ++n)
        body.Reward(n == 0 ? firstSlot : static_cast<std::uint32_t>(n % 12), static_cast<std::uint32_t>(30 - n), 1000);
    // The flags follow as a block after the rewards, not inside them. Just the first is set, which
    // the scene shows as a "+" behind the first reward.
    for (int n = 0; n < count; ++n)
        body.U8(n == 0 ? 1 : 0);
    return body.EndingTail(1);
}

// Inputs of seat 2, 14 bytes apiece: a word counting up from 0 and ten zero bytes. The tests use
// it on both sides of the limit: 99 inputs are decoded and 100 are refused.
Body CarInputBody(int count)
{
    Body body;
    body.U8(2).U8(static_cast<std::uint32_t>(count));
    for (int n = 0; n < count; ++n)
        body.U32(static_cast<std::uint32_t>(n)).Zeros(10);
    return body;
}

// Serves both 1159 and 1049, which begin with two words and a record count. The second word,
// 61000, is the one the scene prints. The records are alike, so the name of the last one shows
// that the reading stayed in step through the records before it.
Body RecordsBody(int count)
{
    Body body;
    body.U32(5000).U32(61000).U8(static_cast<std::uint32_t>(count));
    for (int n = 0; n < count; ++n)
        body.U32(61000).U32(7).Wide("Bo");
    return body;
}

// Cuts each UTF-16 unit down to one char, which is right for the ASCII names used here and for
// nothing beyond them. A null pointer gives an empty string, like an empty name.
std::string Narrowed(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Stands in for the game's scene and turns callbacks into text lines in the order they come, so a
// test can wait for a line, count it or compare a whole sequence. Car states are the exception:
// they come by the hundred, so they are counted and their stamps and seats kept apart from the
// lines.
class RecordingScene : public SessionListener, public ConnectionListener, public RoomListener, public RaceListener {
public:
    void OnServerLost() override { Add("OnServerLost"); }
    void OnLoginComplete() override { Add("OnLoginComplete"); }
    void OnJoinChannelResult(std::uint8_t result, const ChannelInfo& room, int owner, int own, int) override
    {
        Add("OnJoinChannelResult " + std::to_string(result) + " " + std::to_string(room.roomId) + " " +
            std::to_string(owner) + " " + std::to_string(own));
    }
    void OnUserJoinedChannel(int mode, int seat, const RoomSlot& slot) override
    {
        Add("OnUserJoinedChannel " + std::to_string(mode) + " " + std::to_string(seat) + " " + std::to_string(slot.state));
    }
    void OnUserLeftChannel(int seat) override { Add("OnUserLeftChannel " + std::to_string(seat)); }
    void OnStartLoading() override { Add("OnStartLoading"); }
    void OnRecv1046(int status) override { Add("OnRecv1046 " + std::to_string(status)); }
    void OnRecv1146(int seat) override { Add("OnRecv1146 " + std::to_string(seat)); }
    // The start time depends on the server's clock and cannot be part of a line that is compared
    // as fixed text, so it goes to beginTimes instead.
    void OnBeginRace(std::uint32_t start, std::uint32_t time, int count, const RaceRecord*) override
    {
        Add("OnBeginRace " + std::to_string(time) + " " + std::to_string(count));
        beginTimes.push_back(start);
    }
    // Prints the name of the last record, guarded by the count, since index count - 1 does not
    // exist when there are no records.
    void OnBeginRaceWithRecords(std::uint32_t, std::uint32_t own, int count, const RaceRecord* records) override
    {
        Add("OnBeginRaceWithRecords " + std::to_string(own) + " " + std::to_string(count) +
            (count > 0 ? " " + Narrowed(records[count - 1].name) : ""));
    }
    void OnBeginRaceShort(std::uint32_t) override { Add("OnBeginRaceShort"); }
    void OnEndRace() override { Add("OnEndRace"); }
    void OnRaceEnding(int count, const RaceReward* results, const bool* levelUps, const DriverInfo& driver, int lists,
                      const ByteList*) override
    {
        // A reward is written as slot:points:money with a "+" for a level-up, as in "11:30:1000+".
        // The flags are a parallel array and share the index of the rewards.
        std::string line = "OnRaceEnding " + std::to_string(count);
        for (int n = 0; n < count; ++n)
            line += " " + std::to_string(results[n].slot) + ":" + std::to_string(results[n].points) + ":" +
                    std::to_string(results[n].price.money) + (levelUps[n] ? "+" : "");
        Add(line + " driver=" + std::to_string(driver.driverId) + " lists=" + std::to_string(lists));
    }
    // Adds no line to the events, so tests that look at the last event are not disturbed by states
    // that arrive in between.
    void OnCarStateUpdate(int seat, const CarSnapshot& state) override
    {
        ++states;
        stamps.push_back(state.stamp);
        stateSeats.push_back(seat);
    }
    void OnCarInput(int seat, int count, const CarControls*) override
    {
        Add("OnCarInput " + std::to_string(seat) + " " + std::to_string(count));
    }
    void OnLapUpdate(int seat, int lap, std::uint32_t time) override
    {
        Add("OnLapUpdate " + std::to_string(seat) + " " + std::to_string(lap) + " " + std::to_string(time));
    }
    void OnJumpResult(const JumpResult& jump) override
    {
        // Three decimals show whole millimetres, so 87654 on the wire must read "87.654" and a
        // distance that was rounded on the way would be seen.
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", jump.distance);
        Add("OnJumpResult " + std::to_string(jump.seat) + " " + text);
    }
    // The client's clock comes back unchanged and can be compared as text. The server's clock
    // varies from run to run, so it is kept as a number for range checks.
    void OnTimeSyncReply(std::uint32_t clientClock, std::uint32_t serverClock) override
    {
        Add("OnTimeSyncReply " + std::to_string(clientClock));
        serverClocks.push_back(serverClock);
    }
    void OnRecv1169(std::uint32_t value, int count, const RaceRecord* records) override
    {
        std::string line = "OnRecv1169 " + std::to_string(value) + " " + std::to_string(count);
        for (int n = 0; n < count; ++n)
            line += " [" + Narrowed(records[n].name) + "]";
        Add(line);
    }

    void Add(const std::string& line) { events.push_back(line); }
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == line;
        return n;
    }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    std::string All() const
    {
        std::string all;
        for (const std::string& e : events)
            all += e + "; ";
        return all;
    }

    std::vector<std::string> events;
    std::vector<std::uint32_t> serverClocks;   // of the time-sync replies
    std::vector<std::uint32_t> beginTimes;     // of the begin-race events
    int states = 0;
    std::vector<std::uint32_t> stamps;
    std::vector<int> stateSeats;
};

// A datagram connection of the test's own that records what it takes, for the framing rules.
class RecordingUdpConn : public UdpConn {
public:
    using UdpConn::UdpConn;
    std::vector<std::string> taken;   // "type:length"
    std::vector<bool> decoded;

protected:
    void ProcessDatagrams(std::uint32_t) override
    {
        // Receive hands out one datagram at a time and returns false when the pump has had its
        // share, ten at most, or nothing valid is waiting. A datagram refused for its framing does
        // not appear in taken.
        std::uint16_t length, type;
        std::uint32_t sequence;
        NetAddress sender;
        while (Receive(length, sequence, type, sender)) {
            taken.push_back(std::to_string(type) + ":" + std::to_string(length));
            // Every datagram is read as a keep-alive: an empty body.
            BeginRecv(P_UDP_KEEP_ALIVE);
            // EndRecv tells whether the body was consumed exactly. As nothing is read here, it is
            // true for an empty body and false for a longer one, whatever the type.
            decoded.push_back(EndRecv());
        }
    }
};

// The eight bytes in front of a message as hexadecimal: length, sequence 1, type. The length
// counts the header too, so 8 means an empty body. It is passed in rather than measured, which
// lets a test claim a length that differs from what it sends.
std::string Header(std::uint32_t length, std::uint32_t type)
{
    Body header;
    header.U16(length).U32(1).U16(type);
    return header.Hex();
}

// Adds to the wire fixture what races need: frames in real time while the injected clock stays
// put, and a seat beside a peer that has been greeted. Tests move the clock themselves through
// now, so timeouts of many seconds take no real time.
class RaceTest : public SessionWireTest<RecordingScene> {
protected:
    RaceTest() : SessionWireTest(TestSourcePath("/data/session")) {}

    // Frames for ms of real time with the injected clock standing still.
    void PumpFor(int ms)
    {
        // The steady clock only bounds how long the loop runs and gives the sockets time to
        // deliver. The client's timers go by the injected clock and do not advance through this
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    // Seats the player in seat 0 of room 7 with the scripted peer in seat 1 and waits until the
    // client has greeted the peer and had its answer.
    void SeatWithGreetedPeer(const std::string& peerOptions = "")
    {
        // The peer is set up before the seat, because seating is what tells the client about it
        // and starts the greeting. Greet state 1 means the peer answered; other tests see 0 while
        // an answer is still awaited and 2 when states must take the relay.
        ASSERT_TRUE(server.Command("peer seat=1 client=0 " + peerOptions));
        ASSERT_TRUE(server.Command("seat seat=0 room=7"));
        ASSERT_TRUE(PumpUntil([] { return GetPeerGreetState(1) == 1; })) << log.All() << server.All();
    }

    // The port the system gave the client's datagram socket. It needs a live UDP connection, so it
    // may be called only after the login has created one and before a failed registration removes
    // it.
    std::uint16_t UdpPort() { return GetUdpConnection()->GetSocket().LocalAddress().port; }
};

// --- The channel's race and seat messages --------------------------------------------------------

TEST_F(RaceTest, RaceAndSeatMessagesReachTheSceneDecoded)
{
    LogIn();
    struct Row {
        int type;
        std::string body;
        std::string event;
    };
    // The expected lines repeat the numbers of the bodies, so a field read from a wrong offset
    // shows. In the 1012 row, result 1, room 77, owner 2 and own seat 0 come back as "1 77 2 0".
    const Row rows[] = {
        {1012, Body().U8(1).U16(0).Wide("Room").U8(1).U32(77).Zeros(7).Zeros(8).Zeros(4).U8(2).U8(0).U8(0).Hex(),
         "OnJoinChannelResult 1 77 2 0"},
        {1014, Body().U8(1).U8(4).U8(3).Wide("Dan").U8(1).U32(0x7F000001u).U16(4000).U8(0).Hex(),
         "OnUserJoinedChannel 1 4 3"},
        {1015, Body().U8(4).Hex(), "OnUserLeftChannel 4"},
        {1046, Body().U8(4).Hex(), "OnRecv1046 4"},
        {1047, Body().U8(1).Hex(), "OnStartLoading"},
        {1146, Body().U8(3).Hex(), "OnRecv1146 3"},
        {1049, Body().U32(9000).U32(120).U8(0).Hex(), "OnBeginRace 120 0"},
        {1159, RecordsBody(3).Hex(), "OnBeginRaceWithRecords 61000 3 Bo"},
        {1167, Body().U32(9000).Hex(), "OnBeginRaceShort"},
        {1050, "", "OnEndRace"},
        {1054, CarInputBody(99).Hex(), "OnCarInput 2 99"},
        {1057, Body().U8(5).U8(2).U32(65000).Hex(), "OnLapUpdate 5 2 65000"},
        {1131, Body().U32(1234).U32(99).Hex(), "OnTimeSyncReply 1234"},
        {1166, Body().U8(6).U8(0).U32(87654).Hex(), "OnJumpResult 6 87.654"},
        // A record with one zero value carries no name; the next one has its name.
        {1169, Body().U32(2).U8(2).U32(5).U32(0).U32(61000).U32(7).Wide("Bo").Hex(), "OnRecv1169 2 2 [] [Bo]"},
        // Count 0 still carries the driver record, the list count and the statistics.
        {1123, RaceEndingBody(0).Hex(), "OnRaceEnding 0 driver=3 lists=1"},
        {1123, RaceEndingBody(2, 11).Hex(), "OnRaceEnding 2 11:30:1000+ 1:29:1000 driver=3 lists=1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // A message without a body is sent without the body argument, as for 1050.
        const std::string body = row.body.empty() ? "" : " body=" + row.body;
        ASSERT_TRUE(server.Command("send type=" + std::to_string(row.type) + body));
        // The barrier waits until the client has handled what was sent before it. After it a
        // missing event is a failure and not a delay, and a connection that still exists shows
        // that the message was not refused.
        Barrier();
        EXPECT_TRUE(scene.Has(row.event)) << scene.All() << log.All();
        ASSERT_NE(GetChannelConnection(), nullptr);
    }
    // Twelve racers decode.
    ASSERT_TRUE(server.Command("send type=1123 body=" + RaceEndingBody(12).Hex()));
    Barrier();
    // rfind with position 0 tests for the beginning of the line. The twelve rewards behind it are
    // not spelled out, as the shorter rows have already checked their fields.
    EXPECT_EQ(scene.events.back().rfind("OnRaceEnding 12 ", 0), 0u) << scene.All();
    EXPECT_EQ(session->Garage().GetPlayerStats().totalRacesI, 1);
}

// The server's clock set far from the client's: the time-sync replies and the begin time read
// it, a begin in the past is the server's clock minus its age, and a relayed lap reaches the
// seated client like its own answer.
TEST_F(RaceTest, TheServersClockOffsetBeginTimeAndLapRelay)
{
    LogIn();
    ASSERT_TRUE(server.Command("seat seat=0 room=7"));
    // Large enough that a reply with the offset cannot be mistaken for one without it, and small
    // enough that the sum stays well inside 32 bits.
    constexpr std::uint32_t kOffset = 50000000;
    ASSERT_TRUE(server.Command("clock offset=" + std::to_string(kOffset)));
    ASSERT_TRUE(server.Command("begin race at=-300"));
    ASSERT_TRUE(server.Command("lap relay=all"));
    // Waiting for one more reply after each request keeps the pairs in step, so the last clock
    // stored belongs to the last request and is the freshest reference for the begin time.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(SendTimeSync(1000u + std::uint32_t(i)));
        ASSERT_TRUE(PumpUntil([&] { return scene.serverClocks.size() == std::size_t(i + 1); })) << server.All();
    }
    // The server's own clock counts from its start, near the test's: the offset shows.
    for (std::uint32_t clock : scene.serverClocks) {
        EXPECT_GE(clock, kOffset);
        // Ten minutes of room above the offset for the server's own running time.
        EXPECT_LT(clock, kOffset + 600000u);
    }
    const std::uint32_t lastSync = scene.serverClocks.back();
    ASSERT_TRUE(SendLoaded());
    ASSERT_TRUE(PumpUntil([&] { return !scene.beginTimes.empty(); })) << server.All();
    // Taken in signed 64 bits, since the difference may be negative. If the client reports loaded
    // 20 ms after the last sync, the begin is sync + 20 - 300 and the age is 280, so delay makes
    // the age smaller. That is why the lower bound is loose by two seconds and the upper by just
    // 50 ms.
    const std::int64_t age = std::int64_t(lastSync) - std::int64_t(scene.beginTimes[0]);
    EXPECT_GE(age, 300 - 2000) << "a begin 300 ms before the server's clock";
    EXPECT_LE(age, 300 + 50) << "a begin 300 ms before the server's clock";
    ASSERT_TRUE(SendLap(1, 61000));
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnLapUpdate 0 1 61000"); })) << scene.All() << server.All();
    // With the relay going to all seats, the sender must still get a single copy of its own lap.
    EXPECT_EQ(scene.Count("OnLapUpdate 0 1 61000"), 1);
    // Bad arguments are refused.
    EXPECT_FALSE(server.Command("clock offset=x"));
    EXPECT_FALSE(server.Command("lap relay=some"));
}

// Each row is one step beyond a limit that the decoding test or another test here shows to be
// accepted, such as 13 racers after 12, or 100 inputs after 99. The client must drop the
// connection and tell the scene, not carry on with a half-read message.
TEST_F(RaceTest, BadRaceAndSeatMessagesCloseTheConnection)
{
    struct Row {
        const char* what;
        int type;
        std::string body;
    };
    // The bodies keep their proper length where the value is the point: four best records come
    // with 32 zero bytes, eight for each. The short state is the opposite case, with 1+93 = 94
    // bytes where a whole one has 95.
    const Row rows[] = {
        {"13 racers", 1123, RaceEndingBody(13).Hex()},
        {"a reward for seat 12", 1123, RaceEndingBody(1, 12).Hex()},
        {"100 inputs", 1054, CarInputBody(100).Hex()},
        {"4 records", 1159, RecordsBody(4).Hex()},
        {"4 records to begin", 1049, RecordsBody(4).Hex()},
        {"4 best records", 1169, Body().U32(1).U8(4).Zeros(32).Hex()},
        {"seat 14 joins", 1014, Body().U8(1).U8(14).U8(1).Hex()},
        {"seat 14 leaves", 1015, Body().U8(14).Hex()},
        {"a state for seat 14", 1052, Body().U8(14).Zeros(94).Hex()},
        {"a lap of seat 20", 1057, Body().U8(20).U8(1).U32(1).Hex()},
        {"a jump of seat 14", 1166, Body().U8(14).U8(0).U32(1).Hex()},
        {"a join value of 15", 1012, Body().U8(1).U16(0).Wide("").U8(1).U32(77).Zeros(19).U8(0).U8(0).U8(15).Hex()},
        {"a short state", 1052, Body().U8(2).Zeros(93).Hex()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Cleared for each row, or the OnServerLost of the row before would satisfy the check
        // below.
        scene.events.clear();
        LogIn();
        ASSERT_TRUE(server.Command("send type=" + std::to_string(row.type) + " body=" + row.body));
        ASSERT_TRUE(PumpUntil([] { return GetChannelConnection() == nullptr; })) << log.All();
        EXPECT_TRUE(scene.Has("OnServerLost")) << scene.All();
        // The channel connection is gone after a refusal. The rest of the network goes too, so
        // that the next row can log in from the start.
        DestroyNetwork();
    }
}

// Seat 0 is the client's own and 12 and 13 are observer seats. Unlike seat 14, which closes the
// connection, these are valid seats: the state is logged and dropped, and the connection stays.
TEST_F(RaceTest, OwnAndObserverSeatsNeverGetAState)
{
    LogIn();
    ASSERT_TRUE(server.Command("seat seat=0 room=7"));
    Barrier();
    for (const int seat : {0, 12, 13}) {
        // A whole state of 95 bytes: the seat, the stamp 80 and 90 zero bytes. Its length is
        // right, so the seat alone decides what happens to it.
        ASSERT_TRUE(server.Command("send type=1052 body=" + Body().U8(static_cast<std::uint32_t>(seat)).U32(80).Zeros(90).Hex()));
    }
    Barrier();
    EXPECT_EQ(scene.states, 0);
    EXPECT_TRUE(log.Contains("received car update for ourselves; slotNum=0")) << log.All();
    EXPECT_TRUE(log.Contains("received car update for an observer seat; slotNum=12")) << log.All();
    EXPECT_NE(GetChannelConnection(), nullptr);
}

TEST_F(RaceTest, JumpDistanceIsSentInWholeMillimetres)
{
    LogIn();
    ASSERT_TRUE(server.Command("seat seat=2 room=7"));
    JumpResult jump;
    jump.seat = 2;
    jump.collision = 1;
    // 87.6549 m is 87654.9 mm. The expected 87654 shows that the fraction is cut off, as rounding
    // would give 87655.
    jump.distance = 87.6549f;
    ASSERT_TRUE(SendJump(jump));
    const std::string line = server.Await("packet port=channel type=1166", pump);
    // Seat 02, flags 02 for the collision, then 87654 = 0x00015666 with the low byte first: 66 56
    // 01 00.
    EXPECT_TRUE(TestServer::Matches(line, "packet body=020266560100")) << line;
    // Echoed to every seat, the sender too.
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnJumpResult 2 87.654"); })) << scene.All();
}

// Covers the way through the session instead of a direct send. The collision is not set and goes
// up as flags 00, and 12500 = 0x30D4 travels as D4 30 00 00. A negative distance must keep its
// sign on the way down: -1000 mm is heard as -1.000.
TEST_F(RaceTest, AReportedJumpGoesUpAndAnotherSeatsJumpComesDown)
{
    LogIn();
    ASSERT_TRUE(server.Command("seat seat=2 room=7"));
    Barrier();
    // The local player's landing 12.5 m past the jump gate: 1166 carries 12500.
    JumpResult jump;
    jump.seat = 2;
    jump.distance = 12.5f;
    session->ReportJump(jump);
    const std::string line = server.Await("packet port=channel type=1166", pump);
    EXPECT_TRUE(TestServer::Matches(line, "packet body=0200D4300000")) << line;
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnJumpResult 2 12.500"); })) << scene.All();
    // Another seat's jump, expired, as every client in the room hears it.
    ASSERT_TRUE(server.Command("jump seat=5 flags=1 mm=-1000"));
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnJumpResult 5 -1.000"); })) << scene.All();
}

// --- Datagrams ---------------------------------------------------------------------------------------

TEST_F(RaceTest, DatagramFramingRules)
{
    NetAddress local{0x7F000001u, 0};
    std::unique_ptr<Socket> socket = Socket::OpenDatagram(&local);
    ASSERT_NE(socket, nullptr);
    // Held by a plain pointer because the connection deletes itself, in the Update that follows
    // Close. It must not be used or deleted after that.
    auto* udp = new RecordingUdpConn(std::move(socket));
    const std::uint16_t port = udp->GetSocket().LocalAddress().port;
    const std::string to = "udpsend port=" + std::to_string(port) + " hex=";
    struct Row {
        const char* what;
        std::string hex;
        std::vector<std::string> taken;
        std::vector<bool> decoded;
        const char* record;
    };
    // Lengths in hexadecimal are twice the bytes, so 32 digits are the 16 bytes that make 24 with
    // the header. A wrong type alone does not fail the reading: it is logged, and the empty body
    // still ends cleanly. The 5,000-byte datagram is reported as 3073, one byte over the limit
    // being enough to refuse it.
    const Row rows[] = {
        {"8 bytes, length 8", Header(8, P_UDP_KEEP_ALIVE), {"1172:8"}, {true}, nullptr},
        {"length 20 on 24 bytes", Header(20, P_UDP_KEEP_ALIVE) + std::string(32, '0'), {}, {},
         "UdpConn: Bad header, length mismatch: recv=24 hdr.length=20"},
        {"7 bytes", Header(8, P_UDP_KEEP_ALIVE).substr(0, 14), {}, {}, "Not enough data received; len=7"},
        {"another type, empty", Header(8, P_UDP_GREET), {"1173:8"}, {true}, "UdpConn: BeginRecv: bad type=1173 expected=1172"},
        {"another type with a body", Header(10, P_UDP_GREET) + "0000", {"1173:10"}, {false},
         "UdpConn: consumed wrong amount of data; delta=2"},
        // Longer than any datagram may be, its header claiming the largest length.
        {"5,000 bytes saying 3,072", Header(3072, P_UDP_KEEP_ALIVE) + std::string(2 * (5000 - 8), '0'), {}, {},
         "Too much data received; len=3073"},
        {"3,072 bytes saying so", Header(3072, P_UDP_KEEP_ALIVE) + std::string(2 * (3072 - 8), '0'), {"1172:3072"},
         {false}, "UdpConn: consumed wrong amount of data; delta=3064"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        udp->taken.clear();
        udp->decoded.clear();
        ASSERT_TRUE(server.Command(to + row.hex));
        // The datagram must be waiting in the socket before the single Update below, which does
        // not wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        udp->Update(0);
        EXPECT_EQ(udp->taken, row.taken);
        EXPECT_EQ(udp->decoded, row.decoded);
        if (row.record) {
            EXPECT_TRUE(log.Contains(row.record)) << log.All();
        }
    }
    // Eleven waiting: ten in this pump, the eleventh in the next.
    udp->taken.clear();
    ASSERT_TRUE(server.Command(to + Header(8, P_UDP_KEEP_ALIVE) + " count=11"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    udp->Update(0);
    // The limit on one pump keeps a flood of datagrams from holding up the frame. What is left
    // over is not lost and comes with the next Update.
    EXPECT_EQ(udp->taken.size(), 10u);
    udp->Update(0);
    EXPECT_EQ(udp->taken.size(), 11u);
    udp->Close();
    udp->Update(0);   // deletes it
}

// --- Registration ------------------------------------------------------------------------------------

// A stranger's junk, a few datagrams for each frame and a backlog before the answer, neither
// ends the pump early nor hides the server's acknowledgement behind it.
TEST_F(RaceTest, StrangersJunkDoesNotStarveTheRegistration)
{
    // The acknowledgement is held back so that the junk is already queued in front of it when it
    // comes.
    ASSERT_TRUE(server.Command("udp ack=off"));
    ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
    ASSERT_TRUE(PumpUntil([] { return GetUdpConnection() != nullptr; })) << log.All();
    ASSERT_FALSE(server.Await("udp type=1170", pump).empty()) << server.All();
    NetAddress local{0x7F000001u, 0};
    std::unique_ptr<Socket> stranger = Socket::OpenDatagram(&local);
    ASSERT_NE(stranger, nullptr);
    const NetAddress client{0x7F000001u, UdpPort()};
    const std::uint8_t junk[3] = {1, 2, 3};
    // Three bytes are less than a header, so these are refused by the framing. No frame runs
    // during the loop, which lets the backlog build up in the client's socket.
    for (int n = 0; n < 200; ++n)
        stranger->SendTo(junk, sizeof junk, client);
    ASSERT_TRUE(server.Command("udp ack=on"));
    now += 1000;   // the second registration, answered this time
    EXPECT_TRUE(PumpUntil(
        [&] {
            // Sends five more whenever the condition is tested, so the queue is still being fed
            // while the acknowledgement is on its way. The connection is checked for null first,
            // as it would be gone if the registration had given up.
            for (int n = 0; n < 5; ++n)
                stranger->SendTo(junk, sizeof junk, client);
            return GetUdpConnection() && GetUdpConnection()->IsRegistered();
        },
        3000))
        << server.All();
    EXPECT_FALSE(log.Contains("udp connection is disabled"));
}

// Well-formed datagrams of an unknown type from a stranger, by the thousand, leave error.log small.
TEST_F(RaceTest, UnknownDatagramsByTheThousandKeepTheLogSmall)
{
    const std::string file = "flood-error.log";
    AddLogHandler(new FileLogHandler(file.c_str(), 2));
    LogIn();
    ASSERT_NE(GetUdpConnection(), nullptr);
    NetAddress local{0x7F000001u, 0};
    std::unique_ptr<Socket> stranger = Socket::OpenDatagram(&local);
    ASSERT_NE(stranger, nullptr);
    const NetAddress client{0x7F000001u, UdpPort()};
    Body datagram;
    // The header alone, with a true length of 8, so it passes the framing and gets as far as the
    // check of its type, where the flood would reach the log.
    datagram.U16(8).U32(1).U16(4321);
    const std::vector<std::uint8_t> bytes = datagram.bytes;
    for (int n = 0; n < 10000; ++n) {
        stranger->SendTo(bytes.data(), static_cast<int>(bytes.size()), client);
        // A frame after every 50 datagrams, 200 frames in all, has the client reading during the
        // flood instead of leaving the bulk of it to overflow the socket's buffer.
        if (n % 50 == 49)
            Frame();
    }
    PumpFor(50);
    EXPECT_TRUE(log.Contains("UdpConn: unhandled packet; type=4321")) << log.All().substr(0, 2000);
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fclose(in);
    EXPECT_LT(size, 100 * 1024);
    // Without this an error log that was never written to would pass the upper bound as well.
    EXPECT_GT(size, 0);
}

// Registrations go out at 0, 1000, 2000, 3000, 4000 and 5000 ms, and at 6000 the client stops
// trying. Losing UDP is not an error for the player: the login still completes, once, and play
// goes on through the channel.
TEST_F(RaceTest, UnansweredRegistrationGivesUpAfterSixTries)
{
    ASSERT_TRUE(server.Command("udp ack=off"));
    ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
    ASSERT_TRUE(PumpUntil([] { return GetUdpConnection() != nullptr; })) << log.All();
    // The first poll after P_UDP_SERVER sent the first registration.
    const std::uint32_t start = now;
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        // Set from start and not added to the last value, so the 999 ms below do not pile up over
        // the tries.
        now = start + 1000u * static_cast<std::uint32_t>(n);
        Frame();
        ASSERT_FALSE(server.Await("udp type=1170 len=16 cookie=ok", pump).empty()) << server.All();
        // Nothing more until the next second.
        now += 999;
        PumpFor(30);
        // Reports also counts the line awaited above, so n + 1 registrations after 999 ms mean
        // that none was sent early.
        EXPECT_EQ(server.Reports("udp type=1170").size(), static_cast<std::size_t>(n + 1));
    }
    EXPECT_FALSE(scene.Has("OnLoginComplete"));
    now = start + 6000;
    Frame();
    EXPECT_TRUE(log.Contains("udp connection is disabled")) << log.All();
    // Giving up removes the connection altogether. Code that uses GetUdpConnection after the login
    // must therefore expect null.
    EXPECT_EQ(GetUdpConnection(), nullptr);
    EXPECT_FALSE(server.Await("packet port=channel type=1128", pump).empty());
    PumpFor(50);
    EXPECT_EQ(server.Reports("packet port=channel type=1128").size(), 1u);
    EXPECT_EQ(scene.Count("OnLoginComplete"), 1);
}

// In the mode "other" the acknowledgement does not come from the server's address and must leave
// the client unregistered and the login open. In the mode "twice" the second copy must not
// complete the login again or send another 1128.
TEST_F(RaceTest, OnlyTheServersAcknowledgementRegistersAndOnlyOnce)
{
    for (const char* mode : {"other", "twice"}) {
        SCOPED_TRACE(mode);
        DestroyNetwork();
        scene.events.clear();
        ASSERT_TRUE(server.Command(std::string("udp ack=") + mode));
        ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
        ASSERT_FALSE(server.Await("udp type=1170", pump).empty());
        PumpFor(100);
        ASSERT_NE(GetUdpConnection(), nullptr);
        if (std::string(mode) == "other") {
            EXPECT_FALSE(GetUdpConnection()->IsRegistered());
            EXPECT_FALSE(scene.Has("OnLoginComplete"));
        } else {
            EXPECT_TRUE(GetUdpConnection()->IsRegistered());
            EXPECT_EQ(scene.Count("OnLoginComplete"), 1);
            EXPECT_FALSE(server.Await("packet port=channel type=1128", pump).empty());
            PumpFor(50);
            // The Await before took the one 1128, so a further wait of 100 ms has to end with
            // nothing.
            EXPECT_TRUE(server.Await("packet port=channel type=1128", pump, 100).empty());
        }
    }
}

// --- Peers -------------------------------------------------------------------------------------------

TEST_F(RaceTest, GreetedPeerGetsStatesByUdpAndTheOthersByOneRelay)
{
    LogIn();
    SeatWithGreetedPeer();
    EXPECT_FALSE(server.Await("peer greet answered=yes", pump).empty()) << server.All();
    // Zeroed by the braces, so that the bytes sent do not depend on leftovers from the stack.
    CarSnapshot state{};
    state.stamp = 40;
    SendPeerCarState(state);
    PumpFor(50);
    ASSERT_TRUE(server.Command("peerstats"));
    // 102 bytes are the header of 8 and a state of 94. With relayed=0 and no 1051 on the channel,
    // the state took the one path and not both.
    EXPECT_FALSE(server.Await("peerstats udp=1 udpbytes=102 relayed=0", pump).empty()) << server.All();
    EXPECT_TRUE(server.Reports("packet port=channel type=1051").empty());

    // Seats 1 and 3 without a UDP path: seat 3 never answers, seat 1 has no port.
    ASSERT_TRUE(server.Command("peer seat=1 client=0 port=zero"));
    ASSERT_TRUE(server.Command("seat seat=0 room=8 bots=3"));
    // A peer without a port goes to state 2 at once, since there is nothing to greet. Seat 3 has a
    // port and is still being waited for at 0.
    ASSERT_TRUE(PumpUntil([] { return GetPeerGreetState(1) == 2 && GetPeerGreetState(3) == 0; })) << server.All();
    // Seven steps of just over a second outlast the greeting's tries, after which seat 3 moves to
    // state 2 and is relayed to as well.
    for (int n = 0; n < 7; ++n) {
        now += 1001;
        Frame();
    }
    EXPECT_EQ(GetPeerGreetState(3), 2);
    SendPeerCarState(state);
    const std::string relay = server.Await("packet port=channel type=1051", pump);
    // The mask has one bit for each seat: 2 for seat 1 and 8 for seat 3 make 10. One packet serves
    // both seats, and it is four bytes longer than the datagram.
    EXPECT_TRUE(TestServer::Matches(relay, "packet len=106 mask=10")) << relay;
    PumpFor(50);
    // The peer without a port was never greeted, and got the relayed state.
    EXPECT_TRUE(server.Reports("peer greet").size() == 1u) << server.All();
    ASSERT_TRUE(server.Command("peerstats"));
    EXPECT_FALSE(server.Await("peerstats greets=0 relayed=1", pump).empty()) << server.All();
}

TEST_F(RaceTest, GreetingsAreAnsweredOnlyForTakenSeats)
{
    LogIn();
    SeatWithGreetedPeer();
    const std::string to = "udpsend port=" + std::to_string(UdpPort()) + " hex=";
    // The errors so far are counted first, because the test is that a greeting from an unknown
    // address adds none.
    const std::size_t errors = log.Errors().size();
    // The UDP server's address is no seat's.
    ASSERT_TRUE(server.Command(to + Header(8, P_UDP_GREET)));
    PumpFor(100);
    EXPECT_TRUE(server.Reports("udp type=1174").empty()) << server.All();
    EXPECT_EQ(log.Errors().size(), errors) << log.All();
    // The acknowledgement from the own seat's address.
    GetUdpConnection()->SendGreetAck(NetAddress{0x7F000001u, UdpPort()});
    PumpFor(50);
    EXPECT_TRUE(log.Contains("OnUdpGreetAck: received P_UDP_GREET_ACK from ourselves?")) << log.All();
}

// The silence is measured on the server's datagrams alone. The peer's states keep coming and must
// not push the keep-alive back, or the server would hear nothing from a client busy with its
// peers.
TEST_F(RaceTest, KeepAliveOnlyAfterThirtySecondsOfServerSilenceWhateverPeersSend)
{
    LogIn();
    const std::uint32_t registered = now;
    SeatWithGreetedPeer();
    ASSERT_TRUE(server.Command("peerstates on"));
    now = registered + 12000;
    PumpFor(300);
    // Shows that the peer was really sending, without which the missing keep-alive would prove
    // little.
    EXPECT_GT(scene.states, 0);
    EXPECT_TRUE(server.Reports("udp type=1172").empty());
    // Exactly 30000 ms is still too early; the keep-alive goes out at 30001.
    now = registered + 30000;
    PumpFor(100);
    EXPECT_TRUE(server.Reports("udp type=1172").empty());
    now = registered + 30001;
    // The keep-alive's arrival is awaited (a loaded machine may take longer than a few frames);
    // then a little more time shows that it came once.
    EXPECT_FALSE(server.Await("udp type=1172", pump).empty()) << server.All();
    PumpFor(100);
    EXPECT_EQ(server.Reports("udp type=1172").size(), 1u) << server.All();
}

// Runs the same two seconds by UDP with a peer that loses, doubles and reorders its states, and
// through the relay. Either way the scene must see stamps that rise strictly, which rules out
// doubles and late ones together.
TEST_F(RaceTest, StatesUnderLossDuplicationAndReorderingArriveInOrderOnce)
{
    struct Case {
        bool useUdp;
        const char* peer;
    };
    for (const Case c : {Case{true, "loss=20 dup=10 reorder=100 seed=7"}, Case{false, ""}}) {
        SCOPED_TRACE(c.useUdp ? "udp" : "relay");
        DestroyNetwork();
        scene.events.clear();
        scene.stamps.clear();
        scene.states = 0;
        // Set before the login, so that the whole session of the case runs with the one choice.
        DeclareConfigBool("useUDP", true)->SetBool(c.useUdp);
        LogIn();
        if (c.useUdp) {
            SeatWithGreetedPeer(c.peer);
        } else {
            ASSERT_TRUE(server.Command(std::string("peer seat=1 client=0 ") + c.peer));
            ASSERT_TRUE(server.Command("seat seat=0 room=7"));
            Barrier();
        }
        // The session outlives the network that was destroyed between the cases, so the drops are
        // judged by their increase and not by the total.
        const std::uint32_t droppedBefore = session->Race().GetDroppedCarStates();
        ASSERT_TRUE(server.Command("peerstates on"));
        // Two seconds of the peer's 25 Hz while the client sends its own.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
        CarSnapshot own{};
        while (std::chrono::steady_clock::now() < end) {
            // Here the injected clock moves along with real time, 16 ms for each sleep of 16, and
            // also gives the client's own states their rising stamps.
            now += 16;
            own.stamp = now;
            SendPeerCarState(own);
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        ASSERT_TRUE(server.Command("peerstates off"));
        PumpFor(200);
        // Two seconds at 25 Hz are about 50 states. More than 20 leaves room for the losses and
        // the dropped ones and still shows a steady flow.
        ASSERT_GT(scene.stamps.size(), 20u);
        for (std::size_t n = 1; n < scene.stamps.size(); ++n)
            ASSERT_GT(scene.stamps[n], scene.stamps[n - 1]) << n;
        for (int seat : scene.stateSeats)
            EXPECT_EQ(seat, 1);
        if (c.useUdp) {
            // Duplicates and late ones came and were dropped.
            EXPECT_GT(session->Race().GetDroppedCarStates(), droppedBefore);
        }
        ASSERT_TRUE(server.Command("peerstats"));
        const std::string stats = server.Await("peerstats", pump);
        // Seen from the peer: the client's states came by one path, with nothing by the other, and
        // their stamps rose.
        EXPECT_TRUE(TestServer::Matches(stats, c.useUdp ? "peerstats relayed=0 rising=yes" : "peerstats udp=0 rising=yes"))
            << stats << server.Reports("packet port=channel type=1051").size();
    }
}

// --- The race ----------------------------------------------------------------------------------------

TEST_F(RaceTest, RaceFlowFromLoadingToTheRewards)
{
    LogIn();
    ASSERT_TRUE(server.Command("seat seat=0 room=7"));
    ASSERT_TRUE(SendStartLoadingRequest());
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnStartLoading"); })) << scene.All();
    for (std::uint32_t clock : {100u, 200u, 300u})
        ASSERT_TRUE(SendTimeSync(clock));
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnTimeSyncReply 300"); })) << scene.All();
    ASSERT_TRUE(SendLoaded());
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnBeginRace 90000 0"); })) << scene.All();
    ASSERT_TRUE(SendLap(1, 61000));
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnLapUpdate 0 1 61000"); })) << scene.All();
    // The seats in finishing order: seat 0 first and seat 3 second, which the server rewards with
    // 800 and 400 points.
    const std::uint8_t order[] = {0, 3};
    ASSERT_TRUE(SendRaceResult(2, order, 120, Price()));
    ASSERT_TRUE(PumpUntil([&] { return scene.events.back().rfind("OnRaceEnding", 0) == 0; })) << scene.All();
    std::vector<std::string> race;
    // The events of joining and logging in are left out, so the comparison holds just the race and
    // does not depend on how the seating was reported.
    for (const std::string& e : scene.events)
        if (e.rfind("OnUserJoined", 0) != 0 && e.rfind("OnJoin", 0) != 0 && e != "OnLoginComplete")
            race.push_back(e);
    EXPECT_EQ(race, (std::vector<std::string>{"OnStartLoading", "OnTimeSyncReply 100", "OnTimeSyncReply 200",
                                              "OnTimeSyncReply 300", "OnRecv1146 0", "OnBeginRace 90000 0",
                                              "OnLapUpdate 0 1 61000",
                                              "OnRaceEnding 2 0:800:0+ 3:400:0 driver=3 lists=0"}));
}

// A race nobody finishes: at its time limit after the start signal (the begin time and the
// countdown) the server ends it for the seats still racing, once; a result ends it first.
TEST_F(RaceTest, TheServerEndsARaceNobodyFinishesAtItsTimeLimit)
{
    LogIn();
    ASSERT_TRUE(server.Command("seat seat=0 room=7"));
    // The begin 5 s in the past: the start signal is now, the limit 1.5 s after it.
    ASSERT_TRUE(server.Command("begin race at=-5000"));
    ASSERT_TRUE(server.Command("racelimit ms=1500"));
    ASSERT_TRUE(SendStartLoadingRequest());
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnStartLoading"); })) << scene.All();
    ASSERT_TRUE(SendLoaded());
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnBeginRace 90000 0"); })) << scene.All();
    // The long wait is for a slow machine; the limit itself runs out after 1.5 seconds.
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnEndRace"); }, 10000)) << scene.All() << server.All();
    EXPECT_EQ(server.Reports("race time up room=0 ended=1").size(), 1u) << server.All();
    // Gives a second OnEndRace the time to turn up before the count is checked.
    PumpFor(300);
    EXPECT_EQ(std::count(scene.events.begin(), scene.events.end(), "OnEndRace"), 1);
    // The game answers with its order; the race is over and nothing ends it again.
    const std::uint8_t order[] = {0};
    ASSERT_TRUE(SendRaceResult(1, order, 0, Price()));
    ASSERT_TRUE(PumpUntil([&] { return scene.events.back().rfind("OnRaceEnding", 0) == 0; })) << scene.All();

    // The next race ends by its result before the limit: no time up.
    ASSERT_TRUE(server.Command("racelimit ms=3000"));
    ASSERT_TRUE(SendStartLoadingRequest());
    // The events were not cleared, so the second race is recognised by its lines appearing for the
    // second time.
    ASSERT_TRUE(PumpUntil([&] { return std::count(scene.events.begin(), scene.events.end(), "OnStartLoading") == 2; }))
        << scene.All();
    ASSERT_TRUE(SendLoaded());
    ASSERT_TRUE(PumpUntil([&] { return std::count(scene.events.begin(), scene.events.end(), "OnBeginRace 90000 0") == 2; }))
        << scene.All();
    ASSERT_TRUE(SendRaceResult(1, order, 0, Price()));
    // Longer than the limit of 3000 ms, so a time limit left running after the result would strike
    // within this wait.
    PumpFor(4000);
    EXPECT_EQ(std::count(scene.events.begin(), scene.events.end(), "OnEndRace"), 1) << scene.All();
    EXPECT_EQ(server.Reports("race time up").size(), 1u) << "the first race's only";
}

// The race's prize: the server's record of the own seat is paid once, the reported repair charge
// coming off it (at most half the points), and the account on the server is paid the same.
TEST_F(RaceTest, TheServersPrizeIsPaidOnceWithTheRepairChargeTakenOff)
{
    struct Case {
        std::uint32_t charge;
        const char* ending;
        std::int64_t prize;
    };
    LogIn();
    ASSERT_TRUE(server.Command("seat seat=1 room=7"));
    // The prize is paid for the record of the own seat, so the session must know that seat before
    // the first result goes out.
    ASSERT_TRUE(PumpUntil([&] { return session->GetMySlot() == 1; })) << scene.All();
    for (const Case& c : {Case{0, "OnRaceEnding 2 1:800:0+ 0:400:0 driver=3 lists=0", 800},
                          Case{300, "OnRaceEnding 2 1:800:300+ 0:400:0 driver=3 lists=0", 500},
                          Case{5000, "OnRaceEnding 2 1:800:400+ 0:400:0 driver=3 lists=0", 400}}) {
        SCOPED_TRACE(c.charge);
        scene.events.clear();
        // Read anew for each case, as the prizes add up from one race to the next.
        const std::int64_t before = session->GetMoney();
        Price charge;
        charge.money = static_cast<std::int32_t>(c.charge);
        const std::uint8_t order[] = {1, 0};
        ASSERT_TRUE(SendRaceResult(2, order, 0, charge));
        ASSERT_TRUE(PumpUntil([&] { return !scene.events.empty() && scene.events.back().rfind("OnRaceEnding", 0) == 0; }))
            << scene.All();
        EXPECT_EQ(scene.events.back(), c.ending);
        EXPECT_EQ(session->GetMoney(), before + c.prize);
        EXPECT_FALSE(server.Reports("packet port=channel type=1122 prize=" + std::to_string(c.prize)).empty()) << server.All();
        // A second payment would come with messages still on their way, so the money is compared
        // again once the client has caught up.
        Barrier();
        EXPECT_EQ(session->GetMoney(), before + c.prize) << "paid once";
    }
}

TEST_F(RaceTest, TrafficPerCarOverTenSecondsAtTwentyFiveHertz)
{
    LogIn();
    // Only the client greets: every datagram it sends from now on is a state.
    SeatWithGreetedPeer("greet=off");
    CarSnapshot state{};
    // The statistics are global and already hold the login's traffic. A copy taken here lets the
    // test measure the difference alone.
    const NetStats before = gNetStats;
    for (int n = 0; n < 250; ++n) {
        state.stamp = 40u * static_cast<std::uint32_t>(n + 1);
        SendPeerCarState(state);
        if (n % 10 == 0)
            PumpFor(2);
    }
    PumpFor(200);
    EXPECT_EQ(gNetStats.packetsSent - before.packetsSent, 250u);
    ASSERT_TRUE(server.Command("peerstats"));
    // 250 states of 102 bytes are 25500 bytes, which is 2550 bytes a second for one car at 25 Hz.
    EXPECT_FALSE(server.Await("peerstats udp=250 udpbytes=25500 relayed=0", pump).empty()) << server.All();

    // The same through the relay: 250 packets of 106 bytes up.
    ASSERT_TRUE(server.Command("peer seat=1 client=0 port=zero"));
    ASSERT_TRUE(server.Command("seat seat=0 room=9"));
    ASSERT_TRUE(PumpUntil([] { return GetPeerGreetState(1) == 2; }));
    for (int n = 0; n < 250; ++n) {
        state.stamp = 40u * static_cast<std::uint32_t>(n + 1);
        SendPeerCarState(state);
        Frame();
    }
    // The result is not checked here: running out of time leaves the verdict to the exact count
    // below, and the extra pumping lets a surplus packet show.
    PumpUntil([&] { return server.Reports("packet port=channel type=1051").size() >= 250u; }, 2000);
    PumpFor(100);
    EXPECT_EQ(server.Reports("packet port=channel type=1051 len=106 mask=2").size(), 250u)
        << log.All();
    // And 250 states of 103 bytes down.
    scene.states = 0;
    const NetStats down = gNetStats;
    // The stamps rise from 20000, since a state that repeats a stamp or comes late would be
    // dropped and the count would not reach 250.
    for (int n = 0; n < 250; ++n)
        ASSERT_TRUE(server.Command("send type=1052 body=" + Body().U8(1).U32(20000u + static_cast<std::uint32_t>(n)).Zeros(90).Hex()));
    ASSERT_TRUE(PumpUntil([&] { return scene.states == 250; })) << scene.states;
    // A state coming down takes 103 bytes: a header of 8, the seat and the 94 of the state. The
    // sum is exact, so nothing else may be received between the copy of the statistics and this
    // line.
    EXPECT_EQ(gNetStats.bytesReceived - down.bytesReceived, 250u * 103u);
}

}  // namespace
