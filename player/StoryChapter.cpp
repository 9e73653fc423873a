// The story: the first task played on the street (both talks with the street's characters), the café trip they
// open, the task's progress strip, the level-up pop its experience brings, then back to the street; the second to
// fourth tasks on the street, their task bar item unfolded and folded, the newbie guide pointing at the third task's
// strip, the fourth task's start talk and its way into the café; the fifth task's way out and home; at home the sixth
// task's marker after a swipe, its clothing child unlocking the bottom bar's goals and wardrobe buttons, the
// wardrobe through its button, where the task's clothing is put on, each under the guide's step; the sixth task's
// reward at home (the scenery chapter plays the goals pop the task unlocked).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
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

constexpr int kFirstTravel = 13;       // the café the first street's scene button leads to
constexpr int kFirstTaskCoins = 100;   // the first task's reward ("r100#20s5" in the world's task records)
constexpr int kFirstTaskExp = 20;      // with its experience, which makes level 2,
constexpr int kFirstTaskStamina = 5;   // and its stamina
constexpr int kLevelTwoCoins = 150;    // the level-up reward of level 2: 50 a level and 50 a level before it
constexpr int kLevelTwoStamina = 17;   // 15 and the level, and one premium currency
constexpr int kShowCoins = 50;         // the reward show waiting at the café ("50,0,0,0")
constexpr int kLastTask = 6;           // the world's last main task: its second part is a clothing to put on
constexpr int kTaskCoins = 60;         // the reward of the second to sixth tasks ("r60")
constexpr int kTaskClothing = 39;      // the satin shirt the sixth task gives and asks the player to put on, which the
                                       // guide knows
constexpr int kTopsTab = 1;            // the wardrobe's tab of tops
constexpr int kShopTask = 4;           // its start talk on the street, then into the shop: both guided
constexpr int kStripTask = 3;          // its strip waits for a tap in the guide's hole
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
constexpr float kSwipeLength = 600;
constexpr int kMarkerStamina = 2; // what the home's marker asks  // a swipe of the finger across most of the window

UserData* player() {
    return UserDB::getInstance()->getUserData();
}

BottomBar* bottomBar(GameRoad& road) {
    return road.findFirst<BottomBar>();
}

