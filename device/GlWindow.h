#pragma once
// The decisions behind opening the game window, apart from the window itself: which display
// modes the options may offer, whether the window opens full screen and in which mode, and how
// the driver's version text reads. GlDevice::CreateWindow and CheckCapabilities use them on
// the real display; tests give them any display.

#include "platform/Window.h"

#include <functional>
#include <vector>

struct DisplaySettings;

// The modes worth offering from what the driver reports: at least 640 pixels wide, at least
// minimumBits per pixel, a frequency of 0 (the driver's default) or at least 60 Hz, each once,
// sorted by width, then height, then frequency.
std::vector<DisplayMode> FilterDisplayModes(const std::vector<DisplayMode>& reported, int minimumBits);

// How the window is to open.
struct WindowModeChoice {
    bool fullscreen = false;
    DisplayMode mode;   // the full-screen mode when fullscreen
};

// Keeps the asked window size only when a window of that size can be made: each side at least the
// settings' minimum and at most kMaxWindowSide. Otherwise the default size (1024 x 768) is taken, or the largest
// listed mode when the display offers none that large; the settings receive it (it is what gets
// saved) and one line names the options ("GlDevice: window size out of range, replaced;
// windowWidth=%d windowHeight=%d size=%dx%d"). False when the size was replaced.
constexpr int kMaxWindowSide = 16384;
bool FitWindowSize(DisplaySettings& settings, const std::vector<DisplayMode>& modes);

// Decides between a window and full screen from the settings, the listed modes and the desktop:
// a desktop of other than 32 bits cannot hold the window, so it goes full screen; full screen
// takes the listed mode of the asked size, bits and frequency, else the first of that size (and
// "displayFrequency" becomes its frequency), else falls back to a window ("fullscreen" becomes
// false). isAvailable tells whether the display can really switch to a mode. Each fallback logs
// its line and is written into settings. desktopBits 0 means the desktop depth is unknown.
WindowModeChoice ChooseWindowMode(DisplaySettings& settings, const std::vector<DisplayMode>& modes, int bitsPerPixel,
                                  int desktopBits, const std::function<bool(const DisplayMode&)>& isAvailable);

// The leading decimal number of a GL version text ("4.5 (Compatibility Profile) Mesa" reads
// 4.5); 0 when the text does not begin with one. Independent of the C locale.
double ParseGlVersion(const char* version);
