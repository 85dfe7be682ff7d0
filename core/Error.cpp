#include "core/Error.h"

#include "core/Text.h"

Error::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SafeVsnprintf(message, sizeof message, format, args);
    va_end(args);
}
