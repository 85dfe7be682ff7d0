#include "platform/NetSocket.h"

#include "core/Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

NetStats gNetStats;

namespace {

// "<operation>: error=<errno>" with the layer's source name, as every failure of a system call
// is reported.
void LogSocketError(int line, const char* operation, int error)
{
    LogSetContext(LOG_ERROR, "Socket", line);
    LogPrintf("%s: error=%d", operation, error);
}

#define SOCKET_ERROR(operation, error) LogSocketError(__LINE__, operation, error)

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

sockaddr_in ToSockaddr(const NetAddress& address)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(address.port);
    in.sin_addr.s_addr = htonl(address.ip);
    return in;
}

NetAddress FromSockaddr(const sockaddr_in& in)
{
    NetAddress address;
    address.ip = ntohl(in.sin_addr.s_addr);
    address.port = ntohs(in.sin_port);
    return address;
}

int CreateStreamHandle()
{
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        SOCKET_ERROR("failed to create stream socket", errno);
        return -1;
    }
    int on = 1;
    if (setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        SOCKET_ERROR("TCP_NODELAY", errno);
    return handle;
}

// The port after the first ':' as the game has always read it: blanks, a sign, digits up to
// the first other character; the value wraps like the 32-bit integer it was read into and keeps
// its low 16 bits.
std::uint16_t ReadPort(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    std::uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::uint16_t>(value);
}

// Resolves a host name to its first IPv4 address (host byte order).
bool ResolveHost(const char* host, std::uint32_t* ip)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result) {
        LogError("can't resolve ip address: %s", host);
        return false;
    }
    bool found = false;
    if (result->ai_family == AF_INET && result->ai_addrlen == sizeof(sockaddr_in)) {
        sockaddr_in in;
        std::memcpy(&in, result->ai_addr, sizeof in);
        *ip = ntohl(in.sin_addr.s_addr);
        found = true;
    } else {
        LogError("%s doesn't seem to be an IPv4 address", host);
    }
    freeaddrinfo(result);
    return found;
}

}  // namespace

bool InitNetwork()
{
    ClearNetStats();
    return true;
}

void ClearNetStats()
{
    gNetStats = NetStats{};
}

// --- NetAddress --------------------------------------------------------------------------

bool NetAddress::Parse(const char* text)
{
    ip = 0;
    port = 0;
    if (!text)
        text = "";
    const std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(kMaxTextLength)) {
        LogError("net address text too long; length=%zu max=%d", length, kMaxTextLength);
        return false;
    }
    char host[kMaxTextLength + 1];
    std::memcpy(host, text, length + 1);

    if (char* colon = std::strchr(host, ':')) {
        *colon = '\0';
        port = ReadPort(colon + 1);
    } else {
        LogInfo("net address format string without port number: %s", text);
    }

    if (std::strcmp(host, "loopback") == 0 || std::strcmp(host, "localhost") == 0) {
        ip = 0x7F000001u;
        return true;
    }
    if (std::strcmp(host, "addrany") == 0) {
        ip = 0;
        return true;
    }
    in_addr quad;
    if (inet_pton(AF_INET, host, &quad) == 1) {
        ip = ntohl(quad.s_addr);
        return true;
    }
    return ResolveHost(host, &ip);
}

const char* NetAddress::Format(char (&buffer)[kTextSize]) const
{
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u:%u", (ip >> 24) & 0xFFu, (ip >> 16) & 0xFFu, (ip >> 8) & 0xFFu,
                  ip & 0xFFu, static_cast<unsigned>(port));
    return buffer;
}

std::string NetAddress::ToString() const
{
    char buffer[kTextSize];
    return Format(buffer);
}

// --- Socket ------------------------------------------------------------------------------

Socket::Socket(int h, SocketState s) : handle(h), state(s) {}

Socket::~Socket()
{
    Close();
}

