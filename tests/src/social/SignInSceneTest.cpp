// The daily sign-in over a fake game server: the calendar's marks by day, each day's reward, a short list, and the
// claim leading into the game.

#include "src/social/SignInScene.h"

#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/daySign.pb.h"
#include "src/app/ChangeLocationIds.h"
#include "src/app/GameManager.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "tests/src/social/EventsFixture.h"

namespace {

using engine::testing::findByName;
using engine::testing::labelText;

// Builds one day's reward. itemIds is a comma-separated list of clothing ids such as "3001,401",
// and stays an empty string unless a case gives one.
protodata::DaySignRewardData day(int diamond, int coin, int stamina, const std::string& itemIds = "") {
    protodata::DaySignRewardData out;
    out.set_diamond(diamond);
    out.set_coin(coin);
    out.set_stamina(stamina);
    out.set_itemids(itemIds);
    return out;
}

class SignInSceneTest : public social_test::EventsTest {
protected:
    // Returns a running scene whose calendar is already filled. The scene has to run before the
    // reply is delivered, because its own request for the list must be out first. Passing fewer
    // days than kDays gives a list shorter than the calendar.
    SignInScene* open(int signDay, int days = SignInScene::kDays) {
        SignInScene* scene = SignInScene::createGameScene();
        runScene(scene->getScene());
        protodata::DaySignListResponse list;
        list.set_signday(signDay);
        // Coins alone, rising by 100 a day, so a cell's count tells which entry filled it: index 8
        // carries 900.
        for (int i = 0; i < days; ++i)
            *list.add_daysignrewardlist() = day(0, 100 * (i + 1), 0);
        answer(HandlerGame::kDaySignListCmdId, list);
        return scene;
    }
    // Days with the past overlay, and the day drawn as today (-1 for none).
    std::vector<int> pastDays(SignInScene* scene) {
        // The indexes come out in ascending order without repeats, so back() is the latest signed
        // day.
        std::vector<int> out;
        for (int i = 0; i < SignInScene::kDays; ++i) {
            if (findByName(scene->getDayCell(i), "signin_past.png"))
                out.push_back(i);
        }
        return out;
    }
    int today(SignInScene* scene) {
        int found = -1;
        for (int i = 0; i < SignInScene::kDays; ++i) {
            // The today mark is the name of the cell itself, while the past mark is searched for
            // from the cell. If two cells carried the name, the later one would be returned.
            if (scene->getDayCell(i)->getName() == "signin_today.png")
                found = i;
        }
        return found;
    }
};

// signDay is the number of days signed, which makes it also the zero-based index of today's cell.
// With 7, cells 0 to 6 are past and cell 7 is today. With 28 that index lies beyond the last cell,
// 27, so no cell is today, and 40 must not mark more than the 28 cells there are.
TEST_F(SignInSceneTest, TheCalendarMarksTheDaysSigned) {
    struct Case {
        int signDay;
        int past;
        int today;
        const char* reason;
    };
    const std::vector<Case> cases = {{0, 0, 0, "the first day: nothing signed yet"},
                                     {7, 7, 7, "the first row signed, the second row's first cell is today"},
                                     {28, 28, -1, "every day signed, none is today"},
                                     {40, 28, -1, "past the calendar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        SignInScene* scene = open(c.signDay);
        ASSERT_NE(scene->getSignList(), nullptr);
        EXPECT_EQ(pastDays(scene).size(), static_cast<size_t>(c.past));
        // With no past day the vector is empty, and back() on it would be undefined.
        if (c.past > 0) {
            // The indexes are distinct and ascending from 0 at the least, so a count of n with n -
            // 1 as the last one proves that exactly the cells 0 to n - 1 are marked, without a
            // gap.
            EXPECT_EQ(pastDays(scene).back(), c.past - 1);
        }
        EXPECT_EQ(today(scene), c.today);
    }
}

TEST_F(SignInSceneTest, InitAsksForTheListAndPlacesTheCellsByWindowHeight) {
    SignInScene* scene = open(3);
    EXPECT_EQ(sentIds().front(), HandlerGame::kDaySignListCmdId);
    const float height = engine::Director::getInstance()->getWinSize().height;
    // Heights are measured down from the top of the window, so the grid keeps its distance from
    // the top edge on any screen.
    EXPECT_EQ(scene->getDayCell(0)->getPosition(), engine::Vec2(105, height - 215));
    // Rows hold seven cells, so index 8 is the second cell of the second row: 105 + 100 across and
    // 215 + 96 = 311 down. Its label counts from one and reads 9.
    EXPECT_EQ(scene->getDayCell(8)->getPosition(), engine::Vec2(205, height - 311));
    EXPECT_EQ(labelText(findByName<engine::Label>(scene->getDayCell(8), "day")), "9");
    EXPECT_EQ(labelText(findByName<engine::Label>(scene->getDayCell(8), "count")), "x900");
    EXPECT_NE(findByName(scene->getDayCell(8), "ico_money_01.png"), nullptr);
}

// rewardOf is static and takes the gender as an argument, so the cases need neither a scene nor a
// logged-in user. Gender 1 is the lady and 0 the man.
TEST_F(SignInSceneTest, EachDayShowsTheFirstRewardThatApplies) {
    struct Case {
        protodata::DaySignRewardData day;
        int gender;
        const char* icon;
        const char* count;
        const char* reason;
    };
    // The first non-zero of diamond, coin and stamina wins, in that order, and clothing counts
    // only when all three are zero. Clothing is shown as "x1" whatever its id. The default icon
    // covers both an id that is not found and a day with nothing set.
    const std::vector<Case> cases = {
        {day(5, 300, 10), 1, "ico_kv_01.png", "x5", "premium currency before money"},
        {day(0, 300, 10), 1, "ico_money_01.png", "x300", "money before stamina"},
        {day(0, 0, 10), 1, "ico_stamina_01.png", "x10", "stamina"},
        {day(0, 0, 0, "3001,401"), 1, "icon_g_pants_3001.png", "x1", "a lady gets the first id"},
        {day(0, 0, 0, "3001,401"), 0, "icon_b_suit_401.png", "x1", "a man gets the second"},
        {day(0, 0, 0, "401"), 0, "icon_b_suit_401.png", "x1", "a single id for both"},
        {day(0, 0, 0, "999999"), 1, SignInScene::kDefaultIcon, "x1", "an unknown clothing keeps the default suit"},
        {day(0, 0, 0), 1, SignInScene::kDefaultIcon, "x1", "nothing set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const SignInScene::DayReward reward = SignInScene::rewardOf(c.day, c.gender);
        EXPECT_EQ(reward.icon, c.icon);
        EXPECT_EQ(reward.count, c.count);
    }
}

TEST_F(SignInSceneTest, AShortListShowsItsLastDaysWithoutReward) {
    // Ten entries fill the cells 0 to 9. Cells 10 to 27 have no entry behind them, so they get no
    // count label but still show their day number.
    SignInScene* scene = open(2, 10);
    EXPECT_NE(findByName(scene->getDayCell(9), "count"), nullptr);
    EXPECT_EQ(findByName(scene->getDayCell(10), "count"), nullptr);
    EXPECT_EQ(labelText(findByName<engine::Label>(scene->getDayCell(27), "day")), "28");
}

// The list is kept after the command client freed the reply.
TEST_F(SignInSceneTest, TheListOutlivesItsReply) {
    SignInScene* scene = open(4);
    // These frames leave time for the reply to be freed; a scene that only pointed into it would
    // then read dead memory below.
    runFrames(3);
    EXPECT_EQ(scene->getSignList()->signday(), 4);
    EXPECT_EQ(scene->getSignList()->daysignrewardlist_size(), 28);
}

// A claim's answer enters the game once the day is done; a state that says neither leaves the calendar, whose
// button claims again.
TEST_F(SignInSceneTest, AGrantedClaimEntersTheGameAtTheCurrentLocation) {
    // The task is 1 here and again in the granted role data, so the expected pointerType of 0
    // holds whichever of the two is read.
    UserDB::getInstance()->getUserData()->setcur_main_task_id(1);
    SignInScene* scene = open(3);
    tapNode(scene->getReceiveButton());
    EXPECT_EQ(sentIds().back(), HandlerGame::kSignRewardCmdId);
    protodata::DaySignRewarResponse refused;
    refused.set_daysignrewardstate(2);
    // This reply carries no role data. It also frees the connection, which sends the next request
    // only after the last one is answered.
    answer(HandlerGame::kSignRewardCmdId, refused);
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr) << "state 2: the scene stays";
    tapNode(scene->getReceiveButton());
    EXPECT_EQ(sentIds().back(), HandlerGame::kSignRewardCmdId) << "the button is never disabled";
    protodata::DaySignRewarResponse granted;
    granted.set_daysignrewardstate(1);
    granted.mutable_roledata()->set_money(777);
    granted.mutable_roledata()->set_cur_main_task_id(1);
    answer(HandlerGame::kSignRewardCmdId, granted);
    // The recorded change of location is what shows that the scene went into the game; it stays
    // null until then. The money checked below proves that the role data of the reply reached the
    // user's store.
    ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->changeType, 0);
    EXPECT_EQ(change->pointerType, 0) << "main task 1";
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getmoney(), 777);
}

