// Collectibles credited once by kind (a shell drop only leaves the reward buffer), the landlord and house
// owner on person node 70, and the furniture hooks of a home.
#include <gtest/gtest.h>

#include "engine/store/KeyValueStore.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/CarBar.h"
#include "src/home/FallCollect.h"
#include "src/home/FurnitureBar.h"
#include "src/scenery/People.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryHomeLayer.h"
#include "src/store/FurnitureDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/ui/BaseButton.h"
#include "tests/src/scenery/SceneryFixture.h"

namespace {

using scenery_test::SceneryTest;

// Fixture for homes built by SceneryHomeLayer. The layer takes its landlord or house owner, talk
// and buttons from the stores while it is built, so a test must set those stores before calling
// rent().
class SceneryRentTest : public SceneryTest {
protected:
    void SetUp() override {
        SceneryTest::SetUp();
        // The last field is the home data, split at the commas. In "5,2001,2002" the house owner's
        // first talk is 2001 and the later one 2002; location 41 has only two fields, the short
        // case. Location 10 has none and serves the rent visit.
        locations({{10, "Downtown", 0, 1, ""},
                   {12, "Old flat", 0, 6, "5,2001,2002"},
                   {40, "Villa", 0, 6, "5,2001,2002"},
                   {41, "Loft", 0, 6, "5,2001"}});
        // The landlord comes from main task 10 on; at 9 the same location stays without him.
        UserDB::getInstance()->setMainTaskId(10);
    }
    // A home scenery with person node 70 at `location`.
    SceneryHomeLayer* rent(int location) { return build(SceneryHomeLayer::create(), 40, location); }
    // A choice button carrying operation `code`.
    BaseButton* choice(int code) {
        BaseButton* button = BaseButton::createButton(ButtonType_Scale, "pic.png", "", nullptr);
        // Each call rewrites the one shared data object and hands its address to the new button,
        // so click a button before making the next one, or both may carry the later code.
        data.setoperation(code);
        button->setTalkBtnData(&data);
        return button;
    }
    // Returned as a RefPtr so that the node lives through the call it is passed to; the temporary
    // holds it until the end of that full statement.
    static engine::RefPtr<engine::Node> event(const char* name) {
        engine::RefPtr<engine::Node> node(engine::Node::create());
        node->setName(name);
        return node;
    }
    // A member rather than a local of choice(), because the button is given its address and is
    // clicked after choice() has returned.
    TalkButtonData data;
};

// Each case collects a drop of 2 with 5 money waiting in the reward buffer. Plain money goes 1000
// to 1002 and leaves the buffer at 5; shell money leaves the user at 1000 and takes the buffer
// from 5 to 3.
TEST_F(SceneryRentTest, CollectingCreditsByKindOnce) {
    struct Case {
        const char* why;
        _FallType type;
        bool shell;
        int money, exp, star, heart, bufferMoney;
    };
    UserDB* user = UserDB::getInstance();
    const Case cases[] = {
        {"plain money", FallType_Money, false, 1002, 0, 0, 0, 5},
        {"shell money leaves the buffer only", FallType_Money, true, 1000, 0, 0, 0, 3},
        {"experience", FallType_Exp, false, 1000, 2, 0, 0, 5},
        {"hearts of kind 5 credit nothing", FallType_Heart5, false, 1000, 0, 0, 0, 5},
        {"hearts of kind 6 credit nothing", FallType_Heart6, false, 1000, 0, 0, 0, 5},
        {"stars", FallType_Star, false, 1000, 0, 2, 0, 5},
        {"hearts", FallType_Heart, false, 1000, 0, 0, 2, 5},
        {"a shell star changes no field", FallType_Star, true, 1000, 0, 0, 0, 5},
    };
    SceneryHomeLayer* layer = rent(131);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // One layer serves all the cases, so the user's fields and the buffer are set anew each
        // round; otherwise the credits of earlier kinds would add up.
        user->getUserData()->setmoney(1000);
        user->getUserData()->setexp(0);
        user->getUserData()->setmax_exp(100);
        user->getUserData()->setstar(0);
        user->getUserData()->setheart(0);
        RewardShellManager* buffer = RewardShellManager::getInstance();
        buffer->clearData();
        buffer->addReward("5,0,0");
        layer->createFallCollect(c.type, 2, engine::Vec2(300, 200), c.shell);
        ASSERT_EQ(layer->getCollectibles().size(), 1u);
        FallCollect* drop = layer->getCollectibles()[0];
        EXPECT_EQ(drop->getParent(), layer->getCollectLayer());
        EXPECT_EQ(drop->getisShell(), c.shell);
        drop->collect();
        // The second call must credit nothing: counted twice, plain money would reach 1004 and the
        // shell buffer would fall to 1. The drop has already left the list but is still a live
        // node, as its label has yet to rise.
        drop->collect();
        EXPECT_TRUE(layer->getCollectibles().empty());
        EXPECT_EQ(user->getUserData()->getmoney(), c.money);
        EXPECT_EQ(user->getUserData()->getexp(), c.exp);
        EXPECT_EQ(user->getStar(), c.star);
        EXPECT_EQ(user->getHeart(), c.heart);
        EXPECT_EQ(buffer->getRewardShell(false)->money, c.bufferMoney);
        runFrames(1);
    }
}

