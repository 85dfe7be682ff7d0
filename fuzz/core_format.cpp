// Fuzzes the narrow, wide and positional printf engines with arbitrary formats, through the
// typed argument lists that data formats use (the engines check every item against its
// argument). Buffers are exactly as large as stated, so the sanitizer sees any write past them.
//
// Input: byte 0 chooses the buffer size and how the wide format is made; byte 1 the number of
// arguments (0-4) and bytes 2-5 which ones; the rest is the format.
// Checked: results and termination, that a small buffer holds the start of what a large one
// holds, and that the positional engine reads a va_list exactly as it reads typed arguments.

#include "core/Format.h"
#include "core/Text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLargeSize = 1 << 15;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const int kMarker = 0;

const FormatArg kPool[] = {
    FormatArg(42),
    FormatArg(-1),
    FormatArg(INT32_MIN),
    FormatArg(std::int64_t{1} << 40),
    FormatArg(INT64_MIN),
    FormatArg(3.25),
    FormatArg(-1e300),
    FormatArg(4.9e-324),
    FormatArg(NAN),
    FormatArg("narrow \xc3\xbc"),
    FormatArg("bad \xff utf-8"),
    FormatArg(static_cast<const char*>(nullptr)),
    FormatArg(u"wide \ud55c"),
    FormatArg(u"lone \xd800"),
    FormatArg(static_cast<const char16_t*>(nullptr)),
    FormatArg(static_cast<const void*>(&kMarker)),
};
constexpr std::size_t kPoolSize = sizeof kPool / sizeof kPool[0];

// The engine's result against what it left in the buffer.
template <typename Char>
void CheckResult(int result, const std::vector<Char>& buffer)
{
    Check(result >= kFormatMismatch);
    if (result >= 0 && static_cast<std::size_t>(result) < buffer.size())
        Check(buffer[static_cast<std::size_t>(result)] == 0);
}

// A wrapper's text in a small buffer is the start of its text in a large one.
template <typename Char, typename Wrapper>
void CheckWrapper(std::size_t size, Wrapper wrapper)
{
    std::vector<Char> small(size);
    static std::vector<Char> large(kLargeSize);  // made once: fresh pages for every run cost more than the run
    const int smallLength = wrapper(small.data(), size);
    const int largeLength = wrapper(large.data(), kLargeSize);
    Check(smallLength >= 0 && static_cast<std::size_t>(smallLength) < size && small[smallLength] == 0);
    Check(largeLength >= 0 && static_cast<std::size_t>(largeLength) < kLargeSize && large[largeLength] == 0);
    if (static_cast<std::size_t>(largeLength) + 1 < kLargeSize) {  // the large one was not cut
        Check(smallLength == std::min(largeLength, static_cast<int>(size) - 1));
        Check(std::memcmp(small.data(), large.data(), static_cast<std::size_t>(smallLength) * sizeof(Char)) == 0);
    }
}

// Six arguments of six kinds through the va_list engine.
int PositionalV(char16_t* buffer, std::size_t count, const char16_t* format, ...)
{
    static const FormatArgKind kKinds[] = {FormatArgKind::Int,      FormatArgKind::Double, FormatArgKind::Text,
                                           FormatArgKind::WideText, FormatArgKind::Int64,  FormatArgKind::Pointer};
    va_list args;
    va_start(args, format);
    const int result = FormatWidePositionalV(buffer, count, format, kKinds, 6, args);
    va_end(args);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    const std::size_t bufferSize = data[0] % 64 + 1;
    const bool pairwise = data[0] & 0x80;
    FormatArg chosen[4];
    const std::size_t argCount = data[1] % 5;
    for (std::size_t i = 0; i < argCount; ++i)
        chosen[i] = kPool[data[2 + i] % kPoolSize];
    const FormatArgs args(chosen, argCount);

    const std::string narrow(reinterpret_cast<const char*>(data + 6), size - 6);
    std::u16string wide;
    if (pairwise) {
        wide.resize(narrow.size() / 2);
        std::memcpy(wide.data(), narrow.data(), wide.size() * sizeof(char16_t));
    } else {
        for (char c : narrow)
            wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    }

    // Narrow engine.
    std::vector<char> narrowBuffer(bufferSize);
    CheckResult(FormatNarrow(narrowBuffer.data(), bufferSize, narrow.c_str(), args), narrowBuffer);
    CheckWrapper<char>(bufferSize, [&](char* b, std::size_t n) { return SafeSnprintfArgs(b, n, narrow.c_str(), args); });

    // Wide engine.
    std::vector<char16_t> wideBuffer(bufferSize);
    CheckResult(FormatWide(wideBuffer.data(), bufferSize, wide.c_str(), args), wideBuffer);
    CheckWrapper<char16_t>(bufferSize,
                           [&](char16_t* b, std::size_t n) { return SafeSwprintfArgs(b, n, wide.c_str(), args); });

    // Positional engine, typed and over a va_list.
    const int typed = FormatWidePositional(wideBuffer.data(), bufferSize, wide.c_str(), args);
    CheckResult(typed, wideBuffer);
    CheckWrapper<char16_t>(bufferSize, [&](char16_t* b, std::size_t n) {
        return SafeSwprintfPositionalArgs(b, n, wide.c_str(), args);
    });
    static std::vector<char16_t> viaList(kLargeSize);
    static std::vector<char16_t> viaTyped(kLargeSize);
    const FormatArg six[] = {7, 2.5, "text", u"\ud14d\uc2a4\ud2b8", std::int64_t{-1}, static_cast<const void*>(&kMarker)};
    const int fromList = PositionalV(viaList.data(), kLargeSize, wide.c_str(), 7, 2.5, "text",
                                     u"\ud14d\uc2a4\ud2b8", std::int64_t{-1}, static_cast<const void*>(&kMarker));
    const int fromTyped = FormatWidePositional(viaTyped.data(), kLargeSize, wide.c_str(), FormatArgs(six, 6));
    Check(fromList == fromTyped);
    if (fromList >= 0 && static_cast<std::size_t>(fromList) < kLargeSize)
        Check(std::u16string(viaList.data()) == viaTyped.data());
    return 0;
}
