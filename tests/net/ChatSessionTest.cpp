// The session's chat and community domain with the game's own English texts: the history, the
// flood guard on an injected clock, slash commands (aliases and masking come through the
// start-up hooks, played here by small stand-ins), received lines and their kinds, macros, the
// community lists with their edit checks, clubs, mail and profiles, online and offline. Online
// requests go through the network facade into a channel connection over a socket pair, whose
// far end the test reads.

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "net/ClientChannelConn.h"
#include "net/CommunityMessages.h"
#include "game/session/GameSession.h"
#include "net/GarageMessages.h"
#include "net/Network.h"
#include "platform/NetSocket.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives one char for each UTF-16 unit, with '?' for anything outside ASCII, so every recorded
// event is plain text. A null pointer gives an empty string, which lets the listeners below pass
// on whatever they receive.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// Widens unit by unit without any decoding, so it suits ASCII text only, such as the generated
// friend names.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The time the session sees. It stands still unless a test adds to it, so the flood guard can be
// tried to the exact millisecond without sleeping.
std::uint32_t gClock = 0;
std::uint32_t TestClock()
{
    return gClock;
}

// Masks every "idiot" (any case), as the word filter would with that one chat word.
bool MaskIdiot(char16_t* text)
{
    bool masked = false;
    const std::size_t length = std::char_traits<char16_t>::length(text);
    // Adding 5 on the left, instead of subtracting it from the unsigned length, keeps a text
    // shorter than five characters from wrapping round; the loop simply does not run for it.
    for (std::size_t i = 0; i + 5 <= length; ++i) {
        bool match = true;
        for (std::size_t k = 0; k < 5 && match; ++k) {
            char16_t c = text[i + k];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            match = c == u"idiot"[k];
        }
        if (match) {
            // The mask is as long as the word, so the text is changed in place and the buffer
            // never has to grow: "hello idiot" becomes "hello *****".
            for (std::size_t k = 0; k < 5; ++k)
                text[i + k] = u'*';
            masked = true;
        }
    }
    return masked;
}

// The aliases of a small command table.
const char16_t* Resolve(const char16_t* word)
{
    // Aliases on the left are written in lower case, because the word is lowered before it is
    // compared. Several aliases may lead to one command, as "tell", "w" and "whisper" do; a
    // command whose own name has no row on the left, such as "reply", is reached only through its
    // alias.
    static const std::pair<const char16_t*, const char16_t*> kAliases[] = {
        {u"tell", u"whisper"}, {u"w", u"whisper"},   {u"whisper", u"whisper"}, {u"r", u"reply"}, {u"who", u"who"},
        {u"where", u"where"},  {u"kick", u"kick"},   {u"ban", u"ban"},       {u"title", u"renameTitle"},
        {u"all", u"all"},      {u"club", u"club"},   {u"friend", u"addFriend"}, {u"mute", u"addMute"},
        {u"unfriend", u"delFriend"}, {u"unmute", u"delMute"}, {u"invite", u"invite"}, {u"follow", u"follow"},
    };
    // Works on a copy, since the caller's word is const. "/TELL" arrives as "TELL", is lowered to
    // "tell" and comes back as "whisper".
    std::u16string lowered(word);
    for (char16_t& c : lowered)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    for (const auto& [alias, command] : kAliases)
        if (lowered == alias)
            return command;
    // Null means that no command has this word; the session then answers with its "Unknown
    // command" line.
    return nullptr;
}

// Turns each callback into one line of text and keeps the lines in the order they came. Tests can
// then compare a whole sequence at once, which also proves that nothing else was reported in
// between.
class RecordingScene : public SessionListener, public ConnectionListener, public CommunityListener {
public:
    void ShowMessage(const char16_t* text, int flag) override { Add("ShowMessage " + Narrow(text) + " " + std::to_string(flag)); }
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override
    {
        Add("Chat " + std::to_string(kind) + " " + Narrow(sender) + " " + Narrow(text));
    }
    void OnCommunityChanged(int kind) override { Add("OnCommunityChanged " + std::to_string(kind)); }
    void OnRecv1042(int result) override { Add("OnRecv1042 " + std::to_string(result)); }
    void OnRecv1043() override { Add("OnRecv1043"); }
    // An empty club name leaves the line ending in a space, and the expected texts have to include
    // it.
    void OnRecv1143(const PlayerProfile& profile) override
    {
        Add("OnRecv1143 " + Narrow(profile.name) + " " + std::to_string(profile.ownedCarCount) + " " +
            std::to_string(profile.licenseLevel) + " " + Narrow(profile.clubName));
    }
    void OnClubInvitation(const char16_t* club, const char16_t* inviter) override
    {
        Add("OnClubInvitation " + Narrow(club) + " " + Narrow(inviter));
    }
    // The three numbers come first, then each club as name/description/master/members/stamp
    // length. Only the length of the time stamp is recorded, so the expected line holds whatever
    // moment the stamp names. With a count of 0 the clubs pointer is not touched.
    void OnClubList(int pageSize, int page, int count, const ClubEntry* clubs) override
    {
        std::string line = "OnClubList " + std::to_string(pageSize) + " " + std::to_string(page) + " " + std::to_string(count);
        for (int n = 0; n < count; ++n)
            line += " " + Narrow(clubs[n].clubName) + "/" + Narrow(clubs[n].description) + "/" +
                    Narrow(clubs[n].masterName) + "/" + std::to_string(clubs[n].memberCount) + "/" +
                    std::to_string(std::strlen(clubs[n].timeStamp));
        Add(line);
    }

