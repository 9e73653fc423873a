/*
 * Keeps copies of the NPC and player friend records, and builds views of relation persons from
 * three sources: the LoginDB record, the row of the relation table and, if the name matches, a
 * star of TopStarsDB. Friend lookups pick the list by comparing the uid with kFirstPlayerUid. The
 * views are copies, so a lasting change has to go through the methods that alter the LoginDB
 * record or the table. The relation queries share _relationList, which is refilled for a new
 * query. The date methods choose a rule by the person's fans and then derive a stage from the
 * intimacy.
 */
#include "src/store/FriendDB.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/res/SourceCtrl.h"
#include "src/store/BaseDB.h"
#include "src/store/LoginDB.h"
#include "src/store/TextDB.h"
#include "src/store/TopStarsDB.h"
#include "src/util/Calculate.h"

namespace {
const char* const kTag = "FriendDB";
const char* const kTable = "relation_person";

// Each record is copied in full, so the list does not depend on how long the caller's pointers
// live. Nulls are dropped here, which lets findByUid and removeFriendById dereference entries
// without a check.
FriendDB::FriendList copyAll(const std::vector<const protodata::PlayerDataPro*>& friends) {
    FriendDB::FriendList list;
    for (const protodata::PlayerDataPro* record : friends) {
        if (record)
            list.push_back(std::make_shared<protodata::PlayerDataPro>(*record));
    }
    return list;
}

FriendDB::Friend findByUid(const FriendDB::FriendList& list, int uid) {
    auto it = std::find_if(list.begin(), list.end(), [uid](const FriendDB::Friend& f) { return f->uid() == uid; });
    return it == list.end() ? nullptr : *it;
}

std::string field(const BaseDB::Row& row, const char* column) {
    auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}
} // namespace

FriendDB* FriendDB::getInstance() {
    return engine::processSingleton<FriendDB>();
}

FriendDB::FriendDB() {
    HandlerGame::getInstance()->registerListener(this);
}

