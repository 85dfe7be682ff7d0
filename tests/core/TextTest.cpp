/*
 * Pins down the text helpers: bounded copies and appends, conversion between UTF-8, UTF-16 and the
 * Korean code page, number parsing and formatting, trimming, splitting and debug output. Failing
 * conversions return false or leave fallback text and report one line, which the tests read
 * through a reporter of their own or through a log capture. Buffer sizes count units including the
 * terminator, so many cases sit exactly at, or one past, the point where a text stops fitting. The
 * tests use their own buffers; the one list they keep at file level is cleared by the test that
 * fills it.
 */
#include "core/Error.h"
#include "core/Log.h"
#include "core/Text.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Text conversion reports its failures as errors and nothing else.
class ErrorCapture : public LogCapture {
public:
    // Checking in the destructor covers everything logged during the object's life, including
    // lines from calls made after a test's last explicit check. A line that is not an error makes
    // the two lists differ.
    ~ErrorCapture() { EXPECT_EQ(Errors(), Lines()); }
};

// The text functions stand below the logger: their failures go to whatever reporter is
// installed, and with none they still leave their fallback text.
std::vector<std::string> gReportedLines;

TEST(TextTest, FailuresGoToTheInstalledReporterWithoutTheLogger)
{
    gReportedLines.clear();
    // The lambda captures nothing, which is why the lines go to a list at file level.
    SetTextFailureReporter([](const char* line) { gReportedLines.push_back(line); });
    char16_t wide[8];
    EXPECT_FALSE(Utf8ToWide(wide, 8, "a\xff"));
    char16_t text[8];
    // The mismatch between %d and a text argument is detected and reported, and the format string
    // itself is left in the buffer as the fallback.
    SafeSwprintf(text, 8, u"%d", "not a number");
    SetTextFailureReporter(nullptr);
    ASSERT_EQ(gReportedLines.size(), 2u);
    EXPECT_EQ(gReportedLines[0], "Can't translate a\xff to UTF-8.");
    EXPECT_EQ(gReportedLines[1], "Text: format does not match its arguments; format=\"%d\"");
    EXPECT_EQ(std::u16string(text), u"%d");

    // With the reporter removed the call still returns false and still writes its fallback, but
    // the list stays at two lines.
    EXPECT_FALSE(Utf8ToWide(wide, 8, "b\xff"));
    EXPECT_EQ(gReportedLines.size(), 2u);
    EXPECT_EQ(wide[0], u'b');
}

TEST(TextTest, SafeStrcpyCutsTerminatesAndFills)
{
    char buffer[8];
    // Filling with 'x' first makes every byte the copy writes, or leaves alone, visible to the
    // checks.
    std::memset(buffer, 'x', sizeof buffer);
    SafeStrcpy(buffer, 4, "abcdef");
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'x');  // nothing past size

    std::memset(buffer, 'x', sizeof buffer);
    SafeStrcpy(buffer, 1, "abcdef");
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[1], 'x');

    std::memset(buffer, 'x', sizeof buffer);
    SafeStrcpy(buffer, 8, "ab");
    // The rest of the buffer is zeroed, not just the byte after the text. The explicit length of 8
    // is needed because a plain string comparison would stop at the first zero.
    EXPECT_EQ(std::string(buffer, 8), std::string("ab\0\0\0\0\0\0", 8));

    std::memset(buffer, 'x', sizeof buffer);
    // Size 0 leaves no room even for a terminator, so nothing at all is written; a null source, by
    // contrast, is copied as an empty text.
    SafeStrcpy(buffer, 0, "ab");
    EXPECT_EQ(buffer[0], 'x');
    SafeStrcpy(buffer, 8, nullptr);
    EXPECT_STREQ(buffer, "");
}

