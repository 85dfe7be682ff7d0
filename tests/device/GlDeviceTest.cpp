#include "device/GlDevice.h"

#include "core/Error.h"
#include "device/GlDeviceHooks.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// A scene manager with an 800 x 600 virtual screen, as the parts above the device would be.
class SceneHooks : public GlDeviceHooks {
public:
    bool HasSceneManager() override { return sceneManager; }
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override
    {
        if (!sceneManager || !scene)
            return false;
        left = 0, top = 600, right = 800, bottom = 0;
        return true;
    }
    void OnResize() override { ++resizes; }
    void RescaleFonts(float pixelsPerUnit) override { fontScale = pixelsPerUnit; }

    bool sceneManager = true;
    bool scene = true;
    int resizes = 0;
    float fontScale = 0.0f;
};

}  // namespace

TEST(GlDeviceTest, FpsStaysZeroUntilAWholeSecondHasPassed)
{
    GlDevice device;
    for (std::uint32_t t = 100; t < 1000; t += 100)
        device.CountFrame(t);
    device.CountFrame(999);
    EXPECT_EQ(device.GetFrameStats().fps, 0.0f);
    device.CountFrame(1000);  // the frame that closes the window counts in it: 11 frames
    EXPECT_FLOAT_EQ(device.GetFrameStats().fps, 11.0f);
    // The rate holds until the next whole second.
    device.CountFrame(1500);
    EXPECT_FLOAT_EQ(device.GetFrameStats().fps, 11.0f);
    device.CountFrame(2250);  // 2 frames in 1.25 s
    EXPECT_FLOAT_EQ(device.GetFrameStats().fps, 1.6f);
}

TEST(GlDeviceTest, PublishedStatisticsDescribeTheFrameBefore)
{
    GlDevice device;
    device.CurrentFrameStats().drawCalls += 3;
    device.CurrentFrameStats().triangles += 40;
    device.CurrentFrameStats().programChanges += 2;
    device.CountFrame(10);
    EXPECT_EQ(device.GetFrameStats().drawCalls, 3u);
    EXPECT_EQ(device.GetFrameStats().triangles, 40u);
    EXPECT_EQ(device.GetFrameStats().programChanges, 2u);
    EXPECT_EQ(device.CurrentFrameStats().drawCalls, 0u);
    device.CountFrame(20);
    EXPECT_EQ(device.GetFrameStats().drawCalls, 0u);
}

TEST(GlDeviceTest, FrameRateSurvivesTheClockWrapping)
{
    GlDevice device;
    // Walk the clock up to just before the wrap; each step opens a new one-second window.
    for (std::uint32_t t : {0x60000000u, 0xC0000000u, 0xFFFFFF00u})
        device.CountFrame(t);
    device.CountFrame(0xFFFFFF00u + 500u);   // wraps through 0
    device.CountFrame(0xFFFFFF00u + 1000u);
    EXPECT_FLOAT_EQ(device.GetFrameStats().fps, 2.0f);
}

TEST(GlDeviceTest, ClockCountsMillisecondsAndTicksConvertWithoutOverflow)
{
    GlDevice device;
    EXPECT_LT(device.GetTimeMs(), 1000u);
    EXPECT_EQ(device.GetTickFrequency(), 1000000000u);
    EXPECT_EQ(TicksToMicroseconds(1500000000ull), 1500000u);
    // A day of nanoseconds times a million would overflow 64 bits.
    EXPECT_EQ(TicksToMicroseconds(86400ull * 1000000000ull), 86400ull * 1000000ull);
}

TEST(GlDeviceTest, ViewportOfZeroHeightIsOnePixelHigh)
{
    GlDevice device;
    device.SetViewportSize(800, 0);
    const std::int32_t* viewport = device.GetViewport();
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 1);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 0);
}

TEST(GlDeviceTest, UiScaleFollowsTheScenesVirtualScreen)
{
    GlDevice device;
    SceneHooks hooks;
    device.SetHooks(&hooks);
    device.SetViewportSize(1024, 768);
    EXPECT_FLOAT_EQ(device.GetUiScaleX(), 800.0f / 1024.0f);
    EXPECT_FLOAT_EQ(device.GetUiScaleY(), 600.0f / 768.0f);
    EXPECT_FLOAT_EQ(hooks.fontScale, 1024.0f / 800.0f);
    EXPECT_EQ(hooks.resizes, 1);

    // A zero-width viewport leaves the scale as it was.
    device.SetViewportSize(0, 768);
    EXPECT_FLOAT_EQ(device.GetUiScaleX(), 800.0f / 1024.0f);

    // Without a scene both scales are 1; the scene manager still hears of the resize.
    hooks.scene = false;
    device.SetViewportSize(640, 480);
    EXPECT_EQ(device.GetUiScaleX(), 1.0f);
    EXPECT_EQ(device.GetUiScaleY(), 1.0f);
    EXPECT_EQ(hooks.resizes, 3);

    // Without a scene manager nobody is told.
    hooks.sceneManager = false;
    device.SetViewportSize(800, 600);
    EXPECT_EQ(hooks.resizes, 3);
    EXPECT_FLOAT_EQ(hooks.fontScale, 1.0f);
}

TEST(GlDeviceTest, WithoutAContextNothingIsDrawnAndNothingFails)
{
    LogCapture log;
    GlDevice device;
    EXPECT_EQ(device.AllocateTextureStage(0x0DE1), 0);
    EXPECT_EQ(device.FinishTextureStages(), 0);
    EXPECT_NO_THROW(device.EndFrame());
    EXPECT_FALSE(device.SetDisplayMode(800, 600, 60, false));
    EXPECT_TRUE(log.Errors().empty());
}
