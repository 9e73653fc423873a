// The guide overlay on a running home scene: where a step shows, what its touches do (reaching the game
// through the hole, swallowed elsewhere), what closes it, the step-26 follow-up, the end of the guide, and a
// capture of a tap step's dark frame with its hole over the target.

#include "src/task/Guide.h"

#include <fstream>
#include <string>

#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LayerColor.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/CaptureReader.h"
#include "src/res/SourceCtrl.h"
#include "src/ui/BaseButton.h"
#include "tests/src/task/GuideFixture.h"

namespace {

using engine::Vec2;

class GuideTest : public tasktest::GuideTestBase {
protected:
    void SetUp() override {
        GuideTestBase::SetUp();
        // The game below: a full-screen node that claims every touch without swallowing it.
        below = engine::Node::create();
        below->setContentSize(win());
        home->addChild(below);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    }
    // Shows `step` on the home scene at the target point.
    void show(int step, const Vec2& target) { overlay->showGuide(home.get(), step, target); }

    engine::Node* below = nullptr;
};

// Step 3's record: a circular hole of 120 (the 100-point picture scaled), no offset.
TEST_F(GuideTest, ShownOnlyWhileTheHoleCentreIsOnScreen) {
    struct Case {
        float x;
        bool shown;
        const char* why;
    };
    const Case cases[] = {
        {0, true, "the left edge itself"},
        {win().width, true, "the right edge itself"},
        {-1, false, "one point left of the screen"},
        {win().width + 1, false, "one point right of it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        show(3, {c.x, 300});
        EXPECT_EQ(shown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(overlay->getLocalZOrder(), Guide::kZOrder);
            EXPECT_EQ(overlay->getHoleCentre(), Vec2(c.x, 300));
        }
    }
}

TEST_F(GuideTest, TouchesInTheHoleReachTheGameAndCloseATapStep) {
    show(22, {100, 100}); // a circular hole of 140 at (100, 100)
    ASSERT_TRUE(shown());
    engine::testing::Gesture outside = tap({600, 400});
    EXPECT_TRUE(outside.swallowedBy(overlay->getHole())) << "swallowed outside the hole";
    EXPECT_FALSE(outside.claimedBy(below));
    EXPECT_TRUE(shown());

    engine::testing::Gesture inside = tap({120, 90});
    EXPECT_TRUE(inside.claimedBy(below)) << "the game below gets the tap";
    EXPECT_FALSE(shown()) << "and the tap closes the step";
    EXPECT_FALSE(GuideManager::getInstance()->getPass());
}

TEST_F(GuideTest, TouchMovedOutOfTheHoleDoesNotClose) {
    show(22, {100, 100});
    touchDown(0, {100, 100});
    touchMove(0, {600, 400});
    touchUp(0, {600, 400});
    EXPECT_TRUE(shown());
}

TEST_F(GuideTest, SwipeStepsDarkenNothingAndStayAfterATap) {
    show(6, {618, 370});
    ASSERT_TRUE(shown());
    EXPECT_EQ(overlay->getActionType(), 1);
    EXPECT_EQ(overlay->getHole()->getDisplayedOpacity(), 0);
    EXPECT_EQ(overlay->getHole()->getChildren().at(0)->getDisplayedOpacity(), 0) << "nor does its frame";
    tap({618, 370});
    EXPECT_TRUE(shown());
    // The hand swipes from 200 left of the hole to 200 right of it, then starts again.
    EXPECT_EQ(overlay->getMotionNode()->getPosition(), Vec2(418, 370));
    advance(1.0);
    EXPECT_NEAR(overlay->getMotionNode()->getPositionX(), 618, 4);
}

TEST_F(GuideTest, SkipClosesTheStepButNotTheGuide) {
    story(1, 0, 13);
    show(3, {400, 300});
    BaseButton* skip = engine::testing::findFirst<BaseButton>(overlay);
    ASSERT_NE(skip, nullptr);
    tapNode(skip->getButtonSpriteBg());
    EXPECT_FALSE(shown());
    EXPECT_FALSE(GuideManager::getInstance()->getPass());
    GuideManager::getInstance()->openGuide(home.get(), 13, 36);
    EXPECT_TRUE(GuideManager::getInstance()->isPending()) << "the next step can open";
}

TEST_F(GuideTest, TapThroughStep43FinishesTheGuideForGood) {
    show(43, {300, 300});
    ASSERT_TRUE(shown());
    tap({300, 300});
    EXPECT_FALSE(shown());
    EXPECT_TRUE(GuideManager::getInstance()->getPass());
    engine::KeyValueStore::getInstance()->simulateCrash();
    EXPECT_TRUE(engine::KeyValueStore::getInstance()->getBool("passGuide")) << "flushed at once";
}

// Step 26: a touch anywhere offers step 27 while the scenery button "21" lies more than 200 points inside
// both window edges.
TEST_F(GuideTest, Step26OffersStep27OnlyWithTheButtonWellInside) {
    struct Case {
        float x;
        bool offered;
        const char* why;
    };
    const Case cases[] = {
        {200, false, "exactly 200 from the left edge"},
        {201, true, "just inside"},
        {win().width - 201, true, "just inside the right edge"},
        {win().width - 200, false, "exactly 200 from the right edge"},
    };
    GuideManager* guide = GuideManager::getInstance();
    engine::Node* magazine = engine::Node::create();
    home->addChild(magazine);
    guide->setReferNode_VecBtn(magazine, "21");
    guide->setVogue_Korea("21");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        story(7, 1, 20);
        GameManager::getInstance()->setcurSceneryId(20);
        magazine->setPosition(c.x, 300);
        show(26, {618, 370});
        tap({50, 50});
        EXPECT_EQ(guide->isPending(), c.offered);
        EXPECT_TRUE(shown()) << "step 26 stays";
        advance(0.6);
    }
}

// A circular hole scales the picture to the record's width; the frame pieces are its children and scale too.
TEST_F(GuideTest, CircularHoleScalesItsFrame) {
    show(3, {400, 300});
    engine::Scale9Sprite* hole = overlay->getHole();
    EXPECT_FLOAT_EQ(hole->getScale(), 1.2f);
    ASSERT_EQ(hole->getChildrenCount(), 4u);
    const engine::Node* left = hole->getChildren()[0];
    EXPECT_FLOAT_EQ(left->getContentSize().width, 3 * win().width);
    const Vec2 a = left->convertToWorldSpace({0, 0});
    const Vec2 b = left->convertToWorldSpace({left->getContentSize().width, 0});
    EXPECT_NEAR(b.x - a.x, 3 * win().width * 1.2f, 0.5f);
    EXPECT_NEAR(b.x, 400 - 60, 0.5f) << "the left piece ends at the hole's left edge";
    // Every piece shows the frame picture whole, at its own size.
    const engine::Texture2D* picture = engine::TextureCache::getInstance()->addImage(Guide::kFramePicture);
    ASSERT_NE(picture, nullptr);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto* piece = dynamic_cast<const engine::Scale9Sprite*>(hole->getChildren()[i]);
        ASSERT_NE(piece, nullptr);
        ASSERT_NE(piece->getSpriteFrame(), nullptr);
        EXPECT_EQ(piece->getSpriteFrame()->getTexture(), picture);
        EXPECT_EQ(piece->getSpriteFrame()->getRect().size, picture->getContentSize());
        EXPECT_FLOAT_EQ(piece->getContentSize().width, 3 * win().width);
        EXPECT_FLOAT_EQ(piece->getContentSize().height, i < 2 ? hole->getContentSize().height : 2 * win().height);
    }

