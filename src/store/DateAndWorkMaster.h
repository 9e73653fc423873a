#pragma once
// The dates and jobs in progress at the locations of the city, read from and written to the engagement record
// `EN` of the progress text: entries joined by "+", each "kind#location#step#person#completed".
//
//   Lookups   getPlayerDoingData, getDateOrWorkData, getCurSceneHasWorkDate, getCurSceneIsWorking,
//             getCurSceneIsHaveCoupleWork, getCurCoupleWorkPersonID, getCurDatePersonName, getCurWorkSceneId,
//             getHaveDate, getHaveWork, getHaveCallPerson
//   Menu      getCurSceneTask, getCurSceneHaveTask
//   Changes   setPlayerDoingData, setDateOrWorkData, completeDateOrWorkTask
//   Reset     clearData (the fields only; the record stays)
//
// Every lookup reads the record afresh. The task engine rewrites "#" records into its own form, in which
// these lookups find no entry. Engine thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
struct SingletonAccess;
}

struct MenuTask;

// Kind of an engagement entry: 1 a date, 2 a job; 0 and 3 to 6 the kinds of couple work.
enum PlayerDoingType {
    PlayerDoing_CoupleWork0 = 0,
    PlayerDoing_Date = 1,
    PlayerDoing_Work = 2,
    PlayerDoing_CoupleWork3 = 3,
    PlayerDoing_CoupleWork4 = 4,
    PlayerDoing_CoupleWork5 = 5,
    PlayerDoing_CoupleWork6 = 6,
};

class DateAndWorkMaster : public engine::Ref {
public:
    static DateAndWorkMaster* getInstance();
    ~DateAndWorkMaster() override;

    // --- lookups ---
    // The text of the first entry of that kind at the location; empty when none.
    std::string getPlayerDoingData(int locationId, PlayerDoingType type);
    // Reads that entry into the fields (when it has five fields) and returns its text.
    virtual std::string getDateOrWorkData(int locationId, PlayerDoingType type);
    bool getCurSceneHasWorkDate(int locationId);
    bool getCurSceneIsWorking(int locationId);
    // The first couple-work kind of 3, 4, 5, 6, 0 with an entry at the location; -1 when none.
    int getCurSceneIsHaveCoupleWork(int locationId);
    // The person of that couple-work entry (five fields); -1 otherwise.
    int getCurCoupleWorkPersonID(int locationId);
    // The name of the person of the date at the location (kept in the person field); empty when none.
    std::string getCurDatePersonName(int locationId);
    // The location of the first job; -1 when none.
    int getCurWorkSceneId();
    bool getHaveDate();
    bool getHaveWork();
    // Whether an entry of that kind is at the location; a job is looked up as kind 0.
    bool getHaveCallPerson(int locationId, PlayerDoingType type);

    // --- task menu ---
    // The date or work entry of the task menu at the location (a new entry); null when none.
    std::shared_ptr<MenuTask> getCurSceneTask(int locationId);
    bool getCurSceneHaveTask(int locationId);

    // --- changes ---
    // Puts `entry` in place of the pair's entry, appends it, or (empty) removes the pair's entry.
    void setPlayerDoingData(int locationId, PlayerDoingType type, const std::string& entry);
    // Keep: stores the open entry "kind#location#step#person#0" for the pair; otherwise removes it.
    virtual void setDateOrWorkData(bool keep, PlayerDoingType type, int locationId, int step, int personId);
    // Marks the pair's entry completed and returns its person; 0 (nothing changed) when none.
    int completeDateOrWorkTask(PlayerDoingType type, int locationId);

    // Empties the fields; the record is left alone.
    void clearData();

    // --- fields of the entry read last ---
    virtual PlayerDoingType getM_DataType() const { return M_DataType; }
    virtual void setM_DataType(PlayerDoingType value) { M_DataType = value; }
    virtual int getM_LocationID() const { return M_LocationID; }
    virtual void setM_LocationID(int value) { M_LocationID = value; }
    virtual int getM_DataStep() const { return M_DataStep; }
    virtual void setM_DataStep(int value) { M_DataStep = value; }
    virtual int getM_PersonID() const { return M_PersonID; }
    virtual void setM_PersonID(int value) { M_PersonID = value; }
    virtual bool getM_Complete() const { return M_Complete; }
    virtual void setM_Complete(bool value) { M_Complete = value; }

private:
    friend struct engine::SingletonAccess;
    DateAndWorkMaster() = default;
    // The fields of the first matching entry; empty when none.
    static std::vector<std::string> findEntry(int locationId, int type);

    PlayerDoingType M_DataType = PlayerDoing_CoupleWork0;
    int M_LocationID = 0;
    int M_DataStep = 0;
    int M_PersonID = 0;
    bool M_Complete = false;
    std::string _entry;
};
