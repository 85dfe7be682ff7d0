// The rooms the test server learns from its clients: the channel list, the lobby's players,
// creating, joining and leaving a room, its owner, and the relays of the room's settings, seats,
// cars and ready flags to everybody in it (TestServer.h lists the commands and reports).

#include "tools/testserver/TestServer.h"

#include "car/PartCounts.h"
#include "car/PartTypes.h"
#include "net/RecordKinds.h"
#include "tools/testserver/Wire.h"

#include "core/Text.h"

#include <algorithm>

using namespace testserver;

namespace {

// Keeps the server's rooms and answers the room messages of its clients. OnRoomMessage parses a
// body with Reader, changes the Room and its seats, then queues a reply to the sender or a
// broadcast to the streams seated there. Stream and seat refer to each other, the stream by room
// id and seat index, the seat by streamId, so SeatStream sets both sides and LeaveRoom clears
// both. A seat taken with streamId 0 is a bot, placed by the "room" command. Several message types
// go both ways: the type a client sends is also the type relayed.
enum : std::uint16_t {
    kChannelListRequest = 1002,
    kLobbyPlayersRequest = 1003,
    kChannelList = 1005,
    kLobbyPlayers = 1006,
    kCreateChannel = 1007,
    kCreateChannelResult = 1008,
    kJoinChannel = 1011,
    kJoinChannelResultType = 1012,
    kUserJoined = 1014,
    kUserLeft = 1015,
    kLeaveChannel = 1013,
    kLeftChannel = 1016,
    kReportLatency = 1017,
    kLatencies = 1018,
    kMyCarInfo = 1066,
    kCourse = 1094,
    kStage = 1095,
    kRoomFlagB = 1097,
    kOwner = 1100,
    kSeatState = 1102,
    kFreeSeatsState = 1103,
    kRoomTitle = 1109,
    kSeatCar = 1110,
    kSeatDrivingAids = 1119,
    kReady = 1120,
    kSeatReady = 1121,
};

// Seats 0 to 11 are for drivers and 12 to 13 for observers. Loops up to kDriverSeats leave the
// observers out, and loops from kDriverSeats visit only them.
constexpr int kSeatCount = 14;
constexpr int kDriverSeats = 12;
constexpr std::uint32_t kListPage = 8;
constexpr std::uint32_t kAidsBytes = 5;
// These values go over the wire as they are, as the first byte of a SeatRecord and in kSeatState,
// so they cannot be renumbered on the server alone.
constexpr std::uint32_t kSeatClosed = 0;
constexpr std::uint32_t kSeatOpen = 1;
constexpr std::uint32_t kSeatTaken = 2;

// Reads a wstr at at; false when the body is too short.
bool ReadWide(const std::uint8_t* body, std::uint32_t length, std::uint32_t& at, std::u16string& out)
{
    // The subtraction is unsigned: with at past length it wraps to a huge number and passes the
    // first test, which is why the second one is needed.
    if (length - at < 2 || at > length)
        return false;
    const std::uint32_t count = GetU16(body + at);
    at += 2;
    // The count is in 16-bit units, not bytes. With 5 bytes left there is room for 2 units, so a
    // count of 3 fails before anything is read past the end.
    if ((length - at) / 2 < count)
        return false;
    out.clear();
    for (std::uint32_t n = 0; n < count; ++n)
        out += static_cast<char16_t>(GetU16(body + at + 2 * n));
    at += 2 * count;
    return true;
}

// Reads a body field by field and remembers the first failure. After it ok stays false and the
// number reads return 0, so a handler can read its whole layout and test Done() once at the end.
// Until that test the values mean nothing.
struct Reader {
    const std::uint8_t* body;
    std::uint32_t length;
    std::uint32_t at = 0;
    bool ok = true;
    std::uint32_t U8()
    {
        if (!ok || length - at < 1) {
            ok = false;
            return 0;
        }
        return body[at++];
    }
    std::uint32_t U16()
    {
        if (!ok || length - at < 2) {
            ok = false;
            return 0;
        }
        at += 2;
        return GetU16(body + at - 2);
    }
    std::uint32_t U32()
    {
        if (!ok || length - at < 4) {
            ok = false;
            return 0;
        }
        at += 4;
        return GetU32(body + at - 4);
    }
    std::u16string Wide()
    {
        std::u16string text;
        if (ok && !ReadWide(body, length, at, text))
            ok = false;
        return text;
    }
    // The body must be used up exactly: one byte too many is refused just like one too few.
    bool Done() const { return ok && at == length; }
};

}  // namespace

