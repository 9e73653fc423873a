#pragma once
// Temporary jobs (dates and work), the people met in them, and the date-love and favour rules of the
// login cache.
//
//   Jobs       getTemporaryTaskData, setGetJobSuccess, completeJob, updateJobStatue,
//              setCurFriendAddGoodOption, removeCompleteJob, getAllJobTaskData, getCurSceneJobTaskData,
//              getSceneHaveTypeJob, getCurJobTypeHavingTask
//   People     setTemporaryPeople, getPlayerDataByUid, getTemporaryAllPeople, getPlayerNameByUid
//   Date love  getDateLoveDataByLV, getDateLoveDataByFans, getDateLoveDataByUid, getDateLoveDataTime,
//              getDateLoveDataTimeByUid, getNeedHeratCount
//   Favour     getGoodOptionLV_ValueMap, getCurGoodOptionLv, getCurLvGoodOpionValue, getCurGoodOptionAllValue,
//              haveUpgrade
//
// The job list is record EN of the progress text: jobs joined by "@", each "place_uid_type_state_done_favour"
// (31_1002_1_2_0_0); the old form (jobs joined by "+", each "type#place#state#uid#done") is converted on
// read and stored converted. A job counts only with its first five fields; every read parses afresh.
//
// The people map keeps, by uid, the first record registered for it for the run (it has no reset); the
// manager owns its copies or shares the handle it was given, so every record stays valid. Rule records come
// from LoginDB and stay owned there. Engine thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/task/JobTaskData.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class DateLoveDataPro;
class PlayerDataPro;
} // namespace protodata

// Which favour formula of the login cache a relation follows: a person's `friendtype`. 2 the partner
// formula, 1 the lovers formula, any other value the marriage formula.
enum GoodOPtionType : int {
    GoodOPtion_Lovers = 1,
    GoodOPtion_Partner = 2,
    GoodOPtion_Marriage = 3,
};

class TemporaryTaskManager {
public:
    static TemporaryTaskManager* getInstance();
    ~TemporaryTaskManager();

    // --- jobs ---
    // The job list text, converted and stored first when it is in the old form.
    std::string getTemporaryTaskData();
    // Appends a new open job (done 0, favour 0) and stores the list; a second job at a place comes after the
    // first, which lookups find first.
    void setGetJobSuccess(int placeId, int uid, JobType type, JobStatue statue);
    // Marks the first job at the place done.
    void completeJob(int placeId);
    // Sets the state of the first job at the place; an empty list is logged and left alone.
    void updateJobStatue(int placeId, JobStatue statue);
    // Sets the favour of the first job at the place (every job is written back in full).
    void setCurFriendAddGoodOption(int placeId, int goodOption);
    // Removes every job with that place and type.
    void removeCompleteJob(int placeId, JobType type);
    std::vector<JobTaskData> getAllJobTaskData();
    // The first job at the place (of that type); null when none.
    std::unique_ptr<JobTaskData> getCurSceneJobTaskData(int placeId);
    std::unique_ptr<JobTaskData> getCurSceneJobTaskData(int placeId, JobType type);
    bool getSceneHaveTypeJob(int placeId, JobType type);
    // Whether any job is of that type.
    bool getCurJobTypeHavingTask(JobType type);

    // --- people ---
    // Keeps a copy of the person under its uid; null, a uid of 0 or below, or a uid already known is
    // ignored.
    void setTemporaryPeople(const protodata::PlayerDataPro* person);
    // The same, sharing the record (its owner may update it in place).
    void setTemporaryPeople(std::shared_ptr<protodata::PlayerDataPro> person);
    // The person of that uid (valid for the run), or null; a lookup never adds a uid.
    protodata::PlayerDataPro* getPlayerDataByUid(int uid) const;
    const std::map<int, std::shared_ptr<protodata::PlayerDataPro>>& getTemporaryAllPeople() const { return _people; }
    // The person's `playname`, or "no_find_player_Name".
    std::string getPlayerNameByUid(int uid) const;

    // --- date love (rules owned by LoginDB) ---
    // The rule with that id, or null.
    protodata::DateLoveDataPro* getDateLoveDataByLV(int ruleId) const;
    // The rule of a fans count's fans level, or null.
    protodata::DateLoveDataPro* getDateLoveDataByFans(int fans) const;
    // The rule of a person's fans; null for a person not in the map.
    protodata::DateLoveDataPro* getDateLoveDataByUid(int uid) const;
    // The level 1 to 8 of `value` under the rule's thresholds `level1` to `level7`; 1 without a rule.
    int getDateLoveDataTime(int ruleId, int value) const;
    // The level of a person's favour under the rule of its fans level; 1 for a person not in the map.
    int getDateLoveDataTimeByUid(int uid) const;
    // The hearts a date with the person costs (the rule's `fomula4h` at the person's level, cut toward 0);
    // 0 (logged) when the person or the rule is missing.
    int getNeedHeratCount(int uid) const;

    // --- favour ---
    // Level L (1 to 8) -> favour needed to pass it, from the type's formula; empty (logged) without one.
    std::map<int, int> getGoodOptionLV_ValueMap(GoodOPtionType type) const;
    // The favour level 1 to 8 of a favour value; reaching a threshold exactly counts as the next level.
    int getCurGoodOptionLv(int value, GoodOPtionType type) const;
    // The favour gathered within the current level.
    int getCurLvGoodOpionValue(int value, GoodOPtionType type) const;
    // The favour the current level spans.
    int getCurGoodOptionAllValue(int value, GoodOPtionType type) const;
    // Whether adding `add` raises the person's favour level; false for a person not in the map or of
    // friend type 1.
    bool haveUpgrade(int uid, int add) const;

private:
    friend struct engine::SingletonAccess;
    TemporaryTaskManager();

    using Jobs = std::vector<std::vector<std::string>>;
    // The jobs of the list, each split into its fields.
    Jobs readJobs();
    static void storeJobs(const Jobs& jobs);

    std::map<int, std::shared_ptr<protodata::PlayerDataPro>> _people;
};
