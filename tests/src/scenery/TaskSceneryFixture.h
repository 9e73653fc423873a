#pragma once
// The task-scenery tests: the home fixture (main database, sample square 170 to 173 on scenery 17) plus a
// small scenery 18 on the locations 180 (scenery type 2), 181 (4), 183 (3), 185 (5), 13 and 103 (both 4):
// pointer markers 1 and 2 and single pointer 3 on one picture, person places 1, 2, 3, 10-12, 20 and 34,
// and a call node.
// `enter` opens a home scene at a location the way the location change does and runs it; `layer` is its
// task scenery. The game clock stands at 100000.

#include <memory>
#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/scene/Scene.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/home/HomeScene.h"
#include "src/net/Connection.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/BaseDB.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "tests/src/home/HomeFixture.h"

namespace tasktest_scenery {

constexpr int kPlaza = 180;  // scenery type 2
constexpr int kOffice = 181; // 4
constexpr int kPub = 183;    // 3
constexpr int kGarage = 185; // 5
constexpr int kTaskScenery = 18;
constexpr int kNow = 100000;

class TaskSceneryTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // The packaged content files (the work rewards of "xml/couple_data.json" among them).
        engine::FileUtils::getInstance()->addSearchPath(GROVE_RES_DIR "/");
        ASSERT_TRUE(BaseDB::executeSql(writablePath() + "data_1.db3",
                                       "INSERT OR REPLACE INTO location VALUES (180, 'Plaza', 0, 1, 2, 18, '', '', ''),"
                                       "(181, 'Office', 0, 1, 4, 18, '', '', ''),"
                                       "(183, 'Pub', 0, 1, 3, 18, '', '', ''),"
                                       "(185, 'Garage', 0, 1, 5, 18, '', '', ''),"
                                       "(13, 'Works', 0, 1, 4, 18, '', '', ''),"
                                       "(103, 'Mill', 0, 1, 4, 18, '', '', '');",
                                       nullptr));
        writeResource("scenery_json/scenery_18.json",
                      R"({"layer": [{"width": 2000, "component": [)"
                      R"({"typ": "png", "pos": "300,300", "ppp": "1,0,60;2,40,60;", "spp": "3,20,90"},)"
                      R"({"typ": "person", "pos": "600,150", "cmd": "1"},)"
                      R"({"typ": "person", "pos": "700,150", "cmd": "2"},)"
                      R"({"typ": "person", "pos": "800,150", "cmd": "3"},)"
                      R"({"typ": "person", "pos": "900,150", "cmd": "10,11,12"},)"
                      R"({"typ": "person", "pos": "1000,150", "cmd": "20"},)"
                      R"({"typ": "person", "pos": "1100,150", "cmd": "34"},)"
                      R"({"typ": "call", "pos": "1900,300"}]}], "width": 2000})");
        TimeManager::getInstance()->setCurTime(kNow);
        UserDB::getInstance()->setMainTaskId(1);
    }
    void TearDown() override {
        home = nullptr;
        layer = nullptr;
        HomeTest::TearDown();
    }
    // A home scene at `location` entered for pointer tasks of `pointerType`, running; its task scenery.
    SceneryTaskLayer* enter(int location, PointerTaskType pointerType = 4) {
        GameManager* manager = GameManager::getInstance();
        manager->setcurLocationId(location);
        manager->setcurSceneryId(LocationDB::getInstance()->getSceneryId(location));
        manager->setpointerTaskType(pointerType);
        UserDB::getInstance()->setCurLocation(location);
        home = HomeScene::createGameScene();
        home->setData(location, pointerType);
        runScene(home->getScene());
        layer = dynamic_cast<SceneryTaskLayer*>(home->getCurCity());
        return layer;
    }
    // Stores a point-task record of `type` at `location`: `total` stars needed, `stars` collected, started
    // now for `duration` seconds, with pointers 1 and 2.
    static void storeRecord(int location, PointerTaskType type, int total, int stars, int duration = 600) {
        PointerRecordData record;
        record.startTime = kNow;
        record.duration = duration;
        record.progressNum = total;
        record.stars = stars;
        record.type = type;
        for (int id : {1, 2}) {
            auto point = std::make_shared<PData>();
            point->pointerId = id;
            record.points.push_back(point);
        }
        LocationDB::getInstance()->writeRecord(location, &record);
    }
    // Grade rule `id`: the dress formula, the reward text and the two fans ranges.
    static void punishment(int id, const std::string& dress, const std::string& reward = "",
                           const std::string& fansReward = "", const std::string& fansPunish = "") {
        protodata::PunishmentDataPro rule;
        rule.set_id(id);
        rule.set_fomula4d(dress);
        rule.set_reward(reward);
        rule.set_fansreward(fansReward);
        rule.set_fanspunish(fansPunish);
        std::vector<protodata::PunishmentDataPro*> rules = LoginDB::getInstance()->getpunishmentDataVec();
        rules.push_back(&rule);
        LoginDB::getInstance()->setpunishmentDataVec(rules);
    }
    // Fans-up rule `id` with its percentage.
    static void fansUp(int id, int percent) {
        protodata::FansUpRuleDataPro rule;
        rule.set_id(id);
        rule.set_reward(percent);
        std::vector<protodata::FansUpRuleDataPro*> rules = LoginDB::getInstance()->getfansUpRuleDataVec();
        rules.push_back(&rule);
        LoginDB::getInstance()->setfansUpRuleDataVec(rules);
    }
    // The command ids queued on the connection.
    static std::vector<int> queued() { return Connection::getInstance()->getQueuedCommandIds(); }

    HomeScene* home = nullptr;
    SceneryTaskLayer* layer = nullptr;
};

} // namespace tasktest_scenery
