// The task scenery's pop-up queue: what one tick opens, in order and behind its gates; information entries
// that wait, ring or leave; a feed queued while a call rings survives the call; the bottom bar; closing the
// reward pop; the branch job's two feeds with their fans.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "src/dialogue/IncomingTelegramBar.h"
#include "src/home/FeedUpWidget.h"
#include "src/store/BranchData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/task/ShowRoom.h"
#include "src/task/TaskProgressBar.h"
#include "src/ui/GeneralPop.h"
#include "src/util/Tools.h"
#include "tests/src/scenery/TaskSceneryFixture.h"

namespace {

using namespace tasktest_scenery;

class SceneryPopQueueTest : public TaskSceneryTest {
protected:
    static GameManager* game() { return GameManager::getInstance(); }
    static void reward(int taskId, int levelUp = 0, PointerTaskType type = 4) {
        RewardStruct record;
        record.taskId = taskId;
        record.money = 10;
        record.isLevelUp = levelUp;
        record.pointerType = type;
        game()->pushRewardQue(record);
    }
    static void branchAt(int location, const std::string& name = "Ann") {
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch,
                                                            "7200/" + std::to_string(location) + "/0/1/0/0/" + name);
    }
    // What is open on the layer: "show", "reward", "strip", "call", "feed" or "".
    std::string opened() const {
        if (layer->getShowRoom())
            return "show";
        if (layer->getGeneralPop())
            return "reward";
        if (layer->getTaskProgressBar())
            return "strip";
        if (layer->getTelegramBar())
            return "call";
        if (layer->getFeedUpWidget())
            return "feed";
        return "";
    }
    // The posted feeds: content and fans, in id order.
    static std::vector<std::pair<std::string, int>> feeds() {
        std::vector<std::pair<std::string, int>> posted;
        for (const auto& entry : LoginDB::getInstance()->getFeedDataMap())
            posted.emplace_back(entry.second->content(), entry.second->fansnum());
        return posted;
    }
};

// One tick opens the first thing in order, behind its gates.
TEST_F(SceneryPopQueueTest, OrderAndGates) {
    struct Case {
        bool show, reward, progress, talkOpen, homeTalk, otherPop;
        int mainTask;
        std::string opens;
        const char* why;
    } cases[] = {
        {true, true, true, false, false, false, 1, "show", "the reward show first"},
        {false, true, true, false, false, false, 1, "reward", "then the reward pop"},
        {false, false, true, false, false, false, 1, "strip", "then the progress strip"},
        {false, true, false, true, false, false, 20, "", "a talk open from main task 20 holds rewards back"},
        {false, true, false, true, false, false, 7, "", "as in main task 7"},
        {false, true, false, true, false, false, 5, "reward", "not in main task 5"},
        {false, true, false, false, true, false, 1, "", "a talk the home scene reports"},
        {false, true, true, false, false, true, 1, "", "a pop of another screen"},
        {true, false, false, true, false, false, 20, "show", "the show opens even while a talk is open"},
    };
    enter(kPlaza);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        enter(kPlaza);
        if (c.show)
            game()->pushShowRoomData("Title", "Text", "10,0,0,0");
        if (c.reward)
            reward(1, 1);
        if (c.progress)
            game()->pushProData("Half", "", 50, 2, 0, 1, nullptr, 0);
        game()->setTalkOpen(c.talkOpen);
        home->setHaveTalkIsOpen(c.homeTalk);
        game()->setCurShowPop(c.otherPop);
        UserDB::getInstance()->setMainTaskId(c.mainTask);
        layer->updatepopQue(0);
        EXPECT_EQ(opened(), c.opens);
        if (c.opens == "reward") {
            EXPECT_EQ(game()->getrewardQue().size(), 1u) << "the record stays at the head while its pop is open";
        }
        game()->setTalkOpen(false);
        game()->setCurShowPop(false);
        game()->getshowRoomQue().clear();
        game()->getrewardQue().clear();
        game()->getproDataQue().clear();
    }
}

