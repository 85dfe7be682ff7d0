#include "core/Format.h"

#include "core/TextUtf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr unsigned kFlagLeft = 1;
constexpr unsigned kFlagPlus = 2;
constexpr unsigned kFlagSpace = 4;
constexpr unsigned kFlagAlternate = 8;
constexpr unsigned kFlagZero = 16;

// Text pointers below this print as empty text: null, or a small integer passed by mistake.
constexpr std::uintptr_t kSmallestTextPointer = 4096;
// Largest width or precision read from a format; larger numbers stop growing here.
constexpr int kLargestNumber = 1000000000;
// Digit buffer of FloatToDigits and the most digits it may be asked for.
constexpr int kFloatDigits = 352;
constexpr int kMaxFloatDigits = 350;
// Longest floating text: 309 integer digits, '.', 350 fraction digits; or an exponent form.
constexpr int kFloatTextSize = 720;
// Conversion buffer of 'S', terminator included.
constexpr std::size_t kConvertedTextSize = 4096;
// Length of a UTF-16 text in elements, at most max. The engines stand below the text
// functions (core/Text.h), which format through them, so they keep their own.
std::size_t Utf16Length(const char16_t* text, std::size_t max = static_cast<std::size_t>(-1))
{
    std::size_t n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

// Hex digits of a pointer printed without a width.
constexpr int kPointerDigits = 16;

const char kLowerDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char kUpperDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// What an item takes from the argument list.
enum class Need : std::uint8_t { None, Integer, Real, NarrowText, WideText, Pointer };

struct Spec {
    unsigned flags = 0;
    int width = -1;      // none = -1
    int precision = -1;  // none = -1
    char length = 0;     // 0, 'h', 'l', 'L' or 'z'
    char16_t conversion = 0;
};

bool Suits(FormatArgKind kind, Need need)
{
    switch (need) {
    case Need::None:
        return true;
    case Need::Integer:
        return kind == FormatArgKind::Int || kind == FormatArgKind::Int64;
    case Need::Real:
        return kind == FormatArgKind::Double;
    case Need::NarrowText:
        return kind == FormatArgKind::Text;
    case Need::WideText:
        return kind == FormatArgKind::WideText;
    case Need::Pointer:
        return kind == FormatArgKind::Pointer || kind == FormatArgKind::Text || kind == FormatArgKind::WideText;
    }
    return false;
}

template <typename Char>
Need NeedOf(Char conversion)
{
    constexpr bool wide = sizeof(Char) > 1;
    switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'C':
    case 'o':
    case 'x':
    case 'X':
    case 'c':
        return Need::Integer;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
        return Need::Real;
    case 's':
        return wide ? Need::WideText : Need::NarrowText;
    case 'S':
        return wide ? Need::NarrowText : Need::WideText;
    case 'p':
    case 'n':  // takes its pointer as in C, but stores nothing
        return Need::Pointer;
    default:
        return Need::None;
    }
}

// The output position and its bound. Elements are counted whether or not they are stored, so
// the final count is the length of the whole text.
template <typename Char>
struct FormatOutput {
    FormatOutput(Char* buffer, std::size_t size) : buffer(buffer), size(size) {}

    void Put(Char c)
    {
        if (pos < size)
            buffer[pos] = c;
        ++pos;
        last = c;
    }

    void Fill(Char c, std::size_t n)
    {
        if (n == 0)
            return;
        if (pos < size)
            std::fill_n(buffer + pos, std::min(n, size - pos), c);
        pos += n;
        last = c;
    }

    template <typename Src>
    void Write(const Src* text, std::size_t n)
    {
        if (n == 0)
            return;
        if (pos < size) {
            const std::size_t k = std::min(n, size - pos);
            if constexpr (sizeof(Src) == sizeof(Char))
                std::memcpy(buffer + pos, text, k * sizeof(Char));
            else
                for (std::size_t i = 0; i < k; ++i)
                    buffer[pos + i] = static_cast<Char>(static_cast<unsigned char>(text[i]));
        }
        pos += n;
        last = static_cast<Char>(static_cast<std::make_unsigned_t<Src>>(text[n - 1]));
    }

    // Copies a run of literal characters. A literal never takes the last element (the
    // terminator's place); false when the run did not fit, with as much of it stored as fits.
    bool Literal(const Char* text, std::size_t n)
    {
        const std::size_t room = size > pos + 1 ? size - 1 - pos : 0;
        const std::size_t k = std::min(n, room);
        if (k > 0) {
            std::memcpy(buffer + pos, text, k * sizeof(Char));
            pos += k;
            last = text[k - 1];
        }
        return k == n;
    }

