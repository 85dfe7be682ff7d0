#pragma once
// The channel messages of a race room's seats and of a multi-player race: the join result, seats
// taken and vacated; loading the course, the three kinds of start, clock synchronisation, the
// cars' states relayed by the server for peers without a direct UDP path, inputs, laps, jumps,
// contacts, the race result and the rewards at its end.
//
// A race runs: P_START_LOADING_REQUEST (room owner) -> P_MATCH_STATUS or P_START_LOADING ->
// P_LOADED -> P_SEAT_LOADED per seat -> P_BEGIN_RACE, P_BEGIN_RACE_WITH_RECORDS or
// P_BEGIN_RACE_SHORT; during the race P_TIME_SYNC -> P_TIME_SYNC_REPLY, P_CAR_STATE_RELAY ->
// P_CAR_STATE at the other seats, P_LAP -> P_LAP_UPDATE, P_JUMP both ways; at the end
// P_RACE_RESULT -> P_RACE_ENDING.
//
// One encoder per message the client sends, one decoder per message it receives, with the
// body's fields as arguments in order (encoders return Connection::EndSend's result, decoders
// Connection::EndRecv's). Every count above its limit and every seat the room does not have
// (14 or more; a reward's seat of 12 or more) fails the packet, so nothing past the session's
// arrays is ever addressed.
//
//     RaceReward rewards[kDriverSlotCount]; bool levelUps[kDriverSlotCount]; ...
//     if (!DecodeRaceEnding(connection, ending)) return false;

#include "car/CarControls.h"
#include "car/CarSnapshot.h"
#include "net/ProtocolFields.h"
#include "net/ProtocolRecords.h"

#include <cstdint>

class Connection;

enum RacePacketType : std::uint16_t {
    P_JOIN_CHANNEL_RESULT = 1012,      // server: result u8; 1: ChannelInfo, owner u8, own u8, value u8; else room u32
    P_USER_JOINED_CHANNEL = 1014,      // server: mode u8, seat u8, RoomSlot
    P_USER_LEFT_CHANNEL = 1015,        // server: seat u8
    P_START_LOADING_REQUEST = 1045,    // client: empty
    P_MATCH_STATUS = 1046,             // server: status u8
    P_START_LOADING = 1047,            // server: flag bool
    P_LOADED = 1048,                   // client: empty
    P_BEGIN_RACE = 1049,               // server: start u32, time u32, count u8, RaceRecord x count
    P_END_RACE = 1050,                 // server: empty
    P_CAR_STATE_RELAY = 1051,          // client: seat mask u32, car-state record
    P_CAR_STATE = 1052,                // server: seat u8, car-state record
    P_CAR_INPUT = 1054,                // server: seat u8, count u8, car input record x count
    P_CONTACT = 1055,                  // client: kind bool (1: another car)
    P_LAP = 1056,                      // client: lap u8, time u32
    P_LAP_UPDATE = 1057,               // server: seat u8, lap u8, time u32
    P_RACE_RESULT = 1122,              // client: count u8, seat u8 x count, drift u16, price
    P_RACE_ENDING = 1123,              // server: see RaceEnding
    P_TIME_SYNC = 1130,                // client: client clock u32
    P_TIME_SYNC_REPLY = 1131,          // server: client clock u32, server clock u32
    P_RACE_VALUE = 1132,               // client: viewed seat u8
    P_SEAT_RACE_VALUE = 1133,          // server: seat u8, viewed seat u8
    P_SEAT_LOADED = 1146,              // server: seat u8
    P_VALUE_1158 = 1158,               // server: value u32
    P_BEGIN_RACE_WITH_RECORDS = 1159,  // server: start u32, own record u32, count u8, RaceRecord x count
    P_COUNTDOWN_END = 1163,            // client: empty
    P_SIGNAL_1164 = 1164,              // server: empty
    P_JUMP = 1166,                     // both: JumpResult
    P_BEGIN_RACE_SHORT = 1167,         // server: start u32
    P_BEST_RECORDS_REQUEST = 1168,     // client: car u8, course u8
    P_BEST_RECORDS = 1169,             // server: value u32, count u8, RaceRecord x count
};

