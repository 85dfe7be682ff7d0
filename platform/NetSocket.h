#pragma once
// NetSocket: the program's only door to the operating system's sockets. It wraps one IPv4
// socket in a Socket, reads and prints NetAddress values, and keeps the process-wide traffic
// counters gNetStats.
//
// Every socket is non-blocking and closed on exec; no call of this layer ever waits, except
// PollSockets, which a server's loop uses to sleep until something happens. Return conventions
// (the packet connection and the UDP connection rely on them):
//   Recv, Send, RecvFrom, SendTo   > 0 bytes moved; 0 nothing moved, try again later;
//                                  -1 the socket failed, the peer closed the stream, or the
//                                  call does not suit the socket's kind.
// Failures of the system calls are logged as "<operation>: error=<errno>" with the source
// name "Socket"; "would block" is never a failure.
//
//     NetAddress to;
//     if (to.Parse("127.0.0.1:7000")) {
//         std::unique_ptr<Socket> s = Socket::Connect(to);   // Connecting or Connected
//         ...each frame: if (s->GetState() == SocketState::Connecting) s->PollConnect();
//     }
//
// Host names are looked up by the system's resolver, which may wait on the network; the
// special names "localhost", "loopback", "addrany" and dotted quads never reach it.
// Main thread only (the counters are plain globals).

#include <cstdint>
#include <memory>
#include <string>

// An IPv4 address and port, both in host byte order (127.0.0.1 is 0x7F000001).
struct NetAddress {
    // Longest text Parse takes, in bytes; longer text is refused.
    static constexpr int kMaxTextLength = 127;
    // Buffer size that ToString's text always fits in.
    static constexpr int kTextSize = 64;

    std::uint32_t ip = 0;
    std::uint16_t port = 0;

    // Reads "host:port": host is "localhost" or "loopback" (127.0.0.1), "addrany" (0.0.0.0), a
    // dotted quad, or a name looked up as IPv4. The port is the decimal number after the first
    // ':' (leading blanks and a sign allowed, reading stops at the first other character, no
    // number gives 0), kept in 16 bits. Without ':' the port is 0 and a notice is logged.
    // False (logged) when the text is too long or the name cannot be resolved; ip and port are
    // then unspecified.
    bool Parse(const char* text);
    // "a.b.c.d:port".
    std::string ToString() const;
    // The same text into buffer (kTextSize bytes); returns buffer.
    const char* Format(char (&buffer)[kTextSize]) const;

    bool operator==(const NetAddress&) const = default;
};

// Traffic of the whole network layer since the last ClearNetStats. The sockets count bytes;
// the connections count packets and send overflows.
struct NetStats {
    std::uint32_t bytesReceived = 0;
    std::uint32_t bytesSent = 0;
    std::uint32_t sendOverflows = 0;
    std::uint32_t packetsReceived = 0;
    std::uint32_t packetsSent = 0;
};

extern NetStats gNetStats;

// Clears the counters and readies the socket layer (nothing else is needed on this system;
// a peer that vanishes never raises a signal, because every send says so). Always true.
bool InitNetwork();
void ClearNetStats();

struct SocketPollEntry;

enum class SocketState {
    Closed = 0,      // also the outcome of a failed connect
    Connecting = 1,
    Connected = 2,
    Datagram = 3,
    Listening = 4,   // a server's socket that accepts streams
};

class Socket {
public:
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A new stream socket connecting to `to`: Connecting, or Connected when the system
    // connected at once ("instant connect"). Null (logged) when the system refuses.
    static std::unique_ptr<Socket> Connect(const NetAddress& to);
    // A new datagram socket, bound to bindTo when it is given. Null (logged) on failure.
    static std::unique_ptr<Socket> OpenDatagram(const NetAddress* bindTo);
    // A stream socket listening on at (port 0: any free port; LocalAddress tells which).
    static std::unique_ptr<Socket> Listen(const NetAddress& at);
    // Two connected stream sockets joined inside this process, for tests, benchmarks and fuzz
    // targets: what one sends is waiting at the other when Send returns. False on failure.
    static bool CreatePair(std::unique_ptr<Socket>* first, std::unique_ptr<Socket>* second);

    // A Connecting socket becomes Connected or Closed once the system has settled the
    // connect; until then, and in every other state, nothing changes.
    void PollConnect();
    // A Listening socket's next waiting stream, Connected, with the peer's address in from;
    // null when none waits.
    std::unique_ptr<Socket> Accept(NetAddress* from);

    int Recv(void* buffer, int length);
    int Send(const void* buffer, int length);
    // One datagram and its sender.
    int RecvFrom(void* buffer, int length, NetAddress* from);
    int SendTo(const void* buffer, int length, const NetAddress& to);

    // This layer keeps no event sets: the wish is not recorded, writable stays true, and the
    // answer is false.
    bool SetWriteInterest(bool on);
    // The owner may write while this is true.
    bool IsWritable() const { return writable; }

    // Closes the handle; the state becomes Closed. The owner then frees the object.
    void Close();

    // The receive room the system keeps for the socket, bytes (servers shrink it to make a
    // stalled reader felt sooner). False (logged) on failure.
    bool SetReceiveBufferSize(int bytes);

    SocketState GetState() const { return state; }
    // The peer a stream connects to or was accepted from.
    const NetAddress& GetRemote() const { return remote; }
    // The address the socket is bound to, as the system reports it (the port a port-0 bind
    // received); a zero address when it cannot be read.
    NetAddress LocalAddress() const;

private:
    friend int PollSockets(SocketPollEntry* entries, int count, int timeoutMs, bool* stdinReady);
    Socket(int handle, SocketState state);

    int handle = -1;           // the system's descriptor; -1 once closed
    SocketState state = SocketState::Closed;
    NetAddress local;          // what a datagram socket was bound to
    NetAddress remote;         // the peer of a stream
    bool writable = true;
};

// What PollSockets watches for one socket and what it found.
struct SocketPollEntry {
    Socket* socket = nullptr;
    bool wantRead = true;
    bool wantWrite = false;
    bool readable = false;   // data, a waiting stream, or the end of the stream: Recv tells which
    bool writable = false;
};

// Waits at most timeoutMs (-1: for ever) until one of the entries, or standard input when
// stdinReady is given, is ready; fills the entries' results and *stdinReady. Returns the count
// of ready descriptors, 0 on time-out, -1 (logged) on failure. Interrupted waits are resumed.
int PollSockets(SocketPollEntry* entries, int count, int timeoutMs, bool* stdinReady);

// Reads what waits on standard input: > 0 bytes, 0 at its end, -1 on an error or when
// nothing waits. Meant for servers whose loop watched standard input through PollSockets.
int ReadStandardInput(char* buffer, int length);
