#pragma once
// PhysicsStream: the byte stream through which the physics layer writes cooked meshes and reads
// them back.
//
// The cooking functions store into a stream; PhysicsSdk::CreateConvexMesh and
// CreateTriangleMesh read from one. Multi-byte values are little-endian. A read past the end
// yields zero and marks the stream failed; the layer checks ReadFailed and refuses what it read.
// The program's implementation over a growable memory buffer is UserStream (render/).

#include <cstdint>

class PhysicsStream {
public:
    virtual ~PhysicsStream() = default;

    virtual std::uint8_t ReadByte() = 0;
    virtual std::uint16_t ReadWord() = 0;
    virtual std::uint32_t ReadDword() = 0;
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
    // Copies size bytes, or nothing when fewer are left.
    virtual void ReadBuffer(void* destination, std::uint32_t size) = 0;

    virtual PhysicsStream& StoreByte(std::uint8_t value) = 0;
    virtual PhysicsStream& StoreWord(std::uint16_t value) = 0;
    virtual PhysicsStream& StoreDword(std::uint32_t value) = 0;
    virtual PhysicsStream& StoreFloat(float value) = 0;
    virtual PhysicsStream& StoreDouble(double value) = 0;
    virtual PhysicsStream& StoreBuffer(const void* source, std::uint32_t size) = 0;

    // True once a read has failed; every later read fails too.
    virtual bool ReadFailed() const = 0;
};
