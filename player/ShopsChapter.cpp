// The shops: a wardrobe purchase, coins in the recharge shop.

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/app/GameManager.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/shop/NewClothesScene.h"
#include "src/shop/RechargeShop.h"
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
    steps.push_back(step(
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
         answerAlert(1)}));
    steps.push_back(step("recharge shop", "RechargeShop", running<RechargeShop>(),
                         {enter("the top bar's premium currency button", named("premium currency button"),
                                GameManager::kRechargeShop)}));
    steps.push_back(step("coins for premium currency", "RechargeShop",
                         [](GameRoad& road) { return road.repliedInStep(HandlerGame::kBuyCoinCmdId); },
                         {tap("the shop's tab of coins",
                              [](GameRoad& road) -> engine::Node* {
                                  RechargeShop* shop = road.layerAs<RechargeShop>();
                                  return shop && shop->getTabs() ? shop->getTabs()->getTabByIndex(kCoinsTab) : nullptr;
                              }),
                          tap("the card of 1,000 coins", [](GameRoad& road) -> engine::Node* {
                              RechargeShop* shop = road.layerAs<RechargeShop>();
                              engine::Node* list = shop ? shop->getList() : nullptr;
                              return list ? road.findIn(list,
                                                        [](engine::Node* n) {
                                                            return dynamic_cast<BaseButton*>(n) &&
                                                                   n->getTag() == kCoinProduct;
                                                        })
                                          : nullptr;
                          })}));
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
    peers.world().edit([](standin::WorldData& data) {
        // The lady's tops the wardrobe sells for coins, at their catalogue prices.
        data.clothesPrices[kBoughtTop] = 200;
        data.clothesPrices[2007] = 150;
    });
}

} // namespace

RoadChapter shopsChapter() {
    return RoadChapter{"shops", "The shops", {}, makeSteps, prepare};
}

} // namespace player
