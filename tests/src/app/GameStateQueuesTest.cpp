// The game-state holder's queues with their ordering and duplicate rules, the collectible cool-downs and
// the reset at log-out.

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/store/DateAndWorkMaster.h"
#include "src/store/FeedDB.h"
#include "src/store/ItemData.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"

namespace {

// The tests push entries into the GameManager singleton and read its queues back from front to
// back, which shows both where an entry lands and when it is refused. SetUp fixes the game clock
// at 5000, so the end of a cool-down is an exact number. Cool-downs end on clock ticks, so a test
// that moves the time also has to call tickClock. The last test fills the queues and the player's
// stores and then checks what resetGameData clears and what it keeps.
class GameStateQueuesTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        manager = GameManager::getInstance();
        TimeManager::getInstance()->setCurTime(5000);
    }
    // Copies the ids from front to back and leaves the queue as it is, so a test can call it
    // between pushes.
    std::vector<int> popIds() const {
        std::vector<int> ids;
        for (const PopData& p : manager->getpopDataQue())
            ids.push_back(p.id);
        return ids;
    }
    // One call is one second of game time and one chance for a cool-down to end.
    void tickClock() { TimeManager::getInstance()->updateTime(1.0f); }

    GameManager* manager = nullptr;
};

constexpr int B = 2, C = 3, D = 4, F = 6;

// With no feed entry queued, a new request goes in at the front: D, then B D, then C B D.
TEST_F(GameStateQueuesTest, NewestRequestGoesFirstWithoutAFeedPopUp) {
    manager->pushPopData(D, 0, 0, 4);
    manager->pushPopData(B, 1, 0, 4);
    EXPECT_EQ(popIds(), (std::vector<int>{B, D}));
    manager->pushPopData(C, 2, 0, 4);
    EXPECT_EQ(popIds(), (std::vector<int>{C, B, D}));
}

TEST_F(GameStateQueuesTest, RequestsAheadOfTheFeedPopUpMoveBehindTheNewOne) {
    auto& queue = manager->getpopDataQue();
    // Sets the queue directly through the returned reference, to get an entry ahead of the feed
    // pop-up. The type is the third member of PopData but the second argument of pushPopData.
    queue = {PopData{B, 0, 0, 4}, PopData{F, 0, InfoPopType_Feed, 4}, PopData{D, 0, 0, 4}};
    EXPECT_TRUE(manager->pushPopData(C, 0, 0, 4));
    // B stood ahead of F, so it goes behind the new C. D already stood behind F and keeps its
    // place.
    EXPECT_EQ(popIds(), (std::vector<int>{F, D, C, B}));
}

TEST_F(GameStateQueuesTest, FeedPopUpAtTheHeadKeepsArrivalOrder) {
    // The feed entry enters an empty queue and is its head. Nothing stands ahead of it to be
    // moved, so later requests simply join the back.
    manager->pushPopData(4, InfoPopType_Feed, 0, 4);
    for (int id : {10, 11, 12})
        manager->pushPopData(id, 0, 0, 4);
    EXPECT_EQ(popIds(), (std::vector<int>{4, 10, 11, 12}));
}

TEST_F(GameStateQueuesTest, DuplicateRequestsIgnorePriority) {
    EXPECT_TRUE(manager->pushPopData(7, 1, 3, 2));
    // Same id, type and value as the first request, so it is refused although its priority is 9.
    // The queued entry keeps priority 2, as the check on index 1 shows.
    EXPECT_FALSE(manager->pushPopData(7, 1, 3, 9));
    EXPECT_TRUE(manager->pushPopData(7, 1, 4, 0)); // another value is another request
    ASSERT_EQ(manager->getpopDataQue().size(), 2u);
    EXPECT_EQ(manager->getpopDataQue()[0].priority, 4); // 0 or less becomes 4
    EXPECT_EQ(manager->getpopDataQue()[1].priority, 2);
    manager->pushPopData(8, 1, 3, 7);
    // A positive priority is stored as given, and the newest entry is again at index 0.
    EXPECT_EQ(manager->getpopDataQue()[0].priority, 7);
}

