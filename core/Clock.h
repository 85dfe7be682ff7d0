#pragma once
// The millisecond clock and the time text of lap and race times.
//
// GetMilliseconds counts from its first call (which returns 0) on the monotonic clock, as an
// unsigned 32-bit number that wraps after about 49.7 days; differences of two times stay correct
// across the wrap when taken modulo 2^32.

#include <cstddef>
#include <cstdint>
#include <ctime>

std::uint32_t GetMilliseconds();

// Times a run of steps on GetMilliseconds: each Lap gives the milliseconds since the one before
// (the first since construction).
//
//     LapTimer timer;  LoadA();  const std::uint32_t aMs = timer.Lap();  LoadB();  ... timer.Lap()
class LapTimer {
public:
    LapTimer() : mark(GetMilliseconds()) {}
    std::uint32_t Lap()
    {
        const std::uint32_t now = GetMilliseconds();
        const std::uint32_t ms = now - mark;
        mark = now;
        return ms;
    }
    std::uint32_t LastMark() const { return mark; }   // the clock at the last lap

private:
    std::uint32_t mark;
};

// The calendar time of a wall-clock time in the local time zone; safe on any thread.
std::tm LocalTime(std::time_t time);

// Converts a tick count at the given frequency (ticks per second) to milliseconds without
// overflowing for any count a process can reach.
std::uint64_t TicksToMilliseconds(std::uint64_t ticks, std::uint64_t frequency);

// Writes "mm:ss.mmm" (minutes within the hour) into buffer; returns its length.
int FormatTimeMs(char16_t* buffer, std::size_t count, std::int32_t milliseconds);
// Reads "m:ss.mmm"-style text back into milliseconds; an empty text gives 0.
std::int32_t ParseTimeMs(const char* text);
