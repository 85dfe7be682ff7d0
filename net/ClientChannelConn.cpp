/*
 * Turns the packets of a channel connection into calls on NetEvents and ChannelReports.
 * ProcessPackets reads one header at a time, finds the row function for its type in a table built
 * at compile time, and lets it decode the payload and raise the event. A row decodes even when
 * there is nobody to tell, and returns false when decoding fails, which ends the loop. Login has
 * to come first: it sends and keeps the user number and cookie. The accepted answer then installs
 * the cipher from the session key and wipes that key.
 */
#include "net/ClientChannelConn.h"

#include "core/Log.h"
#include "net/Cipher.h"
#include "net/CommunityMessages.h"
#include "net/GarageMessages.h"
#include "net/LobbyMessages.h"
#include "net/NetEvents.h"
#include "net/PlayerMessages.h"
#include "net/ProgressMessages.h"
#include "net/RaceMessages.h"

#include <array>
#include <vector>

namespace {

// --- Rows: player messages -------------------------------------------------------------------

bool OnChannelLoginResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    if (!DecodeChannelLoginResult(connection, result))
        return false;
    // The verdict is left to the connection, which has to install the cipher before the event goes
    // out. This is the one row that can still return false after a good decode, namely on a second
    // acceptance.
    return connection.AcceptLoginResult(result, events);
}

// The pattern the other rows follow: decode into local storage, pass it on if there is a receiver,
// return true. Decoding comes before the test of events, so a malformed message is noticed whether
// or not anybody listens.
bool OnPlayerInfoRow(ClientChannelConn& connection, NetEvents* events)
{
    PlayerInfo info;
    if (!DecodePlayerInfo(connection, info))
        return false;
    if (events)
        events->SetPlayerInfo(info);
    return true;
}

// Nothing is taken out of this message, but the decoder still runs, because its result decides
// whether packet processing goes on.
bool OnNewPlayerRow(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeNewPlayer(connection))
        return false;
    if (events)
        events->OnNewPlayer();
    return true;
}

// A refused name is still a well-formed message: accepted reaches the event as false and the row
// returns true. The name lives in this stack frame, so a receiver that wants it later has to copy
// the text.
bool OnCreatePlayerResultRow(ClientChannelConn& connection, NetEvents* events)
{
    char16_t name[kPlayerNameSize];
    bool accepted = false;
    if (!DecodeCreatePlayerResult(connection, name, accepted))
        return false;
    if (events)
        events->OnCreatePlayerResult(name, accepted);
    return true;
}

// Goes to ChannelReports instead of NetEvents, which is why the second parameter has no name here.
bool OnUdpServerRow(ClientChannelConn& connection, NetEvents*)
{
    NetAddress address;
    if (!DecodeUdpServer(connection, address))
        return false;
    // The message brings only the address. The user number and cookie are the ones Login stored on
    // the connection, so they mean something only once Login has run.
    if (ChannelReports* reports = connection.GetReports())
        reports->OnUdpServer(address, connection.GetUserNumber(), connection.GetCookie());
    return true;
}

// --- Rows: progress and file messages --------------------------------------------------------

bool OnStateGroupsRow(ClientChannelConn& connection, NetEvents* events)
{
    // Filled by the decoder and freed when the row returns; the event has to copy the entries it
    // wants to keep.
    std::vector<StateGroupEntry> groups;
    if (!DecodeStateGroups(connection, groups))
        return false;
    if (events)
        events->SetStateGroups(groups);
    return true;
}

bool OnQuestInfoRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t group = 0, item = 0, state = 0;
    if (!DecodeQuestInfo(connection, group, item, state))
        return false;
    // The unsigned wire values are handed on as signed ints, so one above 2147483647 arrives
    // negative: 4294967295 becomes -1. The row checks no range, so the receiver has to before it
    // uses group or item as an index.
    if (events)
        events->OnQuestInfo(static_cast<int>(group), static_cast<int>(item), static_cast<int>(state));
    return true;
}

bool OnValue1138Row(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t value = 0, small = 0;
    if (!DecodeValue1138(connection, value, small))
        return false;
    // Both numbers stay unsigned here, unlike the quest values above, and are passed on without
    // interpretation.
    if (events)
        events->OnValue1138(value, small);
    return true;
}

bool OnQuestUpdateRow(ClientChannelConn& connection, NetEvents* events)
{
    QuestKey key;
    int count = 0;
    // Room for kMaxRewards records, so the decoder must not report a larger count. The event gets
    // a count beside the array because the array's size does not tell how many entries were
    // filled.
    RewardRecord rewards[kMaxRewards];
    if (!DecodeQuestUpdate(connection, key, count, rewards))
        return false;
    if (events)
        events->OnQuestUpdate(key, count, rewards);
    return true;
}

bool OnRewardsRow(ClientChannelConn& connection, NetEvents* events)
{
    int count = 0;
    RewardRecord rewards[kMaxRewards];
    if (!DecodeRewards(connection, count, rewards))
        return false;
    if (events)
        events->OnRewardList(count, rewards);
    return true;
}

bool OnLicenseRecordsRow(ClientChannelConn& connection, NetEvents* events)
{
    // One category covers the whole list; the records are passed beside it, and the category is
    // converted to a signed int on the way.
    std::uint32_t category = 0;
    std::vector<LicenseRecord> records;
    if (!DecodeLicenseRecords(connection, category, records))
        return false;
    if (events)
        events->OnLicenseRecords(static_cast<int>(category), records);
    return true;
}

