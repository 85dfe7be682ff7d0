#include "AnimTestSupport.h"

#include "core/DataNode.h"
#include "core/MathUtil.h"
#include "core/EffectsRandom.h"
#include "render/Camera.h"
#include "render/EffectDesc.h"
#include "render/EffectNode.h"
#include "render/EffectSystem.h"
#include "render/RenderQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using anim_test::LogCapture;

namespace {

// An effect of one emitter description given as .g text.
EffectDesc OneEmitter(const std::string& keys)
{
    DataNode root("test");
    EXPECT_TRUE(root.ParseText(("effect\n  flame\n" + keys).c_str()));
    EffectDesc desc;
    EXPECT_TRUE(desc.Load(*root.FindChild("effect")));
    return desc;
}

// A plain emitter description built in code.
EffectDesc Simple(float emitBase, int maxAge, int oriType = kParticleBillboard)
{
    EffectDesc desc;
    desc.count = 1;
    desc.emitters[0].emitBase = emitBase;
    desc.emitters[0].maxAge = maxAge;
    desc.emitters[0].oriType = oriType;
    desc.emitters[0].minZ = -1000.0f;
    return desc;
}

struct SystemDeleter {
    void operator()(EffectSystem* system) const { EffectSystem::Destroy(system); }
};
using SystemPtr = std::unique_ptr<EffectSystem, SystemDeleter>;

class EffectSystemTest : public testing::Test {
protected:
    void SetUp() override { EffectsRandom().Seed(314159); }

    // An emitter of effect, placed at placement and started.
    EffectEmitter* Started(EffectDef* effect)
    {
        EffectEmitter* emitter = system->CreateEmitter();
        emitter->SetEffect(effect);
        emitter->SetPlacement(&placement);
        emitter->Start();
        return emitter;
    }

    // One particle of desc, born now at age 0; the emitter is stopped after it.
    void EmitOne(const EffectDesc& desc)
    {
        EffectEmitter* emitter = Started(system->AddEffect(desc));
        system->Update(0);
        emitter->Stop();
    }

    SystemPtr system{EffectSystem::Create()};
    EmitterPlacement placement;
};

}  // namespace

TEST(EffectDesc, ReadsTheKeysOfAnEmitter)
{
    const EffectDesc desc = OneEmitter(
        "    startAge 100\n    duration 500\n    emitBase 20\n    emitVel 1.5\n    emitForce 2\n"
        "    velFactor 0.5\n    material fx.smoke\n    oriType trail\n    space local\n"
        "    posBase(x 1, y 2, z 3)\n    posShape sphere\n    posExtent(x 0.5)\n"
        "    velShape ellipse\n    accBase(z -9.8)\n    accShape whatever\n"
        "    width 0.25\n    expand 0.001\n    texRate 2\n    presim 0.1\n"
        "    maxAge 2000\n    maxTrailAge 300\n    minZ -5\n    sound sound.fx.burst\n"
        "    color(frac 0.5, color(r 1, g 0.5))\n    color(frac 0)\n");
    ASSERT_EQ(desc.count, 1);
    const EmitterDesc& e = desc.emitters[0];
    EXPECT_EQ(e.startAge, 100);
    EXPECT_EQ(e.duration, 500);
    EXPECT_FLOAT_EQ(e.emitBase, 20.0f);
    EXPECT_FLOAT_EQ(e.emitVel, 1.5f);
    EXPECT_FLOAT_EQ(e.emitForce, 2.0f);
    EXPECT_FLOAT_EQ(e.velFactor, 0.5f);
    EXPECT_EQ(e.material, "fx.smoke");
    EXPECT_EQ(e.oriType, kParticleTrail);
    EXPECT_EQ(e.space, kParticleLocal);
    EXPECT_EQ(e.position.base, Vector3(1, 2, 3));
    EXPECT_EQ(e.position.shape, kSpawnSphere);
    EXPECT_EQ(e.position.extent, Vector3(0.5f, 0, 0));
    EXPECT_EQ(e.velocity.shape, kSpawnEllipse);
    EXPECT_EQ(e.acceleration.base, Vector3(0, 0, -9.8f));
    EXPECT_EQ(e.acceleration.shape, kSpawnBox);
    EXPECT_FLOAT_EQ(e.width, 0.25f);
    EXPECT_FLOAT_EQ(e.texRate, 2.0f);
    EXPECT_FLOAT_EQ(e.presim, 0.1f);
    EXPECT_EQ(e.maxAge, 2000);
    EXPECT_EQ(e.maxTrailAge, 300);
    EXPECT_FLOAT_EQ(e.minZ, -5.0f);
    EXPECT_EQ(e.sound, "sound.fx.burst");
    // Keys in order of time; a key without its colour child is white; missing channels are 0.
    ASSERT_EQ(e.colorKeyCount, 2);
    EXPECT_EQ(e.colorKeys[0].time, 0);
    EXPECT_FLOAT_EQ(e.colorKeys[0].a, 1.0f);
    EXPECT_EQ(e.colorKeys[1].time, 1000);
    EXPECT_FLOAT_EQ(e.colorKeys[1].g, 0.5f);
    EXPECT_FLOAT_EQ(e.colorKeys[1].b, 0.0f);
    EXPECT_FLOAT_EQ(e.colorKeys[1].a, 0.0f);
}

