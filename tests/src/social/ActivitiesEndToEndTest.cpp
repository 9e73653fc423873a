// The daily activities pop against the game-server stand-in over loopback, after the login chain: the top
// bar opens it on the home scene, a buy row pays its product through the channel library until the grant
// push and a fresh list, and a task row joins and becomes a trigger task. A capture of the pop.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/PngFixture.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/testing/CaptureReader.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/java/JavaSide.h"
#include "proto/game.pb.h"
#include "src/app/TimeManager.h"
#include "src/home/HomeScene.h"
#include "src/home/TopBar.h"
#include "src/social/DailyActivitiesPop.h"
#include "src/store/ActivityDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/UserDB.h"
#include "tests/src/net/WorldTest.h"
#include "tests/src/ui/GameUiFixture.h"

namespace {

using platform::ChannelSdk;

struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    void onDailyActivitiesDataPro(protodata::ActivitiesResponse*) override { ++lists; }
    void onBuyDiamondStateResp(protodata::BuyDiamondStateResponse*) override { ++pushes; }
    void onJoinActivitiesDataPro(protodata::JoinActivitiesResponse*) override { ++joins; }
    std::vector<int> errors;
    int lists = 0;
    int pushes = 0;
    int joins = 0;
};

class ActivitiesEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::JavaSide::install();
        gameui::writeScreenImages(resPath());
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath() + "textDB.db3"));
        engine::PngFixture::writeSolid(resPath() + "activity_bg.png", 660, 520, 0x335577ffu);
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        frames->addBlankFrame("btn_close.png", engine::Size(50, 50));
        for (const char* image : {"btn_act_buy.png", "btn_act_start.png", "act_statue_02.png", "btn_start_record.png"})
            frames->addBlankFrame(image, engine::Size(120, 40));
        // The top-up picture is already in "act_img/" (the store fetches the others).
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->createDirectory(writablePath() + "act_img");
        engine::PngFixture::writeSolid(writablePath() + "act_img/top_up.png", 600, 150, 0xee7733ffu);
        std::vector<std::string> paths = files->searchPaths();
        paths.insert(paths.begin(), writablePath());
        files->setSearchPaths(paths);
        world.edit([](standin::WorldData& data) {
            for (protodata::ActivitiesDataPro& activity : data.activities) {
                activity.set_starttime(0);
                activity.set_endtime(2000000000);
                if (activity.id() == 2) {
                    activity.set_activitiestype(DailyActivitiesPop::kTypeBuy);
                    activity.set_imgurl("http://127.0.0.1:1/act/top_up.png");
                }
            }
        });
        logIn();
        ActivityDB::getInstance()->requestActtivityData();
        ASSERT_TRUE(pumpUntil([this] { return spy.lists == 1; }));
        home = HomeScene::createGameScene();
        runScene(home->getScene());
        bar = TopBar::create();
        bar->sethomeScene(home);
        home->addChild(bar);
    }
    bool play(const std::function<bool()>& done) {
        return waitUntil([&] {
            tick();
            return done() || !spy.errors.empty();
        });
    }
    int requestsOf(int cmdId) const {
        int count = 0;
        for (const standin::ReceivedRequest& request : game->requests())
            count += request.cmdId == cmdId ? 1 : 0;
        return count;
    }

    HomeScene* home = nullptr;
    TopBar* bar = nullptr;
};

TEST_F(ActivitiesEndToEndTest, BuysAnActivitysProductAndJoinsAnother) {
    bar->createActivitiyPop();
    tick(); // its pictures decoded, the pop is built
    DailyActivitiesPop* pop = bar->getActivityPop();
    ASSERT_NE(pop, nullptr);
    advance(0.3);
    ASSERT_EQ(pop->getActivities().size(), 2u);
    bool saved = false;
    engine::ScreenCapture::getInstance()->captureScreen([&saved](bool ok, const std::string&) { saved = ok; },
                                                        "activities.png");
    tick();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(engine::testing::CaptureReader(writablePath() + "activities.png").loaded());

    // Row 1 sells the product of activity 2: the order, the channel's pay call, the grant, a fresh list.
    ChannelSdk::clearCalls();
    pop->btnCallBack(pop->getRowButton(1));
    ASSERT_TRUE(play([] { return !ChannelSdk::callsTo("pay").empty(); }));
    const platform::ChannelCall pay = ChannelSdk::callsTo("pay").front();
    EXPECT_EQ(pay.args.at(0), "6") << "the product's price in hundredths";
    EXPECT_EQ(pay.args.at(3).substr(0, 8), "order-1:");
    EXPECT_EQ(pay.args.at(3).substr(pay.args.at(3).size() - 2), ":2") << "the activity's id";
    EXPECT_GT(home->getLoadingFlag(), 0);
    const int listsBefore = requestsOf(HandlerGame::kDailyActivitiesCmdId);
    const int kValue = UserDB::getInstance()->getUserData()->getkValue();
    ASSERT_TRUE(world.confirmPayment(*game, true));
    ASSERT_TRUE(play([this] { return spy.pushes == 1 && spy.lists == 2; }));
    EXPECT_EQ(requestsOf(HandlerGame::kDailyActivitiesCmdId), listsBefore + 1);
    EXPECT_GT(UserDB::getInstance()->getUserData()->getkValue(), kValue);
    EXPECT_EQ(home->getLoadingFlag(), 0) << "closed by the fresh list";

    // Row 0 joins activity 1: state 2, its task a trigger task, the row's button gives way to the image.
    ASSERT_NE(pop->getRowButton(0), nullptr);
    pop->btnCallBack(pop->getRowButton(0));
    ASSERT_TRUE(play([this] { return spy.joins == 1; }));
    EXPECT_EQ(pop->getActivities()[0].actstate(), 2);
    EXPECT_NE(MainTaskDB::getInstance()->getTriggerItem(1001), nullptr);
    EXPECT_EQ(pop->getRowButton(0), nullptr);
    EXPECT_TRUE(spy.errors.empty());
}

} // namespace
