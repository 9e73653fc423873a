#pragma once
// The playable scenery layer of a street, shop or home: the scrolling scenery (SceneryMoveLayer) that hears
// the server's replies. `setScenery` builds the scenery and sets up what the player finds on it (the task
// runners' people and talks, branch and point tasks, the job partner, the 0.5 s pop-up queue, the travel
// locks, passers-by, a pending call); a tap on a pointer, a single pointer or a rubbish node pays random
// rewards as falling collectibles or sends CleanGarbage; the collect hook adds star progress.
//
//   Set-up     create, setScenery, refreshSceneryBtn, getSetUpCalls (the later operations, recorded)
//   Taps       nodeClick (pointer, single pointer, rubbish), completeTask
//   Cleaning   onCleanGarbageResp, removeRubish; one cleaning at a time, ended after 15 s without a reply
//   Collect    collectRes (star progress on the count-down bar)
//   Pops       getGeneralPop, setGeneralPop, removeGeneralPop; the progress strip (taskProShow, taskProClick)
//   Runners    addMaintaskPerson, setTalk, initPoints, createProgressBar, addSimplePointTaskShow,
//              initPeoplePositionManager (recorded until the task-play issue)
//
// The layer registers with the command client and hands itself to the main runner and the trigger-task set in
// its constructor; the destructor takes back every registration still pointing at it. Random rewards come
// from lrand48. Links to nodes are plain pointers to children of the layer. Engine thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/ProgressType.h"
#include "src/scenery/SceneryMoveLayer.h"
#include "src/scenery/SceneryNodeType.h"

namespace engine {
class Armature;
}

class GeneralPop;
class ItemData;
class People;
class PointerDirectData;
class ProgressBar;
class SceneryNode;
class TalkDirectData;
class TaskProgressBar;
struct ProData;
struct PointerRecordData;

class SceneryTaskLayer : public SceneryMoveLayer, public HandlerGame::Listener {
public:
    // What the runners handed the layer, in order of arrival (the records are the task store's).
    struct RunnerCalls {
        struct Talk {
            TalkDirectData* talk = nullptr;
            PointerTaskType type = 0;
            int taskId = 0;
            bool autoOpen = false;
        };
        struct Bar {
            PointerDirectData* data = nullptr;
            _ProgressType kind = ProgressType_Star;
            std::string title;
            int taskId = 0;
        };
        struct Marker {
            ItemData* item = nullptr;
            int sceneryId = 0;
        };
        std::vector<std::vector<TalkDirectData*>> people;    // addMaintaskPerson
        std::vector<Talk> talks;                             // setTalk
        std::vector<std::pair<PointerTaskType, int>> points; // initPoints: type, task id
        std::vector<Bar> bars;                               // createProgressBar
        std::vector<Marker> markers;                         // addSimplePointTaskShow
        int peoplePlacements = 0;                            // initPeoplePositionManager
    };

    // The set-up operations of the later Parts that `setScenery` calls, recorded until they are built.
    struct SetUpCalls {
        int initMaintask = 0;
        int refreshFeedUpInfo = 0;
        int storyPeople = 0;                 // initStroyPeoPle
        int storyPeopleTalk = 0;             // setStroyPeoPleTalk
        int manyPointTasks = 0;              // startManyPointTask
        int popQueueTicks = 0;               // updatepopQue
        int passersby = 0;                   // randomPasserby
        std::vector<std::vector<int>> calls; // callPhone: talk id, person id, kind
        int pointerTasksCompleted = 0;       // completePointerTask
        int praiseDrops = 0;                 // clickPraiseDropOut
    };
    static constexpr float kPopQueueInterval = 0.5f;
    static constexpr float kCleanTimeout = 15.0f;
    static constexpr float kRubbishDelay = 0.1f;
    static constexpr int kCleanFailText = 116;
    static constexpr int kPendingCallTalk = 93005;

    static SceneryTaskLayer* create();

