#pragma once
// The channel messages of the social side of the game: chat lines and chat macros, whispers,
// room invitations and following, where another player is, player profiles, server notices,
// friends, mutes and clubs, and mail (also mail that brings a car or a part).
//
// One encoder per message the client sends and one decoder per message it receives, with the
// body's fields as arguments in order (encoders return Connection::EndSend's result, decoders
// Connection::EndRecv's). The encoders send texts of any length: the session cuts what it sends
// to what the receivers take. The decoders refuse what would not fit the session's fields: a
// player name of 17 or more characters, a chat, whisper or notice text of 80 or more, a macro
// text of 80 or more, a club description of 64 or more, more than 8 macros, more than 50
// community members, more than 7 clubs. A refused packet fails the connection, which closes.
//
//     ChatMessage chat;
//     if (!DecodeChatMessage(connection, chat)) return false;
//     session->OnChatReceived(chat.location, chat.type, chat.sender, chat.text);
//     EncodeWhisper(connection, u"bob", u"hi");

#include "net/ProtocolRecords.h"

#include <cstdint>

class Connection;

enum CommunityPacketType : std::uint16_t {
    P_CHAT = 1019,                     // client: location u8, chat type u8, text wstr
    P_CHAT_MESSAGE = 1020,             // server: location u8, chat type u8, sender wstr(17), text wstr(80)
    P_SET_CHAT_MACROS = 1021,          // both: count u8 (received: at most 8), ChatMacro x count
    P_SET_CHAT_MACROS_FAILED = 1022,   // server: error code u8
    P_SET_CHAT_MACROS_OK = 1023,       // server: empty
    P_CLUB_LIST_REQUEST = 1024,        // client: page u16, count u16
    P_CLUB_LIST = 1025,                // server: page size u16, page u16, count u8 (at most 7), ClubEntry x count
    P_CLUB_SEARCH = 1026,              // client: page u16, count u16, keyword wstr
    P_CLUB_SEARCH_RESULT = 1027,       // server: as P_CLUB_LIST
    P_CREATE_CLUB = 1028,              // client: club name wstr, introduction wstr
    P_CREATE_CLUB_RESULT = 1029,       // server: result u8, club name wstr(21)
    P_JOIN_CLUB = 1030,                // client: club name wstr
    P_JOIN_CLUB_RESULT = 1031,         // server: result u8, club name wstr(21)
    P_LEAVE_CLUB = 1032,               // client: empty
    P_DISBAND_CLUB = 1033,             // both: empty
    P_COMMUNITY_LIST = 1034,           // server: kind u8, count u8 (at most 50), CommunityMember x count
    P_FRIEND_STATUS = 1035,            // server: player id u32, online u8
    P_EDIT_COMMUNITY = 1036,           // client: kind u8, operation u8, player name wstr
    P_EDIT_COMMUNITY_RESULT = 1037,    // server: result u8, kind u8, operation u8, CommunityMember when result 0
    P_CLUB_INVITATION = 1038,          // server: club name wstr(21), inviting player wstr(17)
    P_CLUB_DESCRIPTION = 1040,         // both: text wstr (received: wstr(64))
    P_SEND_MAIL = 1041,                // client: receiver wstr, title wstr, text wstr
    P_SEND_MAIL_RESULT = 1042,         // server: result u16 (0 sent)
    P_MAIL = 1043,                     // server: MailItem
    P_MAIL_ACTION = 1044,              // client: action u16 (0 read, 1 delete), mail id u32
    P_INVITE = 1111,                   // client: player name wstr
    P_INVITE_RESULT = 1112,            // server: result u8, player name wstr(17)
    P_INVITED = 1113,                  // server: inviting player wstr(17), ChannelRef
    P_FOLLOW = 1114,                   // client: player name wstr
    P_FOLLOW_INFO = 1115,              // server: result u8, player name wstr(17), ChannelRef
    P_WHERE = 1116,                    // client: player name wstr
    P_WHERE_RESULT = 1117,             // server: player name wstr(17), location u8, place wstr(32)
    P_WHISPER = 1139,                  // client: receiver wstr, text wstr
    P_WHISPER_RESULT = 1140,           // server: result u8, receiver wstr(17), text wstr(80)
    P_WHISPER_RECEIVED = 1141,         // server: sender wstr(17), text wstr(80)
    P_PROFILE_REQUEST = 1142,          // client: player name wstr
    P_PROFILE = 1143,                  // server: PlayerProfile
    P_SERVER_NOTICE = 1144,            // server: text wstr(80)
    P_MAIL_GIFT = 1162,                // server: MailItem, OwnedCar, OwnedPart
};

// Limits of the received lists and texts, terminators included where they are text sizes.
constexpr int kMaxChatMacros = 8;
constexpr int kMaxCommunityMembers = 50;
constexpr int kMaxClubEntries = 7;
constexpr int kChatTextSize = 80;          // chat, whisper and notice texts: 79 characters
constexpr int kClubDescriptionSize = 64;   // 63 characters
constexpr int kWherePlaceSize = 32;

// P_CHAT_MESSAGE.
struct ChatMessage {
    std::uint8_t location = 0;
    std::uint8_t type = 0;    // 0 lobby, 1 room, 2 to all, 3 club
    char16_t sender[kPlayerNameSize] = {};
    char16_t text[kChatTextSize] = {};
};

// P_SET_CHAT_MACROS as received.
struct ChatMacroList {
    int count = 0;
    ChatMacroRecord macros[kMaxChatMacros];
};

