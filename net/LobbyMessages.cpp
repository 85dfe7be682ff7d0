/*
 * Turns lobby and race-room messages into packet bytes and back, one free function per message,
 * except that DecodeRoomByte serves several types. An encoder opens a packet with BeginSend,
 * writes the body in wire order and returns EndSend's result; a decoder mirrors this with
 * BeginRecv, reads into the caller's variables and returns EndRecv's result. No state is kept
 * here: the connection owns the buffer in use, so each begin must be matched by its end. Decoders
 * fill their outputs before EndRecv gives its verdict, so a caller must check the returned bool
 * before using them.
 */
#include "net/LobbyMessages.h"

#include "core/Log.h"
#include "core/PacketBuffer.h"
#include "net/Connection.h"
#include "net/ProtocolFields.h"

#include <algorithm>

namespace {

// Reads a count and checks it against its limit: above it, logs and fails the buffer (count 0).
int ReadLobbyCount(PacketBuffer& in, std::uint32_t count, int limit, const char* what, const char* message)
{
    // The comparison is done unsigned, so a large count cannot turn negative and slip under the
    // limit. With limit 8, a count of 8 passes and 9 is refused.
    if (count > static_cast<std::uint32_t>(limit)) {
        // The caller's argument expression has already read the count from this buffer, so an
        // error may be set by now. Logging only on a buffer without one keeps a packet that has
        // already failed from adding a second, misleading message.
        if (!in.HasError())
            LogError("too many %s for %s; num=%u", what, message, count);
        in.SetError();
        // Zero makes the caller's loop run no times, so no array element is touched once the count
        // is refused.
        return 0;
    }
    // The cast cannot overflow, since count is at most limit, itself an int.
    return static_cast<int>(count);
}

// For messages whose type is the whole content: begin and end with no body between them.
bool EncodeEmptyLobby(Connection& connection, std::uint16_t type)
{
    connection.BeginSend(type);
    return connection.EndSend();
}

bool EncodeByte(Connection& connection, std::uint16_t type, std::uint8_t value)
{
    PacketBuffer& out = connection.BeginSend(type);
    out.WriteUint8(value);
    return connection.EndSend();
}

bool EncodeWide(Connection& connection, std::uint16_t type, const char16_t* text)
{
    PacketBuffer& out = connection.BeginSend(type);
    // A null text goes out as an empty string, so the field is still present in the body.
    out.WriteWideString(text ? text : u"");
    return connection.EndSend();
}

}  // namespace

// --- Client -> server -----------------------------------------------------------------------------

bool EncodeChannelListRequest(Connection& connection, std::uint8_t gameMode, std::uint16_t page)
{
    PacketBuffer& out = connection.BeginSend(P_CHANNEL_LIST_REQUEST);
    out.WriteUint8(gameMode);
    out.WriteUint16(page);
    return connection.EndSend();
}

bool EncodeLobbyPlayersRequest(Connection& connection, std::uint16_t location)
{
    PacketBuffer& out = connection.BeginSend(P_LOBBY_PLAYERS_REQUEST);
    out.WriteUint16(location);
    return connection.EndSend();
}

bool EncodeCreateChannel(Connection& connection, const ChannelSettings& settings)
{
    PacketBuffer& out = connection.BeginSend(P_CREATE_CHANNEL);
    WriteChannelSettings(settings, out);
    return connection.EndSend();
}

bool EncodeAutoJoinA(Connection& connection, const ValuePair& pair)
{
    PacketBuffer& out = connection.BeginSend(P_AUTO_JOIN_A);
    WriteValuePair(pair, out);
    return connection.EndSend();
}

// Same body as EncodeAutoJoinA; only the packet type tells the two apart.
bool EncodeAutoJoinB(Connection& connection, const ValuePair& pair)
{
    PacketBuffer& out = connection.BeginSend(P_AUTO_JOIN_B);
    WriteValuePair(pair, out);
    return connection.EndSend();
}

bool EncodeJoinChannel(Connection& connection, std::uint32_t roomId, const char16_t* password, std::uint8_t value,
                       const CarSummary& car)
{
    PacketBuffer& out = connection.BeginSend(P_JOIN_CHANNEL);
    out.WriteUint32(roomId);
    // The password field is written even for a null password, as an empty string, because the
    // value byte and the car follow it and would otherwise be read from the wrong place.
    out.WriteWideString(password ? password : u"");
    out.WriteUint8(value);
    WriteCarSummary(car, out);
    return connection.EndSend();
}

bool EncodeLeaveChannel(Connection& connection)
{
    return EncodeEmptyLobby(connection, P_LEAVE_CHANNEL);
}

bool EncodeReportLatency(Connection& connection, std::uint8_t seat, std::uint32_t latency)
{
    PacketBuffer& out = connection.BeginSend(P_REPORT_LATENCY);
    out.WriteUint8(seat);
    out.WriteUint32(latency);
    return connection.EndSend();
}