    // ---- set-up ---------------------------------------------------------------------------------
    // Builds the scenery and everything the player finds on it; once, after setHomeScene and setlocationId.
    void setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) override;
    // Locks the travel buttons while the main task's next talk or single pointer is here, else unlocks them.
    void refreshSceneryBtn() override;
    void refreshFeedUpInfo() override { ++setUpCalls.refreshFeedUpInfo; }
    const SetUpCalls& getSetUpCalls() const { return setUpCalls; }
    int getCurLocationId() const { return curLocationId; }
    PointerTaskType getEnterPointerTaskType() const { return enterPointerTaskType; }

    // ---- taps -----------------------------------------------------------------------------------
    // The base layers' handling, then pointer, single-pointer and rubbish taps.
    void nodeClick(engine::Ref* sender) override;
    // A finished single pointer completes the main task's current child.
    void completeTask(_NodeType type);

    // ---- cleaning -------------------------------------------------------------------------------
    void onCleanGarbageResp(protodata::CleanGarbageResponse* reply) override;
    // Empties the cleaned rubbish node (the node stays).
    void removeRubish(float dt);
    SceneryNode* getCleaningRubbish() const { return cleaningRubbish; }
    bool getIsCleaning() const { return cleaning; }
    engine::Armature* getCleanArmature() const { return cleanArmature; }

    // ---- collect --------------------------------------------------------------------------------
    // The base layer's credit, then a star on the running point set's record and bar.
    void collectRes(engine::Ref* sender) override;
    PointerRecordData* getCurPointerRecord() const { return curPointerRecord.get(); }
    // The record slot itself, for the point-task manager's calls that replace the reading.
    std::unique_ptr<PointerRecordData>& curPointerRecordSlot() { return curPointerRecord; }
    void setCurPointerRecord(std::unique_ptr<PointerRecordData> record);
    ProgressBar* getCurProgressBar() const { return curProgressBar; }
    void setCurProgressBar(ProgressBar* bar) { curProgressBar = bar; }
    // Takes its links back from the runners while they are still its own, and leaves the reply listeners.
    ~SceneryTaskLayer() override;

    // The stars earned for the finished point task of `taskId`.
    virtual int getCurManyPointTaskStarNum(PointerTaskType type, int taskId);
    // The open reward pop (owned by the scene graph), or null.
    GeneralPop* getGeneralPop() const { return generalPop; }
    void setGeneralPop(GeneralPop* pop) { generalPop = pop; }
    // When the layer holds a reward pop: removes it from its parent and takes the reward at the head of the
    // reward queue off. Nothing when it holds none.
    void removeGeneralPop(int taskId);

    // ---- what the task runners call (recorded) --------------------------------------------------
    // The talks whose characters stand on the scenery.
    void addMaintaskPerson(std::vector<TalkDirectData*> talks);
    // A talk of a task of `type` (0 main, 1 trigger) for its character, or a call for a phone talk.
    void setTalk(TalkDirectData* talk, PointerTaskType type, int taskId, bool autoOpen);
    // The tap points of the location's point task of `type`.
    void initPoints(PointerTaskType type, int taskId);
    // The count-down bar of a point set.
    void createProgressBar(PointerDirectData* data, _ProgressType kind, std::string title, int taskId);
    // The marker of a single point child when it lies on `sceneryId`.
    void addSimplePointTaskShow(ItemData* item, int sceneryId);
    // The characters of the current point set placed again.
    void initPeoplePositionManager();
    // The figures standing on the scenery (owned by the scene graph).
    virtual std::vector<People*> getPeopleVec() const { return PeopleVec; }
    virtual void setPeopleVec(std::vector<People*> people) { PeopleVec = std::move(people); }
    const RunnerCalls& getRunnerCalls() const { return runnerCalls; }

    // ---- what the people and point tasks call (recorded until the task play) -----------------------
    // The story characters of the current task get their talks again.
    void setStroyPeoPleTalk() { ++setUpCalls.storyPeopleTalk; }
    // A point task's bar reports the task complete.
    void completePointerTask(engine::Ref* sender) { (void)sender, ++setUpCalls.pointerTasksCompleted; }
    // The praise rewards fall at `node`.
    void clickPraiseDropOut(engine::Node* node) { (void)node, ++setUpCalls.praiseDrops; }

    // ---- progress strip ---------------------------------------------------------------------------
    // Shows `pro` in a new strip on the home scene (the layer's parent) at z-order 6 when no strip shows; a
    // strip that leaves by itself takes its record off the queue at once, one that waits for a tap at the
    // tap, each only while the record is still the head.
    void taskProShow(std::shared_ptr<ProData> pro, float unused);
    // The strip's end callback: after a tap, completes what the record stands for (recorded for now) and
    // takes the record off; then removes the strip and offers guide step 11.
    void taskProClick(engine::Ref* sender);
    TaskProgressBar* getTaskProgressBar() const { return taskProgressBar.get(); }
    // What tapped strips asked to complete: ProType and id, in order (recorded).
    const std::vector<std::pair<int, int>>& getStripCompletions() const { return stripCompletions; }

protected:
    // Hands itself to the main runner and to the trigger-task set, and joins the reply listeners.
    SceneryTaskLayer();

private:
    // ---- the later Parts' operations (recorded) -------------------------------------------------
    void initMaintask() { ++setUpCalls.initMaintask; }
    void initStroyPeoPle() { ++setUpCalls.storyPeople; }
    void startManyPointTask() { ++setUpCalls.manyPointTasks; }
    void updatepopQue(float dt);
    void randomPasserby() { ++setUpCalls.passersby; }
    void callPhone(int talkId, int peopleId, int kind) { setUpCalls.calls.push_back({talkId, peopleId, kind}); }

    // The job partner of this place on its person node.
    void placeJobPartner(int sceneryType);
    void pointerTap(SceneryNode* node);
    void singlePointerTap(SceneryNode* node);
    void rubbishTap(SceneryNode* node);
    // Money, exp and stamina drops from the node, each only when not 0.
    void dropRewards(SceneryNode* node, int money, int exp, int stamina);
    // Ends the cleaning: the broom goes; with `emptied` the rubbish goes 0.1 s later.
    void endCleaning(bool emptied);

    std::unique_ptr<PointerRecordData> curPointerRecord;
    ProgressBar* curProgressBar = nullptr;  // a child
    SceneryNode* cleaningRubbish = nullptr; // a child
    SceneryNode* rubbishToEmpty = nullptr;  // a child; emptied 0.1 s after its reply
    bool cleaning = false;
    int curLocationId = 0;
    PointerTaskType enterPointerTaskType = 0;
    engine::Armature* cleanArmature = nullptr; // a child of the rubbish node
    SetUpCalls setUpCalls;
    GeneralPop* generalPop = nullptr;
    std::vector<People*> PeopleVec;
    RunnerCalls runnerCalls;
    engine::RefPtr<TaskProgressBar> taskProgressBar; // also a child of the home scene while it shows
    std::shared_ptr<ProData> shownPro;
    std::vector<std::pair<int, int>> stripCompletions;
};
