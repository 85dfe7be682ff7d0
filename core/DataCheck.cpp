/*
 * Builds and verifies the line that lets a reader tell whether a data text still has the length
 * and MD5 digest it was written with. The writing side formats that line; the checking side parses
 * the same layout from the front of a buffer, helped by small parsers that eat a string_view from
 * the left. The outcome carries the line's length, so the caller can step over it even when the
 * text is damaged.
 */
#include "core/DataCheck.h"

#include "core/Md5.h"
#include "core/Text.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kDigestHexLength = 32;

// Reads "<digits>" at text; false when there are none or too many.
bool ReadLength(std::string_view& text, std::size_t& value)
{
    value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        // A 16th digit is refused, which keeps the value below 10^15 and clear of overflow in a
        // 64-bit size_t.
        if (digits == 15)
            return false;
        value = value * 10 + static_cast<std::size_t>(text[digits] - '0');
        ++digits;
    }
    text.remove_prefix(digits);
    return digits > 0;
}

// Removes word from the front of text; on a mismatch text stays untouched.
bool Take(std::string_view& text, std::string_view word)
{
    if (text.substr(0, word.size()) != word)
        return false;
    text.remove_prefix(word.size());
    return true;
}

DataCheck Damaged(std::size_t lineLength, std::string problem)
{
    DataCheck check;
    check.result = DataCheckResult::Damaged;
    check.lineLength = lineLength;
    check.problem = std::move(problem);
    return check;
}

}  // namespace

std::string MakeDataCheckLine(std::string_view text)
{
    char line[96];
    // At most 79 characters: 13 of prefix, 7, up to 20 digits, 5, 32 of digest and CR LF.
    SafeSnprintf(line, sizeof line, "%s bytes=%zu md5=%s\r\n", kDataCheckPrefix, text.size(),
                 Md5Hex(text.data(), text.size()).c_str());
    return line;
}

DataCheck CheckBuiltData(const char* bytes, std::size_t length)
{
    const std::size_t prefixLength = sizeof kDataCheckPrefix - 1;
    if (!bytes || length < prefixLength || std::memcmp(bytes, kDataCheckPrefix, prefixLength) != 0)
        return {};
    // The line, up to and with its line end (CR LF, LF or CR).
    std::size_t textEnd = 0;
    while (textEnd < length && bytes[textEnd] != '\r' && bytes[textEnd] != '\n')
        ++textEnd;
    std::size_t lineLength = textEnd;
    if (lineLength < length && bytes[lineLength] == '\r')
        ++lineLength;
    if (lineLength < length && bytes[lineLength] == '\n')
        ++lineLength;
    std::string_view line(bytes, textEnd);
    line.remove_prefix(prefixLength);
    std::size_t expected = 0;
    // What remains after " md5=" must be exactly the digest, so even one trailing blank makes the
    // line unreadable.
    if (!Take(line, " bytes=") || !ReadLength(line, expected) || !Take(line, " md5=") ||
        line.size() != kDigestHexLength)
        return Damaged(lineLength, "check line unreadable");
    const std::size_t actual = length - lineLength;
    char problem[96];
    // Lengths go first, as they tell a cut from a change: bytes=5123 with 5000 bytes following
    // gives "cut short: 5000 of 5123 bytes". The cut flag makes TakeCheckLine silence the parser's
    // own errors.
    if (actual < expected) {
        SafeSnprintf(problem, sizeof problem, "cut short: %zu of %zu bytes", actual, expected);
        DataCheck check = Damaged(lineLength, problem);
        check.cut = true;
        return check;
    }
    if (actual > expected) {
        SafeSnprintf(problem, sizeof problem, "longer than built: %zu bytes, not %zu", actual, expected);
        return Damaged(lineLength, problem);
    }
    // Compared as text, so the letter case of the hex digits counts.
    if (Md5Hex(bytes + lineLength, actual) != line)
        return Damaged(lineLength, "changed since it was built");
    DataCheck check;
    check.result = DataCheckResult::Intact;
    check.lineLength = lineLength;
    return check;
}
