#pragma once
// A window and OpenGL device for the render tests that need a context (Mesa through SDL's
// offscreen driver, and once more under Xvfb). The video system and the device are opened by
// the first test that needs them and closed when the test program ends: one per process, since
// restarting SDL's X11 video between suites is not reliable.

#include <gtest/gtest.h>

#include "device/DisplaySettings.h"
#include "device/RenderDevice.h"
#include "platform/Gl.h"

// The device of the test program, opened on first use; null when no window could be opened.
RenderDevice* OpenTestDevice();

class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        device = OpenTestDevice();
        ASSERT_NE(device, nullptr);
    }
    void SetUp() override
    {
        ASSERT_NE(device, nullptr);
        // Another suite's device may have been released since, taking the GL entry points with
        // it: make this context current and load them again.
        ASSERT_TRUE(device->GetWindow()->MakeCurrent());
        ASSERT_TRUE(device->CheckCapabilities());
        gRenderDevice = device;
        device->SetLowTextureQuality(0);
        while (gl.GetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    static inline RenderDevice* device = nullptr;
};
