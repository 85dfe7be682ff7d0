#pragma once
// The channel messages that open and close a player's session on a channel server: the channel
// login, the player's account data, a new player's creation, the UDP server's address and the
// end of the UDP set-up, the settings reported before logging out, and the player's driving
// aids.
//
// A channel session runs: P_CHANNEL_LOGIN (plain) -> P_CHANNEL_LOGIN_RESULT (plain; 1 switches
// the stream to the session cipher) -> P_PLAYER_INFO, or P_NEW_PLAYER -> P_CREATE_PLAYER ->
// P_CREATE_PLAYER_RESULT -> P_PLAYER_INFO -> P_UDP_SERVER -> P_UDP_DONE once the UDP set-up
// has ended; at the end P_PLAYER_OPTIONS, then P_LOGOUT.
//
// One encoder per message the client sends and one decoder per message it receives. Encoders
// take the connection and the body's fields in order and return Connection::EndSend's result;
// decoders take the connection, with the packet framed, and fill the fields in order, returning
// Connection::EndRecv's result (false: the body did not fit its message; the connection has
// failed and closes). P_CHANNEL_LOGIN's encoder is ClientChannelConn::Login.
//
//     if (!DecodePlayerInfo(connection, info)) return false;
//     session->SetPlayerInfo(info);
//     EncodeUdpDone(connection);

#include "net/ProtocolRecords.h"
#include "platform/NetSocket.h"

#include <cstdint>

class Connection;

enum PlayerPacketType : std::uint16_t {
    P_CHANNEL_LOGIN = 1000,          // client: user number u32, cookie u32
    P_CHANNEL_LOGIN_RESULT = 1001,   // server: result u8 (1 accepted)
    P_PLAYER_INFO = 1059,            // server: PlayerInfo
    P_DRIVING_AIDS = 1118,           // client: DrivingAids
    P_NEW_PLAYER = 1124,             // server: empty, the account has no player yet
    P_CREATE_PLAYER = 1125,          // client: player name wstr
    P_CREATE_PLAYER_RESULT = 1126,   // server: name wstr(17), accepted bool
    P_UDP_SERVER = 1127,             // server: IPv4 address u32 (host-order value), port u16
    P_UDP_DONE = 1128,               // client: empty
    P_PLAYER_OPTIONS = 1129,         // client: PlayerOptions
};

bool DecodeChannelLoginResult(Connection& connection, std::uint8_t& result);
bool DecodePlayerInfo(Connection& connection, PlayerInfo& info);
bool DecodeNewPlayer(Connection& connection);
// The name as given (the caller has checked it with ValidatePlayerName).
bool EncodeCreatePlayer(Connection& connection, const char16_t* name);
// A name of 17 or more characters fails the message.
bool DecodeCreatePlayerResult(Connection& connection, char16_t (&name)[kPlayerNameSize], bool& accepted);
bool DecodeUdpServer(Connection& connection, NetAddress& address);
bool EncodeUdpDone(Connection& connection);
bool EncodePlayerOptions(Connection& connection, const PlayerOptions& options);
bool EncodeDrivingAids(Connection& connection, const DrivingAids& aids);
