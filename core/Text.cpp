#include "core/Text.h"

#include "core/TextUtf.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

namespace {

// Longest failure line, terminator included (a log record's size).
constexpr std::size_t kTextFailureLineSize = 1024;

// The ANSI code page of the program's Korean Windows heritage, and the host's UTF-16.
constexpr const char* kAnsiCodePage = "CP949";
constexpr const char* kWideCodePage = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Longest number text WcsToFloat and ParseValueOrPercent look at.
constexpr std::size_t kNumberTextSize = 400;

template <typename Char>
std::size_t Length(const Char* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

template <typename Char>
Char Lower(Char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + ('a' - 'A')) : c;
}

template <typename Char>
Char Upper(Char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<Char>(c - ('a' - 'A')) : c;
}

template <typename Char>
bool IsSpace(Char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <typename Char, typename Map>
void CopyMapped(Char* dst, std::size_t size, const Char* src, Map map)
{
    if (size == 0)
        return;
    std::size_t n = 0;
    if (src)
        for (; n + 1 < size && src[n]; ++n)
            dst[n] = map(src[n]);
    dst[n] = 0;
}

template <typename Char>
void Concatenate(Char* dst, std::size_t size, const Char* src)
{
    if (size == 0)
        return;
    std::size_t n = 0;
    while (n + 1 < size && dst[n])
        ++n;
    if (dst[n] != 0) {  // no terminator in the first size-1 elements
        dst[size - 1] = 0;
        return;
    }
    if (src)
        for (; n + 1 < size && *src; ++n, ++src)
            dst[n] = *src;
    dst[n] = 0;
}

template <typename Char>
int CompareNoCase(const Char* a, const Char* b)
{
    for (;; ++a, ++b) {
        const int ca = static_cast<std::make_unsigned_t<Char>>(Lower(*a));
        const int cb = static_cast<std::make_unsigned_t<Char>>(Lower(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

template <typename Char>
int CompareN(const Char* a, const Char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = static_cast<std::make_unsigned_t<Char>>(a[i]);
        const int cb = static_cast<std::make_unsigned_t<Char>>(b[i]);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

// The end of a bounded wrapper: the engine's whole text when it fit, else its first size-1
// elements, terminated either way.
template <typename Char>
int Bound(Char* buffer, std::size_t size, int result)
{
    if (result >= 0 && static_cast<std::size_t>(result) < size) {
        buffer[result] = 0;
        return result;
    }
    buffer[size - 1] = 0;
    return static_cast<int>(std::min<std::size_t>(size - 1, INT_MAX));
}

// A format the arguments do not fit is shown as it is written.
template <typename Char>
int RawText(Char* buffer, std::size_t size, const Char* format)
{
    std::size_t n = 0;
    if (format)
        for (; n + 1 < size && format[n]; ++n)
            buffer[n] = format[n];
    buffer[n] = 0;
    return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

// Wide text as UTF-8 for a log line, never failing (the 7-bit copy when it is not valid UTF-16).
struct NarrowForLog {
    explicit NarrowForLog(const char16_t* wide)
    {
        std::size_t length;
        if (!wide)
            text[0] = 0;
        else if (ConvertUtf16ToUtf8(text, sizeof text, wide, kUntilNul, &length) == UtfResult::Invalid)
            NarrowTo7Bit(text, sizeof text, wide);
    }
    char text[kTextFailureLineSize];
};

std::atomic<TextFailureReporter> gTextFailureReporter{nullptr};

// Hands one finished line to the reporter; nothing is formatted while none is installed.
void ReportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportFailure(const char* format, ...)
{
    const TextFailureReporter reporter = gTextFailureReporter.load(std::memory_order_acquire);
    if (!reporter)
        return;
    char line[kTextFailureLineSize];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(line, sizeof line, format, args);
    va_end(args);
    reporter(line);
}

void LogFormatFailure(int result, const char* format)
{
    if (result == kFormatMalformed)
        ReportFailure("Text: malformed positional format; format=\"%s\"", format);
    else
        ReportFailure("Text: format does not match its arguments; format=\"%s\"", format);
}

// One iconv descriptor per thread and direction, opened on first use.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (IsOpen())
            iconv_close(cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool IsOpen() const { return cd != reinterpret_cast<iconv_t>(-1); }

    // Converts inBytes bytes into at most outBytes; false unless all of it converted exactly.
    bool Convert(const char* in, std::size_t inBytes, char* out, std::size_t outBytes, std::size_t* written)
    {
        *written = 0;
        if (!IsOpen())
            return false;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inPos = const_cast<char*>(in);
        char* outPos = out;
        std::size_t outLeft = outBytes;
        if (iconv(cd, &inPos, &inBytes, &outPos, &outLeft) != 0)
            return false;
        if (iconv(cd, nullptr, nullptr, &outPos, &outLeft) != 0)
            return false;
        *written = outBytes - outLeft;
        return true;
    }

private:
    iconv_t cd;
};

IconvHandle& AnsiDecoder()
{
    thread_local IconvHandle handle(kWideCodePage, kAnsiCodePage);
    return handle;
}

IconvHandle& AnsiEncoder()
{
    thread_local IconvHandle handle(kAnsiCodePage, kWideCodePage);
    return handle;
}

// Strict EUC-KR (KS X 1001 only), narrower than the ANSI code page's CP949.
IconvHandle& EucKrEncoder()
{
    thread_local IconvHandle handle("EUC-KR", kWideCodePage);
    return handle;
}

// The decimal number at the start of text (after white space), as strtod reads it but always
// with '.' as the decimal point; 0 when there is none.
template <typename Char>
double LeadingNumber(const Char* text)
{
    if (!text)
        return 0;
    while (IsSpace(*text))
        ++text;
    char number[kNumberTextSize];
    std::size_t n = 0;
    auto take = [&](Char c) {
        if (n + 1 < sizeof number)
            number[n++] = static_cast<char>(c);
    };
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    bool digits = false;
    for (; *text >= '0' && *text <= '9'; ++text, digits = true)
        take(*text);
    if (*text == '.') {
        take(*text++);
        for (; *text >= '0' && *text <= '9'; ++text, digits = true)
            take(*text);
    }
    if (!digits)
        return 0;
    if (*text == 'e' || *text == 'E') {
        const Char* e = text + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (*e >= '0' && *e <= '9') {
            for (; text != e; ++text)
                take(*text);
            for (; *text >= '0' && *text <= '9'; ++text)
                take(*text);
        }
    }
    number[n] = 0;
    double value = 0;
    const auto [end, error] = std::from_chars(number, number + n, value);
    if (error == std::errc::result_out_of_range)
        value = std::strtod(number, nullptr);  // huge or tiny: strtod gives inf or 0
    return negative ? -value : value;
}

}  // namespace

// Bounded copy and append --------------------------------------------------------------------

void SafeStrcpy(char* dst, std::size_t size, const char* src)
{
    if (size == 0)
        return;
    std::size_t n = 0;
    if (src)
        for (; n + 1 < size && src[n]; ++n)
            dst[n] = src[n];
    std::memset(dst + n, 0, size - n);
}

void SafeWcscpy(char16_t* dst, std::size_t count, const char16_t* src)
{
    CopyMapped(dst, count, src, [](char16_t c) { return c; });
}

void SafeStrcpyLower(char* dst, std::size_t size, const char* src)
{
    CopyMapped(dst, size, src, [](char c) { return Lower(c); });
}

void SafeWcscpyLower(char16_t* dst, std::size_t count, const char16_t* src)
{
    CopyMapped(dst, count, src, [](char16_t c) { return Lower(c); });
}

void SafeWcscpyUpper(char16_t* dst, std::size_t count, const char16_t* src)
{
    CopyMapped(dst, count, src, [](char16_t c) { return Upper(c); });
}

void SafeStrcat(char* dst, std::size_t size, const char* src)
{
    Concatenate(dst, size, src);
}

void SafeWcscat(char16_t* dst, std::size_t count, const char16_t* src)
{
    Concatenate(dst, count, src);
}

void WcsRemoveChar(char16_t* dst, std::size_t count, const char16_t* src, char16_t ch)
{
    if (count == 0)
        return;
    std::size_t n = 0;
    if (src)
        for (; n + 1 < count && *src; ++src)
            if (*src != ch)
                dst[n++] = *src;
    dst[n] = 0;
}

// Bounded formatting ------------------------------------------------------------------------

int SafeSnprintf(char* buffer, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = SafeVsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int SafeVsnprintf(char* buffer, std::size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0)
        return 0;
    return Bound(buffer, size, FormatNarrowV(buffer, size, format, args));
}

int SafeSnprintfArgs(char* buffer, std::size_t size, const char* format, FormatArgs args)
{
    if (!buffer || size == 0)
        return 0;
    const int result = FormatNarrow(buffer, size, format, args);
    if (result == kFormatMismatch) {
        LogFormatFailure(result, format);
        return RawText(buffer, size, format);
    }
    return Bound(buffer, size, result);
}

int SafeSwprintfArgs(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs args)
{
    if (!buffer || count == 0)
        return 0;
    const int result = FormatWide(buffer, count, format, args);
    if (result == kFormatMismatch) {
        LogFormatFailure(result, NarrowForLog(format).text);
        return RawText(buffer, count, format);
    }
    return Bound(buffer, count, result);
}

int SafeVswprintf(char16_t* buffer, std::size_t count, const char16_t* format, va_list args)
{
    if (!buffer || count == 0)
        return 0;
    return Bound(buffer, count, FormatWideV(buffer, count, format, args));
}

int SafeSwprintfPositionalArgs(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs args)
{
    if (!buffer || count == 0)
        return 0;
    const int result = FormatWidePositional(buffer, count, format, args);
    if (result == kFormatMismatch || result == kFormatMalformed) {
        LogFormatFailure(result, NarrowForLog(format).text);
        return RawText(buffer, count, format);
    }
    return Bound(buffer, count, result);
}

// Comparison and length ---------------------------------------------------------------------

std::size_t StrLength(const char* text)
{
    return std::strlen(text);
}

std::size_t WcsLength(const char16_t* text)
{
    return Length(text);
}

std::size_t WcsLengthN(const char16_t* text, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

bool StrEqual(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

bool WcsEqual(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

int StrCompare(const char* a, const char* b)
{
    const int c = std::strcmp(a, b);  // strcmp orders by unsigned bytes
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int StrCompareN(const char* a, const char* b, std::size_t n)
{
    return CompareN(a, b, n);
}

int WcsCompareN(const char16_t* a, const char16_t* b, std::size_t n)
{
    return CompareN(a, b, n);
}

int StrCompareNoCase(const char* a, const char* b)
{
    return CompareNoCase(a, b);
}

int WcsCompareNoCase(const char16_t* a, const char16_t* b)
{
    return CompareNoCase(a, b);
}

int StrCompareTail(const char* a, const char* b, std::size_t n)
{
    const std::size_t la = std::strlen(a);
    const std::size_t lb = std::strlen(b);
    if (la < n || lb < n)
        return -1;
    return CompareN(a + la - n, b + lb - n, n);
}

void SetTextFailureReporter(TextFailureReporter reporter)
{
    gTextFailureReporter.store(reporter, std::memory_order_release);
}

// Conversion between encodings -------------------------------------------------------------

bool Utf8ToWide(char16_t* wide, std::size_t count, const char* utf8)
{
    if (count < 1)
        return false;
    if (!utf8)
        utf8 = "";
    std::size_t length;
    if (ConvertUtf8ToUtf16(wide, count, utf8, kUntilNul, &length) == UtfResult::Ok)
        return true;
    ReportFailure("Can't translate %s to %s.", utf8, "UTF-8");
    WidenBytes(wide, count, utf8);
    return false;
}

bool WideToUtf8(char* utf8, std::size_t size, const char16_t* wide)
{
    if (size < 1)
        return false;
    if (!wide)
        wide = u"";
    std::size_t length;
    if (ConvertUtf16ToUtf8(utf8, size, wide, kUntilNul, &length) == UtfResult::Ok)
        return true;
    ReportFailure("Can't convert %s to %s.", NarrowForLog(wide).text, "UTF-8");
    NarrowTo7Bit(utf8, size, wide);
    return false;
}

bool AnsiToWide(char16_t* wide, std::size_t count, const char* text)
{
    if (count < 1)
        return false;
    if (!text)
        text = "";
    std::size_t written;
    if (AnsiDecoder().Convert(text, std::strlen(text), reinterpret_cast<char*>(wide), (count - 1) * sizeof(char16_t),
                              &written)) {
        wide[written / sizeof(char16_t)] = 0;
        return true;
    }
    ReportFailure("Can't translate %s(ansi) to Wide.", text);
    WidenBytes(wide, count, text);
    return false;
}

void WideToAnsi(char* text, std::size_t size, const char16_t* wide)
{
    if (size < 1)
        return;
    if (!wide)
        wide = u"";
    std::size_t written;
    if (AnsiEncoder().Convert(reinterpret_cast<const char*>(wide), WcsLength(wide) * sizeof(char16_t), text, size - 1,
                              &written)) {
        text[written] = 0;
        return;
    }
    ReportFailure("Can't convert %s to ansi.", NarrowForLog(wide).text);
    NarrowTo7Bit(text, size, wide);
}

bool FitsEucKr(const char16_t* wide)
{
    if (!wide)
        return true;
    const std::size_t units = WcsLength(wide);
    // Two bytes at most per character, and room for the shift state's end.
    std::string out(units * 2 + 4, '\0');
    std::size_t written;
    return EucKrEncoder().Convert(reinterpret_cast<const char*>(wide), units * sizeof(char16_t), out.data(), out.size(),
                                  &written);
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string wide(utf8.size(), u'\0');
    std::size_t length;
    if (ConvertUtf8ToUtf16(wide.data(), wide.size() + 1, utf8.data(), utf8.size(), &length) == UtfResult::Ok) {
        wide.resize(length);
        return wide;
    }
    ReportFailure("Can't translate %.*s to %s.", static_cast<int>(std::min<std::size_t>(utf8.size(), INT_MAX)), utf8.data(),
             "UTF-8");
    for (std::size_t i = 0; i < utf8.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<signed char>(utf8[i]));
    return wide;
}

std::u16string Utf8ToUtf16(std::string_view utf8, std::size_t maxUnits)
{
    std::u16string wide = Utf8ToUtf16(utf8);
    if (wide.size() > maxUnits) {
        std::size_t cut = maxUnits;
        if (cut > 0 && wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF)
            --cut;
        wide.resize(cut);
    }
    return wide;
}

std::string Utf16ToUtf8(std::u16string_view wide)
{
    std::string utf8(wide.size() * 3, '\0');
    std::size_t length;
    if (ConvertUtf16ToUtf8(utf8.data(), utf8.size() + 1, wide.data(), wide.size(), &length) == UtfResult::Ok) {
        utf8.resize(length);
        return utf8;
    }
    utf8.resize(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i)
        utf8[i] = static_cast<char>(wide[i] & 0x7F);
    ReportFailure("Can't convert %.*s to %s.", static_cast<int>(std::min<std::size_t>(utf8.size(), INT_MAX)), utf8.data(),
             "UTF-8");
    return utf8;
}

bool IsValidUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const int k = DecodeUtf8(s + i, text.size() - i, &cp);
        if (k == 0)
            return false;
        i += static_cast<std::size_t>(k);
    }
    return true;
}

// Numbers and other helpers -------------------------------------------------------------------

float WcsToFloat(const char16_t* text)
{
    return static_cast<float>(LeadingNumber(text));
}

int WcsToInt(const char16_t* text)
{
    if (!text)
        return 0;
    while (IsSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<long long>(value * 10 + (*text - '0'), 1ll << 32);
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float ParseValueOrPercent(const char* text, float base)
{
    if (!text || !*text)
        return 0;
    const double value = LeadingNumber(text);
    if (text[std::strlen(text) - 1] == '%')
        return static_cast<float>(value * base / 100);
    return static_cast<float>(value);
}

void FormatThousands(char16_t* buffer, std::size_t count, int value)
{
    if (count == 0)
        return;
    buffer[count - 1] = 0;
    if (count == 1)
        return;
    const bool negative = value < 0;
    std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if (magnitude == 0) {
        buffer[0] = u'0';
        buffer[1] = 0;
        return;
    }
    // Right-aligned from the lowest digit, ending just before the terminator.
    std::ptrdiff_t pos = static_cast<std::ptrdiff_t>(count) - 2;
    for (int index = 0; magnitude != 0; ++index) {
        if (index > 0 && index % 3 == 0 && pos >= 1)
            buffer[pos--] = u',';
        if (pos < 0)
            return;  // out of room: the lowest digits stay where they are
        buffer[pos--] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    if (negative) {
        if (pos < 0)
            return;
        buffer[pos--] = u'-';
    }
    const std::size_t start = static_cast<std::size_t>(pos + 1);
    const std::size_t length = count - 1 - start;
    std::memmove(buffer, buffer + start, length * sizeof(char16_t));
    buffer[length] = 0;
}

void WcsTrimLeft(char16_t* text)
{
    std::size_t skip = 0;
    while (IsSpace(text[skip]))
        ++skip;
    if (skip > 0)
        std::memmove(text, text + skip, (Length(text + skip) + 1) * sizeof(char16_t));
}

void WcsTrimRight(char16_t* text)
{
    for (std::size_t n = Length(text); n > 0 && IsSpace(text[n - 1]); --n)
        text[n - 1] = 0;
}

void WcsTrim(char16_t* text)
{
    WcsTrimRight(text);
    WcsTrimLeft(text);
}

char* StrDup(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

char16_t* WcsDup(const char16_t* text)
{
    if (!text)
        return nullptr;
    const std::size_t n = Length(text) + 1;
    char16_t* copy = new char16_t[n];
    std::memcpy(copy, text, n * sizeof(char16_t));
    return copy;
}

void SplitString(const char* text, char separator, std::vector<std::string>& pieces)
{
    if (!text)
        return;
    const char* start = text;
    for (const char* p = text; *p; ++p) {
        if (*p == separator) {
            pieces.emplace_back(start, p);
            start = p + 1;
        }
    }
    if (*start)
        pieces.emplace_back(start);
}

void DebugPrint(const char* file, int line, const char* text)
{
    if (!text)
        text = "";
    if (!file) {
        std::fputs(text, stdout);
    } else {
        // Keep the last two path components: "d:\src\core\text" prints as "core\text".
        const char* shown = file;
        if (file[0] != '.') {
            int separators = 0;
            for (const char* p = file + std::strlen(file); p > file; --p) {
                if (p[-1] == '/' || p[-1] == '\\') {
                    if (++separators == 2) {
                        shown = p;
                        break;
                    }
                }
            }
        }
        char out[512];
        SafeSnprintf(out, sizeof out, "%s(%d) : %s", shown, line, text);
        std::fputs(out, stdout);
    }
    std::fflush(stdout);
}

void DebugPrintf(const char* file, int line, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugPrint(file, line, text);
}
