/*
 * Turns a person id into a record and reads single properties out of it. Each property getter goes
 * through getPlayDataPro, which picks one of two sources by the id alone, and replaces a missing
 * record with a logged fallback, so only callers of getPlayDataPro itself have to test for null.
 */
#include "src/store/PeopleDB.h"

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/store/LoginDB.h"
#include "src/store/TopStarsDB.h"
#include "src/task/TemporaryTaskManager.h"

namespace {
void logNoRecord() {
    ENGINE_LOGW("PeopleDB", "PeopleDB----no find playData");
}
} // namespace

PeopleDB* PeopleDB::getInstance() {
    return engine::processSingleton<PeopleDB>();
}

protodata::PlayerDataPro* PeopleDB::getPlayDataPro(int id) {
    // Id 999 still asks the login cache and 1000 the temporary people; 0 and negative ids also
    // land in the cache branch.
    if (id < 1000)
        return LoginDB::getInstance()->getNpcDataByUID(id);
    const auto& people = TemporaryTaskManager::getInstance()->getTemporaryAllPeople();
    auto it = people.find(id);
    // The raw pointer takes no share in the ownership, so it must not outlive the map's record.
    return it == people.end() ? nullptr : it->second.get();
}

std::string PeopleDB::getName(int id) {
    const protodata::PlayerDataPro* person = getPlayDataPro(id);
    if (person && !person->playname().empty())
        return person->playname();
    logNoRecord();
    return std::string();
}

std::string PeopleDB::getDecoration(int id) {
    const protodata::PlayerDataPro* person = getPlayDataPro(id);
    if (person && !person->clothes().empty())
        return person->clothes();
    logNoRecord();
    return kDefaultDecoration;
}

int PeopleDB::getPeopleGender(int id) {
    if (const protodata::PlayerDataPro* person = getPlayDataPro(id))
        return person->sex();
    logNoRecord();
    return 1;
}

std::string PeopleDB::getPeopleLevel(int id) {
    if (const protodata::PlayerDataPro* person = getPlayDataPro(id))
        return TopStarsDB::getInstance()->getFansLv(person->fans());
    logNoRecord();
    return "e";
}
