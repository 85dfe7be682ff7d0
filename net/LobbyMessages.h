#pragma once
// The channel messages of the lobby and of a race room: the channel list and the lobby's players,
// creating, joining and leaving a room, the room's settings (course, stage, flags, value, title,
// access), its owner, the state, car, driving aids and ready flag of its 14 seats, seat moves and
// the seats' latencies. The join result and the seats taken and vacated are in
// net/RaceMessages.h.
//
// One encoder per message the client sends, one decoder per message it receives, with the body's
// fields as arguments in order (encoders return Connection::EndSend's result, decoders
// Connection::EndRecv's). Every count above its limit (8 channels, 80 lobby players, 14
// latencies), every seat the room does not have (14 or more) and every text longer than its field
// fails the packet, so nothing past the session's arrays is ever addressed.
//
//     ChannelListPage page;
//     if (!DecodeChannelList(connection, page)) return false;     // the connection closes
//     EncodeReady(connection, 1);

#include "net/ProtocolRecords.h"

#include <cstdint>

class Connection;

enum LobbyPacketType : std::uint16_t {
    P_CHANNEL_LIST_REQUEST = 1002,   // client: game mode u8, page u16
    P_LOBBY_PLAYERS_REQUEST = 1003,  // client: location u16
    P_CHANNEL_LIST = 1005,           // server: game mode u8, two values u16, count u8 (<= 8), ChannelInfo x count
    P_LOBBY_PLAYERS = 1006,          // server: location u8, count u16 (<= 80), LobbyUser x count
    P_CREATE_CHANNEL = 1007,         // client: ChannelSettings
    P_CREATE_CHANNEL_RESULT = 1008,  // server: room id u32 (0 not created)
    P_AUTO_JOIN_A = 1009,            // client: ValuePair {6, licence level}
    P_AUTO_JOIN_B = 1010,            // client: ValuePair {6, licence level}
    P_JOIN_CHANNEL = 1011,           // client: room id u32, password wstr, value u8, CarSummary
    P_LEAVE_CHANNEL = 1013,          // client: empty
    P_LEFT_CHANNEL = 1016,           // server: room id u32
    P_REPORT_LATENCY = 1017,         // client: seat u8, latency u32 (ms)
    P_LATENCIES = 1018,              // server: count u8 (<= 14), latency u32 x count
    P_MY_CAR_INFO = 1066,            // client: CarSummary, two car values i32, grade min u32, grade max u32
    P_TEAM_COUNT = 1093,             // server: team count u8
    P_COURSE = 1094,                 // both: course id u8, stage u8, laps u8
    P_STAGE = 1095,                  // both: stage u8, laps u8
    P_ROOM_FLAG_A = 1096,            // server: bool
    P_ROOM_FLAG_B = 1097,            // both: bool
    P_ROOM_FLAG_C = 1098,            // server: bool
    P_ROOM_VALUE = 1099,             // server: u8
    P_OWNER = 1100,                  // server: owner seat u8
    P_ROOM_TEXT = 1101,              // client: text wstr
    P_SEAT_STATE = 1102,             // both: seat u8, state u8
    P_FREE_SEATS_STATE = 1103,       // both: state u8
    P_ROOM_BYTE_E = 1104,            // server: bool
    P_BAN_PLAYER = 1105,             // client: player name wstr
    P_SEAT_MOVED = 1107,             // server: from seat u8, to seat u8, RoomSlot
    P_CHANNEL_ACCESS = 1108,         // server: private bool, password wstr (<= 5 characters)
    P_ROOM_TITLE = 1109,             // both: title wstr (<= 31 characters received)
    P_SEAT_CAR = 1110,               // server: seat u8, CarSetup
    P_SEAT_DRIVING_AIDS = 1119,      // server: seat u8, DrivingAids
    P_READY = 1120,                  // client: ready u8
    P_SEAT_READY = 1121,             // server: seat u8, ready bool
};

constexpr int kMaxChannelListEntries = 8;
constexpr int kMaxLobbyUsers = 80;

