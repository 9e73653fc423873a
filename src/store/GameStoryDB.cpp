#include "src/store/GameStoryDB.h"

#include <cstdlib>
#include <string>

#include "engine/base/ResetRegistry.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/util/Tools.h"

GameStoryDB* GameStoryDB::getInstance() {
    return engine::processSingleton<GameStoryDB>();
}

std::vector<int> GameStoryDB::getHomes() const {
    std::vector<int> homes;
    const std::string record = ManagerUserDataDes::getInstance()->getUserDataDes(DesData_AlreadyApartment);
    for (const std::string& piece : Tools::getDelimitedVec(record, ","))
        homes.push_back(std::atoi(piece.c_str()));
    return homes;
}
