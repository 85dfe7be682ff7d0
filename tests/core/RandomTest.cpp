/*
 * Checks the random generator against the standard library's Mersenne Twister, then the ranges and
 * unit vectors drawn from it, and last the curve tables and angle interpolation. Fixed seeds make
 * the random tests repeat exactly, and copying a generator lets a test look ahead without
 * advancing the original. Tests that care about log lines use the CurveTest fixture, which
 * captures them.
 */
#include "core/MathCurve.h"
#include "core/MathUtil.h"
#include "core/Random.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

class CurveTest : public ::testing::Test {
protected:
    LogCapture logs;
};

TEST(MersenneTwisterTest, MatchesTheReferenceSequence)
{
    MersenneTwister seeded;
    seeded.Seed(5489);
    // Never seeded: it must behave as if seeded with 5489, the default seed of std::mt19937.
    MersenneTwister unseeded;
    std::mt19937 reference(5489);
    std::uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) {
        last = seeded.Next();
        ASSERT_EQ(last, unseeded.Next()) << i;
        ASSERT_EQ(last, reference()) << i;
    }
    EXPECT_EQ(last, 4123659995u);

    MersenneTwister other;
    other.Seed(314159);
    std::mt19937 otherReference(314159);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(other.Next(), otherReference());
}

TEST(MersenneTwisterTest, FloatsAndRanges)
{
    MersenneTwister generator;
    generator.Seed(99);
    for (int i = 0; i < 100000; ++i) {
        float f = generator.NextFloat();
        ASSERT_GE(f, 0.0f);
        // The upper bound is included, because the largest draws round up to 1.0 as a float.
        ASSERT_LE(f, 1.0f);
        float s = generator.NextSignedFloat();
        ASSERT_GE(s, -1.0f);
        ASSERT_LE(s, 1.0f);
        float r = generator.RandomFloat(2.0f, 3.0f);
        ASSERT_GE(r, 2.0f);
        ASSERT_LE(r, 3.0f);
        ASSERT_EQ(generator.RandomInt(3, 3), 3);
        int n = generator.RandomInt(0, 10);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 10);
        // Equal bounds give that bound, even from the function that otherwise leaves the high end
        // out.
        ASSERT_EQ(generator.RandomIntBelow(5, 5), 5);
    }
}

TEST(MersenneTwisterTest, RandomIntCanReachHighButItsCompanionCannot)
{
    // Output 1,414,715 of seed 3 is at least 0xFFFFFF80, which rounds to the float 1.0.
    constexpr int kDrawsBeforeTheTop = 1414715;
    MersenneTwister a, b;
    a.Seed(3);
    b.Seed(3);
    for (int i = 0; i < kDrawsBeforeTheTop; ++i) {
        a.Next();
        b.Next();
    }
    // A copy, so looking at the coming draw leaves the original's position unchanged.
    MersenneTwister c = a;
    EXPECT_EQ(c.NextFloat(), 1.0f);
    // A draw of exactly 1.0 scales to the full range of 10. RandomInt may return that, while
    // RandomIntBelow must hold it to 9.
    EXPECT_EQ(a.RandomInt(0, 10), 10);
    EXPECT_EQ(b.RandomIntBelow(0, 10), 9);
    // Both consumed exactly one draw, so sequences stay in step.
    EXPECT_EQ(a.Next(), b.Next());
}

TEST(MersenneTwisterTest, GlobalGeneratorStartsUnseeded)
{
    MersenneTwister fresh;
    // Taking a copy leaves the shared generator untouched. The comparison holds only if nothing in
    // the process has seeded or drawn from it before.
    MersenneTwister copy = GlobalRandom();
    EXPECT_EQ(copy.Next(), fresh.Next());
}

