#pragma once
// What the driving-control tests share: an input device of the tests' own whose keys, axes and
// kind they set directly and which records the forces it is asked for, and a run directory
// holding "Resource/Data/racingConfig.g" (and the player's "input.g" beside it).
//
// Real keyboards and SDL's virtual joysticks drive the controls in DrivingControlsInputTest;
// this device stands in where a test needs a kind or an effect the machine cannot give
// (force feedback, a wheel with a haptic motor) or exact axis values.

#include "game/DrivingControls.h"
#include "core/ConfigValue.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace controls_test {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& text)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class TestDevice : public Device {
public:
    struct ForceCall {
        std::string op;
        float a = 0.0f;
        float b = 0.0f;
    };

    // A device of a kind with the keyboard's keys (keyboard) or 16 buttons and 8 axes.
    explicit TestDevice(int deviceKind, const std::u16string& deviceName = u"test device")
    {
        kind = deviceKind;
        name = deviceName;
        if (deviceKind == kDeviceKindKeyboard) {
            for (int key = 0; key < kKeyboardKeyCount; ++key) {
                const std::string name = KeyNameFromIndex(key);
                buttons.push_back({std::u16string(name.begin(), name.end()), key});
            }
        } else {
            for (int b = 0; b < kButtonKeyCount; ++b)
                buttons.push_back({u"Button " + std::u16string(1, char16_t(u'A' + b)), kFirstButtonKey + b});
            static const char16_t* const kAxisNames[] = {u"X Axis", u"Y Axis", u"Z Axis", u"X Rotation",
                                                         u"Y Rotation", u"Z Rotation", u"Slider", u"Slider"};
            for (int a = 0; a < 8; ++a)
                axes.push_back({kAxisNames[a], a});
        }
    }

    // Holds or releases a key by name; going down counts as a press.
    void Hold(const char* keyName, bool down = true)
    {
        const int key = KeyIndexFromName(keyName);
        if (down && !held.count(key))
            pressed.insert(key);
        if (down)
            held.insert(key);
        else
            held.erase(key);
    }
    void Tap(const char* keyName)
    {
        Hold(keyName);
        Hold(keyName, false);
    }
    void SetAxis(int axis, int value) { axisValues[axis] = value; }

    void Reset() override
    {
        pressed.clear();
        ++resets;
    }
    void ResetAxis(int axis) override
    {
        if (axis >= 0 && axis < kAxisCount)
            axisValues[axis] = 0;
    }
    bool IsButtonDown(int key) const override { return held.count(key) != 0; }
    bool IsComboDown(KeyCombo combo) const override
    {
        for (int byte = 0; byte < 4; ++byte) {
            const int key = combo.GetByte(byte);
            if (key != KeyCombo::kEmptyByte && !held.count(key))
                return false;
        }
        return true;
    }
    bool WasButtonPressed(int key, bool keep) override
    {
        if (!pressed.count(key))
            return false;
        if (!keep)
            pressed.erase(key);
        return true;
    }
    bool WasComboPressed(KeyCombo combo, bool keep) override
    {
        for (int byte = 0; byte < 4; ++byte) {
            const int key = combo.GetByte(byte);
            if (key != KeyCombo::kEmptyByte && !pressed.count(key))
                return false;
        }
        if (!keep) {
            for (int byte = 0; byte < 4; ++byte)
                pressed.erase(combo.GetByte(byte));
        }
        return true;
    }
    int GetAxis(int axis) const override { return axis >= 0 && axis < kAxisCount ? axisValues[axis] : 0; }

    void SetConstantForce(float v) override { forces.push_back({"constant", v}); }
    void SetSpringStrength(float v) override { forces.push_back({"spring", v}); }
    void SetVibration(float period, float magnitude) override { forces.push_back({"vibration", period, magnitude}); }
    void SetVibration2(float period, float magnitude) override { forces.push_back({"vibration2", period, magnitude}); }
    void SetEffectGain(float v) override { forces.push_back({"gain", v}); }
    void StopForces() override { forces.push_back({"stop"}); }

    std::set<int> held;
    std::set<int> pressed;
    int axisValues[kAxisCount] = {};
    std::vector<ForceCall> forces;
    int resets = 0;
};

// A run directory of the test's own with a small default configuration; the controls use the
// devices of `devices` while it lives.
class ControlsScope {
public:
    static constexpr char kDefaults[] = R"(version 4
steer
    keyboard
        inc left
        dec right
    joystick
        axis x
        negate
    wheel
        axis x
        negate
accel
    keyboard
        inc up
    wheel
        axis y
        scale pos
brake
    keyboard
        inc down
shiftUp
    keyboard
        button a
    wheel
        button button4
shiftDown
    keyboard
        button z
horn
    keyboard
        button h
reset
    keyboard
        button r
ebrake
    keyboard
        button space
nextTab
    keyboard
        button tab
top
    keyboard
        inc up
chat
    keyboard
        button return
whisper
    keyboard
        button "lshift+w"
feedback
    aligning 3
    bumpy 2
    engineVibration 1
)";

    ControlsScope()
    {
        fs::remove_all("Resource");
        fs::remove(kInputBindingsFile);
        WriteFile("Resource/Data/racingConfig.g", kDefaults);
        DeclareConfigFloat("steerSensitivity", 2.0f)->SetFloat(2.0f);
        DeclareConfigString("axisControl", "unknown")->SetString("unknown");
        SetDrivingControlsDevices(&devices);
    }
    virtual ~ControlsScope()
    {
        ShutdownInput();
        SetDrivingControlsDevices(nullptr);
        EnableUiInput(false);
        for (int kind = 0; kind < kBindingDeviceKindCount; ++kind)
            SetDeviceKindDisabled(kind, false);
        ClearConfigValues();
        fs::remove_all("Resource");
        fs::remove(kInputBindingsFile);
    }

    // One frame as the scenes run it: poll, then evaluate the axes over seconds.
    void Frame(float seconds = 0.005f)
    {
        PollInput();
        UpdateAxes(seconds, 0.0f);
    }

    TestDevice keyboard{kDeviceKindKeyboard, u"Keyboard"};
    std::vector<Device*> devices{&keyboard};
};

class ControlsFixture : public ::testing::Test, public ControlsScope {};

}  // namespace controls_test
