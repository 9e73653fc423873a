// The story: a new role's day begins at the café, each step under the newbie guide: the first task's start talk with
// Ann and its choice, its marker, its strip with the reward and the level-up pop its experience brings; the second
// task's talk, its markers at the room's right and left ends after a swipe to each, its strip; the third task's swipe
// to the door, the door, and its strip on the street; the fourth task's start talk on the street and its way into the
// café; the fifth task's way out and home; at home the sixth task's marker after a swipe, its clothing child unlocking
// the bottom bar's goals and wardrobe buttons, the wardrobe through its button, where the task's clothing is put on,
// each under the guide's step; the task bar item folded and unfolded while the sixth task's strip waits; the sixth
// task's reward at home (the scenery chapter plays the goals pop the task unlocked).

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryNode.h"
#include "src/shop/NewClothesScene.h"
#include "src/store/ItemData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/Guide.h"
#include "src/task/GuideManager.h"
#include "src/task/ShowRoom.h"
#include "src/task/TaskBar.h"
#include "src/task/TaskItem.h"
#include "src/task/TaskProgressBar.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kCafe = 13;              // the Harbour Cafe, where a new role starts and the first three tasks play
constexpr int kCafeMarker = 1;         // the café's markers: amid the room, in sight on arrival,
constexpr int kRightEndMarker = 2;     // at its right end,
constexpr int kLeftEndMarker = 3;      // and at its left end, beside the door
constexpr int kFirstTaskCoins = 100;   // the first task's reward ("r100#20s5" in the world's task records)
constexpr int kFirstTaskExp = 20;      // with its experience, which makes level 2,
constexpr int kFirstTaskStamina = 5;   // and its stamina
constexpr int kLevelTwoCoins = 150;    // the level-up reward of level 2: 50 a level and 50 a level before it
constexpr int kLevelTwoStamina = 17;   // 15 and the level, and one premium currency
constexpr int kLastTask = 6;           // the world's last main task: its second part is a clothing to put on
constexpr int kShowCoins = 50;         // the reward show waiting at the first home ("50,0,0,0")
constexpr int kTaskCoins = 60;         // the reward of the second to sixth tasks ("r60")
constexpr int kTaskClothing = 39;      // the satin shirt the sixth task gives and asks the player to put on, which the
                                       // guide knows
constexpr int kTopsTab = 1;            // the wardrobe's tab of tops
constexpr int kShopTask = 4;           // its start talk on the street, then into the shop: both guided
constexpr int kStreetTask = 3;         // out of the café to the street, where its strip waits for the guide's tap
constexpr int kGuideStripStep = 13;    // the guide's step over that strip
constexpr int kGuideTalkStep = 14;     // the guide's step over the start talk's figure,
constexpr int kGuideShopStep = 15;     // and over the street's scene button to the shop
constexpr int kHomeTask = 5;           // out of the shop, then home: both guided
constexpr int kGuideExitStep = 16;     // the guide's step over the shop's way back to the street,
constexpr int kGuideHomeStep = 17;     // and over the street's scene button to the first home
constexpr int kFirstHome = 12;         // the first home, a door away from the street
constexpr int kGuideSwipeStep = 18;    // the sixth task's guide steps: a swipe across the home,
constexpr int kGuideMarkerStep = 19;   // its marker,
constexpr int kGuideWardrobeStep = 20; // the wardrobe button,
constexpr int kGuideClothingStep = 21; // the wardrobe's first item
constexpr int kGuideSubmitStep = 22;   // and its submit button
constexpr float kSwipeLength = 600;    // a swipe of the finger across most of the window
// What a marker asks: one step each, as the experience its drops bring keeps the player on level 2 for the day.
constexpr int kMarkerStamina = 1;

UserData* player() {
    return UserDB::getInstance()->getUserData();
}

BottomBar* bottomBar(GameRoad& road) {
    return road.findFirst<BottomBar>();
}

// The task bar's first item, or null.
TaskItem* firstTaskItem(GameRoad& road) {
    TaskBar* bar = road.findFirst<TaskBar>();
    return bar && !bar->getItems().empty() ? bar->getItems().front().get() : nullptr;
}

// A task's coins: dropped by its strip and collected, on the client; the world holds the record the completion
// carried, taken before the drops were collected (it hears of them with the next request).
std::string coinsKept(GameRoad& road, long long before, int reward) {
    const long long client = player()->getmoney();
    const long long world = road.peers().world().data().role.money();
    if (client == before + reward && world == before)
        return std::string();
    return "coins: " + std::to_string(before + reward) + " expected on the client, " + std::to_string(before) +
           " in the world; " + std::to_string(client) + " on the client, " + std::to_string(world) + " in the world";
}

