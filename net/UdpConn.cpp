/*
 * Frames single packets over a datagram socket, with one reused buffer for each direction. Sending
 * goes BeginSend, body writes, SendTo, with sendHeader marking the datagram in progress. Receiving
 * goes Receive, BeginRecv, body reads, EndRecv, with framed and recvType carrying the accepted
 * header between them. Update drives a pump: it resets the two counters, runs the subclass's
 * ProcessDatagrams and deletes the object once it is closed.
 */
#include "net/UdpConn.h"

#include "core/Log.h"

#include <cstring>

namespace {

void PutLittle16(std::uint8_t* at, std::uint16_t value)
{
    // Low byte first whatever the host's byte order: 300 (0x012C) is stored as 2C 01.
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

UdpConn::UdpConn(std::unique_ptr<Socket> s)
    : socket(std::move(s)),
      recvBuffer(std::make_unique<PacketBuffer>(kBufferSize + 1)),
      sendBuffer(std::make_unique<PacketBuffer>(kBufferSize))
{
}

UdpConn::~UdpConn()
{
    if (socket)
        socket->Close();
}

PacketBuffer& UdpConn::BeginSend(std::uint16_t type)
{
    sendBuffer->Clear();
    sendBuffer->ClearError();
    sendHeader = sendBuffer->WritePointer();
    // The length is unknown until the body is written; SendTo overwrites this placeholder.
    sendBuffer->WriteUint16(0xFFFF);
    // The number is used up here, so a datagram that later fails to send leaves a gap.
    sendBuffer->WriteUint32(sendSequence++);
    sendBuffer->WriteUint16(type);
    return *sendBuffer;
}

bool UdpConn::SendTo(const NetAddress& to)
{
    if (!sendHeader)
        return false;
    const int length = static_cast<int>(sendBuffer->WritePointer() - sendHeader);
    // Cleared before the checks, so each BeginSend allows one SendTo, even a failed one.
    sendHeader = nullptr;
    if (sendBuffer->HasError()) {
        sendBuffer->Clear();
        return false;
    }
    std::uint8_t* start = sendBuffer->ReadPointer();
    PutLittle16(start, static_cast<std::uint16_t>(length));
    const int sent = socket->SendTo(start, length, to);
    if (sent < 0)
        return false;
    if (sent != length) {
        LogError("UdpConn: partial SendTo(); len=%d out=%d", length, sent);
        return false;
    }
    ++gNetStats.packetsSent;
    return true;
}

bool UdpConn::Receive(std::uint16_t& length, std::uint32_t& sequence, std::uint16_t& type, NetAddress& sender)
{
    framed = false;
    // Malformed datagrams, and well-formed ones from strangers, are dropped or passed on within a
    // larger share of their own, so that junk never crowds the server's answers out of a pump.
    while (datagramsThisPump < kMaxDatagramsPerPump && strangersThisPump < kMaxStrangersPerPump) {
        recvBuffer->Clear();
        recvBuffer->ClearError();
        // One byte more than a datagram may have, so that a longer one shows.
        std::uint8_t* at = recvBuffer->Reserve(kBufferSize + 1);
        if (!at)
            return false;
        // Rewinds the reservation of 3,073 bytes; once the real size is known, exactly that many
        // are reserved again, so reads end where the datagram does.
        recvBuffer->Clear();
        const int got = socket->RecvFrom(at, static_cast<int>(kBufferSize + 1), &sender);
        if (got <= 0)
            return false;
        char text[NetAddress::kTextSize];
        if (got < static_cast<int>(kHeaderSize)) {
            LogError("Not enough data received; len=%d from=%s", got, sender.Format(text));
            ++strangersThisPump;
            continue;
        }
        if (got > static_cast<int>(kBufferSize)) {
            LogError("Too much data received; len=%d from=%s", got, sender.Format(text));
            ++strangersThisPump;
            continue;
        }
        recvBuffer->Reserve(static_cast<std::uint32_t>(got));
        length = recvBuffer->ReadUint16();
        sequence = recvBuffer->ReadUint32();
        type = recvBuffer->ReadUint16();
        if (recvBuffer->HasError()) {
            LogError("UdpConn: recv buffer error after unpacking header");
            ++strangersThisPump;
            continue;
        }
        if (length != got) {
            LogError("UdpConn: Bad header, length mismatch: recv=%d hdr.length=%d from=%s", got, length,
                     sender.Format(text));
            ++strangersThisPump;
            continue;
        }
        recvType = type;
        framed = true;
        // Either counter at its limit ends the loop, so a pump takes at most 265 datagrams, for
        // example 10 known and 255 others.
        if (IsKnownSender(sender))
            ++datagramsThisPump;
        else
            ++strangersThisPump;
        return true;
    }
    return false;
}

PacketBuffer& UdpConn::BeginRecv(std::uint16_t expected)
{
    if (!framed)
        LogError("UdpConn: BeginRecv: _hdr is NULL?");
    else if (recvType != expected)
        LogError("UdpConn: BeginRecv: bad type=%d expected=%d", recvType, expected);
    return *recvBuffer;
}

bool UdpConn::EndRecv()
{
    if (recvBuffer->HasError())
        return false;
    if (recvBuffer->UnreadSize() != 0) {
        LogError("UdpConn: consumed wrong amount of data; delta=%u", recvBuffer->UnreadSize());
        return false;
    }
    // Reached only after an exact read; after a failure framed stays set until the next Receive
    // clears it.
    framed = false;
    ++gNetStats.packetsReceived;
    return true;
}

bool UdpConn::Update(std::uint32_t now)
{
    datagramsThisPump = 0;
    strangersThisPump = 0;
    if (!closed)
        ProcessDatagrams(now);
    // Deletion waits until ProcessDatagrams has returned, since Close may be called from inside
    // it. The object must come from new, and no member may be touched afterwards.
    if (closed)
        delete this;
    return false;
}

void UdpConn::Close()
{
    if (closed)
        return;
    // Set before OnClose, so a Close called from there returns at once.
    closed = true;
    OnClose();
}

bool UdpConn::OnUnhandled(std::uint16_t type, const NetAddress& sender)
{
    char text[NetAddress::kTextSize];
    LogError("UdpConn: unhandled packet; type=%d from=%s", type, sender.Format(text));
    return false;
}
