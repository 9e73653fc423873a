#include "src/store/ManagerUserDataDes.h"

#include <cstdlib>
#include <vector>

#include "engine/base/ResetRegistry.h"
#include "src/store/UserDB.h"
#include "src/util/Tools.h"

ManagerUserDataDes* ManagerUserDataDes::getInstance() {
    return engine::processSingleton<ManagerUserDataDes>();
}

void ManagerUserDataDes::alterUserDataDes(int type, const std::string& value) {
    _records[type] = value;
    std::string text;
    for (const auto& [recordType, recordValue] : _records) {
        if (recordValue.empty())
            continue;
        text += std::to_string(recordType) + ":" + recordValue + ";";
    }
    UserDB::getInstance()->getUserData(0)->setdes(text);
}

std::string ManagerUserDataDes::getUserDataDes(int type) const {
    auto it = _records.find(type);
    return it == _records.end() ? std::string() : it->second;
}

std::unique_ptr<BranchData> ManagerUserDataDes::getBranchData() const {
    const std::string record = getUserDataDes(DesData_Branch);
    if (record.empty())
        return nullptr;
    const std::vector<std::string> fields = Tools::getDelimitedVec(record, "/");
    auto field = [&fields](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    auto branch = std::make_unique<BranchData>();
    branch->hours = std::atoi(field(0).c_str());
    branch->locationId = std::atoi(field(1).c_str());
    branch->isComplete = field(2) == "1";
    branch->fansRuleId = std::atoi(field(3).c_str());
    branch->talkIndex = std::atoi(field(4).c_str());
    branch->personId = std::atoi(field(5).c_str());
    branch->name = field(6);
    return branch;
}

int ManagerUserDataDes::getCurScenePointerType() const {
    return std::atoi(getUserDataDes(DesData_PointerType).c_str());
}

std::string ManagerUserDataDes::withoutTask(const std::string& record, int taskId) {
    std::string kept;
    for (const std::string& entry : Tools::getDelimitedVec(record, "~")) {
        if (std::atoi(entry.c_str()) == taskId)
            continue;
        kept += (kept.empty() ? "" : "~") + entry;
    }
    return kept;
}

void ManagerUserDataDes::removeAsignTask(int taskId) {
    alterUserDataDes(DesData_AssignedTasks, withoutTask(getUserDataDes(DesData_AssignedTasks), taskId));
}
