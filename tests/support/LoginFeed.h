#pragma once
// LoginFeed: the servers' ends of the network facade's connections, inside the test. A loopback
// listener takes the facade's login connection (ConnectLoginServer) or channel connection
// (ConnectChannelServer); the test then sends the login server's packets, or closes its end, and
// the connection and the facade report it to the events (the game session) as they do in the
// game: connected, refused, closed (after a logout or not), the challenge and the password result.
//
//     LoginFeed login(*session);          // the facade's events are the session until it goes
//     login.Connect();                    // OnConnected
//     login.Challenge(1);                 // OnLoginChallenge 1; the client answers with its login
//     login.PasswordResult(2);            // OnPasswordResult 2; the client logs out
//     login.Close();                      // OnLoginServerClosed(true)
//
// Only one feed lives at a time: the facade's state is the process's.

#include "net/ClientChannelConn.h"
#include "net/ClientLoginConn.h"
#include "net/Connection.h"
#include "net/Network.h"
#include "platform/NetSocket.h"
#include "tests/support/ChannelFeed.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class LoginFeed {
public:
    explicit LoginFeed(NetEvents& events)
    {
        StartNetwork();
        SetNetEvents(&events);
        listener = Socket::Listen(NetAddress{0x7F000001u, 0});
    }
    ~LoginFeed()
    {
        serverEnd.reset();
        DestroyNetwork();
        SetNetEvents(nullptr);
    }
    LoginFeed(const LoginFeed&) = delete;
    LoginFeed& operator=(const LoginFeed&) = delete;

    // The facade's login connection to this server, until its socket has connected and its
    // greeting has arrived.
    bool Connect()
    {
        if (!listener || !ConnectLoginServer(listener->LocalAddress(), "racer", "checkered"))
            return false;
        return AcceptUntil([] { return GetLoginConnection() != nullptr && !IsLoginConnecting(); }) && AwaitReply();
    }
    // The facade's channel connection to this server, until it has connected and its channel
    // login has arrived.
    bool ConnectChannel()
    {
        if (!listener || !ConnectChannelServer(1, listener->LocalAddress(), 2))
            return false;
        return AcceptUntil([] { return GetChannelConnection() != nullptr && !IsChannelConnecting(); }) &&
               AwaitReply();
    }
    // A login connection to a port nobody listens on, until the facade has given it up.
    static bool ConnectRefused(NetEvents& events)
    {
        StartNetwork();
        SetNetEvents(&events);
        NetAddress address{0x7F000001u, 0};
        {
            std::unique_ptr<Socket> probe = Socket::Listen(address);
            if (!probe)
                return false;
            address = probe->LocalAddress();
        }
        const bool gone = ConnectLoginServer(address, "racer", "checkered") != nullptr &&
                          PumpUntil([] { return GetLoginConnection() == nullptr; });
        DestroyNetwork();
        SetNetEvents(nullptr);
        return gone;
    }

    // P_CHALLENGE with status and a challenge of sixteen bytes. Status 1 waits for the client's
    // answer (its login); any other ends the connection, and this waits for that.
    bool Challenge(std::uint8_t status)
    {
        std::vector<std::uint8_t> body = {status};
        for (int n = 0; n < ClientLoginConn::kChallengeSize; ++n)
            body.push_back(static_cast<std::uint8_t>(0x31 + n));
        if (!Send(P_CHALLENGE, body))
            return false;
        if (status != 1)
            return PumpUntil([] { return GetLoginConnection() == nullptr; });
        return AwaitReply();
    }
    // P_PASSWORD_RESULT. 1 waits until the connection has accepted it; anything else waits for
    // the client's logout.
    bool PasswordResult(std::uint8_t result)
    {
        if (!Send(P_PASSWORD_RESULT, {result}))
            return false;
        if (result == 1)
            return PumpUntil([] { return GetLoginConnection() && GetLoginConnection()->IsPasswordAccepted(); });
        return AwaitReply();
    }

    // The server ends its side; true once the facade has let the connection go.
    bool Close()
    {
        serverEnd.reset();
        return PumpUntil([] { return GetLoginConnection() == nullptr && GetChannelConnection() == nullptr; });
    }

private:
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            UpdateNetwork(++now);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    bool AcceptUntil(const std::function<bool()>& connected)
    {
        return PumpUntil([&] {
            if (!serverEnd)
                serverEnd = listener->Accept(nullptr);
            return serverEnd && connected();
        });
    }
    // Waits until the client has sent something, and drops it.
    bool AwaitReply()
    {
        return PumpUntil([&] {
            std::uint8_t sink[4096];
            return serverEnd && serverEnd->Recv(sink, sizeof sink) > 0;
        });
    }
    bool Send(std::uint16_t type, const std::vector<std::uint8_t>& body)
    {
        if (!serverEnd)
            return false;
        const std::vector<std::uint8_t> frame = ChannelFeed::Frame(type, sequence++, body);
        return serverEnd->Send(frame.data(), static_cast<int>(frame.size())) == static_cast<int>(frame.size());
    }

    static inline std::uint32_t now = 1000;
    std::unique_ptr<Socket> listener;
    std::unique_ptr<Socket> serverEnd;
    std::uint32_t sequence = 1;
};