    void Add(const std::string& line) { events.push_back(line); }
    // Counts exact matches of the whole line, not parts of it; a count of 0 is how a test shows
    // that something was not said.
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == line;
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

// Takes the place of the race room behind the slash commands: it notes which command arrived and
// with what argument, after the session has cut the typed line into words.
class RecordingRoom : public RoomCommands {
public:
    void RenameTitle(const char16_t* title) override { calls.push_back("RenameTitle " + Narrow(title)); }
    void BanPlayer(const char16_t* name) override { calls.push_back("BanPlayer " + Narrow(name)); }
    void KickPlayer(const char16_t* name) override { calls.push_back("KickPlayer " + Narrow(name)); }
    std::vector<std::string> calls;
};

// A packet the client sent, its body read as the server would.
struct Sent {
    std::uint16_t type = 0;
    std::vector<std::uint8_t> body;

    // The wide string at byte offset at (moved past it).
    std::string WideAt(std::size_t& at) const
    {
        // A string is a 16-bit count, low byte first, followed by two bytes for each character.
        // "hi" is 02 00 68 00 69 00, so the offset moves on by 2 + 2 * 2 = 6.
        const std::size_t count = body[at] | (body[at + 1] << 8);
        std::string out;
        // Keeps the low byte of each character, which is enough for the ASCII texts the tests
        // send.
        for (std::size_t n = 0; n < count; ++n)
            out += static_cast<char>(body[at + 2 + 2 * n]);
        // Moving the caller's offset lets repeated calls read the strings of one body in turn,
        // such as the name and then the text of a whisper. A new packet needs the offset set back
        // first.
        at += 2 + 2 * count;
        return out;
    }
};

// Builds one real session for each test, with clock, word filter and alias table replaced. Tests
// feed it server messages through Wire(), read what it reported from scene, and read what it sent
// with Packets(). GoOnline() or GoOffline() comes first where a test needs a player.
class ChatSessionTest : public ::testing::Test {
protected:
    ChatSessionTest()
    {
        CreateResourceManager(GameSourcePath("/Asset"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        // The string table stays loaded after the resource manager it was read through is gone.
        // The manager is then created again on the test data, so the texts are the game's own
        // while the ids and the data root come from the test folder.
        DestroyResourceManager();
        CreateResourceManager(TestSourcePath("/data/session"));
        IdCatalog::Load("Data/id.g");
        CreateDataRoot(TestSourcePath("/data/session/Data"));
        gClock = 100000;
        // The three hooks are global, not part of the session, so they are set before the session
        // exists and have to be taken back in the destructor.
        SetChatClock(&TestClock);
        SetChatMasker(&MaskIdiot);
        SetSlashCommandResolver(&Resolve);
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->SetNullScene(&scene);
        session->Community().SetRoomCommands(&roomCommands);
    }
    ~ChatSessionTest() override
    {
        // The network goes before the session its channel connection was reporting to. Both go
        // here in the body, while scene and roomCommands, which the session was given by address,
        // still exist; members are destroyed only after the body ends.
        DestroyNetwork();
        DestroyGameSession();
        // Without these resets the hooks and global tables of this test would carry over into the
        // next one in the same process.
        SetChatClock(nullptr);
        SetChatMasker(nullptr);
        SetSlashCommandResolver(nullptr);
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        ClearConfigValues();
        ClearStringTable();
    }

    // The player "Ann" (id 7), online with a channel connection whose far end the test holds.
    void GoOnline()
    {
        PlayerInfo info;
        // The size of the literal counts its terminator: three letters and a zero are 8 bytes, so
        // the name arrives terminated.
        std::memcpy(info.name, u"Ann", sizeof u"Ann");
        info.playerId = 7;
        Wire().PlayerInfo(info);
        InitNetwork();
        std::unique_ptr<Socket> clientEnd;
        // One end of the pair is handed over to the channel connection, the other stays in the
        // fixture. Having a server end is also how Packets() tells that the test is online.
        ASSERT_TRUE(Socket::CreatePair(&clientEnd, &server));
        ASSERT_NE(OpenChannelConnection(std::move(clientEnd), 1001, 1), nullptr);
        // Events from going online are dropped, so a test can compare the complete list with only
        // what it caused itself.
        scene.events.clear();
    }
    void GoOffline()
    {
        PlayerInfo info;
        std::memcpy(info.name, u"Ann", sizeof u"Ann");
        info.playerId = 7;
        Wire().PlayerInfo(info);
        // No socket is made on this path, so the server end stays null and the session has to
        // answer the requests itself.
        session->StartOfflineRace();
        scene.events.clear();
    }

    // The community messages the client sent since the last call (the login and the rest left out).
    std::vector<Sent> Packets()
    {
        std::vector<Sent> out;
        if (!server)
            return out;
        // Pushes out what the connection still holds, so that everything requested before this
        // call can be read below.
        GetChannelConnection()->Flush();
        std::uint8_t chunk[8192];
        // Any data starts the count again, so reading ends only after about twenty empty tries in
        // a row, at least some 4 ms of quiet. A packet that arrives in several pieces is still
        // collected.
        for (int tries = 0; tries < 20; ++tries) {
            const int got = server->Recv(chunk, sizeof chunk);
            if (got > 0) {
                pending.insert(pending.end(), chunk, chunk + got);
                tries = 0;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        std::size_t at = 0;
        while (at + 8 <= pending.size()) {
            // The header is 8 bytes: the length in the first two, the type in bytes 6 and 7, low
            // byte first. The length includes the header, so a packet of length 20 has a body of
            // 12 bytes.
            const std::size_t length = pending[at] | (pending[at + 1] << 8);
            // A packet that has not fully arrived stays in pending and is completed by a later
            // call.
            if (at + length > pending.size())
                break;
            Sent packet;
            packet.type = static_cast<std::uint16_t>(pending[at + 6] | (pending[at + 7] << 8));
            packet.body.assign(pending.begin() + static_cast<long>(at) + 8, pending.begin() + static_cast<long>(at + length));
            // The filter works on two ranges of packet types, so it depends on their numbering. A
            // new community message numbered outside both ranges would never show up in the tests'
            // counts.
            if ((packet.type >= P_CHAT && packet.type <= P_MAIL_ACTION) || (packet.type >= P_INVITE && packet.type <= P_PROFILE))
                out.push_back(packet);
            at += length;
        }
        // Only whole packets are removed, including those the filter left out, so each packet is
        // returned at most once.
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(at));
        return out;
    }

    // Needs at least one line in the history. The reference points into the history itself, so it
    // should be used before another line is added.
    const ChatLine& LastLine() const { return session->Community().GetChatHistory().back(); }

    LogCapture log;
    RecordingScene scene;
    RecordingRoom roomCommands;
    // Owned by the global behind CreateGameSession() and DestroyGameSession(), so the fixture must
    // not delete it.
    GameSession* session = nullptr;
    // What the channel server tells the session.
    ChannelFeed Wire() const { return ChannelFeed(*session); }
    std::unique_ptr<Socket> server;
    // Bytes received but not yet cut into packets, kept between calls of Packets().
    std::vector<std::uint8_t> pending;
};

TEST_F(ChatSessionTest, TheHundredAndFirstLineDropsTheFirstAndStillReachesTheListener)
{
    for (int n = 1; n <= 101; ++n)
        session->AddChatMessagef(2, GetSystemSenderName(), u"line %d", n);
    ASSERT_EQ(session->Community().GetChatHistory().size(), 100u);
    EXPECT_EQ(session->Community().GetChatHistory().front().text, u"line 2");
    EXPECT_EQ(scene.events.back(), "Chat 2 _qv_client_ line 101");
    // Senders are kept to 16 characters; a null format adds nothing.
    session->AddChatMessage(0, u"ABCDEFGHIJKLMNOPQRS", u"x");
    EXPECT_EQ(Narrow(LastLine().sender), "ABCDEFGHIJKLMNOP");
    session->AddChatMessagef(0, u"A", nullptr);
    EXPECT_EQ(session->Community().GetChatHistory().back().text, u"x");
    // A data text that does not match its values shows raw, with one line logged.
    session->AddChatMessagef(2, u"A", u"%d and %s", u"not a number");
    EXPECT_EQ(LastLine().text, u"%d and %s");
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(ChatSessionTest, ChatWithin2000MsIsRefusedAndAt2000MsIsSent)
{
    GoOnline();
    session->SendChat(u"one");
    // One millisecond short of the limit after "one", so "two" is refused with a notice; the
    // single millisecond added afterwards makes it exactly 2000 and "three" goes.
    gClock += 1999;
    session->SendChat(u"two");
    EXPECT_EQ(scene.events.back(), "Chat 2 _qv_client_ You are chatting too fast.");
    gClock += 1;
    session->SendChat(u"three");
    const std::vector<Sent> sent = Packets();
    ASSERT_EQ(sent.size(), 2u);
    // The text of a chat body follows two leading bytes, the second of which says whom the chat is
    // for.
    std::size_t at = 2;
    EXPECT_EQ(sent[0].type, P_CHAT);
    EXPECT_EQ(sent[0].WideAt(at), "one");
    at = 2;
    EXPECT_EQ(sent[1].WideAt(at), "three");
    // The refused line did not move the guard: 2,000 ms after "three" goes.
    EXPECT_EQ(session->Community().GetLastChatTime(), gClock);
    // Empty text does nothing at all.
    session->SendChat(u"");
    session->SendChat(nullptr);
    EXPECT_TRUE(Packets().empty());
}

// Each text has its own limit: 79 characters for chat and whisper, 16 for names, 19 for a mail
// title, 199 for a mail text and 63 for a club description. Too long a text is shortened and still
// sent, never refused. When a limit changes, the receiving side has to agree with it.
TEST_F(ChatSessionTest, OutgoingTextsAreCutToWhatReceiversTake)
{
    GoOnline();
    const std::u16string longText(200, u'x');
    session->SendChat(longText.c_str());
    session->Whisper(u"ABCDEFGHIJKLMNOPQRS", longText.c_str());
    session->SendMail(u"Bob", std::u16string(30, u't').c_str(), longText.c_str());
    session->RequestPlayerProfile(u"ABCDEFGHIJKLMNOPQRS");
    session->SetClubDescription(longText.c_str());
    const std::vector<Sent> sent = Packets();
    ASSERT_EQ(sent.size(), 5u);
    std::size_t at = 2;
    EXPECT_EQ(sent[0].WideAt(at).size(), 79u);
    at = 0;
    EXPECT_EQ(sent[1].WideAt(at), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(sent[1].WideAt(at).size(), 79u);
    at = 0;
    EXPECT_EQ(sent[2].WideAt(at), "Bob");
    EXPECT_EQ(sent[2].WideAt(at).size(), 19u);
    EXPECT_EQ(sent[2].WideAt(at).size(), 199u);
    at = 0;
    EXPECT_EQ(sent[3].type, P_PROFILE_REQUEST);
    // The name in a profile request is lowered as well as cut to 16 characters, while the whisper
    // above keeps its capitals.
    EXPECT_EQ(sent[3].WideAt(at), "abcdefghijklmnop");
    at = 0;
    EXPECT_EQ(sent[4].WideAt(at).size(), 63u);
}

TEST_F(ChatSessionTest, SlashCommandsResolveTheirAliasesAndReadTheirWords)
{
    GoOnline();
    session->SendChat(u"/TELL bob hi");
    session->SendChat(u"/whisper ABCDEFGHIJKLMNOPQ hi");   // 17 characters: nothing
    session->SendChat(u"/w ABCDEFGHIJKLMNOPQ hi");         // the alias reads the same word
    session->SendChat(u"/xyz now");
    // Comparing the whole list shows that the two names of 17 characters were dropped without a
    // word to the player; only the unknown command is reported, with its slash and as it was
    // typed.
    EXPECT_EQ(scene.events, std::vector<std::string>{"Chat 3 _qv_client_ Unknown command: /xyz"});
    // A second space makes the rest begin with one.
    session->SendChat(u"/w bob  two");
    session->SendChat(u"/where Cat");
    std::vector<Sent> sent = Packets();
    // Six commands were typed and three were sent: the two whispers to bob and the location
    // request. The two long names and the unknown word send nothing.
    ASSERT_EQ(sent.size(), 3u) << scene.All();
    std::size_t at = 0;
    EXPECT_EQ(sent[0].type, P_WHISPER);
    EXPECT_EQ(sent[0].WideAt(at), "bob");
    EXPECT_EQ(sent[0].WideAt(at), "hi");
    at = 0;
    EXPECT_EQ(sent[1].WideAt(at), "bob");
    // Only one space is taken as the separator after the name, so the second one belongs to the
    // message.
    EXPECT_EQ(sent[1].WideAt(at), " two");
    EXPECT_EQ(sent[2].type, P_WHERE);
    // Slash commands are not chat: no flood guard between them.
    EXPECT_EQ(scene.Count("Chat 2 _qv_client_ You are chatting too fast."), 0);

    // "reply" answers the last whisperer.
    Wire().WhisperFrom(u"Zed", u"yo");
    session->SendChat(u"/r back");
    sent = Packets();
    ASSERT_EQ(sent.size(), 1u);
    at = 0;
    // The name comes from the whisper received just before; the player typed only the text.
    EXPECT_EQ(sent[0].WideAt(at), "Zed");
    EXPECT_EQ(sent[0].WideAt(at), "back");
}

TEST_F(ChatSessionTest, RoomCommandsWaitWhileTheCourseLoadsButChatToAllGoesOn)
{
    GoOnline();
    // The three commands read their argument differently: kick takes the first word and ignores
    // the rest, ban skips extra spaces before the name, and title keeps the whole rest of the line
    // with its spaces.
    session->SendChat(u"/kick al x");
    session->SendChat(u"/ban   Bo");
    session->SendChat(u"/title Fast laps");
    EXPECT_EQ(roomCommands.calls, (std::vector<std::string>{"KickPlayer al", "BanPlayer Bo", "RenameTitle Fast laps"}));
    roomCommands.calls.clear();
    // A race loads only in a room.
    ChannelInfo room;
    // The room has to be joined before the loading message is fed in, because the session takes a
    // race only from within a room.
    room.roomId = 7;
    Wire().JoinResult(1, room, 0, 0, 0);
    Wire().StartLoading(true);
    EXPECT_TRUE(session->Community().IsCourseLoading());
    session->SendChat(u"/kick a");
    session->SendChat(u"/invite Bob");
    session->SendChat(u"/all hi");
    EXPECT_TRUE(roomCommands.calls.empty());
    const std::vector<Sent> sent = Packets();
    // The one packet is the chat to all. While the course loads, kick did not reach the room
    // commands and invite sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, P_CHAT);
    EXPECT_EQ(sent[0].body[1], 2);   // to all
    Wire().EndRace();
    EXPECT_FALSE(session->Community().IsCourseLoading());
}

TEST_F(ChatSessionTest, ReceivedChatTakesTheKindOfItsTypeAndIsMaskedWhenTheSettingIsOn)
{
    GoOnline();
    // Pairs the type on the wire with the kind the listener gets, which are different numbers:
    // types 0 and 2 both become kind 1, type 1 becomes 0 and type 3 becomes 9.
    struct Case {
        int type;
        const char* line;   // null: dropped
    };
    const Case cases[] = {
        {0, "Chat 1 A [A]: hello *****"},
        {1, "Chat 0 A [A]: hello *****"},
        {2, "Chat 1 A [A]: hello *****"},
        {3, "Chat 9 A [A]: hello *****"},
        {5, nullptr},
    };
    for (const Case& c : cases) {
        scene.events.clear();
        // The events are cleared before each case, so a dropped type shows as an empty list
        // instead of leaving the line of the case before.
        Wire().Chat(0, c.type, u"A", u"hello idiot");
        if (c.line)
            EXPECT_EQ(scene.events, std::vector<std::string>{c.line});
        else
            EXPECT_TRUE(scene.events.empty());
    }
    SetOption(kOptionForbiddenWord, false);
    Wire().WhisperFrom(u"B", u"you idiot");
    EXPECT_EQ(scene.events.back(), "Chat 4 B From B: you idiot");
    // The setting is turned on again so that the next check depends on the missing hook alone.
    SetOption(kOptionForbiddenWord, true);
    // Without the filter's hook nothing is masked either.
    SetChatMasker(nullptr);
    Wire().Chat(0, 0, u"A", u"idiot");
    EXPECT_EQ(scene.events.back(), "Chat 1 A [A]: idiot");
}

TEST_F(ChatSessionTest, WhisperInviteAndLocationAnswersBecomeTheirLines)
{
    GoOnline();
    Wire().WhisperResult(0, u"Bob", u"hi idiot");
    Wire().WhisperResult(1, u"Bob", u"hi");
    Wire().WhisperResult(2, u"Bob", u"hi");
    Wire().WhisperResult(3, u"Bob", u"hi");
    Wire().InviteResult(0, u"Bob");
    Wire().InviteResult(1, u"Bob");
    Wire().PlayerLocation(u"Bob", 1, u"Fast laps");
    Wire().PlayerLocation(u"Bob", 0, u"");
    Wire().ServerNotice(u"Back at noon");
    // Nine answers make eight lines, since the whisper result 3 says nothing. The player's own
    // text in a delivered whisper is masked too. For a location, 1 names the race room by its
    // title and 0 means the Garage.
    EXPECT_EQ(scene.events, (std::vector<std::string>{
                                "Chat 5 _qv_client_ To Bob: hi *****",
                                "Chat 3 _qv_client_ Bob is not online.",
                                "Chat 3 _qv_client_ Bob does not take your messages.",
                                "Chat 6 _qv_client_ Bob has been invited.",
                                "Chat 3 _qv_client_ Bob is not online.",
                                "Chat 2 _qv_client_ Bob is in the race room: Fast laps",
                                "Chat 2 _qv_client_ Bob is in the Garage.",
                                "Chat 8 _qv_client_ Notice! Back at noon",
                            }));
}

TEST_F(ChatSessionTest, InviteAndFollowRefuseOneselfAndPlayersAlreadyInTheRoom)
{
    GoOnline();
    // Sent before any room is joined: this refusal is a message box, not a chat line like the ones
    // that follow.
    session->Invite(u"Bob");
    EXPECT_EQ(scene.events.back(), "ShowMessage You must be in a race room for this. 0");
    ChannelInfo room;
    room.roomId = 5;
    Wire().JoinResult(1, room, 0, 0, 0);
    RoomSlot slot;
    slot.state = kSlotTaken;
    std::memcpy(slot.name, u"Bob", sizeof u"Bob");
    // Puts Bob into the player's room, which is what the next refusals are checked against.
    Wire().UserJoined(3, 1, slot);
    scene.events.clear();
    // Names are compared without regard to case, so "ann" and "ANN" are the player Ann and "BOB"
    // is Bob. Refusing oneself is a chat line for an invitation but a message box for following.
    session->Invite(u"ann");
    session->Invite(u"Bob");
    session->Follow(u"BOB");
    session->Follow(u"ANN");
    EXPECT_EQ(scene.events, (std::vector<std::string>{"Chat 3 _qv_client_ You cannot do that.",
                                                      "Chat 3 _qv_client_ That player is already in this race room.",
                                                      "Chat 3 _qv_client_ That player is already in this race room.",
                                                      "ShowMessage You cannot do that. 0"}));
    session->Invite(u"Cat");
    session->Follow(u"Cat");
    const std::vector<Sent> sent = Packets();
    // Only the two requests about Cat were sent; the refused ones stopped in the session.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, P_INVITE);
    EXPECT_EQ(sent[1].type, P_FOLLOW);
}

TEST_F(ChatSessionTest, MacrosTakeTheServersNumbersOneToEightAndSendOnlyWhatChanged)
{
    GoOnline();
    ChatMacroRecord macros[3];
    macros[0].index = 2;
    std::memcpy(macros[0].text, u"go go", sizeof u"go go");
    // The numbers 9 and 0 lie just outside 1 to 8 on either side. Both are logged and skipped, and
    // the valid record before them is still stored: number 2 from the server is index 1 here.
    macros[1].index = 9;
    macros[2].index = 0;
    Wire().ChatMacros(3, macros);
    EXPECT_EQ(Narrow(session->GetChatMacro(1)), "go go");
    EXPECT_TRUE(log.Contains("chat macro out of range; index=9")) << log.All();
    EXPECT_TRUE(log.Contains("chat macro out of range; index=0")) << log.All();

    const char16_t* texts[8];
    // Seven entries keep pointing at the session's own texts and only index 4 is replaced, so
    // comparing old and new leaves exactly one macro to send.
    for (int n = 0; n < 8; ++n)
        texts[n] = session->GetChatMacro(n);
    // 104 characters, long enough to meet both limits: the packet carries 79 of them, while the
    // session stores 39.
    const std::u16string changed = u"new " + std::u16string(100, u'x');
    texts[4] = changed.c_str();
    session->SetChatMacros(texts);
    const std::vector<Sent> sent = Packets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, P_SET_CHAT_MACROS);
    EXPECT_EQ(sent[0].body[0], 1);   // one macro
    EXPECT_EQ(sent[0].body[1], 5);   // numbered from 1
    std::size_t at = 2;
    EXPECT_EQ(sent[0].WideAt(at).size(), 79u);
    // The session keeps its macros until the server confirmed.
    EXPECT_NE(Narrow(session->GetChatMacro(4)).substr(0, 3), "new");
    // Stands for what follows the server's confirmation; SetChatMacros() alone only asks, so a
    // refusal leaves the old texts in place.
    session->StoreChatMacros(texts);
    EXPECT_EQ(Narrow(session->GetChatMacro(4)).substr(0, 4), "new ");
    EXPECT_EQ(Narrow(session->GetChatMacro(4)).size(), 39u);
}

TEST_F(ChatSessionTest, CommunityEditsAreCheckedBeforeTheyAreSent)
{
    GoOnline();
    // Exactly as many as the friend list holds, so the next friend to be added is one too many.
    std::vector<CommunityMember> friends(50);
    for (int n = 0; n < 50; ++n) {
        // Two counting letters give each friend a name of his own: 0 is "Faa", 1 is "Fab", 7 is
        // "Fah" and 27 is "Fbb". "Fah" and "Fab" are looked up again below.
        const std::u16string name = Wide(std::string("F") + static_cast<char>('a' + n / 26) + static_cast<char>('a' + n % 26));
        std::memcpy(friends[static_cast<std::size_t>(n)].name, name.c_str(), (name.size() + 1) * 2);
        friends[static_cast<std::size_t>(n)].playerId = 100 + static_cast<std::uint32_t>(n);
    }
    CommunityMember muted;
    std::memcpy(muted.name, u"Mo", sizeof u"Mo");
    muted.playerId = 300;
    Wire().CommunityList(0, 50, friends.data());
    Wire().CommunityList(1, 1, &muted);
    Wire().CommunityList(9, 1, &muted);   // no such list: ignored
    EXPECT_TRUE(session->IsFriend(u"fAH"));
    EXPECT_TRUE(session->IsMuted(u"MO"));
    scene.events.clear();

    session->EditCommunityList(0, 0, u"Zed");    // the 51st friend
    session->EditCommunityList(0, 0, u"Ann");    // oneself
    session->EditCommunityList(1, 0, u"Fab");    // muting a friend
    session->EditCommunityList(1, 0, u"mo");     // already muted
    session->EditCommunityList(0, 0, u"");       // no name
    session->EditCommunityList(0, 0, u"\u00E9t\u00E9");  // not Latin, not Korean
    // One answer for each edit, in the order of the calls. What the lists forbid comes as a
    // message box, while a name that is unfit in itself comes as a chat line.
    EXPECT_EQ(scene.events, (std::vector<std::string>{
                                "ShowMessage The list is full. 0",
                                "ShowMessage You cannot do that. 0",
                                "ShowMessage That player is your friend. Remove the friend first. 0",
                                "ShowMessage That player is already on the list. 0",
                                "Chat 3 _qv_client_ The name is too short.",
                                "Chat 3 _qv_client_ The name contains letters that cannot be used.",
                            }));
    EXPECT_TRUE(Packets().empty());
    // Leaving one's own club is the one edit of oneself that goes.
    session->EditCommunityList(2, 1, u"Ann");
    session->EditCommunityList(1, 1, u"Mo");
    const std::vector<Sent> sent = Packets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, P_EDIT_COMMUNITY);
    // The body starts with the list and then the action: list 2 is the club, action 1 removes.
    EXPECT_EQ(sent[0].body[0], 2);
    EXPECT_EQ(sent[0].body[1], 1);
}

TEST_F(ChatSessionTest, EditResultsChangeTheListsAndTheClubOnce)
{
    GoOnline();
    session->Community().SetClub(u"Drifters", 1);   // an applicant
    CommunityMember self;
    std::memcpy(self.name, u"Ann", sizeof u"Ann");
    self.playerId = 7;
    // The player starts as an applicant with grade 1 and comes back with grade 2, then 2 again,
    // then 3. Three results arrive, but joining is announced once; the later ones only bring the
    // grade up to date.
    self.grade = 2;
    Wire().EditCommunityResult(0, 2, 0, self);
    Wire().EditCommunityResult(0, 2, 2, self);
    self.grade = 3;
    Wire().EditCommunityResult(0, 2, 2, self);
    EXPECT_EQ(scene.Count("ShowMessage You have joined the club. 0"), 1) << scene.All();
    EXPECT_EQ(session->GetClubGrade(), 3u);
    // The lists are keyed by player id, here the player's own 7, so a repeated result updates the
    // entry instead of adding another.
    EXPECT_EQ(session->GetCommunityList(2)->at(7).grade, 3u);

    // Refusals by their codes; a kind beyond the lists is dropped with a line.
    scene.events.clear();
    CommunityMember none;
    // The order of the codes matches the expected lines below; 3 and 4 share one text.
    for (int result : {2, 3, 4, 5, 1})
        Wire().EditCommunityResult(result, 0, 0, none);
    Wire().EditCommunityResult(0, 7, 0, none);
    EXPECT_EQ(scene.events, (std::vector<std::string>{"ShowMessage That player is racing now. 0",
                                                      "ShowMessage That player declined. 0",
                                                      "ShowMessage That player declined. 0",
                                                      "ShowMessage That player is already in a club. 0",
                                                      "ShowMessage There is no such player. 0"}));
    EXPECT_TRUE(log.Contains("community edit of no list dropped; kind=7")) << log.All();

    // A full list takes no 51st member.
    std::vector<CommunityMember> fifty(50);
    for (int n = 0; n < 50; ++n)
        fifty[static_cast<std::size_t>(n)].playerId = 1000 + static_cast<std::uint32_t>(n);
    Wire().CommunityList(1, 50, fifty.data());
    CommunityMember extra;
    // An id that is not among 1000 to 1049, so this is a real addition and not an update of a
    // member already there.
    extra.playerId = 5;
    Wire().EditCommunityResult(0, 1, 0, extra);
    EXPECT_EQ(session->GetCommunityList(1)->size(), 50u);
    EXPECT_TRUE(log.Contains("community list full")) << log.All();

    // Removed from the club: the club is gone.
    scene.events.clear();
    // Action 1 with the player's own record takes him out of the club. The message comes before
    // the change notice, and the club data is cleared along with the membership.
    Wire().EditCommunityResult(0, 2, 1, self);
    EXPECT_EQ(scene.events, (std::vector<std::string>{"ShowMessage You are no longer in the club. 0", "OnCommunityChanged 2"}));
    EXPECT_FALSE(session->HasClub());
}

TEST_F(ChatSessionTest, FriendsLoggingInAndOutAreAnnouncedEachTime)
{
    GoOnline();
    CommunityMember bob;
    std::memcpy(bob.name, u"Bob", sizeof u"Bob");
    bob.playerId = 22;
    Wire().CommunityList(0, 1, &bob);
    // Bob is put on the club list as well as the friend list, because one status message has to
    // update both.
    Wire().CommunityList(2, 1, &bob);
    Wire().FriendStatus(22, 1);
    Wire().FriendStatus(22, 1);
    Wire().FriendStatus(22, 0);
    Wire().FriendStatus(22, 0);
    Wire().FriendStatus(99, 1);
    // The counts differ for login and logout: the second login of someone already online adds no
    // line, but the second logout does.
    EXPECT_EQ(scene.Count("Chat 2 _qv_client_ Bob has logged in."), 1);
    EXPECT_EQ(scene.Count("Chat 2 _qv_client_ Bob has logged out."), 2);
    EXPECT_EQ(scene.Count("OnCommunityChanged 2"), 4);
    EXPECT_EQ(session->GetCommunityList(2)->at(22).online, 0u);
}

TEST_F(ChatSessionTest, OfflineTheSessionAnswersItselfWithItsOwnCounters)
{
    GoOffline();
    // Chat shows locally as a lobby line (the offline race has no room id).
    session->SendChat(u"hello idiot");
    EXPECT_EQ(scene.events.back(), "Chat 1 Ann [Ann]: hello *****");
    // The clock has not moved since the chat before, yet both lines appear: the flood guard does
    // not hold back chat to all or to the club here.
    session->ChatAll(u"all");
    EXPECT_EQ(scene.events.back(), "Chat 1 Ann [Ann]: all");
    session->ChatClub(u"club");
    EXPECT_EQ(scene.events.back(), "Chat 9 Ann [Ann]: club");

    // Friends take ids from 1000 on, in upper case, and nobody is online offline.
    session->EditCommunityList(0, 0, u"bob");
    session->EditCommunityList(1, 0, u"cat");
    const auto* friends = session->GetCommunityList(0);
    ASSERT_EQ(friends->size(), 1u);
    // One counter serves both lists: bob gets 1000 on the friend list, and cat gets 1001 on the
    // mute list instead of starting again.
    EXPECT_EQ(friends->begin()->first, 1000u);
    EXPECT_EQ(Narrow(friends->begin()->second.name), "BOB");
    EXPECT_EQ(friends->begin()->second.online, 0u);
    EXPECT_EQ(session->GetCommunityList(1)->begin()->second.online, 0u);
    EXPECT_EQ(session->GetCommunityList(1)->begin()->first, 1001u);
    // Goes through the alias "unmute" and finds the entry stored as "CAT", so removal ignores case
    // too.
    session->SendChat(u"/unmute cat");
    EXPECT_TRUE(session->GetCommunityList(1)->empty());

    // The club: founded, described, left.
    scene.events.clear();
    session->CreateClub(u"Drifters", u"We drift");
    // The founder gets grade 6, both in the session and in his own entry on the club list, which
    // is keyed by his player id 7.
    EXPECT_EQ(session->GetClubGrade(), 6u);
    EXPECT_EQ(session->GetCommunityList(2)->at(7).grade, 6u);
    session->SetClubDescription(u"Sideways");
    EXPECT_EQ(Narrow(session->Community().GetClubDescription()), "Sideways");
    session->LeaveClub();
    EXPECT_FALSE(session->HasClub());
    EXPECT_TRUE(session->GetCommunityList(2)->empty());
    EXPECT_EQ(scene.events.front(), "ShowMessage Your club has been founded. 0");

    // Offline the club list holds only the player's own club: none after leaving it; once
    // founded, his club on its one page, found by a part of its name and by nothing else.
    scene.events.clear();
    session->RequestClubList(0, 7);
    session->CreateClub(u"Drifters", u"We drift");
    // Drops the messages of the founding together with the empty answer requested before it; the
    // empty answer is checked again after the club is left.
    scene.events.clear();
    session->RequestClubList(0, 7);
    session->RequestClubList(1, 7);
    session->SearchClubs(0, 7, u"rift");
    session->SearchClubs(0, 7, u"Fast");
    // The first number is 1 when the club is found and 0 when nothing is, whatever page size was
    // asked for; then come the page and the number of clubs on it. Page 1 therefore gives "1 1 0",
    // and a search without a match "0 0 0".
    EXPECT_EQ(scene.events, (std::vector<std::string>{"OnClubList 1 0 1 Drifters/We drift/Ann/1/14", "OnClubList 1 1 0",
                                                      "OnClubList 1 0 1 Drifters/We drift/Ann/1/14", "OnClubList 0 0 0"}));
    session->LeaveClub();
    scene.events.clear();
    session->RequestClubList(0, 7);
    EXPECT_EQ(scene.events, std::vector<std::string>{"OnClubList 0 0 0"});

    // Mail only to oneself; ids from 1; read and deleted.
    scene.events.clear();
    session->SendMail(u"Bob", u"t", u"x");
    session->SendMail(u"ann", u"Hi", u"me");
    session->SendMail(u"Ann", u"Again", u"me");
    // Mail to anybody else fails with 1 and stores nothing. Mail to oneself, in any case, gives 0
    // and then the notice of new mail.
    EXPECT_EQ(scene.events, (std::vector<std::string>{"OnRecv1042 1", "OnRecv1042 0", "OnRecv1043", "OnRecv1042 0",
                                                      "OnRecv1043"}));
    ASSERT_EQ(session->Community().GetMail().size(), 2u);
    // The refused mail to Bob used up no number, so the first one stored has id 1.
    EXPECT_EQ(session->Community().GetMail()[0].mailId, 1u);
    EXPECT_EQ(session->Community().GetMail()[1].mailId, 2u);
    // Action 0 marks a mail as read and action 1 deletes it. Mails are named by id, not by
    // position, and the one that remains keeps its id 2.
    session->MailAction(0, 2);
    EXPECT_EQ(session->Community().GetMail()[1].read, 1);
    session->MailAction(1, 1);
    ASSERT_EQ(session->Community().GetMail().size(), 1u);
    EXPECT_EQ(session->Community().GetMail()[0].mailId, 2u);

    // The profile is always one's own.
    scene.events.clear();
    session->RequestPlayerProfile(u"Someone");
    session->RequestPlayerProfile(nullptr);
    // Two requests give a single event. Its trailing space is the empty club name, as the club was
    // left above.
    EXPECT_EQ(scene.events, std::vector<std::string>{"OnRecv1143 Ann 0 0 "});

    // Where: the own location.
    session->WhereIs(u"Bob");
    EXPECT_EQ(scene.events.back(), "Chat 2 _qv_client_ Bob is in the Garage.");
}

TEST_F(ChatSessionTest, MailAndGiftsFromTheServerJoinTheMailboxAndTheGarage)
{
    GoOnline();
    MailItem mail;
    mail.mailId = 40;
    Wire().Mail(mail);
    mail.mailId = 41;
    OwnedCar car;
    car.carId = 3;
    car.itemId = 77;
    OwnedPart part;
    part.itemId = 78;
    part.partId = 5;
    Wire().MailGift(mail, car, part);
    // A part id of 0 means the gift has no part: the car with item 79 joins the garage, while the
    // number of parts stays at one.
    part.partId = 0;
    car.itemId = 79;
    Wire().MailGift(mail, car, part);
    // The last two mails share the id 41 and both are kept, so the mailbox does not sort out
    // repeated ids.
    EXPECT_EQ(session->Community().GetMail().size(), 3u);
    EXPECT_EQ(session->GetOwnedCars().size(), 2u);
    EXPECT_EQ(session->GetOwnedParts().size(), 1u);
    EXPECT_EQ(scene.Count("OnRecv1043"), 3);
    session->MailAction(1, 999);   // not there: still sent
    const std::vector<Sent> sent = Packets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, P_MAIL_ACTION);

    Wire().ClubInvitation(u"Drifters", u"Bob");
    EXPECT_EQ(scene.events.back(), "OnClubInvitation Drifters Bob");
    EXPECT_EQ(Narrow(session->Community().GetInvitingClub()), "Drifters");
}

// A server that sends mail without end: the mailbox keeps the newest as the chat keeps its lines,
// gifts fill the garage up to what it holds and no further, and the flood is one line each.
TEST_F(ChatSessionTest, AFloodOfMailAndGiftsIsCappedWithOneLineEach)
{
    GoOnline();
    // Hides the fixture's capture on purpose: only lines logged from here on are counted, so the
    // total of two below is not disturbed by what going online logged.
    LogCapture log;
    const int mails = 2000;
    for (int n = 1; n <= mails; ++n) {
        MailItem mail;
        mail.mailId = static_cast<std::uint32_t>(n);
        // Even numbers are plain mails and odd ones carry a car with a part, so 1000 cars are
        // offered to a garage that holds 45.
        if (n % 2 == 0) {
            Wire().Mail(mail);
            continue;
        }
        const OwnedCar car{3, static_cast<std::uint32_t>(100000 + n), 0, 0};
        OwnedPart part;
        part.itemId = static_cast<std::uint32_t>(200000 + n);
        part.partId = 5;
        part.parentId = car.itemId;
        Wire().MailGift(mail, car, part);
    }
    ASSERT_EQ(session->Community().GetMail().size(), static_cast<std::size_t>(CommunityModel::kMaxMail));
    // Of the mails 1 to 2000 the newest 100 remain, so the oldest one left is 2000 - 100 + 1 =
    // 1901.
    EXPECT_EQ(session->Community().GetMail().front().mailId, static_cast<std::uint32_t>(mails - CommunityModel::kMaxMail + 1));
    EXPECT_EQ(session->Community().GetMail().back().mailId, static_cast<std::uint32_t>(mails));
    EXPECT_EQ(session->GetOwnedCars().size(), static_cast<std::size_t>(kMaxOwnedCars));
    // Each mail is announced, also when an older one had to go to make room for it.
    EXPECT_EQ(scene.Count("OnRecv1043"), mails);
    EXPECT_EQ(log.Count("GameSession: the mail list is full, the oldest mails dropped; max=100"), 1) << log.All();
    // Gifts come with n = 1, 3, 5 and so on, so the 45th car has n = 89 and the first one refused
    // has n = 91, which is item 100091. The line names that first car and is not repeated for the
    // others.
    EXPECT_EQ(log.Count("GameSession: the garage is full, cars refused; max=45 itemId=100091 carId=3"), 1) << log.All();
    // Nothing else was logged, so the parts that came with refused cars cause no lines of their
    // own.
    EXPECT_EQ(log.Lines().size(), 2u) << log.All();

    // Room again: a deleted mail and a sold car let the next ones in, and the next overflow is
    // said again.
    session->MailAction(1, session->Community().GetMail().front().mailId);
    MailItem mail;
    mail.mailId = 5000;
    Wire().Mail(mail);
    EXPECT_EQ(session->Community().GetMail().back().mailId, 5000u);
    EXPECT_EQ(session->Community().GetMail().size(), static_cast<std::size_t>(CommunityModel::kMaxMail));
    mail.mailId = 5001;
    Wire().Mail(mail);
    // After the deletion 99 mails are left, so mail 5000 fits without a line. Mail 5001 is one too
    // many again and logs the second line: finding room once is what lets the warning be given
    // anew.
    EXPECT_EQ(log.Count("GameSession: the mail list is full, the oldest mails dropped; max=100"), 2) << log.All();
}

}  // namespace
