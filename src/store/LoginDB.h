#pragma once
// The cache of the two login replies (rule tables, formulas, products, non-player characters, mask words)
// and of the three change lists (achievements, feed posts, relation persons) that go up with the next
// state-changing request.
//
//   Replies      initData (user-login reply, login-client reply), setNpcData (non-player characters)
//   Properties   45 get/set pairs (products, formulas, rules, identity texts, NPC lists, mask words)
//   Lookups      getAchieveById, getFeedDataById, getRelationPersonDataById (each may mark), getNpcDataByUID,
//                getFansUpRuleDataById, getPunishmentDataById, getFansLevelRuleDataById, getPersonMapByType,
//                getClothesPayDataById
//   Feeds        setFeed, getFeedDataMap, getFeedMaxId
//   Changes      getAchieveUpdate, getFeedUpdate, getRelationUpdate, upLoadData, clearUpdateData
//   Reset        clearData (records, change lists and the three rule lists; the other properties stay)
//
// Ownership: the cache copies what it keeps of a reply and owns it; the pointers it hands out stay valid until
// the record is replaced (the next login reply, a setter) or `clearData`. A caller may change a record in
// place: the change lists name records by id, and the upload reads the record of each id as it stands then.
// Change lists: an entry marked, then uploaded, is dropped by the next confirming reply (`clearUpdateData`)
// unless it was marked again after that upload. Engine thread only.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/store/RecordList.h"
#include "src/util/Field.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class AchieveData;
class ClientInfo;
class ClothesPayData;
class CoinProductData;
class DateLoveDataPro;
class DiamondProductData;
class ElemData;
class FansLevelRuleDataPro;
class FansUpRuleDataPro;
class FeedData;
class HouseAddSpeedDataPro;
class LoginClientResponse;
class LoginResponse;
class MedalDataPro;
class PlayerDataPro;
class PunishmentDataPro;
class RelationPersonData;
class ServerInfo;
class ServerListResponse;
class StaminaProductData;
class SynchronousDataPro;
class TaskDataPro;
} // namespace protodata

// A list property: the getter hands out pointers to the cache's copies, the setter copies the records given.
#define LOGIN_DB_LIST(Type, name)                                                                                      \
public:                                                                                                                \
    std::vector<Type*> get##name() const {                                                                             \
        return _##name.get();                                                                                          \
    }                                                                                                                  \
    void set##name(const std::vector<Type*>& value);                                                                   \
                                                                                                                       \
private:                                                                                                               \
    RecordList<Type> _##name;

// A value property (number or text).
#define LOGIN_DB_VALUE(Type, name, initial) GROVE_PLAIN_FIELD(Type, name, initial)

// A single record: the getter hands out the cache's copy (null when none), the setter copies (null clears).
#define LOGIN_DB_RECORD(Type, name)                                                                                    \
public:                                                                                                                \
    Type* get##name() const {                                                                                          \
        return _##name.get();                                                                                          \
    }                                                                                                                  \
    void set##name(const Type* value);                                                                                 \
                                                                                                                       \
private:                                                                                                               \
    std::unique_ptr<Type> _##name;

class LoginDB {
public:
    static LoginDB* getInstance();
    ~LoginDB();

    // ---- replies -----------------------------------------------------------------------------
    // The user-login reply: achievements, feeds, clothes prices and relation persons replace the maps; the
    // punishment, fans-up, fans-level, date-love and speed-up rules replace the lists; the three time rates,
    // uId, version and resVersion. The change lists stay. Null does nothing.
    void initData(const protodata::LoginResponse* reply);
    // The login-client reply: products, formulas and the offer window, then the maps (feeds without content
    // skipped), the rules, the like-person elements, the mask words and the counts. Null does nothing.
    void initData(const protodata::LoginClientResponse* reply);
    // The non-player characters of a login-client reply: a non-empty `npcData` replaces the NPC list and
    // rebuilds the NPC friend list from its records with `friendStatue` 1; an empty one keeps both.
    void setNpcData(const protodata::LoginClientResponse* reply);

