/*
 * Checks engine::Random draw by draw against the C library's own generators, then checks its
 * scripted values, recorded seeds and resets. The generator state, scripts and seeds are static
 * and shared, so the fixture resets them on both sides of each test. Where the library is the
 * reference, it is seeded just before the comparison, because its state is not touched by
 * Random::reset().
 */
#include "engine/base/Random.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"

using engine::Random;

namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { Random::reset(); }
    void TearDown() override { Random::reset(); }
};

// The 31-bit generator gives the C library's rand() sequence for the same seed.
TEST_F(RandomTest, Rand31MatchesTheCLibrary) {
    for (unsigned seed : {0u, 1u, 42u, 1700000000u, 0x80000000u, 0xFFFFFFFFu}) {
        Random::srand(seed);
        ::srand(seed);
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(Random::rand(), ::rand()) << "seed " << seed << " draw " << i;
    }
}

// The library is seeded with 1 by hand because an earlier test may have left it at another seed.
TEST_F(RandomTest, UnseededRand31IsSeedOne) {
    ::srand(1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Random::rand(), ::rand());
}

// The 48-bit generator is bit-exact with the POSIX functions, interleaving lrand48 and drand48.
TEST_F(RandomTest, Rand48MatchesPosix) {
    // POSIX srand48 takes only the low 32 bits of its seed, so 0x123456789 must act as 0x23456789.
    for (long seed : {0L, 1L, 12345L, -1L, 0x123456789L, 1700000000L}) {
        Random::srand48(seed);
        ::srand48(seed);
        for (int i = 0; i < 300; ++i) {
            // Two lrand48 draws, then one drand48: both step the same 48-bit state, so a draw that
            // stepped it twice or not at all would shift the later ones.
            if (i % 3 == 2)
                ASSERT_EQ(Random::drand48(), ::drand48()) << "seed " << seed << " draw " << i;
            else
                ASSERT_EQ(Random::lrand48(), ::lrand48()) << "seed " << seed << " draw " << i;
        }
    }
}

TEST_F(RandomTest, Rand48KnownValues) {
    // x1 = (0x5DEECE66D * 0x330E + 0xB) mod 2^48 from the unseeded-by-srand48 seed 0.
    Random::srand48(0);
    EXPECT_EQ(Random::lrand48(), 366850414L);
    // After reset the state is 0, not the 0x330E that srand48(0) leaves in the low bits. lrand48
    // returns the top 31 of 48 bits, so 0xB >> 17 gives 0.
    Random::reset();
    EXPECT_EQ(Random::lrand48(), 0L); // state 0 steps to 0xB
}

TEST_F(RandomTest, DerivedDrawsUseTheNextValue) {
    // 5 % 3 is 2; 2147483647 / 2^31 stays just below 1, where dividing by 2147483647 would reach
    // it; 1073741824 / 2^31 is 0.5.
    Random::scriptRand({5, 2147483647, 1073741824, 7});
    EXPECT_EQ(Random::randMod(3), 2);
    double top = Random::rangeRand();
    EXPECT_LT(top, 1.0);
    EXPECT_GT(top, 0.999999);
    EXPECT_EQ(Random::rangeRand(), 0.5);
    EXPECT_EQ(Random::randMod(0), 0);
    for (int i = 0; i < 1000; ++i) {
        double u = Random::drand48();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        ASSERT_LT(Random::lrand48(), 1L << 31);
    }
}

// Scripted values come first and leave the generator where it was.
TEST_F(RandomTest, ScriptedValuesComeFirstWithoutAdvancingTheState) {
    Random::srand48(99);
    long expectedFirst = Random::lrand48();
    double expectedSecond = Random::drand48();

    Random::srand48(99);
    Random::scriptLrand48({3, 7});
    // A second script is appended to the first: 3, 7, then 1. The drand48 script is a queue of its
    // own, so drawing 0.25 takes nothing from this one.
    Random::scriptLrand48({1});
    Random::scriptDrand48({0.25});
    EXPECT_EQ(Random::lrand48(), 3);
    EXPECT_EQ(Random::drand48(), 0.25);
    EXPECT_EQ(Random::lrand48(), 7);
    EXPECT_EQ(Random::lrand48(), 1);
    EXPECT_EQ(Random::lrand48(), expectedFirst);
    EXPECT_EQ(Random::drand48(), expectedSecond);

    Random::srand(8);
    int r0 = Random::rand();
    Random::srand(8);
    Random::scriptRand({4});
    EXPECT_EQ(Random::rand(), 4);
    EXPECT_EQ(Random::rand(), r0);
}

TEST_F(RandomTest, SeedsAreRecordedAndResetForgetsEverything) {
    // -1 means that no seed was set since the last reset.
    EXPECT_EQ(Random::lastSrandSeed(), -1);
    EXPECT_EQ(Random::lastSrand48Seed(), -1);
    Random::srand(1700000000u);
    Random::srand48(1700000123L);
    EXPECT_EQ(Random::lastSrandSeed(), 1700000000);
    EXPECT_EQ(Random::lastSrand48Seed(), 1700000123);
    Random::scriptRand({1});
    Random::scriptLrand48({1});
    Random::reset();
    EXPECT_EQ(Random::lastSrandSeed(), -1);
    ::srand(1);
    EXPECT_EQ(Random::rand(), ::rand());
    EXPECT_EQ(Random::lrand48(), 0L);
}

TEST_F(RandomTest, SingletonResetDropsScripts) {
    Random::scriptLrand48({3});
    Random::scriptRand({4});
    engine::ResetRegistry::resetAll();
    EXPECT_EQ(Random::lrand48(), 0L);
    ::srand(1);
    EXPECT_EQ(Random::rand(), ::rand());
}

} // namespace
