#include "src/store/LoginDB.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"

namespace {
const char* const kTag = "LoginDB";

void markOnce(std::vector<int>& list, int id) {
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}
} // namespace

LoginDB* LoginDB::getInstance() {
    return engine::processSingleton<LoginDB>();
}

LoginDB::LoginDB() = default;
LoginDB::~LoginDB() = default;

protodata::RelationPersonData* LoginDB::getRelationPersonDataById(int personId, bool mark) {
    auto it = _relationPersons.find(personId);
    if (it == _relationPersons.end())
        return nullptr;
    if (mark)
        markOnce(_relationChanges, personId);
    return it->second.get();
}

std::vector<protodata::RelationPersonData*> LoginDB::getPersonMapByType(int type) const {
    std::vector<protodata::RelationPersonData*> persons;
    for (const auto& [id, person] : _relationPersons) {
        if (type == 3 || person->relationtype() == type)
            persons.push_back(person.get());
    }
    return persons;
}

void LoginDB::setRelationPersonData(const protodata::RelationPersonData& person) {
    _relationPersons[person.rid()] = std::make_unique<protodata::RelationPersonData>(person);
}

protodata::PlayerDataPro* LoginDB::getNpcDataByUID(int uid) const {
    auto it = _npcs.find(uid);
    return it == _npcs.end() ? nullptr : it->second.get();
}

void LoginDB::setNpcData(const protodata::PlayerDataPro& npc) {
    _npcs[npc.uid()] = std::make_unique<protodata::PlayerDataPro>(npc);
}

std::vector<protodata::DateLoveDataPro*> LoginDB::getdateLoveDataVec() const {
    std::vector<protodata::DateLoveDataPro*> rules;
    for (const auto& rule : _dateLoveRules)
        rules.push_back(rule.get());
    return rules;
}

void LoginDB::addDateLoveData(const protodata::DateLoveDataPro& rule) {
    _dateLoveRules.push_back(std::make_unique<protodata::DateLoveDataPro>(rule));
}

std::vector<protodata::FansLevelRuleDataPro*> LoginDB::getfansLevelRuleVec() const {
    std::vector<protodata::FansLevelRuleDataPro*> rules;
    for (const auto& rule : _fansLevelRules)
        rules.push_back(rule.get());
    return rules;
}

void LoginDB::addFansLevelRule(const protodata::FansLevelRuleDataPro& rule) {
    _fansLevelRules.push_back(std::make_unique<protodata::FansLevelRuleDataPro>(rule));
}

std::vector<protodata::HouseAddSpeedDataPro*> LoginDB::gethouseAddSpeedData() const {
    std::vector<protodata::HouseAddSpeedDataPro*> rules;
    for (const auto& rule : _houseAddSpeedRules)
        rules.push_back(rule.get());
    return rules;
}

void LoginDB::addHouseAddSpeedData(const protodata::HouseAddSpeedDataPro& rule) {
    _houseAddSpeedRules.push_back(std::make_unique<protodata::HouseAddSpeedDataPro>(rule));
}

void LoginDB::setFeed(std::unique_ptr<protodata::FeedData> feed) {
    if (!feed)
        return;
    const int id = feed->feedid();
    if (_feeds.count(id)) {
        ENGINE_LOGW(kTag, "feed post %d already held; the new one is dropped", id);
        return;
    }
    _feeds[id] = std::move(feed);
    markOnce(_feedChanges, id);
}

std::map<int, protodata::FeedData*> LoginDB::getFeedDataMap() const {
    std::map<int, protodata::FeedData*> feeds;
    for (const auto& [id, feed] : _feeds)
        feeds[id] = feed.get();
    return feeds;
}

protodata::FeedData* LoginDB::getFeedDataById(int feedId, bool mark) {
    auto it = _feeds.find(feedId);
    if (it == _feeds.end())
        return nullptr;
    if (mark)
        markOnce(_feedChanges, feedId);
    return it->second.get();
}

int LoginDB::getFeedMaxId() const {
    return _feeds.empty() ? 1 : _feeds.rbegin()->first + 1;
}

void LoginDB::clearData() {
    _relationPersons.clear();
    _relationChanges.clear();
    _npcs.clear();
    _dateLoveRules.clear();
    _fansLevelRules.clear();
    _houseAddSpeedRules.clear();
    _feeds.clear();
    _feedChanges.clear();
}
