/*
 * Translates the social messages between packets and plain arguments or structs. An encoder opens
 * a packet with BeginSend, writes the fields in wire order and ends with EndSend; a decoder does
 * the same with BeginRecv and EndRecv. Fields are not checked one by one: a bad count or an
 * oversized text marks the buffer as failed, and the closing call reports it. Decoders fill their
 * outputs before that verdict, so callers should use them only after a true result.
 */
#include "net/CommunityMessages.h"

#include "core/Log.h"
#include "core/PacketBuffer.h"
#include "net/Connection.h"

namespace {

// A wide text into a fixed field; one that does not fit fails the buffer (logged by it).
template <std::size_t N>
void ReadText(char16_t (&out)[N], PacketBuffer& in)
{
    // N is deduced from the destination, terminator included: a char16_t[80] takes 79 characters.
    // Resizing an array in a message struct therefore changes what its decoder accepts.
    in.ReadWideString(out, N);
}

bool DecodeEmpty(Connection& connection, std::uint16_t type)
{
    connection.BeginRecv(type);
    return connection.EndRecv();
}

bool EncodeEmpty(Connection& connection, std::uint16_t type)
{
    connection.BeginSend(type);
    return connection.EndSend();
}

// Serves the packets whose body is a single wide string, including the club description, where the
// text is no name.
bool EncodeName(Connection& connection, std::uint16_t type, const char16_t* name)
{
    connection.BeginSend(type).WriteWideString(name);
    return connection.EndSend();
}

}  // namespace

// --- Client -> server -----------------------------------------------------------------------------

bool EncodeChat(Connection& connection, std::uint8_t location, std::uint8_t type, const char16_t* text)
{
    PacketBuffer& out = connection.BeginSend(P_CHAT);
    out.WriteUint8(location);
    out.WriteUint8(type);
    out.WriteWideString(text);
    return connection.EndSend();
}

bool EncodeSetChatMacros(Connection& connection, int count, const std::uint8_t* numbers, const char16_t* const* texts)
{
    PacketBuffer& out = connection.BeginSend(P_SET_CHAT_MACROS);
    // The packet is opened before this test so that there is a buffer to mark. A count of 9 or -1
    // is logged, then becomes 0: neither array is read and EndSend reports the failure. Without
    // the test, -1 would go out as the byte 255.
    if (count < 0 || count > kMaxChatMacros) {
        LogError("P_SET_CHAT_MACROS: bad count; num=%d", count);
        out.SetError();
        count = 0;
    }
    out.WriteUint8(static_cast<std::uint8_t>(count));
    // numbers and texts run in parallel and need count entries each; with a count of 0 neither is
    // touched.
    for (int n = 0; n < count; ++n)
        WriteChatMacro(numbers[n], texts[n], out);
    return connection.EndSend();
}

// The answer is read by DecodeClubList, which takes at most 7 clubs, so asking for more per page
// invites a reply that is refused.
bool EncodeClubListRequest(Connection& connection, std::uint16_t page, std::uint16_t count)
{
    PacketBuffer& out = connection.BeginSend(P_CLUB_LIST_REQUEST);
    out.WriteUint16(page);
    out.WriteUint16(count);
    return connection.EndSend();
}

// The answer has the same layout as the plain list and goes through DecodeClubList too, with
// P_CLUB_SEARCH_RESULT as its type.
bool EncodeClubSearch(Connection& connection, std::uint16_t page, std::uint16_t count, const char16_t* keyword)
{
    PacketBuffer& out = connection.BeginSend(P_CLUB_SEARCH);
    out.WriteUint16(page);
    out.WriteUint16(count);
    out.WriteWideString(keyword);
    return connection.EndSend();
}

bool EncodeCreateClub(Connection& connection, const char16_t* name, const char16_t* introduction)
{
    PacketBuffer& out = connection.BeginSend(P_CREATE_CLUB);
    out.WriteWideString(name);
    out.WriteWideString(introduction);
    return connection.EndSend();
}

bool EncodeJoinClub(Connection& connection, const char16_t* name)
{
    return EncodeName(connection, P_JOIN_CLUB, name);
}