    int Finish()
    {
        if (pos < size)
            buffer[pos] = 0;
        return pos > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(pos);
    }

    Char* buffer;
    std::size_t size;     // elements the buffer holds; the last is the terminator's
    std::size_t pos = 0;  // elements produced so far
    Char last = 0;        // the last element produced, stored or not
};

template <typename Char>
bool IsDigit(Char c)
{
    return c >= '0' && c <= '9';
}

// Reads a run of decimal digits and advances the format past it.
template <typename Char>
int ParseDecimal(const Char*& format)
{
    int value = 0;
    for (; IsDigit(*format); ++format)
        value = static_cast<int>(std::min<long long>(kLargestNumber, value * 10LL + (*format - '0')));
    return value;
}

template <typename Char>
unsigned FlagOf(Char c)
{
    switch (c) {
    case '-':
        return kFlagLeft;
    case '+':
        return kFlagPlus;
    case ' ':
        return kFlagSpace;
    case '#':
        return kFlagAlternate;
    case '0':
        return kFlagZero;
    default:
        return 0;
    }
}

// Parses flags, width, precision and length modifier, leaving format at the conversion
// character. star(int*) supplies a '*' width or precision; false from it stops the parse.
template <typename Char, typename Star>
bool ParseSpec(const Char*& format, Spec& spec, Star star)
{
    for (unsigned flag; (flag = FlagOf(*format)) != 0; ++format)
        spec.flags |= flag;
    if (*format == '*') {
        ++format;
        int width;
        if (!star(&width))
            return false;
        if (width < 0) {
            spec.flags |= kFlagLeft;
            width = width == INT_MIN ? INT_MAX : -width;
        }
        spec.width = width;
    } else if (IsDigit(*format)) {
        spec.width = ParseDecimal(format);
    }
    if (*format == '.') {
        ++format;
        if (*format == '*') {
            ++format;
            int precision;
            if (!star(&precision))
                return false;
            spec.precision = precision < 0 ? 0 : precision;
        } else {
            spec.precision = ParseDecimal(format);  // no digits: 0
        }
    }
    switch (*format) {
    case 'h':
        spec.length = 'h';
        ++format;
        break;
    case 'l':
        ++format;
        spec.length = 'l';
        if (*format == 'l') {
            ++format;
            spec.length = 'L';
        }
        break;
    case 'L':
        spec.length = 'L';
        ++format;
        break;
    case 'z':
    case 'Z':
        spec.length = 'z';
        ++format;
        break;
    default:
        break;
    }
    return true;
}

// Argument readers ---------------------------------------------------------------------------

// Reads a va_list by the items' own types, as the C library does.
template <typename Char>
struct VaReader {
    explicit VaReader(va_list args) { va_copy(list, args); }
    ~VaReader() { va_end(list); }
    VaReader(const VaReader&) = delete;
    VaReader& operator=(const VaReader&) = delete;

    bool Read(Need need, char length, FormatArg* arg)
    {
        switch (need) {
        case Need::Integer:
            if (length == 'l')
                *arg = FormatArg(va_arg(list, long));
            else if (length == 'L')
                *arg = FormatArg(va_arg(list, long long));
            else if (length == 'z')
                *arg = FormatArg(va_arg(list, std::size_t));
            else
                *arg = FormatArg(va_arg(list, int));
            return true;
        case Need::Real:
            *arg = FormatArg(va_arg(list, double));
            return true;
        case Need::NarrowText:
            *arg = FormatArg(va_arg(list, const char*));
            return true;
        case Need::WideText:
            *arg = FormatArg(va_arg(list, const char16_t*));
            return true;
        case Need::Pointer:
            *arg = FormatArg(va_arg(list, const void*));
            return true;
        case Need::None:
            break;
        }
        return true;
    }

    va_list list;
};

// Hands out typed arguments in order, each only to an item it suits.
struct TypedReader {
    explicit TypedReader(FormatArgs args) : args(args) {}

    bool Read(Need need, char, FormatArg* arg)
    {
        if (next >= args.count || !Suits(args.items[next].kind, need))
            return false;
        *arg = args.items[next++];
        return true;
    }

    FormatArgs args;
    std::size_t next = 0;
};

// Hands argument N, already checked, to a positional item.
struct PositionReader {
    bool Read(Need, char, FormatArg* arg)
    {
        *arg = args[position - 1];
        return true;
    }