TEST(EffectDesc, UnknownTextsFallBackAndScreenTrailKeysUseTheTrailAge)
{
    const EffectDesc desc = OneEmitter("    oriType Trail\n    space LOCAL\n");
    EXPECT_EQ(desc.emitters[0].oriType, kParticleBillboard);
    EXPECT_EQ(desc.emitters[0].space, kParticleWorld);
    const EffectDesc screen = OneEmitter("    oriType screenTrail\n    maxAge 5000\n    maxTrailAge 200\n    color(frac 0.5)\n");
    EXPECT_EQ(screen.emitters[0].colorKeys[0].time, 100);
}

TEST(EffectDesc, RefusesMoreThanEightEmittersOrColorKeys)
{
    LogCapture log;
    DataNode root("test");
    std::string text = "effect\n";
    for (int i = 0; i < 9; ++i)
        text += "  e" + std::to_string(i) + "\n    emitBase 1\n";
    ASSERT_TRUE(root.ParseText(text.c_str()));
    EffectDesc desc;
    EXPECT_FALSE(desc.Load(*root.FindChild("effect")));
    EXPECT_EQ(desc.count, 0);
    EXPECT_TRUE(log.Has("EffectDesc: too many emitters; effect=effect count=9 limit=8"));

    std::string keys = "effect\n  e\n";
    for (int i = 0; i < 9; ++i)
        keys += "    color(frac 0." + std::to_string(i) + ")\n";
    ASSERT_TRUE(root.ParseText(keys.c_str()));
    EXPECT_FALSE(desc.Load(*root.FindChild("effect")));
    EXPECT_TRUE(log.Has("EmitterDesc: too many color keys; limit=8"));

    // Eight of each are fine.
    std::string eight = "effect\n";
    for (int i = 0; i < 8; ++i) {
        eight += "  e" + std::to_string(i) + "\n";
        for (int k = 0; k < 8; ++k)
            eight += "    color(frac 0." + std::to_string(k) + ")\n";
    }
    ASSERT_TRUE(root.ParseText(eight.c_str()));
    EXPECT_TRUE(desc.Load(*root.FindChild("effect")));
    EXPECT_EQ(desc.count, 8);
    EXPECT_EQ(desc.emitters[7].colorKeyCount, 8);
}

TEST_F(EffectSystemTest, FirstParticleComesInTheUpdateAfterStartThenOneEvery100Ms)
{
    EffectDef* effect = system->AddEffect(Simple(10.0f, 100000));
    EffectEmitter* emitter = system->CreateEmitter();
    emitter->SetEffect(effect);
    emitter->SetPlacement(&placement);
    system->Update(16);  // not started: nothing
    EXPECT_EQ(system->GetParticleCount(), 0);
    emitter->Start();
    EXPECT_EQ(system->GetParticleCount(), 0);
    system->Update(16);
    ASSERT_EQ(system->GetParticleCount(), 1);
    EXPECT_EQ(system->GetParticle(0).age, 16);  // born at the start of that update
    // 16 ms of the next interval are spent; 84 more bring the second particle.
    system->Update(83);
    EXPECT_EQ(system->GetParticleCount(), 1);
    system->Update(1);
    EXPECT_EQ(system->GetParticleCount(), 2);
}

