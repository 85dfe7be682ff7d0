// Datagrams into the client's UDP connection (ClientUdpConn's poll), registered or not, from the
// UDP server, from the peer of a taken seat and from a stranger, with the game session's room
// listening through a scene that reads every state it hears.
//
// Input: one byte of flags (bit 0: the server acknowledges the registration first), then
// records: a sender byte (0 the server, 1 the peer of seat 1, 2 the player's own seat, else a
// stranger), a byte of milliseconds the clock moves on, a u16 length (cut to what is left,
// and to 4,096) and the datagram's bytes as they are. Every record is one datagram and one
// pump. The clock stays below the registration's give-up, so the connection lives throughout.

#include "net/ClientUdpConn.h"
#include "game/session/GameSession.h"
#include "game/session/OfflineAnswers.h"
#include "net/Network.h"
#include "platform/NetSocket.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class ReadingScene final : public SessionListener, public RaceListener {
public:
    void OnCarStateUpdate(int seat, const CarSnapshot& state) override
    {
        sum += static_cast<std::uint32_t>(seat) + state.stamp + static_cast<std::uint32_t>(state.position.x);
    }
    std::uint32_t sum = 0;
};

ReadingScene gScene;
std::unique_ptr<Socket> gServer;
std::unique_ptr<Socket> gPeer;
std::unique_ptr<Socket> gStranger;

NetAddress Loopback(const Socket& socket)
{
    NetAddress address = socket.LocalAddress();
    address.ip = 0x7F000001u;
    return address;
}

void Drain(Socket& socket)
{
    std::uint8_t sink[4096];
    NetAddress from;
    while (socket.RecvFrom(sink, sizeof sink, &from) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartNetwork();
    CreateGameSession(nullptr, 0);
    GameSession* session = GetGameSession();
    session->SetNullScene(&gScene);
    SetNetEvents(session);
    const NetAddress local{0x7F000001u, 0};
    gServer = Socket::OpenDatagram(&local);
    gPeer = Socket::OpenDatagram(&local);
    gStranger = Socket::OpenDatagram(&local);
    ChannelInfo room;
    room.roomId = 7;
    // The room joined, as the channel connection's dispatch hands the join on.
    static_cast<NetEvents&>(*session).OnJoinChannelResult(1, room, 0, 0, 0);
    RoomSlot slot;
    slot.state = kSlotTakenQuiet;
    slot.address = 0x7F000001u;
    slot.port = Loopback(*gPeer).port;
    OfflineAnswers::TakeSeat(*session, 1, 1, slot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || !gServer || !gPeer || !gStranger)
        return 0;
    const bool registered = (data[0] & 1) != 0;
    ++data;
    --size;

    OpenUdpConnection(Loopback(*gServer), 1001, 77);
    ClientUdpConn* udp = GetUdpConnection();
    if (!udp)
        return 0;
    const NetAddress client = Loopback(udp->GetSocket());
    GameSession* session = GetGameSession();
    // The player's own seat carries the client's own address.
    RoomSlot own;
    own.state = kSlotTakenQuiet;
    own.address = client.ip;
    own.port = client.port;
    OfflineAnswers::TakeSeat(*session, 3, 0, own);

    std::uint32_t now = 1;
    udp->Update(now);   // the first registration
    if (registered) {
        const std::uint8_t ack[8] = {8, 0, 1, 0, 0, 0, 0x93, 0x04};
        gServer->SendTo(ack, sizeof ack, client);
        udp->Update(++now);
    }
    std::uint32_t elapsed = 0;
    while (size >= 4) {
        Socket& from = data[0] == 0 ? *gServer : data[0] == 1 ? *gPeer : data[0] == 2 ? udp->GetSocket() : *gStranger;
        const std::uint32_t step = data[1];
        std::size_t length = data[2] | (data[3] << 8);
        data += 4;
        size -= 4;
        if (length > size)
            length = size;
        if (length > 4096)
            length = 4096;
        from.SendTo(data, static_cast<int>(length), client);
        data += length;
        size -= length;
        // Below the sixth registration's give-up, so the connection is still there.
        if (elapsed + step < 5000) {
            elapsed += step;
            now += step;
        }
        udp->Update(now);
        GreetRoomPeers(now);
    }
    DestroyNetwork();
    Drain(*gServer);
    Drain(*gPeer);
    Drain(*gStranger);
    return 0;
}
