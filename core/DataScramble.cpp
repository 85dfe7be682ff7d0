#include "core/DataScramble.h"

namespace {

ScrambleKey g_scrambleKey = kDefaultScrambleKey;

}  // namespace

void SetScrambleKey(const ScrambleKey& key)
{
    g_scrambleKey = key;
}

const ScrambleKey& GetScrambleKey()
{
    return g_scrambleKey;
}

void ScrambleBytes(unsigned char* bytes, std::size_t count)
{
    const ScrambleKey& key = g_scrambleKey;
    std::size_t k = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] ^= key[k];
        if (++k == kScrambleKeyLength)
            k = 0;
    }
}