TEST_F(SceneryRentTest, CollectAllTakesEveryDropAndTheSceneryKeepsNoneAlive) {
    SceneryHomeLayer* layer = rent(131);
    SceneryNode* slot = layer->getFurnitureSlots().at("1");
    // When a node gives the position, the flag chooses the parent: true puts the drop on the
    // collect layer, false beside the slot under the slot's own parent.
    layer->createFallCollect(FallType_Money, 3, slot, true);
    layer->createFallCollect(FallType_Money, 4, slot, false);
    layer->createFallCollect(FallType_KValue, 1, engine::Vec2(10, 10), false);
    ASSERT_EQ(layer->getCollectibles().size(), 3u);
    EXPECT_EQ(layer->getCollectibles()[0]->getParent(), layer->getCollectLayer());
    EXPECT_EQ(layer->getCollectibles()[1]->getParent(), slot->getParent());
    layer->collectAll();
    EXPECT_TRUE(layer->getCollectibles().empty());
    // Both money drops count here, 3 + 4 on top of 1000, and the K value drop adds its 1 to 20.
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getmoney(), 1007);
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getkValue(), 21);
    // Collecting empties the list at once, but the nodes stay in the scene while their labels
    // rise; the extra 0.1 s carries the clock past the end of that time.
    advance(FallCollect::kLabelRiseTime + 0.1);
    EXPECT_TRUE(engine::testing::findAll<FallCollect>(home).empty()) << "each leaves once its label rose";
}

// The landlord step is empty before the first house and otherwise can hold the time the rent falls
// due: 1 is long past, so he asks for it, while 1999999999 lies ahead, so he stays away.
TEST_F(SceneryRentTest, TheLandlordComesForTheFirstHouseAndTheRent) {
    struct Case {
        const char* why;
        int location;
        int mainTask;
        const char* apartment; // the story's landlord step
        int talk;              // 0: no landlord
    };
    const Case cases[] = {
        {"the first house", 12, 10, "", 10013},       {"too early in the story", 12, 9, "", 0},
        {"the rent is due", 10, 10, "1", 10014},      {"the rent is not due yet", 10, 10, "1999999999", 0},
        {"the first house is taken", 12, 10, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UserDB::getInstance()->setMainTaskId(c.mainTask);
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_ApartmentInfo, c.apartment);
        // This change is not undone inside the loop, so the case has to stay last; a first-house
        // case after it would start with the house already taken.
        if (std::string(c.apartment) == "0")
            GameStoryDB::getInstance()->completeFirstHouse();
        SceneryHomeLayer* layer = rent(c.location);
        People* landlord = layer->getLandlord();
        if (c.talk == 0) {
            EXPECT_EQ(landlord, nullptr);
        } else {
            ASSERT_NE(landlord, nullptr);
            EXPECT_EQ(landlord->getPeopleID(), 6);
            EXPECT_EQ(landlord->getCurTalkID(), c.talk);
            EXPECT_EQ(landlord->getParent(), layer->getPersonVec().at(70));
        }
        EXPECT_EQ(layer->getHouseOwner(), nullptr) << "location 10 is no home and 12 is the landlord's";
        // Takes this layer off before the next case builds its own with another landlord step.
        layer->removeFromParent();
    }
}

TEST_F(SceneryRentTest, TheLandlordsChoicesSettleTheRent) {
    UserDB::getInstance()->setMainTaskId(10);
    SceneryHomeLayer* layer = rent(12);
    People* landlord = layer->getLandlord();
    ASSERT_NE(landlord, nullptr);
    // Starts from false so that the change can be seen: the bubble's "open" event must leave the
    // flag alone, and only the choice that follows may set it.
    landlord->setTalkPopRemove(false);
    layer->talkBtnClick(event("open").get());
    EXPECT_FALSE(landlord->getTalkPopRemove());
    layer->talkBtnClick(choice(11013));
    EXPECT_TRUE(landlord->getTalkPopRemove());
    EXPECT_EQ(GameStoryDB::getInstance()->getTalkToFirstLandlordType(), 1) << "due tomorrow";
    layer->talkBtnClick(choice(11011));
    EXPECT_EQ(GameStoryDB::getInstance()->getTalkToFirstLandlordType(), 3);
    // Settling with 11011 moves the step to 3 without asking for a change of location, so the
    // record found after 11014 can only come from that choice.
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr);
    layer->talkBtnClick(choice(11014));
    ASSERT_NE(GameManager::getInstance()->getrecordChangeLocation(), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation()->pointerType, 4);
}

