#pragma once
// NetEvents: what the network client tells the game session about its connections. The session
// implements it and hands itself over with SetNetEvents (net/Network.h); every operation does
// nothing by default, so a listener overrides only what it wants.
//
//     class Session : public NetEvents {
//         void OnPasswordResult(std::uint8_t result) override { ... }
//     };
//     SetNetEvents(&session);
//
// Called on the main thread, from inside UpdateNetwork.

#include <cstdint>

class NetEvents {
public:
    virtual ~NetEvents() = default;

    // A connection's socket has connected.
    virtual void OnConnected() {}
    // A connection ended before its socket connected.
    virtual void OnConnectFailed() {}
    // The login connection ended after it had connected; logoutSent tells whether the client
    // had said goodbye first.
    virtual void OnLoginServerClosed(bool /*logoutSent*/) {}
    // The login server's challenge arrived with status (1: go on; anything else ends the login).
    virtual void OnLoginChallenge(std::uint8_t /*status*/) {}
    // The login server's verdict on the password (1: accepted; 2 and 3 are refusals).
    virtual void OnPasswordResult(std::uint8_t /*result*/) {}
    // The channel connection ended after it had connected; logoutSent as above.
    virtual void OnChannelServerClosed(bool /*logoutSent*/) {}
    // The UDP set-up after the channel login has ended (registered, given up or not used).
    virtual void OnNetworkReady() {}
};
