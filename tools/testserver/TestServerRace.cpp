// The race part of the test server: a room with the test's clients and one scripted peer in its
// seats, the race messages, the car-state relay and the UDP server's acknowledgement modes
// (TestServer.h lists the commands and reports).

#include "tools/testserver/TestServer.h"

#include "net/RecordKinds.h"
#include "tools/testserver/Wire.h"

#include "core/Clock.h"

#include <algorithm>
#include <cmath>

using namespace testserver;

namespace {

// Numbers named kUdp travel in datagrams, built by Datagram or read by PumpPeer; the rest are
// packets of the channel stream. kJump serves both ways: a client sends it and the room receives
// it under the same number.
enum : std::uint16_t {
    kJoinChannelResult = 1012,
    kUserJoinedChannel = 1014,
    kStartLoadingRequest = 1045,
    kMatchStatus = 1046,
    kStartLoading = 1047,
    kLoaded = 1048,
    kBeginRace = 1049,
    kEndRace = 1050,
    kCarStateRelay = 1051,
    kCarState = 1052,
    kLap = 1056,
    kLapUpdate = 1057,
    kRaceResult = 1122,
    kRaceEnding = 1123,
    kTimeSync = 1130,
    kTimeSyncReply = 1131,
    kRaceValue = 1132,
    kSeatRaceValue = 1133,
    kSeatLoaded = 1146,
    kBeginRaceWithRecords = 1159,
    kJump = 1166,
    kBestRecordsRequest = 1168,
    kBestRecords = 1169,
    kBeginRaceShort = 1167,
    kUdpGreet = 1173,
    kUdpGreetAck = 1174,
    kUdpCarState = 1175,
};

constexpr std::uint32_t kCarStateBytes = 94;
constexpr std::uint32_t kPeerStateEveryMs = 40;
constexpr std::int32_t kCountdownMs = 5000;   // a race's countdown after its begin time
// With six tries a second apart, the peer stops greeting about five seconds after its first
// greeting if no answer comes.
constexpr std::uint32_t kPeerGreetEveryMs = 1000;
constexpr int kPeerGreetTries = 6;

// The size field counts the header as well as the body. The size takes two bytes and the sequence
// four, which puts the type at offset 6, where PumpPeer reads it. The caller supplies the sequence
// number and advances its own counter.
std::vector<std::uint8_t> Datagram(std::uint16_t type, std::uint32_t sequence, const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> out;
    PutU16(out, static_cast<std::uint32_t>(kHeaderSize + body.size()));
    PutU32(out, sequence);
    PutU16(out, type);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The state of a car going round a circle of 50 m at time t: the stamp, the position in
// millimetres; the rest of the record is zero.
std::vector<std::uint8_t> CircleState(std::uint32_t stamp)
{
    std::vector<std::uint8_t> state;
    PutU32(state, stamp);
    // At 0.0004 radians a millisecond a full circle takes about 15.7 s, which is 20 m/s on this
    // radius. One step of 40 ms moves the car about 0.8 m.
    const double angle = stamp * 0.0004;
    // Half the circle has negative coordinates. They pass through a signed integer first, since
    // converting a negative floating value straight to an unsigned type is undefined.
    PutU32(state, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(50000.0 * std::cos(angle)))));
    PutU32(state, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(50000.0 * std::sin(angle)))));
    PutU32(state, 0);
    // The stamp and three coordinates fill 16 bytes; the rest is padded so that the record has the
    // exact length that PumpPeer and the relay check for.
    state.resize(kCarStateBytes, 0);
    return state;
}

// ChannelInfo of a room: no flags, an empty title, game mode 1, the id, course 1, one lap.
void PutRoom(std::vector<std::uint8_t>& out, std::uint32_t roomId)
{
    // Only the id varies. The single lap written here agrees with SendBegin, which counts one lap
    // for a room it has not learned.
    PutU16(out, 0);
    PutWide(out, u"");
    out.push_back(1);             // game mode
    PutU32(out, roomId);
    out.push_back(0);             // first byte
    out.push_back(8);             // player limit
    out.push_back(1);             // course
    out.push_back(1);             // laps
    out.push_back(0);             // stage
    out.push_back(0);             // value
    out.push_back(0);             // teams
    for (int n = 0; n < 4; ++n)
        PutU16(out, 0);           // grades and two values
    out.push_back(0);
    out.push_back(0);
    PutU16(out, 0);
}

// A taken seat without a car yet (state 3): name, ready, the peer address and port, grid place.
void PutSeat(std::vector<std::uint8_t>& out, const std::u16string& name, const NetAddress& address)
{
    out.push_back(3);
    PutWide(out, name);
    out.push_back(1);
    // An address left empty tells the receiver of no direct path to this player.
    PutU32(out, address.ip);
    PutU16(out, address.port);
    out.push_back(0);
}

}  // namespace

// Gives the UDP address registered for the stream's user, or an empty one when there is no
// account, nothing has registered, or the seat was set with port=zero. Callers must test the port,
// since an empty address is a normal result.
NetAddress TestServer::SeatAddress(const Stream& stream) const
{
    NetAddress address;
    if (stream.channelAccount && !stream.zeroSeatPort) {
        auto it = udpAddresses.find(stream.channelAccount->userNumber);
        if (it != udpAddresses.end())
            address = it->second;
    }
    return address;
}

// The room is not compared, so with several rooms in use the first open channel stream with this
// seat number wins. The pointer is borrowed from the stream list, and null means the seat is free.
TestServer::Stream* TestServer::StreamAtSeat(int seat)
{
    for (auto& s : streams)
        if (!s->closing && s->port == Port::Channel && s->seat == seat)
            return s.get();
    return nullptr;
}

