/*
 * Translates the race room's messages between packets and session records: seats taken and left,
 * loading, race start, car state and inputs, laps, jumps and results. A decoder opens its packet
 * with BeginRecv, reads the fields in wire order and returns what EndRecv reports; an encoder does
 * the same with BeginSend and EndSend. A bad count or seat sets the buffer's error flag, and the
 * function still runs on to its End call, so the pair stays matched. Outputs are filled while
 * reading, so a caller may rely on them only after a true return. Nothing is kept here between
 * calls.
 */
#include "net/RaceMessages.h"

#include "car/CarInputCodec.h"
#include "core/Log.h"
#include "core/PacketBuffer.h"
#include "net/Connection.h"

namespace {

// count u8 (at most limit) and that many RaceRecords.
void ReadRaceRecords(PacketBuffer& in, const char* message, RaceRecordList& list)
{
    list.count = in.ReadUint8();
    // The check must come before the loop, because the count is the wire's and indexes the fixed
    // records array. A refused list is left with count 0, so a caller walking it finds no entries.
    if (list.count > kMaxRaceRecords) {
        LogError("too many records for %s; num=%d", message, list.count);
        list.count = 0;
        in.SetError();
        return;
    }
    // Entries from count upwards are not cleared: a list reused after a longer one still holds old
    // records there, and count alone marks the valid part.
    for (int n = 0; n < list.count; ++n)
        ReadRaceRecord(list.records[n], in);
}

bool DecodeEmptyRace(Connection& connection, std::uint16_t type)
{
    connection.BeginRecv(type);
    return connection.EndRecv();
}

bool EncodeEmptyRace(Connection& connection, std::uint16_t type)
{
    connection.BeginSend(type);
    return connection.EndSend();
}

}  // namespace

// --- Seats ----------------------------------------------------------------------------------------

bool DecodeJoinChannelResult(Connection& connection, JoinChannelResult& join)
{
    // Only one of the two branches below fills its fields, so the reset keeps an earlier join's
    // room and seats out of a refusal.
    join = JoinChannelResult();
    PacketBuffer& in = connection.BeginRecv(P_JOIN_CHANNEL_RESULT);
    join.result = in.ReadUint8();
    if (join.result == 1) {
        ReadChannelInfo(join.room, in);
        join.ownerSeat = ReadSeat(in, "P_JOIN_CHANNEL_RESULT");
        join.ownSeat = ReadSeat(in, "P_JOIN_CHANNEL_RESULT");
        join.value = in.ReadUint8();
        // The bound is inclusive, unlike a seat's: 14 passes and 15 fails the packet.
        if (join.value > kRoomSlotCount)
            in.SetError();
    } else {
        // Any result other than 1 is followed by the room id alone, read as a full 32-bit word;
        // the rest of room stays at its defaults.
        join.room.roomId = in.ReadUint32();
    }
    return connection.EndRecv();
}

bool DecodeUserJoinedChannel(Connection& connection, int& mode, int& seat, RoomSlot& slot)
{
    PacketBuffer& in = connection.BeginRecv(P_USER_JOINED_CHANNEL);
    mode = in.ReadUint8();
    // A seat outside 0 to 13 fails the packet, but the slot is still read; the caller must test
    // the return value before indexing with seat.
    seat = ReadSeat(in, "P_USER_JOINED_CHANNEL");
    ReadRoomSlot(slot, in);
    return connection.EndRecv();
}

bool DecodeUserLeftChannel(Connection& connection, int& seat)
{
    PacketBuffer& in = connection.BeginRecv(P_USER_LEFT_CHANNEL);
    seat = ReadSeat(in, "P_USER_LEFT_CHANNEL");
    return connection.EndRecv();
}

// --- Client -> server -----------------------------------------------------------------------------

bool EncodeStartLoadingRequest(Connection& connection)
{
    return EncodeEmptyRace(connection, P_START_LOADING_REQUEST);
}

bool EncodeLoaded(Connection& connection)
{
    return EncodeEmptyRace(connection, P_LOADED);
}

bool EncodeCarStateRelay(Connection& connection, std::uint32_t seatMask, const CarSnapshot& state)
{
    PacketBuffer& out = connection.BeginSend(P_CAR_STATE_RELAY);
    out.WriteUint32(seatMask);
    WriteCarState(state, out);
    return connection.EndSend();
}

bool EncodeContact(Connection& connection, bool withCar)
{
    connection.BeginSend(P_CONTACT).WriteUint8(withCar ? 1 : 0);
    return connection.EndSend();
}

bool EncodeLap(Connection& connection, std::uint8_t lap, std::uint32_t time)
{
    PacketBuffer& out = connection.BeginSend(P_LAP);
    out.WriteUint8(lap);
    out.WriteUint32(time);
    return connection.EndSend();
}

