#pragma once
// The runner of one open trigger task (see TaskManager), made and owned by `TriggerTaskVecManager`. Its state
// lives in the trigger lists, never only in the runner: the open entry (trigger id, child index: -1 while
// the start talks are pending, the number of children once all are done), the count-down start and the
// per-task info lists (start talk index, story talk index, child state, talk index). So a rebuild of the
// runners, or a restart, resumes the task where its lists stand.
//
//   Task flow   initMyData, initDataTask, taskGetSuccess, completeChildTask, completeTask,
//               checkCurTaskAlreadyComplete
//   Lists       getTaskData (refreshes the open entry), setTaskInfo, the slots of TaskManager
//
// Progress entries go to the game state's queue (ProType 23): the task received (text 30), the share of
// children done, 100 carrying the trigger id when all are (the player's tap on it completes the task).
// Completing sends command 13015 and opens the task's own trigger task; trigger task 3 opens its successor
// only once main task 58 has reached its child 2. Engine thread only.

#include "src/task/TaskManager.h"

class TriggerTaskManager : public TaskManager {
public:
    // A new runner without a task, autoreleased.
    static TriggerTaskManager* create();
    ~TriggerTaskManager() override;

    // Takes the trigger id and sets the task up.
    void initMyData(int triggerId);
    int getTriggerId() const { return triggerId; }

    void initDataTask() override;
    // Opens the next trigger task, removes every list entry of this one and reports the completion.
    void completeTask() override;
    // Moves to the next child (never past the last) and sets it up, or queues the 100 entry after the last.
    void completeChildTask() override;
    bool getCurSceneHaveItem(int location) override;
    // The trigger table's record while the id is open (its open entry read again), else null.
    MainTaskData* getTaskData() override;
    void taskGetSuccess() override;
    // Removes the id from the five info lists and forgets the record.
    void clearTaskManagerData() override;
    // Always null: a trigger task announces no next task.
    MainTaskData* getNextMainData() override { return nullptr; }
    int getChildTaskId() override;
    int startTalkIndex() override;
    std::string getTaskCountTime() override;
    std::string getChildTaskDes() override;
    void setChildTaskDes(const std::string& des) override;
    int getChildItemTalkIndex() override;
    void setChildItemTalkIndex(int index) override;
    void setStoryTalkIndex(int index) override;
    int getStoryTalkIndex() override;

    // Sets the open entry's child index, in the list and in the runner.
    void setTaskInfo(int triggerId, int child);
    // Queues the 100 entry when `child` is at or past the last child of `task`.
    void checkCurTaskAlreadyComplete(MainTaskData* task, int child);
    // Forgets the trigger id.
    void clearData();

private:
    TriggerTaskManager();

    int triggerId = 0;
};
