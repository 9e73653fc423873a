// The head-up display against the game-server stand-in over loopback, after the login chain: a level rise seen
// by the home scene's top bar reaches the server as one LevelUp, and a ranking panel with a second page asks
// the server for it when its next-page button is pressed.

#include <gtest/gtest.h>

#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/home/InterflowPop.h"
#include "src/home/TopBar.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "tests/src/net/WorldTest.h"
#include "tests/src/ui/GameUiFixture.h"

namespace {

struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    void onLevelUpResp(protodata::LevelUpResponse*) override { ++levelUps; }
    void onRankResp(protodata::RankResponse* response) override { pages.push_back(response->pagenum()); }
    std::vector<int> errors;
    int levelUps = 0;
    std::vector<int> pages;
};

// A ranking panel that knows of two pages.
class TwoPagePanel : public InterflowPop {
public:
    static TwoPagePanel* make() {
        auto* pop = engine::createWithInit(new TwoPagePanel());
        pop->setCurBgSize(engine::Size(728, 450));
        // Set before initView, so that the panel is laid out knowing of two pages.
        pop->pageCount = 2;
        pop->initView();
        return pop;
    }
};

class HudEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gameui::writeScreenImages(resPath());
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath() + "textDB.db3"));
        logIn();
        // The scene is made after the login and without setData; the top bar is created by hand
        // and told its scene before it is added.
        home = HomeScene::createGameScene();
        runScene(home->getScene());
        bar = TopBar::create();
        bar->sethomeScene(home);
        home->addChild(bar);
    }
    // An error ends the wait as well, so a finished wait alone does not prove success; the tests
    // also check that no errors were recorded.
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

TEST_F(HudEndToEndTest, ALevelRiseReachesTheServerOnce) {
    UserData* record = UserDB::getInstance()->getUserData(0);
    // One frame with the old level, so that the top bar has something to see the rise from.
    ASSERT_TRUE(play([] { return true; }));
    record->setlevel(record->getlevel() + 1);
    ASSERT_TRUE(play([this] { return spy.levelUps == 1; }));
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(requestsOf(HandlerGame::kLevelUpCmdId), 1);
    EXPECT_TRUE(spy.errors.empty());
}

TEST_F(HudEndToEndTest, TheNextPageIsAskedOfTheServer) {
    TwoPagePanel* pop = TwoPagePanel::make();
    home->addChild(pop, 1001);
    pop->closeBtnCallback(pop->getPageDownButton());
    ASSERT_TRUE(play([this] { return !spy.pages.empty(); }));
    EXPECT_EQ(spy.pages, (std::vector<int>{2}));
    EXPECT_EQ(pop->getPageLabel()->getString(), "2/2");
    // The panel is now on page 2 of 2, so this press must send nothing and the count stays at 1.
    pop->closeBtnCallback(pop->getPageDownButton());
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(requestsOf(HandlerGame::kRankCmdId), 1) << "no page beyond the last";
    EXPECT_TRUE(spy.errors.empty());
}

} // namespace
