// Particles drawn on Mesa: additive quads in eye space where the projection puts them.
#include "render/EffectSystem.h"

#include "core/EffectsRandom.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using render_test::GlTest;

struct SystemDeleter {
    void operator()(EffectSystem* system) const { EffectSystem::Destroy(system); }
};

}  // namespace

TEST_F(GlTest, ParticlesDrawAdditiveQuadsWhereTheyAre)
{
    EffectsRandom().Seed(1);
    std::unique_ptr<EffectSystem, SystemDeleter> system(EffectSystem::Create());
    EffectDesc desc;
    desc.count = 1;
    EmitterDesc& e = desc.emitters[0];
    e.emitBase = 1.0f;
    e.maxAge = 100000;
    e.minZ = -100.0f;
    e.width = 1.0f;
    e.colorKeyCount = 1;
    e.colorKeys[0] = {0, 0.5f, 0.25f, 1.0f, 1.0f};
    EffectDef* effect = system->AddEffect(desc);
    EmitterPlacement left, right;
    left.position = Vector3(-3, 0, -10);
    right.position = Vector3(-3, 0, -10);  // the same spot: two particles add up
    EmitterPlacement far;
    far.position = Vector3(3, 0, -10);
    std::vector<EffectEmitter*> emitters;
    for (const EmitterPlacement* placement : {&left, &right, &far}) {
        EffectEmitter* emitter = system->CreateEmitter();
        emitter->SetEffect(effect);
        emitter->SetPlacement(placement);
        emitter->Start();
        emitters.push_back(emitter);
    }
    system->Update(0);
    for (EffectEmitter* emitter : emitters)
        emitter->Stop();
    ASSERT_EQ(system->GetParticleCount(), 3);

    const Matrix4 view;
    const Matrix4 projection = Matrix4::Perspective(1.0f, 1024.0f / 768.0f, 0.1f, 100.0f);
    system->RecordSubmission(&view, &projection);
    gl.Viewport(0, 0, 1024, 768);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(projection.m);
    gl.MatrixMode(GL_MODELVIEW);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_DEPTH_TEST);
    system->Draw();
    ASSERT_EQ(system->GetBatches().size(), 1u);
    EXPECT_TRUE(gl.IsEnabled(GL_CULL_FACE));

    // Where each particle projects to: (x / -z) / tan(0.5) / aspect in normalised coordinates.
    auto column = [&](float x) { return static_cast<int>((x / 10.0f / std::tan(0.5f) / (1024.0f / 768.0f) + 1.0f) * 512.0f); };
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(column(-3.0f), 384, 1, 1, rgba));
    EXPECT_NEAR(rgba[0], 255, 2);  // 0.5 twice
    EXPECT_NEAR(rgba[1], 128, 2);  // 0.25 twice
    ASSERT_TRUE(ReadFramebufferRgba(column(3.0f), 384, 1, 1, rgba));
    EXPECT_NEAR(rgba[0], 128, 2);
    EXPECT_NEAR(rgba[2], 255, 2);
    ASSERT_TRUE(ReadFramebufferRgba(512, 384, 1, 1, rgba));
    EXPECT_EQ(rgba[0], 0);  // nothing between them
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.Enable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);  // the particles leave culling on, as the world pass wants it
    device->ResetTextureUnits();
}
