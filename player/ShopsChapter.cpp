// The shops: a screenshot of the wardrobe shared, a wardrobe purchase, coins in the recharge shop; after each purchase
// the coins, the premium currency and the owned clothes agree on the client and in the world.

#include <memory>
#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/shop/NewClothesScene.h"
#include "src/shop/RechargeShop.h"
#include "src/social/WeChatSharePop.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "src/ui/TabButtonGroup.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kBoughtTop = 2003; // the striped knit: a lady's top for 200 coins (content/db/clothes_db.db3.sql)
constexpr int kTopsTab = 1;      // the wardrobe's tab of tops
constexpr int kCoinsTab = 1;     // the recharge shop's tab of coins
constexpr int kCoinProduct = 2;  // the world's coin product: 1,000 coins for 10 premium currency
// prepare writes this same price into the world's table and the purchase step subtracts it from
// the noted coins, so one constant drives both. The game's own catalogue has to ask the same 200,
// or the client and the world part ways.
constexpr int kTopPrice = 200;
constexpr int kCoins = 1000;
// This price, like the coin and stamina numbers around it, restates one of the world's products.
// prepare does not set those products, so these constants have to follow the world's data by hand.
constexpr int kCoinsPrice = 10;
constexpr int kStaminaTab = 2;     // the recharge shop's tab of stamina
constexpr int kStaminaProduct = 3; // the world's stamina product: 20 stamina for 5 premium currency
constexpr int kStamina = 20;
constexpr int kStaminaPrice = 5;

// What one side holds of the role.
struct Held {
    // These are plain copies. A Held taken before a purchase keeps the old amounts while the role
    // goes on changing, and that is what the before and after checks rest on.
    int money = 0;
    int kValue = 0;
    std::string owned; // clothes ids joined by ","
};

Held onClient() {
    UserData* role = UserDB::getInstance()->getUserData();
    return {role->getmoney(), role->getkValue(), UserDB::getInstance()->getColthesOwnd()};
}

// The role is copied once and all three values are read from that copy, so they belong to the same
// moment even if the world answers another command meanwhile.
Held inWorld(GameRoad& road) {
    const protodata::RoleData role = road.peers().world().data().role;
    return {role.money(), role.kvalue(), role.clothesowned()};
}

// The commas around both the list and the id make the match whole: "12003,5" becomes ",12003,5,",
// in which ",2003," is not found. An empty list becomes ",," and holds no id.
bool holds(const std::string& owned, int id) {
    return ("," + owned + ",").find("," + std::to_string(id) + ",") != std::string::npos;
}

// "client coins 300, not 500; " for each amount of `side` that is not the one expected.
std::string differs(const std::string& side, const Held& got, int money, int kValue) {
    // The text stays empty when both amounts match. Callers join several of these results and add
    // their own findings, so each part ends in "; ".
    std::string wrong;
    if (got.money != money)
        wrong += side + " coins " + std::to_string(got.money) + ", not " + std::to_string(money) + "; ";
    if (got.kValue != kValue)
        wrong += side + " premium currency " + std::to_string(got.kValue) + ", not " + std::to_string(kValue) + "; ";
    return wrong;
}

// A purchase in the recharge shop: the tab `tab`, then the card of `product` on it, until `cmdId` is answered.
RoadStep shopPurchase(const std::string& name, int cmdId, const std::string& tabWhat, int tab,
                      const std::string& cardWhat, int product) {
    // The finders look the shop up anew at each call and give null while it is not the layer. The
    // numbers are captured by value, because the lambdas live on in the returned step after the
    // parameters are gone.
    return step(name, "RechargeShop", [cmdId](GameRoad& road) { return road.repliedInStep(cmdId); },
                {tap(tabWhat,
                     [tab](GameRoad& road) -> engine::Node* {
                         RechargeShop* shop = road.layerAs<RechargeShop>();
                         return shop && shop->getTabs() ? shop->getTabs()->getTabByIndex(tab) : nullptr;
                     }),
                 tap(cardWhat, [product](GameRoad& road) -> engine::Node* {
                     RechargeShop* shop = road.layerAs<RechargeShop>();
                     engine::Node* list = shop ? shop->getList() : nullptr;
                     // Only the list is searched, so a button elsewhere in the shop with the same
                     // tag number cannot be taken for the card. The cast passes over nodes that
                     // carry the tag but are no buttons.
                     return list ? road.findIn(list,
                                               [product](engine::Node* n) {
                                                   return dynamic_cast<BaseButton*>(n) && n->getTag() == product;
                                               })
                                 : nullptr;
                 })});
}