// Tells one stream about the scripted room: the join result first, then one joined message for
// each taken seat, from clients, silent bots and the peer in turn. The stream's seat, roomId,
// ownerSeat and botSeats are read here and must be set before the call.
void TestServer::SendSeats(Stream& stream)
{
    std::vector<std::uint8_t> join;
    join.push_back(1);
    PutRoom(join, roomId);
    join.push_back(static_cast<std::uint8_t>(ownerSeat >= 0 ? ownerSeat : stream.seat));
    join.push_back(static_cast<std::uint8_t>(stream.seat));
    join.push_back(0);
    QueuePacket(stream, kJoinChannelResult, join);
    // The receiver is not skipped: once its own seat is set, it gets a record for itself too.
    for (auto& s : streams) {
        if (s->closing || s->port != Port::Channel || s->seat < 0)
            continue;
        std::vector<std::uint8_t> body{1, static_cast<std::uint8_t>(s->seat)};
        // Only the last digit of the seat goes into the name, so seat 12 is called player2.
        PutSeat(body, u"player" + std::u16string(1, static_cast<char16_t>(u'0' + s->seat % 10)), SeatAddress(*s));
        QueuePacket(stream, kUserJoinedChannel, body);
    }
    for (int bot : botSeats) {
        // A player whose client never answers: the discard port of this machine.
        NetAddress address;
        address.ip = 0x7F000001u;
        address.port = 9;
        std::vector<std::uint8_t> body{1, static_cast<std::uint8_t>(bot)};
        PutSeat(body, u"silent", address);
        QueuePacket(stream, kUserJoinedChannel, body);
    }
    if (peer) {
        std::vector<std::uint8_t> body{1, static_cast<std::uint8_t>(peer->seat)};
        // Only the port is taken from the socket; the address is set to the loopback one,
        // 127.0.0.1. The zeroPort case has to come last, because it clears the address as well as
        // the port.
        NetAddress address = peer->socket->LocalAddress();
        address.ip = 0x7F000001u;
        if (peer->zeroPort)
            address = NetAddress();
        PutSeat(body, u"peer", address);
        QueuePacket(stream, kUserJoinedChannel, body);
    }
}

// The origin only picks the room and receives the message like the others. To leave the sender
// out, it must be passed as except too.
void TestServer::BroadcastSeated(std::uint16_t type, const std::vector<std::uint8_t>& body, const Stream* except,
                                 const Stream* origin)
{
    // Within the origin's room: a learned room, or the scripted one (room 0).
    BroadcastToRoom(origin ? origin->room : 0, type, body, except);
}

// Reaches streams that are open, on the channel port, seated and in exactly this room. A client
// that has joined a room but has no seat hears nothing.
void TestServer::BroadcastToRoom(std::uint32_t room, std::uint16_t type, const std::vector<std::uint8_t>& body,
                                 const Stream* except)
{
    for (auto& s : streams)
        if (!s->closing && s->port == Port::Channel && s->seat >= 0 && s->room == room && s.get() != except)
            QueuePacket(*s, type, body);
}

// Finds the room a command means: an explicit room number wins over conn, and with neither it is
// the scripted room 0. A false result means a bad number, a room not known or no such stream, and
// the room must then not be used.
bool TestServer::CommandRoom(const Arguments& args, std::uint32_t& room)
{
    room = 0;
    if (auto it = args.find("room"); it != args.end())
        return ParseNumber(it->second, &room) && (room == 0 || FindRoom(room) != nullptr);
    if (args.count("conn")) {
        const Stream* stream = FindStream(args);
        if (!stream)
            return false;
        room = stream->room;
    }
    return true;
}