    const FormatArg* args;
    int position;
};

// Integers ----------------------------------------------------------------------------------

// The item's integer cut to the width its length modifier gives (16, 32 or 64 bits, never more
// than the argument's own), as a magnitude and a sign.
std::uint64_t IntegerValue(const FormatArg& arg, char length, bool isSigned, bool* negative)
{
    int bits = length == 'h' ? 16 : length == 0 ? 32 : 64;
    if (arg.kind == FormatArgKind::Int && bits > 32)
        bits = 32;
    std::uint64_t value = static_cast<std::uint64_t>(arg.integer);
    const std::uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
    value &= mask;
    *negative = isSigned && length != 'z' && (value >> (bits - 1)) != 0;
    if (*negative)
        value = (~value + 1) & mask;
    return value;
}

// Writes the digits of value before end; returns where they begin.
char* ToDigits(char* end, std::uint64_t value, unsigned base, bool upper)
{
    char* p = end;
    if (base == 10) {
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        while (value >= 100) {
            const unsigned pair = static_cast<unsigned>(value % 100) * 2;
            value /= 100;
            *--p = kPairs[pair + 1];
            *--p = kPairs[pair];
        }
        if (value >= 10) {
            const unsigned pair = static_cast<unsigned>(value) * 2;
            *--p = kPairs[pair + 1];
            *--p = kPairs[pair];
        } else {
            *--p = static_cast<char>('0' + value);
        }
        return p;
    }
    const char* alphabet = upper ? kUpperDigits : kLowerDigits;
    do {
        *--p = alphabet[value % base];
        value /= base;
    } while (value != 0);
    return p;
}

template <typename Char>
void FormatInteger(FormatOutput<Char>& out, std::uint64_t magnitude, bool negative, unsigned base, const Spec& spec,
                   bool isSigned, bool upper)
{
    unsigned flags = spec.flags;
    if (flags & kFlagLeft)
        flags &= ~kFlagZero;

    char digits[72];
    char* const end = digits + sizeof digits;
    const char* first = ToDigits(end, magnitude, base, upper);
    const std::int64_t digitCount = end - first;

    char sign = 0;
    if (isSigned)
        sign = negative ? '-' : (flags & kFlagPlus) ? '+' : (flags & kFlagSpace) ? ' ' : 0;
    const char* prefix = "";
    std::int64_t prefixLength = 0;
    if (flags & kFlagAlternate) {
        if (base == 16) {
            prefix = upper ? "0X" : "0x";
            prefixLength = 2;
        } else if (base == 8) {
            prefix = "0";
            prefixLength = 1;
        }
    }

    const std::int64_t precision = std::max<std::int64_t>(spec.precision, digitCount);
    std::int64_t width = std::max(spec.width, 0) - (sign ? 1 : 0) - prefixLength - precision;
    if (!(flags & (kFlagLeft | kFlagZero)) && width > 0) {
        out.Fill(' ', static_cast<std::size_t>(width));
        width = 0;
    }
    if (sign)
        out.Put(static_cast<Char>(sign));
    out.Write(prefix, static_cast<std::size_t>(prefixLength));
    if (!(flags & kFlagLeft) && width > 0) {
        out.Fill('0', static_cast<std::size_t>(width));
        width = 0;
    }
    out.Fill('0', static_cast<std::size_t>(precision - digitCount));
    out.Write(first, static_cast<std::size_t>(digitCount));
    if (width > 0)
        out.Fill(' ', static_cast<std::size_t>(width));
}

// Floating point ----------------------------------------------------------------------------

