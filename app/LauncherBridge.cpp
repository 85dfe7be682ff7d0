#include "app/LauncherBridge.h"

#include "core/Log.h"
#include "platform/LocalSocket.h"

#include <cstring>

namespace {

void PutUint32(unsigned char* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t GetUint32(const unsigned char* in)
{
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

}  // namespace

LauncherBridge::LauncherBridge() = default;

LauncherBridge::~LauncherBridge() = default;

bool LauncherBridge::Open(void* window)
{
    if (!window) {
        LogError("Client's window is null in bridge.");
        return false;
    }
    clientWindow = window;

    LocalSocketStatus status = LocalSocketStatus::NoPeer;
    unsigned peerUid = 0;
    std::unique_ptr<LocalSocket> launcher = LocalSocket::Connect(socketName, status, &peerUid);
    if (status == LocalSocketStatus::OtherUser)
        LogError("Launcher bridge: the launcher runs as another user; uid=%u expected=%u", peerUid, GetCurrentUserId());
    if (!launcher)
        return false;

    constexpr std::size_t kTextBytes = sizeof kHandshakeText;   // 36 characters and the zero
    unsigned char message[kTextBytes + 4];
    std::memcpy(message, kHandshakeText, kTextBytes);
    PutUint32(message + kTextBytes, static_cast<std::uint32_t>(GetCurrentProcessId()));

    unsigned char accepted[4] = {};
    if (!launcher->SendAll(message, sizeof message) || !launcher->ReceiveAll(accepted, sizeof accepted, kAnswerTimeoutMs) ||
        GetUint32(accepted) == 0) {
        LogError("Can't acquire bridge init callback.");
        return false;
    }
    unsigned char result[4] = {};
    initResult = launcher->ReceiveAll(result, sizeof result, kAnswerTimeoutMs) ? GetUint32(result) : 0;
    if (initResult == 0) {
        LogError("Bridge init call failed.");
        return false;
    }
    connection = std::move(launcher);
    return true;
}

void LauncherBridge::Poll()
{
    if (connection && connection->IsClosed())
        connection.reset();
}
