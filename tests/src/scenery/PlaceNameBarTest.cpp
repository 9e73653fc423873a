// The place-name bar: the background widens to the name and the container stays centred on it; the take-photo
// button follows the background's end, is the guide's take-photo target, and opens the share pop.
#include "src/scenery/PlaceNameBar.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/LabelTTF.h"
#include "src/social/WeChatSharePop.h"
#include "src/task/GuideManager.h"
#include "src/ui/BaseButton.h"
#include "tests/src/scenery/SceneryFixture.h"

namespace {

using scenery_test::SceneryTest;

// Each test builds its own bar under the inherited `home` node. The location has to be chosen with
// `at()` before `initView` runs, because the first name shown is that of the current location.
class PlaceNameBarTest : public SceneryTest {
protected:
    void SetUp() override {
        SceneryTest::SetUp();
        // The picture is 36 points wide, and the button positions expected below subtract half of
        // that, 18, so the two numbers change together. A failed assertion here also keeps the
        // test body from running.
        ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "ui/photo.plist",
                                                     {{"bar_takephoto.png", {36, 30}, scenery_test::kPicture}}));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resPath() + "ui/photo.plist"));
    }
    // Builds a bar the way most tests need it: the home scene is set before `initView`, and no
    // name is passed, so the label keeps the location's name.
    PlaceNameBar* shownBar() {
        PlaceNameBar* bar = PlaceNameBar::create();
        bar->setHomescene(home);
        bar->initView();
        home->addChild(bar, 7);
        return bar;
    }
};

TEST_F(PlaceNameBarTest, TheBarFitsItsName) {
    locations({{131, "Cafe", 0, 1, ""}});
    at(131);
    PlaceNameBar* bar = PlaceNameBar::create();
    // A name given before the view exists is accepted but not kept: after `initView` the label
    // reads "Cafe", not this text.
    bar->setPlaceName("before the view");
    EXPECT_EQ(bar->getNameLabel(), nullptr) << "nothing before initView";
    bar->setHomescene(home);
    bar->initView();
    home->addChild(bar, 7);
    ASSERT_NE(bar->getNameLabel(), nullptr);
    ASSERT_NE(bar->getBackground(), nullptr);
    EXPECT_EQ(bar->getNameLabel()->getString(), "Cafe");
    EXPECT_EQ(bar->getBarSize(), engine::Size(100, 60));
    EXPECT_EQ(bar->getBackground()->getTag(), PlaceNameBar::kBackgroundTag);
    ASSERT_NE(bar->getTakePhotoButton(), nullptr);
    EXPECT_EQ(GuideManager::getInstance()->getReferNode_TakephotoBtn(), bar->getTakePhotoButton());
    EXPECT_EQ(bar->getTakePhotoButton()->getParent(), bar);

    // The long name comes twice to show that the width is worked out afresh and does not grow with
    // each call; the empty name then shows that it shrinks again.
    for (const char* name : {"Cafe", "The long harbour promenade", "The long harbour promenade", ""}) {
        SCOPED_TRACE(name);
        bar->setPlaceName(name);
        // The width is measured from the label, so the expectations hold for any font. A name 40
        // points wide gives a background of 190, a container at x 45 and a button at x 172.
        const float width = bar->getNameLabel()->getBoundingBox().size.width;
        EXPECT_EQ(bar->getNameLabel()->getString(), name);
        EXPECT_FLOAT_EQ(bar->getBackground()->getPreferredSize().width, width + 100 + 50);
        EXPECT_FLOAT_EQ(bar->getBackground()->getPreferredSize().height, 60);
        EXPECT_EQ(bar->getContainer()->getPosition(), engine::Vec2(width / 2 + 25, 30 + 15));
        EXPECT_EQ(bar->getNameLabel()->getPosition(), engine::Vec2(0, 0));
        EXPECT_EQ(bar->getBackground()->getPosition(), engine::Vec2(0, 0));
        // The 36-point picture's centre 18 points inside the stretched background's width.
        EXPECT_EQ(bar->getTakePhotoButton()->getPosition(), engine::Vec2(width + 150 - 18, 30));
    }
    bar->setPlaceName("");
    EXPECT_EQ(bar->getContainer()->getPositionX(), 25) << "an empty name keeps the bar's own width";
}

TEST_F(PlaceNameBarTest, TheButtonIsPlacedFromTheStartAndFollowsEachBar) {
    locations({{131, "Cafe", 0, 1, ""}, {132, "The long harbour promenade", 0, 1, ""}});
    at(131);
    PlaceNameBar* first = shownBar();
    const float width = first->getNameLabel()->getBoundingBox().size.width;
    EXPECT_EQ(first->getTakePhotoButton()->getPosition(), engine::Vec2(width + 150 - 18, 30))
        << "placed by initView, before any setPlaceName";
    // A later bar (the home scene builds one per view) becomes the guide's target; the first one's button is gone
    // from the guide with its bar.
    at(132);
    // The first bar is still on `home` here, so the guide's target changes because the newer bar
    // registered its button, not because the older one left.
    PlaceNameBar* second = shownBar();
    EXPECT_EQ(GuideManager::getInstance()->getReferNode_TakephotoBtn(), second->getTakePhotoButton());
    EXPECT_NE(first->getTakePhotoButton(), second->getTakePhotoButton());
    second->removeFromParent();
    advance(0.1);
    // The target becomes null and does not fall back to the first bar's button, although that bar
    // is still shown.
    EXPECT_EQ(GuideManager::getInstance()->getReferNode_TakephotoBtn(), nullptr);
}

TEST_F(PlaceNameBarTest, TappingTheButtonPlaysTheCameraAndOpensOneSharePop) {
    locations({{131, "Cafe", 0, 1, ""}});
    at(131);
    PlaceNameBar* bar = shownBar();
    // Cleared after the bar is built, so the single effect counted below can only come from the
    // tap.
    engine::AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(engine::testing::findAll<WeChatSharePop>(home).empty());
    // The tap lands on the button's background sprite and so covers the touch path to the handler,
    // which the last test calls directly.
    tapNode(bar->getTakePhotoButton()->getButtonSpriteBg());
    advance(0.1);
    const std::vector<WeChatSharePop*> pops = engine::testing::findAll<WeChatSharePop>(home);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0]->getParent(), home);
    EXPECT_EQ(pops[0]->getLocalZOrder(), 7);
    EXPECT_EQ(pops[0]->getPosition(), engine::Vec2(0, 0));
    const auto effects = engine::AudioEngine::getInstance()->callsOf(engine::AudioCallKind::PlayEffect);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].path, "effect_music/Photograph.mp3");
    EXPECT_FALSE(effects[0].loop);
}

TEST_F(PlaceNameBarTest, WithoutAHomeSceneTheHandlerDoesNothing) {
    locations({{131, "Cafe", 0, 1, ""}});
    at(131);
    // `shownBar()` is not used because it sets the home scene. The bar still becomes a child of
    // `home`, which shows that the handler depends on `setHomescene` and not on the bar's parent.
    PlaceNameBar* bar = PlaceNameBar::create();
    bar->initView();
    home->addChild(bar, 7);
    engine::AudioEngine::getInstance()->clearCalls();
    bar->takePhotoCallBack();
    EXPECT_TRUE(engine::testing::findAll<WeChatSharePop>(home).empty());
    EXPECT_TRUE(engine::AudioEngine::getInstance()->callsOf(engine::AudioCallKind::PlayEffect).empty());
}

} // namespace
