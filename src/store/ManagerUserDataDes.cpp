#include "src/store/ManagerUserDataDes.h"

#include <cstdlib>

#include "engine/base/ResetRegistry.h"
#include "src/store/UserDB.h"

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

int ManagerUserDataDes::getCurScenePointerType() const {
    return std::atoi(getUserDataDes(DesData_PointerType).c_str());
}
