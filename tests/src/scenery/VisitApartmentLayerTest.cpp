// Another player's apartment as the home scene shows it during a visit: both figures, the place name and the
// counters, room lists and travel, cleaning with its reply, its refusal and its silence, praise replies.
#include "src/scenery/VisitApartmentLayer.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/Label.h"
#include "engine/text/LabelTTF.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/net/Connection.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/PlaceNameBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/store/VisitUserDB.h"
#include "src/ui/BaseButton.h"
#include "tests/src/scenery/SceneryFixture.h"

namespace {

using scenery_test::SceneryTest;

// Lets the home scene build the visit layer for a made-up player and then taps, chooses from lists
// and hands in replies without a server. Each visit writes a small scenery, turns the visiting
// flag on and calls setData, which makes the layer from the visited player's stored data. The
// outcome is read from the figures and labels, the open list, the recorded change of location and
// the shared reward buffer. Home scene and singletons last for a whole test, so rows in a loop
// remove their layer and set again what an earlier row may have changed.
constexpr int kAnnUid = 77;
// The player's own home, where the home button leads.
constexpr int kOwnHome = 10;

// Builds on the scenery fixture's `home`, on which the tests may open several visits one after
// another.
class VisitApartmentLayerTest : public SceneryTest {
protected:
    void SetUp() override {
        SceneryTest::SetUp();
        // The texts that the layer looks up by id. The tests compare with these words, so a wrong
        // id shows as a wrong or missing text.
        uiTexts({{99, "Buy"},
                 {100, "Close"},
                 {145, " at home"},
                 {146, "Go home"},
                 {147, "Gone already"},
                 {148, "Praised today"},
                 {149, "Mocked today"}});
        // Ann's three rooms share scenery 91; 43 is a street.
        database("INSERT INTO location (id, name, price, scenery_type, scenery_id, data) VALUES"
                 " (10, 'Downtown', 0, 1, 0, ''), (40, 'Villa', 0, 6, 91, ''), (41, 'Loft', 30, 6, 91, ''),"
                 " (42, 'Attic', 50, 22, 91, ''), (43, 'Lane', 0, 1, 91, '');");
        // The visited player's data must be stored before a visit, since figures, name, counters
        // and rubbish are taken from it when the layer is made. Lane, 43, is not among the rooms.
        protodata::PlayerDataPro ann;
        ann.set_uid(kAnnUid);
        ann.set_playname("Ann");
        ann.set_clothes("1001,2001");
        for (const int room : {40, 41, 42})
            ann.add_houseids(room);
        VisitUserDB* visit = VisitUserDB::getInstance();
        visit->setPlayerData(&ann);
        visit->setCurPraiseValue(12);
        visit->setCurMockValue(3);
        visit->setGarbageIdVec({7});
    }
    // Ann's room `location` with scenery 91 of `components`, made by the home scene as a visit makes it.
    VisitApartmentLayer* visit(const std::string& components, int location = 40) {
        // The scenery file and the visiting flag come before setData, which reads them to build
        // the layer. The location shown is the visited room, while the player's own stays 10, and
        // that is where the home entries lead.
        oneLayer(91, 2000, components);
        GameManager::getInstance()->setCurVisitOtherPeopleApartment(true);
        GameManager::getInstance()->setcurLocationId(location);
        UserDB::getInstance()->setCurLocation(kOwnHome);
        home->setData(location, 4);
        auto* layer = dynamic_cast<VisitApartmentLayer*>(home->getCurCity());
        // EXPECT and not ASSERT, because a gtest ASSERT cannot stand in a function that returns a
        // value. The callers therefore check for null themselves.
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    // One person node per character, 100 apart: "01" gives place 0 at x 100 and place 1 at x 200.
    // A place number must be a single digit.
    static std::string people(const char* places) {
        std::string json;
        int x = 100;
        for (const char* place = places; *place; ++place, x += 100)
            json += std::string(json.empty() ? "" : ",") + R"({"typ": "person", "pos": ")" + std::to_string(x) +
                    R"(,100", "cmd": ")" + std::string(1, *place) + R"("})";
        return json;
    }
    // A button with the picture "pic.png", under which the tests find it again. `act` and `cmd`
    // are what a tap on it carries out.
    static std::string node(const char* act, const std::string& cmd, int x = 500) {
        return R"({"typ": "btn", "pos": ")" + std::to_string(x) + R"(,100", "pat": "pic.png", "act": ")" + act +
               R"(", "cmd": ")" + cmd + R"("})";
    }
    static const char* rubbishNode() { return R"({"typ": "rubbish", "pos": "600,300", "pat": "pic.png", "cmd": "7"})"; }
    // The entries of the open list as (location, change type).
    static std::vector<std::pair<int, int>> listed(const VisitApartmentLayer* layer) {
        // Empty when no list is open, so a tap that opens nothing fails the comparison instead of
        // crashing.
        std::vector<std::pair<int, int>> entries;
        if (ListButton* menu = layer->getOpenListButton()) {
            for (SceneryBtnData* entry : menu->getBtnDataes())
                entries.emplace_back(entry->getsceneId(), entry->getMChangeType());
        }
        return entries;
    }
    static RelationPerson* figureOn(const VisitApartmentLayer* layer, int place) {
        const std::map<int, SceneryNode*> places = layer->getPersonVec();
        // A missing place and a place without a figure both give null, so tests may ask for places
        // that their scenery leaves out.
        const auto holder = places.find(place);
        if (holder == places.end())
            return nullptr;
        for (engine::Node* child : holder->second->getChildren()) {
            if (auto* person = dynamic_cast<RelationPerson*>(child))
                return person;
        }
        return nullptr;
    }
    // The texts of the home scene's text bubbles.
    std::vector<std::string> bubbles() const {
        // Collects every Label in the home scene, not just bubbles of the last action. Tests
        // therefore search for a text or compare the count with an earlier one.
        std::vector<std::string> texts;
        for (engine::Label* label : engine::testing::findAll<engine::Label>(home))
            texts.push_back(label->getString());
        return texts;
    }
    // Null until a change of location is recorded. The record stays until it is replaced, so a
    // test that expects no travel clears it first.
    static const ChangeLocationIds* travelled() { return GameManager::getInstance()->getrecordChangeLocation(); }
};