// Carries a race through its messages: a start request makes the room load, the loaded messages
// lead to SendBegin, and a result ends the race and pays the sender. False is returned only for a
// body of the wrong length; a refused request is well formed and returns true.
bool TestServer::OnRaceMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                               std::string& facts, bool& bodyOk)
{
    // Sets bodyOk both ways and must run before any byte of the body is read, because the reads
    // below rely on the exact length.
    const auto need = [&](std::uint32_t size) {
        bodyOk = length == size;
        return bodyOk;
    };
    // A sender without a seat is passed on as seat 0, since the wire has only an unsigned byte for
    // it.
    const std::uint8_t seat = static_cast<std::uint8_t>(stream.seat < 0 ? 0 : stream.seat);
    switch (type) {
    case kStartLoadingRequest:
        if (!need(0))
            return false;
        // Ownership counts in learned rooms alone; in room 0 any client may start the race. The
        // refusal shows up in the facts, and the client gets no answer.
        if (stream.room != 0 && !IsRoomOwner(stream)) {
            facts += " refused=owner";
            return true;
        }
        // While the match command holds a status other than 0, the sender alone hears it and
        // nobody starts to load.
        if (matchStatus != 0) {
            QueuePacket(stream, kMatchStatus, {static_cast<std::uint8_t>(matchStatus)});
            return true;
        }
        // Flags left from an earlier loading would let BeginWhenLoaded start before the games are
        // ready, so they are cleared before the room is told to load.
        for (auto& s : streams)
            if (!s->closing && s->port == Port::Channel && s->room == stream.room)
                s->loaded = false;
        BroadcastSeated(kStartLoading, {1}, nullptr, &stream);
        return true;
    case kTimeSync: {
        if (!need(4))
            return false;
        // The client's own four bytes come back in front of the server time, so it can match the
        // reply to its request. The time is from ServerClock, as the begin time is, so both move
        // together under the clock command.
        std::vector<std::uint8_t> reply(body, body + 4);
        PutU32(reply, ServerClock());
        QueuePacket(stream, kTimeSyncReply, reply);
        return true;
    }
    case kLoaded: {
        if (!need(0))
            return false;
        // The room hears of the loaded seat before any begin message. The flag below must be set
        // before BeginWhenLoaded runs, since that check includes the sender.
        BroadcastSeated(kSeatLoaded, {seat}, nullptr, &stream);
        stream.loaded = true;
        // A learned room waits for all its players, as a race server does: a begin sent to a game
        // still loading would start its clock late.
        if (Room* room = stream.room != 0 ? FindRoom(stream.room) : nullptr) {
            // The first loaded message opens the wait. With two players, the first gets
            // waiting=yes in the facts and the second completes the set and starts the race.
            room->loading = true;
            if (!BeginWhenLoaded(*room))
                facts += " waiting=yes";
            return true;
        }
        // Without a learned room nobody is waited for: this one message starts the race for
        // everyone seated in the room.
        SendBegin(stream.room);
        return true;
    }
    case kCarStateRelay: {
        if (!need(4 + kCarStateBytes))
            return false;
        // Bit n of the mask asks for delivery to seat n: a mask of 5 (binary 101) reaches seats 0
        // and 2.
        const std::uint32_t mask = GetU32(body);
        facts += " mask=" + std::to_string(mask);
        // The mask is for the server alone; receivers get the sender's seat in its place, followed
        // by the 94 bytes unchanged.
        std::vector<std::uint8_t> state{seat};
        state.insert(state.end(), body + 4, body + length);
        // Only the sender's own room: a seat number means nothing in another.
        for (auto& s : streams) {
            if (s->closing || s->port != Port::Channel || s->seat < 0 || s.get() == &stream || s->room != stream.room)
                continue;
            // Cutting the seat to five bits keeps the shift within the 32-bit mask; a shift by 32
            // or more would be undefined.
            if (mask & (1u << (s->seat & 31)))
                QueuePacket(*s, kCarState, state);
        }
        // The scripted peer has no stream, so it is served here and its room is not compared. The
        // stamp, the first four bytes of the state, joins the list that UDP states fill, which
        // lets peerstats judge the order over both paths.
        if (peer && (mask & (1u << (peer->seat & 31)))) {
            ++peer->relayedStates;
            peer->stamps.push_back(GetU32(body + 4));
        }
        return true;
    }
    case kRaceValue: {
        // The seat the sender now watches, told to the whole room (the sender too).
        if (!need(1))
            return false;
        facts += " viewed=" + std::to_string(body[0]);
        BroadcastSeated(kSeatRaceValue, {seat, body[0]}, nullptr, &stream);
        return true;
    }
    case kLap: {
        if (!need(5))
            return false;
        facts += " lap=" + std::to_string(body[0]) + " time=" + std::to_string(GetU32(body + 1));
        std::vector<std::uint8_t> update{seat};
        update.insert(update.end(), body, body + 5);
        // The lap command chooses whether the whole room or only the driver hears of a lap.
        if (lapToAll)
            BroadcastSeated(kLapUpdate, update, nullptr, &stream);
        else
            QueuePacket(stream, kLapUpdate, update);
        // Laps are remembered only for a seat of a learned room. The bound of 14 guards the index
        // into the room's seats.
        if (Room* room = stream.room != 0 && stream.seat >= 0 && stream.seat < 14 ? FindRoom(stream.room) : nullptr) {
            const RoomSeat& own = room->seats[stream.seat];
            // A seat without a car files its laps under car 0. The key is course first, then car,
            // and the best-records request has to build it the same way.
            const std::uint32_t car = own.car.empty() ? 0 : own.car[0];
            seenLaps[{room->course, car}].emplace_back(GetU32(body + 1), own.name);
        }
        return true;
    }
    case kBestRecordsRequest: {
        // The three fastest laps seen on the course with the car: time, car, driver.
        if (!need(2))
            return false;
        facts += " car=" + std::to_string(body[0]) + " course=" + std::to_string(body[1]);
        // The request names the car first and the course second, so the two are swapped to fit the
        // key. The list is copied: sorting and cutting it leaves the stored laps whole.
        std::vector<std::pair<std::uint32_t, std::u16string>> laps = seenLaps[{body[1], body[0]}];
        // Pairs compare by time first and by name on a tie. Laps of 61200, 59800, 62000 and 60500
        // leave 59800, 60500 and 61200.
        std::sort(laps.begin(), laps.end());
        laps.resize(std::min<std::size_t>(laps.size(), 3));
        std::vector<std::uint8_t> records;
        // The number of records is written twice, as four bytes and then as one.
        PutU32(records, static_cast<std::uint32_t>(laps.size()));
        records.push_back(static_cast<std::uint8_t>(laps.size()));
        for (const auto& lap : laps) {
            PutU32(records, lap.first);
            PutU32(records, body[0]);
            // A record with a zero time or car carries no name, so its length varies. A reader has
            // to apply the same condition or it loses its place.
            if (lap.first != 0 && body[0] != 0)
                PutWide(records, lap.second);
        }
        QueuePacket(stream, kBestRecords, records);
        return true;
    }
    case kJump: {
        if (!need(6))
            return false;
        BroadcastSeated(kJump, std::vector<std::uint8_t>(body, body + length), nullptr, &stream);
        return true;
    }
    case kRaceResult: {
        // The length depends on the first byte, so that byte's presence is tested first. The parts
        // are the count, one seat per place, two drift bytes and eight price bytes: three places
        // make 14 bytes.
        if (length < 1 || length != 1u + body[0] + 2u + 8u) {
            bodyOk = false;
            return false;
        }
        const int count = body[0];
        facts += " count=" + std::to_string(count) + " seats=";
        for (int n = 0; n < count; ++n)
            facts += (n ? "," : "") + std::to_string(body[1 + n]);
        facts += " drift=" + std::to_string(GetU16(body + 1 + count)) + " price=" + Hex(body + 3 + count, 8);
        // The others are sent the end of the race before the sender's own ending is queued below.
        // The fact is added only when at least one other game was told.
        if (const int told = EndRaceAfterResult(stream))
            facts += " ended=" + std::to_string(told);
        // Each place earns base points by its place; with every percentage at 100 the points are
        // four times the base. The sender's own repair charge (its reported price) is taken from
        // its prize, at most half the points; the account keeps the balance the prize makes.
        const std::uint32_t charge = GetU32(body + 3 + count) & 0x7FFFFFFFu;
        // Kept signed so that a sender without a seat, at -1, equals none of the slot bytes and
        // gets neither charge nor prize.
        const int ownSeat = stream.seat;
        std::vector<std::uint8_t> ending{static_cast<std::uint8_t>(count)};
        for (int n = 0; n < count; ++n) {
            // For three places the base is 300, 200 and 100, which makes 1200, 800 and 400 points.
            const std::uint32_t base = 100u * static_cast<std::uint32_t>(count - n);
            const std::uint32_t points = 4u * base;
            const bool own = body[1 + n] == ownSeat;
            // With 800 points a charge of 150 leaves a prize of 650, while a charge of 500 is cut
            // to 400 and leaves 400. The cap keeps the subtraction below from wrapping under zero.
            const std::uint32_t repair = own ? std::min(charge, points / 2u) : 0u;
            ending.push_back(body[1 + n]);            // slot
            PutU16(ending, 100);                      // rate
            PutU16(ending, base);                     // base points
            for (int k = 0; k < 5; ++k)
                PutU16(ending, 100);                  // finish, class, course, lap bonus, share
            PutU16(ending, 0);                        // drift bonus
            PutU32(ending, repair);                   // repair charge
            PutU32(ending, 0x80000000u);              // cash 0, available
            PutU16(ending, 7);                        // driver experience
            ending.push_back(0);                      // extra
            PutU16(ending, points);                   // points
            // Only the sender is paid. The other drivers get their money when their own results
            // arrive, so one race does not pay an account through somebody else's message.
            if (own && stream.channelAccount) {
                stream.channelAccount->money += points - repair;
                facts += " prize=" + std::to_string(points - repair);
            }
        }
        // The level-up flags follow as a block after the last record, one per place in the same
        // order, not inside the records.
        for (int n = 0; n < count; ++n)
            ending.push_back(n == 0 ? 1 : 0);         // the winner levels up
        PutU32(ending, 3);                            // driver id
        ending.push_back(2);                          // level
        PutU32(ending, 40);                           // experience
        for (int k = 0; k < 7; ++k)
            ending.push_back(static_cast<std::uint8_t>(k + 1));
        ending.push_back(0);                          // no lists
        for (int n = 0; n < 14; ++n)
            PutU32(ending, n == 1 ? 1 : 0);           // race counters: one race
        ending.push_back(0);
        PutNarrow(ending, "wzzzzzzzzz");
        // The ending goes to the sender alone, since the charge and prize in it are worked out
        // from that client's report.
        QueuePacket(stream, kRaceEnding, ending);
        return true;
    }
    default:
        return true;
    }
}