bool OnFileRequestRow(ClientChannelConn& connection, NetEvents* events)
{
    FileRequest request;
    if (!DecodeFileRequest(connection, request))
        return false;
    if (events)
        events->OnFileRequest(request);
    return true;
}

// The offer reaches the receiver as OnBestDownloadAnswer. The arrival of a file is not told by a
// row: OnFileReceived and OnFileReceiveFailed further down report how that ended.
bool OnFileOfferRow(ClientChannelConn& connection, NetEvents* events)
{
    FileRequestEx offer;
    if (!DecodeFileOffer(connection, offer))
        return false;
    if (events)
        events->OnBestDownloadAnswer(offer);
    return true;
}

bool OnUploadFilesDoneRow(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeUploadFilesDone(connection))
        return false;
    if (events)
        events->OnUploadFilesDone();
    return true;
}

// --- Rows: seats and races ---------------------------------------------------------------------

bool OnJoinChannelResultRow(ClientChannelConn& connection, NetEvents* events)
{
    JoinChannelResult join;
    if (!DecodeJoinChannelResult(connection, join))
        return false;
    // All the fields are passed on whatever result says, so the receiver has to look at result
    // before it relies on the room or the seats.
    if (events)
        events->OnJoinChannelResult(join.result, join.room, join.ownerSeat, join.ownSeat, join.value);
    return true;
}

bool OnUserJoinedChannelRow(ClientChannelConn& connection, NetEvents* events)
{
    int mode = 0, seat = 0;
    RoomSlot slot;
    if (!DecodeUserJoinedChannel(connection, mode, seat, slot))
        return false;
    if (events)
        events->UserJoinedCh(mode, seat, slot);
    return true;
}

bool OnUserLeftChannelRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0;
    if (!DecodeUserLeftChannel(connection, seat))
        return false;
    if (events)
        events->UserLeftCh(seat);
    return true;
}

// The status goes out under a different name, OnValue1046; the value itself is unchanged.
bool OnMatchStatusRow(ClientChannelConn& connection, NetEvents* events)
{
    int status = 0;
    if (!DecodeMatchStatus(connection, status))
        return false;
    if (events)
        events->OnValue1046(status);
    return true;
}

bool OnStartLoadingRow(ClientChannelConn& connection, NetEvents* events)
{
    bool flag = false;
    if (!DecodeStartLoading(connection, flag))
        return false;
    if (events)
        events->OnStartLoading(flag);
    return true;
}

// One of three rows for the start of a race. This one and OnBeginRaceWithRecordsRow fill the same
// RaceRecordList type but raise different events, so the receiver can tell them apart;
// OnBeginRaceShortRow has a single number to pass on.
bool OnBeginRaceRow(ClientChannelConn& connection, NetEvents* events)
{
    RaceRecordList begin;
    if (!DecodeBeginRace(connection, begin))
        return false;
    if (events)
        events->OnBeginRace(begin.first, begin.second, begin.count, begin.records);
    return true;
}

bool OnEndRaceRow(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeEndRace(connection))
        return false;
    if (events)
        events->OnEndRace();
    return true;
}

bool OnCarStateRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0;
    // The braces zero the snapshot first, so a plain field that the decoder leaves alone reads as
    // zero and not as leftover stack contents.
    CarSnapshot state{};
    if (!DecodeCarState(connection, seat, state))
        return false;
    if (events)
        events->OnCarState(seat, state);
    return true;
}

bool OnCarInputRow(ClientChannelConn& connection, NetEvents* events)
{
    // Up to 99 records: too large for the stack of every frame's dispatch, kept for the run.
    static CarInputList inputs;
    // The next car input message fills the same object again. Records handed to the event
    // therefore hold only until then, and the row must not be entered again while the event is
    // still reading them.
    if (!DecodeCarInput(connection, inputs))
        return false;
    if (events)
        events->OnCarInput(inputs.seat, inputs.count, inputs.inputs);
    return true;
}

bool OnLapUpdateRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0, lap = 0;
    std::uint32_t time = 0;
    if (!DecodeLapUpdate(connection, seat, lap, time))
        return false;
    if (events)
        events->OnLapUpdate(seat, lap, time);
    return true;
}

bool OnRaceEndingRow(ClientChannelConn& connection, NetEvents* events)
{
    RaceEnding ending;
    if (!DecodeRaceEnding(connection, ending))
        return false;
    if (events)
        events->OnRaceEnding(ending);
    return true;
}

bool OnTimeSyncReplyRow(ClientChannelConn& connection, NetEvents* events)
{
    // Both clocks are passed on raw. No offset or round trip is worked out here; that is left to
    // the receiver of the event.
    std::uint32_t clientClock = 0, serverClock = 0;
    if (!DecodeTimeSyncReply(connection, clientClock, serverClock))
        return false;
    if (events)
        events->OnTimeSyncReply(clientClock, serverClock);
    return true;
}

bool OnSeatRaceValueRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0, viewed = 0;
    if (!DecodeSeatRaceValue(connection, seat, viewed))
        return false;
    if (events)
        events->OnSeatRaceValue(seat, viewed);
    return true;
}

bool OnSeatLoadedRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0;
    if (!DecodeSeatLoaded(connection, seat))
        return false;
    if (events)
        events->OnSeatLoaded(seat);
    return true;
}

bool OnValue1158Row(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t value = 0;
    if (!DecodeValue1158(connection, value))
        return false;
    if (events)
        events->OnValue1158(value);
    return true;
}

bool OnBeginRaceWithRecordsRow(ClientChannelConn& connection, NetEvents* events)
{
    RaceRecordList begin;
    if (!DecodeBeginRaceWithRecords(connection, begin))
        return false;
    if (events)
        events->OnBeginRaceWithRecords(begin.first, begin.second, begin.count, begin.records);
    return true;
}

