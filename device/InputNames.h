#pragma once
// The input vocabulary the game's data speaks: key and button names, axis names, device kinds.
//
// A key index (0 .. 116) names one row of the key-name table: 0 .. 100 are keyboard keys, each
// with its DirectInput-style scan code, 101 .. 116 are "button0" .. "button15" of the mouse and
// the game controllers. 117 means no key. Axis indices 0 .. 11 name "x" .. "pov3"; 12 means no
// axis. Name lookups are exact and case-sensitive.

#include <cstdint>

constexpr int kKeyCount = 117;         // rows of the key-name table
constexpr int kNoKey = 117;            // the key index of no key
constexpr int kKeyboardKeyCount = 101; // rows 0 .. 100 are keyboard keys
constexpr int kFirstButtonKey = 101;   // "button0"
constexpr int kButtonKeyCount = 16;    // "button0" .. "button15"

constexpr int kAxisCount = 12;  // "x" .. "pov3"
constexpr int kNoAxis = 12;

// Device kinds; any other value is kDeviceKindOther.
constexpr int kDeviceKindKeyboard = 0;
constexpr int kDeviceKindMouse = 1;
constexpr int kDeviceKindJoystick = 2;
constexpr int kDeviceKindGamepad = 3;
constexpr int kDeviceKindWheel = 4;
constexpr int kDeviceKindOther = 5;

// The key index of a name, kNoKey for a name not in the table.
int KeyIndexFromName(const char* name);
// The name of a key index, "" for an index with no row.
const char* KeyNameFromIndex(int index);
// The scan code of a keyboard key index, 0 for indices without one (buttons, no key).
std::uint8_t ScanCodeFromKeyIndex(int index);
// The keyboard key index of a scan code, kNoKey for a code the table does not hold.
int KeyIndexFromScanCode(std::uint8_t scanCode);

// The axis index of a name, kNoAxis for any other name.
int AxisIndexFromName(const char* name);
// The name of an axis index, "" for any other index.
const char* AxisNameFromIndex(int index);

// The kind of a name, kDeviceKindOther for any other name.
int DeviceKindFromName(const char* name);
// The name of a kind, null for any other kind.
const char* DeviceKindToName(int kind);
