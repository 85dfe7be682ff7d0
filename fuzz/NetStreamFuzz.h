// What the network fuzz targets that play a TCP server share: framing a packet as the server
// sends it, and draining what the client sent so its sends never stall.
#pragma once

#include "platform/NetSocket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends one plain packet: length, sequence and type (little-endian), then the body.
inline void Frame(std::vector<std::uint8_t>& out, std::uint16_t type, std::uint32_t sequence, const std::uint8_t* body,
                  std::size_t size)
{
    const std::size_t length = 8 + size;
    const std::uint8_t header[8] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8),
                                    static_cast<std::uint8_t>(sequence >> 16), static_cast<std::uint8_t>(sequence >> 24),
                                    static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)};
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), body, body + size);
}

// Reads and drops what the client sent.
inline void Drain(Socket& socket)
{
    std::uint8_t sink[8192];
    while (socket.Recv(sink, sizeof sink) > 0) {
    }
}
