// The settings: the help page in the app's web view, a gift code redeemed, then the log-out back to the login scene.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/jni/JavaRegistry.h"
#include "engine/scene/Node.h"
#include "engine/ui/EditBox.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/app/GameManager.h"
#include "src/home/SettingPop.h"
#include "src/home/SettingScene.h"
#include "src/login/LoginScene.h"
#include "src/net/HandlerGame.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

// The three constants go together: the code is typed into the box, and the two amounts are what
// the gift step expects on the world's side and on the client's, so a change to the world's gift
// has to be made here too.
constexpr const char* kGiftCode = "GROVE-2026"; // the world's gift code: 200 coins and 5 premium currency
constexpr int kGiftMoney = 200;
constexpr int kGiftDiamonds = 5;

// The Java calls of `method` so far.
size_t javaCalls(const char* method) {
    // A running total over the registry's recorded calls, not a count for one step. A step that
    // wants its own calls notes the total in its begin and compares in its keeps.
    return engine::JavaRegistry::instance().callsTo(method).size();
}

// The order matters: the help page, its closing and the gift code all act on the settings scene
// the first step opens, and the log-out leaves that scene, so it comes last.
std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    steps.push_back(step("settings", "SettingScene", running<SettingScene>(),
                         {enter("the top bar's settings button", named("settings button"), GameManager::kSettings)}));

    // The help page: the pop over the app's web view, opened on the help address and closed with it.
    const auto page = [](GameRoad& road) { return road.findFirst<SettingPop>(); };
    // Shared by pointer because begin writes the count and keeps reads it: both lambdas are copied
    // with the step and outlive this function, so a captured reference would dangle and a captured
    // value would give each its own number.
    auto viewsBefore = std::make_shared<size_t>(0);
    RoadStep help = step("help page", "SettingPop", [page](GameRoad& road) { return page(road) != nullptr; },
                         {tap("the settings' help button", [](GameRoad& road) -> engine::Node* {
                             SettingScene* settings = road.layerAs<SettingScene>();
                             return settings ? settings->getButton(SettingScene::Tag_Help) : nullptr;
                         })});
    help.begin = [viewsBefore](GameRoad&) { *viewsBefore = javaCalls("createWebViewSetting"); };
    // An empty string means the step held; any other text says what went wrong.
    help.keeps = [viewsBefore](GameRoad&) {
        const std::vector<engine::JavaCall> views = engine::JavaRegistry::instance().callsTo("createWebViewSetting");
        // Exactly one new call passes: with 2 before, the total must be 3, so 2 (never opened) and
        // 4 (opened twice) both fail. Past this check the list has at least one element, which
        // back() below needs.
        if (views.size() != *viewsBefore + 1)
            return std::string("the web view was not opened once");
        // A call without arguments gives an empty address, which fails the search below instead of
        // reading past the end of the list.
        const std::string address = views.back().args.empty() ? std::string() : views.back().args[0].asString();
        // Only the path is looked for, anywhere in the address, so the host and any query may
        // differ.
        return address.find("/im/help.html") == std::string::npos ? "the web view shows " + address : std::string();
    };
    steps.push_back(help);
    auto removesBefore = std::make_shared<size_t>(0);
    // Done only when both hold: the settings scene is the layer and the pop can no longer be
    // found.
    RoadStep closed = step("settings from the help page", "SettingScene",
                           [page](GameRoad& road) { return road.layerAs<SettingScene>() && !page(road); },
                           {tap("the help page's close button", [page](GameRoad& road) -> engine::Node* {
                               SettingPop* pop = page(road);
                               return pop ? pop->getCloseButton() : nullptr;
                           })});
    closed.begin = [removesBefore](GameRoad&) { *removesBefore = javaCalls("removeWebViewSetting"); };
    closed.keeps = [removesBefore](GameRoad&) {
        // One removal exactly, counted from this step's begin; a second one fails the step just as
        // none does.
        return javaCalls("removeWebViewSetting") == *removesBefore + 1 ? std::string()
                                                                       : std::string("the web view stayed");
    };
    steps.push_back(closed);

    // The gift code: typed, redeemed, its alert answered; the world pays it once, the client grants the same and
    // the box is emptied.
    auto worldBefore = std::make_shared<standin::WorldData>();
    // The client's balances before the gift: first is the coins, second the premium currency.
    auto clientBefore = std::make_shared<std::pair<int, int>>();
    // The scene stays the same throughout, so the step's end is told by the reply to the redeem
    // command and not by a change of scene. The code must be typed before the button is tapped.
    RoadStep gift = step("gift code", "SettingScene",
                         [](GameRoad& road) { return road.repliedInStep(HandlerGame::kReceivePackageCmdId); },
                         {typeInto(
                              "the gift-code box",
                              [](GameRoad& road) -> engine::EditBox* {
                                  SettingScene* settings = road.layerAs<SettingScene>();
                                  return settings ? settings->getGiftBox() : nullptr;
                              },
                              kGiftCode),
                          tap("the settings' redeem button",
                              [](GameRoad& road) -> engine::Node* {
                                  SettingScene* settings = road.layerAs<SettingScene>();
                                  return settings ? settings->getButton(SettingScene::Tag_Redeem) : nullptr;
                              }),
                          answerAlert(1)});
    gift.change.coins = kGiftMoney;
    gift.change.premium = kGiftDiamonds;
    // Both sides are noted before the code is typed, so the checks measure the gain and need no
    // fixed starting balance.
    gift.begin = [worldBefore, clientBefore](GameRoad& road) {
        *worldBefore = road.peers().world().data();
        const UserData* role = UserDB::getInstance()->getUserData();
        *clientBefore = {role->getmoney(), role->getkValue()};
    };
    // Mismatches are gathered rather than returned at the first, so one failure names every side
    // that is off. With 1000 coins and 10 premium currency before, each side must end at 1200 and
    // 15.
    gift.keeps = [worldBefore, clientBefore](GameRoad& road) {
        const standin::WorldData now = road.peers().world().data();
        std::string wrong;
        // Redeeming must use the code up: a code still listed could be paid out again.
        if (now.giftCodes.count(kGiftCode))
            wrong += "the world still holds the code; ";
        if (now.role.money() != worldBefore->role.money() + kGiftMoney)
            wrong += "the world's coins " + std::to_string(now.role.money()) + ", not " +
                     std::to_string(worldBefore->role.money() + kGiftMoney) + "; ";
        if (now.role.kvalue() != worldBefore->role.kvalue() + kGiftDiamonds)
            wrong += "the world's premium currency " + std::to_string(now.role.kvalue()) + ", not " +
                     std::to_string(worldBefore->role.kvalue() + kGiftDiamonds) + "; ";
        const UserData* role = UserDB::getInstance()->getUserData();
        // The client is measured against its own earlier balance, not the world's, so a grant
        // missed or made twice on this side shows even when the world paid correctly.
        if (role->getmoney() != clientBefore->first + kGiftMoney)
            wrong += "the client's coins " + std::to_string(role->getmoney()) + ", not " +
                     std::to_string(clientBefore->first + kGiftMoney) + "; ";
        if (role->getkValue() != clientBefore->second + kGiftDiamonds)
            wrong += "the client's premium currency " + std::to_string(role->getkValue()) + ", not " +
                     std::to_string(clientBefore->second + kGiftDiamonds) + "; ";
        SettingScene* settings = road.layerAs<SettingScene>();
        // A missing scene or box is reported like a box with text left in it, which also keeps
        // getText() from being called on null.
        if (!settings || !settings->getGiftBox() || !settings->getGiftBox()->getText().empty())
            wrong += "the gift-code box was not emptied; ";
        return wrong;
    };
    steps.push_back(gift);

    RoadStep logOut = step("log-out", "LoginScene", running<LoginScene>(),
                           {tap("the settings' log-out button", [](GameRoad& road) -> engine::Node* {
                               SettingScene* settings = road.layerAs<SettingScene>();
                               return settings ? settings->getButton(SettingScene::Tag_Logout) : nullptr;
                           })});
    logOut.loadsRecord = true; // the record is emptied for the next login
    steps.push_back(logOut);
    return steps;
}

} // namespace

// makeSteps is handed over as a function, not called here; each call of it builds new steps with
// their own counters and snapshots.
RoadChapter settingsChapter() {
    return RoadChapter{"settings", "The settings", {}, makeSteps, nullptr};
}

} // namespace player
