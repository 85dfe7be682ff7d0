#pragma once
// Text: bounded copies and formatting into fixed buffers, encoding conversions, the debugger print.
//
// Narrow text is UTF-8 bytes (file names, keys, data text, log messages); wide text is UTF-16
// (char16_t), everything shown to the player. Every bounded operation takes the destination and
// its size in elements, terminator included, and always leaves a terminated string.

#include <cstdarg>
#include <cstddef>

// Formats with the program's own narrow engine; returns the number of bytes in the buffer.
// The buffer always holds the first size-1 bytes of the full text (or all of it when it fits).
int SafeSnprintf(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int SafeVsnprintf(char* buffer, std::size_t size, const char* format, va_list args);

// Writes text to standard output, as "%s(%d) : %s" with the file cut to its last two path
// components when a file is given, and flushes.
void DebugPrint(const char* file, int line, const char* text);
void DebugPrintf(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
