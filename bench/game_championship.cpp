// Championship definitions: loading 100 generated championships (each with two courses, finish
// rewards for every medal and every restriction list filled) and the admission test of a car
// against a championship that restricts everything. Aims: 5 ms per load, 1 us per test.

#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/CarStats.h"
#include "game/Championships.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A data folder of 100 championships, ids 0 .. 99, over a small catalogue.
void WriteChampionships()
{
    namespace fs = std::filesystem;
    fs::create_directories("bench_champ/Data");
    std::ofstream ids("bench_champ/Data/id.g");
    ids << "car\n    1 car.a\n    2 car.b\nmanufacturer\n    1 m\nnation\n    1 n\ncourse\n    1 course.c\n"
           "championship\n";
    std::ofstream data("bench_champ/Data/championship.g");
    data << "NonTunePart ( 1, 2, 3 )\n";
    for (int i = 0; i < 100; ++i) {
        ids << "    " << i << " championship.c" << i << "\n";
        data << "c" << i << "\n    title t\n    series true\n    course ( c, c )\n"
             << "    ai ( count 5, skill ( min .8, max 1 ), carGrade ( min .5, max 1.5 ) )\n"
             << "    reward ( gold 3000, silver 2000, bronze 1000 )\n"
             << "    finishReward ( gold ( money 5000, money 1 ), silver ( money 2000 ), bronze ( money 1000 ) )\n"
             << "    limited ( license L2, drivetrain ( FR, 4WD ), turbo ( na ), weight ( 800 ( over ), 2000 ), "
                "class ( L1, L2, L3 ), car ( a, b ), maker ( m ), nation ( n ), horsepower ( 100 ( over ), 400 ), "
                "displacement ( 1000 ( over ), 4000 ), tuned ( notune ) )\n";
    }
}

void LoadHundred(benchmark::State& state)
{
    WriteChampionships();
    CreateResourceManager("bench_champ");
    IdCatalog::Load("Data/id.g");
    CreateDataRoot("bench_champ/Data");
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadChampionships());
    state.counters["championships"] = GetChampionshipCount();
}
BENCHMARK(LoadHundred)->Unit(benchmark::kMillisecond);

void AdmissionTest(benchmark::State& state)
{
    CarStat stat;
    stat.carClass = 1;
    stat.drivetrain = 1;
    stat.mass = 1200.0f;
    stat.power = 200.0f;
    stat.displacement = 2000;
    stat.manufacturer = 1;
    stat.nation = 1;
    SetCarStat(2, stat);
    int index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsCarAllowedInChampionship(index, 2));
        index = index == 99 ? 0 : index + 1;
    }
}
BENCHMARK(AdmissionTest)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
