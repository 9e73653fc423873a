/*
 * Answers and records how a task-bar entry is folded, choosing the storage by the entry's kind.
 * Main, branch, info and phone-call entries share one text per kind, date and work entries are
 * looked up by place id, and trigger entries go through TriggerTaskVecManager. The first states
 * are written through the same setter as later changes, once, and clearData makes that first round
 * possible again.
 */
#include "src/task/MenuStatueManager.h"

#include "engine/base/ResetRegistry.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/util/TaskText.h"

namespace {
const char* const kOpening = "opening";
const char* const kClose = "close";
} // namespace

MenuStatueManager* MenuStatueManager::getInstance() {
    return engine::processSingleton<MenuStatueManager>();
}

MenuStatueManager::MenuStatueManager() {
    clearData();
}

MenuStatueManager::~MenuStatueManager() = default;

std::string MenuStatueManager::getWorkAndDateMenuStatue(int placeId) {
    std::string state;
    // A read can change the list: with an empty list, asking for place 12 leaves "12:opening", and
    // asking for place 15 then leaves "12:opening~15:opening".
    if (TaskText::findIdValue(_workAndDate, placeId, state))
        return state;
    // Registered without rewriting the list, so pieces the reader skipped stay until the next write.
    _workAndDate += (_workAndDate.empty() ? "" : "~") + std::to_string(placeId) + ":" + kOpening;
    return kOpening;
}

void MenuStatueManager::setWorkAndDateMenuStatue(int placeId, const std::string& state) {
    _workAndDate = TaskText::setIdValue(_workAndDate, placeId, state);
}

std::string MenuStatueManager::getMenuStatue(const MenuTask* entry) {
    if (!entry)
        return kClose;
    switch (entry->taskType) {
    case TaskType_Main:
        return getMainMenuStatue();
    case TaskType_Branch:
        return getBranchMenuStatue();
    case TaskType_Trigger:
        return TriggerTaskVecManager::getInstance()->getTriXmlInfo(TriXML_MenuStatue, entry->taskId);
    case TaskType_Info:
        return getInfoHintMenuStatue();
    case TaskType_CallPhone:
        return getCallPhoneMenuStatue();
    // Both kinds are keyed by place id alone, so a date and a job at the same place share one
    // state.
    case TaskType_Date:
    case TaskType_Work:
        return getWorkAndDateMenuStatue(entry->taskId);
    default: // the goals entry never unfolds
        return kClose;
    }
}

void MenuStatueManager::setMenuStatue(const MenuTask* entry, const std::string& state) {
    if (!entry)
        return;
    switch (entry->taskType) {
    case TaskType_Main:
        setMainMenuStatue(state);
        break;
    case TaskType_Branch:
        setBranchMenuStatue(state);
        break;
    case TaskType_Trigger:
        TriggerTaskVecManager::getInstance()->setTriXmlInfo(TriXML_MenuStatue, entry->taskId, state);
        break;
    case TaskType_Info:
        setInfoHintMenuStatue(state);
        break;
    case TaskType_CallPhone:
        setCallPhoneMenuStatue(state);
        break;
    case TaskType_Date:
    case TaskType_Work:
        setWorkAndDateMenuStatue(entry->taskId, state);
        break;
    default: // the goals entry has no state
        break;
    }
}

void MenuStatueManager::initMenuStatue(const MenuTaskList& entries) {
    if (_initialised)
        return;
    const size_t n = entries.size();
    const size_t opened = n <= 2 ? n : n <= 5 ? 3 : 2;
    // A null entry still counts in n and uses up its position, though the setter skips it. Entries
    // of a kind with one shared text overwrite each other, the last one winning.
    for (size_t i = 0; i < n; ++i)
        setMenuStatue(entries[i].get(), i < opened ? kOpening : kClose);
    // Set even after an empty list, so a later, longer list gets no first states until clearData.
    _initialised = true;
}

void MenuStatueManager::clearData() {
    // The single texts have to start as "opening"; the two lists may start empty because a missing
    // id is registered on its first read.
    _main = kOpening;
    _branch = kOpening;
    _trigger.clear();
    _infoHint = kOpening;
    _callPhone = kOpening;
    _workAndDate.clear();
    _initialised = false;
}