std::unique_ptr<Socket> Socket::Connect(const NetAddress& to)
{
    int handle = CreateStreamHandle();
    if (handle < 0)
        return nullptr;
    std::unique_ptr<Socket> socket(new Socket(handle, SocketState::Connecting));
    socket->remote = to;
    const sockaddr_in in = ToSockaddr(to);
    if (connect(handle, reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0) {
        LogInfo("instant connect");
        socket->state = SocketState::Connected;
        return socket;
    }
    // An interrupted connect goes on in the background like one that would block.
    const int error = errno;
    if (error == EINPROGRESS || error == EINTR || WouldBlock(error))
        return socket;
    SOCKET_ERROR("connect", error);
    return nullptr;
}

std::unique_ptr<Socket> Socket::OpenDatagram(const NetAddress* bindTo)
{
    // An unconnected datagram socket never reports an ICMP port-unreachable as a receive
    // error on this system, so nothing needs switching off.
    int handle = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        SOCKET_ERROR("failed to create datagram socket", errno);
        return nullptr;
    }
    if (bindTo) {
        const sockaddr_in in = ToSockaddr(*bindTo);
        if (bind(handle, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0) {
            SOCKET_ERROR("failed to bind socket", errno);
            close(handle);
            return nullptr;
        }
    }
    std::unique_ptr<Socket> socket(new Socket(handle, SocketState::Datagram));
    if (bindTo)
        socket->local = *bindTo;
    return socket;
}

std::unique_ptr<Socket> Socket::Listen(const NetAddress& at)
{
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        SOCKET_ERROR("failed to create stream socket", errno);
        return nullptr;
    }
    int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in in = ToSockaddr(at);
    if (bind(handle, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0) {
        SOCKET_ERROR("failed to bind socket", errno);
        close(handle);
        return nullptr;
    }
    if (listen(handle, 16) != 0) {
        SOCKET_ERROR("listen", errno);
        close(handle);
        return nullptr;
    }
    std::unique_ptr<Socket> socket(new Socket(handle, SocketState::Listening));
    socket->local = at;
    return socket;
}

bool Socket::CreatePair(std::unique_ptr<Socket>* first, std::unique_ptr<Socket>* second)
{
    int handles[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, handles) != 0) {
        SOCKET_ERROR("socketpair", errno);
        return false;
    }
    first->reset(new Socket(handles[0], SocketState::Connected));
    second->reset(new Socket(handles[1], SocketState::Connected));
    return true;
}

void Socket::PollConnect()
{
    if (state != SocketState::Connecting)
        return;
    pollfd entry{handle, POLLOUT, 0};
    int ready;
    do {
        ready = poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        SOCKET_ERROR("poll", errno);
        return;
    }
    if (ready == 0)
        return;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        SOCKET_ERROR("getsockopt", errno);
        return;
    }
    state = error > 0 ? SocketState::Closed : SocketState::Connected;
}

