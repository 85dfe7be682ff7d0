#pragma once
// The GL device a benchmark draws with: a window of the given size on SDL's offscreen driver
// (Mesa) unless SDL_VIDEODRIVER says otherwise, opened once per program and made the process's
// device (gRenderDevice). Null when no window could be opened.
//
//     RenderDevice* device = OpenBenchDevice(1024, 768);
//     if (!device) { state.SkipWithError("no GL device"); return; }

#include "device/DisplaySettings.h"
#include "device/RenderDevice.h"
#include "platform/Window.h"

#include <cstdlib>

inline RenderDevice* OpenBenchDevice(int width, int height)
{
    static DisplaySettings settings;
    static RenderDevice* device = nullptr;
    if (device)
        return device;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!StartVideo())
        return nullptr;
    settings.fullscreen = false;
    settings.windowWidth = width;
    settings.windowHeight = height;
    auto* opened = new RenderDevice;
    opened->SetDisplaySettings(&settings);
    opened->EnumerateDisplayModes(32);
    if (!opened->CreateWindow(u"bench", 32) || !opened->CheckCapabilities()) {
        delete opened;
        return nullptr;
    }
    opened->ResetTextureUnits();
    gRenderDevice = opened;
    device = opened;
    return device;
}
