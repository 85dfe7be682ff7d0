// The program's printf engines against the C library on the game's typical formats: integers,
// floats, texts, a log line and positional display texts. Each pair formats the same values into
// a 256-element buffer: "Engine/..." is ours, "Libc/..." is snprintf (narrow) or swprintf
// (wide, on 32-bit wchar_t, the C library's nearest equivalent).

#include "core/Text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr std::size_t kSize = 256;

int gPacket = 1234;
int gExpected = 98765;
double gSpeed = 187.456;
double gLap = 83.1245;
const char* gLogin = "player01";
const char* gName = "sunset_drive";

// Narrow ---------------------------------------------------------------------------------------

void EngineIntegers(benchmark::State& state)
{
    char buffer[kSize];
    for (auto _ : state) {
        SafeSnprintf(buffer, kSize, "Connection[%d]: recvCount mismatch; packet=%d expected=%d", 3, gPacket, gExpected);
        benchmark::DoNotOptimize(buffer);
    }
}

void LibcIntegers(benchmark::State& state)
{
    char buffer[kSize];
    for (auto _ : state) {
        std::snprintf(buffer, kSize, "Connection[%d]: recvCount mismatch; packet=%d expected=%d", 3, gPacket, gExpected);
        benchmark::DoNotOptimize(buffer);
    }
}

void EngineFloats(benchmark::State& state)
{
    char buffer[kSize];
    for (auto _ : state) {
        SafeSnprintf(buffer, kSize, "speed=%.1f km/h lap=%.3f s ratio=%f", gSpeed, gLap, gSpeed / gLap);
        benchmark::DoNotOptimize(buffer);
    }
}

void LibcFloats(benchmark::State& state)
{
    char buffer[kSize];
    for (auto _ : state) {
        std::snprintf(buffer, kSize, "speed=%.1f km/h lap=%.3f s ratio=%f", gSpeed, gLap, gSpeed / gLap);
        benchmark::DoNotOptimize(buffer);
    }
}

void EngineTexts(benchmark::State& state)
{
    char buffer[kSize];
    for (auto _ : state) {
        SafeSnprintf(buffer, kSize, "%s/%s/%s.%s", "save", gLogin, gName, "qvr");
        benchmark::DoNotOptimize(buffer);
    }
}

void LibcTexts(benchmark::State& state)
{
    char buffer[kSize];
    for (auto _ : state) {
        std::snprintf(buffer, kSize, "%s/%s/%s.%s", "save", gLogin, gName, "qvr");
        benchmark::DoNotOptimize(buffer);
    }
}

void EngineLogLine(benchmark::State& state)
{
    char buffer[kSize];
    for (auto _ : state) {
        SafeSnprintf(buffer, kSize, "%s(%d) : %s", "core/Data.cpp", 412, "failed to find course data; courseId=17\n");
        benchmark::DoNotOptimize(buffer);
    }
}

void LibcLogLine(benchmark::State& state)
{
    char buffer[kSize];
    for (auto _ : state) {
        std::snprintf(buffer, kSize, "%s(%d) : %s", "core/Data.cpp", 412, "failed to find course data; courseId=17\n");
        benchmark::DoNotOptimize(buffer);
    }
}

// Wide -----------------------------------------------------------------------------------------

const char16_t* gWideName = u"\ud50c\ub808\uc774\uc5b4";  // 플레이어
const wchar_t* gLibcWideName = L"\ud50c\ub808\uc774\uc5b4";
const char* gUtf8Name = "\xed\x94\x8c\xeb\xa0\x88\xec\x9d\xb4\xec\x96\xb4";

void EngineWideIntegers(benchmark::State& state)
{
    char16_t buffer[kSize];
    for (auto _ : state) {
        SafeSwprintf(buffer, kSize, u"Money %d Cash %d Level %d", gExpected, gPacket, 42);
        benchmark::DoNotOptimize(buffer);
    }
}

