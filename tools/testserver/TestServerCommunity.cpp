// The chat and community part of the test server: chat relayed to the online players, whispers,
// friends, mutes and clubs kept on the accounts, mail delivered at once or at the next login,
// profiles, "where", and the commands that script notices, gift mail, club invitations and the
// macro answer (TestServer.h lists them).

#include "tools/testserver/TestServer.h"

#include "tools/testserver/Wire.h"

#include "core/Text.h"

#include <algorithm>

using namespace testserver;

namespace {

// Answers the community messages of a client stream and keeps their effects on the accounts, so
// friends, mutes, clubs and waiting mail outlast the connection. A body is read field by field
// through BodyReader and must fit to the last byte; the answer is then built as bytes and queued
// on the sender's or another player's stream. Players are reached through OnlineStream, which
// needs the communityOnline flag that CommunityLogin sets and CommunityLogout clears. Scripted
// commands share state with the handlers: extraClubs lengthens the club pages, macroFailCode picks
// the macro answer and nextMailId numbers mail from both.
enum : std::uint16_t {
    kChat = 1019,
    kChatMessage = 1020,
    kSetChatMacros = 1021,
    kSetChatMacrosFailed = 1022,
    kSetChatMacrosOk = 1023,
    kClubListRequest = 1024,
    kClubList = 1025,
    kClubSearch = 1026,
    kClubSearchResult = 1027,
    kCreateClub = 1028,
    kCreateClubResult = 1029,
    kJoinClub = 1030,
    kJoinClubResult = 1031,
    kLeaveClub = 1032,
    kDisbandClub = 1033,
    kCommunityList = 1034,
    kFriendStatus = 1035,
    kEditCommunity = 1036,
    kEditCommunityResult = 1037,
    kClubInvitation = 1038,
    kClubDescription = 1040,
    kSendMail = 1041,
    kSendMailResult = 1042,
    kMail = 1043,
    kMailAction = 1044,
    kInvite = 1111,
    kInviteResult = 1112,
    kInvited = 1113,
    kFollow = 1114,
    kFollowInfo = 1115,
    kWhere = 1116,
    kWhereResult = 1117,
    kWhisper = 1139,
    kWhisperResult = 1140,
    kWhisperReceived = 1141,
    kProfileRequest = 1142,
    kProfile = 1143,
    kServerNotice = 1144,
    kMailGift = 1162,
};

// The client's limits: the server never sends what would close it.
constexpr std::size_t kNameUnits = 16;
constexpr std::size_t kTextUnits = 79;
constexpr std::size_t kMaxClubs = 7;

// Reads a body field by field; any read past the end marks it bad.
class BodyReader {
public:
    BodyReader(const std::uint8_t* b, std::uint32_t n) : body(b), length(n) {}

    std::uint32_t U8()
    {
        // A failed read gives 0 and leaves the position alone, while the bad mark stays. Callers
        // can thus read a whole message and test Whole once at the end.
        if (at + 1 > length) {
            bad = true;
            return 0;
        }
        return body[at++];
    }
    std::uint32_t U16()
    {
        if (at + 2 > length) {
            bad = true;
            return 0;
        }
        const std::uint32_t v = GetU16(body + at);
        at += 2;
        return v;
    }
    std::uint32_t U32()
    {
        if (at + 4 > length) {
            bad = true;
            return 0;
        }
        const std::uint32_t v = GetU32(body + at);
        at += 4;
        return v;
    }
    std::u16string Wide()
    {
        const std::uint32_t count = U16();
        // The whole text is checked here because the loop below reads the body without a check of
        // its own. A count of 3 needs 6 more bytes.
        if (bad || at + 2u * count > length) {
            bad = true;
            return u"";
        }
        std::u16string text;
        for (std::uint32_t n = 0; n < count; ++n)
            text += static_cast<char16_t>(GetU16(body + at + 2 * n));
        at += 2 * count;
        return text;
    }
    // Every byte read, none left over.
    bool Whole() const { return !bad && at == length; }

private:
    const std::uint8_t* body;
    std::uint32_t length;
    std::uint32_t at = 0;
    bool bad = false;
};

// Works on its own copy of the text. Only ASCII letters are folded, so two names that differ in
// the case of an accented letter stay different.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The rule by which player names are matched in lists, online lookups and account lookups: ASCII
// case does not count, so a name typed in another case still finds its player.
bool SameName(const std::string& a, const std::string& b)
{
    return Lower(a) == Lower(b);
}

bool Holds(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
}

// Drops every entry that matches the name, in whatever case it was stored. A name that is not held
// changes nothing.
void Erase(std::vector<std::string>& names, const std::string& name)
{
    names.erase(std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); }),
                names.end());
}