TEST_F(EffectSystemTest, A250MsUpdateAtRate10EmitsTwoOrThree)
{
    EffectDef* effect = system->AddEffect(Simple(10.0f, 100000));
    // Every phase of the stream: after a first update of d ms.
    for (int d : {1, 16, 49, 50, 51, 99, 100}) {
        EffectEmitter* emitter = Started(effect);
        system->Update(d);
        const int before = system->GetParticleCount();
        system->Update(250);
        const int emitted = system->GetParticleCount() - before;
        EXPECT_TRUE(emitted == 2 || emitted == 3) << "phase " << d << " emitted " << emitted;
        system->DestroyEmitter(emitter);
        system->ClearParticles();
    }
}

TEST_F(EffectSystemTest, RatesBelowTheThresholdEmitNothing)
{
    EffectDef* slow = system->AddEffect(Simple(0.0009f, 100000));
    Started(slow);
    for (int i = 0; i < 10; ++i)
        system->Update(1000);
    EXPECT_EQ(system->GetParticleCount(), 0);

    // The speed and force terms count toward the rate.
    EffectDesc moving = Simple(0.0f, 100000);
    moving.emitters[0].emitVel = 2.0f;
    moving.emitters[0].emitForce = 3.0f;
    EffectDef* def = system->AddEffect(moving);
    Started(def);
    placement.velocity = Vector3(3, 4, 0);  // 5 units/s: 10 + 3 x force
    placement.force = 10.0f / 3.0f;
    system->Update(1);
    system->Update(1000);
    EXPECT_EQ(system->GetParticleCount(), 21);
}

TEST_F(EffectSystemTest, AParticleLivesThroughItsMaxAgeAndDiesAfter)
{
    EffectDef* effect = system->AddEffect(Simple(1.0f, 1000));
    EffectEmitter* emitter = Started(effect);
    system->Update(0);  // the started stream emits at once, at age 0
    ASSERT_EQ(system->GetParticleCount(), 1);
    emitter->Stop();
    system->Update(400);
    system->Update(600);
    ASSERT_EQ(system->GetParticleCount(), 1);
    EXPECT_EQ(system->GetParticle(0).age, 1000);
    system->Update(1);
    EXPECT_EQ(system->GetParticleCount(), 0);
}

TEST_F(EffectSystemTest, ParticlesDieWhenTheySinkBelowMinZ)
{
    EffectDesc desc = Simple(1.0f, 100000);
    desc.emitters[0].minZ = 0.0f;
    desc.emitters[0].velocity.base = Vector3(0, 0, 1);        // up at 1 unit/s
    desc.emitters[0].acceleration.base = Vector3(0, 0, -2);   // back at the spawn height after 1 s
    EmitOne(desc);
    ASSERT_EQ(system->GetParticleCount(), 1);
    system->Update(999);
    EXPECT_EQ(system->GetParticleCount(), 1);
    system->Update(2);
    EXPECT_EQ(system->GetParticleCount(), 0);
}

TEST_F(EffectSystemTest, AWorldParticleBornMidFrameStartsBetweenThePlacements)
{
    // Rate 10 with a stream 50 ms short of its next particle after the first update.
    EffectDef* effect = system->AddEffect(Simple(10.0f, 100000));
    Started(effect);
    placement.position = Vector3(0, 0, 0);
    system->Update(50);  // one particle at once; the stream holds 50 ms
    ASSERT_EQ(system->GetParticleCount(), 1);
    placement.position = Vector3(10, 0, 0);
    system->Update(100);  // the next particle is born 50 ms into this 100 ms frame
    ASSERT_EQ(system->GetParticleCount(), 2);
    const EffectParticle& p = system->GetParticle(1);
    EXPECT_EQ(p.age, 50);
    EXPECT_NEAR(p.startPosition.x, 5.0f, 1e-4f);
}

