#pragma once
// The wall clock shim: real time for the game's dates and stamps, independent of engine time.
// Tests fix it (and move it by hand); local time is computed in one fixed zone, never from the
// machine's time zone. Thread-safe. Fixing the clock or setting the zone registers `reset` with
// the ResetRegistry, so a test's clock never leaks into the next one.

#include <cstdint>
#include <ctime>
#include <string>

namespace engine {

class WallClock {
public:
    // Seconds since the Unix epoch (real or fixed).
    static int64_t seconds();
    // Milliseconds since the Unix epoch (real or fixed).
    static int64_t milliseconds();
    // The same read from the system's coarse clock, which moves at its tick (a few milliseconds) and costs
    // a fraction of a full read: for spans timed on every message.
    static int64_t coarseMilliseconds();

    // Local time of `epochSeconds` in the fixed zone.
    static std::tm localTime(int64_t epochSeconds);
    // Local time now.
    static std::tm localTime() { return localTime(seconds()); }
    // strftime of `epochSeconds` in the fixed zone, C locale ("%X" is "%H:%M:%S"), e.g.
    // "%Y-%m-%d %X" or "%Y%m%d". Empty on an empty format.
    static std::string format(const char* fmt, int64_t epochSeconds);
    // The same for now.
    static std::string format(const char* fmt) { return format(fmt, seconds()); }

    // The fixed zone, as seconds east of UTC (default 0, UTC).
    static void setZoneOffset(int secondsEastOfUtc);
    static int zoneOffset();

    // --- Tests ---
    // Stops the clock at `epochMilliseconds`; it moves only by `advance` afterwards.
    static void setFixed(int64_t epochMilliseconds);
    // Moves a fixed clock forward (or back, when negative). No effect on the real clock.
    static void advance(int64_t milliseconds);
    static bool isFixed();
    // Back to the real clock in UTC.
    static void reset();
};

} // namespace engine
