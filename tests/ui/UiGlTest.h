#pragma once
// A GL test of the widget toolkit on the fixed-function path, so that pictures do not depend on
// the UI shader program: the toolkit's classes registered, framebuffer objects on, a 1024 x 768
// virtual screen; the device's caches and shader switch are put back afterwards. Tests that want
// fonts or pictures add them after this set-up.
//
//     class MyGlTest : public UiGlTest {
//     protected:
//         void SetUp() override
//         {
//             UiGlTest::SetUp();
//             if (HasFatalFailure())
//                 return;
//             ...
//         }
//     };

#include "device/RenderTarget.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"

#include <gtest/gtest.h>

namespace ui_test {

class UiGlTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        device->GetDisplaySettings().useShaders = false;
        ASSERT_TRUE(device->CheckCapabilities());
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        device->ResetTextureUnits();
        RenderTarget::SetUseFramebufferObjects(true);
        RegisterWidgetClasses(widgets);
        SetWidgetFactoryMap(&widgets);
        hooks.SetScreen(1024, 768);
    }
    void TearDown() override
    {
        SetWidgetFactoryMap(nullptr);
        device->ClearCaches();
        device->GetDisplaySettings().useShaders = true;
        GlTest::TearDown();
    }

    LogCapture log;
    WidgetFactoryMap widgets;
    UiHooks hooks;
};

}  // namespace ui_test
