#pragma once
// The fixture of the head-up display tests: a running home scene at a location (its top and bottom bars with
// the bars' sheet loaded), the player record's numbers and story step, and fans levels in the login cache.

#include <string>
#include <utility>
#include <vector>

#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "tests/src/home/HomeFixture.h"

namespace hudtest {

class HudTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resPath() + "ui/hud.plist");
    }
    // A running home scene at `location`.
    HomeScene* home(int location = hometest::kSquare) {
        GameManager::getInstance()->setcurLocationId(location);
        HomeScene* scene = HomeScene::createGameScene();
        scene->setData(location, 4);
        runScene(scene->getScene());
        return scene;
    }
    static UserData* record() { return UserDB::getInstance()->getUserData(0); }
    static void numbers(int level, int exp, int maxExp, int stamina, int maxStamina, int money, int kValue) {
        UserData* r = record();
        r->setlevel(level);
        r->setexp(exp);
        r->setmax_exp(maxExp);
        r->setstamina(stamina);
        r->setmax_stamina(maxStamina);
        r->setmoney(money);
        r->setkValue(kValue);
    }
    static void story(int mainTask, int childTask) {
        UserDB::getInstance()->setMainTaskId(mainTask);
        UserDB::getInstance()->setChildTaskId(childTask);
    }
    // Fans levels by their grade and upper bound, in order.
    static void fansLevels(const std::vector<std::pair<const char*, int>>& levels) {
        std::vector<protodata::FansLevelRuleDataPro> records;
        int id = 0;
        for (const auto& level : levels) {
            protodata::FansLevelRuleDataPro rule;
            rule.set_id(++id);
            rule.set_rule(level.first);
            rule.set_fansdata(level.second);
            records.push_back(rule);
        }
        std::vector<protodata::FansLevelRuleDataPro*> list;
        for (protodata::FansLevelRuleDataPro& rule : records)
            list.push_back(&rule);
        LoginDB::getInstance()->setlevelRuleDataVec(list);
    }
};

} // namespace hudtest
