#pragma once
// UdpConn: single datagrams over a datagram Socket, framed like the packet connection's packets
// (u16 length of the whole datagram 8..3072, u32 sequence, u16 type, body; little-endian) but
// with no stream, no cipher and no sequence check: each datagram is one packet, sent to or
// received from a NetAddress. The sequence starts at 1 and grows by one per datagram begun; the
// receiver reads it and ignores it.
//
// A subclass pumps it in ProcessDatagrams:
//
//     PacketBuffer& out = BeginSend(type);  out.WriteUint32(...);  SendTo(address);
//     while (Receive(length, sequence, type, sender)) {
//         PacketBuffer& in = BeginRecv(type);  ...reads...;  if (!EndRecv()) ...drop...;
//     }
//
// Malformed datagrams (fewer than 8 bytes, more than 3,072, a length field that disagrees) are
// logged and dropped, and the pump reads on: they never close the connection nor end the pump.
// At most kMaxDatagramsPerPump well-formed datagrams from known senders (IsKnownSender) are taken
// a pump, and at most kMaxStrangersPerPump malformed ones or ones from strangers, so a flood
// cannot stall a frame and junk cannot crowd out the server; the rest wait for the next pump. Both buffers are reused for every datagram: nothing is allocated per datagram.
// Close marks the connection closed (OnClose tells the owner) and the next Update deletes it;
// the owner never touches it after that Update. Main thread only.

#include "core/PacketBuffer.h"
#include "platform/NetSocket.h"

#include <cstdint>
#include <memory>

class UdpConn {
public:
    static constexpr std::uint32_t kHeaderSize = 8;
    static constexpr std::uint32_t kBufferSize = 3072;
    static constexpr int kMaxDatagramsPerPump = 10;
    static constexpr int kMaxStrangersPerPump = 256;

    explicit UdpConn(std::unique_ptr<Socket> socket);
    virtual ~UdpConn();
    UdpConn(const UdpConn&) = delete;
    UdpConn& operator=(const UdpConn&) = delete;

    // Starts a datagram of type in the send buffer (which holds one at a time).
    PacketBuffer& BeginSend(std::uint16_t type);
    // Finishes the datagram begun last and sends it. False without one, when it overran the
    // buffer, or when the socket did not take all of it.
    bool SendTo(const NetAddress& to);
    // Takes the next well-formed waiting datagram and frames it, dropping malformed ones on the
    // way (logged). False when none waits or the pump's share is taken: the caller's loop ends.
    bool Receive(std::uint16_t& length, std::uint32_t& sequence, std::uint16_t& type, NetAddress& sender);
    // The receive buffer at the body of the datagram taken last; a missing datagram or another
    // type is logged, and the reads go on.
    PacketBuffer& BeginRecv(std::uint16_t expected);
    // True when the body was read exactly; counts a received packet.
    bool EndRecv();

    // One pump: ProcessDatagrams, then, when the connection was closed meanwhile, deletes it.
    // Always false.
    bool Update(std::uint32_t now);
    // Marks the connection closed (once) and calls OnClose.
    void Close();
    bool IsClosed() const { return closed; }
    // Logs "UdpConn: unhandled packet; type=%d from=%s"; false.
    bool OnUnhandled(std::uint16_t type, const NetAddress& sender);

    Socket& GetSocket() { return *socket; }

protected:
    virtual void ProcessDatagrams(std::uint32_t now) = 0;
    virtual void OnClose() {}
    // Whether a well-formed datagram's sender is one the connection talks with (counted in the
    // pump's share of kMaxDatagramsPerPump); anyone else's count in the strangers' share.
    virtual bool IsKnownSender(const NetAddress&) const { return true; }

private:
    std::unique_ptr<Socket> socket;
    std::unique_ptr<PacketBuffer> recvBuffer;
    std::unique_ptr<PacketBuffer> sendBuffer;
    int datagramsThisPump = 0;
    int strangersThisPump = 0;
    std::uint32_t sendSequence = 1;
    std::uint8_t* sendHeader = nullptr;   // datagram being written, or null
    bool framed = false;                  // a received datagram is being read
    std::uint16_t recvType = 0;
    bool closed = false;
};
