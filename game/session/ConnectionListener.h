#pragma once
// ConnectionListener: what the game session tells a scene about the login and channel
// connections, the login steps and the texts every scene shows. Each event is empty by default,
// so a scene overrides only those it cares about. Every scene is one (scenes/ClientScene.h
// answers a lost server); the session reaches it through SessionListeners.
//
// Pointers passed in are valid only during the call. Main thread only.

#include <cstdint>

class ConnectionListener {
public:
    virtual ~ConnectionListener() = default;

    // The login or the channel connection is established.
    virtual void OnConnected() {}
    // A connection closed while it was still connecting.
    virtual void OnConnectFailed() {}
    // A text for the player from community, club and room answers.
    virtual void ShowMessage(const char16_t* /*text*/, int /*flag*/) {}
    // A connection closed while no logout had been sent.
    virtual void OnServerLost() {}
    // After a lost server in launcher mode when the player did not ask to leave.
    virtual void OnDisconnected() {}
    // The channel connection closed after a logout.
    virtual void Quit() {}
    virtual void OnLoginChallengeResult(std::uint8_t /*status*/) {}
    virtual void OnPasswordResult(std::uint8_t /*result*/) {}
    // Nothing calls it; kept for the scenes that name it.
    virtual void OnSlot23(int /*first*/, int /*second*/, int /*third*/) {}
    virtual void OnChannelLoginResult(std::uint8_t /*result*/) {}
    // The UDP set-up after the channel login has ended.
    virtual void OnLoginComplete() {}
    // A scene calls these on itself around a request whose answer it waits for: sent (105),
    // answered (106).
    virtual void OnSlot105() {}
    virtual void OnSlot106() {}
};
