#include "core/Random.h"
#include "core/EffectsRandom.h"

#include "core/MathUtil.h"

namespace {

constexpr int kShift = 397;  // M of MT19937
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr std::uint32_t kDefaultSeed = 5489u;

constinit MersenneTwister gRandom;
constinit MersenneTwister gEffectsRandom;

// Splits the range in halves, each scaled by the cosine and sine of its own angle, down to a
// circle or sphere; a range draws its angle before its first half recurses.
void FillUnitRange(MersenneTwister& generator, float* v, int n)
{
    float angle = kTwoPi * generator.NextFloat();
    while (n >= 4) {
        int half = n / 2;
        float c = Cos(angle), s = Sin(angle);
        for (int i = 0; i < half; ++i)
            v[i] *= c;
        for (int i = half; i < n; ++i)
            v[i] *= s;
        FillUnitRange(generator, v, half);
        v += half;
        n -= half;
        angle = kTwoPi * generator.NextFloat();
    }
    if (n == 3) {
        float z = generator.NextSignedFloat();
        float r = Sqrt(AbsFloat(1.0f - z * z));
        v[0] *= z;
        v[1] *= r * Cos(angle);
        v[2] *= r * Sin(angle);
    } else if (n == 2) {
        v[0] *= Cos(angle);
        v[1] *= Sin(angle);
    }
}

}  // namespace

void MersenneTwister::Seed(std::uint32_t seed)
{
    state[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    index = kStateSize;
}

void MersenneTwister::Regenerate()
{
    int k = 0;
    for (; k < kStateSize - kShift; ++k) {
        std::uint32_t y = (state[k] & kUpperMask) | (state[k + 1] & kLowerMask);
        state[k] = state[k + kShift] ^ (y >> 1) ^ mag01[y & 1u];
    }
    for (; k < kStateSize - 1; ++k) {
        std::uint32_t y = (state[k] & kUpperMask) | (state[k + 1] & kLowerMask);
        state[k] = state[k + (kShift - kStateSize)] ^ (y >> 1) ^ mag01[y & 1u];
    }
    std::uint32_t y = (state[kStateSize - 1] & kUpperMask) | (state[0] & kLowerMask);
    state[kStateSize - 1] = state[kShift - 1] ^ (y >> 1) ^ mag01[y & 1u];
    index = 0;
}

std::uint32_t MersenneTwister::Next()
{
    if (index >= kStateSize) {
        if (index > kStateSize)
            Seed(kDefaultSeed);
        Regenerate();
    }
    std::uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float MersenneTwister::NextFloat()
{
    return static_cast<float>(static_cast<double>(Next()) * (1.0 / 4294967296.0));
}

int MersenneTwister::RandomInt(int low, int high)
{
    float span = static_cast<float>(static_cast<std::int64_t>(high) - low);
    return static_cast<int>(low + static_cast<std::int64_t>(NextFloat() * span));
}

int MersenneTwister::RandomIntBelow(int low, int high)
{
    int value = RandomInt(low, high);
    if (high > low && value >= high)
        value = high - 1;
    return value;
}

MersenneTwister& GlobalRandom()
{
    return gRandom;
}

MersenneTwister& EffectsRandom()
{
    return gEffectsRandom;
}

void RandomUnitVector(int n, float* v)
{
    RandomUnitVector(gRandom, n, v);
}

void RandomUnitVector(MersenneTwister& generator, int n, float* v)
{
    if (n < 1)
        return;
    for (int i = 0; i < n; ++i)
        v[i] = 1.0f;
    FillUnitRange(generator, v, n);
}