// The screenshot share of the wardrobe: the pop with its screenshot (painted off the engine thread, so it comes a
// few frames after the pop), a share to the moments through the messaging app (the share count is below the total:
// no Share command), the pop closed again.
void addShareSteps(std::vector<RoadStep>& steps) {
    // The pop is looked up afresh each time instead of being kept as a pointer, since these steps
    // open it and close it again.
    const auto share = [](GameRoad& road) { return road.findFirst<WeChatSharePop>(); };
    steps.push_back(step("screenshot share", "WeChatSharePop",
                         [share](GameRoad& road) {
                             WeChatSharePop* pop = share(road);
                             return pop && pop->isVisible() && pop->getPhoto();
                         },
                         {tap("the wardrobe's share button", [](GameRoad& road) -> engine::Node* {
                             NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                             return wardrobe ? wardrobe->getShareButton() : nullptr;
                         })}));
    // The callbacks run after this function has returned, so the count lives on the heap. Copying
    // the step into the list copies the pointer and not the number, so begin, which writes it, and
    // the step's condition, which reads it, still share one value.
    auto sharesBefore = std::make_shared<size_t>(0);
    const auto sharesNow = [] { return engine::JavaRegistry::instance().callsTo("sendMsgToTimeLine").size(); };
    RoadStep shared = step("screenshot shared", "WeChatSharePop",
                           [sharesBefore, sharesNow](GameRoad&) { return sharesNow() > *sharesBefore; },
                           {tap("the share's moments button", [share](GameRoad& road) -> engine::Node* {
                               WeChatSharePop* pop = share(road);
                               return pop ? pop->getMomentsButton() : nullptr;
                           })});
    // The count must be taken before the tap. With 2 calls recorded earlier the step ends at the
    // third; if the count were taken after the tap, the step would wait for a share that no move
    // makes.
    shared.begin = [sharesBefore, sharesNow](GameRoad&) { *sharesBefore = sharesNow(); };
    shared.keeps = [share](GameRoad& road) {
        // back() needs a list that is not empty. The step's condition gives that: the number of
        // calls is above an unsigned count, so there is at least one, and the last one is this
        // step's share.
        const engine::JavaCall sent = engine::JavaRegistry::instance().callsTo("sendMsgToTimeLine").back();
        std::string wrong;
        // The link is the world's share address with the player's uid in place of its placeholder.
        const std::string link = "http://share.test/?u=" + ClientInfoDB::getInstance()->getuId();
        // The argument list is tested before its first element is read. An empty uid counts as
        // wrong by itself, because a link with nothing after the prefix would otherwise equal the
        // expected one and pass.
        if (sent.args.empty() || ClientInfoDB::getInstance()->getuId().empty() || sent.args[0].asString() != link)
            wrong +=
                "the shared link is " + (sent.args.empty() ? std::string("missing") : sent.args[0].asString()) + "; ";
        WeChatSharePop* pop = share(road);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // The name of the picture's file is read from the pop, so the pop still has to be open
        // here. The step after this one closes it.
        if (!pop || !files->exists(files->writablePath() + pop->getPhotoName()))
            wrong += "no screenshot was saved; ";
        return wrong;
    };
    steps.push_back(shared);
    // Both halves are needed: the wardrobe as the layer, and no share pop left in the scene. The
    // purchase that follows taps the wardrobe's own buttons.
    steps.push_back(step("wardrobe from the share", "NewClothesScene",
                         [share](GameRoad& road) { return road.layerAs<NewClothesScene>() && !share(road); },
                         {tap("the share's close button", [share](GameRoad& road) -> engine::Node* {
                             WeChatSharePop* pop = share(road);
                             return pop && pop->getFrame()
                                        ? road.findIn(pop->getFrame(),
                                                      [](engine::Node* n) {
                                                          return dynamic_cast<BaseButton*>(n) && n->getTag() == 1;
                                                      })
                                        : nullptr;
                         })}));
}