    show(2, {400, 300}); // a rectangular hole keeps scale 1 and takes the record's size
    EXPECT_FLOAT_EQ(overlay->getHole()->getScale(), 1.0f);
    EXPECT_EQ(overlay->getHole()->getContentSize(), engine::Size(260, 80));
}

TEST_F(GuideTest, UnusableRecordsShowNothing) {
    std::ofstream(resPath() + "xml/guide.json") << R"({"root": {"item": [
        {"id": "1", "modelType": "1", "actionType": "0", "promptstr": "", "clickrect": "0,0,100,100"},
        {"id": "2", "modelType": "1", "actionType": "0", "promptstr": "", "clickrect": "0,0,100"}]}})";
    SourceCtrl::getInstance()->initSource();
    show(1, {300, 300});
    EXPECT_TRUE(shown());
    show(2, {300, 300});
    EXPECT_FALSE(shown()) << "a clickrect of three numbers";
    show(9, {300, 300});
    EXPECT_FALSE(shown()) << "no record";
}

// A tap step over a red target on a white screen: the hole shows the target, the frame darkens the rest,
// and the prompt bubble sits beside the hole.
TEST_F(GuideTest, CaptureOfATapStep) {
    home->addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)), -1);
    engine::PngFixture::writeSolid(resPath() + "target.png", 60, 60, 0xdc2828ffu);
    engine::Sprite* target = engine::Sprite::create("target.png");
    target->setPosition(300, 200);
    home->addChild(target);
    show(3, {300, 200});
    ASSERT_TRUE(shown());

    const std::string path = GROVE_CAPTURE_DIR "/guide_step.png";
    ASSERT_TRUE(engine::ScreenCapture::getInstance()->saveRunningScene(path));
    engine::testing::CaptureReader shot(path);
    ASSERT_TRUE(shot.loaded());
    EXPECT_EQ(shot.at(275, 225), 0xdc2828ffu) << "the target through the hole (beside the hand)";
    const uint32_t dark = shot.at(900, 550);
    EXPECT_LT(dark >> 24, 0x80u) << "the white screen darkened outside the hole";
    EXPECT_EQ(shot.at(300, 20), dark) << "below the hole too";
}

} // namespace