TEST(MersenneTwisterTest, RandomUnitVectorHasLengthOne)
{
    MersenneTwister generator;
    generator.Seed(1);
    for (int n : {1, 2, 3, 4, 5, 7, 8, 16}) {
        for (int i = 0; i < 200; ++i) {
            float v[16];
            RandomUnitVector(generator, n, v);
            double sum = 0;
            for (int k = 0; k < n; ++k)
                sum += static_cast<double>(v[k]) * v[k];
            ASSERT_NEAR(std::sqrt(sum), 1.0, 1e-5) << n;
            // In one dimension the result is fixed at +1; -1 is not produced.
            if (n == 1) {
                ASSERT_EQ(v[0], 1.0f);
            }
        }
    }
    // Three dimensions cover both hemispheres about evenly.
    int above = 0;
    for (int i = 0; i < 4000; ++i) {
        float v[3];
        RandomUnitVector(generator, 3, v);
        // Adds 1 for each vector in the upper half. About 2000 of 4000 are expected with a spread
        // of about 32, so the limits of 200 either way are wide.
        above += v[2] > 0.0f;
    }
    EXPECT_GT(above, 1800);
    EXPECT_LT(above, 2200);
}

TEST_F(CurveTest, InterpolateTableFollowsTheCurve)
{
    // Key and value alternate, and the first argument counts pairs, not floats. The last two
    // arguments are returned for an x below the first key or above the last.
    const float table[] = {0, 0, 10, 100};
    EXPECT_EQ(InterpolateTable(2, table, 5, -1, -2), 50);
    EXPECT_EQ(InterpolateTable(2, table, -1, -1, -2), -1);
    EXPECT_EQ(InterpolateTable(2, table, 11, -1, -2), -2);
    EXPECT_EQ(InterpolateTable(2, table, 10, -1, -2), 100);
    EXPECT_EQ(InterpolateTable(2, table, 0, -1, -2), 0);
    EXPECT_EQ(InterpolateTable(1, table, 3, -1, -2), -2);
    EXPECT_EQ(InterpolateTableClamped(2, table, -5), 0);
    EXPECT_EQ(InterpolateTableClamped(2, table, 50), 100);

    const float three[] = {0, 1, 10, 3, 20, -1};
    // 15 is halfway from key 10 to key 20, so the result is halfway from 3 to -1.
    EXPECT_EQ(InterpolateTableClamped(3, three, 15), 1);
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

TEST_F(CurveTest, RepeatedKeysNeverDivideByZero)
{
    const float step[] = {0, 1, 0, 5, 10, 9};
    float y = InterpolateTable(3, step, 0, -1, -2);
    // Two entries share key 0, and the later one wins. It also starts the next segment: at 5 the
    // result is 5 + (9 - 5) * 0.5 = 7.
    EXPECT_EQ(y, 5);
    ASSERT_EQ(logs.Lines(), std::vector<std::string>{"InterpolateTable: repeated key; x=0"});
    EXPECT_EQ(InterpolateTable(3, step, 5, -1, -2), 7);

    EXPECT_FALSE(CheckCurveTable(3, step, "gear"));
    EXPECT_EQ(logs.Lines().back(), "Curve table 'gear': keys not strictly increasing; index=1");
    const float good[] = {0, 1, 1, 2};
    EXPECT_TRUE(CheckCurveTable(2, good, "good"));
    // A table without entries fails the check, yet the clamped lookup below still returns 0 for
    // it.
    EXPECT_FALSE(CheckCurveTable(0, good, "none"));
    EXPECT_EQ(InterpolateTableClamped(0, good, 3), 0);
}

TEST(CurveLookupTest, NearestKeyAndAngles)
{
    const float table[] = {0, 1, 10, 2};
    EXPECT_EQ(LookupTableNearest(2, table, 5), 2);  // a tie goes to the later key
    EXPECT_EQ(LookupTableNearest(2, table, 4), 1);
    EXPECT_EQ(LookupTableNearest(2, table, -3), 1);
    EXPECT_EQ(LookupTableNearest(2, table, 30), 2);

    // From 3 to -3 the short way crosses pi and is 2 * pi - 6, about 0.283, so halfway lies at pi.
    // Going through 0 would cover 6 radians.
    EXPECT_FLOAT_EQ(LerpAngle(3, -3, 0.5f), 3 + (kTwoPi - 6) / 2);  // through pi, not through 0
    EXPECT_EQ(LerpAngle(3, -3, 0), 3);
    EXPECT_FLOAT_EQ(LerpAngle(-3, 3, 0.5f), -3 - (kTwoPi - 6) / 2);
    EXPECT_FLOAT_EQ(LerpAngle(0.5f, 1.5f, 0.25f), 0.75f);
}

}  // namespace
