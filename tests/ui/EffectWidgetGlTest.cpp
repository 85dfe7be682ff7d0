// The effect view drawn on Mesa: a particle placed at a point of the view's parent shows at that
// point of the screen, and nothing of the effects leaves the view's rectangle.
#include "core/EffectsRandom.h"
#include "platform/Gl.h"
#include "render/EffectSystem.h"
#include "render/RenderDevice.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/EffectWidget.h"
#include "ui/WindowWidget.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui_test;

namespace {

using render_test::GlTest;
using render_test::ReadPixel;

// Sets up a GL device with a physics SDK and one host window that covers the whole viewport. UI
// units and pixels coincide, so a position in the host can be read back at the same pixel.
class EffectWidgetGlTest : public GlTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because the device's viewport is read below.
        GlTest::SetUp();
        ASSERT_TRUE(CreatePhysicsSdk());
        const std::int32_t* viewport = device->GetViewport();
        width = viewport[2] - viewport[0];
        // The vertical edges are stored top first, so the height is entry 1 minus entry 3.
        height = viewport[1] - viewport[3];
        // The view reaches x 192 and y 128, so this size holds it and each pixel probed.
        ASSERT_GE(width, 256);
        ASSERT_GE(height, 160);
        // One UI unit is one pixel.
        hooks.SetScreen(width, height);
        host.Create(0, 0, static_cast<float>(width), static_cast<float>(height));
        host.SetVisible(true);
    }
    void TearDown() override
    {
        // The view goes while the physics SDK and the GL device still exist; the base class is
        // torn down last.
        host.DeleteChildren();
        ReleasePhysicsSdk();
        GlTest::TearDown();
    }

    LogCapture log;
    FontResources fonts{"effectgl"};
    UiHooks hooks;
    WindowWidget host;
    int width = 0;
    int height = 0;
};

TEST_F(EffectWidgetGlTest, ParticlesShowWhereTheyArePlacedAndOnlyInsideTheView)
{
    // A fixed seed makes the random draws the same on each run.
    EffectsRandom().Seed(1);
    auto* view = new EffectWidget();
    host.AddChild(view, false);
    DataNode definition("effect");
    definition.ParseText("bounds ( x 64, y 32, width 128, height 96 )\n");
    view->Eval(&definition);
    ASSERT_NE(view->GetEnvironment(), nullptr);

    EffectSystem* effects = view->GetEffectSystem();
    EffectDesc desc;
    desc.count = 1;
    EmitterDesc& e = desc.emitters[0];
    e.emitBase = 1.0f;
    e.maxAge = 100000;
    e.minZ = -100.0f;
    e.width = 6.0f;
    e.colorKeyCount = 1;
    // One orange key: about 255, 128, 0 in bytes, which the limits 200, 90 and 20 below leave room
    // for.
    e.colorKeys[0] = {0, 1.0f, 0.5f, 0.0f, 1.0f};
    EffectDef* effect = effects->AddEffect(desc);
    // One inside the view, one on the host left of it: the second must not show.
    EmitterPlacement inside, outside;
    inside.position = Vector3(100, 60, -500);
    outside.position = Vector3(30, 60, -500);
    std::vector<EffectEmitter*> emitters;
    for (const EmitterPlacement* placement : {&inside, &outside}) {
        EffectEmitter* emitter = effects->CreateEmitter();
        ASSERT_NE(emitter, nullptr);
        emitter->SetEffect(effect);
        emitter->SetPlacement(placement);
        emitter->Start();
        emitters.push_back(emitter);
    }
    // An update of zero time is enough for both emitters to emit.
    view->Update(0);
    for (EffectEmitter*& emitter : emitters) {
        emitter->Stop();
    }
    // Both particles exist, so a black pixel at (30, 60) means clipping and not a missing
    // particle.
    ASSERT_EQ(effects->GetParticleCount(), 2);

    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // One unit is one pixel, with the origin at the lower left.
    gl.Ortho(0, width, 0, height, -2, 2);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    host.Draw();

    const std::vector<std::uint8_t> particle = ReadPixel(100, 60);
    EXPECT_GT(particle[0], 200);
    EXPECT_GT(particle[1], 90);
    EXPECT_LT(particle[2], 20);
    // Away from the particle inside the view, and where the outside particle would be.
    EXPECT_EQ(ReadPixel(160, 110)[0], 0);
    // Twenty pixels above the centre of a particle 6 wide.
    EXPECT_EQ(ReadPixel(100, 80)[0], 0);
    EXPECT_EQ(ReadPixel(30, 60)[0], 0);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
    for (EffectEmitter*& emitter : emitters)
        effects->DestroyEmitter(emitter);
    // The pixel projection set for the drawing is dropped again, and the modelview matrix is left
    // current.
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.Enable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    device->ResetTextureUnits();
}

}  // namespace