// Counts UTF-16 units, which is why callers convert from UTF-8 first. A text shorter than the
// limit comes back whole.
std::u16string Cut(const std::u16string& text, std::size_t units)
{
    return text.substr(0, units);
}

void PutMember(std::vector<std::uint8_t>& body, const std::string& name, std::uint32_t id, std::uint32_t grade, bool online)
{
    PutWide(body, Cut(Utf8ToUtf16(name), kNameUnits));
    PutU32(body, id);
    body.push_back(static_cast<std::uint8_t>(grade));
    body.push_back(online ? 1 : 0);
}

// Also the front part of a gift mail, which appends its car and part fields right after the last
// byte written here. A field added at the end would shift them.
void PutMail(std::vector<std::uint8_t>& body, std::uint32_t id, const std::string& from, const std::string& title,
             const std::string& text)
{
    PutU32(body, id);
    PutNarrow(body, "20260101120000");
    PutWide(body, Cut(Utf8ToUtf16(from), kNameUnits));
    PutWide(body, u"");
    PutWide(body, Cut(Utf8ToUtf16(title), 19));
    PutWide(body, Cut(Utf8ToUtf16(text), 199));
    body.push_back(0);
}

}  // namespace

// Gives the stream over which a player can be reached, or null. The account pointer is tested
// before the name is read through it, and of two matching streams the earlier one wins.
TestServer::Stream* TestServer::OnlineStream(const std::string& playerName)
{
    for (auto& s : streams) {
        if (!s->closing && s->communityOnline && s->channelAccount && SameName(s->channelAccount->playerName, playerName))
            return s.get();
    }
    return nullptr;
}

// Works from the receivers' side: word goes to the streams whose own friend list holds this
// player. Someone the player has listed, but who has not listed the player, hears nothing.
void TestServer::TellFriendsOf(const Account& account, bool online)
{
    for (auto& s : streams) {
        // The account's own streams are left out by comparing addresses, so the argument must be
        // the stored account and not a copy.
        if (s->closing || !s->communityOnline || !s->channelAccount || s->channelAccount == &account)
            continue;
        if (!Holds(s->channelAccount->friends, account.playerName))
            continue;
        std::vector<std::uint8_t> body;
        PutU32(body, account.userNumber);
        body.push_back(online ? 1 : 0);
        QueuePacket(*s, kFriendStatus, body);
    }
}

