#include "core/Rc4.h"

#include <bit>
#include <cstring>

void Rc4InitState(Rc4State* state, const std::uint8_t* key, int keyLength)
{
    std::uint8_t* s = state->s;
    for (int n = 0; n < 256; ++n)
        s[n] = static_cast<std::uint8_t>(n);
    std::uint8_t j = 0;
    int k = 0;
    for (int n = 0; n < 256; ++n) {
        std::uint8_t t = s[n];
        std::uint8_t keyByte = keyLength > 0 ? key[k] : 0;
        j = static_cast<std::uint8_t>(j + t + keyByte);
        s[n] = s[j];
        s[j] = t;
        if (++k >= keyLength)
            k = 0;
    }
    state->i = 0;
    state->j = 0;
}

void Rc4Crypt(std::uint8_t* buffer, int length, Rc4State* state)
{
    std::uint8_t* s = state->s;
    std::uint8_t i = state->i;
    std::uint8_t j = state->j;
    int n = 0;
    // Eight keystream bytes are gathered into one word and applied with one load and one store,
    // which keeps the buffer's memory out of the permutation's dependency chain.
    for (; n + 8 <= length; n += 8) {
        std::uint64_t keystream = 0;
        for (int k = 0; k < 8; ++k) {
            ++i;
            std::uint8_t si = s[i];
            j = static_cast<std::uint8_t>(j + si);
            std::uint8_t sj = s[j];
            s[i] = sj;
            s[j] = si;
            keystream |= static_cast<std::uint64_t>(s[static_cast<std::uint8_t>(si + sj)]) << (8 * k);
        }
        std::uint64_t word;
        std::memcpy(&word, buffer + n, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            keystream = __builtin_bswap64(keystream);
        word ^= keystream;
        std::memcpy(buffer + n, &word, sizeof word);
    }
    for (; n < length; ++n) {
        ++i;
        std::uint8_t si = s[i];
        j = static_cast<std::uint8_t>(j + si);
        std::uint8_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        buffer[n] ^= s[static_cast<std::uint8_t>(si + sj)];
    }
    state->i = i;
    state->j = j;
}
