/*
 * Runs one framed packet stream over a non-blocking socket, with file transfers and large messages
 * built on top. Update drives it: received bytes are deciphered in recvBuffer, framed by
 * ReadPacketHeader inside the subclass's ProcessPackets and handled, while replies and file chunks
 * collect in sendBuffer until Flush. Between BeginSend and EndSend, and between framing and
 * EndRecv, raw pointers into the buffers are held, so neither may be compacted there. Errors set
 * failed or a buffer's error state, which Update checks. Disconnect deletes the object, so no
 * member may be touched after it.
 */
#include "net/Connection.h"

#include "core/Log.h"

#include <algorithm>
#include <cstring>

namespace {

int gNextConnectionId = 1;

// Empties a buffer and overwrites all of it: what passed through a connection may hold a
// challenge, a cookie or a password field.
void WipeBuffer(PacketBuffer& buffer)
{
    // Clearing comes first so that the free space, which the wipe covers, is the whole buffer.
    buffer.Clear();
    WipeSecret(buffer.WritePointer(), buffer.FreeSize());
}

// Builds the value byte by byte, so neither alignment nor the host's byte order matters: bytes 00
// 0C give 3072.
std::uint16_t PeekUint16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

}  // namespace

// The message limit follows the receive buffer but has a floor: a 16384-byte buffer still allows
// 65536, a 100000-byte one allows 100000. Both buffers need room for a whole packet of
// kMaxPacketSize.
Connection::Connection(std::unique_ptr<Socket> s, std::uint32_t recvBufferSize, std::uint32_t sendBufferSize)
    : socket(std::move(s)), sendBuffer(NewPacketBuffer(sendBufferSize)), recvBuffer(NewPacketBuffer(recvBufferSize)),
      id(gNextConnectionId++), maxMessageSize(std::max(recvBufferSize, kMinMessageLimit))
{
}

Connection::~Connection()
{
    if (socket)
        socket->Close();
    if (sendFile && closeSendFile)
        std::fclose(sendFile);
    recvFile.reset();
    WipeBuffer(*sendBuffer);
    WipeBuffer(*recvBuffer);
    // Exists only once a P_MESSAGE_BEGIN has been accepted.
    if (messageBuffer)
        WipeBuffer(*messageBuffer);
}

// --- Writing -----------------------------------------------------------------------------

PacketBuffer& Connection::BeginSend(std::uint16_t type)
{
    sendHeader = nullptr;
    if (failed || sendBuffer->HasError() || recvBuffer->HasError())
        return *sendBuffer;
    // Demands room for the longest packet up front, because the body's size is not known yet.
    if (sendBuffer->FreeSize() < kMaxPacketSize) {
        sendBuffer->Compact();
        if (sendBuffer->HasError() || sendBuffer->FreeSize() < kMaxPacketSize) {
            OnSendOverflow();
            // OnSendOverflow is virtual and an override may have made room, so the space is
            // measured again before giving up.
            if (sendBuffer->HasError() || sendBuffer->FreeSize() < kMaxPacketSize)
                return *sendBuffer;
        }
    }
    // Taken after any compaction, which would move the bytes under it. While it is set, Flush
    // sends nothing.
    sendHeader = sendBuffer->WritePointer();
    // Placeholder for the length, which EndSend fills in once the body is written.
    sendBuffer->WriteUint16(0xFFFF);
    // The number is used up here, not in EndSend, so a packet once begun must also be finished or
    // the peer sees a gap.
    sendBuffer->WriteUint32(sendSequence++);
    sendBuffer->WriteUint16(type);
    return *sendBuffer;
}

bool Connection::EndSend()
{
    if (!sendHeader)
        return false;
    // Counts the header too: a ping with its four-byte value gives 8 + 4 = 12, stored as 0C 00.
    const std::uint32_t length = static_cast<std::uint32_t>(sendBuffer->WritePointer() - sendHeader);
    if (length > kMaxPacketSize) {
        LogError("packet is too large to send; type=%d length=%u", PeekUint16(sendHeader + 6), length);
        failed = true;
    }
    if (!failed && !sendBuffer->HasError() && !recvBuffer->HasError()) {
        sendHeader[0] = static_cast<std::uint8_t>(length);
        sendHeader[1] = static_cast<std::uint8_t>(length >> 8);
        // The length must already be in place, since the header is enciphered along with the body.
        if (cipher)
            cipher->Encrypt(sendHeader, length);
        sendHeader = nullptr;
        ++gNetStats.packetsSent;
        return true;
    }
    // The half-written packet stays behind the write position, but a failed connection is
    // never flushed again: its next pump disconnects first.
    sendHeader = nullptr;
    return false;
}

