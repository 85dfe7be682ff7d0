/*
 * Reads the monotonic clock in milliseconds and converts race times to and from text.
 * GetMilliseconds passes the nanoseconds since its first call through TicksToMilliseconds.
 * FormatTimeMs and ParseTimeMs share the mm:ss.mmm form, but whole hours are dropped when
 * formatting.
 */
#include "core/Clock.h"

#include <ctime>

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000ull;

std::uint64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

std::tm LocalTime(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

// The frequency must not be zero. At 1 GHz, 2500000000 ticks give 2 * 1000 for the whole seconds
// plus 500 for the remainder, 2500 in all.
std::uint64_t TicksToMilliseconds(std::uint64_t ticks, std::uint64_t frequency)
{
    // Whole seconds and the remainder apart: ticks * 1000 alone overflows after ~213 days at 1 GHz.
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

std::uint32_t GetMilliseconds()
{
    // Set on the first call, before the clock is read again below, so the difference cannot be
    // negative.
    static const std::uint64_t start = MonotonicNanoseconds();
    return static_cast<std::uint32_t>(TicksToMilliseconds(MonotonicNanoseconds() - start, kNanosecondsPerSecond));
}

int FormatTimeMs(char16_t* buffer, std::size_t count, std::int32_t milliseconds)
{
    if (count == 0)
        return 0;
    // "%02d:%02d.%03d" of minutes within the hour, seconds and milliseconds.
    const std::int32_t t = milliseconds < 0 ? 0 : milliseconds;
    const int fields[3] = {t % 3600000 / 60000, t % 60000 / 1000, t % 1000};
    char16_t text[10];
    int n = 0;
    text[n++] = static_cast<char16_t>(u'0' + fields[0] / 10);
    text[n++] = static_cast<char16_t>(u'0' + fields[0] % 10);
    text[n++] = u':';
    text[n++] = static_cast<char16_t>(u'0' + fields[1] / 10);
    text[n++] = static_cast<char16_t>(u'0' + fields[1] % 10);
    text[n++] = u'.';
    text[n++] = static_cast<char16_t>(u'0' + fields[2] / 100);
    text[n++] = static_cast<char16_t>(u'0' + fields[2] / 10 % 10);
    text[n++] = static_cast<char16_t>(u'0' + fields[2] % 10);
    // The count includes the terminator: 83456 ms reads 01:23.456, and a count of 6 cuts it to
    // 01:23.
    int length = n < static_cast<int>(count) - 1 ? n : static_cast<int>(count) - 1;
    for (int i = 0; i < length; ++i)
        buffer[i] = text[i];
    buffer[length] = 0;
    return length;
}

// Each separator scales the digits just read: "1:23.456" adds 60000, 23000 and 456 to give 83456.
// Other characters are skipped, a minus sign included.
std::int32_t ParseTimeMs(const char* text)
{
    std::int32_t total = 0;
    std::int32_t group = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '.') {
            total += group * 1000;
            group = 0;
        } else if (*p == ':') {
            total += group * 60000;
            group = 0;
        } else if (*p >= '0' && *p <= '9') {
            group = group * 10 + (*p - '0');
        }
    }
    return total + group;
}
