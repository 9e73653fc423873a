// The button control: what counts as a click, list and check modes, disabled and invisible buttons, looks.

#include "src/ui/BaseButton.h"

#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "tests/src/ui/GameUiFixture.h"

using engine::Vec2;

namespace {

// Drives a button with simulated touches and checks what it counts as a click, which state it ends
// in and how its background looks. makeButton registers blank frames, builds the button and runs
// it on a new layer so that touches can reach it. The click callback raises the fixture's counter,
// which the tests read once the gesture is over. A gesture comes whole through tap, or in steps
// through touchDown, touchMove and touchUp under one touch id when a test must look at the button
// in between.
class BaseButtonTest : public gameui::GameUiTest {
protected:
    // A 100 x 50 button centred at (200, 200): its background spans (150, 175) to (250, 225).
    BaseButton* makeButton(_ButtonType type = ButtonType_Scale, const std::string& pressed = "") {
        // Both frames must be cached before createButton names them: with an unknown image the
        // button gets no background and cannot be clicked.
        engine::SpriteFrameCache::getInstance()->addBlankFrame("btn_normal", engine::Size(100, 50));
        engine::SpriteFrameCache::getInstance()->addBlankFrame("btn_pressed", engine::Size(100, 50));
        BaseButton* button = BaseButton::createButton(type, "btn_normal", pressed, [this](engine::Ref*) { ++clicks; });
        button->setPosition(200, 200);
        layer = engine::Layer::create();
        layer->addChild(button);
        runLayer(layer);
        return button;
    }
    // The layer of the latest makeButton call; a second call in the same test replaces it.
    engine::Layer* layer = nullptr;
    // Shared by all buttons a test makes, so a test that loops over cases has to set it back to 0.
    int clicks = 0;
};

TEST_F(BaseButtonTest, TapInsideClicksAndSwallows) {
    BaseButton* button = makeButton();
    engine::testing::Gesture g = tap({200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(g.swallowedBy(button->getButtonSpriteBg()));
    EXPECT_FLOAT_EQ(button->getButtonSpriteBg()->getScale(), 1.0f);
}

TEST_F(BaseButtonTest, TouchBeganOutsideIsNotClaimed) {
    BaseButton* button = makeButton();
    // 50 points left of the background's edge at x = 150, and also under its lower bound of y =
    // 175.
    engine::testing::Gesture g = tap({100, 100});
    EXPECT_FALSE(g.claimedBy(button->getButtonSpriteBg()));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->getState(), BaseButton::State_Default);
}

TEST_F(BaseButtonTest, PressShowsTheLookAndReleaseOutsideDoesNotClick) {
    BaseButton* button = makeButton();
    touchDown(0, {200, 200});
    EXPECT_FLOAT_EQ(button->getButtonSpriteBg()->getScale(), 0.9f);
    touchMove(0, {400, 400});
    // Outside list mode the pressed look stays while the finger is off the button.
    EXPECT_FLOAT_EQ(button->getButtonSpriteBg()->getScale(), 0.9f);
    // The release decides: it lands outside, so no click is counted, but the pressed scale of 0.9
    // is still undone.
    touchUp(0, {400, 400});
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(button->getButtonSpriteBg()->getScale(), 1.0f);
}

TEST_F(BaseButtonTest, ListModeCancelsOnlyBeyondFourPointsAndNeverSwallows) {
    struct Case {
        float dx;
        // The limit is inclusive: a move of exactly 4 still clicks, 4.01 cancels. Both end near x
        // = 204, well inside the edge at x = 250, so it is the distance that cancels and not
        // leaving the button.
        int clicks;
    } cases[] = {{4.0f, 1}, {4.01f, 0}};
    for (const Case& c : cases) {
        clicks = 0;
        BaseButton* button = makeButton();
        button->openListProcess();
        engine::TouchDispatchResult down = touchDown(0, {200, 200});
        EXPECT_TRUE(down.claimedAny());
        // The button follows the touch without swallowing it, which leaves the touch free for a
        // list beneath.
        EXPECT_FALSE(down.swallowed) << c.dx;
        touchMove(0, {200 + c.dx, 200});
        // Checked before the release, because the cancel happens on the move itself.
        EXPECT_EQ(button->getState(), c.clicks ? BaseButton::State_Active : BaseButton::State_Default) << c.dx;
        touchUp(0, {200 + c.dx, 200});
        EXPECT_EQ(clicks, c.clicks) << c.dx;
    }
}

TEST_F(BaseButtonTest, SelectedCheckButtonKeepsPressedLookAndClicks) {
    BaseButton* button = makeButton(ButtonType_Gray);
    button->openCheckProcess();
    button->setSelected(true);
    tap({200, 200});
    EXPECT_EQ(clicks, 1);
    // A plain button falls back to State_Default after a tap; a selected check button stays
    // active, and the gray look keeps its 150 tint.
    EXPECT_EQ(button->getState(), BaseButton::State_Active);
    EXPECT_EQ(button->getButtonSpriteBg()->getColor(), engine::Color3B(150, 150, 150));
}

TEST_F(BaseButtonTest, DisabledButtonStillPressesAndClicks) {
    BaseButton* button = makeButton();
    // Disabling changes the flag and the state but does not block touches, so callers that want no
    // action must check getBtnEnabled themselves.
    button->setBtnEnabled(false);
    EXPECT_EQ(button->getState(), BaseButton::State_Disabled);
    EXPECT_FLOAT_EQ(button->getButtonSpriteBg()->getScale(), 1.0f);
    tap({200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->getBtnEnabled());
    // The tap moves the state on from State_Disabled while the flag stays false, so the two can
    // differ afterwards.
    EXPECT_EQ(button->getState(), BaseButton::State_Default);
}

TEST_F(BaseButtonTest, InvisibleButtonIsNotClaimed) {
    BaseButton* button = makeButton();
    button->setVisible(false);
    engine::testing::Gesture g = tap({200, 200});
    EXPECT_FALSE(g.claimedBy(button->getButtonSpriteBg()));
    EXPECT_EQ(clicks, 0);
}

TEST_F(BaseButtonTest, ImageLookWithoutPressedNameShowsTheNormalFrame) {
    BaseButton* button = makeButton(ButtonType_Actimg, "");
    touchDown(0, {200, 200});
    EXPECT_EQ(button->getButtonSpriteBg()->getSpriteFrameName(), "btn_normal");
    // Touch 0 ends before the second button appears at the same place; that one is pressed with
    // touch id 1.
    touchUp(0, {200, 200});

    BaseButton* other = makeButton(ButtonType_Actimg, "btn_pressed");
    touchDown(1, {200, 200});
    EXPECT_EQ(other->getButtonSpriteBg()->getSpriteFrameName(), "btn_pressed");
    touchUp(1, {200, 200});
    EXPECT_EQ(other->getButtonSpriteBg()->getSpriteFrameName(), "btn_normal");
}

TEST_F(BaseButtonTest, ButtonWithoutBackgroundNeverClicks) {
    BaseButton* button =
        BaseButton::createButton(ButtonType_Scale, "no such image", "", [this](engine::Ref*) { ++clicks; });
    // An unknown image does not make createButton fail: the button exists, with a null background
    // and a zero size, so callers must check the background before using it.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getButtonSpriteBg(), nullptr);
    EXPECT_EQ(button->getBtnSize(), engine::Size::ZERO);
    button->setPosition(200, 200);
    engine::Layer* holder = engine::Layer::create();
    holder->addChild(button);
    runLayer(holder);
    tap({200, 200});
    EXPECT_EQ(clicks, 0);
}

TEST_F(BaseButtonTest, SetNodeTwiceKeepsOnlyTheSecond) {
    BaseButton* button = makeButton();
    engine::Node* first = engine::Node::create();
    engine::Node* second = engine::Node::create();
    button->setNode(first);
    button->setNode(second);
    EXPECT_EQ(button->getNode(), second);
    EXPECT_EQ(first->getParent(), nullptr);
    // The content node is held as the child with tag 1, so other children should not use that tag.
    EXPECT_EQ(button->getChildByTag(1), second);
}

TEST_F(BaseButtonTest, NineSliceFrontPointDefaultsTenPointsIn) {
    engine::SpriteFrameCache::getInstance()->addBlankFrame("s9_back", engine::Size(20, 20));
    engine::SpriteFrameCache::getInstance()->addBlankFrame("s9_front", engine::Size(10, 10));
    // The front comes before the back, in the names and in the sizes. The size given for the back,
    // 200 x 80, becomes the button's size, not the 20 x 20 of its frame.
    BaseButton* button = BaseButton::createScale9Button("s9_front", "s9_back", engine::Size(40, 30),
                                                        engine::Size(200, 80), ButtonType_Scale, nullptr);
    ASSERT_NE(button->getBtnScaleSpriteFront(), nullptr);
    // (0, 0) asks for the default place instead of the corner. In x that is 10 + 40 / 2 = 30; the
    // y of 41 is one more than half the back's height of 80.
    button->setFrontPoint(Vec2(0, 0));
    EXPECT_EQ(button->getBtnScaleSpriteFront()->getPosition(), Vec2(30, 41));
    EXPECT_EQ(button->getBtnSize(), engine::Size(200, 80));
}

TEST_F(BaseButtonTest, AnchorAppliesToTheNextImageFileOnly) {
    engine::PngFixture::writeSolid(resPath() + "btn_file_a.png", 40, 20, 0xffffffffu);
    engine::PngFixture::writeSolid(resPath() + "btn_file_b.png", 40, 20, 0xffffffffu);
    BaseButton* button =
        BaseButton::createButton(ButtonType_Scale, "btn_file_a.png", "", [this](engine::Ref*) { ++clicks; });
    button->setPosition(200, 200);
    engine::Layer* holder = engine::Layer::create();
    holder->addChild(button);
    runLayer(holder);
    ASSERT_NE(button->getButtonSpriteBg(), nullptr);
    // The anchor is only remembered here; it takes effect when setButtonImg builds a new
    // background from a file.
    button->setAnc(Vec2(0, 0));
    EXPECT_EQ(button->getButtonSpriteBg()->getAnchorPoint(), Vec2(0.5f, 0.5f)) << "the existing background stays";
    button->setButtonImg("btn_file_b.png", "");
    EXPECT_EQ(button->getButtonSpriteBg()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(button->getChildrenCount(), 1u) << "the file replaced the old background";
    // Anchored at its corner, the 40 x 20 background spans (200, 200) to (240, 220), so this point
    // hits it.
    tap({210, 210});
    EXPECT_EQ(clicks, 1) << "the new background listens";
    // A frame name only swaps the frame of the background there.
    engine::SpriteFrameCache::getInstance()->addBlankFrame("btn_frame", engine::Size(30, 30));
    // Taken before the call to prove that the same sprite survives a frame swap, unlike the file
    // case above.
    engine::Sprite* background = button->getButtonSpriteBg();
    button->setButtonImg("btn_frame", "");
    EXPECT_EQ(button->getButtonSpriteBg(), background);
    EXPECT_EQ(background->getSpriteFrameName(), "btn_frame");
}

} // namespace