// The reward sits in one slot beside the queue. A push with a reward overwrites that slot even
// when its entry is refused as a duplicate, and a push with a null reward leaves the slot alone.
TEST_F(GameStateQueuesTest, DuplicateProgressEntryStillReplacesTheReward) {
    EXPECT_EQ(manager->getproReward(), nullptr);
    const RewardData first{10, 0, 1, 0};
    manager->pushProData("Task", "", 50, 21, 0, 3, &first, 0);
    const RewardData second{99, 0, 2, 5};
    // Title, text and the last argument differ from the first push, yet it counts as a duplicate,
    // so none of the three is part of the key.
    manager->pushProData("Other title", "text", 50, 21, 0, 3, &second, 8); // same key: not queued
    ASSERT_EQ(manager->getproDataQue().size(), 1u);
    EXPECT_EQ(manager->getproDataQue().front()->title, "Task");
    ASSERT_NE(manager->getproReward(), nullptr);
    EXPECT_EQ(manager->getproReward()->money, 99);
    EXPECT_EQ(manager->getproReward()->kValue, 5);

    manager->pushProData("Task", "", 100, 21, 0, 3, nullptr, 0); // new progress: queued, reward kept
    EXPECT_EQ(manager->getproDataQue().size(), 2u);
    EXPECT_EQ(manager->getproReward()->money, 99);
}

TEST_F(GameStateQueuesTest, ProgressEntryHeldByItsStripOutlivesThePop) {
    manager->pushProData("Task", "", 100, 21, 0, 3, nullptr, 0);
    // The copied shared_ptr is a second owner, so pop_front gives up only the queue's share. A
    // plain reference to the front element would dangle after the pop.
    std::shared_ptr<ProData> shown = manager->getproDataQue().front();
    manager->getproDataQue().pop_front();
    EXPECT_EQ(shown->title, "Task");
}

TEST_F(GameStateQueuesTest, RewardDuplicatesByTaskLocationAndPointerType) {
    RewardStruct reward;
    reward.taskId = 5;
    reward.locationId = 131;
    reward.pointerType = 1;
    reward.money = 150;
    manager->pushRewardQue(reward);
    reward.money = 999;
    manager->pushRewardQue(reward);
    ASSERT_EQ(manager->getrewardQue().size(), 1u);
    // The money is not part of the key, so the push with 999 is dropped. The 150 also shows that
    // the queue holds its own copy, because the same local was changed after the first push.
    EXPECT_EQ(manager->getrewardQue().front().money, 150);
    reward.pointerType = 2;
    manager->pushRewardQue(reward);
    EXPECT_EQ(manager->getrewardQue().size(), 2u);
}

TEST_F(GameStateQueuesTest, RewardShowsQueueWithoutDuplicateTest) {
    manager->pushShowRoomData("Title", "Content", "10,0,1");
    manager->pushShowRoomData("Title", "Content", "10,0,1");
    ASSERT_EQ(manager->getshowRoomQue().size(), 2u);
    EXPECT_EQ(manager->getshowRoomQue().front().reward, "10,0,1");
}

// The payout at 5000 blocks id 7 until 5180. After 179 ticks the clock shows 5179 and the request
// still gives null; the next tick reaches 5180 and frees the id at once.
TEST_F(GameStateQueuesTest, CollectiblePaysOncePer180Seconds) {
    ASSERT_TRUE(manager->getCollectData(7));
    EXPECT_FALSE(manager->getCollectData(7));
    EXPECT_TRUE(manager->getCollectData(8)); // other ids pay
    for (int i = 0; i < 179; ++i)
        tickClock();
    EXPECT_FALSE(manager->getCollectData(7));
    tickClock(); // 180 s after the payout
    EXPECT_TRUE(manager->getCollectData(7));
}

TEST_F(GameStateQueuesTest, ExpiredCoolDownsEndOnePerTickLowestIdFirst) {
    manager->getCollectData(9);
    manager->getCollectData(4);
    // Both cool-downs end at 5180, so at 5500 both are overdue. One tick removes just one of them,
    // and id 4 goes before id 9 although 9 was collected first.
    TimeManager::getInstance()->setCurTime(5500);
    tickClock();
    EXPECT_EQ(manager->getcollectTimes().count(4), 0u);
    EXPECT_EQ(manager->getcollectTimes().count(9), 1u);
    tickClock();
    EXPECT_TRUE(manager->getcollectTimes().empty());
}

TEST_F(GameStateQueuesTest, PayoutDrawsCoinsExperienceAndRareStamina) {
    // Six scripted draws cover two payouts: 5, 4, 10 give 2 coins, 1 experience and 1 stamina,
    // while 3, 0, 7 give nothing. Another draw inside the payout would shift these numbers.
    engine::Random::scriptLrand48({5, 4, 10, 3, 0, 7});
    engine::RefPtr<FallData> first = manager->getCollectData(1);
    EXPECT_EQ(first->getmoney(), 2);
    EXPECT_EQ(first->getexp(), 1);
    EXPECT_EQ(first->getstamina(), 1);
    EXPECT_EQ(first->getkValue() + first->getstar() + first->getheart(), 0);
    engine::RefPtr<FallData> second = manager->getCollectData(2);
    EXPECT_EQ(second->getmoney(), 0);
    EXPECT_EQ(second->getexp(), 0);
    EXPECT_EQ(second->getstamina(), 0);
    // A payout of zeros still starts the cool-down: 5000 + 180 = 5180.
    EXPECT_EQ(manager->getcollectTimes().at(2), 5180);
}

