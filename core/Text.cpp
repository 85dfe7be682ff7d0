#include "core/Text.h"

#include <cstdio>
#include <cstring>

int SafeSnprintf(char* buffer, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = SafeVsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int SafeVsnprintf(char* buffer, std::size_t size, const char* format, va_list args)
{
    int r = std::vsnprintf(buffer, size, format, args);
    if (r >= 0 && static_cast<std::size_t>(r) < size)
        return r;
    buffer[size - 1] = 0;
    return static_cast<int>(size - 1);
}

void DebugPrint(const char* file, int line, const char* text)
{
    if (!file) {
        std::fputs(text, stdout);
    } else {
        // Keep the last two path components: "d:\src\core\text" prints as "core\text".
        const char* shown = file;
        if (file[0] != '.') {
            int separators = 0;
            for (const char* p = file + std::strlen(file); p > file; --p) {
                if (p[-1] == '/' || p[-1] == '\\') {
                    if (++separators == 2) {
                        shown = p;
                        break;
                    }
                }
            }
        }
        char out[512];
        SafeSnprintf(out, sizeof out, "%s(%d) : %s", shown, line, text);
        std::fputs(out, stdout);
    }
    std::fflush(stdout);
}

void DebugPrintf(const char* file, int line, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugPrint(file, line, text);
}
