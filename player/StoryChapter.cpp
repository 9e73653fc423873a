// The story: the first task played on the street (both talks with the street's characters), the café trip they
// open, the task's progress strip and its reward pop, then back to the street.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kFirstTravel = 132;    // the café the first street's scene button leads to
constexpr int kFirstTaskCoins = 100; // the first task's reward ("r100#20s5" in the world's task records)
constexpr int kLevelTwoCoins = 150;  // the level-up reward of level 2: 50 a level and 50 a level before it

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
                           {tap("the street's scene button to the café", [cafe](GameRoad& road) -> engine::Node* {
                               auto* node = dynamic_cast<SceneryNode*>(cafe(road));
                               return node ? node->getButton() : nullptr;
                           })});
    travel.blockedBy = [cafe](GameRoad& road) {
        auto* node = dynamic_cast<SceneryNode*>(cafe(road));
        if (!node)
            return std::string("the street has no scene button to the café");
        return node->getisLock() ? std::string("the café opens with the first task's second part (the story task)")
                                 : std::string();
    };
    steps.push_back(travel);
    // The task's strip at 100 sends CompleteTask; the reward pop that follows is closed with its OK.
    auto rewardShown = std::make_shared<bool>(false);
    const auto completed = [rewardShown](GameRoad& road) {
        const bool showing = road.findFirst<GeneralPop>() != nullptr;
        *rewardShown = *rewardShown || showing;
        return road.repliedInStep(HandlerGame::kCompleteTaskCmdId) && *rewardShown && !showing;
    };
    RoadStep reward =
        step("story task's reward", "HomeScene", completed, {playTask("the first task's reward", completed)});
    // The task's coins, the rise to level 2 its experience brings with the level's coins on the client (the world
    // hears of those with the next request), the task taken once and the story on its second task.
    auto coinsBefore = std::make_shared<long long>(0);
    reward.begin = [coinsBefore](GameRoad&) { *coinsBefore = UserDB::getInstance()->getUserData()->getmoney(); };
    reward.keeps = [coinsBefore](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        const UserData* player = UserDB::getInstance()->getUserData();
        std::string wrong =
            kept("coins", *coinsBefore + kFirstTaskCoins, player->getmoney() - kLevelTwoCoins, world.role.money());
        if (wrong.empty())
            wrong = kept("level", 2, player->getlevel(), world.role.level());
        if (wrong.empty())
            wrong = kept("main task", 2, UserDB::getInstance()->getMainTaskId(), world.role.cur_main_task_id());
        if (wrong.empty() && world.completedTasks.size() != 1)
            wrong = std::to_string(world.completedTasks.size()) + " tasks completed in the world, 1 expected";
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
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The first task's two talks on Maple Street (content talks 2 and 3) stand beside the player (place 0), on
        // places 1 and 2.
        for (protodata::TaskDataPro& task : data.tasks) {
            if (task.taskid() == 2)
                task.set_startdata("130,3:0@1"); // the second task starts in the city: the café lets the player go
            if (task.taskid() != 1)
                continue;
            task.set_startdata("131,1:1@2");
            task.set_unlock_city("130,131"); // and the street's way back from the café
            if (task.itemdata_size() > 0)
                task.mutable_itemdata(0)->set_taskdata("131,2:2@3");
        }
    });
}

} // namespace

RoadChapter storyChapter() {
    return RoadChapter{"story", "The story", {}, makeSteps, prepare};
}

} // namespace player
