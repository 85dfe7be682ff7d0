/*
 * Decodes a device's UTF-8 name one character at a time into UTF-16. The lead byte fixes how many
 * bytes follow, and the code point is checked before it is written.
 */
#include "device/InputDevice.h"

std::u16string Device::WidenName(const std::string& utf8)
{
    constexpr char32_t kReplacement = 0xFFFD;
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const unsigned lead = *p++;
        int more;
        char32_t code;
        char32_t least;
        if (lead < 0x80) {
            out.push_back(char16_t(lead));
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            more = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, code = lead & 0x07, least = 0x10000;
        } else {
            out.push_back(char16_t(kReplacement));
            continue;
        }
        bool valid = true;
        for (int i = 0; i < more; ++i) {
            // The offending byte is left unread and starts the next character: C3 41 gives U+FFFD,
            // then "A".
            if (p >= end || (*p & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (*p++ & 0x3F);
        }
        // least rejects overlong forms: C0 80 decodes to 0, below 0x80.
        if (!valid || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = kReplacement;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}
