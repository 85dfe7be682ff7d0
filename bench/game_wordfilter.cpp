// The chat word filter: MaskWords over an 80-character chat line against 1,000 chat words
// (lengths 3 to 12, one of them in the line), and IsNameClean over a 10-character Korean name
// and a 12-character Latin name against 1,000 name words (strict EUC-KR check included).
// allocations counts heap allocations per operation in the measured part.

#include "bench/AllocationCount.h"
#include "game/AbuseFilter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 1,000 words of lengths 3..12 from a fixed letter walk, Latin and Hangul mixed.
std::u16string Word(int n)
{
    std::u16string word;
    const int length = 3 + n % 10;
    for (int k = 0; k < length; ++k) {
        if (n % 3 == 0)
            word += static_cast<char16_t>(0xAC00 + (n * 37 + k * 101) % 11172);
        else
            word += static_cast<char16_t>(u'a' + (n * 7 + k * 13) % 26);
    }
    return word;
}

void MaskWordsOnAChatLine(benchmark::State& state)
{
    AbuseFilter filter;
    for (int n = 0; n < 1000; ++n)
        filter.AddChatWord(Word(n));
    filter.AddChatWord(u"idiot");
    const std::u16string line = u"[Racer]: hello idiot, see you at the harbour loop after the night run, ok?!!";
    std::u16string text = line + std::u16string(80 - line.size(), u'.');
    long operations = 0;
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) {
        text.replace(0, line.size(), line);
        benchmark::DoNotOptimize(filter.MaskWords(text));
        ++operations;
    }
    state.counters["allocations"] = static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(operations);
}
BENCHMARK(MaskWordsOnAChatLine);

void IsNameCleanOnNames(benchmark::State& state)
{
    AbuseFilter filter;
    for (int n = 0; n < 1000; ++n)
        filter.AddNameWord(Word(n));
    const char16_t* names[] = {u"\uD55C\uAE00\uB808\uC774\uC11C\uD0D1\uAC70\uBD81\uC774\uC694", u"HarbourRacer"};
    int which = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.IsNameClean(names[which]));
        which ^= 1;
    }
}
BENCHMARK(IsNameCleanOnNames);

}  // namespace

BENCHMARK_MAIN();
