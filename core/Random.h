#pragma once
// MersenneTwister: the program's one kind of random generator (MT19937 as published), with helpers
// that turn its 32-bit outputs into floats, ranges, integers and random directions.
//
// One global generator serves what decides how the game runs (main thread only); the start-up
// seeds it with 314159 before anything draws. What is only seen or heard draws from its own
// generator (core/EffectsRandom.h). A generator never seeded seeds itself with the reference default
// 5489 on its first draw, so it yields the reference sequence (the same as std::mt19937).
//
//   int pick = GlobalRandom().RandomIntBelow(0, count);   // an index: never count itself
//   float jitter = GlobalRandom().RandomFloat(-0.5f, 0.5f);

#include <cstdint>

class MersenneTwister {
public:
    static constexpr int kStateSize = 624;

    // A generator in the never-seeded state; constant-initialised, so usable before main.
    constexpr MersenneTwister() : state{}, index(kStateSize + 1), mag01{0u, 0x9908B0DFu} {}

    // The reference seeding; the words are regenerated before the next output.
    void Seed(std::uint32_t seed);
    // The next 32-bit output.
    std::uint32_t Next();
    // Next() * 2^-32 rounded to float: in [0, 1], 1.0 only when the draw rounds up (about one
    // draw in 33 million).
    float NextFloat();
    // 2 * NextFloat() - 1: in [-1, 1].
    float NextSignedFloat() { return 2.0f * NextFloat() - 1.0f; }
    // low + (high - low) * NextFloat().
    float RandomFloat(float low, float high) { return low + (high - low) * NextFloat(); }
    // low + NextFloat() * (high - low) truncated toward zero: in [low, high), but high itself
    // when the float draw is 1.0. Kept so for reproducible sequences; never use it as an index.
    int RandomInt(int low, int high);
    // The same draw as RandomInt, limited to high - 1 when high > low: safe as an index into
    // high - low elements. Equal bounds give low.
    int RandomIntBelow(int low, int high);

private:
    void Regenerate();

    std::uint32_t state[kStateSize];   // the MT19937 state words
    int index;                         // next word to temper; 624: regenerate first; 625: never seeded
    std::uint32_t mag01[2];            // twist constant selected by the low bit
};

// The program's generator, for the main thread.
MersenneTwister& GlobalRandom();

// Fills v[0..n) with a direction on the unit sphere of n dimensions, drawn from the generator
// (the global one when none is given). One element gives 1.0.
void RandomUnitVector(int n, float* v);
void RandomUnitVector(MersenneTwister& generator, int n, float* v);
