#include "core/Rc4.h"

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
    unsigned i = state->i;
    unsigned j = state->j;
    for (int n = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        unsigned si = s[i];
        j = (j + si) & 0xFF;
        unsigned sj = s[j];
        s[i] = static_cast<std::uint8_t>(sj);
        s[j] = static_cast<std::uint8_t>(si);
        buffer[n] ^= s[(si + sj) & 0xFF];
    }
    state->i = static_cast<std::uint8_t>(i);
    state->j = static_cast<std::uint8_t>(j);
}
