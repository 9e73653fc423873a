// The top bar: the numbers it shows (less the uncollected rewards), the stamina count-down, the level-up
// record and request, the fans grade and text, the right edge by location and promotion, the unread badge
// over a scene change, and the gain sparkle that leaves when it has played.

#include "src/home/TopBar.h"

#include <deque>
#include <regex>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/chat/ManagerFriendChat.h"
#include "src/home/ProgressTool.h"
#include "src/net/Connection.h"
#include "src/scenery/RewardShellManager.h"
#include "src/store/ActivityDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "tests/src/home/HudFixture.h"

namespace {

using engine::Vec2;

class TopBarTest : public hudtest::HudTest {
protected:
    TopBar* bar(HomeScene* scene) { return scene->getTopBar(); }
    static std::string text(ProgressTool* gauge) { return gauge->getTextLabel()->getString(); }
    static float fill(ProgressTool* gauge) { return gauge->getBar()->getPercentage(); }
    int sparkles(TopBar* top) { return static_cast<int>(all<engine::Armature>(top->getBackground()).size()); }
};

TEST_F(TopBarTest, ShowsTheRecordOnItsGauges) {
    numbers(5, 30, 120, 12, 20, 4500, 37);
    record()->setname("Mira");
    TopBar* top = bar(home());
    EXPECT_EQ(text(top->getLevelGauge()), "L 5");
    EXPECT_FLOAT_EQ(fill(top->getLevelGauge()), 25);
    EXPECT_EQ(text(top->getStaminaGauge()), "12");
    EXPECT_FLOAT_EQ(fill(top->getStaminaGauge()), 60);
    EXPECT_EQ(text(top->getMoneyGauge()), "4500");
    EXPECT_EQ(text(top->getKValueGauge()), "37");
    EXPECT_FLOAT_EQ(fill(top->getMoneyGauge()), 0) << "the money fill stays empty";
    EXPECT_FLOAT_EQ(fill(top->getKValueGauge()), 0) << "the premium fill stays empty";
    EXPECT_EQ(top->getNameLabel()->getString(), "Mira");
    EXPECT_EQ(top->getScale(), GameManager::getInstance()->getWinScale());

    record()->setname("Mira Rose");
    runFrames(3);
    EXPECT_EQ(top->getNameLabel()->getString(), "Mira Rose") << "a new name follows the record";
}

// A maximum of 0 (a record not loaded yet) fills nothing instead of inf or NaN.
TEST_F(TopBarTest, AZeroMaximumFillsNothing) {
    numbers(1, 10, 0, 5, 0, 0, 0);
    TopBar* top = bar(home());
    runFrames(2);
    EXPECT_FLOAT_EQ(fill(top->getLevelGauge()), 0);
    EXPECT_FLOAT_EQ(fill(top->getStaminaGauge()), 0);
}

TEST_F(TopBarTest, UncollectedRewardsAreSubtractedUntilCollected) {
    numbers(3, 0, 100, 20, 20, 500, 10);
    TopBar* top = bar(home());
    RewardData* shell = RewardShellManager::getInstance()->getRewardShell(true);
    shell->stamina = 5;
    shell->money = 100;
    shell->kValue = 2;
    runFrames(2);
    EXPECT_EQ(text(top->getStaminaGauge()), "15");
    EXPECT_FLOAT_EQ(fill(top->getStaminaGauge()), 75);
    EXPECT_EQ(text(top->getMoneyGauge()), "400");
    EXPECT_EQ(text(top->getKValueGauge()), "8");

    *RewardShellManager::getInstance()->getRewardShell(true) = RewardData();
    runFrames(2);
    EXPECT_EQ(text(top->getStaminaGauge()), "20");
    EXPECT_EQ(text(top->getMoneyGauge()), "500");
}

TEST_F(TopBarTest, EmptyStaminaShowsTheCountDownInPlaceOfTheNumber) {
    numbers(3, 0, 100, 0, 20, 0, 0);
    record()->setstamina_time(TimeManager::getInstance()->getCurTime());
    TopBar* top = bar(home());
    advance(1.1);
    engine::Label* countDown = top->getStaminaCountdownLabel();
    EXPECT_TRUE(countDown->isVisible());
    EXPECT_FALSE(top->getStaminaGauge()->getTextLabel()->isVisible());
    EXPECT_TRUE(std::regex_match(countDown->getString(), std::regex("[0-9]{2}:[0-9]{2}"))) << countDown->getString();
    EXPECT_EQ(countDown->getPosition(), Vec2(290, 57 / 2.f - 2)) << "where the gauge's number stands";

    record()->setstamina(1);
    advance(1.1);
    EXPECT_FALSE(countDown->isVisible());
    EXPECT_TRUE(top->getStaminaGauge()->getTextLabel()->isVisible());

    // Empty again, 100 s into the interval: the count-down shows where it stands now, not where it was.
    const std::string before = countDown->getString();
    record()->setstamina(0);
    record()->setstamina_time(TimeManager::getInstance()->getCurTime() - 100);
    advance(1.1);
    EXPECT_TRUE(countDown->isVisible());
    EXPECT_NE(countDown->getString(), before);
    EXPECT_EQ(countDown->getString(), TimeManager::getFormatTime(TimeManager::getInstance()->getDownTime()));
}

// A rise queues one record from the new level and one LevelUp; two levels at once still make one.
TEST_F(TopBarTest, ALevelRiseQueuesOneRecordAndOneRequest) {
    struct Case {
        int from, to;
        int money, stamina;
        const char* why;
    } cases[] = {
        {4, 5, 450, 20, "one level"},
        {4, 6, 550, 21, "two levels at once: one record for the new level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GameManager::getInstance()->getrewardQue().clear();
        numbers(c.from, 0, 100, 10, 20, 0, 0);
        HomeScene* scene = home();
        const int happy = scene->getHappyReactions();
        const size_t queued = Connection::getInstance()->getQueueSize();
        record()->setlevel(c.to);
        runFrames(3);
        std::deque<RewardStruct>& rewards = GameManager::getInstance()->getrewardQue();
        ASSERT_EQ(rewards.size(), 1u);
        const RewardStruct& r = rewards.front();
        EXPECT_EQ(r.taskId, 0);
        EXPECT_EQ(r.money, c.money);
        EXPECT_EQ(r.exp, 0);
        EXPECT_EQ(r.stamina, c.stamina);
        EXPECT_EQ(r.kValue, 1);
        EXPECT_EQ(r.isLevelUp, 1);
        EXPECT_EQ(r.locationId, 0);
        EXPECT_EQ(r.pointerType, 0);
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), queued + 1) << "one LevelUp";
        EXPECT_EQ(scene->getHappyReactions(), happy + 1);
    }
}