// The story after a task on the client and in the world: the next task on both sides and the tasks the world took.
std::string taskKept(GameRoad& road, int nextTask, size_t completed) {
    const standin::WorldData world = road.peers().world().data();
    std::string wrong =
        kept("main task", nextTask, UserDB::getInstance()->getMainTaskId(), world.role.cur_main_task_id());
    if (wrong.empty() && world.completedTasks.size() != completed)
        wrong = std::to_string(world.completedTasks.size()) + " tasks completed in the world, " +
                std::to_string(completed) + " expected";
    return wrong;
}

// What a task of the second to sixth pays: its coins, collected after its completion went up, and the story on the
// next task. The world took every main task so far.
void paysTask(RoadStep& played, int task) {
    auto before = std::make_shared<long long>(0);
    played.begin = [before](GameRoad&) { *before = player()->getmoney(); };
    played.change.coins = kTaskCoins;
    played.unsent.coins = kTaskCoins;
    played.keeps = [before, task](GameRoad& road) {
        const std::string wrong = coinsKept(road, *before, kTaskCoins);
        return wrong.empty() ? taskKept(road, task + 1, static_cast<size_t>(task)) : wrong;
    };
}

// The street's shown scene button to `location`, unlocked, or null.
engine::Node* sceneButtonTo(GameRoad& road, int location) {
    auto* node = dynamic_cast<SceneryNode*>(road.findInScene([location](engine::Node* n) {
        auto* scenery = dynamic_cast<SceneryNode*>(n);
        return scenery && scenery->getButton() && scenery->getLocationId() == location;
    }));
    return node && !node->getisLock() ? node->getButton() : nullptr;
}

// The task's progress strip while it waits for a tap, or null.
engine::Node* stripWaiting(GameRoad& road) {
    TaskProgressBar* strip = road.findFirst<TaskProgressBar>();
    return strip && !strip->getAutoClose() ? strip->getBarBg() : nullptr;
}

bool taskAt(int main, int child) {
    return UserDB::getInstance()->getMainTaskId() == main && UserDB::getInstance()->getChildTaskId() == child;
}

// Empty when the task stands at `main`, part `child` on the client, the world on the same main task; else what differs.
std::string taskState(GameRoad& road, int main, int child) {
    std::string wrong = kept("main task", main, UserDB::getInstance()->getMainTaskId(),
                             road.peers().world().data().role.cur_main_task_id());
    if (wrong.empty() && !taskAt(main, child))
        wrong = "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", " +
                std::to_string(child) + " expected";
    return wrong;
}

// The closed bubble of a start talk's figure, or null.
engine::Node* closedTalk(GameRoad& road) {
    DialogueTalk* bubble = road.findFirst<DialogueTalk>();
    return bubble && !bubble->getIsOpen() ? bubble->getBubbleSprite() : nullptr;
}

// The open start talk's first choice once it takes a tap, or null.
engine::Node* talkChoice(GameRoad& road) {
    const std::vector<BaseButton*> choices = openChoices(road.findFirst<DialogueTalk>());
    return choices.empty() ? nullptr : choices.front();
}

// The café's door back to the street, or null.
engine::Node* cafeDoor(GameRoad& road) {
    return sceneButtonTo(road, kFirstStreet);
}

// A step reached once the guide's overlay shows `guideStep` after `moves`, its hole over what `target` finds and the
// task at `main`, part `child` on both sides.
RoadStep guided(std::string name, int guideStep, Finder target, int main, int child, std::vector<RoadMove> moves) {
    RoadStep made = step(
        std::move(name), "Guide", [guideStep](GameRoad& road) { return guideShowing(road, guideStep) != nullptr; },
        std::move(moves));
    made.keeps = [guideStep, target, main, child](GameRoad& road) {
        const std::string wrong = guideOver(road, guideStep, target(road));
        return wrong.empty() ? taskState(road, main, child) : wrong;
    };
    return made;
}