// Starts the race of a learned room once every open, seated stream in it has loaded, and returns
// true only when it did. Streams without a seat are not waited for.
bool TestServer::BeginWhenLoaded(Room& room)
{
    if (!room.loading)
        return false;
    for (auto& s : streams)
        if (!s->closing && s->port == Port::Channel && s->room == room.id && s->seat >= 0 && !s->loaded)
            return false;
    // Cleared before the begin is sent, so another call finds nothing to start until a loaded
    // message opens the wait again.
    room.loading = false;
    // The next race is loaded anew.
    for (auto& s : streams)
        if (s->room == room.id)
            s->loaded = false;
    SendBegin(room.id);
    return true;
}

// Sends the begin message in the form the begin command chose, marks the room's seated streams as
// racing and sets or removes the room's deadline. Kind "none" sends nothing but still marks them,
// so a result is handled as after a real start.
void TestServer::SendBegin(std::uint32_t room)
{
    std::vector<std::uint8_t> begin;
    // beginAtMs may be negative. Converted to unsigned, the addition wraps to the right time: -500
    // gives a begin half a second in the past.
    PutU32(begin, ServerClock() + static_cast<std::uint32_t>(beginAtMs));
    if (beginKind == "race" || beginKind == "records") {
        // The two long forms share this body and differ only in the message number; the short form
        // carries the begin time alone.
        PutU32(begin, 90000);
        begin.push_back(0);
        BroadcastToRoom(room, beginKind == "race" ? kBeginRace : kBeginRaceWithRecords, begin, nullptr);
    } else if (beginKind == "short") {
        BroadcastToRoom(room, kBeginRaceShort, begin, nullptr);
    }
    // EndRaceAfterResult and EndRacesOutOfTime tell only streams with this flag, so one that sits
    // down after the begin is not told by them.
    for (auto& s : streams)
        if (!s->closing && s->port == Port::Channel && s->seat >= 0 && s->room == room)
            s->racing = true;
    // A race nobody finishes ends at the time the games count too: from the start signal (the
    // begin time and the countdown), 60 s and 120 s a lap. A time attack runs as long as it runs,
    // and a jump contest ends by its turns.
    const Room* learned = room != 0 ? FindRoom(room) : nullptr;
    // Erased, not just left unset: a deadline from the room's previous race would otherwise cut
    // this one short.
    if ((learned && learned->gameMode == kGameModeTimeAttack) || beginKind == "short" || beginKind == "none") {
        raceDeadlines.erase(room);
        return;
    }
    // A lap count of 0 is taken as 1. The cap of 99 gives at most 11,940,000 ms, well within a
    // signed 32-bit number.
    const std::uint32_t laps = std::clamp<std::uint32_t>(learned ? learned->laps : 1, 1, 99);
    const std::int32_t limit = raceLimitMs > 0 ? raceLimitMs : static_cast<std::int32_t>(60000 + 120000 * laps);
    // One lap beginning in 3000 ms gives 3000 + 5000 + 180000, a deadline 188 s from now. It is
    // set on GetMilliseconds and not on ServerClock, so an offset from the clock command does not
    // move it.
    raceDeadlines[room] = GetMilliseconds() + static_cast<std::uint32_t>(beginAtMs + kCountdownMs + limit);
}

// Ends the races whose deadline has passed and returns the milliseconds to the nearest one left,
// or -1 when none is. The time passed in must come from GetMilliseconds, the clock the deadlines
// were set on.
int TestServer::EndRacesOutOfTime(std::uint32_t now)
{
    int next = -1;
    for (auto it = raceDeadlines.begin(); it != raceDeadlines.end();) {
        // The signed difference stays right when the millisecond counter wraps: a deadline of 0x10
        // seen at 0xFFFFFFF0 is 32 ms ahead. It holds while the two lie less than about 24 days
        // apart.
        const std::int32_t left = static_cast<std::int32_t>(it->second - now);
        if (left > 0) {
            next = next < 0 ? left : std::min(next, left);
            ++it;
            continue;
        }
        int told = 0;
        for (auto& s : streams) {
            if (s->closing || s->port != Port::Channel || s->room != it->first || !s->racing)
                continue;
            // With the flag cleared, a result that still arrives from this game does not end the
            // race a second time.
            s->racing = false;
            QueuePacket(*s, kEndRace, {});
            ++told;
        }
        // A race already ended by a result keeps its deadline until it passes here. Nobody is
        // racing by then, so it is dropped without a message or report.
        if (told > 0)
            Report("race time up room=" + std::to_string(it->first) + " ended=" + std::to_string(told));
        it = raceDeadlines.erase(it);
    }
    return next;
}

int TestServer::EndRaceAfterResult(Stream& stream)
{
    // The first result ends the race for the whole room, as a race server does: a game whose
    // driver has not finished (or never drove) ends with the order the others saw, and no game
    // waits for a finish that does not come.
    const bool first = stream.racing;
    // Cleared before the loop, so the sender is not told to end a race it has just finished. With
    // A, B and C racing, A's result tells B and C and returns 2; B's later result returns 0.
    stream.racing = false;
    if (!first)
        return 0;
    int told = 0;
    for (auto& s : streams) {
        if (s->closing || s->port != Port::Channel || s->room != stream.room || !s->racing)
            continue;
        s->racing = false;
        QueuePacket(*s, kEndRace, {});
        ++told;
    }
    return told;
}