// Follows one home through three builds: first talk, second talk and sale, then owned. The
// "house40" flag in the key-value store outlives the layer, which is why the second build starts
// at talk 2002 instead of 2001.
TEST_F(SceneryRentTest, TheHouseOwnerTalksOnceThenSellsTheHome) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    SceneryHomeLayer* layer = rent(40);
    People* owner = layer->getHouseOwner();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->getPeopleID(), 27);
    EXPECT_EQ(owner->getCurTalkID(), 2001);
    layer->talkBtnClick3(event("remove").get());
    EXPECT_EQ(owner->getCurTalkID(), 2002);
    EXPECT_TRUE(store->getBool("house40"));
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr) << "no home in the block yet";
    layer->removeFromParent();

    SceneryHomeLayer* again = rent(40);
    ASSERT_NE(again->getHouseOwner(), nullptr);
    EXPECT_EQ(again->getHouseOwner()->getCurTalkID(), 2002);
    again->talkBtnClick3(choice(11011));
    EXPECT_TRUE(GameStoryDB::getInstance()->homeHavePayCity(40));
    EXPECT_TRUE(again->getHouseOwner()->getTalkPopRemove());
    // The same event did not ask for a reload before the sale. Paying with 11011 comes first, and
    // the bubble's removal then requests the change of location.
    again->talkBtnClick3(event("remove").get());
    ASSERT_NE(GameManager::getInstance()->getrecordChangeLocation(), nullptr) << "the home reloads";
    again->removeFromParent();
    EXPECT_EQ(rent(40)->getHouseOwner(), nullptr) << "an owned home has no house owner";
}

// The data "5,2001" lacks the later talk, so the layer makes no owner at all and logs the count
// instead of using half of the fields.
TEST_F(SceneryRentTest, AHomeWithShortDataHasNoHouseOwner) {
    SceneryHomeLayer* layer = rent(41);
    EXPECT_EQ(layer->getHouseOwner(), nullptr);
    EXPECT_TRUE(log().contains("has 2 of three home data fields; no house owner"));
}

TEST_F(SceneryRentTest, FurnitureSlotsAndBars) {
    database("CREATE TABLE IF NOT EXISTS furniture (id INTEGER, loc_id INTEGER, pos_id INTEGER, index_id INTEGER,"
             " price_type INTEGER, price INTEGER, star_type INTEGER, star_num INTEGER, show_type INTEGER,"
             " title TEXT, theme_ids TEXT);"
             "INSERT INTO furniture VALUES (601, 40, 1, 0, 1, 10, 0, 0, 1, 0, '');");
    // Reads the table into memory, so it must come after the insert. The row puts furniture 601 at
    // location 40, which the edit button's check depends on later.
    FurnitureDB::getInstance()->initData();
    // The home must be owned before the layer is built; an unowned one would get a house owner
    // instead, as location 40 does in the sale test.
    GameStoryDB::getInstance()->addHome(40);
    SceneryHomeLayer* layer = rent(40);
    BaseButton* edit = layer->getEditFurnitureButton();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getParent(), home);
    EXPECT_FALSE(edit->isVisible()) << "nothing owned here";
    for (const auto& slot : layer->getFurnitureSlots())
        EXPECT_TRUE(slot.second->getBuyButtonShown());
    // As text, "10" and "1000" sort before "2"; sorted as numbers the list would be 1, 2, 9, 10,
    // 1000.
    EXPECT_EQ(layer->getFurtureActionCommands(), (std::vector<int>{1, 10, 1000, 2, 9}))
        << "in the text order of the keys";

    layer->openFurnitureBar("1");
    FurnitureBar* bar = layer->getFurnitureBar();
    ASSERT_NE(bar, nullptr);
    // A second slot does not open a second bar: the open one is kept and loads key "2" after "1".
    layer->openFurnitureBar("2");
    EXPECT_EQ(layer->getFurnitureBar(), bar);
    EXPECT_EQ(bar->getLoadedKeys(), (std::vector<std::string>{"1", "2"}));
    layer->changeFurnitureShow(10, "sofa_red");
    // No slot has number 5, so this call has to pass without finding one.
    layer->changeFurnitureShow(5, "nothing");
    EXPECT_EQ(layer->getFurnitureSlots().at("10")->getFurniturePreview(), "sofa_red");
    // Owning one piece placed here is enough to show the edit button, and after the bar closes the
    // buy buttons are gone from every slot, not only from the one 601 belongs to.
    UserDB::getInstance()->setFurnitureHave({601});
    layer->closeFurnitureBar();
    layer->updateEditFurnitureBtn();
    EXPECT_EQ(layer->getFurnitureBar(), nullptr);
    EXPECT_TRUE(edit->isVisible());
    for (const auto& slot : layer->getFurnitureSlots())
        EXPECT_FALSE(slot.second->getBuyButtonShown());

    layer->onCarClick(nullptr);
    CarBar* cars = layer->getCarBar();
    ASSERT_NE(cars, nullptr);
    // Set by hand so that the second tap has something to clear; that tap must also keep the open
    // car bar rather than replace it.
    GameManager::getInstance()->setCurClickTaskBar(true);
    layer->onCarClick(nullptr);
    EXPECT_EQ(layer->getCarBar(), cars);
    EXPECT_FALSE(GameManager::getInstance()->getCurClickTaskBar()) << "the tap clears the task-bar flag";
    layer->closeCarBar();
    EXPECT_EQ(layer->getCarBar(), nullptr);
}

} // namespace