// A step reached once the guide's swipe step `guideStep` shows after `moves`: its hole amid the window (the swipe
// starts there) and, with `side`, the running marker past the window's right (1) or left (-1) edge, which the swipe
// brings into sight; the task at `main`, part `child` on both sides.
RoadStep swipeStep(std::string name, int guideStep, int side, int main, int child, std::vector<RoadMove> moves) {
    RoadStep made = step(
        std::move(name), "Guide", [guideStep](GameRoad& road) { return guideShowing(road, guideStep) != nullptr; },
        std::move(moves));
    made.keeps = [guideStep, side, main, child](GameRoad& road) {
        Guide* guide = guideShowing(road, guideStep);
        engine::Node* hole = guide ? guide->getHole() : nullptr;
        if (!hole)
            return "the guide's step " + std::to_string(guideStep) + " is not shown";
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        const engine::Vec2 middle = GameRoad::middleOf(hole);
        if (std::abs(middle.x - window.width / 2) > window.width / 4 ||
            std::abs(middle.y - window.height / 2) > window.height / 4)
            return "the guide's swipe step " + std::to_string(guideStep) + " has its hole's middle at (" +
                   std::to_string(static_cast<int>(middle.x)) + ", " + std::to_string(static_cast<int>(middle.y)) +
                   "), not amid the window";
        if (side != 0) {
            engine::Node* marker = pointBubble(road);
            const float x = marker ? GameRoad::middleOf(marker).x : 0;
            if (!marker || (side > 0 ? x <= window.width : x >= 0))
                return std::string(marker ? "the marker already shows" : "no marker runs") +
                       " before the swipe to the " + (side > 0 ? "right" : "left") + " end";
        }
        return taskState(road, main, child);
    };
    return made;
}

// Taps a marker's bubble, after the guide's step over it, until its part of the task `main` is done: the task on part
// `child` or the part's strip sliding in. The drops are left to collect themselves: the part's strip, which the next
// guide step points at, may slide in under a tap meant for one.
std::vector<RoadMove> finishMarker(int guideStep, int main, int child) {
    return {guidedTap("the marker's bubble", guideStep, pointBubble),
            tapPointers(
                "the marker",
                [main, child](GameRoad& road) {
                    return taskAt(main, child) || road.findFirst<TaskProgressBar>() != nullptr;
                },
                false),
            awaitDrops("the marker's drops")};
}

