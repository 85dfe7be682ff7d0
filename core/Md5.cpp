#include "core/Md5.h"

#include <cstring>

namespace {

inline std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

inline std::uint32_t LoadLittle(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLittle(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The four round functions; G, H and I in the forms that need the fewest operations.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
#define MD5_STEP(f, a, b, c, d, x, t, s)        \
    do {                                        \
        (a) += f((b), (c), (d)) + (x) + (t);    \
        (a) = RotateLeft((a), (s)) + (b);       \
    } while (0)

}  // namespace

void MD5Init(Md5Context* context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
}

void MD5Transform(const std::uint8_t block[64], Md5Context* context)
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLittle(block + 4 * i);
    std::uint32_t a = context->state[0], b = context->state[1], c = context->state[2], d = context->state[3];

    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xD76AA478u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xE8C7B756u, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070DBu, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xC1BDCEEEu, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xF57C0FAFu, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787C62Au, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xA8304613u, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xFD469501u, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098D8u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8B44F7AFu, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xFFFF5BB1u, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895CD7BEu, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6B901122u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xFD987193u, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xA679438Eu, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49B40821u, 22);

    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xF61E2562u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xC040B340u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265E5A51u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xE9B6C7AAu, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xD62F105Du, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xD8A1E681u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xE7D3FBC8u, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21E1CDE6u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xC33707D6u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xF4D50D87u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455A14EDu, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xA9E3E905u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xFCEFA3F8u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676F02D9u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8D2A4C8Au, 20);

    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xFFFA3942u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771F681u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6D9D6122u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xFDE5380Cu, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xA4BEEA44u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4BDECFA9u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xF6BB4B60u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xBEBFBC70u, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289B7EC6u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xEAA127FAu, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xD4EF3085u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881D05u, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xD9D4D039u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xE6DB99E5u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1FA27CF8u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xC4AC5665u, 23);

    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xF4292244u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432AFF97u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xAB9423A7u, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xFC93A039u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655B59C3u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8F0CCC92u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xFFEFF47Du, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845DD1u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6FA87E4Fu, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xFE2CE6E0u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xA3014314u, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4E0811A1u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xF7537E82u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xBD3AF235u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2AD7D2BBu, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xEB86D391u, 21);

    context->state[0] += a;
    context->state[1] += b;
    context->state[2] += c;
    context->state[3] += d;
}

void MD5Update(Md5Context* context, const void* input, std::uint32_t length)
{
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(input);
    std::uint32_t index = (context->count[0] >> 3) & 0x3F;
    std::uint32_t bits = length << 3;
    context->count[0] += bits;
    if (context->count[0] < bits)
        ++context->count[1];
    context->count[1] += length >> 29;

    std::uint32_t partLength = 64 - index;
    std::uint32_t i = 0;
    if (length >= partLength) {
        std::memcpy(context->buffer + index, bytes, partLength);
        MD5Transform(context->buffer, context);
        for (i = partLength; i + 63 < length; i += 64)
            MD5Transform(bytes + i, context);
        index = 0;
    }
    if (length > i)
        std::memcpy(context->buffer + index, bytes + i, length - i);
}

void MD5Final(std::uint8_t digest[16], Md5Context* context)
{
    std::uint8_t bitCount[8];
    StoreLittle(bitCount, context->count[0]);
    StoreLittle(bitCount + 4, context->count[1]);
    std::uint32_t index = (context->count[0] >> 3) & 0x3F;
    std::uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    static const std::uint8_t kPadding[64] = {0x80};
    MD5Update(context, kPadding, padLength);
    MD5Update(context, bitCount, 8);
    for (int i = 0; i < 4; ++i)
        StoreLittle(digest + 4 * i, context->state[i]);
    std::memset(context, 0, sizeof *context);
}

std::string Md5Hex(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Md5Context context;
    MD5Init(&context);
    // MD5Update takes 32-bit lengths: a larger text goes in chunks.
    while (length > 0) {
        const std::uint32_t chunk = length > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(length);
        MD5Update(&context, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    std::uint8_t digest[16];
    MD5Final(digest, &context);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}