// The classic ecvt/fcvt digit generator. Produces the digits of |value| up to position n (n
// digits in exponent mode, n digits after the decimal point otherwise), rounded half up on the
// decimal digits. Returns how many digits are in digits (kFloatDigits elements); the decimal
// point lies after the first *decimalPoint of them.
int FloatToDigits(double value, int n, char* digits, int* decimalPoint, bool* negative, bool exponentMode)
{
    n = std::clamp(n, 0, kMaxFloatDigits);
    *negative = value < 0;
    if (*negative)
        value = -value;

    double integer;
    double fraction = std::modf(value, &integer);
    int point = 0;
    int count = 0;
    if (integer != 0) {
        int first = kFloatDigits;
        while (integer != 0 && first > 0) {
            double digit = std::modf(integer / 10, &integer);
            digits[--first] = static_cast<char>('0' + std::min(static_cast<int>((digit + .03) * 10), 9));
            ++point;
        }
        while (first < kFloatDigits)
            digits[count++] = digits[first++];
    } else if (fraction > 0) {
        for (double next; (next = fraction * 10) < 1;) {
            fraction = next;
            --point;
        }
    }
    *decimalPoint = point;

    const int last = exponentMode ? n : n + point;
    if (last < 0)
        return 0;
    while (count <= last && count < kFloatDigits) {
        double digit;
        fraction = std::modf(fraction * 10, &digit);
        digits[count++] = static_cast<char>('0' + static_cast<int>(digit));
    }
    if (last >= kFloatDigits)
        return kFloatDigits - 1;  // cut, not rounded

    int length = last;
    int q = last;
    digits[q] = static_cast<char>(digits[q] + 5);
    while (digits[q] > '9') {
        digits[q] = '0';
        if (q > 0) {
            ++digits[--q];
        } else {
            digits[q] = '1';
            ++*decimalPoint;
            if (!exponentMode) {
                if (length > 0)
                    digits[length] = '0';
                ++length;
            }
        }
    }
    return length;
}

// Fixed form with precision digits after the point, e.g. "3.14", "0.001", "100".
int FixedText(double value, char* text, int precision)
{
    precision = std::min(precision, kMaxFloatDigits);
    char digits[kFloatDigits];
    int point;
    bool negative;
    const int count = FloatToDigits(value, precision, digits, &point, &negative, false);
    auto digit = [&](int i) { return i < count ? digits[i] : '0'; };

    int n = 0;
    if (count == 0) {
        text[n++] = '0';
        if (precision > 0) {
            text[n++] = '.';
            std::memset(text + n, '0', static_cast<std::size_t>(precision));
            n += precision;
        }
    } else if (point > 0) {
        for (int i = 0; i < point; ++i)
            text[n++] = digit(i);
        if (precision > 0) {
            text[n++] = '.';
            for (int i = 0; i < precision; ++i)
                text[n++] = digit(point + i);
        }
    } else {
        text[n++] = '0';
        text[n++] = '.';
        for (int i = 0; i < -point && i < precision; ++i)
            text[n++] = '0';
        for (int i = 0; i < count && i < precision + point; ++i)
            text[n++] = digits[i];
    }
    return n;
}

// Exponent form with precision digits after the point, e.g. "1.500000e+003".
int ExponentText(double value, char* text, int precision, bool upper)
{
    precision = std::min(precision, kMaxFloatDigits - 1);
    char digits[kFloatDigits];
    int point;
    bool negative;
    const int count = FloatToDigits(value, precision + 1, digits, &point, &negative, true);
    auto digit = [&](int i) { return i < count ? digits[i] : '0'; };

    int n = 0;
    text[n++] = digit(0);
    if (precision > 0) {
        text[n++] = '.';
        for (int i = 1; i <= precision; ++i)
            text[n++] = digit(i);
    }
    int exponent = value == 0 ? 0 : point - 1;
    text[n++] = upper ? 'E' : 'e';
    text[n++] = exponent < 0 ? '-' : '+';
    if (exponent < 0)
        exponent = -exponent;
    text[n++] = static_cast<char>('0' + exponent / 100 % 10);
    text[n++] = static_cast<char>('0' + exponent / 10 % 10);
    text[n++] = static_cast<char>('0' + exponent % 10);
    return n;
}

// The text of |value| for 'e', 'E', 'f', 'g' or 'G' without sign or padding; returns its length.
int FormatFloatText(double value, char* text, char conversion, int precision)
{
    const bool upper = conversion == 'E' || conversion == 'G';
    if (conversion == 'g' || conversion == 'G') {
        char digits[kFloatDigits];
        int point;
        bool negative;
        FloatToDigits(value, precision, digits, &point, &negative, true);
        const int exponent = point - 1;
        if (exponent >= -4 && exponent <= precision - 1)
            return FixedText(value, text, precision - point);
        return ExponentText(value, text, precision - 1, upper);
    }
    if (conversion == 'e' || conversion == 'E')
        return ExponentText(value, text, precision, upper);
    return FixedText(value, text, precision);
}

int ExponentMark(const char* text, int length)
{
    for (int i = 0; i < length; ++i)
        if (text[i] == 'e' || text[i] == 'E')
            return i;
    return length;
}