// The opening at the café, where a new role starts, each under the guide's step: the first task's start talk with Ann
// and its choice, its marker (pointed at again once its bubble opens), its strip with the reward, the level-up pop; the
// second task's talk, its markers at the room's right end and at its left end (a swipe to each first), its strip; the
// third task's swipe to the door and the door, out to the street, where its strip waits.
void addCafeOpening(std::vector<RoadStep>& steps) {
    steps.push_back(guided("guide's talk step with Ann", 1, closedTalk, 1, -1, {}));
    steps.push_back(guided("guide's choice step", 2, talkChoice, 1, -1, {guidedTap("Ann's bubble", 1, closedTalk)}));
    steps.push_back(
        guided("guide's marker step", 3, pointBubble, 1, 0, {guidedTap("the talk's choice", 2, talkChoice)}));
    steps.push_back(
        guided("guide's marker step again", 36, pointBubble, 1, 0, {guidedTap("the marker", 3, pointBubble)}));
    RoadStep firstStrip = guided("guide's strip step", 4, stripWaiting, 1, 1, finishMarker(36, 1, 1));
    firstStrip.randomDrops = true; // each tap on the marker drops a few coins, experience, now and then stamina
    steps.push_back(firstStrip);
    // The strip's tap in the hole grants the reward and sends CompleteTask; its experience makes level 2, whose pop
    // shows above the guide's overlay (the second task's talk step waits below it), then closes with its OK. The drops
    // collect themselves meanwhile.
    auto coinsBefore = std::make_shared<long long>(0);
    const auto levelPop = [](GameRoad& road) { return road.findFirst<GeneralPop>() != nullptr; };
    RoadStep levelUp =
        step("level-up pop", "GeneralPop", levelPop,
             {guidedTap("the task's progress strip", 4, stripWaiting), awaitDrops("the reward's drops")});
    levelUp.begin = [coinsBefore](GameRoad&) { *coinsBefore = player()->getmoney(); };
    levelUp.change = {kFirstTaskCoins, 0, kFirstTaskStamina, kFirstTaskExp, 0};
    levelUp.worldLags = true; // the drops may collect themselves before or after the completion's reply
    steps.push_back(levelUp);
    const auto completed = [](GameRoad& road) {
        return road.findFirst<GeneralPop>() == nullptr && UserDB::getInstance()->getMainTaskId() == 2;
    };
    RoadStep reward = step("story task's reward", "HomeScene", completed, {playTask("the level-up pop", completed)});
    reward.change = {kLevelTwoCoins, 1, kLevelTwoStamina, 0, 0};
    // The task's coins and the rise to level 2 with the level's coins on the client (the world hears of the drops
    // and the level's coins with a later request: the trip out of the café checks them there), the task taken once
    // and the story on its second task.
    reward.worldLags = true;
    reward.keeps = [coinsBefore](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        std::string wrong;
        if (player()->getmoney() != *coinsBefore + kFirstTaskCoins + kLevelTwoCoins)
            wrong = "coins: " + std::to_string(*coinsBefore + kFirstTaskCoins + kLevelTwoCoins) +
                    " expected on the client, " + std::to_string(player()->getmoney()) + " there";
        if (wrong.empty())
            wrong = kept("level", 2, player()->getlevel(), world.role.level());
        if (wrong.empty())
            wrong = taskKept(road, 2, 1);
        return wrong;
    };
    steps.push_back(reward);

    steps.push_back(guided("guide's talk step again", 5, closedTalk, 2, -1, {}));
    steps.push_back(swipeStep("guide's swipe to the right end", 6, 1, 2, 0,
                              {guidedTap("Ann's bubble", 5, closedTalk), playTask("the start talk", [](GameRoad& road) {
                                   return guideShowing(road, 6) != nullptr;
                               })}));
    steps.push_back(guided("guide's marker at the right end", 7, pointBubble, 2, 0,
                           {guidedSwipe("a swipe to the room's right end", 6, -kSwipeLength)}));
    steps.push_back(
        guided("guide's right marker again", 37, pointBubble, 2, 0, {guidedTap("the marker", 7, pointBubble)}));
    RoadStep toLeft = swipeStep("guide's swipe to the left end", 8, -1, 2, 1, finishMarker(37, 2, 1));
    toLeft.randomDrops = true;
    steps.push_back(toLeft);
    steps.push_back(guided("guide's marker at the left end", 9, pointBubble, 2, 1,
                           {guidedSwipe("a swipe to the room's left end", 8, kSwipeLength)}));
    steps.push_back(
        guided("guide's left marker again", 38, pointBubble, 2, 1, {guidedTap("the marker", 9, pointBubble)}));
    RoadStep secondStrip = guided("guide's strip step again", 10, stripWaiting, 2, 2, finishMarker(38, 2, 2));
    secondStrip.randomDrops = true;
    steps.push_back(secondStrip);
    // The strip's tap completes the second task; the third, out of the café, begins at once with the guide's swipe
    // toward the door, which the overlay leaves to the drops to collect themselves.
    RoadStep second =
        swipeStep("story task 2", 11, 0, kStreetTask, 0,
                  {guidedTap("the task's progress strip", 10, stripWaiting), awaitDrops("the reward's drops")});
    const auto toDoor = second.keeps;
    paysTask(second, 2);
    const auto paid = second.keeps;
    second.keeps = [toDoor, paid](GameRoad& road) {
        const std::string wrong = paid(road);
        return wrong.empty() ? toDoor(road) : wrong;
    };
    steps.push_back(second);
    steps.push_back(guided("guide's café door step", 12, cafeDoor, kStreetTask, 0,
                           {guidedSwipe("a swipe to the room's left end", 11, kSwipeLength)}));
    // Out by the door in the hole: on the street the task's strip waits for the guide's tap. The location change
    // carries the player's record: the world holds the client's coins.
    RoadStep street =
        step("back to the street", "Guide",
             [](GameRoad& road) {
                 HomeScene* home = road.layerAs<HomeScene>();
                 return home && home->getLocationId() == kFirstStreet && guideShowing(road, kGuideStripStep) != nullptr;
             },
             {guidedTap("the café's door", 12, cafeDoor)});
    street.keeps = [](GameRoad& road) {
        std::string wrong = guideOver(road, kGuideStripStep, stripWaiting(road));
        if (wrong.empty())
            wrong = taskState(road, kStreetTask, 1);
        if (wrong.empty())
            wrong = kept("location", kFirstStreet, UserDB::getInstance()->getCurLocation(),
                         road.peers().world().data().role.cur_scene_id());
        const long long coins = player()->getmoney();
        return wrong.empty() ? kept("coins", coins, coins, road.peers().world().data().role.money()) : wrong;
    };
    steps.push_back(street);
    // The strip's tap in the hole completes the task; the next task's start talk opens the guide's next step over the
    // drops the reward leaves.
    const auto done = [](GameRoad& road) {
        return UserDB::getInstance()->getMainTaskId() == kShopTask && !road.findFirst<GeneralPop>() &&
               !road.findFirst<TaskProgressBar>();
    };
    RoadStep third = step("story task " + std::to_string(kStreetTask), "HomeScene", done,
                          {guidedTap("the task's progress strip", kGuideStripStep, stripWaiting),
                           playTask("the task's strip", done), awaitDrops("the reward's drops")});
    paysTask(third, kStreetTask);
    steps.push_back(third);
}

