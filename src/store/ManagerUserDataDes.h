#pragma once
// Keeper of the packed progress text `des` of the player record: 25 tagged records, each written as its
// two-letter tag, its value and ";", in type order, empty records left out (CN13,16,;PC1001;OD4;).
//
//   Table       getUserDataDes (load), disassembleDes (parse a text), alterUserDataDes (set one record and
//               store the rebuilt text in the player record), clearData
//   Records     one reader per record (getPrivateCarData, getCityUnlockIds, ...); two table-only setters
//   Branch      getBranchData, completeBranch, getCurSceneHasBranchTask ("BR": seven fields joined by "/")
//   Counts      getCompleteAsignTaskNum, setCompleteAsignTask, removeAsignTask ("CA": id:count joined by "~")
//   Main info   getMainInfoData, getMainInfoStatue, setMainInfoData ("MI": four fields, each followed by ":")
//   Trigger     getTriggerInfoData, getTriggerStatue, setTriggerInfoData ("TI": four fields, each followed
//               by "@"); getTriggerTaskMainIdVec (the first entry of "TT")
//   Pointer     getCurScenePointerType ("OD"; 4 when empty)
//
// The table follows the text: every read parses `des` again when it differs from the text last parsed or
// written (new role data from the server is seen at once), and every write does the same before it rebuilds,
// so a write never puts back records the server replaced. A value never carries ";" (nor a zero byte, which
// ends the text): writes drop them and log it. Numbers are read with atoi (empty or not a number: 0).
// Engine thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/store/BranchData.h"

namespace engine {
struct SingletonAccess;
}

// The records of the progress text, with their tags.
enum _desDataType {
    DesData_Branch = 0,             // BR  the branch task on offer
    DesData_CallPhoneTime = 1,      // BT  when the branch task's call was taken
    DesData_Engagement = 2,         // EN  temporary jobs and dates
    DesData_FA = 3,                 // FA  carried unchanged
    DesData_AC = 4,                 // AC  carried unchanged
    DesData_AlreadyFitment = 5,     // AF  owned items (ids above 999 are cars)
    DesData_AlreadyApartment = 6,   // AA  the homes
    DesData_ApartmentInfo = 7,      // AK  landlord and rent step
    DesData_MainTaskCountTime = 8,  // CT  the main task's count-down start
    DesData_CountTimeCallPhone = 9, // CP  a phone call's count-down start
    DesData_MainLimitTaskTime = 10, // LC  a limited child task's start
    DesData_TriggerTasks = 11,      // TT  active trigger tasks (id:child joined by "~")
    DesData_TriggerCountTime = 12,  // TC  trigger count-down starts (id:time joined by "~")
    DesData_CityUnlock = 13,        // CN  the unlocked places
    DesData_PrivateCar = 14,        // PC  the private car in use
    DesData_LocationRecord = 15,    // LR  carried unchanged
    DesData_RelationPerson = 16,    // RP  carried unchanged
    DesData_FeedUp = 17,            // FU  carried unchanged
    DesData_AchieveInfo = 18,       // AI  carried unchanged
    DesData_NextMainTask = 19,      // NT  carried unchanged
    DesData_MainInfo = 20,          // MI  main-task info
    DesData_TriggerInfo = 21,       // TI  trigger info
    DesData_AssignedTasks = 22,     // CA  completed point-task counts
    DesData_MainAssignTask = 23,    // MA  "1" once the main task's pointer step is done
    DesData_PointerType = 24,       // OD  the pointer-task type of the scene entered
};

// The fields of record "MI".
enum _mainInfoType {
    MainInfo_StartTalkIndex = 0,
    MainInfo_StoryTalkIndex = 1,
    MainInfo_ChildTaskDes = 2, // stored as "-1" when empty
    MainInfo_ChildItemTalkIndex = 3,
};

// The fields of record "TI" (an empty field is stored as "-1").
enum TriggerInfoType {
    TriggerInfo_StartTalk = 0,
    TriggerInfo_StoryTalk = 1,
    TriggerInfo_ChildDes = 2,
    TriggerInfo_ChildTalk = 3,
};

class ManagerUserDataDes {
public:
    static ManagerUserDataDes* getInstance();

    // ---- table -------------------------------------------------------------------------------
    // Loads the table from the player record's `des` (an empty text that was already loaded keeps it).
    void getUserDataDes();
    // Empties the table and fills it from `text`: pieces between ";", tag and value, unknown tags and pieces
    // under two characters dropped, the first of a repeated tag kept.
    void disassembleDes(const std::string& text);
    // Sets one record (reserved characters dropped), rebuilds the text and stores it in the player record.
    void alterUserDataDes(_desDataType type, const std::string& value);
    // Empties the record table and both field tables.
    void clearData();

