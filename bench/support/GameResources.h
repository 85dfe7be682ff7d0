#pragma once
// The GL device of a benchmark that draws the game's own courses, cars and sky, readied as the
// engine's start-up readies it: the resources and data of the run directory the build fills
// (GameRunDir(), unless another is given), the ID catalogue, the material class, the program
// cache and the built-in textures; for a race also the animation registry and the physics SDK.
// Null when no window opens or the physics SDK cannot start.
//
//     RenderDevice* device = OpenGameResources(1024, 768, kBenchRace);
//     if (!device) { state.SkipWithError("no GL device"); return; }
//     std::unique_ptr<Course> course(CreateCourse("course.harbourLoop"));

#include "bench/BenchDevice.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/support/TestPaths.h"
#include "world/ScenePhysics.h"

#include <string>

enum BenchResourceSet {
    kBenchDrawing,   // a course's or sky's nodes drawn, nothing moving
    kBenchRace,      // cars and courses that animate and collide
};

// Called once per program (the device and the managers are the process's).
inline RenderDevice* OpenGameResources(int width, int height, BenchResourceSet set, const std::string& runDir = GameRunDir())
{
    RenderDevice* device = OpenBenchDevice<RenderDevice>(width, height);
    if (!device)
        return nullptr;
    gRenderDevice = device;
    CreateResourceManager((runDir + "/Resource").c_str());
    IdCatalog::Load("Data/id.g");
    CreateDataRoot((runDir + "/Resource/Data").c_str());
    RegisterStandardMaterialClass();
    if (set == kBenchRace)
        CreateAnimationRegistry();
    device->CreateProgramCache();
    CreateBuiltInTextures(*device);
    if (set == kBenchRace && !CreatePhysicsSdk())
        return nullptr;
    return device;
}