// Adds a '.' before the exponent mark, or at the end, when the text has none.
int EnsureDecimalPoint(char* text, int length)
{
    if (std::memchr(text, '.', static_cast<std::size_t>(length)))
        return length;
    const int mark = ExponentMark(text, length);
    std::memmove(text + mark + 1, text + mark, static_cast<std::size_t>(length - mark));
    text[mark] = '.';
    return length + 1;
}

// Removes the zeros that end the fraction, and the '.' when no fraction digit remains.
int StripTrailingZeros(char* text, int length)
{
    const char* point = static_cast<const char*>(std::memchr(text, '.', static_cast<std::size_t>(length)));
    if (!point)
        return length;
    const int mark = ExponentMark(text, length);
    int end = mark;
    while (text[end - 1] == '0')
        --end;
    if (text[end - 1] == '.')
        --end;
    std::memmove(text + end, text + mark, static_cast<std::size_t>(length - mark));
    return length - (mark - end);
}

template <typename Char>
void FormatFloat(FormatOutput<Char>& out, double value, const Spec& spec)
{
    unsigned flags = spec.flags;
    if (flags & kFlagLeft)
        flags &= ~kFlagZero;
    char sign = 0;
    if (value < 0) {
        sign = '-';
        value = -value;
    } else if (flags & kFlagPlus) {
        sign = '+';
    } else if (flags & kFlagSpace) {
        sign = ' ';
    }

    const char conversion = static_cast<char>(spec.conversion);
    const bool general = conversion == 'g' || conversion == 'G';
    int precision = spec.precision < 0 ? 6 : std::min(spec.precision, kMaxFloatDigits);
    if (precision == 0 && general)
        precision = 1;

    char text[kFloatTextSize];
    int length;
    if (!std::isfinite(value)) {
        const bool upper = conversion == 'E' || conversion == 'G';
        std::memcpy(text, std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), 3);
        length = 3;
        flags &= ~kFlagZero;
    } else {
        length = FormatFloatText(value, text, conversion, precision);
        if ((flags & kFlagAlternate) && precision == 0)
            length = EnsureDecimalPoint(text, length);
        if (general && !(flags & kFlagAlternate))
            length = StripTrailingZeros(text, length);
    }

    std::int64_t width = std::int64_t{std::max(spec.width, 0)} - (sign ? 1 : 0) - length;
    if (!(flags & (kFlagLeft | kFlagZero)) && width > 0) {
        out.Fill(' ', static_cast<std::size_t>(width));
        width = 0;
    }
    if (sign)
        out.Put(static_cast<Char>(sign));
    if ((flags & kFlagZero) && width > 0) {
        out.Fill('0', static_cast<std::size_t>(width));
        width = 0;
    }
    out.Write(text, static_cast<std::size_t>(length));
    if (width > 0)
        out.Fill(' ', static_cast<std::size_t>(width));
}

// Texts ---------------------------------------------------------------------------------------

template <typename Char>
bool IsTextPointer(const Char* text)
{
    return reinterpret_cast<std::uintptr_t>(text) >= kSmallestTextPointer;
}

std::size_t TextLength(const char* text, int precision)
{
    return precision < 0 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(precision));
}

std::size_t TextLength(const char16_t* text, int precision)
{
    return Utf16Length(text, precision < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(precision));
}

// Pads text of the given length to the width with spaces, on the left or (with '-') the right.
template <typename Char, typename Src>
void FormatText(FormatOutput<Char>& out, const Src* text, std::size_t length, const Spec& spec)
{
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t pad = width > length ? width - length : 0;
    if (!(spec.flags & kFlagLeft))
        out.Fill(' ', pad);
    out.Write(text, length);
    if (spec.flags & kFlagLeft)
        out.Fill(' ', pad);
}

// 'S' of the narrow engine: wide text as UTF-8 (the 7-bit fallback when it is not valid UTF-16).
__attribute__((noinline)) void FormatOtherText(FormatOutput<char>& out, const char16_t* text, const Spec& spec)
{
    char converted[kConvertedTextSize];
    std::size_t length = 0;
    const UtfResult result = ConvertUtf16ToUtf8(converted, sizeof converted, text, kUntilNul, &length);
    if (result == UtfResult::Invalid) {
        NarrowTo7Bit(converted, sizeof converted, text);
        length = std::strlen(converted);
    }
    if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < length) {
        length = static_cast<std::size_t>(spec.precision);
        while (length > 0 && (static_cast<unsigned char>(converted[length]) & 0xC0) == 0x80)
            --length;  // never cut inside a sequence
    }
    FormatText(out, converted, length, spec);
}

