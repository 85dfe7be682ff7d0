#pragma once
// LocalSocket: a stream connection to another program of the same user on this machine, over a
// Unix-domain socket in the user's runtime directory ($XDG_RUNTIME_DIR).
//
// The client finds its launcher this way: it connects to the socket the launcher listens on,
// made sure that the peer runs as the same user (a socket in that directory can only be made by
// the user, but the check costs nothing), and exchanges plain bytes; nothing received is ever
// executed or used as an address.
//
//     LocalSocketStatus status;
//     std::unique_ptr<LocalSocket> s = LocalSocket::Connect("name", status);
//     if (s && s->SendAll(data, size) && s->ReceiveAll(answer, 4, 2000)) ...
//
// Main thread only; a socket is used by one thread at a time.

#include <cstddef>
#include <memory>
#include <string>

enum class LocalSocketStatus {
    Connected,
    NoPeer,        // no runtime directory, no socket of that name, or nobody listening
    OtherUser,     // the listener runs as another user: refused
    Failed,        // the system refused the socket (logged)
};

class LocalSocket {
public:
    // Connects to <runtime directory>/<name>. Null unless status is Connected; peerUid receives
    // the listener's user id when it could be read.
    static std::unique_ptr<LocalSocket> Connect(const char* name, LocalSocketStatus& status, unsigned* peerUid = nullptr);
    // Connects to the socket at path (tests, tools).
    static std::unique_ptr<LocalSocket> ConnectPath(const std::string& path, LocalSocketStatus& status,
                                                    unsigned* peerUid = nullptr);
    ~LocalSocket();
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    // Writes every byte; false when the peer is gone.
    bool SendAll(const void* data, std::size_t size);
    // Reads exactly size bytes, waiting at most timeoutMs in all; false on time-out, end of stream
    // or error.
    bool ReceiveAll(void* data, std::size_t size, int timeoutMs);
    // The peer has closed its end (or the connection broke); does not wait.
    bool IsClosed() const;

private:
    explicit LocalSocket(int descriptor) : fd(descriptor) {}

    int fd = -1;
};

// The user's runtime directory ($XDG_RUNTIME_DIR); empty when it is not set.
std::string GetRuntimeDirectory();
// This process's user id.
unsigned GetCurrentUserId();
// This process's id.
unsigned GetCurrentProcessId();