int WideV(char16_t* buffer, std::size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = SafeVswprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

void EngineWideIntegersVaList(benchmark::State& state)
{
    char16_t buffer[kSize];
    for (auto _ : state) {
        WideV(buffer, kSize, u"Money %d Cash %d Level %d", gExpected, gPacket, 42);
        benchmark::DoNotOptimize(buffer);
    }
}

void LibcWideIntegers(benchmark::State& state)
{
    wchar_t buffer[kSize];
    for (auto _ : state) {
        std::swprintf(buffer, kSize, L"Money %d Cash %d Level %d", gExpected, gPacket, 42);
        benchmark::DoNotOptimize(buffer);
    }
}

void EngineWideFloats(benchmark::State& state)
{
    char16_t buffer[kSize];
    for (auto _ : state) {
        SafeSwprintf(buffer, kSize, u"%.1f km/h  %.3f s", gSpeed, gLap);
        benchmark::DoNotOptimize(buffer);
    }
}

void LibcWideFloats(benchmark::State& state)
{
    wchar_t buffer[kSize];
    for (auto _ : state) {
        std::swprintf(buffer, kSize, L"%.1f km/h  %.3f s", gSpeed, gLap);
        benchmark::DoNotOptimize(buffer);
    }
}

void EngineWideTexts(benchmark::State& state)
{
    char16_t buffer[kSize];
    for (auto _ : state) {
        SafeSwprintf(buffer, kSize, u"[%s] %s: %s", u"Club", gWideName, u"good race everyone");
        benchmark::DoNotOptimize(buffer);
    }
}

void LibcWideTexts(benchmark::State& state)
{
    wchar_t buffer[kSize];
    for (auto _ : state) {
        std::swprintf(buffer, kSize, L"[%ls] %ls: %ls", L"Club", gLibcWideName, L"good race everyone");
        benchmark::DoNotOptimize(buffer);
    }
}

void EnginePositional(benchmark::State& state)
{
    char16_t buffer[kSize];
    for (auto _ : state) {
        SafeSwprintfPositional(buffer, kSize, u"%3!s!{\uc774/\uac00} %1!d!\ub4f1 (%2!.2f!)", 3, gSpeed, gWideName);
        benchmark::DoNotOptimize(buffer);
    }
}

void LibcPositional(benchmark::State& state)
{
    wchar_t buffer[kSize];
    for (auto _ : state) {
        std::swprintf(buffer, kSize, L"%3$ls\uac00 %1$d\ub4f1 (%2$.2f)", 3, gSpeed, gLibcWideName);
        benchmark::DoNotOptimize(buffer);
    }
}

// The same positional text through snprintf in UTF-8.
void LibcPositionalNarrow(benchmark::State& state)
{
    char buffer[kSize];
    for (auto _ : state) {
        std::snprintf(buffer, kSize, "%3$s\xea\xb0\x80 %1$d\xeb\x93\xb1 (%2$.2f)", 3, gSpeed, gUtf8Name);
        benchmark::DoNotOptimize(buffer);
    }
}

}  // namespace

BENCHMARK(EngineIntegers);
BENCHMARK(LibcIntegers);
BENCHMARK(EngineFloats);
BENCHMARK(LibcFloats);
BENCHMARK(EngineTexts);
BENCHMARK(LibcTexts);
BENCHMARK(EngineLogLine);
BENCHMARK(LibcLogLine);
BENCHMARK(EngineWideIntegers);
BENCHMARK(EngineWideIntegersVaList);
BENCHMARK(LibcWideIntegers);
BENCHMARK(EngineWideFloats);
BENCHMARK(LibcWideFloats);
BENCHMARK(EngineWideTexts);
BENCHMARK(LibcWideTexts);
BENCHMARK(EnginePositional);
BENCHMARK(LibcPositional);
BENCHMARK(LibcPositionalNarrow);

BENCHMARK_MAIN();
