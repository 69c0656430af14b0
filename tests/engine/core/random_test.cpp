// The global random generator: ranges, reproducibility and distribution sanity.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using engine::Random;

namespace {

// Both halves use the same eight draws: first the seed must repeat the whole stream, then a saved
// state must resume it partway.
TEST(Random, SameSeedSameStreamAndStateRoundTrips) {
    Random::InitState(42);
    std::vector<uint32_t> a;
    for (int i = 0; i < 8; ++i) a.push_back(Random::NextUInt());
    Random::InitState(42);
    Random::State mid{};
    for (int i = 0; i < 8; ++i) {
        // The state is taken before draw 4, so restoring it must give a[4] again, not a[5].
        if (i == 4) mid = Random::GetState();
        EXPECT_EQ(Random::NextUInt(), a[i]);
    }
    Random::SetState(mid);
    EXPECT_EQ(Random::NextUInt(), a[4]);
    Random::InitState(43);
    EXPECT_NE(Random::NextUInt(), a[0]);
}

// A program seeds from the system so that players do not share one sequence; the seed it
// returns repeats that run's draws.
TEST(Random, SystemSeedDiffersBetweenRunsAndReplaysItsDraws) {
    // The first draw of the default seed is what would come out if seeding from the system changed
    // nothing.
    Random::InitState(Random::DEFAULT_SEED);
    const uint32_t unseeded = Random::NextUInt();
    std::vector<int> seeds;
    std::vector<uint32_t> firsts;
    for (int i = 0; i < 3; ++i) {
        seeds.push_back(Random::InitStateFromSystem());
        firsts.push_back(Random::NextUInt());
    }
    // Only three equal seeds fail the test, so a chance match between two of them is tolerated.
    EXPECT_FALSE(seeds[0] == seeds[1] && seeds[1] == seeds[2]) << "three system seeds alike";
    EXPECT_FALSE(firsts[0] == unseeded && firsts[1] == unseeded && firsts[2] == unseeded);
    for (size_t i = 0; i < seeds.size(); ++i) {
        Random::InitState(seeds[i]);
        EXPECT_EQ(Random::NextUInt(), firsts[i]);
    }
}

TEST(Random, IntegerRangeExcludesMaxAndCoversEveryValue) {
    Random::InitState(1);
    int counts[5] = {};
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        // Adding 2 maps the results -2..2 onto the indexes 0..4; the asserts above keep the index
        // inside the array.
        ++counts[v + 2];
    }
    // The count of a fair value strays by about 28 from 1000, so a floor of 800 leaves wide room.
    for (int c : counts) EXPECT_GT(c, 800);  // 1000 expected each
}

TEST(Random, IntegerRangeEdgeCases) {
    Random::InitState(2);
    struct Case { int min, max, expect; };
    // An empty range returns min, a reversed one returns its first argument, and {7, 8} can only
    // give 7 because max is excluded.
    for (Case c : {Case{4, 4, 4}, Case{5, 1, 5}, Case{7, 8, 7}}) {
        for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(c.min, c.max), c.expect);
    }
    // The whole int span does not overflow.
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
}

TEST(Random, EmptyIntegerRangeDrawsNothing) {
    Random::InitState(3);
    Random::State before = Random::GetState();
    // The result is dropped because only the generator's state matters here.
    Random::Range(3, 3);
    EXPECT_EQ(Random::GetState(), before);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    Random::InitState(4);
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        float v = Random::Range(0.5f, 1.5f);
        ASSERT_GE(v, 0.5f);
        ASSERT_LE(v, 1.5f);
        float u = Random::value();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // About 20 of 200000 even draws from 0..1 fall within 1e-4 of each end, so missing an end
    // altogether is very unlikely.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
    // Reversed float bounds still give a value between the two, unlike the integer overload, which
    // returns its first argument.
    float swapped = Random::Range(3.0f, 1.0f);
    EXPECT_GE(swapped, 1.0f);
    EXPECT_LE(swapped, 3.0f);
}

TEST(Random, UnitShapes) {
    Random::InitState(5);
    double meanX = 0;
    for (int i = 0; i < 2000; ++i) {
        engine::Vector2 c = Random::insideUnitCircle();
        EXPECT_LE(c.x * c.x + c.y * c.y, 1.0f);
        engine::Vector3 s = Random::insideUnitSphere();
        EXPECT_LE(engine::Vector3::Dot(s, s), 1.0f);
        engine::Vector3 o = Random::onUnitSphere();
        EXPECT_NEAR(std::sqrt(engine::Vector3::Dot(o, o)), 1.0, 1e-5);
        meanX += o.x;
    }
    // One coordinate of an even point on the sphere has variance 1/3, so this mean strays by about
    // 0.013; 0.06 is more than four times that.
    EXPECT_NEAR(meanX / 2000, 0.0, 0.06);
}

}  // namespace
