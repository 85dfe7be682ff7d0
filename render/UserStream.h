#pragma once
// UserStream: the program's physics stream over a memory buffer, through which cooked meshes are
// written by the cooking functions and read back by the physics SDK.
//
// A stream is either empty and filled by stores (the buffer grows as needed: twice its capacity,
// 64 bytes at first, the old content kept) or wraps existing bytes, which it reads and never
// frees. A read of n bytes fails when fewer than n lie between the read position and the end of
// the capacity: it yields zero and sets the error flag, after which every read fails. Values are
// little-endian.
//
//   UserStream cooked;                       // the cooking writes into it
//   CookConvexMesh(desc, cooked);
//   UserStream in(cooked.GetBuffer(), cooked.GetLength());
//   sdk->CreateConvexMesh(in);

#include "platform/PhysicsStream.h"

#include <cstdint>

class UserStream final : public PhysicsStream {
public:
    UserStream() = default;
    UserStream(const std::uint8_t* data, std::uint32_t size);
    ~UserStream() override;
    UserStream(const UserStream&) = delete;
    UserStream& operator=(const UserStream&) = delete;

    std::uint8_t ReadByte() override;
    std::uint16_t ReadWord() override;
    std::uint32_t ReadDword() override;
    float ReadFloat() override;
    double ReadDouble() override;
    void ReadBuffer(void* destination, std::uint32_t size) override;

    UserStream& StoreByte(std::uint8_t value) override;
    UserStream& StoreWord(std::uint16_t value) override;
    UserStream& StoreDword(std::uint32_t value) override;
    UserStream& StoreFloat(float value) override;
    UserStream& StoreDouble(double value) override;
    UserStream& StoreBuffer(const void* source, std::uint32_t size) override;

    bool ReadFailed() const override { return error; }

    const std::uint8_t* GetBuffer() const { return buffer; }
    std::uint32_t GetCapacity() const { return capacity; }
    std::uint32_t GetLength() const { return writePosition; }  // bytes stored (or wrapped)
    std::uint32_t GetReadPosition() const { return readPosition; }

private:
    // Reads n bytes into a little-endian value; false (and the error flag) when they are not there.
    bool Take(std::uint8_t* bytes, std::uint32_t n);

    std::uint8_t* buffer = nullptr;  // the memory; owned when the stream grew it
    std::uint32_t capacity = 0;      // bytes at buffer
    std::uint32_t readPosition = 0;  // offset of the next byte to read
    std::uint32_t writePosition = 0; // offset of the next byte to write
    bool error = false;              // a read failed; every later read fails
    bool owned = false;
};