    // ---- records (the empty text when absent) -------------------------------------------------
    std::string getCallPhoneResidueTime();
    std::string getEngagementData();
    std::string getAlreadyFitmentData();
    std::string getAlreadyApartmentData();
    std::string getApartmentInfoData();
    std::string getMainTaskCountTime();
    int getCountTimeCallPhone();
    std::string getMainLimitTaskCountTime();
    // Always reloads first.
    std::string getTriggerTaskId();
    std::string getTriggerTaskCountTime();
    std::string getCityUnlockIds();
    std::string getPrivateCarData();
    std::string getLocationRecordData();
    std::string getRelationPersonData();
    std::string getFeedUpData();
    std::string getAchieveInfoData();
    int getNextMainTaskId();
    int getCompleteMainAsignTaskNum();
    // Set "TT" / "TC" in the table only; the text follows with the next write of any record.
    void setTriggerTaskIdDes(const std::string& text);
    void setTriggerCountTime(const std::string& text);
    // The player's fans as decimal text (no record).
    std::string getFransNumData();

    // ---- branch task -------------------------------------------------------------------------
    // The branch task of "BR", or null when it is empty or holds fewer than seven fields. An empty or
    // "-1" fans-rule field reads as -1: no rule.
    std::unique_ptr<BranchData> getBranchData();
    // Sets the completion field of "BR" to "1"; a record under seven fields is left alone.
    void completeBranch();
    // Whether the branch task lies at this location and its scenery type is neither 2 nor 9.
    bool getCurSceneHasBranchTask(int locationId);

    // ---- completed point-task counts ---------------------------------------------------------
    std::string getCompleteAsignTaskNumData();
    // The count of the task's last entry; 0 when none (entries without ":" are skipped).
    int getCompleteAsignTaskNum(int taskId);
    // Replaces the task's entries' count, or appends an entry; a count 0 is always appended.
    void setCompleteAsignTask(int taskId, int count);
    // Removes the task's entries.
    void removeAsignTask(int taskId);
    // A "~"-joined record of "id:value" entries without those of `taskId`, the others in order.
    static std::string withoutTask(const std::string& record, int taskId);

    // ---- main-task info ----------------------------------------------------------------------
    // Reloads and fills the main-info table from "MI" ("0:0:-1:0" when empty).
    void getMainInfoData();
    // One field; field 2 holding "-1" reads as the empty text.
    std::string getMainInfoStatue(_mainInfoType field);
    // Sets one field (an empty field 2 becomes "-1") and stores "MI".
    void setMainInfoData(_mainInfoType field, const std::string& value);

    // ---- trigger info ------------------------------------------------------------------------
    // Reloads and fills the trigger-info table from "TI" ("-1@-1@-1@-1" when empty).
    void getTriggerInfoData();
    // One field; "-1" reads as the empty text.
    std::string getTriggerStatue(TriggerInfoType field);
    // Sets one field (empty becomes "-1") and stores "TI".
    void setTriggerInfoData(TriggerInfoType field, const std::string& value);
    // The first "TT" entry with ":" as [trigger task id, child id]; empty when there is none.
    std::vector<int> getTriggerTaskMainIdVec();

    // ---- pointer type ------------------------------------------------------------------------
    // The pointer-task type of "OD"; 4 when empty.
    int getCurScenePointerType();

private:
    friend struct engine::SingletonAccess;
    ManagerUserDataDes() = default;

    // Parses `des` again when nothing is loaded or it differs from the text last parsed or written.
    void loadIfStale();
    // The record's value after a lazy load.
    std::string record(_desDataType type);
    // The record's value as it is in the table.
    std::string tableValue(_desDataType type) const;
    // Fills a field table from a record split at `separator` (`fallback` when the record is empty).
    static void fillFields(std::map<int, std::string>& fields, const std::string& text, const std::string& fallback,
                           const char* separator);
    // Makes sure a field table reflects its record before one field is written.
    void loadFieldsIfStale(_desDataType type);

    std::map<_desDataType, std::string> _records;
    std::map<int, std::string> _mainInfo;
    std::map<int, std::string> _triggerInfo;
    // The text the table reflects, once something was loaded.
    bool _loaded = false;
    std::string _text;
    // The "MI" and "TI" values the field tables were filled from or last wrote.
    bool _mainInfoLoaded = false;
    std::string _mainInfoFrom;
    bool _triggerInfoLoaded = false;
    std::string _triggerInfoFrom;
};
