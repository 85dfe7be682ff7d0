/*
 * Turns the backend's buffered key changes into two tables indexed by scan code: keys held now,
 * and keys that went down and have not been asked about yet. Poll fills both, the down and up
 * queries read the first, and WasButtonPressed and WasComboPressed read the second and clear it
 * unless told to keep. Callers pass key indices, which ScanCodeFromKeyIndex maps to slots, with 0
 * for no key.
 */
#include "device/InputKeyboard.h"

#include "device/InputNames.h"
#include "platform/InputBackend.h"

#include <cstring>

Keyboard::Keyboard(InputBackend* backend) : backend(backend)
{
    kind = kDeviceKindKeyboard;
    if (backend == nullptr)
        return;
    name = u"Keyboard";
    for (int key = 0; key < kKeyboardKeyCount; ++key)
        buttons.push_back({WidenName(KeyNameFromIndex(key)), key});
}

void Keyboard::Poll()
{
    if (backend == nullptr)
        return;
    InputKeyEvent events[kReadChunk];
    bool overflowed = false;
    for (;;) {
        bool lost = false;
        const int count = backend->ReadKeyEvents(events, kReadChunk, &lost);
        overflowed = overflowed || lost;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t code = events[i].scanCode;
            const std::uint8_t down = events[i].down ? 1 : 0;
            // Only a change from up to down sets the flag and a release leaves it, so a tap that
            // begins and ends between two polls is still reported.
            if (keyState[code] == 0 && down == 1)
                pressed[code] = 1;
            keyState[code] = down;
        }
        // A full chunk may leave more waiting: 70 queued changes take two reads, 64 and then 6.
        if (count < kReadChunk)
            break;
    }
    // Lost changes could leave a key held that is not; the backend's held keys are always right.
    if (overflowed) {
        std::uint8_t held[256];
        backend->GetHeldKeys(held);
        for (int code = 0; code < 256; ++code)
            keyState[code] = held[code] != 0 ? 1 : 0;
    }
}

void Keyboard::Reset()
{
    if (backend == nullptr)
        return;
    // Flushed before the snapshot, so the next Poll does not replay older changes over it.
    backend->FlushKeyEvents();
    std::uint8_t held[256];
    backend->GetHeldKeys(held);
    for (int code = 0; code < 256; ++code)
        keyState[code] = held[code] != 0 ? 1 : 0;
    std::memset(pressed, 0, sizeof pressed);
}

bool Keyboard::IsButtonDown(int key) const
{
    const std::uint8_t code = ScanCodeFromKeyIndex(key);
    return backend != nullptr && code != 0 && keyState[code] != 0;
}

bool Keyboard::IsButtonUp(int key) const
{
    return backend != nullptr && !IsButtonDown(key);
}

bool Keyboard::IsComboDown(KeyCombo combo) const
{
    if (backend == nullptr)
        return false;
    for (int byte = 0; byte < 4; ++byte) {
        const int key = combo.GetByte(byte);
        // Empty bytes ask for nothing, so a combination with all four empty returns true.
        if (key != KeyCombo::kEmptyByte && !IsButtonDown(key))
            return false;
    }
    return true;
}

bool Keyboard::IsComboUp(KeyCombo combo) const
{
    return backend != nullptr && !IsComboDown(combo);
}

bool Keyboard::WasButtonPressed(int key, bool keep)
{
    const std::uint8_t code = ScanCodeFromKeyIndex(key);
    if (backend == nullptr || code == 0 || pressed[code] == 0)
        return false;
    if (!keep)
        pressed[code] = 0;
    return true;
}

bool Keyboard::WasComboPressed(KeyCombo combo, bool keep)
{
    if (backend == nullptr)
        return false;
    // Flags are only tested here and cleared once all have passed, so a half-pressed combination
    // keeps its flags for a later call.
    for (int byte = 3; byte >= 0; --byte) {
        const int key = combo.GetByte(byte);
        if (key == KeyCombo::kEmptyByte)
            continue;
        const std::uint8_t code = ScanCodeFromKeyIndex(key);
        if (code == 0 || pressed[code] == 0)
            return false;
    }
    if (!keep) {
        // An empty byte maps to scan code 0; clearing pressed[0] is harmless because the queries
        // reject code 0.
        for (int byte = 0; byte < 4; ++byte)
            pressed[ScanCodeFromKeyIndex(combo.GetByte(byte))] = 0;
    }
    return true;
}