// Limits of the race messages' lists.
constexpr int kMaxRaceRecords = 3;
constexpr int kMaxCarInputs = 99;
constexpr int kMaxRaceLists = 3;

// P_JOIN_CHANNEL_RESULT: for a result other than 1 only room.roomId is filled.
struct JoinChannelResult {
    std::uint8_t result = 0;
    ChannelInfo room;
    int ownerSeat = 0;
    int ownSeat = 0;
    int value = 0;
};

// P_BEGIN_RACE, P_BEGIN_RACE_WITH_RECORDS and P_BEST_RECORDS.
struct RaceRecordList {
    std::uint32_t first = 0;    // the start time, or the value of P_BEST_RECORDS
    std::uint32_t second = 0;   // the time value, or the own record time
    int count = 0;
    RaceRecord records[kMaxRaceRecords];
};

struct CarInputList {
    int seat = 0;
    int count = 0;
    CarControls inputs[kMaxCarInputs];
};

// P_RACE_ENDING.
struct RaceEnding {
    int count = 0;
    RaceReward rewards[kDriverSlotCount];
    bool levelUps[kDriverSlotCount] = {};
    DriverInfo driver;
    int listCount = 0;
    ByteList lists[kMaxRaceLists];
    PlayerInfoStat stats;
};

// --- Seats ----------------------------------------------------------------------------------------
bool DecodeJoinChannelResult(Connection& connection, JoinChannelResult& join);
bool DecodeUserJoinedChannel(Connection& connection, int& mode, int& seat, RoomSlot& slot);
bool DecodeUserLeftChannel(Connection& connection, int& seat);

// --- Client -> server -----------------------------------------------------------------------------
bool EncodeStartLoadingRequest(Connection& connection);
bool EncodeLoaded(Connection& connection);
bool EncodeCarStateRelay(Connection& connection, std::uint32_t seatMask, const CarSnapshot& state);
bool EncodeContact(Connection& connection, bool withCar);
bool EncodeLap(Connection& connection, std::uint8_t lap, std::uint32_t time);
// seats: the finishing order (count at most kDriverSlotCount).
bool EncodeRaceResult(Connection& connection, int count, const std::uint8_t* seats, std::uint16_t driftScore,
                      const Price& repairPrice);
bool EncodeTimeSync(Connection& connection, std::uint32_t clientClock);
bool EncodeRaceValue(Connection& connection, std::uint8_t viewedSeat);
bool EncodeCountdownEnd(Connection& connection);
bool EncodeJump(Connection& connection, const JumpResult& jump);
bool EncodeBestRecordsRequest(Connection& connection, std::uint8_t carId, std::uint8_t courseId);

// --- Server -> client -----------------------------------------------------------------------------
bool DecodeMatchStatus(Connection& connection, int& status);
bool DecodeStartLoading(Connection& connection, bool& flag);
bool DecodeBeginRace(Connection& connection, RaceRecordList& begin);
bool DecodeEndRace(Connection& connection);
bool DecodeCarState(Connection& connection, int& seat, CarSnapshot& state);
bool DecodeCarInput(Connection& connection, CarInputList& inputs);
bool DecodeLapUpdate(Connection& connection, int& seat, int& lap, std::uint32_t& time);
bool DecodeRaceEnding(Connection& connection, RaceEnding& ending);
bool DecodeTimeSyncReply(Connection& connection, std::uint32_t& clientClock, std::uint32_t& serverClock);
bool DecodeSeatRaceValue(Connection& connection, int& seat, int& viewedSeat);
bool DecodeSeatLoaded(Connection& connection, int& seat);
bool DecodeValue1158(Connection& connection, std::uint32_t& value);
bool DecodeBeginRaceWithRecords(Connection& connection, RaceRecordList& begin);
bool DecodeSignal1164(Connection& connection);
bool DecodeJump(Connection& connection, JumpResult& jump);
bool DecodeBeginRaceShort(Connection& connection, std::uint32_t& start);
bool DecodeBestRecords(Connection& connection, RaceRecordList& best);
