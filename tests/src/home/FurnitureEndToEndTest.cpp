// A furniture purchase end to end over loopback, on the real connection, command client and stores: a sample
// apartment (location 40 on scenery 40, its furniture rows written into the content database) on a home scene;
// the slot's buy button opens the furnishing bar, a bed is chosen, OK opens the checkout, the confirmation
// sends BuyFurniture to the game-server stand-in, and the reply stores what the player owns and shows, drops
// one star and closes the bar.

#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/testing/ArmatureFixture.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/home/FallCollect.h"
#include "src/home/FurnitureBar.h"
#include "src/home/FurnitureClearingPop.h"
#include "src/home/HomeScene.h"
#include "src/scenery/SceneryLayer.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/BaseDB.h"
#include "src/store/FurnitureDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "tests/src/home/HomeFixture.h"
#include "tests/src/net/WorldTest.h"

namespace {

// Listens for the purchase reply and for errors. The test waits on bought and then reads errors,
// so a refused purchase shows up as an error type.
struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onBuyFurnitureResp(protodata::BuyFurnitureResponse*) override { ++bought; }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    int bought = 0;
    std::vector<int> errors;
};

// The SQL rows and the file names in SetUp() spell this number out as 40, so a change here must be
// made there as well.
constexpr int kApartment = 40;

// The fixture prepares both sides of the purchase: database rows, prices and pictures. The test
// then follows it from the slot to the reply.
class FurnitureEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(hometest::installHomeContent(resPath(), writablePath()));
        // The location row points to scenery 40, so the layout file of that number must be in
        // place before the home scene is built.
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/scenery_json/scenery_40.json",
                                              resPath() + "scenery_json/scenery_40.json"));
        // The apartment: beds 601 (coins) and 602 on slot 1, a lamp 611 on slot 2 already shown.
        ASSERT_TRUE(
            BaseDB::executeSql(writablePath() + "data_1.db3",
                               "INSERT OR REPLACE INTO location VALUES (40, 'Sample Flat', 0, 1, 6, 40, ' ', '', '');"
                               "INSERT INTO furniture VALUES (601, 40, 1, 1, 1, 30, 1, 3, 1, 'Oak Bed', '');"
                               "INSERT INTO furniture VALUES (602, 40, 1, 2, 2, 5, 2, 4, 1, 'Brass Bed', '');"
                               "INSERT INTO furniture VALUES (611, 40, 2, 1, 1, 10, 1, 1, 1, 'Lamp', '');",
                               nullptr));
        world.edit([](standin::WorldData& data) {
            data.furniturePrices[601] = {30, 0};
            data.furniturePrices[602] = {0, 5};
            data.furniturePrices[611] = {10, 0};
        });
        // Plain grey 40 by 40 frames stand under the names of the interface pictures. The test
        // compares names and states, not pixels.
        std::vector<engine::testing::FixtureFrame> frames;
        for (const char* name : {"slot_bed.png",
                                 "slot_lamp.png",
                                 "slot_table.png",
                                 "home_wall.png",
                                 "home_car.png",
                                 "home_bus.png",
                                 "home_plane.png",
                                 "furniture_back.png",
                                 "furniture_left_right.png",
                                 "furniture_ok.png",
                                 "furniture_def.png",
                                 "furniture_act.png",
                                 "furniture_item_def.png",
                                 "furniture_item_act.png",
                                 "furniture_ico_theme.png",
                                 "furniture_ico_own.png",
                                 "furniture_ico_more.png",
                                 "furniture_ico_bed.png",
                                 "btn_buyjg.png",
                                 "btn_buyqc.png",
                                 "bg_prop.png",
                                 "btn_not.png",
                                 "btn_ok.png"})
            frames.push_back({name, {40, 40}, 0x808080ffu});
        ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "ui/furniture.plist", frames));
        // The sheet can be loaded only after the line above has written it, and both steps are
        // fatal on failure.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resPath() + "ui/furniture.plist"));
        // The names follow the rows' location, slot and number within the slot: bed 601 is 40, 1,
        // 1 and so furniture_40_1_1, while lamp 611 is furniture_40_2_1.
        for (const char* item : {"furniture_40_1_1", "furniture_40_1_2", "furniture_40_2_1"})
            ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "furniture/" + item + ".plist",
                                                         {{item, {30, 30}, 0x808080ffu}}));
    }
};

