#pragma once
// DataText: the text the .g writer produces, in one buffer that is kept from one document to
// the next. Once it has grown to the largest document written, formatting another allocates
// nothing and touches no fresh memory:
//
//     DataText text;                      // kept, e.g. as a member
//     FormatDocument(&root, text);        // core/DataNode.h; replaces what text held
//     send(text.data(), text.size());
//
// The buffer grows with realloc, which moves a large block by remapping its pages rather than
// copying them. One thread at a time.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

class DataText {
public:
    DataText() = default;
    DataText(const DataText&) = delete;
    DataText& operator=(const DataText&) = delete;
    ~DataText() { std::free(bytes); }

    const char* data() const { return bytes ? bytes : ""; }
    std::size_t size() const { return used; }
    bool empty() const { return used == 0; }
    std::string_view View() const { return std::string_view(data(), used); }
    std::size_t capacity() const { return room; }

    // Empties the text and keeps the memory.
    void Clear() { used = 0; }
    // Cuts the text back to n bytes (n <= size()).
    void Truncate(std::size_t n) { used = n; }
    // Gives the memory back.
    void Release()
    {
        std::free(bytes);
        bytes = nullptr;
        used = room = 0;
    }

    // Appending. Reserve(n) makes room for n more bytes; the Put* calls after it write without
    // further checks, the others check for themselves.
    void Reserve(std::size_t more)
    {
        // An empty text has no memory yet: the Put* calls always get some, if only for 0 bytes.
        if (more > room - used || !bytes)
            Grow(more);
    }
    void PutChar(char c) { bytes[used++] = c; }
    void PutBytes(const char* text, std::size_t count)
    {
        std::memcpy(bytes + used, text, count);
        used += count;
    }
    void PutSpaces(std::size_t count)
    {
        std::memset(bytes + used, ' ', count);
        used += count;
    }
    void Append(char c)
    {
        Reserve(1);
        PutChar(c);
    }
    void Append(std::string_view text)
    {
        Reserve(text.size());
        PutBytes(text.data(), text.size());
    }
    void AppendSpaces(std::size_t count)
    {
        Reserve(count);
        PutSpaces(count);
    }

private:
    void Grow(std::size_t more)
    {
        std::size_t larger = room ? room * 2 : 4096;
        while (larger - used < more)
            larger *= 2;
        void* grown = std::realloc(bytes, larger);
        if (!grown)
            throw std::bad_alloc();
        bytes = static_cast<char*>(grown);
        room = larger;
    }

    char* bytes = nullptr;  // realloc'd
    std::size_t used = 0;   // bytes of text
    std::size_t room = 0;   // bytes allocated
};
