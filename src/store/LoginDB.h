#pragma once
// The cache of the login replies and of the change lists that go up with the next state-changing request,
// as far as the relation persons, the feed posts, the share pop and the task engine use it today: the identity
// texts, the relation persons, the non-player records, the date-love and fans-level rules, the feed posts with
// their change list, the main-task total and the favour formulas. The login replies that fill it come with
// the network client.
//
//   Identity    getuId, getplatId, getchannelId (and their setters)
//   Relations   getRelationPersonDataById, getPersonMapByType, setRelationPersonData, getRelationChangeIds
//   Records     getNpcDataByUID, setNpcData, getdateLoveDataVec, getfansLevelRuleVec, gethouseAddSpeedData
//               (and their adders)
//   Feeds       setFeed, getFeedDataMap, getFeedDataById, getFeedMaxId, getFeedChangeIds
//   Tasks       getTaskTotal (and its setter)
//   Favour      getPartnerFunc, getLoversFunc, getMarriageFunc (and their setters)
//   Reset       clearData
//
// The cache owns every record it holds; the pointers it hands out stay valid until `clearData` or the
// record is replaced. Engine thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class DateLoveDataPro;
class FansLevelRuleDataPro;
class FeedData;
class HouseAddSpeedDataPro;
class PlayerDataPro;
class RelationPersonData;
} // namespace protodata

class LoginDB {
public:
    static LoginDB* getInstance();
    ~LoginDB();

    // --- identity ---
    std::string getuId() const { return _uId; }
    std::string getplatId() const { return _platId; }
    std::string getchannelId() const { return _channelId; }
    void setuId(const std::string& value) { _uId = value; }
    void setplatId(const std::string& value) { _platId = value; }
    void setchannelId(const std::string& value) { _channelId = value; }

    // --- relation persons ---
    // The person's record, changed in place by the caller; with `mark` the person also goes on the relation
    // change list (once). Null when the cache does not hold the id.
    protodata::RelationPersonData* getRelationPersonDataById(int personId, bool mark);
    // The persons whose relation type is `type`, in person-id order; for 3 every person.
    std::vector<protodata::RelationPersonData*> getPersonMapByType(int type) const;
    // Stores a copy under its `rId` (replacing an earlier one).
    void setRelationPersonData(const protodata::RelationPersonData& person);
    // Person ids on the relation change list, in marking order.
    const std::vector<int>& getRelationChangeIds() const { return _relationChanges; }

    // --- records of the login replies ---
    // The non-player character of that uid, or null.
    protodata::PlayerDataPro* getNpcDataByUID(int uid) const;
    void setNpcData(const protodata::PlayerDataPro& npc);
    std::vector<protodata::DateLoveDataPro*> getdateLoveDataVec() const;
    void addDateLoveData(const protodata::DateLoveDataPro& rule);
    std::vector<protodata::FansLevelRuleDataPro*> getfansLevelRuleVec() const;
    void addFansLevelRule(const protodata::FansLevelRuleDataPro& rule);
    // The home speed-up rules of the stamina clock.
    std::vector<protodata::HouseAddSpeedDataPro*> gethouseAddSpeedData() const;
    void addHouseAddSpeedData(const protodata::HouseAddSpeedDataPro& rule);

    // --- feed posts ---
    // Takes the post; it goes into the post map under its `feedId` and on the post change list. A post whose
    // id the map already holds is dropped (the earlier post stays) with a log line.
    void setFeed(std::unique_ptr<protodata::FeedData> feed);
    // The post map, ascending ids; the posts stay owned by the cache.
    std::map<int, protodata::FeedData*> getFeedDataMap() const;
    // The post of that id, or null; with `mark` it also goes on the post change list (once).
    protodata::FeedData* getFeedDataById(int feedId, bool mark);
    // The largest id of the post map plus 1 (1 for an empty map).
    int getFeedMaxId() const;
    // Post ids on the post change list, in order.
    const std::vector<int>& getFeedChangeIds() const { return _feedChanges; }

    // --- tasks ---
    // The number of main tasks the login-client reply announced.
    int getTaskTotal() const { return _taskTotal; }
    void setTaskTotal(int value) { _taskTotal = value; }

    // --- favour formulas of the login-client reply (empty when it had none) ---
    std::string getPartnerFunc() const { return _partnerFunc; }
    void setPartnerFunc(const std::string& value) { _partnerFunc = value; }
    std::string getLoversFunc() const { return _loversFunc; }
    void setLoversFunc(const std::string& value) { _loversFunc = value; }
    std::string getMarriageFunc() const { return _marriageFunc; }
    void setMarriageFunc(const std::string& value) { _marriageFunc = value; }

    // Empties the cached records and the change lists (the identity texts, the task total and the formulas
    // stay).
    void clearData();

private:
    friend struct engine::SingletonAccess;
    LoginDB();

    std::string _uId;
    std::string _platId;
    std::string _channelId;
    std::map<int, std::unique_ptr<protodata::RelationPersonData>> _relationPersons;
    std::vector<int> _relationChanges;
    std::map<int, std::unique_ptr<protodata::PlayerDataPro>> _npcs;
    std::vector<std::unique_ptr<protodata::DateLoveDataPro>> _dateLoveRules;
    std::vector<std::unique_ptr<protodata::FansLevelRuleDataPro>> _fansLevelRules;
    std::vector<std::unique_ptr<protodata::HouseAddSpeedDataPro>> _houseAddSpeedRules;
    std::map<int, std::unique_ptr<protodata::FeedData>> _feeds;
    std::vector<int> _feedChanges;
    int _taskTotal = 0;
    std::string _partnerFunc;
    std::string _loversFunc;
    std::string _marriageFunc;
};