TEST_F(FurnitureEndToEndTest, BuyABedAtTheSampleApartment) {
    // A fatal failure inside logIn() would only leave that function, so this wrapper is needed to
    // stop the test as well.
    ASSERT_NO_FATAL_FAILURE(logIn());
    // Called after SetUp() has written the sample rows, so that they are there to be loaded.
    FurnitureDB::getInstance()->initData();
    UserDB* user = UserDB::getInstance();
    user->setCurLocation(kApartment);
    // The lamp is entered as owned and as shown, and also in the owned text. The final lists must
    // still have it in front of the bed.
    user->setFurnitureHave({611});
    user->setFurnitureShow({611});
    user->getUserData()->setfurnitureOwned("611");
    user->getUserData()->setmoney(30); // exactly the bed's price
    // The location goes to both UserDB and GameManager, and the home is added, before the scene is
    // created and given its data.
    GameManager::getInstance()->setcurLocationId(kApartment);
    GameStoryDB::getInstance()->addHome(kApartment);
    HomeScene* home = HomeScene::createGameScene();
    home->setData(kApartment, 4);
    runScene(home->getScene());
    SceneryLayer* layer = home->getCurCity();
    ASSERT_NE(layer, nullptr);
    // Slots are keyed by text, and at() throws if the key is missing. Slot 1 has nothing shown, so
    // it offers a buy button, while slot 2 already shows the lamp.
    SceneryNode* bed = layer->getFurnitureSlots().at("1");
    ASSERT_NE(bed->getBuyButton(), nullptr);
    EXPECT_EQ(layer->getFurnitureSlots().at("2")->getFurniturePreview(), "furniture_40_2_1") << "the lamp shows";

    layer->openFurnitureBar(bed->getactionCommand()); // what the slot's buy button does
    FurnitureBar* bar = layer->getFurnitureBar();
    ASSERT_NE(bar, nullptr);
    // The bar lists the two beds of slot 1 and leaves out the lamp, which belongs to slot 2. Index
    // 0 below is therefore bed 601.
    ASSERT_EQ(bar->getNowVec(), (std::vector<int>{601, 602}));
    bar->onClickTableCell_FurnitureItem_Single(0);
    EXPECT_EQ(bed->getFurniturePreview(), "furniture_40_1_1") << "the choice previews on the slot";
    // OK does not buy yet. It opens the checkout with the total, here one bed at 30 coins, and the
    // purchase waits for the confirmation.
    tapNode(bar->getOkButton()->getButtonSpriteBg());
    ASSERT_NE(bar->getClearingPop(), nullptr) << "30 coins to confirm";
    EXPECT_EQ(bar->getNeedMoney(), 30);
    // Taken before the confirmation, so the search below looks only at requests that came in after
    // this point.
    const size_t sent = game->requests().size();
    bar->onClearingEventBack(3);
    // The request and its reply travel over a real loopback connection, so the test pumps until
    // the reply has been counted instead of waiting a fixed time.
    ASSERT_TRUE(pumpUntil([this] { return spy.bought == 1; }));
    ASSERT_TRUE(spy.errors.empty());

    protodata::BuyFurnitureRequest request;
    ASSERT_TRUE(takenSince(sent, HandlerGame::kBuyFurnitureCmdId, request));
    // The two lists differ in meaning: the bought ids hold just the new bed, while the shown ids
    // must repeat the lamp. Sending 601 alone there would not be the whole list.
    EXPECT_EQ(std::vector<int>(request.furnitureids().begin(), request.furnitureids().end()), std::vector<int>{601});
    EXPECT_EQ(std::vector<int>(request.showfurnitureids().begin(), request.showfurnitureids().end()),
              (std::vector<int>{611, 601}))
        << "the whole new shown list";

    // 30 - 30 = 0, so a balance equal to the price is enough. The client's store and the server's
    // role are checked separately, because they must end up the same.
    EXPECT_EQ(user->getUserData()->getmoney(), 0) << "the bed paid with the exact balance";
    EXPECT_EQ(world.data().role.money(), 0);
    EXPECT_EQ(world.data().role.furnitureowned(), "611,601") << "the lamp owned before, the bed bought";
    EXPECT_EQ(user->getFurnitureHave(), (std::vector<int>{611, 601}));
    EXPECT_EQ(user->getFurnitureShow(), (std::vector<int>{611, 601}));
    // One star falls for the one bed bought, and the fatal check guards the index on the next
    // line.
    ASSERT_EQ(layer->getCollectibles().size(), 1u) << "one drop for the one bed";
    EXPECT_EQ(layer->getCollectibles()[0]->getfallType(), FallType_Star);
    advance(0.2);
    EXPECT_EQ(layer->getFurnitureBar(), nullptr) << "the bar closed itself";
    // The same picture name was seen as a preview before the purchase. Checking it again after the
    // bar has gone shows that it stays on the slot.
    EXPECT_EQ(bed->getFurniturePreview(), "furniture_40_1_1") << "the bought bed stands";
}

} // namespace
