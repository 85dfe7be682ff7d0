#include "core/TextUtf.h"

UtfResult ConvertUtf8ToUtf16(char16_t* out, std::size_t capacity, const char* in, std::size_t inLength,
                             std::size_t* length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(in);
    const bool untilNul = inLength == kUntilNul;
    std::size_t n = 0;
    UtfResult result = UtfResult::Ok;
    for (std::size_t i = 0; i < inLength && (!untilNul || s[i]);) {
        char32_t cp;
        const int k = DecodeUtf8(s + i, inLength - i, &cp);
        if (k == 0) {
            result = UtfResult::Invalid;
            break;
        }
        const std::size_t units = cp >= 0x10000 ? 2 : 1;
        if (n + units >= capacity) {
            result = UtfResult::TooLong;
            break;
        }
        if (units == 2) {
            out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(cp);
        }
        i += static_cast<std::size_t>(k);
    }
    out[n] = 0;
    *length = n;
    return result;
}

UtfResult ConvertUtf16ToUtf8(char* out, std::size_t capacity, const char16_t* in, std::size_t inLength,
                             std::size_t* length)
{
    const bool untilNul = inLength == kUntilNul;
    std::size_t n = 0;
    UtfResult result = UtfResult::Ok;
    for (std::size_t i = 0; i < inLength && (!untilNul || in[i]);) {
        char32_t cp;
        const int k = DecodeUtf16(in + i, inLength - i, &cp);
        if (k == 0) {
            result = UtfResult::Invalid;
            break;
        }
        const std::size_t bytes = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (n + bytes >= capacity) {
            result = UtfResult::TooLong;
            break;
        }
        switch (bytes) {
        case 1:
            out[n++] = static_cast<char>(cp);
            break;
        case 2:
            out[n++] = static_cast<char>(0xC0 | cp >> 6);
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
            break;
        case 3:
            out[n++] = static_cast<char>(0xE0 | cp >> 12);
            out[n++] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
            break;
        default:
            out[n++] = static_cast<char>(0xF0 | cp >> 18);
            out[n++] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out[n++] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
            break;
        }
        i += static_cast<std::size_t>(k);
    }
    out[n] = 0;
    *length = n;
    return result;
}

void WidenBytes(char16_t* wide, std::size_t count, const char* text)
{
    if (count == 0)
        return;
    std::size_t n = 0;
    if (text)
        for (; n + 1 < count && text[n]; ++n)
            wide[n] = static_cast<char16_t>(static_cast<signed char>(text[n]));
    wide[n] = 0;
}

void NarrowTo7Bit(char* text, std::size_t size, const char16_t* wide)
{
    if (size == 0)
        return;
    std::size_t n = 0;
    if (wide)
        for (; n + 1 < size && wide[n]; ++n)
            text[n] = static_cast<char>(wide[n] & 0x7F);
    text[n] = 0;
}
