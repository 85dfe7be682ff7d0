// What the fuzz targets that play a channel server share: a channel connection logged in over a
// socket pair, and the server's packets framed, numbered and enciphered as the server sends them,
// so that an input reaches the session's decoders instead of dying at the cipher or the sequence
// check. One input is one connection:
//
//     ChannelServer server;
//     if (!server.Open()) return 0;
//     while (...) server.Send(type, body, length);   // one write and one network update each
//     server.Close();                                  // the network ends, the session forgets it
#pragma once

#include "core/Rc4.h"
#include "fuzz/NetStreamFuzz.h"
#include "net/Cipher.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "platform/NetSocket.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ChannelServer {
public:
    // Logs the client's channel connection in (the answer in plain, all after it enciphered);
    // false when the connection could not be made.
    bool Open()
    {
        static const std::uint8_t kKey[kSessionKeySize] = {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 42};
        std::unique_ptr<Socket> clientEnd;
        if (!Socket::CreatePair(&clientEnd, &serverEnd))
            return false;
        SetSessionKey(kKey);
        if (!OpenChannelConnection(std::move(clientEnd), 1001, 77))
            return false;
        UpdateNetwork(now);
        const std::uint8_t accepted = 1;
        out.clear();
        Frame(out, 1001, sequence++, &accepted, 1);
        serverEnd->Send(out.data(), static_cast<int>(out.size()));
        UpdateNetwork(++now);
        Rc4InitState(&cipher, kKey, kSessionKeySize);
        return GetChannelConnection() != nullptr;
    }

    // One packet of the server; false once the client has closed the connection.
    bool Send(std::uint16_t type, const std::uint8_t* body, std::size_t length)
    {
        if (!GetChannelConnection())
            return false;
        if (length > 0xFFFF - 8)
            length = 0xFFFF - 8;
        out.clear();
        Frame(out, type, sequence++, body, length);
        Rc4Crypt(out.data(), static_cast<int>(out.size()), &cipher);
        serverEnd->Send(out.data(), static_cast<int>(out.size()));
        now += 500;
        UpdateNetwork(now);
        Drain(*serverEnd);
        return GetChannelConnection() != nullptr;
    }

    // The server ends its side, so the facade reports the connection lost and the session forgets
    // its requests for the next input; then whatever is left ends.
    void Close()
    {
        serverEnd.reset();
        for (int n = 0; n < 8 && GetChannelConnection(); ++n)
            UpdateNetwork(now += 500);
        DestroyNetwork();
    }

private:
    std::unique_ptr<Socket> serverEnd;
    Rc4State cipher{};
    std::uint32_t sequence = 1;
    std::uint32_t now = 1;
    std::vector<std::uint8_t> out;
};

// The records of a channel fuzz input: a type byte (below 200: channel type 1000 + it; else a
// connection type 0..55), a u16 body length (cut to what is left and to what a packet holds)
// and the body. Calls send for
// each until the input ends or send returns false.
template <typename SendRecord>
void ForEachRecord(const std::uint8_t* data, std::size_t size, SendRecord send)
{
    while (size >= 3) {
        const std::uint16_t type = data[0] < 200 ? static_cast<std::uint16_t>(1000 + data[0])
                                                 : static_cast<std::uint16_t>(data[0] - 200);
        std::size_t length = data[1] | (data[2] << 8);
        data += 3;
        size -= 3;
        if (length > size)
            length = size;
        if (length > 0xFFFF - 8)
            length = 0xFFFF - 8;
        if (!send(type, data, length))
            return;
        data += length;
        size -= length;
    }
}