// Information entries: which ring, which wait at the head and which leave the queue for good.
TEST_F(SceneryPopQueueTest, InformationEntries) {
    struct Case {
        int location;
        int mainTask;
        bool branch;
        PopData entry;
        std::string opens;
        bool stays;
        const char* why;
    } cases[] = {
        {kOffice, 1, false, {5, 0, 1, 4}, "", true, "a main-task call waits for the city location"},
        {kOffice, 7, false, {5, 0, 1, 4}, "", false, "main task 7 rings anywhere; without a phone talk it leaves"},
        {kPlaza, 1, false, {5, 0, 1, 4}, "", false, "a main task without a phone talk now"},
        {kPlaza, 1, false, {1003, 0, 2, 4}, "", false, "a trigger call without its runner"},
        {kPlaza, 1, true, {0, 0, 3, 4}, "", true, "a branch offer waits while a branch job runs"},
        {kPlaza, 1, false, {0, 0, 3, 4}, "call", true, "a branch offer rings"},
        {kPlaza, 1, false, {300, 0, 4, 9}, "call", true, "a call-back rings"},
        {kPlaza, 1, false, {12, 0, 5, 4}, "feed", true, "a feed post"},
        {kPlaza, 1, false, {12, 0, 9, 4}, "", false, "no such kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch, "");
        enter(c.location);
        if (c.branch)
            branchAt(kPlaza);
        game()->getpopDataQue().clear();
        game()->getpopDataQue().push_back(c.entry);
        UserDB::getInstance()->setMainTaskId(c.mainTask);
        layer->updatepopQue(0);
        EXPECT_EQ(opened(), c.opens);
        EXPECT_EQ(game()->getpopDataQue().size(), c.stays ? 1u : 0u);
        if (c.opens == "call") {
            EXPECT_EQ(layer->getTelegramBar()->getParent(), home);
        }
    }
}

// A feed queued while a call rings is still queued when the call has ended; it opens next, with the bottom
// bar hidden, and the bar comes back on the first tick after the pop-up leaves.
TEST_F(SceneryPopQueueTest, FeedQueuedDuringACallSurvivesIt) {
    enter(kPlaza);
    game()->getpopDataQue().push_back({0, 0, 4, 9}); // a call-back without a talk: it ends by itself
    layer->updatepopQue(0);
    ASSERT_EQ(opened(), "call");
    EXPECT_FALSE(home->getBottomBarShown());
    game()->pushPopData(12, InfoPopType_Feed, 0, 4);
    ASSERT_EQ(game()->getpopDataQue().size(), 2u);
    for (int i = 0; i < 60 && layer->getTelegramBar(); ++i)
        advance(0.5);
    ASSERT_EQ(layer->getTelegramBar(), nullptr) << "the call ended";
    advance(0.5);
    ASSERT_EQ(opened(), "feed");
    ASSERT_EQ(game()->getpopDataQue().size(), 1u);
    EXPECT_EQ(game()->getpopDataQue().front().type, InfoPopType_Feed);
    EXPECT_FALSE(home->getBottomBarShown());
    layer->getFeedUpWidget()->moveOut();
    for (int i = 0; i < 20 && layer->getFeedUpWidget(); ++i)
        advance(0.1);
    EXPECT_EQ(opened(), "");
    EXPECT_TRUE(game()->getpopDataQue().empty()) << "the pop-up's exit takes its entry off";
    layer->updatepopQue(0);
    EXPECT_TRUE(home->getBottomBarShown());
}

// The show's end lets the reward pop open on the next tick; closing a level-up pop completes nothing and
// takes its record off.
TEST_F(SceneryPopQueueTest, ShowThenRewardPopThenItsClose) {
    enter(kPlaza);
    game()->pushShowRoomData("Title", "Text", "10,0,0,0");
    reward(1, 1);
    layer->updatepopQue(0);
    ShowRoom* show = layer->getShowRoom();
    ASSERT_NE(show, nullptr);
    layer->updatepopQue(0);
    EXPECT_EQ(layer->getGeneralPop(), nullptr) << "nothing else while the show is open";
    layer->showRoomEnd(show, 2);
    layer->updatepopQue(0);
    GeneralPop* pop = layer->getGeneralPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->getIsLevelPop());
    pop->btnClickHandle(nullptr);
    EXPECT_EQ(layer->getGeneralPop(), nullptr);
    EXPECT_TRUE(game()->getrewardQue().empty());
    EXPECT_TRUE(game()->getproDataQue().empty()) << "a level-up completes nothing";
}

