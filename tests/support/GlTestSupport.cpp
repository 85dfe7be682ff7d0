#include "tests/support/GlTestSupport.h"

#include "device/Cursor.h"
#include "platform/Window.h"

namespace {

DisplaySettings gSettings;
GlDevice* gDevice = nullptr;
bool gVideoStarted = false;

// Closes what OpenSharedTestDevice opened, after the last test.
class GlEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        // What the device still holds goes with its own context, whose entry points another
        // suite's device may have taken with it.
        if (gDevice && gDevice->GetWindow() && gDevice->GetWindow()->MakeCurrent())
            gDevice->CheckCapabilities();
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

GlDevice* OpenSharedTestDevice(GlDevice* (*make)())
{
    if (gDevice)
        return gDevice;
    if (!gVideoStarted) {
        if (!StartVideo())
            return nullptr;
        gVideoStarted = true;
    }
    gSettings.fullscreen = false;
    GlDevice* device = make();
    device->SetDisplaySettings(&gSettings);
    device->EnumerateDisplayModes(32);
    if (!device->CreateWindow(u" Tarvenne", 32) || !device->CheckCapabilities()) {
        delete device;
        return nullptr;
    }
    device->ResetTextureUnits();
    gDevice = device;
    return device;
}