std::unique_ptr<Socket> Socket::Accept(NetAddress* from)
{
    if (state != SocketState::Listening)
        return nullptr;
    sockaddr_in in{};
    socklen_t size = sizeof in;
    int accepted;
    do {
        accepted = accept4(handle, reinterpret_cast<sockaddr*>(&in), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) {
        // A stream that went away before it was taken (ECONNABORTED) is as good as none.
        if (!WouldBlock(errno) && errno != ECONNABORTED)
            SOCKET_ERROR("accept", errno);
        return nullptr;
    }
    int on = 1;
    if (setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        SOCKET_ERROR("TCP_NODELAY", errno);
    std::unique_ptr<Socket> socket(new Socket(accepted, SocketState::Connected));
    socket->remote = FromSockaddr(in);
    if (from)
        *from = socket->remote;
    return socket;
}

int Socket::Recv(void* buffer, int length)
{
    if (handle < 0 || length <= 0)
        return handle < 0 ? -1 : 0;
    ssize_t got;
    do {
        got = recv(handle, buffer, static_cast<std::size_t>(length), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return WouldBlock(errno) ? 0 : -1;
    if (got == 0)
        return -1;  // the peer closed its end
    gNetStats.bytesReceived += static_cast<std::uint32_t>(got);
    return static_cast<int>(got);
}

int Socket::Send(const void* buffer, int length)
{
    if (state == SocketState::Closed || handle < 0)
        return -1;
    if (length <= 0)
        return 0;
    ssize_t sent;
    do {
        sent = send(handle, buffer, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        if (WouldBlock(errno))
            return 0;
        SOCKET_ERROR("send", errno);
        return -1;
    }
    gNetStats.bytesSent += static_cast<std::uint32_t>(sent);
    return static_cast<int>(sent);
}

int Socket::RecvFrom(void* buffer, int length, NetAddress* from)
{
    if (state != SocketState::Datagram || length <= 0)
        return -1;
    sockaddr_in in{};
    socklen_t size = sizeof in;
    ssize_t got;
    do {
        got = recvfrom(handle, buffer, static_cast<std::size_t>(length), 0, reinterpret_cast<sockaddr*>(&in), &size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        if (WouldBlock(errno))
            return 0;
        SOCKET_ERROR("recvfrom", errno);
        return -1;
    }
    if (size != sizeof in)
        LogError("recvfrom: addr len mismatch: expect=%d got=%d", static_cast<int>(sizeof in), static_cast<int>(size));
    if (in.sin_family != AF_INET)
        LogError("recvfrom: family mismatch; expect=%d got=%d", AF_INET, static_cast<int>(in.sin_family));
    if (from)
        *from = FromSockaddr(in);
    gNetStats.bytesReceived += static_cast<std::uint32_t>(got);
    return static_cast<int>(got);
}

int Socket::SendTo(const void* buffer, int length, const NetAddress& to)
{
    if (state != SocketState::Datagram || length < 0)
        return -1;
    const sockaddr_in in = ToSockaddr(to);
    ssize_t sent;
    do {
        sent = sendto(handle, buffer, static_cast<std::size_t>(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&in),
                      sizeof in);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        if (WouldBlock(errno))
            return 0;
        SOCKET_ERROR("sendto", errno);
        return -1;
    }
    gNetStats.bytesSent += static_cast<std::uint32_t>(sent);
    return static_cast<int>(sent);
}

bool Socket::SetWriteInterest(bool)
{
    return false;
}

void Socket::Close()
{
    if (handle >= 0) {
        // A close interrupted by a signal has still released the descriptor on this system:
        // it is never retried.
        close(handle);
        handle = -1;
    }
    state = SocketState::Closed;
}

bool Socket::SetReceiveBufferSize(int bytes)
{
    if (handle < 0 || setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0) {
        SOCKET_ERROR("SO_RCVBUF", handle < 0 ? EBADF : errno);
        return false;
    }
    return true;
}

NetAddress Socket::LocalAddress() const
{
    sockaddr_in in{};
    socklen_t size = sizeof in;
    if (handle < 0 || getsockname(handle, reinterpret_cast<sockaddr*>(&in), &size) != 0 || in.sin_family != AF_INET)
        return NetAddress{};
    return FromSockaddr(in);
}

// --- Waiting -----------------------------------------------------------------------------

int PollSockets(SocketPollEntry* entries, int count, int timeoutMs, bool* stdinReady)
{
    std::vector<pollfd> fds;
    fds.reserve(static_cast<std::size_t>(count) + 1);
    for (int n = 0; n < count; ++n) {
        SocketPollEntry& e = entries[n];
        e.readable = e.writable = false;
        short events = 0;
        if (e.wantRead)
            events |= POLLIN;
        if (e.wantWrite)
            events |= POLLOUT;
        // A closed socket is skipped by the system (negative descriptor).
        fds.push_back(pollfd{e.socket ? e.socket->handle : -1, events, 0});
    }
    if (stdinReady) {
        *stdinReady = false;
        fds.push_back(pollfd{STDIN_FILENO, POLLIN, 0});
    }
    int ready;
    do {
        ready = poll(fds.data(), fds.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        SOCKET_ERROR("poll", errno);
        return -1;
    }
    for (int n = 0; n < count; ++n) {
        const short got = fds[static_cast<std::size_t>(n)].revents;
        // An error or hang-up is reported as readable: the next Recv tells the owner.
        entries[n].readable = (got & (POLLIN | POLLERR | POLLHUP)) != 0;
        entries[n].writable = (got & POLLOUT) != 0;
    }
    if (stdinReady)
        *stdinReady = (fds.back().revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return ready;
}

int ReadStandardInput(char* buffer, int length)
{
    if (length <= 0)
        return -1;
    ssize_t got;
    do {
        got = read(STDIN_FILENO, buffer, static_cast<std::size_t>(length));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int>(got);
}