bool EncodeRaceResult(Connection& connection, int count, const std::uint8_t* seats, std::uint16_t driftScore,
                      const Price& repairPrice)
{
    PacketBuffer& out = connection.BeginSend(P_RACE_RESULT);
    // The count is tested while still an int, since the cast to a byte would hide a bad one: 256
    // would be sent as 0. A refused count is logged, marks the packet as failed and becomes 0, so
    // seats is not touched; seats may also be null when count is 0.
    if (count < 0 || count > kDriverSlotCount) {
        LogError("P_RACE_RESULT: bad count; num=%d", count);
        out.SetError();
        count = 0;
    }
    out.WriteUint8(static_cast<std::uint8_t>(count));
    for (int n = 0; n < count; ++n)
        out.WriteUint8(seats[n]);
    out.WriteUint16(driftScore);
    WritePriceRecord(repairPrice, out);
    return connection.EndSend();
}

bool EncodeTimeSync(Connection& connection, std::uint32_t clientClock)
{
    connection.BeginSend(P_TIME_SYNC).WriteUint32(clientClock);
    return connection.EndSend();
}

bool EncodeRaceValue(Connection& connection, std::uint8_t viewedSeat)
{
    connection.BeginSend(P_RACE_VALUE).WriteUint8(viewedSeat);
    return connection.EndSend();
}

bool EncodeCountdownEnd(Connection& connection)
{
    return EncodeEmptyRace(connection, P_COUNTDOWN_END);
}

bool EncodeJump(Connection& connection, const JumpResult& jump)
{
    WriteJumpResult(jump, connection.BeginSend(P_JUMP));
    return connection.EndSend();
}

// Both ids travel as single bytes, so a caller passing a wider id loses its high bits: 300 would
// go out as 44.
bool EncodeBestRecordsRequest(Connection& connection, std::uint8_t carId, std::uint8_t courseId)
{
    PacketBuffer& out = connection.BeginSend(P_BEST_RECORDS_REQUEST);
    out.WriteUint8(carId);
    out.WriteUint8(courseId);
    return connection.EndSend();
}

// --- Server -> client -----------------------------------------------------------------------------

bool DecodeMatchStatus(Connection& connection, int& status)
{
    status = connection.BeginRecv(P_MATCH_STATUS).ReadUint8();
    return connection.EndRecv();
}

bool DecodeStartLoading(Connection& connection, bool& flag)
{
    // Any non-zero byte counts as true.
    flag = connection.BeginRecv(P_START_LOADING).ReadUint8() != 0;
    return connection.EndRecv();
}

bool DecodeBeginRace(Connection& connection, RaceRecordList& begin)
{
    PacketBuffer& in = connection.BeginRecv(P_BEGIN_RACE);
    begin.first = in.ReadUint32();
    begin.second = in.ReadUint32();
    ReadRaceRecords(in, "P_BEGIN_RACE", begin);
    return connection.EndRecv();
}

bool DecodeEndRace(Connection& connection)
{
    return DecodeEmptyRace(connection, P_END_RACE);
}

bool DecodeCarState(Connection& connection, int& seat, CarSnapshot& state)
{
    PacketBuffer& in = connection.BeginRecv(P_CAR_STATE);
    seat = ReadSeat(in, "P_CAR_STATE");
    ReadCarState(state, in);
    return connection.EndRecv();
}

bool DecodeCarInput(Connection& connection, CarInputList& inputs)
{
    PacketBuffer& in = connection.BeginRecv(P_CAR_INPUT);
    inputs.seat = ReadSeat(in, "P_CAR_INPUT");
    inputs.count = in.ReadUint8();
    if (inputs.count > kMaxCarInputs) {
        LogError("too many inputs for P_CAR_INPUT; num=%d", inputs.count);
        // With the count at 0 the loop is skipped and the array is never overrun; the error flag
        // already set keeps the packet from passing as an empty list.
        inputs.count = 0;
        in.SetError();
    }
    for (int n = 0; n < inputs.count; ++n) {
        // The array may hold inputs of an earlier packet, so each entry restarts from defaults
        // before it is read.
        inputs.inputs[n] = CarControls();
        ReadCarInput(inputs.inputs[n], in);
    }
    return connection.EndRecv();
}

bool DecodeLapUpdate(Connection& connection, int& seat, int& lap, std::uint32_t& time)
{
    PacketBuffer& in = connection.BeginRecv(P_LAP_UPDATE);
    seat = ReadSeat(in, "P_LAP_UPDATE");
    lap = in.ReadUint8();
    time = in.ReadUint32();
    return connection.EndRecv();
}

