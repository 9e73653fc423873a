// Play on the scenery: the street's station, with the newbie guide pointing at its menu, to Riverside and its
// magazine office (the seventh task's trips), where the editor greets the player and the task's strip waits under the
// guide; the photographer's start talk (the eighth task) and his photo shoot (a point task: the bubbles tapped to
// their stars, the grade and reward pop); the ninth task out of the office and back by Riverside's station to the
// street, each under the guide's steps; there the tenth task's call rings (the call bar, answered into the phone
// dialogue); the street's plane list to the Sample Square, which ends the tenth task; the square's bin's
// collectibles collected, its rubbish cleaned for the rubbish reward, back to the street by its travel list, and the
// goals pop with its achievements.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/dialogue/DialoguePhone.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/dialogue/IncomingTelegramBar.h"
#include "src/home/BottomBar.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/People.h"
#include "src/scenery/PointTask.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/FriendDB.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/Guide.h"
#include "src/task/GuideManager.h"
#include "src/task/TaskPop.h"
#include "src/task/TaskProgressBar.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "src/ui/TabButtonGroup.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kSquare = 170;            // the Sample Square, a task scenery of every kind of node
constexpr const char* kSquareBin = "3"; // its collection point
constexpr int kSquareRubbish = 7;       // the garbage its rubbish node stands for
constexpr int kRubbishReward = 5;       // the world's reward for a cleaned garbage
constexpr int kAda = 7;                 // the world's character who calls
constexpr int kOfficeTask = 7;          // the trips to Riverside and into its magazine office
constexpr int kShootTask = 8;           // the photographer's start talk in the office, then his photo shoot
constexpr int kHomeTripTask = 9;        // back to the street by Riverside's station
constexpr int kCallTask = 10;  // starts with Ada's call, which rings only at a city location such as the street
constexpr int kTripCoins = 60; // the reward of the seventh to tenth tasks ("r60")
// The office's people: the editor, who greets the player at the seventh task's end, and the photographer.
constexpr int kEditor = 1;
constexpr int kEditorPlace = 3;
constexpr int kPhotographer = 2;
constexpr int kPhotographerPlace = 1;
constexpr int kShootStars = 2;
constexpr int kShootSeconds = 600;
constexpr int kGuideListStep = 25;    // the guide's step over a travel list the seventh task opens on the street
constexpr int kGuideCallStep = 39;    // the swipe toward the door after the seventh task's call at home,
constexpr int kGuideDoorStep = 40;    // the door,
constexpr int kGuideStreetStep = 23;  // and the swipe on the street the task comes back to
constexpr int kGuideStationStep = 24; // the station at the street's left end
constexpr const char* kStation = "20,30,60,90";          // the station's list of districts
constexpr int kRiverside = 20;                           // the district the station leads to first,
constexpr int kOffice = 21;                              // its magazine office, reached by its scene button
constexpr int kGuideRightStep = 26;                      // the swipe toward the office on arriving at the district
constexpr int kGuideOfficeStep = 27;                     // the office's scene button
constexpr int kGuideTalkStep = 28;                       // the choice of the editor's greeting there,
constexpr int kGuideStripStep = 29;                      // the seventh task's strip,
constexpr int kGuideShootSwipeStep = 30;                 // the swipe toward the photographer as the strip slides out,
constexpr int kGuideFigureStep = 31;                     // the photographer, at the office's right end
constexpr int kGuideLeftStep = 32;                       // the swipe toward the office's door once the shoot is done,
constexpr int kGuideOutStep = 33;                        // the door,
constexpr int kGuideBackStep = 34;                       // the swipe at Riverside toward its station,
constexpr int kGuideBusStep = 35;                        // the station, back to the street
constexpr const char* kRiversideStation = "10,30,60,90"; // Riverside's station's list of districts
constexpr int kFirstHome = 12;                           // where the story leaves the player
constexpr int kAchievementsTab = 1;                      // the goals pop's second tab
constexpr float kSwipeLength = 600;                      // a swipe of the finger across most of the window
constexpr double kSwipeSettle = 1.5;                     // seconds the scenery glides after a swipe

// Waits for the scenery to stop gliding: `find`'s node stands still in the window. The guide reads where a button
// stands when a swipe ends, before the swipe has moved the scenery.
RoadMove settled(const std::string& what, Finder find) {
    RoadMove move;
    move.what = what + " standing still";
    auto last = std::make_shared<float>(-1e9f);
    move.run = [what, find, last](GameRoad& road, std::string& how) {
        engine::Node* node = find(road);
        if (!node)
            return MoveResult::Wait;
        const engine::Vec2 at = GameRoad::middleOf(node);
        const bool still = at.x == *last;
        *last = at.x;
        if (!still || !GameRoad::inWindow(at))
            return MoveResult::Wait;
        how = what + " stands still at x " + std::to_string(static_cast<int>(at.x));
        return MoveResult::Done;
    };
    return move;
}

