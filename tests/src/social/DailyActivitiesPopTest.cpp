// The daily activities pop on a running home scene against a fake game-server socket: rows by window, state
// and kind, the top-up bar, pictures from "act_img/", the row taps and the replies.

#include "src/social/DailyActivitiesPop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/WallClock.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/TextureCache.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "platform/channel/ChannelSdk.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/home/TopBar.h"
#include "src/store/ActivityDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/PriceData.h"
#include "src/store/UserDB.h"
#include "src/task/TriggerTaskVecManager.h"
#include "tests/src/social/SocialFixture.h"

namespace {

// 2024-03-01 00:00 UTC; the clock stands at noon of that day.
constexpr int kDay = 1709251200;
// 1709251200 + 43200 = 1709294400, the "now" that the windows in these tests are measured from.
constexpr int kNoon = kDay + 12 * 3600;

// The default window reaches an hour to each side of the fixture's clock, so an activity is
// running unless a test passes other times. The id also names the picture: id 2 gives "2.png",
// which no test writes, so such a row falls back to the placeholder.
protodata::ActivitiesDataPro activity(int id, int type, int state, int start = kNoon - 3600, int end = kNoon + 3600) {
    protodata::ActivitiesDataPro a;
    a.set_id(id);
    a.set_activitiestype(type);
    a.set_actstate(state);
    a.set_starttime(start);
    a.set_endtime(end);
    // A list reply starts the pictures' downloads: a port that refuses at once, so nothing leaves the machine.
    a.set_imgurl("http://127.0.0.1:1/act/" + std::to_string(id) + ".png");
    return a;
}

// Fixture for the pop and its rows. A test puts activities into the store through open(), reaches
// a row by its index in that list and finds the row's parts by node name. Taps mostly go straight
// to btnCallBack() with the row's button, and replies come in through the base fixture's
// connection. Clock, search paths, prices and user data are shared singletons, so each test sets
// the values it relies on.
class DailyActivitiesPopTest : public social_test::SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        // The writable path first, as at start-up.
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // Relative names such as "act_img/summer.png" are resolved through the search paths, so
        // the writable folder must be among them for downloaded pictures to be found.
        std::vector<std::string> paths = files->searchPaths();
        paths.insert(paths.begin(), writablePath());
        files->setSearchPaths(paths);
        // With no zone offset the hours a row prints equal the UTC hours the tests compute from
        // kDay.
        engine::WallClock::setZoneOffset(0);
        TimeManager::getInstance()->setCurTime(kNoon);
        // The background is loaded as a texture from a real file, so a PNG is written for it; the
        // buttons and bar parts are sprite frames and blank ones will do.
        engine::PngFixture::writeSolid(resPath() + "activity_bg.png", 660, 520, 0x335577ffu);
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        for (const char* image : {"btn_act_buy.png", "btn_act_start.png", "act_statue_02.png", "act_statue_03.png",
                                  "act_pro_bg.png", "act_pro_front.png", "btn_start_record.png", "white.png"})
            frames->addBlankFrame(image, engine::Size(120, 40));
    }
    // The zone offset is static and would otherwise carry over into tests outside this fixture.
    void TearDown() override {
        engine::WallClock::setZoneOffset(0);
        SocialTest::TearDown();
    }

    // The store is filled before the pop is made, so the pop starts with this list, and the home
    // scene is set before show(). The wait covers the opening scale action, after which rows can
    // be inspected.
    DailyActivitiesPop* open(const std::vector<protodata::ActivitiesDataPro>& list) {
        ActivityDB::getInstance()->setActiviesDataVec(list);
        DailyActivitiesPop* pop = DailyActivitiesPop::create();
        pop->setHomeScene(home);
        pop->show(home, PopAction_Scale);
        advance(0.3);
        return pop;
    }
    // Returns the cell's first child, which holds the row's content. Null means that the table has
    // no cell at this index or that the cell is empty.
    static engine::Node* row(DailyActivitiesPop* pop, int index) {
        engine::TableViewCell* cell = pop->getTableView()->cellAtIndex(index);
        return cell && !cell->getChildren().empty() ? cell->getChildren().front() : nullptr;
    }
    // Null covers both a missing row and a missing part, so a test that expects a part to be
    // absent should first make sure that the row exists.
    template <class T = engine::Node> T* part(DailyActivitiesPop* pop, int index, const std::string& name) {
        engine::Node* node = row(pop, index);
        return node ? byName<T>(name, node) : nullptr;
    }
    // Texts of the home scene's bubbles and labels.
    std::vector<std::string> homeTexts() {
        std::vector<std::string> texts;
        for (engine::Label* label : all<engine::Label>(home))
            texts.push_back(label->getString());
        return texts;
    }
    // Matches the whole text of a label, not a piece of it.
    bool homeShows(const std::string& text) {
        for (const std::string& shown : homeTexts())
            if (shown == text)
                return true;
        return false;
    }
    // Each pair is a product index and the activity it belongs to. The other fields are derived
    // from the index so that a payment reveals its product: index 2 costs 200 and brings 20
    // diamonds.
    static void setProducts(const std::vector<std::pair<int, int>>& indexAndActivity) {
        protodata::LoginClientResponse reply;
        for (const auto& entry : indexAndActivity) {
            protodata::DiamondProductData* product = reply.add_diamondproducts();
            product->set_productindex(entry.first);
            product->set_activityid(entry.second);
            product->set_price(100 * entry.first);
            product->set_productdiamond(10 * entry.first);
            product->set_productname("name " + std::to_string(entry.first));
            product->set_productdesc("desc " + std::to_string(entry.first));
        }
        PriceData::getInstance()->setPriceData(&reply);
    }
};

