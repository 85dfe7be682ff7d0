/*
 * Checks printf-style formatting into fixed buffers, for narrow and UTF-16 text and for formats
 * with numbered items. One table of rows is compared with the C library and then sent through the
 * va_list and typed-argument routes, which must agree; results that differ from the C library are
 * spelled out as literals. Later tests separate the engines, which report overflow and bad formats
 * by code, from the wrappers, which cut, terminate and fall back to the raw text. Small helpers
 * give each route its own buffer and return a string, so most tests are plain comparisons.
 */
#include "core/Format.h"
#include "core/Log.h"
#include "core/Text.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Formats through the va_list wrapper without the compiler's printf checks, so formats the C
// library does not know ("%k", "%C", "%S" with char16_t) can be given.
std::string Narrow(const char* format, ...)
{
    // Large enough for the longest result asked for here, 352 characters. As nothing checks the
    // arguments, their types have to fit what the format reads from the va_list.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The size passed on counts char16_t units, not bytes: 2048, where sizeof would give 4096.
std::u16string WideV(const char16_t* format, ...)
{
    char16_t buffer[2048];
    va_list args;
    va_start(args, format);
    SafeVswprintf(buffer, 2048, format, args);
    va_end(args);
    return buffer;
}

// Unlike WideV, this route knows the type of each argument, so a format that does not fit them can
// be noticed.
template <typename... Args>
std::u16string Wide(const char16_t* format, Args... args)
{
    char16_t buffer[2048];
    SafeSwprintf(buffer, 2048, format, args...);
    return buffer;
}

template <typename... Args>
std::u16string Positional(const char16_t* format, Args... args)
{
    char16_t buffer[512];
    SafeSwprintfPositional(buffer, 512, format, args...);
    return buffer;
}

// Widens byte by byte, which is right for ASCII alone. UTF-8 would come out as one unit per byte
// instead of as its characters.
std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// One argument for the comparison table.
struct Row {
    // The kind says which of the three value fields counts and which C type is passed; the other
    // fields keep their defaults.
    const char* format;
    enum { kInt, kLongLong, kDouble, kText } kind;
    long long integer = 0;
    double real = 0;
    const char* text = nullptr;
};

// An int row is narrowed to 32 bits when used. 4294967295 becomes -1 there, which "%u" prints as
// 4294967295 again.
Row I(const char* format, long long value) { return {format, Row::kInt, value}; }
// The value is passed as a long long even for "%ld", "%lu" and "%lx", so those rows rely on a long
// of 64 bits.
Row L(const char* format, long long value) { return {format, Row::kLongLong, value}; }
Row D(const char* format, double value) { return {format, Row::kDouble, 0, value}; }
Row T(const char* format, const char* value) { return {format, Row::kText, 0, 0, value}; }

// Formats where the engines are meant to agree with the C library.
const Row kAgreeing[] = {
    I("%d", 0), I("%d", 42), I("%d", -42), I("%d", INT_MAX), I("%d", INT_MIN), I("%i", 17),
    I("%5d", 42), I("%-5d|", 42), I("%05d", -42), I("%+d", 7), I("% d", 7), I("%+d", -7), I("% 5d", 42),
    I("%-+6d|", 42), I("%.3d", 7), I("%8.3d", -7), I("%-8.3d|", 7), I("%.5d", -123),
    I("%u", 0), I("%u", 4294967295ll), I("%u", -1), I("%10u", 123), I("%x", 255), I("%X", 255), I("%x", -1),
    I("%#x", 255), I("%#X", 255), I("%#10x", 255), I("%#-10x|", 255), I("%#010x", 255), I("%o", 8), I("%#o", 8),
    I("%08X", 0xBEEF), I("%.4x", 10), I("%hd", 1234), I("%hd", -1234), I("%hu", 70000), I("%hx", 0x12345),
    I("%c", 'A'), I("%5c|", 'z'), I("%-3c|", 'q'), I("[%%]", 0), I("%d%%", 50),
    L("%lld", LLONG_MIN), L("%lld", LLONG_MAX), L("%llu", -1), L("%llx", 0x123456789abcdefll), L("%20lld", -5),
    L("%ld", 5000000000ll), L("%lu", 5000000000ll), L("%lx", 0xfedcba987ll),
    D("%f", 0.5), D("%f", 3.14159), D("%f", -2.75), D("%f", 0), D("%f", 1e10), D("%f", 123456.789),
    D("%.2f", 3.14159), D("%.2f", -3.14159), D("%.3f", 0.0005), D("%.0f", 3.7), D("%.0f", 0.4), D("%.1f", 0.05),
    D("%10.3f", -1.5), D("%-10.2f|", 2.5), D("%+.1f", 2.3), D("% .2f", 1.0), D("%010.2f", -3.14159),
    D("%08.3f", 2.5), D("%.2f", 0.001), D("%.2f", 0.009), D("%.2f", 99.999), D("%.1f", 9.96), D("%.10f", 0.1),
    D("%f", 1.0 / 3), D("%.4f", 2.0 / 3), D("%#.0f", 3.0), D("%.3f", 1234567.125), D("%5.1f", 0.04),
    D("%g", 100000), D("%g", 0.0001), D("%g", 3.14159), D("%g", 123.456), D("%.3g", 3.14159), D("%G", 0.5),
    D("%g", 0), D("%g", -2.5), D("%10g|", 1.5), D("%-10g|", 1.5), D("%.10g", 1.0 / 3), D("%g", 999999),
    D("%#g", 1.5), D("%.2g", 0.000123456), D("%g", 65536),
    T("%s", "abc"), T("%s", ""), T("%10s|", "abc"), T("%-10s|", "abc"), T("%.2s", "abc"), T("%5.2s|", "abc"),
    T("%.0s|", "abc"), T("%.10s", "abc"), T("[%s]", "with spaces"), T("%s", "\xed\x95\x9c\xea\xb8\x80"),
};

TEST(FormatTest, NarrowEngineAgreesWithTheCLibrary)
{
    for (const Row& row : kAgreeing) {
        char expected[512];
        char actual[512];
        switch (row.kind) {
        case Row::kInt:
            // The cast makes both calls receive a real int, the type these formats read. With
            // "%hu" both then keep 16 bits: 70000 prints as 4464, that is 70000 - 65536.
            std::snprintf(expected, sizeof expected, row.format, static_cast<int>(row.integer));
            SafeSnprintf(actual, sizeof actual, row.format, static_cast<int>(row.integer));
            break;
        case Row::kLongLong:
            std::snprintf(expected, sizeof expected, row.format, row.integer);
            SafeSnprintf(actual, sizeof actual, row.format, row.integer);
            break;
        case Row::kDouble:
            std::snprintf(expected, sizeof expected, row.format, row.real);
            SafeSnprintf(actual, sizeof actual, row.format, row.real);
            break;
        case Row::kText:
            std::snprintf(expected, sizeof expected, row.format, row.text);
            SafeSnprintf(actual, sizeof actual, row.format, row.text);
            break;
        }
        EXPECT_STREQ(actual, expected) << "format " << row.format;
    }
}

// The same rows through all four ways in: narrow and wide, va_list and typed arguments.
TEST(FormatTest, NarrowWideVaListAndTypedPathsAgree)
{
    // The narrow va_list result is the reference for the other three. That the values themselves
    // are right is shown by the comparison with the C library above.
    for (const Row& row : kAgreeing) {
        const std::u16string wideFormat = Widen(row.format);
        char narrowTyped[512];
        std::string narrowV;
        std::u16string wideV;
        std::u16string wideTyped;
        switch (row.kind) {
        case Row::kInt: {
            const int v = static_cast<int>(row.integer);
            narrowV = Narrow(row.format, v);
            wideV = WideV(wideFormat.c_str(), v);
            wideTyped = Wide(wideFormat.c_str(), v);
            SafeSnprintfArgs(narrowTyped, sizeof narrowTyped, row.format, {v});
            break;
        }
        case Row::kLongLong:
            narrowV = Narrow(row.format, row.integer);
            wideV = WideV(wideFormat.c_str(), row.integer);
            wideTyped = Wide(wideFormat.c_str(), row.integer);
            SafeSnprintfArgs(narrowTyped, sizeof narrowTyped, row.format, {row.integer});
            break;
        case Row::kDouble:
            narrowV = Narrow(row.format, row.real);
            wideV = WideV(wideFormat.c_str(), row.real);
            wideTyped = Wide(wideFormat.c_str(), row.real);
            SafeSnprintfArgs(narrowTyped, sizeof narrowTyped, row.format, {row.real});
            break;
        case Row::kText: {
            // Finds the Korean row by its first byte. The continue moves on to the next row, past
            // the comparisons below, whose strings were never filled in.
            if (std::strchr(row.text, '\xed'))
                continue;  // 's' of the wide engine is wide text; UTF-8 is covered by 'S'
            // In a wide format "%s" takes char16_t text, so the wide routes need their own copy of
            // the argument.
            const std::u16string text = Widen(row.text);
            narrowV = Narrow(row.format, row.text);
            wideV = WideV(wideFormat.c_str(), text.c_str());
            wideTyped = Wide(wideFormat.c_str(), text.c_str());
            SafeSnprintfArgs(narrowTyped, sizeof narrowTyped, row.format, {row.text});
            break;
        }
        }
        EXPECT_EQ(narrowTyped, narrowV) << "format " << row.format;
        EXPECT_EQ(wideV, Widen(narrowV)) << "format " << row.format;
        EXPECT_EQ(wideTyped, Widen(narrowV)) << "format " << row.format;
    }
}

TEST(FormatTest, DifferencesFromTheCLibrary)
{
    struct Case {
        std::string actual;
        const char* expected;
    };
    // The main differences: exponents have at least three digits; exact halves round away from
    // zero, so 2.5 gives 3 where the C library gives 2; an unknown conversion prints itself
    // without its width, so "%5!" becomes "%!"; a zero keeps its digit at precision 0 and its
    // prefix with '#'; "%zd" prints unsigned; infinity is padded with blanks despite the '0' flag.
    // A lone surrogate is reduced to its low seven bits, so 0xD801 becomes 0x01.
    const Case cases[] = {
        {Narrow("%E", 1500.0), "1.500000E+003"},
        {Narrow("%e", 0.0), "0.000000e+000"},
        {Narrow("%e", 0.25), "2.500000e-001"},
        {Narrow("%.2e", 9.999), "1.00e+001"},
        {Narrow("%g", 1000000.0), "1e+006"},
        {Narrow("%g", 0.00001), "1e-005"},
        {Narrow("%.0f", 2.5), "3"},
        {Narrow("%.1f", 0.25), "0.3"},
        {Narrow("%k", 1), "%k"},
        {Narrow("%5!"), "%!"},
        {Narrow("abc%"), "abc%"},
        {Narrow("abc%-5"), "abc%"},
        {Narrow("%hd", 65535), "-1"},
        {Narrow("%.0d", 0), "0"},
        {Narrow("%#x", 0), "0x0"},
        {Narrow("%#o", 0), "00"},
        {Narrow("%05.3d", 7), "00007"},
        {Narrow("%C", 12), "12"},
        {Narrow("%u", 0xFFFFFFFFu), "4294967295"},
        {Narrow("%d", 0xFFFFFFFFu), "-1"},
        {Narrow("%lld %d", 0x100000000ll, 7), "4294967296 7"},
        {Narrow("%zu", static_cast<std::size_t>(5000000000ull)), "5000000000"},
        {Narrow("%zd", static_cast<std::size_t>(-1)), "18446744073709551615"},
        {Narrow("%.*d", -3, 5), "5"},
        {Narrow("%*d|", -4, 5), "5   |"},
        {Narrow("%s|", static_cast<const char*>(nullptr)), "|"},
        {Narrow("%5s|", reinterpret_cast<const char*>(16)), "     |"},
        {Narrow("%S", u"\ud55c\uae00 \U0001F600"), "\xed\x95\x9c\xea\xb8\x80 \xf0\x9f\x98\x80"},
        {Narrow("%.4S|", u"\ud55c\uae00"), "\xed\x95\x9c|"},  // never cut inside a sequence
        {Narrow("%S", u"a\xd801z"), "a\x01z"},                   // lone surrogate: the 7-bit copy
        {Narrow("%f", INFINITY), "inf"},
        {Narrow("%05G|", -INFINITY), " -INF|"},
        {Narrow("%e", NAN), "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    // Values far beyond the game's own stay bounded: 301 integer digits, '.', 3 more.
    const std::string huge = Narrow("%.3f", 1e300);
    EXPECT_EQ(huge.size(), 305u);
    EXPECT_EQ(huge[0], '1');
    // The digit 1, the point and 350 decimals make 352, although 400 were asked for.
    EXPECT_EQ(Narrow("%.400f", 1.0).size(), 352u);  // precision stops at 350 digits
}

TEST(FormatTest, PercentNPrintsItselfAndStoresNothing)
{
    // A value that no count of printed characters here could produce, so a store through the
    // pointer would be noticed.
    int stored = 12345;
    EXPECT_EQ(Narrow("ab%n|%d", &stored, 7), "ab%n|7");  // its pointer is passed over
    EXPECT_EQ(Wide(u"%d%n|%d", 1, &stored, 2), u"1%n|2");
    // The printed item loses its number and exclamation marks and keeps only "%n".
    EXPECT_EQ(Positional(u"%1!d!%2!n!", 3, &stored), u"3%n");
    EXPECT_EQ(stored, 12345);
}

TEST(FormatTest, PointerPrintsAllSixtyFourBits)
{
    const void* p = reinterpret_cast<const void*>(0x7fff12345678ull);
    EXPECT_EQ(Narrow("%p", p), "00007fff12345678");
    // Without a width the address is filled with zeros to 16 digits. A given width replaces that:
    // 12 digits in a field of 14 leave two blanks.
    EXPECT_EQ(Narrow("%14p|", p), "  7fff12345678|");
    EXPECT_EQ(Narrow("%p", static_cast<const void*>(nullptr)), "0000000000000000");
    EXPECT_EQ(Wide(u"%p", p), u"00007fff12345678");
    const char* text = "t";
    char expected[32];
    // The address changes from run to run, so the expected text is built from the pointer itself.
    std::snprintf(expected, sizeof expected, "%016llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(text)));
    EXPECT_EQ(Wide(u"%p", text), Widen(expected));  // any text's address
}

TEST(FormatTest, WideEngineTextConversions)
{
    EXPECT_EQ(Wide(u"<%s>", u"\ud55c\uae00"), u"<\ud55c\uae00>");
    EXPECT_EQ(Wide(u"<%S>", "\xed\x95\x9c\xea\xb8\x80"), u"<\ud55c\uae00>");
    EXPECT_EQ(Wide(u"<%S>", "\xf0\x9f\x98\x80"), u"<\U0001F600>");
    // Precision counts UTF-16 units. This character needs two, and one does not suffice, so
    // nothing is printed.
    EXPECT_EQ(Wide(u"<%.1S>", "\xf0\x9f\x98\x80"), u"<>");    // never half a surrogate pair
    EXPECT_EQ(Wide(u"<%S>", "a\xffz"), u"<a\uffffz>");        // not UTF-8: the bytes widened
    // Taken as a signed byte, 0xE9 is -23, which widens to 0xFFE9. By the same rule 0x141 below
    // keeps just its low byte 0x41, the letter A.
    EXPECT_EQ(Wide(u"<%c>", 0xE9), u"<\uffe9>");              // the low byte, sign-extended
    EXPECT_EQ(Wide(u"<%c>", 0x141), u"<A>");
    EXPECT_EQ(Wide(u"<%-4s>", u"ab"), u"<ab  >");
    EXPECT_EQ(Wide(u"<%s>", static_cast<const char16_t*>(nullptr)), u"<>");
    EXPECT_EQ(WideV(u"<%s|%S>", u"w", "n"), u"<w|n>");
    std::string longText(5000, 'x');
    std::vector<char16_t> big(8000);
    // The output has room for 8000 units, so the cut at 4095 comes from converting the narrow
    // text, not from the destination.
    EXPECT_EQ(SafeSwprintf(big.data(), big.size(), u"%S", longText.c_str()), 4095);  // the conversion buffer
}

// A buffer with guard elements after it, to see that nothing is written past size.
template <typename Char>
struct Guarded {
    // Neither a terminator nor any letter the tests write has this value, so a stray write past
    // the size changes a guard.
    static constexpr Char kGuard = static_cast<Char>(0x5A);
    Guarded() { std::fill(std::begin(data), std::end(data), kGuard); }
    // The size counts elements, and everything from that index on must be untouched. When a buffer
    // is reused, pass the largest size given to it so far, since earlier calls have filled the
    // elements below.
    bool GuardsIntact(std::size_t size) const
    {
        for (std::size_t i = size; i < std::size(data); ++i)
            if (data[i] != kGuard)
                return false;
        return true;
    }
    Char data[64];
};

TEST(FormatTest, WrappersCutAndAlwaysTerminate)
{
    Guarded<char> g;
    // The result is the number of characters kept, 4, where the C library's snprintf would return
    // the full length, 8.
    EXPECT_EQ(SafeSnprintf(g.data, 5, "%s", "abcdefgh"), 4);
    EXPECT_STREQ(g.data, "abcd");
    EXPECT_TRUE(g.GuardsIntact(5));

    EXPECT_EQ(SafeSnprintf(g.data, 5, "%s", "abc"), 3);
    EXPECT_STREQ(g.data, "abc");

    EXPECT_EQ(SafeSnprintf(g.data, 5, "abcd"), 4);  // a literal that exactly fills size-1
    EXPECT_STREQ(g.data, "abcd");
    EXPECT_EQ(SafeSnprintf(g.data, 5, "abcde"), 4);  // one more: the engine gives up, the wrapper cuts
    EXPECT_STREQ(g.data, "abcd");
    // One element has room for the terminator alone, so the result is empty and the count 0.
    EXPECT_EQ(SafeSnprintf(g.data, 1, "%d", 12345), 0);
    EXPECT_STREQ(g.data, "");
    EXPECT_TRUE(g.GuardsIntact(5));

    EXPECT_EQ(SafeSnprintf(g.data, 0, "%d", 1), 0);  // nothing written at all
    // This terminator was left by the call with size 1; the call with size 0 did not touch the
    // buffer.
    EXPECT_EQ(g.data[0], '\0');

    Guarded<char16_t> w;
    EXPECT_EQ(SafeSwprintf(w.data, 4, u"%d-%s", 12345, u"x"), 3);
    EXPECT_EQ(std::u16string(w.data), u"123");
    EXPECT_TRUE(w.GuardsIntact(4));
    // The word alone has four units and three fit, so the cut falls before the postposition marker
    // is reached.
    EXPECT_EQ(SafeSwprintfPositional(w.data, 4, u"%1!s!{\uc744/\ub97c}", u"\uc0ac\uacfc\ub098\ubb34"), 3);
    EXPECT_TRUE(w.GuardsIntact(4));
}

TEST(FormatTest, EngineResultCodes)
{
    char buffer[8];
    // Calls the engine without its wrapper, so raw codes and missing terminators stay visible. A
    // size of 0 goes with a null buffer.
    auto narrow = [&](std::size_t size, const char* format, auto... args) {
        return FormatNarrow(size ? buffer : nullptr, size, format, {args...});
    };
    EXPECT_EQ(narrow(0, "abc"), kFormatNoBuffer);
    EXPECT_EQ(narrow(5, "abcd"), 4);
    EXPECT_STREQ(buffer, "abcd");
    // Five characters and a terminator need six elements. Literal text that does not fit ends the
    // run with a code instead of a count.
    EXPECT_EQ(narrow(5, "abcde"), kFormatFull);
    EXPECT_EQ(std::string(buffer, 4), "abcd");  // what fitted stays, unterminated
    // An item runs on past the end, counted but not stored; no terminator fits.
    EXPECT_EQ(narrow(5, "%s", "abcdefgh"), 8);
    EXPECT_EQ(std::string(buffer, 5), "abcde");
    EXPECT_EQ(narrow(5, "%s!", "abcdefgh"), kFormatFull);
    EXPECT_EQ(narrow(5, ""), 0);
    EXPECT_EQ(buffer[0], '\0');

    // Huge widths are counted, not looped over or stored.
    EXPECT_EQ(narrow(8, "%999999999d", 1), 999999999);
    EXPECT_EQ(narrow(8, "%9999999999d", 1), 1000000000);   // ten digits: the largest width, no overflow
    // Two widths of 2147483647 add up to more than an int holds, so the count stops at INT_MAX
    // instead of wrapping to a negative number that would look like an error code.
    EXPECT_EQ(narrow(8, "%*d%*d", INT_MAX, 1, INT_MAX, 1), INT_MAX);
}

TEST(FormatTest, PositionalItemsTakeTheirNumberedArgument)
{
    EXPECT_EQ(Positional(u"%2!s! %1!d!", 5, u"text"), u"text 5");
    // An argument may be used by more than one item.
    EXPECT_EQ(Positional(u"%1!d!+%1!d!=%2!d!", 2, 4), u"2+2=4");
    // 2.25 rounds its half away from zero to 2.3 and is padded to five places; 255 is "ff", padded
    // on the right to four.
    EXPECT_EQ(Positional(u"%1!5.1f!|%2!-4x!|%3!S!", 2.25, 255, "utf8"), u"  2.3|ff  |utf8");
    EXPECT_EQ(Positional(u"100%% %1!s!", u"done"), u"100% done");
    EXPECT_EQ(Positional(u"no items"), u"no items");
    EXPECT_EQ(Positional(u"{a/b} {\uc740/\ub294"), u"{a/b} {\uc740/\ub294");  // not markers
}

// The kinds describe the variable arguments in the order they are passed, and count must equal the
// number of kinds.
std::u16string PositionalV(const char16_t* format, std::initializer_list<FormatArgKind> kinds, int count, ...)
{
    char16_t buffer[128];
    va_list args;
    va_start(args, count);
    const int n = FormatWidePositionalV(buffer, 128, format, kinds.begin(), static_cast<std::size_t>(count), args);
    va_end(args);
    // Turns a negative code into readable text: -3 becomes "error 3". One digit is appended, so
    // this works for codes from -1 to -9.
    return n < 0 ? std::u16string(u"error ") + static_cast<char16_t>(u'0' - n) : std::u16string(buffer);
}

TEST(FormatTest, PositionalVaListReadsArgumentsInPositionOrder)
{
    // Arguments of mixed types, passed in the order 1, 2, 3, 4; the items name them in another.
    using K = FormatArgKind;
    // A va_list can be read only from front to back, so the type of each argument must be known
    // before the first item, which here wants argument 3, is printed.
    EXPECT_EQ(PositionalV(u"%3!s! %1!.1f! %2!d! %4!lld!", {K::Double, K::Int, K::WideText, K::Int64}, 4, 1.25, 7,
                          u"w", 1ll << 40),
              u"w 1.3 7 1099511627776");
    EXPECT_EQ(PositionalV(u"%2!s! %1!S!", {K::Text, K::WideText}, 2, "n", u"w"), u"w n");
    EXPECT_EQ(PositionalV(u"%2!s!", {K::Int, K::Int}, 2, 1, 2), u"error 3");   // position 1 unused: a gap
    EXPECT_EQ(PositionalV(u"%1!s!", {K::Int}, 1, 1), u"error 4");              // text asked of an int
    EXPECT_EQ(PositionalV(u"%1!d! %2!d!", {K::Int}, 1, 1), u"error 4");        // too few arguments
}

TEST(FormatTest, MalformedPositionalFormats)
{
    char16_t buffer[32];
    // In turn: no specification, one left open, no number, an empty number, position 0 and
    // position 100 out of range, a '*' width, a lone percent sign at the end, and an open
    // specification after literal text.
    const char16_t* bad[] = {u"%1", u"%1!d", u"%a", u"%!d!", u"%0!d!", u"%100!d!", u"%1!*d!", u"%1!d!%", u"x%1!d"};
    for (const char16_t* format : bad)
        EXPECT_EQ(FormatWidePositional(buffer, 32, format, {1}), kFormatMalformed) << Utf16ToUtf8(format);
    EXPECT_EQ(FormatWidePositional(buffer, 32, u"%2!d!", {1, 2}), kFormatMalformed);  // a gap
    EXPECT_EQ(FormatWidePositional(nullptr, 0, u"x", {}), kFormatNoBuffer);
    // Three characters fill the buffer and leave no place for the terminator, so this counts as
    // full.
    EXPECT_EQ(FormatWidePositional(buffer, 3, u"abc", {}), kFormatFull);
}

TEST(FormatTest, KoreanPostpositionsFollowTheWordBefore)
{
    struct Case {
        const char16_t* word;
        const char16_t* expected;
    };
    // 나 and 사과 end in a vowel; 강 and 책 in a final consonant; 2, 4, 5, 9 read with a vowel ending.
    const Case cases[] = {
        {u"\ub098", u"\ub098\ub294 \ub098\uac00 \ub098\ub97c"},
        {u"\uc0ac\uacfc", u"\uc0ac\uacfc\ub294 \uc0ac\uacfc\uac00 \uc0ac\uacfc\ub97c"},
        {u"\uac15", u"\uac15\uc740 \uac15\uc774 \uac15\uc744"},
        {u"\ucc45", u"\ucc45\uc740 \ucc45\uc774 \ucc45\uc744"},
        {u"2", u"2\ub294 2\uac00 2\ub97c"},
        {u"9", u"9\ub294 9\uac00 9\ub97c"},
        {u"1", u"1\uc740 1\uc774 1\uc744"},
        {u"car", u"car\uc740 car\uc774 car\uc744"},
    };
    for (const Case& c : cases) {
        // Each marker holds the form after a consonant, then the form after a vowel, and the text
        // printed just before it decides. Hangul syllables come in groups of 28 from U+AC00, the
        // first of each group without a final consonant: U+B098 lies 1176 = 28 * 42 above and
        // takes the second form, U+AC15 lies 21 above and takes the first. Latin letters take the
        // first form.
        EXPECT_EQ(Positional(u"%1!s!{\uc740/\ub294} %1!s!{\uc774/\uac00} %1!s!{\uc744/\ub97c}", c.word), c.expected)
            << Utf16ToUtf8(c.word);
    }
    // For a number the last digit decides: 25 is read by its 5, which ends in a vowel.
    EXPECT_EQ(Positional(u"%1!d!{\uc744/\ub97c}", 25), u"25\ub97c");
    EXPECT_EQ(Positional(u"{\uc774/\uac00}"), u"\uc774");  // nothing before: the consonant form
}

TEST(FormatTest, EndsWithoutFinalConsonant)
{
    EXPECT_TRUE(EndsWithoutFinalConsonant(u"\uac00"));         // 가
    EXPECT_FALSE(EndsWithoutFinalConsonant(u"\uac01"));        // 각
    EXPECT_TRUE(EndsWithoutFinalConsonant(u"\uac01\ud750"));   // ...흐 (0xD750 - 0xAC00 = 28 * 396)
    EXPECT_TRUE(EndsWithoutFinalConsonant(u"4"));
    EXPECT_FALSE(EndsWithoutFinalConsonant(u"3"));
    // With no text there is no vowel ending, so empty and null both choose the consonant form, as
    // for the marker with nothing before it above.
    EXPECT_FALSE(EndsWithoutFinalConsonant(u""));
    EXPECT_FALSE(EndsWithoutFinalConsonant(nullptr));
}

TEST(FormatTest, DataFormatThatDoesNotMatchShowsItsRawTextAndLogsOnce)
{
    LogCapture log;
    char16_t buffer[64];

    // "%s" given an int would read memory at that address in a C-style engine.
    EXPECT_EQ(SafeSwprintf(buffer, 64, u"Car %s wins", 42), 11);
    EXPECT_EQ(std::u16string(buffer), u"Car %s wins");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Text: format does not match its arguments; format=\"Car %s wins\"");

    const struct {
        // Each row needs arguments of other types, so the call is kept as a function without
        // captures. The size 64 inside each must match the buffer above.
        const char16_t* format;
        int (*call)(char16_t*, const char16_t*);
    } mismatches[] = {
        {u"%d", [](char16_t* b, const char16_t* f) { return SafeSwprintf(b, 64, f, 1.5); }},
        {u"%f", [](char16_t* b, const char16_t* f) { return SafeSwprintf(b, 64, f, 1); }},
        {u"%d %d", [](char16_t* b, const char16_t* f) { return SafeSwprintf(b, 64, f, 1); }},
        {u"%*d", [](char16_t* b, const char16_t* f) { return SafeSwprintf(b, 64, f, 2.0, 1); }},
        {u"%S", [](char16_t* b, const char16_t* f) { return SafeSwprintf(b, 64, f, u"wide"); }},
        {u"%s", [](char16_t* b, const char16_t* f) { return SafeSwprintf(b, 64, f, "narrow"); }},
        {u"%s", [](char16_t* b, const char16_t* f) { return SafeSwprintf(b, 64, f, static_cast<const void*>(b)); }},
        {u"%1!s!", [](char16_t* b, const char16_t* f) { return SafeSwprintfPositional(b, 64, f, 3); }},
        {u"%1!d! %2!d!", [](char16_t* b, const char16_t* f) { return SafeSwprintfPositional(b, 64, f, 3); }},
        {u"%1!d!%3!d!", [](char16_t* b, const char16_t* f) { return SafeSwprintfPositional(b, 64, f, 1, 2, 3); }},
        {u"50% off %1", [](char16_t* b, const char16_t* f) { return SafeSwprintfPositional(b, 64, f, 1); }},
    };
    for (const auto& m : mismatches) {
        // Cleared for each row, so that the single line expected belongs to this call.
        log.Clear();
        EXPECT_EQ(m.call(buffer, m.format), static_cast<int>(WcsLength(m.format)));
        EXPECT_EQ(std::u16string(buffer), m.format);
        EXPECT_EQ(log.Lines().size(), 1u) << Utf16ToUtf8(m.format);
    }

    // The raw text is cut to the buffer like any other, and a mismatch past the buffer's end
    // is found all the same.
    log.Clear();
    EXPECT_EQ(SafeSwprintf(buffer, 4, u"%s %s", 1, 2), 3);
    EXPECT_EQ(std::u16string(buffer), u"%s ");
    EXPECT_EQ(SafeSwprintf(buffer, 4, u"long text %s", 1), 3);
    EXPECT_EQ(std::u16string(buffer), u"lon");
    // One line for each call: the first format has two items that do not fit and is still logged
    // once.
    EXPECT_EQ(log.Lines().size(), 2u);
    log.Clear();

    char narrow[32];
    EXPECT_EQ(SafeSnprintfArgs(narrow, sizeof narrow, "name=%s", {7}), 7);
    EXPECT_STREQ(narrow, "name=%s");
    EXPECT_EQ(log.Lines().size(), 1u);

    // What does match formats normally, extra arguments aside, and logs nothing.
    log.Clear();
    // Widths and signs may differ between item and argument, as with "%x" given a long long. What
    // has to fit is the kind: integer, floating, wide text, narrow text or pointer.
    EXPECT_EQ(Wide(u"%d|%u|%x|%c|%.1f|%s|%S|%p", 1, 2u, 3ll, 'A', 2.0f, u"w", "n", nullptr),
              u"1|2|3|A|2.0|w|n|0000000000000000");
    EXPECT_EQ(Wide(u"%d", 1, 2, u"unused"), u"1");
    enum Color { kRed = 3 };
    // An unscoped enum and a bool count as integers.
    EXPECT_EQ(Wide(u"%d %d", kRed, true), u"3 1");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(FormatTest, TypedIntegersKeepTheirOwnWidth)
{
    // Here the argument's width wins over the modifier: -1 as an int prints eight hex digits, not
    // sixteen.
    EXPECT_EQ(Wide(u"%lx", -1), u"ffffffff");  // a 32-bit argument never grows to 64 bits
    EXPECT_EQ(Wide(u"%lld", -1), u"-1");
    EXPECT_EQ(Wide(u"%llu", 4294967295u), u"4294967295");
    EXPECT_EQ(Wide(u"%lld", -5000000000ll), u"-5000000000");
    // The low 32 bits remain: 5000000001 - 4294967296 = 705032705.
    EXPECT_EQ(Wide(u"%d", 5000000001ll), u"705032705");  // no modifier: 32 bits
    EXPECT_EQ(Wide(u"%hu", -1), u"65535");
    // Small types keep their sign when widened: an unsigned byte of 200 stays 200, and a signed -3
    // stays -3.
    EXPECT_EQ(Wide(u"%u", static_cast<unsigned char>(200)), u"200");
    EXPECT_EQ(Wide(u"%d", static_cast<signed char>(-3)), u"-3");
}

}  // namespace
