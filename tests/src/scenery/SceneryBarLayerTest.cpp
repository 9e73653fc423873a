// The bar scenery on the packaged bar (scenery 15 at location 133: seats 0, "11,12", 13 and 14, the call
// node, pointer markers 1 and 2) as the home scene builds it: who sits where for no date, a date elsewhere,
// a date agreed, a date running (with its bonus fifth when the player has the hearts the partner needs) and a
// date over (its job gone, the heart back), the visitor without a uid, and the experience and hearts that
// taps on the running date's markers drop.

#include "src/scenery/SceneryBarLayer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/ArmatureFixture.h"
#include "engine/testing/Finders.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/scenery/CoupleWorkButton.h"
#include "src/scenery/People.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/home/HomeFixture.h"

namespace {

constexpr int kBar = 133;
constexpr int kElsewhere = 141;
constexpr int kPartner = 1200;
constexpr int kVisitor = 1300;

class SceneryBarLayerTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        gameui::writeScreenImages(resPath());
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath() + "textDB.db3"));
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/scenery_json/scenery_15.json",
                                              resPath() + "scenery_json/scenery_15.json"));
        for (const char* name : {CoupleWorkButton::kRedHeart, CoupleWorkButton::kBlueHeart}) {
            engine::testing::ArmatureFixture heart(name, engine::Size(60, 40));
            heart.bone("heart").movement("wait", 20, true);
            ASSERT_TRUE(heart.write(resPath() + "animation/" + name + ".ExportJson"));
        }
        UserDB::getInstance()->setMainTaskId(20);
        UserDB::getInstance()->setCurLocation(kBar);
        GameManager::getInstance()->setcurLocationId(kBar);
        protodata::PlayerDataPro partner;
        partner.set_uid(kPartner);
        partner.set_playname("Kim");
        partner.set_clothes("1001,2001");
        TemporaryTaskManager::getInstance()->setTemporaryPeople(&partner);
        protodata::VisitorPeople visitor;
        visitor.mutable_player()->set_uid(kVisitor);
        visitor.mutable_player()->set_clothes("1001,2001");
        visitor.set_playertype(2);
        UserDB::getInstance()->setvisitorPeople(&visitor);
    }
    // The home scene at the bar as the game makes it (a bar scenery: no task here), running.
    SceneryBarLayer* enter() {
        engine::KeyValueStore::getInstance()->setInt("pointDate", -1);
        home = HomeScene::createGameScene();
        home->setData(kBar, 4);
        runScene(home->getScene());
        bar = dynamic_cast<SceneryBarLayer*>(home->getCurCity());
        return bar;
    }
    // The relation persons and figures on seat `seat`, as "R<uid>/<kind>" and "P<id>".
    std::vector<std::string> seat(int id) const {
        std::vector<std::string> out;
        for (engine::Node* child : bar->getPersonVec().at(id)->getChildren()) {
            if (const auto* person = dynamic_cast<const RelationPerson*>(child))
                out.push_back("R" + std::to_string(person->getM_PeopleID()) + "/" +
                              std::to_string(person->getM_PersonType()));
            else if (const auto* figure = dynamic_cast<const People*>(child))
                out.push_back("P" + std::to_string(figure->getPeopleID()));
        }
        return out;
    }
    RelationPerson* personOn(int id) const {
        for (engine::Node* child : bar->getPersonVec().at(id)->getChildren()) {
            if (auto* person = dynamic_cast<RelationPerson*>(child))
                return person;
        }
        return nullptr;
    }
    bool heartOnCallNode() const {
        return bar->getCallNode() && engine::testing::findFirst<engine::Armature>(bar->getCallNode()) != nullptr;
    }
    static void dateJob(int place, JobStatue statue) {
        TemporaryTaskManager::getInstance()->setGetJobSuccess(place, kPartner, JobType_Date, statue);
    }
    // The running date's record: pointers 1 and 2, 12 stars needed, 2 gained.
    static void dateRecord() {
        PointerRecordData record;
        record.locationId = kBar;
        record.type = 3;
        record.startTime = 0;
        record.duration = 7200;
        record.progressNum = 12;
        record.stars = 2;
        for (int id : {1, 2}) {
            auto point = std::make_shared<PData>();
            point->sceneryId = 15;
            point->pointerId = id;
            record.points.push_back(point);
        }
        LocationDB::getInstance()->writeRecord(kBar, &record);
    }
    std::map<int, int> drops() const {
        std::map<int, int> kinds;
        for (FallCollect* drop : bar->getCollectibles())
            kinds[drop->getfallType()] += drop->getfallType() == FallType_Exp ? drop->getfallValue() : 1;
        return kinds;
    }

    HomeScene* home = nullptr;
    SceneryBarLayer* bar = nullptr;
};

