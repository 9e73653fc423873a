// The reward show on a running home scene: the reward row read by position, the entrance and its timings,
// one accepted OK, the two stages of the end callback, and a content that wraps moving the pieces.

#include "src/task/ShowRoom.h"

#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "src/ui/BaseButton.h"
#include "tests/src/task/TaskRunnerFixture.h"

namespace {

using engine::Vec2;

// Each test opens a reward show through the home scene and then steps the engine's time, since
// entrance and close are animated. The picture sheet, the clothes catalogue and the icon frame
// have to be in place before the first show is built. The end callback installed by open() logs
// each stage with its engine time, and the tests read order and timing from that log.
class ShowRoomTest : public tasktest::TaskRunnerTest {
protected:
    void SetUp() override {
        TaskRunnerTest::SetUp();
        for (const char* file : {"ui/task_pop.plist", "ui/task_pop.png"})
            ASSERT_TRUE(testing_support::copyFile(std::string(GROVE_RES_DIR "/") + file, resPath() + file));
        // The clothes catalogue is read from the writable path.
        ASSERT_TRUE(
            testing_support::copyFile(GROVE_RES_DIR "/db/clothes_db.db3", writablePath() + "db/clothes_db.db3"));
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        ASSERT_TRUE(frames->addSpriteFramesWithFile("ui/task_pop.plist"));
        frames->addBlankFrame("icon_g_top_2001.png", engine::Size(100, 100));
        user->getUserData()->setGender(1);
        runLayer(home.get());
    }
    // The returned pointer does not own the show, which leaves its parent when it closes; hold a
    // RefPtr to use it after that. The callback captures the fixture, so stages from all shows
    // opened in one test land in the same vector.
    ShowRoom* open(const std::string& reward, const std::string& content = "Your prize") {
        ShowRoom* show = home->popShowRoom("Well done", content, reward);
        show->setEndCallback([this](ShowRoom*, int stage) { stages.push_back({stage, engineTime()}); });
        return show;
    }
    // The reward row's items as "icon+amount@x", in order.
    static std::vector<std::string> items(const ShowRoom* show) {
        // A missing row and an empty row both give an empty list. In each item, child 0 must be
        // the icon sprite and child 1 the amount label; x is cut to a whole number.
        std::vector<std::string> out;
        if (!show->getRewardRow())
            return out;
        for (engine::Node* item : show->getRewardRow()->getChildren()) {
            auto* icon = dynamic_cast<engine::Sprite*>(item->getChildren().at(0));
            auto* amount = dynamic_cast<engine::Label*>(item->getChildren().at(1));
            out.push_back(icon->getSpriteFrameName() + amount->getString() + "@" +
                          std::to_string(static_cast<int>(item->getPositionX())));
        }
        return out;
    }
    struct Stage {
        int stage;
        double at;
    };
    std::vector<Stage> stages;
};

TEST_F(ShowRoomTest, RewardRowReadByPosition) {
    struct Case {
        const char* reward;
        std::vector<std::string> items;
        int money, kValue, stamina;
        const char* why;
    };
    // The positions in the text are money, kValue, stamina and clothing id. Zero amounts take no
    // slot: in "100,0,5,0" money sits at 47 and stamina moves up to the second slot, 90 further at
    // 137.
    const Case cases[] = {
        {"100,0,5,0", {"ico_money.png+100@47", "ico_stamina.png+5@137"}, 100, 0, 5, "money and stamina"},
        {"0,0,0,2001", {"icon_g_top_2001.png+1@47"}, 0, 0, 0, "a clothing: one item, nothing recorded"},
        {"100,,5,0",
         {"ico_money.png+100@47", "ico_stamina.png+5@137"},
         100,
         0,
         5,
         "an empty piece keeps its place: the stamina stays stamina"},
        {"0,20", {"ico_kv.png+20@47"}, 0, 20, 0, "missing pieces count 0"},
        {"x,3,0,0", {"ico_kv.png+3@47"}, 0, 3, 0, "a piece that is no number counts 0"},
        {"0,0,0,7777", {}, 0, 0, 0, "a clothing the catalogue lacks is left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ShowRoom* show = open(c.reward);
        EXPECT_EQ(items(show), c.items);
        EXPECT_EQ(show->getReward().money, c.money);
        EXPECT_EQ(show->getReward().kValue, c.kValue);
        EXPECT_EQ(show->getReward().stamina, c.stamina);
        EXPECT_EQ(show->getReward().exp, 0);
        // Takes the show off the scene before the next case opens its own.
        show->removeFromParent();
    }
    ShowRoom* clothing = open("0,0,0,2001");
    ASSERT_EQ(clothing->getRewardRow()->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(clothing->getRewardRow()->getChildren()[0]->getChildren()[0]->getScale(), 0.4f);
    EXPECT_EQ(open("")->getRewardRow(), nullptr) << "no reward text, no row";
}

TEST_F(ShowRoomTest, OneOkAfterTheEntranceAndTwoStages) {
    ShowRoom* show = open("100,0,5,0");
    EXPECT_EQ(show->getLocalZOrder(), 7);
    EXPECT_EQ(show->getPosition(), Vec2(winSize().width, 0));
    // The entrance is still running after 1.0 s; with the 0.85 s below, 1.85 s have passed and the
    // show reports itself opened.
    advance(1.0);
    tapNode(show->getOkButton()->getButtonSpriteBg());
    EXPECT_TRUE(stages.empty()) << "a tap during the entrance does nothing";
    advance(0.85);
    ASSERT_TRUE(show->isOpened());
    // The close removes the show from its parent, and this reference keeps it alive for the
    // getParent check at the end.
    engine::RefPtr<ShowRoom> keep(show);
    tapNode(show->getOkButton()->getButtonSpriteBg());
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0].stage, 1);
    advance(0.3);
    // Calls the handler directly, so the repeat does not depend on whether the button still takes
    // touches. If it were accepted, stages would hold more than two entries.
    show->okHandle(nullptr); // a second OK during the close
    // Together with the 0.3 s above this makes 0.7 s, enough to pass the second stage, which comes
    // about 0.6 s after the first.
    advance(0.4);
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[1].stage, 2);
    EXPECT_NEAR(stages[1].at - stages[0].at, 0.6, 0.04);
    EXPECT_EQ(show->getParent(), nullptr) << "the show has left the scene";
}

