#pragma once
// One main or trigger task as the task engine works on it: title, rewards, what completing it opens, its
// start talks, story people and ordered child tasks. Built from the server's record by the task store
// (MainTaskDB::getMTaskData), which owns it for the run.
//
// Server texts read here:
//   start talks   talk placements joined by ";", "null" pieces skipped
//   rewards       "r" money, "#" exp, "s" stamina, in that order, each optional ("r100#20s5", "#20", "null")
//   feed posts    one leading character (always dropped), then ids joined by "$" ("$101$102")
//   story people  one person per ";" piece (StoryPeople)
//
// The record owns its children, talks and people; the list getters hand out pointers that live as long as
// the record. Engine thread only.

#include <memory>
#include <string>
#include <vector>

#include "src/store/ItemData.h"
#include "src/store/StoryPeople.h"
#include "src/store/TalkDirectData.h"
#include "src/util/Field.h"

class MainTaskData {
public:
    MainTaskData();
    virtual ~MainTaskData();

    GROVE_FIELD(int, itemId, 0)
    GROVE_FIELD(std::string, taskTitle, {})
    // The trigger task that completing this one opens; 0 for none.
    GROVE_FIELD(int, TriggerId, 0)
    // The main task that follows; 0 when it is simply the next id.
    GROVE_FIELD(int, NextTaskId, 0)
    GROVE_FIELD(int, rewardMoney, 0)
    GROVE_FIELD(int, rewardExp, 0)
    GROVE_FIELD(int, rewardStamina, 0)
    // The whole task bar is rebuilt when a child of this task is finished.
    GROVE_FIELD(bool, TaskAheadOfSchedule, false)
    // Feed posts sent when the task is completed.
    GROVE_FIELD(std::vector<int>, FeedIds, {})
    // Not filled by any server text.
    GROVE_FIELD(int, unlockCityId, 0)
    // City ids joined by ",", unlocked when the task is completed.
    GROVE_FIELD(std::string, unlockCityIds, {})
    // Location ids joined by ",": where the task is taken, and where it is done.
    GROVE_FIELD(std::string, locGettask, {})
    GROVE_FIELD(std::string, locDotask, {})
    // The task waits while a trigger task is unfinished.
    GROVE_FIELD(bool, FinishTriggerTask, false)

public:
    // --- server texts (each parsed once, into a new record) ---
    void setStartData(const std::string& text);
    void setRewardData(const std::string& text);
    void setFeed(const std::string& text);
    void setStoryPeople(const std::string& text);

    // --- lists, in order; the pointers stay owned by the record ---
    void pushTask(std::unique_ptr<ItemData> child);
    std::vector<ItemData*> getTaskVec() const;
    std::vector<TalkDirectData*> getStartDataVec() const;
    std::vector<StoryPeople*> getStoryPeopleVec() const;

private:
    std::vector<std::unique_ptr<ItemData>> _children;
    std::vector<std::unique_ptr<TalkDirectData>> _startTalks;
    std::vector<std::unique_ptr<StoryPeople>> _storyPeople;
};