// Acknowledges a UDP registration in the mode the test chose: from a second socket, so that it
// comes from another port; twice from the usual one; or, for any other mode, once.
void TestServer::SendUdpAck(const NetAddress& to)
{
    std::vector<std::uint8_t> datagram = Datagram(kUdpRegisterAck, udpSequence++, {});
    if (udpAckMode == "other") {
        // The second socket is opened on first use and kept, so later acknowledgements come from
        // the same port. If it cannot be opened, no acknowledgement goes out.
        if (!udpOtherSocket) {
            NetAddress local;
            local.ip = 0x7F000001u;
            udpOtherSocket = Socket::OpenDatagram(&local);
        }
        if (udpOtherSocket)
            udpOtherSocket->SendTo(datagram.data(), static_cast<int>(datagram.size()), to);
        return;
    }
    udpSocket->SendTo(datagram.data(), static_cast<int>(datagram.size()), to);
    if (udpAckMode == "twice") {
        // Built anew so that the second copy has its own sequence number and does not look like a
        // duplicated datagram.
        datagram = Datagram(kUdpRegisterAck, udpSequence++, {});
        udpSocket->SendTo(datagram.data(), static_cast<int>(datagram.size()), to);
    }
}

// --- The scripted peer ----------------------------------------------------------------------------

bool TestServer::PeerClient(NetAddress& address)
{
    // True means that there is a peer and its client's seat is taken, not that the client can be
    // reached: the address may be empty, so PumpPeer also tests the port.
    Stream* client = peer ? StreamAtSeat(peer->clientSeat) : nullptr;
    if (!client)
        return false;
    address = SeatAddress(*client);
    return true;
}

// Queues a datagram with its faults; PumpPeer sends it when it falls due. Only car states come
// this way, while greetings and their answers go straight to the socket and are not disturbed. A
// peer must exist.
void TestServer::PeerSend(const std::vector<std::uint8_t>& datagram, const NetAddress& to, std::uint32_t now)
{
    // Seeded faults: loss, duplication, a random extra delay (reordering) and a fixed delay.
    if (peer->random.Next() % 100 < peer->lossPercent)
        return;
    // The random draws come in a fixed order: loss, duplication, then the extra delay of each
    // copy. Adding or moving a draw changes the faults a given seed produces. A share of 0 does
    // nothing and 100 hits every datagram.
    const int copies = peer->random.Next() % 100 < peer->duplicatePercent ? 2 : 1;
    for (int n = 0; n < copies; ++n) {
        // The extra delay includes its upper end: reorder=30 draws 0 to 30 ms. Each copy draws its
        // own, so duplicates can arrive apart, with other states between them.
        const std::uint32_t jitter = peer->reorderMs ? peer->random.Next() % (peer->reorderMs + 1) : 0;
        peer->queue.push_back({now + peer->delayMs + jitter, to, datagram});
    }
}

// One turn of the peer: reads its socket, greets, makes a state when one is due, then sends what
// the queue has ready. The queue comes last so that a state without delay leaves in the turn that
// made it.
void TestServer::PumpPeer(std::uint32_t now)
{
    if (!peer)
        return;
    Peer& p = *peer;
    NetAddress client;
    const bool known = PeerClient(client);
    // What reaches the peer.
    for (int n = 0; n < 64; ++n) {
        // At most 64 datagrams are read in a turn, so a busy sender cannot keep the loop from the
        // rest of the work.
        std::uint8_t buffer[4096];
        NetAddress from;
        const int got = p.socket->RecvFrom(buffer, sizeof buffer, &from);
        if (got <= 0)
            break;
        // The type and stamp are read at fixed offsets, so anything shorter than the header is
        // dropped before it is looked at.
        if (got < static_cast<int>(kHeaderSize))
            continue;
        const std::uint16_t type = GetU16(buffer + 6);
        // The sender must match the address shown for the client's seat, port included. While that
        // address is empty, nothing counts as coming from the client.
        const bool fromClient = known && client.port != 0 && from == client;
        if (type == kUdpGreet) {
            ++p.greets;
            Report(std::string("peer greet from=") + from.ToString() + (fromClient ? " answered=yes" : " answered=no"));
            // A greeting from another address is counted and reported but gets no answer, so a
            // test can see that it came from the wrong socket.
            if (fromClient) {
                const std::vector<std::uint8_t> ack = Datagram(kUdpGreetAck, p.sequence++, {});
                p.socket->SendTo(ack.data(), static_cast<int>(ack.size()), from);
            }
        } else if (type == kUdpGreetAck) {
            ++p.greetAcks;
            // Once set, this stays set and ends the greetings. An answer from another address
            // raises greetAcks but does not stop them.
            p.clientAnswered = p.clientAnswered || fromClient;
            Report("peer greetack from=" + from.ToString());
        } else if (type == kUdpCarState) {
            ++p.udpStates;
            p.udpBytes += static_cast<std::uint32_t>(got);
            // A state of another size still counts in the totals, but no stamp is read from it.
            if (got == static_cast<int>(kHeaderSize + kCarStateBytes))
                p.stamps.push_back(GetU32(buffer + kHeaderSize));
        } else {
            Report("peer udp type=" + std::to_string(type) + " len=" + std::to_string(got));
        }
    }
    // Greets its seat's client until it answers.
    if (p.greeting && known && client.port != 0 && !p.clientAnswered && p.greetTries < kPeerGreetTries &&
        static_cast<std::int32_t>(now - p.nextGreet) >= 0) {
        const std::vector<std::uint8_t> greet = Datagram(kUdpGreet, p.sequence++, {});
        p.socket->SendTo(greet.data(), static_cast<int>(greet.size()), client);
        ++p.greetTries;
        // Counted from now, not from the time that was due, so a late turn does not send greetings
        // in a burst.
        p.nextGreet = now + kPeerGreetEveryMs;
    }
    // A state every 40 ms: by UDP once the client's path is known, else through the server.
    if (p.sending && known && static_cast<std::int32_t>(now - p.nextState) >= 0) {
        // The next time is counted from the one due, so small delays do not add up: due at 1000
        // and run at 1015, the next is 1040. Run at 1100, 1040 has already passed, so the next
        // becomes 1140 and the missed states are not made up.
        p.nextState += kPeerStateEveryMs;
        if (static_cast<std::int32_t>(now - p.nextState) > 0)
            p.nextState = now + kPeerStateEveryMs;
        // The stamp moves by one step for each state made, not by the time passed, so the stamps
        // rise evenly even after missed turns.
        p.stamp += kPeerStateEveryMs;
        const std::vector<std::uint8_t> state = CircleState(p.stamp);
        // Counted before the faults are applied, so the total includes states that PeerSend then
        // drops.
        ++p.statesSent;
        if (client.port != 0) {
            // The datagram holds the bare state, whereas the stream packet below needs the peer's
            // seat in front. The stream path does not pass through PeerSend and so has no faults.
            PeerSend(Datagram(kUdpCarState, p.sequence++, state), client, now);
        } else if (Stream* stream = StreamAtSeat(p.clientSeat)) {
            std::vector<std::uint8_t> body{static_cast<std::uint8_t>(p.seat)};
            body.insert(body.end(), state.begin(), state.end());
            QueuePacket(*stream, kCarState, body);
        }
    }
    // Datagrams whose time has come, in the order of their times.
    std::stable_sort(p.queue.begin(), p.queue.end(), [](const PeerDatagram& a, const PeerDatagram& b) {
        // The signed difference orders the times correctly across a wrap of the counter. The sort
        // is stable, so datagrams due at the same moment keep the order they were queued in, and
        // only the faults change it.
        return static_cast<std::int32_t>(a.due - b.due) < 0;
    });
    std::size_t sent = 0;
    while (sent < p.queue.size() && static_cast<std::int32_t>(now - p.queue[sent].due) >= 0) {
        // A reference into the queue, valid because nothing is added or removed until the loop has
        // ended; the sent part is erased in one go afterwards.
        const PeerDatagram& d = p.queue[sent++];
        p.socket->SendTo(d.bytes.data(), static_cast<int>(d.bytes.size()), d.to);
    }
    p.queue.erase(p.queue.begin(), p.queue.begin() + static_cast<std::ptrdiff_t>(sent));
}

