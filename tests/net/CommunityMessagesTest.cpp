// The chat and community messages on a channel connection over a socket pair, the test playing
// the server: every server message reaches its event with the decoded fields, and every body
// that breaks a limit (a long name or text, too many macros, members or clubs, a short or long
// body) closes the connection with its line; the client's messages leave with the bodies the
// server expects, the profile request's name lowered and cut.

#include "core/PacketBuffer.h"
#include "net/ClientChannelConn.h"
#include "net/CommunityMessages.h"
#include "net/NetEvents.h"
#include "platform/NetSocket.h"
#include "tests/net/WireTestFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives UTF-16 text as ASCII so that events can be compared as plain strings. Each unit of 0x80 or
// above becomes one '?', so a surrogate pair gives two; a null pointer gives an empty string, like
// empty text.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// A body as the server writes it.
class Body : public BodyBuilder<Body> {
public:
    // A CommunityMember: name, id u32, grade u8, online u8.
    Body& Member(const std::string& name, std::uint32_t id, std::uint32_t grade, std::uint32_t online)
    {
        return Wide(name).U32(id).U8(grade).U8(online);
    }
    // A MailItem.
    Body& Mail(std::uint32_t id, const std::string& sender, const std::string& title)
    {
        // Id, time, sender, an empty text, title, message text and a closing zero byte, in wire
        // order. The order matters more than the values, as nothing in the body labels a field.
        return U32(id).Narrow("20260101120000").Wide(sender).Wide("").Wide(title).Wide("text").U8(0);
    }
    Body& Club(const std::string& name)
    {
        // The closing 12 is the member count, which is why the expected club lines read
        // "Drifters:12" or "C0:12".
        return Wide(name).Wide("about").Wide("Boss").Narrow("20260101120000").U32(12);
    }
};

// Builds texts that sit exactly on a length limit or one character past it, such as a 16 and a 17
// character name.
std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