TEST_F(GameStateQueuesTest, ResetEmptiesTheGameStateButKeepsTheLogin) {
    manager->pushPopData(1, 0, 0, 4);
    const RewardData reward{1, 2, 3, 4};
    manager->pushProData("t", "", 1, 21, 0, 1, &reward, 0);
    manager->pushRewardQue(RewardStruct{});
    manager->pushShowRoomData("a", "b", "c");
    manager->getCollectData(3);
    manager->setcurLocationId(131);
    // Differs from 4, the value that the reset restores, so the later check can tell a reset from
    // an untouched field.
    manager->setpointerTaskType(1);
    manager->setshopType(2);
    manager->setTalkOpen(true);
    manager->setIsLogin(true);
    manager->setCurShowPop(true);
    manager->setCurVisitApartmentId(211);
    ItemData item;
    // The item is a local of this test, so the reset has to drop the pointer to it.
    MainTaskManagement::getInstance()->setCurItemData(&item);
    protodata::TaskDataPro side;
    side.set_taskid(12);
    MainTaskDB::getInstance()->addTriggerTaskData(side);
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_TriggerTasks, "12:0");
    TriggerTaskVecManager::getInstance()->initTask(0);
    // Makes sure that task 12 is really loaded; otherwise the null check after the reset would
    // prove nothing.
    ASSERT_NE(TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(12), nullptr);
    protodata::FansLevelRuleDataPro levelRule;
    LoginDB::getInstance()->setlevelRuleDataVec({&levelRule});
    DateAndWorkMaster* dates = DateAndWorkMaster::getInstance();
    dates->setM_DataType(PlayerDoing_Date);
    dates->setM_LocationID(13);
    dates->setM_DataStep(2);
    dates->setM_PersonID(5);
    dates->setM_Complete(true);
    NoticeData* notice = FeedDB::getInstance()->getFeedNoticeData();
    notice->setMID(3);
    notice->setMName("Maple Street");
    notice->setMFansNum(20);
    notice->setMWeiboName("@Maple Street");
    notice->setMDiscription("0/1");
    notice->setMFeedType(1);
    notice->setMPicName("logo_1_12.png");

    manager->resetGameData();

    EXPECT_TRUE(manager->getpopDataQue().empty());
    EXPECT_TRUE(manager->getproDataQue().empty());
    EXPECT_TRUE(manager->getrewardQue().empty());
    EXPECT_TRUE(manager->getshowRoomQue().empty());
    EXPECT_EQ(manager->getproReward(), nullptr);
    EXPECT_TRUE(manager->getcollectTimes().empty());
    EXPECT_EQ(manager->getcurLocationId(), 0);
    EXPECT_EQ(manager->getpointerTaskType(), 4);
    EXPECT_EQ(manager->getshopType(), 0);
    EXPECT_FALSE(manager->getTalkOpen());
    EXPECT_EQ(manager->getCurScene(), nullptr);
    // The login flag, the pop-up flag and the visited apartment are outside the reset and keep the
    // values set above.
    EXPECT_TRUE(manager->getIsLogin());
    EXPECT_TRUE(manager->getCurShowPop());
    EXPECT_EQ(manager->getCurVisitApartmentId(), 211);
    // The stores and managers of the player start again.
    EXPECT_EQ(MainTaskManagement::getInstance()->getCurItemData(), nullptr);
    EXPECT_EQ(TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(12), nullptr);
    EXPECT_TRUE(TriggerTaskVecManager::getInstance()->getTriggerTaskVec().empty());
    EXPECT_TRUE(LoginDB::getInstance()->getlevelRuleDataVec().empty());
    EXPECT_EQ(dates->getM_DataType(), PlayerDoing_CoupleWork0);
    EXPECT_EQ(dates->getM_LocationID(), 0);
    EXPECT_EQ(dates->getM_DataStep(), 0);
    EXPECT_EQ(dates->getM_PersonID(), 0);
    EXPECT_FALSE(dates->getM_Complete());
    // Fetched again instead of using the earlier pointer, so the checks hold even if the reset
    // replaces the notice object.
    notice = FeedDB::getInstance()->getFeedNoticeData();
    EXPECT_EQ(notice->getMID(), 0);
    EXPECT_EQ(notice->getMName(), "");
    EXPECT_EQ(notice->getMFansNum(), 0);
    EXPECT_EQ(notice->getMWeiboName(), "");
    EXPECT_EQ(notice->getMDiscription(), "");
    EXPECT_EQ(notice->getMFeedType(), 0);
    EXPECT_EQ(notice->getMPicName(), "");
}

} // namespace