// Like the end of a race, this message has nothing to hand over: the event is the whole content.
bool OnSignal1164Row(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeSignal1164(connection))
        return false;
    if (events)
        events->OnSignal1164();
    return true;
}

bool OnJumpRow(ClientChannelConn& connection, NetEvents* events)
{
    JumpResult jump;
    if (!DecodeJump(connection, jump))
        return false;
    if (events)
        events->OnJumpResult(jump);
    return true;
}

bool OnBeginRaceShortRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t start = 0;
    if (!DecodeBeginRaceShort(connection, start))
        return false;
    if (events)
        events->OnBeginRaceShort(start);
    return true;
}

// Uses the same RaceRecordList as the begin messages, but second is not handed on; the event gets
// first, count and records.
bool OnBestRecordsRow(ClientChannelConn& connection, NetEvents* events)
{
    RaceRecordList best;
    if (!DecodeBestRecords(connection, best))
        return false;
    if (events)
        events->OnBestRecords(best.first, best.count, best.records);
    return true;
}

// --- Rows: chat and community messages ------------------------------------------------------

bool OnChatMessageRow(ClientChannelConn& connection, NetEvents* events)
{
    ChatMessage chat;
    if (!DecodeChatMessage(connection, chat))
        return false;
    if (events)
        events->OnChatReceived(chat.location, chat.type, chat.sender, chat.text);
    return true;
}

// Chat macros have three messages with a row and an event each: the list itself, a failure with a
// one-byte code, and a plain confirmation. The code is passed on without being interpreted.
bool OnSetChatMacrosRow(ClientChannelConn& connection, NetEvents* events)
{
    ChatMacroList list;
    if (!DecodeSetChatMacros(connection, list))
        return false;
    if (events)
        events->OnChatMacros(list.count, list.macros);
    return true;
}

bool OnSetChatMacrosFailedRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t code = 0;
    if (!DecodeSetChatMacrosFailed(connection, code))
        return false;
    if (events)
        events->OnSetChatMacrosFailed(code);
    return true;
}

bool OnSetChatMacrosOkRow(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeSetChatMacrosOk(connection))
        return false;
    if (events)
        events->OnSetChatMacrosOk();
    return true;
}

// One body for two messages, the club list and the club search result. Both end in OnClubList,
// which is not told which of them arrived. Each instantiation has its own static list, so a search
// result does not overwrite the storage of the plain list.
template <std::uint16_t Type>
bool OnClubListRow(ClientChannelConn& connection, NetEvents* events)
{
    // Seven clubs of three texts each: kept off the stack of every frame's dispatch.
    static ClubList list;
    // Type goes to the decoder as well, since this one call reads either message.
    if (!DecodeClubList(connection, Type, list))
        return false;
    if (events)
        events->OnClubList(list.pageCount, list.page, list.count, list.clubs);
    return true;
}

// A refusal is a normal answer: result is handed on as the raw byte together with the club name,
// and the row returns true so that the connection stays up.
bool OnCreateClubResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    char16_t name[kClubNameSize];
    if (!DecodeCreateClubResult(connection, result, name))
        return false;
    if (events)
        events->OnCreateClubResult(result, name);
    return true;
}

bool OnJoinClubResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    char16_t name[kClubNameSize];
    if (!DecodeJoinClubResult(connection, result, name))
        return false;
    if (events)
        events->OnJoinClubResult(result, name);
    return true;
}

bool OnDisbandClubRow(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeDisbandClub(connection))
        return false;
    if (events)
        events->OnClubDisbanded();
    return true;
}

bool OnCommunityListRow(ClientChannelConn& connection, NetEvents* events)
{
    // Static storage keeps the list off the stack. The next community list overwrites it, so the
    // receiver has to copy the members it needs beyond this call.
    static CommunityList list;
    if (!DecodeCommunityList(connection, list))
        return false;
    if (events)
        events->OnCommunityList(list.kind, list.count, list.members);
    return true;
}

bool OnFriendStatusRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t playerId = 0;
    // Kept as a byte and not turned into a bool, so the receiver sees the exact value from the
    // wire, including one other than 0 or 1.
    std::uint8_t online = 0;
    if (!DecodeFriendStatus(connection, playerId, online))
        return false;
    if (events)
        events->OnFriendStatus(playerId, online);
    return true;
}

bool OnEditCommunityResultRow(ClientChannelConn& connection, NetEvents* events)
{
    EditCommunityResult edit;
    if (!DecodeEditCommunityResult(connection, edit))
        return false;
    if (events)
        events->OnEditCommunityResult(edit.result, edit.kind, edit.operation, edit.member);
    return true;
}

bool OnClubInvitationRow(ClientChannelConn& connection, NetEvents* events)
{
    // The two buffers have different capacities, both counted in char16_t units and not in bytes.
    // The decoder has to fit each text, with its end mark if it writes one, into the buffer meant
    // for it.
    char16_t club[kClubNameSize];
    char16_t inviter[kPlayerNameSize];
    if (!DecodeClubInvitation(connection, club, inviter))
        return false;
    if (events)
        events->OnClubInvitation(club, inviter);
    return true;
}

bool OnClubDescriptionRow(ClientChannelConn& connection, NetEvents* events)
{
    char16_t text[kClubDescriptionSize];
    if (!DecodeClubDescription(connection, text))
        return false;
    if (events)
        events->OnClubDescription(text);
    return true;
}

