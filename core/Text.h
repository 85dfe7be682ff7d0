#pragma once
// Text: bounded copies and formatting into fixed buffers, comparisons, encoding conversions,
// trimming and splitting, number text, the debugger print.
//
// Narrow text is UTF-8 bytes (file names, keys, data text, log messages); wide text is UTF-16
// (char16_t), everything shown to the player. Every bounded operation takes the destination and
// its size in elements (bytes or wide characters), terminator included, and always leaves a
// terminated string; a size of 0 leaves the destination untouched. A null source reads as "".
//
// Formatting uses the program's engines (core/Format.h). Narrow formats written in the program
// go through SafeSnprintf (checked by the compiler). Wide formats and every format that comes
// from data go through the typed forms (SafeSwprintf, SafeSwprintfPositional, SafeSnprintfArgs):
// when such a format does not match the arguments, the buffer gets the format's raw text and one
// failure is reported (see "Failure reports" below), e.g.
//     SafeSwprintfPositional(text, 256, LookupString("str_tip_delete_option"), name, count);

#include "core/Format.h"
#include "core/TextUtf.h"

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Bounded copy and append ---------------------------------------------------------------------

// Copies at most size-1 bytes and fills the rest of the first size-1 bytes with NULs.
void SafeStrcpy(char* dst, std::size_t size, const char* src);
void SafeWcscpy(char16_t* dst, std::size_t count, const char16_t* src);
// Copies at most size-1 elements, turning A-Z into a-z (or a-z into A-Z).
void SafeStrcpyLower(char* dst, std::size_t size, const char* src);
void SafeWcscpyLower(char16_t* dst, std::size_t count, const char16_t* src);
void SafeWcscpyUpper(char16_t* dst, std::size_t count, const char16_t* src);
// Appends as much of src as fits before position size-1. When dst holds no terminator in its
// first size-1 elements, only dst[size-1] is set to 0.
void SafeStrcat(char* dst, std::size_t size, const char* src);
void SafeWcscat(char16_t* dst, std::size_t count, const char16_t* src);
// Copies src without any ch, at most count-1 characters.
void WcsRemoveChar(char16_t* dst, std::size_t count, const char16_t* src, char16_t ch);

// Bounded formatting ---------------------------------------------------------------------------
// Each returns the number of elements in the buffer: the whole text when it fits, else its
// first size-1 elements.

int SafeSnprintf(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int SafeVsnprintf(char* buffer, std::size_t size, const char* format, va_list args);
// Narrow formatting of a format that comes from data.
int SafeSnprintfArgs(char* buffer, std::size_t size, const char* format, FormatArgs args);

// Wide formatting; SafeVswprintf trusts its format as the C library does (program formats only).
int SafeSwprintfArgs(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs args);
int SafeVswprintf(char16_t* buffer, std::size_t count, const char16_t* format, va_list args);
template <typename... Args>
int SafeSwprintf(char16_t* buffer, std::size_t count, const char16_t* format, Args... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};  // the extra one keeps the array non-empty
    return SafeSwprintfArgs(buffer, count, format, FormatArgs(list, sizeof...(Args)));
}

// Positional wide formatting ("%1!s!" items, Korean postposition markers). A malformed format,
// like a mismatched one, leaves the raw format text and reports one failure.
int SafeSwprintfPositionalArgs(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs args);
template <typename... Args>
int SafeSwprintfPositional(char16_t* buffer, std::size_t count, const char16_t* format, Args... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return SafeSwprintfPositionalArgs(buffer, count, format, FormatArgs(list, sizeof...(Args)));
}

// Comparison and length -------------------------------------------------------------------------

