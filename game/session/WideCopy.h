#pragma once
// CopyWide: copies a NUL-terminated UTF-16 text into a fixed wide field of the session's
// models, cut to fit and always terminated; a null text leaves the field empty.
//
//     char16_t name[kPlayerNameSize];
//     CopyWide(name, info.name);

#include <cstddef>

template <std::size_t N>
void CopyWide(char16_t (&out)[N], const char16_t* text)
{
    std::size_t n = 0;
    if (text) {
        for (; n + 1 < N && text[n] != 0; ++n)
            out[n] = text[n];
    }
    out[n] = 0;
}
