// Fuzzes the encoding conversions with arbitrary bytes: UTF-8 to UTF-16 and back, UTF-16 to
// UTF-8, the CP949 code page, into destinations of every small size (each one exactly as large
// as stated, so the sanitizer sees any write past it).
//
// Input: byte 0 chooses the destination size; the rest is the text (read as UTF-8 or CP949,
// and, pairwise, as UTF-16).

#include "core/Text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename Char>
bool TerminatedWithin(const std::vector<Char>& buffer)
{
    for (Char c : buffer)
        if (c == 0)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t count = data[0] % 48 + 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* text = bytes.c_str();  // up to the first NUL
    const std::size_t textLength = std::strlen(text);

    // UTF-8 to wide, bounded.
    std::vector<char16_t> wide(count);
    const bool converted = Utf8ToWide(wide.data(), count, text);
    Check(TerminatedWithin(wide));
    const bool valid = IsValidUtf8(std::string_view(text, textLength));
    const std::u16string unbounded = Utf8ToUtf16(std::string_view(text, textLength));
    if (valid) {
        Check(Utf16ToUtf8(unbounded) == std::string(text, textLength));
        Check(converted == (unbounded.size() < count));
        if (converted) {
            Check(std::u16string(wide.data()) == unbounded);
            std::vector<char> back(textLength + 1);
            Check(WideToUtf8(back.data(), back.size(), wide.data()));
            Check(std::strcmp(back.data(), text) == 0);
        }
    } else {
        Check(!converted);
        Check(unbounded.size() == textLength);  // one wide character per byte
    }

    // The same bytes as UTF-16, into a bounded UTF-8 buffer and unbounded.
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
    units.resize(WcsLength(units.c_str()));
    std::vector<char> narrow(count);
    WideToUtf8(narrow.data(), count, units.c_str());
    Check(TerminatedWithin(narrow));
    std::vector<char> roomy(units.size() * 3 + 1);
    if (WideToUtf8(roomy.data(), roomy.size(), units.c_str())) {  // valid UTF-16
        Check(Utf16ToUtf8(units) == roomy.data());
        Check(IsValidUtf8(roomy.data()));
        Check(Utf8ToUtf16(roomy.data()) == units);
    }

    // The Korean code page both ways.
    AnsiToWide(wide.data(), count, text);
    Check(TerminatedWithin(wide));
    WideToAnsi(narrow.data(), count, units.c_str());
    Check(TerminatedWithin(narrow));

    // The fallbacks.
    WidenBytes(wide.data(), count, text);
    Check(WcsLength(wide.data()) == std::min(textLength, count - 1));
    NarrowTo7Bit(narrow.data(), count, units.c_str());
    Check(TerminatedWithin(narrow));
    return 0;
}