// Builds the room's description, used both for each entry of the channel list and inside the join
// reply. The order and widths of the fields are the wire layout, so a change here changes both
// messages.
std::vector<std::uint8_t> TestServer::RoomInfo(const Room& room) const
{
    std::vector<std::uint8_t> out;
    int players = 0;
    // Only driver seats count as players, bots included; a taken observer seat does not raise the
    // number.
    for (int n = 0; n < kDriverSeats; ++n)
        players += room.seats[n].state == kSeatTaken ? 1 : 0;
    // Watchable while an observer seat is open.
    bool watchable = false;
    for (int n = kDriverSeats; n < kSeatCount; ++n)
        watchable = watchable || room.seats[n].state == kSeatOpen;
    // These bits differ from the ones a client sends in kCreateChannel, where flagB is 1 and
    // private is 4. A private room with flagB and an open observer seat gives 1 + 2 + 8 + 32 = 43.
    const std::uint32_t flags = 1u /* joinable */ | (watchable ? 2u : 0u) | (room.flagD ? 4u : 0u) | (room.flagB ? 8u : 0u) |
                                (room.flagC ? 16u : 0u) | (room.privateRoom ? 32u : 0u) | (room.wide ? 128u : 0u) |
                                (room.flagA ? 256u : 0u);
    PutU16(out, flags);
    PutWide(out, room.title);
    out.push_back(static_cast<std::uint8_t>(room.gameMode));
    PutU32(out, room.id);
    out.push_back(static_cast<std::uint8_t>(players));
    out.push_back(static_cast<std::uint8_t>(room.playerLimit));
    out.push_back(static_cast<std::uint8_t>(room.course));
    out.push_back(static_cast<std::uint8_t>(room.laps));
    out.push_back(static_cast<std::uint8_t>(room.stage));
    out.push_back(static_cast<std::uint8_t>(room.value));
    out.push_back(static_cast<std::uint8_t>(room.teams));
    PutU16(out, room.gradeMin);
    PutU16(out, room.gradeMax);
    PutU16(out, room.further1);
    PutU16(out, room.further2);
    out.push_back(static_cast<std::uint8_t>(room.licenceMin));
    out.push_back(static_cast<std::uint8_t>(room.licenceMax));
    PutU16(out, room.ownerRating);
    return out;
}

// A seat that is not taken is a single state byte; the name, address, car and the rest follow only
// for a taken one. Callers put the seat index in front themselves.
std::vector<std::uint8_t> TestServer::SeatRecord(const RoomSeat& seat) const
{
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(seat.state)};
    if (seat.state != kSeatTaken)
        return out;
    PutWide(out, seat.name);
    out.push_back(seat.ready ? 1 : 0);
    PutU32(out, seat.address.ip);
    PutU16(out, seat.address.port);
    out.push_back(static_cast<std::uint8_t>(seat.grid));
    out.insert(out.end(), seat.car.begin(), seat.car.end());
    out.push_back(0);   // driver
    out.push_back(static_cast<std::uint8_t>(seat.completion));
    out.push_back(static_cast<std::uint8_t>(seat.podium));
    out.insert(out.end(), seat.aids.begin(), seat.aids.end());
    return out;
}

// The owner is stored as a seat index, which means something only within the stream's own room, so
// the room is looked up first.
bool TestServer::IsRoomOwner(const Stream& stream)
{
    const Room* room = FindRoom(stream.room);
    return room && room->owner == stream.seat;
}

// The pointer leads into rooms itself, so changes through it are lasting, and it dangles once
// LeaveRoom has erased that room.
TestServer::Room* TestServer::FindRoom(std::uint32_t id)
{
    auto it = rooms.find(id);
    return it == rooms.end() ? nullptr : &it->second;
}

// Goes from the seats to the streams by id, so a packet reaches only those seated at this moment:
// change the seats first, then broadcast. Bots are passed over, since no connection stands behind
// streamId 0.
void TestServer::BroadcastRoom(const Room& room, std::uint16_t type, const std::vector<std::uint8_t>& body,
                               const Stream* except)
{
    for (const RoomSeat& seat : room.seats) {
        if (seat.state != kSeatTaken || seat.streamId == 0)
            continue;
        for (auto& s : streams)
            if (s->id == seat.streamId && !s->closing && s.get() != except)
                QueuePacket(*s, type, body);
    }
}

