/*
 * Holds copies of the records and settings that login replies bring and hands out pointers to them
 * for reading and editing. Achievements, feed posts and relation persons also have change lists: a
 * lookup with its mark flag set, or a new feed post, notes the id, upLoadData copies the noted
 * records into an outgoing block, and clearUpdateData later forgets those not changed since. The
 * maps own their records, so refilling or clearing them ends the pointers handed out earlier. NPCs
 * live in one list with an index by uid that is rebuilt whenever the list is replaced.
 */
#include "src/store/LoginDB.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"

namespace {
const char* const kTag = "LoginDB";

// A record map of copies by id; the first record of an id wins.
template <class T, class Repeated, class IdOf>
void fillMap(std::map<int, std::unique_ptr<T>>& map, const Repeated& records, IdOf idOf) {
    // Clearing destroys the old records, so pointers from earlier lookups must not be used after a
    // new reply has been read.
    map.clear();
    for (const T& record : records)
        map.emplace(idOf(record), std::make_unique<T>(record));
}

// The map keeps ownership; the caller gets a pointer it may edit through but must not delete.
template <class T> T* findIn(const std::map<int, std::unique_ptr<T>>& map, int id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
}

template <class T> T* firstWithId(const std::vector<T*>& records, int id) {
    for (T* record : records) {
        if (record->id() == id)
            return record;
    }
    return nullptr;
}

// The records of the listed ids that the map still holds, in list order.
template <class T>
std::vector<T*> recordsOf(const std::vector<int>& ids, const std::map<int, std::unique_ptr<T>>& map) {
    std::vector<T*> out;
    for (int id : ids) {
        // An id can outlive its record, because a new reply refills the maps without touching the
        // change lists. Such ids are passed over here.
        if (T* record = findIn(map, id))
            out.push_back(record);
    }
    return out;
}
} // namespace

LoginDB* LoginDB::getInstance() {
    return engine::processSingleton<LoginDB>();
}

LoginDB::LoginDB() = default;
LoginDB::~LoginDB() = default;

// --- change lists ---

void LoginDB::ChangeList::mark(int id) {
    // The ids and their flags are two vectors kept in step by position, with each id listed once
    // in the order it was first marked.
    auto it = std::find(_ids.begin(), _ids.end(), id);
    if (it == _ids.end()) {
        _ids.push_back(id);
        _markedSinceSent.push_back(true);
    } else {
        // Marking an id that is already listed raises its flag again, so an edit made after an
        // upload survives the next clearSent.
        _markedSinceSent[static_cast<size_t>(it - _ids.begin())] = true;
    }
}

// The ids stay listed after sending. If clearSent does not follow, the next upload therefore
// includes them again.
void LoginDB::ChangeList::sent() {
    std::fill(_markedSinceSent.begin(), _markedSinceSent.end(), false);
}

// Moves the ids marked since the last sent() to the front and cuts off the rest. With ids 4, 7, 9
// and only 7 marked again, 7 goes to position 0 and both vectors shrink to one element. Writing in
// place works because the write position never passes the read position.
void LoginDB::ChangeList::clearSent() {
    size_t kept = 0;
    for (size_t i = 0; i < _ids.size(); ++i) {
        if (_markedSinceSent[i]) {
            _ids[kept] = _ids[i];
            _markedSinceSent[kept] = true;
            ++kept;
        }
    }
    _ids.resize(kept);
    _markedSinceSent.resize(kept);
}

void LoginDB::ChangeList::clear() {
    _ids.clear();
    _markedSinceSent.clear();
}

// --- replies ---

void LoginDB::initData(const protodata::LoginResponse* reply) {
    if (!reply)
        return;
    // When an id occurs twice in the reply, its first record is the one kept; this holds for the
    // four maps filled here.
    fillMap(_achievements, reply->achievedata(), [](const protodata::AchieveData& r) { return r.achieveid(); });
    fillMap(_feeds, reply->feeddata(), [](const protodata::FeedData& r) { return r.feedid(); });
    fillMap(_clothesPrices, reply->clothespaydata(), [](const protodata::ClothesPayData& r) { return r.pid(); });
    fillMap(_relationPersons, reply->relationpersondata(),
            [](const protodata::RelationPersonData& r) { return r.rid(); });
    _punishmentDataVec.assign(reply->punishmentdatas());
    _fansUpRuleDataVec.assign(reply->fansupruledatas());
    _levelRuleDataVec.assign(reply->fanslevelruledatas());
    _dateLoveDataVec.assign(reply->datelovedata());
    _houseAddSpeedData.assign(reply->houseaddspeeddata());
    _timeToDiamond = reply->timetodiamond();
    _timeToMoney = reply->timetomoney();
    _timeToFans = reply->timetofans();
    _uId = reply->uid();
    _version = reply->version();
    _resVersion = reply->resverson();
}

