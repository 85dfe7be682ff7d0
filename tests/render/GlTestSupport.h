#pragma once
// A window and OpenGL device for the render tests that need a context (Mesa through SDL's
// offscreen driver, and once more under Xvfb). One device per test suite.

#include <gtest/gtest.h>

#include "engine/Cursor.h"
#include "engine/DisplaySettings.h"
#include "engine/RenderDevice.h"
#include "platform/Gl.h"
#include "platform/Window.h"

class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(StartVideo());
        settings.fullscreen = false;
        device = new RenderDevice;
        device->SetDisplaySettings(&settings);
        device->EnumerateDisplayModes(32);
        ASSERT_TRUE(device->CreateWindow(u" Tarvenne", 32));
        ASSERT_TRUE(device->CheckCapabilities());
        device->ResetTextureUnits();
        gRenderDevice = device;
    }
    static void TearDownTestSuite()
    {
        gRenderDevice = nullptr;
        delete device;
        device = nullptr;
        FreeCursors();
        StopVideo();
    }
    void SetUp() override
    {
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->GetWindow()->MakeCurrent());
        device->SetLowTextureQuality(0);
        while (gl.GetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    static inline DisplaySettings settings;
    static inline RenderDevice* device = nullptr;
};