// The fourth task as the guide leads it: the overlay over the start talk's figure on the street, the tap on its
// bubble in the hole and the talk; the overlay over the scene button to the shop, the tap in the hole and the task's
// strip there; then back to the street.
void addGuidedShopTask(std::vector<RoadStep>& steps) {
    RoadStep talk = step("guide's talk step", "Guide",
                         [](GameRoad& road) { return guideShowing(road, kGuideTalkStep) != nullptr; });
    talk.keeps = [](GameRoad& road) {
        std::string wrong = kept("main task", kShopTask, UserDB::getInstance()->getMainTaskId(),
                                 road.peers().world().data().role.cur_main_task_id());
        if (wrong.empty() && !taskAt(kShopTask, -1))
            wrong = "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", -1 expected";
        return wrong;
    };
    steps.push_back(talk);
    const auto shopPointed = [](GameRoad& road) { return guideShowing(road, kGuideShopStep) != nullptr; };
    RoadStep pointed = step("guide's shop step", "Guide", shopPointed,
                            {guidedTap("the start talk's bubble", kGuideTalkStep,
                                       [](GameRoad& road) -> engine::Node* {
                                           DialogueTalk* bubble = road.findFirst<DialogueTalk>();
                                           return bubble && !bubble->getIsOpen() ? bubble->getBubbleSprite() : nullptr;
                                       }),
                             playTask("the start talk", shopPointed)});
    pointed.keeps = [](GameRoad& road) {
        std::string wrong = guideOver(road, kGuideShopStep, sceneButtonTo(road, kCafe));
        if (wrong.empty() && !taskAt(kShopTask, 0))
            wrong = "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", 0 expected";
        return wrong;
    };
    steps.push_back(pointed);
    const auto done = [](GameRoad& road) {
        HomeScene* home = road.layerAs<HomeScene>();
        return home && home->getLocationId() == kCafe && UserDB::getInstance()->getMainTaskId() == kShopTask + 1 &&
               !road.findFirst<GeneralPop>() && !guideShowing(road, kGuideShopStep);
    };
    RoadStep shop = step("story task " + std::to_string(kShopTask), "HomeScene", done,
                         {guidedTap("the street's scene button to the shop", kGuideShopStep,
                                    [](GameRoad& road) { return sceneButtonTo(road, kCafe); }),
                          playTask("the task's strip", done), awaitDrops("the reward's drops")});
    paysTask(shop, kShopTask);
    steps.push_back(shop);
}

