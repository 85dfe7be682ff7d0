// The driving controls' outside input: a peer's 14-byte input record (first byte even), or a
// player's "input.g" of arbitrary text with arbitrary device states (first byte odd). Records are
// applied to a simulator, which must stay finite with its gear in range; configurations are
// applied, polled, evaluated, labelled and rebound, and every axis must stay finite within -1..1.

#include "game/BindingCapture.h"
#include "car/CarControls.h"
#include "car/CarInputCodec.h"
#include "car/ClientSimulator.h"
#include "game/DrivingControls.h"
#include "tools/carsupport/SampleCar.h"
#include "core/DataNode.h"
#include "core/PacketBuffer.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"
#include "tests/car/StandInBody.h"
#include "world/PhysicsActor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A device whose held keys and axes come from the input's bytes.
class FuzzDevice : public Device {
public:
    explicit FuzzDevice(int deviceKind)
    {
        kind = deviceKind;
        name = u"fuzz";
        for (int key = 0; key < kKeyCount; ++key)
            buttons.push_back({u"k", key});
        for (int axis = 0; axis < kAxisCount; ++axis)
            axes.push_back({u"a", axis});
    }
    void Feed(const std::uint8_t*& data, std::size_t& size)
    {
        for (int& axis : axisValues) {
            if (size < 2)
                return;
            axis = int(std::int16_t(data[0] | (data[1] << 8))) % 10001;
            data += 2;
            size -= 2;
        }
        for (int i = 0; i < 4 && size > 0; ++i, ++data, --size)
            down[*data % kKeyCount] = !down[*data % kKeyCount];
    }
    bool IsButtonDown(int key) const override { return key >= 0 && key < kKeyCount && down[key]; }
    bool IsComboDown(KeyCombo combo) const override { return IsButtonDown(combo.GetByte(0)); }
    bool WasButtonPressed(int key, bool) override { return IsButtonDown(key); }
    bool WasComboPressed(KeyCombo combo, bool) override { return IsComboDown(combo); }
    int GetAxis(int axis) const override { return axis >= 0 && axis < kAxisCount ? axisValues[axis] : 0; }

    bool down[kKeyCount] = {};
    int axisValues[kAxisCount] = {};
};

void CheckAxis(float value)
{
    if (!std::isfinite(value) || value < -1.0f || value > 1.0f)
        std::abort();
}

void FuzzRecord(const std::uint8_t* data, std::size_t size)
{
    static CarPhysicsParams params = [] {
        CarPhysicsParams built;
        BuildSampleCarParams(built);
        return built;
    }();
    PacketBuffer buffer(64);
    buffer.WriteBytes(data, std::uint32_t(std::min<std::size_t>(size, 64)));
    CarControls controls;
    ReadCarInput(controls, buffer);
    StandInActor body;
    PhysicsActor actor;
    actor.SetActor(&body);
    actor.SetCenterOfMassOffset(params.cgPosition);
    ClientSimulator simulator;
    simulator.Init(&actor, &params, 1, 1000.0f, 5);
    simulator.ApplyControls(controls);
    if (!std::isfinite(simulator.GetSteering()) || !std::isfinite(simulator.GetThrottleRequest()) ||
        !std::isfinite(simulator.GetBrake()) || simulator.GetGear() < 0 || simulator.GetGear() > params.topGear)
        std::abort();
}

void FuzzConfig(const std::uint8_t* data, std::size_t size)
{
    std::size_t textSize = 0;
    while (textSize < size && data[textSize] != 0)
        ++textSize;
    DataNode tree("input");
    tree.ParseBuffer(reinterpret_cast<const char*>(data), textSize);
    data += textSize;
    size -= textSize;

    FuzzDevice keyboard(kDeviceKindKeyboard), mouse(kDeviceKindMouse), stick(kDeviceKindJoystick),
        pad(kDeviceKindGamepad), wheel(kDeviceKindWheel);
    std::vector<Device*> devices = {&keyboard, &mouse, &stick, &pad, &wheel};
    SetDrivingControlsDevices(&devices);
    ApplyInputConfig(&tree);
    CreateBindingCapture();
    BeginBindingCapture();
    for (int frame = 0; frame < 4; ++frame) {
        for (FuzzDevice* device : {&keyboard, &mouse, &stick, &pad, &wheel})
            device->Feed(data, size);
        EnableUiInput(frame == 3);
        PollInput();
        UpdateAxes(0.005f, 0.0f);
        for (int axis = 0; axis < kRacingAxisCount; ++axis)
            CheckAxis(GetRacingAxisValue(axis));
        for (int direction = 0; direction < kMenuDirectionCount; ++direction)
            CheckAxis(GetUiAxisValue(direction));
        DetectAxisMotion();
    }
    for (int i = 0; i < kMaxBindingsPerAction + 1; ++i) {
        GetRacingAxisLabel(i % kRacingAxisCount, i);
        GetRacingButtonLabel(i * 5, i);
        GetChatLabel(i % kChatActionCount, i);
        GetAxisBindingShortText("wheel", i % kRacingAxisCount, i % 2 == 0);
    }
    SetRacingAxisBinding(kAxisSteer, 1);
    DetectButtonPress();
    SetRacingButtonBinding(kButtonHorn, 2);
    UpdateAxes(0.005f, 0.0f);
    CheckAxis(GetRacingAxisValue(kAxisSteer));
    EnableUiInput(false);
    ShutdownInput();
    SetDrivingControlsDevices(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        FuzzRecord(data + 1, size - 1);
    else
        FuzzConfig(data + 1, size - 1);
    return 0;
}
