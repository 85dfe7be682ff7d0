/*
 * Brings up an offscreen render device and the engine's registries for a command-line tool, and
 * takes them down again in the destructor. Start sets a flag after each stage, and the destructor
 * undoes only the stages whose flag is set, so a failed Start needs no cleanup by the caller.
 */
#include "tools/airecord/HeadlessData.h"

#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "device/DisplaySettings.h"
#include "platform/Window.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "world/ScenePhysics.h"

#include <cstdio>
#include <cstdlib>

HeadlessData::HeadlessData(const char* toolName) : tool(toolName ? toolName : "tool") {}

bool HeadlessData::Start()
{
    AddLogHandler(new StderrLogHandler());
    // Nothing is drawn: the device only loads the course's meshes.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The final 0 keeps a value already set in the environment.
    setenv("LP_NUM_THREADS", "1", 0);
    if (!StartVideo())
        return false;
    videoStarted = true;
    // Static, because the device is given its address.
    static DisplaySettings settings;
    settings.fullscreen = false;
    settings.windowWidth = 64;
    settings.windowHeight = 64;
    device = std::make_unique<RenderDevice>();
    device->SetDisplaySettings(&settings);
    device->EnumerateDisplayModes(32);
    // Widens byte by byte, so the tool name must be ASCII.
    const std::u16string title(tool.begin(), tool.end());
    if (!device->CreateWindow(title.c_str(), 32) || !device->CheckCapabilities()) {
        std::fprintf(stderr, "%s: no GL device\n", tool.c_str());
        return false;
    }
    device->ResetTextureUnits();
    gRenderDevice = device.get();
    CreateResourceManager("Resource");
    IdCatalog::Load("Data/id.g");
    CreateDataRoot("Resource/Data");
    RegisterStandardMaterialClass();
    CreateAnimationRegistry();
    device->CreateProgramCache();
    CreateBuiltInTextures(*device);
    dataMade = true;
    physicsMade = CreatePhysicsSdk();
    return physicsMade;
}

HeadlessData::~HeadlessData()
{
    if (physicsMade)
        ReleasePhysicsSdk();
    if (dataMade) {
        ReleaseBuiltInTextures(*device);
        device->ClearCaches();
        device->DestroyProgramCache();
        ClearMaterialClasses();
        DestroyAnimationRegistry();
        DestroyDataRoot();
        DestroyResourceManager();
    }
    // The global is cleared before the device it points to goes, and the device goes before the
    // video system under it.
    gRenderDevice = nullptr;
    device.reset();
    if (videoStarted)
        StopVideo();
}