// Outside the window a row shows only its period, whatever its kind or state; inside it the button or image.
TEST_F(DailyActivitiesPopTest, RowsByWindowAndState) {
    struct Case {
        protodata::ActivitiesDataPro a;
        bool button;
        bool state;
        std::string period; // empty: none
        const char* reason;
    };
    // 9:05 and 21:30 on the clock's day. The first two cases move both by 86400 s, to tomorrow and
    // to yesterday, and still expect the same text because a row prints hours and minutes without
    // a date.
    const int nine5 = kDay + 9 * 3600 + 5 * 60;
    const int late = kDay + 21 * 3600 + 30 * 60;
    // The last case starts exactly at the current second, which pins the start of the window as
    // inclusive. Cases 1 and 2 have kinds or states that would otherwise show something else, so
    // they prove that the window is checked first.
    const std::vector<Case> cases = {
        {activity(1, 4, 0, nine5 + 86400, late + 86400), false, false, "9:5~21:30", "not started: period, no zeros"},
        {activity(2, 2, 1, nine5 - 86400, late - 86400), false, false, "9:5~21:30", "ended, even if workable"},
        {activity(3, 4, 1), true, false, "", "running and workable: button"},
        {activity(4, 4, 2), false, true, "", "state 2: its image instead"},
        {activity(5, 1, 0), false, false, "", "type 1: information only"},
        {activity(6, 7, 0), true, false, "", "unknown kind: a start button that does nothing"},
        {activity(7, 4, 3, kNoon, kNoon + 1), false, true, "", "start is inside, end is not"},
    };
    std::vector<protodata::ActivitiesDataPro> list;
    for (const Case& c : cases)
        list.push_back(c.a);
    DailyActivitiesPop* pop = open(list);
    pop->getTableView()->setViewSize(engine::Size(660, 160 * 8)); // every row in view
    // The larger view only takes effect on the cells once they are rebuilt; until then rows
    // further down may have no cell and row() would return null.
    pop->getTableView()->reloadData();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].reason);
        const int index = static_cast<int>(i);
        ASSERT_NE(row(pop, index), nullptr);
        EXPECT_EQ(pop->getRowButton(index) != nullptr, cases[i].button);
        EXPECT_EQ(part(pop, index, DailyActivitiesPop::kStateName) != nullptr, cases[i].state);
        auto* period = part<engine::Label>(pop, index, DailyActivitiesPop::kPeriodName);
        // A missing label is read as an empty string, so one comparison covers both the rows with
        // a period and those without.
        EXPECT_EQ(period ? period->getString() : "", cases[i].period);
    }
}

