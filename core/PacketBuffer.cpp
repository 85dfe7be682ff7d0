#include "core/PacketBuffer.h"

#include "core/Log.h"

PacketBuffer::PacketBuffer(std::uint32_t capacity)
    : data(new std::uint8_t[capacity > 0 ? capacity : 1]), capacity(capacity), read(data), write(data),
      error(false)
{
}

PacketBuffer::~PacketBuffer()
{
    delete[] data;
}

std::unique_ptr<PacketBuffer> NewPacketBuffer(std::uint32_t capacity)
{
    return std::make_unique<PacketBuffer>(capacity);
}

std::uint8_t* PacketBuffer::Reserve(std::uint32_t n)
{
    if (error || FreeSize() < n) {
        error = true;
        return nullptr;
    }
    std::uint8_t* at = write;
    write += n;
    return at;
}

bool PacketBuffer::Skip(std::uint32_t n)
{
    if (error || UnreadSize() < n) {
        error = true;
        return false;
    }
    read += n;
    return true;
}

void PacketBuffer::Compact()
{
    if (error) {
        read = write = data;
        return;
    }
    std::uint32_t unread = UnreadSize();
    if (read != data && unread > 0)
        std::memmove(data, read, unread);
    read = data;
    write = data + unread;
}

void PacketBuffer::WriteUnits(const void* units, std::uint32_t length, std::uint32_t unitSize)
{
    if (error)
        return;
    // Whole or not at all: the length field and the text are tested together.
    if (length > kMaxStringLength || FreeSize() < 2 + length * unitSize) {
        error = true;
        return;
    }
    write[0] = static_cast<std::uint8_t>(length);
    write[1] = static_cast<std::uint8_t>(length >> 8);
    write += 2;
    if (unitSize == 1) {
        if (length > 0)
            std::memcpy(write, units, length);
    } else {
        const char16_t* wide = static_cast<const char16_t*>(units);
        for (std::uint32_t i = 0; i < length; ++i) {
            write[2 * i] = static_cast<std::uint8_t>(wide[i]);
            write[2 * i + 1] = static_cast<std::uint8_t>(wide[i] >> 8);
        }
    }
    write += length * unitSize;
}

void PacketBuffer::WriteString(const char* text)
{
    std::size_t length = text ? std::strlen(text) : 0;
    WriteUnits(text, length > kMaxStringLength ? kMaxStringLength + 1 : static_cast<std::uint32_t>(length), 1);
}

void PacketBuffer::WriteString(const std::string& text)
{
    std::size_t length = text.size();
    WriteUnits(text.data(), length > kMaxStringLength ? kMaxStringLength + 1 : static_cast<std::uint32_t>(length), 1);
}

void PacketBuffer::WriteWideString(const char16_t* text)
{
    std::size_t length = 0;
    if (text)
        while (text[length] && length <= kMaxStringLength)
            ++length;
    WriteUnits(text, static_cast<std::uint32_t>(length), 2);
}

void PacketBuffer::WriteWideString(const std::u16string& text)
{
    std::size_t length = text.size();
    WriteUnits(text.data(), length > kMaxStringLength ? kMaxStringLength + 1 : static_cast<std::uint32_t>(length), 2);
}

bool PacketBuffer::ReadBytes(void* out, std::uint32_t n)
{
    if (error || UnreadSize() < n) {
        error = true;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, read, n);
    read += n;
    return true;
}

bool PacketBuffer::ReadLength(std::uint32_t unitSize, std::uint32_t* length)
{
    *length = ReadUint16();
    if (error)
        return false;
    if (UnreadSize() < *length * unitSize) {
        error = true;
        return false;
    }
    return true;
}

bool PacketBuffer::ReadString(char* out, std::uint32_t capacity)
{
    if (capacity > 0)
        out[0] = 0;
    std::uint32_t length;
    if (!ReadLength(1, &length))
        return false;
    if (length >= capacity) {
        LogError("not enough space to read string from buffer");
        error = true;
        return false;
    }
    std::memcpy(out, read, length);
    out[length] = 0;
    read += length;
    return true;
}

bool PacketBuffer::ReadWideString(char16_t* out, std::uint32_t capacity)
{
    if (capacity > 0)
        out[0] = 0;
    std::uint32_t length;
    if (!ReadLength(2, &length))
        return false;
    if (length >= capacity) {
        LogError("not enough space to read wide string from buffer");
        error = true;
        return false;
    }
    for (std::uint32_t i = 0; i < length; ++i)
        out[i] = static_cast<char16_t>(read[2 * i] | (read[2 * i + 1] << 8));
    out[length] = 0;
    read += 2 * length;
    return true;
}

bool PacketBuffer::ReadStdString(std::string* out)
{
    out->clear();
    std::uint32_t length;
    if (!ReadLength(1, &length))
        return false;
    out->assign(reinterpret_cast<const char*>(read), length);
    read += length;
    return true;
}

bool PacketBuffer::ReadWideStdString(std::u16string* out)
{
    out->clear();
    std::uint32_t length;
    if (!ReadLength(2, &length))
        return false;
    out->resize(length);
    for (std::uint32_t i = 0; i < length; ++i)
        (*out)[i] = static_cast<char16_t>(read[2 * i] | (read[2 * i + 1] << 8));
    read += 2 * length;
    return true;
}
