// The render device's resources without a GL context: nothing is made and nothing fails.
#include "render/RenderDevice.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(RenderDeviceTest, WithoutAContextThereAreNoProgramsOrSharedNodes)
{
    LogCapture log;
    RenderDevice device;
    device.CreateProgramCache();
    EXPECT_EQ(device.LoadProgramPair("Shader/Glow.vp", "Shader/Glow.fp"), nullptr);  // no shader programs
    device.LoadEnginePrograms();
    EXPECT_EQ(device.GetGlowProgram(), nullptr);
    EXPECT_EQ(device.CreateQuadNode(nullptr), nullptr);
    EXPECT_EQ(device.CreateBoxNode(nullptr), nullptr);
    EXPECT_EQ(device.GetIconGlowTarget(0, 0), nullptr);
    EXPECT_EQ(device.GetIconGlowTarget(2, 0), nullptr);  // outside the two rows
    device.DestroyProgramCache();
    EXPECT_TRUE(log.Errors().empty());
}