// Every community event as one line.
class RecordingEvents : public NetEvents {
public:
    void OnChatReceived(int location, int type, const char16_t* sender, const char16_t* text) override
    {
        // The two numbers come before the texts, in the order of the body: location 1, type 3,
        // "Bob" and "hi" give "OnChatReceived 1 3 Bob hi".
        Add("OnChatReceived " + std::to_string(location) + " " + std::to_string(type) + " " + Narrow(sender) + " " +
            Narrow(text));
    }
    void OnChatMacros(int count, const ChatMacroRecord* macros) override
    {
        // Writes each macro as index:text. The index is printed as it was decoded and not checked
        // here, so an entry numbered 9 in a list of two shows as "9:x".
        std::string line = "OnChatMacros " + std::to_string(count);
        for (int n = 0; n < count; ++n)
            line += " " + std::to_string(macros[n].index) + ":" + Narrow(macros[n].text);
        Add(line);
    }
    void OnSetChatMacrosFailed(std::uint8_t code) override { Add("OnSetChatMacrosFailed " + std::to_string(code)); }
    void OnSetChatMacrosOk() override { Add("OnSetChatMacrosOk"); }
    void OnClubList(int pageSize, int page, int count, const ClubEntry* clubs) override
    {
        std::string line = "OnClubList " + std::to_string(pageSize) + " " + std::to_string(page) + " " + std::to_string(count);
        for (int n = 0; n < count; ++n)
            line += " " + Narrow(clubs[n].clubName) + ":" + std::to_string(clubs[n].memberCount);
        Add(line);
    }
    void OnCreateClubResult(int error, const char16_t* name) override
    {
        Add("OnCreateClubResult " + std::to_string(error) + " " + Narrow(name));
    }
    void OnJoinClubResult(int error, const char16_t* name) override
    {
        Add("OnJoinClubResult " + std::to_string(error) + " " + Narrow(name));
    }
    void OnClubDisbanded() override { Add("OnClubDisbanded"); }
    void OnCommunityList(int kind, int count, const CommunityMember* members) override
    {
        // Only the last member is written. With 50 members "Friend49:149" can come out only if the
        // entries before it were read with the right sizes, and the line stays short.
        std::string line = "OnCommunityList " + std::to_string(kind) + " " + std::to_string(count);
        // An empty list has no last member; without this check members[count - 1] would read
        // before the array.
        if (count > 0)
            line += " " + Narrow(members[count - 1].name) + ":" + std::to_string(members[count - 1].playerId);
        Add(line);
    }
    void OnFriendStatus(std::uint32_t id, int online) override
    {
        Add("OnFriendStatus " + std::to_string(id) + " " + std::to_string(online));
    }
    void OnEditCommunityResult(int result, int kind, int operation, const CommunityMember& member) override
    {
        // The member is printed for a refusal too. Its name and grade are then expected to be
        // empty and zero, which gives the trailing " :0".
        Add("OnEditCommunityResult " + std::to_string(result) + " " + std::to_string(kind) + " " +
            std::to_string(operation) + " " + Narrow(member.name) + ":" + std::to_string(member.grade));
    }
    void OnClubInvitation(const char16_t* club, const char16_t* inviter) override
    {
        Add("OnClubInvitation " + Narrow(club) + " " + Narrow(inviter));
    }
    void OnClubDescription(const char16_t* text) override { Add("OnClubDescription " + Narrow(text)); }
    void OnSendMailResult(int result) override { Add("OnSendMailResult " + std::to_string(result)); }
    void OnMail(const MailItem& mail) override
    {
        Add("OnMail " + std::to_string(mail.mailId) + " " + Narrow(mail.senderName) + " " + Narrow(mail.title));
    }
    void OnMailGift(const MailItem& mail, const OwnedCar& car, const OwnedPart& part) override
    {
        // One id from each of the three structures, enough to show that mail, car and part were
        // all read from their own place in the body.
        Add("OnMailGift " + std::to_string(mail.mailId) + " " + std::to_string(car.carId) + " " +
            std::to_string(part.partId));
    }
    void OnInviteResult(int result, const char16_t* name) override
    {
        Add("OnInviteResult " + std::to_string(result) + " " + Narrow(name));
    }
    void OnInvited(const char16_t* inviter, const ChannelRef& room) override
    {
        // Of the room only the present flag is recorded, so the row without a room expects 0.
        Add("OnInvited " + Narrow(inviter) + " " + std::to_string(room.present));
    }
    void OnFollowInfo(std::uint8_t result, const char16_t* player, const ChannelRef& room) override
    {
        Add("OnFollowInfo " + std::to_string(result) + " " + Narrow(player) + " " + std::to_string(room.present));
    }
    void OnPlayerLocation(const char16_t* name, int location, const char16_t* title) override
    {
        Add("OnPlayerLocation " + Narrow(name) + " " + std::to_string(location) + " " + Narrow(title));
    }
    void OnWhisperResult(int result, const char16_t* target, const char16_t* text) override
    {
        Add("OnWhisperResult " + std::to_string(result) + " " + Narrow(target) + " " + Narrow(text));
    }
    void OnWhisperFrom(const char16_t* sender, const char16_t* text) override
    {
        Add("OnWhisperFrom " + Narrow(sender) + " " + Narrow(text));
    }
    void OnPlayerProfile(const PlayerProfile& profile) override
    {
        Add("OnPlayerProfile " + Narrow(profile.name) + " " + std::to_string(profile.licenseLevel));
    }
    void OnServerNotice(const char16_t* text) override { Add("OnServerNotice " + Narrow(text)); }

    // Every override adds exactly one line per call. Deliver waits for the list to grow and the
    // tests count its entries, so an override that added none or two would break both.
    void Add(const std::string& line) { events.push_back(line); }
    std::vector<std::string> events;
};

// Counts disconnects and ignores the other reports. The count is also the fixture's signal that
// the connection has ended.
class Reports : public ChannelReports {
public:
    void OnChannelConnected() override {}
    // Counted rather than flagged, so that a test can require exactly one report for each closed
    // connection.
    void OnChannelDisconnected(bool) override { ++disconnected; }
    void OnUdpServer(const NetAddress&, std::uint32_t, std::uint32_t) override {}
    int disconnected = 0;
};