bool OnSendMailResultRow(ClientChannelConn& connection, NetEvents* events)
{
    // Two bytes wide, unlike the one-byte results of the club and invite rows, so the decoder and
    // the event must agree on the wider type.
    std::uint16_t result = 0;
    if (!DecodeSendMailResult(connection, result))
        return false;
    if (events)
        events->OnSendMailResult(result);
    return true;
}

bool OnMailRow(ClientChannelConn& connection, NetEvents* events)
{
    MailItem mail;
    if (!DecodeMail(connection, mail))
        return false;
    if (events)
        events->OnMail(mail);
    return true;
}

// Passes the mail, the car and the part together. The row does not check whether either of the
// last two is filled; that is for the receiver to find out.
bool OnMailGiftRow(ClientChannelConn& connection, NetEvents* events)
{
    MailGift gift;
    if (!DecodeMailGift(connection, gift))
        return false;
    if (events)
        events->OnMailGift(gift.mail, gift.car, gift.part);
    return true;
}

bool OnInviteResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    char16_t name[kPlayerNameSize];
    if (!DecodeInviteResult(connection, result, name))
        return false;
    if (events)
        events->OnInviteResult(result, name);
    return true;
}

bool OnInvitedRow(ClientChannelConn& connection, NetEvents* events)
{
    char16_t inviter[kPlayerNameSize];
    ChannelRef room;
    if (!DecodeInvited(connection, inviter, room))
        return false;
    if (events)
        events->OnInvited(inviter, room);
    return true;
}

// The name and the room are handed on for any result, so the receiver has to read result first.
// The room is the same ChannelRef type that an invitation carries.
bool OnFollowInfoRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    char16_t name[kPlayerNameSize];
    ChannelRef room;
    if (!DecodeFollowInfo(connection, result, name, room))
        return false;
    if (events)
        events->OnFollowInfo(result, name, room);
    return true;
}

bool OnWhereResultRow(ClientChannelConn& connection, NetEvents* events)
{
    WhereResult where;
    if (!DecodeWhereResult(connection, where))
        return false;
    if (events)
        events->OnPlayerLocation(where.name, where.location, where.place);
    return true;
}

// The answer brings back the receiver and the text, so whoever handles the event need not remember
// what was sent in order to show it.
bool OnWhisperResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    char16_t receiver[kPlayerNameSize];
    char16_t text[kChatTextSize];
    if (!DecodeWhisperResult(connection, result, receiver, text))
        return false;
    if (events)
        events->OnWhisperResult(result, receiver, text);
    return true;
}

// A whisper has its own message and event, apart from OnChatMessageRow, and comes without a
// location or a chat type.
bool OnWhisperReceivedRow(ClientChannelConn& connection, NetEvents* events)
{
    char16_t sender[kPlayerNameSize];
    char16_t text[kChatTextSize];
    if (!DecodeWhisperReceived(connection, sender, text))
        return false;
    if (events)
        events->OnWhisperFrom(sender, text);
    return true;
}

bool OnProfileRow(ClientChannelConn& connection, NetEvents* events)
{
    PlayerProfile profile;
    if (!DecodeProfile(connection, profile))
        return false;
    if (events)
        events->OnPlayerProfile(profile);
    return true;
}

bool OnServerNoticeRow(ClientChannelConn& connection, NetEvents* events)
{
    char16_t text[kChatTextSize];
    if (!DecodeServerNotice(connection, text))
        return false;
    if (events)
        events->OnServerNotice(text);
    return true;
}

// --- Rows: garage, shop and staff messages ---------------------------------------------------

bool OnOwnedCarsRow(ClientChannelConn& connection, NetEvents* events)
{
    // The cars are passed in a single call, at most kMaxOwnedCars of them; only the parts further
    // down are split into pages.
    int count = 0;
    OwnedCar cars[kMaxOwnedCars];
    if (!DecodeOwnedCars(connection, count, cars))
        return false;
    if (events)
        events->SetOwnedCars(count, cars);
    return true;
}

bool OnBuyCarResultRow(ClientChannelConn& connection, NetEvents* events)
{
    BuyCarResult bought;
    if (!DecodeBuyCarResult(connection, bought))
        return false;
    // The bought car's details are passed even when result is a refusal. The row returns true in
    // both cases, as false would mean a malformed message and stop the processing.
    if (events)
        events->OnBuyCarResult(bought.result, bought.carId, bought.itemId, bought.wear, bought.paintPartId,
                               bought.paintItemId);
    return true;
}

bool OnPresentResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    MailItem gift;
    std::uint32_t value = 0;
    if (!DecodePresentResult(connection, result, gift, value))
        return false;
    if (events)
        events->OnPresentResult(result, gift, static_cast<int>(value));
    return true;
}

bool OnOwnedPartsRow(ClientChannelConn& connection, NetEvents* events)
{
    // Parts arrive a page at a time, at most kMaxOwnedPartsPage to a page. The row remembers
    // nothing between pages, so the receiver has to join them by page and treat the list as
    // complete only when lastPage is true.
    int page = 0, count = 0;
    bool lastPage = false;
    OwnedPart parts[kMaxOwnedPartsPage];
    if (!DecodeOwnedParts(connection, page, lastPage, count, parts))
        return false;
    if (events)
        events->OnOwnedParts(page, lastPage, count, parts);
    return true;
}

