// The render device's resources without a GL context (nothing is made and nothing fails), and
// the icon-glow targets with one.
#include "render/RenderDevice.h"

#include "device/RenderTarget.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

class RenderDeviceGlTest : public render_test::GlTest {
protected:
    void TearDown() override
    {
        RenderTarget::SetUseFramebufferObjects(true);
        device->DestroyIconGlowTargets();
        GlTest::TearDown();
    }
};

// All six are tried; when render targets cannot be made, each stays null and one line says so
// after the last attempt. With them, all six exist, silently, until they are destroyed.
TEST_F(RenderDeviceGlTest, IconGlowTargetsThatCannotBeMadeAreSaidOnceAfterAllSix)
{
    {
        LogCapture log;
        RenderTarget::SetUseFramebufferObjects(false);
        EXPECT_FALSE(device->CreateIconGlowTargets());
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(device->GetIconGlowTarget(row, column), nullptr) << row << column;
        const std::string refusal = "Cannot create a 512x128 render target without framebuffer objects";
        std::vector<std::string> expected(6, refusal);
        expected.push_back("Can't create render target for icon glow.");
        std::vector<std::string> lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        lines.erase(lines.begin());  // the line that turns render targets off
        EXPECT_EQ(lines, expected);
    }
    {
        LogCapture log;
        RenderTarget::SetUseFramebufferObjects(true);
        EXPECT_TRUE(device->CreateIconGlowTargets());
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                ASSERT_NE(device->GetIconGlowTarget(row, column), nullptr) << row << column;
                EXPECT_EQ(RenderTarget::GetWidth(device->GetIconGlowTarget(row, column)), 512);
                EXPECT_EQ(RenderTarget::GetHeight(device->GetIconGlowTarget(row, column)), 128);
            }
        }
        EXPECT_TRUE(log.Lines().empty()) << log.All();
        device->DestroyIconGlowTargets();
        EXPECT_EQ(device->GetIconGlowTarget(1, 2), nullptr);
    }
}

// Wanted targets count as there for a widget's question, which makes none: the first frame does
// not pay for them. Made when wanted (once: a failure is not tried again), they are what they are.
TEST_F(RenderDeviceGlTest, WantedIconGlowTargetsAreMadeOnlyWhenDrawingAsksForThem)
{
    LogCapture log;
    RenderTarget::SetUseFramebufferObjects(false);
    EXPECT_FALSE(device->MayHaveIconGlowTargets(0));  // neither made nor wanted
    device->WantIconGlowTargets();
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(device->MayHaveIconGlowTargets(row)) << row;
    EXPECT_FALSE(device->MayHaveIconGlowTargets(2));  // outside the two rows
    EXPECT_FALSE(log.Has("Can't create render target for icon glow.")) << "the question made targets";

    device->MakeWantedIconGlowTargets();
    EXPECT_TRUE(log.Has("Can't create render target for icon glow."));
    EXPECT_FALSE(device->MayHaveIconGlowTargets(0));
    const std::size_t lines = log.Lines().size();
    device->MakeWantedIconGlowTargets();
    EXPECT_EQ(device->GetIconGlowTarget(0, 0), nullptr);
    EXPECT_EQ(log.Lines().size(), lines);  // tried once

    RenderTarget::SetUseFramebufferObjects(true);
    device->WantIconGlowTargets();
    EXPECT_NE(device->GetIconGlowTarget(1, 2), nullptr);
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(device->MayHaveIconGlowTargets(row)) << row;
}
