// People and talks on the task scenery: the figures of the main task's talks (once per layer and person, on
// their place), main task 9's replacements, task calls and their 60 s deferral, the choice codes of a talk,
// the praise drop and the passer-by.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/scenery/People.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/StoryPeople.h"
#include "src/store/TalkDirectData.h"
#include "src/store/UserData.h"
#include "src/task/MainTaskManagement.h"
#include "src/ui/BaseButton.h"
#include "tests/src/scenery/TaskSceneryFixture.h"

namespace {

using namespace tasktest_scenery;

class SceneryPeopleTest : public TaskSceneryTest {
protected:
    void SetUp() override {
        TaskSceneryTest::SetUp();
        ASSERT_NE(enter(kPlaza), nullptr);
    }
    // A talk of `person` on place `place` at `location`, kept by the test.
    TalkDirectData* talk(int person, int place, int talkId = 0, bool phone = false, int location = kPlaza) {
        auto made = std::make_unique<TalkDirectData>();
        made->setlocationId(location);
        made->setpersonId(person);
        made->setPersonLocation(place);
        made->settalkId(talkId);
        made->setisTel(phone);
        talks.push_back(std::move(made));
        return talks.back().get();
    }
    std::vector<int> figureIds() const {
        std::vector<int> ids;
        for (People* figure : layer->getPeopleVec())
            ids.push_back(figure->getPeopleID());
        return ids;
    }
    SceneryNode* place(int number) const { return layer->getPersonVec().at(number); }
    static std::deque<PopData>& pops() { return GameManager::getInstance()->getpopDataQue(); }
    // Main task 5 with no children, as the runner plays it.
    static void mainTaskFive() {
        protodata::TaskDataPro task;
        task.set_taskid(5);
        task.set_title("five");
        MainTaskDB::getInstance()->addMainTaskData(task);
        LoginDB::getInstance()->setTaskTotal(100);
        UserDB::getInstance()->setMainTaskId(5);
        MainTaskManagement::getInstance()->initDataTask();
    }
    std::vector<std::unique_ptr<TalkDirectData>> talks;
};

TEST_F(SceneryPeopleTest, MainTaskFiguresOncePerLayerAndPerson) {
    layer->addMaintaskPerson({talk(12, 1), talk(12, 2), talk(13, 3, 0, true), talk(14, 2, 0, false, kOffice)});
    EXPECT_EQ(figureIds(), std::vector<int>{12}) << "one figure per person; no phone talk, no other location";
    EXPECT_EQ(place(1)->getChildren().size(), 1u);
    layer->addMaintaskPerson({talk(15, 2)});
    EXPECT_EQ(figureIds(), std::vector<int>{12}) << "a second list adds none";
}

// A place beyond the place map's size is not used: the figure is discarded.
TEST_F(SceneryPeopleTest, PlaceOutsideTheMapDiscardsTheFigure) {
    layer->addPeople(talk(12, 10), 0);
    EXPECT_TRUE(figureIds().empty());
    EXPECT_TRUE(place(10)->getChildren().empty());
}

// In main task 9, persons 28 and 24 replace what stood on their place; others stand beside it.
TEST_F(SceneryPeopleTest, MainTaskNineReplacesPlacesOf28And24) {
    UserDB::getInstance()->setMainTaskId(9);
    struct Case {
        int person;
        size_t left;
        const char* why;
    } cases[] = {{28, 1, "28 clears its place"}, {24, 1, "24 clears its place"}, {12, 2, "12 stands beside"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        place(2)->removeAllChildren();
        place(2)->addChild(engine::Node::create());
        layer->addPeople(talk(c.person, 2), 0);
        EXPECT_EQ(place(2)->getChildren().size(), c.left);
    }
}

// The figures a replacement clears go from the figure list and the lead pointer before they are freed, so a
// later walk of the list never meets them.
TEST_F(SceneryPeopleTest, ClearedFiguresLeaveTheListAndTheLead) {
    UserDB::getInstance()->setMainTaskId(9);
    layer->addPeople(talk(12, 2), 0);
    People* player = People::create();
    player->setSceneryTaskLayer(layer);
    player->initPeople(0, 0, DialogueFront_Left, PersonBubble_Story);
    place(2)->addChild(player);
    ASSERT_EQ(layer->getLeadPerson(), player);

    layer->addPeople(talk(28, 2), 0);
    EXPECT_EQ(figureIds(), std::vector<int>{28});
    EXPECT_EQ(layer->getLeadPerson(), nullptr);
    runFrames(1); // the cleared figures are freed
    layer->setTalk(talk(28, 2, 7), 0, 0, false);
    layer->removePersonTalk(12);
    ASSERT_EQ(layer->getPeopleVec().size(), 1u);
    EXPECT_EQ(layer->getPeopleVec()[0]->getCurTalkID(), 7);
}

// A task call put off 59 s ago waits; after 60 s it rings and the deferral is cleared; a call of person 0
// at this location rings at once.
TEST_F(SceneryPeopleTest, TaskCallDeferral) {
    mainTaskFive();
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    struct Case {
        int deferredAgo;
        int person;
        bool rings;
        const char* why;
    } cases[] = {
        {59, 3, false, "59 s is inside the deferral"},
        {60, 3, true, "60 s ends it"},
        {1, 0, true, "person 0 of this location rings at once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        pops().clear();
        des->alterUserDataDes(DesData_CountTimeCallPhone, std::to_string(kNow - c.deferredAgo));
        layer->setPeopleTalk(talk(c.person, 0, 400, true), 5, false);
        ASSERT_EQ(pops().size(), c.rings ? 1u : 0u);
        if (c.rings) {
            EXPECT_EQ(pops().front().id, 5);
            EXPECT_EQ(pops().front().type, 1);
        }
        EXPECT_EQ(layer->getCurPhoneTalk(), talks.back().get());
    }
    EXPECT_EQ(des->getCountTimeCallPhone(), kNow - 1) << "person 0 leaves the deferral alone";
    pops().clear();
    des->alterUserDataDes(DesData_CountTimeCallPhone, std::to_string(kNow - 60));
    layer->setPeopleTalk(talk(3, 0, 400, true), 5, false);
    EXPECT_EQ(des->getCountTimeCallPhone(), 0) << "the deferral that ended is cleared";
}

// A phone talk of a task is queued as a call, never given to a figure.
TEST_F(SceneryPeopleTest, PhoneTalksBecomeCalls) {
    UserDB::getInstance()->setMainTaskId(6);
    layer->setTalk(talk(3, 1, 401, true), 0, 0, false);
    layer->setTalk(talk(3, 1, 402, true), 1, 1002, false);
    std::set<std::vector<int>> entries;
    for (const PopData& pop : pops())
        entries.insert({pop.id, pop.type, pop.value});
    EXPECT_EQ(entries, (std::set<std::vector<int>>{{6, 1, 401}, {1002, 2, 402}}))
        << "the main task's call and the trigger task's";
    EXPECT_TRUE(figureIds().empty());
}

// The choice codes as state changes and requests; every choice first queues its call-back.
TEST_F(SceneryPeopleTest, ChoiceCodes) {
    StoryPeople story;
    story.setMTalkDirectData(std::make_unique<TalkDirectData>());
    story.getMTalkDirectData()->setpersonId(21);
    MainTaskManagement::getInstance()->setTemporaryTalkVec({&story});
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    struct Case {
        int operation;
        int storyIndex;
        int storyIndexAfter;
        std::vector<int> requests;
        const char* why;
    } cases[] = {
        {80001, 0, 1, {}, "the next story talk"},
        {80004, 0, 1, {}, "the story index alone"},
        {80003, 0, 0, {}, "nothing but the call-back"},
        {93001, 0, 1, {HandlerGame::kAddFriendCmdId}, "befriends the story person"},
        {93002, 0, 1, {HandlerGame::kAddFriendCmdId}, "the same as lovers"},
        {93001, 3, 3, {}, "a story index outside the list changes nothing"},
        {93003, 0, 0, {HandlerGame::kLikePersonCmdId}, "praise of the choice's person"},
        {91006, 0, 0, {HandlerGame::kCompleteTaskCmdId}, "the main task completes with the server"},
        {92004, 0, 0, {}, "no trigger task here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        pops().clear();
        des->setMainInfoData(MainInfo_StoryTalkIndex, std::to_string(c.storyIndex));
        TalkButtonData choice;
        choice.setoperation(c.operation);
        choice.setNextCallPhonePeoId(7);
        choice.setCallTalkId(300);
        choice.setCurCallPhonePeoId(8);
        BaseButton* button = BaseButton::create();
        button->setTalkBtnData(&choice);
        place(1)->addChild(button);
        const size_t before = queued().size();
        layer->talkBtnClick(button);
        const std::vector<int> all = queued();
        EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(before), all.end()), c.requests);
        des->getMainInfoData();
        EXPECT_EQ(des->getMainInfoStatue(MainInfo_StoryTalkIndex), std::to_string(c.storyIndexAfter));
        ASSERT_EQ(pops().size(), 1u);
        EXPECT_EQ(pops().front().id, 300);
        EXPECT_EQ(pops().front().type, 4);
        EXPECT_EQ(pops().front().priority, 8) << "the calling person";
        button->removeFromParent();
    }
    EXPECT_EQ(UserDB::getInstance()->getChildTaskId(), -1) << "91006 restarts the main task's children";
    MainTaskManagement::getInstance()->setTemporaryTalkVec({});
}

// The bubble's own events change nothing.
TEST_F(SceneryPeopleTest, BubbleEventsChangeNothing) {
    engine::Node* event = engine::Node::create();
    for (const char* name : {"remove", "open"}) {
        event->setName(name);
        layer->talkBtnClick(event);
    }
    EXPECT_TRUE(pops().empty());
    EXPECT_TRUE(queued().empty());
}

// When the chance roll passes, a range of 5 to 6 always drops 5 and 6 to 6 drops 6; a chance of 0 drops
// nothing; a range upside down drops nothing.
TEST_F(SceneryPeopleTest, PraiseDrop) {
    struct Case {
        int chance, low, high;
        int dropped;
        const char* why;
    } cases[] = {
        {100, 5, 6, 5, "the top of the range is never drawn"},
        {100, 6, 6, 6, "an empty range gives its bound"},
        {0, 5, 6, 0, "chance 0"},
        {100, 6, 5, 0, "max below min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        protodata::ElemData rule;
        rule.set_types(1);
        rule.set_chance(c.chance);
        rule.set_scopemin(c.low);
        rule.set_scopemax(c.high);
        LoginDB::getInstance()->setElemDataVec({&rule});
        for (long seed = 1; seed <= 5; ++seed) {
            engine::Random::srand48(seed);
            const size_t before = home->getFallDrops().size();
            layer->clickPraiseDropOut(place(1));
            const auto& drops = home->getFallDrops();
            if (c.dropped == 0) {
                EXPECT_EQ(drops.size(), before);
            } else {
                ASSERT_EQ(drops.size(), before + 1);
                EXPECT_EQ(drops.back().type, FallType_Money);
                EXPECT_EQ(drops.back().amount, c.dropped);
            }
        }
    }
}

// The visitor of a city street stands on place 10, 11 or 12 with talk 100002.
TEST_F(SceneryPeopleTest, PasserByOnTheVisitorPlaces) {
    protodata::VisitorPeople visitor;
    visitor.set_playertype(2);
    visitor.mutable_player()->set_uid(77);
    visitor.mutable_player()->set_clothes("1,2");
    UserDB::getInstance()->setvisitorPeople(&visitor);
    layer->randomPasserby();
    RelationPerson* person = nullptr;
    for (engine::Node* child : place(10)->getChildren())
        person = person ? person : dynamic_cast<RelationPerson*>(child);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->getM_PeopleID(), 77);
    EXPECT_EQ(person->getMPlayType(), PlayType_StrangerPlayer);
    EXPECT_EQ(person->getCurTalkID(), 100002);
    EXPECT_EQ(person->getMsceneryLayer(), layer);
}

} // namespace
