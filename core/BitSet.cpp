/*
 * Packs bits into 32-bit words; Test and Set check the index against the count, while SetWords and
 * IsFull share LastWordMask to handle a partly used last word.
 */
#include "core/BitSet.h"

namespace {

// The used bits of the last word of a set of bitCount bits.
std::uint32_t LastWordMask(std::uint32_t bitCount)
{
    std::uint32_t used = bitCount % 32;
    // A count of 40 uses 8 bits and gives 0xFF; a multiple of 32 uses the whole word, where the
    // shift formula would give 0.
    return used == 0 ? 0xFFFFFFFFu : (1u << used) - 1u;
}

}  // namespace

BitSet::BitSet(std::uint32_t bitCount) : bitCount(bitCount), words((static_cast<std::uint64_t>(bitCount) + 31) / 32, 0u)
{
}

bool BitSet::Test(std::uint32_t n) const
{
    if (n >= bitCount)
        return false;
    return (words[n / 32] >> (n % 32)) & 1u;
}

void BitSet::Set(std::uint32_t n, bool value)
{
    if (n >= bitCount)
        return;
    std::uint32_t bit = 1u << (n % 32);
    if (value)
        words[n / 32] |= bit;
    else
        words[n / 32] &= ~bit;
}

bool BitSet::IsFull() const
{
    // A set of no bits counts as full, and back() below needs a word to read.
    if (words.empty())
        return true;
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] != 0xFFFFFFFFu)
            return false;
    return words.back() == LastWordMask(bitCount);
}

void BitSet::SetWords(const std::uint32_t* source, std::uint32_t count)
{
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = i < count ? source[i] : 0u;
    if (!words.empty())
        words.back() &= LastWordMask(bitCount);
}
