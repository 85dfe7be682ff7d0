#include "platform/LocalSocket.h"

#include "core/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

std::string GetRuntimeDirectory()
{
    const char* directory = std::getenv("XDG_RUNTIME_DIR");
    return directory && *directory == '/' ? std::string(directory) : std::string();
}

unsigned GetCurrentUserId()
{
    return static_cast<unsigned>(::getuid());
}

unsigned GetCurrentProcessId()
{
    return static_cast<unsigned>(::getpid());
}

std::unique_ptr<LocalSocket> LocalSocket::Connect(const char* name, LocalSocketStatus& status, unsigned* peerUid)
{
    status = LocalSocketStatus::NoPeer;
    const std::string directory = GetRuntimeDirectory();
    if (directory.empty() || !name || !*name || std::strchr(name, '/'))
        return nullptr;
    return ConnectPath(directory + "/" + name, status, peerUid);
}

std::unique_ptr<LocalSocket> LocalSocket::ConnectPath(const std::string& path, LocalSocketStatus& status, unsigned* peerUid)
{
    status = LocalSocketStatus::NoPeer;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return nullptr;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        LogError("LocalSocket: socket failed; errno=%d", errno);
        status = LocalSocketStatus::Failed;
        return nullptr;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;  // nobody listens there
    }
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        LogError("LocalSocket: peer credentials unreadable; errno=%d", errno);
        ::close(fd);
        status = LocalSocketStatus::Failed;
        return nullptr;
    }
    if (peerUid)
        *peerUid = static_cast<unsigned>(credentials.uid);
    if (credentials.uid != ::getuid()) {
        ::close(fd);
        status = LocalSocketStatus::OtherUser;
        return nullptr;
    }
    status = LocalSocketStatus::Connected;
    return std::unique_ptr<LocalSocket>(new LocalSocket(fd));
}

LocalSocket::~LocalSocket()
{
    if (fd >= 0)
        ::close(fd);
}

bool LocalSocket::SendAll(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool LocalSocket::ReceiveAll(void* data, std::size_t size, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool LocalSocket::IsClosed() const
{
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0)
        return false;
    if (entry.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    // Readable: closed when nothing is left to read.
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}
