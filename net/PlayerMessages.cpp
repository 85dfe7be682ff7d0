/*
 * Turns the messages of a player's session into packets and back, keeping no state of its own. An
 * encoder writes its fields between BeginSend and EndSend, a decoder reads them between BeginRecv
 * and EndRecv, in exactly the order of the wire layout. Decoders fill their outputs before EndRecv
 * gives its verdict, so a caller may use them only after a true return.
 */
#include "net/PlayerMessages.h"

#include "core/PacketBuffer.h"
#include "net/Connection.h"

bool DecodeChannelLoginResult(Connection& connection, std::uint8_t& result)
{
    result = connection.BeginRecv(P_CHANNEL_LOGIN_RESULT).ReadUint8();
    return connection.EndRecv();
}

bool DecodePlayerInfo(Connection& connection, PlayerInfo& info)
{
    ReadPlayerInfo(info, connection.BeginRecv(P_PLAYER_INFO));
    return connection.EndRecv();
}

bool DecodeNewPlayer(Connection& connection)
{
    connection.BeginRecv(P_NEW_PLAYER);
    return connection.EndRecv();
}

bool EncodeCreatePlayer(Connection& connection, const char16_t* name)
{
    connection.BeginSend(P_CREATE_PLAYER).WriteWideString(name);
    return connection.EndSend();
}

bool DecodeCreatePlayerResult(Connection& connection, char16_t (&name)[kPlayerNameSize], bool& accepted)
{
    PacketBuffer& in = connection.BeginRecv(P_CREATE_PLAYER_RESULT);
    // A name that cannot be read becomes an empty string, so the caller's array is terminated even
    // when the message fails.
    if (!in.ReadWideString(name, kPlayerNameSize))
        name[0] = 0;
    accepted = in.ReadUint8() != 0;
    return connection.EndRecv();
}

bool DecodeUdpServer(Connection& connection, NetAddress& address)
{
    PacketBuffer& in = connection.BeginRecv(P_UDP_SERVER);
    address.ip = in.ReadUint32();
    address.port = in.ReadUint16();
    return connection.EndRecv();
}

bool EncodeUdpDone(Connection& connection)
{
    connection.BeginSend(P_UDP_DONE);
    return connection.EndSend();
}

bool EncodePlayerOptions(Connection& connection, const PlayerOptions& options)
{
    WritePlayerOptions(options, connection.BeginSend(P_PLAYER_OPTIONS));
    return connection.EndSend();
}

bool EncodeDrivingAids(Connection& connection, const DrivingAids& aids)
{
    WriteDrivingAids(aids, connection.BeginSend(P_DRIVING_AIDS));
    return connection.EndSend();
}
