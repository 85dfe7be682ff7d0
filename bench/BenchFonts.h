#pragma once
// The text benchmarks' device: a 1024 x 768 window with a render device, the run directory's
// resources, the game's data and its fonts opened. Null when there is no device or no fonts.
//
//     static RenderDevice* device = OpenBenchFontDevice();   // once per process

#include "bench/BenchDevice.h"
#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "tests/support/TestPaths.h"

inline RenderDevice* OpenBenchFontDevice()
{
    RenderDevice* device = OpenBenchDevice<RenderDevice>(1024, 768);
    if (!device)
        return nullptr;
    gRenderDevice = device;
    CreateResourceManager(GameRunPath("/Resource"));
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    return InitFonts() ? device : nullptr;
}
