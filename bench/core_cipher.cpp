// RC4 and MD5 throughput beside OpenSSL's implementations, on the same buffers in the same run.
// Bytes per second are reported by Google Benchmark as the bytes_per_second counter.

#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level RC4 and MD5 calls are the like-for-like ones

#include "core/Md5.h"
#include "core/Rc4.h"

#include <benchmark/benchmark.h>
#include <openssl/md5.h>
#include <openssl/rc4.h>

#include <cstdint>
#include <vector>

namespace {

const std::uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::vector<std::uint8_t> MakeData(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return data;
}

void Rc4Game(benchmark::State& state)
{
    std::vector<std::uint8_t> data = MakeData(static_cast<std::size_t>(state.range(0)));
    Rc4State rc4;
    Rc4InitState(&rc4, kKey, 16);
    for (auto _ : state) {
        Rc4Crypt(data.data(), static_cast<int>(data.size()), &rc4);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void Rc4OpenSsl(benchmark::State& state)
{
    std::vector<std::uint8_t> data = MakeData(static_cast<std::size_t>(state.range(0)));
    RC4_KEY rc4;
    RC4_set_key(&rc4, 16, kKey);
    for (auto _ : state) {
        RC4(&rc4, data.size(), data.data(), data.data());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void Md5Game(benchmark::State& state)
{
    std::vector<std::uint8_t> data = MakeData(static_cast<std::size_t>(state.range(0)));
    std::uint8_t digest[16];
    for (auto _ : state) {
        Md5Context context;
        MD5Init(&context);
        MD5Update(&context, data.data(), static_cast<std::uint32_t>(data.size()));
        MD5Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void Md5OpenSsl(benchmark::State& state)
{
    std::vector<std::uint8_t> data = MakeData(static_cast<std::size_t>(state.range(0)));
    std::uint8_t digest[16];
    for (auto _ : state) {
        MD5_CTX context;
        MD5_Init(&context);
        MD5_Update(&context, data.data(), data.size());
        MD5_Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// A packet-sized buffer and a large one.
BENCHMARK(Rc4Game)->Arg(256)->Arg(1 << 20);
BENCHMARK(Rc4OpenSsl)->Arg(256)->Arg(1 << 20);
BENCHMARK(Md5Game)->Arg(1024)->Arg(1 << 20);
BENCHMARK(Md5OpenSsl)->Arg(1024)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