// P_CHANNEL_LIST.
struct ChannelListPage {
    std::uint32_t gameMode = 0;
    std::uint32_t page = 0;
    std::uint32_t pageCount = 0;
    int count = 0;
    ChannelInfo entries[kMaxChannelListEntries];
};

// P_LOBBY_PLAYERS.
struct LobbyPlayers {
    std::uint32_t location = 0;
    int count = 0;
    LobbyUser users[kMaxLobbyUsers];
};

// --- Client -> server -----------------------------------------------------------------------------
bool EncodeChannelListRequest(Connection& connection, std::uint8_t gameMode, std::uint16_t page);
bool EncodeLobbyPlayersRequest(Connection& connection, std::uint16_t location);
bool EncodeCreateChannel(Connection& connection, const ChannelSettings& settings);
bool EncodeAutoJoinA(Connection& connection, const ValuePair& pair);
bool EncodeAutoJoinB(Connection& connection, const ValuePair& pair);
bool EncodeJoinChannel(Connection& connection, std::uint32_t roomId, const char16_t* password, std::uint8_t value,
                       const CarSummary& car);
bool EncodeLeaveChannel(Connection& connection);
bool EncodeReportLatency(Connection& connection, std::uint8_t seat, std::uint32_t latency);
bool EncodeMyCarInfo(Connection& connection, const CarSummary& car, std::int32_t valueA, std::int32_t valueB,
                     std::uint32_t gradeMin, std::uint32_t gradeMax);
bool EncodeCourse(Connection& connection, std::uint8_t courseId, std::uint8_t stage, std::uint8_t laps);
bool EncodeStage(Connection& connection, std::uint8_t stage, std::uint8_t laps);
bool EncodeRoomFlagB(Connection& connection, bool value);
bool EncodeRoomText(Connection& connection, const char16_t* text);
bool EncodeSeatState(Connection& connection, std::uint8_t seat, std::uint8_t state);
bool EncodeFreeSeatsState(Connection& connection, std::uint8_t state);
bool EncodeBanPlayer(Connection& connection, const char16_t* name);
bool EncodeRoomTitle(Connection& connection, const char16_t* title);
bool EncodeReady(Connection& connection, std::uint8_t ready);

// --- Server -> client -----------------------------------------------------------------------------
bool DecodeChannelList(Connection& connection, ChannelListPage& page);
bool DecodeLobbyPlayers(Connection& connection, LobbyPlayers& players);
bool DecodeCreateChannelResult(Connection& connection, std::uint32_t& roomId);
bool DecodeLeftChannel(Connection& connection, std::uint32_t& roomId);
// The 14 latencies: those the message carries, the rest 0.
bool DecodeLatencies(Connection& connection, int& count, std::uint32_t (&latencies)[kRoomSlotCount]);
bool DecodeTeamCount(Connection& connection, int& count);
bool DecodeCourse(Connection& connection, int& courseId, int& stage, int& laps);
bool DecodeStage(Connection& connection, int& stage, int& laps);
// P_ROOM_FLAG_A, P_ROOM_FLAG_B, P_ROOM_FLAG_C, P_ROOM_VALUE and P_ROOM_BYTE_E: one byte.
bool DecodeRoomByte(Connection& connection, std::uint16_t type, int& value);
bool DecodeOwner(Connection& connection, int& seat);
bool DecodeSeatState(Connection& connection, int& seat, int& state);
bool DecodeFreeSeatsState(Connection& connection, int& state);
bool DecodeSeatMoved(Connection& connection, int& fromSeat, int& toSeat, RoomSlot& slot);
bool DecodeChannelAccess(Connection& connection, bool& privateRoom, char16_t (&password)[kRoomPasswordSize]);
bool DecodeRoomTitle(Connection& connection, char16_t (&title)[kRoomTitleSize]);
bool DecodeSeatCar(Connection& connection, int& seat, CarSetup& setup);
bool DecodeSeatDrivingAids(Connection& connection, int& seat, DrivingAids& aids);
bool DecodeSeatReady(Connection& connection, int& seat, int& ready);
