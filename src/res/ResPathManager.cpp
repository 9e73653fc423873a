/*
 * Builds resource and database paths from the writable path, the download address and a stored
 * version. setDBVersion has to come before the two database paths are asked for; until then they
 * name "data_.db3".
 */
#include "src/res/ResPathManager.h"

#include <utility>

#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "src/bridge/ClientInfoDB.h"

namespace {

// Used for both the local and the download path, so the two agree on the name: version "12" gives
// "data_12.db3".
std::string dbFileName(const std::string& version) {
    return "data_" + version + ".db3";
}

} // namespace

ResPathManager* ResPathManager::getInstance() {
    return engine::processSingleton<ResPathManager>();
}

std::string ResPathManager::getDBVersion() const {
    return _dbVersion;
}

void ResPathManager::setDBVersion(std::string version) {
    _dbVersion = std::move(version);
}

std::string ResPathManager::getResPath(const std::string& name, bool) {
    std::string writable = getLocPath() + name;
    // Without a writable path no file check is made and the name goes back unchanged.
    if (!getLocPath().empty() && engine::FileUtils::getInstance()->exists(writable)) {
        return writable;
    }
    return name;
}

std::string ResPathManager::getAppPath() const {
    return std::string();
}

std::string ResPathManager::getLocPath() const {
    return engine::FileUtils::getInstance()->writablePath();
}

std::string ResPathManager::getLocResDBPath() const {
    return getLocPath() + dbFileName(_dbVersion);
}

std::string ResPathManager::getWebResDBPath() const {
    // No separator is inserted between the address and the file name.
    return ClientInfoDB::getInstance()->getresDownloadUrl() + dbFileName(_dbVersion);
}
