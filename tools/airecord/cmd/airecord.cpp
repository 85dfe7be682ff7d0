// airecord <course name> <replay path>
// Records the AI reference line of a course of the data ("course.harbourLoop") as the replay at
// path ("Resource/Course/HarbourLoop/ai01.qvr"): the sample car driven round it by the script of
// ReferenceRecording.h. Run in the run directory, after the resource build (it reads
// "Resource/"); the course is loaded on an offscreen GL device (Mesa), the car on Bullet. Prints
// the lap length and the lap times; exits 1 when nothing was written.

#include "tools/airecord/ReferenceRecording.h"

#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "course/Course.h"
#include "device/DisplaySettings.h"
#include "platform/Window.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "world/ScenePhysics.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: airecord <course name> <replay path>\n");
        return 2;
    }
    AddLogHandler(new StderrLogHandler());
    // Nothing is drawn: the device only loads the course's meshes.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "1", 0);
    if (!StartVideo())
        return 1;
    DisplaySettings settings;
    settings.fullscreen = false;
    settings.windowWidth = 64;
    settings.windowHeight = 64;
    auto device = std::make_unique<RenderDevice>();
    device->SetDisplaySettings(&settings);
    device->EnumerateDisplayModes(32);
    if (!device->CreateWindow(u"airecord", 32) || !device->CheckCapabilities()) {
        std::fprintf(stderr, "airecord: no GL device\n");
        return 1;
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
    bool ok = CreatePhysicsSdk();
    const std::string courseName = argv[1];
    const int courseId = IdCatalog::IdOf("course", courseName.c_str());
    std::unique_ptr<Course> course(ok ? CreateCourse(courseName.c_str()) : nullptr);
    if (ok && (!course || courseId < 0)) {
        std::fprintf(stderr, "airecord: no course '%s' in the data\n", courseName.c_str());
        ok = false;
    }
    ReferenceRecording result;
    if (ok)
        ok = RecordReferenceLine(*course, courseId, argv[2], result);
    if (ok) {
        std::printf("%s: %d frames, lap %.0f m, lap times", argv[2], result.frames, result.lapLength);
        for (std::size_t lap = 2; lap < result.lapMs.size(); ++lap)
            std::printf(" %.1f", result.lapMs[lap] / 1000.0);
        std::printf(" s\n");
    }
    course.reset();
    ReleasePhysicsSdk();
    ReleaseBuiltInTextures(*device);
    device->ClearCaches();
    device->DestroyProgramCache();
    ClearMaterialClasses();
    DestroyAnimationRegistry();
    DestroyDataRoot();
    DestroyResourceManager();
    gRenderDevice = nullptr;
    device.reset();
    StopVideo();
    return ok ? 0 : 1;
}