// The car a seat shows: carId, owned, 45 part ids and 144 decals, from the account's garage
// (the default parts where it fits none).
std::vector<std::uint8_t> TestServer::GarageCarSetup(const Account* account, std::uint32_t itemId, bool owned,
                                                     std::uint32_t carId) const
{
    // Everything starts as 0, and this is what is sent for each part type where the garage has
    // nothing fitted, and for a car that is not owned.
    std::uint32_t parts[kPartTypeCount] = {};
    if (owned && account) {
        // For an owned car the carId passed in is dropped: callers may have put the item id there.
        // It is looked up by item id instead and stays 0 when the garage has no such car.
        carId = 0;
        const std::vector<std::uint8_t>& cars = account->garage.cars;
        // A car record is 10 bytes, with the carId at offset 0 and the item id at offsets 1 to 4.
        // The test at + 10 skips an incomplete record at the end.
        for (std::size_t at = 0; at + 10 <= cars.size(); at += 10)
            if (GetU32(cars.data() + at + 1) == itemId)
                carId = cars[at];
        for (const std::vector<std::uint8_t>& part : account->garage.parts) {
            // itemId u32, carId u8, type u8, id u16, parent u32, flag u32, state u8
            const std::uint32_t type = part[5];
            // By the layout above, offset 8 is the parent and offset 16 the state, so this takes
            // the parts whose parent is this car and whose state is 0. The check of type keeps the
            // index inside parts; decals have their own block below.
            if (GetU32(part.data() + 8) == itemId && part[16] == 0 && type < kPartTypeCount && type != kPartDecal)
                parts[type] = GetU16(part.data() + 6);
        }
    }
    std::vector<std::uint8_t> setup{static_cast<std::uint8_t>(carId), static_cast<std::uint8_t>(owned ? 1 : 0)};
    for (std::uint32_t part : parts)
        PutU16(setup, part);
    // The decal block is always present and zeroed, 6 bytes a slot, so the setup has the same
    // length for every car and the fields after it in SeatRecord stay in place.
    setup.resize(setup.size() + kDecalSlotCount * 6, 0);
    return setup;
}

// Puts a stream into a seat and links the two. It does not ask whether the seat is free or the
// stream already sits elsewhere; callers check that first. It sends nothing either: the messages
// are up to the caller.
void TestServer::SeatStream(Room& room, int seatIndex, Stream& stream, std::uint32_t carItem, bool owned,
                            std::uint32_t carId)
{
    RoomSeat& seat = room.seats[seatIndex];
    // Clears what an earlier holder left behind, such as the ready flag.
    seat = RoomSeat();
    seat.state = kSeatTaken;
    seat.streamId = stream.id;
    seat.name = Utf8ToUtf16(stream.channelAccount ? stream.channelAccount->playerName : "");
    seat.address = SeatAddress(stream);
    seat.car = GarageCarSetup(stream.channelAccount, carItem, owned, carId);
    seat.aids.assign(kAidsBytes, 0);
    // The newcomer starts at the front; the others move back one place.
    for (int n = 0; n < kDriverSeats; ++n)
        if (n != seatIndex && room.seats[n].state == kSeatTaken)
            ++room.seats[n].grid;
    seat.grid = 0;
    stream.room = room.id;
    stream.seat = seatIndex;
}

// Takes a stream out of its room, for its own request and for a kick alike. The room may be gone
// afterwards, so callers must not use a Room pointer or reference taken before unless somebody
// else is still seated.
void TestServer::LeaveRoom(Stream& stream, bool kicked)
{
    Room* room = FindRoom(stream.room);
    // A stream that sits in no room is left as it is and gets no answer.
    if (!room || stream.seat < 0 || stream.seat >= kSeatCount)
        return;
    const int seatIndex = stream.seat;
    stream.racing = false;
    // The place must be read before the seat is reset, because closing the gap below depends on
    // it.
    const int place = room->seats[seatIndex].grid;
    room->seats[seatIndex] = RoomSeat();
    room->seats[seatIndex].state = kSeatOpen;
    // Closes the gap in the grid. With places 0, 1, 2 and 3 taken and 1 leaving, 2 and 3 become 1
    // and 2, while 0 stays.
    for (int n = 0; n < kDriverSeats; ++n)
        if (room->seats[n].state == kSeatTaken && room->seats[n].grid > place)
            --room->seats[n].grid;
    const std::uint32_t id = stream.room;
    stream.room = 0;
    stream.seat = -1;
    std::vector<std::uint8_t> left;
    PutU32(left, id);
    QueuePacket(stream, kLeftChannel, left);
    Report(std::string("room id=") + std::to_string(id) + (kicked ? " kicked=" : " left=") +
           std::to_string(seatIndex));
    // The seat is already empty here, so the one who left does not get this; his own notice was
    // kLeftChannel.
    BroadcastRoom(*room, kUserLeft, {static_cast<std::uint8_t>(seatIndex)}, nullptr);
    // Those still loading no longer wait for the one who left.
    BeginWhenLoaded(*room);
    bool anybody = false;
    for (const RoomSeat& seat : room->seats)
        anybody = anybody || (seat.state == kSeatTaken && seat.streamId != 0);
    // Bots do not keep a room open, but a room made by the "room" command stays even when empty,
    // so that players can join it again.
    if (!anybody && !room->scripted) {
        Report("room id=" + std::to_string(id) + " closed");
        rooms.erase(id);
        // The room pointer is dead after the erase, so nothing below may run.
        return;
    }
    // When nobody is left in a scripted room the owner still names the emptied seat. kJoinChannel
    // notices that this seat is not taken and gives the room to the next one who joins.
    if (room->owner == seatIndex && anybody) {
        // The player who has been in the room longest (the back of the grid) owns it now.
        int best = -1;
        // Bots are skipped, so ownership passes to a connected player. Places 1, 4 and 2 in seats
        // 0, 3 and 5 make seat 3 the owner; equal places go to the lower seat.
        for (int n = 0; n < kSeatCount; ++n) {
            const RoomSeat& seat = room->seats[n];
            if (seat.state == kSeatTaken && seat.streamId != 0 && (best < 0 || seat.grid > room->seats[best].grid))
                best = n;
        }
        room->owner = best;
        // An owner starts out ready, here as when creating or joining.
        room->seats[best].ready = true;
        Report("room id=" + std::to_string(id) + " owner=" + std::to_string(best));
        BroadcastRoom(*room, kOwner, {static_cast<std::uint8_t>(best)}, nullptr);
    }
}