// A reply to a request sent before a local rise carries the old level, the next reply the risen one: the player
// store keeps the rise over the first, and the level is rewarded and reported once.
TEST_F(TopBarTest, ALevelTakenBackAndGivenAgainIsRewardedOnce) {
    GameManager::getInstance()->getrewardQue().clear();
    numbers(4, 0, UserDB::maxExpOf(4), 10, 20, 0, 0);
    home();
    UserDB* users = UserDB::getInstance();
    const int32_t earlier = 900; // a request with the role, out before the rise
    users->requestQueued(earlier, true, [](int32_t) { return true; });
    protodata::RoleData sent;
    users->upLoadRoleFor(earlier, &sent);
    const size_t queued = Connection::getInstance()->getQueueSize();
    users->addExp(UserDB::maxExpOf(4));
    ASSERT_EQ(record()->getlevel(), 5);
    runFrames(3);
    users->replyBegins(earlier); // the earlier request's reply: level 4
    users->setRoleData(&sent);
    users->replyEnds();
    EXPECT_EQ(record()->getlevel(), 5);
    runFrames(3);
    protodata::RoleData risen = sent; // the LevelUp's reply
    risen.set_level(5);
    risen.set_exp(0);
    users->setRoleData(&risen);
    runFrames(3);
    EXPECT_EQ(record()->getlevel(), 5);
    EXPECT_EQ(GameManager::getInstance()->getrewardQue().size(), 1u);
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), queued + 1) << "one LevelUp";
}