// No jobs: the visitor on the meeting seat with the visitor talk, and the heart from main task 20 on.
TEST_F(SceneryBarLayerTest, NoDateSeatsTheVisitorAndTheHeart) {
    engine::Random::scriptRand({1});
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(seat(12), std::vector<std::string>{"R1300/0"});
    EXPECT_TRUE(personOn(12)->getisSit()) << "the meeting seats are \"sit\" nodes";
    ASSERT_NE(personOn(12)->getTalkDialog(), nullptr);
    EXPECT_EQ(personOn(12)->getTalkDialog()->getTalk_id(), RelationPerson::kVisitorTalk);
    EXPECT_EQ(bar->getVisitor(), UserDB::getInstance()->getvisitorPeople());
    EXPECT_TRUE(heartOnCallNode());
    EXPECT_TRUE(seat(14).empty());
}

// A date elsewhere: the visitor but no heart. A visitor without a uid: nobody, one log line.
TEST_F(SceneryBarLayerTest, DateElsewhereAndNoVisitor) {
    dateJob(kElsewhere, JobStatue_Agreed);
    UserDB::getInstance()->getvisitorPeople()->mutable_player()->set_uid(0);
    ASSERT_NE(enter(), nullptr);
    EXPECT_FALSE(heartOnCallNode());
    EXPECT_TRUE(seat(11).empty());
    EXPECT_TRUE(log().contains("not find visitPeople"));
}

// A date agreed here: only the partner on seat 14 with the dating talk.
TEST_F(SceneryBarLayerTest, DateAgreedSeatsThePartner) {
    dateJob(kBar, JobStatue_Agreed);
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(seat(14), std::vector<std::string>{"R1200/1"});
    EXPECT_EQ(personOn(14)->getCurTalkID(), RelationPerson::kDatingTalk);
    EXPECT_TRUE(seat(11).empty());
    EXPECT_FALSE(heartOnCallNode());
}

// A date running here: the player on 13 as the lead, the silent partner on 14, seat 0 emptied, the markers
// showing their pointers, the bar on the home scene with the record's stars, "pointDate" 1.
TEST_F(SceneryBarLayerTest, RunningDate) {
    dateJob(kBar, JobStatue_Started);
    dateRecord();
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(seat(13), std::vector<std::string>{"P0"});
    EXPECT_EQ(bar->getLeadPerson(), dynamic_cast<UserSkeletonModel*>(bar->getPersonVec().at(13)->getChildren()[0]));
    EXPECT_TRUE(bar->getLeadPerson()->getisSit()) << "seat 13 is a \"sit\" node";
    EXPECT_EQ(seat(14), std::vector<std::string>{"R1200/2"});
    EXPECT_TRUE(personOn(14)->getisSit());
    EXPECT_EQ(personOn(14)->getTalkDialog(), nullptr);
    EXPECT_TRUE(seat(0).empty());
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getInt("pointDate", -1), 1);
    for (const auto& marker : bar->getPointerMarkers())
        EXPECT_NE(marker.second->getPData(), nullptr) << marker.first;
    ASSERT_NE(bar->getCurProgressBar(), nullptr);
    EXPECT_EQ(bar->getCurProgressBar()->getParent(), home);
    EXPECT_EQ(bar->getCurProgressBar()->getmaxStar(), 12);
    EXPECT_EQ(bar->getCurProgressBar()->getM_progressType(), ProgressType_Heart) << "a date counts hearts";
    EXPECT_FALSE(home->getShowName()) << "the place-name bar hides";
}

