// The particle pool at its fullest: 2,048 particles aged, kept alive by emitters and built into
// eye-space quads, as one frame of a scene full of smoke does.
//
//     bench_render_particle
//
// BM_UpdateParticles: EffectSystem::Update of a full pool (16 ms frames; 32 emitters at a rate
// that keeps the pool full, particles living 4 s).
// BM_BuildBillboards: BuildVertices of 2,048 billboards (sort by material and form, 8,192 vertices).
// BM_UpdateAndBuild: both, the frame's whole processor cost of the particles.
// BM_BuildTrails/N: BuildVertices of 2,048 trails of N ms (one segment per 20 ms).

#include "core/EffectsRandom.h"
#include "render/EffectDesc.h"
#include "render/EffectSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class FullPool {
public:
    explicit FullPool(int oriType, int trailMs = 0)
    {
        EffectsRandom().Seed(314159);
        system = EffectSystem::Create();
        EffectDesc desc;
        desc.count = 2;
        for (int i = 0; i < 2; ++i) {
            EmitterDesc& e = desc.emitters[i];
            e.emitBase = 40.0f;
            e.maxAge = 4000;
            e.maxTrailAge = trailMs;
            e.oriType = oriType;
            e.minZ = -100.0f;
            e.width = 0.3f;
            e.expand = 0.0005f;
            e.velocity.base = Vector3(0, 0, 1);
            e.velocity.extent = Vector3(0.5f, 0.5f, 0.5f);
            e.acceleration.base = Vector3(0, 0, -0.2f);
            e.colorKeyCount = 3;
            e.colorKeys[0] = {0, 1, 1, 1, 0};
            e.colorKeys[1] = {500, 1, 0.8f, 0.6f, 0.8f};
            e.colorKeys[2] = {4000, 0.2f, 0.2f, 0.2f, 0};
        }
        EffectDef* effect = system->AddEffect(desc);
        placements.resize(32);
        for (int i = 0; i < 32; ++i) {
            placements[i].position = Vector3(static_cast<float>(i % 8) * 3.0f, static_cast<float>(i / 8) * 3.0f, -30.0f);
            EffectEmitter* emitter = system->CreateEmitter();
            emitter->SetEffect(effect);
            emitter->SetPlacement(&placements[i]);
            emitter->Start();
        }
        for (int frame = 0; frame < 300 && system->GetParticleCount() < EffectSystem::kMaxParticles; ++frame)
            system->Update(16);
        projection = Matrix4::Perspective(1.0f, 4.0f / 3.0f, 0.1f, 1000.0f);
        for (int i = 0; i < 8; ++i) {
            view = Matrix4::Translation(Vector3(0.1f * static_cast<float>(i), 0, 0));
            system->RecordSubmission(&view, &projection);
        }
    }
    ~FullPool() { EffectSystem::Destroy(system); }

    EffectSystem* system = nullptr;
    std::vector<EmitterPlacement> placements;
    Matrix4 view;
    Matrix4 projection;
};

void BM_UpdateParticles(benchmark::State& state)
{
    FullPool pool(kParticleBillboard);
    for (auto _ : state) {
        pool.system->Update(16);
        benchmark::DoNotOptimize(pool.system->GetParticleCount());
    }
    state.counters["particles"] = pool.system->GetParticleCount();
}
BENCHMARK(BM_UpdateParticles)->Unit(benchmark::kMicrosecond);

void BM_BuildBillboards(benchmark::State& state)
{
    FullPool pool(kParticleBillboard);
    for (auto _ : state) {
        pool.system->BuildVertices();
        benchmark::DoNotOptimize(pool.system->GetVertices().data());
    }
    state.counters["particles"] = pool.system->GetParticleCount();
    state.counters["vertices"] = static_cast<double>(pool.system->GetVertices().size());
}
BENCHMARK(BM_BuildBillboards)->Unit(benchmark::kMicrosecond);

void BM_UpdateAndBuild(benchmark::State& state)
{
    FullPool pool(kParticleBillboard);
    for (auto _ : state) {
        pool.system->Update(16);
        pool.system->RecordSubmission(&pool.view, &pool.projection);
        pool.system->BuildVertices();
        benchmark::DoNotOptimize(pool.system->GetVertices().data());
    }
    state.counters["particles"] = pool.system->GetParticleCount();
}
BENCHMARK(BM_UpdateAndBuild)->Unit(benchmark::kMicrosecond);

void BM_BuildTrails(benchmark::State& state)
{
    FullPool pool(kParticleTrail, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pool.system->BuildVertices();
        benchmark::DoNotOptimize(pool.system->GetVertices().data());
    }
    state.counters["particles"] = pool.system->GetParticleCount();
    state.counters["vertices"] = static_cast<double>(pool.system->GetVertices().size());
}
BENCHMARK(BM_BuildTrails)->Arg(100)->Arg(640)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
