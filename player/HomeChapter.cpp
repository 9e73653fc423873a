// Home and apartment: the way home from a street, the furnishing and car bars, a friend's apartment.

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/scenery/SceneryNode.h"

namespace player {

RoadStep apartmentStep() {
    constexpr int kOwnApartment = 40; // the Sample Flat, a furnished home (scenery type 21, scenery 40)
    constexpr const char* kShownFurniture = "furniture_40_9_0"; // the new account's bed in slot 9
    RoadStep home = step("own apartment", "HomeScene", [](GameRoad& road) {
        HomeScene* scene = road.layerAs<HomeScene>();
        return scene && scene->getLocationId() == kOwnApartment && road.findInScene([](engine::Node* n) {
            auto* slot = dynamic_cast<SceneryNode*>(n);
            return slot && slot->getpath() == kShownFurniture;
        }) != nullptr;
    });
    RoadMove travel;
    travel.what = "the location change to the own apartment";
    travel.run = [](GameRoad& road, std::string& how) {
        if (!road.layerAs<HomeScene>())
            return MoveResult::Wait;
        GameManager* manager = GameManager::getInstance();
        manager->gotoLocation(2, kOwnApartment, manager->getpointerTaskType(), false, 0, 0);
        how = "no way home by taps from the street yet: the location change to " + std::to_string(kOwnApartment);
        return MoveResult::Done;
    };
    home.moves.push_back(travel);
    return home;
}

RoadChapter homeChapter() {
    return RoadChapter{"home", "Home and apartment", {}, nullptr, nullptr};
}

} // namespace player