void TestServer::CommunityLogin(Stream& stream)
{
    Account* account = stream.channelAccount;
    if (!account || !account->hasPlayer)
        return;
    // Set before the lists are built: the player is in the club list too, and OnlineStream would
    // report the player offline there while the flag is false.
    stream.communityOnline = true;
    auto sendList = [&](std::uint8_t kind, const std::vector<std::string>& names) {
        std::vector<std::uint8_t> body{kind, 0};
        std::uint8_t count = 0;
        for (const std::string& name : names) {
            // Names are looked up again among the accounts, so a listed name without a player is
            // neither sent nor counted. The count caps the message at 50 entries; the account's
            // list stays as it is.
            for (const Account& other : accounts) {
                if (other.hasPlayer && SameName(other.playerName, name) && count < 50) {
                    PutMember(body, other.playerName, other.userNumber, kind == 2 ? other.clubGrade : 0,
                              OnlineStream(other.playerName) != nullptr);
                    ++count;
                }
            }
        }
        body[1] = count;
        QueuePacket(stream, kCommunityList, body);
    };
    sendList(0, account->friends);
    sendList(1, account->mutes);
    // A club is no more than the equal club name its members carry, so the members are gathered
    // from the accounts, the player included. Without a club the list still goes out, with count
    // 0.
    std::vector<std::string> members;
    if (!account->club.empty())
        for (const Account& other : accounts)
            if (other.hasPlayer && other.club == account->club)
                members.push_back(other.playerName);
    sendList(2, members);
    for (const Account::Mail& mail : account->mail) {
        std::vector<std::uint8_t> body;
        PutMail(body, mail.id ? mail.id : nextMailId++, mail.from, mail.title, mail.text);
        QueuePacket(stream, kMail, body);
    }
    // Cleared once queued, so the next login does not deliver the same mail again.
    account->mail.clear();
    TellFriendsOf(*account, true);
}

// Does nothing on a stream that is not logged in, so a second call does not tell the friends
// twice. The account must still be set on the stream, because the friends are found through it.
void TestServer::CommunityLogout(Stream& stream)
{
    if (!stream.communityOnline || !stream.channelAccount)
        return;
    stream.communityOnline = false;
    TellFriendsOf(*stream.channelAccount, false);
}