// A level gained while no bar was there raises nothing: the new bar starts from the record's level.
TEST_F(TopBarTest, ALevelGainedWithoutABarRaisesNothing) {
    numbers(7, 0, 100, 10, 20, 0, 0);
    GameManager::getInstance()->getrewardQue().clear();
    home();
    runFrames(3);
    EXPECT_TRUE(GameManager::getInstance()->getrewardQue().empty());
}

TEST_F(TopBarTest, FansTextAtItsUnitBoundaries) {
    struct Case {
        int fans, next;
        const char* text;
        const char* why;
    } cases[] = {
        {100, 500, "100/500.00", "up to 100 the whole count"},
        {101, 500, "0.10K/500.00", "above 100 in K"},
        {100000, 500, "100.00K/500.00", "100000 still in K"},
        {100001, 500, "0.10M/500.00", "above 100000 in M"},
        {2500, 5000, "2.50K/5.00K", "both in K"},
        {0, 1000, "0/1000.00", "a threshold of 1000 has no unit"},
        {0, 1500, "0/1.50K", "above 1000 the threshold is in K"},
        {0, 250000, "0/0.25M", "above 100000 the threshold is in M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TopBar::fansText(c.fans, c.next), c.text);
    }
}

TEST_F(TopBarTest, GradeFrames) {
    struct Case {
        const char* grade;
        const char* frame;
        const char* why;
    } cases[] = {
        {"SSS", "rank_sss.png", "the top grade"},   {"SS", "rank_ss.png", "two letters"},
        {"S", "rank_s.png", "one letter"},          {"D", "rank_d.png", "a middle grade"},
        {"E", "rank_e.png", "the second lowest"},   {"F", "rank_f.png", "the lowest"},
        {"X", "rank_f.png", "an unknown grade"},    {"ss", "rank_f.png", "lower case is not a grade"},
        {"", "rank_f.png", "no grade text at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TopBar::gradeFrame(c.grade), c.frame);
    }
}

TEST_F(TopBarTest, FansPanelFollowsTheFansCount) {
    fansLevels({{"F", 100}, {"E", 500}, {"D", 1000}, {"C", 5000}});
    UserDB::getInstance()->setFans(50);
    record()->setrank(12);
    TopBar* top = bar(home());
    EXPECT_EQ(top->getFansGradeFrame(), "rank_f.png");
    EXPECT_EQ(top->getFansLabel()->getString(), "50/100.00");
    EXPECT_FLOAT_EQ(top->getFansBar()->getPercentage(), 50);
    EXPECT_EQ(top->getRankLabel()->getString(), "12");

    UserDB::getInstance()->setFans(2500);
    runFrames(2);
    EXPECT_EQ(top->getFansGradeFrame(), "rank_c.png");
    EXPECT_EQ(top->getFansLabel()->getString(), "2.50K/5.00K");
}

TEST_F(TopBarTest, RightEdgeByLocation) {
    UserDB::getInstance()->setpromotionsStartTime(0);
    UserDB::getInstance()->setpromotionsEndTime(2000000000);
    struct Case {
        int location;
        bool sales, activity, chat;
        const char* why;
    } cases[] = {
        {hometest::kSquare, true, true, true, "a city's own street shows all"},
        {hometest::kOffice, false, false, true, "inside a city: no offers, no activities"},
        {300, false, false, false, "300 hides the chat too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TopBar* top = bar(home(c.location));
        ASSERT_NE(top->getSalesButton(), nullptr);
        EXPECT_EQ(top->getSalesButton()->isVisible(), c.sales);
        EXPECT_EQ(top->getActivityButton()->isVisible(), c.activity);
        EXPECT_EQ(top->getChatButton()->isVisible(), c.chat);
    }
}

// The promotion period includes its start second and excludes its end second.
TEST_F(TopBarTest, SalesButtonOnlyDuringThePromotion) {
    const int now = TimeManager::getInstance()->getCurTime();
    struct Case {
        int start, end;
        bool button;
        const char* why;
    } cases[] = {
        {now, now + 10, true, "starts this second"},
        {now - 10, now, false, "ended this second"},
        {now + 1, now + 10, false, "not started yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UserDB::getInstance()->setpromotionsStartTime(c.start);
        UserDB::getInstance()->setpromotionsEndTime(c.end);
        TopBar* top = TopBar::create();
        EXPECT_EQ(top->getSalesButton() != nullptr, c.button);
    }
}

// The wardrobe's bar: the activities and chat buttons and the reminder go; the offers only while they run.
TEST_F(TopBarTest, HiddenRightEdgeInTheWardrobe) {
    const int now = TimeManager::getInstance()->getCurTime();
    UserDB::getInstance()->setpromotionsStartTime(now - 10);
    UserDB::getInstance()->setpromotionsEndTime(now + 10);
    protodata::ActivitiesDataPro activity;
    activity.set_id(1);
    activity.set_actstate(1);
    activity.set_activitiestype(2);
    activity.set_starttime(0);
    activity.set_endtime(2000000000);
    ActivityDB::getInstance()->setActiviesDataVec({activity});
    TopBar* top = TopBar::create();
    ASSERT_NE(top->getActivityReminder(), nullptr) << "an activity can be joined";
    top->hideRankingFans(false);
    EXPECT_FALSE(top->getActivityButton()->isVisible());
    EXPECT_FALSE(top->getChatButton()->isVisible());
    EXPECT_FALSE(top->getActivityReminder()->isVisible());
    EXPECT_FALSE(top->getSalesButton()->isVisible());

    // The period ended since: the offers button keeps its visibility.
    TopBar* later = TopBar::create();
    UserDB::getInstance()->setpromotionsEndTime(now);
    later->hideRankingFans(false);
    EXPECT_TRUE(later->getSalesButton()->isVisible());
}

// The newer bar took the single unread slot before the older one went: the badge still follows the store.
TEST_F(TopBarTest, UnreadBadgeSurvivesASceneChange) {
    ManagerFriendChat* chat = ManagerFriendChat::getInstance();
    HomeScene* first = home();
    engine::RefPtr<TopBar> older(bar(first));
    HomeScene* second = home();
    TopBar* newer = bar(second);
    EXPECT_EQ(chat->getUnReadInfoListener(), newer);
    older->removeFromParent();
    older.reset(); // the older bar is destroyed after the newer one registered
    EXPECT_EQ(chat->getUnReadInfoListener(), newer);

    chat->setP2PChatIsRead(601, 3);
    ASSERT_NE(newer->getUnreadBadge(), nullptr);
    EXPECT_EQ(newer->getUnreadLabel()->getString(), "1") << "the store tells 1 while anything is unread";
    EXPECT_EQ(newer->getUnreadBadge()->getParent(), newer->getChatButton());
    chat->setP2PChatIsRead(601, 0);
    EXPECT_EQ(newer->getUnreadBadge(), nullptr);
    newer->onUnReadInfo(0);
    EXPECT_EQ(newer->getUnreadBadge(), nullptr) << "no badge and nothing unread: nothing";
}

// Every gain plays one sparkle, which leaves the strip when it has played.
TEST_F(TopBarTest, GainSparkleLeavesWhenPlayed) {
    numbers(3, 0, 100, 20, 20, 100, 5); // full stamina: no regeneration sparkles in between
    TopBar* top = bar(home());
    runFrames(2);
    EXPECT_EQ(sparkles(top), 1) << "the first tick sees stamina rise from 0";
    advance(1.0);
    EXPECT_EQ(sparkles(top), 0);
    // Its file is read by the first gain and kept, not read again by each.
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    const auto read = armatures->getArmatureData(TopBar::kGainArmature);
    ASSERT_NE(read, nullptr);

    for (int i = 0; i < 3; ++i) {
        record()->setmoney(record()->getmoney() + 10);
        runFrames(2);
    }
    EXPECT_EQ(sparkles(top), 3);
    EXPECT_EQ(armatures->getArmatureData(TopBar::kGainArmature), read);
    advance(1.0);
    EXPECT_EQ(sparkles(top), 0) << "no sparkle stays for good";
    record()->setstamina(19);
    runFrames(2);
    EXPECT_EQ(sparkles(top), 0) << "stamina spent plays nothing";
}

} // namespace