// --- Reading -----------------------------------------------------------------------------

bool Connection::ReadPacketHeader(std::uint16_t* length, std::uint32_t* sequence, std::uint16_t* type)
{
    // Forgets the previous packet, so a failed attempt leaves nothing framed for BeginRecv or
    // EndRecv.
    currentLength = 0;
    packetFramed = false;
    // Checking closeRequested here ends the subclass's read loop as soon as a handler has called
    // RequestClose.
    if (failed || closeRequested || sendBuffer->HasError() || recvBuffer->HasError())
        return false;
    PacketBuffer& in = *recvBuffer;
    const std::uint32_t avail = in.UnreadSize();
    if (avail < kHeaderSize) {
        // Compacts only when the missing bytes cannot fit behind the write position: 5 unread and
        // 2 free make 7, less than 8.
        if (in.FreeSize() + avail < kHeaderSize)
            in.Compact();
        return false;
    }
    const std::uint8_t* at = in.ReadPointer();
    // Peeks without consuming, so that an incomplete packet can be examined again from its start
    // in a later pump.
    const std::uint32_t packetLength = PeekUint16(at);
    if (packetLength < kHeaderSize || packetLength > kMaxPacketSize) {
        LogError("Connection[%d]: received bad packet header; length=%u, type=%d, avail=%u", id, packetLength,
                 PeekUint16(at + 6), avail);
        failed = true;
        // The header only: whatever follows it is deciphered payload, not for the log file.
        char dump[2 * kHeaderSize + 1];
        static const char kHex[] = "0123456789ABCDEF";
        for (std::uint32_t n = 0; n < kHeaderSize; ++n) {
            dump[2 * n] = kHex[at[n] >> 4];
            dump[2 * n + 1] = kHex[at[n] & 15];
        }
        dump[2 * kHeaderSize] = '\0';
        LogError("Dump 0x%s", dump);
        return false;
    }
    // Same rule for the whole packet: with length 100 and 60 bytes unread, 40 free bytes are
    // enough, while 30 force a compaction.
    if (avail < packetLength) {
        if (in.FreeSize() + avail < packetLength)
            in.Compact();
        return false;
    }
    *length = in.ReadUint16();
    *sequence = in.ReadUint32();
    *type = in.ReadUint16();
    if (*sequence != recvSequence) {
        LogError("Connection[%d]: recvCount mismatch; packet=%u expected=%u", id, *sequence, recvSequence);
        failed = true;
        return false;
    }
    ++recvSequence;
    packetFramed = true;
    recvType = *type;
    currentLength = packetLength;
    // The read position is now at the body, so a 12-byte packet ends 4 bytes on. The pointer stays
    // valid while the packet is framed, because this class compacts recvBuffer only when none is.
    recvPacketEnd = in.ReadPointer() + (packetLength - kHeaderSize);
    return true;
}

// Only checks and never moves the read position. A mismatch still returns the buffer, and the
// codec learns of it when EndRecv returns false.
PacketBuffer& Connection::BeginRecv(std::uint16_t expected)
{
    if (!packetFramed) {
        LogError("Connection[%d]: BeginRecv: _hdr is NULL?", id);
        failed = true;
    } else if (recvType != expected) {
        LogError("Connection[%d]: BeginRecv: bad type=%d expected=%d", id, recvType, expected);
        failed = true;
    }
    return *recvBuffer;
}

bool Connection::EndRecv()
{
    if (failed || sendBuffer->HasError() || recvBuffer->HasError())
        return false;
    if (!packetFramed) {
        LogError("Connection[%d]: EndRecv without a packet", id);
        failed = true;
        return false;
    }
    const std::uint8_t* at = recvBuffer->ReadPointer();
    // Comparing positions catches reading too little as well as too much: 2 bytes read of a 4-byte
    // body log a delta of -2.
    if (at == recvPacketEnd) {
        // Ends the framing, so a second EndRecv for the same packet fails the connection.
        packetFramed = false;
        currentLength = 0;
        ++gNetStats.packetsReceived;
        return true;
    }
    LogError("Connection[%d]: consumed wrong amount of data; type=%d delta=%ld", id, recvType,
             static_cast<long>(at - recvPacketEnd));
    failed = true;
    return false;
}

