/*
 * Checks a group of three tab buttons through its own calls and through simulated taps. The
 * fixture registers two blank frames, builds the group from them, puts it in a running layer and
 * stores the tab index of each callback in a list. The tests then change the tab and compare the
 * current index, the selected flags of the three buttons and the list of calls.
 */
#include "src/ui/TabButtonGroup.h"

#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/testing/EngineTest.h"
#include "src/ui/BaseButton.h"

namespace {

class TabButtonGroupTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::SpriteFrameCache::getInstance()->addBlankFrame("tab.png", engine::Size(100, 40));
        engine::SpriteFrameCache::getInstance()->addBlankFrame("tab_on.png", engine::Size(100, 40));
        // The lambda reads the group member when it is called, not when it is made, so the sender
        // check holds only if no callback comes before createGroup has returned; until then the
        // member is null.
        group = TabButtonGroup::createGroup(3, "tab.png", "tab_on.png", [this](engine::Ref* sender) {
            calls.push_back(static_cast<TabButtonGroup*>(sender)->getTabIndex());
            EXPECT_EQ(sender, group);
        });
        ASSERT_NE(group, nullptr);
        engine::Layer* layer = engine::Layer::create();
        layer->addChild(group);
        group->setPosition(200, 300);
        runLayer(layer);
    }

    std::vector<bool> selection() const {
        std::vector<bool> out;
        for (int i = 0; i < 3; ++i)
            out.push_back(group->getTabByIndex(i)->isSelected());
        return out;
    }

    TabButtonGroup* group = nullptr;
    std::vector<int> calls;
};

TEST_F(TabButtonGroupTest, OffsetsLayTheTabsOutInARowOrAColumn) {
    group->setTabOffset(true, 150);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group->getTabByIndex(i)->getPosition(), engine::Vec2(150.0f * i, 0)) << i;
        EXPECT_EQ(group->getTabByIndex(i)->getTag(), i);
        EXPECT_EQ(group->getTabByIndex(i)->getItemIndex(), i);
    }
    // The same step now runs along y: tab 2 sits at 2 * 150 = 300 and its x goes back to 0.
    group->setTabOffset(false, 150);
    EXPECT_EQ(group->getTabByIndex(2)->getPosition(), engine::Vec2(0, 300));
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false})); // none until a tab is chosen
}

TEST_F(TabButtonGroupTest, ChangeToTabSelectsOneAndCallsOnce) {
    group->changeToTab(2);
    EXPECT_EQ(group->getTabIndex(), 2);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(calls, std::vector<int>{2});
    group->changeToTab(3); // past the last tab: nothing
    group->changeToTab(-1);
    EXPECT_EQ(group->getTabIndex(), 2);
    EXPECT_EQ(calls, std::vector<int>{2});
    EXPECT_EQ(group->getTabByIndex(3), nullptr);
}

TEST_F(TabButtonGroupTest, TappingATabSelectsItAndTappingItAgainCallsAgain) {
    // The frames are 100 wide, so a step of 150 keeps neighbours apart and the tap meets tab 1
    // alone.
    group->setTabOffset(true, 150);
    group->changeToTab(0);
    tapNode(group->getTabByIndex(1)->getButtonSpriteBg());
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
    tapNode(group->getTabByIndex(1)->getButtonSpriteBg());
    EXPECT_EQ(group->getTabIndex(), 1);
    // The 0 comes from changeToTab; each tap adds a 1.
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 1}));
    EXPECT_TRUE(log().contains("click 1"));
}

} // namespace
