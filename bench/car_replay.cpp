// Costs of replays: recording one frame of an eight-car race, reading the whole file of a
// ten-minute eight-car race (with the acceleration rebuilt for every state), and reading the
// header, information and drivers of a hundred replays as a replay list does.

#include "car/Replay.h"
#include "car/ReplayFile.h"
#include "tests/car/ReplayFixtures.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCars = 8;
constexpr int kIntervalMs = 100;
constexpr int kRaceFrames = 10 * 60 * 1000 / kIntervalMs;  // ten minutes
constexpr int kListFiles = 100;
constexpr int kListFrames = 30 * 1000 / kIntervalMs;       // thirty seconds each

std::vector<int> AllSlots()
{
    std::vector<int> slots;
    for (int i = 0; i < kCars; ++i)
        slots.push_back(i);
    return slots;
}

std::vector<ReplayUser> RaceUsers()
{
    std::vector<ReplayUser> users;
    for (int i = 0; i < kCars; ++i)
        users.push_back(FixtureUser(i, 101, "Driver"));
    return users;
}

std::filesystem::path BenchDirectory()
{
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "car_replay_bench";
    std::filesystem::create_directories(directory);
    return directory;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void BM_WriteFrameOfEightCars(benchmark::State& state)
{
    std::vector<CarStateRecord> cars;
    for (int i = 0; i < kCars; ++i)
        cars.push_back(FixtureState(i * 13, i));
    const std::vector<ReplayUser> users = RaceUsers();
    std::unique_ptr<ReplayFile> file;
    int frames = 0;
    for (auto _ : state) {
        if (frames % kRaceFrames == 0) {
            // A new race every ten minutes of frames keeps the file's memory bounded.
            state.PauseTiming();
            file = ReplayFile::OpenWrite((BenchDirectory() / "write.qvr").string().c_str());
            file->WriteHeader();
            file->WriteInfo(FixtureInfo(kCars));
            for (const ReplayUser& user : users)
                file->WriteUser(user);
            state.ResumeTiming();
        }
        file->WriteFrame((1u << kCars) - 1);
        for (const CarStateRecord& car : cars)
            file->WriteCarState(car);
        ++frames;
    }
}
BENCHMARK(BM_WriteFrameOfEightCars);

void BM_ReadTenMinuteRace(benchmark::State& state)
{
    const std::filesystem::path path = BenchDirectory() / "race.qvr";
    const std::vector<std::uint8_t> bytes = WriteReplayBytes(FixtureInfo(kCars, kIntervalMs), RaceUsers(),
                                                             FixtureFrames(kRaceFrames, AllSlots()));
    WriteFile(path, bytes);
    std::size_t states = 0;
    for (auto _ : state) {
        ReplayData replay;
        if (!ReadReplay(replay, path.string().c_str()))
            state.SkipWithError("the race replay was refused");
        states = replay.states.size();
        benchmark::DoNotOptimize(replay.states.data());
    }
    state.counters["fileMB"] = double(bytes.size()) / 1e6;
    state.counters["states"] = double(states);
}
BENCHMARK(BM_ReadTenMinuteRace)->Unit(benchmark::kMillisecond);

void BM_ReadInfoOfHundredReplays(benchmark::State& state)
{
    const std::filesystem::path directory = BenchDirectory() / "list";
    std::filesystem::create_directories(directory);
    std::vector<std::string> paths;
    std::uintmax_t totalSize = 0;
    for (int i = 0; i < kListFiles; ++i) {
        const std::vector<std::uint8_t> bytes = WriteReplayBytes(FixtureInfo(kCars, kIntervalMs), RaceUsers(),
                                                                 FixtureFrames(kListFrames + i, AllSlots()));
        const std::filesystem::path path = directory / ("replay" + std::to_string(i) + ".qvr");
        WriteFile(path, bytes);
        paths.push_back(path.string());
        totalSize += bytes.size();
    }
    int accepted = 0;
    for (auto _ : state) {
        accepted = 0;
        for (const std::string& path : paths) {
            ReplayData replay;
            accepted += ReadReplayInfo(replay, path.c_str());
        }
    }
    if (accepted != kListFiles)
        state.SkipWithError("a replay of the list was refused");
    state.counters["filesMB"] = double(totalSize) / 1e6;
}
BENCHMARK(BM_ReadInfoOfHundredReplays)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