// The running date's bar gives the first fifth of its 12 stars in advance (the bonus icon and four slots)
// when the player holds at least the hearts the partner needs: 4 here (level 1 of date-love rule 0, a + 3).
TEST_F(SceneryBarLayerTest, DateBonusFromTheHeartsThePartnerNeeds) {
    protodata::DateLoveDataPro rule;
    rule.set_id(0); // the rule of fans level 0, the partner's
    rule.set_level1(10);
    rule.set_fomula4h("a+3");
    LoginDB::getInstance()->setdateLoveDataVec({&rule});
    ASSERT_EQ(TemporaryTaskManager::getInstance()->getNeedHeratCount(kPartner), 4);
    dateJob(kBar, JobStatue_Started);
    dateRecord();
    struct Case {
        int hearts;
        bool bonus;
        int slots;
        int stars;
        const char* why;
    } cases[] = {
        {3, false, 5, 2, "one heart short: five slots, the stars gained"},
        {4, true, 4, 4, "exactly the hearts needed: the bonus fifth (12 / 5 = 2) is counted"},
        {5, true, 4, 4, "one heart more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UserDB::getInstance()->getUserData()->setheart(c.hearts);
        ASSERT_NE(enter(), nullptr);
        ProgressBar* date = bar->getCurProgressBar();
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->getBonus(), c.bonus);
        EXPECT_EQ(date->getSlotCount(), c.slots);
        EXPECT_EQ(date->getCurStar(), c.stars);
    }
}

// A date whose point task has ended: "pointDate" 0, the date job removed, the visitor and the heart back.
TEST_F(SceneryBarLayerTest, EndedDateBringsTheVisitorBack) {
    dateJob(kBar, JobStatue_Started);
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getInt("pointDate", -1), 0);
    EXPECT_FALSE(TemporaryTaskManager::getInstance()->getCurJobTypeHavingTask(JobType_Date));
    EXPECT_EQ(seat(11), std::vector<std::string>{"R1300/0"});
    EXPECT_TRUE(heartOnCallNode()) << "no date left anywhere";
}

// A finished marker of cost 3 drops 2 to 4 experience and 3 to 5 hearts; an unfinished tap 0 to 2
// experience and no hearts (rand scripted).
TEST_F(SceneryBarLayerTest, MarkerTapsDropExperienceAndHearts) {
    dateJob(kBar, JobStatue_Started);
    dateRecord();
    ASSERT_NE(enter(), nullptr);
    SceneryNode* marker = bar->getPointerMarkers().begin()->second;
    PData* point = marker->getPData();
    ASSERT_NE(point, nullptr);
    struct Case {
        const char* reason;
        int progress;
        std::vector<int> rolls;
        int exp;
        int hearts;
    } cases[] = {{"unfinished, roll 2", 40, {2}, 2, 0},
                 {"unfinished, roll 0: nothing drops", 40, {0}, 0, 0},
                 {"finished, rolls 0 and 0", 100, {0, 0}, 2, 3},
                 {"finished, rolls 2 and 2", 100, {2, 2}, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        bar->collectAll();
        advance(0.6);
        if (!marker->getPData()) {
            auto again = std::make_shared<PData>();
            again->pointerId = 1;
            marker->startPoint(again);
        }
        marker->getPData()->spending = 3;
        marker->getPData()->progress = c.progress;
        engine::Random::scriptRand(c.rolls);
        bar->nodeClick(marker);
        std::map<int, int> got = drops();
        EXPECT_EQ(got[FallType_Exp], c.exp);
        EXPECT_EQ(got[FallType_Heart6], c.hearts);
    }
}

} // namespace
