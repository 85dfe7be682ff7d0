#pragma once
// Joystick: one game controller (joystick, gamepad or wheel), with its force feedback.
//
// Buttons are key indices 101 .. 116 (button0 .. button15), axes are axis indices 0 .. 11:
// x, y, z, rx, ry, rz (-10000 .. 10000), the two sliders and four point-of-view hats
// (hundredths of a degree clockwise from up, -1 when centred). Each poll applies the changes
// since the previous one, in order, then sends the force-feedback strengths. A button counts
// as pressed when it is released after being held, so that a press is complete before it acts.
// A controller has no combinations.

#include "device/ForceFeedback.h"
#include "device/InputDevice.h"

#include <cstdint>
#include <memory>

class HapticSink;
class InputController;

class Joystick : public Device {
public:
    // Changes read from the controller per call, as the buffered reads of the device work.
    static constexpr int kReadChunk = 64;
    // Buttons whose releases set a pressed flag.
    static constexpr int kPressButtonCount = 32;

    // Takes the controller and its haptic device (null without force feedback), creates the
    // effects and reads the controller's state.
    Joystick(std::unique_ptr<InputController> controller, std::unique_ptr<HapticSink> haptic,
             ForceFeedbackClock clock);
    // Stops every force and releases the effects and the controller.
    ~Joystick() override;

    void Poll() override;
    void ResetAxis(int axis) override;
    // Clears the state and the pressed flags, drops unread changes and reads the state now.
    void Reset() override;

    bool IsButtonDown(int key) const override;
    bool IsButtonUp(int key) const override;
    bool WasButtonPressed(int key, bool keep) override;
    int GetAxis(int axis) const override;

    void SetConstantForce(float force) override { forceFeedback.SetConstantForce(force); }
    void SetSpringStrength(float strength) override { forceFeedback.SetSpringStrength(strength); }
    void SetVibration(float periodMs, float magnitude) override { forceFeedback.SetVibration(periodMs, magnitude); }
    void SetVibration2(float periodMs, float magnitude) override { forceFeedback.SetVibration2(periodMs, magnitude); }
    void SetEffectGain(float gain) override { forceFeedback.SetEffectGain(gain); }
    void StopForces() override { forceFeedback.StopForces(); }

private:
    static constexpr int kStateAxes = 12;      // axes, sliders, hats
    static constexpr int kStateButtons = 128;

    struct State {
        std::int32_t axes[kStateAxes];          // by axis index
        std::uint8_t buttons[kStateButtons];    // bit 7 held
    };

    std::unique_ptr<InputController> controller;
    State state = {};
    std::uint8_t pressed[kPressButtonCount] = {};   // by button: 1 released since the flag was used
    ForceFeedback forceFeedback;                    // released before the controller
};
