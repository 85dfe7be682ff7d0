#pragma once
// ProgramHooks: the device's program hooks served by the renderer's ProgramCache.
//
// The device stands below the renderer and reaches its program cache through RenderDeviceHooks.
// This object owns the cache and answers the two program hooks; the parts above the renderer
// that have hooks of their own (scene manager, fonts, profiler, shared nodes) derive from it.
//
//     ProgramHooks hooks(device);
//     device.SetHooks(&hooks);
//     device.LoadEnginePrograms();   // loads "Shader/Flat.vfp" first: throws Error without it
//     ...
//     device.SetHooks(nullptr);      // before the hooks go, while the context still exists
//
// The engine's pairs and every material's pairs stand on "Shader/Flat.vfp" when their own files
// fail, so a bound pair never holds a null program.

#include "device/RenderDeviceHooks.h"
#include "render/Program.h"

class RenderDevice;

class ProgramHooks : public RenderDeviceHooks {
public:
    explicit ProgramHooks(RenderDevice& device);
    ~ProgramHooks() override;

    ProgramPair* LoadProgramPair(const char* vertexFile, const char* fragmentFile) override;
    void BindProgramPair(ProgramPair* pair) override;

    ProgramCache& GetProgramCache() { return cache; }
    // Unbinds the cache's programs and frees the device's engine pairs (made through these hooks
    // by RenderDevice::LoadEnginePrograms), which the device then forgets.
    void ReleaseEnginePrograms();

private:
    RenderDevice& device;
    ProgramCache cache;
};
