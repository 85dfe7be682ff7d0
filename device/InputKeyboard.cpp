#include "device/InputKeyboard.h"

#include "device/InputNames.h"
#include "platform/InputBackend.h"

#include <cstring>

Keyboard::Keyboard(InputBackend* backend) : backend_(backend)
{
    kind_ = kDeviceKindKeyboard;
    if (backend_ == nullptr)
        return;
    name_ = u"Keyboard";
    for (int key = 0; key < kKeyboardKeyCount; ++key)
        buttons_.push_back({WidenName(KeyNameFromIndex(key)), key});
}

void Keyboard::Poll()
{
    if (backend_ == nullptr)
        return;
    InputKeyEvent events[kReadChunk];
    bool overflowed = false;
    for (;;) {
        bool lost = false;
        const int count = backend_->ReadKeyEvents(events, kReadChunk, &lost);
        overflowed = overflowed || lost;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t code = events[i].scanCode;
            const std::uint8_t down = events[i].down ? 1 : 0;
            if (keyState_[code] == 0 && down == 1)
                pressed_[code] = 1;
            keyState_[code] = down;
        }
        if (count < kReadChunk)
            break;
    }
    // Lost changes could leave a key held that is not; the backend's held keys are always right.
    if (overflowed) {
        std::uint8_t held[256];
        backend_->GetHeldKeys(held);
        for (int code = 0; code < 256; ++code)
            keyState_[code] = held[code] != 0 ? 1 : 0;
    }
}

void Keyboard::Reset()
{
    if (backend_ == nullptr)
        return;
    backend_->FlushKeyEvents();
    std::uint8_t held[256];
    backend_->GetHeldKeys(held);
    for (int code = 0; code < 256; ++code)
        keyState_[code] = held[code] != 0 ? 1 : 0;
    std::memset(pressed_, 0, sizeof pressed_);
}

bool Keyboard::IsButtonDown(int key) const
{
    const std::uint8_t code = ScanCodeFromKeyIndex(key);
    return backend_ != nullptr && code != 0 && keyState_[code] != 0;
}

bool Keyboard::IsButtonUp(int key) const
{
    return backend_ != nullptr && !IsButtonDown(key);
}

bool Keyboard::IsComboDown(KeyCombo combo) const
{
    if (backend_ == nullptr)
        return false;
    for (int byte = 0; byte < 4; ++byte) {
        const int key = combo.GetByte(byte);
        if (key != KeyCombo::kEmptyByte && !IsButtonDown(key))
            return false;
    }
    return true;
}

bool Keyboard::IsComboUp(KeyCombo combo) const
{
    return backend_ != nullptr && !IsComboDown(combo);
}

bool Keyboard::WasButtonPressed(int key, bool keep)
{
    const std::uint8_t code = ScanCodeFromKeyIndex(key);
    if (backend_ == nullptr || code == 0 || pressed_[code] == 0)
        return false;
    if (!keep)
        pressed_[code] = 0;
    return true;
}

bool Keyboard::WasComboPressed(KeyCombo combo, bool keep)
{
    if (backend_ == nullptr)
        return false;
    for (int byte = 3; byte >= 0; --byte) {
        const int key = combo.GetByte(byte);
        if (key == KeyCombo::kEmptyByte)
            continue;
        const std::uint8_t code = ScanCodeFromKeyIndex(key);
        if (code == 0 || pressed_[code] == 0)
            return false;
    }
    if (!keep) {
        for (int byte = 0; byte < 4; ++byte)
            pressed_[ScanCodeFromKeyIndex(combo.GetByte(byte))] = 0;
    }
    return true;
}