    // ---- properties (in their fixed order) ---------------------------------------------------
    LOGIN_DB_LIST(protodata::DiamondProductData, diamondProducts)
    LOGIN_DB_LIST(protodata::CoinProductData, coinProducts)
    LOGIN_DB_LIST(protodata::StaminaProductData, staminaProducts)
    LOGIN_DB_VALUE(std::string, expFunc, {})
    LOGIN_DB_VALUE(std::string, staminaFunc, {})
    LOGIN_DB_VALUE(std::string, moneyFunc, {})
    LOGIN_DB_VALUE(std::string, promotionsData, {})
    LOGIN_DB_VALUE(int, promotionsStartTime, 0)
    LOGIN_DB_VALUE(int, promotionsEndTime, 0)
    LOGIN_DB_VALUE(int, timeToDiamond, 0)
    LOGIN_DB_VALUE(int, timeToMoney, 0)
    LOGIN_DB_VALUE(int, timeToFans, 0)
    LOGIN_DB_LIST(protodata::PunishmentDataPro, punishmentDataVec)
    LOGIN_DB_LIST(protodata::FansUpRuleDataPro, fansUpRuleDataVec)
    LOGIN_DB_LIST(protodata::FansLevelRuleDataPro, levelRuleDataVec)
    LOGIN_DB_LIST(protodata::DateLoveDataPro, dateLoveDataVec)
    LOGIN_DB_LIST(protodata::MedalDataPro, medalDataPro)
    // The home speed-up rules of the stamina clock.
    LOGIN_DB_LIST(protodata::HouseAddSpeedDataPro, houseAddSpeedData)
    LOGIN_DB_VALUE(int, giftNum, 0)
    LOGIN_DB_VALUE(int, changeNameKvalue, 0)
    LOGIN_DB_VALUE(int, version, 0)
    LOGIN_DB_VALUE(int, resVersion, 0)
    LOGIN_DB_VALUE(std::string, chatId, {})
    LOGIN_DB_VALUE(std::string, uId, {})
    LOGIN_DB_VALUE(std::string, platId, {})
    LOGIN_DB_VALUE(std::string, channelId, {})
    LOGIN_DB_VALUE(std::string, umChannelId, {})
    LOGIN_DB_VALUE(std::string, umAppKey, {})
    LOGIN_DB_VALUE(std::string, wxAppkey, {})
    LOGIN_DB_VALUE(std::string, clientIP, {})
    LOGIN_DB_VALUE(std::string, sdkUserName, {})
    LOGIN_DB_VALUE(std::string, sdkUid, {})
    LOGIN_DB_RECORD(protodata::ClientInfo, clientInfo)
    LOGIN_DB_RECORD(protodata::ServerListResponse, serverListData)
    LOGIN_DB_VALUE(int, serverlistFromId, 0)
    LOGIN_DB_RECORD(protodata::ServerInfo, serverInfo)
    LOGIN_DB_LIST(protodata::ElemData, ElemDataVec)
    LOGIN_DB_VALUE(int, TaskTotal, 0)

public:
    std::vector<protodata::PlayerDataPro*> getNPCDataProVec() const { return _NPCDataProVec.get(); }
    // Copies the records and indexes them by uid.
    void setNPCDataProVec(const std::vector<protodata::PlayerDataPro*>& value);

private:
    RecordList<protodata::PlayerDataPro> _NPCDataProVec;