// The player at `location` on both sides, on the part `part` of the main task `task` (the seventh unless said).
std::string taskPart(GameRoad& road, int location, int part, int task = kOfficeTask) {
    const standin::WorldData world = road.peers().world().data();
    std::string wrong = kept("location", location, UserDB::getInstance()->getCurLocation(), world.role.cur_scene_id()) +
                        kept("main task", task, UserDB::getInstance()->getMainTaskId(), world.role.cur_main_task_id());
    if (wrong.empty() && UserDB::getInstance()->getChildTaskId() != part)
        wrong = "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", " +
                std::to_string(part) + " expected";
    return wrong;
}

// The running scenery's shown node of `type` whose command is `command`, or null.
SceneryNode* sceneryNode(GameRoad& road, _ActType type, const std::string& command) {
    return dynamic_cast<SceneryNode*>(road.findInScene([type, &command](engine::Node* n) {
        auto* node = dynamic_cast<SceneryNode*>(n);
        return node && node->getactionType() == type && node->getactionCommand() == command &&
               node->isEffectivelyVisible();
    }));
}

// The drops of `type` lying on the scenery, not collected yet, held so that their collection can be followed.
using Drops = std::vector<engine::RefPtr<FallCollect>>;
Drops drops(GameRoad& road, _FallType type) {
    Drops lying;
    road.findInScene([&lying, type](engine::Node* n) {
        auto* drop = dynamic_cast<FallCollect*>(n);
        if (drop && !drop->isCollected() && drop->getfallType() == type)
            lying.emplace_back(drop);
        return false;
    });
    return lying;
}

Drops moneyDrops(GameRoad& road) {
    return drops(road, FallType_Money);
}

// The money of those of `drops` that are still not collected.
long long uncollected(const Drops& drops) {
    long long sum = 0;
    for (const engine::RefPtr<FallCollect>& drop : drops)
        sum += drop->isCollected() ? 0 : drop->getfallValue();
    return sum;
}

// The money of the falling collectibles lying on the scenery, not collected yet.
long long moneyLying(GameRoad& road) {
    return uncollected(moneyDrops(road));
}

// The seventh task: the trips to Riverside and into its magazine office, where the office's editor greets the
// player by herself (a story person of the task) before its strip.
protodata::TaskDataPro officeTask() {
    protodata::TaskDataPro task;
    task.set_taskid(kOfficeTask);
    task.set_title("Day " + std::to_string(kOfficeTask));
    // It starts with Ada's call (content talk 7), which rings wherever the player is; its last choice ends the
    // call's count-down, which offers the guide's swipe toward the door.
    task.set_startdata(std::to_string(kAda) + ":0@7");
    task.set_reward("r" + std::to_string(kTripCoins));
    int part = kOfficeTask * 10;
    for (int destination : {kRiverside, kOffice}) {
        protodata::ItemDataPro* trip = task.add_itemdata();
        trip->set_taskid(++part);
        trip->set_tasktype(5);
        trip->set_taskdata(std::to_string(destination));
        trip->set_des("Go to " + std::to_string(destination));
    }
    // The editor's greeting (content talk 8) on her place in the office, opening by itself, once.
    task.set_storypeople(std::to_string(kOffice) + "," + std::to_string(kEditor) + ":" + std::to_string(kEditorPlace) +
                         "@8,1,1");
    return task;
}

// The eighth task: the photographer's start talk in the office (content talk 9), then his photo shoot there. Its
// first part, being in the office, is done as it starts, and the shoot's part places the photographer anew.
protodata::TaskDataPro shootTask() {
    protodata::TaskDataPro task;
    task.set_taskid(kShootTask);
    task.set_title("Day " + std::to_string(kShootTask));
    task.set_startdata(std::to_string(kOffice) + "," + std::to_string(kPhotographer) + ":" +
                       std::to_string(kPhotographerPlace) + "@9");
    task.set_reward("r" + std::to_string(kTripCoins));
    protodata::ItemDataPro* here = task.add_itemdata();
    here->set_taskid(kShootTask * 10 + 1);
    here->set_tasktype(5);
    here->set_taskdata(std::to_string(kOffice));
    here->set_des("Meet the photographer");
    protodata::ItemDataPro* shoot = task.add_itemdata();
    shoot->set_taskid(kShootTask * 10 + 2);
    shoot->set_tasktype(MainTaskType_ManyPoint);
    // A photo shoot at the office, no clothes asked, its time, the stars, no feeds, the photographer; no count-down.
    shoot->set_taskdata("1;" + std::to_string(kOffice) + ";0;" + std::to_string(kShootSeconds) + ";" +
                        std::to_string(kShootStars) + ";0;0;" + std::to_string(kPhotographer) + ";0");
    shoot->set_des("Pose for Ada's photographer");
    return task;
}