// A repeated claim answered "taken already" (state 0, the role as it stands) goes on into the game as a granted
// one does, and an answer after that (a second tap's) does not change scene again.
TEST_F(SignInSceneTest, AClaimAnsweredAsTakenAlreadyEntersTheGameOnce) {
    UserDB::getInstance()->getUserData()->setcur_main_task_id(1);
    SignInScene* scene = open(3);
    tapNode(scene->getReceiveButton());
    // The second tap comes before any reply, so its request waits behind the first, and two
    // answers arrive in turn.
    tapNode(scene->getReceiveButton());
    protodata::DaySignRewarResponse taken;
    taken.set_daysignrewardstate(0);
    taken.mutable_roledata()->set_money(640);
    taken.mutable_roledata()->set_cur_main_task_id(1);
    answer(HandlerGame::kSignRewardCmdId, taken);
    ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
    ASSERT_NE(change, nullptr) << "state 0: the day is done, the game goes on";
    EXPECT_EQ(change->changeType, 0);
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getmoney(), 640);
    // Clearing the record lets the next check tell a second change from the first: if the repeated
    // answer changed the scene again, the record would be set anew.
    GameManager::getInstance()->setrecordChangeLocation(nullptr);
    answer(HandlerGame::kSignRewardCmdId, taken);
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr) << "into the game once";
}

} // namespace
