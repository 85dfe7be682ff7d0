#pragma once
// ClientChannelConn: the client's connection to a channel server, the server of the lobby, the
// race rooms, the garage, the community and the races of a logged-in player.
//
// It logs in with the account number and the cookie the login server handed over
// (P_CHANNEL_LOGIN, plain), and when the server accepts (P_CHANNEL_LOGIN_RESULT 1) keys an
// Rc4Cipher with the run's session key, installs it for both directions from the next byte on
// and wipes the key: nothing needs it any more. From then on every packet the server sends goes
// through one dispatch table, indexed by packet type: the row's decoder reads the body and only
// a complete decode calls the matching operation of the network's events (net/NetEvents.h, the
// game session), so a bad body changes nothing and closes
// the connection. A type without a row closes the connection with one record naming the type.
//
//     ClientChannelConn* channel = ConnectChannelServer(userNumber, address, cookie);  // net/Network.h
//
// The account number and the cookie stay for the UDP registration; the cookie never reaches a
// log record. Reports about the connection itself (connected, closed, the UDP server's address)
// go to the facade through ChannelReports; the events get the rest. Main thread only, from
// the per-frame network update.

#include "net/Connection.h"

#include <cstdint>
#include <memory>

class NetEvents;

// What the channel connection reports about itself; the facade implements it.
class ChannelReports {
public:
    virtual ~ChannelReports() = default;
    virtual void OnChannelConnected() = 0;
    virtual void OnChannelDisconnected(bool logoutSent) = 0;
    // P_UDP_SERVER: where the UDP server is, for the registration with this account.
    virtual void OnUdpServer(const NetAddress& address, std::uint32_t userNumber, std::uint32_t cookie) = 0;
};

class ClientChannelConn : public Connection {
public:
    static constexpr std::uint32_t kRecvBufferSize = 16384;
    static constexpr std::uint32_t kSendBufferSize = 65536;
    // The packet types the dispatch table covers: kFirstType and the kTypeCount after it.
    static constexpr std::uint16_t kFirstType = 1000;
    static constexpr int kTypeCount = 200;

    // One row of the dispatch table: decodes the framed packet and hands it on. False closes the
    // connection. events may be null (nobody listens): the body is still read and checked.
    using Handler = bool (*)(ClientChannelConn& connection, NetEvents* events);

    // reports and events may be null.
    ClientChannelConn(std::unique_ptr<Socket> socket, ChannelReports* reports, NetEvents* events);
    ~ClientChannelConn() override;

    // Keeps the account number and the cookie and queues P_CHANNEL_LOGIN; it leaves once the
    // socket has connected. True when the packet was queued.
    bool Login(std::uint32_t userNumber, std::uint32_t cookie);

    std::uint32_t GetUserNumber() const { return userNumber; }
    std::uint32_t GetCookie() const { return cookie; }
    // P_CHANNEL_LOGIN_RESULT 1 arrived and the stream is enciphered.
    bool IsLoggedIn() const { return loggedIn; }

    // The row of a packet type; null for a type without one.
    static Handler FindHandler(std::uint16_t type);

    // The channel login result's work, for its row: reports the result and, for 1, switches the
    // stream to the session cipher and wipes the session key. False refuses a second acceptance.
    bool AcceptLoginResult(std::uint8_t result, NetEvents* events);
    ChannelReports* GetReports() const { return reports; }

protected:
    void OnConnected() override;
    void OnDisconnected() override;
    void OnFileReceived() override;
    void OnFileReceiveFailed() override;
    bool ProcessPackets() override;

private:
    ChannelReports* reports;
    NetEvents* events;
    std::uint32_t userNumber = 0;
    std::uint32_t cookie = 0;
    bool loggedIn = false;
};