// Plays a trip task's strip once the trip is done, until the story is on `nextTask`; the reward's drops are left
// to the steps after it.
RoadStep tripReward(const std::string& name, int nextTask, const std::shared_ptr<long long>& before) {
    const auto done = [nextTask](GameRoad& road) {
        return UserDB::getInstance()->getMainTaskId() == nextTask && !road.findFirst<TaskProgressBar>() &&
               !road.findFirst<GeneralPop>();
    };
    RoadStep reward = step(name, "HomeScene", done, {playTask("the task's strip", done)});
    reward.begin = [before](GameRoad&) { *before = coins(); };
    reward.keeps = [nextTask](GameRoad& road) {
        return kept("main task", nextTask, UserDB::getInstance()->getMainTaskId(),
                    road.peers().world().data().role.cur_main_task_id());
    };
    return reward;
}

// The running scenery's shown figure of `person`, or null.
People* figure(GameRoad& road, int person) {
    return dynamic_cast<People*>(road.findInScene([person](engine::Node* n) {
        auto* shown = dynamic_cast<People*>(n);
        return shown && shown->getPeopleID() == person && shown->isEffectivelyVisible();
    }));
}

// The talk bubble of `person`'s figure while it is closed (a tap opens it), or null.
engine::Node* closedBubble(GameRoad& road, int person) {
    People* shown = figure(road, person);
    DialogueTalk* bubble = shown ? shown->getTalkDialog() : nullptr;
    return bubble && !bubble->getIsOpen() ? bubble->getBubbleSprite() : nullptr;
}

// The task's progress strip while it waits for a tap, or null.
engine::Node* stripWaiting(GameRoad& road) {
    TaskProgressBar* strip = road.findFirst<TaskProgressBar>();
    return strip && !strip->getAutoClose() ? strip->getBarBg() : nullptr;
}

// Swipes from the hole of the guide's swipe step `step` by `shift`, once the scenery has settled after the last
// swipe, until `until` holds (the swipe that passes the scenery's end offers the next step).
RoadMove swipesUntil(const std::string& what, int step, float shift, std::function<bool(GameRoad&)> until) {
    RoadMove move;
    move.what = what + " until the guide's next step";
    auto last = std::make_shared<double>(-1.0);
    auto swipes = std::make_shared<int>(0);
    RoadMove swipe = guidedSwipe(what, step, shift);
    move.run = [until, last, swipes, swipe, step](GameRoad& road, std::string& how) {
        if (until(road)) {
            how = std::to_string(*swipes) + " swipes from the hole of the guide's step " + std::to_string(step);
            return MoveResult::Done;
        }
        if (*last >= 0 && road.engineTime() - *last < kSwipeSettle)
            return MoveResult::Wait;
        std::string done;
        if (swipe.run(road, done) == MoveResult::Done) {
            *last = road.engineTime();
            ++*swipes;
        }
        return MoveResult::Wait;
    };
    return move;
}

// The guide's step `to`, reached by swipes of `shift` from the hole of its swipe step `from` (`what` each): its hole
// over the node `target` gives, the player at `location` on the part `part` of the main task `task`.
RoadStep swipedTo(const std::string& name, const std::string& what, int from, float shift, int to, Finder target,
                  int location, int part, int task) {
    const auto shown = [to](GameRoad& road) { return guideShowing(road, to) != nullptr; };
    RoadStep reached = step(name, "Guide", shown, {swipesUntil(what, from, shift, shown)});
    reached.keeps = [to, target, location, part, task](GameRoad& road) {
        std::string wrong = guideOver(road, to, target(road));
        return wrong.empty() ? taskPart(road, location, part, task) : wrong;
    };
    return reached;
}

