#pragma once
// The playable scenery layer: a scrolling scenery (SceneryMoveLayer) that hears the server's replies. So far
// it holds the one open reward pop and is told when its reward has been taken; it registers itself as the
// layer the runners drive and, for now, records what they hand it (people to place, talks, point sets, bars,
// markers) without showing anything; it keeps the list of its figures and shows the task progress strips.
// The characters, tap-point tasks and pop-up queue come with the home scene. Engine thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/ProgressType.h"
#include "src/scenery/SceneryMoveLayer.h"

class GeneralPop;
class ItemData;
class People;
class PointerDirectData;
class TalkDirectData;
class TaskProgressBar;
struct ProData;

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

    static SceneryTaskLayer* create();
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
    GeneralPop* generalPop = nullptr;
    std::vector<People*> PeopleVec;
    RunnerCalls runnerCalls;
    engine::RefPtr<TaskProgressBar> taskProgressBar; // also a child of the home scene while it shows
    std::shared_ptr<ProData> shownPro;
    std::vector<std::pair<int, int>> stripCompletions;
};