// The content label's height H moves the pieces: bubble H + 126, head to H + 320, content to H + 272,
// the reward row to -92 - H.
TEST_F(ShowRoomTest, WrappedContentGrowsTheBubble) {
    const std::string lines = "one line of text that wraps\nand another line\nand a third";
    ShowRoom* show = open("100,0,5,0", lines);
    // Lets the entrance finish, so the positions below are final ones.
    advance(2.0);
    // The height is cut to a whole number before it is used, because the exact comparisons below
    // expect the offsets to be built on that value. With H = 60 the bubble is 186 high, the head
    // at 380, the content at 332 and the reward row at -152.
    const float h = static_cast<float>(static_cast<int>(show->getContentLabel()->getBoundingBox().size.height));
    ASSERT_GT(h, 40) << "three lines";
    EXPECT_FLOAT_EQ(show->getContentBubble()->getContentSize().height, h + 126);
    EXPECT_EQ(show->getHeadNode()->getPosition(), Vec2(0, h + 320));
    EXPECT_EQ(show->getContentNode()->getPosition(), Vec2(0, h + 272));
    EXPECT_EQ(show->getRewardRow()->getPosition(), Vec2(-450, -92 - h));
    // The OK button's height does not depend on H.
    EXPECT_FLOAT_EQ(show->getOkButton()->getPositionY(), 104);
}

} // namespace