bool OnStaffListRow(ClientChannelConn& connection, NetEvents* events)
{
    // Staff come in a vector and drivers in a fixed array, and both are passed as count and
    // pointer. For an empty staff list the count is 0 and data() may be null, so the receiver must
    // go by the count and not touch the pointer.
    std::vector<StaffItem> staff;
    int driverCount = 0;
    DriverInfo drivers[kMaxDrivers];
    if (!DecodeStaffList(connection, staff, driverCount, drivers))
        return false;
    if (events)
        events->SetStaffAndDrivers(static_cast<int>(staff.size()), staff.data(), driverCount, drivers);
    return true;
}

bool OnStaffUpdateRow(ClientChannelConn& connection, NetEvents* events)
{
    StaffUpdate update;
    if (!DecodeStaffUpdate(connection, update))
        return false;
    if (events)
        events->OnStaffUpdate(update);
    return true;
}

bool OnItemListRow(ClientChannelConn& connection, NetEvents* events)
{
    std::vector<ItemInfo> items;
    if (!DecodeItemList(connection, items))
        return false;
    if (events)
        events->SetItemList(items);
    return true;
}

bool OnPartResultRow(ClientChannelConn& connection, NetEvents* events)
{
    // Covers one part on one car. The car, part and item ids are passed beside the result, so the
    // receiver can tell which request was answered without having kept it.
    PartResult part;
    if (!DecodePartResult(connection, part))
        return false;
    if (events)
        events->OnPartResult(part.result, part.carId, part.partType, part.partId, part.itemId, part.flag);
    return true;
}

bool OnBuyPartsResultRow(ClientChannelConn& connection, NetEvents* events)
{
    // The result and the list are separate: the row neither empties the list on a refusal nor
    // expects a full one on success. The count has to stay within kMaxBoughtParts.
    std::uint8_t result = 0;
    int count = 0;
    OwnedPart parts[kMaxBoughtParts];
    if (!DecodeBuyPartsResult(connection, result, count, parts))
        return false;
    if (events)
        events->OnBuyPartsResult(result, count, parts);
    return true;
}

bool OnGarageResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t kind = 0, value = 0;
    if (!DecodeGarageResult(connection, kind, value))
        return false;
    // Both values become signed ints on the way, with the same wrap to negative as in
    // OnQuestInfoRow for anything above 2147483647.
    if (events)
        events->OnGarageResult(static_cast<int>(kind), static_cast<int>(value));
    return true;
}

bool OnRepairResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    std::uint32_t itemId = 0;
    if (!DecodeRepairResult(connection, result, itemId))
        return false;
    if (events)
        events->OnRepairResult(result, itemId);
    return true;
}

bool OnHireStaffResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    int count = 0;
    StaffItem staff[kMaxHiredStaff];
    if (!DecodeHireStaffResult(connection, result, count, staff))
        return false;
    if (events)
        events->OnHireStaffResult(result, count, staff);
    return true;
}

bool OnRenewStaffResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    int count = 0;
    // Pairs of ids and not full staff records as after hiring, so the receiver has to match them
    // against the staff it already holds.
    IdPair entries[kMaxRenewals];
    if (!DecodeRenewStaffResult(connection, result, count, entries))
        return false;
    if (events)
        events->OnRenewStaffResult(result, count, entries);
    return true;
}

bool OnSeatPartRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0, partType = 0, partId = 0;
    if (!DecodeSeatPart(connection, seat, partType, partId))
        return false;
    if (events)
        events->OnSeatPart(seat, partType, partId);
    return true;
}

// --- Rows: lobby and room messages -----------------------------------------------------------

bool OnChannelListRow(ClientChannelConn& connection, NetEvents* events)
{
    // The list is paged like the clubs. The row passes the page number and the page count and
    // keeps no earlier page.
    ChannelListPage page;
    if (!DecodeChannelList(connection, page))
        return false;
    if (events)
        events->OnChannelList(page.gameMode, page.page, page.pageCount, page.count, page.entries);
    return true;
}

bool OnLobbyPlayersRow(ClientChannelConn& connection, NetEvents* events)
{
    // 80 entries: too large for the stack of every frame's dispatch, kept for the run.
    static LobbyPlayers players;
    // Refills the one static list, so users handed to the event are replaced by the next lobby
    // list.
    if (!DecodeLobbyPlayers(connection, players))
        return false;
    if (events)
        events->OnLobbyPlayers(players.location, players.count, players.users);
    return true;
}

bool OnCreateChannelResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t roomId = 0;
    if (!DecodeCreateChannelResult(connection, roomId))
        return false;
    if (events)
        events->OnCreateChannelResult(roomId);
    return true;
}

bool OnLeftChannelRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t roomId = 0;
    if (!DecodeLeftChannel(connection, roomId))
        return false;
    if (events)
        events->OnLeftChannel(roomId);
    return true;
}

bool OnLatenciesRow(ClientChannelConn& connection, NetEvents* events)
{
    int count = 0;
    std::uint32_t latencies[kRoomSlotCount];
    if (!DecodeLatencies(connection, count, latencies))
        return false;
    if (events)
        events->OnLatencies(latencies);
    return true;
}

bool OnTeamCountRow(ClientChannelConn& connection, NetEvents* events)
{
    int count = 0;
    if (!DecodeTeamCount(connection, count))
        return false;
    if (events)
        events->OnTeamCountChanged(count);
    return true;
}

// Brings a new course together with its stage and laps. OnStageRow below has the stage and laps
// alone, so its receiver has to keep the course it already knows.
bool OnCourseRow(ClientChannelConn& connection, NetEvents* events)
{
    int courseId = 0, stage = 0, laps = 0;
    if (!DecodeCourse(connection, courseId, stage, laps))
        return false;
    if (events)
        events->OnCourseChanged(courseId, stage, laps);
    return true;
}

