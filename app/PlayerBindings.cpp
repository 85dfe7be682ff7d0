#include "app/PlayerBindings.h"

#include "game/DrivingControls.h"
#include "core/DataNode.h"

#include <cstring>

namespace {

constexpr int kButtonNames = 3;

void CopyName(char (&out)[kBindingNameSize], const char* text)
{
    std::memset(out, 0, sizeof out);
    if (text)
        std::memcpy(out, text, strnlen(text, kBindingNameSize - 1));
}

// The first binding of an action on the device, or null.
const DataNode* FindBinding(const DataNode* config, const char* action, const char* device)
{
    const DataNode* node = config->FindChild(action);
    return node ? node->FindChild(device) : nullptr;
}

// An axis binding's axis, else the key of the given key pair side.
const char* AxisOrKey(const DataNode* binding, const char* key)
{
    if (!binding)
        return nullptr;
    if (const char* axis = binding->GetString("axis", nullptr))
        return axis;
    return binding->GetString(key, nullptr);
}

}  // namespace

void DescribeDeviceBindings(const DataNode* config, const char* device,
                            char (&names)[kPlayerOptionBindings][kBindingNameSize])
{
    std::memset(names, 0, sizeof names);
    if (!config || !device)
        return;
    const DataNode* steer = FindBinding(config, RacingAxisName(kAxisSteer), device);
    CopyName(names[0], AxisOrKey(steer, "inc"));
    CopyName(names[1], AxisOrKey(steer, "dec"));
    CopyName(names[2], AxisOrKey(FindBinding(config, RacingAxisName(kAxisAccel), device), "inc"));
    CopyName(names[3], AxisOrKey(FindBinding(config, RacingAxisName(kAxisBrake), device), "inc"));
    int found = 0;
    for (const DataNode* action = config->FirstChild(); action && found < kButtonNames; action = action->Next()) {
        if (ParseActionName(action->Name()).racingButton < 0)
            continue;
        const DataNode* binding = action->FindChild(device);
        const char* button = binding ? binding->GetString("button", nullptr) : nullptr;
        if (button)
            CopyName(names[4 + found++], button);
    }
}

void DescribePlayerBindings(const char* device, char (&names)[kPlayerOptionBindings][kBindingNameSize])
{
    DescribeDeviceBindings(GetInputConfig(), device, names);
}