std::size_t StrLength(const char* text);
std::size_t WcsLength(const char16_t* text);
// Length bounded by max.
std::size_t WcsLengthN(const char16_t* text, std::size_t max);
bool StrEqual(const char* a, const char* b);
bool WcsEqual(const char16_t* a, const char16_t* b);
// -1, 0 or 1 by unsigned byte order.
int StrCompare(const char* a, const char* b);
// Compare at most n elements; negative, 0 or positive.
int StrCompareN(const char* a, const char* b, std::size_t n);
int WcsCompareN(const char16_t* a, const char16_t* b, std::size_t n);
// Compare with A-Z folded to a-z; negative, 0 or positive.
int StrCompareNoCase(const char* a, const char* b);
int WcsCompareNoCase(const char16_t* a, const char16_t* b);
// Compares the last n bytes of both texts; -1 when either is shorter than n.
int StrCompareTail(const char* a, const char* b, std::size_t n);

// Failure reports ------------------------------------------------------------------------------
// A text function that fails (a conversion that cannot be made, a format that does not match its
// arguments) reports one finished line to the reporter. The logger installs itself as the
// reporter when logging is switched on (core/Log.h), so these lines reach the log as errors; with
// no reporter they go nowhere. Text itself never calls the logger: the logger formats through it.
using TextFailureReporter = void (*)(const char* line);
void SetTextFailureReporter(TextFailureReporter reporter);

// Conversion between encodings -------------------------------------------------------------------
// Each failure reports one line (above) and leaves a fallback text, so the destination is always
// usable.

// UTF-8 to wide; false (and the bytes widened) when the text is not valid UTF-8 or does not fit.
// Nothing is written when count < 1.
bool Utf8ToWide(char16_t* wide, std::size_t count, const char* utf8);
// Wide to UTF-8; false (and the 7-bit fallback) on a lone surrogate or when it does not fit.
bool WideToUtf8(char* utf8, std::size_t size, const char16_t* wide);
// The ANSI code page (CP949, Korean) to wide and back.
bool AnsiToWide(char16_t* wide, std::size_t count, const char* text);
void WideToAnsi(char* text, std::size_t size, const char16_t* wide);
// Whether every character of the text has a code in strict EUC-KR (KS X 1001; the Hangul that
// only CP949 adds has none). Nothing is reported; null is an empty text.
bool FitsEucKr(const char16_t* wide);
// The fallbacks WidenBytes and NarrowTo7Bit are in core/TextUtf.h.

// Unbounded forms for std strings, with the same logging and fallbacks.
std::u16string Utf8ToUtf16(std::string_view utf8);
// The same, cut to at most maxUnits code units; a surrogate pair the cut would halve goes whole.
std::u16string Utf8ToUtf16(std::string_view utf8, std::size_t maxUnits);
std::string Utf16ToUtf8(std::u16string_view wide);
bool IsValidUtf8(std::string_view text);

// Numbers and other helpers ----------------------------------------------------------------------

// The number at the start of a wide text (after white space); 0 when there is none.
float WcsToFloat(const char16_t* text);
int WcsToInt(const char16_t* text);  // saturates at the int range
// The number at the start of the text; when the text ends in '%', that number * base / 100.
float ParseValueOrPercent(const char* text, float base);
// Decimal text with ',' between groups of three digits ("1,000,000"); a negative value gets '-'.
// When the buffer is too small it keeps the lowest digits that fitted.
void FormatThousands(char16_t* buffer, std::size_t count, int value);

// Remove leading, trailing or both kinds of white space (" \t\n\v\f\r") in place.
void WcsTrimLeft(char16_t* text);
void WcsTrimRight(char16_t* text);
void WcsTrim(char16_t* text);

// Copies made with new[]; the caller delete[]s them. Null for a null text.
char* StrDup(const char* text);
char16_t* WcsDup(const char16_t* text);

// Appends each piece between separators to pieces ("a,,b," gives "a", "", "b").
void SplitString(const char* text, char separator, std::vector<std::string>& pieces);

// Writes text to standard output, as "%s(%d) : %s" with the file cut to its last two path
// components when a file is given, and flushes.
void DebugPrint(const char* file, int line, const char* text);
void DebugPrintf(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