bool EncodeMyCarInfo(Connection& connection, const CarSummary& car, std::int32_t valueA, std::int32_t valueB,
                     std::uint32_t gradeMin, std::uint32_t gradeMax)
{
    PacketBuffer& out = connection.BeginSend(P_MY_CAR_INFO);
    WriteCarSummary(car, out);
    // The buffer is given unsigned words; the conversion keeps the 32-bit pattern, so -1 travels
    // as 0xFFFFFFFF and converts back to -1 on a signed read.
    out.WriteUint32(static_cast<std::uint32_t>(valueA));
    out.WriteUint32(static_cast<std::uint32_t>(valueB));
    out.WriteUint32(gradeMin);
    out.WriteUint32(gradeMax);
    return connection.EndSend();
}

bool EncodeCourse(Connection& connection, std::uint8_t courseId, std::uint8_t stage, std::uint8_t laps)
{
    PacketBuffer& out = connection.BeginSend(P_COURSE);
    out.WriteUint8(courseId);
    out.WriteUint8(stage);
    out.WriteUint8(laps);
    return connection.EndSend();
}

// Carries the last two fields of P_COURSE without the course id, in the same order.
bool EncodeStage(Connection& connection, std::uint8_t stage, std::uint8_t laps)
{
    PacketBuffer& out = connection.BeginSend(P_STAGE);
    out.WriteUint8(stage);
    out.WriteUint8(laps);
    return connection.EndSend();
}

bool EncodeRoomFlagB(Connection& connection, bool value)
{
    // Sent as exactly 1 or 0, whereas EncodeReady passes its byte on unchanged.
    return EncodeByte(connection, P_ROOM_FLAG_B, value ? 1 : 0);
}

bool EncodeRoomText(Connection& connection, const char16_t* text)
{
    return EncodeWide(connection, P_ROOM_TEXT, text);
}

bool EncodeSeatState(Connection& connection, std::uint8_t seat, std::uint8_t state)
{
    PacketBuffer& out = connection.BeginSend(P_SEAT_STATE);
    out.WriteUint8(seat);
    out.WriteUint8(state);
    return connection.EndSend();
}

bool EncodeFreeSeatsState(Connection& connection, std::uint8_t state)
{
    return EncodeByte(connection, P_FREE_SEATS_STATE, state);
}

bool EncodeBanPlayer(Connection& connection, const char16_t* name)
{
    return EncodeWide(connection, P_BAN_PLAYER, name);
}

bool EncodeRoomTitle(Connection& connection, const char16_t* title)
{
    return EncodeWide(connection, P_ROOM_TITLE, title);
}

bool EncodeReady(Connection& connection, std::uint8_t ready)
{
    return EncodeByte(connection, P_READY, ready);
}

// --- Server -> client -----------------------------------------------------------------------------

bool DecodeChannelList(Connection& connection, ChannelListPage& page)
{
    PacketBuffer& in = connection.BeginRecv(P_CHANNEL_LIST);
    page.gameMode = in.ReadUint8();
    page.page = in.ReadUint16();
    page.pageCount = in.ReadUint16();
    // The count is one byte and is limited to the size of page.entries before the loop indexes it.
    // Entries from count onwards are not written, so a reused page keeps its older contents there.
    page.count = ReadLobbyCount(in, in.ReadUint8(), kMaxChannelListEntries, "channels", "P_CHANNEL_LIST");
    for (int n = 0; n < page.count; ++n)
        ReadChannelInfo(page.entries[n], in);
    return connection.EndRecv();
}

bool DecodeLobbyPlayers(Connection& connection, LobbyPlayers& players)
{
    PacketBuffer& in = connection.BeginRecv(P_LOBBY_PLAYERS);
    // The location is one byte here, though EncodeLobbyPlayersRequest sends it as two; the count
    // that follows is two bytes.
    players.location = in.ReadUint8();
    players.count = ReadLobbyCount(in, in.ReadUint16(), kMaxLobbyUsers, "players", "P_LOBBY_PLAYERS");
    for (int n = 0; n < players.count; ++n)
        ReadLobbyUser(players.users[n], in);
    return connection.EndRecv();
}

// The return value speaks only for the packet. A room id of 0, meaning not created, can still come
// with true, so the caller must test both.
bool DecodeCreateChannelResult(Connection& connection, std::uint32_t& roomId)
{
    PacketBuffer& in = connection.BeginRecv(P_CREATE_CHANNEL_RESULT);
    roomId = in.ReadUint32();
    return connection.EndRecv();
}

bool DecodeLeftChannel(Connection& connection, std::uint32_t& roomId)
{
    PacketBuffer& in = connection.BeginRecv(P_LEFT_CHANNEL);
    roomId = in.ReadUint32();
    return connection.EndRecv();
}