void LoginDB::initData(const protodata::LoginClientResponse* reply) {
    if (!reply)
        return;
    _diamondProducts.assign(reply->diamondproducts());
    _coinProducts.assign(reply->coinproducts());
    _staminaProducts.assign(reply->staminaproducts());
    _expFunc = reply->expfunc();
    _staminaFunc = reply->staminafunc();
    _moneyFunc = reply->moneyfunc();
    _promotionsData = reply->promotionsdata();
    _promotionsStartTime = reply->promotionsstarttime();
    _promotionsEndTime = reply->promotionsendtime();
    fillMap(_achievements, reply->achievedata(), [](const protodata::AchieveData& r) { return r.achieveid(); });
    _feeds.clear();
    for (const protodata::FeedData& feed : reply->feeddata()) {
        // Posts with empty content are left out, which is why this map is filled by hand rather
        // than through fillMap. As there, the first post of an id wins.
        if (!feed.content().empty())
            _feeds.emplace(feed.feedid(), std::make_unique<protodata::FeedData>(feed));
    }
    fillMap(_clothesPrices, reply->clothespaydata(), [](const protodata::ClothesPayData& r) { return r.pid(); });
    fillMap(_relationPersons, reply->relationpersondata(),
            [](const protodata::RelationPersonData& r) { return r.rid(); });
    _punishmentDataVec.assign(reply->punishmentdatas());
    _timeToDiamond = reply->timetodiamond();
    _timeToMoney = reply->timetomoney();
    _timeToFans = reply->timetofans();
    _fansUpRuleDataVec.assign(reply->fansupruledatas());
    _levelRuleDataVec.assign(reply->fanslevelruledatas());
    _dateLoveDataVec.assign(reply->datelovedata());
    _houseAddSpeedData.assign(reply->houseaddspeeddata());
    _ElemDataVec.assign(reply->likepersondata());
    _MaskWordVec.assign(reply->maskword().begin(), reply->maskword().end());
    _giftNum = reply->giftnum();
    _changeNameKvalue = reply->changenamekvalue();
    _TaskTotal = reply->tasktotal();
    _PartnerFunc = reply->partnerfunc();
    _LoversFunc = reply->loversfunc();
    _MarriageFunc = reply->marriagefunc();
    _loadResTaskId = reply->loadrestaskid();
}

void LoginDB::setNpcData(const protodata::LoginClientResponse* reply) {
    // A reply without NPCs leaves the current list, its index and the friends as they are.
    if (!reply || reply->npcdata_size() == 0)
        return;
    _NPCDataProVec.assign(reply->npcdata());
    // The index points into the list just replaced, so it must be rebuilt before the next lookup
    // by uid.
    indexNpcs();
    // Rebuilt from the new list, so a second login does not list the friends twice.
    std::vector<std::shared_ptr<protodata::PlayerDataPro>> friends;
    for (const std::shared_ptr<protodata::PlayerDataPro>& npc : _NPCDataProVec.shared()) {
        // The friend entries share ownership of the same NPC objects instead of copying them, so
        // the vector built here refers to the very records in the full list.
        if (npc->friendstatue() == 1)
            friends.push_back(npc);
    }
    _NPCPrytyDataProVec.setShared(std::move(friends));
}

// Replaces the NPCs and their index but leaves the friends list alone; setNpcData is the method
// that derives friends from the NPCs.
void LoginDB::setNPCDataProVec(const std::vector<protodata::PlayerDataPro*>& value) {
    _NPCDataProVec.set(value);
    indexNpcs();
}

void LoginDB::indexNpcs() {
    _npcByUid.clear();
    // If two NPCs have the same uid, the first in the list is the one getNpcDataByUID finds.
    for (protodata::PlayerDataPro* npc : _NPCDataProVec.get())
        _npcByUid.emplace(npc->uid(), npc);
}

// The name is pasted into both the method and the field, so it must match the field without its
// leading underscore: diamondProducts gives setdiamondProducts writing _diamondProducts. The NPC
// list is not set through this macro because it also needs its index rebuilt.
#define LOGIN_DB_LIST_SETTER(Type, name)                                                                               \
    void LoginDB::set##name(const std::vector<Type*>& value) {                                                         \
        _##name.set(value);                                                                                            \
    }
