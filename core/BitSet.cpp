#include "core/BitSet.h"

namespace {

// The used bits of the last word of a set of bitCount bits.
std::uint32_t LastWordMask(std::uint32_t bitCount)
{
    std::uint32_t used = bitCount % 32;
    return used == 0 ? 0xFFFFFFFFu : (1u << used) - 1u;
}

}  // namespace

BitSet::BitSet(std::uint32_t bitCount) : bitCount_(bitCount), words_((static_cast<std::uint64_t>(bitCount) + 31) / 32, 0u)
{
}

bool BitSet::Test(std::uint32_t n) const
{
    if (n >= bitCount_)
        return false;
    return (words_[n / 32] >> (n % 32)) & 1u;
}

void BitSet::Set(std::uint32_t n, bool value)
{
    if (n >= bitCount_)
        return;
    std::uint32_t bit = 1u << (n % 32);
    if (value)
        words_[n / 32] |= bit;
    else
        words_[n / 32] &= ~bit;
}

bool BitSet::IsFull() const
{
    if (words_.empty())
        return true;
    for (std::size_t i = 0; i + 1 < words_.size(); ++i)
        if (words_[i] != 0xFFFFFFFFu)
            return false;
    return words_.back() == LastWordMask(bitCount_);
}

void BitSet::SetWords(const std::uint32_t* words, std::uint32_t count)
{
    for (std::size_t i = 0; i < words_.size(); ++i)
        words_[i] = i < count ? words[i] : 0u;
    if (!words_.empty())
        words_.back() &= LastWordMask(bitCount_);
}
