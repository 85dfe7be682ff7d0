#pragma once
// The input system: the process's input devices, made once and polled once per frame.
//
// StartInput makes the keyboard, the mouse and then every game controller attached at that
// moment, at most kMaxInputDevices devices in all; the list does not change until StopInput.
// The main loop calls PollInputDevices each frame; while the application is in the background
// (ReleaseInputDevices) polling is off, and AcquireInputDevices turns it on again and resets
// every device, so nothing pressed before the switch counts as a new press.
//
//   for (int i = 0; i < GetInputDeviceCount(); ++i)
//       if (GetInputDevice(i)->WasComboPressed(pauseCombo, false)) ...
//
// Main thread only.

#include <cstdint>

class Device;

// Devices the list holds at most, keyboard and mouse included.
constexpr int kMaxInputDevices = 8;

// Makes the devices; false (and no devices) when the platform's input cannot start.
bool StartInput();
// Destroys every device (stopping their forces) and the platform's input.
void StopInput();
// Polls every device in list order, when polling is on.
void PollInputDevices();
// Polling on and every device reset; for the application coming to the foreground.
void AcquireInputDevices();
// Polling off; for the application going to the background.
void ReleaseInputDevices();
void ResetInputDevices();

int GetInputDeviceCount();
// The device at i in list order (keyboard, mouse, controllers); null outside 0 .. count - 1.
Device* GetInputDevice(int i);

// Set by the widgets while focus moves by keys or controller, so mouse hovering leaves it be.
void SetControllerNavigation(bool on);
bool IsControllerNavigation();

// The clock the force feedback times its jolts with (the device clock once the engine runs);
// it applies to the controllers StartInput makes afterwards.
void SetInputClock(std::uint32_t (*nowMs)());
