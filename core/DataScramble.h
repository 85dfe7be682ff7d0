#pragma once
// The scramble of .g files: a file that starts with the 3-byte tag "ecd" holds every following
// byte XORed with a 7-byte key, key byte (position after the tag modulo 7).
//
// This is obfuscation only, meant to keep casual editors out of saved files. It protects
// nothing: the key is built into every copy of the program. The key is a setting with a
// built-in default; reading and writing must use the same one, and files written with one key
// read back as garbage with another.

#include <array>
#include <cstddef>

constexpr char kScrambleTag[] = "ecd";
constexpr std::size_t kScrambleTagLength = 3;
constexpr std::size_t kScrambleKeyLength = 7;

using ScrambleKey = std::array<unsigned char, kScrambleKeyLength>;

// The key every build uses unless SetScrambleKey is called at start-up.
constexpr ScrambleKey kDefaultScrambleKey = {0x5a, 0xc3, 0x17, 0x9e, 0x64, 0xb1, 0x2d};

// Replaces the key for every later load and save.
void SetScrambleKey(const ScrambleKey& key);
const ScrambleKey& GetScrambleKey();

// XORs count bytes in place with the key, key byte 0 on bytes[0]; scrambling and unscrambling
// are the same operation.
void ScrambleBytes(unsigned char* bytes, std::size_t count);
// The same for bytes that stand at position of a longer text (key byte position % 7 on
// bytes[0]), for texts scrambled in pieces.
void ScrambleBytes(unsigned char* bytes, std::size_t count, std::size_t position);
