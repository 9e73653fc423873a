#pragma once
// The player's friends and the relation persons of the city.
//
//   Friend lists      set/getNpcFriendDataProVec (uid below 1000), set/getPlayerFriendDataProVec (the others),
//                     addFriend, removeFriendById, addFriendGoodPtion, getPlayerFriendDataById
//   Relation persons  getPerponName, addIntimacyNum, getPersonDataByID, getRelationshipDataById,
//                     getIntimacyLevel, updateRelationTypeWithID, setClothesWithPersonID, getFriendSize
//   Relation lists    getTwoOfNoRelationshipData, getRelationshipData, getAllFriendshipData,
//                     getAllWorkshipData, getAllRelationshipData, getAJobPersonData, getHaveTypePerson
//   Date love         getDateLoveData(ById), getDateLoveDataTime, getDateTime, getDateAddNum
//   Reset             clearData (the view lists only)
//
// The friend lists own their records (shared, so a caller holding one keeps it alive across a new friend
// list). Relation types and intimacy live in the login cache, which uploads the marked persons. Engine
// thread only.

#include <memory>
#include <string>
#include <vector>

#include "src/net/HandlerGame.h"
#include "src/store/RelationshiipData.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class DateLoveDataPro;
class PlayerDataPro;
class RelationPersonData;
} // namespace protodata

// Which relation list `getRelationshipData` builds.
enum RelationDataType {
    RelationData_Friendship = 1,
    RelationData_Work = 2,
    RelationData_All = 3,
    RelationData_Job1 = 4,
    RelationData_Job4 = 5,
    RelationData_Job3 = 6,
    RelationData_Job2 = 7,
};

class FriendDB : public HandlerGame::Listener {
public:
    using Friend = std::shared_ptr<protodata::PlayerDataPro>;
    using FriendList = std::vector<Friend>;
    // Uids below this are non-player characters.
    static constexpr int kFirstPlayerUid = 1000;

    static FriendDB* getInstance();
    ~FriendDB() override;

    // --- friend lists ---
    // Replace a list with copies of the records, in the given order.
    void setNpcFriendDataProVec(const std::vector<const protodata::PlayerDataPro*>& friends);
    void setPlayerFriendDataProVec(const std::vector<const protodata::PlayerDataPro*>& friends);
    FriendList getNpcFriendDataProVec() const { return _npcFriends; }
    FriendList getPlayerFriendDataProVec() const { return _playerFriends; }
    // Appends a copy (without medals, houses and fashion-week fields) of a non-player friend not yet listed.
    void addFriend(const protodata::PlayerDataPro* record);
    // Removes every entry of that uid from the player list.
    void removeFriendById(int uid);
    // Adds to `goodOptional` of the first friend of that uid (non-player list below 1000).
    void addFriendGoodPtion(int uid, int amount);
    // The first friend of that uid (non-player list below 1000), or null.
    Friend getPlayerFriendDataById(int uid) const;
    // The command client sets the lists itself before the listeners hear of the reply.
    void onFriendListResp(protodata::FriendListResponse* response) override { (void)response; }

    // --- relation persons ---
    // The `name` column of the person's row; "null" without a row, "error" on a failed query.
    std::string getPerponName(int personId);
    // Adds to the person's intimacy in the login cache (marked for upload); an unknown person is skipped.
    void addIntimacyNum(int personId, int amount);
    // The view of a person of the login cache; an empty view for -1 or an unknown person.
    RelationshiipData getPersonDataByID(int personId);
    RelationshiipData getRelationshipDataById(const protodata::RelationPersonData* person);
    // The number of intimacy thresholds of fans level `fansLevelId` that `intimacy` reaches.
    int getIntimacyLevel(int fansLevelId, int intimacy);
    // Sets the person's relation type in the login cache (marked for upload); an unknown person is skipped.
    void updateRelationTypeWithID(int personId, int relationType);
    void setClothesWithPersonID(int personId, const std::string& clothes);
    // Rows of `relation_person`.
    int getFriendSize();

    // --- relation lists ---
    std::vector<RelationshiipData> getTwoOfNoRelationshipData();
    std::vector<RelationshiipData> getRelationshipData(int type);
    std::vector<RelationshiipData> getAllFriendshipData();
    std::vector<RelationshiipData> getAllWorkshipData();
    std::vector<RelationshiipData> getAllRelationshipData();
    std::vector<RelationshiipData> getAJobPersonData(int type);
    bool getHaveTypePerson(int type);

    // --- date love ---
    // The date-love rule of the view's fans level, or null (owned by the login cache).
    protodata::DateLoveDataPro* getDateLoveData(const RelationshiipData& person);
    protodata::DateLoveDataPro* getDateLoveDataById(int personId);
    // The date-love level 1 to 8 of the view's intimacy (1 without a rule).
    int getDateLoveDataTime(const RelationshiipData& person);
    int getDateTime(int personId);
    // The rule's `fomula4h` at the person's date-love level; 0 without a rule.
    int getDateAddNum(int personId);

    // Empties the stranger pick and the relation list; the friend lists stay.
    void clearData();

private:
    friend struct engine::SingletonAccess;
    FriendDB();
    int randPerson(const std::vector<int>& taken, int count);
    void fillRelationList(int relationType);

    std::vector<RelationshiipData> _strangerPick;
    std::vector<RelationshiipData> _relationList;
    FriendList _npcFriends;
    FriendList _playerFriends;
};