// 'S' of the wide engine: UTF-8 text as UTF-16 (its bytes widened when it is not valid UTF-8).
__attribute__((noinline)) void FormatOtherText(FormatOutput<char16_t>& out, const char* text, const Spec& spec)
{
    char16_t converted[kConvertedTextSize];
    std::size_t length = 0;
    const UtfResult result = ConvertUtf8ToUtf16(converted, kConvertedTextSize, text, kUntilNul, &length);
    if (result == UtfResult::Invalid) {
        WidenBytes(converted, kConvertedTextSize, text);
        length = Utf16Length(converted);
    }
    if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < length) {
        length = static_cast<std::size_t>(spec.precision);
        if (length > 0 && converted[length - 1] >= 0xD800 && converted[length - 1] <= 0xDBFF)
            --length;  // never cut a surrogate pair
    }
    FormatText(out, converted, length, spec);
}

// One item of the narrow and wide engines, after its specification. False on a mismatch.
template <typename Char, typename Reader>
bool FormatConversion(FormatOutput<Char>& out, const Spec& spec, Reader& reader)
{
    using OtherChar = std::conditional_t<sizeof(Char) == 1, char16_t, char>;
    const Char conversion = static_cast<Char>(spec.conversion);
    const Need need = NeedOf(conversion);
    FormatArg arg;
    if (need != Need::None && !reader.Read(need, conversion == 'c' ? 0 : spec.length, &arg))
        return false;

    bool negative;
    switch (conversion) {
    case '%':
        out.Put('%');
        return true;
    case 'd':
    case 'i': {
        const std::uint64_t magnitude = IntegerValue(arg, spec.length, true, &negative);
        FormatInteger(out, magnitude, negative, 10, spec, true, false);
        return true;
    }
    case 'u':
    case 'C':
        FormatInteger(out, IntegerValue(arg, spec.length, false, &negative), false, 10, spec, false, false);
        return true;
    case 'o':
        FormatInteger(out, IntegerValue(arg, spec.length, false, &negative), false, 8, spec, false, false);
        return true;
    case 'x':
    case 'X':
        FormatInteger(out, IntegerValue(arg, spec.length, false, &negative), false, 16, spec, false, conversion == 'X');
        return true;
    case 'p': {
        Spec pointer = spec;
        if (pointer.width < 0)
            pointer.precision = kPointerDigits;
        const void* address = arg.kind == FormatArgKind::Text       ? static_cast<const void*>(arg.text)
                              : arg.kind == FormatArgKind::WideText ? static_cast<const void*>(arg.wideText)
                                                                    : arg.pointer;
        FormatInteger(out, reinterpret_cast<std::uintptr_t>(address), false, 16, pointer, false, false);
        return true;
    }
    case 'c': {
        // The low byte; the wide engine widens it with its sign, as WidenBytes does.
        const auto byte = static_cast<signed char>(arg.integer & 0xFF);
        const Char c = sizeof(Char) == 1 ? static_cast<Char>(byte) : static_cast<Char>(static_cast<std::int16_t>(byte));
        FormatText(out, &c, 1, spec);
        return true;
    }
    case 's': {
        const Char* text;
        if constexpr (sizeof(Char) == 1)
            text = arg.text;
        else
            text = arg.wideText;
        if (!IsTextPointer(text))
            text = nullptr;
        FormatText(out, text, text ? TextLength(text, spec.precision) : 0, spec);
        return true;
    }
    case 'S': {
        const OtherChar* text;
        if constexpr (sizeof(Char) == 1)
            text = arg.wideText;
        else
            text = arg.text;
        if (IsTextPointer(text))
            FormatOtherText(out, text, spec);
        else
            FormatText(out, static_cast<const Char*>(nullptr), 0, spec);
        return true;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
        FormatFloat(out, arg.real, spec);
        return true;
    default:
        // Outside the grammar, '%n' included: printed as written, without its flags and numbers.
        out.Put('%');
        out.Put(conversion);
        return true;
    }
}

const char* FindPercent(const char* text)
{
    return strchrnul(text, '%');
}

const char16_t* FindPercent(const char16_t* text)
{
    while (*text && *text != '%')
        ++text;
    return text;
}

template <typename Char, typename Reader>
int FormatMain(Char* buffer, std::size_t size, const Char* format, Reader& reader)
{
    static constexpr Char kEmpty[1] = {0};
    if (!buffer)
        return kFormatNoBuffer;
    if (!format)
        format = kEmpty;
    FormatOutput<Char> out(buffer, size);
    const Char* f = format;
    for (;;) {
        const Char* run = f;
        f = FindPercent(f);
        if (f != run && !out.Literal(run, static_cast<std::size_t>(f - run)))
            return kFormatFull;
        if (*f == 0)
            break;
        ++f;

        Spec spec;
        bool matched = true;
        ParseSpec(f, spec, [&](int* value) {
            FormatArg arg;
            if (!reader.Read(Need::Integer, 0, &arg)) {
                matched = false;
                return false;
            }
            *value = static_cast<int>(std::clamp<std::int64_t>(arg.integer, INT_MIN, INT_MAX));
            return true;
        });
        if (!matched)
            return kFormatMismatch;
        if (*f == 0) {
            out.Put('%');  // the format ended inside the item
            break;
        }
        spec.conversion = static_cast<char16_t>(*f++);
        if (!FormatConversion(out, spec, reader))
            return kFormatMismatch;
    }
    return out.Finish();
}

// Checks every item of the format against the typed arguments before anything is written, so
// a mismatch is found however small the buffer.
template <typename Char>
bool ArgumentsMatch(const Char* format, FormatArgs args)
{
    if (!format)
        return true;
    TypedReader reader(args);
    FormatArg arg;
    for (const Char* f = format;;) {
        f = FindPercent(f);
        if (*f == 0)
            return true;
        ++f;
        Spec spec;
        if (!ParseSpec(f, spec, [&](int*) { return reader.Read(Need::Integer, 0, &arg); }))
            return false;
        if (*f == 0)
            return true;
        const Need need = NeedOf(*f++);
        if (need != Need::None && !reader.Read(need, 0, &arg))
            return false;
    }
}

// Positional engine -------------------------------------------------------------------------

// The Korean postposition markers; the character after '{' follows a final consonant, the one
// before '}' follows a vowel.
constexpr char16_t kPostpositionMarkers[3][6] = {u"{은/는}", u"{이/가}", u"{을/를}"};
constexpr std::size_t kMarkerLength = 5;

const char16_t* MatchMarker(const char16_t* text)
{
    for (const auto& marker : kPostpositionMarkers) {
        std::size_t i = 0;
        while (i < kMarkerLength && text[i] == marker[i])
            ++i;
        if (i == kMarkerLength)
            return marker;
    }
    return nullptr;
}

bool CharEndsWithoutFinalConsonant(char16_t c)
{
    if (c >= 0xAC00 && c <= 0xD7AF)
        return (c - 0xAC00) % 28 == 0;
    return c == '2' || c == '4' || c == '5' || c == '9';
}

// Reads "N!" of an item (N one or two digits, 1 to 99); 0 when it is not there.
int ParsePosition(const char16_t*& format)
{
    if (!IsDigit(format[0]))
        return 0;
    int position = format[0] - '0';
    ++format;
    if (IsDigit(format[0])) {
        position = position * 10 + (format[0] - '0');
        ++format;
    }
    if (*format != '!' || position == 0)
        return 0;
    ++format;
    return position;
}

// Parses one item after its '%' ("N!spec!"); false when it is malformed.
bool ParsePositionalItem(const char16_t*& format, int* position, Spec* spec)
{
    *position = ParsePosition(format);
    if (*position == 0)
        return false;
    if (!ParseSpec(format, *spec, [](int*) { return false; }))  // no '*' in positional items
        return false;
    if (*format == 0)
        return false;
    spec->conversion = *format++;
    if (*format != '!')
        return false;
    ++format;
    return true;
}

// First pass: checks the format and asks suits(position, need) of every item. Returns the
// highest position used, kFormatMalformed or kFormatMismatch.
template <typename Suits>
int CheckPositional(const char16_t* format, Suits suits)
{
    bool used[kFormatMaxPosition + 1] = {};
    int highest = 0;
    bool mismatch = false;
    for (const char16_t* f = format; *f;) {
        if (*f++ != '%')
            continue;
        if (*f == '%') {
            ++f;
            continue;
        }
        int position;
        Spec spec;
        if (!ParsePositionalItem(f, &position, &spec))
            return kFormatMalformed;
        used[position] = true;
        highest = std::max(highest, position);
        if (!suits(position, NeedOf(spec.conversion)))
            mismatch = true;
    }
    for (int i = 1; i <= highest; ++i)
        if (!used[i])
            return kFormatMalformed;
    return mismatch ? kFormatMismatch : highest;
}

// Second pass over a checked format.
int FormatPositionalChecked(char16_t* buffer, std::size_t count, const char16_t* format, const FormatArg* args)
{
    FormatOutput<char16_t> out(buffer, count);
    const char16_t* f = format;
    while (*f) {
        const char16_t* run = f;
        while (*f && *f != '%' && *f != '{')
            ++f;
        if (f != run && !out.Literal(run, static_cast<std::size_t>(f - run)))
            return kFormatFull;
        if (*f == '{') {
            const char16_t* marker = MatchMarker(f);
            char16_t c = *f;
            if (marker) {
                const char16_t written[2] = {out.last, 0};
                c = EndsWithoutFinalConsonant(written) ? marker[3] : marker[1];
                f += kMarkerLength;
            } else {
                ++f;
            }
            if (!out.Literal(&c, 1))
                return kFormatFull;
            continue;
        }
        if (*f == 0)
            break;
        ++f;
        if (*f == '%') {
            out.Put('%');
            ++f;
            continue;
        }
        int position;
        Spec spec;
        ParsePositionalItem(f, &position, &spec);
        PositionReader reader{args, position};
        FormatConversion(out, spec, reader);
    }
    return out.Finish();
}

}  // namespace