TEST_F(DailyActivitiesPopTest, TopUpBar) {
    struct Case {
        int bought;
        int target;
        float percent;
        std::string label;
        const char* reason;
    };
    // 30000000 x 100 is 3000000000, above the int maximum of 2147483647, so the product must be
    // computed in 64 bits to arrive at 50. 150 of 100 shows that only the bar is capped: the label
    // keeps the real numbers.
    const std::vector<Case> cases = {
        {40, 0, 0, "40/0", "target 0: empty bar, no division"},
        {150, 100, 100, "150/100", "more than the target: full bar"},
        {33, 100, 33, "33/100", "whole percent"},
        {30000000, 60000000, 50, "30000000/60000000", "x 100 would overflow an int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The amount bought comes from the user data and only the target from the activity, so
        // both have to be set before the row is built.
        UserDB::getInstance()->getUserData()->setCurTotalBuyDiamond(c.bought);
        protodata::ActivitiesDataPro topUp = activity(1, 5, 2);
        topUp.set_touchvalue(c.target);
        DailyActivitiesPop* pop = open({topUp});
        auto* bar = part<engine::ProgressTimer>(pop, 0, DailyActivitiesPop::kBarName);
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getPercentage(), c.percent);
        auto* label = part<engine::Label>(pop, 0, DailyActivitiesPop::kBarLabelName);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.label);
        EXPECT_NE(part(pop, 0, DailyActivitiesPop::kStateName), nullptr) << "state 2 keeps its image";
        pop->deleteMe();
    }
    // The helper itself does not cap: 2000000000 x 100 / 1 is returned whole as a 64-bit value,
    // and the limit of 100 applies to the bar alone.
    EXPECT_EQ(DailyActivitiesPop::topUpPercent(2000000000, 1), 200000000000LL);
}