bool OnStageRow(ClientChannelConn& connection, NetEvents* events)
{
    int stage = 0, laps = 0;
    if (!DecodeStage(connection, stage, laps))
        return false;
    if (events)
        events->OnStageChanged(stage, laps);
    return true;
}

// The one-byte room settings, by type.
template <std::uint16_t Type, void (NetEvents::*Event)(int)>
bool OnRoomByteRow(ClientChannelConn& connection, NetEvents* events)
{
    int value = 0;
    // One body serves five entries of kRows: Type tells the decoder which message to expect, and
    // Event, a member pointer fixed at compile time, names the method to call. The five events
    // share one signature, so pairing a type with the wrong event would still compile; check both
    // when adding an entry.
    if (!DecodeRoomByte(connection, Type, value))
        return false;
    if (events)
        (events->*Event)(value);
    return true;
}

bool OnOwnerRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0;
    if (!DecodeOwner(connection, seat))
        return false;
    if (events)
        events->OnOwnerChanged(seat);
    return true;
}

// Sets the state of the one seat named in the message, whereas OnFreeSeatsStateRow has a single
// state and no seat number.
bool OnSeatStateRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0, state = 0;
    if (!DecodeSeatState(connection, seat, state))
        return false;
    if (events)
        events->OnSeatState(seat, state);
    return true;
}

bool OnFreeSeatsStateRow(ClientChannelConn& connection, NetEvents* events)
{
    int state = 0;
    if (!DecodeFreeSeatsState(connection, state))
        return false;
    if (events)
        events->OnFreeSeatsState(state);
    return true;
}

// The slot travels with the move, so the receiver can fill the target seat from the message and
// need not copy its own record. Whether from and to differ or are in range is not checked here.
bool OnSeatMovedRow(ClientChannelConn& connection, NetEvents* events)
{
    int from = 0, to = 0;
    RoomSlot slot;
    if (!DecodeSeatMoved(connection, from, to, slot))
        return false;
    if (events)
        events->OnSeatMoved(from, to, slot);
    return true;
}

bool OnChannelAccessRow(ClientChannelConn& connection, NetEvents* events)
{
    bool privateRoom = false;
    char16_t password[kRoomPasswordSize];
    // The password buffer is passed on whichever way privateRoom stands, so the receiver has to
    // test the flag before it uses the text.
    if (!DecodeChannelAccess(connection, privateRoom, password))
        return false;
    if (events)
        events->OnChannelAccess(privateRoom, password);
    return true;
}

bool OnRoomTitleRow(ClientChannelConn& connection, NetEvents* events)
{
    char16_t title[kRoomTitleSize];
    if (!DecodeRoomTitle(connection, title))
        return false;
    if (events)
        events->OnRoomTitle(title);
    return true;
}

bool OnSeatCarRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0;
    CarSetup setup;
    if (!DecodeSeatCar(connection, seat, setup))
        return false;
    if (events)
        events->OnSeatCarChanged(seat, setup);
    return true;
}

bool OnSeatDrivingAidsRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0;
    DrivingAids aids;
    if (!DecodeSeatDrivingAids(connection, seat, aids))
        return false;
    if (events)
        events->OnSeatDrivingAids(seat, aids);
    return true;
}

bool OnSeatReadyRow(ClientChannelConn& connection, NetEvents* events)
{
    // An int and not a bool: the value is passed on as decoded, without being reduced to yes or
    // no.
    int seat = 0, ready = 0;
    if (!DecodeSeatReady(connection, seat, ready))
        return false;
    if (events)
        events->OnSeatReady(seat, ready);
    return true;
}

// --- The table -------------------------------------------------------------------------------

struct Row {
    // The number as it stands on the wire. MakeTable subtracts kFirstType to get the index.
    std::uint16_t type;
    // A plain function pointer, which is what allows the rows and the finished table to be
    // compile-time constants.
    ClientChannelConn::Handler handler;
};

