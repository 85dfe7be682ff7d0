#include "render/UserStream.h"

#include <cstring>
#include <limits>

UserStream::UserStream(const std::uint8_t* data, std::uint32_t size)
    : buffer(const_cast<std::uint8_t*>(data)), capacity(data ? size : 0), writePosition(data ? size : 0)
{
}

UserStream::~UserStream()
{
    if (owned)
        delete[] buffer;
}

bool UserStream::Take(std::uint8_t* bytes, std::uint32_t n)
{
    if (error || capacity - readPosition < n) {
        error = true;
        std::memset(bytes, 0, n);
        return false;
    }
    std::memcpy(bytes, buffer + readPosition, n);
    readPosition += n;
    return true;
}

std::uint8_t UserStream::ReadByte()
{
    std::uint8_t b[1];
    Take(b, 1);
    return b[0];
}

std::uint16_t UserStream::ReadWord()
{
    std::uint8_t b[2];
    Take(b, 2);
    return std::uint16_t(b[0] | b[1] << 8);
}

std::uint32_t UserStream::ReadDword()
{
    std::uint8_t b[4];
    Take(b, 4);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

float UserStream::ReadFloat()
{
    std::uint32_t bits = ReadDword();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double UserStream::ReadDouble()
{
    std::uint8_t b[8];
    Take(b, 8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | b[i];
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

void UserStream::ReadBuffer(void* destination, std::uint32_t size)
{
    if (error || capacity - readPosition < size) {
        error = true;  // nothing is copied
        return;
    }
    std::memcpy(destination, buffer + readPosition, size);
    readPosition += size;
}

UserStream& UserStream::StoreBuffer(const void* source, std::uint32_t size)
{
    if (std::uint64_t(writePosition) + size > std::numeric_limits<std::uint32_t>::max())
        return *this;  // beyond what a 32-bit stream can hold
    std::uint64_t grown = capacity;
    while (grown - writePosition < size)
        grown = grown == 0 ? 64 : grown * 2;
    if (grown != capacity) {
        if (grown > std::numeric_limits<std::uint32_t>::max())
            grown = std::numeric_limits<std::uint32_t>::max();
        auto* memory = new std::uint8_t[grown]();
        if (capacity > 0)
            std::memcpy(memory, buffer, capacity);
        if (owned)
            delete[] buffer;
        buffer = memory;
        capacity = std::uint32_t(grown);
        owned = true;
    }
    if (size > 0)
        std::memcpy(buffer + writePosition, source, size);
    writePosition += size;
    return *this;
}

UserStream& UserStream::StoreByte(std::uint8_t value) { return StoreBuffer(&value, 1); }

UserStream& UserStream::StoreWord(std::uint16_t value)
{
    std::uint8_t b[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
    return StoreBuffer(b, 2);
}

UserStream& UserStream::StoreDword(std::uint32_t value)
{
    std::uint8_t b[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    return StoreBuffer(b, 4);
}

UserStream& UserStream::StoreFloat(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return StoreDword(bits);
}

UserStream& UserStream::StoreDouble(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = std::uint8_t(bits >> (8 * i));
    return StoreBuffer(b, 8);
}