void TestServer::RegisterRaceCommands()
{
    // Checks chained with this stop at the first argument that does not parse, which leaves the
    // later variables unset. They may be used only once the whole condition has passed.
    auto number = [](const Arguments& args, const char* key, std::uint32_t* value, std::uint32_t fallback) {
        auto it = args.find(key);
        if (it == args.end()) {
            *value = fallback;
            return true;
        }
        return ParseNumber(it->second, value);
    };
    commands["peer"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t seat, client, loss, duplicate, reorder, delay, seed;
        if (!number(args, "seat", &seat, 1) || !number(args, "client", &client, 0) || !number(args, "loss", &loss, 0) ||
            !number(args, "dup", &duplicate, 0) || !number(args, "reorder", &reorder, 0) ||
            !number(args, "delay", &delay, 0) || !number(args, "seed", &seed, options.seed) || seat > 13 || client > 13)
            return "bad number";
        // A second peer command replaces the former peer along with its socket, queue and counts.
        // The arguments have been checked by now, so a bad one leaves the old peer running.
        peer = std::make_unique<Peer>();
        NetAddress local;
        local.ip = 0x7F000001u;
        peer->socket = Socket::OpenDatagram(&local);
        // Other code takes a non-null peer to have an open socket, so one without is removed
        // again.
        if (!peer->socket) {
            peer.reset();
            return "no socket";
        }
        peer->seat = static_cast<int>(seat);
        peer->clientSeat = static_cast<int>(client);
        peer->lossPercent = loss;
        peer->duplicatePercent = duplicate;
        peer->reorderMs = reorder;
        peer->delayMs = delay;
        // The same seed with the same sequence of sends repeats the same faults. Without a seed
        // argument the server's own option is used.
        peer->random.Seed(seed);
        peer->zeroPort = args.count("port") && args.at("port") == "zero";
        peer->greeting = !(args.count("greet") && args.at("greet") == "off");
        Report("peer port=" + std::to_string(peer->socket->LocalAddress().port));
        return "";
    };
    commands["peerstates"] = [this](const Arguments&, const std::vector<std::string>& words) -> std::string {
        if (!peer || words.size() != 1 || (words[0] != "on" && words[0] != "off"))
            return "on|off needed with a peer";
        peer->sending = words[0] == "on";
        // Sets the first state due at once; the old time would belong to an earlier run or to
        // none.
        peer->nextState = GetMilliseconds();
        return "";
    };
    commands["peerstats"] = [this](const Arguments&, const std::vector<std::string>&) -> std::string {
        if (!peer)
            return "no peer";
        // Whether the states that reached the peer, by either path, rose strictly.
        bool rising = true;
        // Each stamp must be greater than the one before, so 40, 80, 80 counts as not rising: a
        // duplicate breaks it as a reordering does. Fewer than two stamps report yes.
        for (std::size_t n = 1; n < peer->stamps.size(); ++n)
            rising = rising && static_cast<std::int32_t>(peer->stamps[n] - peer->stamps[n - 1]) > 0;
        Report("peerstats greets=" + std::to_string(peer->greets) + " acks=" + std::to_string(peer->greetAcks) +
               " udp=" + std::to_string(peer->udpStates) + " udpbytes=" + std::to_string(peer->udpBytes) +
               " relayed=" + std::to_string(peer->relayedStates) + " sent=" + std::to_string(peer->statesSent) +
               " rising=" + (rising ? "yes" : "no"));
        return "";
    };
    // seat [conn=N] seat=S [room=R] [owner=O] [port=zero]: seats the stream's account.
    commands["seat"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream || !stream->channelAccount)
            return "no channel stream";
        std::uint32_t seat, room, owner;
        // The seat is parsed before the owner, whose fallback it is: without an owner argument the
        // seated client owns the room. The room number stays as it was last set, or becomes 7 if
        // there was none.
        if (!number(args, "seat", &seat, 0) || !number(args, "room", &room, roomId ? roomId : 7) ||
            !number(args, "owner", &owner, seat) || seat > 13 || owner > 13)
            return "bad number";
        // The bots are set anew by every seat command that gets this far, so leaving out the
        // argument removes them.
        botSeats.clear();
        if (args.count("bots")) {
            std::string list = args.at("bots");
            // Splits at the commas; the end of the text counts as one too. "3,5" gives 3 from
            // position 0 and 5 from position 2, and position 4 lies past the end.
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                std::uint32_t bot;
                if (!ParseNumber(list.substr(at, comma - at), &bot) || bot > 13)
                    return "bad bots";
                botSeats.push_back(static_cast<int>(bot));
                at = comma + 1;
            }
        }
        // SendSeats reads the fields set here, so they come first. The stream's own room, which
        // broadcasts go by, is not changed by this command.
        roomId = room;
        ownerSeat = static_cast<int>(owner);
        stream->seat = static_cast<int>(seat);
        stream->zeroSeatPort = args.count("port") && args.at("port") == "zero";
        SendSeats(*stream);
        // The others see the newcomer.
        std::vector<std::uint8_t> body{1, static_cast<std::uint8_t>(seat)};
        // The stream itself is skipped below, because SendSeats has already told it of its own
        // seat.
        PutSeat(body, u"newcomer", SeatAddress(*stream));
        for (auto& s : streams)
            if (!s->closing && s->port == Port::Channel && s->seat >= 0 && s.get() != stream)
                QueuePacket(*s, kUserJoinedChannel, body);
        return "";
    };
    // seatloaded [conn=N] seat=S: P_SEAT_LOADED for one seat to the room of the stream.
    commands["seatloaded"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t seat;
        if (!number(args, "seat", &seat, 0) || seat > 13)
            return "bad number";
        Stream* stream = FindStream(args);
        if (!stream || stream->seat < 0)
            return "no seated stream";
        // Only the message is sent: no stream's loaded flag changes, so this does not bring
        // BeginWhenLoaded any closer. The seat may be one that no client holds, such as a bot's.
        BroadcastSeated(kSeatLoaded, {static_cast<std::uint8_t>(seat)}, nullptr, stream);
        return "";
    };
    // racevalue [conn=N] seat=S value=V: P_SEAT_RACE_VALUE (seat S watches seat V) to the room.
    commands["racevalue"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t seat, value;
        if (!number(args, "seat", &seat, 0) || !number(args, "value", &value, 0) || seat > 13 || value > 255)
            return "bad number";
        Stream* stream = FindStream(args);
        if (!stream || stream->seat < 0)
            return "no seated stream";
        BroadcastSeated(kSeatRaceValue, {static_cast<std::uint8_t>(seat), static_cast<std::uint8_t>(value)}, nullptr,
                        stream);
        return "";
    };
    // udpsend port=P hex=HEX [count=K]: K copies of the bytes from the UDP server's port.
    commands["udpsend"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t port, count;
        std::vector<std::uint8_t> bytes;
        // The port has no usable default: the fallback of 0 is refused along with a given 0.
        if (!number(args, "port", &port, 0) || port == 0 || port > 65535 || !number(args, "count", &count, 1))
            return "bad number";
        if (!args.count("hex") || !ParseHex(args.at("hex"), bytes))
            return "bad hex";
        NetAddress to;
        to.ip = 0x7F000001u;
        to.port = static_cast<std::uint16_t>(port);
        // The bytes go out as they are, with no header or sequence number added, so the hex text
        // must hold the complete datagram.
        for (std::uint32_t n = 0; n < count; ++n)
            udpSocket->SendTo(bytes.data(), static_cast<int>(bytes.size()), to);
        return "";
    };
    commands["match"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t status;
        if (!number(args, "status", &status, 0) || status > 255)
            return "bad number";
        // Any status but 0 makes the server answer start requests with it instead of letting the
        // room load. The command without an argument sets 0 and opens the way again.
        matchStatus = static_cast<int>(status);
        return "";
    };
    // A signed number of milliseconds.
    auto signedNumber = [](const Arguments& args, const char* key, std::int32_t* value, std::int32_t fallback) {
        auto it = args.find(key);
        if (it == args.end()) {
            *value = fallback;
            return true;
        }
        const std::string& text = it->second;
        // The sign is taken off before parsing and put back after: "-250" is read as 250 and
        // negated. Magnitudes above 0x7FFFFFFF are refused, so neither the conversion nor the
        // negation can overflow.
        const bool negative = !text.empty() && text[0] == '-';
        std::uint32_t magnitude = 0;
        if (!ParseNumber(negative ? text.substr(1) : text, &magnitude) || magnitude > 0x7FFFFFFFu)
            return false;
        *value = negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
        return true;
    };
    commands["begin"] = [this, signedNumber](const Arguments& args, const std::vector<std::string>& words) -> std::string {
        if (words.size() != 1 || (words[0] != "race" && words[0] != "records" && words[0] != "short" && words[0] != "none"))
            return "race|records|short|none needed";
        // Without an "at" argument the delay goes back to 3000 ms; it does not keep the value of
        // an earlier command. The new settings apply from the next begin sent.
        if (!signedNumber(args, "at", &beginAtMs, 3000))
            return "bad number";
        beginKind = words[0];
        return "";
    };
    commands["clock"] = [this, signedNumber](const Arguments& args, const std::vector<std::string>&) -> std::string {
        // The offset must be named, so a bare command cannot reset the clock by its fallback. A
        // shift reaches later time replies and begin times, but not what was already sent.
        if (!args.count("offset") || !signedNumber(args, "offset", &clockOffsetMs, 0))
            return "bad number";
        return "";
    };
    commands["lap"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        auto it = args.find("relay");
        if (it == args.end() || (it->second != "sender" && it->second != "all"))
            return "relay=sender|all needed";
        lapToAll = it->second == "all";
        return "";
    };
    commands["racelimit"] = [this, signedNumber](const Arguments& args, const std::vector<std::string>&) -> std::string {
        // A limit of 0 brings back the one counted from the laps. A race already running keeps its
        // deadline, because the limit is read when the begin is sent.
        if (!args.count("ms") || !signedNumber(args, "ms", &raceLimitMs, 0) || raceLimitMs < 0)
            return "bad number";
        return "";
    };
    commands["endrace"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t room = 0;
        if (!CommandRoom(args, room))
            return "no such room";
        // Every seated stream in the room is told, whether it was racing or not. Clearing the
        // flags then keeps a later result from ending the race again.
        BroadcastToRoom(room, kEndRace, {}, nullptr);
        for (auto& s : streams)
            if (s->room == room)
                s->racing = false;
        return "";
    };
    // raceending [conn=N] seats=S,S,.. [prize=P] [levelups=F,F,..] [driver=ID,LEVEL,EXP]
    //     [queens=I+I,I,..] [money=M]: P_RACE_ENDING to the stream (the records in the seats'
    //     order, the stream's own seat earning P when given; the level-up flags; the driver's
    //     record; race-queen groups, gold first, ids joined by '+'), then the player's info with
    //     the balance M (by default the account's money plus the own prize), which the account
    //     keeps.
    commands["raceending"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream || !stream->channelAccount)
            return "no channel stream";
        // A missing or empty argument is an empty list and no error, which is why the seats, which
        // are required, are tested for emptiness below.
        auto list = [&args](const char* key, char separator, std::vector<std::uint32_t>& out) {
            out.clear();
            auto it = args.find(key);
            if (it == args.end() || it->second.empty())
                return true;
            const std::string& text = it->second;
            for (std::size_t at = 0; at <= text.size();) {
                const std::size_t end = std::min(text.find(separator, at), text.size());
                std::uint32_t value;
                if (!ParseNumber(text.substr(at, end - at), &value))
                    return false;
                out.push_back(value);
                at = end + 1;
            }
            return true;
        };
        std::vector<std::uint32_t> seats, levelUps, driver;
        if (!list("seats", ',', seats) || seats.empty() || seats.size() > 12 || !list("levelups", ',', levelUps) ||
            levelUps.size() > seats.size() || !list("driver", ',', driver) || (!driver.empty() && driver.size() != 3))
            return "bad seats, levelups or driver";
        for (std::uint32_t seat : seats)
            if (seat > 13)
                return "bad seat";
        std::vector<std::vector<std::uint32_t>> groups;
        if (args.count("queens")) {
            const std::string& text = args.at("queens");
            // An empty text gives no groups at all, but an empty part between commas gives a group
            // without ids: "1+2,,7" makes a group of two, an empty one and a group of one.
            for (std::size_t at = 0; at <= text.size() && !text.empty();) {
                const std::size_t end = std::min(text.find(',', at), text.size());
                const std::string group = text.substr(at, end - at);
                std::vector<std::uint32_t> ids;
                for (std::size_t k = 0; k <= group.size() && !group.empty();) {
                    const std::size_t plus = std::min(group.find('+', k), group.size());
                    std::uint32_t id;
                    if (!ParseNumber(group.substr(k, plus - k), &id) || id > 255)
                        return "bad queens";
                    ids.push_back(id);
                    k = plus + 1;
                }
                if (ids.size() > 4)
                    return "bad queens";
                groups.push_back(ids);
                at = end + 1;
            }
            if (groups.size() > 3)
                return "bad queens";
        }
        std::uint32_t prize = 0;
        // Remembered apart from the value, so that prize=0 pays nothing instead of falling back to
        // the points of the place.
        const bool prizeGiven = args.count("prize") != 0;
        if (!number(args, "prize", &prize, 0) || prize > 65535)
            return "bad prize";
        const std::size_t count = seats.size();
        std::uint32_t ownPrize = 0;
        std::vector<std::uint8_t> ending{static_cast<std::uint8_t>(count)};
        for (std::size_t n = 0; n < count; ++n) {
            const std::uint32_t base = 100u * static_cast<std::uint32_t>(count - n);
            const bool own = static_cast<int>(seats[n]) == stream->seat;
            // With two seats and the stream's own in second place, the base is 100 and the points
            // are 400, or 950 with prize=950. If its seat is not listed, ownPrize stays 0 and the
            // default balance does not change.
            const std::uint32_t points = own && prizeGiven ? prize : 4u * base;
            if (own)
                ownPrize = points;
            ending.push_back(static_cast<std::uint8_t>(seats[n]));   // slot
            PutU16(ending, 100);                      // rate
            PutU16(ending, base);                     // base points
            for (int k = 0; k < 5; ++k)
                PutU16(ending, 100);                  // finish, class, course, lap bonus, share
            PutU16(ending, 0);                        // drift bonus
            PutU32(ending, 0);                        // repair charge
            PutU32(ending, 0x80000000u);              // cash 0, available
            PutU16(ending, 7);                        // driver experience
            ending.push_back(0);                      // extra
            PutU16(ending, points);                   // points
        }
        // Missing flags count as 0, so the block has one byte per seat as the layout needs: three
        // seats with levelups=1 give 1, 0, 0.
        for (std::size_t n = 0; n < count; ++n)
            ending.push_back(n < levelUps.size() && levelUps[n] != 0 ? 1 : 0);
        PutU32(ending, driver.empty() ? 3u : driver[0]);
        ending.push_back(static_cast<std::uint8_t>(driver.empty() ? 2u : driver[1]));
        PutU32(ending, driver.empty() ? 40u : driver[2]);
        for (int k = 0; k < 7; ++k)
            ending.push_back(static_cast<std::uint8_t>(k + 1));
        ending.push_back(static_cast<std::uint8_t>(groups.size()));
        for (const auto& ids : groups) {
            ending.push_back(static_cast<std::uint8_t>(ids.size()));
            for (std::uint32_t id : ids)
                ending.push_back(static_cast<std::uint8_t>(id));
        }
        for (int n = 0; n < 14; ++n)
            PutU32(ending, n == 1 ? 1 : 0);           // race counters: one race
        ending.push_back(0);
        PutNarrow(ending, "wzzzzzzzzz");
        // Read this late because the fallback needs the own prize from the loop. Nothing has been
        // queued or stored yet, so a bad number leaves client and account as they were.
        std::uint32_t money;
        if (!number(args, "money", &money, stream->channelAccount->money + ownPrize))
            return "bad money";
        // The ending goes ahead of the player's info, so the client has the race's records before
        // the balance that follows from them.
        QueuePacket(*stream, kRaceEnding, ending);
        stream->channelAccount->money = money;
        SendPlayerInfo(*stream, stream->channelAccount->playerName, stream->channelAccount->licenseLevel, money);
        return "";
    };
    // A jump result for any seat, as if that seat's client had sent it.
    commands["jump"] = [this, signedNumber](const Arguments& args, const std::vector<std::string>&) -> std::string {
        // The fallback of -1 fails the range check, which makes the seat a required argument.
        std::int32_t seat = -1;
        std::int32_t flags = 0;
        std::int32_t millimetres = 0;
        if (!signedNumber(args, "seat", &seat, -1) || seat < 0 || seat > 255 || !signedNumber(args, "flags", &flags, 0) ||
            flags < 0 || flags > 255 || !signedNumber(args, "mm", &millimetres, 0))
            return "seat=S [flags=F] [mm=D] needed";
        std::vector<std::uint8_t> body = {static_cast<std::uint8_t>(seat), static_cast<std::uint8_t>(flags)};
        // The distance goes out low byte first, and through unsigned so that the shift works on a
        // negative one too: 1500 becomes DC 05 00 00 and -1 becomes FF FF FF FF.
        for (int shift = 0; shift < 32; shift += 8)
            body.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(millimetres) >> shift));
        std::uint32_t room = 0;
        if (!CommandRoom(args, room))
            return "no such room";
        BroadcastToRoom(room, kJump, body, nullptr);
        return "";
    };
}

// The time the clients are given, for the time replies and the begin times. The unsigned sum
// wraps, so a negative offset works as well: -2000 at 10000 ms gives 8000. Deadlines and the
// peer's timing run on GetMilliseconds and do not see the offset.
std::uint32_t TestServer::ServerClock() const
{
    return GetMilliseconds() + static_cast<std::uint32_t>(clockOffsetMs);
}
