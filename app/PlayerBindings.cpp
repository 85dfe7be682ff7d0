#include "app/PlayerBindings.h"

#include "game/BindingCapture.h"
#include "game/DrivingControls.h"
#include "core/DataNode.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void CopyName(char (&out)[kBindingNameSize], const std::string& text)
{
    std::memset(out, 0, sizeof out);
    std::memcpy(out, text.data(), std::min(text.size(), static_cast<std::size_t>(kBindingNameSize - 1)));
}

}  // namespace

void DescribeDeviceBindings(const DataNode* config, const char* device,
                            char (&names)[kPlayerOptionBindings][kBindingNameSize])
{
    std::memset(names, 0, sizeof names);
    if (!config || !device)
        return;
    // The options' short texts, so the server hears the bindings as the game names them.
    CopyName(names[0], GetAxisBindingShortText(device, kAxisSteer, true, config));
    CopyName(names[1], GetAxisBindingShortText(device, kAxisSteer, false, config));
    CopyName(names[2], GetAxisBindingShortText(device, kAxisAccel, true, config));
    CopyName(names[3], GetAxisBindingShortText(device, kAxisBrake, true, config));
    for (int button = 0; button < kPlayerOptionBindings - 4; ++button)
        CopyName(names[4 + button], GetRacingButtonText(device, button, config));
}

void DescribePlayerBindings(const char* device, char (&names)[kPlayerOptionBindings][kBindingNameSize])
{
    DescribeDeviceBindings(GetInputConfig(), device, names);
}
