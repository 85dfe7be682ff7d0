#pragma once
// Connection: a non-blocking TCP socket turned into a stream of framed, numbered and, once a
// key is agreed, enciphered packets. The login and channel connections derive from it.
//
// Frame (little-endian, both directions): u16 length of the whole packet (8..3072), u32
// sequence number (1 for the first packet of each direction, then +1), u16 type, body. Once a
// cipher is installed every byte of the stream passes through it, headers too: finished
// packets are enciphered whole in the send buffer, received bytes are deciphered as they
// arrive, before framing, so framing and the checks always see plain bytes. Any violation of
// the stream (bad length or sequence, a body read wrong, an unknown type, an overflowing send
// buffer) marks the connection failed, and its next pump logs it and disconnects.
//
// A codec writes a packet as BeginSend(type), the fields into the returned buffer, EndSend();
// and reads one, inside ProcessPackets, as BeginRecv(type), the fields, EndRecv(). Types 3 to
// 12 (echo, ping and pong, logout, file transfer, large messages) are handled here through
// HandleBuiltinPacket; a subclass hands it every type it does not handle itself.
//
//     class MyConn : public Connection {
//         bool ProcessPackets() override {
//             std::uint16_t length, type; std::uint32_t sequence;
//             while (ReadPacketHeader(&length, &sequence, &type))
//                 if (!HandleBuiltinPacket(type)) return false;
//             return true;
//         }
//     };
//     ...each frame: connection->Update(now);   // may disconnect: then it is gone
//
// The pump makes one receive and at most one send per frame, whatever the peer does, so no
// peer can hold the main loop. Disconnect reports the end (OnDisconnected) and deletes the
// connection: a connection is never touched after its Update disconnected it. The protocol's
// cipher suits trusted networks only (net/Cipher.h). Main thread only.

#include "core/PacketBuffer.h"
#include "core/SafeFile.h"
#include "net/Cipher.h"
#include "platform/NetSocket.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// The built-in packet types.
enum BuiltinPacketType : std::uint16_t {
    P_GREETING = 1,
    P_CHALLENGE = 2,
    P_ECHO_REQUEST = 3,
    P_ECHO_REPLY = 4,
    P_PING = 5,
    P_PONG = 6,
    P_LOGOUT = 7,
    P_FILE_DATA = 8,
    P_FILE_END = 9,
    P_FILE_ABORT = 10,
    P_MESSAGE_BEGIN = 11,
    P_MESSAGE_DATA = 12,
};

class Connection {
public:
    static constexpr std::uint32_t kHeaderSize = 8;
    // Longest packet, header included, either way.
    static constexpr std::uint32_t kMaxPacketSize = 3072;
    // Longest echo body.
    static constexpr std::uint32_t kMaxEchoCount = 128;
    // Largest chunk of a file or a large message.
    static constexpr std::uint32_t kMaxChunkSize = 2048;
    // File chunks one pump sends at most.
    static constexpr int kMaxFileChunksPerPump = 3;
    // Smallest limit of a large message (the receive buffer's size when that is larger).
    static constexpr std::uint32_t kMinMessageLimit = 65536;

    // Takes the socket (Connecting or Connected); the buffers are made at once.
    Connection(std::unique_ptr<Socket> socket, std::uint32_t recvBufferSize, std::uint32_t sendBufferSize);
    // Frees the cipher (wiped) and the buffers (wiped), closes the socket, closes the file
    // being sent when it was handed over with close-when-done, closes the file being
    // received. Reports nothing.
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // --- Writing packets -----------------------------------------------------------------
    // Reserves the header of a new packet of type and returns the send buffer for its body.
    // On a failed connection, or when even after compacting fewer than kMaxPacketSize bytes
    // are free (a send overflow), no header is reserved and the EndSend that follows fails.
    PacketBuffer& BeginSend(std::uint16_t type);
    // Finishes the packet begun last: writes its length, enciphers it. False when nothing was
    // begun, the packet grew past kMaxPacketSize (the connection fails) or a buffer overran.
    bool EndSend();

