#include "app/ScreenshotKey.h"

#include "core/DataNode.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"

#include <cstring>

std::vector<int> ScreenshotKeys(const DataNode* config)
{
    std::vector<int> keys;
    const DataNode* action = config ? config->FindChild("screenShot") : nullptr;
    if (!action)
        return keys;
    for (const DataNode* binding = action->FirstChild(); binding; binding = binding->Next()) {
        if (std::strcmp(binding->Name(), "keyboard") != 0)
            continue;
        const DataNode* button = binding->FindChild("button");
        const char* name = button ? button->Value(nullptr) : nullptr;
        const int key = name ? KeyIndexFromName(name) : kNoKey;
        if (key != kNoKey)
            keys.push_back(key);
    }
    return keys;
}

bool TakeScreenshotKeyPress(const DataNode* config, const std::vector<Device*>& devices)
{
    const std::vector<int> keys = ScreenshotKeys(config);
    bool pressed = false;
    for (Device* device : devices) {
        if (!device || device->Kind() != kDeviceKindKeyboard)
            continue;
        for (int key : keys)
            pressed = device->WasButtonPressed(key, false) || pressed;
    }
    return pressed;
}
