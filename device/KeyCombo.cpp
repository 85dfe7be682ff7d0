/*
 * Packs key indices from configuration text into one 32-bit value and takes them out again. Parse
 * splits the text and looks up names, AddKey picks the byte from the kind of key, and SetByte does
 * the masking. "lcontrol+s" gives keys 28 and 30, packed as 0x1C75751E.
 */
#include "device/KeyCombo.h"

#include "device/InputNames.h"

#include <cstring>

namespace {

// Row numbers in the key-name table of InputNames.cpp; they must change along with it.
constexpr int kLControl = 28;
constexpr int kRControl = 86;
constexpr int kLShift = 41;
constexpr int kRShift = 53;
constexpr int kLMenu = 55;
constexpr int kRMenu = 89;

}  // namespace

KeyCombo KeyCombo::Parse(const char* text)
{
    KeyCombo combo;
    if (text == nullptr)
        return combo;
    // Without a plus the whole text is one name, blanks included, and even a modifier goes to the
    // main byte: "lcontrol" gives 0x7575751C.
    if (std::strchr(text, '+') == nullptr) {
        combo.SetByte(kMainByte, KeyIndexFromName(text));
        return combo;
    }
    char buffer[kMaxTextLength + 1];
    std::strncpy(buffer, text, kMaxTextLength);
    buffer[kMaxTextLength] = '\0';
    // The names between the separators ' ' and '+'; empty pieces are skipped.
    for (char* token = buffer;;) {
        char* end = token + std::strcspn(token, " +");
        // Noted before the separator is overwritten, or the first piece would already look like
        // the last.
        const bool last = *end == '\0';
        *end = '\0';
        if (*token != '\0') {
            const int key = KeyIndexFromName(token);
            // AddKey would put kNoKey in the main byte, so without this test "s+foo" would lose
            // its s.
            if (key != kNoKey)
                combo.AddKey(key);
        }
        if (last)
            break;
        token = end + 1;
    }
    return combo;
}

void KeyCombo::AddKey(int keyIndex)
{
    switch (keyIndex) {
    case kLControl:
    case kRControl:
        SetByte(kControlByte, keyIndex);
        break;
    case kLShift:
    case kRShift:
        SetByte(kShiftByte, keyIndex);
        break;
    case kLMenu:
    case kRMenu:
        SetByte(kAltByte, keyIndex);
        break;
    default:
        SetByte(kMainByte, keyIndex);
        break;
    }
}

void KeyCombo::SetByte(int byteNumber, int keyIndex)
{
    if (byteNumber < 0 || byteNumber > 3)
        return;
    // A number that does not fit a byte would alias some other key.
    const std::uint32_t key = keyIndex >= 0 && keyIndex <= 0xFF ? std::uint32_t(keyIndex) : kEmptyByte;
    const int shift = byteNumber * 8;
    value = (value & ~(0xFFu << shift)) | (key << shift);
}

int KeyCombo::GetByte(int byteNumber) const
{
    if (byteNumber < 0 || byteNumber > 3)
        return kEmptyByte;
    return int((value >> (byteNumber * 8)) & 0xFFu);
}