// Handles one message from a client. It returns false, with bodyOk cleared, only for a body that
// does not fit its layout; a request that is understood but turned down or ignored still returns
// true. handled turns false for types that are not dealt with here.
bool TestServer::OnRoomMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                               std::string& facts, bool& bodyOk, bool& handled)
{
    handled = true;
    Reader in{body, length};
    // Taken before the first switch but used only after it. The cases there that can add or erase
    // rooms return at once, so the pointer is still good for the relays.
    Room* room = FindRoom(stream.room);
    const auto refuse = [&] {
        bodyOk = false;
        return false;
    };
    switch (type) {
    case kChannelListRequest: {
        const std::uint32_t mode = in.U8();
        const std::uint32_t page = in.U16();
        if (!in.Done())
            return refuse();
        std::vector<const Room*> listed;
        for (const auto& [id, r] : rooms)
            if (r.gameMode == mode)
                listed.push_back(&r);
        // Rounds up: 17 rooms with 8 to a page give (17 + 7) / 8 = 3 pages, and no rooms give 0.
        const std::uint32_t pages = static_cast<std::uint32_t>((listed.size() + kListPage - 1) / kListPage);
        std::vector<std::uint8_t> out{static_cast<std::uint8_t>(mode)};
        PutU16(out, page);
        PutU16(out, pages);
        // Pages count from 0. Of 17 rooms, page 2 runs from 16 to 17 and holds one. A page past
        // the end has both bounds cut to 17 and answers with an empty list, not an error.
        const std::size_t from = std::min<std::size_t>(listed.size(), page * kListPage);
        const std::size_t to = std::min<std::size_t>(listed.size(), from + kListPage);
        out.push_back(static_cast<std::uint8_t>(to - from));
        for (std::size_t n = from; n < to; ++n) {
            const std::vector<std::uint8_t> info = RoomInfo(*listed[n]);
            out.insert(out.end(), info.begin(), info.end());
        }
        facts += " mode=" + std::to_string(mode) + " page=" + std::to_string(page) + " count=" + std::to_string(to - from);
        QueuePacket(stream, kChannelList, out);
        return true;
    }
    case kLobbyPlayersRequest: {
        const std::uint32_t location = in.U16();
        if (!in.Done())
            return refuse();
        std::vector<std::uint8_t> names;
        int count = 0;
        for (auto& s : streams) {
            // Location 1 asks for the players who are in a room, any other value for those who are
            // not. At most 80 names are sent.
            if (s->closing || s->port != Port::Channel || !s->channelAccount || !s->channelAccount->hasPlayer ||
                (s->room != 0) != (location == 1) || count == 80)
                continue;
            PutWide(names, Utf8ToUtf16(s->channelAccount->playerName));
            names.push_back(static_cast<std::uint8_t>(s->channelAccount->licenseLevel));
            ++count;
        }
        std::vector<std::uint8_t> out{static_cast<std::uint8_t>(location)};
        PutU16(out, static_cast<std::uint32_t>(count));
        out.insert(out.end(), names.begin(), names.end());
        QueuePacket(stream, kLobbyPlayers, out);
        return true;
    }
    case kCreateChannel: {
        Room created;
        const std::uint32_t flags = in.U8();
        created.flagB = (flags & 1) != 0;
        created.flagC = (flags & 2) != 0;
        created.privateRoom = (flags & 4) != 0;
        created.flagA = (flags & 32) != 0;
        created.title = in.Wide();
        created.gameMode = in.U8();
        created.teams = in.U8();
        created.playerLimit = in.U8();
        // The password is in the body only when the private bit was set; reading it otherwise
        // would shift every field after it.
        if (created.privateRoom)
            created.password = in.Wide();
        created.course = in.U8();
        created.laps = in.U8();
        created.stage = in.U8();
        created.value = in.U8();
        created.gradeMin = in.U16();
        created.gradeMax = in.U16();
        created.wide = in.U8() != 0;
        created.further1 = in.U16();
        created.further2 = in.U16();
        created.licenceMin = in.U8();
        created.licenceMax = in.U8();
        created.ownerRating = in.U16();
        // Nothing has been stored up to here, so a bad body or a limit above 12 leaves no trace
        // and uses up no room id.
        if (!in.Done() || created.playerLimit > kDriverSeats)
            return refuse();
        facts += " title=" + Escape(Utf16ToUtf8(created.title)) + " limit=" + std::to_string(created.playerLimit);
        std::vector<std::uint8_t> out;
        // A well-formed request that is turned down gets room id 0 in the result, which stands for
        // no room.
        if (!createRooms || stream.room != 0 || !stream.channelAccount) {
            PutU32(out, 0);
            QueuePacket(stream, kCreateChannelResult, out);
            return true;
        }
        created.id = nextRoomId++;
        // A limit of 8 opens seats 0 to 7, closes 8 to 11 and opens the observer seats 12 and 13.
        for (int n = 0; n < kSeatCount; ++n)
            created.seats[n].state = n < static_cast<int>(created.playerLimit) || n >= kDriverSeats ? kSeatOpen : kSeatClosed;
        // From here on only the copy in rooms counts. SeatStream has to work on that one, since
        // changes to created would be lost.
        Room& made = rooms[created.id] = created;
        // No car is named at creation, so the setup is all zeros until the creator's kMyCarInfo
        // fills it.
        SeatStream(made, 0, stream, 0, false, 0);
        made.owner = 0;
        made.seats[0].ready = true;
        PutU32(out, made.id);
        QueuePacket(stream, kCreateChannelResult, out);
        Report("room id=" + std::to_string(made.id) + " created by=" + Escape(stream.channelAccount->name));
        return true;
    }
    case kJoinChannel: {
        const std::uint32_t id = in.U32();
        const std::u16string password = in.Wide();
        const std::uint32_t mode = in.U8();
        const bool owned = in.U8() != 0;
        const std::uint32_t carItem = in.U32();
        const std::uint32_t grade = in.U8();
        const std::uint32_t performance = in.U32();
        if (!in.Done())
            return refuse();
        (void)grade;
        // A joiner who names no car (the game's join does not) is measured by the room itself:
        // his game offers the car change until he has a car of the room's grade range.
        Room* target = FindRoom(id);
        std::uint8_t result = 1;
        int free = -1;
        const bool observer = mode == 3;
        if (target) {
            // Mode 3 searches only seats 12 and 13, other modes only 0 to 11, and the first open
            // seat wins. Closed seats are not offered.
            for (int n = observer ? kDriverSeats : 0; n < (observer ? kSeatCount : kDriverSeats) && free < 0; ++n)
                if (target->seats[n].state == kSeatOpen)
                    free = n;
        }
        // Both limits below are off when their maximum is 0. With a licence range of 3 to 5 a
        // joiner of level 2 gets result 9. The grade range also does not apply to wide rooms or
        // observers.
        const std::uint32_t licence = stream.channelAccount ? stream.channelAccount->licenseLevel : 0;
        // The first reason that applies is the one reported: 2 for no such room or already seated
        // in one, 6 for banned, 4 for a wrong password, 3 for full, 9 for licence or grade. A null
        // target must be caught first, as the later tests use it.
        if (!target || stream.room != 0)
            result = 2;
        else if (std::find(target->banned.begin(), target->banned.end(),
                           stream.channelAccount ? stream.channelAccount->playerName : "") != target->banned.end())
            result = 6;
        else if (target->privateRoom && password != target->password)
            result = 4;
        else if (free < 0)
            result = 3;
        else if ((target->licenceMax != 0 && (licence < target->licenceMin || licence > target->licenceMax)) ||
                 (!target->wide && target->gradeMax != 0 && !observer && carItem != 0 &&
                  (performance < target->gradeMin || performance > target->gradeMax)))
            result = 9;
        facts += " room=" + std::to_string(id) + " result=" + std::to_string(result);
        if (result != 1) {
            std::vector<std::uint8_t> out{result};
            PutU32(out, id);
            QueuePacket(stream, kJoinChannelResultType, out);
            return true;
        }
        SeatStream(*target, free, stream, carItem, owned, carItem);
        // A room without a present owner goes to the joiner. This must be settled before the reply
        // is built, because the reply carries the owner's seat.
        if (target->owner < 0 || target->seats[target->owner].state != kSeatTaken) {
            target->owner = free;
            target->seats[free].ready = true;
        }
        std::vector<std::uint8_t> out{1};
        // Built after SeatStream, so the player count already includes a joining driver.
        const std::vector<std::uint8_t> info = RoomInfo(*target);
        out.insert(out.end(), info.begin(), info.end());
        out.push_back(static_cast<std::uint8_t>(target->owner));
        out.push_back(static_cast<std::uint8_t>(free));
        out.push_back(0);
        QueuePacket(stream, kJoinChannelResultType, out);
        // The seats as arrivals (mode 0) from the back of the grid to the front, the newcomer
        // last: each arrival goes to the front, so the joiner's grid comes out as the room's.
        std::vector<int> order;
        for (int n = 0; n < kSeatCount; ++n)
            if (target->seats[n].state == kSeatTaken)
                order.push_back(n);
        // With the joiner at 0, A at 1 and B at 2, the order sent is B, A, joiner. B arrives at 0,
        // A pushes it to 1, and the joiner pushes them to 1 and 2, as in the room.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if ((a == free) != (b == free))
                return b == free;
            return target->seats[a].grid > target->seats[b].grid;
        });
        for (int n : order) {
            std::vector<std::uint8_t> joined{0, static_cast<std::uint8_t>(n)};
            const std::vector<std::uint8_t> record = SeatRecord(target->seats[n]);
            joined.insert(joined.end(), record.begin(), record.end());
            QueuePacket(stream, kUserJoined, joined);
        }
        // The seats nobody holds: open or closed as the room has them.
        for (int n = 0; n < kSeatCount; ++n)
            if (target->seats[n].state != kSeatTaken)
                QueuePacket(stream, kSeatState,
                            {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(target->seats[n].state)});
        std::vector<std::uint8_t> joined{0, static_cast<std::uint8_t>(free)};
        const std::vector<std::uint8_t> record = SeatRecord(target->seats[free]);
        joined.insert(joined.end(), record.begin(), record.end());
        // The joiner is left out, having had his own arrival in the loop above; a second one would
        // move his grid again.
        BroadcastRoom(*target, kUserJoined, joined, &stream);
        Report("room id=" + std::to_string(id) + " joined=" + std::to_string(free) + " by=" +
               Escape(stream.channelAccount ? stream.channelAccount->name : ""));
        return true;
    }
    case kLeaveChannel:
        if (!in.Done())
            return refuse();
        LeaveRoom(stream, false);
        return true;
    default:
        break;
    }
    // Without a room these types count as handled and are dropped with their bodies unread. Types
    // not named here are passed back as unhandled.
    if (!room) {
        // The relays below need a room the server knows.
        handled = type == kReportLatency || type == kMyCarInfo || type == kCourse || type == kStage ||
                  type == kRoomFlagB || type == kSeatState || type == kFreeSeatsState || type == kRoomTitle ||
                  type == kReady || type == kDrivingAids;
        return true;
    }
    const bool owner = room->owner == stream.seat;
    const std::uint8_t seat = static_cast<std::uint8_t>(stream.seat);
    switch (type) {
    case kReportLatency: {
        const std::uint32_t at = in.U8();
        const std::uint32_t latency = in.U32();
        if (!in.Done() || at >= kSeatCount)
            return refuse();
        // The value goes to the sender's own seat; the seat number in the body is only checked for
        // range. Everybody then gets the whole table, not just the changed entry.
        room->latencies[stream.seat] = latency;
        std::vector<std::uint8_t> out{kSeatCount};
        for (std::uint32_t value : room->latencies)
            PutU32(out, value);
        BroadcastRoom(*room, kLatencies, out, nullptr);
        return true;
    }
    case kMyCarInfo: {
        const bool owned = in.U8() != 0;
        const std::uint32_t id = in.U32();
        // These four values are read only to step over them, so that the grades come from the
        // right offset and Done() holds.
        in.U8();
        in.U32();
        in.U32();
        in.U32();
        const std::uint32_t gradeMin = in.U32();
        const std::uint32_t gradeMax = in.U32();
        if (!in.Done())
            return refuse();
        RoomSeat& own = room->seats[stream.seat];
        own.car = GarageCarSetup(stream.channelAccount, id, owned, id);
        // The room's grade range follows the owner's car; other players' reports change only their
        // own seat. Later joiners are measured against this range.
        if (owner) {
            room->gradeMin = gradeMin;
            room->gradeMax = gradeMax;
        }
        facts += " car=" + std::to_string(own.car[0]);
        std::vector<std::uint8_t> out{seat};
        out.insert(out.end(), own.car.begin(), own.car.end());
        BroadcastRoom(*room, kSeatCar, out, nullptr);
        return true;
    }
    case kCourse:
    case kStage:
    case kRoomFlagB:
    case kFreeSeatsState:
    case kRoomTitle: {
        // The message is accepted without a word and without its body being looked at, so the
        // sender does not see that nothing changed.
        if (!owner)
            return true;   // only the owner changes the room
        if (type == kCourse) {
            room->course = in.U8();
            room->stage = in.U8();
            room->laps = in.U8();
        } else if (type == kStage) {
            room->stage = in.U8();
            room->laps = in.U8();
        } else if (type == kRoomFlagB) {
            room->flagB = in.U8() != 0;
        } else if (type == kRoomTitle) {
            room->title = in.Wide();
        } else {
            const std::uint32_t state = in.U8();
            for (int n = 0; n < kSeatCount; ++n)
                if (room->seats[n].state != kSeatTaken)
                    room->seats[n].state = state;
        }
        if (!in.Done())
            return refuse();
        // The owner's body goes out unchanged under the same type, to the owner as well.
        BroadcastRoom(*room, type, std::vector<std::uint8_t>(body, body + length), nullptr);
        return true;
    }
    case kSeatState: {
        const std::uint32_t target = in.U8();
        const std::uint32_t state = in.U8();
        if (!in.Done() || target >= kSeatCount)
            return refuse();
        if (!owner)
            return true;
        RoomSeat& victim = room->seats[target];
        // Any state sent for another's taken seat is a kick; the value itself is not used. If the
        // owner names his own seat, neither branch applies and nothing happens.
        if (victim.state == kSeatTaken && static_cast<int>(target) != stream.seat) {
            // A kick: the kicked player leaves the room; a scripted bot's seat simply empties.
            if (victim.streamId == 0) {
                // A bot has no stream for LeaveRoom to work on, so the seat is emptied and the
                // grid closed up here in the same way.
                const int place = victim.grid;
                victim = RoomSeat();
                victim.state = kSeatOpen;
                for (int n = 0; n < kDriverSeats; ++n)
                    if (room->seats[n].state == kSeatTaken && room->seats[n].grid > place)
                        --room->seats[n].grid;
                Report("room id=" + std::to_string(room->id) + " kicked=" + std::to_string(target));
                BroadcastRoom(*room, kUserLeft, {static_cast<std::uint8_t>(target)}, nullptr);
                return true;
            }
            for (auto& s : streams)
                if (s->id == victim.streamId && !s->closing)
                    LeaveRoom(*s, true);
            return true;
        }
        if (victim.state != kSeatTaken) {
            victim.state = state;
            BroadcastRoom(*room, kSeatState, {static_cast<std::uint8_t>(target), static_cast<std::uint8_t>(state)},
                          nullptr);
        }
        return true;
    }
    case kReady: {
        const std::uint32_t ready = in.U8();
        if (!in.Done())
            return refuse();
        room->seats[stream.seat].ready = ready != 0;
        BroadcastRoom(*room, kSeatReady, {seat, static_cast<std::uint8_t>(ready ? 1 : 0)}, nullptr);
        return true;
    }
    case kDrivingAids: {
        // The body is kept and relayed as plain bytes, so its length is the only thing checked.
        // SeatRecord puts the same bytes at its end without a length, which is why they must be
        // exactly kAidsBytes.
        if (length != kAidsBytes)
            return refuse();
        room->seats[stream.seat].aids.assign(body, body + length);
        std::vector<std::uint8_t> out{seat};
        out.insert(out.end(), body, body + length);
        BroadcastRoom(*room, kSeatDrivingAids, out, nullptr);
        return true;
    }
    default:
        handled = false;
        return true;
    }
}