bool EncodeLeaveClub(Connection& connection)
{
    return EncodeEmpty(connection, P_LEAVE_CLUB);
}

bool EncodeDisbandClub(Connection& connection)
{
    return EncodeEmpty(connection, P_DISBAND_CLUB);
}

// kind and operation go out as given, with the codes that come back in EditCommunityResult: kind
// 0, operation 0 and u"bob" ask to add bob to the friends.
bool EncodeEditCommunity(Connection& connection, std::uint8_t kind, std::uint8_t operation, const char16_t* name)
{
    PacketBuffer& out = connection.BeginSend(P_EDIT_COMMUNITY);
    out.WriteUint8(kind);
    out.WriteUint8(operation);
    out.WriteWideString(name);
    return connection.EndSend();
}

bool EncodeClubDescription(Connection& connection, const char16_t* text)
{
    return EncodeName(connection, P_CLUB_DESCRIPTION, text);
}

// Three strings of the same form follow each other, so only their order tells receiver, title and
// text apart; a swap would still encode without an error.
bool EncodeSendMail(Connection& connection, const char16_t* receiver, const char16_t* title, const char16_t* text)
{
    PacketBuffer& out = connection.BeginSend(P_SEND_MAIL);
    out.WriteWideString(receiver);
    out.WriteWideString(title);
    out.WriteWideString(text);
    return connection.EndSend();
}

// The action is 16 bits wide here, unlike the 8-bit operation of a community edit. Action 1 with
// id 42 asks to delete mail 42.
bool EncodeMailAction(Connection& connection, std::uint16_t action, std::uint32_t mailId)
{
    PacketBuffer& out = connection.BeginSend(P_MAIL_ACTION);
    out.WriteUint16(action);
    out.WriteUint32(mailId);
    return connection.EndSend();
}

bool EncodeInvite(Connection& connection, const char16_t* name)
{
    return EncodeName(connection, P_INVITE, name);
}

bool EncodeFollow(Connection& connection, const char16_t* name)
{
    return EncodeName(connection, P_FOLLOW, name);
}

bool EncodeWhere(Connection& connection, const char16_t* name)
{
    return EncodeName(connection, P_WHERE, name);
}

bool EncodeWhisper(Connection& connection, const char16_t* receiver, const char16_t* text)
{
    PacketBuffer& out = connection.BeginSend(P_WHISPER);
    out.WriteWideString(receiver);
    out.WriteWideString(text);
    return connection.EndSend();
}

bool EncodeProfileRequest(Connection& connection, const char16_t* name)
{
    return EncodeName(connection, P_PROFILE_REQUEST, name);
}

// --- Server -> client -----------------------------------------------------------------------------

bool DecodeChatMessage(Connection& connection, ChatMessage& chat)
{
    PacketBuffer& in = connection.BeginRecv(P_CHAT_MESSAGE);
    // The struct is not cleared first, since all four of its fields are read on every call.
    chat.location = in.ReadUint8();
    chat.type = in.ReadUint8();
    ReadText(chat.sender, in);
    ReadText(chat.text, in);
    return connection.EndRecv();
}

bool DecodeSetChatMacros(Connection& connection, ChatMacroList& list)
{
    PacketBuffer& in = connection.BeginRecv(P_SET_CHAT_MACROS);
    list.count = in.ReadUint8();
    // The count byte can say up to 255 while the array holds 8, so this must come before the loop
    // that indexes it. A count of 9 is logged while the number is still known, then zeroed so that
    // no entry is read and the caller finds an empty list, and SetError makes EndRecv fail.
    if (list.count > kMaxChatMacros) {
        LogError("too many ChatMacros for P_SET_CHAT_MACROS; num=%d", list.count);
        list.count = 0;
        in.SetError();
    }
    for (int n = 0; n < list.count; ++n)
        ReadChatMacro(list.macros[n], in);
    return connection.EndRecv();
}

bool DecodeSetChatMacrosFailed(Connection& connection, std::uint8_t& errorCode)
{
    errorCode = connection.BeginRecv(P_SET_CHAT_MACROS_FAILED).ReadUint8();
    return connection.EndRecv();
}

