#pragma once
// The task runners' test ground: the packaged content database (locations with their scenery types, the
// pointers of scenery 13) and texts in the writable path, four more locations (a street 131 and a café 132 on
// the sceneries 13 and 14, 141 of scenery type 3, 151 of type 7), a scenery layer and a home scene that record what the
// runners hand them, the player at 131 on a main-task scene, and builders of the server's task records.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/home/HomeScene.h"
#include "src/res/ResPathManager.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/BaseDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TalkDirectData.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"
#include "tests/src/ui/GameUiFixture.h"

namespace tasktest {

// The packaged texts of a task taken (7) and of a side task received (30).
inline const char* const kTakenText = "New task!";
inline const char* const kReceivedText = "A side task came up.";

// One child of a server task record: its kind and data text.
struct Child {
    int kind = 0;
    std::string data;
};

// A server task record: id, title, start talks (placements joined by ";"), children and trigger tokens.
inline protodata::TaskDataPro record(int id, const std::string& title, const std::string& startTalks,
                                     const std::vector<Child>& children, const std::string& trigger = "") {
    protodata::TaskDataPro task;
    task.set_taskid(id);
    task.set_title(title);
    task.set_startdata(startTalks);
    task.set_trigger_task_id(trigger);
    int childId = id * 10;
    for (const Child& child : children) {
        protodata::ItemDataPro* item = task.add_itemdata();
        item->set_taskid(++childId);
        item->set_tasktype(child.kind);
        item->set_taskdata(child.data);
        item->set_des("child " + std::to_string(childId));
    }
    return task;
}

// One queued progress entry, as "title|progress|ProType|ShowType|id".
inline std::string entry(const ProData& pro) {
    return pro.title + "|" + std::to_string(pro.progress) + "|" + std::to_string(pro.proType) + "|" +
           std::to_string(pro.showType) + "|" + std::to_string(pro.taskId);
}

class TaskRunnerTest : public gameui::GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writablePath() + "data_1.db3"));
        ResPathManager::getInstance()->setDBVersion("1");
        ASSERT_TRUE(BaseDB::executeSql(writablePath() + "data_1.db3",
                                       "insert into location values (131, 'Maple Street', 0, 1, 1, 13, "
                                       "'street_day,street_rain', '2_5', 'a'),"
                                       "(132, 'Harbour Cafe', 300, 3, 2, 14, 'cafe', '', 'b'),"
                                       "(141, 'Night Bar', 0, 1, 3, 15, '', '', ''),"
                                       "(151, 'Club', 0, 1, 7, 16, '', '', '');",
                                       nullptr));
        TextDB::getInstance()->initData();
        LoginDB::getInstance()->setTaskTotal(100);
        TimeManager::getInstance()->setCurTime(100000);
        layer = SceneryTaskLayer::create();
        home = HomeScene::create();
        user = UserDB::getInstance();
        main = MainTaskManagement::getInstance();
        set = TriggerTaskVecManager::getInstance();
        des = ManagerUserDataDes::getInstance();
        at(131);
    }
    // The two screens go first, while the runners they registered with are still there.
    void TearDown() override {
        layer.reset();
        home.reset();
        GameUiTest::TearDown();
    }
    // The player stands at `location` on a scene entered for pointer type `pointerType`.
    static void at(int location, PointerTaskType pointerType = 0) {
        GameManager::getInstance()->setcurLocationId(location);
        GameManager::getInstance()->setpointerTaskType(pointerType);
        UserDB::getInstance()->setCurLocation(location);
    }
    static void addMain(const protodata::TaskDataPro& task) { MainTaskDB::getInstance()->addMainTaskData(task); }
    static void addTrigger(const protodata::TaskDataPro& task) { MainTaskDB::getInstance()->addTriggerTaskData(task); }
    // Sets main task `id` up at child index `child`.
    void playMain(int id, int child) {
        user->setMainTaskId(id);
        user->setChildTaskId(child);
        main->initDataTask();
    }
    // Opens trigger tasks with the list text (e.g. "3:0~5:-1") and builds their runners.
    void openTriggers(const std::string& list) {
        des->alterUserDataDes(DesData_TriggerTasks, list);
        set->initTask(0);
    }
    // The queued progress entries, head first.
    static std::vector<std::string> progress() {
        std::vector<std::string> entries;
        for (const std::shared_ptr<ProData>& pro : GameManager::getInstance()->getproDataQue())
            entries.push_back(entry(*pro));
        return entries;
    }
    static void clearProgress() { GameManager::getInstance()->getproDataQue().clear(); }
    // The talk ids handed to the scenery, in order.
    std::vector<int> placedTalks() const {
        std::vector<int> ids;
        for (const SceneryTaskLayer::RunnerCalls::Talk& talk : layer->getRunnerCalls().talks)
            ids.push_back(talk.talk->gettalkId());
        return ids;
    }

    engine::RefPtr<SceneryTaskLayer> layer;
    engine::RefPtr<HomeScene> home;
    UserDB* user = nullptr;
    MainTaskManagement* main = nullptr;
    TriggerTaskVecManager* set = nullptr;
    ManagerUserDataDes* des = nullptr;
};

} // namespace tasktest
