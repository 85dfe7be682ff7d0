#pragma once
// What the network tests share: a plain Connection that records what it is given (its record
// outlives it, since a connection deletes itself when it disconnects), and a pump that keeps
// the longest time a pump call took.
//
//     ConnRecord record;
//     TestConn* conn = TestConn::Open(server.LoginAddress(), record);
//     server.Await("accept port=login", [&] { record.Pump(GetMilliseconds()); });

#include "net/Connection.h"

#include <chrono>
#include <cstdint>
#include <sys/resource.h>
#include <vector>

struct ReceivedPacket {
    std::uint16_t type = 0;
    std::uint16_t length = 0;
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> body;
};

class TestConn;

struct ConnRecord {
    TestConn* conn = nullptr;  // null once it disconnected
    int connected = 0;
    int disconnected = 0;
    int filesSent = 0;
    int transfersAborted = 0;
    int filesReceived = 0;
    int receiveFailures = 0;
    std::vector<ReceivedPacket> packets;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> messages;

    // One pump of the connection while it lives.
    void Pump(std::uint32_t now);
};

// Types from 1000 up are recorded with their bodies; built-in types go to the built-in handler.
class TestConn : public Connection {
public:
    TestConn(std::unique_ptr<Socket> socket, ConnRecord& r, std::uint32_t recvSize, std::uint32_t sendSize, bool messages)
        : Connection(std::move(socket), recvSize, sendSize), record(r)
    {
        takesMessages = messages;
        record.conn = this;
    }

    static TestConn* Open(const NetAddress& to, ConnRecord& record, std::uint32_t recvSize = 4096,
                          std::uint32_t sendSize = 4096, bool messages = false)
    {
        std::unique_ptr<Socket> socket = Socket::Connect(to);
        if (!socket)
            return nullptr;
        return new TestConn(std::move(socket), record, recvSize, sendSize, messages);
    }

protected:
    bool ProcessPackets() override
    {
        std::uint16_t length, type;
        std::uint32_t sequence;
        while (ReadPacketHeader(&length, &sequence, &type)) {
            if (type < 1000) {
                if (!HandleBuiltinPacket(type))
                    return false;
                continue;
            }
            ReceivedPacket packet{type, length, sequence, {}};
            packet.body.resize(length - kHeaderSize);
            PacketBuffer& in = BeginRecv(type);
            if (!packet.body.empty())
                in.ReadBytes(packet.body.data(), static_cast<std::uint32_t>(packet.body.size()));
            if (!EndRecv())
                return false;
            record.packets.push_back(std::move(packet));
        }
        return true;
    }
    void OnConnected() override { ++record.connected; }
    void OnDisconnected() override
    {
        ++record.disconnected;
        record.conn = nullptr;
    }
    void OnFileSent() override { ++record.filesSent; }
    void OnFileTransferAborted() override { ++record.transfersAborted; }
    void OnFileReceived() override { ++record.filesReceived; }
    void OnFileReceiveFailed() override { ++record.receiveFailures; }
    bool OnMessage(std::uint16_t type, PacketBuffer& message) override
    {
        std::vector<std::uint8_t> bytes(message.UnreadSize());
        if (!bytes.empty())
            message.ReadBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        record.messages.emplace_back(type, std::move(bytes));
        return true;
    }

private:
    ConnRecord& record;
};

inline void ConnRecord::Pump(std::uint32_t now)
{
    if (conn)
        conn->Update(now);
}

// Runs pump calls and keeps the worst one: its wall time, and whether it waited in the system
// (a voluntary context switch) rather than being put aside by a busy machine.
class PumpWatch {
public:
    template <typename F>
    void Call(F&& f)
    {
        rusage before;
        getrusage(RUSAGE_THREAD, &before);
        const auto start = std::chrono::steady_clock::now();
        f();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rusage after;
        getrusage(RUSAGE_THREAD, &after);
        const double cpuMs = (after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3 +
                             (after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e3;
        ++calls;
        if (ms > worstMs)
            worstMs = ms;
        // A call held over the limit either by its own work or by waiting for the peer.
        if (ms > kLimitMs && (cpuMs > kLimitMs || after.ru_nvcsw > before.ru_nvcsw))
            ++heldCalls;
    }

    static constexpr double kLimitMs = 50.0;
    int calls = 0;
    int heldCalls = 0;
    double worstMs = 0.0;
};