// Every server message the client takes, by type. Lobby, room, garage and community messages
// join as their codecs arrive; until then such a type closes the connection like any other type
// without a row.
constexpr Row kRows[] = {
    {P_CHANNEL_LOGIN_RESULT, &OnChannelLoginResultRow},
    {P_PLAYER_INFO, &OnPlayerInfoRow},
    {P_NEW_PLAYER, &OnNewPlayerRow},
    {P_CREATE_PLAYER_RESULT, &OnCreatePlayerResultRow},
    {P_UDP_SERVER, &OnUdpServerRow},
    {P_STATE_GROUPS, &OnStateGroupsRow},
    {P_QUEST_INFO, &OnQuestInfoRow},
    {P_VALUE_1138, &OnValue1138Row},
    {P_QUEST_UPDATE, &OnQuestUpdateRow},
    {P_REWARDS, &OnRewardsRow},
    {P_LICENSE_RECORDS, &OnLicenseRecordsRow},
    {P_FILE_REQUEST, &OnFileRequestRow},
    {P_FILE_OFFER, &OnFileOfferRow},
    {P_UPLOAD_FILES_DONE, &OnUploadFilesDoneRow},
    {P_JOIN_CHANNEL_RESULT, &OnJoinChannelResultRow},
    {P_USER_JOINED_CHANNEL, &OnUserJoinedChannelRow},
    {P_USER_LEFT_CHANNEL, &OnUserLeftChannelRow},
    {P_MATCH_STATUS, &OnMatchStatusRow},
    {P_START_LOADING, &OnStartLoadingRow},
    {P_BEGIN_RACE, &OnBeginRaceRow},
    {P_END_RACE, &OnEndRaceRow},
    {P_CAR_STATE, &OnCarStateRow},
    {P_CAR_INPUT, &OnCarInputRow},
    {P_LAP_UPDATE, &OnLapUpdateRow},
    {P_RACE_ENDING, &OnRaceEndingRow},
    {P_TIME_SYNC_REPLY, &OnTimeSyncReplyRow},
    {P_SEAT_RACE_VALUE, &OnSeatRaceValueRow},
    {P_SEAT_LOADED, &OnSeatLoadedRow},
    {P_VALUE_1158, &OnValue1158Row},
    {P_BEGIN_RACE_WITH_RECORDS, &OnBeginRaceWithRecordsRow},
    {P_SIGNAL_1164, &OnSignal1164Row},
    {P_JUMP, &OnJumpRow},
    {P_BEGIN_RACE_SHORT, &OnBeginRaceShortRow},
    {P_BEST_RECORDS, &OnBestRecordsRow},
    // Chat and community.
    {P_CHAT_MESSAGE, &OnChatMessageRow},
    {P_SET_CHAT_MACROS, &OnSetChatMacrosRow},
    {P_SET_CHAT_MACROS_FAILED, &OnSetChatMacrosFailedRow},
    {P_SET_CHAT_MACROS_OK, &OnSetChatMacrosOkRow},
    {P_CLUB_LIST, &OnClubListRow<P_CLUB_LIST>},
    {P_CLUB_SEARCH_RESULT, &OnClubListRow<P_CLUB_SEARCH_RESULT>},
    {P_CREATE_CLUB_RESULT, &OnCreateClubResultRow},
    {P_JOIN_CLUB_RESULT, &OnJoinClubResultRow},
    {P_DISBAND_CLUB, &OnDisbandClubRow},
    {P_COMMUNITY_LIST, &OnCommunityListRow},
    {P_FRIEND_STATUS, &OnFriendStatusRow},
    {P_EDIT_COMMUNITY_RESULT, &OnEditCommunityResultRow},
    {P_CLUB_INVITATION, &OnClubInvitationRow},
    {P_CLUB_DESCRIPTION, &OnClubDescriptionRow},
    {P_SEND_MAIL_RESULT, &OnSendMailResultRow},
    {P_MAIL, &OnMailRow},
    {P_INVITE_RESULT, &OnInviteResultRow},
    {P_INVITED, &OnInvitedRow},
    {P_FOLLOW_INFO, &OnFollowInfoRow},
    {P_WHERE_RESULT, &OnWhereResultRow},
    {P_WHISPER_RESULT, &OnWhisperResultRow},
    {P_WHISPER_RECEIVED, &OnWhisperReceivedRow},
    {P_PROFILE, &OnProfileRow},
    {P_SERVER_NOTICE, &OnServerNoticeRow},
    {P_MAIL_GIFT, &OnMailGiftRow},
    // Garage, shop and staff.
    {P_OWNED_CARS, &OnOwnedCarsRow},
    {P_BUY_CAR_RESULT, &OnBuyCarResultRow},
    {P_PRESENT_RESULT, &OnPresentResultRow},
    {P_OWNED_PARTS, &OnOwnedPartsRow},
    {P_STAFF_LIST, &OnStaffListRow},
    {P_STAFF_UPDATE, &OnStaffUpdateRow},
    {P_ITEM_LIST, &OnItemListRow},
    {P_PART_RESULT, &OnPartResultRow},
    {P_BUY_PARTS_RESULT, &OnBuyPartsResultRow},
    {P_GARAGE_RESULT, &OnGarageResultRow},
    {P_REPAIR_RESULT, &OnRepairResultRow},
    {P_HIRE_STAFF_RESULT, &OnHireStaffResultRow},
    {P_RENEW_STAFF_RESULT, &OnRenewStaffResultRow},
    {P_SEAT_PART, &OnSeatPartRow},
    // Lobby and room.
    {P_CHANNEL_LIST, &OnChannelListRow},
    {P_LOBBY_PLAYERS, &OnLobbyPlayersRow},
    {P_CREATE_CHANNEL_RESULT, &OnCreateChannelResultRow},
    {P_LEFT_CHANNEL, &OnLeftChannelRow},
    {P_LATENCIES, &OnLatenciesRow},
    {P_TEAM_COUNT, &OnTeamCountRow},
    {P_COURSE, &OnCourseRow},
    {P_STAGE, &OnStageRow},
    {P_ROOM_FLAG_A, &OnRoomByteRow<P_ROOM_FLAG_A, &NetEvents::OnRoomFlagA>},
    {P_ROOM_FLAG_B, &OnRoomByteRow<P_ROOM_FLAG_B, &NetEvents::OnRoomFlagB>},
    {P_ROOM_FLAG_C, &OnRoomByteRow<P_ROOM_FLAG_C, &NetEvents::OnRoomFlagC>},
    {P_ROOM_VALUE, &OnRoomByteRow<P_ROOM_VALUE, &NetEvents::OnRoomValue>},
    {P_OWNER, &OnOwnerRow},
    {P_SEAT_STATE, &OnSeatStateRow},
    {P_FREE_SEATS_STATE, &OnFreeSeatsStateRow},
    {P_ROOM_BYTE_E, &OnRoomByteRow<P_ROOM_BYTE_E, &NetEvents::OnRoomByteE>},
    {P_SEAT_MOVED, &OnSeatMovedRow},
    {P_CHANNEL_ACCESS, &OnChannelAccessRow},
    {P_ROOM_TITLE, &OnRoomTitleRow},
    {P_SEAT_CAR, &OnSeatCarRow},
    {P_SEAT_DRIVING_AIDS, &OnSeatDrivingAidsRow},
    {P_SEAT_READY, &OnSeatReadyRow},
};

