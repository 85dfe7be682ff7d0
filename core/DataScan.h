#pragma once
// Byte scans shared by the .g reader and writer (internal to core/): each finds the first byte
// of a kind in a range, 16 bytes at a time where the processor allows it. Tokens are mostly
// shorter than that, so one step usually finds the end without a branch per byte.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace data_scan {

// Bytes that cannot stand in a bare token: 32 or less, "(", ")", "," and 0xFF (which the
// reader never sees: it ends the text).
struct SpecialTable {
    bool special[256];
    constexpr SpecialTable() : special()
    {
        for (int c = 0; c < 256; ++c)
            special[c] = c <= 32 || c == '(' || c == ')' || c == ',' || c == 0xff;
    }
};
inline constexpr SpecialTable kSpecial;

// A set of up to five bytes.
struct ByteSet {
    bool member[256];
    char bytes[5];
    constexpr ByteSet(char a, char b, char c, char d, char e) : member(), bytes{a, b, c, d, e}
    {
        for (char x : bytes)
            member[static_cast<unsigned char>(x)] = true;
    }
};

#if defined(__SSE2__)
inline constexpr std::ptrdiff_t kBlock = 16;

inline __m128i Load(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Equal(__m128i block, char c)
{
    return _mm_cmpeq_epi8(block, _mm_set1_epi8(c));
}

// The position of the first set lane, or kBlock.
inline int FirstSet(__m128i lanes)
{
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(lanes));
    return mask ? __builtin_ctz(mask) : static_cast<int>(kBlock);
}
#endif

// The first byte at or after p that cannot stand in a bare token, or end.
inline const unsigned char* FirstSpecial(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(32);
    while (end - p >= kBlock) {
        const __m128i block = Load(p);
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(block, blank), block);  // 32 or less
        const __m128i stop = _mm_or_si128(_mm_or_si128(low, Equal(block, '(')),
                                          _mm_or_si128(_mm_or_si128(Equal(block, ')'), Equal(block, ',')),
                                                       Equal(block, static_cast<char>(0xff))));
        const int at = FirstSet(stop);
        if (at < kBlock)
            return p + at;
        p += kBlock;
    }
#endif
    while (p < end && !kSpecial.special[*p])
        ++p;
    return p;
}

// FirstSpecial over a string's bytes. A short string is read in one 16-byte step: its buffer
// holds capacity() + 1 bytes, at least 16 wherever capacity() is at least 15 (the local buffer
// of the standard libraries' short strings), so nothing past the buffer is read.
inline std::size_t FirstSpecialOf(const char* data, std::size_t size, std::size_t capacity)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
#if defined(__SSE2__)
    if (size < static_cast<std::size_t>(kBlock) && capacity >= static_cast<std::size_t>(kBlock) - 1) {
        const __m128i block = Load(p);
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(32)), block);
        const __m128i stop = _mm_or_si128(_mm_or_si128(low, Equal(block, '(')),
                                          _mm_or_si128(_mm_or_si128(Equal(block, ')'), Equal(block, ',')),
                                                       Equal(block, static_cast<char>(0xff))));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop)) & ((1u << size) - 1);
        return mask ? static_cast<std::size_t>(__builtin_ctz(mask)) : size;
    }
#else
    (void)capacity;
#endif
    return static_cast<std::size_t>(FirstSpecial(p, p + size) - p);
}

// The first byte at or after p that is in set, or end.
inline const unsigned char* FirstOf(const unsigned char* p, const unsigned char* end, const ByteSet& set)
{
#if defined(__SSE2__)
    while (end - p >= kBlock) {
        const __m128i block = Load(p);
        const __m128i stop =
            _mm_or_si128(_mm_or_si128(Equal(block, set.bytes[0]), Equal(block, set.bytes[1])),
                         _mm_or_si128(_mm_or_si128(Equal(block, set.bytes[2]), Equal(block, set.bytes[3])),
                                      Equal(block, set.bytes[4])));
        const int at = FirstSet(stop);
        if (at < kBlock)
            return p + at;
        p += kBlock;
    }
#endif
    while (p < end && !set.member[*p])
        ++p;
    return p;
}

}  // namespace data_scan
