/*
 * Helpers for names and texts crossing between the chat and community code and the server:
 * cutting, comparing, naming a failure and stamping the local time.
 */
#include "game/session/CommunityText.h"

#include "core/Format.h"
#include "core/StringTable.h"
#include "core/Text.h"

#include <ctime>

std::u16string CutText(const char16_t* text, std::size_t max)
{
    return std::u16string(text ? text : u"", text ? WcsLengthN(text, max) : 0);
}

bool SameName(const char16_t* a, const char16_t* b)
{
    char16_t left[kPlayerNameSize];
    char16_t right[kPlayerNameSize];
    SafeWcscpyLower(left, kPlayerNameSize, a);
    SafeWcscpyLower(right, kPlayerNameSize, b);
    return WcsEqual(left, right);
}

const char16_t* NameErrorText(int code)
{
    static const char* const kKeys[] = {"str_uname_too_short", "str_uname_too_long", "str_uname_unsupported_lang",
                                        "str_uname_mixup", "str_uname_abuse"};
    // Codes count from 1 and the table from 0, so code 1 reads kKeys[0] and code 5 kKeys[4].
    return code >= 1 && code <= 5 ? LookupString(kKeys[code - 1]) : u"";
}

void MakeTimeStamp(char (&out)[kTimeStampSize])
{
    const std::time_t t = std::time(nullptr);
    std::tm local = {};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0; 5 March 2024, 07:08:09 gives 20240305070809.
    SafeSnprintf(out, kTimeStampSize, "%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour, local.tm_min, local.tm_sec);
}