int FormatNarrowV(char* buffer, std::size_t size, const char* format, va_list args)
{
    VaReader<char> reader(args);
    return FormatMain(buffer, size, format, reader);
}

int FormatWideV(char16_t* buffer, std::size_t count, const char16_t* format, va_list args)
{
    VaReader<char16_t> reader(args);
    return FormatMain(buffer, count, format, reader);
}

int FormatNarrow(char* buffer, std::size_t size, const char* format, FormatArgs args)
{
    if (buffer && !ArgumentsMatch(format, args))
        return kFormatMismatch;
    TypedReader reader(args);
    return FormatMain(buffer, size, format, reader);
}

int FormatWide(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs args)
{
    if (buffer && !ArgumentsMatch(format, args))
        return kFormatMismatch;
    TypedReader reader(args);
    return FormatMain(buffer, count, format, reader);
}

int FormatWidePositional(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs args)
{
    if (!buffer)
        return kFormatNoBuffer;
    if (!format)
        format = u"";
    const int checked = CheckPositional(format, [&](int position, Need need) {
        return need == Need::None ||
               (static_cast<std::size_t>(position) <= args.count && Suits(args.items[position - 1].kind, need));
    });
    if (checked < 0)
        return checked;
    return FormatPositionalChecked(buffer, count, format, args.items);
}