    // --- Reading packets -----------------------------------------------------------------
    // Frames the next complete packet of the receive buffer and consumes its header. False
    // when none is complete yet, or when the header is bad or out of sequence (logged; the
    // connection fails).
    bool ReadPacketHeader(std::uint16_t* length, std::uint32_t* sequence, std::uint16_t* type);
    // The receive buffer, at the body of the framed packet. Without a framed packet, or when
    // its type is not expected, logs and fails the connection; the codec's reads go on.
    PacketBuffer& BeginRecv(std::uint16_t expected);
    // True when the codec read exactly the body; otherwise logged and failed.
    bool EndRecv();
    // Handles a framed packet of a built-in type; false ends packet processing (the pump
    // then disconnects): a logout, a broken stream, or a type nobody handles (logged).
    bool HandleBuiltinPacket(std::uint16_t type);

    // Installs cipher in place of the one before, and deciphers at once the bytes received
    // but not yet framed.
    void SetCipher(std::unique_ptr<Cipher> cipher);
    bool HasCipher() const { return cipher != nullptr; }

    // --- The pump ------------------------------------------------------------------------
    // Once a frame: settles a connect (OnConnected once connected, also after an instant
    // connect), receives once, deciphers, processes packets, pumps the file being sent and
    // flushes. A socket that fails or a peer that closes disconnects without a record; a
    // broken stream disconnects with "Connection[%d]: connection error; %s; disconnecting".
    // True when this pump's receive filled the receive buffer (and whenever it disconnected).
    bool Update(std::uint32_t now);
    // Writes the unsent bytes in one send.
    void Flush();
    // Sends P_PING with now; without a cipher only warns (pings flow on enciphered streams).
    void SendPing(std::uint32_t now);
    // Sends P_LOGOUT once.
    void SendLogout();
    // Reports the end (a file still being received first fails: OnFileReceiveFailed, then
    // OnDisconnected) and deletes the connection. Never from inside the connection's own pump
    // (a report it makes, a packet it hands on): RequestClose is for that.
    void Disconnect();
    // Closes the connection at the end of the pump running now: no further packet is taken, and
    // the pump disconnects (with its reports) before it returns.
    void RequestClose() { closeRequested = true; }
    // Inside Update: a disconnect now would pull the connection from under its own pump.
    bool IsPumping() const { return pumping; }
    // Disconnect has begun: its reports are being made and the connection goes when they end.
    bool IsClosing() const { return closing; }
    // "send buffer error", "recv buffer error", "connection or packet stream error" or "no error".
    const char* GetErrorText() const;

    // --- Files ---------------------------------------------------------------------------
    // Sends size bytes of file (open for reading) as P_FILE_DATA chunks over the next pumps;
    // closeWhenDone hands the file over. A transfer already running is ended with P_FILE_END.
    void SendFile(std::FILE* file, std::uint32_t size, bool closeWhenDone);
    // Writes the next size bytes of P_FILE_DATA through file (the safe writer of the file
    // they are for, open), which the connection then owns: all of them arrived, the file is
    // committed (its temporary renamed over its name) and OnFileReceived follows; anything
    // else discards it (the named file untouched) and OnFileReceiveFailed follows. False
    // (logged, the file discarded, nothing reported) while a reception runs, or for a writer
    // that is not open. A size of 0 ends at once.
    bool ReceiveFile(std::unique_ptr<SafeFileWriter> file, std::uint32_t size);
    // Refuses the rest of the reception: P_FILE_ABORT, the file discarded, OnFileReceiveFailed.
    void AbortFileReceive();
    bool IsSendingFile() const { return sendFile != nullptr; }
    bool IsReceivingFile() const { return recvFile != nullptr; }
    // Fractions 0..1; 1 for a size of 0.
    float GetFileReceiveProgress() const;
    float GetFileSendProgress() const;