// Appends one packet to out: an eight-byte header of length u16, sequence u32 and type u16, all
// low byte first, then the body.
void Frame(std::vector<std::uint8_t>& out, std::uint16_t type, std::uint32_t sequence, const std::vector<std::uint8_t>& body)
{
    // The length covers the header too: a body of 3 bytes gives 11, sent as 0B 00. It has to fit
    // in 16 bits, so a body can have at most 65527 bytes.
    const std::size_t length = 8 + body.size();
    const std::uint8_t header[8] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8),
                                    static_cast<std::uint8_t>(sequence >> 16), static_cast<std::uint8_t>(sequence >> 24),
                                    static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)};
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), body.begin(), body.end());
}

// A plain channel connection with the test as its server.
class CommunityMessagesTest : public ::testing::Test {
protected:
    // The network is initialised before Open, which creates the socket pair.
    void SetUp() override
    {
        InitNetwork();
        Open();
    }
    void TearDown() override { Close(); }

    // Starts a fresh connection with its own counters. It is called by SetUp and again for each
    // refused body, always after Close has dropped the previous connection.
    void Open()
    {
        std::unique_ptr<Socket> clientEnd;
        // One end goes to the connection under test, the other stays in server, through which the
        // test writes and reads raw packets.
        ASSERT_TRUE(Socket::CreatePair(&clientEnd, &server));
        reports.disconnected = 0;
        connection = new ClientChannelConn(std::move(clientEnd), &reports, &events);
        // Numbering starts again at 1 with each connection, and Deliver adds one per packet.
        // Carrying the old count over would number the new connection's first packet wrongly.
        sequence = 1;
        events.events.clear();
    }
    // Ends whatever connection is open. It may follow a disconnect that the connection reported
    // itself, and then only drops the pointer and the server's socket.
    void Close()
    {
        // After a reported disconnect the connection is not called again, so Disconnect is left
        // out in that case.
        if (connection && reports.disconnected == 0)
            connection->Disconnect();
        connection = nullptr;
        server.reset();
    }

