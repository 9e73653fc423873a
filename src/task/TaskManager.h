#pragma once
// The common base of the main and trigger task runners, as far as the reward pop and the reset use it: the
// task that runs and its current child task. The runners themselves come with the task engine.

class ItemData;
class MainTaskData;

class TaskManager {
public:
    virtual ~TaskManager() = default;

    // The task record that runs (owned by the task store), or null.
    virtual MainTaskData* getTaskData() { return taskData; }
    // The current child task (owned by the task record), or null.
    ItemData* getCurItemData() const { return curItemData; }
    void setTaskData(MainTaskData* task, ItemData* curItem) {
        taskData = task;
        curItemData = curItem;
    }
    // Drops the current task and child task.
    virtual void clearData() { setTaskData(nullptr, nullptr); }

private:
    MainTaskData* taskData = nullptr;
    ItemData* curItemData = nullptr;
};
