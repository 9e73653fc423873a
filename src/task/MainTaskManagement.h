#pragma once
// The runner of the main story (see TaskManager): plays the player's current main task. Its position lives in
// the player record (current main task id, child index: -1 while the start talks are pending, the number of
// children once all are done) and its play indexes in record MI of the progress text (start talk index,
// story talk index, child state, talk index within a talk child); the count-down start in CT, the counted
// point tasks per task in CA.
//
//   Task flow   initDataTask, taskGetSuccess, completeChildTask, completeTask, checkCurTaskAlreadyComplete
//   Questions   getTaskData, getNextMainData, getCurSceneHaveItem, mainTalkId
//   Counting    completeSpecificTask (counted point tasks), updateLvCheck (the fans goal of main task 17)
//
// Progress entries go to the game state's queue (ProType 21): the task taken (text 7), the share of
// children done, 100 when all are. Completing a task changes the local state first and then reports it
// (command 13015); a failed request does not undo it. Fixed story points: task 8 (person 3 talks first at its
// point set), 17 (the fans goal, the store page) and 58 (completes trigger task 3's current child). The one
// runner for the run; `clearData` at log-out. Engine thread only.

#include <vector>

#include "src/app/ChangeLocationIds.h"
#include "src/task/TaskManager.h"

namespace engine {
struct SingletonAccess;
}

class MainTaskManagement : public TaskManager {
public:
    static MainTaskManagement* getInstance();
    // The runner if it exists, else null (never makes one); for code that runs while the run is torn down.
    static MainTaskManagement* getExisting();
    ~MainTaskManagement() override;

    // Sets the current main task up (its start talks, or its current child) and queues the full progress
    // entry when all its children are done.
    void initDataTask() override;
    // Opens the task's trigger task, unlocks its cities, moves to the next main task, sets it up and reports
    // the completion to the server.
    void completeTask() override;
    // Moves to the next child (never past the last) and sets it up, or queues the 100 entry after the last.
    void completeChildTask() override;
    bool getCurSceneHaveItem(int location) override;
    // The record of the current main task, or null (the runner is emptied once the story is over).
    MainTaskData* getTaskData() override;
    void taskGetSuccess() override;
    // The main task after the current one, or null.
    MainTaskData* getNextMainData() override;
    int getChildTaskId() override;
    int startTalkIndex() override;
    std::string getTaskCountTime() override;
    std::string getChildTaskDes() override;
    void setChildTaskDes(const std::string& des) override;
    int getChildItemTalkIndex() override;
    void setChildItemTalkIndex(int index) override;
    void setStoryTalkIndex(int index) override;
    int getStoryTalkIndex() override;
    // Queues the full progress entry again when the child index is at or past the last child.
    virtual void checkCurTaskAlreadyComplete();

    // The talk ids of the current main task: its start talks, then its children's, phone talks left out.
    std::vector<int> mainTalkId();
    // On main task 17 with its fans child current at index 1: completes it once the fans leave grade "F".
    void updateLvCheck();
    // Counts one finished point task of `type` for the task when a child of it is counted so; completes the
    // current child when it is that counted kind and the count reaches its need.
    void completeSpecificTask(PointerTaskType type);

private:
    friend struct engine::SingletonAccess;
    MainTaskManagement();
};
