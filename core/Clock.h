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

// The calendar time of a wall-clock time in the local time zone; safe on any thread.
std::tm LocalTime(std::time_t time);

// Converts a tick count at the given frequency (ticks per second) to milliseconds without
// overflowing for any count a process can reach.
std::uint64_t TicksToMilliseconds(std::uint64_t ticks, std::uint64_t frequency);

// Writes "mm:ss.mmm" (minutes within the hour) into buffer; returns its length.
int FormatTimeMs(char16_t* buffer, std::size_t count, std::int32_t milliseconds);
// Reads "m:ss.mmm"-style text back into milliseconds; an empty text gives 0.
std::int32_t ParseTimeMs(const char* text);
