/*
 * Turns test values into channel messages and runs the client's own receiving code on them. Each
 * message method writes its body in a small function and hands it to Send, directly or through
 * Words, Records, Texts or SeatMessage, which cover the commonest shapes. Send opens a connection
 * when there is none, frames the body, puts it on the socket pair and gives the client one Update
 * in which to read it. The static Write methods hold layouts that several messages share. Nothing
 * here checks counts or ranges, so a value wider than its wire field is cut to the low bits.
 */
#pragma once
// ChannelFeed: the channel server's end of a channel connection, inside the test. Each message is
// written as the server writes it, framed and numbered, sent over an in-process socket pair and
// taken by the client's channel connection, whose dispatch decodes it and calls the events (the
// game session): the one way the wire reaches the session's handlers. A body the decoder refuses
// closes that connection, as it would in the game; the next message opens a fresh one.
//
//     ChannelFeed(*session).UserJoined(0, 1, slot);                         // P_USER_JOINED_CHANNEL
//     ChannelFeed wire(*session);                                           // several on one connection
//     wire.Send(P_ROOM_VALUE, [](PacketBuffer& body) { body.WriteUint8(3); });
//     EXPECT_FALSE(wire.Owner(14));                                         // refused: no such seat
//
// Records the client only reads are written here in the decoders' layout.

#include "car/CarSnapshot.h"
#include "core/PacketBuffer.h"
#include "net/ClientChannelConn.h"
#include "net/CommunityMessages.h"
#include "net/LobbyMessages.h"
#include "net/GarageMessages.h"
#include "net/NetEvents.h"
#include "net/PlayerMessages.h"
#include "net/ProgressMessages.h"
#include "net/ProtocolFields.h"
#include "net/ProtocolRecords.h"
#include "net/RecordKinds.h"
#include "net/RaceMessages.h"
#include "platform/NetSocket.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// Private inheritance lets the feed hand itself to the connection as its ChannelReports while
// tests see none of those callbacks. One feed has at most one connection at a time, and the
// connection holds a pointer to the feed.
class ChannelFeed : private ChannelReports {
public:
    // Keeps a reference, so the events object must outlive the feed. No socket is made yet: the
    // first Send does that.
    explicit ChannelFeed(NetEvents& e) : events(e) {}
    ~ChannelFeed() override
    {
        // A connection left standing is ended quietly: the test's session is no server's client.
        delete connection;
    }
    // A copy would delete the same connection twice, and the connection would go on reporting to
    // the feed it was made with.
    ChannelFeed(const ChannelFeed&) = delete;
    ChannelFeed& operator=(const ChannelFeed&) = delete;

    // One message of the server with the body write puts down. True when the connection took it
    // and stayed open.
    bool Send(std::uint16_t type, const std::function<void(PacketBuffer&)>& write)
    {
        // A refused message leaves connection null, so this check is also what gives the next
        // message a fresh connection. When the socket pair can't be made, the result is false and
        // nothing is sent.
        if (!connection && !Open())
            return false;
        // The body is built apart from the frame because the header needs its length first.
        PacketBuffer body(Connection::kMaxPacketSize);
        if (write)
            write(body);
        // What has been written and not yet read is exactly the body, so the unread size is its
        // length.
        std::vector<std::uint8_t> bytes(body.UnreadSize());
        // Messages such as EndRace have no body, and data() of an empty vector may be null, so the
        // read is skipped.
        if (!bytes.empty())
            body.ReadBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // The number goes up once for each frame sent, whether or not the client accepts it; Open
        // sets it back to 1.
        const std::vector<std::uint8_t> frame = Frame(type, sequence++, bytes);
        serverEnd->Send(frame.data(), static_cast<int>(frame.size()));
        // The client reads the frame inside this call. If it ends the connection here,
        // OnChannelDisconnected clears connection and serverEnd before Update returns, so both
        // members must be looked at afresh afterwards and no copy of the pointer kept across the
        // call.
        connection->Update(++now);
        std::uint8_t sink[4096];
        // Reads and throws away whatever the client wrote in answer, so that replies don't pile up
        // in the socket pair over a long test. serverEnd is tested first because the Update above
        // may have reset it.
        while (serverEnd && serverEnd->Recv(sink, sizeof sink) > 0) {
        }
        // Still set means that the connection survived this message; it doesn't tell whether a
        // handler did anything with it.
        return connection != nullptr;
    }

