#pragma once
// The playable scenery layer of a street, shop or home: the scrolling scenery (SceneryMoveLayer) that hears
// the server's replies. `setScenery` builds the scenery and sets up what the player finds on it (the task
// runners' people and talks, branch and point tasks, the job partner, the 0.5 s pop-up queue, the travel
// locks, passers-by, a pending call); a tap on a pointer, a single pointer or a rubbish node pays random
// rewards as falling collectibles or sends CleanGarbage; the collect hook adds star progress.
//
//   Set-up     create, setScenery, refreshSceneryBtn, getSetUpCalls (a trace of what ran)
//   Taps       nodeClick (pointer, single pointer, rubbish), completeTask
//   Cleaning   onCleanGarbageResp (the cleaning itself is the scrolling layer's: one at a time, ended after
//              15 s without a reply)
//   Collect    collectRes (star progress on the count-down bar)
//   Points     initPoints, createProgressBar, startManyPointTask, completePointerTask, createRewardStruct,
//              the grade (getCurManyPointTaskStarNum, getDressNum, getHasCoefficientOfDress,
//              getCoefficientOfDress), single pointers (addSimplePointTaskShow, startSinglePoint),
//              mainManyPointFeedUp, childTaskComplete, popFallCollectReward
//   Strip      taskProShow, taskProClick
//   People     initMaintask, initPeoplePositionManager, initStroyPeoPle, setStroyPeoPleTalk, randomPasserby,
//              addMaintaskPerson, addPeople, setTalk, setPeopleTalk, removePersonTalk, talkBtnClick,
//              clickPraiseDropOut, the replies (onAddFriendResp, onCompleteTaskResp, onJoinActivitiesDataPro)
//   Queue      updatepopQue (every 0.5 s), removeGeneralPop, showRoomEnd
//   Feeds      refreshFeedUpInfo, createFeedUp, feedUpCallBack, completeBranchTask, getFeedUpContent
//   Calls      callPhone, createCallingBackPhone, phoneTalkBtnClick
//
// The pop-up queue opens at most one thing at a time (reward show, reward pop, progress strip, call, feed
// pop-up); a reward record or an information entry stays at the head of its queue while what it opened is
// open. An information entry that can never ring is taken off with a log line instead of blocking the
// queue. The layer registers with the command client and hands itself to the main runner and the
// trigger-task set in its constructor; the destructor takes back every registration still pointing at it.
// Random values come from lrand48. Links to nodes are plain pointers to children of the layer or the home
// scene, cleared by the close path of what they point at. Engine thread only.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"
#include "src/app/PopData.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/ProgressType.h"
#include "src/scenery/SceneryMoveLayer.h"
#include "src/scenery/SceneryNodeType.h"