// Pictures come from the writable "act_img/" only under the store's name rule.
TEST_F(DailyActivitiesPopTest, PictureNames) {
    engine::FileUtils::getInstance()->createDirectory(writablePath() + "act_img");
    engine::PngFixture::writeSolid(writablePath() + "act_img/summer.png", 600, 150, 0xff8800ffu);
    // Lies one folder above "act_img/", so a name that climbed out of that folder would find an
    // existing file and the case below would fail.
    engine::PngFixture::writeSolid(writablePath() + "secret.png", 4, 4, 0xffffffffu);
    struct Case {
        std::string url;
        std::string path;
        const char* reason;
    };
    // A result is a path relative to the writable folder, and an empty one means that no picture
    // can be shown. The name is what follows the last slash with the query removed, and it counts
    // only if the file is already there.
    const std::vector<Case> cases = {
        {"http://cdn.test/a/summer.png", "act_img/summer.png", "present"},
        {"http://cdn.test/a/summer.png?v=3", "act_img/summer.png", "query cut"},
        {"http://cdn.test/a/winter.png", "", "not downloaded yet"},
        {"http://cdn.test/a/summer.jpg", "", "no png in the name"},
        {"http://cdn.test/a/..", "", "parent folder refused"},
        {"act_img/../secret.png", "", "last piece only: secret.png is not in act_img/"},
        {"", "", "no address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(DailyActivitiesPop::getActImg(c.url), c.path);
    }
    protodata::ActivitiesDataPro shown = activity(1, 1, 0);
    shown.set_imgurl(cases[0].url);
    protodata::ActivitiesDataPro missing = activity(2, 1, 0);
    DailyActivitiesPop* pop = open({shown, missing});
    EXPECT_EQ(part(pop, 0, DailyActivitiesPop::kPictureName)->getContentSize(), engine::Size(600, 150));
    EXPECT_EQ(part(pop, 1, DailyActivitiesPop::kPictureName)->getContentSize(), engine::Size(623, 154))
        << "the placeholder";
}

// Each buy row buys its own product; a row without one buys nothing; the payment gets the product's price.
TEST_F(DailyActivitiesPopTest, BuyRowsUseTheirOwnProduct) {
    // The channel's call record is static, so payments from earlier tests would otherwise be
    // counted in pays.size().
    platform::ChannelSdk::clearCalls();
    setProducts({{1, 11}, {2, 12}});
    DailyActivitiesPop* pop = open({activity(11, 2, 0), activity(12, 2, 0), activity(13, 2, 0)});
    // Row 1 is activity 12, which belongs to product 2. Choosing by row number or always taking
    // the first product would send 1 here.
    pop->btnCallBack(pop->getRowButton(1));
    EXPECT_EQ(lastSent<protodata::BuyDiamondRequest>(HandlerGame::kBuyDiamondCmdId).productindex(), 2);
    EXPECT_GT(home->getLoadingFlag(), 0);
    protodata::BuyDiamondResponse order;
    order.set_orderid("order-7");
    order.set_actid(12);
    answer(HandlerGame::kBuyDiamondCmdId, order);
    const std::vector<platform::ChannelCall> pays = platform::ChannelSdk::callsTo("pay");
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].args.at(0), "200") << "product 2's price";
    EXPECT_EQ(pays[0].args.at(1), "20魅力值") << "product 2's diamonds";
    // The order id from the reply opens this argument, followed by a colon; the first eight
    // characters are compared and the rest is left open.
    EXPECT_EQ(pays[0].args.at(3).substr(0, 8), "order-7:");
    EXPECT_FALSE(GameManager::getInstance()->getPayKey()) << "the activity purchase sets no flag";

    pop->btnCallBack(pop->getRowButton(0));
    EXPECT_EQ(lastSent<protodata::BuyDiamondRequest>(HandlerGame::kBuyDiamondCmdId).productindex(), 1);
    answer(HandlerGame::kBuyDiamondCmdId, order);

    // Activity 13 has no product. The earlier taps did choose one, so the null product and the
    // unchanged send count show that a previous choice is dropped and not bought again.
    const size_t before = sent().size();
    pop->btnCallBack(pop->getRowButton(2));
    EXPECT_EQ(pop->getCurProduct(), nullptr);
    EXPECT_TRUE(homeShows("curProductData is null"));
    EXPECT_EQ(sent().size(), before) << "never another row's product";
}

// A login-client reply between the order and its answer replaces the price store's lists: the payment still
// gets the product the row chose.
TEST_F(DailyActivitiesPopTest, ThePaidProductOutlivesTheNextPriceList) {
    platform::ChannelSdk::clearCalls();
    setProducts({{2, 12}});
    DailyActivitiesPop* pop = open({activity(12, 2, 0)});
    pop->btnCallBack(pop->getRowButton(0));
    // The new list has neither product 2 nor activity 12, so looking the product up again when the
    // order is answered would find nothing. The pop has to hold its own copy of the data from the
    // tap onwards.
    setProducts({{5, 15}});
    protodata::BuyDiamondResponse order;
    order.set_orderid("order-8");
    order.set_actid(12);
    answer(HandlerGame::kBuyDiamondCmdId, order);
    const std::vector<platform::ChannelCall> pays = platform::ChannelSdk::callsTo("pay");
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].args.at(0), "200") << "product 2's price";
    EXPECT_EQ(pays[0].args.at(1), "20魅力值");
}

// With an empty product list both messages appear, and since no order goes out the loading must
// not be raised: no reply would come to close it.
TEST_F(DailyActivitiesPopTest, BuyWithoutAnyProduct) {
    setProducts({});
    DailyActivitiesPop* pop = open({activity(11, 2, 0)});
    pop->btnCallBack(pop->getRowButton(0));
    EXPECT_TRUE(homeShows("DiamondProducts is size 0"));
    EXPECT_TRUE(homeShows("curProductData is null"));
    EXPECT_EQ(home->getLoadingFlag(), 0);
}

