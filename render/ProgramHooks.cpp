/*
 * Passes the device's program requests to an owned ProgramCache, with no pair loaded while shaders
 * are off.
 */
#include "render/ProgramHooks.h"

#include "device/RenderDevice.h"
#include "render/Fog.h"

ProgramHooks::ProgramHooks(RenderDevice& device) : device(device), cache(&device) {}

ProgramHooks::~ProgramHooks() = default;

ProgramPair* ProgramHooks::LoadProgramPair(const char* vertexFile, const char* fragmentFile)
{
    if (!device.UseShaders())
        return nullptr;
    return cache.LoadPair(vertexFile, fragmentFile);
}

void ProgramHooks::BindProgramPair(ProgramPair* pair)
{
    if (pair)
        cache.Bind(*pair, IsDrawableFogOn());
}

void ProgramHooks::ReleaseEnginePrograms()
{
    // The cache may still have one of these programs bound, so the unbinding comes before the
    // pairs are deleted.
    cache.Unbind();
    for (int i = 0; i < RenderDevice::kEngineProgramCount; ++i)
        delete device.GetEngineProgram(static_cast<RenderDevice::EngineProgram>(i));
    device.ForgetEnginePrograms();
}
