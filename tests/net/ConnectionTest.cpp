// The packet connection against the scripted test server: framing, the stream checks, the
// built-in packet types, file transfers and large messages. A plain test connection stands on
// the server's login port, where the server says nothing until it is greeted.

#include "NetTestConn.h"

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/SafeFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Writes two uppercase digits per byte, high nibble first, so {0x5E, 0xC2} becomes "5EC2". The
// tests put this form into the server's body= argument and also search the log's dumps for it.
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

// Puts the low byte first, as the packet fields expect: 4660 is 0x1234 and becomes "3412". The
// casts drop whatever lies above bit 15.
std::string HexU16(std::uint32_t v)
{
    return Hex({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
}

// Little-endian like HexU16: 1234 is 0x000004D2 and becomes "D2040000".
std::string HexU32(std::uint32_t v)
{
    return Hex({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                static_cast<std::uint8_t>(v >> 24)});
}

// Byte i is seed + 7 * i modulo 256, so Pattern(3, 3) is 3, 10, 17. The run repeats after 256
// bytes, which means 2048-byte chunks of one long pattern look alike. Tests that care about chunk
// order therefore give their chunks different seeds.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// A P_FILE_DATA or P_MESSAGE_DATA body: the u16 count, then the bytes.
std::string ChunkBody(const std::vector<std::uint8_t>& bytes)
{
    // The count comes from the real size, so a test makes an oversized chunk just by passing more
    // bytes: 2049 bytes give the count "0108" and 2049 bytes behind it.
    return HexU16(static_cast<std::uint32_t>(bytes.size())) + Hex(bytes);
}

// Fixture that joins one client connection to one scripted server. Commands tell the server what
// to send, the pump lets the client work, and ConnRecord counts what the connection reported.
// Tests that loop over cases replace the record and open a new connection for each case.
class ConnectionTest : public ::testing::Test {
protected:
    // Returns once both ends agree: the server has reported the accept and the client has counted
    // its own connect event. The server is awaited with the pump because the client makes progress
    // only while it is pumped.
    void Open(std::uint32_t recvSize = 4096, std::uint32_t sendSize = 4096, bool messages = false)
    {
        ASSERT_TRUE(server.IsRunning());
        ASSERT_NE(TestConn::Open(server.LoginAddress(), record, recvSize, sendSize, messages), nullptr);
        ASSERT_FALSE(server.Await("accept port=login", pump).empty()) << server.All();
        ASSERT_TRUE(PumpUntil([&] { return record.connected == 1; }));
    }

    // Tests the condition before the first pump, so a condition that already holds returns at once
    // without moving the connection. The limit runs in real time, whereas the connection is given
    // the fixture's own clock value.
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        const std::uint32_t end = GetMilliseconds() + static_cast<std::uint32_t>(ms);
        while (!done()) {
            // The signed difference keeps the deadline right when the millisecond counter wraps.
            // Started at 0xFFFFFFF0 with 5000 ms, end is 4984, and the first difference is still
            // -5000 rather than a huge positive number.
            if (static_cast<std::int32_t>(GetMilliseconds() - end) > 0)
                return false;
            pump();
            // The short sleep gives the server time to act between pumps and keeps the loop from
            // spinning at full speed.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    bool Closed() { return PumpUntil([&] { return record.disconnected > 0; }); }

    // A test that deletes its connection itself must set record.conn to null, since this delete
    // runs after it; deleting null does nothing.
    void TearDown() override { delete record.conn; }

    // Declared first, so the capture is in place before the server and the connection exist and is
    // destroyed after them.
    LogCapture log;
    TestServer server;
    ConnRecord record;
    // The clock value given to the connection at each pump. The fixture does not advance it, which
    // lets the ping test expect exact times.
    std::uint32_t now = 100000;
    // Captures the fixture and not the record's contents, so the same pump keeps working after a
    // test assigns a fresh ConnRecord and opens another connection.
    TestServer::Pump pump = [this] { record.Pump(now); };
};

TEST(ConnectionPairTest, SocketConnectedFromTheStartIsReportedAtTheFirstPump)
{
    // Both ends are kept in the test's scope, so the peer's end stays open while the connection is
    // updated.
    std::unique_ptr<Socket> mine, theirs;
    ASSERT_TRUE(Socket::CreatePair(&mine, &theirs));
    ConnRecord record;
    auto* conn = new TestConn(std::move(mine), record, 4096, 4096, false);
    // The socket is connected before the connection object exists, yet the constructor must stay
    // silent. The first Update reports the connect, and the second must not report it again.
    EXPECT_EQ(record.connected, 0);
    conn->Update(1);
    EXPECT_EQ(record.connected, 1);
    conn->Update(2);
    EXPECT_EQ(record.connected, 1);
    delete conn;
}

// --- Framing -------------------------------------------------------------------------------

struct Delivery {
    // Shown by SCOPED_TRACE, so a failure names the delivery it belongs to.
    const char* name;
    std::vector<std::string> before;  // commands before the three packets
    // Commands given once the three packets have been requested, such as the release that ends a
    // hold.
    std::vector<std::string> after;
};

TEST_F(ConnectionTest, ThreePacketsAreFramedHoweverTheBytesArrive)
{
    // The two extremes of a byte stream: several packets that can arrive in one read, and packets
    // whose 8-byte header is itself split over many reads. The result must be the same for both.
    const Delivery deliveries[] = {
        {"one write", {"hold"}, {"release"}},
        {"one byte per write", {"pace bytes=1 every=1"}, {}},
    };
    for (const Delivery& d : deliveries) {
        SCOPED_TRACE(d.name);
        record = ConnRecord{};
        Open();
        for (const std::string& c : d.before)
            ASSERT_TRUE(server.Command(c));
        const std::vector<std::uint8_t> big = Pattern(100, 3);
        ASSERT_TRUE(server.Command("send type=1000 body=01"));
        ASSERT_TRUE(server.Command("send type=1001"));  // length 8: no body at all
        ASSERT_TRUE(server.Command("send type=1002 body=" + Hex(big)));
        for (const std::string& c : d.after)
            ASSERT_TRUE(server.Command(c));
        // Waits for the third packet before looking at the first two, so the checks below do not
        // depend on how many pumps the delivery took.
        ASSERT_TRUE(PumpUntil([&] { return record.packets.size() == 3; })) << log.All();
        EXPECT_EQ(record.packets[0].type, 1000);
        // The length field counts the 8-byte header too: one body byte gives 9, and the packet
        // without a body gives 8.
        EXPECT_EQ(record.packets[0].length, 9);
        EXPECT_EQ(record.packets[0].body, std::vector<std::uint8_t>{1});
        EXPECT_EQ(record.packets[1].type, 1001);
        EXPECT_EQ(record.packets[1].length, 8);
        EXPECT_TRUE(record.packets[1].body.empty());
        EXPECT_EQ(record.packets[2].body, big);
        // Packets are numbered from 1 on each new connection, so the second delivery starts at 1
        // again as well.
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(record.packets[static_cast<std::size_t>(n)].sequence, static_cast<std::uint32_t>(n + 1));
        EXPECT_TRUE(log.Errors().empty()) << log.All();
        EXPECT_EQ(record.disconnected, 0);
        // This connection was not closed by an error, so the test ends it itself. Clearing the
        // pointer afterwards keeps TearDown from deleting the same object twice after the last
        // round.
        delete record.conn;
        record.conn = nullptr;
    }
}

TEST_F(ConnectionTest, BadLengthClosesAndTheDumpHoldsOnlyTheHeader)
{
    // 7 is one less than the header itself, so no packet can be that short; 3073 tries the upper
    // bound.
    for (int length : {7, 3073}) {
        SCOPED_TRACE(length);
        record = ConnRecord{};
        // The log checks search everything captured so far. Without this, the lines of the first
        // length could satisfy the checks of the second.
        log.Clear();
        Open();
        // The bytes behind the header must never reach the log.
        ASSERT_TRUE(server.Command("send type=1000 len=" + std::to_string(length) + " body=5EC2E75EC2E7"));
        ASSERT_TRUE(Closed());
        // avail=14 is the 8 header bytes plus the 6 body bytes that the script sent, whatever the
        // length field claimed.
        EXPECT_TRUE(log.Contains("received bad packet header; length=" + std::to_string(length) + ", type=1000, avail=14"))
            << log.All();
        // Rebuilds the header as it went over the wire: length, sequence, type. For length 7 that
        // is 0700, 01000000, E803.
        const std::string header = HexU16(static_cast<std::uint32_t>(length)) + HexU32(1) + HexU16(1000);
        EXPECT_TRUE(log.Has("Dump 0x" + header)) << log.All();
        // Searches for one half of the repeated marker, so a dump that ran just three bytes past
        // the header would already be caught.
        EXPECT_FALSE(log.Contains("5EC2E7")) << log.All();
        EXPECT_TRUE(log.Contains("connection error; connection or packet stream error; disconnecting"));
    }
}

TEST_F(ConnectionTest, FirstPacketOutOfSequenceCloses)
{
    Open();
    // A new connection expects sequence 1. The packet is well formed apart from its number, so the
    // close can be put down to the sequence check alone, and the packet must not be delivered.
    ASSERT_TRUE(server.Command("send type=1000 seq=2"));
    ASSERT_TRUE(Closed());
    EXPECT_TRUE(log.Contains("recvCount mismatch; packet=2 expected=1")) << log.All();
    EXPECT_TRUE(record.packets.empty());
}

TEST_F(ConnectionTest, TypesNobodyHandlesClose)
{
    // Type 4 is the answer to an echo request, and here the client has sent no request. The log
    // check leaves out the number after "type=" so that one text serves the three scripts.
    for (const char* script : {"send type=4 body=00", "send type=1 body=1C000000", "send type=13"}) {
        SCOPED_TRACE(script);
        record = ConnRecord{};
        log.Clear();
        Open();
        ASSERT_TRUE(server.Command(script));
        ASSERT_TRUE(Closed());
        EXPECT_TRUE(log.Contains("unexpected packet; type=")) << log.All();
    }
}

TEST_F(ConnectionTest, LogoutFromThePeerClosesQuietly)
{
    Open();
    ASSERT_TRUE(server.Command("send type=7"));
    ASSERT_TRUE(Closed());
    // A logout is a normal end: the connection closes as in the error cases, but without an error
    // line.
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(ConnectionTest, LogoutIsSentOnce)
{
    Open();
    record.conn->SendLogout();
    record.conn->SendLogout();
    EXPECT_TRUE(record.conn->IsLogoutSent());
    // Waiting for the server to see the close comes first: by then a second logout packet would
    // have been reported too, so the count below is final.
    ASSERT_FALSE(server.Await("closed port=login", pump).empty());
    EXPECT_EQ(server.Reports("packet type=7").size(), 1u) << server.All();
}

// --- Built-in types ------------------------------------------------------------------------

TEST_F(ConnectionTest, PingIsAnsweredWithItsValueAndPongSetsLatency)
{
    Open();
    ASSERT_TRUE(server.Command("send type=5 body=" + HexU32(1234)));
    EXPECT_FALSE(server.Await("packet type=6 value=1234 enc=0", pump).empty()) << server.All();
    // The time of the last ping is the clock value given to the pump, not the value 1234 carried
    // in the packet.
    EXPECT_EQ(record.conn->GetLastPingTime(), now);

    // The pong carries back a clock value, and latency is the distance from it to the pump's
    // clock: 100000 - 99963 = 37.
    ASSERT_TRUE(server.Command("send type=6 body=" + HexU32(now - 37)));
    ASSERT_TRUE(PumpUntil([&] { return record.conn->GetLatency() == 37; }));
    // Our own pings need a cipher.
    record.conn->SendPing(now);
    EXPECT_TRUE(log.Contains("cipher is not set.")) << log.All();
}

TEST_F(ConnectionTest, EchoOfAtMost128BytesIsEchoedLongerCloses)
{
    Open();
    // The first body byte is the echo's count. 0x80 is 128, the largest count that is answered.
    const std::vector<std::uint8_t> bytes = Pattern(128, 9);
    ASSERT_TRUE(server.Command("send type=3 body=80" + Hex(bytes)));
    EXPECT_FALSE(server.Await("packet type=4 count=128 match=yes", pump).empty()) << server.All();

    // All 129 bytes really follow the count 0x81, so it is the count and not a short body that
    // ends the connection.
    ASSERT_TRUE(server.Command("send type=3 body=81" + Hex(Pattern(129, 1))));
    ASSERT_TRUE(Closed());
    EXPECT_TRUE(log.Contains("connection error; recv buffer error; disconnecting")) << log.All();
}

// --- Files ---------------------------------------------------------------------------------

TEST_F(ConnectionTest, FileOfWholeChunksIsSentAsThreeChunksAndNothingAfter)
{
    // The send buffer has room for the whole transfer: three packets of 8 + 2 + 2048 bytes come to
    // 6174.
    Open(4096, 65536);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // 6144 is exactly 3 x 2048. At this size a wrong end test would show as a fourth, empty chunk.
    const std::vector<std::uint8_t> bytes = Pattern(6144, 5);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    record.conn->SendFile(file, 6144, true);
    for (int n = 0; n < 3; ++n)
        ASSERT_FALSE(server.Await("packet type=8 count=2048", pump).empty()) << server.All();
    EXPECT_EQ(record.filesSent, 1);
    EXPECT_FLOAT_EQ(record.conn->GetFileSendProgress(), 1.0f);
    // A ping's answer comes after anything the transfer could still have sent.
    ASSERT_TRUE(server.Command("send type=5 body=" + HexU32(1)));
    ASSERT_FALSE(server.Await("packet type=6", pump).empty());
    // Counted only after the ping's answer, when a surplus chunk would already have reached the
    // server. Three chunks and no type 9 packet show that a complete file needs no end marker.
    EXPECT_EQ(server.Reports("packet type=8").size(), 3u);
    EXPECT_TRUE(server.Reports("packet type=9").empty());
}

TEST_F(ConnectionTest, AbortFromThePeerEndsTheSend)
{
    Open();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Far more than the pumps of one round trip can send: one chunk a pump with this buffer.
    const std::vector<std::uint8_t> bytes = Pattern(4 << 20, 5);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    // 4 << 20 bytes are 2048 chunks, so the transfer is still running when the server's abort
    // arrives.
    record.conn->SendFile(file, 4 << 20, true);
    ASSERT_FALSE(server.Await("packet type=8 count=2048", pump).empty());
    ASSERT_TRUE(server.Command("send type=10"));
    ASSERT_TRUE(PumpUntil([&] { return record.transfersAborted == 1; }));
    EXPECT_FALSE(record.conn->IsSendingFile());
    // An aborted transfer is reported as aborted and must not count as sent as well.
    EXPECT_EQ(record.filesSent, 0);
}

// One reception: what is announced, what the server really sends, and how it must end. Exactly one
// of the two reports is expected, and separately the connection either closes or stays usable.
struct ReceiveCase {
    const char* name;
    std::uint32_t size;              // announced to ReceiveFile
    std::vector<std::string> script; // what the server sends
    bool diskFull;                   // every write to the disk fails
    bool received;                   // OnFileReceived, else OnFileReceiveFailed
    bool closes;
    const char* logged;              // a record that must appear, or null
    bool aborts = false;             // the client refuses the rest (P_FILE_ABORT)
};

TEST_F(ConnectionTest, EveryReceptionEndsInExactlyOneReport)
{
    // The two chunks add up to 2048 + 952 = 3000, the size announced in the cases that use them.
    const std::vector<std::uint8_t> a = Pattern(2048, 1);
    const std::vector<std::uint8_t> b = Pattern(952, 2);
    // The failures fall into two kinds. A peer that breaks the protocol loses the connection; an
    // early file end or a disk error ends just this file. The size 2048 * 40 equals forty copies
    // of the chunk, so there the disk and not the amount of data causes the failure.
    const ReceiveCase cases[] = {
        {"whole", 3000, {"send type=8 body=" + ChunkBody(a), "send type=8 body=" + ChunkBody(b)}, false, true, false,
         nullptr},
        {"empty", 0, {}, false, true, false, nullptr},
        {"file end midway", 3000, {"send type=8 body=" + ChunkBody(a), "send type=9"}, false, false, false, nullptr},
        {"too much data", 100, {"send type=8 body=" + ChunkBody(Pattern(200, 3))}, false, false, true,
         "received too much data; expected=100 received=200"},
        {"chunk above 2048", 5000, {"send type=8 body=" + ChunkBody(Pattern(2049, 3))}, false, false, true,
         "data chunk too large; type=8 count=2049 max=2048"},
        // The writer holds up to its buffer: a full disk shows at the end, or, for a longer
        // file, at the write that overflows the buffer, which refuses the rest.
        {"a full disk seen at the end", 3000, {"send type=8 body=" + ChunkBody(a), "send type=8 body=" + ChunkBody(b)},
         true, false, false, "failed to write the received file; file=received_3000.bin reason=File too large"},
        {"a full disk seen midway", 2048 * 40, {"send type=8 body=" + ChunkBody(a) + " count=40"}, true, false, false,
         "failed to write file data", true},
        {"peer closes midway", 3000, {"send type=8 body=" + ChunkBody(a), "close"}, false, false, true, nullptr},
    };
    for (const ReceiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        record = ConnRecord{};
        log.Clear();
        Open();
        const std::string path = std::string("received_") + std::to_string(c.size) + ".bin";
        // Several cases share the size 3000 and so the same name. A file left by the successful
        // case would make a later failing one look as if it had delivered its file.
        std::remove(path.c_str());
        auto file = std::make_unique<SafeFileWriter>(path.c_str());
        ASSERT_TRUE(file->IsOpen());
        // The reception is set up before the server is told to send, so the chunks find a file
        // waiting. The writer moves into the connection.
        ASSERT_TRUE(record.conn->ReceiveFile(std::move(file), c.size));
        for (const std::string& line : c.script)
            ASSERT_TRUE(server.Command(line));
        {
            // The limit lasts just for this block, around the pumps that take in the chunks. It is
            // lifted before the file checks and the next case.
            std::optional<FileSizeLimit> full;
            if (c.diskFull)
                full.emplace();
            ASSERT_TRUE(PumpUntil([&] { return record.filesReceived + record.receiveFailures > 0; })) << log.All();
        }
        // Only a complete file reaches its name, and no temporary file stays behind.
        EXPECT_EQ(FileExists(path.c_str()), c.received);
        EXPECT_FALSE(FileExists((path + ".tmp").c_str()));
        // Later pumps (and a close) must not report the reception a second time.
        if (c.closes) {
            ASSERT_TRUE(Closed()) << log.All();
        } else {
            // The ping's answer proves that the connection survived the failed or finished file,
            // and waiting for it gives the client more pumps in which a second report would show.
            ASSERT_TRUE(server.Command("send type=5 body=" + HexU32(2)));
            ASSERT_FALSE(server.Await("packet type=6 value=2", pump).empty()) << server.All();
            EXPECT_EQ(record.disconnected, 0);
            EXPECT_FALSE(record.conn->IsReceivingFile());
            if (c.aborts) {
                EXPECT_FALSE(server.Await("packet type=10", pump).empty()) << server.All();
            }
            // Closing after the reception has ended is part of the check: the counts are compared
            // afterwards, so a report caused by the disconnect would be found.
            record.conn->Disconnect();
        }
        EXPECT_EQ(record.filesReceived, c.received ? 1 : 0);
        EXPECT_EQ(record.receiveFailures, c.received ? 0 : 1);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        }
    }
}

TEST_F(ConnectionTest, ReceivedFileHoldsTheChunksInOrder)
{
    Open();
    std::remove("received.bin");
    ASSERT_TRUE(record.conn->ReceiveFile(std::make_unique<SafeFileWriter>("received.bin"), 2500));
    // The second writer is handed over although the call is refused. It must be disposed of with
    // its temporary file, which the next check confirms.
    EXPECT_FALSE(record.conn->ReceiveFile(std::make_unique<SafeFileWriter>("other.bin"), 10));  // one at a time
    EXPECT_FALSE(FileExists("other.bin.tmp"));
    ASSERT_TRUE(server.Command("send type=8 body=" + ChunkBody(Pattern(2048, 4))));
    ASSERT_TRUE(server.Command("send type=8 body=" + ChunkBody(Pattern(452, 6))));
    ASSERT_TRUE(PumpUntil([&] { return record.filesReceived == 1; }));
    std::FILE* in = std::fopen("received.bin", "rb");
    ASSERT_NE(in, nullptr);
    // Larger than the 2500 bytes expected, so surplus bytes in the file would be read and would
    // make the comparison fail.
    std::vector<std::uint8_t> got(3000);
    got.resize(std::fread(got.data(), 1, got.size(), in));
    std::fclose(in);
    std::vector<std::uint8_t> expected = Pattern(2048, 4);
    const std::vector<std::uint8_t> tail = Pattern(452, 6);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(got, expected);
    EXPECT_FLOAT_EQ(record.conn->GetFileReceiveProgress(), 1.0f);
}

// --- Large messages ------------------------------------------------------------------------

TEST_F(ConnectionTest, LargeMessageIsRefusedByAConnectionThatTakesNone)
{
    Open();
    // The body of type 11 is the message's own type as a u16, then its full size as a u32. The
    // announcement is enough for the refusal; no data packet is sent.
    ASSERT_TRUE(server.Command("send type=11 body=" + HexU16(4660) + HexU32(10)));
    ASSERT_TRUE(Closed());
    EXPECT_TRUE(log.Contains("unhandled message; type=4660 size=10")) << log.All();
}

TEST_F(ConnectionTest, LargeMessageIsReassembled)
{
    Open(4096, 4096, true);
    const std::vector<std::uint8_t> a = Pattern(2048, 8);
    const std::vector<std::uint8_t> b = Pattern(952, 9);
    ASSERT_TRUE(server.Command("send type=11 body=" + HexU16(7000) + HexU32(3000)));
    ASSERT_TRUE(server.Command("send type=12 body=" + ChunkBody(a)));
    ASSERT_TRUE(server.Command("send type=12 body=" + ChunkBody(b)));
    // The message is handed over once, whole, after 2048 + 952 bytes have made up the announced
    // 3000.
    ASSERT_TRUE(PumpUntil([&] { return record.messages.size() == 1; }));
    std::vector<std::uint8_t> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(record.messages[0].first, 7000);
    EXPECT_EQ(record.messages[0].second, expected);
    EXPECT_EQ(record.disconnected, 0);
}

TEST_F(ConnectionTest, BrokenLargeMessagesClose)
{
    // Each script breaks one rule. 65537 is one above the limit, and the 2049-byte chunk comes
    // under an announced size of 5000, so the chunk's own limit is hit and not the message's
    // total.
    const struct {
        const char* name;
        std::vector<std::string> script;
        const char* logged;
    } cases[] = {
        {"too much data", {"send type=11 body=" + HexU16(1) + HexU32(100), "send type=12 body=" + ChunkBody(Pattern(200, 1))},
         "too much message data received"},
        {"data without a beginning", {"send type=12 body=" + ChunkBody(Pattern(10, 1))}, "no message receive buffer"},
        {"size above the limit", {"send type=11 body=" + HexU16(1) + HexU32(65537)},
         "message size too large; size=65537 max=65536"},
        {"chunk above 2048", {"send type=11 body=" + HexU16(1) + HexU32(5000), "send type=12 body=" + ChunkBody(Pattern(2049, 1))},
         "data chunk too large; type=12 count=2049"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record = ConnRecord{};
        log.Clear();
        Open(4096, 4096, true);
        for (const std::string& line : c.script)
            ASSERT_TRUE(server.Command(line));
        ASSERT_TRUE(Closed());
        EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        // A message that breaks a rule must not be delivered, not even in part.
        EXPECT_TRUE(record.messages.empty());
    }
}

}  // namespace