// P_CLUB_LIST and P_CLUB_SEARCH_RESULT.
struct ClubList {
    int pageCount = 0;
    int page = 0;
    int count = 0;
    ClubEntry clubs[kMaxClubEntries];
};

// P_COMMUNITY_LIST.
struct CommunityList {
    int kind = 0;             // 0 friends, 1 mutes, 2 club members
    int count = 0;
    CommunityMember members[kMaxCommunityMembers];
};

// P_EDIT_COMMUNITY_RESULT: the member only when the result is 0.
struct EditCommunityResult {
    std::uint8_t result = 0;
    std::uint8_t kind = 0;
    std::uint8_t operation = 0;   // 0 add, 1 remove, 2 raise the grade, 3 lower the grade
    CommunityMember member;
};

// P_WHERE_RESULT.
struct WhereResult {
    char16_t name[kPlayerNameSize] = {};
    std::uint8_t location = 0;    // 1 a race room (place is its title)
    char16_t place[kWherePlaceSize] = {};
};

// P_MAIL_GIFT.
struct MailGift {
    MailItem mail;
    OwnedCar car;
    OwnedPart part;
};

// --- Client -> server -----------------------------------------------------------------------------
bool EncodeChat(Connection& connection, std::uint8_t location, std::uint8_t type, const char16_t* text);
// count entries of numbers[] and texts[] (count at most kMaxChatMacros; more fails the packet).
bool EncodeSetChatMacros(Connection& connection, int count, const std::uint8_t* numbers, const char16_t* const* texts);
bool EncodeClubListRequest(Connection& connection, std::uint16_t page, std::uint16_t count);
bool EncodeClubSearch(Connection& connection, std::uint16_t page, std::uint16_t count, const char16_t* keyword);
bool EncodeCreateClub(Connection& connection, const char16_t* name, const char16_t* introduction);
bool EncodeJoinClub(Connection& connection, const char16_t* name);
bool EncodeLeaveClub(Connection& connection);
bool EncodeDisbandClub(Connection& connection);
bool EncodeEditCommunity(Connection& connection, std::uint8_t kind, std::uint8_t operation, const char16_t* name);
bool EncodeClubDescription(Connection& connection, const char16_t* text);
bool EncodeSendMail(Connection& connection, const char16_t* receiver, const char16_t* title, const char16_t* text);
bool EncodeMailAction(Connection& connection, std::uint16_t action, std::uint32_t mailId);
bool EncodeInvite(Connection& connection, const char16_t* name);
bool EncodeFollow(Connection& connection, const char16_t* name);
bool EncodeWhere(Connection& connection, const char16_t* name);
bool EncodeWhisper(Connection& connection, const char16_t* receiver, const char16_t* text);
bool EncodeProfileRequest(Connection& connection, const char16_t* name);

// --- Server -> client -----------------------------------------------------------------------------
bool DecodeChatMessage(Connection& connection, ChatMessage& chat);
// More than 8 logs "too many ChatMacros for P_SET_CHAT_MACROS; num=%d".
bool DecodeSetChatMacros(Connection& connection, ChatMacroList& list);
bool DecodeSetChatMacrosFailed(Connection& connection, std::uint8_t& errorCode);
bool DecodeSetChatMacrosOk(Connection& connection);
// type: P_CLUB_LIST or P_CLUB_SEARCH_RESULT.
bool DecodeClubList(Connection& connection, std::uint16_t type, ClubList& list);
bool DecodeCreateClubResult(Connection& connection, std::uint8_t& result, char16_t (&name)[kClubNameSize]);
bool DecodeJoinClubResult(Connection& connection, std::uint8_t& result, char16_t (&name)[kClubNameSize]);
bool DecodeDisbandClub(Connection& connection);
// More than 50 logs "too many community users for P_COMMUNITY_LIST; num=%d".
bool DecodeCommunityList(Connection& connection, CommunityList& list);
bool DecodeFriendStatus(Connection& connection, std::uint32_t& playerId, std::uint8_t& online);
bool DecodeEditCommunityResult(Connection& connection, EditCommunityResult& edit);
bool DecodeClubInvitation(Connection& connection, char16_t (&club)[kClubNameSize], char16_t (&inviter)[kPlayerNameSize]);
bool DecodeClubDescription(Connection& connection, char16_t (&text)[kClubDescriptionSize]);
bool DecodeSendMailResult(Connection& connection, std::uint16_t& result);
bool DecodeMail(Connection& connection, MailItem& mail);
bool DecodeInviteResult(Connection& connection, std::uint8_t& result, char16_t (&name)[kPlayerNameSize]);
bool DecodeInvited(Connection& connection, char16_t (&inviter)[kPlayerNameSize], ChannelRef& room);
bool DecodeFollowInfo(Connection& connection, std::uint8_t& result, char16_t (&name)[kPlayerNameSize], ChannelRef& room);
bool DecodeWhereResult(Connection& connection, WhereResult& where);
bool DecodeWhisperResult(Connection& connection, std::uint8_t& result, char16_t (&receiver)[kPlayerNameSize],
                         char16_t (&text)[kChatTextSize]);
bool DecodeWhisperReceived(Connection& connection, char16_t (&sender)[kPlayerNameSize], char16_t (&text)[kChatTextSize]);
bool DecodeProfile(Connection& connection, PlayerProfile& profile);
bool DecodeServerNotice(Connection& connection, char16_t (&text)[kChatTextSize]);
bool DecodeMailGift(Connection& connection, MailGift& gift);
