#pragma once
// PacketBuffer: the byte buffer in which packets and car-state uploads are assembled and taken
// apart, with little-endian field readers and writers and a sticky error flag.
//
// A read or write that does not fit sets the flag and yields zero (or writes nothing), and every
// later access is refused until the owner clears it, so a codec reads or writes all of its fields
// in a row and checks the flag once, at the end of the packet:
//
//   buffer.WriteUint16(kPacketChat);
//   buffer.WriteWideString(text);
//   if (buffer.HasError()) return false;
//
// Wire forms: integers of 1, 2 or 4 bytes and IEEE floats, least significant byte first; a narrow
// string is a u16 length in bytes then the bytes; a wide string a u16 length in UTF-16 units then
// the units; no terminators. No allocation after construction.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

class PacketBuffer {
public:
    // Longest string the u16 length can carry, in units.
    static constexpr std::uint32_t kMaxStringLength = 0xFFFF;

    explicit PacketBuffer(std::uint32_t capacity);
    ~PacketBuffer();
    PacketBuffer(const PacketBuffer&) = delete;
    PacketBuffer& operator=(const PacketBuffer&) = delete;

    std::uint32_t Capacity() const { return capacity; }
    // Bytes between the read and the write position.
    std::uint32_t UnreadSize() const { return static_cast<std::uint32_t>(write - read); }
    // Bytes after the write position.
    std::uint32_t FreeSize() const { return static_cast<std::uint32_t>(data + capacity - write); }
    const std::uint8_t* ReadPointer() const { return read; }
    std::uint8_t* ReadPointer() { return read; }
    std::uint8_t* WritePointer() { return write; }
    bool HasError() const { return error; }
    void SetError() { error = true; }
    void ClearError() { error = false; }
    // Forgets every byte (read = write = start); the error flag is kept.
    void Clear() { read = write = data; }

    // Advances write by n and returns the old position for the caller to fill; null (and the
    // flag set) when n bytes do not fit.
    std::uint8_t* Reserve(std::uint32_t n);
    // Advances read by n, as if the bytes were read; sets the flag when fewer are unread.
    bool Skip(std::uint32_t n);
    // Moves the unread bytes to the start; after an error empties the buffer instead, flag kept.
    void Compact();

    void WriteBytes(const void* bytes, std::uint32_t n)
    {
        if (std::uint8_t* at = Reserve(n))
            std::memcpy(at, bytes, n);
    }
    void WriteUint8(std::uint8_t v) { WriteLittle<1>(v); }
    void WriteUint16(std::uint16_t v) { WriteLittle<2>(v); }
    void WriteUint32(std::uint32_t v) { WriteLittle<4>(v); }
    void WriteInt8(std::int8_t v) { WriteLittle<1>(static_cast<std::uint8_t>(v)); }
    void WriteInt16(std::int16_t v) { WriteLittle<2>(static_cast<std::uint16_t>(v)); }
    void WriteInt32(std::int32_t v) { WriteLittle<4>(static_cast<std::uint32_t>(v)); }
    void WriteFloat(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        WriteLittle<4>(bits);
    }
    // The narrow string form of a terminated text (null writes the empty string); whole or not at
    // all: a text longer than 65,535 bytes sets the flag.
    void WriteString(const char* text);
    void WriteString(const std::string& text);
    // The wide string form of a terminated UTF-16 text (null writes the empty string).
    void WriteWideString(const char16_t* text);
    void WriteWideString(const std::u16string& text);

    // Copies n bytes out; on failure out is zeroed.
    bool ReadBytes(void* out, std::uint32_t n);
    std::uint8_t ReadUint8() { return static_cast<std::uint8_t>(ReadLittle<1>()); }
    std::uint16_t ReadUint16() { return static_cast<std::uint16_t>(ReadLittle<2>()); }
    std::uint32_t ReadUint32() { return ReadLittle<4>(); }
    std::int8_t ReadInt8() { return static_cast<std::int8_t>(ReadLittle<1>()); }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadLittle<2>()); }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadLittle<4>()); }
    float ReadFloat()
    {
        std::uint32_t bits = ReadLittle<4>();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Reads a narrow string into out (capacity bytes, terminator included); out is empty on any
    // failure. A string that does not fit logs "not enough space to read string from buffer".
    bool ReadString(char* out, std::uint32_t capacity);
    // The same in UTF-16 units; "not enough space to read wide string from buffer".
    bool ReadWideString(char16_t* out, std::uint32_t capacity);
    bool ReadStdString(std::string* out);
    bool ReadWideStdString(std::u16string* out);

private:
    // The field is stored with one copy on little-endian hosts; the locals keep the compiler from
    // reloading the members after the byte stores, which may alias them.
    template <int N>
    void WriteLittle(std::uint32_t v)
    {
        std::uint8_t* at = write;
        if (error || static_cast<std::uint32_t>(data + capacity - at) < N) {
            error = true;
            return;
        }
        write = at + N;
        if constexpr (std::endian::native == std::endian::little && N > 1) {
            std::memcpy(at, &v, N);
        } else {
            for (int i = 0; i < N; ++i)
                at[i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }

    template <int N>
    std::uint32_t ReadLittle()
    {
        const std::uint8_t* at = read;
        if (error || static_cast<std::uint32_t>(write - at) < N) {
            error = true;
            return 0;
        }
        read += N;
        std::uint32_t v = 0;
        if constexpr (std::endian::native == std::endian::little && N > 1) {
            std::memcpy(&v, at, N);
        } else {
            for (int i = 0; i < N; ++i)
                v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
        }
        return v;
    }

    // Reads the u16 length and checks that length units of unitSize bytes are unread.
    bool ReadLength(std::uint32_t unitSize, std::uint32_t* length);
    void WriteUnits(const void* units, std::uint32_t length, std::uint32_t unitSize);

    std::uint8_t* data;       // the block, owned, capacity bytes
    std::uint32_t capacity;   // bytes in the block
    std::uint8_t* read;       // next byte to read
    std::uint8_t* write;      // next byte to write; data <= read <= write <= data + capacity
    bool error;               // sticky: set by any overrun, cleared only by the owner
};

// A new buffer of capacity bytes.
std::unique_ptr<PacketBuffer> NewPacketBuffer(std::uint32_t capacity);
