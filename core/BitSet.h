#pragma once
// BitSet: a small fixed-size set of bits (the game session keeps one of 128 that the garage
// screens test).
//
// Bit n lives in word n / 32 at position n % 32, least significant bit first; bits beyond the
// count are kept clear, which IsFull relies on.
//
//   BitSet seen(128);
//   seen.Set(31);
//   if (seen.Test(31)) ...

#include <cstdint>
#include <vector>

class BitSet {
public:
    explicit BitSet(std::uint32_t bitCount);

    std::uint32_t BitCount() const { return bitCount; }
    // Whether bit n is set; false for n at or beyond the count.
    bool Test(std::uint32_t n) const;
    // Sets or clears bit n; ignored for n at or beyond the count.
    void Set(std::uint32_t n, bool value = true);
    void Reset(std::uint32_t n) { Set(n, false); }
    // Every bit below the count set.
    bool IsFull() const;

    const std::vector<std::uint32_t>& Words() const { return words; }
    // Copies words in (extra words are ignored, missing ones read as zero); bits beyond the count
    // are cleared.
    void SetWords(const std::uint32_t* words, std::uint32_t count);

private:
    std::uint32_t bitCount;
    std::vector<std::uint32_t> words;   // (bitCount + 31) / 32 words
};
