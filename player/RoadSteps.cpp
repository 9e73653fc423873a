// The road a new player plays: one step per screen, in order. Every move taps a real button through the touch
// dispatcher; a screen whose way in (a bar's button) is not built yet is entered through the location change
// that button makes, and the step says so. Screens not built yet are skipped with the reason.

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"
#include "player/GameRoad.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/home/NetCheckScene.h"
#include "src/home/SettingScene.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/LoginClientScene.h"
#include "src/login/LoginScene.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/login/ServerListPop.h"
#include "src/scenery/SceneryNode.h"
#include "src/shop/NewClothesScene.h"
#include "src/social/SignInScene.h"
#include "src/ui/BaseButton.h"

namespace player {

namespace {

constexpr int kFirstTravel = 132; // the café the first street's scene button leads to

using Finder = std::function<engine::Node*(GameRoad& road)>;

// A tap on the node `find` gives, once it is there.
RoadMove tap(std::string what, Finder find) {
    RoadMove move;
    move.what = what;
    move.run = [what, find](GameRoad& road, std::string& how) {
        engine::Node* node = find(road);
        if (!road.tapNode(node))
            return MoveResult::Wait;
        how = "tapped " + what;
        return MoveResult::Done;
    };
    return move;
}

// The way into a screen through a bar's button; while the bar has no such button, the location change the
// button makes, said as such.
RoadMove enter(std::string what, Finder find, int locationId) {
    RoadMove move;
    move.what = what;
    move.run = [what, find, locationId](GameRoad& road, std::string& how) {
        if (road.tapNode(find(road))) {
            how = "tapped " + what;
            return MoveResult::Done;
        }
        if (!road.layerAs<HomeScene>())
            return MoveResult::Wait;
        GameManager* manager = GameManager::getInstance();
        manager->gotoLocation(2, locationId, manager->getpointerTaskType(), false, 0, 0);
        how = "no " + what + " yet (the bar is not built): the location change to " + std::to_string(locationId) +
              " it makes";
        return MoveResult::Done;
    };
    return move;
}

RoadMove answerAlert(int tag) {
    RoadMove move;
    move.what = "the alert's button " + std::to_string(tag);
    move.run = [tag](GameRoad& road, std::string& how) { return road.answerAlert(tag, how); };
    return move;
}

template <class T> std::function<bool(GameRoad&)> running() {
    return [](GameRoad& road) { return road.layerAs<T>() != nullptr; };
}

RoadStep step(std::string name, std::string screen, std::function<bool(GameRoad&)> reached,
              std::vector<RoadMove> moves = {}, double showTime = -1) {
    RoadStep made;
    made.name = std::move(name);
    made.screen = std::move(screen);
    made.reached = std::move(reached);
    made.moves = std::move(moves);
    made.showTime = showTime;
    return made;
}

RoadStep notBuilt(std::string name, std::string screen, std::string why) {
    RoadStep made;
    made.name = std::move(name);
    made.screen = std::move(screen);
    made.notBuilt = std::move(why);
    return made;
}

// The bars' buttons a player takes into the shops and the settings, by name (none is built yet).
Finder named(const std::string& name) {
    return [name](GameRoad& road) {
        return road.findInScene([&name](engine::Node* node) { return node->getName() == name; });
    };
}

} // namespace

std::vector<RoadStep> roadSteps() {
    std::vector<RoadStep> steps;
    steps.push_back(step("launch", "LoginScene", running<LoginScene>()));
    steps.push_back(step("resource update", "LoginScene", [](GameRoad& road) {
        LoginScene* login = road.layerAs<LoginScene>();
        return !login || login->getResourcesReady();
    }));
    steps.push_back(step("server choice", "ChooseServerScene", running<ChooseServerScene>()));
    steps.push_back(step("role creation", "NewCreateRoleScene", running<NewCreateRoleScene>(),
                         {tap("the server list's start button", [](GameRoad& road) -> engine::Node* {
                             ChooseServerScene* choice = road.layerAs<ChooseServerScene>();
                             return choice && choice->getPop() ? choice->getPop()->getStartButton() : nullptr;
                         })}));
    steps.push_back(step("role's outfit", "NewClothesScene",
                         [](GameRoad& road) {
                             NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                             return wardrobe && wardrobe->getFromCreateRole();
                         },
                         {tap("the girl button",
                              [](GameRoad& road) -> engine::Node* {
                                  NewCreateRoleScene* creation = road.layerAs<NewCreateRoleScene>();
                                  return creation ? creation->getGirlButton() : nullptr;
                              }),
                          tap("the random name button",
                              [](GameRoad& road) -> engine::Node* {
                                  NewCreateRoleScene* creation = road.layerAs<NewCreateRoleScene>();
                                  return creation ? creation->getRandomButton() : nullptr;
                              }),
                          tap("the dress button", [](GameRoad& road) -> engine::Node* {
                              NewCreateRoleScene* creation = road.layerAs<NewCreateRoleScene>();
                              return creation ? creation->getDressButton() : nullptr;
                          })}));
    steps.push_back(step("role creation again", "NewCreateRoleScene", running<NewCreateRoleScene>(),
                         {tap("the wardrobe's submit button", [](GameRoad& road) -> engine::Node* {
                             NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                             return wardrobe ? wardrobe->getSubmitButton() : nullptr;
                         })}));
    steps.push_back(step(
        "game-server login", "LoginClientScene",
        [](GameRoad& road) { return !road.layerAs<NewCreateRoleScene>() && !road.layerAs<LoginScene>(); },
        {tap("role creation's start button",
             [](GameRoad& road) -> engine::Node* {
                 NewCreateRoleScene* creation = road.layerAs<NewCreateRoleScene>();
                 return creation ? creation->getStartButton() : nullptr;
             })},
        0));
    steps.push_back(notBuilt("daily sign-in", "SignInScene", "the sign-in calendar comes with the daily events"));
    steps.push_back(step(
        "first location change", "NetCheckScene",
        [](GameRoad& road) { return road.layerAs<NetCheckScene>() || road.layerAs<HomeScene>(); }, {}, 0));
    steps.push_back(step("home", "HomeScene", running<HomeScene>()));
    steps.push_back(notBuilt("story task", "DialogueTalk", "the story characters and task play on the scenery"));
    // The first street's scene button to the café, as the finder of the move and of the check below.
    const Finder cafe = [](GameRoad& road) -> engine::Node* {
        return road.findInScene([](engine::Node* n) {
            auto* scenery = dynamic_cast<SceneryNode*>(n);
            return scenery && scenery->getButton() && scenery->getLocationId() == kFirstTravel;
        });
    };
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
    steps.push_back(step("wardrobe", "NewClothesScene", running<NewClothesScene>(),
                         {enter("the bottom bar's clothes button", named("clothes button"), GameManager::kWardrobe)}));
    steps.push_back(step("home from the wardrobe", "HomeScene", running<HomeScene>(),
                         {tap("the wardrobe's close button", [](GameRoad& road) -> engine::Node* {
                             NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                             return wardrobe ? wardrobe->getCloseButton() : nullptr;
                         })}));
    steps.push_back(notBuilt("mail with a gift", "MailPop", "the mail box comes with the mail and rankings"));
    steps.push_back(step("settings", "SettingScene", running<SettingScene>(),
                         {enter("the top bar's settings button", named("settings button"), GameManager::kSettings)}));
    steps.push_back(step("log-out", "LoginScene", running<LoginScene>(),
                         {tap("the settings' log-out button", [](GameRoad& road) -> engine::Node* {
                             SettingScene* settings = road.layerAs<SettingScene>();
                             return settings ? settings->getButton(SettingScene::Tag_Logout) : nullptr;
                         })}));
    (void)answerAlert;
    return steps;
}

} // namespace player
