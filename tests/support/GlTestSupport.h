#pragma once
// The GL test fixture of every test program that draws: a window and device on Mesa (SDL's
// offscreen driver, and once more under Xvfb), opened by the first test that needs it and closed
// when the test program ends. One per process, since restarting SDL's X11 video between suites is
// not reliable. Pictures are drawn into the window's bottom-left kSize x kSize pixels.
//
// The device is of the class the tests need: a GlDevice for the device tests, a RenderDevice
// above (tests/render/RenderTestSupport.h builds its fixture on this one). A test program uses one
// class only. Link tests/support/GlTestSupport.cpp.
//
//     class RenderTargetTest : public GlTestOf<GlDevice> { ... };
//     TEST_F(RenderTargetTest, ...) { ... device->GetViewport() ... }

#include <gtest/gtest.h>

#include "device/GlDevice.h"
#include "platform/Gl.h"

// The test program's one device, made with make and opened on first use; null when no window
// could be opened.
GlDevice* OpenSharedTestDevice(GlDevice* (*make)());

template <class Device>
class GlTestOf : public ::testing::Test {
public:
    static constexpr int kSize = 256;

protected:
    static void SetUpTestSuite()
    {
        device = static_cast<Device*>(OpenSharedTestDevice(&Make));
        ASSERT_NE(device, nullptr);
    }
    void SetUp() override
    {
        ASSERT_NE(device, nullptr);
        // Another suite's device may have been released since, taking the GL entry points with
        // it: make this context current and load them again.
        ASSERT_TRUE(device->GetWindow()->MakeCurrent());
        ASSERT_TRUE(device->CheckCapabilities());
        // The renderer's texture-quality flag, where the device has one (a render device).
        if constexpr (requires(Device& d) { d.SetLowTextureQuality(0); })
            device->SetLowTextureQuality(0);
        while (gl.GetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override
    {
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        device->ResetTextureUnits();
    }

    // Turns shader programs on or off as the capability check decides them.
    static bool SetShaders(bool on)
    {
        device->GetDisplaySettings().useShaders = on;
        if (!on) {
            // Programs a test left enabled would stand in for the fixed-function path.
            gl.Disable(GL_VERTEX_PROGRAM_ARB);
            gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        }
        return device->CheckCapabilities() && device->UseShaders() == on;
    }

    static inline Device* device = nullptr;

private:
    static GlDevice* Make() { return new Device; }
};