LOGIN_DB_LIST_SETTER(protodata::DiamondProductData, diamondProducts)
LOGIN_DB_LIST_SETTER(protodata::CoinProductData, coinProducts)
LOGIN_DB_LIST_SETTER(protodata::StaminaProductData, staminaProducts)
LOGIN_DB_LIST_SETTER(protodata::PunishmentDataPro, punishmentDataVec)
LOGIN_DB_LIST_SETTER(protodata::FansUpRuleDataPro, fansUpRuleDataVec)
LOGIN_DB_LIST_SETTER(protodata::FansLevelRuleDataPro, levelRuleDataVec)
LOGIN_DB_LIST_SETTER(protodata::DateLoveDataPro, dateLoveDataVec)
LOGIN_DB_LIST_SETTER(protodata::MedalDataPro, medalDataPro)
LOGIN_DB_LIST_SETTER(protodata::HouseAddSpeedDataPro, houseAddSpeedData)
LOGIN_DB_LIST_SETTER(protodata::ElemData, ElemDataVec)
LOGIN_DB_LIST_SETTER(protodata::PlayerDataPro, NPCPrytyDataProVec)
#undef LOGIN_DB_LIST_SETTER

#define LOGIN_DB_RECORD_SETTER(Type, name)                                                                             \
    void LoginDB::set##name(const Type* value) {                                                                       \
        _##name = value ? std::make_unique<Type>(*value) : nullptr;                                                    \
    }
LOGIN_DB_RECORD_SETTER(protodata::ClientInfo, clientInfo)
LOGIN_DB_RECORD_SETTER(protodata::ServerListResponse, serverListData)
LOGIN_DB_RECORD_SETTER(protodata::ServerInfo, serverInfo)
#undef LOGIN_DB_RECORD_SETTER

// --- lookups ---

protodata::PlayerDataPro* LoginDB::getNpcDataByUID(int uid) const {
    auto it = _npcByUid.find(uid);
    return it == _npcByUid.end() ? nullptr : it->second;
}

// Pass the mark flag as true when the record is about to be edited, since an edit through the
// pointer is not noticed otherwise and would be missing from the upload. An unknown id gives null
// and marks nothing.
protodata::AchieveData* LoginDB::getAchieveById(int achieveId, bool mark) {
    protodata::AchieveData* record = findIn(_achievements, achieveId);
    if (record && mark)
        _achieveChanges.mark(achieveId);
    return record;
}

protodata::FeedData* LoginDB::getFeedDataById(int feedId, bool mark) {
    protodata::FeedData* record = findIn(_feeds, feedId);
    if (record && mark)
        _feedChanges.mark(feedId);
    return record;
}

protodata::RelationPersonData* LoginDB::getRelationPersonDataById(int personId, bool mark) {
    protodata::RelationPersonData* record = findIn(_relationPersons, personId);
    if (record && mark)
        _relationChanges.mark(personId);
    return record;
}

protodata::FansUpRuleDataPro* LoginDB::getFansUpRuleDataById(int id) const {
    // Negative ids are looked up as 0, so -5 finds the rule with id 0, or null when the list has
    // none.
    return firstWithId(_fansUpRuleDataVec.get(), id > 0 ? id : 0);
}

protodata::PunishmentDataPro* LoginDB::getPunishmentDataById(int id) const {
    return firstWithId(_punishmentDataVec.get(), id);
}

protodata::FansLevelRuleDataPro* LoginDB::getFansLevelRuleDataById(int id) const {
    return firstWithId(_levelRuleDataVec.get(), id);
}

std::vector<protodata::RelationPersonData*> LoginDB::getPersonMapByType(int type) const {
    std::vector<protodata::RelationPersonData*> persons;
    for (const auto& entry : _relationPersons) {
        // Type 3 works as a wildcard that takes in everyone; other values must equal the person's
        // relation type. The result follows ascending person id, the order of the map.
        if (type == 3 || entry.second->relationtype() == type)
            persons.push_back(entry.second.get());
    }
    return persons;
}

protodata::ClothesPayData* LoginDB::getClothesPayDataById(int pId) const {
    return findIn(_clothesPrices, pId);
}

void LoginDB::addTaskData(const protodata::TaskDataPro* task) {
    // Unlike the maps filled from a reply, the latest task of an id wins here, and the record it
    // replaces is destroyed. Callers holding a pointer to the old one must look it up again.
    if (task)
        _tasks[task->taskid()] = std::make_unique<protodata::TaskDataPro>(*task);
}

