#pragma once
// The player's screenshot key: the keyboard keys bound to the racing button "screenShot" in the
// input configuration (racingConfig.g, "button sysrq" by default: the Print Screen key). The main
// loop asks every frame, after polling the devices, whether one was pressed, and the scene on
// screen then saves the next free "Screen/tarvenne%03d.png" after its whole frame, user interface
// included:
//
//     if (TakeScreenshotKeyPress(GetInputConfig(), devices))
//         scene->RequestScreenshot(2);
//
// Main thread only.

#include <vector>

class DataNode;
class Device;

// The key indices (device/InputNames.h) of the keyboard bindings of "screenShot" in config; none
// for a null config or a binding that names no key.
std::vector<int> ScreenshotKeys(const DataNode* config);

// Whether one of those keys was pressed on a keyboard among devices since the last ask (the
// press is taken).
bool TakeScreenshotKeyPress(const DataNode* config, const std::vector<Device*>& devices);