    // Sends one packet and pumps until an event arrives or the connection ends.
    void Deliver(std::uint16_t type, const std::vector<std::uint8_t>& body)
    {
        std::vector<std::uint8_t> out;
        Frame(out, type, sequence++, body);
        // The whole packet has to be accepted in one call; after a partial write the client would
        // wait for the rest and the loop below would only run out.
        ASSERT_EQ(server->Send(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
        // Compared by size and not with empty, so a caller need not clear the events before each
        // call.
        const std::size_t before = events.events.size();
        // Gives up after 2000 rounds of at least 100 microseconds, about 0.2 seconds or more.
        // Running out is not a failure here: the caller sees it as a missing event or a missing
        // disconnect.
        for (int n = 0; n < 2000 && reports.disconnected == 0 && events.events.size() == before; ++n) {
            connection->Update(0);
            // Checked again after the update so that no time is spent sleeping once the result is
            // there. The disconnect count also keeps the loop from updating an ended connection.
            if (reports.disconnected == 0 && events.events.size() == before)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    // What the client sent, framed: (type, body) per packet.
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> Sent()
    {
        // Pushes out what the encoders left with the connection before the server's end is read.
        connection->Flush();
        std::vector<std::uint8_t> bytes;
        std::uint8_t chunk[4096];
        // Waits up to 200 rounds of a millisecond for the first bytes. Once some have come, the
        // first read without data ends the wait.
        for (int tries = 0; tries < 200; ++tries) {
            const int got = server->Recv(chunk, sizeof chunk);
            if (got > 0) {
                bytes.insert(bytes.end(), chunk, chunk + got);
                // More data may follow a full chunk, so the count of tries starts over; a long run
                // of chunks cannot use it up.
                tries = 0;
                continue;
            }
            if (!bytes.empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> packets;
        std::size_t at = 0;
        // Splits the byte stream back into packets, as one read may hold several packets or part
        // of one. Fewer than eight bytes cannot hold a header and end the walk.
        while (at + 8 <= bytes.size()) {
            // Low byte first, header included, the same layout that Frame writes.
            const std::size_t length = bytes[at] | (bytes[at + 1] << 8);
            const std::uint16_t type = static_cast<std::uint16_t>(bytes[at + 6] | (bytes[at + 7] << 8));
            // A length below 8 would not get past its own header, and 0 would repeat the same
            // packet forever. A packet cut off at the end is left out, so the comparison in the
            // test fails on it.
            if (length < 8 || at + length > bytes.size())
                break;
            // The body starts after the eight header bytes. The sequence number in bytes 2 to 5 is
            // skipped and so plays no part in the comparison.
            packets.emplace_back(type, std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at) + 8,
                                                                  bytes.begin() + static_cast<long>(at + length)));
            at += length;
        }
        return packets;
    }

    // Collects the log lines of the running test. The refusal cases clear it between connections
    // and search it for the expected line.
    LogCapture log;
    // The connection holds pointers to this and to reports. TearDown closes it before the
    // fixture's members are destroyed.
    RecordingEvents events;
    Reports reports;
    std::unique_ptr<Socket> server;
    // Null between Close and the next Open, which lets Close be called with nothing open.
    ClientChannelConn* connection = nullptr;
    // The number of the next packet that the test sends as the server.
    std::uint32_t sequence = 1;
};

// All rows run over one connection, so a body decoded with the wrong length or a lost sequence
// number would also show in the rows after it.
TEST_F(CommunityMessagesTest, EachServerMessageReachesItsEventWithTheDecodedFields)
{
    // A null event means that only the arrival of one event is checked. Those rows hold texts at
    // their longest, such as a 16 character sender with 79 characters of chat.
    struct Row {
        std::uint16_t type;
        Body body;
        const char* event;
    };
    // Fifty members, the longest list accepted; 51 close the connection in the next test. Ids
    // start at 100, so the last entry is Friend49 with 149.
    Body members;
    members.U8(0).U8(50);
    for (int n = 0; n < 50; ++n)
        members.Member("Friend" + std::to_string(n), 100 + static_cast<std::uint32_t>(n), 0, 1);
    // Page size 10, page 2 and seven clubs. Seven is the most that is accepted, whatever page size
    // the message states: eight are refused.
    Body clubs;
    clubs.U16(10).U16(2).U8(7);
    for (int n = 0; n < 7; ++n)
        clubs.Club("C" + std::to_string(n));
    // Eight macros numbered from 1, the largest count accepted.
    Body macros;
    macros.U8(8);
    for (int n = 1; n <= 8; ++n)
        macros.U8(static_cast<std::uint32_t>(n)).Wide("m" + std::to_string(n));
    // The two bytes after the four texts differ, 4 and 3, so the expected "Ann 3" shows that the
    // licence level is taken from the second.
    Body profile;
    profile.Wide("Ann").Wide("intro").Wide("Drifters").Wide("").U8(4).U8(3);
    for (int n = 0; n < 14; ++n)
        profile.U32(0);
    profile.U8(0).Narrow("zzzzzzzzzz");
    // Values are chosen to tell fields apart where they can be mixed up: 0x0102 must come out as
    // 258, so both bytes of the mail result count, and the gift's part id 5 occurs once in its
    // body.
    const Row rows[] = {
        {P_CHAT_MESSAGE, Body().U8(0).U8(1).Wide(Repeat('S', 16)).Wide(Repeat('t', 79)),
         nullptr},
        {P_CHAT_MESSAGE, Body().U8(1).U8(3).Wide("Bob").Wide("hi"), "OnChatReceived 1 3 Bob hi"},
        {P_SET_CHAT_MACROS, Body().U8(2).U8(3).Wide("go").U8(9).Wide("x"), "OnChatMacros 2 3:go 9:x"},
        {P_SET_CHAT_MACROS, macros, "OnChatMacros 8 1:m1 2:m2 3:m3 4:m4 5:m5 6:m6 7:m7 8:m8"},
        {P_SET_CHAT_MACROS_FAILED, Body().U8(4), "OnSetChatMacrosFailed 4"},
        {P_SET_CHAT_MACROS_OK, Body(), "OnSetChatMacrosOk"},
        {P_CLUB_LIST, Body().U16(10).U16(0).U8(1).Club("Drifters"), "OnClubList 10 0 1 Drifters:12"},
        {P_CLUB_SEARCH_RESULT, clubs, "OnClubList 10 2 7 C0:12 C1:12 C2:12 C3:12 C4:12 C5:12 C6:12"},
        {P_CREATE_CLUB_RESULT, Body().U8(0).Wide(Repeat('c', 20)), nullptr},
        {P_JOIN_CLUB_RESULT, Body().U8(1).Wide("Drifters"), "OnJoinClubResult 1 Drifters"},
        {P_DISBAND_CLUB, Body(), "OnClubDisbanded"},
        {P_COMMUNITY_LIST, members, "OnCommunityList 0 50 Friend49:149"},
        {P_FRIEND_STATUS, Body().U32(7001).U8(1), "OnFriendStatus 7001 1"},
        {P_EDIT_COMMUNITY_RESULT, Body().U8(0).U8(2).U8(2).Member("Bob", 5, 3, 1), "OnEditCommunityResult 0 2 2 Bob:3"},
        // A refusal carries no member: three bytes.
        {P_EDIT_COMMUNITY_RESULT, Body().U8(3).U8(0).U8(0), "OnEditCommunityResult 3 0 0 :0"},
        {P_CLUB_INVITATION, Body().Wide("Drifters").Wide("Ann"), "OnClubInvitation Drifters Ann"},
        {P_CLUB_DESCRIPTION, Body().Wide(Repeat('d', 63)), nullptr},
        {P_SEND_MAIL_RESULT, Body().U16(0x0102), "OnSendMailResult 258"},
        {P_MAIL, Body().Mail(9, "Ann", "Hello"), "OnMail 9 Ann Hello"},
        {P_MAIL_GIFT,
         Body().Mail(10, "GM", "Gift").U8(3).U32(77).U8(0).U32(0).U32(78).U8(3).U8(4).U16(5).U32(77).U32(0).U8(1),
         "OnMailGift 10 3 5"},
        {P_INVITE_RESULT, Body().U8(2).Wide("Bob"), "OnInviteResult 2 Bob"},
        // No room: present 0 and nothing after it.
        {P_INVITED, Body().Wide("Ann").U8(0), "OnInvited Ann 0"},
        {P_FOLLOW_INFO, Body().U8(1).Wide("Ann").U8(0), "OnFollowInfo 1 Ann 0"},
        {P_WHERE_RESULT, Body().Wide("Ann").U8(1).Wide("Fast room"), "OnPlayerLocation Ann 1 Fast room"},
        {P_WHISPER_RESULT, Body().U8(1).Wide("Bob").Wide("psst"), "OnWhisperResult 1 Bob psst"},
        {P_WHISPER_RECEIVED, Body().Wide("Ann").Wide("hey"), "OnWhisperFrom Ann hey"},
        {P_SERVER_NOTICE, Body().Wide("Maintenance at noon"), "OnServerNotice Maintenance at noon"},
        {P_PROFILE, profile, "OnPlayerProfile Ann 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // Cleared for each row so that the count below speaks of this message alone.
        events.events.clear();
        Deliver(row.type, row.body.bytes);
        // Ends the test at the first disconnect, as the remaining rows need the same connection.
        ASSERT_EQ(reports.disconnected, 0) << log.All();
        // Exactly one event: none means that the wait ran out, and reading events[0] below needs
        // at least one.
        ASSERT_EQ(events.events.size(), 1u);
        if (row.event) {
            EXPECT_EQ(events.events[0], row.event);
        }
    }
    // Checked once for all rows: a valid body may not leave an error line even when its event came
    // out right.
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(CommunityMessagesTest, BodiesBeyondTheirLimitsCloseTheConnectionWithTheirLine)
{
    // The logged text needs to be only part of a line, and it names which check refused the body.
    struct Case {
        std::uint16_t type;
        Body body;
        const char* logged;
    };
    // Nine complete macros, one above the limit. All nine entries are really there, so the count
    // is what gets refused and not a short body.
    Body nineMacros;
    nineMacros.U8(9);
    for (int n = 1; n <= 9; ++n)
        nineMacros.U8(static_cast<std::uint32_t>(n)).Wide("m");
    // 51 complete members, one more than the list that the test above accepts.
    Body members;
    members.U8(1).U8(51);
    for (int n = 0; n < 51; ++n)
        members.Member("M", static_cast<std::uint32_t>(n), 0, 0);
    // Eight clubs, one above the limit, used for both the list and the search result.
    Body clubs;
    clubs.U16(10).U16(0).U8(8);
    for (int n = 0; n < 8; ++n)
        clubs.Club("C");
    // Four kinds of refusal: a count too high, a text one character too long (17 for a name, 80
    // for chat, 64 for a description, 21 for a club name), a body that ends early, and bytes left
    // over. A friend status of four bytes, for example, has the id but no online byte and gives
    // "connection error", while one byte after an empty message gives "consumed wrong amount".
    const Case cases[] = {
        {P_SET_CHAT_MACROS, nineMacros, "too many ChatMacros for P_SET_CHAT_MACROS; num=9"},
        {P_COMMUNITY_LIST, members, "too many community users for P_COMMUNITY_LIST; num=51"},
        {P_CLUB_LIST, clubs, "recv buffer error"},
        {P_CLUB_SEARCH_RESULT, clubs, "recv buffer error"},
        {P_CHAT_MESSAGE, Body().U8(0).U8(0).Wide(Repeat('S', 17)).Wide("hi"), "not enough space to read wide string"},
        {P_CHAT_MESSAGE, Body().U8(0).U8(0).Wide("Bob").Wide(Repeat('t', 80)), "not enough space to read wide string"},
        {P_WHISPER_RECEIVED, Body().Wide("Ann").Wide(Repeat('t', 80)), "not enough space to read wide string"},
        {P_WHISPER_RESULT, Body().U8(0).Wide(Repeat('n', 17)).Wide("t"), "not enough space to read wide string"},
        {P_SERVER_NOTICE, Body().Wide(Repeat('n', 80)), "not enough space to read wide string"},
        {P_SET_CHAT_MACROS, Body().U8(1).U8(1).Wide(Repeat('m', 80)), "not enough space to read wide string"},
        {P_CLUB_DESCRIPTION, Body().Wide(Repeat('d', 64)), "not enough space to read wide string"},
        {P_CLUB_INVITATION, Body().Wide(Repeat('c', 21)).Wide("Ann"), "not enough space to read wide string"},
        {P_INVITE_RESULT, Body().U8(0).Wide(Repeat('n', 17)), "not enough space to read wide string"},
        {P_WHERE_RESULT, Body().Wide("Ann").U8(0).Wide(Repeat('p', 32)), "not enough space to read wide string"},
        // A member after a refusal, a missing member after a success.
        {P_EDIT_COMMUNITY_RESULT, Body().U8(2).U8(0).U8(0).Member("Bob", 5, 0, 0), "consumed wrong amount"},
        {P_EDIT_COMMUNITY_RESULT, Body().U8(0).U8(0).U8(0), "connection error"},
        {P_FRIEND_STATUS, Body().U32(1), "connection error"},
        {P_SET_CHAT_MACROS_OK, Body().U8(0), "consumed wrong amount"},
        {P_DISBAND_CLUB, Body().U8(0), "consumed wrong amount"},
        {P_MAIL, Body().U32(1), "connection error"},
        {P_SEND_MAIL_RESULT, Body().U8(0), "connection error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.logged);
        // Each case ends its connection, so the next one needs a new pair. The first round
        // replaces the connection that SetUp opened.
        Close();
        Open();
        // Cleared after the reopening, so that lines logged while the previous connection closed
        // cannot satisfy the checks below.
        log.Clear();
        Deliver(c.type, c.body.bytes);
        EXPECT_EQ(reports.disconnected, 1) << log.All();
        // A refused body must raise no event at all, not even one with the fields read before the
        // fault was found.
        EXPECT_TRUE(events.events.empty());
        EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        // The pump's own line follows the decoder's.
        EXPECT_TRUE(log.Contains("disconnecting")) << log.All();
    }
}

TEST_F(CommunityMessagesTest, ClientMessagesLeaveWithTheBodiesTheServerReads)
{
    // Numbers and texts are parallel arrays: entry 0 is macro 2 with "go", entry 1 is macro 7 with
    // "gg", and the body carries them in pairs.
    const std::uint8_t numbers[2] = {2, 7};
    const char16_t* texts[2] = {u"go", u"gg"};
    // Every encoder must report success. The packets are read only at the end, so the order of
    // these calls is the order of the expected list.
    ASSERT_TRUE(EncodeChat(*connection, 1, 3, u"hi"));
    ASSERT_TRUE(EncodeSetChatMacros(*connection, 2, numbers, texts));
    ASSERT_TRUE(EncodeClubListRequest(*connection, 3, 7));
    ASSERT_TRUE(EncodeClubSearch(*connection, 1, 7, u"Dr"));
    ASSERT_TRUE(EncodeCreateClub(*connection, u"C", u"I"));
    ASSERT_TRUE(EncodeJoinClub(*connection, u"C"));
    ASSERT_TRUE(EncodeLeaveClub(*connection));
    ASSERT_TRUE(EncodeDisbandClub(*connection));
    ASSERT_TRUE(EncodeEditCommunity(*connection, 1, 0, u"Bob"));
    ASSERT_TRUE(EncodeClubDescription(*connection, u"D"));
    ASSERT_TRUE(EncodeSendMail(*connection, u"Bob", u"T", u"X"));
    // Four different bytes in the id, so that a swapped or shortened number would show in the
    // body.
    ASSERT_TRUE(EncodeMailAction(*connection, 1, 0x01020304));
    ASSERT_TRUE(EncodeInvite(*connection, u"Bob"));
    ASSERT_TRUE(EncodeFollow(*connection, u"Bob"));
    ASSERT_TRUE(EncodeWhere(*connection, u"Bob"));
    ASSERT_TRUE(EncodeWhisper(*connection, u"Bob", u"hi"));
    ASSERT_TRUE(EncodeProfileRequest(*connection, u"Bob"));
    using Bytes = std::vector<std::uint8_t>;
    // Field widths are part of what is checked: the mail action is a u16, while the community
    // operation is a single byte. Leaving and disbanding a club send a header with no body.
    const std::vector<std::pair<std::uint16_t, Bytes>> expected = {
        {P_CHAT, Body().U8(1).U8(3).Wide("hi").bytes},
        {P_SET_CHAT_MACROS, Body().U8(2).U8(2).Wide("go").U8(7).Wide("gg").bytes},
        {P_CLUB_LIST_REQUEST, Body().U16(3).U16(7).bytes},
        {P_CLUB_SEARCH, Body().U16(1).U16(7).Wide("Dr").bytes},
        {P_CREATE_CLUB, Body().Wide("C").Wide("I").bytes},
        {P_JOIN_CLUB, Body().Wide("C").bytes},
        {P_LEAVE_CLUB, Bytes()},
        {P_DISBAND_CLUB, Bytes()},
        {P_EDIT_COMMUNITY, Body().U8(1).U8(0).Wide("Bob").bytes},
        {P_CLUB_DESCRIPTION, Body().Wide("D").bytes},
        {P_SEND_MAIL, Body().Wide("Bob").Wide("T").Wide("X").bytes},
        {P_MAIL_ACTION, Body().U16(1).U32(0x01020304).bytes},
        {P_INVITE, Body().Wide("Bob").bytes},
        {P_FOLLOW, Body().Wide("Bob").bytes},
        {P_WHERE, Body().Wide("Bob").bytes},
        {P_WHISPER, Body().Wide("Bob").Wide("hi").bytes},
        {P_PROFILE_REQUEST, Body().Wide("Bob").bytes},
    };
    // Compares types, bodies, order and number of packets at once, so an extra packet fails the
    // test as surely as a missing one.
    EXPECT_EQ(Sent(), expected);
}

}  // namespace