struct BranchData;
class FeedUpWidget;
class GeneralPop;
class IncomingTelegramBar;
class ItemData;
class People;
class PointerDirectData;
class ProgressBar;
class SceneryNode;
class ShowRoom;
class TalkDirectData;
class TaskProgressBar;
struct PData;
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

    // How often the set-up operations ran, and the calls rung (talk id, person id, task id).
    struct SetUpCalls {
        int initMaintask = 0;
        int refreshFeedUpInfo = 0;
        int storyPeople = 0;     // initStroyPeoPle
        int storyPeopleTalk = 0; // setStroyPeoPleTalk
        int manyPointTasks = 0;  // startManyPointTask
        int popQueueTicks = 0;   // updatepopQue
        int passersby = 0;       // randomPasserby
        std::vector<std::vector<int>> calls;
        int pointerTasksCompleted = 0; // completePointerTask
        int praiseDrops = 0;           // clickPraiseDropOut
    };
    static constexpr float kPopQueueInterval = 0.5f;
    static constexpr int kCleanFailText = 116;
    // Clean rewards drop no lower than this.
    static constexpr float kCleanDropFloor = 100;
    static constexpr int kPendingCallTalk = 93005;
    static constexpr int kBranchOfferTalk = 10000;
    static constexpr int kBranchOfferPerson = 5;
    static constexpr int kPointTitleText = 110;
    static constexpr int kDateDoneText = 119;
    static constexpr int kWorkDoneText = 120;
    static constexpr int kActivityEndedText = 203;
    static constexpr int kPopZOrder = 6;
    static constexpr float kRewardPopWidth = 660;
    static constexpr float kRewardPopHeight = 500;
    // Seconds a put-off task call waits before it rings again.
    static constexpr int kCallDeferral = 60;

    static SceneryTaskLayer* create();

    // ---- set-up ---------------------------------------------------------------------------------
    // Builds the scenery and everything the player finds on it; once, after setHomeScene and setlocationId.
    void setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) override;
    // Locks the travel buttons while the main task's next talk or single pointer is here, else unlocks them.
    void refreshSceneryBtn() override;
    const SetUpCalls& getSetUpCalls() const { return setUpCalls; }
    int getCurLocationId() const { return curLocationId; }
    PointerTaskType getEnterPointerTaskType() const { return enterPointerTaskType; }

    // ---- taps -----------------------------------------------------------------------------------
    // The base layers' handling, then pointer, single-pointer and rubbish taps.
    void nodeClick(engine::Ref* sender) override;
    // A finished single pointer completes the main task's current child.
    void completeTask(_NodeType type);

    // ---- cleaning -------------------------------------------------------------------------------
    // The scrolling layer's clean reply handling (removeRubish and the cleaning state are its too).
    void onCleanGarbageResp(protodata::CleanGarbageResponse* reply) override;

    // ---- collect --------------------------------------------------------------------------------
    // The base layer's credit, then a star on the running point set's record and bar.
    void collectRes(engine::Ref* sender) override;
    PointerRecordData* getCurPointerRecord() const { return curPointerRecord.get(); }
    void setCurPointerRecord(std::unique_ptr<PointerRecordData> record);
    // The record slot itself, for the point-task manager's calls that replace the reading.
    std::unique_ptr<PointerRecordData>& curPointerRecordSlot() { return curPointerRecord; }
    ProgressBar* getCurProgressBar() const { return curProgressBar; }
    void setCurProgressBar(ProgressBar* bar) { curProgressBar = bar; }
    // Takes its links back from the runners while they are still its own, and leaves the reply listeners.
    ~SceneryTaskLayer() override;

    // ---- point tasks ----------------------------------------------------------------------------
    // Restores or draws the pointers of the location's point task of `type` (before createProgressBar).
    void initPoints(PointerTaskType type, int taskId);
    // The count-down bar of a multi-point child on the home scene, filled from the running record.
    void createProgressBar(PointerDirectData* data, _ProgressType kind, std::string title, int taskId);
    // Resumes the branch job's point task when this location is its place (from setScenery).
    void startManyPointTask();
    // The bar's end: grades the task, queues its reward by task type, closes its records, removes the bar.
    void completePointerTask(engine::Ref* sender);
    // Queues a reward record: task id, money, exp, stamina, `fourth`, 0, this location, 0, type.
    void createRewardStruct(int money, int exp, int stamina, int fourth, PointerTaskType type, int taskId);
    // The star grade 0 to 5 of the point task of `type` at this location, with the dress bonus.
    virtual int getCurManyPointTaskStarNum(PointerTaskType type, int taskId);
    // The dress value a punishment rule asks at the player's level; 0 without the rule.
    int getDressNum(int punishmentId);
    // Whether the player's stars reach `need`.
    bool getHasCoefficientOfDress(int need);
    // (stars + total / 5) / (total / 5) with the bonus, else 0; nothing calls it.
    int getCoefficientOfDress(int stars, int total, int need);
    // Shows the single pointer of a kind-2 child when its pointer lies on `sceneryId`.
    void addSimplePointTaskShow(ItemData* item, int sceneryId);
    // Starts a single pointer on its node and offers guide steps 3, 6, 8 and 18.
    void startSinglePoint(std::shared_ptr<PData> data);
    // Posts the up-fans or lose-fans feed of a finished multi-point child by its grade.
    void mainManyPointFeedUp(ItemData* item, PointerTaskType type, int taskId);
    // Completes the main task's current child.
    void childTaskComplete();
    // Drops exp, money, stamina and premium currency (each above 0) at the drop anchor.
    void popFallCollectReward(int money, int kValue, int stamina, int exp);

    // ---- progress strip ---------------------------------------------------------------------------
    // Shows `pro` in a new strip on the home scene at z-order 6 when no strip shows; a strip that leaves by
    // itself takes its record off the queue at once, one that waits for a tap at the tap, each only while the
    // record is still the head.
    void taskProShow(std::shared_ptr<ProData> pro, float unused);
    // The strip's end callback: after a tap, releases what the record stands for (rewards, task and job
    // completions, CompleteTask or JoinActivities) and takes the record off; then removes the strip.
    void taskProClick(engine::Ref* sender);
    TaskProgressBar* getTaskProgressBar() const { return taskProgressBar.get(); }
    // The record behind the open strip (shared with the strip), or null.
    ProData* getproData() const { return proData.get(); }
    void setproData(std::shared_ptr<ProData> pro) { proData = std::move(pro); }
    // What tapped strips released: ProType and id, in order.
    const std::vector<std::pair<int, int>>& getStripCompletions() const { return stripCompletions; }

    // ---- people and talks -------------------------------------------------------------------------
    // The main runner rebuilds its task and hands this location's talks to addMaintaskPerson.
    void initMaintask();
    // The people-position manager places the characters of the location's tasks.
    void initPeoplePositionManager();
    // The story people of this location, each once.
    void initStroyPeoPle();
    // The story talk next in turn goes to the first of its person's figures without a talk.
    void setStroyPeoPleTalk();
    // A visitor on place 10, 11 or 12.
    void randomPasserby();
    // The figures of this location's face-to-face talks, once per layer and person.
    void addMaintaskPerson(std::vector<TalkDirectData*> talks);
    // A figure of the talk's person on the talk's place; discarded (logged) when the place is not there.
    void addPeople(TalkDirectData* talk, int talkId);
    // A task's talk: a phone talk is queued as a call, a face-to-face talk goes to its figures.
    void setTalk(TalkDirectData* talk, PointerTaskType type, int taskId, bool autoOpen);
    void setPeopleTalk(TalkDirectData* talk, int taskId, bool autoOpen);
    // The first figure of that person loses its talk.
    void removePersonTalk(int personId);
    // Every event of a placed figure's talk; a choice runs its trigger, call-back, feeds and operation.
    void talkBtnClick(engine::Ref* sender);
    // A random praise gift 250 px left of the node, by the praise rules' chance and range.
    void clickPraiseDropOut(engine::Node* node);
    // The call bar's end-of-call hook; does nothing.
    void talkEndRefreshMainTask(bool flag) { (void)flag; }
    void onAddFriendResp(protodata::AddFriendResponse* reply) override;
    void onCompleteTaskResp(protodata::CompleteTaskResponse* reply) override;
    void onJoinActivitiesDataPro(protodata::JoinActivitiesResponse* reply) override;
    // The figures standing on the scenery (owned by the scene graph).
    virtual std::vector<People*> getPeopleVec() const { return PeopleVec; }
    virtual void setPeopleVec(std::vector<People*> people) { PeopleVec = std::move(people); }
    TalkDirectData* getCurPhoneTalk() const { return curPhoneTalk; }
    const RunnerCalls& getRunnerCalls() const { return runnerCalls; }

    // ---- pop-up queue -----------------------------------------------------------------------------
    // One look at the queues: opens at most one thing, or shows the bottom bar again when nothing is open.
    void updatepopQue(float dt);
    // The reward pop's OK: the pop goes and the task that earned the reward completes; the record leaves.
    void removeGeneralPop(int taskId);
    // The reward show's end: 1 drops its rewards as shells, 2 lets the queue go on.
    void showRoomEnd(engine::Ref* sender, int event);
    void createGeneralPop(int, int, int) {}
    // The open reward pop (owned by the scene graph), or null.
    GeneralPop* getGeneralPop() const { return generalPop; }
    void setGeneralPop(GeneralPop* pop) { generalPop = pop; }
    ShowRoom* getShowRoom() const { return showRoom; }

    // ---- feeds and branch jobs --------------------------------------------------------------------
    // Queues the next due feed post as a feed pop-up.
    void refreshFeedUpInfo() override;
    // Opens the feed pop-up on the home scene for the feed entry at the queue head.
    void createFeedUp();
    // The feed pop-up's end ("move"): it goes and its entry leaves the queue.
    void feedUpCallBack(engine::Ref* sender);
    // The branch job's two feeds: one at its place now, one on the microblog after its work time with fans.
    void completeBranchTask(PointerRecordData* record);
    // The two feed texts of a branch job at a place of scenery type `sceneryType`; empty for other types.
    std::vector<std::string> getFeedUpContent(const BranchData* branch, int sceneryType);
    FeedUpWidget* getFeedUpWidget() const { return feedUpWidget; }

    // ---- calls ------------------------------------------------------------------------------------
    // Rings a call on the home scene (not while one rings); `entry` is the queue entry it rings for.
    void callPhone(int talkId, int personId, int taskId);
    void callPhone(int talkId, int personId, int taskId, const PopData* entry);
    // Rings a phone talk; anything else, nothing.
    void createCallingBackPhone(TalkDirectData* talk, int taskId);
    void createCallingBackPhone(TalkDirectData* talk, int taskId, const PopData* entry);
    // The bar's end ("remove"): it goes.
    void phoneTalkBtnClick(engine::Ref* sender);
    IncomingTelegramBar* getTelegramBar() const { return telegramBar; }

