/*
 * Draws numbers from two generators kept in one mutex-guarded state, with queues of scripted
 * values that are served first. `rand`, `lrand48` and `drand48` take the lock and go through
 * `scriptedOr`; `randMod` and `rangeRand` build on `rand` and must not lock themselves.
 * `appendScript` fills a queue and registers `reset` if that has not been done since the last one.
 */
#include "engine/base/Random.h"

#include <deque>
#include <mutex>
#include <utility>

#include "engine/base/ResetRegistry.h"

namespace engine {
namespace {

// The C library's additive feedback generator (degree 31, separation 3).
class Additive31 {
public:
    explicit Additive31(unsigned seed) { seedWith(seed); }

    // Fills the 31 words by a multiplicative recurrence, then throws away 310 outputs to mix them.
    // A zero word would make every later word zero, so seed 0 gives the same sequence as seed 1.
    void seedWith(unsigned seed) {
        if (seed == 0)
            seed = 1;
        int32_t word = static_cast<int32_t>(seed);
        state_[0] = word;
        for (int i = 1; i < kDegree; ++i) {
            // state[i] = 16807 * state[i - 1] % (2^31 - 1), without overflow.
            long hi = word / 127773;
            // Works because 2147483647 = 16807 * 127773 + 2836. From word 282475249, hi is 2210
            // and lo is 96919, so next is 1628917633 - 6267560 = 1622650073.
            long lo = word % 127773;
            long next = 16807 * lo - 2836 * hi;
            if (next < 0)
                next += 2147483647;
            word = static_cast<int32_t>(next);
            state_[i] = word;
        }
        // The front index starts 3 ahead of the rear one, and both step by one modulo 31, so the
        // distance holds.
        front_ = kSeparation;
        rear_ = 0;
        for (int i = 0; i < kDegree * 10; ++i)
            next();
    }

    int next() {
        // Added as unsigned, since the sum is meant to wrap at 2^32 and signed overflow is
        // undefined.
        uint32_t value = static_cast<uint32_t>(state_[front_]) + static_cast<uint32_t>(state_[rear_]);
        state_[front_] = static_cast<int32_t>(value);
        front_ = (front_ + 1) % kDegree;
        rear_ = (rear_ + 1) % kDegree;
        // The state keeps all 32 bits; only the result drops the lowest one, which keeps it
        // non-negative.
        return static_cast<int>(value >> 1);
    }

private:
    static constexpr int kDegree = 31;
    static constexpr int kSeparation = 3;
    int32_t state_[kDegree] = {};
    int front_ = 0;
    int rear_ = 0;
};

// The POSIX 48-bit linear congruential generator.
class Lcg48 {
public:
    void seedWith(long seed) { x_ = ((static_cast<uint64_t>(seed) & 0xFFFFFFFFu) << 16) | 0x330Eu; }
    uint64_t next() {
        // The product may wrap at 2^64 without harm: the mask keeps only the low 48 bits.
        x_ = (kA * x_ + kC) & kMask;
        return x_;
    }
    // Not the same as seeding with 0, which leaves 0x330E in the state.
    void clear() { x_ = 0; }

private:
    static constexpr uint64_t kA = 0x5DEECE66Dull;
    static constexpr uint64_t kC = 0xB;
    static constexpr uint64_t kMask = (1ull << 48) - 1;
    uint64_t x_ = 0;
};

struct State {
    std::mutex mutex;
    Additive31 gen31{1};
    Lcg48 gen48;
    std::deque<int> scripted31;
    std::deque<long> scriptedL48;
    std::deque<double> scriptedD48;
    // 64 bits wide, so that -1 lies outside the range of an unsigned seed.
    int64_t lastSeed31 = -1;
    int64_t lastSeed48 = -1;
    bool resetRegistered = false;
};

State& state() {
    static State s;
    return s;
}

// The next scripted value when one is queued, else the generator's. Caller holds the lock.
template <class T, class Generate> T scriptedOr(std::deque<T>& queue, Generate generate) {
    if (queue.empty())
        return generate();
    T value = queue.front();
    queue.pop_front();
    return value;
}

template <class T> void appendScript(std::deque<T> State::*queue, const std::vector<T>& values) {
    State& s = state();
    bool registerReset = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        (s.*queue).insert((s.*queue).end(), values.begin(), values.end());
        // Set under the lock, so of several threads scripting at once only one registers; the
        // registry is then called with the lock released.
        registerReset = !std::exchange(s.resetRegistered, true);
    }
    // Scripted values never leak into the next test: they go at the next singleton reset.
    if (registerReset)
        ResetRegistry::add([] { Random::reset(); });
}

} // namespace

void Random::srand(unsigned seed) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.gen31.seedWith(seed);
    s.lastSeed31 = seed;
}

int Random::rand() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return scriptedOr(s.scripted31, [&] { return s.gen31.next(); });
}

int Random::randMod(int n) {
    int r = rand();
    // The draw above has already happened, so a scripted value or a generator step is spent even
    // when `n` <= 0.
    return n > 0 ? r % n : 0;
}

double Random::rangeRand() {
    return static_cast<double>(rand()) / 2147483648.0;
}

void Random::srand48(long seed) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.gen48.seedWith(seed);
    s.lastSeed48 = seed;
}

long Random::lrand48() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return scriptedOr(s.scriptedL48, [&] { return static_cast<long>(s.gen48.next() >> 17); });
}

double Random::drand48() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A 48-bit integer fits a double exactly, so the result stays below 1.
    return scriptedOr(s.scriptedD48, [&] { return static_cast<double>(s.gen48.next()) / 281474976710656.0; });
}

void Random::scriptRand(const std::vector<int>& values) {
    appendScript(&State::scripted31, values);
}

void Random::scriptLrand48(const std::vector<long>& values) {
    appendScript(&State::scriptedL48, values);
}

void Random::scriptDrand48(const std::vector<double>& values) {
    appendScript(&State::scriptedD48, values);
}

int64_t Random::lastSrandSeed() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lastSeed31;
}

int64_t Random::lastSrand48Seed() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lastSeed48;
}

void Random::reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.gen31.seedWith(1);
    s.gen48.clear();
    s.scripted31.clear();
    s.scriptedL48.clear();
    s.scriptedD48.clear();
    s.lastSeed31 = -1;
    s.lastSeed48 = -1;
    // The registry forgets a reset once it has run, so the next script has to register again.
    s.resetRegistered = false;
}

} // namespace engine
