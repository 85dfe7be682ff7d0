#pragma once
// Keyboard: the keyboard device, its keys by key index 0 .. 100.
//
// Each poll takes the key changes since the previous one, in order: a key going down sets its
// pressed flag, which stays set until a WasButtonPressed or WasComboPressed uses it up (or the
// keyboard is reset); holding a key, however long, sets it once, and key repeats never reach
// the keyboard. State is kept by scan code, as the key tables name the keys.

#include "device/InputDevice.h"

#include <cstdint>

class InputBackend;

class Keyboard : public Device {
public:
    // Changes read from the backend per call, as the buffered reads of the device work.
    static constexpr int kReadChunk = 64;

    // A null backend makes a keyboard that answers false to everything and ignores polls.
    explicit Keyboard(InputBackend* backend);

    void Poll() override;
    // Drops unread changes, takes the keys held now and clears every pressed flag.
    void Reset() override;

    bool IsComboDown(KeyCombo combo) const override;
    bool IsButtonDown(int key) const override;
    bool IsComboUp(KeyCombo combo) const override;
    bool IsButtonUp(int key) const override;
    // Checks the control, alt, shift and main key in that order; all must have been pressed.
    bool WasComboPressed(KeyCombo combo, bool keep) override;
    bool WasButtonPressed(int key, bool keep) override;

private:
    InputBackend* backend;            // null when the set-up failed
    std::uint8_t keyState[256] = {}; // by scan code: 1 held
    std::uint8_t pressed[256] = {};   // by scan code: 1 went down since the flag was last used
};
