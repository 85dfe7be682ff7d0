// Skinning on the processor: a 60-bone skeleton in motion and 5,000 vertices with four
// influences each, as a garage character's mesh is re-skinned every frame.
//
//     bench_render_skin
//
// BM_SkinVertices: BoneAnimation::SkinVertices of the whole mesh (positions and normals written
// into a 48-byte interleaved vertex), the skeleton posed between two keys.
// BM_PoseAndSkin: the frame's whole cost: Update (pose 60 bones, their world matrices) and the
// skinning.

#include "core/Random.h"
#include "render/AnimationRegistry.h"
#include "render/BoneAnimation.h"
#include "render/BoneWeightList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBones = 60;
constexpr int kVertices = 5000;
constexpr int kInfluences = 4;

struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float tangent[4];
};

// A chain of bones that bends a little at every joint over one second.
std::string SkeletonFile()
{
    std::string text = "1\n1\n" + std::to_string(kBones) + "\n";
    char line[128];
    for (int b = 0; b < kBones; ++b) {
        std::snprintf(line, sizeof line, "bone%d\n%d\n0 0 0 1\n%s\n", b, b - 1, b == 0 ? "0 0 0" : "0.1 0 0");
        text += line;
    }
    text += "2 0 1\n";
    for (int k = 0; k < 2; ++k) {
        text += k == 0 ? "0\n" : "1\n";
        for (int b = 0; b < kBones; ++b) {
            text += k == 0 ? "0 0 0 1\n" : "0 0.0436194 0 0.9990482\n";
            text += b == 0 ? "0 0 0\n" : "0.1 0 0\n";
        }
    }
    return text;
}

class SkinnedMesh {
public:
    SkinnedMesh()
    {
        const std::string text = SkeletonFile();
        NodeAnimScenario* scenario = AnimationRegistry::Parse(text.data(), text.size(), "bench.vra");
        anim.LoadScenario(scenario, "bench.vra");
        scenario->Release();
        anim.loop = true;
        anim.Start(true);
        anim.Update(370);

        MersenneTwister random;
        random.Seed(5);
        vertices.resize(kVertices);
        for (Vertex& v : vertices) {
            v.position[0] = random.RandomFloat(0.0f, 6.0f);
            v.position[1] = random.RandomFloat(-0.3f, 0.3f);
            v.position[2] = random.RandomFloat(-0.3f, 0.3f);
            v.normal[0] = 0.0f;
            v.normal[1] = 0.0f;
            v.normal[2] = 1.0f;
        }
        weights = new BoneWeightList(vertices.data(), kVertices, sizeof(Vertex), 0, 12);
        std::vector<BoneInfluence> influences;
        for (int i = 0; i < kVertices; ++i) {
            const int near = static_cast<int>(vertices[i].position[0] / 0.1f);
            for (int k = 0; k < kInfluences; ++k)
                influences.push_back({static_cast<std::uint32_t>((near + k) % kBones), 0.25f});
        }
        weights->SetInfluences(kInfluences, influences.data());
    }
    ~SkinnedMesh() { weights->Release(); }

    BoneAnimation anim;
    BoneWeightList* weights = nullptr;
    std::vector<Vertex> vertices;
};

void BM_SkinVertices(benchmark::State& state)
{
    SkinnedMesh mesh;
    for (auto _ : state) {
        mesh.anim.SkinVertices(*mesh.weights, kVertices, sizeof(Vertex), 0, 12, mesh.vertices.data());
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["vertices"] = kVertices;
    state.counters["bones"] = mesh.anim.GetBoneCount();
}
BENCHMARK(BM_SkinVertices)->Unit(benchmark::kMicrosecond);

void BM_PoseAndSkin(benchmark::State& state)
{
    SkinnedMesh mesh;
    for (auto _ : state) {
        mesh.anim.Update(16);
        mesh.anim.SkinVertices(*mesh.weights, kVertices, sizeof(Vertex), 0, 12, mesh.vertices.data());
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(BM_PoseAndSkin)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