// Reads the blocks in wire order: all rewards, then all level-up bytes, the driver, the byte lists
// and the statistics. Once a count is refused, the later reads no longer line up with their
// fields, so what they yield has no meaning and the error flag decides.
bool DecodeRaceEnding(Connection& connection, RaceEnding& ending)
{
    PacketBuffer& in = connection.BeginRecv(P_RACE_ENDING);
    ending.count = in.ReadUint8();
    if (ending.count > kDriverSlotCount) {
        LogError("too many racers for P_RACE_ENDING; num=%d", ending.count);
        ending.count = 0;
        in.SetError();
    }
    for (int n = 0; n < ending.count; ++n)
        ending.rewards[n].Read(in);
    // The && consumes a byte only for racers present, while every entry of levelUps is set. With a
    // count of 3, three bytes are read and entries 3 to 11 become false without moving the read
    // position.
    for (int n = 0; n < kDriverSlotCount; ++n)
        ending.levelUps[n] = n < ending.count && in.ReadUint8() != 0;
    ReadDriverInfo(ending.driver, in);
    ending.listCount = in.ReadUint8();
    if (ending.listCount > kMaxRaceLists) {
        LogError("too many lists for P_RACE_ENDING; num=%d", ending.listCount);
        ending.listCount = 0;
        in.SetError();
    }
    for (int n = 0; n < ending.listCount; ++n)
        ReadByteList(ending.lists[n], in);
    ReadPlayerInfoStat(ending.stats, in);
    return connection.EndRecv();
}

// The returned clientClock is not compared here with the one EncodeTimeSync sent; matching a reply
// to its request is the caller's task.
bool DecodeTimeSyncReply(Connection& connection, std::uint32_t& clientClock, std::uint32_t& serverClock)
{
    PacketBuffer& in = connection.BeginRecv(P_TIME_SYNC_REPLY);
    clientClock = in.ReadUint32();
    serverClock = in.ReadUint32();
    return connection.EndRecv();
}

bool DecodeSeatRaceValue(Connection& connection, int& seat, int& viewedSeat)
{
    PacketBuffer& in = connection.BeginRecv(P_SEAT_RACE_VALUE);
    seat = ReadSeat(in, "P_SEAT_RACE_VALUE");
    viewedSeat = ReadSeat(in, "P_SEAT_RACE_VALUE");
    return connection.EndRecv();
}

bool DecodeSeatLoaded(Connection& connection, int& seat)
{
    seat = ReadSeat(connection.BeginRecv(P_SEAT_LOADED), "P_SEAT_LOADED");
    return connection.EndRecv();
}

bool DecodeValue1158(Connection& connection, std::uint32_t& value)
{
    value = connection.BeginRecv(P_VALUE_1158).ReadUint32();
    return connection.EndRecv();
}

// Same layout as DecodeBeginRace, two words and then the records; only the message type and the
// name in the log differ.
bool DecodeBeginRaceWithRecords(Connection& connection, RaceRecordList& begin)
{
    PacketBuffer& in = connection.BeginRecv(P_BEGIN_RACE_WITH_RECORDS);
    begin.first = in.ReadUint32();
    begin.second = in.ReadUint32();
    ReadRaceRecords(in, "P_BEGIN_RACE_WITH_RECORDS", begin);
    return connection.EndRecv();
}

bool DecodeSignal1164(Connection& connection)
{
    return DecodeEmptyRace(connection, P_SIGNAL_1164);
}

bool DecodeJump(Connection& connection, JumpResult& jump)
{
    PacketBuffer& in = connection.BeginRecv(P_JUMP);
    ReadJumpResult(jump, in);
    // The seat arrives inside the jump record instead of through ReadSeat, so its range is checked
    // here. It is unsigned, so one comparison is enough: 13 passes, 14 is logged and fails the
    // packet, though jump keeps the bad value.
    if (jump.seat >= static_cast<std::uint32_t>(kRoomSlotCount)) {
        LogError("bad seat in P_JUMP; slotNum=%u", jump.seat);
        in.SetError();
    }
    return connection.EndRecv();
}

bool DecodeBeginRaceShort(Connection& connection, std::uint32_t& start)
{
    start = connection.BeginRecv(P_BEGIN_RACE_SHORT).ReadUint32();
    return connection.EndRecv();
}

bool DecodeBestRecords(Connection& connection, RaceRecordList& best)
{
    PacketBuffer& in = connection.BeginRecv(P_BEST_RECORDS);
    best.first = in.ReadUint32();
    // This message carries one word before its records where the race-start lists carry two, so
    // second is cleared lest a reused list keep an old value.
    best.second = 0;
    ReadRaceRecords(in, "P_BEST_RECORDS", best);
    return connection.EndRecv();
}