TEST_F(DailyActivitiesPopTest, JoinReplies) {
    // The joined activity stands second, so an update applied to the wrong row would leave index 1
    // unchanged and be noticed.
    DailyActivitiesPop* pop = open({activity(20, 1, 0), activity(21, 4, 0)});
    pop->btnCallBack(pop->getRowButton(1));
    const auto join = lastSent<protodata::JoinActivitiesRequest>(HandlerGame::kJoinActivitiesCmdId);
    EXPECT_EQ(join.actid(), 21);
    EXPECT_EQ(join.taskaction(), 1);

    // Refused: the store, the pop's list and row stay as they were.
    protodata::JoinActivitiesResponse refused;
    *refused.mutable_activitiesdata() = activity(21, 4, 2);
    // The reply arrives normally but leaves issuccess unset, so it reads as 0. The state 2 it
    // carries must then be ignored in the store, in the pop and among the trigger tasks.
    answer(HandlerGame::kJoinActivitiesCmdId, refused);
    EXPECT_EQ(ActivityDB::getInstance()->getActiviesDataVec()[1].actstate(), 0);
    EXPECT_EQ(pop->getActivities()[1].actstate(), 0);
    EXPECT_NE(pop->getRowButton(1), nullptr);
    EXPECT_EQ(MainTaskDB::getInstance()->getTriggerItem(9001), nullptr);

    // State 1: the store takes it, the row keeps its button until a rebuild.
    pop->btnCallBack(pop->getRowButton(1));
    protodata::JoinActivitiesResponse one;
    one.set_issuccess(1);
    *one.mutable_activitiesdata() = activity(21, 4, 1);
    answer(HandlerGame::kJoinActivitiesCmdId, one);
    EXPECT_EQ(pop->getActivities()[1].actstate(), 1);
    // The button has to survive state 1, because the next step taps the same row again.
    EXPECT_NE(pop->getRowButton(1), nullptr);

    // State 2 of a task activity: a trigger task, and the row shows its state image.
    pop->btnCallBack(pop->getRowButton(1));
    protodata::JoinActivitiesResponse two;
    two.set_issuccess(1);
    *two.mutable_activitiesdata() = activity(21, 4, 2);
    // The task id travels inside the activity. On success it has to reach both the task store and
    // the trigger manager, which are checked separately below.
    two.mutable_activitiesdata()->mutable_acttaskdata()->set_taskid(9001);
    answer(HandlerGame::kJoinActivitiesCmdId, two);
    EXPECT_EQ(ActivityDB::getInstance()->getActiviesDataVec()[1].actstate(), 2);
    EXPECT_NE(MainTaskDB::getInstance()->getTriggerItem(9001), nullptr);
    EXPECT_EQ(TriggerTaskVecManager::getInstance()->getTriggerTaskIdsMap().count(9001), 1u);
    EXPECT_EQ(pop->getRowButton(1), nullptr);
    EXPECT_NE(part(pop, 1, DailyActivitiesPop::kStateName), nullptr);
}

TEST_F(DailyActivitiesPopTest, ListReplies) {
    DailyActivitiesPop* pop = open({activity(30, 1, 0)});
    // Raises the loading flag first, so that the 0 checked after the reply proves that the reply
    // lowered it.
    home->showLoading();
    ActivityDB::getInstance()->requestActtivityData();
    answer(HandlerGame::kDailyActivitiesCmdId, protodata::ActivitiesResponse());
    EXPECT_EQ(ActivityDB::getInstance()->getActiviesDataVec().size(), 1u) << "an empty list keeps the store";
    EXPECT_EQ(home->getLoadingFlag(), 0) << "and closes the loading";

    home->showLoading();
    protodata::ActivitiesResponse fresh;
    *fresh.add_activitiesdatas() = activity(31, 4, 0);
    *fresh.add_activitiesdatas() = activity(32, 4, 0);
    ActivityDB::getInstance()->requestActtivityData();
    answer(HandlerGame::kDailyActivitiesCmdId, fresh);
    // The open pop takes over the new list and rebuilds its table by itself; nothing here calls
    // reloadData().
    EXPECT_EQ(pop->getActivities().size(), 2u);
    EXPECT_EQ(pop->getTableView()->getCellCount(), 2);
    EXPECT_EQ(home->getLoadingFlag(), 0);
}