// Returns false with bodyOk cleared when a body does not fit its type; nothing has been queued and
// no account changed by then. A type not known here returns true with handled false, so the caller
// has to look at handled as well. What was read is added to facts as key=value pairs.
bool TestServer::OnCommunityMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                                    std::string& facts, bool& bodyOk, bool& handled)
{
    handled = true;
    BodyReader in(body, length);
    // Null on a stream without an account. Lookups and whispers are answered even so, while
    // changes to the sender's own lists and club need it.
    Account* me = stream.channelAccount;
    const std::string myName = me ? me->playerName : "";
    switch (type) {
    case kChat: {
        const std::uint32_t location = in.U8();
        const std::uint32_t chatType = in.U8();
        const std::u16string text = in.Wide();
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        facts += " chat=" + std::to_string(chatType) + " text=" + Escape(Utf16ToUtf8(text));
        std::vector<std::uint8_t> out{static_cast<std::uint8_t>(location), static_cast<std::uint8_t>(chatType)};
        PutWide(out, Cut(Utf8ToUtf16(myName), kNameUnits));
        // Relayed as it came, as the real server does: the sender keeps it to what others take.
        PutWide(out, text);
        // The sender's own stream is not skipped, so the sender gets the line back like the
        // others.
        for (auto& s : streams) {
            if (s->closing || !s->communityOnline || !s->channelAccount)
                continue;
            if (Holds(s->channelAccount->mutes, myName))
                continue;
            // Type 3 is club chat and reaches the streams whose account has the sender's club. A
            // sender without a club must be stopped here, as an empty club would equal that of the
            // players who have none.
            if (chatType == 3 && (!me || me->club.empty() || s->channelAccount->club != me->club))
                continue;
            QueuePacket(*s, kChatMessage, out);
        }
        return true;
    }
    case kWhisper: {
        const std::string to = Utf16ToUtf8(in.Wide());
        const std::u16string text = in.Wide();
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        facts += " to=" + Escape(to) + " text=" + Escape(Utf16ToUtf8(text));
        Stream* receiver = OnlineStream(to);
        // 0 is delivered, 1 not online, 2 muted by the receiver. The sender is answered in all
        // three cases, with the text sent back.
        std::uint8_t result = 0;
        if (!receiver)
            result = 1;
        else if (Holds(receiver->channelAccount->mutes, myName))
            result = 2;
        if (result == 0) {
            std::vector<std::uint8_t> out;
            PutWide(out, Cut(Utf8ToUtf16(myName), kNameUnits));
            PutWide(out, text);
            QueuePacket(*receiver, kWhisperReceived, out);
        }
        std::vector<std::uint8_t> answer{result};
        // An online receiver is named as the account spells it, so a whisper addressed in lower
        // case is answered with the stored form.
        PutWide(answer, Cut(Utf8ToUtf16(receiver ? receiver->channelAccount->playerName : to), kNameUnits));
        PutWide(answer, text);
        QueuePacket(stream, kWhisperResult, answer);
        return true;
    }
    case kSetChatMacros: {
        const std::uint32_t count = in.U8();
        // The macros are read to check the shape of the body and then dropped. A count larger than
        // the body makes the remaining reads fail, and Whole turns the message down.
        for (std::uint32_t n = 0; n < count; ++n) {
            in.U8();
            in.Wide();
        }
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        facts += " count=" + std::to_string(count);
        // Set by the macros command: a negative value means success, and 0 to 255 goes out as the
        // failure code, 0 included.
        if (macroFailCode >= 0)
            QueuePacket(stream, kSetChatMacrosFailed, {static_cast<std::uint8_t>(macroFailCode)});
        else
            QueuePacket(stream, kSetChatMacrosOk, {});
        return true;
    }
    case kEditCommunity: {
        const std::uint32_t kind = in.U8();
        const std::uint32_t operation = in.U8();
        const std::string name = Utf16ToUtf8(in.Wide());
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        facts += " kind=" + std::to_string(kind) + " op=" + std::to_string(operation) + " name=" + Escape(name);
        const Account* other = nullptr;
        for (const Account& a : accounts)
            if (a.hasPlayer && SameName(a.playerName, name))
                other = &a;
        if (!other || !me || kind > 2) {
            QueuePacket(stream, kEditCommunityResult,
                        {1, static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(operation)});
            return true;
        }
        std::uint32_t grade = 0;
        // Kind 0 is the friend list and kind 1 the mute list. Adding a name already held leaves
        // one entry and is still answered as a success.
        if (kind < 2) {
            std::vector<std::string>& list = kind == 0 ? me->friends : me->mutes;
            if (operation == 0 && !Holds(list, other->playerName))
                list.push_back(other->playerName);
            else if (operation == 1)
                Erase(list, other->playerName);
        } else if (operation == 1 && other == me) {
            me->club.clear();
            me->clubGrade = 0;
        } else {
            grade = other->clubGrade;
        }
        std::vector<std::uint8_t> out{0, static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(operation)};
        PutMember(out, other->playerName, other->userNumber, grade, OnlineStream(other->playerName) != nullptr);
        QueuePacket(stream, kEditCommunityResult, out);
        return true;
    }
    case kSendMail: {
        const std::string to = Utf16ToUtf8(in.Wide());
        const std::string title = Utf16ToUtf8(in.Wide());
        const std::string text = Utf16ToUtf8(in.Wide());
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        facts += " to=" + Escape(to) + " title=" + Escape(title);
        // Looked for among the accounts and not the streams, because a player who is offline can
        // get mail too.
        Account* receiver = nullptr;
        for (Account& a : accounts)
            if (a.hasPlayer && SameName(a.playerName, to))
                receiver = &a;
        std::vector<std::uint8_t> result;
        PutU16(result, receiver ? 0 : 1);
        QueuePacket(stream, kSendMailResult, result);
        if (!receiver)
            return true;
        // Either sent now or stored for CommunityLogin, not both. The id is drawn here in both
        // cases, so a stored mail keeps its number until it is delivered.
        if (Stream* online = OnlineStream(to)) {
            std::vector<std::uint8_t> mail;
            PutMail(mail, nextMailId++, myName, title, text);
            QueuePacket(*online, kMail, mail);
        } else {
            receiver->mail.push_back(Account::Mail{nextMailId++, myName, title, text});
        }
        return true;
    }
    case kMailAction:
        facts += " action=" + std::to_string(in.U16());
        facts += " mail=" + std::to_string(in.U32());
        bodyOk = in.Whole();
        return bodyOk;
    case kProfileRequest: {
        const std::string name = Utf16ToUtf8(in.Wide());
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        facts += " name=" + Escape(name);
        // Goes by the accounts, so the profile of an offline player is answered as well. When no
        // account has the name, nothing is queued.
        for (const Account& a : accounts) {
            if (!a.hasPlayer || !SameName(a.playerName, name))
                continue;
            std::vector<std::uint8_t> out;
            PutWide(out, Cut(Utf8ToUtf16(a.playerName), kNameUnits));
            PutWide(out, u"");
            PutWide(out, Cut(Utf8ToUtf16(a.club), 20));
            PutWide(out, u"");
            out.push_back(0);   // owned cars
            out.push_back(static_cast<std::uint8_t>(a.licenseLevel));
            for (int n = 0; n < 14; ++n)
                PutU32(out, 0);
            out.push_back(0);
            PutNarrow(out, "zzzzzzzzzz");
            QueuePacket(stream, kProfile, out);
        }
        return true;
    }
    case kWhere: {
        const std::string name = Utf16ToUtf8(in.Wide());
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        facts += " name=" + Escape(name);
        const Stream* other = OnlineStream(name);
        // Being online is not enough: a player with a negative seat is answered with 0, like one
        // who is offline.
        const bool seated = other && other->seat >= 0;
        std::vector<std::uint8_t> out;
        PutWide(out, Cut(Utf8ToUtf16(other ? other->channelAccount->playerName : name), kNameUnits));
        out.push_back(seated ? 1 : 0);
        PutWide(out, seated ? u"Room " + Utf8ToUtf16(std::to_string(roomId)) : u"");
        QueuePacket(stream, kWhereResult, out);
        return true;
    }
    case kClubListRequest:
    case kClubSearch: {
        const std::uint32_t page = in.U16();
        const std::uint32_t count = in.U16();
        // The keyword is what sets the two requests apart. It has to be read before Whole is
        // tested, and a list request that carried one would be turned down.
        const std::string keyword = type == kClubSearch ? Utf16ToUtf8(in.Wide()) : "";
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        facts += " page=" + std::to_string(page) + " count=" + std::to_string(count);
        std::vector<std::string> clubs;
        // The find over clubs lists a club once however many members it has. The keyword may stand
        // anywhere in the name, and ASCII case does not count.
        for (const Account& a : accounts)
            if (!a.club.empty() && std::find(clubs.begin(), clubs.end(), a.club) == clubs.end() &&
                Lower(a.club).find(Lower(keyword)) != std::string::npos)
                clubs.push_back(a.club);
        // The scripted clubs ("clubs count=N") come after the accounts' own.
        for (std::uint32_t n = 1; n <= extraClubs; ++n) {
            const std::string name = "Club" + std::to_string(100 + n);
            if (Lower(name).find(Lower(keyword)) != std::string::npos)
                clubs.push_back(name);
        }
        // Pages of seven: the answer carries the page count, then the page's clubs.
        const std::size_t pageCount = (clubs.size() + kMaxClubs - 1) / kMaxClubs;
        // Pages count from 0. With 16 clubs pageCount is (16 + 6) / 7 = 3, and page 2 starts at
        // club 14 and holds 2. A page past the end is held to the list's size, so the erase stays
        // in range and the answer has no clubs.
        const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(page) * kMaxClubs, clubs.size());
        clubs.erase(clubs.begin(), clubs.begin() + static_cast<std::ptrdiff_t>(first));
        if (clubs.size() > kMaxClubs)
            clubs.resize(kMaxClubs);
        std::vector<std::uint8_t> out;
        PutU16(out, static_cast<std::uint32_t>(pageCount));
        PutU16(out, page);
        out.push_back(static_cast<std::uint8_t>(clubs.size()));
        for (const std::string& club : clubs) {
            std::string master;
            std::uint32_t members = 0;
            // Members and master are worked out afresh for the clubs of this page. Grade 6 is the
            // master's, given by kCreateClub; a scripted club that no account carries goes out
            // with 0 members.
            for (const Account& a : accounts) {
                if (a.club != club)
                    continue;
                ++members;
                if (a.clubGrade == 6)
                    master = a.playerName;
            }
            PutWide(out, Cut(Utf8ToUtf16(club), 20));
            PutWide(out, u"");
            PutWide(out, Cut(Utf8ToUtf16(master), kNameUnits));
            PutNarrow(out, "20260101120000");
            PutU32(out, members);
        }
        QueuePacket(stream, type == kClubSearch ? kClubSearchResult : kClubList, out);
        return true;
    }
    case kCreateClub:
    case kJoinClub: {
        const std::u16string club = in.Wide();
        // A create request has a second text, which must be read past for Whole to hold; it is not
        // kept.
        if (type == kCreateClub)
            in.Wide();
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        const std::string name = Utf16ToUtf8(club);
        facts += " club=" + Escape(name);
        bool exists = false;
        // A club exists while some account carries its name, so a scripted extra club cannot be
        // joined unless an account has it.
        for (const Account& a : accounts)
            exists = exists || (!a.club.empty() && SameName(a.club, name));
        // Creating needs a free name, joining a taken one. Club and grade are then overwritten, so
        // a member of another club moves over without leaving it first.
        const bool ok = me && (type == kCreateClub ? !exists : exists);
        if (ok) {
            me->club = name;
            me->clubGrade = type == kCreateClub ? 6 : 1;
        }
        std::vector<std::uint8_t> out{static_cast<std::uint8_t>(ok ? 0 : 1)};
        PutWide(out, Cut(club, 20));
        QueuePacket(stream, type == kCreateClub ? kCreateClubResult : kJoinClubResult, out);
        return true;
    }
    case kLeaveClub:
    case kDisbandClub:
        if (length != 0) {
            bodyOk = false;
            return false;
        }
        if (me) {
            me->club.clear();
            me->clubGrade = 0;
        }
        return true;
    case kClubDescription: {
        const std::u16string text = in.Wide();
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        std::vector<std::uint8_t> out;
        PutWide(out, Cut(text, 63));
        QueuePacket(stream, kClubDescription, out);
        return true;
    }
    case kInvite:
    case kFollow: {
        const std::string name = Utf16ToUtf8(in.Wide());
        if (!in.Whole()) {
            bodyOk = false;
            return false;
        }
        facts += " name=" + Escape(name);
        if (type == kInvite) {
            std::vector<std::uint8_t> out{static_cast<std::uint8_t>(OnlineStream(name) ? 0 : 1)};
            PutWide(out, Cut(Utf8ToUtf16(name), kNameUnits));
            QueuePacket(stream, kInviteResult, out);
        } else {
            // Where the followed player is: 1 not online, else 0 and the learned room the player
            // sits in (none outside a room).
            const Stream* followed = OnlineStream(name);
            // Null for an offline player or a room FindRoom does not find. The byte after the name
            // tells the client whether room info follows.
            const Room* room = followed ? FindRoom(followed->room) : nullptr;
            std::vector<std::uint8_t> out{static_cast<std::uint8_t>(followed ? 0 : 1)};
            PutWide(out, Cut(Utf8ToUtf16(name), kNameUnits));
            out.push_back(room ? 1 : 0);
            if (room) {
                const std::vector<std::uint8_t> info = RoomInfo(*room);
                out.insert(out.end(), info.begin(), info.end());
            }
            QueuePacket(stream, kFollowInfo, out);
        }
        return true;
    }
    default:
        handled = false;
        return true;
    }
}

