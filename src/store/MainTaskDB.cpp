/*
 * Turns the server's task records into task objects and files them by task id in separate maps for
 * main and trigger tasks. Both adding methods go through one helper, which checks the id before
 * any text is parsed. The trigger field is decoded here, while the other packed texts go to the
 * setters of the new record. The task count and the current child task are not kept here: they
 * live in the login cache and the user store.
 */
#include "src/store/MainTaskDB.h"

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/store/BaseDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/UserDB.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "MainTaskDB";

// The trigger field: per token the first of "t", "m", "a", "e" it holds decides; a later token of the same
// sort overrides an earlier one.
void readTriggerTokens(MainTaskData& record, const std::string& text) {
    // "t12;m5;a" sets trigger task 12, next task 5 and the ahead-of-schedule flag. The number is
    // read from the second character on, so the letter has to lead its token.
    for (const std::string& token : Tools::getDelimitedVec(text, ";")) {
        if (token.find('t') != std::string::npos)
            record.setTriggerId(TaskText::number(token.substr(1)));
        else if (token.find('m') != std::string::npos)
            record.setNextTaskId(TaskText::number(token.substr(1)));
        else if (token.find('a') != std::string::npos)
            record.setTaskAheadOfSchedule(true);
        else if (token.find('e') != std::string::npos)
            record.setFinishTriggerTask(true);
    }
}
} // namespace

MainTaskDB* MainTaskDB::getInstance() {
    return engine::processSingleton<MainTaskDB>();
}

MainTaskDB::MainTaskDB() = default;
// Defined here because the header only forward-declares `MainTaskData`, and destroying the maps'
// unique pointers needs the complete type.
MainTaskDB::~MainTaskDB() = default;

std::unique_ptr<MainTaskData> MainTaskDB::getMTaskData(const protodata::TaskDataPro& task) {
    auto record = std::make_unique<MainTaskData>();
    record->setitemId(task.taskid());
    record->settaskTitle(task.title());
    record->setStartData(task.startdata());
    record->setRewardData(task.reward());
    record->setFeed(task.feed());
    // Has to come before the trigger tokens are read, since an "a" token sets the flag to true and
    // a later reset would lose it.
    record->setTaskAheadOfSchedule(false);
    record->setlocGettask(task.loc_gettask());
    record->setlocDotask(task.loc_dotask());
    readTriggerTokens(*record, task.trigger_task_id());
    record->setStoryPeople(task.storypeople());
    record->setunlockCityIds(task.unlock_city());
    // Children are appended in the server's order, and each one passes into the ownership of the
    // record.
    for (const protodata::ItemDataPro& item : task.itemdata()) {
        auto child = std::make_unique<ItemData>();
        child->settaskId(item.taskid());
        child->settaskType(static_cast<_MainTaskType>(item.tasktype()));
        child->setData(item.taskdata());
        child->setdes(item.des());
        record->pushTask(std::move(child));
    }
    return record;
}

void MainTaskDB::addTo(Table& table, const protodata::TaskDataPro& task) {
    // Returning early spares the parsing and keeps the existing object in place, so pointers
    // already handed out for this id stay valid.
    if (table.count(task.taskid()))
        return;
    std::unique_ptr<MainTaskData> record = getMTaskData(task);
    const int id = record->getitemId();
    table.emplace(id, std::move(record));
}

void MainTaskDB::addMainTaskData(const protodata::TaskDataPro& task) {
    addTo(_mainTasks, task);
}

void MainTaskDB::addTriggerTaskData(const protodata::TaskDataPro& task) {
    addTo(_triggerTasks, task);
}

MainTaskData* MainTaskDB::getItem(int id) const {
    // Uses `find` because indexing the map would insert an empty entry for an unknown id.
    auto it = _mainTasks.find(id);
    return it == _mainTasks.end() ? nullptr : it->second.get();
}

MainTaskData* MainTaskDB::getTriggerItem(int id) const {
    auto it = _triggerTasks.find(id);
    return it == _triggerTasks.end() ? nullptr : it->second.get();
}

int MainTaskDB::getMainTaskCount() const {
    // Taken from the login cache, so it does not depend on how many records have been added to the
    // table.
    return LoginDB::getInstance()->getTaskTotal();
}

void MainTaskDB::clearData() {
    _mainTasks.clear();
    _triggerTasks.clear();
}

void MainTaskDB::mainTaskTalkEnd(int, int child) {
    UserDB::getInstance()->setChildTaskId(child);
}

void MainTaskDB::getUserInfo(int id) {
    const BaseDB::Row row = BaseDB::getInstance()->getOne("user", {{"id", std::to_string(id)}});
    // A missing row or column is logged as empty text.
    auto it = row.find("cur_child_task_id");
    ENGINE_LOGI(kTag, "-----------cur_child_task_id-=%s", it == row.end() ? "" : it->second.c_str());
}