bool Connection::HandleBuiltinPacket(std::uint16_t type)
{
    PacketBuffer& in = *recvBuffer;
    switch (type) {
    case P_ECHO_REQUEST: {
        BeginRecv(P_ECHO_REQUEST);
        const std::uint8_t count = in.ReadUint8();
        // Must precede the read, as the count comes from the peer and the array holds
        // kMaxEchoCount bytes.
        if (count > kMaxEchoCount) {
            in.SetError();
            return false;
        }
        std::uint8_t bytes[kMaxEchoCount];
        in.ReadBytes(bytes, count);
        if (!EndRecv())
            return false;
        PacketBuffer& out = BeginSend(P_ECHO_REPLY);
        out.WriteUint8(count);
        out.WriteBytes(bytes, count);
        EndSend();
        return true;
    }
    case P_PING: {
        BeginRecv(P_PING);
        const std::uint32_t value = in.ReadUint32();
        if (!EndRecv())
            return false;
        lastPingTime = currentTime;
        // The peer's value goes back unchanged, so the peer can measure against its own clock.
        BeginSend(P_PONG).WriteUint32(value);
        return EndSend();
    }
    case P_PONG: {
        BeginRecv(P_PONG);
        const std::uint32_t value = in.ReadUint32();
        if (!EndRecv())
            return false;
        // Assumes SendPing and Update are given the same clock. Unsigned subtraction survives a
        // wrap: sent at 0xFFFFFFF0 and answered at 0x10 gives 32.
        latency = currentTime - value;
        return true;
    }
    case P_LOGOUT:
        BeginRecv(P_LOGOUT);
        EndRecv();
        // False with nothing marked broken makes Update disconnect without an error record.
        return false;
    case P_FILE_DATA:
        return HandleFileData();
    case P_FILE_END:
        BeginRecv(P_FILE_END);
        if (!EndRecv())
            return false;
        // A complete file finishes by its byte count in HandleFileData, so a reception still open
        // here was cut short by the sender.
        if (recvFile)
            FinishReceive(false);
        return true;
    case P_FILE_ABORT:
        BeginRecv(P_FILE_ABORT);
        if (!EndRecv())
            return false;
        if (sendFile) {
            // The transfer is cleared before the report, so the handler may start another
            // SendFile.
            EndSendFile();
            OnFileTransferAborted();
        }
        return true;
    case P_MESSAGE_BEGIN:
        return HandleMessageBegin();
    case P_MESSAGE_DATA:
        return HandleMessageData();
    default:
        // P_GREETING, P_CHALLENGE and P_ECHO_REPLY also land here, so a subclass that expects one
        // must take it before calling this method.
        LogError("Connection[%d]: unexpected packet; type=%d length=%u", id, type, currentLength);
        if (packetFramed)
            in.Skip(static_cast<std::uint32_t>(recvPacketEnd - in.ReadPointer()));
        return false;
    }
}

bool Connection::HandleFileData()
{
    PacketBuffer& in = BeginRecv(P_FILE_DATA);
    const std::uint16_t count = in.ReadUint16();
    if (count > kMaxChunkSize) {
        LogError("Connection[%d]: data chunk too large; type=%d count=%d max=%u", id, P_FILE_DATA, count, kMaxChunkSize);
        failed = true;
        return false;
    }
    std::uint8_t chunk[kMaxChunkSize];
    in.ReadBytes(chunk, count);
    if (!EndRecv())
        return false;
    // Chunks already on their way when a reception was aborted still arrive; they are consumed and
    // dropped without harming the stream.
    if (!recvFile) {
        LogError("Connection[%d]: unexpected file data received", id);
        return true;
    }
    // The 64-bit sum cannot wrap. With 4096 of 5000 bytes received, a chunk of 904 completes the
    // file and one of 905 is refused.
    if (static_cast<std::uint64_t>(recvFileReceived) + count > recvFileSize) {
        LogError("Connection[%d]: received too much data; expected=%u received=%llu", id, recvFileSize,
                 static_cast<unsigned long long>(recvFileReceived) + count);
        FinishReceive(false);
        return false;
    }
    if (count > 0 && !recvFile->Write(chunk, count)) {
        LogError("Connection[%d]: failed to write file data", id);
        // A local write failure leaves the stream itself sound, so the peer is told to stop and
        // the connection lives on.
        BeginSend(P_FILE_ABORT);
        EndSend();
        FinishReceive(false);
        return true;
    }
    recvFileReceived += count;
    if (recvFileReceived == recvFileSize)
        FinishReceive(true);
    return true;
}

