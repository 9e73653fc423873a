#pragma once
// The task menu's test ground: the runners' ground (TaskRunnerFixture.h) with the packaged menu texts and
// newbie hints, the city 130 that holds the sample places, the task bar's sprite sheet, and readers of the
// menu model's entries.

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/SpriteFrameCache.h"
#include "src/store/BaseDB.h"
#include "src/task/ManagerTaskMenu.h"
#include "src/task/MenuStatueManager.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/task/TaskRunnerFixture.h"
#include "tests/support/TestFolder.h"

namespace tasktest {

// One entry as "kind:taskId:title".
inline std::string describe(const std::shared_ptr<MenuTask>& entry) {
    if (!entry)
        return "null";
    return std::to_string(entry->taskType) + ":" + std::to_string(entry->taskId) + ":" + entry->title;
}

inline std::vector<std::string> describe(const MenuTaskList& list) {
    std::vector<std::string> out;
    for (const std::shared_ptr<MenuTask>& entry : list)
        out.push_back(describe(entry));
    return out;
}

class TaskMenuTest : public TaskRunnerTest {
protected:
    void SetUp() override {
        TaskRunnerTest::SetUp();
        for (const char* file : {"xml/menu_task_info.json", "xml/newbieGuide.json", "ui/task.plist", "ui/task.png"})
            ASSERT_TRUE(testing_support::copyFile(std::string(GROVE_RES_DIR "/") + file, resPath() + file));
        ASSERT_TRUE(BaseDB::executeSql(
            writablePath() + "data_1.db3",
            "insert or replace into location values (130, 'Bay City', 0, 1, 0, 12, '', '', '');", nullptr));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/task.plist"));
        menu = ManagerTaskMenu::getInstance();
        states = MenuStatueManager::getInstance();
        jobs = TemporaryTaskManager::getInstance();
    }

    // A person of the temporary jobs.
    void person(int uid, const std::string& name, int sex) {
        protodata::PlayerDataPro record;
        record.set_uid(uid);
        record.set_playname(name);
        record.set_sex(sex);
        jobs->setTemporaryPeople(&record);
    }
    // Records BR, BT, CT of the progress text.
    void branch(const std::string& record) { des->alterUserDataDes(DesData_Branch, record); }
    void callStartedAgo(int seconds) {
        des->alterUserDataDes(DesData_CallPhoneTime,
                              std::to_string(TimeManager::getInstance()->getCurTime() - seconds));
    }
    void mainCountDownStartedAgo(int seconds) {
        des->alterUserDataDes(DesData_MainTaskCountTime,
                              std::to_string(TimeManager::getInstance()->getCurTime() - seconds));
    }
    static std::string text(int id) { return TextDB::getInstance()->getStringById(id); }

    ManagerTaskMenu* menu = nullptr;
    MenuStatueManager* states = nullptr;
    TemporaryTaskManager* jobs = nullptr;
};

} // namespace tasktest