// The push asks for a fresh list once, a moment later.
TEST_F(DailyActivitiesPopTest, PaymentPushAsksForAFreshList) {
    setProducts({{1, 30}});
    DailyActivitiesPop* pop = open({activity(30, 2, 0)});
    pop->btnCallBack(pop->getRowButton(0));
    answer(HandlerGame::kBuyDiamondCmdId, protodata::BuyDiamondResponse());
    protodata::BuyDiamondStateResponse push;
    push.set_issuccess(1);
    runFrames(3);
    // The server sends this one unasked, so it is delivered straight to the socket instead of
    // through answer(). The second argument is the result code, 1 for success.
    engine::FakeWebSocketHub::last()->receiveBinary(
        nettest::reply(HandlerGame::kBuyDiamondStateCmdId, 1, "", push.SerializeAsString()));
    advance(0.1);
    // The count covers the whole test, so it also shows that neither opening the pop nor the
    // purchase reply asks for a list.
    int lists = 0;
    for (int id : sentIds())
        lists += id == HandlerGame::kDailyActivitiesCmdId ? 1 : 0;
    EXPECT_EQ(lists, 1);
}

TEST_F(DailyActivitiesPopTest, TopUpRowOpensThePremiumShop) {
    DailyActivitiesPop* pop = open({activity(40, 5, 0)});
    pop->btnCallBack(pop->getRowButton(0));
    EXPECT_EQ(GameManager::getInstance()->getshopType(), 1);
    ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->toLocationId, GameManager::kRechargeShop);
    // The pop is hidden and not closed when the row leads away to the shop.
    EXPECT_TRUE(pop->getIsHidden());
}

// The top bar keeps one pop, hands it its close callback and forgets it on close.
TEST_F(DailyActivitiesPopTest, TopBarOpensAndClosesOnePop) {
    // The bar makes the pop itself, so the store is filled directly instead of through open().
    ActivityDB::getInstance()->setActiviesDataVec({activity(50, 1, 0)});
    TopBar* bar = TopBar::create();
    bar->sethomeScene(home);
    home->addChild(bar);
    bar->createActivitiyPop();
    // Built once its pictures are decoded off the engine thread: in the coming frame here.
    EXPECT_EQ(bar->getActivityPop(), nullptr);
    EXPECT_TRUE(bar->isActivityPopLoading());
    // A second call while the pictures are still loading must not start a second pop; the count
    // below would then be 2.
    bar->createActivitiyPop();
    tick();
    DailyActivitiesPop* pop = bar->getActivityPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_FALSE(bar->isActivityPopLoading());
    EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey(GameManager::getInstance()->getresPath() +
                                                                    "activity_bg.png"),
              nullptr);
    EXPECT_EQ(pop->getParent(), home);
    EXPECT_FALSE(pop->getBackLayer() && pop->getBackLayer()->isVisible()) << "no dimmed background";
    // The same rule once the pop is open: a further call leaves the existing one in place.
    bar->createActivitiyPop();
    tick();
    EXPECT_EQ(all<DailyActivitiesPop>(home).size(), 1u);
    // The opening action has to finish first, because the close button is then hit by a simulated
    // tap at its position and not by calling the handler.
    advance(0.3);
    engine::Node* close = byTag(DailyActivitiesPop::kCloseTag, pop);
    ASSERT_NE(close, nullptr);
    tapNode(close);
    runFrames(2);
    EXPECT_EQ(bar->getActivityPop(), nullptr);
    EXPECT_TRUE(all<DailyActivitiesPop>(home).empty());
}

} // namespace