TEST(TextTest, WideCopiesAndCaseConversion)
{
    char16_t wide[8];
    SafeWcscpy(wide, 4, u"abcdef");
    EXPECT_EQ(std::u16string(wide), u"abc");
    SafeWcscpyUpper(wide, 8, u"aZ\uac00q");
    EXPECT_EQ(std::u16string(wide), u"AZ\uac00Q");
    SafeWcscpyLower(wide, 8, u"AbC\u00c9");  // only A-Z change
    EXPECT_EQ(std::u16string(wide), u"abc\u00c9");
    char narrow[8];
    SafeStrcpyLower(narrow, 4, "ABCDEF");
    EXPECT_STREQ(narrow, "abc");
    // The size limits what is kept, not what is read: the source has 14 characters, but its seven
    // letters and the terminator exactly fill 8 units.
    WcsRemoveChar(wide, 8, u"a,b,,c,d,e,f,g", u',');
    EXPECT_EQ(std::u16string(wide), u"abcdefg");
    WcsRemoveChar(wide, 3, u"a,b,c", u',');
    EXPECT_EQ(std::u16string(wide), u"ab");
}

TEST(TextTest, SafeStrcatAppendsWhatFits)
{
    char buffer[8] = "abc";
    SafeStrcat(buffer, 8, "de");
    EXPECT_STREQ(buffer, "abcde");
    // Five characters are in use and the terminator needs one more, so only "fg" of the new text
    // fits.
    SafeStrcat(buffer, 8, "fghij");
    EXPECT_STREQ(buffer, "abcdefg");
    SafeStrcat(buffer, 8, "xyz");  // already full
    EXPECT_STREQ(buffer, "abcdefg");

    // With no terminator inside the size, nothing can be appended; the last byte is overwritten
    // with a terminator, so 'd' is lost and "x" never arrives.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    SafeStrcat(unterminated, 4, "x");
    EXPECT_EQ(std::string(unterminated, 4), std::string("abc\0", 4));

    char16_t wide[6] = u"ab";
    SafeWcscat(wide, 6, u"cdefgh");
    EXPECT_EQ(std::u16string(wide), u"abcde");
}

TEST(TextTest, Comparisons)
{
    EXPECT_EQ(StrLength("abc"), 3u);
    EXPECT_EQ(WcsLength(u"\uac00\uac01"), 2u);
    // The counted length stops at the limit or at the terminator, whichever comes first.
    EXPECT_EQ(WcsLengthN(u"abcdef", 4), 4u);
    EXPECT_EQ(WcsLengthN(u"ab", 4), 2u);
    EXPECT_TRUE(StrEqual("abc", "abc"));
    EXPECT_FALSE(StrEqual("abc", "abd"));
    EXPECT_TRUE(WcsEqual(u"\uac00", u"\uac00"));
    EXPECT_FALSE(WcsEqual(u"ab", u"abc"));

    // StrCompare is held to exactly -1, 0 and 1, while the counted and caseless versions are
    // checked only for their sign.
    EXPECT_EQ(StrCompare("a", "b"), -1);
    EXPECT_EQ(StrCompare("b", "a"), 1);
    EXPECT_EQ(StrCompare("a", "a"), 0);
    EXPECT_EQ(StrCompare("\xe0", "a"), 1);  // unsigned byte order
    EXPECT_EQ(StrCompareN("abcx", "abcy", 3), 0);
    EXPECT_LT(StrCompareN("abcx", "abcy", 4), 0);
    // The count of 5 runs past both texts; the comparison ends at the terminator of "ab", which
    // puts the shorter text first.
    EXPECT_LT(StrCompareN("ab", "abc", 5), 0);
    EXPECT_GT(WcsCompareN(u"\uac01", u"\uac00", 1), 0);
    EXPECT_EQ(StrCompareNoCase("Hello", "hELLO"), 0);
    EXPECT_LT(StrCompareNoCase("apple", "Banana"), 0);
    EXPECT_GT(StrCompareNoCase("abc", "AB"), 0);
    EXPECT_EQ(WcsCompareNoCase(u"MiXeD", u"mixed"), 0);
    // Only ASCII letters are folded, so the two cases of an accented letter stay different.
    EXPECT_NE(WcsCompareNoCase(u"\u00c9", u"\u00e9"), 0);

    // The last four characters of each text are compared. If either text is shorter than that the
    // result is -1, whichever side it is on, so the value tells a match from a mismatch but cannot
    // be used for sorting.
    EXPECT_EQ(StrCompareTail("abc.tex", ".tex", 4), 0);
    EXPECT_EQ(StrCompareTail("ab", ".tex", 4), -1);
    EXPECT_EQ(StrCompareTail(".tex", "ab", 4), -1);
    EXPECT_NE(StrCompareTail("abc.png", ".tex", 4), 0);
}