bool DecodeSetChatMacrosOk(Connection& connection)
{
    return DecodeEmpty(connection, P_SET_CHAT_MACROS_OK);
}

// The caller passes the type it received, because both club list messages share this body.
bool DecodeClubList(Connection& connection, std::uint16_t type, ClubList& list)
{
    PacketBuffer& in = connection.BeginRecv(type);
    list.pageCount = in.ReadUint16();
    list.page = in.ReadUint16();
    list.count = in.ReadUint8();
    // Same guard as for the macros, though nothing is logged here. A count of 0 is valid: the page
    // numbers are filled in and no club is read.
    if (list.count > kMaxClubEntries) {
        list.count = 0;
        in.SetError();
    }
    for (int n = 0; n < list.count; ++n)
        ReadClubEntry(list.clubs[n], in);
    return connection.EndRecv();
}

// The name is taken as a reference to an array, so a caller's buffer of another size does not
// compile and ReadText gets the true limit.
bool DecodeCreateClubResult(Connection& connection, std::uint8_t& result, char16_t (&name)[kClubNameSize])
{
    PacketBuffer& in = connection.BeginRecv(P_CREATE_CLUB_RESULT);
    result = in.ReadUint8();
    ReadText(name, in);
    return connection.EndRecv();
}

bool DecodeJoinClubResult(Connection& connection, std::uint8_t& result, char16_t (&name)[kClubNameSize])
{
    PacketBuffer& in = connection.BeginRecv(P_JOIN_CLUB_RESULT);
    result = in.ReadUint8();
    ReadText(name, in);
    return connection.EndRecv();
}

bool DecodeDisbandClub(Connection& connection)
{
    return DecodeEmpty(connection, P_DISBAND_CLUB);
}

bool DecodeCommunityList(Connection& connection, CommunityList& list)
{
    PacketBuffer& in = connection.BeginRecv(P_COMMUNITY_LIST);
    list.kind = in.ReadUint8();
    list.count = in.ReadUint8();
    // Same order as for the macros: log the real number, empty the list, then fail the packet. A
    // count of 50 still fills the array exactly; 51 is refused.
    if (list.count > kMaxCommunityMembers) {
        LogError("too many community users for P_COMMUNITY_LIST; num=%d", list.count);
        list.count = 0;
        in.SetError();
    }
    for (int n = 0; n < list.count; ++n)
        ReadCommunityMember(list.members[n], in);
    return connection.EndRecv();
}

bool DecodeFriendStatus(Connection& connection, std::uint32_t& playerId, std::uint8_t& online)
{
    PacketBuffer& in = connection.BeginRecv(P_FRIEND_STATUS);
    playerId = in.ReadUint32();
    online = in.ReadUint8();
    return connection.EndRecv();
}

bool DecodeEditCommunityResult(Connection& connection, EditCommunityResult& edit)
{
    // Reset first because the member is read only on success; a reused struct would otherwise
    // still show the member of an earlier edit.
    edit = EditCommunityResult();
    PacketBuffer& in = connection.BeginRecv(P_EDIT_COMMUNITY_RESULT);
    edit.result = in.ReadUint8();
    edit.kind = in.ReadUint8();
    edit.operation = in.ReadUint8();
    // With any other result the body ends after its three bytes, and reading a member would run
    // past the end of it.
    if (edit.result == 0)
        ReadCommunityMember(edit.member, in);
    return connection.EndRecv();
}

// The two arrays differ in size, so passing club and inviter in the wrong order does not compile.
bool DecodeClubInvitation(Connection& connection, char16_t (&club)[kClubNameSize], char16_t (&inviter)[kPlayerNameSize])
{
    PacketBuffer& in = connection.BeginRecv(P_CLUB_INVITATION);
    ReadText(club, in);
    ReadText(inviter, in);
    return connection.EndRecv();
}

bool DecodeClubDescription(Connection& connection, char16_t (&text)[kClubDescriptionSize])
{
    ReadText(text, connection.BeginRecv(P_CLUB_DESCRIPTION));
    return connection.EndRecv();
}