TEST_F(EffectSystemTest, WorldParticlesTakeTheEmitterFrameAndVelocityShare)
{
    EffectDesc desc = Simple(1.0f, 100000);
    desc.emitters[0].position.base = Vector3(1, 0, 0);
    desc.emitters[0].velocity.base = Vector3(0, 2, 0);
    desc.emitters[0].velFactor = 0.5f;
    placement.position = Vector3(5, 5, 5);
    placement.rotation = Quaternion::FromAxisAngle(Vector3(0, 0, 1), kHalfPi);
    placement.velocity = Vector3(0, 0, 4);
    Started(system->AddEffect(desc));
    system->Update(0);
    ASSERT_EQ(system->GetParticleCount(), 1);
    const EffectParticle& p = system->GetParticle(0);
    EXPECT_NEAR(p.startPosition.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.startPosition.y, 6.0f, 1e-5f);
    EXPECT_NEAR(p.startVelocity.x, -2.0f, 1e-5f);
    EXPECT_NEAR(p.startVelocity.z, 2.0f, 1e-5f);
    // Once emitted it flies free of the emitter.
    placement.position = Vector3(100, 0, 0);
    EXPECT_NEAR(p.PositionAt(500).x, 4.0f, 1e-5f);
}

TEST_F(EffectSystemTest, PresimAdvancesTheSpawnAlongVelocityAndAcceleration)
{
    EffectDesc desc = Simple(1.0f, 100000);
    desc.emitters[0].space = kParticleLocal;
    desc.emitters[0].velocity.base = Vector3(2, 0, 0);
    desc.emitters[0].acceleration.base = Vector3(0, 0, 4);
    desc.emitters[0].presim = 0.5f;
    Started(system->AddEffect(desc));
    system->Update(0);
    const EffectParticle& p = system->GetParticle(0);
    EXPECT_NEAR(p.startPosition.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.startPosition.z, 0.5f, 1e-6f);
}

TEST_F(EffectSystemTest, LocalParticlesFollowTheEmitterAndKeepItsLastFrameWhenItIsDestroyed)
{
    EffectDesc desc = Simple(1.0f, 100000);
    desc.emitters[0].space = kParticleLocal;
    desc.emitters[0].position.base = Vector3(1, 0, 0);
    EffectEmitter* emitter = Started(system->AddEffect(desc));
    system->Update(0);
    const EffectParticle& p = system->GetParticle(0);
    placement.position = Vector3(0, 10, 0);
    EXPECT_EQ(p.PositionAt(0), Vector3(1, 10, 0));

    system->DestroyEmitter(emitter);
    EXPECT_EQ(emitter, nullptr);
    placement.position = Vector3(0, 20, 0);
    // A new owner's emitter in the freed slot does not carry the old particles along.
    EmitterPlacement other;
    other.position = Vector3(-50, 0, 0);
    EffectEmitter* reused = system->CreateEmitter();
    reused->SetPlacement(&other);
    EXPECT_EQ(p.PositionAt(0), Vector3(1, 10, 0));
}

TEST_F(EffectSystemTest, DestroyingAnEmitterLeavesTheOthersInTheirSlots)
{
    EffectDef* effect = system->AddEffect(Simple(10.0f, 100000));
    EffectEmitter* first = Started(effect);
    EffectEmitter* second = Started(effect);
    EmitterPlacement thirdPlacement;
    thirdPlacement.position = Vector3(7, 0, 0);
    EffectEmitter* third = system->CreateEmitter();
    third->SetEffect(effect);
    third->SetPlacement(&thirdPlacement);
    third->Start();
    EffectEmitter* const thirdHandle = third;
    EXPECT_EQ(system->GetEmitterCount(), 3);

    system->DestroyEmitter(first);
    EXPECT_EQ(system->GetEmitterCount(), 2);
    EXPECT_EQ(third, thirdHandle);
    EXPECT_TRUE(third->IsActive());
    EXPECT_EQ(third->GetPlacement(), &thirdPlacement);

    // The third owner's emitter still emits at its own place.
    system->Update(0);
    int atThird = 0;
    for (int i = 0; i < system->GetParticleCount(); ++i)
        atThird += system->GetParticle(i).startPosition.x == 7.0f;
    EXPECT_EQ(system->GetParticleCount(), 2);
    EXPECT_EQ(atThird, 1);

    // A new emitter takes the freed slot; destroying a null handle changes nothing.
    EffectEmitter* fourth = system->CreateEmitter();
    EXPECT_NE(fourth, second);
    EXPECT_NE(fourth, third);
    EffectEmitter* none = nullptr;
    system->DestroyEmitter(none);
    EXPECT_EQ(system->GetEmitterCount(), 3);
}