// --- feed posts ---

void LoginDB::setFeed(std::unique_ptr<protodata::FeedData> feed) {
    if (!feed)
        return;
    // The id is read first because the pointer is empty once the post has been moved into the map.
    const int id = feed->feedid();
    if (_feeds.count(id)) {
        ENGINE_LOGW(kTag, "feed post %d already held; the new one is dropped", id);
        return;
    }
    _feeds[id] = std::move(feed);
    // A new post is marked at once so that it goes out with the next upload, without a marked
    // lookup.
    _feedChanges.mark(id);
}

// Builds a new map on each call, but its pointers lead to the stored posts. An edit through them
// is not marked.
std::map<int, protodata::FeedData*> LoginDB::getFeedDataMap() const {
    std::map<int, protodata::FeedData*> feeds;
    for (const auto& entry : _feeds)
        feeds.emplace(entry.first, entry.second.get());
    return feeds;
}

int LoginDB::getFeedMaxId() const {
    // The map is sorted by id, so its last key is the largest. A largest id of 41 gives 42, and an
    // empty map or one with only negative ids gives 1.
    const int largest = _feeds.empty() ? 0 : _feeds.rbegin()->first;
    return 1 + std::max(0, largest);
}

// --- change lists ---

std::vector<protodata::AchieveData*> LoginDB::getAchieveUpdate() const {
    // The records come in the order their ids were first marked, including ones already sent but
    // not yet cleared.
    return recordsOf(_achieveChanges.ids(), _achievements);
}

std::vector<protodata::FeedData*> LoginDB::getFeedUpdate() const {
    return recordsOf(_feedChanges.ids(), _feeds);
}

std::vector<protodata::RelationPersonData*> LoginDB::getRelationUpdate() const {
    return recordsOf(_relationChanges.ids(), _relationPersons);
}

// Appends to the block without emptying it first, so filling the same block twice would list the
// records twice. Each field is copied by name, which means a field added to one of these messages
// is sent only after a line for it is added here.
void LoginDB::upLoadData(protodata::SynchronousDataPro* block, bool markSent) {
    if (!block)
        return;
    for (const protodata::AchieveData* record : getAchieveUpdate()) {
        protodata::AchieveData* out = block->add_achievedata();
        out->set_achieveid(record->achieveid());
        out->set_level(record->level());
        out->set_progress(record->progress());
        out->set_achievefunc(record->achievefunc());
    }
    for (const protodata::FeedData* record : getFeedUpdate()) {
        protodata::FeedData* out = block->add_feeddata();
        out->set_feedid(record->feedid());
        out->set_havefeed(record->havefeed());
        out->set_content(record->content());
        out->set_time(record->time());
        out->set_fansnum(record->fansnum());
        out->set_placetype(record->placetype());
        out->set_feedtype(record->feedtype());
        out->set_placeid(record->placeid());
    }
    for (const protodata::RelationPersonData* record : getRelationUpdate()) {
        protodata::RelationPersonData* out = block->add_relationpersondata();
        out->set_rid(record->rid());
        out->set_giftclothes(record->giftclothes());
        out->set_relationtype(record->relationtype());
        out->set_intimacy(record->intimacy());
    }
    // The flags are lowered only after copying, so a record marked from here on counts as changed
    // again. With markSent false the block is filled but the change lists stay untouched, and a
    // later clearUpdateData keeps the marks that were still raised.
    if (markSent) {
        _achieveChanges.sent();
        _feedChanges.sent();
        _relationChanges.sent();
    }
}

// Belongs after an upload made with markSent. If feed 5 is marked, sent and marked again before
// this call, it stays listed for the next upload; without the second mark it is dropped.
void LoginDB::clearUpdateData() {
    _achieveChanges.clearSent();
    _feedChanges.clearSent();
    _relationChanges.clearSent();
}

// Empties the record maps, the change lists and three of the rule lists, ending the pointers to
// the map records. Change lists lose even unsent ids here, unlike in clearUpdateData. The NPC list
// and its index are both left in place, so lookups by uid still work, and the product lists and
// single values also remain.
void LoginDB::clearData() {
    _achievements.clear();
    _feeds.clear();
    _clothesPrices.clear();
    _relationPersons.clear();
    _tasks.clear();
    _achieveChanges.clear();
    _feedChanges.clear();
    _relationChanges.clear();
    _punishmentDataVec.clear();
    _fansUpRuleDataVec.clear();
    _levelRuleDataVec.clear();
}