// Each step starts on the screen where the one before ended: home, wardrobe, share pop, wardrobe,
// home, recharge shop, home. A new step has to keep that chain, or the next finder looks for a
// button that is not there.
std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    steps.push_back(step("wardrobe", "NewClothesScene", running<NewClothesScene>(),
                         {enter(
                             "the bottom bar's clothes button",
                             [](GameRoad& road) -> engine::Node* {
                                 BottomBar* bar = road.findFirst<BottomBar>();
                                 return bar ? bar->getClothesButton() : nullptr;
                             },
                             GameManager::kWardrobe)}));
    addShareSteps(steps);
    // One note serves both the wardrobe purchase and the coin purchase, and each writes it anew at
    // its begin. Starting from 500 coins and 50 premium currency, the top leaves 300 and 50; the
    // coin step notes these and expects 1300 and 40.
    auto before = std::make_shared<Held>();
    const auto note = [before](GameRoad&) { *before = onClient(); };
    // The purchase ends back at home, so the reply alone does not end the step: the next one needs
    // the top bar of the home scene. The tab of tops is tapped before the knit, and the alert is
    // answered last, after the submit button has raised it.
    RoadStep purchase = step(
        "wardrobe purchase", "HomeScene",
        [](GameRoad& road) { return road.layerAs<HomeScene>() && road.repliedInStep(HandlerGame::kBuyClothesCmdId); },
        {tap("the wardrobe's tab of tops",
             [](GameRoad& road) -> engine::Node* {
                 NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                 return wardrobe && wardrobe->getTabs() ? wardrobe->getTabs()->getTabByIndex(kTopsTab) : nullptr;
             }),
         tap("the striped knit",
             [](GameRoad& road) -> engine::Node* {
                 NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                 return wardrobe ? wardrobe->getItemButton(kBoughtTop) : nullptr;
             }),
         tap("the wardrobe's submit button",
             [](GameRoad& road) -> engine::Node* {
                 NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                 return wardrobe ? wardrobe->getSubmitButton() : nullptr;
             }),
         answerAlert(1)});
    purchase.begin = note;
    purchase.change.coins = -kTopPrice;
    // The premium currency is passed on unchanged, so a charge in the wrong currency is reported
    // too. The world is measured against the client's note, so a difference between the two sides
    // from before the step also shows here.
    purchase.keeps = [before](GameRoad& road) {
        const int money = before->money - kTopPrice;
        std::string wrong = differs("client", onClient(), money, before->kValue) +
                            differs("world", inWorld(road), money, before->kValue);
        if (!holds(onClient().owned, kBoughtTop))
            wrong += "the client does not own the knit; ";
        if (!holds(inWorld(road).owned, kBoughtTop))
            wrong += "the world does not own the knit; ";
        return wrong;
    };
    steps.push_back(purchase);
    steps.push_back(step("recharge shop", "RechargeShop", running<RechargeShop>(),
                         {enter("the top bar's premium currency button", named("premium currency button"),
                                GameManager::kRechargeShop)}));
    RoadStep coins = shopPurchase("coins for premium currency", HandlerGame::kBuyCoinCmdId, "the shop's tab of coins",
                                  kCoinsTab, "the card of 1,000 coins", kCoinProduct);
    coins.begin = note;
    coins.change.coins = kCoins;
    coins.change.premium = -kCoinsPrice;
    coins.keeps = [before](GameRoad& road) {
        const int money = before->money + kCoins;
        const int kValue = before->kValue - kCoinsPrice;
        return differs("client", onClient(), money, kValue) + differs("world", inWorld(road), money, kValue);
    };
    steps.push_back(coins);
    // This purchase sets neither begin nor keeps. Its effect on the role is stated only in change,
    // and the note of the coin step stays as it was.
    RoadStep stamina =
        shopPurchase("stamina for premium currency", HandlerGame::kBuyStaminaCmdId, "the shop's tab of stamina",
                     kStaminaTab, "the card of 20 stamina", kStaminaProduct);
    stamina.change.stamina = kStamina;
    stamina.change.premium = -kStaminaPrice;
    steps.push_back(stamina);
    steps.push_back(step("home from the shop", "HomeScene", running<HomeScene>(),
                         {tap("the shop's close button", [](GameRoad& road) -> engine::Node* {
                             RechargeShop* shop = road.layerAs<RechargeShop>();
                             return shop ? road.findIn(shop,
                                                       [](engine::Node* n) {
                                                           return dynamic_cast<BaseButton*>(n) &&
                                                                  n->getName() == "close";
                                                       })
                                         : nullptr;
                         })}));
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    // The callback gets the world's data by reference and changes it in place. The entry for the
    // knit must carry the id and the price the purchase step uses, since the world's coins are
    // checked to the exact amount.
    peers.world().edit([](standin::WorldData& data) {
        // The lady's tops the wardrobe sells for coins, at their catalogue prices.
        data.clothesPrices[kBoughtTop] = kTopPrice;
        data.clothesPrices[2007] = 150;
    });
}

} // namespace

// The empty third field names no other chapter, where the social chapter lists this one by its id
// "shops". Renaming the id here means changing that list too.
RoadChapter shopsChapter() {
    return RoadChapter{"shops", "The shops", {}, makeSteps, prepare};
}

} // namespace player
