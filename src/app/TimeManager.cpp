/*
 * Keeps a clock in fractional seconds, seeded from the device's wall clock and overwritten by
 * setCurTime, and derives stamina and display texts from it. updateTime moves the clock first and
 * then hands the new absolute time to GameManager. getDownTime compares the clock with the stamina
 * time in the user record, turns the elapsed time into points and writes both back. The interval
 * it divides by comes from staminaInterval, which combines the cached home list with the speed-up
 * rules of the login data.
 */
#include "src/app/TimeManager.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/WallClock.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/store/GameStoryDB.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"

namespace {
constexpr const char* kTag = "TimeManager";

// These two types widen the home test in staminaInterval from the exact location to its neighbours
// that differ in the last decimal digit.
bool isApartmentType(int sceneryType) {
    return sceneryType == 21 || sceneryType == 22;
}
} // namespace

TimeManager* TimeManager::getInstance() {
    return engine::processSingleton<TimeManager>();
}

// Starting from the device clock gives getCurTime a usable value before the first setCurTime, and
// equal times make the first difference zero.
TimeManager::TimeManager() {
    curTime = static_cast<double>(engine::WallClock::seconds());
    lastTime = curTime;
}

// --- clock ---

void TimeManager::setCurTime(double t) {
    lastTime = curTime;
    curTime = t;
}

int TimeManager::getCurTime() const {
    return static_cast<int>(curTime);
}

void TimeManager::updateTime(float dt) {
    lastTime = curTime;
    curTime += dt;
    GameManager::getInstance()->updateCollect(static_cast<float>(curTime));
}

// --- stamina ---

const std::vector<int>& TimeManager::homes() {
    std::string text = ManagerUserDataDes::getInstance()->getAlreadyApartmentData();
    // homesRead tells the first call from an empty record: homesText starts empty too, so
    // comparing the texts alone would skip the first read.
    if (!place.homesRead || text != place.homesText) {
        place.homes = GameStoryDB::getInstance()->getHomes();
        place.homesText = std::move(text);
        place.homesRead = true;
    }
    return place.homes;
}

float TimeManager::staminaInterval() {
    float interval = kStaminaInterval;
    const int location = GameManager::getInstance()->getcurLocationId();
    for (int home : homes()) {
        // With home 1203, location 1207 also counts when its scenery is an apartment type, since
        // both give 120. The scenery type is looked up only after that match.
        const bool atHome = location == home || (location / 10 == home / 10 &&
                                                 isApartmentType(LocationDB::getInstance()->getSceneryType(location)));
        if (!atHome)
            continue;
        for (const protodata::HouseAddSpeedDataPro* rule : LoginDB::getInstance()->gethouseAddSpeedData()) {
            if (rule->locationid() / 10 != location / 10)
                continue;
            if (rule->speedpro() <= 0) {
                // A rule that would make the interval 0 or negative: leave it out, as if it were not there.
                if (reportedRules.insert({rule->locationid(), rule->speedpro()}).second)
                    ENGINE_LOGW(kTag, "home speed-up rule for location %d has speed %d, ignoring it",
                                rule->locationid(), rule->speedpro());
                // The search goes on, so a later usable rule for the same location group can still
                // apply.
                continue;
            }
            // A speed of 80 turns 300 s into 240 s. The break takes one rule per home, but a
            // second matching home scales the result again, to 192 s.
            interval = static_cast<float>(interval * rule->speedpro() * 0.01);
            break;
        }
    }
    return interval;
}

int TimeManager::getDownTime() {
    UserDB* users = UserDB::getInstance();
    UserData* user = users->getUserData(0);
    int staminaTime = user->getstamina_time();
    const int now = getCurTime();
    const int64_t elapsed = static_cast<int64_t>(now) - staminaTime;
    const float interval = staminaInterval();

    // With stamina time 1000, clock 1650 and interval 300, 650 s give 2 points, the stamina time
    // becomes 1600 and 250 is returned. At exactly one interval no point is added yet and the
    // result is 0.
    if (static_cast<double>(elapsed) > interval) {
        const double points = std::floor(static_cast<double>(elapsed) / interval);
        // The clamp comes before the cast because converting a double beyond the int range is
        // undefined.
        users->addStamina(points > INT_MAX ? INT_MAX : static_cast<int>(points), false);
        // Whole seconds only; the rest of the interval already counts toward the next point.
        staminaTime = static_cast<int>(staminaTime + static_cast<int64_t>(points * interval));
        users->setStaminaTime(staminaTime);
    }
    // The difference is taken in integers first, as a float cannot hold epoch seconds exactly. A
    // stamina time ahead of the clock gives more than one interval.
    return static_cast<int>(interval - static_cast<float>(static_cast<int64_t>(now) - staminaTime));
}

// --- texts ---

std::string TimeManager::getFormatTime(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60 % 60, seconds % 60);
    return text;
}

std::string TimeManager::getCurDateTime() {
    const std::string text = getCurDateTime(getCurTime());
    ENGINE_LOGI(kTag, "delaytime----------%s", text.c_str());
    return text;
}

std::string TimeManager::getCurDateTime(int t) {
    return engine::WallClock::format("%Y-%m-%d %X", t);
}

std::string TimeManager::getCurTimeStr(int t) {
    const std::tm local = engine::WallClock::localTime(t);
    return std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min);
}

std::string TimeManager::getDateTimeByT(int t) {
    const std::tm local = engine::WallClock::localTime(t);
    const TextDB* texts = TextDB::getInstance();
    // std::tm counts years from 1900 and months from 0, so July 2024 is held as 124 and 6.
    const std::string text = std::to_string(local.tm_year + 1900) + texts->getStringById(140) +
                             std::to_string(local.tm_mon + 1) + texts->getStringById(141) +
                             std::to_string(local.tm_mday) + texts->getStringById(142) + std::to_string(local.tm_hour) +
                             texts->getStringById(143) + std::to_string(local.tm_min) + texts->getStringById(144);
    ENGINE_LOGI(kTag, "------time=%s", text.c_str());
    return text;
}

std::string TimeManager::getDelayDateTime(int d) {
    return getDateTimeByT(getCurTime() + d);
}

std::string TimeManager::getDelayDate(int d) {
    // Widening before the addition keeps a large delay from overflowing int.
    return engine::WallClock::format("%Y年%m月%d日", static_cast<int64_t>(getCurTime()) + d);
}

std::string TimeManager::getTimeStr(int d) {
    // Both parts are padded to two digits, so five past nine is "09:05" here but "9:5" from
    // getCurTimeStr.
    const std::string text = engine::WallClock::format("%H:%M", static_cast<int64_t>(getCurTime()) + d);
    ENGINE_LOGI(kTag, "getTimeStr----------%s", text.c_str());
    return text;
}
