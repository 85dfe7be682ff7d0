// Bytes from a login server into the login connection, cut into receives at points the input
// chooses, either in plain from the first byte or enciphered after a completed handshake.
//
// Input: one byte choosing plain (even) or enciphered (odd), then chunks, each a length byte
// (0 stands for 256) followed by up to that many bytes. Every chunk is one write of the server
// and one pump of the client.

#include "fuzz/NetStreamFuzz.h"
#include "core/Rc4.h"
#include "net/ClientLoginConn.h"
#include "platform/NetSocket.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class Reports final : public LoginReports {
public:
    void OnLoginConnected() override {}
    void OnLoginDisconnected(bool) override { gone = true; }
    void OnLoginChallenge(std::uint8_t) override {}
    void OnPasswordResult(std::uint8_t) override {}
    void OnChannelServerInfo(std::uint32_t, const NetAddress&, std::uint32_t) override {}
    bool ReadLauncherBlock(std::uint8_t*) override { return false; }

    bool gone = false;
};

const std::uint8_t kChallenge[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 22, 33, 44, 55, 66};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool enciphered = (data[0] & 1) != 0;
    ++data;
    --size;

    std::unique_ptr<Socket> clientEnd;
    std::unique_ptr<Socket> serverEnd;
    if (!Socket::CreatePair(&clientEnd, &serverEnd))
        return 0;
    Reports reports;
    auto* connection = new ClientLoginConn(std::move(clientEnd), &reports);
    connection->Login("alice", "wonderland");
    std::uint32_t now = 1;
    connection->Update(now);

    Rc4State serverSend{};
    if (enciphered) {
        std::vector<std::uint8_t> handshake;
        std::uint8_t challenge[17] = {1};
        std::memcpy(challenge + 1, kChallenge, 16);
        Frame(handshake, 2, 1, challenge, sizeof challenge);
        const std::uint8_t accepted = 1;
        Frame(handshake, 2001, 2, &accepted, 1);
        serverEnd->Send(handshake.data(), static_cast<int>(handshake.size()));
        connection->Update(++now);
        std::uint8_t key[16];
        ClientLoginConn::DeriveKey(kChallenge, "wonderland", key);
        Rc4InitState(&serverSend, key, 16);
    }

    std::vector<std::uint8_t> chunk;
    while (size > 0 && !reports.gone) {
        std::size_t length = data[0] == 0 ? 256 : data[0];
        ++data;
        --size;
        length = length < size ? length : size;
        chunk.assign(data, data + length);
        data += length;
        size -= length;
        if (enciphered && !chunk.empty())
            Rc4Crypt(chunk.data(), static_cast<int>(chunk.size()), &serverSend);
        if (!chunk.empty())
            serverEnd->Send(chunk.data(), static_cast<int>(chunk.size()));
        now += 500;
        connection->Update(now);
        if (!reports.gone)
            connection->SendPing(now);
        Drain(*serverEnd);
    }
    if (!reports.gone)
        delete connection;
    return 0;
}
