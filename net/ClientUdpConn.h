#pragma once
// ClientUdpConn: the client's UDP side of a race. It registers the client with the channel's UDP
// server (which learns the client's public address and hands it to the room as the seat's peer
// address and port), keeps that registration alive, answers the room's peers' greetings and
// hands their greeting acknowledgements and car states to the facade.
//
//     auto* udp = new ClientUdpConn(std::move(socket), &peers);   // net/Network.cpp does this
//     udp->SetServer(serverAddress, userNumber, cookie);
//     ...each frame: udp->Update(now);                            // may delete it (Close)
//
// Registration: P_UDP_REGISTER at the first poll and every 1,000 ms after it, at most six; the
// server's P_UDP_REGISTER_ACK (from the server's address and port, nothing else) registers, and
// after the sixth unanswered try the connection gives up ("udp connection is disabled"). Either
// end calls UdpPeers::OnUdpSetupDone once. Registered, a keep-alive goes to the server after
// 30,000 ms without a datagram from the server itself: peers sending states cannot hold it off.
//
// Trust: a peer is known by its address and port alone, as the server announced them for its
// seat; the protocol carries nothing with which a datagram could prove its sender, so anybody
// able to send from a seat's address speaks for that seat. Greetings from addresses of no taken
// seat go unanswered and unlogged. Main thread only.

#include "car/CarSnapshot.h"
#include "net/UdpConn.h"

#include <cstdint>

enum UdpPacketType : std::uint16_t {
    P_UDP_REGISTER = 1170,          // client -> UDP server: user number u32, cookie u32
    P_UDP_REGISTER_ACK = 1171,      // UDP server -> client: empty
    P_UDP_KEEP_ALIVE = 1172,        // client -> UDP server, and received: empty
    P_UDP_GREET = 1173,             // peer -> peer: empty
    P_UDP_GREET_ACK = 1174,         // peer -> peer: empty
    P_UDP_CAR_STATE_UPDATE = 1175,  // peer -> peer: car-state record
};

// What the UDP connection asks of the facade.
class UdpPeers {
public:
    virtual ~UdpPeers() = default;
    // The registration has ended, registered or given up.
    virtual void OnUdpSetupDone() = 0;
    // A taken seat (state 2 or 3) has this peer address and port.
    virtual bool IsSeatPeer(const NetAddress& sender) = 0;
    virtual void OnUdpGreetAck(const NetAddress& sender) = 0;
    virtual void DeliverPeerCarState(const NetAddress& sender, const CarSnapshot& state) = 0;
    // The connection was closed; it is deleted by its next Update.
    virtual void OnUdpClosed() = 0;
};

class ClientUdpConn : public UdpConn {
public:
    static constexpr std::uint32_t kRegisterIntervalMs = 1000;
    static constexpr std::uint32_t kMaxRegisterTries = 6;
    static constexpr std::uint32_t kKeepAliveMs = 30000;

    // peers may be null (nobody listens).
    ClientUdpConn(std::unique_ptr<Socket> socket, UdpPeers* peers);

    bool SetServer(const NetAddress& server, std::uint32_t userNumber, std::uint32_t cookie);
    bool IsRegistered() const { return udpState == 1; }
    const NetAddress& GetServer() const { return server; }

    // One encoder per message.
    bool SendRegister(const NetAddress& to);
    bool SendKeepAlive(const NetAddress& to);
    bool SendGreet(const NetAddress& to);
    bool SendGreetAck(const NetAddress& to);
    bool SendCarStateUpdate(const NetAddress& to, const CarSnapshot& state);

protected:
    // Registration, the receive loop and the keep-alive.
    void ProcessDatagrams(std::uint32_t now) override;
    // The server and the seats' peers; anyone else is a stranger.
    bool IsKnownSender(const NetAddress& sender) const override;
    void OnClose() override;

private:
    // Handles one framed datagram; false when it was malformed or refused.
    bool HandleDatagram(std::uint16_t type, const NetAddress& sender, std::uint32_t now);

    UdpPeers* peers;
    int udpState = 0;   // 0 registering, 1 registered
    NetAddress server;
    std::uint32_t userNumber = 0;
    std::uint32_t cookie = 0;
    std::uint32_t nextRegisterTime = 0;
    bool registerScheduled = false;   // the first registration goes at the first poll
    std::uint32_t registerTries = 0;
    std::uint32_t lastReceiveTime = 0;
};