void Connection::FinishReceive(bool received)
{
    // Moving the writer out first leaves recvFile null during the reports, so a handler may start
    // the next ReceiveFile. Callers must make sure a reception is running.
    const std::unique_ptr<SafeFileWriter> file = std::move(recvFile);
    if (!received) {
        file->Discard();
        OnFileReceiveFailed();
        return;
    }
    if (!file->Commit()) {
        LogError("Connection[%d]: failed to write the received file; file=%s reason=%s", id, file->TargetName(),
                 file->ErrorText());
        OnFileReceiveFailed();
        return;
    }
    OnFileReceived();
}

bool Connection::HandleMessageBegin()
{
    PacketBuffer& in = BeginRecv(P_MESSAGE_BEGIN);
    const std::uint16_t type = in.ReadUint16();
    const std::uint32_t size = in.ReadUint32();
    if (!EndRecv())
        return false;
    if (!takesMessages) {
        LogError("Connection[%d]: unhandled message; type=%d size=%u", id, type, size);
        return false;
    }
    // Checked before any allocation, because the size is the peer's claim.
    if (size > maxMessageSize) {
        LogError("Connection[%d]: message size too large; size=%u max=%u", id, size, maxMessageSize);
        return false;
    }
    if (messageBuffer && messageBuffer->UnreadSize() > 0) {
        LogError("Connection[%d]: message receive buffer is not empty", id);
        messageBuffer->Clear();
    }
    if (messageBuffer) {
        // With nothing unread left, compacting makes the space of earlier messages free again, so
        // one buffer serves many messages and is replaced only when too small.
        messageBuffer->Compact();
        if (messageBuffer->FreeSize() < size)
            messageBuffer.reset();
    }
    if (!messageBuffer)
        messageBuffer = NewPacketBuffer(size + 32);
    messageType = type;
    messageSize = size;
    // No data chunk would follow to trigger the delivery of an empty message.
    if (size == 0)
        return DeliverMessage();
    return true;
}

bool Connection::HandleMessageData()
{
    PacketBuffer& in = BeginRecv(P_MESSAGE_DATA);
    const std::uint16_t count = in.ReadUint16();
    if (count > kMaxChunkSize) {
        LogError("Connection[%d]: data chunk too large; type=%d count=%d max=%u", id, P_MESSAGE_DATA, count,
                 kMaxChunkSize);
        failed = true;
        return false;
    }
    std::uint8_t chunk[kMaxChunkSize];
    in.ReadBytes(chunk, count);
    if (!EndRecv())
        return false;
    if (!messageBuffer) {
        LogError("Connection[%d]: no message receive buffer", id);
        return false;
    }
    // Nothing is read from the buffer before delivery, so its unread size is the count received so
    // far: a message of 3000 arrives as 2048 and then 952.
    if (static_cast<std::uint64_t>(messageBuffer->UnreadSize()) + count > messageSize) {
        LogError("Connection[%d]: too much message data received", id);
        return false;
    }
    messageBuffer->WriteBytes(chunk, count);
    if (messageBuffer->UnreadSize() == messageSize)
        return DeliverMessage();
    return true;
}

// Hands the message to OnMessage and then empties the buffer for reuse, so the handler may use the
// reference only during the call. Reading past the end counts as a refusal even if the handler
// returned true; leaving bytes unread does not.
bool Connection::DeliverMessage()
{
    const bool handled = OnMessage(messageType, *messageBuffer);
    const bool ok = handled && !messageBuffer->HasError();
    if (!ok)
        LogError("Connection[%d]: error processing message; type=%d", id, messageType);
    messageBuffer->Clear();
    messageBuffer->ClearError();
    messageSize = 0;
    return ok;
}

bool Connection::OnMessage(std::uint16_t type, PacketBuffer& message)
{
    LogError("Connection[%d]: unhandled message; type=%d size=%u", id, type, message.UnreadSize());
    return false;
}