void TestServer::RegisterCommunityCommands()
{
    // A missing key and a failed Unescape both give false. The commands copy this lambda, because
    // they run after this function has returned and a reference would dangle.
    auto text = [](const Arguments& args, const char* key, std::string& out) {
        auto it = args.find(key);
        return it != args.end() && Unescape(it->second, out);
    };
    commands["notice"] = [this, text](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        std::string notice;
        if (!stream)
            return "no stream";
        if (!text(args, "text", notice))
            return "text= needed";
        std::vector<std::uint8_t> body;
        PutWide(body, Cut(Utf8ToUtf16(notice), kTextUnits));
        QueuePacket(*stream, kServerNotice, body);
        return "";
    };
    commands["giftmail"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        std::uint32_t car = 0, part = 0;
        if (!stream)
            return "no stream";
        // The car goes out in one byte and the optional part in two, hence the limits of 255 and
        // 65535.
        if (!args.count("car") || !ParseNumber(args.at("car"), &car) || car > 255 ||
            (args.count("part") && (!ParseNumber(args.at("part"), &part) || part > 0xFFFF)))
            return "car= needed";
        // Taken before nextMailId moves on: with nextMailId at 5 the mail is 5, the car's item 905
        // and the part's 906.
        const std::uint32_t carItem = 900 + nextMailId;
        std::vector<std::uint8_t> body;
        PutMail(body, nextMailId++, "GM", "Gift", "A car for you");
        body.push_back(static_cast<std::uint8_t>(car));
        PutU32(body, carItem);
        body.push_back(0);
        PutU32(body, 0);
        // Without a part, or with part=0, the part's fields are sent as 0 and not left out, so the
        // body keeps its layout.
        PutU32(body, part ? carItem + 1 : 0);   // the part's item id
        body.push_back(static_cast<std::uint8_t>(car));
        body.push_back(part ? 1 : 0);           // part type
        PutU16(body, part);
        PutU32(body, part ? carItem : 0);       // fitted to the car
        PutU32(body, 0);
        body.push_back(0);
        QueuePacket(*stream, kMailGift, body);
        return "";
    };
    commands["clubinvite"] = [this, text](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        std::string club, from;
        if (!stream)
            return "no stream";
        if (!text(args, "club", club) || !text(args, "from", from))
            return "club= and from= needed";
        std::vector<std::uint8_t> body;
        PutWide(body, Cut(Utf8ToUtf16(club), 20));
        PutWide(body, Cut(Utf8ToUtf16(from), kNameUnits));
        QueuePacket(*stream, kClubInvitation, body);
        return "";
    };
    // invite [conn=N] from=NAME room=R: P_INVITED from a player to learned room R.
    commands["invite"] = [this, text](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        std::string from;
        // Hides the server's own roomId, which the kWhere answer uses, inside this command.
        std::uint32_t roomId = 0;
        if (!stream)
            return "no stream";
        if (!text(args, "from", from) || !args.count("room") || !ParseNumber(args.at("room"), &roomId))
            return "from= and room= needed";
        const Room* room = FindRoom(roomId);
        if (!room)
            return "no such room";
        std::vector<std::uint8_t> body;
        PutWide(body, Cut(Utf8ToUtf16(from), kNameUnits));
        body.push_back(1);
        const std::vector<std::uint8_t> info = RoomInfo(*room);
        body.insert(body.end(), info.begin(), info.end());
        QueuePacket(*stream, kInvited, body);
        return "";
    };
    commands["clubs"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t count = 0;
        // The limit bounds the names built for a club request. At 1000 the scripted clubs alone
        // fill (1000 + 6) / 7 = 143 pages.
        if (!args.count("count") || !ParseNumber(args.at("count"), &count) || count > 1000)
            return "count=N needed (at most 1000)";
        extraClubs = count;
        return "";
    };
    commands["macros"] = [this](const Arguments& args, const std::vector<std::string>& words) -> std::string {
        std::uint32_t code = 0;
        // The bare word ok wins over a fail= in the same command. The setting holds until the next
        // macros command, as the handler does not reset it.
        if (std::find(words.begin(), words.end(), "ok") != words.end()) {
            macroFailCode = -1;
            return "";
        }
        if (args.count("fail") && ParseNumber(args.at("fail"), &code) && code < 256) {
            macroFailCode = static_cast<int>(code);
            return "";
        }
        return "ok or fail=CODE needed";
    };
}
