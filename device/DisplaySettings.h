#pragma once
// DisplaySettings: the configuration values the window and the device read at start-up.
//
// Each field mirrors the configuration value named in its comment, with that value's default.
// The device reads them when it opens the window and writes back the three it may have to
// change on a fallback ("fullscreen", "displayFrequency", "useShaders", and the window size when
// no window of that size can be made), so that the choice it made is what gets saved. The
// application fills this from the configuration registry before start-up and copies them back
// afterwards.

struct DisplaySettings {
    bool fullscreen = true;      // "fullscreen"
    int windowWidth = 1024;      // "windowWidth", client pixels
    int windowHeight = 768;      // "windowHeight", client pixels
    int displayFrequency = 60;   // "displayFrequency", Hz
    bool useShaders = true;      // "useShaders"
    int fsaa = 0;                // "fsaa", multisample count (used when above 1)
    bool vsync = false;          // "vsync"
    int unsyncedFrameLimit = 0;  // frames per second the window holds while vsync is off; 0 none
    // The least window size taken from the settings; a smaller one falls back like one too large.
    // The game's screens set the smallest they are laid out for; tools and tests may go lower.
    int minimumWindowWidth = 1;
    int minimumWindowHeight = 1;
};