int FormatWidePositionalV(char16_t* buffer, std::size_t count, const char16_t* format, const FormatArgKind* kinds,
                          std::size_t kindCount, va_list args)
{
    if (!buffer)
        return kFormatNoBuffer;
    if (!format)
        format = u"";
    const int highest = CheckPositional(format, [&](int position, Need need) {
        return need == Need::None || (static_cast<std::size_t>(position) <= kindCount && Suits(kinds[position - 1], need));
    });
    if (highest < 0)
        return highest;

    // Argument N follows arguments 1 to N-1 whatever order the items have, so the arguments are
    // read in position order, each with the type the caller stated for it.
    FormatArg values[kFormatMaxPosition];
    const int known = static_cast<int>(std::min<std::size_t>(kindCount, static_cast<std::size_t>(highest)));
    va_list list;
    va_copy(list, args);
    for (int i = 0; i < known; ++i) {
        switch (kinds[i]) {
        case FormatArgKind::Int:
            values[i] = FormatArg(va_arg(list, int));
            break;
        case FormatArgKind::Int64:
            values[i] = FormatArg(va_arg(list, long long));
            break;
        case FormatArgKind::Double:
            values[i] = FormatArg(va_arg(list, double));
            break;
        case FormatArgKind::Text:
            values[i] = FormatArg(va_arg(list, const char*));
            break;
        case FormatArgKind::WideText:
            values[i] = FormatArg(va_arg(list, const char16_t*));
            break;
        case FormatArgKind::Pointer:
            values[i] = FormatArg(va_arg(list, const void*));
            break;
        }
    }
    va_end(list);
    return FormatPositionalChecked(buffer, count, format, values);
}

bool EndsWithoutFinalConsonant(const char16_t* text)
{
    if (!text || !*text)
        return false;
    return CharEndsWithoutFinalConsonant(text[Utf16Length(text) - 1]);
}