FriendDB::~FriendDB() {
    // getExisting can give null, in which case there is no handler left to unregister from.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

// --- friend lists ---

void FriendDB::setNpcFriendDataProVec(const std::vector<const protodata::PlayerDataPro*>& friends) {
    // The whole list is replaced. A Friend that a caller still holds stays alive but is no longer
    // the record that lookups return.
    _npcFriends = copyAll(friends);
}

void FriendDB::setPlayerFriendDataProVec(const std::vector<const protodata::PlayerDataPro*>& friends) {
    _playerFriends = copyAll(friends);
}

void FriendDB::addFriend(const protodata::PlayerDataPro* record) {
    // Only NPCs are accepted, and a uid already listed keeps its old record instead of being
    // refreshed.
    if (!record || record->uid() >= kFirstPlayerUid || findByUid(_npcFriends, record->uid()))
        return;
    // Unlike copyAll, this carries over just the fields named below; a field that friends added
    // here should also have needs its own line.
    auto copy = std::make_shared<protodata::PlayerDataPro>();
    copy->set_uid(record->uid());
    copy->set_playname(record->playname());
    copy->set_clothes(record->clothes());
    copy->set_lv(record->lv());
    copy->set_assets(record->assets());
    copy->set_socialstatus(record->socialstatus());
    copy->set_fans(record->fans());
    copy->set_rank(record->rank());
    copy->set_brightmoor(record->brightmoor());
    copy->set_goodoptional(record->goodoptional());
    copy->set_havegiftstamina(record->havegiftstamina());
    copy->set_friendtype(record->friendtype());
    copy->set_sex(record->sex());
    copy->set_occupation(record->occupation());
    copy->set_resulttalk(record->resulttalk());
    copy->set_friendstatue(record->friendstatue());
    copy->set_yyuid(record->yyuid());
    _npcFriends.push_back(std::move(copy));
}

// Searches the player list only; the NPC list stays as it is.
void FriendDB::removeFriendById(int uid) {
    _playerFriends.erase(std::remove_if(_playerFriends.begin(), _playerFriends.end(),
                                        [uid](const Friend& f) { return f->uid() == uid; }),
                         _playerFriends.end());
}

// Works for NPCs and players alike. The shared record itself is changed, so every holder of that
// Friend sees the new value; an unknown uid changes nothing.
void FriendDB::addFriendGoodPtion(int uid, int amount) {
    if (Friend record = getPlayerFriendDataById(uid))
        record->set_goodoptional(record->goodoptional() + amount);
}

FriendDB::Friend FriendDB::getPlayerFriendDataById(int uid) const {
    return findByUid(uid < kFirstPlayerUid ? _npcFriends : _playerFriends, uid);
}

// --- relation persons ---

std::string FriendDB::getPerponName(int personId) {
    return BaseDB::getInstance()->getValueById(kTable, personId, "name");
}

void FriendDB::addIntimacyNum(int personId, int amount) {
    // The second argument is true where the record is about to be changed, here and in
    // updateRelationTypeWithID, and false for the plain read in getPersonDataByID.
    protodata::RelationPersonData* person = LoginDB::getInstance()->getRelationPersonDataById(personId, true);
    if (!person) {
        ENGINE_LOGW(kTag, "no relation person %d; intimacy +%d not added", personId, amount);
        return;
    }
    // Intimacy 40 and amount 5 store 45; a negative amount lowers the value. Views built earlier
    // keep the old number.
    person->set_intimacy(getPersonDataByID(personId).getIntimacy() + amount);
}

RelationshiipData FriendDB::getPersonDataByID(int personId) {
    // -1 means "no person", as returned by DateAndWorkMaster::getCurCoupleWorkPersonID, and gives
    // an empty view without a log line.
    if (personId == -1)
        return RelationshiipData();
    const protodata::RelationPersonData* person = LoginDB::getInstance()->getRelationPersonDataById(personId, false);
    if (!person) {
        ENGINE_LOGW(kTag, "no relation person %d; showing an empty person", personId);
        return RelationshiipData();
    }
    return getRelationshipDataById(person);
}

RelationshiipData FriendDB::getRelationshipDataById(const protodata::RelationPersonData* person) {
    RelationshiipData view;
    if (!person)
        return view;
    const BaseDB::Row row = BaseDB::getInstance()->getOne(kTable, {{"id", std::to_string(person->rid())}});
    view.setPersonId(person->rid());
    view.setName(field(row, "name"));
    view.setRelationType(person->relationtype());
    view.setSex(std::atoi(field(row, "sex").c_str()));
    view.setIntimacy(person->intimacy());
    view.setProfession(field(row, "profession"));
    view.setRefusalTalk(field(row, "refusal_talk"));
    ENGINE_LOGD(kTag, "name=%s", view.getName().c_str());

    TopStarsDB* stars = TopStarsDB::getInstance();
    // The star is found by name, not by id, so the name in the relation table has to be the one
    // TopStarsDB uses. A star supplies fans, rank and clothes; without one the clothes come from
    // the table and the fans level id keeps the view's initial value.
    if (auto star = stars->getStarDataByName(view.getName())) {
        view.setFansLevel(stars->getFansLv(star->getfans()));
        view.setFansLevelId(stars->getFansLvValue(star->getfans()));
        view.setPreRank(star->getpre_rank());
        view.setClothes(star->getclouthes());
        view.setFans(star->getfans());
    } else {
        view.setFansLevel("\tE");
        view.setClothes(field(row, "clothse"));
    }
    // Has to come last, because it needs both the intimacy and the fans level id, which is set
    // only in the star branch.
    view.setIntimacyLevel(getIntimacyLevel(view.getFansLevelId(), view.getIntimacy()));
    return view;
}

// The fans level picks the node whose children hold the thresholds. With thresholds 10, 30, 60 and
// 100, intimacy 5 gives level 0, 10 gives 1, 30 gives 2, and 60 or more gives 3, the highest level
// for four children.
int FriendDB::getIntimacyLevel(int fansLevelId, int intimacy) {
    SourceCtrl* source = SourceCtrl::getInstance();
    const int count = source->GetChildCount(XmlDateData, fansLevelId);
    auto threshold = [&](int k) {
        return std::atoi(source->FindAttribute(XmlDateData, fansLevelId, k, "intimacy_num").c_str());
    };
    // With rising thresholds this counts the thresholds t(0) .. t(n - 2) reached; the last is never consulted.
    for (int i = 0; i < count; ++i) {
        // Tested before any threshold is read, so that threshold(i + 1) cannot ask for a child
        // past the end. A node with one child therefore gives level 0 at once.
        if (i == count - 1)
            return count - 1;
        if (i == 0) {
            if (intimacy < threshold(0))
                return 0;
            if (intimacy < threshold(1))
                return 1;
        } else {
            if (threshold(i - 1) <= intimacy && intimacy < threshold(i))
                return i;
            if (threshold(i) <= intimacy && intimacy < threshold(i + 1))
                return i + 1;
        }
    }
    // Reached only when the node has no children.
    return 0;
}

void FriendDB::updateRelationTypeWithID(int personId, int relationType) {
    protodata::RelationPersonData* person = LoginDB::getInstance()->getRelationPersonDataById(personId, true);
    if (!person) {
        ENGINE_LOGW(kTag, "no relation person %d; relation type %d not set", personId, relationType);
        return;
    }
    // Lists and views filled before this call still carry the old type until they are queried
    // again.
    person->set_relationtype(relationType);
}

// Writes the table, not the LoginDB record. getRelationshipDataById reads this column only for a
// person without a star entry, so for a star the change does not show in the view.
void FriendDB::setClothesWithPersonID(int personId, const std::string& clothes) {
    BaseDB::getInstance()->update(kTable, {{"clothse", clothes}}, {{"id", std::to_string(personId)}});
}

// Counts the rows of the relation table, not the entries of the two friend lists.
int FriendDB::getFriendSize() {
    return BaseDB::getInstance()->getTalbeRowCount(kTable);
}

// --- relation lists ---

int FriendDB::randPerson(const std::vector<int>& taken, int count) {
    // Draws again until the index is not in `taken`. At least one index below `count` must be
    // free, or the loop would not end.
    int index = engine::Random::randMod(count);
    while (std::find(taken.begin(), taken.end(), index) != taken.end())
        index = engine::Random::randMod(count);
    return index;
}

// Gives two different strangers, or fewer when fewer exist: the only one, or an empty list.
std::vector<RelationshiipData> FriendDB::getTwoOfNoRelationshipData() {
    _strangerPick.clear();
    const auto persons = LoginDB::getInstance()->getPersonMapByType(0);
    const int count = static_cast<int>(persons.size());
    std::vector<int> picks;
    // A single stranger is taken without drawing, since a second draw from one index could never
    // find a free one.
    if (count == 1) {
        picks.push_back(0);
    } else if (count > 1) {
        picks.push_back(randPerson({}, count));
        picks.push_back(randPerson(picks, count));
    }
    for (int index : picks)
        _strangerPick.push_back(getRelationshipDataById(persons[static_cast<size_t>(index)]));
    return _strangerPick;
}

void FriendDB::fillRelationList(int relationType) {
    _relationList.clear();
    for (const auto* person : LoginDB::getInstance()->getPersonMapByType(relationType))
        _relationList.push_back(getRelationshipDataById(person));
}

std::vector<RelationshiipData> FriendDB::getRelationshipData(int type) {
    if (type == RelationData_Friendship)
        return getAllFriendshipData();
    // Job2 is answered with everyone of the work type, ahead of the test for single jobs below.
    // The filter on its profession applies only when getAJobPersonData is called directly.
    if (type == RelationData_Work || type == RelationData_Job2)
        return getAllWorkshipData();
    if (type == RelationData_All)
        return getAllRelationshipData();
    if (type > RelationData_All)
        return getAJobPersonData(type);
    // An unrecognised type also empties the shared list, so no earlier result remains in it.
    _relationList.clear();
    return {};
}

std::vector<RelationshiipData> FriendDB::getAllFriendshipData() {
    fillRelationList(1);
    return _relationList;
}

std::vector<RelationshiipData> FriendDB::getAllWorkshipData() {
    fillRelationList(2);
    return _relationList;
}

std::vector<RelationshiipData> FriendDB::getAllRelationshipData() {
    // Starts from the list of type 3 and takes out whoever is also listed under type 0, the
    // strangers, matching them by id. The search starts afresh for each stranger, so no iterator
    // is used after an erase.
    fillRelationList(3);
    for (const auto* stranger : LoginDB::getInstance()->getPersonMapByType(0)) {
        auto it = std::find_if(_relationList.begin(), _relationList.end(),
                               [stranger](const RelationshiipData& d) { return d.getPersonId() == stranger->rid(); });
        if (it != _relationList.end())
            _relationList.erase(it);
    }
    return _relationList;
}

std::vector<RelationshiipData> FriendDB::getAJobPersonData(int type) {
    int textId = 0;
    switch (type) {
    case RelationData_Job1:
        textId = 1;
        break;
    case RelationData_Job2:
        textId = 2;
        break;
    case RelationData_Job3:
        textId = 3;
        break;
    case RelationData_Job4:
        textId = 4;
        break;
    default:
        // Returns before any query, so the shared list keeps its earlier content.
        return {};
    }
    const std::string profession = TextDB::getInstance()->getStringById(textId);
    std::vector<RelationshiipData> result;
    for (const RelationshiipData& person : getAllWorkshipData()) {
        // The professions are compared as text, so the wording in the relation table must equal
        // the TextDB string exactly. _relationList is left holding all work persons, not the
        // filtered result.
        if (person.getProfession() == profession)
            result.push_back(person);
    }
    return result;
}

// The number goes straight to LoginDB, so it is a relation type as used there: 0 strangers, 1
// friends, 2 work.
bool FriendDB::getHaveTypePerson(int type) {
    return !LoginDB::getInstance()->getPersonMapByType(type).empty();
}

// --- date love ---

protodata::DateLoveDataPro* FriendDB::getDateLoveData(const RelationshiipData& person) {
    // The level is worked out from the fans in the view and compared with the rule's id. The
    // pointer returned is the one in LoginDB's vector, not a copy.
    const int levelId = TopStarsDB::getInstance()->getFansLvValue(person.getFans());
    for (protodata::DateLoveDataPro* rule : LoginDB::getInstance()->getdateLoveDataVec()) {
        if (rule->id() == levelId)
            return rule;
    }
    return nullptr;
}

protodata::DateLoveDataPro* FriendDB::getDateLoveDataById(int personId) {
    return getDateLoveData(getPersonDataByID(personId));
}

// Turns intimacy into a stage from 1 to 8, each bound belonging to the lower stage. With bounds
// 10, 20 and so on to 70, intimacy 10 gives 1, 11 and 20 give 2, and 71 gives 8.
int FriendDB::getDateLoveDataTime(const RelationshiipData& person) {
    const protodata::DateLoveDataPro* rule = getDateLoveData(person);
    // Without a rule the answer is the lowest stage, so a result of 1 does not show that a rule
    // exists.
    if (!rule)
        return 1;
    const int bounds[] = {rule->level1(), rule->level2(), rule->level3(), rule->level4(),
                          rule->level5(), rule->level6(), rule->level7()};
    const int x = person.getIntimacy();
    if (x <= bounds[0])
        return 1;
    for (int k = 2; k <= 7; ++k) {
        // Stage k lies between bounds k - 2 and k - 1: stage 2 uses the first two, stage 7 the
        // last two.
        if (bounds[k - 2] < x && x <= bounds[k - 1])
            return k;
    }
    return 8;
}

int FriendDB::getDateTime(int personId) {
    return getDateLoveDataTime(getPersonDataByID(personId));
}

int FriendDB::getDateAddNum(int personId) {
    const RelationshiipData person = getPersonDataByID(personId);
    const protodata::DateLoveDataPro* rule = getDateLoveData(person);
    if (!rule) {
        ENGINE_LOGW(kTag, "no date-love rule for person %d; date adds 0", personId);
        return 0;
    }
    // The formula receives the stage, 1 to 8, not the intimacy itself. The cast drops any
    // fraction, so 7.9 becomes 7. The amount is only computed here; storing it is left to a call
    // such as addIntimacyNum.
    return static_cast<int>(Calculate::getInstance()->evaluteExpr(rule->fomula4h(), getDateLoveDataTime(person)));
}

// Empties the query results only; both friend lists and the listener registration remain.
void FriendDB::clearData() {
    _strangerPick.clear();
    _relationList.clear();
}