bool DecodeLatencies(Connection& connection, int& count, std::uint32_t (&latencies)[kRoomSlotCount])
{
    // Clearing first gives the unsent seats their 0. With a count of 3, elements 0 to 2 are read
    // and 3 to 13 stay 0; a count of 15 is refused, leaving count and all 14 at 0.
    std::fill(std::begin(latencies), std::end(latencies), 0u);
    PacketBuffer& in = connection.BeginRecv(P_LATENCIES);
    count = ReadLobbyCount(in, in.ReadUint8(), kRoomSlotCount, "latencies", "P_LATENCIES");
    for (int n = 0; n < count; ++n)
        latencies[n] = in.ReadUint32();
    return connection.EndRecv();
}

bool DecodeTeamCount(Connection& connection, int& count)
{
    PacketBuffer& in = connection.BeginRecv(P_TEAM_COUNT);
    count = in.ReadUint8();
    return connection.EndRecv();
}

bool DecodeCourse(Connection& connection, int& courseId, int& stage, int& laps)
{
    PacketBuffer& in = connection.BeginRecv(P_COURSE);
    courseId = in.ReadUint8();
    stage = in.ReadUint8();
    laps = in.ReadUint8();
    return connection.EndRecv();
}

bool DecodeStage(Connection& connection, int& stage, int& laps)
{
    PacketBuffer& in = connection.BeginRecv(P_STAGE);
    stage = in.ReadUint8();
    laps = in.ReadUint8();
    return connection.EndRecv();
}

// The caller picks the type, which must be one whose body is a single byte. The byte is handed on
// as it came, 0 to 255, even for the flag messages, so test flags against zero and not against 1.
bool DecodeRoomByte(Connection& connection, std::uint16_t type, int& value)
{
    PacketBuffer& in = connection.BeginRecv(type);
    value = in.ReadUint8();
    return connection.EndRecv();
}

bool DecodeOwner(Connection& connection, int& seat)
{
    PacketBuffer& in = connection.BeginRecv(P_OWNER);
    seat = ReadSeat(in, "P_OWNER");
    return connection.EndRecv();
}

bool DecodeSeatState(Connection& connection, int& seat, int& state)
{
    PacketBuffer& in = connection.BeginRecv(P_SEAT_STATE);
    seat = ReadSeat(in, "P_SEAT_STATE");
    state = in.ReadUint8();
    return connection.EndRecv();
}

bool DecodeFreeSeatsState(Connection& connection, int& state)
{
    PacketBuffer& in = connection.BeginRecv(P_FREE_SEATS_STATE);
    state = in.ReadUint8();
    return connection.EndRecv();
}

bool DecodeSeatMoved(Connection& connection, int& fromSeat, int& toSeat, RoomSlot& slot)
{
    PacketBuffer& in = connection.BeginRecv(P_SEAT_MOVED);
    // The two seats are read in separate statements to fix their order; as arguments of one call
    // their evaluation order would not be guaranteed, and from and to could be swapped.
    fromSeat = ReadSeat(in, "P_SEAT_MOVED");
    toSeat = ReadSeat(in, "P_SEAT_MOVED");
    ReadRoomSlot(slot, in);
    return connection.EndRecv();
}

bool DecodeChannelAccess(Connection& connection, bool& privateRoom, char16_t (&password)[kRoomPasswordSize])
{
    PacketBuffer& in = connection.BeginRecv(P_CHANNEL_ACCESS);
    // Any non-zero byte counts as private. The password is read in both cases, since the body
    // carries it regardless of the flag.
    privateRoom = in.ReadUint8() != 0;
    in.ReadWideString(password, kRoomPasswordSize);
    return connection.EndRecv();
}

bool DecodeRoomTitle(Connection& connection, char16_t (&title)[kRoomTitleSize])
{
    PacketBuffer& in = connection.BeginRecv(P_ROOM_TITLE);
    // The array reference parameter ties the caller's buffer to kRoomTitleSize, so the capacity
    // passed here matches the real array.
    in.ReadWideString(title, kRoomTitleSize);
    return connection.EndRecv();
}

bool DecodeSeatCar(Connection& connection, int& seat, CarSetup& setup)
{
    PacketBuffer& in = connection.BeginRecv(P_SEAT_CAR);
    // The seat comes before the setup on the wire, so it must be read first even if a caller only
    // wants the car.
    seat = ReadSeat(in, "P_SEAT_CAR");
    ReadCarSetup(setup, in);
    return connection.EndRecv();
}

bool DecodeSeatDrivingAids(Connection& connection, int& seat, DrivingAids& aids)
{
    PacketBuffer& in = connection.BeginRecv(P_SEAT_DRIVING_AIDS);
    seat = ReadSeat(in, "P_SEAT_DRIVING_AIDS");
    ReadDrivingAids(aids, in);
    return connection.EndRecv();
}

bool DecodeSeatReady(Connection& connection, int& seat, int& ready)
{
    PacketBuffer& in = connection.BeginRecv(P_SEAT_READY);
    seat = ReadSeat(in, "P_SEAT_READY");
    // Reduced to 0 or 1, unlike the raw byte from DecodeRoomByte: a received 5 is reported as 1.
    ready = in.ReadUint8() != 0 ? 1 : 0;
    return connection.EndRecv();
}