// The task bar's first item (the triggered side task's, this early), or null.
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
// next task. The world took every main task so far and the side task "Lost cat", which ends on the street first.
void paysTask(RoadStep& played, int task) {
    auto before = std::make_shared<long long>(0);
    played.begin = [before](GameRoad&) { *before = player()->getmoney(); };
    played.change.coins = kTaskCoins;
    played.unsent.coins = kTaskCoins;
    played.keeps = [before, task](GameRoad& road) {
        const std::string wrong = coinsKept(road, *before, kTaskCoins);
        return wrong.empty() ? taskKept(road, task + 1, static_cast<size_t>(task) + 1) : wrong;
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
        std::string wrong = guideOver(road, kGuideShopStep, sceneButtonTo(road, kFirstTravel));
        if (wrong.empty() && !taskAt(kShopTask, 0))
            wrong = "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", 0 expected";
        return wrong;
    };
    steps.push_back(pointed);
    const auto done = [](GameRoad& road) {
        HomeScene* home = road.layerAs<HomeScene>();
        return home && home->getLocationId() == kFirstTravel &&
               UserDB::getInstance()->getMainTaskId() == kShopTask + 1 && !road.findFirst<GeneralPop>() &&
               !guideShowing(road, kGuideShopStep);
    };
    RoadStep shop = step("story task " + std::to_string(kShopTask), "HomeScene", done,
                         {guidedTap("the street's scene button to the shop", kGuideShopStep,
                                    [](GameRoad& road) { return sceneButtonTo(road, kFirstTravel); }),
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
    RoadStep home = step("story task " + std::to_string(kHomeTask), "HomeScene", done,
                         {guidedTap("the street's scene button to the first home", kGuideHomeStep, homeDoor),
                          playTask("the task's strip", done), awaitDrops("the reward's drops")});
    paysTask(home, kHomeTask);
    steps.push_back(home);
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    // The first street's scene button to the café, as the finder of the move and of the check below.
    const Finder cafe = [](GameRoad& road) -> engine::Node* {
        return road.findInScene([](engine::Node* n) {
            auto* scenery = dynamic_cast<SceneryNode*>(n);
            return scenery && scenery->getButton() && scenery->getLocationId() == kFirstTravel;
        });
    };
    // The first task: the talks on the street (its start and its first part) open the café, its second part.
    const auto cafeOpen = [cafe](GameRoad& road) {
        auto* node = dynamic_cast<SceneryNode*>(cafe(road));
        return node && !node->getisLock();
    };
    steps.push_back(step("story task", "HomeScene", cafeOpen, {playTask("the first task's talks", cafeOpen)}));
    RoadStep travel = step("location change", "HomeScene",
                           [](GameRoad& road) {
                               HomeScene* home = road.layerAs<HomeScene>();
                               return home && home->getLocationId() == kFirstTravel;
                           },
                           {tapUntil(
                               "the street's scene button to the café",
                               [cafe](GameRoad& road) -> engine::Node* {
                                   auto* node = dynamic_cast<SceneryNode*>(cafe(road));
                                   return node ? node->getButton() : nullptr;
                               },
                               // The location change has begun: the street is gone.
                               [](GameRoad& road) {
                                   HomeScene* home = road.layerAs<HomeScene>();
                                   return !home || home->getLocationId() != kFirstStreet;
                               })});
    travel.blockedBy = [cafe](GameRoad& road) {
        auto* node = dynamic_cast<SceneryNode*>(cafe(road));
        if (!node)
            return std::string("the street has no scene button to the café");
        return node->getisLock() ? std::string("the café opens with the first task's second part (the story task)")
                                 : std::string();
    };
    auto tripCoins = std::make_shared<long long>(0);
    travel.begin = [tripCoins](GameRoad&) { *tripCoins = player()->getmoney(); };
    travel.change.coins = kShowCoins; // paid with the café's change-scene reply
    steps.push_back(travel);
    // The café's change-scene reply brings a reward show: it opens by itself once the layer's pop-up tick takes it,
    // and its OK drops the coins the world already paid with the reply.
    const auto show = [](GameRoad& road) { return road.findFirst<ShowRoom>(); };
    steps.push_back(step("reward show", "ShowRoom", [show](GameRoad& road) {
        ShowRoom* room = show(road);
        return room && room->isOpened();
    }));
    RoadStep closed =
        step("reward show closed", "HomeScene", [show](GameRoad& road) { return !show(road); },
             {tap("the reward show's OK",
                  [show](GameRoad& road) -> engine::Node* {
                      ShowRoom* room = show(road);
                      return room && room->isOpened() && !room->isClosing() ? room->getOkButton() : nullptr;
                  }),
              collectDrops("the show's drops")});
    closed.keeps = [tripCoins](GameRoad& road) {
        return kept("coins", *tripCoins + kShowCoins, player()->getmoney(), road.peers().world().data().role.money()) +
               shownCoins(road, *tripCoins + kShowCoins);
    };
    steps.push_back(closed);
    // The task's strip at 100 grants the reward and sends CompleteTask; its experience makes level 2, whose pop
    // shows, then closes with its OK.
    auto coinsBefore = std::make_shared<long long>(0);
    const auto levelPop = [](GameRoad& road) { return road.findFirst<GeneralPop>() != nullptr; };
    RoadStep levelUp = step("level-up pop", "GeneralPop", levelPop, {playTask("the first task's strip", levelPop)});
    levelUp.begin = [coinsBefore](GameRoad&) { *coinsBefore = player()->getmoney(); };
    levelUp.change = {kFirstTaskCoins, 0, kFirstTaskStamina, kFirstTaskExp, 0};
    steps.push_back(levelUp);
    const auto completed = [](GameRoad& road) {
        return road.findFirst<GeneralPop>() == nullptr && UserDB::getInstance()->getMainTaskId() == 2;
    };
    RoadStep reward = step("story task's reward", "HomeScene", completed, {playTask("the level-up pop", completed)});
    reward.change = {kLevelTwoCoins, 1, kLevelTwoStamina, 0, 0};
    // The task's coins, the rise to level 2 with the level's coins on the client (the world hears of those with the
    // next request), the task taken once and the story on its second task.
    reward.keeps = [coinsBefore](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        std::string wrong =
            kept("coins", *coinsBefore + kFirstTaskCoins, player()->getmoney() - kLevelTwoCoins, world.role.money());
        if (wrong.empty())
            wrong = kept("level", 2, player()->getlevel(), world.role.level());
        if (wrong.empty())
            wrong = taskKept(road, 2, 1);
        return wrong;
    };
    steps.push_back(reward);
    // Back on the street, where the mail box is.
    steps.push_back(step("back to the street", "HomeScene",
                         [](GameRoad& road) {
                             HomeScene* home = road.layerAs<HomeScene>();
                             return home && home->getLocationId() == kFirstStreet;
                         },
                         {tap("the café's scene button to the street", [](GameRoad& road) -> engine::Node* {
                             auto* node = dynamic_cast<SceneryNode*>(road.findInScene([](engine::Node* n) {
                                 auto* scenery = dynamic_cast<SceneryNode*>(n);
                                 return scenery && scenery->getButton() && scenery->getLocationId() == kFirstStreet;
                             }));
                             return node && !node->getisLock() ? node->getButton() : nullptr;
                         })}));
    // The location change carries the player's record: the world now holds the level's coins too.
    steps.back().keeps = [](GameRoad& road) {
        const long long coins = UserDB::getInstance()->getUserData()->getmoney();
        return kept("coins", coins, coins, road.peers().world().data().role.money());
    };
    // The second to fifth tasks on the street: each its start talk, its talk part, its strip, then the next task.
    for (int task = 2; task < kLastTask; ++task) {
        if (task == kShopTask) {
            addGuidedShopTask(steps);
            continue;
        }
        if (task == kHomeTask) {
            addGuidedHomeTask(steps);
            continue;
        }
        const auto done = [task](GameRoad& road) {
            return UserDB::getInstance()->getMainTaskId() == task + 1 && !road.findFirst<GeneralPop>() &&
                   !road.findFirst<TaskProgressBar>();
        };
        RoadStep played = step("story task " + std::to_string(task), "HomeScene", done,
                               {playTask("the task's talks and strip", done), collectDrops("the reward's drops")});
        // The third task's strip waits for the guide, which points at it; the tap in the hole completes the task.
        if (task == kStripTask) {
            const auto pointed = [](GameRoad& road) { return guideShowing(road, kGuideStripStep) != nullptr; };
            // The talks end with the strip sliding in, which is left for the guide's tap.
            const auto waits = [](GameRoad& road) { return stripWaiting(road) != nullptr; };
            RoadStep strip = step("guide's strip step", "Guide", pointed, {playTask("the task's talks", waits)});
            strip.keeps = [](GameRoad& road) {
                engine::Node* bar = stripWaiting(road);
                std::string wrong =
                    bar ? guideOver(road, kGuideStripStep, bar) : std::string("no strip waits for its tap");
                if (wrong.empty() && !taskAt(kStripTask, 1))
                    wrong =
                        "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", 1 expected";
                return wrong;
            };
            steps.push_back(strip);
            // The next task's start talk opens the guide's next step over the drops the reward leaves.
            played.moves = {guidedTap("the task's progress strip", kGuideStripStep, stripWaiting),
                            playTask("the task's strip", done), awaitDrops("the reward's drops")};
        }
        paysTask(played, task);
        // The task bar's first item, folded and unfolded again by taps on its header, before the second task.
        if (task == 2) {
            auto wasOpen = std::make_shared<bool>(false);
            const auto settled = [](GameRoad& road) {
                TaskItem* item = firstTaskItem(road);
                return item && !item->getIsAnimating();
            };
            steps.push_back(step("task bar item", "TaskItem", settled));
            for (const char* name : {"task bar item folded", "task bar item unfolded"}) {
                const bool fold = std::string(name) == "task bar item folded";
                RoadStep toggled = step(name, "TaskItem",
                                        [wasOpen, fold](GameRoad& road) {
                                            TaskItem* item = firstTaskItem(road);
                                            return item && !item->getIsAnimating() &&
                                                   item->getIsOpen() == (fold ? !*wasOpen : *wasOpen);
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
        }
        steps.push_back(played);
    }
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
        return wrong.empty() ? taskKept(road, kLastTask, kLastTask) : wrong;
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

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The first task's two talks on Maple Street (content talks 2 and 3) stand beside the player (place 0), on
        // places 1 and 2.
        for (protodata::TaskDataPro& task : data.tasks) {
            if (task.taskid() != 1)
                continue;
            task.set_startdata("10,1:1@2");
            task.set_unlock_city("130,10"); // and the street's way back from the café
            if (task.itemdata_size() > 0)
                task.mutable_itemdata(0)->set_taskdata("10,2:2@3");
        }
        // The second to sixth tasks on Maple Street: Ada's start talk on place 1 (content talk 4), Ben's talk on
        // place 2 (talk 5); the fifth and sixth are led at the first home (below).
        data.tasks.erase(std::remove_if(data.tasks.begin(), data.tasks.end(),
                                        [](const protodata::TaskDataPro& task) { return task.taskid() > 1; }),
                         data.tasks.end());
        // A reward show waits at the café for the first visit.
        protodata::ShowRoomDataPro show;
        show.set_title("Welcome to the Harbour Cafe");
        show.set_content("The regulars have a little something for you.");
        show.set_rewardstr(std::to_string(kShowCoins) + ",0,0,0");
        data.showRooms[kFirstTravel].push_back(show);
        // The login announces the six tasks; each reply carries the next task too, so a task finished on the street
        // sets the next one up there at once.
        data.rules.set_tasktotal(kLastTask);
        data.tasksAhead = 1;
        for (int id = 2; id <= kLastTask; ++id) {
            protodata::TaskDataPro task;
            task.set_taskid(id);
            task.set_title("Day " + std::to_string(id));
            task.set_startdata("10,1:1@4");
            task.set_reward("r" + std::to_string(kTaskCoins));
            protodata::ItemDataPro* talk = task.add_itemdata();
            talk->set_taskid(id * 10 + 1);
            talk->set_tasktype(1);
            talk->set_taskdata("10,2:2@5");
            talk->set_des("Talk to Ben");
            if (id == kShopTask) {
                talk->set_tasktype(MainTaskType_GoTo);
                talk->set_taskdata(std::to_string(kFirstTravel));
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
