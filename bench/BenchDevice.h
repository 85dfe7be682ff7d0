#pragma once
// The GL device a benchmark draws with: a window of the given size on SDL's offscreen driver
// (Mesa) unless SDL_VIDEODRIVER says otherwise, opened once per program. Device is the class the
// benchmark needs: GlDevice, or RenderDevice, which the benchmark then makes gRenderDevice. Null
// when no window could be opened.
//
//     RenderDevice* device = OpenBenchDevice<RenderDevice>(1024, 768);
//     if (!device) { state.SkipWithError("no GL device"); return; }
//     gRenderDevice = device;

#include "device/DisplaySettings.h"
#include "device/GlDevice.h"
#include "platform/Window.h"

#include <cstdlib>

template <class Device>
Device* OpenBenchDevice(int width, int height)
{
    static DisplaySettings settings;
    static Device* device = nullptr;
    if (device)
        return device;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!StartVideo())
        return nullptr;
    settings.fullscreen = false;
    settings.windowWidth = width;
    settings.windowHeight = height;
    auto* opened = new Device;
    opened->SetDisplaySettings(&settings);
    opened->EnumerateDisplayModes(32);
    if (!opened->CreateWindow(u"bench", 32) || !opened->CheckCapabilities()) {
        delete opened;
        return nullptr;
    }
    opened->ResetTextureUnits();
    device = opened;
    return device;
}