    // --- State ---------------------------------------------------------------------------
    int GetId() const { return id; }
    Socket& GetSocket() { return *socket; }
    bool IsFailed() const { return failed; }
    bool IsLogoutSent() const { return logoutSent; }
    // Milliseconds from our last answered ping to its pong.
    std::uint32_t GetLatency() const { return latency; }
    // When the peer's last ping arrived.
    std::uint32_t GetLastPingTime() const { return lastPingTime; }
    PacketBuffer& GetSendBuffer() { return *sendBuffer; }
    PacketBuffer& GetRecvBuffer() { return *recvBuffer; }

protected:
    virtual void OnConnected() {}
    virtual void OnDisconnected() {}
    // Logs "Connection[%d]: socket overflow (sending)", fails the connection, counts it.
    virtual void OnSendOverflow();
    virtual void OnFileTransferAborted() {}
    virtual void OnFileSent() {}
    virtual void OnFileReceiveFailed() {}
    virtual void OnFileReceived() {}
    // Takes every complete packet of the receive buffer; false makes the pump disconnect.
    virtual bool ProcessPackets() = 0;
    // A reassembled large message; the base logs "unhandled message" and refuses it.
    virtual bool OnMessage(std::uint16_t type, PacketBuffer& message);

    // The time of the pump running now.
    std::uint32_t Now() const { return currentTime; }
    // Marks the stream unusable; the next pump disconnects.
    void Fail() { failed = true; }

    // A subclass that overrides OnMessage sets this; without it P_MESSAGE_BEGIN is refused at
    // once, before anything is allocated for the message.
    bool takesMessages = false;
    // Set by a subclass whose packets carry secrets: bytes are wiped from the send buffer as
    // soon as the socket took them.
    bool wipeSentBytes = false;

private:
    bool HandleFileData();
    bool HandleMessageBegin();
    bool HandleMessageData();
    bool DeliverMessage();
    void PumpSendFile();
    void EndSendFile();
    // Ends the reception: commits (received) or discards the file and reports the outcome.
    void FinishReceive(bool received);

    std::unique_ptr<Socket> socket;
    std::uint32_t sendSequence = 1;   // carried by the next packet begun
    std::uint32_t recvSequence = 1;   // the next received packet must carry it
    std::uint8_t* sendHeader = nullptr;        // packet being written, or null
    bool packetFramed = false;                 // a received packet is being read
    std::uint16_t recvType = 0;                // its type
    std::uint32_t currentLength = 0;           // its length
    const std::uint8_t* recvPacketEnd = nullptr;  // one past its last byte
    std::unique_ptr<Cipher> cipher;
    bool failed = false;
    bool peerGone = false;             // a send failed: disconnect quietly
    bool closeRequested = false;       // RequestClose: disconnect at the end of this pump
    bool pumping = false;              // inside Update
    bool closing = false;              // inside Disconnect
    bool connectReported = false;
    std::unique_ptr<PacketBuffer> sendBuffer;
    std::unique_ptr<PacketBuffer> recvBuffer;
    int id;
    bool logoutSent = false;
    std::uint32_t latency = 0;         // ms
    std::uint32_t lastPingTime = 0;    // ms
    std::uint32_t currentTime = 0;     // ms, the pump's now

    std::FILE* sendFile = nullptr;
    std::uint32_t sendFileSize = 0;
    std::uint32_t sendFileSent = 0;
    bool closeSendFile = true;
    std::unique_ptr<SafeFileWriter> recvFile;
    std::uint32_t recvFileSize = 0;
    std::uint32_t recvFileReceived = 0;

    std::uint32_t maxMessageSize;
    std::unique_ptr<PacketBuffer> messageBuffer;
    std::uint16_t messageType = 0;
    std::uint32_t messageSize = 0;
};
