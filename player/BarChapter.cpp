// The bar: two more trips of the story (to the Sample Square, which opens the Sample Lounge, and back) take the
// player past the nineteenth task, from which a bar scenery without a date shows the couple-work button on its call
// node; the Sample Lounge by the square's bus list, the button's heart tapped into the phone book of its relation
// type, the book closed, and back to the street by the lounge's travel list.

#include <memory>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "proto/game.pb.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/social/PhonePop.h"
#include "src/store/ItemData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/TaskProgressBar.h"
#include "src/ui/GeneralPop.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kFirstBarTask = 18;   // a trip to the square, which opens the lounge
constexpr int kSquare = 170;        // the Sample Square, reached by the street's plane list
constexpr int kLounge = 172;        // the Sample Lounge, a bar scenery on the square's bus list
constexpr int kCoupleWorkTask = 20; // the couple-work button shows from this main task on
constexpr int kFriendship = 1;      // the relation type of a bar's button
constexpr int kTripCoins = 40;      // each trip's reward ("r40")

bool atLocation(GameRoad& road, int location) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home && home->getLocationId() == location;
}

// The couple-work button's heart on the running scenery, or null.
engine::Node* heart(GameRoad& road) {
    return road.findInScene([](engine::Node* n) {
        auto* icon = dynamic_cast<engine::Armature*>(n);
        return icon && icon->getName().rfind("dh_tubiao_", 0) == 0 && icon->isEffectivelyVisible();
    });
}

// A story trip played to its strip, until the story is on `next`.
RoadStep trip(const std::string& name, int next, std::vector<RoadMove> moves) {
    const auto done = [next](GameRoad& road) {
        return UserDB::getInstance()->getMainTaskId() == next && !road.findFirst<GeneralPop>() &&
               !road.findFirst<TaskProgressBar>();
    };
    moves.push_back(playTask("the trip's strip", done));
    moves.push_back(collectDrops("the reward's drops"));
    RoadStep played = step(name, "HomeScene", done, moves);
    auto before = std::make_shared<long long>(0);
    played.begin = [before](GameRoad&) { *before = UserDB::getInstance()->getUserData()->getmoney(); };
    played.keeps = [before, next](GameRoad& road) {
        std::string wrong = kept("main task", next, UserDB::getInstance()->getMainTaskId(),
                                 road.peers().world().data().role.cur_main_task_id());
        if (wrong.empty())
            wrong = kept("coins", *before + kTripCoins, UserDB::getInstance()->getUserData()->getmoney(),
                         *before + kTripCoins);
        return wrong;
    };
    return played;
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    steps.push_back(trip("story task 18", kFirstBarTask + 1, travelBy("the street's plane list", kSquare)));
    steps.push_back(trip("story task 19", kCoupleWorkTask, travelBy("the square's travel list", kFirstStreet)));
    steps.push_back(step(
        "the square again", "HomeScene", [](GameRoad& road) { return atLocation(road, kSquare); },
        travelBy("the street's plane list", kSquare)));
    std::vector<RoadMove> toLounge = travelBy("the square's bus list", kLounge);
    toLounge.push_back(scrollTo("the couple-work button", heart));
    RoadStep lounge = step(
        "couple-work button", "HomeScene",
        [](GameRoad& road) { return atLocation(road, kLounge) && heart(road) != nullptr; }, toLounge);
    lounge.keeps = [](GameRoad& road) {
        return kept("location", kLounge, UserDB::getInstance()->getCurLocation(),
                    road.peers().world().data().role.cur_scene_id());
    };
    steps.push_back(lounge);
    // The heart takes a tap in the box above its middle (its touch box stands half its height higher).
    const auto book = [](GameRoad& road) { return road.findFirst<PhonePop>(); };
    RoadStep opened = step("phone book by the couple-work button", "PhonePop",
                           [book](GameRoad& road) { return book(road) != nullptr; },
                           {scrollTo("the couple-work button", heart),
                            tapAt("the couple-work button's heart", [](GameRoad& road, engine::Vec2& where) {
                                engine::Node* icon = heart(road);
                                if (!icon)
                                    return false;
                                const engine::Rect box = icon->getBoundingBox();
                                where = icon->convertToWorldSpaceAR(engine::Vec2(0, box.size.height));
                                return true;
                            })});
    opened.keeps = [](GameRoad& road) -> std::string {
        BottomBar* bar = road.findFirst<BottomBar>();
        if (!bar)
            return "no bottom bar";
        return bar->getM_RelationType() == kFriendship
                   ? std::string()
                   : "the phone book's relation type " + std::to_string(bar->getM_RelationType()) + ", " +
                         std::to_string(kFriendship) + " expected";
    };
    steps.push_back(opened);
    steps.push_back(
        step("home from the couple-work phone book", "HomeScene",
             [book](GameRoad& road) { return road.layerAs<HomeScene>() && !book(road); },
             {tap("the phone book's close button", [book](GameRoad& road) { return closeOf(road, book(road)); })}));
    steps.push_back(step(
        "back to the street from the lounge", "HomeScene",
        [](GameRoad& road) { return atLocation(road, kFirstStreet); },
        travelBy("the lounge's travel list", kFirstStreet)));
    return steps;
}

// A main task of one trip to `destination`, opening `opens` (none when 0).
protodata::TaskDataPro tripTask(int id, int destination, const std::string& line, int opens) {
    protodata::TaskDataPro task;
    task.set_taskid(id);
    task.set_title("Day " + std::to_string(id));
    task.set_reward("r" + std::to_string(kTripCoins));
    if (opens > 0)
        task.set_unlock_city(std::to_string(opens));
    protodata::ItemDataPro* go = task.add_itemdata();
    go->set_taskid(id * 10 + 1);
    go->set_tasktype(MainTaskType_GoTo);
    go->set_taskdata(std::to_string(destination));
    go->set_des(line);
    return task;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        data.tasks.push_back(tripTask(kFirstBarTask, kSquare, "Look around the Sample Square", kLounge));
        data.tasks.push_back(tripTask(kFirstBarTask + 1, kFirstStreet, "Back to Maple Street", 0));
        data.rules.set_tasktotal(kFirstBarTask + 1);
    });
}

} // namespace

RoadChapter barChapter() {
    return RoadChapter{"bar", "The bar", {"guide"}, makeSteps, prepare};
}

} // namespace player
