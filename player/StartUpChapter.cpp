// The start-up: launch, the resource update, the server choice, role creation with its outfit, the game-server
// login, the daily sign-in (a new account has not signed today: its receive button claims the day) and the first
// location change, to the first street.

#include <string>
#include <vector>

#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/home/HomeScene.h"
#include "src/home/NetCheckScene.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/LoginScene.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/login/ServerListPop.h"
#include "src/shop/NewClothesScene.h"
#include "src/social/SignInScene.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

// Builds the steps in the order they are played. Each step names the state that counts as reached
// and the moves that lead to it, so a button of one scene is tapped in the step of the next: the
// server list's start button belongs to "role creation".
std::vector<RoadStep> makeSteps() {
    // The lambdas below capture nothing and look their scene up on each call, as no scene need
    // exist yet while this list is built. A finder gives null while its scene or button is absent.
    std::vector<RoadStep> steps;
    steps.push_back(step("launch", "LoginScene", running<LoginScene>()));
    steps.push_back(step("resource update", "LoginScene", [](GameRoad& road) {
        LoginScene* login = road.layerAs<LoginScene>();
        // A login scene that is already gone counts as updated; otherwise a quick change to the
        // server choice would leave this step unreachable.
        return !login || login->getResourcesReady();
    }));
    steps.push_back(step("server choice", "ChooseServerScene", running<ChooseServerScene>()));
    steps.push_back(step("role creation", "NewCreateRoleScene", running<NewCreateRoleScene>(),
                         {tap("the server list's start button", [](GameRoad& road) -> engine::Node* {
                             ChooseServerScene* choice = road.layerAs<ChooseServerScene>();
                             // The choice scene can be up before its pop is, so both are checked
                             // before the button is asked for.
                             return choice && choice->getPop() ? choice->getPop()->getStartButton() : nullptr;
                         })}));
    // The dress button comes last of the three taps: it leads to the wardrobe, while all three
    // buttons are looked up on the role creation scene.
    steps.push_back(step("role's outfit", "NewClothesScene",
                         [](GameRoad& road) {
                             NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                             // The flag tells this visit from a wardrobe opened elsewhere, such as
                             // from the home's bottom bar.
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
    // The condition is the same as in "role creation", so only the step's place after the wardrobe
    // and its submit tap mark this as the return.
    steps.push_back(step("role creation again", "NewCreateRoleScene", running<NewCreateRoleScene>(),
                         {tap("the wardrobe's submit button", [](GameRoad& road) -> engine::Node* {
                             NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                             return wardrobe ? wardrobe->getSubmitButton() : nullptr;
                         })}));
    // Reached by absence: both the creation and the login scene must be gone, whichever scene has
    // followed them.
    RoadStep login = step(
        "game-server login", "LoginClientScene",
        [](GameRoad& road) { return !road.layerAs<NewCreateRoleScene>() && !road.layerAs<LoginScene>(); },
        {tap("role creation's start button",
             [](GameRoad& road) -> engine::Node* {
                 NewCreateRoleScene* creation = road.layerAs<NewCreateRoleScene>();
                 return creation ? creation->getStartButton() : nullptr;
             })},
        0);
    // Set before the push, which stores a copy; a later change to the local step would not reach
    // the list.
    login.loadsRecord = true;
    steps.push_back(login);
    steps.push_back(step("daily sign-in", "SignInScene", [](GameRoad& road) {
        SignInScene* signIn = road.layerAs<SignInScene>();
        // The scene alone is not enough: its last day cell must exist too. Cells count from 0, so
        // seven days would end at cell 6.
        return signIn && signIn->getDayCell(SignInScene::kDays - 1);
    }));
    RoadStep signedIn = step(
        "first location change", "NetCheckScene",
        [](GameRoad& road) { return road.layerAs<NetCheckScene>() || road.layerAs<HomeScene>(); },
        {tap("the sign-in's receive button",
             [](GameRoad& road) -> engine::Node* {
                 SignInScene* signIn = road.layerAs<SignInScene>();
                 return signIn ? signIn->getReceiveButton() : nullptr;
             })},
        0);
    // The first day's cell of the world's calendar: 100 coins.
    signedIn.change.coins = 100;
    steps.push_back(signedIn);
    // No move is given: the home follows from the location change begun by the receive button.
    steps.push_back(step("home", "HomeScene", running<HomeScene>()));
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    // The sign-in step has no tap that opens the calendar, so it relies on this state being set
    // before the login.
    peers.world().edit([](standin::WorldData& data) {
        // A new account has not taken today's sign-in reward: the calendar shows after the login.
        data.firstLoadSignState = 0;
    });
}

} // namespace

// Hands over both functions uncalled; the steps and the world's edit come about only when the
// chapter's user runs them.
RoadChapter startUpChapter() {
    return RoadChapter{"start-up", "The start-up", {}, makeSteps, prepare};
}

} // namespace player
