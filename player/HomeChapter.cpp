// Home and apartment: home from Maple Street by the taxi's travel list (the list-button menu), the apartment with
// the furniture the new account shows, then back to the street by the apartment's bus list.

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/home/HomeScene.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kOwnApartment = 40; // the Sample Flat, where the new account's bed stands (scenery type 21)
constexpr const char* kShownFurniture = "furniture_40_9_0"; // the new account's bed in slot 9

bool atApartment(GameRoad& road) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home && home->getLocationId() == kOwnApartment;
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    // The taxi's list opens the menu (its capture), whose Sample Flat entry is the next step's tap.
    std::vector<RoadMove> trip = travelBy("the taxi's travel list", kOwnApartment);
    const RoadMove entry = trip.back();
    trip.pop_back();
    steps.push_back(step(
        "travel list", "ListButton", [](GameRoad& road) { return listEntry(road, kOwnApartment); }, trip));
    RoadStep home = step("own apartment", "HomeScene", [](GameRoad& road) {
        return atApartment(road) && road.findInScene([](engine::Node* n) {
            auto* slot = dynamic_cast<SceneryNode*>(n);
            return slot && slot->getpath() == kShownFurniture;
        }) != nullptr;
    });
    home.moves.push_back(entry);
    home.keeps = [](GameRoad& road) {
        return kept("location", kOwnApartment, UserDB::getInstance()->getCurLocation(),
                    road.peers().world().data().role.cur_scene_id());
    };
    steps.push_back(home);
    steps.push_back(step(
        "back to the street from home", "HomeScene",
        [](GameRoad& road) {
            HomeScene* street = road.layerAs<HomeScene>();
            return street && street->getLocationId() == kFirstStreet;
        },
        travelBy("the apartment's bus list", kFirstStreet)));
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The first task opens the Sample Flat with the city, so the street's taxi goes there.
        for (protodata::TaskDataPro& task : data.tasks) {
            if (task.taskid() == 1)
                task.set_unlock_city(task.unlock_city() + ",40");
        }
    });
}

} // namespace

RoadChapter homeChapter() {
    return RoadChapter{"home", "Home and apartment", {"story"}, makeSteps, prepare};
}

} // namespace player
