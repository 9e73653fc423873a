#pragma once
// The game clock: the game server's time in seconds since the epoch, set from every reply that carries it
// and advanced between replies by the scenes' 1 s tick. Every count-down of the game reads it instead of the
// device clock. It also regenerates stamina (one point per 300 s, faster at a home) and turns times into
// display texts (local time of the engine's wall-clock zone).
//
//   Clock     setCurTime, getCurTime, updateTime
//   Stamina   getDownTime
//   Texts     getFormatTime, getCurDateTime, getCurTimeStr, getDateTimeByT, getDelayDateTime, getDelayDate,
//             getTimeStr
//
// Engine thread only.

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {
struct SingletonAccess;
}

class TimeManager {
public:
    static constexpr float kStaminaInterval = 300.0f;

    static TimeManager* getInstance();

    // --- clock ---
    // Remembers the previous value and sets the clock to `t` (a server time).
    void setCurTime(double t);
    // The clock in whole seconds (truncated).
    int getCurTime() const;
    double getLastTime() const { return lastTime; }
    // Advances the clock by `dt` seconds, then ends at most one expired collectible cool-down.
    void updateTime(float dt);

    // --- stamina ---
    // Adds the stamina points earned since the player's stamina time (capped at the maximum), moves the
    // stamina time on by the whole intervals used, and returns the whole seconds until the next point.
    int getDownTime();
    // The stamina interval at the current location: 300 s, scaled by the speed-up rule of every home the
    // player counts as being at.
    float staminaInterval();

    // --- texts ---
    // "MM:SS" of the minutes within the hour and the seconds (3725 gives "02:05").
    static std::string getFormatTime(int seconds);
    // The clock (or `t`) as "%Y-%m-%d %X".
    std::string getCurDateTime();
    std::string getCurDateTime(int t);
    // The hour and minute of `t` without leading zeros ("9:5").
    std::string getCurTimeStr(int t);
    // Year, month, day, hour and minute of `t`, each followed by its word (texts 140 to 144).
    std::string getDateTimeByT(int t);
    // The same for the clock plus `d` seconds.
    std::string getDelayDateTime(int d);
    // The clock plus `d` seconds as "%Y年%m月%d日".
    std::string getDelayDate(int d);
    // The clock plus `d` seconds as "HH:MM".
    std::string getTimeStr(int d);

private:
    friend struct engine::SingletonAccess;
    TimeManager();

    double curTime = 0;
    double lastTime = 0;
    // The homes the stamina interval needs, parsed again only when the progress text's record changes (the
    // scenery type comes from LocationDB, which keeps the location's row while the content database holds).
    struct PlaceCache {
        bool homesRead = false;
        std::string homesText;
        std::vector<int> homes;
    };
    const std::vector<int>& homes();

    PlaceCache place;
    // Broken speed-up rules (location, percentage) already reported, so the 1 s count-down logs each once.
    std::set<std::pair<int, int>> reportedRules;
};
