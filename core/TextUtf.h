#pragma once
// Quiet UTF-8 / UTF-16 converters shared by the text functions and the printf engines.
//
// Unlike Utf8ToWide and WideToUtf8 (core/Text.h) these never log: the engines run inside the
// logger. Strict in what they accept: overlong forms, encoded surrogates, code points above
// U+10FFFF, cut sequences and lone UTF-16 surrogates are invalid. Output is never split inside
// a code point.

#include <cstddef>
#include <cstdint>

// Length of the input in elements when it ends at its terminator.
constexpr std::size_t kUntilNul = static_cast<std::size_t>(-1);

enum class UtfResult {
    Ok,
    Invalid,  // the input is not valid; the output holds the part before the fault
    TooLong,  // the output was cut at the last whole code point that fitted
};

// Reads one UTF-8 sequence at s, of which at most available bytes may be read (a NUL stops a
// sequence anyway). Returns its byte count and sets *codePoint, or 0 when it is not valid.
inline int DecodeUtf8(const unsigned char* s, std::size_t available, char32_t* codePoint)
{
    const unsigned c = s[0];
    if (c < 0x80) {
        *codePoint = c;
        return 1;
    }
    auto cont = [&](std::size_t i) { return i < available && (s[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) {
        if (!cont(1))
            return 0;
        *codePoint = (c & 0x1F) << 6 | (s[1] & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1))
            return 0;
        const unsigned c1 = s[1];
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F))  // overlong, or a surrogate
            return 0;
        if (!cont(2))
            return 0;
        *codePoint = (c & 0x0F) << 12 | (c1 & 0x3F) << 6 | (s[2] & 0x3F);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1))
            return 0;
        const unsigned c1 = s[1];
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))  // overlong, or above U+10FFFF
            return 0;
        if (!cont(2) || !cont(3))
            return 0;
        *codePoint = (c & 0x07) << 18 | (c1 & 0x3F) << 12 | (s[2] & 0x3F) << 6 | (s[3] & 0x3F);
        return 4;
    }
    return 0;
}

// Reads one UTF-16 code point at s (a pair when it is one). Returns 1 or 2, or 0 for a lone
// surrogate.
inline int DecodeUtf16(const char16_t* s, std::size_t available, char32_t* codePoint)
{
    const char32_t c = s[0];
    if (c < 0xD800 || c > 0xDFFF) {
        *codePoint = c;
        return 1;
    }
    if (c > 0xDBFF || available < 2 || s[1] < 0xDC00 || s[1] > 0xDFFF)
        return 0;
    *codePoint = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
    return 2;
}

// Converts UTF-8 into out (capacity elements, terminator included; capacity >= 1), stopping at
// inLength bytes or a NUL. *length receives the units written before the terminator.
UtfResult ConvertUtf8ToUtf16(char16_t* out, std::size_t capacity, const char* in, std::size_t inLength,
                             std::size_t* length);
// Converts UTF-16 into out (capacity bytes, terminator included; capacity >= 1).
UtfResult ConvertUtf16ToUtf8(char* out, std::size_t capacity, const char16_t* in, std::size_t inLength,
                             std::size_t* length);

// Fallbacks for text that does not convert: each byte sign-extended to one wide character
// (0x80-0xFF become U+FF80-U+FFFF); the low 7 bits of each wide character. Both cut at
// count - 1 (size - 1) elements and terminate; a count of 0 writes nothing; null reads as "".
void WidenBytes(char16_t* wide, std::size_t count, const char* text);
void NarrowTo7Bit(char* text, std::size_t size, const char16_t* wide);