TEST(TextTest, Utf8RoundTripIncludingSurrogatePairs)
{
    ErrorCapture log;
    const char* utf8 = "Race \xea\xb2\xbd\xec\xa3\xbc \xf0\x9f\x8f\x81 \xc3\xa9";
    char16_t wide[32];
    ASSERT_TRUE(Utf8ToWide(wide, 32, utf8));
    EXPECT_EQ(std::u16string(wide), u"Race \uacbd\uc8fc \U0001F3C1 \u00e9");
    char back[64];
    ASSERT_TRUE(WideToUtf8(back, sizeof back, wide));
    EXPECT_STREQ(back, utf8);

    EXPECT_EQ(Utf8ToUtf16(utf8), u"Race \uacbd\uc8fc \U0001F3C1 \u00e9");
    EXPECT_EQ(Utf16ToUtf8(u"Race \uacbd\uc8fc \U0001F3C1 \u00e9"), utf8);
    // The length of the view decides where the text ends, so an embedded zero is carried through
    // rather than ending the conversion.
    EXPECT_EQ(Utf8ToUtf16(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(Utf8ToUtf16(""), u"");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(TextTest, ACutWideTextNeverHalvesASurrogatePair)
{
    // The flag after "ab " takes units 4 and 5.
    const std::string flag = "ab \xF0\x9F\x8F\x81" "c";
    // The limit counts UTF-16 units without a terminator. Zero means an empty result, not "no
    // limit", and a limit beyond the text's six units changes nothing.
    const struct {
        std::size_t maxUnits;
        std::u16string expected;
    } cases[] = {
        {0, u""},
        {3, u"ab "},
        {4, u"ab "},                 // the pair would be halved: it goes whole, so not at all
        {5, u"ab \U0001F3C1"},
        {6, u"ab \U0001F3C1c"},
        {100, u"ab \U0001F3C1c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(flag, c.maxUnits), c.expected) << c.maxUnits;
}

TEST(TextTest, InvalidUtf8LogsOnceAndWidensTheBytes)
{
    const char* invalid[] = {
        "a\xff\x62",         // never a UTF-8 byte
        "a\xc0\x80",         // overlong NUL
        "\xe0\x9f\xbf",      // overlong three-byte form
        "\xed\xa0\x80",      // an encoded surrogate
        "\xf4\x90\x80\x80",  // above U+10FFFF
        "\xe3\x81",          // cut short
        "\x80",              // a lone continuation byte
    };
    for (const char* text : invalid) {
        // Made anew for each text, so the count below covers one conversion only. The Utf8ToUtf16
        // call comes after that count has been checked.
        ErrorCapture log;
        char16_t wide[16];
        EXPECT_FALSE(Utf8ToWide(wide, 16, text));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], std::string("Can't translate ") + text + " to UTF-8.");
        // The fallback turns each byte into one unit with its sign extended: 0x62 stays 0x0062,
        // but 0xff becomes 0xffff. The cast through signed char is needed because the signedness
        // of plain char depends on the platform.
        std::u16string widened;
        for (const char* p = text; *p; ++p)
            widened += static_cast<char16_t>(static_cast<signed char>(*p));
        EXPECT_EQ(std::u16string(wide), widened);
        EXPECT_FALSE(IsValidUtf8(text));
        EXPECT_EQ(Utf8ToUtf16(text), widened);
    }
}

TEST(TextTest, Utf8ThatDoesNotFitIsWidenedAndCut)
{
    ErrorCapture log;
    char16_t wide[4];
    // Four syllables need four units plus a terminator, one more than there is. The fallback then
    // widens bytes, not characters, so the three units left hold the bytes ea, b0 and 80 of the
    // first syllable alone.
    EXPECT_FALSE(Utf8ToWide(wide, 4, "\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80"));  // four syllables
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(std::u16string(wide), u"\uffea\uffb0\uff80");
    EXPECT_TRUE(Utf8ToWide(wide, 4, "abc"));  // exactly fits

    // With no room at all the call fails without touching the buffer, not even to terminate it.
    char16_t untouched[2] = {u'x', u'y'};
    EXPECT_FALSE(Utf8ToWide(untouched, 0, "a"));
    EXPECT_EQ(untouched[0], u'x');
}

TEST(TextTest, WideToUtf8Failures)
{
    ErrorCapture log;
    char utf8[16];
    // The literal is split because c is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_FALSE(WideToUtf8(utf8, sizeof utf8, u"ab\xdc00" u"c"));  // a lone low surrogate
    EXPECT_STREQ(utf8, "ab\x00");  // the 7-bit copy: 0xDC00 keeps no low bits
    EXPECT_FALSE(WideToUtf8(utf8, 4, u"\uac00\uac01"));  // six bytes do not fit in three
    // The low seven bits of U+AC00 are all zero, so the fallback copy starts with a terminator and
    // reads as empty.
    EXPECT_STREQ(utf8, "\x00");
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1], "Can't convert \xea\xb0\x80\xea\xb0\x81 to UTF-8.");
    // The string version falls back the same way: 0xD801 keeps only its low seven bits, which are
    // 1.
    EXPECT_EQ(Utf16ToUtf8(u"a\xd801"), "a\x01");
    EXPECT_EQ(log.Lines().size(), 3u);
}

TEST(TextTest, FallbackConversions)
{
    char16_t wide[8];
    WidenBytes(wide, 8, "A\x80\xff");
    EXPECT_EQ(std::u16string(wide), u"A\uff80\uffff");
    WidenBytes(wide, 3, "abcdef");
    EXPECT_EQ(std::u16string(wide), u"ab");
    char narrow[8];
    // Each unit keeps its low seven bits: 0x00C1 and 0xAC41 both become 0x41, which is 'A'.
    NarrowTo7Bit(narrow, 8, u"Az\u00c1\uac41");
    EXPECT_STREQ(narrow, "AzAA");
    NarrowTo7Bit(narrow, 2, u"xyz");
    EXPECT_STREQ(narrow, "x");
}

TEST(TextTest, AnsiCodePageIsKorean)
{
    ErrorCapture log;
    char16_t wide[8];
    EXPECT_TRUE(AnsiToWide(wide, 8, "\xc7\xd1\xb1\xdb!"));
    EXPECT_EQ(std::u16string(wide), u"\ud55c\uae00!");
    char ansi[8];
    WideToAnsi(ansi, sizeof ansi, u"\uac00\ub098");
    EXPECT_STREQ(ansi, "\xb0\xa1\xb3\xaa");
    EXPECT_TRUE(log.Lines().empty());

    // The fallback is the same byte widening as for UTF-8, and the "(ansi)" in the message tells
    // the two failures apart.
    EXPECT_FALSE(AnsiToWide(wide, 8, "a\xff\xfe"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Can't translate a\xff\xfe(ansi) to Wide.");
    EXPECT_EQ(std::u16string(wide), u"a\uffff\ufffe");

    // Each two-byte pair is one syllable, so two units and a terminator are needed where only two
    // units are given.
    EXPECT_FALSE(AnsiToWide(wide, 2, "\xc7\xd1\xb1\xdb"));  // does not fit
    EXPECT_EQ(log.Lines().size(), 2u);

    // The emoji is the surrogate pair D83D DE00. Cut to seven bits, its halves become 0x3D, which
    // is '=', and zero, which ends the text after "x=".
    WideToAnsi(ansi, sizeof ansi, u"x\U0001F600");  // no emoji in CP949
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[2], "Can't convert x\xf0\x9f\x98\x80 to ansi.");
    EXPECT_STREQ(ansi, "x=\x00");
}

TEST(TextTest, EucKrHoldsKsX1001OnlyAndSaysSoSilently)
{
    ErrorCapture log;
    struct Case {
        const char16_t* text;
        bool fits;
    };
    const Case cases[] = {
        {u"", true},
        {u"Racer 12", true},
        {u"\ud55c\uae00", true},          // Hangul of KS X 1001
        {u"\u3131", true},                 // a compatibility jamo
        {u"\ub620", false},                // a syllable only CP949 adds
        {u"\uffa5", false},                // a halfwidth jamo
        {u"a\U0001F600", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitsEucKr(c.text), c.fits) << static_cast<int>(c.text[0]);
    EXPECT_TRUE(FitsEucKr(nullptr));
    const char16_t loneSurrogate[] = {u'a', static_cast<char16_t>(0xD800), 0};
    EXPECT_FALSE(FitsEucKr(loneSurrogate));
    // A long text is converted whole, not cut at a buffer's end.
    const std::u16string longText(3000, u'\uac00');
    EXPECT_TRUE(FitsEucKr(longText.c_str()));
    // The one syllable that does not fit stands at the very end, so a check that gave up partway
    // through a long text would wrongly accept it.
    EXPECT_FALSE(FitsEucKr((longText + u"\ub620").c_str()));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(TextTest, FormatThousands)
{
    struct Case {
        int value;
        std::size_t count;
        const char16_t* expected;
    };
    // The count includes the terminator: "1,234,567" has nine characters and fits in 10. Digits
    // are laid down from the lowest, so 12345 in 3 units leaves "45". The lowest int is written as
    // a subtraction because 2147483648 is not an int literal, and its size cannot be negated
    // within an int.
    const Case cases[] = {
        {1000000, 32, u"1,000,000"},
        {1000, 32, u"1,000"},
        {999, 32, u"999"},
        {0, 32, u"0"},
        {12, 32, u"12"},
        {2147483647, 32, u"2,147,483,647"},
        {-1234567, 32, u"-1,234,567"},
        {-2147483647 - 1, 32, u"-2,147,483,648"},
        {1234567, 10, u"1,234,567"},  // exactly fits
        {12345, 3, u"45"},            // too small: the lowest digits, as they fell
        {1234, 5, u"1234"},           // no room left for the comma
        {0, 1, u""},
    };
    for (const Case& c : cases) {
        char16_t buffer[32];
        FormatThousands(buffer, c.count, c.value);
        EXPECT_EQ(std::u16string(buffer), c.expected) << c.value << " in " << c.count;
    }
}

TEST(TextTest, NumbersFromText)
{
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // not a digit. Text with no number gives 0, and values out of range are held at the nearest
    // int limit.
    EXPECT_EQ(WcsToInt(u"  42abc"), 42);
    EXPECT_EQ(WcsToInt(u"-17"), -17);
    EXPECT_EQ(WcsToInt(u"+5"), 5);
    EXPECT_EQ(WcsToInt(u"x5"), 0);
    EXPECT_EQ(WcsToInt(u"99999999999"), 2147483647);
    EXPECT_EQ(WcsToInt(u"-99999999999"), -2147483647 - 1);
    EXPECT_EQ(WcsToInt(nullptr), 0);

    EXPECT_FLOAT_EQ(WcsToFloat(u"3.25 km"), 3.25f);
    EXPECT_FLOAT_EQ(WcsToFloat(u" -1.5e2x"), -150.0f);
    EXPECT_FLOAT_EQ(WcsToFloat(u".5"), 0.5f);
    // An exponent letter without digits after it is not part of the number, so the 7 still counts.
    EXPECT_FLOAT_EQ(WcsToFloat(u"7e"), 7.0f);
    EXPECT_FLOAT_EQ(WcsToFloat(u"abc"), 0.0f);
    EXPECT_FLOAT_EQ(WcsToFloat(u"-"), 0.0f);

    // A percentage is taken of the second argument, so 50% of 300 is 150; without the sign that
    // argument is ignored. A bare "%" has no number and gives 0.
    EXPECT_FLOAT_EQ(ParseValueOrPercent("50%", 300), 150.0f);
    EXPECT_FLOAT_EQ(ParseValueOrPercent("0.25", 300), 0.25f);
    EXPECT_FLOAT_EQ(ParseValueOrPercent("12.5%", 1), 0.125f);
    EXPECT_FLOAT_EQ(ParseValueOrPercent("", 300), 0.0f);
    EXPECT_FLOAT_EQ(ParseValueOrPercent(nullptr, 300), 0.0f);
    EXPECT_FLOAT_EQ(ParseValueOrPercent("%", 300), 0.0f);
}

TEST(TextTest, Trims)
{
    // Trimming works in place, and each one-sided call leaves the other end alone. Tabs, line
    // breaks, vertical tabs and form feeds count as blanks; the space inside "ab c" stays.
    char16_t text[16] = u" \t\r\nab c\v\f ";
    WcsTrimRight(text);
    EXPECT_EQ(std::u16string(text), u" \t\r\nab c");
    WcsTrimLeft(text);
    EXPECT_EQ(std::u16string(text), u"ab c");
    char16_t blank[8] = u" \t ";
    WcsTrim(blank);
    EXPECT_EQ(std::u16string(blank), u"");
    char16_t both[8] = u"  x  ";
    WcsTrim(both);
    EXPECT_EQ(std::u16string(both), u"x");
}

TEST(TextTest, Duplicates)
{
    // The copy belongs to the caller and must be released with delete[]. A null source gives null,
    // not an empty copy.
    char* narrow = StrDup("abc");
    EXPECT_STREQ(narrow, "abc");
    delete[] narrow;
    char16_t* wide = WcsDup(u"\uac00b");
    EXPECT_EQ(std::u16string(wide), u"\uac00b");
    delete[] wide;
    EXPECT_EQ(StrDup(nullptr), nullptr);
    EXPECT_EQ(WcsDup(nullptr), nullptr);
}

TEST(TextTest, SplitString)
{
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // A separator closes the piece before it, so a leading or doubled one yields an empty piece
    // while a trailing one adds nothing: "a,,b," gives three pieces and "," gives one.
    const Case cases[] = {
        {"a,,b,", {"a", "", "b"}},
        {"", {}},
        {",", {""}},
        {"abc", {"abc"}},
        {",a", {"", "a"}},
    };
    for (const Case& c : cases) {
        // The entry already in the list must survive, since pieces are appended to it.
        std::vector<std::string> pieces{"kept"};
        SplitString(c.text, ',', pieces);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << c.text;
    }
}

TEST(TextTest, DebugPrintShowsTheLastTwoPathComponents)
{
    struct Case {
        const char* file;
        const char* expected;
    };
    // Both kinds of slash separate components. The path starting with "./" comes out whole, and a
    // null file drops the whole prefix along with the line number.
    const Case cases[] = {
        {"d:\\src\\core\\text", "core\\text(12) : x"},
        {"/home/me/src/core/Text.cpp", "core/Text.cpp(12) : x"},
        {"core/Text.cpp", "core/Text.cpp(12) : x"},
        {"./a/b/c", "./a/b/c(12) : x"},
        {nullptr, "x"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        DebugPrint(c.file, 12, "x");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    }
    testing::internal::CaptureStdout();
    // The formatted message is cut to 255 characters, not counting the file prefix. "bad token '"
    // takes 11 of them, which leaves 244 of the 300 y's and no closing quote.
    DebugPrintf("a/b/c.g", 3, "bad token '%s'", std::string(300, 'y').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "b/c.g(3) : bad token '" + std::string(255 - 11, 'y'));
}

TEST(TextTest, ErrorMessageIsFormattedAndCut)
{
    Error error("Could not find widget '%s'", "okBtn");
    EXPECT_STREQ(error.Message(), "Could not find widget 'okBtn'");
    Error copy = error;
    EXPECT_STREQ(copy.message, "Could not find widget 'okBtn'");
    Error longError("%s", std::string(2000, 'z').c_str());
    // The message holds 1023 characters and a terminator; the rest of the 2000 is dropped.
    EXPECT_EQ(std::strlen(longError.message), 1023u);
}

}  // namespace