// The fifth task as the guide leads it: out of the shop by its way back to the street, then home by the street's
// scene button to the first home, each in the hole of the guide's step; then back to the street by the home's door.
void addGuidedHomeTask(std::vector<RoadStep>& steps) {
    const auto shopExit = [](GameRoad& road) { return sceneButtonTo(road, kFirstStreet); };
    const auto homeDoor = [](GameRoad& road) { return sceneButtonTo(road, kFirstHome); };
    RoadStep out = step("guide's way out of the shop", "Guide",
                        [](GameRoad& road) { return guideShowing(road, kGuideExitStep) != nullptr; });
    out.keeps = [shopExit](GameRoad& road) {
        std::string wrong = guideOver(road, kGuideExitStep, shopExit(road));
        if (wrong.empty() && !taskAt(kHomeTask, 0))
            wrong = "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", 0 expected";
        return wrong;
    };
    steps.push_back(out);
    RoadStep street =
        step("guide's way home", "Guide",
             [](GameRoad& road) {
                 HomeScene* home = road.layerAs<HomeScene>();
                 return home && home->getLocationId() == kFirstStreet && guideShowing(road, kGuideHomeStep) != nullptr;
             },
             {guidedTap("the shop's way back to the street", kGuideExitStep, shopExit)});
    street.keeps = [homeDoor](GameRoad& road) {
        std::string wrong = guideOver(road, kGuideHomeStep, homeDoor(road));
        if (wrong.empty() && !taskAt(kHomeTask, 1))
            wrong = "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", 1 expected";
        return wrong.empty() ? kept("location", kFirstStreet, UserDB::getInstance()->getCurLocation(),
                                    road.peers().world().data().role.cur_scene_id())
                             : wrong;
    };
    steps.push_back(street);
    const auto done = [](GameRoad& road) {
        HomeScene* home = road.layerAs<HomeScene>();
        return home && home->getLocationId() == kFirstHome && UserDB::getInstance()->getMainTaskId() == kHomeTask + 1 &&
               !road.findFirst<GeneralPop>() && !road.findFirst<TaskProgressBar>();
    };
    // The first home's change-scene reply brings a reward show, which the game opens before the task's strip (no
    // guide step waits at that part of the task): its OK drops the coins the world already paid with the reply.
    const auto show = [](GameRoad& road) { return road.findFirst<ShowRoom>(); };
    auto arrival = std::make_shared<long long>(0);
    RoadStep shown = step("reward show", "ShowRoom",
                          [show](GameRoad& road) {
                              ShowRoom* room = show(road);
                              return room && room->isOpened();
                          },
                          {guidedTap("the street's scene button to the first home", kGuideHomeStep, homeDoor)});
    shown.begin = [arrival](GameRoad&) { *arrival = player()->getmoney(); };
    shown.change.coins = kShowCoins;
    steps.push_back(shown);
    RoadStep closed =
        step("reward show closed", "HomeScene", [show](GameRoad& road) { return !show(road); },
             {tap("the reward show's OK",
                  [show](GameRoad& road) -> engine::Node* {
                      ShowRoom* room = show(road);
                      return room && room->isOpened() && !room->isClosing() ? room->getOkButton() : nullptr;
                  }),
              collectDrops("the show's drops")});
    closed.keeps = [arrival](GameRoad& road) {
        return kept("coins", *arrival + kShowCoins, player()->getmoney(), road.peers().world().data().role.money()) +
               shownCoins(road, *arrival + kShowCoins);
    };
    steps.push_back(closed);
    RoadStep home = step("story task " + std::to_string(kHomeTask), "HomeScene", done,
                         {playTask("the task's strip", done), awaitDrops("the reward's drops")});
    paysTask(home, kHomeTask);
    steps.push_back(home);
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    addCafeOpening(steps);
    // The fourth and fifth tasks, led by the guide from the street into the shop, out of it and home.
    addGuidedShopTask(steps);
    addGuidedHomeTask(steps);
    // The sixth task at the first home: its marker, which the guide shows after a swipe across the room; its second
    // part, the clothing, unlocks the bottom bar's goals and wardrobe buttons, and the guide points at the wardrobe's.
    steps.push_back(step("guide's swipe across the home", "Guide", [](GameRoad& road) {
        return guideShowing(road, kGuideSwipeStep) != nullptr && taskAt(kLastTask, 0);
    }));
    RoadStep marker = step("guide's marker step", "Guide",
                           [](GameRoad& road) { return guideShowing(road, kGuideMarkerStep) != nullptr; },
                           {guidedSwipe("a swipe across the home", kGuideSwipeStep, -kSwipeLength)});
    marker.keeps = [](GameRoad& road) { return guideOver(road, kGuideMarkerStep, pointBubble(road)); };
    steps.push_back(marker);
    const auto unlocked = [](GameRoad& road) {
        BottomBar* bar = bottomBar(road);
        return bar && bar->getClothesButton() && bar->getClothesButton()->getBtnEnabled() && bar->getTaskButton() &&
               bar->getTaskButton()->getBtnEnabled() && guideShowing(road, kGuideWardrobeStep);
    };
    RoadStep sixth = step("wardrobe button unlocked", "Guide", unlocked,
                          {guidedTap("the marker's bubble", kGuideMarkerStep, pointBubble),
                           tapPointers("the marker", [](GameRoad&) { return taskAt(kLastTask, 1); }),
                           awaitDrops("the marker's last drops")});
    sixth.randomDrops = true; // each tap on the marker drops a few coins, experience, now and then stamina
    sixth.keeps = [](GameRoad& road) {
        std::string wrong = kept("sixth task's part", 1, UserDB::getInstance()->getChildTaskId(), 1);
        if (wrong.empty() && !UserDB::getInstance()->checkHasOwndClothes(kTaskClothing))
            wrong = "the task's clothing " + std::to_string(kTaskClothing) + " is not owned on the client";
        BottomBar* bar = bottomBar(road);
        if (wrong.empty())
            wrong = guideOver(road, kGuideWardrobeStep, bar ? bar->getClothesButton() : nullptr);
        return wrong.empty() ? taskKept(road, kLastTask, kLastTask - 1) : wrong;
    };
    steps.push_back(sixth);
    // The wardrobe through its unlocked button in the guide's hole; the task's clothing put on and submitted completes
    // the part and goes back to the home, where the task's strip waits.
    steps.push_back(
        step("wardrobe through its button", "NewClothesScene", running<NewClothesScene>(),
             {guidedTap("the bottom bar's wardrobe button", kGuideWardrobeStep, [](GameRoad& road) -> engine::Node* {
                 BottomBar* bar = bottomBar(road);
                 return bar ? bar->getClothesButton() : nullptr;
             })}));
    // The wardrobe opens with the guide's step over its first item: skipped, as the task's shirt is on another tab.
    // Picking the shirt there offers the guide's step over the submit button, tapped in its hole.
    steps.push_back(step(
        "guide's clothing step skipped", "NewClothesScene",
        [](GameRoad& road) {
            return road.layerAs<NewClothesScene>() && !road.findFirst<Guide>() &&
                   GuideManager::getInstance()->getPass() == false;
        },
        {tap("the guide's skip button", [](GameRoad& road) { return guideSkipButton(road, kGuideClothingStep); })}));
    std::vector<RoadMove> dressing = putOn("the satin shirt", kTopsTab, kTaskClothing);
    RoadStep submit = step("guide's submit step", "Guide",
                           [](GameRoad& road) { return guideShowing(road, kGuideSubmitStep) != nullptr; },
                           {dressing[0], dressing[1]});
    submit.keeps = [](GameRoad& road) {
        NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
        return guideOver(road, kGuideSubmitStep, wardrobe ? wardrobe->getSubmitButton() : nullptr);
    };
    steps.push_back(submit);
    RoadStep dressed =
        step("the task's clothing put on", "HomeScene",
             [](GameRoad& road) {
                 HomeScene* home = road.layerAs<HomeScene>();
                 return home && home->getLocationId() == kFirstHome && UserDB::getInstance()->getChildTaskId() == 2;
             },
             {guidedTap("the wardrobe's submit button", kGuideSubmitStep, [](GameRoad& road) {
                 NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                 return wardrobe ? static_cast<engine::Node*>(wardrobe->getSubmitButton()) : nullptr;
             })});
    // The shirt is worn on both sides (the location change back carries the record).
    dressed.keeps = [](GameRoad& road) {
        const std::string shirt = std::to_string(kTaskClothing);
        const auto wears = [&shirt](const std::string& clothes) {
            return ("," + clothes + ",").find("," + shirt + ",") != std::string::npos;
        };
        const std::string world = road.peers().world().data().role.clothes();
        if (!wears(player()->getclothes()) || !wears(world))
            return "the satin shirt is not worn: \"" + player()->getclothes() + "\" on the client, \"" + world +
                   "\" in the world";
        return std::string();
    };
    steps.push_back(dressed);
    // The task bar's first item, folded and unfolded again by taps on its header while the task's strip waits at
    // home, where no guide step covers the bar.
    auto wasOpen = std::make_shared<bool>(false);
    steps.push_back(step("task bar item", "TaskItem", [](GameRoad& road) {
        TaskItem* item = firstTaskItem(road);
        return item && !item->getIsAnimating();
    }));
    for (const bool fold : {true, false}) {
        RoadStep toggled =
            step(fold ? "task bar item folded" : "task bar item unfolded", "TaskItem",
                 [wasOpen, fold](GameRoad& road) {
                     TaskItem* item = firstTaskItem(road);
                     return item && !item->getIsAnimating() && item->getIsOpen() == (fold ? !*wasOpen : *wasOpen);
                 },
                 {tap("the task bar item's header", [](GameRoad& road) -> engine::Node* {
                     TaskItem* item = firstTaskItem(road);
                     return item ? item->getBackground() : nullptr;
                 })});
        if (fold)
            toggled.begin = [wasOpen](GameRoad& road) {
                TaskItem* item = firstTaskItem(road);
                *wasOpen = item && item->getIsOpen();
            };
        steps.push_back(toggled);
    }
    const auto storyDone = [](GameRoad& road) {
        return UserDB::getInstance()->getMainTaskId() == kLastTask + 1 && !road.findFirst<GeneralPop>() &&
               !road.findFirst<TaskProgressBar>();
    };
    // The strip at home completes the task; the seventh task's call then rings there (the scenery chapter answers
    // it), and its bar takes every touch: the reward's drops collect themselves.
    RoadStep last = step("sixth task's reward", "HomeScene", storyDone,
                         {playTask("the sixth task's strip", storyDone), awaitDrops("the reward's drops")});
    paysTask(last, kLastTask);
    steps.push_back(last);
    return steps;
}