TEST_F(VisitApartmentLayerTest, BothFiguresThePlaceNameAndTheCounters) {
    VisitApartmentLayer* layer = visit(people("01"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getVisitedPlayer()->uid(), kAnnUid);
    // The id kept for the visit is the scenery's 91, not the room's 40.
    EXPECT_EQ(GameManager::getInstance()->getCurVisitApartmentId(), 91) << "the visited scenery";
    RelationPerson* own = figureOn(layer, 0);
    RelationPerson* ann = figureOn(layer, 1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(own->getM_PeopleID(), 0) << "uid 0 is the player's own figure";
    EXPECT_EQ(ann->getM_PeopleID(), kAnnUid);
    EXPECT_EQ(ann->getCurTalkID(), VisitApartmentLayer::kVisitedTalk);
    EXPECT_EQ(ann->getM_Clothesstr(), "1001,2001");
    // The player's name and text 145 put together; the space between them belongs to the text.
    EXPECT_EQ(home->getPlaceNameBar()->getNameLabel()->getString(), "Ann at home");
    EXPECT_EQ(home->getTaskBar(), nullptr) << "no task menu in a visit";
    ASSERT_NE(layer->getPraiseLabel(), nullptr) << "an apartment (type 6) shows the counters";
    EXPECT_EQ(layer->getPraiseLabel()->getString(), "12");
    EXPECT_EQ(layer->getMockLabel()->getString(), "3");
}

// The figures do not depend on each other, and the counters depend on the scenery type alone: 6
// and 22 show them, type 1 does not, even with both figures present.
TEST_F(VisitApartmentLayerTest, MissingPlacesAndOtherSceneryTypes) {
    struct Case {
        const char* why;
        const char* places;
        int location;
        bool own, ann, counters;
    } cases[] = {
        {"no place 0: Ann still stands", "1", 40, false, true, true},
        {"no place 1: the player still stands", "0", 40, true, false, true},
        {"type 22 is an apartment too", "01", 42, true, true, true},
        {"a street shows no counters", "01", 43, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VisitApartmentLayer* layer = visit(people(c.places), c.location);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(figureOn(layer, 0) != nullptr, c.own);
        EXPECT_EQ(figureOn(layer, 1) != nullptr, c.ann);
        EXPECT_EQ(layer->getPraiseLabel() != nullptr, c.counters);
        // The next row builds another visit on the same home scene, so this layer goes first.
        layer->removeFromParent();
    }
}

// An entry is a location and a change type: 3 for a visited room, 2 for the player's own home. The
// room one is in, 40, is left out of the "back" lists.
TEST_F(VisitApartmentLayerTest, RoomLists) {
    ChangeLocationIds* before = ChangeLocationIds::create();
    // The place that "back_pre" leads to: 31 is where the last change of location started.
    before->fromLocationId = 31;
    // In the last row 41 is listed although the player owns just room 40: rooms named in the
    // command are not checked against her rooms. The second 41 adds no room, but its home button
    // is still added, which makes three entries.
    struct Case {
        const char* why;
        const char* act;
        std::string cmd;
        std::vector<int> houses;
        std::vector<std::pair<int, int>> entries;
    } cases[] = {
        {"back: the other two rooms and home", "scene", "back", {40, 41, 42}, {{41, 3}, {42, 3}, {kOwnHome, 2}}},
        {"back in a one-room apartment: home only", "scene", "back", {40}, {{kOwnHome, 2}}},
        {"a list's back: the rooms without home", "list", "back", {40, 41, 42}, {{41, 3}, {42, 3}}},
        {"back_pre and a room each add a home button",
         "list",
         "back_pre,41",
         {40, 41, 42},
         {{31, 3}, {kOwnHome, 2}, {41, 3}, {kOwnHome, 2}}},
        {"a room listed once, home after each", "list", "41,41", {40}, {{41, 3}, {kOwnHome, 2}, {kOwnHome, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Changes a copy and stores it before the visit. The rooms are cleared first, since
        // add_houseids appends to what is there.
        protodata::PlayerDataPro ann = *VisitUserDB::getInstance()->getPlayerData();
        ann.clear_houseids();
        for (const int room : c.houses)
            ann.add_houseids(room);
        VisitUserDB::getInstance()->setPlayerData(&ann);
        VisitApartmentLayer* layer = visit(node(c.act, c.cmd));
        ASSERT_NE(layer, nullptr);
        // Set again for every row, after the visit is built and before the tap that reads it.
        GameManager::getInstance()->setrecordChangeLocation(before);
        layer->nodeClick(nodeOf(layer, 0, "pic.png"));
        EXPECT_EQ(listed(layer), c.entries);
        layer->removeFromParent();
    }
}

// First single commands that travel at once or not at all, then choices from an open list, where
// the target decides whether the visit goes on.
TEST_F(VisitApartmentLayerTest, SceneCommandsAndListChoices) {
    struct Case {
        const char* why;
        const char* cmd;
        bool travels;
    } cases[] = {
        {"five characters are no room", "12345", false},
        {"room 0 is none", "0", false},
        {"a room of the same player", "41", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VisitApartmentLayer* layer = visit(node("scene", c.cmd));
        ASSERT_NE(layer, nullptr);
        // With the old record gone, a null after the tap means that this tap did not travel.
        GameManager::getInstance()->setrecordChangeLocation(nullptr);
        layer->nodeClick(nodeOf(layer, 0, "pic.png"));
        ASSERT_EQ(travelled() != nullptr, c.travels);
        if (c.travels) {
            // A room of the visited player keeps her uid in the record, so the next scene opens as
            // a visit again.
            EXPECT_EQ(travelled()->toLocationId, 41);
            EXPECT_EQ(travelled()->changeType, 3);
            EXPECT_EQ(travelled()->visitUid, kAnnUid) << "still Ann's apartment";
        }
        layer->removeFromParent();
    }

    VisitApartmentLayer* layer = visit(node("scene", "back"));
    layer->nodeClick(nodeOf(layer, 0, "pic.png"));
    ListButton* menu = layer->getOpenListButton();
    ASSERT_NE(menu, nullptr);
    // Both choices below come from this one list, in the order 41, 42, home; so entry 0 is a room
    // and entry 2 is home.
    const std::vector<SceneryBtnData*> entries = menu->getBtnDataes();
    ASSERT_EQ(entries.size(), 3u);
    layer->listClick(entries[0]);
    EXPECT_EQ(travelled()->toLocationId, 41);
    EXPECT_EQ(travelled()->visitUid, kAnnUid);
    EXPECT_TRUE(GameManager::getInstance()->getCurVisitOtherPeopleApartment());
    // Home clears the uid and also the visiting flag. If the flag stayed on, the player's own home
    // would be taken for a visit.
    layer->listClick(entries[2]);
    EXPECT_EQ(travelled()->toLocationId, kOwnHome);
    EXPECT_EQ(travelled()->changeType, 2);
    EXPECT_EQ(travelled()->visitUid, 0) << "home is no visit";
    EXPECT_FALSE(GameManager::getInstance()->getCurVisitOtherPeopleApartment());
    // A choice of null picks nothing and just closes the list; the layer must forget it as well.
    layer->listClick(nullptr);
    EXPECT_EQ(layer->getOpenListButton(), nullptr) << "the list closed";
}

// The reward text is read as money, kValue, stamina: "5,2,3" gives 5, 2 and 3 and three drops,
// while "0,0,4" gives a single one.
TEST_F(VisitApartmentLayerTest, CleaningRewardsAndRefusal) {
    struct Case {
        int success;
        const char* reward;
        int money, kValue, stamina;
        size_t drops;
        bool bubble;
        const char* why;
    } cases[] = {
        {1, "5,2,3", 5, 2, 3, 3, false, "money, premium and stamina, one shell drop each"},
        {1, "0,0,4", 0, 0, 4, 1, false, "zeros drop nothing"},
        {0, "5,0,0", 0, 0, 0, 0, true, "refused: text 147, the rubbish still goes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh layer for every row brings a fresh rubbish node, so a picture removed in the
        // last row does not matter.
        VisitApartmentLayer* layer = visit(rubbishNode());
        ASSERT_NE(layer, nullptr);
        *RewardShellManager::getInstance()->getRewardShell(false) = RewardData();
        SceneryNode* rubbish = layer->getRubbishNodes().at(7);
        ASSERT_TRUE(rubbish->getRubbishButton()->isVisible()) << "Ann's garbage lies there";
        // Taken after the visit is built, so requests sent by the set-up do not count.
        const size_t queued = Connection::getInstance()->getQueueSize();
        layer->nodeClick(rubbish);
        layer->nodeClick(rubbish);
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), queued + 1) << "one request while one runs";
        EXPECT_NE(layer->getCleanArmature(), nullptr) << "the broom sweeps";
        protodata::CleanGarbageResponse reply;
        reply.set_issuccess(c.success);
        reply.set_rewardstr(c.reward);
        // The handler ends the cleaning whether the reply grants or refuses. What differs is the
        // reward and the bubble.
        layer->onCleanGarbageResp(&reply);
        EXPECT_FALSE(layer->getIsCleaning());
        EXPECT_EQ(layer->getCleanArmature(), nullptr);
        const RewardData* buffer = RewardShellManager::getInstance()->getRewardShell(false);
        EXPECT_EQ(buffer->money, c.money);
        EXPECT_EQ(buffer->kValue, c.kValue);
        EXPECT_EQ(buffer->stamina, c.stamina);
        EXPECT_EQ(layer->getCollectibles().size(), c.drops);
        for (FallCollect* drop : layer->getCollectibles())
            EXPECT_TRUE(drop->getisShell());
        const std::vector<std::string> texts = bubbles();
        // A search, not a count, because other labels may be in the scene. Checking both ways also
        // makes sure that a granted cleaning does not show the refusal text.
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "Gone already") != texts.end(), c.bubble);
        EXPECT_FALSE(rubbish->getChildren().empty());
        // 0.12 s passes the delay of 0.1 s. The check before it shows that the picture does not
        // vanish together with the reply.
        advance(0.12);
        EXPECT_TRUE(rubbish->getChildren().empty()) << "the rubbish picture goes 0.1 s later";
        // The drops are collected while their layer is still in the scene, and then the layer
        // goes.
        layer->collectAll();
        layer->removeFromParent();
    }
}

// A refused request never answers: after 15 s the cleaning ends with the rubbish kept, and a late reply is
// not the layer's.
TEST_F(VisitApartmentLayerTest, SilentCleanEndsAfterFifteenSeconds) {
    VisitApartmentLayer* layer = visit(rubbishNode());
    ASSERT_NE(layer, nullptr);
    SceneryNode* rubbish = layer->getRubbishNodes().at(7);
    layer->nodeClick(rubbish);
    // The checks at 14.9 s and 15.1 s enclose the limit, so a timeout that is too short fails as
    // well as one that is too long.
    advance(14.9);
    EXPECT_TRUE(layer->getIsCleaning());
    advance(0.2);
    EXPECT_FALSE(layer->getIsCleaning());
    EXPECT_EQ(layer->getCleanArmature(), nullptr);
    EXPECT_EQ(rubbish->getRubbishButton()->getParent(), rubbish) << "the rubbish stays";
    protodata::CleanGarbageResponse reply;
    reply.set_issuccess(1);
    reply.set_rewardstr("5,0,0");
    // A success with money in it, which would make a drop if the layer still listened.
    layer->onCleanGarbageResp(&reply);
    EXPECT_TRUE(layer->getCollectibles().empty());
    const size_t queued = Connection::getInstance()->getQueueSize();
    layer->nodeClick(rubbish);
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), queued + 1) << "it can be cleaned again";
}

// Every reply carries the counts 13 and 3, the refused ones too. Labels and stored value may take
// the 13 on success only; the other rows must stay at 12.
TEST_F(VisitApartmentLayerTest, PraiseReplies) {
    // `bubble` is null where no text may appear, as for success and for the unknown fail type 3.
    struct Case {
        int success, failType;
        const char* praise;
        const char* mock;
        const char* bubble;
        const char* why;
    } cases[] = {
        {1, 0, "13", "3", nullptr, "success: the reply's counts"},
        {0, 1, "12", "3", "Praised today", "fail type 1: text 148"},
        {0, 2, "12", "3", "Mocked today", "fail type 2: text 149"},
        {0, 3, "12", "3", nullptr, "fail type 3: nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The success row leaves 13 in the store, so both counts are put back. This must happen
        // before the visit, which writes them into its labels.
        VisitUserDB::getInstance()->setCurPraiseValue(12);
        VisitUserDB::getInstance()->setCurMockValue(3);
        VisitApartmentLayer* layer = visit(people("01"));
        ASSERT_NE(layer, nullptr);
        // Labels that belong to the scene are counted beforehand, so the difference is what the
        // reply added.
        const size_t before = bubbles().size();
        protodata::LikePersonResponse reply;
        reply.set_issuccess(c.success);
        reply.set_failtype(c.failType);
        reply.set_curpraisevalue(13);
        reply.set_curmockvalue(3);
        layer->onAddPraiseResp(&reply);
        EXPECT_EQ(layer->getPraiseLabel()->getString(), c.praise);
        EXPECT_EQ(layer->getMockLabel()->getString(), c.mock);
        // The store must agree with the label; the expected text is turned into a number for that.
        EXPECT_EQ(VisitUserDB::getInstance()->getCurPraiseValue(), std::stoi(c.praise));
        const std::vector<std::string> texts = bubbles();
        if (c.bubble) {
            // Exactly one new label, and ASSERT so that a wrong count ends the test before the
            // search for the text.
            ASSERT_EQ(texts.size(), before + 1);
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.bubble), texts.end());
        } else {
            EXPECT_EQ(texts.size(), before);
        }
        layer->removeFromParent();
    }
}

} // namespace