// The office after the seventh task's trips: the editor's greeting opens by itself and the guide points at its
// choice, tapped in the hole; the task's strip waits under the guide's next step, tapped in its hole, and as it
// slides out the guide shows its swipe toward the photographer. Swipes to the scenery's right end point at him; his
// bubble in the hole opens the eighth task's start talk, then the photo shoot (a point task: the bubbles tapped to
// their stars, the grade and reward pop, its OK). A bubble tapped last may fill up under the pop: its drops, in
// `late`, lie there past the shoot and reach the player later, by a tap or by themselves.
std::vector<RoadStep> officeSteps(const std::shared_ptr<Drops>& late) {
    std::vector<RoadStep> steps;
    // The editor's choice: the talk button the guide registered, while it shows.
    const Finder choice = [](GameRoad&) -> engine::Node* {
        BaseButton* button = GuideManager::getInstance()->getReferNode_TalkBtn();
        return button && button->isEffectivelyVisible() ? button : nullptr;
    };
    RoadMove greeting;
    greeting.what = "the editor's greeting";
    greeting.run = [choice](GameRoad& road, std::string& how) {
        if (guideShowing(road, kGuideTalkStep) && choice(road)) {
            how = "the editor's greeting opened by itself";
            return MoveResult::Done;
        }
        return MoveResult::Wait;
    };
    RoadStep talk = step(
        "guide's talk step in the office", "Guide",
        [choice](GameRoad& road) { return guideShowing(road, kGuideTalkStep) != nullptr && choice(road); }, {greeting});
    talk.keeps = [choice](GameRoad& road) {
        std::string wrong = guideOver(road, kGuideTalkStep, choice(road));
        return wrong.empty() ? taskPart(road, kOffice, 2) : wrong;
    };
    steps.push_back(talk);
    RoadStep strip = step("guide's strip step in the office", "Guide",
                          [](GameRoad& road) { return guideShowing(road, kGuideStripStep) && stripWaiting(road); },
                          {guidedTap("the editor's choice", kGuideTalkStep, choice)});
    strip.keeps = [](GameRoad& road) {
        std::string wrong = guideOver(road, kGuideStripStep, stripWaiting(road));
        return wrong.empty() ? taskPart(road, kOffice, 2) : wrong;
    };
    steps.push_back(strip);
    // The strip's tap ends the seventh task; its drops collect themselves under the guide's swipe.
    auto before = std::make_shared<long long>(0);
    RoadStep swipe = step(
        "guide's swipe in the office", "Guide",
        [](GameRoad& road) { return guideShowing(road, kGuideShootSwipeStep) && !dropsLying(road); },
        {guidedTap("the seventh task's strip", kGuideStripStep, stripWaiting), awaitDrops("the seventh task's drops")});
    swipe.begin = [before](GameRoad&) { *before = coins(); };
    swipe.change.coins = kTripCoins;
    swipe.unsent.coins = kTripCoins; // collected after the completion went up
    swipe.keeps = [before](GameRoad& road) {
        std::string wrong = taskPart(road, kOffice, -1, kShootTask);
        return wrong.empty() ? kept("coins", *before + kTripCoins, coins(), *before + kTripCoins) : wrong;
    };
    steps.push_back(swipe);
    RoadStep pointed = swipedTo(
        "guide's photographer step", "a swipe toward the photographer", kGuideShootSwipeStep, -kSwipeLength,
        kGuideFigureStep, [](GameRoad& road) { return closedBubble(road, kPhotographer); }, kOffice, -1, kShootTask);
    steps.push_back(pointed);
    const auto barShown = [](GameRoad& road) {
        SceneryTaskLayer* layer = taskLayer(road);
        return layer && layer->getCurProgressBar() && road.findFirst<PointTask>();
    };
    RoadStep started = step("point task", "ProgressBar", barShown,
                            {guidedTap("the photographer's bubble", kGuideFigureStep,
                                       [](GameRoad& road) { return closedBubble(road, kPhotographer); }),
                             playTask("the photographer's start talk", barShown)});
    started.keeps = [](GameRoad& road) { return taskPart(road, kOffice, 1, kShootTask); };
    steps.push_back(started);
    // The pop covers the scenery: the drops the last bubble left under it collect themselves meanwhile.
    const auto graded = [](GameRoad& road) {
        SceneryTaskLayer* layer = taskLayer(road);
        return layer && layer->getGeneralPop() && !layer->getCurProgressBar() && !road.findInScene([](engine::Node* n) {
            auto* drop = dynamic_cast<FallCollect*>(n);
            return drop && !drop->isCollected();
        });
    };
    RoadStep pop = step("point task's grade and reward", "GeneralPop", graded,
                        {scrollTo("the bubbles", pointBubble), tapPointers("the shoot's bubbles", graded)});
    pop.randomDrops = true;
    pop.keeps = [](GameRoad& road) {
        SceneryTaskLayer* layer = taskLayer(road);
        GeneralPop* shown = layer ? layer->getGeneralPop() : nullptr;
        if (!shown)
            return std::string("no reward pop");
        const int grade = layer->getCurManyPointTaskStarNum(0, 0);
        if (grade < 1)
            return "the shoot's grade is " + std::to_string(grade) + " stars";
        return kept("the pop's coins", kTripCoins, shown->getRewardData().money, kTripCoins);
    };
    steps.push_back(pop);
    // The pop's OK pays the shoot; the eighth task's strip then waits for its tap.
    auto paidBefore = std::make_shared<long long>(0);
    const auto paid = [](GameRoad& road) {
        SceneryTaskLayer* layer = taskLayer(road);
        return layer && !layer->getGeneralPop() && stripWaiting(road) && !dropsLying(road);
    };
    auto lateMoney = std::make_shared<long long>(0);
    RoadStep reward = step("point task's reward", "TaskProgressBar", paid,
                           {playTask("the reward pop", paid), awaitDrops("the reward's drops")});
    reward.begin = [paidBefore, late, lateMoney](GameRoad& road) {
        *paidBefore = coins();
        *late = moneyDrops(road);
        *lateMoney = uncollected(*late);
    };
    reward.changeOf = [late, lateMoney](GameRoad&) {
        RoadChange change;
        change.coins = kTripCoins + *lateMoney - uncollected(*late);
        return change;
    };
    reward.keeps = [paidBefore, late, lateMoney](GameRoad& road) {
        const long long expected = *paidBefore + kTripCoins + *lateMoney - uncollected(*late);
        std::string wrong = kept("coins", expected, coins(), expected);
        if (wrong.empty() && LocationDB::getInstance()->getRecord(kOffice, 0))
            wrong = "the shoot's point task is still recorded at the office";
        return wrong.empty() ? taskPart(road, kOffice, 2, kShootTask) : wrong;
    };
    steps.push_back(reward);
    return steps;
}

