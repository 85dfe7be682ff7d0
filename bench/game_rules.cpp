// The game rules' costs: loading and saving a large offline profile (50 cars, 500 parts, all 612
// best laps, every state group full, medals), the price digest of the sample car, and seating 11
// AI opponents over 100 cars. Aims: 15 ms per load and per save, 200 us per digest, 1 ms per
// seating. Allocations per operation are reported (bench/AllocationCount.h).

#include "bench/AllocationCount.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "game/AiOpponents.h"
#include "game/AiSeating.h"
#include "game/CarStats.h"
#include "game/DataDigests.h"
#include "game/OfflineProfile.h"
#include "game/ProfileTables.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr char kProfilePath[] = "bench_profile/save/player.g";

// The game's catalogue and data, loaded once.
void UseGameData()
{
    // The flag stays true after UseHundredCars has replaced these globals, so the game's data is
    // not loaded a second time. Benchmarks that need it must be registered before BM_ChooseAiCar.
    static bool loaded = false;
    if (loaded)
        return;
    CreateResourceManager(GameSourcePath("/Asset"));
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    loaded = true;
}

// A large profile on the disk: a new player's file grown by a save.
void WriteLargeProfile()
{
    UseGameData();
    std::filesystem::create_directories("bench_profile");
    OfflineProfile profile(kProfilePath);
    // One counter numbers the cars and then the parts, 550 ids in a row without repeats. Its final
    // value is stored in itemCounter below, so it must not be saved earlier.
    std::uint32_t counter = 0;
    profile.Create(u"Racer", counter);
    ProfileData data;
    ProfileTables tables;
    profile.Load(data, tables);
    for (std::uint32_t i = 0; i < 50; ++i)
        data.cars.push_back(OwnedCar{101, counter++, 0, i});
    // Parts are spread evenly over the car ids 2 to 51, ten for each, and every second one has its
    // last field set.
    for (std::uint32_t i = 0; i < 500; ++i)
        data.parts.push_back(OwnedPart{counter++, 101, i % 45, 1, 2 + i % 50, 0, i % 2});
    // Items count from 1. The states run through 1 to 9, so none of them is left at 0.
    for (StateGroupEntry& group : data.stateGroups)
        for (int n = 1; n <= kStateGroupItems; ++n)
            group.SetState(n, 1 + n % 9);
    // Fills each rank of each class and course, with times that rise with the rank: course 3 at n
    // = 2 gets 60203.
    for (int c = 0; c < kCarClassCount; ++c)
        for (int k = 1; k <= kMaxBestLapCourseId; ++k)
            for (int n = 0; n < kBestLapRanks; ++n)
                tables.SetClassBestLap(c, k, n, ClassBestLap{101, 60000 + 100 * n + k});
    // Race numbers 0 to 4 give the medals 0, 1, 2, 3 and 0.
    for (int id = 1; id <= 10; ++id)
        for (int race = 0; race < 5; ++race)
            tables.SetChampionshipRaceMedal(id, race, race % 4);
    for (int i = 0; i < 40; ++i) {
        data.items.emplace_back();
        data.items.back().SetPart(101, i % 45, 1, 0);
    }
    data.itemCounter = counter;
    profile.Save(data, tables);
}

// Loads into empty objects in each iteration, so no load profits from memory left by the one
// before. Building and destroying them is timed, but the allocation figure covers Load alone.
void BM_ProfileLoad(benchmark::State& state)
{
    WriteLargeProfile();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        OfflineProfile profile(kProfilePath);
        ProfileData data;
        ProfileTables tables;
        const std::uint64_t before = AllocationCount();
        const bool ok = profile.Load(data, tables);
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(ok);
    }
    state.counters["allocations_per_load"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMillisecond);

// Loads once and then writes the same unchanged data over the same file, so each save does equal
// work.
void BM_ProfileSave(benchmark::State& state)
{
    WriteLargeProfile();
    OfflineProfile profile(kProfilePath);
    ProfileData data;
    ProfileTables tables;
    profile.Load(data, tables);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        const bool ok = profile.Save(data, tables);
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(ok);
    }
    state.counters["allocations_per_save"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMillisecond);

void BM_CarDataDigest(benchmark::State& state)
{
    UseGameData();
    std::uint8_t digest[kDataDigestSize];
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        const bool ok = MakeCarDataDigest(101, digest);
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(ok);
    }
    state.counters["allocations_per_digest"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_CarDataDigest)->Unit(benchmark::kMicrosecond);

// 100 cars of known class and grade and the 11 AI players of a catalogue of their own.
void UseHundredCars()
{
    std::filesystem::create_directories("bench_ai/Data");
    {
        // The inner block closes both files at its end. Without it their text could still sit in
        // the stream buffers when the catalogue is read below.
        std::ofstream ids("bench_ai/Data/id.g");
        std::ofstream ai("bench_ai/Data/ai.g");
        ids << "car\n";
        for (int car = 1; car <= 100; ++car)
            ids << "    " << car << " car.c" << car << "\n";
        ids << "ai\n";
        for (int i = 1; i <= 11; ++i) {
            ids << "    " << i << " ai" << i << "\n";
            ai << "ai" << i << "\n    name ai_name_" << i << "\n";
        }
    }
    // Takes down the current data before building the new set, the data root ahead of the resource
    // manager it was created after. Clearing the catalogue keeps old ids from mixing with the new
    // ones.
    DestroyDataRoot();
    DestroyResourceManager();
    IdCatalog::Clear();
    CreateResourceManager("bench_ai");
    // The relative path is resolved in the resource manager's folder, so this reads
    // bench_ai/Data/id.g. The manager has to exist first.
    IdCatalog::Load("Data/id.g");
    CreateDataRoot("bench_ai/Data");
    LoadAiPlayers();
    // car % 6 spreads the cars over 0 to 5 and the second value rises with the id. The player's
    // car 50 gets 2 and 150.
    for (int car = 1; car <= 100; ++car)
        SetCarStat(car, CarStat{car % 6, 100 + car});
}

void BM_ChooseAiCar(benchmark::State& state)
{
    UseHundredCars();
    RoomSlot player;
    player.carId = 50;
    // A fixed seed gives the same sequence of draws in every run, which keeps results comparable.
    GlobalRandom().Seed(314159);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        // The returned vector belongs to the iteration, so its allocation is counted and its
        // release is timed.
        std::vector<RoomSlot> seats = ChooseAiCar(player, 11, static_cast<int>(state.range(0)));
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(seats.data());
    }
    state.counters["allocations_per_seating"] = double(allocations) / double(state.iterations());
}
// Arg supplies state.range(0), the last argument of the seating call, so 2 and 4 are reported as
// separate results.
BENCHMARK(BM_ChooseAiCar)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
