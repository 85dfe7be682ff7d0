#pragma once
// Text formatting that is safe inside a fatal-signal handler.
//
// The crash path may run while the heap, stdio or a lock of the crashed program is broken, so it
// formats with this small printf of its own: no allocation, no locale, no locks. It knows the
// conversions the crash report uses: %d %i %u %x %X %s %c %p %% with the flags '0' and '-', a
// width, and the sizes l, ll and z. Anything else is copied as it stands.
//
//     char line[256];
//     CrashFormat(line, sizeof line, "RZ caused %s (0x%08x) at %04x:%016llx.", name, code, cs, ip);

#include <cstdarg>
#include <cstddef>

// Formats into buffer (size bytes, always terminated, cut when too long); returns the length.
int CrashFormat(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int CrashVFormat(char* buffer, std::size_t size, const char* format, va_list args);