// The seventh task's call at home: the call bar, its phone, the talk, whose choice offers the guide's swipe toward
// the door; the swipe to the room's left end offers the door's step, and the door in its hole leads to the street,
// where the guide shows its swipe.
void addCallAtHome(std::vector<RoadStep>& steps) {
    const auto call = [](GameRoad& road) { return road.findFirst<IncomingTelegramBar>(); };
    steps.push_back(step(
        "incoming call at home", "IncomingTelegramBar",
        [call](GameRoad& road) { return atLocation(road, kFirstHome) && call(road) != nullptr; }, {}, 0.2));
    const auto swiping = [](GameRoad& road) { return guideShowing(road, kGuideCallStep) != nullptr; };
    RoadStep talked = step("guide's call step", "Guide", swiping, {playTask("the call", swiping)});
    talked.keeps = [](GameRoad& road) {
        std::string wrong = kept("main task", kOfficeTask, UserDB::getInstance()->getMainTaskId(),
                                 road.peers().world().data().role.cur_main_task_id());
        if (wrong.empty() && UserDB::getInstance()->getChildTaskId() != 0)
            wrong = "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", 0 expected";
        return wrong;
    };
    steps.push_back(talked);
    const Finder door = [](GameRoad& road) -> engine::Node* {
        SceneryNode* node = sceneryNode(road, ActType_Scene, "back");
        return node ? node->getButton() : nullptr;
    };
    RoadStep pointed =
        step("guide's door step", "Guide", [](GameRoad& road) { return guideShowing(road, kGuideDoorStep) != nullptr; },
             {guidedSwipe("a swipe toward the door", kGuideCallStep, kSwipeLength)});
    pointed.keeps = [door](GameRoad& road) { return guideOver(road, kGuideDoorStep, door(road)); };
    steps.push_back(pointed);
    RoadStep out = step("guide's swipe on the street", "Guide",
                        [](GameRoad& road) {
                            return atLocation(road, kFirstStreet) && guideShowing(road, kGuideStreetStep) != nullptr;
                        },
                        {guidedTap("the home's door", kGuideDoorStep, door)});
    out.keeps = [](GameRoad& road) {
        return kept("location", kFirstStreet, UserDB::getInstance()->getCurLocation(),
                    road.peers().world().data().role.cur_scene_id());
    };
    steps.push_back(out);
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    addCallAtHome(steps);
    // The guide's swipe on the street leads to the station at its left end.
    const Finder station = [](GameRoad& road) -> engine::Node* {
        SceneryNode* node = sceneryNode(road, ActType_List, kStation);
        return node ? node->getButton() : nullptr;
    };
    RoadStep stationPointed = step("guide's station step", "Guide",
                                   [](GameRoad& road) { return guideShowing(road, kGuideStationStep) != nullptr; },
                                   {guidedSwipe("a swipe toward the station", kGuideStreetStep, kSwipeLength)});
    stationPointed.keeps = [station](GameRoad& road) { return guideOver(road, kGuideStationStep, station(road)); };
    steps.push_back(stationPointed);
    // The station's menu under the guide's step: Riverside's entry, tapped in the hole, leads to the district, where
    // the trip's part is done and the guide shows its swipe toward the magazine office.
    const Finder riverside = [](GameRoad& road) { return listEntry(road, kRiverside); };
    // The menu's entries grow from nothing as they fan out: the step waits for them to stand at full size.
    const auto fannedOut = [riverside](GameRoad& road) {
        auto* shown = dynamic_cast<BaseButton*>(riverside(road));
        if (!shown || shown->getBtnSize().width <= 0)
            return false;
        const engine::Vec2 low = shown->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 high = shown->convertToWorldSpace(engine::Vec2(shown->getBtnSize().width, 0));
        return high.x - low.x >= shown->getBtnSize().width - 0.5f;
    };
    RoadStep districts =
        step("guide's station menu", "Guide",
             [fannedOut](GameRoad& road) { return guideShowing(road, kGuideListStep) != nullptr && fannedOut(road); },
             {guidedTap("the station", kGuideStationStep, station)});
    districts.keeps = [riverside](GameRoad& road) { return guideOver(road, kGuideListStep, riverside(road)); };
    steps.push_back(districts);
    RoadStep arrived = step(
        "guide's swipe at Riverside", "Guide",
        [](GameRoad& road) { return atLocation(road, kRiverside) && guideShowing(road, kGuideRightStep) != nullptr; },
        {guidedTap("the menu's entry " + std::to_string(kRiverside), kGuideListStep, riverside)});
    arrived.keeps = [](GameRoad& road) { return taskPart(road, kRiverside, 1); };
    steps.push_back(arrived);
    const Finder office = [](GameRoad& road) -> engine::Node* {
        SceneryNode* node = sceneryNode(road, ActType_Scene, std::to_string(kOffice));
        return node ? node->getButton() : nullptr;
    };
    RoadStep officePointed = step(
        "guide's office step", "Guide", [](GameRoad& road) { return guideShowing(road, kGuideOfficeStep) != nullptr; },
        {guidedSwipe("a swipe toward the office", kGuideRightStep, -kSwipeLength / 2),
         settled("the office's button", office), guidedSwipe("a short swipe", kGuideRightStep, -kSwipeLength / 15)});
    officePointed.keeps = [office](GameRoad& road) { return guideOver(road, kGuideOfficeStep, office(road)); };
    steps.push_back(officePointed);
    RoadStep inOffice = step("Magazine Office", "HomeScene", [](GameRoad& road) { return atLocation(road, kOffice); },
                             {guidedTap("the office's button", kGuideOfficeStep, office)});
    inOffice.keeps = [](GameRoad& road) { return taskPart(road, kOffice, 2); };
    steps.push_back(inOffice);
    auto late = std::make_shared<Drops>();
    for (RoadStep& shot : officeSteps(late))
        steps.push_back(std::move(shot));
    // The eighth task's strip: its tap ends the task, the ninth (back to the street) begins with a strip that
    // closes by itself, and the guide shows its swipe toward the office's door; the drops collect themselves.
    auto eighthCoins = std::make_shared<long long>(0);
    RoadStep eighth = step("guide's swipe out of the office", "Guide",
                           [](GameRoad& road) { return guideShowing(road, kGuideLeftStep) && !dropsLying(road); },
                           {tap("the eighth task's strip", stripWaiting), awaitDrops("the eighth task's drops")});
    eighth.begin = [eighthCoins, late](GameRoad&) { *eighthCoins = coins() + uncollected(*late); };
    eighth.change.coins = kTripCoins;
    eighth.unsent.coins = kTripCoins; // collected after the completion went up
    eighth.keeps = [eighthCoins](GameRoad& road) {
        std::string wrong = taskPart(road, kOffice, 0, kHomeTripTask);
        return wrong.empty() ? kept("coins", *eighthCoins + kTripCoins, coins(), *eighthCoins + kTripCoins) : wrong;
    };
    steps.push_back(eighth);
    // Swipes to the office's left end point at its door, which leads out to Riverside; there the guide's swipe to
    // the district's left end points at its station.
    const Finder officeDoor = [](GameRoad& road) -> engine::Node* {
        SceneryNode* node = sceneryNode(road, ActType_Scene, "back");
        return node ? node->getButton() : nullptr;
    };
    RoadStep door = swipedTo("guide's office door step", "a swipe toward the door", kGuideLeftStep, kSwipeLength,
                             kGuideOutStep, officeDoor, kOffice, 0, kHomeTripTask);
    steps.push_back(door);
    RoadStep back = step(
        "guide's swipe back at Riverside", "Guide",
        [](GameRoad& road) { return atLocation(road, kRiverside) && guideShowing(road, kGuideBackStep) != nullptr; },
        {guidedTap("the office's door", kGuideOutStep, officeDoor)});
    back.keeps = [](GameRoad& road) { return taskPart(road, kRiverside, 0, kHomeTripTask); };
    steps.push_back(back);
    const Finder riversideStation = [](GameRoad& road) -> engine::Node* {
        SceneryNode* node = sceneryNode(road, ActType_List, kRiversideStation);
        return node ? node->getButton() : nullptr;
    };
    RoadStep riversideBus = swipedTo("guide's Riverside station step", "a swipe toward the station", kGuideBackStep,
                                     kSwipeLength, kGuideBusStep, riversideStation, kRiverside, 0, kHomeTripTask);
    steps.push_back(riversideBus);
    // The station in the hole opens its menu (which closes the guide's step); its street entry ends the ninth task.
    const Finder streetEntry = [](GameRoad& road) { return listEntry(road, kFirstStreet); };
    RoadStep menu = step("Riverside's station menu", "ListButton",
                         [streetEntry](GameRoad& road) { return streetEntry(road) && !road.findFirst<Guide>(); },
                         {guidedTap("Riverside's station", kGuideBusStep, riversideStation)});
    steps.push_back(menu);
    auto ninthCoins = std::make_shared<long long>(0);
    RoadStep ninth = tripReward("ninth task's reward", kCallTask, ninthCoins);
    ninth.moves.insert(ninth.moves.begin(), tap("the menu's street entry", streetEntry));
    ninth.moves.push_back(awaitDrops("the reward's drops")); // some fall on the street's locked buttons
    ninth.change.coins = kTripCoins;
    ninth.unsent.coins = kTripCoins; // collected after the completion went up
    ninth.keeps = [ninthCoins](GameRoad& road) {
        std::string wrong = kept("coins", *ninthCoins + kTripCoins, coins(), *ninthCoins + kTripCoins);
        return wrong.empty() ? kept("main task", kCallTask, UserDB::getInstance()->getMainTaskId(),
                                    road.peers().world().data().role.cur_main_task_id()) +
                                   kept("location", kFirstStreet, UserDB::getInstance()->getCurLocation(),
                                        road.peers().world().data().role.cur_scene_id())
                             : wrong;
    };
    steps.push_back(ninth);

    // The tenth task starts with a phone call, which rings at a city location such as the street; its bar takes
    // every touch until answered (or until it answers itself after five rings).
    const auto call = [](GameRoad& road) { return road.findFirst<IncomingTelegramBar>(); };
    steps.push_back(step(
        "incoming call", "IncomingTelegramBar", [call](GameRoad& road) { return call(road) != nullptr; }, {}, 0.2));
    RoadMove answer;
    answer.what = "the call's phone";
    answer.run = [call](GameRoad& road, std::string& how) {
        IncomingTelegramBar* bar = call(road);
        if (bar && bar->getIsOpen()) {
            how = "the call answered itself after its rings";
            return MoveResult::Done;
        }
        // The bar slides in from the right edge: its phone is tapped once a player can reach it.
        if (!bar || !bar->getPhoneIcon() || !GameRoad::inWindow(GameRoad::middleOf(bar->getPhoneIcon())) ||
            !road.tapNode(bar->getPhoneIcon()))
            return MoveResult::Wait;
        how = "tapped the call's phone";
        return MoveResult::Done;
    };
    steps.push_back(step("phone dialogue", "DialoguePhone",
                         [](GameRoad& road) {
                             DialoguePhone* phone = road.findFirst<DialoguePhone>();
                             return phone && phone->getIsOpen() && !phone->getIsScaleAct();
                         },
                         {answer}));
    const auto started = [call](GameRoad& road) {
        return UserDB::getInstance()->getMainTaskId() == kCallTask && UserDB::getInstance()->getChildTaskId() == 0 &&
               !call(road) && !road.findFirst<TaskProgressBar>();
    };
    RoadStep answered = step("call answered", "HomeScene", started, {playTask("the phone dialogue", started)});
    // The call's first choice tells the server Ada's relation (its update-relation code): she stays a friend on both
    // sides.
    answered.keeps = [](GameRoad& road) -> std::string {
        std::string wrong;
        if (!road.repliedInStep(HandlerGame::kAddFriendCmdId))
            wrong = "the call's relation choice told the server nothing";
        const FriendDB::Friend ada = FriendDB::getInstance()->getPlayerFriendDataById(kAda);
        const standin::WorldData world = road.peers().world().data();
        const bool befriended =
            std::any_of(world.friends.begin(), world.friends.end(),
                        [](const protodata::PlayerDataPro& f) { return f.uid() == kAda && f.friendtype() == 1; });
        if (wrong.empty() && (!ada || !befriended))
            wrong = std::string("Ada is not a friend after the call") + (ada ? "" : " on the client") +
                    (befriended ? "" : " in the world");
        return wrong;
    };
    steps.push_back(answered);
    // The tenth task's trip: the street's plane list to the square; its strip, its reward.
    RoadStep square = step(
        "Sample Square", "HomeScene", [](GameRoad& road) { return atLocation(road, kSquare); },
        travelBy("the street's plane list", kSquare));
    square.keeps = [](GameRoad& road) {
        return kept("location", kSquare, UserDB::getInstance()->getCurLocation(),
                    road.peers().world().data().role.cur_scene_id());
    };
    steps.push_back(square);
    auto tenthCoins = std::make_shared<long long>(0);
    RoadStep tenth = tripReward("tenth task's reward", kCallTask + 1, tenthCoins);
    tenth.moves.push_back(collectDrops("the reward's drops"));
    tenth.change.coins = kTripCoins;
    tenth.unsent.coins = kTripCoins; // collected after the completion went up
    tenth.keeps = [tenthCoins](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        // The completion carried the record before the drops were collected.
        std::string wrong = kept("coins", *tenthCoins + kTripCoins, coins(), world.role.money() + kTripCoins);
        if (wrong.empty())
            wrong =
                kept("main task", kCallTask + 1, UserDB::getInstance()->getMainTaskId(), world.role.cur_main_task_id());
        return wrong;
    };
    steps.push_back(tenth);

    // The bin drops what it holds (a few coins, experience, now and then stamina): each drop is tapped up and its
    // coins reach the player.
    auto before = std::make_shared<long long>(0);
    auto dropped = std::make_shared<long long>(-1);
    auto droppedExp = std::make_shared<long long>(0);
    auto droppedStamina = std::make_shared<long long>(0);
    const Finder binNode = [](GameRoad& road) -> engine::Node* {
        return sceneryNode(road, ActType_Collection, kSquareBin);
    };
    RoadMove binInView = scrollTo("the square's bin", binNode);
    RoadMove bin = tap("the square's bin", binNode);
    RoadMove counted;
    counted.what = "the bin's drops counted";
    counted.run = [dropped, droppedExp, droppedStamina](GameRoad& road, std::string& how) {
        *dropped = moneyLying(road);
        *droppedExp = uncollected(drops(road, FallType_Exp));
        *droppedStamina = uncollected(drops(road, FallType_Stamina));
        how = "the bin dropped " + std::to_string(*dropped) + " coins";
        return MoveResult::Done;
    };
    RoadStep collected =
        step("falling collectibles collected", "HomeScene", [](GameRoad& road) { return moneyLying(road) == 0; },
             {binInView, bin, counted, collectDrops("the bin's drops")});
    collected.begin = [before](GameRoad&) { *before = coins(); };
    collected.changeOf = [dropped, droppedExp, droppedStamina](GameRoad&) {
        RoadChange paid;
        paid.coins = *dropped;
        paid.exp = *droppedExp;
        paid.stamina = *droppedStamina;
        return paid;
    };
    collected.keeps = [before, dropped](GameRoad& road) {
        return kept("coins", *before + *dropped, coins(), *before + *dropped) + shownCoins(road, *before + *dropped);
    };
    steps.push_back(collected);

    // The square's rubbish is the player's own garbage: cleaning it tells the world, which pays its reward.
    auto beforeClean = std::make_shared<long long>(0);
    RoadStep cleaned = step(
        "rubbish cleaned", "HomeScene",
        [](GameRoad& road) { return road.repliedInStep(HandlerGame::kCleanGarbageCmdId) && moneyLying(road) == 0; },
        {tap("the square's rubbish",
             [](GameRoad& road) -> engine::Node* {
                 SceneryNode* node = dynamic_cast<SceneryNode*>(road.findInScene([](engine::Node* n) {
                     auto* rubbish = dynamic_cast<SceneryNode*>(n);
                     return rubbish && rubbish->getactionType() == ActType_Rubbish && rubbish->isEffectivelyVisible();
                 }));
                 return node ? node->getRubbishButton() : nullptr;
             }),
         collectDrops("the rubbish reward's drops")});
    cleaned.begin = [beforeClean](GameRoad&) { *beforeClean = coins(); };
    cleaned.change.coins = kRubbishReward;
    cleaned.keeps = [beforeClean](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        for (int garbage : world.ownGarbage) {
            if (garbage == kSquareRubbish)
                return std::string("the square's garbage still lies in the world");
        }
        return kept("coins", *beforeClean + kRubbishReward, coins(), world.role.money()) +
               shownCoins(road, *beforeClean + kRubbishReward);
    };
    steps.push_back(cleaned);

    // Back to the street.
    steps.push_back(step(
        "back to the street from the square", "HomeScene",
        [](GameRoad& road) { return atLocation(road, kFirstStreet); },
        travelBy("the square's travel list", kFirstStreet)));
    // Back on the street, the goals and achievements pop the sixth task unlocked, through the bottom bar's goals
    // button, its achievements tab, then closed.
    const auto goals = [](GameRoad& road) { return road.findFirst<TaskPop>(); };
    steps.push_back(step("goals pop", "TaskPop", [goals](GameRoad& road) { return goals(road) != nullptr; },
                         {tap("the bottom bar's goals button", [](GameRoad& road) -> engine::Node* {
                             BottomBar* bar = road.findFirst<BottomBar>();
                             return bar ? bar->getTaskButton() : nullptr;
                         })}));
    steps.push_back(step("achievements", "TaskPop",
                         [goals](GameRoad& road) {
                             TaskPop* pop = goals(road);
                             return pop && pop->getCurTableDataType() == TableData_Achieve;
                         },
                         {tap("the goals pop's achievements tab", [goals](GameRoad& road) -> engine::Node* {
                             TaskPop* pop = goals(road);
                             return pop && pop->getTabGroup() ? pop->getTabGroup()->getTabByIndex(kAchievementsTab)
                                                              : nullptr;
                         })}));
    steps.push_back(step("goals pop closed", "HomeScene", [goals](GameRoad& road) { return goals(road) == nullptr; },
                         {tap("the goals pop's close button", [goals](GameRoad& road) -> engine::Node* {
                             TaskPop* pop = goals(road);
                             return pop ? pop->getCloseButton() : nullptr;
                         })}));
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The first task opens the Sample Square, which the street's plane list reaches, and Riverside with its
        // office, which the station reaches; the square's rubbish is the player's own garbage.
        openWithFirstTask(data,
                          std::to_string(kSquare) + "," + std::to_string(kRiverside) + "," + std::to_string(kOffice));
        data.ownGarbage.push_back(kSquareRubbish);
        // The seventh task: Riverside's office; the eighth: the photo shoot there; the ninth: back to the street by
        // Riverside's station; the tenth: Ada's call (content talk 6), then the square.
        data.tasks.push_back(officeTask());
        data.tasks.push_back(shootTask());
        data.tasks.push_back(tripTask(kHomeTripTask, kFirstStreet, "Back to Maple Street", kTripCoins));
        data.tasks.push_back(tripTask(kCallTask, kSquare, "Meet Ada on the Sample Square", kTripCoins));
        data.tasks.back().set_startdata(std::to_string(kAda) + ":0@6");
    });
}

} // namespace

RoadChapter sceneryChapter() {
    return RoadChapter{"scenery", "Scenery play", {"story"}, makeSteps, prepare};
}

} // namespace player
