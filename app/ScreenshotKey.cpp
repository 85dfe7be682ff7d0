#include "app/ScreenshotKey.h"

#include "core/DataNode.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"

#include <algorithm>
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

int TakeScreenshotKeyPress(const DataNode* config, const std::vector<Device*>& devices)
{
    static const int shiftKeys[] = {KeyIndexFromName("lshift"), KeyIndexFromName("rshift")};
    const std::vector<int> keys = ScreenshotKeys(config);
    int when = 0;
    for (Device* device : devices) {
        if (!device || device->Kind() != kDeviceKindKeyboard)
            continue;
        bool pressed = false;
        for (int key : keys)
            pressed = device->WasButtonPressed(key, false) || pressed;
        if (!pressed)
            continue;
        const bool shift = device->IsButtonDown(shiftKeys[0]) || device->IsButtonDown(shiftKeys[1]);
        // Both kinds asked at once on two keyboards: the whole frame wins.
        when = std::max(when, shift ? 1 : 2);
    }
    return when;
}