// Adds the "create" and "room" commands. Each returns an empty string on success and otherwise the
// text of the error.
void TestServer::RegisterRoomCommands()
{
    // Sets whether kCreateChannel makes rooms from now on; rooms that exist are not touched. With
    // both words given, refuse wins.
    commands["create"] = [this](const Arguments&, const std::vector<std::string>& words) -> std::string {
        if (std::find(words.begin(), words.end(), "refuse") != words.end())
            createRooms = false;
        else if (std::find(words.begin(), words.end(), "accept") != words.end())
            createRooms = true;
        else
            return "accept or refuse needed";
        return "";
    };
    // room [title=T] [mode=M] [limit=L] [course=C] [licence=MIN-MAX] [rating=R] [private=PWD]
    //      [flags=abcdw] [bots=S,...] [botcar=C] [botready=0|1] [owner=guest] [grade=MIN-MAX]
    //      [time=0|1] (the room's time of day: 1 races at night)
    commands["room"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Room made;
        // The id is taken first because the default title contains it, so a command that fails
        // later still uses up a number.
        made.id = nextRoomId++;
        std::uint32_t value;
        // A missing key counts as success and leaves the default in place; only a value that does
        // not parse fails.
        const auto number = [&](const char* key, std::uint32_t& out) {
            auto it = args.find(key);
            return it == args.end() || ParseNumber(it->second, &out);
        };
        // Splits at the first dash: 3-7 gives 3 and 7. A single number without a dash is an error.
        const auto range = [&](const char* key, std::uint32_t& lo, std::uint32_t& hi) {
            auto it = args.find(key);
            if (it == args.end())
                return true;
            const std::size_t dash = it->second.find('-');
            return dash != std::string::npos && ParseNumber(it->second.substr(0, dash), &lo) &&
                   ParseNumber(it->second.substr(dash + 1), &hi);
        };
        std::string title = "Room" + std::to_string(made.id);
        if (args.count("title") && !Unescape(args.at("title"), title))
            return "bad title";
        made.title = Utf8ToUtf16(title);
        made.playerLimit = 8;
        made.gameMode = kGameModeRace;
        made.course = 1;
        made.laps = 1;
        if (!number("mode", made.gameMode) || !number("limit", made.playerLimit) || !number("course", made.course) ||
            !number("rating", made.ownerRating) || !range("licence", made.licenceMin, made.licenceMax) ||
            !range("grade", made.gradeMin, made.gradeMax) || !number("time", made.value) ||
            made.playerLimit > kDriverSeats || made.value > 1)
            return "bad number";
        if (args.count("private")) {
            made.privateRoom = true;
            made.password = Utf8ToUtf16(args.at("private"));
        }
        if (args.count("flags")) {
            const std::string& f = args.at("flags");
            made.flagA = f.find('a') != std::string::npos;
            made.flagB = f.find('b') != std::string::npos;
            made.flagC = f.find('c') != std::string::npos;
            made.flagD = f.find('d') != std::string::npos;
            made.wide = f.find('w') != std::string::npos;
        }
        for (int n = 0; n < kSeatCount; ++n)
            made.seats[n].state = n < static_cast<int>(made.playerLimit) || n >= kDriverSeats ? kSeatOpen : kSeatClosed;
        std::uint32_t botCar = 1;
        std::uint32_t botReady = 0;
        if (!number("botcar", botCar) || !number("botready", botReady))
            return "bad number";
        if (args.count("bots")) {
            std::string list = args.at("bots");
            std::size_t at = 0;
            // For "2,5" the pieces start at 0 and 2; after the last one at becomes 4, past the
            // size of 3, and the loop ends. One bad seat drops the whole command, since the room
            // is not yet stored.
            while (at <= list.size()) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                if (!ParseNumber(list.substr(at, comma - at), &value) || value >= kDriverSeats)
                    return "bad bots";
                RoomSeat& bot = made.seats[value];
                bot.state = kSeatTaken;
                bot.name = u"bot" + Utf8ToUtf16(std::to_string(value));
                bot.car = GarageCarSetup(nullptr, 0, false, botCar);
                bot.aids.assign(kAidsBytes, 0);
                bot.ready = botReady != 0;
                // Each new bot goes to the front as a joining player does. For "2,5" bot 5 has
                // place 0 and bot 2 place 1.
                for (int n = 0; n < kDriverSeats; ++n)
                    if (n != static_cast<int>(value) && made.seats[n].state == kSeatTaken)
                        ++made.seats[n].grid;
                // The first bot listed owns the room, whichever seat it has. While it holds its
                // seat, joining players do not become owner.
                if (made.owner < 0)
                    made.owner = static_cast<int>(value);
                at = comma + 1;
            }
        }
        // owner=guest: the bots own nothing; the first player to join owns the room.
        if (args.count("owner") && args.at("owner") == "guest")
            made.owner = -1;
        // Keeps LeaveRoom from closing the room when the last player goes.
        made.scripted = true;
        rooms[made.id] = made;
        Report("room id=" + std::to_string(made.id) + " scripted");
        return "";
    };
}