    // The NPC friends: records of the NPC list with `friendStatue` 1.
    LOGIN_DB_LIST(protodata::PlayerDataPro, NPCPrytyDataProVec)
    LOGIN_DB_VALUE(std::string, PartnerFunc, {})
    LOGIN_DB_VALUE(std::string, LoversFunc, {})
    LOGIN_DB_VALUE(std::string, MarriageFunc, {})
    LOGIN_DB_VALUE(int, loadResTaskId, 0)
    LOGIN_DB_VALUE(std::vector<std::string>, MaskWordVec, {})

public:
    // ---- lookups -----------------------------------------------------------------------------
    // The first record of the NPC list with that uid, or null.
    protodata::PlayerDataPro* getNpcDataByUID(int uid) const;
    // The record of that id, changed in place by the caller, or null (nothing marked). With `mark` its id
    // also goes on the change list (once).
    protodata::AchieveData* getAchieveById(int achieveId, bool mark);
    protodata::FeedData* getFeedDataById(int feedId, bool mark);
    protodata::RelationPersonData* getRelationPersonDataById(int personId, bool mark);
    // The first fans-up rule with that id (0 or less reads as 0), or null.
    protodata::FansUpRuleDataPro* getFansUpRuleDataById(int id) const;
    protodata::PunishmentDataPro* getPunishmentDataById(int id) const;
    protodata::FansLevelRuleDataPro* getFansLevelRuleDataById(int id) const;
    // The relation persons whose relation type is `type`, in person-id order; for 3 every person.
    std::vector<protodata::RelationPersonData*> getPersonMapByType(int type) const;
    protodata::ClothesPayData* getClothesPayDataById(int pId) const;
    // Stores a copy, replacing a record of the same task id.
    void addTaskData(const protodata::TaskDataPro* task);

    // ---- feed posts --------------------------------------------------------------------------
    // Takes the post; it goes into the post map under its `feedId` and on the feed change list. A post whose
    // id the map already holds is dropped (the earlier post stays) with a log line.
    void setFeed(std::unique_ptr<protodata::FeedData> feed);
    // The post map, ascending ids; the posts stay owned by the cache.
    std::map<int, protodata::FeedData*> getFeedDataMap() const;
    // 1 + the larger of 0 and the largest feed id held.
    int getFeedMaxId() const;

    // ---- change lists ------------------------------------------------------------------------
    // The records of the pending entries, in marking order (ids no longer held are left out).
    std::vector<protodata::AchieveData*> getAchieveUpdate() const;
    std::vector<protodata::FeedData*> getFeedUpdate() const;
    std::vector<protodata::RelationPersonData*> getRelationUpdate() const;
    // Adds the pending entries to a sync block: achievements (id, level, progress, formula), feeds (id,
    // read flag, content, time, fans, place type, feed type, place id) and relation persons (id, gift
    // clothes, type, intimacy), each as its record stands now. With `markSent` the entries count as sent
    // (a block that is no request yet, such as the offline save, passes false). Null does nothing.
    void upLoadData(protodata::SynchronousDataPro* block, bool markSent = true);
    // A reply confirmed the sent entries: drops every entry not marked again since it was last sent.
    void clearUpdateData();

    // Log-out: empties the record maps, the task map, the change lists and the punishment, fans-up and
    // fans-level rules; every other property stays.
    void clearData();

private:
    friend struct engine::SingletonAccess;
    LoginDB();

    // Ids marked for upload, in marking order, each with whether it was marked again since it was last sent.
    class ChangeList {
    public:
        void mark(int id);
        const std::vector<int>& ids() const { return _ids; }
        void sent();
        void clearSent();
        void clear();

    private:
        std::vector<int> _ids;
        std::vector<bool> _markedSinceSent;
    };

    void indexNpcs();

    std::map<int, std::unique_ptr<protodata::AchieveData>> _achievements;
    std::map<int, std::unique_ptr<protodata::FeedData>> _feeds;
    std::map<int, std::unique_ptr<protodata::ClothesPayData>> _clothesPrices;
    std::map<int, std::unique_ptr<protodata::RelationPersonData>> _relationPersons;
    std::map<int, std::unique_ptr<protodata::TaskDataPro>> _tasks;
    ChangeList _achieveChanges;
    ChangeList _feedChanges;
    ChangeList _relationChanges;
    // uid -> the first NPC record of that uid.
    std::map<int, protodata::PlayerDataPro*> _npcByUid;
};

#undef LOGIN_DB_LIST
#undef LOGIN_DB_VALUE
#undef LOGIN_DB_RECORD
