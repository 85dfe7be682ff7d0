/*
 * Owns the backend and the device list in one file-local object and drives both. StartInput builds
 * them, PollInputDevices updates the backend and then the devices, and StopInput takes them down
 * in reverse. The polling flag is true only while a backend exists, which is why PollInputDevices
 * uses the backend without testing it.
 */
#include "device/InputSystem.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "device/InputJoystick.h"
#include "device/InputKeyboard.h"
#include "device/InputMouse.h"
#include "platform/HapticSink.h"
#include "platform/InputBackend.h"

#include <memory>
#include <vector>

namespace {

// Devices are declared after the backend so that they are destroyed first if the program ends with
// input running; the keyboard and mouse hold a plain pointer to it.
struct InputSystem {
    std::unique_ptr<InputBackend> backend;
    std::vector<std::unique_ptr<Device>> devices;  // keyboard, mouse, then controllers
    bool polling = false;
    bool controllerNavigation = false;
    std::uint32_t (*clock)() = &GetMilliseconds;
};

InputSystem gInput;

}  // namespace

bool StartInput()
{
    // A repeated start drops the old devices first, so Device pointers taken earlier become
    // invalid.
    StopInput();
    gInput.polling = false;
    gInput.backend = InputBackend::Start();
    if (gInput.backend == nullptr) {
        LogError("Cannot create direct input 8 interface.");
        return false;
    }
    InputBackend* backend = gInput.backend.get();
    gInput.devices.push_back(std::make_unique<Keyboard>(backend));
    gInput.devices.push_back(std::make_unique<Mouse>(backend));

    const int count = backend->GetControllerCount();
    for (int i = 0; i < count; ++i) {
        if (int(gInput.devices.size()) >= kMaxInputDevices) {
            LogInfo("Maximum number of input devices %d exceeded.", kMaxInputDevices);
            break;
        }
        std::unique_ptr<InputController> controller = backend->OpenController(i);
        // A controller that fails to open takes no place; with 8 places and two used, six can
        // follow.
        if (controller == nullptr)
            continue;
        // Must precede the move below, which leaves controller null.
        std::unique_ptr<HapticSink> haptic = controller->OpenHaptic();
        gInput.devices.push_back(std::make_unique<Joystick>(std::move(controller), std::move(haptic), gInput.clock));
    }
    gInput.polling = true;
    return true;
}

void StopInput()
{
    gInput.polling = false;
    // Devices first: the controllers and their forces go before the backend they read.
    while (!gInput.devices.empty())
        gInput.devices.pop_back();
    gInput.backend.reset();
}

void PollInputDevices()
{
    if (!gInput.polling)
        return;
    gInput.backend->Update();
    for (auto& device : gInput.devices)
        device->Poll();
}

void AcquireInputDevices()
{
    gInput.polling = gInput.backend != nullptr;
    ResetInputDevices();
}

void ReleaseInputDevices()
{
    // Device state stays as it was, so a key held at the last poll still reads as held until a
    // reset.
    gInput.polling = false;
}

void ResetInputDevices()
{
    for (auto& device : gInput.devices)
        device->Reset();
}

int GetInputDeviceCount()
{
    return int(gInput.devices.size());
}

Device* GetInputDevice(int i)
{
    if (i < 0 || i >= int(gInput.devices.size()))
        return nullptr;
    return gInput.devices[i].get();
}

void SetControllerNavigation(bool on)
{
    gInput.controllerNavigation = on;
}

bool IsControllerNavigation()
{
    return gInput.controllerNavigation;
}

void SetInputClock(std::uint32_t (*nowMs)())
{
    gInput.clock = nowMs != nullptr ? nowMs : &GetMilliseconds;
}