// At a work place entered with free pointers, closing the work job's reward pop queues its finished strip
// (text 120, kind 24) and ends its pointers and record.
TEST_F(SceneryPopQueueTest, WorkRewardPopClosesTheWorkJob) {
    enter(kOffice, 4);
    storeRecord(kOffice, 5, 10, 4, 3600);
    layer->initPoints(5, 0);
    reward(kOffice, 0, 5);
    layer->updatepopQue(0);
    ASSERT_NE(layer->getGeneralPop(), nullptr);
    layer->getGeneralPop()->btnClickHandle(nullptr);
    ASSERT_EQ(game()->getproDataQue().size(), 1u);
    EXPECT_EQ(game()->getproDataQue().front()->proType, 24);
    EXPECT_EQ(LocationDB::getInstance()->getRecord(kOffice, 5), nullptr);
    EXPECT_EQ(layer->getCurPointerRecord(), nullptr);
    EXPECT_TRUE(game()->getrewardQue().empty());
}

// The branch job's feeds: at once at its place, and on the microblog after its work time with fans drawn
// from the grade rule's range; none at a place of scenery type 5, none for a malformed range.
TEST_F(SceneryPopQueueTest, BranchFeeds) {
    struct Case {
        int location;
        int stars;
        std::string fansReward, fansPunish;
        size_t posted;
        int low, high;
        const char* why;
    } cases[] = {
        {kGarage, 0, "10/20", "10/20", 0, 0, 0, "scenery type 5 posts none"},
        {kPlaza, 0, "", "10/20", 2, -19, -10, "grade 0 takes the punishment range"},
        {kPlaza, 4, "10/20", "", 2, 15, 28, "grade 2 takes the reward range at 150 %"},
        {kPlaza, 0, "", "10/10", 2, -10, -10, "an empty range gives its bound"},
        {kPlaza, 0, "", "20/10", 2, -20, -20, "max below min takes min"},
        {kPlaza, 0, "", "ten/20", 1, 0, 0, "a range that is not two integers: no second feed"},
        {kPub, 0, "", "5/6", 2, -5, -5, "a pub's job posts on the other microblog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (long seed = 1; seed <= 4; ++seed) {
            engine::Random::srand48(seed);
            LoginDB::getInstance()->clearData();
            fansUp(1, 150);
            punishment(1, "99", "", c.fansReward, c.fansPunish);
            enter(kPlaza);
            branchAt(c.location);
            storeRecord(kPlaza, 2, 10, c.stars);
            layer->completeBranchTask(nullptr);
            const auto posted = feeds();
            ASSERT_EQ(posted.size(), c.posted);
            if (c.posted == 2) {
                EXPECT_EQ(posted[0].second, 0);
                EXPECT_GE(posted[1].second, c.low);
                EXPECT_LE(posted[1].second, c.high);
            }
        }
    }
}

// A "/" in the partner's name would shift the feed's fields: it is left out. The due time is the work
// time's absolute value ahead.
TEST_F(SceneryPopQueueTest, BranchFeedTextFields) {
    enter(kPlaza);
    BranchData branch;
    branch.locationId = kPub;
    branch.hours = -7200;
    branch.name = "A/B";
    const std::vector<std::string> texts = layer->getFeedUpContent(&branch, 3);
    ASSERT_EQ(texts.size(), 2u);
    const std::vector<std::string> first = Tools::getDelimitedVec(texts[0], "/", false);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], "3");
    EXPECT_EQ(first[1], std::to_string(kPub));
    EXPECT_EQ(first[2], "AB");
    EXPECT_EQ(first[3], std::to_string(kNow + 7200));
    EXPECT_EQ(Tools::getDelimitedVec(texts[1], "/", false).size(), 3u);
    EXPECT_TRUE(layer->getFeedUpContent(&branch, 5).empty());
}

} // namespace
