#pragma once
// KeyCombo: a key and its modifiers packed in four bytes, as the input configuration stores them.
//
// Byte 0 (the lowest) is the main key, byte 1 the shift key, byte 2 the alt key ("lmenu" or
// "rmenu"), byte 3 the control key; each byte is a key index (device/InputNames.h) and 117 marks
// an empty byte, so 0x75757575 is no combination. The packed value is what the data and the
// configuration compare and store.
//
//   KeyCombo::Parse("lcontrol+s")   // s, empty, empty, lcontrol
//   KeyCombo::Parse("s")            // s alone; a single key is always the main key

#include <cstdint>

class KeyCombo {
public:
    static constexpr std::uint32_t kNone = 0x75757575u;
    static constexpr std::uint8_t kEmptyByte = 0x75;
    static constexpr int kMainByte = 0;
    static constexpr int kShiftByte = 1;
    static constexpr int kAltByte = 2;
    static constexpr int kControlByte = 3;
    // Longest text Parse reads; the rest is cut.
    static constexpr int kMaxTextLength = 127;

    constexpr KeyCombo() = default;
    constexpr explicit KeyCombo(std::uint32_t packed) : value(packed) {}

    // A combination from its text: key names joined by "+" (blanks around them allowed; names
    // not in the key-name table are skipped), or one key name. No combination for anything else.
    static KeyCombo Parse(const char* text);

    // Puts a key into the byte its kind belongs to; a later main key replaces an earlier one.
    void AddKey(int keyIndex);
    // Sets one byte (0 .. 3) to a key index; other byte numbers are ignored.
    void SetByte(int byteNumber, int keyIndex);
    // The key index in one byte (0 .. 3), kEmptyByte for other byte numbers.
    int GetByte(int byteNumber) const;

    bool IsNone() const { return value == kNone; }
    friend bool operator==(KeyCombo a, KeyCombo b) { return a.value == b.value; }

    std::uint32_t value = kNone;  // byte 0 the main key ... byte 3 the control key
};
