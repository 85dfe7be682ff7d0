#pragma once
// Device: one input device (keyboard, mouse or game controller) as the game asks it.
//
// The input system (device/InputSystem.h) makes the devices at start-up and polls every one of
// them once per frame; between polls the game asks whether keys, buttons or combinations are
// held or were pressed, and reads axes. Keys and buttons are key indices and axes are axis
// indices (device/InputNames.h). The force-feedback operations act only on game controllers.
// This base answers false, 0 or nothing to everything; Keyboard, Mouse and Joystick answer
// what they can.

#include "device/InputNames.h"
#include "device/KeyCombo.h"

#include <string>
#include <vector>

// The name a device gives one of its buttons or axes.
struct DeviceObjectName {
    std::u16string name;
    int index;  // key index of a button, axis index of an axis
};

class Device {
public:
    Device() = default;
    virtual ~Device() = default;

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Takes in what happened since the previous poll.
    virtual void Poll() {}
    // Sets an axis back to 0 until it next moves.
    virtual void ResetAxis(int /*axis*/) {}
    // Forgets what is held and pressed, so nothing before now counts as a new press.
    virtual void Reset() {}

    // Whether every key of the combination is held.
    virtual bool IsComboDown(KeyCombo /*combo*/) const { return false; }
    virtual bool IsButtonDown(int /*key*/) const { return false; }
    virtual bool IsComboUp(KeyCombo /*combo*/) const { return false; }
    virtual bool IsButtonUp(int /*key*/) const { return false; }
    // Whether the combination or key was pressed since the question was last answered with
    // true; the answer is used up unless keep is set.
    virtual bool WasComboPressed(KeyCombo /*combo*/, bool /*keep*/) { return false; }
    virtual bool WasButtonPressed(int /*key*/, bool /*keep*/) { return false; }
    virtual int GetAxis(int /*axis*/) const { return 0; }

    // Force feedback, each value clamped to its range; sent to the device at the next poll.
    virtual void SetConstantForce(float /*force*/) {}                      // -1 .. 1
    virtual void SetSpringStrength(float /*strength*/) {}                  // -1 .. 1
    virtual void SetVibration(float /*periodMs*/, float /*magnitude*/) {}  // 50 .. 4000 ms, 0 .. 1
    virtual void SetVibration2(float /*periodMs*/, float /*magnitude*/) {}
    virtual void SetEffectGain(float /*gain*/) {}                          // jolt strength 0 .. 1
    // Sets every force to 0 and tells the device at once.
    virtual void StopForces() {}

    const std::u16string& Name() const { return name; }
    int Kind() const { return kind; }
    const std::vector<DeviceObjectName>& Buttons() const { return buttons; }
    const std::vector<DeviceObjectName>& Axes() const { return axes; }

protected:
    // UTF-16 of a UTF-8 name as devices report it; a malformed sequence becomes U+FFFD.
    static std::u16string WidenName(const std::string& utf8);

    std::u16string name;                    // the device's instance name
    int kind = kDeviceKindOther;            // kDeviceKind* of device/InputNames.h
    std::vector<DeviceObjectName> buttons; // the buttons it has, by key index
    std::vector<DeviceObjectName> axes;     // the axes it has, by axis index
};