// Packets already finished in the send buffer stay as they were written; the new cipher applies
// from the next EndSend. A null cipher leaves later traffic plain.
void Connection::SetCipher(std::unique_ptr<Cipher> newCipher)
{
    cipher = std::move(newCipher);
    if (!cipher)
        return;
    // The bytes of a packet being read were plain when they arrived; what follows it was not
    // yet meant for anyone.
    std::uint8_t* from = recvBuffer->ReadPointer();
    // A handler may call this halfway through a body. With 4 body bytes unread and 20 bytes behind
    // the packet, only those 20 are deciphered.
    if (packetFramed)
        from = const_cast<std::uint8_t*>(recvPacketEnd);
    std::uint8_t* to = recvBuffer->WritePointer();
    if (to > from)
        cipher->Decrypt(from, static_cast<std::uint32_t>(to - from));
}

// --- The pump ----------------------------------------------------------------------------

bool Connection::Update(std::uint32_t now)
{
    currentTime = now;
    if (socket->GetState() == SocketState::Closed) {
        Disconnect();
        return true;
    }
    if (socket->GetState() == SocketState::Connecting) {
        socket->PollConnect();
        if (socket->GetState() == SocketState::Closed) {
            Disconnect();
            return true;
        }
        if (socket->GetState() == SocketState::Connecting)
            return true;
    }
    // From here reports and packets reach the owner, who may ask for the end (RequestClose);
    // every way out either disconnects or clears the flag.
    pumping = true;
    if (!connectReported) {
        // Set before the call, so that OnConnected is reported once.
        connectReported = true;
        OnConnected();
    }

    bool result = true;
    bool filled = false;
    PacketBuffer& in = *recvBuffer;
    if (!closeRequested && !in.HasError() && in.FreeSize() > 0) {
        const int got = socket->Recv(in.WritePointer(), static_cast<int>(in.FreeSize()));
        if (got < 0) {
            Disconnect();
            return true;
        }
        if (got > 0) {
            // Has to run before Reserve, which moves the write position past the new bytes.
            if (cipher)
                cipher->Decrypt(in.WritePointer(), static_cast<std::uint32_t>(got));
            in.Reserve(static_cast<std::uint32_t>(got));
            // Measured before processing consumes anything: a full buffer hints that the socket
            // may hold more.
            filled = in.FreeSize() == 0;
            result = ProcessPackets();
        }
    }
    // Comes before the send steps, so this exit does not flush what is still in the send buffer.
    if (closeRequested) {
        Disconnect();
        return true;
    }

    // Picks up failures that handlers ignored, such as the unchecked EndSend of an echo reply.
    const bool broken = failed || sendBuffer->HasError() || recvBuffer->HasError();
    if (result && !broken) {
        PumpSendFile();
        Flush();
        if (peerGone) {
            Disconnect();
            return true;
        }
        pumping = false;
        return filled;
    }
    // A false result alone is a logout or a refusal, which needs no connection error record.
    if (result || broken)
        LogError("Connection[%d]: connection error; %s; disconnecting", id, GetErrorText());
    Disconnect();
    return true;
}

void Connection::Flush()
{
    PacketBuffer& out = *sendBuffer;
    if (out.HasError() || out.UnreadSize() == 0 || !socket->IsWritable() || sendHeader)
        return;
    const int sent = socket->Send(out.ReadPointer(), static_cast<int>(out.UnreadSize()));
    if (sent < 0) {
        // Only noted here, because Flush can also be called outside the pump; Update does the
        // disconnecting.
        peerGone = true;
        return;
    }
    // Must come before Skip, while the read position still points at the bytes just sent.
    if (wipeSentBytes)
        WipeSecret(out.ReadPointer(), static_cast<std::size_t>(sent));
    out.Skip(static_cast<std::uint32_t>(sent));
    if (out.UnreadSize() == 0)
        out.Compact();
    // A running file keeps the interest on even with an empty buffer, since its next chunks are
    // not queued yet.
    socket->SetWriteInterest(out.UnreadSize() > 0 || sendFile != nullptr);
}

void Connection::SendPing(std::uint32_t now)
{
    if (!cipher) {
        LogWarning("Connection[%d]: cipher is not set.", id);
        return;
    }
    BeginSend(P_PING).WriteUint32(now);
    EndSend();
}

void Connection::SendLogout()
{
    if (logoutSent)
        return;
    // Set before sending, so a logout that could not be written is not tried again.
    logoutSent = true;
    BeginSend(P_LOGOUT);
    EndSend();
}

// The reports run before the delete because a subclass's overrides can no longer be reached from
// the base destructor. The object must have been created with new.
void Connection::Disconnect()
{
    closing = true;
    if (recvFile)
        FinishReceive(false);
    OnDisconnected();
    delete this;
}

