/*
 * Keeps one unlocked, process-wide key that is read afresh on each scramble call, so changing it
 * between pieces of one text garbles the rest.
 */
#include "core/DataScramble.h"

namespace {

ScrambleKey gScrambleKey = kDefaultScrambleKey;

}  // namespace

void SetScrambleKey(const ScrambleKey& key)
{
    gScrambleKey = key;
}

const ScrambleKey& GetScrambleKey()
{
    return gScrambleKey;
}

void ScrambleBytes(unsigned char* bytes, std::size_t count)
{
    ScrambleBytes(bytes, count, 0);
}

void ScrambleBytes(unsigned char* bytes, std::size_t count, std::size_t position)
{
    const ScrambleKey& key = gScrambleKey;
    // A piece at position 65536 starts on key byte 2, continuing exactly where the previous piece
    // stopped.
    std::size_t k = position % kScrambleKeyLength;
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] ^= key[k];
        if (++k == kScrambleKeyLength)
            k = 0;
    }
}