TEST_F(EffectSystemTest, PoolsRefuseWhenFull)
{
    for (int i = 0; i < EffectSystem::kMaxEffects; ++i)
        ASSERT_NE(system->AddEffect(Simple(1.0f, 10)), nullptr);
    EXPECT_EQ(system->AddEffect(Simple(1.0f, 10)), nullptr);

    std::vector<EffectEmitter*> all;
    for (int i = 0; i < EffectSystem::kMaxEmitters; ++i) {
        all.push_back(system->CreateEmitter());
        ASSERT_NE(all.back(), nullptr);
    }
    EXPECT_EQ(system->CreateEmitter(), nullptr);
    system->DestroyEmitter(all[10]);
    EXPECT_NE(system->CreateEmitter(), nullptr);
    EXPECT_EQ(system->CreateEmitter(), nullptr);
}

TEST_F(EffectSystemTest, EmissionStopsAt2048Particles)
{
    Started(system->AddEffect(Simple(100000.0f, 100000)));
    system->Update(1);
    system->Update(100);
    EXPECT_EQ(system->GetParticleCount(), EffectSystem::kMaxParticles);
}

TEST_F(EffectSystemTest, TriggerEmitsDuringOneUpdateOnly)
{
    EffectDef* effect = system->AddEffect(Simple(10.0f, 100000));
    EffectEmitter* emitter = system->CreateEmitter();
    emitter->SetEffect(effect);
    emitter->SetPlacement(&placement);
    emitter->Trigger();
    system->Update(250);  // restarts: one at once plus two more
    EXPECT_EQ(system->GetParticleCount(), 3);
    system->Update(250);
    EXPECT_EQ(system->GetParticleCount(), 3);
    EXPECT_FALSE(emitter->IsActive());
}

TEST_F(EffectSystemTest, StartAgeAndDurationBoundTheEmission)
{
    EffectDesc desc = Simple(1000.0f, 100000);
    desc.emitters[0].startAge = 100;
    desc.emitters[0].duration = 50;
    Started(system->AddEffect(desc));
    system->Update(100);  // age 0: not yet
    EXPECT_EQ(system->GetParticleCount(), 0);
    system->Update(10);   // age 100: starts
    const int first = system->GetParticleCount();
    EXPECT_GT(first, 0);
    for (int i = 0; i < 10; ++i)
        system->Update(10);  // ages 110 .. 200: emits through age 150
    const int total = system->GetParticleCount();
    system->Update(10);
    EXPECT_EQ(system->GetParticleCount(), total);
    EXPECT_EQ(total, 1 + 60);
}