const char* Connection::GetErrorText() const
{
    if (sendBuffer->HasError())
        return "send buffer error";
    if (recvBuffer->HasError())
        return "recv buffer error";
    if (failed)
        return "connection or packet stream error";
    return "no error";
}

void Connection::OnSendOverflow()
{
    LogError("Connection[%d]: socket overflow (sending)", id);
    failed = true;
    ++gNetStats.sendOverflows;
}

// --- Files -------------------------------------------------------------------------------

void Connection::SendFile(std::FILE* file, std::uint32_t size, bool closeWhenDone)
{
    // The P_FILE_END makes the receiver give up its unfinished file before chunks of the new one
    // arrive.
    if (sendFile) {
        LogError("Connection[%d]: already sending a file, aborting current transfer", id);
        BeginSend(P_FILE_END);
        EndSend();
        // The old file goes by its own hand-over: the caller may still own it.
        EndSendFile();
    }
    closeSendFile = closeWhenDone;
    sendFile = file;
    sendFileSize = size;
    sendFileSent = 0;
}

void Connection::EndSendFile()
{
    if (sendFile && closeSendFile)
        std::fclose(sendFile);
    sendFile = nullptr;
    sendFileSize = 0;
    sendFileSent = 0;
}

void Connection::PumpSendFile()
{
    for (int chunks = 0; sendFile && chunks < kMaxFileChunksPerPump; ++chunks) {
        // Reached by a file of size 0, which is reported as sent without any packet.
        if (sendFileSent >= sendFileSize) {
            EndSendFile();
            OnFileSent();
            return;
        }
        // Waits for a later flush instead of letting BeginSend run into an overflow, so a slow
        // peer only delays the file.
        if (sendBuffer->FreeSize() <= kMaxPacketSize)
            return;
        // A file of 5000 bytes goes out as 2048, 2048 and 904. The largest chunk makes a packet of
        // 8 + 2 + 2048 = 2058 bytes, within the limit.
        const std::uint32_t count = std::min(kMaxChunkSize, sendFileSize - sendFileSent);
        std::uint8_t chunk[kMaxChunkSize];
        // Seeks for each chunk, so the position left in the file between pumps does not matter. A
        // file shorter than announced ends with P_FILE_END and no OnFileSent.
        if (std::fseek(sendFile, static_cast<long>(sendFileSent), SEEK_SET) != 0 ||
            std::fread(chunk, 1, count, sendFile) != count) {
            BeginSend(P_FILE_END);
            EndSend();
            EndSendFile();
            return;
        }
        PacketBuffer& out = BeginSend(P_FILE_DATA);
        out.WriteUint16(static_cast<std::uint16_t>(count));
        out.WriteBytes(chunk, count);
        if (!EndSend())
            return;
        sendFileSent += count;
        if (sendFileSent == sendFileSize) {
            EndSendFile();
            OnFileSent();
            return;
        }
    }
}

// For size 0 the outcome is reported before this returns, and true is returned even if the commit
// failed.
bool Connection::ReceiveFile(std::unique_ptr<SafeFileWriter> file, std::uint32_t size)
{
    if (recvFile) {
        LogError("Connection[%d]: already receiving a file", id);
        return false;
    }
    if (!file || !file->IsOpen()) {
        LogError("Connection[%d]: no file to receive into", id);
        return false;
    }
    recvFile = std::move(file);
    recvFileSize = size;
    recvFileReceived = 0;
    // No chunk would ever end an empty reception.
    if (size == 0)
        FinishReceive(true);
    return true;
}

// The abort is sent even when no reception is running; a peer that sends no file ignores it.
void Connection::AbortFileReceive()
{
    BeginSend(P_FILE_ABORT);
    EndSend();
    if (recvFile)
        FinishReceive(false);
}

// The counters outlive the reception, so a failed one keeps its last fraction, such as 2048 of
// 5000 or about 0.41, until the next begins.
float Connection::GetFileReceiveProgress() const
{
    if (recvFileSize == 0)
        return 1.0f;
    return static_cast<float>(recvFileReceived) / static_cast<float>(recvFileSize);
}

// EndSendFile zeroes the size, so this returns 1 after any ended transfer, aborted ones included.
float Connection::GetFileSendProgress() const
{
    if (sendFileSize == 0)
        return 1.0f;
    return static_cast<float>(sendFileSent) / static_cast<float>(sendFileSize);
}
