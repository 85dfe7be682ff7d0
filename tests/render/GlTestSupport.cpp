/*
 * Builds one window and GL device on first request, hands the same one to later callers, and tears
 * both down through a global test environment, the device before the video system it runs on.
 */
#include "GlTestSupport.h"

#include "device/Cursor.h"
#include "platform/Window.h"

namespace {

DisplaySettings gSettings;
RenderDevice* gDevice = nullptr;
bool gVideoStarted = false;

// Closes what OpenTestDevice opened, after the last test.
class GlEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        gRenderDevice = nullptr;
        delete gDevice;
        gDevice = nullptr;
        if (gVideoStarted) {
            FreeCursors();
            StopVideo();
            gVideoStarted = false;
        }
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

}  // namespace

RenderDevice* OpenTestDevice()
{
    if (gDevice)
        return gDevice;
    if (!gVideoStarted) {
        if (!StartVideo())
            return nullptr;
        // Kept apart from gDevice: if the window fails below, the next call retries the device
        // without starting video twice, and TearDown still stops it.
        gVideoStarted = true;
    }
    gSettings.fullscreen = false;
    auto* device = new RenderDevice;
    device->SetDisplaySettings(&gSettings);
    device->EnumerateDisplayModes(32);
    if (!device->CreateWindow(u" Tarvenne", 32) || !device->CheckCapabilities()) {
        delete device;
        return nullptr;
    }
    device->ResetTextureUnits();
    gDevice = device;
    gRenderDevice = device;
    return device;
}