using Table = std::array<ClientChannelConn::Handler, ClientChannelConn::kTypeCount>;

// Spreads the rows over an array indexed by type, so a lookup costs one subtraction and one load
// however many rows there are. The order of the rows has no effect, except that of two rows with
// the same type the later one silently wins.
constexpr Table MakeTable()
{
    // The braces set the entries to null, and FindHandler returns that null for a type in range
    // that has no row.
    Table table{};
    for (const Row& row : kRows)
        table[row.type - ClientChannelConn::kFirstType] = row.handler;
    return table;
}

// Being constexpr, the table is worked out by the compiler. A row whose type lies outside the
// kTypeCount types from kFirstType on would index past the array during that evaluation and stop
// the build.
constexpr Table kTable = MakeTable();

}  // namespace

// Takes over the socket and passes it to the base class together with the buffer sizes. The two
// receivers are plain pointers that the destructor does not delete; either may be null, and
// otherwise it has to outlive the calls made from here.
ClientChannelConn::ClientChannelConn(std::unique_ptr<Socket> s, ChannelReports* channelReports, NetEvents* netEvents)
    : Connection(std::move(s), kRecvBufferSize, kSendBufferSize), reports(channelReports), events(netEvents)
{
}

// The cookie identifies the user to the servers, so it is overwritten before the memory is
// released. An ordinary assignment to a dying member could be dropped by the optimiser.
ClientChannelConn::~ClientChannelConn()
{
    WipeSecret(&cookie, sizeof cookie);
}

// Keeps the user number and cookie before sending, because OnUdpServerRow hands them out later.
// The return value only says whether EndSend succeeded; the server's answer comes back through
// AcceptLoginResult.
bool ClientChannelConn::Login(std::uint32_t user, std::uint32_t loginCookie)
{
    userNumber = user;
    cookie = loginCookie;
    // The packet stays open between BeginSend and EndSend. The user number goes first and the
    // cookie second, an order the server's reader depends on.
    PacketBuffer& out = BeginSend(P_CHANNEL_LOGIN);
    out.WriteUint32(userNumber);
    out.WriteUint32(cookie);
    return EndSend();
}

// Gives null both for a type outside the table and for a gap inside it; ProcessPackets treats the
// two alike.
ClientChannelConn::Handler ClientChannelConn::FindHandler(std::uint16_t type)
{
    // The subtraction is done in int, so a type one below kFirstType gives -1 and is caught by the
    // range test, where unsigned arithmetic would give a huge number.
    const int index = type - kFirstType;
    if (index < 0 || index >= kTypeCount)
        return nullptr;
    return kTable[static_cast<std::size_t>(index)];
}

// Called by the login result row. Only the value 1 switches the connection to enciphered traffic;
// any other value leaves the state alone and is just reported, and the function still returns
// true, so a refusal does not stop packet processing.
bool ClientChannelConn::AcceptLoginResult(std::uint8_t result, NetEvents* netEvents)
{
    if (result == 1) {
        if (loggedIn) {
            // The key was wiped with the first acceptance; a second one cannot be honoured.
            LogError("Connection[%d]: channel login accepted twice; closing", GetId());
            return false;
        }
        // Installed here, inside the packet loop, so that the cipher is in place before the next
        // header is read. A later switch would leave the following packets to be read without it.
        auto cipher = std::make_unique<Rc4Cipher>();
        // SetKey makes its own copy. That matters because SessionKey points at the shared storage,
        // which is wiped as soon as the cipher has been handed over.
        cipher->SetKey(SessionKey());
        SetCipher(std::move(cipher));
        // From here on the cipher holds the key. Wiping before SetKey would schedule both
        // directions from zeros instead.
        WipeSessionKey();
        loggedIn = true;
    }
    // Raised last, after the cipher is set and loggedIn is true, so a receiver that answers from
    // within the event already sends through the cipher.
    if (netEvents)
        netEvents->OnChannelLoginResult(result);
    return true;
}

void ClientChannelConn::OnConnected()
{
    if (reports)
        reports->OnChannelConnected();
}

// Passes on whether a logout had been sent, so the receiver can tell a disconnect that was asked
// for from a lost connection.
void ClientChannelConn::OnDisconnected()
{
    if (reports)
        reports->OnChannelDisconnected(IsLogoutSent());
}

// The two file callbacks go to events and not to reports, and without arguments: the receiver has
// to know from the earlier offer which file is meant.
void ClientChannelConn::OnFileReceived()
{
    if (events)
        events->OnBestFileReceived();
}

void ClientChannelConn::OnFileReceiveFailed()
{
    if (events)
        events->OnBestFileFailed();
}

// Handles packets until ReadPacketHeader has no further one to give, and then returns true. It
// returns false as soon as one is refused, leaving whatever follows it unprocessed.
bool ClientChannelConn::ProcessPackets()
{
    std::uint16_t length;
    std::uint32_t sequence;
    std::uint16_t type;
    while (ReadPacketHeader(&length, &sequence, &type)) {
        // Looked up anew for each packet. The handler gets the connection itself, because the
        // decoders read the payload from it, and the events pointer, which may be null.
        const Handler handler = FindHandler(type);
        // The table goes first, so a row takes precedence over the built-in handling of the same
        // type. Types without a row fall to HandleBuiltinPacket, whose false means the same as a
        // row's: stop here.
        const bool go = handler ? handler(*this, events) : HandleBuiltinPacket(type);
        if (!go)
            return false;
    }
    return true;
}
