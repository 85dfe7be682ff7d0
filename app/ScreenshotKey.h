#pragma once
// The player's screenshot key: the keyboard keys bound to the racing button "screenShot" in the
// input configuration (racingConfig.g, "button sysrq" by default: the Print Screen key). The main
// loop asks every frame, after polling the devices, whether one was pressed, and the scene on
// screen then saves the next free "Screen/tarvenne%03d.png" after its whole frame, user interface
// included, or with a Shift key held the world alone, before the windows are drawn over it:
//
//     if (const int when = TakeScreenshotKeyPress(GetInputConfig(), devices))
//         scene->RequestScreenshot(when);
//
// Main thread only.

#include <vector>

class DataNode;
class Device;

// The key indices (device/InputNames.h) of the keyboard bindings of "screenShot" in config; none
// for a null config or a binding that names no key.
std::vector<int> ScreenshotKeys(const DataNode* config);

// Whether one of those keys was pressed on a keyboard among devices since the last ask (the
// press is taken): 0 none, 1 pressed with a Shift key held on that keyboard (the shot without
// the windows), 2 pressed alone (the whole frame): the scene's screenshot request.
int TakeScreenshotKeyPress(const DataNode* config, const std::vector<Device*>& devices);
