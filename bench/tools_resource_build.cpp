// The resource build.
//
// BM_NoOpPass: a build over 5,000 "file" commands in 100 folders that finds everything up to
// date (the start-up's usual case: file times only).
// BM_ProjectAssets: the same over the project's own Asset/ (as linked beside the run directory).
// BM_ShadowVolume: the edge records of a closed 50,000-triangle torus (25,000 vertices).
// BM_TextureDxt1: a 1024 x 1024 PNG read, its mip chain built and compressed to DXT1.

#include "core/Log.h"
#include "core/Vector.h"
#include "render/Image.h"
#include "render/ShadowVolumeBuilder.h"
#include "tests/support/TestPaths.h"
#include "tools/resourcebuild/ResourceBuild.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tree holds 100 x 50 = 5,000 file commands. BM_NoOpPass expects this same product, so
// changing either number resizes the tree and its check together.
constexpr int kFolders = 100;
constexpr int kCommandsPerFolder = 50;

// Writes the tree once and builds it, so every run of the benchmark finds it up to date.
const std::string& NoOpTree()
{
    // A function-local static, so the tree is written and built on the first call only. The
    // library may call a benchmark function several times while it settles the iteration count,
    // and later calls just get the path back.
    static const std::string root = [] {
        const fs::path base = fs::temp_directory_path() / "bench_resource_build";
        fs::remove_all(base);
        fs::create_directories(base / "src");
        std::ofstream script(base / "src" / "resource.g");
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folder = base / "src" / ("f" + std::to_string(f));
            fs::create_directories(folder);
            script << "subDir\n    src f" << f << "\n";
            std::ofstream sub(folder / "resource.g");
            for (int c = 0; c < kCommandsPerFolder; ++c) {
                const std::string name = "file" + std::to_string(c) + ".txt";
                std::ofstream(folder / name) << c;
                sub << "file\n    src " << name << "\n";
            }
        }
        // Closing flushes the root script before its time is set and the build reads it; a later
        // flush would overwrite the time set next. Each folder's script closes by itself at the
        // end of its loop turn.
        script.close();
        fs::last_write_time(base / "src" / "resource.g",
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        BuildOptions options;
        AddResourceBuildCommands(options);
        RunResourceBuild(options, (base / "src").c_str(), (base / "out").c_str(), nullptr);
        return base.string();
    }();
    return root;
}

// Each pass gets fresh options, because the counts are read from their summary; registering the
// commands is therefore part of the timed work.
void RunNoOp(benchmark::State& state, const std::string& source, const std::string& destination, int expected)
{
    for (auto _ : state) {
        BuildOptions options;
        AddResourceBuildCommands(options);
        RunResourceBuild(options, source.c_str(), destination.c_str(), nullptr);
        // Both counts matter: one stale file among 5,000 would give 4,999 up to date and 1 built,
        // while a command that was never reached would only lower the first count.
        if (options.summary.upToDate != expected || options.summary.built != 0) {
            state.SkipWithError("the tree was not up to date");
            break;
        }
    }
}

void BM_NoOpPass(benchmark::State& state)
{
    const std::string& root = NoOpTree();
    // The expected count covers the file commands alone; the 100 subDir commands of the root
    // script are not in it.
    RunNoOp(state, root + "/src", root + "/out", kFolders * kCommandsPerFolder);
}
BENCHMARK(BM_NoOpPass)->Unit(benchmark::kMillisecond);

void BM_ProjectAssets(benchmark::State& state)
{
    const std::string destination = (fs::temp_directory_path() / "bench_resource_build_project").string();
    BuildOptions options;
    AddResourceBuildCommands(options);
    // An untimed pass brings the destination up to date. The folder is kept between runs, so
    // outputs may be built now or found current; the sum of the two is what later passes must
    // report as up to date.
    RunResourceBuild(options, GameAssetLinkDir(), destination.c_str(), nullptr);
    const int outputs = options.summary.built + options.summary.upToDate;
    RunNoOp(state, GameAssetLinkDir(), destination, outputs);
}
BENCHMARK(BM_ProjectAssets)->Unit(benchmark::kMillisecond);

void BM_ShadowVolume(benchmark::State& state)
{
    // A torus of 250 x 100 quads: closed, every edge shared by two faces.
    constexpr int kAround = 250;
    constexpr int kTube = 100;
    std::vector<Vector3> positions;
    for (int i = 0; i < kAround; ++i) {
        const float a = 6.2831853f * float(i) / kAround;
        for (int j = 0; j < kTube; ++j) {
            const float b = 6.2831853f * float(j) / kTube;
            // The tube has radius 1 around a circle of radius 3, so r stays between 2 and 4 and
            // the surface never meets the axis.
            const float r = 3.0f + std::cos(b);
            positions.emplace_back(r * std::cos(a), r * std::sin(a), std::sin(b));
        }
    }
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < kAround; ++i) {
        for (int j = 0; j < kTube; ++j) {
            const std::uint32_t p = std::uint32_t(i * kTube + j);
            // The remainder joins the last ring to the first: for i = 249, q is j again. Without
            // it the index would run past the 25,000 vertices and the torus would stay open.
            const std::uint32_t q = std::uint32_t(((i + 1) % kAround) * kTube + j);
            const std::uint32_t p1 = std::uint32_t(i * kTube + (j + 1) % kTube);
            const std::uint32_t q1 = std::uint32_t(((i + 1) % kAround) * kTube + (j + 1) % kTube);
            // The two triangles of a quad run along their shared diagonal p-q1 in opposite
            // directions, which keeps the winding consistent.
            indices.insert(indices.end(), {p, q, q1, p, q1, p1});
        }
    }
    for (auto _ : state) {
        ShadowVolumeBlocks blocks;
        BuildShadowEdgeRecords(positions, indices, "torus", blocks);
        benchmark::DoNotOptimize(blocks.edgeBlock.data());
    }
    state.counters["triangles"] = double(indices.size() / 3);
}
BENCHMARK(BM_ShadowVolume)->Unit(benchmark::kMillisecond);

void BM_TextureDxt1(benchmark::State& state)
{
    const std::string path = (fs::temp_directory_path() / "bench_resource_build_1024.png").string();
    {
        Image picture;
        picture.Init(1024, 1024, 1, 1, IF_RGBA);
        // A row is 1024 x 4 = 4,096 bytes, so i >> 12 is the row number in the top level. The
        // first term repeats every 256 bytes; the row number makes neighbouring rows differ: byte
        // 0 is 0, byte 4,096 is 1.
        for (std::size_t i = 0; i < picture.GetChainSize(); ++i)
            picture.info.data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 12));
        picture.SavePng(path.c_str());
    }
    for (auto _ : state) {
        // The image is loaded anew each time because GenerateMipmaps works on it in place; the
        // chain has to exist before the conversion for its levels to be compressed too.
        Image source;
        source.LoadPng(path.c_str());
        source.GenerateMipmaps(false);
        Image converted;
        converted.ConvertFormat(source, IF_DXT1);
        benchmark::DoNotOptimize(converted.info.data);
    }
}
BENCHMARK(BM_TextureDxt1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
