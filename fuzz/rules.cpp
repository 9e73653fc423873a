// The rule tables of a user-login reply as the server sends them: the achievement records with their formulas
// (the achievement list and its growth) and the fans-level rules (the fan levels, and the ranking's daily drift
// over stars made from the same rules: id, name and fans). Levels never fall, a ratio stays within 0 to 100,
// and the ranking keeps every star and places the player.

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/res/ResPathManager.h"
#include "src/store/BaseDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainAchieveDB.h"
#include "src/store/TopStarsDB.h"

namespace {

// The content tables the stores read: four achievement rows, one medal of kind 5, an empty ranking.
const char* const kTables = "create table achievements (id integer, name text, rule text);"
                            "insert into achievements values (1, 'a', ''), (2, 'b', ''), (3, 'c', ''), (4, 'd', '');"
                            "create table medal (id integer, medal_type integer, medal_id integer, lv integer,"
                            " name text, content text);"
                            "insert into medal values (1, 5, 1, 1, 'm', '');"
                            "create table top_stars (id integer, name text, fans integer, pre_rank integer,"
                            " sex integer, clouthes text, relation_id text);";

const char* const kLevelNames[] = {"F", "E", "D", "C", "B", "A", "S", "SS", "SSS", "X"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    protodata::LoginResponse reply;
    if (!reply.ParsePartialFromArray(data, static_cast<int>(size)))
        return 0;
    fuzz::resetEngineState();
    const std::string database = fuzz::writablePath() + "data_1.db3";
    std::remove(database.c_str());
    fuzz::check(BaseDB::executeSql(database, kTables, nullptr), "the content tables are made");
    ResPathManager::getInstance()->setDBVersion("1");
    LoginDB::getInstance()->initData(&reply);

    // Stars from the rules, then the first load of the day: the drift and the player's place.
    std::vector<std::vector<std::string>> stars;
    std::vector<int> fansToTry = {INT_MIN, -1, 0, 1, INT_MAX};
    for (const protodata::FansLevelRuleDataPro& rule : reply.fanslevelruledatas()) {
        if (stars.size() >= 16)
            break;
        stars.push_back({std::to_string(rule.id()), rule.rule(), std::to_string(rule.fansdata()),
                         std::to_string(stars.size()), "1", "", std::to_string(rule.id())});
        fansToTry.push_back(rule.fansdata());
        fansToTry.push_back(rule.fansdata() == INT_MAX ? INT_MAX : rule.fansdata() + 1);
    }
    BaseDB::getInstance()->insert("top_stars", {"id", "name", "fans", "pre_rank", "sex", "clouthes", "relation_id"},
                                  stars);
    TopStarsDB* ranking = TopStarsDB::getInstance();
    fuzz::check(ranking->getTopstarsData().size() == stars.size() + 1, "every star is kept and the player placed");
    ranking->getRank(ranking->getTopstarsData());

    for (int fans : fansToTry) {
        ranking->getFansLv(fans);
        ranking->getFansLvValue(fans);
        const float ratio = ranking->getFansRatio(fans);
        fuzz::check(ratio >= 0.0f && ratio <= 100.0f, "a fans ratio lies within 0 to 100");
    }
    for (const char* name : kLevelNames)
        ranking->getNextFans(name);

    // Every achievement grown by small, large and negative amounts.
    MainAchieveDB* achievements = MainAchieveDB::getInstance();
    for (int amount : {1, 7, INT_MAX, -7}) {
        for (MainAchieveData* entry : achievements->getAchieveData()) {
            const int before = entry->getleve();
            achievements->growAchieve(entry->getid(), amount);
            fuzz::check(entry->getleve() >= before, "an achievement level never falls");
        }
    }
    achievements->growAchieve(AchieveType_Kind1, 3);
    achievements->growAchieve(AchieveType_Kind2, 3);
    return 0;
}
