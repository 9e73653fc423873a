/*
 * Tells the time in milliseconds since the epoch, from the system clock or from a fixed value in
 * one shared state. Both clock reads go through `readClock`, which picks the source, and `seconds`
 * is derived from `milliseconds`. Local time is the epoch time shifted by the zone offset and
 * broken down as UTC, so the machine's zone plays no part. `setFixed` and `setZoneOffset` register
 * `reset` before they change anything.
 */
#include "engine/base/WallClock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include <time.h>

#include "engine/base/ResetRegistry.h"

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::atomic<bool> fixed{false}; // written under the lock; read without it by the real clock's path
    int64_t fixedMs = 0;
    int zoneOffset = 0;
    bool resetRegistered = false;
};

State& state() {
    static State s;
    return s;
}

// A test that fixes the clock or the zone gets the real clock back at the next singleton reset.
void registerReset(State& s) {
    {
        // Takes the mutex itself, so the setters call this before they lock; the other way round
        // they would deadlock.
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.resetRegistered)
            return;
        s.resetRegistered = true;
    }
    ResetRegistry::add([] { WallClock::reset(); });
}

int64_t realMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t coarseRealMilliseconds() {
#ifdef CLOCK_REALTIME_COARSE
    timespec now;
    // Falls through to the full clock when the coarse one cannot be read.
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0)
        return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
    return realMilliseconds();
}

// The fixed time when the clock is fixed, else `real()`.
int64_t readClock(int64_t (*real)()) {
    State& s = state();
    // While the clock is real, a read costs one atomic load and no lock.
    if (!s.fixed.load(std::memory_order_acquire))
        return real();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Checked again under the lock, as a `reset` may have come in since the load above.
    return s.fixed ? s.fixedMs : real();
}

// Floor division, so times before the epoch round down to whole seconds.
int64_t floorDiv(int64_t a, int64_t b) {
    // Division truncates toward zero: -1500 / 1000 gives -1 with a remainder, so the result is -2,
    // while -2000 gives -2 as it is.
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// strftime's "%X" follows the locale; the shim's is always "%H:%M:%S".
std::string pinLocaleFields(const char* fmt) {
    std::string out;
    for (const char* p = fmt; *p; ++p) {
        if (p[0] == '%' && p[1] == 'X') {
            out += "%H:%M:%S";
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            // Copied as a pair, so that in "%%X" the second percent sign is not taken for the
            // start of "%X".
            out += "%%";
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

int64_t WallClock::seconds() {
    return floorDiv(milliseconds(), 1000);
}

int64_t WallClock::milliseconds() {
    return readClock(realMilliseconds);
}

int64_t WallClock::coarseMilliseconds() {
    return readClock(coarseRealMilliseconds);
}

std::tm WallClock::localTime(int64_t epochSeconds) {
    // With an offset of 3600, epoch second 0 reads as 01:00 on 1 January 1970.
    std::time_t shifted = static_cast<std::time_t>(epochSeconds + zoneOffset());
    std::tm out{};
    gmtime_r(&shifted, &out);
    return out;
}

std::string WallClock::format(const char* fmt, int64_t epochSeconds) {
    if (!fmt || !*fmt)
        return {};
    std::tm t = localTime(epochSeconds);
    std::string pinned = pinLocaleFields(fmt);
    // Room grows with the format: "%Y%m%d" gets 64 + 6 * 8 = 112 bytes. `strftime` returns 0 when
    // the text does not fit, which gives an empty string.
    std::vector<char> buf(64 + pinned.size() * 8);
    size_t n = std::strftime(buf.data(), buf.size(), pinned.c_str(), &t);
    return std::string(buf.data(), n);
}

void WallClock::setZoneOffset(int secondsEastOfUtc) {
    State& s = state();
    registerReset(s);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.zoneOffset = secondsEastOfUtc;
}

int WallClock::zoneOffset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.zoneOffset;
}

void WallClock::setFixed(int64_t epochMilliseconds) {
    State& s = state();
    registerReset(s);
    std::lock_guard<std::mutex> lock(s.mutex);
    // A reader that sees the flag before the time is stored waits for the lock, so it gets the new
    // time.
    s.fixed = true;
    s.fixedMs = epochMilliseconds;
}

// Registers no reset: it changes something only on a fixed clock, and `setFixed` has registered by
// then.
void WallClock::advance(int64_t ms) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fixed)
        s.fixedMs += ms;
}

bool WallClock::isFixed() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.fixed;
}

void WallClock::reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fixed = false;
    s.fixedMs = 0;
    s.zoneOffset = 0;
    s.resetRegistered = false;
}

} // namespace engine