TEST_F(EffectSystemTest, ColorsFollowTheKeysOverTheLife)
{
    EffectDesc desc = OneEmitter("    emitBase 1\n    maxAge 1000\n    color(frac 0.2, color(r 1, a 1))\n    color(frac 0.6, color(g 1, a 0))\n");
    Started(system->AddEffect(desc));
    system->Update(0);
    ASSERT_EQ(system->GetParticleCount(), 1);
    const EffectParticle& p = system->GetParticle(0);
    float c[4];
    p.ColorAt(0, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    p.ColorAt(400, c);
    EXPECT_FLOAT_EQ(c[0], 0.5f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    EXPECT_FLOAT_EQ(c[3], 0.5f);
    p.ColorAt(900, c);
    EXPECT_FLOAT_EQ(c[1], 1.0f);
    EXPECT_FLOAT_EQ(c[3], 0.0f);
}

TEST_F(EffectSystemTest, BillboardGrowsWithItsAge)
{
    EffectDesc desc = Simple(1.0f, 100000);
    desc.emitters[0].width = 0.5f;
    desc.emitters[0].expand = 0.001f;
    placement.position = Vector3(2, 3, -10);
    EmitOne(desc);
    system->Update(1000);
    const Matrix4 view;  // the node at the eye
    system->RecordSubmission(&view, &view);
    system->BuildVertices();
    ASSERT_EQ(system->GetBatches().size(), 1u);
    ASSERT_EQ(system->GetVertices().size(), 4u);
    // Whatever the angle, the corners are 1.5 x sqrt 2 from the centre.
    for (const ParticleVertex& v : system->GetVertices()) {
        const float dx = v.x - 2.0f, dy = v.y - 3.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.5f * std::sqrt(2.0f), 1e-4f);
        EXPECT_FLOAT_EQ(v.z, -10.0f);
        EXPECT_FLOAT_EQ(v.nz, 1.0f);
    }
    EXPECT_FLOAT_EQ(system->GetVertices()[0].u, 1.0f);
    EXPECT_FLOAT_EQ(system->GetVertices()[2].v, 0.0f);
}

TEST_F(EffectSystemTest, TrailsFollowTheParticlesPath)
{
    EffectDesc desc = Simple(1.0f, 100000, kParticleTrail);
    desc.emitters[0].width = 0.1f;
    desc.emitters[0].maxTrailAge = 200;
    desc.emitters[0].velocity.base = Vector3(1, 0, 0);  // along x at 1 unit/s
    desc.emitters[0].texRate = 1.0f;
    placement.position = Vector3(0, 0, -5);
    EmitOne(desc);
    system->Update(1000);
    const Matrix4 view;
    const Matrix4 projection = Matrix4::Perspective(1.0f, 1.0f, 0.1f, 100.0f);
    system->RecordSubmission(&view, &projection);
    system->BuildVertices();
    // 200 ms of trail in 10 segments of one quad each.
    const auto& v = system->GetVertices();
    ASSERT_EQ(v.size(), 40u);
    // The strip runs from x = 1 back to x = 0.8, its sides 0.1 off the path in y.
    EXPECT_NEAR((v[0].x + v[1].x) * 0.5f, 1.0f, 1e-5f);
    EXPECT_NEAR((v[38].x + v[39].x) * 0.5f, 0.8f, 1e-5f);
    EXPECT_NEAR(std::abs(v[0].y - v[1].y), 0.2f, 1e-5f);
    EXPECT_NEAR(v[0].z, -5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    EXPECT_NEAR(v[39].v, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(v[0].u, 1.0f);
    EXPECT_FLOAT_EQ(v[1].u, 0.0f);
}

TEST_F(EffectSystemTest, ScreenTrailsFollowThePastViews)
{
    EffectDesc desc = Simple(1.0f, 100000, kParticleScreenTrail);
    desc.emitters[0].width = 0.1f;
    desc.emitters[0].maxTrailAge = 100;
    desc.emitters[0].texRate = 1.0f;
    placement.position = Vector3(0, 0, -5);
    EmitOne(desc);
    const Matrix4 projection = Matrix4::Perspective(1.0f, 1.0f, 0.1f, 100.0f);
    // The view slides 1 unit in x per 40 ms frame.
    Matrix4 views[6];
    for (int i = 0; i < 6; ++i) {
        views[i] = Matrix4::Translation(Vector3(static_cast<float>(i), 0, 0));
        system->Update(40);
        system->RecordSubmission(&views[i], &projection);
    }
    EXPECT_EQ(system->GetHistoryCount(), 6);
    EXPECT_EQ(system->GetHistory(0).age, 0);
    EXPECT_EQ(system->GetHistory(2).age, 80);
    system->BuildVertices();
    // Views at ages 0, 40, 80 and the cut at 100 (between 80 and 120): four points, three quads.
    const auto& v = system->GetVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR((v[0].x + v[1].x) * 0.5f, 5.0f, 1e-5f);
    EXPECT_NEAR((v[10].x + v[11].x) * 0.5f, 2.5f, 1e-5f);  // halfway from the view at 80 to 120
    EXPECT_NEAR(v[10].v, 0.14f, 1e-5f);                     // (240 - 100) ms x texRate
}

TEST_F(EffectSystemTest, DrawingGroupsParticlesByMaterialAndForm)
{
    EffectDesc two;
    two.count = 2;
    two.emitters[0] = Simple(1.0f, 100000, kParticleTrail).emitters[0];
    two.emitters[1] = Simple(1.0f, 100000, kParticleBillboard).emitters[0];
    two.emitters[0].velocity.base = Vector3(1, 0, 0);
    two.emitters[0].maxTrailAge = 100;
    EffectDef* effect = system->AddEffect(two);
    std::vector<EffectEmitter*> three;
    for (int i = 0; i < 3; ++i)
        three.push_back(Started(effect));
    system->Update(0);
    for (EffectEmitter* emitter : three)
        emitter->Stop();
    system->Update(500);
    ASSERT_EQ(system->GetParticleCount(), 6);
    const Matrix4 view;
    system->RecordSubmission(&view, &view);
    system->BuildVertices();
    ASSERT_EQ(system->GetBatches().size(), 2u);
    EXPECT_EQ(system->GetBatches()[0].oriType, kParticleBillboard);
    EXPECT_EQ(system->GetBatches()[0].vertexCount, 12);
    EXPECT_EQ(system->GetBatches()[1].oriType, kParticleTrail);
    EXPECT_EQ(system->GetBatches()[1].vertexCount, 3 * 5 * 4);
}

TEST_F(EffectSystemTest, TheNodeQueuesTheSystemInTheParticleLayerAndRecordsTheViews)
{
    EffectNode* node = system->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetSystem(), system.get());
    Camera* camera = new Camera(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4::Perspective(1, 1, 0.1f, 100));
    RenderQueue queue;
    queue.SetCamera(camera);
    node->SetPosition(Vector3(0, 0, -5));
    node->Submit(queue, Matrix4::Translation(Vector3(1, 0, 0)));
    ASSERT_EQ(queue.GetCount(RenderQueue::kParticle), 1);
    const RenderQueueEntry& entry = queue.GetEntries(RenderQueue::kParticle)[0];
    EXPECT_EQ(entry.drawable, static_cast<Drawable*>(node));
    EXPECT_EQ(entry.material, nullptr);
    EXPECT_EQ(entry.depth, 0.0f);
    EXPECT_EQ(Matrix4(entry.matrix).GetTranslation(), Vector3(1, 0, -5));
    // Before the first update no history is kept; after it, one step per submission.
    EXPECT_EQ(system->GetHistoryCount(), 0);
    system->Update(20);
    queue.Reset();
    node->Submit(queue, Matrix4());
    node->Submit(queue, Matrix4());
    EXPECT_EQ(system->GetHistoryCount(), 2);
    EXPECT_EQ(system->GetHistory(1).age, 20);
    node->SetVisible(false);
    queue.Reset();
    node->Submit(queue, Matrix4());
    EXPECT_EQ(queue.GetCount(RenderQueue::kParticle), 0);
    // The scene may hold the node longer than the system lives.
    node->AddRef();
    SystemPtr gone(std::move(system));
    gone.reset();
    EXPECT_EQ(node->GetSystem(), nullptr);
    node->Draw();  // nothing to draw, nothing to touch
    node->Release();
    camera->Release();
}

TEST_F(EffectSystemTest, SoundsOfEffectsNeedTheAudio)
{
    // Without audio a named sound gives none (logged once), and emitters play on silently.
    LogCapture log;
    EffectDesc desc = Simple(10.0f, 1000);
    desc.emitters[0].sound = "sound.fx.burst";
    EffectDef* effect = system->AddEffect(desc);
    EXPECT_EQ(effect->emitters[0].sound, nullptr);
    EXPECT_EQ(effect->emitters[0].material, nullptr);  // no material named
    EffectEmitter* emitter = Started(effect);
    system->Update(16);
    emitter->Stop();
    EXPECT_EQ(system->GetParticleCount(), 1);
}
