/*
 * Drives the client's UDP registration from a polled millisecond clock. Each ProcessDatagrams call
 * first resends the registration if it is due, then drains the socket through HandleDatagram, then
 * decides on a keep-alive. HandleDatagram moves udpState from 0 to 1 and passes peer traffic on to
 * the UdpPeers callbacks. SetServer has to come before the first poll, which already sends to the
 * stored address with the stored user number and cookie.
 */
#include "net/ClientUdpConn.h"

#include "core/Log.h"
#include "net/Cipher.h"
#include "net/ProtocolFields.h"

ClientUdpConn::ClientUdpConn(std::unique_ptr<Socket> socket, UdpPeers* udpPeers) : UdpConn(std::move(socket)), peers(udpPeers)
{
}

// Only stores what the next registration will use; udpState and the try counter stay as they are,
// so a call on a registered connection does not register again.
bool ClientUdpConn::SetServer(const NetAddress& address, std::uint32_t user, std::uint32_t loginCookie)
{
    server = address;
    userNumber = user;
    cookie = loginCookie;
    return true;
}

bool ClientUdpConn::SendRegister(const NetAddress& to)
{
    PacketBuffer& out = BeginSend(P_UDP_REGISTER);
    out.WriteUint32(userNumber);
    out.WriteUint32(cookie);
    // The result is held so that the wipe runs after a failed send too; its 8 bytes are the two
    // 32-bit body values.
    const bool sent = SendTo(to);
    // The cookie lets anyone in as this player: it does not linger in the buffer.
    WipeSecret(out.ReadPointer(), kHeaderSize + 8);
    return sent;
}

bool ClientUdpConn::SendKeepAlive(const NetAddress& to)
{
    BeginSend(P_UDP_KEEP_ALIVE);
    return SendTo(to);
}

bool ClientUdpConn::SendGreet(const NetAddress& to)
{
    BeginSend(P_UDP_GREET);
    return SendTo(to);
}

bool ClientUdpConn::SendGreetAck(const NetAddress& to)
{
    BeginSend(P_UDP_GREET_ACK);
    return SendTo(to);
}

bool ClientUdpConn::SendCarStateUpdate(const NetAddress& to, const CarSnapshot& state)
{
    WriteCarState(state, BeginSend(P_UDP_CAR_STATE_UPDATE));
    return SendTo(to);
}

bool ClientUdpConn::IsKnownSender(const NetAddress& sender) const
{
    // With null peers the server is the only known sender.
    return sender == server || (peers && peers->IsSeatPeer(sender));
}

void ClientUdpConn::ProcessDatagrams(std::uint32_t now)
{
    // The signed difference survives the clock's wrap: a try at 0xFFFFFF00 sets the next to 744,
    // and at 0xFFFFFFF0 the difference is -760, so it still waits. registerScheduled covers the
    // first poll, when nextRegisterTime means nothing yet.
    if (udpState == 0 && (!registerScheduled || static_cast<std::int32_t>(now - nextRegisterTime) >= 0)) {
        // Tested before sending, so the sixth try also gets its full interval: tries at 0 to 5,000
        // ms, giving up at 6,000.
        if (registerTries >= kMaxRegisterTries) {
            LogError("udp connection is disabled");
            if (peers)
                peers->OnUdpSetupDone();
            Close();
            return;
        }
        SendRegister(server);
        ++registerTries;
        // Counted from this poll, not from the planned time, so a late poll causes no burst of
        // tries.
        nextRegisterTime = now + kRegisterIntervalMs;
        registerScheduled = true;
    }
    std::uint16_t length;
    std::uint32_t sequence;
    std::uint16_t type;
    NetAddress sender;
    // Closed is tested every round because handling a datagram calls out to peers, which may close
    // the connection.
    while (!IsClosed() && Receive(length, sequence, type, sender)) {
        if (!HandleDatagram(type, sender, now)) {
            char text[NetAddress::kTextSize];
            LogError("ClientUdpConn: problem processing packet; type=%d from=%s", type, sender.Format(text));
        }
    }
    if (IsClosed())
        return;
    if (udpState == 1 && static_cast<std::int32_t>(now - lastReceiveTime) > static_cast<std::int32_t>(kKeepAliveMs)) {
        SendKeepAlive(server);
        // Restarting the timer here spaces unanswered keep-alives 30 seconds apart instead of
        // sending one at every poll.
        lastReceiveTime = now;
    }
}

bool ClientUdpConn::HandleDatagram(std::uint16_t type, const NetAddress& sender, std::uint32_t now)
{
    const bool fromServer = sender == server;
    switch (type) {
    case P_UDP_REGISTER_ACK:
        BeginRecv(P_UDP_REGISTER_ACK);
        if (!EndRecv())
            return false;
        // The state test makes a repeated acknowledgement harmless: OnUdpSetupDone is not called
        // again.
        if (fromServer && udpState != 1) {
            udpState = 1;
            lastReceiveTime = now;
            if (peers)
                peers->OnUdpSetupDone();
        }
        break;
    case P_UDP_KEEP_ALIVE:
        BeginRecv(P_UDP_KEEP_ALIVE);
        if (!EndRecv())
            return false;
        if (udpState != 1) {
            LogError("ClientUdpConn: bad state for P_UDP_KEEP_ALIVE; state=%d", udpState);
            return false;
        }
        break;
    case P_UDP_GREET:
        BeginRecv(P_UDP_GREET);
        if (!EndRecv())
            return false;
        if (udpState != 1) {
            LogError("ClientUdpConn: bad state for P_UDP_GREET; state=%d", udpState);
            return false;
        }
        if (peers && peers->IsSeatPeer(sender))
            SendGreetAck(sender);
        break;
    case P_UDP_GREET_ACK:
        BeginRecv(P_UDP_GREET_ACK);
        if (!EndRecv())
            return false;
        if (udpState != 1) {
            LogError("ClientUdpConn: bad state for P_UDP_GREET_ACK; state=%d", udpState);
            return false;
        }
        if (peers)
            peers->OnUdpGreetAck(sender);
        break;
    case P_UDP_CAR_STATE_UPDATE: {
        // Decoded into a local, so peers see the state only after EndRecv and the state check have
        // passed.
        CarSnapshot state{};
        ReadCarState(state, BeginRecv(P_UDP_CAR_STATE_UPDATE));
        if (!EndRecv())
            return false;
        if (udpState != 1) {
            LogError("ClientUdpConn: bad state for P_UDP_CAR_STATE_UPDATE; state=%d", udpState);
            return false;
        }
        if (peers)
            peers->DeliverPeerCarState(sender, state);
        break;
    }
    default:
        // Returns before the timestamp below, so an unhandled type does not put off the
        // keep-alive, even from the server.
        return OnUnhandled(type, sender);
    }
    // Only the server's own datagrams show that the registration is alive; peers sending states
    // must not hold the keep-alive off.
    if (fromServer)
        lastReceiveTime = now;
    return true;
}

void ClientUdpConn::OnClose()
{
    if (peers)
        peers->OnUdpClosed();
}