    // A plain frame as a server sends it: the length, the sequence and the type, then the body.
    static std::vector<std::uint8_t> Frame(std::uint16_t type, std::uint32_t sequence,
                                           const std::vector<std::uint8_t>& body)
    {
        // The length counts the header as well as the body: a body of 3 bytes gives kHeaderSize +
        // 3.
        const std::uint32_t length = Connection::kHeaderSize + static_cast<std::uint32_t>(body.size());
        // Low byte first throughout: two bytes of length, four of sequence, two of type. A length
        // of 300 (0x012C) goes out as 2C 01. These eight bytes must stay in step with
        // Connection::kHeaderSize.
        std::vector<std::uint8_t> frame = {
            static_cast<std::uint8_t>(length),         static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(sequence),       static_cast<std::uint8_t>(sequence >> 8),
            static_cast<std::uint8_t>(sequence >> 16), static_cast<std::uint8_t>(sequence >> 24),
            static_cast<std::uint8_t>(type),           static_cast<std::uint8_t>(type >> 8)};
        frame.insert(frame.end(), body.begin(), body.end());
        return frame;
    }

    // --- The room's seats -------------------------------------------------------------------------
    bool JoinResult(std::uint8_t result, const ChannelInfo& room, int ownerSeat, int ownSeat, int value)
    {
        // The body has two shapes. Result 1 carries the whole room and three bytes; any other
        // result carries just the room's id, and the seat arguments are ignored.
        return Send(P_JOIN_CHANNEL_RESULT, [&](PacketBuffer& b) {
            b.WriteUint8(result);
            if (result != 1) {
                b.WriteUint32(room.roomId);
                return;
            }
            WriteChannelInfo(room, b);
            b.WriteUint8(static_cast<std::uint8_t>(ownerSeat));
            b.WriteUint8(static_cast<std::uint8_t>(ownSeat));
            b.WriteUint8(static_cast<std::uint8_t>(value));
        });
    }
    bool UserJoined(int mode, int seat, const RoomSlot& slot)
    {
        // Mode comes before seat, both as single bytes, so swapped arguments would still give a
        // body of the right length.
        return Send(P_USER_JOINED_CHANNEL, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(mode));
            b.WriteUint8(static_cast<std::uint8_t>(seat));
            WriteRoomSlot(slot, b);
        });
    }
    // This and the next three wrap SeatMessage: one byte for the seat and, where there is a second
    // argument, one more for it.
    bool UserLeft(int seat) { return SeatMessage(P_USER_LEFT_CHANNEL, seat); }
    bool Owner(int seat) { return SeatMessage(P_OWNER, seat); }
    bool SeatState(int seat, int state) { return SeatMessage(P_SEAT_STATE, seat, state); }
    bool SeatReady(int seat, int ready) { return SeatMessage(P_SEAT_READY, seat, ready); }
    bool SeatMoved(int fromSeat, int toSeat, const RoomSlot& slot)
    {
        // Both seats come before the slot record, the old one first.
        return Send(P_SEAT_MOVED, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(fromSeat));
            b.WriteUint8(static_cast<std::uint8_t>(toSeat));
            WriteRoomSlot(slot, b);
        });
    }
    bool SeatCar(int seat, const CarSetup& setup)
    {
        return Send(P_SEAT_CAR, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(seat));
            WriteCarSetup(setup, b);
        });
    }
    bool SeatDrivingAids(int seat, const DrivingAids& aids)
    {
        return Send(P_SEAT_DRIVING_AIDS, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(seat));
            WriteDrivingAids(aids, b);
        });
    }
    bool ChannelAccess(bool privateRoom, const char16_t* password)
    {
        // The password is a field of kRoomPasswordSize and is written for an open room too, so the
        // body keeps its shape whichever way the flag stands.
        return Send(P_CHANNEL_ACCESS, [&](PacketBuffer& b) {
            b.WriteUint8(privateRoom ? 1 : 0);
            WriteWideField(b, password, kRoomPasswordSize);
        });
    }
    bool Course(int courseId, int stage, int laps)
    {
        // The order here is course, stage, laps, whereas WriteChannelInfo puts laps before stage.
        return Send(P_COURSE, [&](PacketBuffer& b) {
            for (int value : {courseId, stage, laps})
                b.WriteUint8(static_cast<std::uint8_t>(value));
        });
    }
    // SeatMessage serves here merely as a writer of one byte; the value is a count, not a seat.
    bool TeamCount(int count) { return SeatMessage(P_TEAM_COUNT, count); }
    bool StartLoading(bool flag) { return SeatMessage(P_START_LOADING, flag ? 1 : 0); }
    // A null writer makes a frame with a header and no body.
    bool EndRace() { return Send(P_END_RACE, nullptr); }
    // The type is written ::RaceEnding because inside this class the plain name means the method.
    // The same holds for ::PlayerInfo below.
    bool RaceEnding(const ::RaceEnding& ending)
    {
        // The counts are taken as they stand and used as loop bounds, so they must not exceed the
        // arrays of the record.
        return Send(P_RACE_ENDING, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(ending.count));
            for (int n = 0; n < ending.count; ++n) {
                const RaceReward& r = ending.rewards[n];
                b.WriteUint8(static_cast<std::uint8_t>(r.slot));
                // Eight values, each cut to 16 bits, so a reward has 16 bytes between its slot and
                // its price.
                for (std::int32_t word : {r.rate, r.basePoint, r.finishBonus, r.carClassBonus, r.courseBonus, r.lapBonus,
                                          r.sharePercent, r.driftBonus})
                    b.WriteUint16(static_cast<std::uint16_t>(word));
                WritePriceRecord(r.price, b);
                b.WriteUint16(static_cast<std::uint16_t>(r.driverExp));
                b.WriteUint8(static_cast<std::uint8_t>(r.extra));
                b.WriteUint16(static_cast<std::uint16_t>(r.points));
            }
            // The level-up flags follow after all the rewards rather than beside each one, and
            // have no count of their own. With count 2 the order is reward 0, reward 1, flag 0,
            // flag 1.
            for (int n = 0; n < ending.count; ++n)
                b.WriteUint8(ending.levelUps[n] ? 1 : 0);
            WriteDriverInfo(ending.driver, b);
            b.WriteUint8(static_cast<std::uint8_t>(ending.listCount));
            // Each list brings its own count byte, so lists may differ in length and an empty one
            // is a single 0 byte.
            for (int n = 0; n < ending.listCount; ++n) {
                b.WriteUint8(static_cast<std::uint8_t>(ending.lists[n].count));
                for (std::uint32_t i = 0; i < ending.lists[n].count; ++i)
                    b.WriteUint8(ending.lists[n].values[i]);
            }
            WritePlayerInfoStat(ending.stats, b);
        });
    }

    // --- The lobby -------------------------------------------------------------------------------
    bool ChannelList(int gameMode, int page, int pageCount, int count, const ChannelInfo* entries)
    {
        // Page comes before page count here; ClubList has them the other way round. Entries must
        // hold at least count rooms, and may be null when count is 0, as the loop then never
        // touches it.
        return Send(P_CHANNEL_LIST, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(gameMode));
            b.WriteUint16(static_cast<std::uint16_t>(page));
            b.WriteUint16(static_cast<std::uint16_t>(pageCount));
            b.WriteUint8(static_cast<std::uint8_t>(count));
            for (int n = 0; n < count; ++n)
                WriteChannelInfo(entries[n], b);
        });
    }

    // --- The garage ------------------------------------------------------------------------------
    bool OwnedParts(int page, bool lastPage, int count, const OwnedPart* parts)
    {
        // The count takes 16 bits here, unlike most lists in this class, and lastPage stands
        // before it.
        return Send(P_OWNED_PARTS, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(page));
            b.WriteUint8(lastPage ? 1 : 0);
            b.WriteUint16(static_cast<std::uint16_t>(count));
            for (int n = 0; n < count; ++n)
                WriteOwnedPart(parts[n], b);
        });
    }
    bool ItemList(const std::vector<ItemInfo>& items)
    {
        // The number of items goes out in one byte, so the list must hold at most 255. Each item
        // takes 9 bytes: 1 for the group, 2 each for type and code, 4 for the flag.
        return Send(P_ITEM_LIST, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(items.size()));
            for (const ItemInfo& item : items) {
                b.WriteUint8(static_cast<std::uint8_t>(item.group));
                b.WriteUint16(static_cast<std::uint16_t>(item.type));
                b.WriteUint16(static_cast<std::uint16_t>(item.code));
                b.WriteUint32(static_cast<std::uint32_t>(item.flag));
            }
        });
    }
    bool RenewStaffResult(int result, int count, const IdPair* entries)
    {
        // The count and its entries are written whatever the result is; a test of a failure passes
        // count 0 itself.
        return Send(P_RENEW_STAFF_RESULT, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(result));
            b.WriteUint16(static_cast<std::uint16_t>(count));
            for (int n = 0; n < count; ++n)
                WriteIdPair(entries[n], b);
        });
    }

    // --- Progress --------------------------------------------------------------------------------
    bool QuestInfo(int group, int item, int state)
    {
        return Send(P_QUEST_INFO, [&](PacketBuffer& b) {
            for (int value : {group, item, state})
                b.WriteUint8(static_cast<std::uint8_t>(value));
        });
    }
    bool QuestUpdate(const QuestKey& key, int count, const RewardRecord* rewards)
    {
        // The quest's two key bytes, then the same counted reward list that Rewards sends alone.
        return Send(P_QUEST_UPDATE, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(key.group));
            b.WriteUint8(static_cast<std::uint8_t>(key.item));
            WriteRewards(count, rewards, b);
        });
    }
    bool Rewards(int count, const RewardRecord* rewards)
    {
        return Send(P_REWARDS, [&](PacketBuffer& b) { WriteRewards(count, rewards, b); });
    }

    // --- Races ------------------------------------------------------------------------------------
    bool MatchStatus(int status) { return SeatMessage(P_MATCH_STATUS, status); }
    bool BeginRace(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records)
    {
        // The address of time makes Records write it as the second leading word. This message and
        // the next differ in type alone, not in layout.
        return Records(P_BEGIN_RACE, start, &time, count, records);
    }
    bool BeginRaceWithRecords(std::uint32_t start, std::uint32_t record, int count, const RaceRecord* records)
    {
        return Records(P_BEGIN_RACE_WITH_RECORDS, start, &record, count, records);
    }
    bool BestRecords(std::uint32_t value, int count, const RaceRecord* records)
    {
        // No second word, so the count follows straight after value.
        return Records(P_BEST_RECORDS, value, nullptr, count, records);
    }
    bool BeginRaceShort(std::uint32_t start) { return Words(P_BEGIN_RACE_SHORT, {start}); }
    // Another seat's car state as the server relays it.
    bool CarState(int seat, const CarSnapshot& state)
    {
        // The seat is the one whose car is described; the snapshot's layout comes from
        // WriteCarState.
        return Send(P_CAR_STATE, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(seat));
            WriteCarState(state, b);
        });
    }
    bool LapUpdate(int seat, int lap, std::uint32_t time)
    {
        return Send(P_LAP_UPDATE, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(seat));
            b.WriteUint8(static_cast<std::uint8_t>(lap));
            b.WriteUint32(time);
        });
    }
    bool TimeSyncReply(std::uint32_t clientClock, std::uint32_t serverClock)
    {
        // Two words of equal size, the client's clock first, so a swap would not show in the
        // length.
        return Words(P_TIME_SYNC_REPLY, {clientClock, serverClock});
    }
    bool SeatRaceValue(int seat, int viewedSeat) { return SeatMessage(P_SEAT_RACE_VALUE, seat, viewedSeat); }
    bool Value1158(std::uint32_t value) { return Words(P_VALUE_1158, {value}); }
    bool Signal1164() { return Send(P_SIGNAL_1164, nullptr); }
    bool Jump(const JumpResult& jump)
    {
        return Send(P_JUMP, [&](PacketBuffer& b) { WriteJumpResult(jump, b); });
    }

    // --- The player -------------------------------------------------------------------------------
    bool PlayerInfo(const ::PlayerInfo& info)
    {
        // The fixed-size fields are mixed with numbers: the player id stands between name and
        // introduction, not at the head. Money and cash go out as 32 bits each, and the statistics
        // come last.
        return Send(P_PLAYER_INFO, [&](PacketBuffer& b) {
            WriteWideField(b, info.name, kPlayerNameSize);
            b.WriteUint32(info.playerId);
            WriteWideField(b, info.introduction, kIntroductionSize);
            WriteWideField(b, info.clubName, kClubNameSize);
            b.WriteUint32(info.hasClub);
            b.WriteUint8(static_cast<std::uint8_t>(info.clubGrade));
            b.WriteUint8(static_cast<std::uint8_t>(info.garageSlots));
            b.WriteUint8(static_cast<std::uint8_t>(info.licenseLevel));
            b.WriteUint32(info.money);
            b.WriteUint32(info.cash);
            b.WriteUint32(info.eventStatus);
            WritePlayerInfoStat(info.stats, b);
        });
    }
    bool Value1138(std::uint32_t value, std::uint32_t small)
    {
        // The first value takes four bytes and the second one byte, so small must lie in 0 to 255
        // to arrive whole.
        return Send(P_VALUE_1138, [&](PacketBuffer& b) {
            b.WriteUint32(value);
            b.WriteUint8(static_cast<std::uint8_t>(small));
        });
    }
    bool PresentResult(int result, const MailItem& gift, int value)
    {
        // The mail record is written for each result, so a test of a refusal must still pass one.
        return Send(P_PRESENT_RESULT, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(result));
            WriteMailItem(gift, b);
            b.WriteUint8(static_cast<std::uint8_t>(value));
        });
    }
    bool ChannelLoginResult(int result) { return SeatMessage(P_CHANNEL_LOGIN_RESULT, result); }
    bool NewPlayer() { return Send(P_NEW_PLAYER, nullptr); }
    bool CreatePlayerResult(const char16_t* name, bool accepted)
    {
        // The name goes through WriteWideString, which is given no size, and not as a
        // kPlayerNameSize field as in PlayerInfo. The two forms can't be exchanged.
        return Send(P_CREATE_PLAYER_RESULT, [&](PacketBuffer& b) {
            b.WriteWideString(name);
            b.WriteUint8(accepted ? 1 : 0);
        });
    }

    // --- Chat and community ----------------------------------------------------------------------
    bool Chat(int location, int type, const char16_t* sender, const char16_t* text)
    {
        return Send(P_CHAT_MESSAGE, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(location));
            b.WriteUint8(static_cast<std::uint8_t>(type));
            b.WriteWideString(sender);
            b.WriteWideString(text);
        });
    }
    bool WhisperFrom(const char16_t* sender, const char16_t* text)
    {
        // The -1 tells Texts to leave out the leading byte, so the body is the two texts alone.
        return Texts(P_WHISPER_RECEIVED, -1, sender, text);
    }
    bool WhisperResult(int result, const char16_t* receiver, const char16_t* text)
    {
        // The result must not be negative, or Texts would drop the byte and the reader would take
        // the text for it.
        return Texts(P_WHISPER_RESULT, result, receiver, text);
    }
    bool InviteResult(int result, const char16_t* name) { return Texts(P_INVITE_RESULT, result, name); }
    bool PlayerLocation(const char16_t* name, int location, const char16_t* place)
    {
        // The location byte stands between the two texts, which is why Texts can't be used here.
        return Send(P_WHERE_RESULT, [&](PacketBuffer& b) {
            b.WriteWideString(name);
            b.WriteUint8(static_cast<std::uint8_t>(location));
            b.WriteWideString(place);
        });
    }
    bool Invited(const char16_t* inviter, const ChannelRef& room)
    {
        // With room.present other than 1 the body ends after the presence byte; see
        // WriteChannelRef.
        return Send(P_INVITED, [&](PacketBuffer& b) {
            b.WriteWideString(inviter);
            WriteChannelRef(room, b);
        });
    }
    bool FollowInfo(int result, const char16_t* player, const ChannelRef& room)
    {
        return Send(P_FOLLOW_INFO, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(result));
            b.WriteWideString(player);
            WriteChannelRef(room, b);
        });
    }
    bool Profile(const PlayerProfile& profile)
    {
        // The four texts go first in this order, then the two single bytes, then the statistics.
        return Send(P_PROFILE, [&](PacketBuffer& b) {
            for (const char16_t* text : {profile.name, profile.introduction, profile.clubName, profile.furtherText})
                b.WriteWideString(text);
            b.WriteUint8(static_cast<std::uint8_t>(profile.ownedCarCount));
            b.WriteUint8(static_cast<std::uint8_t>(profile.licenseLevel));
            WritePlayerInfoStat(profile.stats, b);
        });
    }
    bool ServerNotice(const char16_t* text) { return Texts(P_SERVER_NOTICE, -1, text); }
    bool ClubInvitation(const char16_t* club, const char16_t* inviter)
    {
        return Texts(P_CLUB_INVITATION, -1, club, inviter);
    }
    bool ChatMacros(int count, const ChatMacroRecord* macros)
    {
        // Each macro is sent with its own index, so the array may be partial or in another order
        // than the indexes.
        return Send(P_SET_CHAT_MACROS, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(count));
            for (int n = 0; n < count; ++n)
                WriteChatMacro(macros[n].index, macros[n].text, b);
        });
    }
    bool SetChatMacrosFailed(int errorCode) { return SeatMessage(P_SET_CHAT_MACROS_FAILED, errorCode); }
    bool SetChatMacrosOk() { return Send(P_SET_CHAT_MACROS_OK, nullptr); }
    bool CommunityList(int kind, int count, const CommunityMember* members)
    {
        // The kind applies to the whole list and is sent once; the member records don't repeat it.
        return Send(P_COMMUNITY_LIST, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(kind));
            b.WriteUint8(static_cast<std::uint8_t>(count));
            for (int n = 0; n < count; ++n)
                WriteCommunityMember(members[n], b);
        });
    }
    bool EditCommunityResult(int result, int kind, int operation, const CommunityMember& member)
    {
        return Send(P_EDIT_COMMUNITY_RESULT, [&](PacketBuffer& b) {
            for (int value : {result, kind, operation})
                b.WriteUint8(static_cast<std::uint8_t>(value));
            // The member follows on result 0 alone. For any other result the body is three bytes
            // and the argument is ignored.
            if (result == 0)
                WriteCommunityMember(member, b);
        });
    }
    bool FriendStatus(std::uint32_t playerId, int online)
    {
        return Send(P_FRIEND_STATUS, [&](PacketBuffer& b) {
            b.WriteUint32(playerId);
            b.WriteUint8(static_cast<std::uint8_t>(online));
        });
    }
    bool ClubList(int pageCount, int page, int count, const ClubEntry* clubs)
    {
        // Page count goes before page, the reverse of ChannelList. Both are 16 bits wide, so a
        // mix-up would decode without an error in length.
        return Send(P_CLUB_LIST, [&](PacketBuffer& b) {
            b.WriteUint16(static_cast<std::uint16_t>(pageCount));
            b.WriteUint16(static_cast<std::uint16_t>(page));
            b.WriteUint8(static_cast<std::uint8_t>(count));
            for (int n = 0; n < count; ++n) {
                WriteWideField(b, clubs[n].clubName, kClubNameSize);
                WriteWideField(b, clubs[n].description, kClubIntroductionSize);
                WriteWideField(b, clubs[n].masterName, kPlayerNameSize);
                // The time stamp is a narrow field between wide ones; its size constant is the one
                // that the mail record uses too.
                WriteNarrowField(b, clubs[n].timeStamp, kTimeStampSize);
                b.WriteUint32(clubs[n].memberCount);
            }
        });
    }
    bool Mail(const MailItem& mail)
    {
        return Send(P_MAIL, [&](PacketBuffer& b) { WriteMailItem(mail, b); });
    }
    bool MailGift(const MailItem& mail, const OwnedCar& car, const OwnedPart& part)
    {
        // Car and part are both written each time, with nothing in the body to say which one is
        // the gift.
        return Send(P_MAIL_GIFT, [&](PacketBuffer& b) {
            WriteMailItem(mail, b);
            WriteOwnedCar(car, b);
            WriteOwnedPart(part, b);
        });
    }

    // The decoders' layouts of the records the client never writes.
    static void WriteDriverInfo(const DriverInfo& d, PacketBuffer& b)
    {
        // The record is 16 bytes long: 4 for the id, 1 for the level, 4 for the experience and 1
        // for each of the seven skills.
        b.WriteUint32(static_cast<std::uint32_t>(d.driverId));
        b.WriteUint8(static_cast<std::uint8_t>(d.level));
        b.WriteUint32(static_cast<std::uint32_t>(d.experience));
        for (std::int32_t skill : {d.strength, d.concentration, d.stamina, d.condition, d.spirit, d.intelligence,
                                   d.attraction})
            b.WriteUint8(static_cast<std::uint8_t>(skill));
    }
    static void WritePlayerInfoStat(const PlayerInfoStat& s, PacketBuffer& b)
    {
        // Fourteen counters of 4 bytes make 56 bytes. The order in the braces is the order on the
        // wire, so a counter added or moved here shifts all that follow.
        for (std::int32_t counter : {s.totalPrizes, s.totalRacesI, s.totalRacesT, s.effRacesI, s.effRacesT, s.compRaces,
                                     s.retRaces, s.remRaces, s.numGold, s.numSilver, s.numBronze, s.numWinT, s.numGoldT,
                                     s.numOut})
            b.WriteUint32(static_cast<std::uint32_t>(counter));
        b.WriteUint8(static_cast<std::uint8_t>(s.jackpotPoint));
        // The size is taken from the member itself, which works only as long as last10 is an array
        // and not a pointer.
        WriteNarrowField(b, s.last10, sizeof s.last10);
    }
    static void WriteCommunityMember(const CommunityMember& member, PacketBuffer& b)
    {
        WriteWideField(b, member.name, kPlayerNameSize);
        b.WriteUint32(member.playerId);
        b.WriteUint8(static_cast<std::uint8_t>(member.grade));
        b.WriteUint8(static_cast<std::uint8_t>(member.online));
    }
    static void WriteMailItem(const MailItem& mail, PacketBuffer& b)
    {
        // Shared by Mail, MailGift and PresentResult, so a change of this layout reaches all three
        // messages. The texts have fixed sizes, so short ones take as much room as long ones.
        b.WriteUint32(mail.mailId);
        WriteNarrowField(b, mail.timeStamp, kTimeStampSize);
        WriteWideField(b, mail.senderName, kPlayerNameSize);
        WriteWideField(b, mail.secondName, kPlayerNameSize);
        WriteWideField(b, mail.title, kMailTitleSize);
        WriteWideField(b, mail.text, kMailTextSize);
        b.WriteUint8(mail.read ? 1 : 0);
    }
    static void WriteOwnedCar(const OwnedCar& car, PacketBuffer& b)
    {
        // Ten bytes in all. The car's id has one byte, so 101 fits while 300 would arrive as 44.
        b.WriteUint8(static_cast<std::uint8_t>(car.carId));
        b.WriteUint32(car.itemId);
        b.WriteUint8(static_cast<std::uint8_t>(car.partState));
        b.WriteUint32(car.flag);
    }
    static void WriteChannelInfo(const ChannelInfo& info, PacketBuffer& b)
    {
        // The place in this array is the bit number, so the order must not change. Each member is
        // compared with 0 first, which makes any nonzero value count as set.
        const bool flags[] = {info.firstFlag != 0,  info.roomByteE != 0,   info.roomFlagD != 0,
                              info.roomFlagB != 0,  info.roomFlagC != 0,   info.privateRoom != 0,
                              info.seventhFlag != 0, info.wideRange != 0,  info.roomFlagA != 0};
        std::uint16_t bits = 0;
        // Sets bit n for flag n. With just privateRoom (5) and wideRange (7) set, bits becomes
        // 0x20 + 0x80 = 0xA0. The ninth flag is bit 8, which is why the word has 16 bits.
        for (int n = 0; n < static_cast<int>(sizeof flags / sizeof flags[0]); ++n)
            bits = static_cast<std::uint16_t>(bits | (flags[n] ? 1u << n : 0u));
        b.WriteUint16(bits);
        WriteWideField(b, info.title, kRoomTitleSize);
        b.WriteUint8(static_cast<std::uint8_t>(info.gameMode));
        b.WriteUint32(info.roomId);
        b.WriteUint8(static_cast<std::uint8_t>(info.firstByte));
        b.WriteUint8(static_cast<std::uint8_t>(info.playerLimit));
        b.WriteUint8(static_cast<std::uint8_t>(info.courseId));
        // Laps go before stage in this record, unlike in the Course message.
        b.WriteUint8(static_cast<std::uint8_t>(info.laps));
        b.WriteUint8(static_cast<std::uint8_t>(info.stage));
        b.WriteUint8(static_cast<std::uint8_t>(info.roomValue));
        b.WriteUint8(static_cast<std::uint8_t>(info.teamCount));
        b.WriteUint16(static_cast<std::uint16_t>(info.gradeMin));
        b.WriteUint16(static_cast<std::uint16_t>(info.gradeMax));
        b.WriteUint16(static_cast<std::uint16_t>(info.furtherValue1));
        b.WriteUint16(static_cast<std::uint16_t>(info.furtherValue2));
        b.WriteUint8(static_cast<std::uint8_t>(info.roomValueG));
        b.WriteUint8(static_cast<std::uint8_t>(info.roomValueH));
        b.WriteUint16(static_cast<std::uint16_t>(info.lastValue));
    }
    static void WriteRewards(int count, const RewardRecord* rewards, PacketBuffer& b)
    {
        // Writes the count, then for each reward three bytes and a payload whose length depends on
        // the kind. The reader must know each kind's payload, since no length is sent.
        b.WriteUint8(static_cast<std::uint8_t>(count));
        for (int n = 0; n < count; ++n) {
            const RewardRecord& r = rewards[n];
            const std::int32_t* p = r.payload;
            for (std::int32_t value : {r.reason, r.kind, r.value})
                b.WriteUint8(static_cast<std::uint8_t>(value));
            // A money reward of 500 takes 7 bytes: reason, kind, value and 4 bytes for p[0]. A car
            // takes 3 + 10 = 13.
            switch (r.kind) {
            case kRewardMoney:
                b.WriteUint32(static_cast<std::uint32_t>(p[0]));
                break;
            case kRewardLicense:
            case kRewardUpgradePoint:
                b.WriteUint8(static_cast<std::uint8_t>(p[0]));
                break;
            case kRewardCar:
            // The payload words are in the order car id, item id, state, flag. The part case below
            // starts with the item id instead, so the two can't share the unpacking.
            case kRewardCarUnlock: {
                OwnedCar car;
                car.carId = static_cast<std::uint32_t>(p[0]);
                car.itemId = static_cast<std::uint32_t>(p[1]);
                car.partState = static_cast<std::uint32_t>(p[2]);
                car.flag = static_cast<std::uint32_t>(p[3]);
                WriteOwnedCar(car, b);
                break;
            }
            case kRewardPart:
            // Uses seven payload words, the most of any kind. They are named through an OwnedPart
            // so that WriteOwnedPart alone decides the wire order, as it does for OwnedParts.
            case kRewardPartUnlock: {
                OwnedPart part;
                part.itemId = static_cast<std::uint32_t>(p[0]);
                part.carId = static_cast<std::uint32_t>(p[1]);
                part.partType = static_cast<std::uint32_t>(p[2]);
                part.partId = static_cast<std::uint32_t>(p[3]);
                part.parentId = static_cast<std::uint32_t>(p[4]);
                part.flag = static_cast<std::uint32_t>(p[5]);
                part.partState = static_cast<std::uint32_t>(p[6]);
                WriteOwnedPart(part, b);
                break;
            }
            case kRewardQuest:
                b.WriteUint8(static_cast<std::uint8_t>(p[0]));
                b.WriteUint8(static_cast<std::uint8_t>(p[1]));
                break;
            // Other kinds have no payload: the record ends after its three bytes.
            default:
                break;
            }
        }
    }
    static void WriteChannelRef(const ChannelRef& ref, PacketBuffer& b)
    {
        // The byte is sent as it stands, but the room follows for exactly 1. A value of 2
        // therefore gives one byte and no room.
        b.WriteUint8(static_cast<std::uint8_t>(ref.present));
        if (ref.present == 1)
            WriteChannelInfo(ref.channel, b);
    }
    static void WriteCarSetup(const CarSetup& setup, PacketBuffer& b)
    {
        // No counts are sent for parts or decals, so the reader has to know their numbers
        // beforehand. A part takes 2 bytes and a decal 6.
        b.WriteUint8(static_cast<std::uint8_t>(setup.carId));
        b.WriteUint8(setup.ownedCar ? 1 : 0);
        for (std::uint32_t part : setup.parts)
            b.WriteUint16(static_cast<std::uint16_t>(part));
        for (const SeatDecal& decal : setup.decals) {
            b.WriteUint16(static_cast<std::uint16_t>(decal.decalId));
            b.WriteUint32(decal.location);
        }
    }

