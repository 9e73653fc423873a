#pragma once
// The game clock in seconds since the epoch, set from server times and advanced by the scenes' 1 s tick.
// Stamina regeneration and the time texts come with the clock's own work.

namespace engine {
struct SingletonAccess;
}

class TimeManager {
public:
    static TimeManager* getInstance();

    // Advances the clock by `dt` seconds.
    void updateTime(float dt) { _time += dt; }
    double getTime() const { return _time; }
    void setTime(double seconds) { _time = seconds; }

private:
    friend struct engine::SingletonAccess;
    TimeManager() = default;

    double _time = 0;
};
