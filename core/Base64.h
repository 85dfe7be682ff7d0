#pragma once
// Base64 decoding with the RFC 4648 alphabet: the configuration value "guideState" holds a bit
// set as base64 text, decoded back into 32-bit words. The program writes no base64.
//
// The decoder validates nothing (any character outside the alphabet, '=' included, reads as
// zero), as the stored texts were made that way; since the text is user-editable it is bounded by
// the caller's buffer:
//
//   std::uint8_t words[128];
//   std::size_t length;
//   Base64Decode(GetOption(kOptionGuideState), words, sizeof words, &length);

#include <cstddef>
#include <cstdint>

// Decodes text into out. Every complete group of four characters gives three bytes, the last one
// 3 - p bytes with p the padding count ("==" 2, a final '=' 1); characters after the last
// complete group are ignored. length receives the bytes written. When the next bytes would not
// fit in capacity, logs "Base64Decode: output full; capacity=%zu", stops there and returns false.
bool Base64Decode(const char* text, std::uint8_t* out, std::size_t capacity, std::size_t* length);

// A cursor over base64 text, one group of four characters at a time.
class Base64Reader {
public:
    // Decodes the first group.
    explicit Base64Reader(const char* text);

    // Advances four characters and decodes the next group.
    void Next();
    // The group's three bytes in output order, lowest byte first, and a zero fourth byte; a group
    // cut short by the end of the text reads its missing characters as zero.
    std::uint32_t Group() const { return group; }
    // The group's first character.
    const char* Position() const { return position; }
    // True when the text is used up: the group begins at its end.
    bool AtEnd() const { return *position == 0; }

private:
    void Decode();

    const char* position;   // first character of the current group
    std::uint32_t group;
    int groupLength;         // characters in the current group (4 but at the end)
};
