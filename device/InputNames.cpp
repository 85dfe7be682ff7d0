/*
 * Translates between names, indices and scan codes through three constant tables in which an
 * entry's position is its index. Index to name is a bounds check and an array read; a name or scan
 * code is found by a linear search. Failed lookups return a marker instead of raising an error:
 * the kNo constants or kDeviceKindOther for an index, 0 for a scan code, and an empty string or
 * null for a name. Returned names are string literals, so callers must not free them.
 */
#include "device/InputNames.h"

#include <cstring>

namespace {

// Inserting a row shifts the key indices after it, including those in stored combinations and the
// row numbers written out in KeyCombo.cpp. If kKeyCount grew without a matching row, the last name
// would be null and the strcmp in KeyIndexFromName would read through it.
struct KeyRow {
    const char* name;
    std::uint8_t scanCode;  // 0 for the buttons
};

// Row number = key index. The scan codes are DirectInput's DIK_ values of the same names.
constexpr KeyRow kKeyRows[kKeyCount] = {
    {"escape", 0x01}, {"1", 0x02}, {"2", 0x03}, {"3", 0x04}, {"4", 0x05}, {"5", 0x06},
    {"6", 0x07}, {"7", 0x08}, {"8", 0x09}, {"9", 0x0A}, {"0", 0x0B}, {"minus", 0x0C},
    {"equals", 0x0D}, {"back", 0x0E}, {"tab", 0x0F}, {"q", 0x10}, {"w", 0x11}, {"e", 0x12},
    {"r", 0x13}, {"t", 0x14}, {"y", 0x15}, {"u", 0x16}, {"i", 0x17}, {"o", 0x18},
    {"p", 0x19}, {"lbracket", 0x1A}, {"rbracket", 0x1B}, {"return", 0x1C}, {"lcontrol", 0x1D},
    {"a", 0x1E}, {"s", 0x1F}, {"d", 0x20}, {"f", 0x21}, {"g", 0x22}, {"h", 0x23},
    {"j", 0x24}, {"k", 0x25}, {"l", 0x26}, {"semicolon", 0x27}, {"apostrophe", 0x28},
    {"grave", 0x29}, {"lshift", 0x2A}, {"backslash", 0x2B}, {"z", 0x2C}, {"x", 0x2D},
    {"c", 0x2E}, {"v", 0x2F}, {"b", 0x30}, {"n", 0x31}, {"m", 0x32}, {"comma", 0x33},
    {"period", 0x34}, {"slash", 0x35}, {"rshift", 0x36}, {"multiply", 0x37}, {"lmenu", 0x38},
    {"space", 0x39}, {"capital", 0x3A}, {"f1", 0x3B}, {"f2", 0x3C}, {"f3", 0x3D},
    {"f4", 0x3E}, {"f5", 0x3F}, {"f6", 0x40}, {"f7", 0x41}, {"f8", 0x42}, {"f9", 0x43},
    {"f10", 0x44}, {"numlock", 0x45}, {"scroll", 0x46}, {"numpad7", 0x47}, {"numpad8", 0x48},
    {"numpad9", 0x49}, {"subtract", 0x4A}, {"numpad4", 0x4B}, {"numpad5", 0x4C},
    {"numpad6", 0x4D}, {"add", 0x4E}, {"numpad1", 0x4F}, {"numpad2", 0x50}, {"numpad3", 0x51},
    {"numpad0", 0x52}, {"decimal", 0x53}, {"f11", 0x57}, {"f12", 0x58}, {"numpadenter", 0x9C},
    {"rcontrol", 0x9D}, {"divide", 0xB5}, {"sysrq", 0xB7}, {"rmenu", 0xB8}, {"pause", 0xC5},
    {"home", 0xC7}, {"up", 0xC8}, {"prior", 0xC9}, {"left", 0xCB}, {"right", 0xCD},
    {"end", 0xCF}, {"down", 0xD0}, {"next", 0xD1}, {"insert", 0xD2}, {"delete", 0xD3},
    {"button0", 0}, {"button1", 0}, {"button2", 0}, {"button3", 0}, {"button4", 0},
    {"button5", 0}, {"button6", 0}, {"button7", 0}, {"button8", 0}, {"button9", 0},
    {"button10", 0}, {"button11", 0}, {"button12", 0}, {"button13", 0}, {"button14", 0},
    {"button15", 0},
};

constexpr const char* kAxisNames[kAxisCount] = {
    "x", "y", "z", "rx", "ry", "rz", "slider0", "slider1", "pov0", "pov1", "pov2", "pov3",
};

constexpr const char* kDeviceKindNames[kDeviceKindOther] = {
    "keyboard", "mouse", "joystick", "gamepad", "wheel",
};

}  // namespace

int KeyIndexFromName(const char* name)
{
    if (name == nullptr)
        return kNoKey;
    for (int i = 0; i < kKeyCount; ++i) {
        // Digits follow the keyboard's order, so "9" is index 9 and "0" is index 10.
        if (std::strcmp(kKeyRows[i].name, name) == 0)
            return i;
    }
    return kNoKey;
}

const char* KeyNameFromIndex(int index)
{
    if (index < 0 || index >= kKeyCount)
        return "";
    return kKeyRows[index].name;
}

std::uint8_t ScanCodeFromKeyIndex(int index)
{
    // The bound is the keyboard rows, not kKeyCount, so button0 at 101 and kNoKey at 117 both give
    // 0.
    if (index < 0 || index >= kKeyboardKeyCount)
        return 0;
    return kKeyRows[index].scanCode;
}

int KeyIndexFromScanCode(std::uint8_t scanCode)
{
    // Code 0 marks the lack of a key, so it is refused before the search. 0x9D is found at row 86;
    // 0x54 is in no row and gives kNoKey.
    if (scanCode == 0)
        return kNoKey;
    for (int i = 0; i < kKeyboardKeyCount; ++i) {
        if (kKeyRows[i].scanCode == scanCode)
            return i;
    }
    return kNoKey;
}

int AxisIndexFromName(const char* name)
{
    if (name == nullptr)
        return kNoAxis;
    for (int i = 0; i < kAxisCount; ++i) {
        if (std::strcmp(kAxisNames[i], name) == 0)
            return i;
    }
    return kNoAxis;
}

const char* AxisNameFromIndex(int index)
{
    if (index < 0 || index >= kAxisCount)
        return "";
    return kAxisNames[index];
}

int DeviceKindFromName(const char* name)
{
    if (name == nullptr)
        return kDeviceKindOther;
    // kDeviceKindOther doubles as the number of named kinds, so a new named kind must be numbered
    // below it.
    for (int i = 0; i < kDeviceKindOther; ++i) {
        if (std::strcmp(kDeviceKindNames[i], name) == 0)
            return i;
    }
    return kDeviceKindOther;
}

const char* DeviceKindToName(int kind)
{
    // An unknown name becomes 5 in DeviceKindFromName, and 5 gives null here, not the empty string
    // the other name functions return.
    if (kind < 0 || kind >= kDeviceKindOther)
        return nullptr;
    return kDeviceKindNames[kind];
}