protected:
    // Hands itself to the main runner and to the trigger-task set, and joins the reply listeners.
    SceneryTaskLayer();
    // The pointer-task type of what the player does here: an entry with free pointers (4) at a work place is
    // the work job (5).
    PointerTaskType currentPointerType() const;
    // A count-down bar of `kind` bound to completePointerTask on the home scene (the place-name bar hidden),
    // filled from the running record; the old bar goes first. Nothing without a home scene or a record.
    void startBar(_ProgressType kind, int taskId, const std::string& title, bool bonus);

private:
    void createCallNode(int type);
    void apartmentManager();
    // The job partner of this place on its person node.
    void placeJobPartner(int sceneryType);
    void pointerTap(SceneryNode* node);
    void singlePointerTap(SceneryNode* node);
    void rubbishTap(SceneryNode* node);
    // Money, exp and stamina drops from the node, each only when not 0.
    void dropRewards(SceneryNode* node, int money, int exp, int stamina);
    // The main-info field `field` plus one, stored.
    static void advanceMainInfo(int field);
    // The released part of a tapped strip; true when a request should go.
    bool releaseStrip(const ProData& pro, int& uid, int& favour);
    // Opens what the information entry at the queue head asks for, or leaves it waiting or drops it.
    void openInformation(const PopData& head);
    // The upgrade call of `uid` armed for the next scenery when adding `favour` raises its level.
    static void armUpgradeCall(int uid, int favour);
    // Takes the head of the information queue off when it is still `entry`; logged with a reason.
    static void dropInformation(const PopData& entry, const char* why);

    std::unique_ptr<PointerRecordData> curPointerRecord;
    ProgressBar* curProgressBar = nullptr; // a child of the home scene
    int curLocationId = 0;
    TalkDirectData* curPhoneTalk = nullptr;          // the runners'
    IncomingTelegramBar* telegramBar = nullptr;      // a child of the home scene
    GeneralPop* generalPop = nullptr;                // a child of the home scene
    engine::RefPtr<TaskProgressBar> taskProgressBar; // also a child of the home scene while it shows
    FeedUpWidget* feedUpWidget = nullptr;            // a child of the home scene
    std::optional<PopData> feedEntry;                // the entry the feed pop-up opened for
    ShowRoom* showRoom = nullptr;                    // a child of the home scene
    std::shared_ptr<ProData> proData;
    std::vector<People*> PeopleVec;
    PointerTaskType enterPointerTaskType = 0;
    SetUpCalls setUpCalls;
    RunnerCalls runnerCalls;
    std::vector<std::pair<int, int>> stripCompletions;
};
