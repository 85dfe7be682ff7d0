#include "platform/CrashText.h"

#include <cstdint>

namespace {

// Appends to a fixed buffer, dropping what does not fit; the last byte is kept for the terminator.
struct Output {
    char* buffer;
    std::size_t size;
    std::size_t length = 0;

    void Put(char c)
    {
        if (length + 1 < size)
            buffer[length++] = c;
    }
};

void PutPadded(Output* out, const char* text, std::size_t length, int width, bool left, char pad)
{
    int padding = width > static_cast<int>(length) ? width - static_cast<int>(length) : 0;
    if (!left) {
        // A zero pad goes after the sign.
        if (pad == '0' && length > 0 && text[0] == '-') {
            out->Put('-');
            ++text;
            --length;
        }
        for (int i = 0; i < padding; ++i)
            out->Put(pad);
    }
    for (std::size_t i = 0; i < length; ++i)
        out->Put(text[i]);
    if (left) {
        for (int i = 0; i < padding; ++i)
            out->Put(' ');
    }
}

// Writes value in base into the end of digits; returns the first character.
char* Digits(std::uint64_t value, unsigned base, bool upper, char* end)
{
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* p = end;
    do {
        *--p = symbols[value % base];
        value /= base;
    } while (value != 0);
    return p;
}

}  // namespace

int CrashFormat(char* buffer, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = CrashVFormat(buffer, size, format, args);
    va_end(args);
    return length;
}

int CrashVFormat(char* buffer, std::size_t size, const char* format, va_list args)
{
    if (size == 0)
        return 0;
    Output out{buffer, size};
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out.Put(*f);
            continue;
        }
        const char* start = f++;
        bool left = false;
        char pad = ' ';
        for (; *f == '0' || *f == '-'; ++f) {
            if (*f == '-')
                left = true;
            else
                pad = '0';
        }
        int width = 0;
        for (; *f >= '0' && *f <= '9'; ++f)
            width = width * 10 + (*f - '0');
        int longs = 0;
        bool sizeT = false;
        for (; *f == 'l' || *f == 'z'; ++f) {
            if (*f == 'z')
                sizeT = true;
            else
                ++longs;
        }
        char digits[32];
        char* end = digits + sizeof digits;
        switch (*f) {
        case 'd':
        case 'i': {
            long long value = sizeT ? static_cast<long long>(va_arg(args, std::ptrdiff_t))
                              : longs >= 2 ? va_arg(args, long long)
                              : longs == 1 ? va_arg(args, long)
                                           : va_arg(args, int);
            std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
            char* p = Digits(magnitude, 10, false, end);
            if (value < 0)
                *--p = '-';
            PutPadded(&out, p, end - p, width, left, pad);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            std::uint64_t value = sizeT ? va_arg(args, std::size_t)
                                  : longs >= 2 ? va_arg(args, unsigned long long)
                                  : longs == 1 ? va_arg(args, unsigned long)
                                               : va_arg(args, unsigned);
            char* p = Digits(value, *f == 'u' ? 10 : 16, *f == 'X', end);
            PutPadded(&out, p, end - p, width, left, pad);
            break;
        }
        case 'p': {
            char* p = Digits(reinterpret_cast<std::uintptr_t>(va_arg(args, void*)), 16, false, end);
            *--p = 'x';
            *--p = '0';
            PutPadded(&out, p, end - p, width, left, ' ');
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (!text)
                text = "(null)";
            std::size_t length = 0;
            while (text[length])
                ++length;
            PutPadded(&out, text, length, width, left, ' ');
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            PutPadded(&out, &c, 1, width, left, ' ');
            break;
        }
        case '%':
            out.Put('%');
            break;
        default:
            // Not a conversion this formatter knows: copy it as it stands.
            for (const char* p = start; p <= f && *p; ++p)
                out.Put(*p);
            if (!*f)
                --f;
            break;
        }
    }
    buffer[out.length] = 0;
    return static_cast<int>(out.length);
}
