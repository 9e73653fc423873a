#pragma once
// The random shim: the two generators the game draws from, each with one seedable state,
// plus scripted next values for tests. Thread-safe.
//
//   31-bit generator   srand / rand / randMod / rangeRand   (the C library's rand() sequence)
//   48-bit generator   srand48 / lrand48 / drand48          (the POSIX 48-bit LCG, bit-exact)
//
// Scripted values ("next lrand48: 3, 7, 1") are returned before the generator is consulted
// again and do not advance its state. Scripting registers `reset` with the ResetRegistry, so
// scripts never outlive the test that made them.

#include <cstdint>
#include <vector>

namespace engine {

class Random {
public:
    // --- 31-bit generator ---
    // Seeds the 31-bit generator (the same sequence as the C library's srand/rand).
    static void srand(unsigned seed);
    // Next value in [0, 2^31 - 1].
    static int rand();
    // rand() % n; 0 when n <= 0.
    static int randMod(int n);
    // rand() / 2^31: uniform in [0, 1).
    static double rangeRand();

    // --- 48-bit generator ---
    // Seeds the 48-bit state: high 32 bits = low 32 bits of `seed`, low 16 bits = 0x330E.
    static void srand48(long seed);
    // Next value in [0, 2^31): the top 31 bits of the new 48-bit state.
    static long lrand48();
    // Next value uniform in [0, 1): the new 48-bit state / 2^48.
    static double drand48();

    // --- Tests ---
    // Queues values that the next calls return, in order (appended to any already queued).
    // rand() also feeds randMod and rangeRand.
    static void scriptRand(const std::vector<int>& values);
    static void scriptLrand48(const std::vector<long>& values);
    static void scriptDrand48(const std::vector<double>& values);
    // Seeds last passed to srand / srand48 (-1 when never seeded since the last reset), so a
    // test can check that a reseed used the fake clock.
    static int64_t lastSrandSeed();
    static int64_t lastSrand48Seed();
    // Back to the start state: srand(1), 48-bit state 0, no scripted values.
    static void reset();
};

} // namespace engine
