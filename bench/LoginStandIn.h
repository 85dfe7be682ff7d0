// Brings the network facade's login connection through its handshake for a benchmark: a bare
// listening socket on loopback plays the login server, accepts the connection and sends the
// challenge carrying the session key and the acceptance, in plain. Call after StartNetwork.
//
//     std::unique_ptr<Socket> server = BringUpLoginConnection(kKey);
//     if (!GetLoginConnection() || !GetLoginConnection()->HasCipher()) ... skip
#pragma once

#include "net/ClientLoginConn.h"
#include "net/Network.h"
#include "platform/NetSocket.h"

#include <cstdint>
#include <cstring>
#include <memory>

// The server's end of the connection (keep it open while the connection is used), or null when
// no connection came.
inline std::unique_ptr<Socket> BringUpLoginConnection(const std::uint8_t (&key)[16])
{
    std::unique_ptr<Socket> listener = Socket::Listen(NetAddress{0x7F000001u, 0});
    if (!listener || !ConnectLoginServer(listener->LocalAddress(), "alice", "wonderland"))
        return nullptr;
    std::unique_ptr<Socket> server;
    for (int n = 0; n < 100000 && !server; ++n) {
        UpdateNetwork(0);
        server = listener->Accept(nullptr);
    }
    if (!server)
        return nullptr;
    std::uint8_t handshake[25 + 9] = {25, 0, 1, 0, 0, 0, 2, 0, 1};
    std::memcpy(handshake + 9, key, 16);
    const std::uint8_t result[9] = {9, 0, 2, 0, 0, 0, 0xD1, 0x07, 1};
    std::memcpy(handshake + 25, result, 9);
    server->Send(handshake, sizeof handshake);
    for (int n = 0; n < 100000 && GetLoginConnection() && !GetLoginConnection()->HasCipher(); ++n)
        UpdateNetwork(0);
    return server;
}