// Adds to `task` the part of tapping the café's marker `marker`, titled `title`.
void addMarker(protodata::TaskDataPro& task, int marker, const std::string& title) {
    protodata::ItemDataPro* point = task.add_itemdata();
    point->set_taskid(task.taskid() * 10 + task.itemdata_size());
    point->set_tasktype(MainTaskType_SinglePoint);
    point->set_taskdata(std::to_string(kCafe) + ";" + std::to_string(marker) + ":" + title + ":" +
                        std::to_string(kMarkerStamina) + ";0");
    point->set_des(title);
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The first task at the café, where a new role starts: Ann's start talk (content talk 11) on place 1 beside
        // the player, then the marker amid the room; it also opens the street and the square beyond it.
        for (protodata::TaskDataPro& task : data.tasks) {
            if (task.taskid() != 1)
                continue;
            task.set_startdata(std::to_string(kCafe) + ",1:1@11");
            task.set_unlock_city("130,10");
            // No side task: the world's "Lost cat" would end on the street's first visit, its strip left under the
            // guide's next step.
            task.clear_trigger_task_id();
            task.clear_itemdata();
            addMarker(task, kCafeMarker, "Wipe the tables");
        }
        // A reward show waits at the first home for the first visit.
        protodata::ShowRoomDataPro show;
        show.set_title("Welcome home");
        show.set_content("The neighbours have a little something for you.");
        show.set_rewardstr(std::to_string(kShowCoins) + ",0,0,0");
        data.showRooms[kFirstHome].push_back(show);
        data.tasks.erase(std::remove_if(data.tasks.begin(), data.tasks.end(),
                                        [](const protodata::TaskDataPro& task) { return task.taskid() > 1; }),
                         data.tasks.end());
        // The login announces the six tasks; each reply carries the next task too, so a task finished on the street
        // sets the next one up there at once.
        data.rules.set_tasktotal(kLastTask);
        data.tasksAhead = 1;
        // The second task at the café: Ann's next talk (content talk 12), then the clothes folded at the room's right
        // end and at its left end.
        protodata::TaskDataPro second;
        second.set_taskid(2);
        second.set_title("Day 2");
        second.set_startdata(std::to_string(kCafe) + ",1:1@12");
        second.set_reward("r" + std::to_string(kTaskCoins));
        addMarker(second, kRightEndMarker, "Fold the clothes");
        addMarker(second, kLeftEndMarker, "Fold the clothes");
        data.tasks.push_back(second);
        // The third: out of the café by its door, to Maple Street.
        data.tasks.push_back(tripTask(kStreetTask, kFirstStreet, "Go out to Maple Street", kTaskCoins));
        // The fourth to sixth: Ann's start talk on Maple Street (content talk 4), then the shop, home and the first
        // home's marker and clothing.
        for (int id = kShopTask; id <= kLastTask; ++id) {
            protodata::TaskDataPro task;
            task.set_taskid(id);
            task.set_title("Day " + std::to_string(id));
            // Ann waits at the street's far end, where the first visit opens it (place 3, beside the shop).
            task.set_startdata(std::to_string(kFirstStreet) + ",1:3@4");
            task.set_reward("r" + std::to_string(kTaskCoins));
            protodata::ItemDataPro* talk = task.add_itemdata();
            talk->set_taskid(id * 10 + 1);
            if (id == kShopTask) {
                talk->set_tasktype(MainTaskType_GoTo);
                talk->set_taskdata(std::to_string(kCafe));
                talk->set_des("Go into the shop");
            }
            // No start talk: out of the shop, then home.
            if (id == kHomeTask) {
                task.clear_startdata();
                talk->set_tasktype(MainTaskType_GoTo);
                talk->set_taskdata(std::to_string(kFirstStreet));
                talk->set_des("Back to the street");
                protodata::ItemDataPro* home = task.add_itemdata();
                home->set_taskid(id * 10 + 2);
                home->set_tasktype(MainTaskType_GoTo);
                home->set_taskdata(std::to_string(kFirstHome));
                home->set_des("Go home");
            }
            // No start talk: the marker at the first home, then the clothing.
            if (id == kLastTask) {
                task.clear_startdata();
                talk->set_tasktype(MainTaskType_SinglePoint);
                talk->set_taskdata(std::to_string(kFirstHome) + ";1:Tidy up:" + std::to_string(kMarkerStamina) + ";0");
                talk->set_des("Tidy up at home");
                protodata::ItemDataPro* clothing = task.add_itemdata();
                clothing->set_taskid(id * 10 + 2);
                clothing->set_tasktype(4);
                clothing->set_taskdata(std::to_string(kTaskClothing));
                clothing->set_des("Put on the satin shirt");
            }
            data.tasks.push_back(task);
        }
    });
}

} // namespace

RoadChapter storyChapter() {
    return RoadChapter{"story", "The story", {}, makeSteps, prepare};
}

} // namespace player
