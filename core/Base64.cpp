/*
 * Turns base64 text into bytes in two ways that share DecodeBits: Base64Decode fills a caller's
 * buffer in one pass, while Base64Reader steps through the text and packs each group into a word.
 * Neither reads beyond the terminating zero.
 */
#include "core/Base64.h"

#include "core/Log.h"

#include <cstring>

namespace {

std::uint32_t DecodeCharacter(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;
}

// The 24 bits of four characters, the first character's six bits highest.
std::uint32_t DecodeBits(const char* group)
{
    return (DecodeCharacter(group[0]) << 18) | (DecodeCharacter(group[1]) << 12) | (DecodeCharacter(group[2]) << 6) |
           DecodeCharacter(group[3]);
}

}  // namespace

bool Base64Decode(const char* text, std::uint8_t* out, std::size_t capacity, std::size_t* length)
{
    *length = 0;
    if (!text)
        return true;
    std::size_t size = std::strlen(text);
    int padding = 0;
    if (size >= 2 && text[size - 1] == '=' && text[size - 2] == '=')
        padding = 2;
    else if (size >= 1 && text[size - 1] == '=')
        padding = 1;

    std::size_t groups = size / 4;
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint32_t bits = DecodeBits(text + 4 * g);
        // Padding shortens only the last group: "TQ==" gives 3 - 2 = 1 byte, 0x4D.
        std::size_t count = g + 1 == groups ? static_cast<std::size_t>(3 - padding) : 3;
        // Tested before the group is written, so on failure length counts whole groups only.
        if (*length + count > capacity) {
            LogError("Base64Decode: output full; capacity=%zu", capacity);
            return false;
        }
        for (std::size_t i = 0; i < count; ++i)
            out[(*length)++] = static_cast<std::uint8_t>(bits >> (16 - 8 * i));
    }
    return true;
}

Base64Reader::Base64Reader(const char* text) : position(text ? text : ""), group(0), groupLength(0)
{
    Decode();
}

void Base64Reader::Next()
{
    // Moving by the characters found, not by four, keeps position on the terminator at the end,
    // where further calls change nothing.
    position += groupLength;
    Decode();
}

void Base64Reader::Decode()
{
    char characters[4] = {0, 0, 0, 0};
    groupLength = 0;
    while (groupLength < 4 && position[groupLength]) {
        characters[groupLength] = position[groupLength];
        ++groupLength;
    }
    std::uint32_t bits = DecodeBits(characters);
    // Swaps the first and third bytes so that the first is lowest: "TWFu" has bits 0x4D616E and
    // group 0x6E614D.
    group = ((bits >> 16) & 0xFFu) | (bits & 0xFF00u) | ((bits & 0xFFu) << 16);
}