bool DecodeSendMailResult(Connection& connection, std::uint16_t& result)
{
    result = connection.BeginRecv(P_SEND_MAIL_RESULT).ReadUint16();
    return connection.EndRecv();
}

bool DecodeMail(Connection& connection, MailItem& mail)
{
    // Cleared first so that a read that stops early leaves defaults and not parts of the previous
    // mail.
    mail = MailItem();
    ReadMailItem(mail, connection.BeginRecv(P_MAIL));
    return connection.EndRecv();
}

bool DecodeInviteResult(Connection& connection, std::uint8_t& result, char16_t (&name)[kPlayerNameSize])
{
    PacketBuffer& in = connection.BeginRecv(P_INVITE_RESULT);
    result = in.ReadUint8();
    ReadText(name, in);
    return connection.EndRecv();
}

bool DecodeInvited(Connection& connection, char16_t (&inviter)[kPlayerNameSize], ChannelRef& room)
{
    PacketBuffer& in = connection.BeginRecv(P_INVITED);
    ReadText(inviter, in);
    ReadChannelRef(room, in);
    return connection.EndRecv();
}

// Unlike the member of an edit result, the room is read whatever the result says, so the server
// has to send a ChannelRef with a failure too. Callers should look at result before using room.
bool DecodeFollowInfo(Connection& connection, std::uint8_t& result, char16_t (&name)[kPlayerNameSize], ChannelRef& room)
{
    PacketBuffer& in = connection.BeginRecv(P_FOLLOW_INFO);
    result = in.ReadUint8();
    ReadText(name, in);
    ReadChannelRef(room, in);
    return connection.EndRecv();
}

bool DecodeWhereResult(Connection& connection, WhereResult& where)
{
    PacketBuffer& in = connection.BeginRecv(P_WHERE_RESULT);
    // The location byte stands between the two strings, and the place is read for every location,
    // not just for a race room.
    ReadText(where.name, in);
    where.location = in.ReadUint8();
    ReadText(where.place, in);
    return connection.EndRecv();
}

// The reply repeats receiver and text, so the caller can show the outcome without remembering what
// was sent. The text must fit again on its way back: 80 characters echoed whole would fail the
// packet here.
bool DecodeWhisperResult(Connection& connection, std::uint8_t& result, char16_t (&receiver)[kPlayerNameSize],
                         char16_t (&text)[kChatTextSize])
{
    PacketBuffer& in = connection.BeginRecv(P_WHISPER_RESULT);
    result = in.ReadUint8();
    ReadText(receiver, in);
    ReadText(text, in);
    return connection.EndRecv();
}

bool DecodeWhisperReceived(Connection& connection, char16_t (&sender)[kPlayerNameSize], char16_t (&text)[kChatTextSize])
{
    PacketBuffer& in = connection.BeginRecv(P_WHISPER_RECEIVED);
    ReadText(sender, in);
    ReadText(text, in);
    return connection.EndRecv();
}

bool DecodeProfile(Connection& connection, PlayerProfile& profile)
{
    // Reset for the same reason as in DecodeMail: a reused profile must not mix two players.
    profile = PlayerProfile();
    ReadPlayerProfile(profile, connection.BeginRecv(P_PROFILE));
    return connection.EndRecv();
}

bool DecodeServerNotice(Connection& connection, char16_t (&text)[kChatTextSize])
{
    ReadText(text, connection.BeginRecv(P_SERVER_NOTICE));
    return connection.EndRecv();
}

// No field is tested between the three records: mail, car and part are all read in this order, so
// the packet has to hold a car record and a part record even when the gift is only one of them.
bool DecodeMailGift(Connection& connection, MailGift& gift)
{
    gift = MailGift();
    PacketBuffer& in = connection.BeginRecv(P_MAIL_GIFT);
    ReadMailItem(gift.mail, in);
    ReadOwnedCar(gift.car, in);
    ReadOwnedPart(gift.part, in);
    return connection.EndRecv();
}