private:
    // Makes a socket pair, keeps one end as the server's and gives the other to a new client
    // connection. Called from Send when no connection stands.
    bool Open()
    {
        std::unique_ptr<Socket> clientEnd;
        if (!Socket::CreatePair(&clientEnd, &serverEnd))
            return false;
        // A new connection counts its messages from the start, so carrying on the old number would
        // put the first frame out of step.
        sequence = 1;
        // Held by a plain pointer, not a unique_ptr, because the connection deletes itself when it
        // ends and a second owner would delete it again.
        connection = new ClientChannelConn(std::move(clientEnd), this, &events);
        // Gives the connection one turn before the first frame arrives. It may already end in this
        // call, and OnChannelDisconnected has then cleared the pointer, hence the test in the
        // return.
        connection->Update(++now);
        return connection != nullptr;
    }
    // A message of u32 words.
    bool Words(std::uint16_t type, std::initializer_list<std::uint32_t> words)
    {
        // The words are written in list order with no count, so the message type alone tells the
        // reader how many to expect.
        return Send(type, [&](PacketBuffer& b) {
            for (std::uint32_t word : words)
                b.WriteUint32(word);
        });
    }
    // A record list: a u32, another when second is given, the count and the records.
    bool Records(std::uint16_t type, std::uint32_t first, const std::uint32_t* second, int count, const RaceRecord* records)
    {
        // Serves three messages; second is a pointer so that null can mean "not in this message",
        // which no number could say without losing a valid value.
        return Send(type, [&](PacketBuffer& b) {
            b.WriteUint32(first);
            if (second)
                b.WriteUint32(*second);
            b.WriteUint8(static_cast<std::uint8_t>(count));
            for (int n = 0; n < count; ++n) {
                b.WriteUint32(records[n].first);
                b.WriteUint32(records[n].second);
                // The name is sent only when both numbers are nonzero. A record of {5, 0} is 8
                // bytes with no name, and the next record follows at once.
                if (records[n].first != 0 && records[n].second != 0)
                    b.WriteWideString(records[n].name);
            }
        });
    }
    // A message of an optional leading byte (-1: none) and texts.
    bool Texts(std::uint16_t type, int first, const char16_t* text, const char16_t* second = nullptr)
    {
        // Leaves out what isn't given: a negative first writes no byte, and a null second writes
        // no text, which differs from passing an empty one.
        return Send(type, [&](PacketBuffer& b) {
            if (first >= 0)
                b.WriteUint8(static_cast<std::uint8_t>(first));
            b.WriteWideString(text);
            if (second)
                b.WriteWideString(second);
        });
    }
    // A message of one or two bytes.
    bool SeatMessage(std::uint16_t type, int first, int second = -1)
    {
        // A negative second is left out, so SeatState(3, 0) sends two bytes and Owner(3) sends
        // one. A caller that needs the second byte must pass 0 or more.
        return Send(type, [&](PacketBuffer& b) {
            b.WriteUint8(static_cast<std::uint8_t>(first));
            if (second >= 0)
                b.WriteUint8(static_cast<std::uint8_t>(second));
        });
    }

    void OnChannelConnected() override {}
    // The connection deletes itself as it ends.
    void OnChannelDisconnected(bool) override
    {
        // Forgets the pointer without deleting it, since the connection is already ending itself.
        // The null is what Send returns as false and what makes the next Send call Open.
        connection = nullptr;
        // The server's end goes with its connection, so no later frame can be written to a pair
        // whose client side has ended.
        serverEnd.reset();
    }
    // Nothing to do: the feed sends all its messages over the socket pair.
    void OnUdpServer(const NetAddress&, std::uint32_t, std::uint32_t) override {}

    // Passed on to each connection that Open makes, so handlers keep their state when a refused
    // message forces a new one.
    NetEvents& events;
    // Null before the first message and after a connection has ended. The destructor deletes it
    // when it still stands.
    ClientChannelConn* connection = nullptr;
    std::unique_ptr<Socket> serverEnd;
    // The number of the next frame on the present connection.
    std::uint32_t sequence = 1;
    // A made-up clock for Update that moves by one at each call, so tests don't depend on real
    // time. It isn't set back by Open and so never runs backwards between connections.
    std::uint32_t now = 0;
};
