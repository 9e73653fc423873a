// The place-name bar: the background widens to the name and the container stays centred on it.
#include "src/scenery/PlaceNameBar.h"

#include <gtest/gtest.h>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/text/LabelTTF.h"
#include "src/task/GuideManager.h"
#include "tests/src/scenery/SceneryFixture.h"

namespace {

using scenery_test::SceneryTest;

class PlaceNameBarTest : public SceneryTest {};

TEST_F(PlaceNameBarTest, TheBarFitsItsName) {
    locations({{131, "Cafe", 0, 1, ""}});
    at(131);
    PlaceNameBar* bar = PlaceNameBar::create();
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
    EXPECT_EQ(GuideManager::getInstance()->getReferNode_TakephotoBtn(), nullptr) << "the bar has no photo button";

    for (const char* name : {"Cafe", "The long harbour promenade", "The long harbour promenade", ""}) {
        SCOPED_TRACE(name);
        bar->setPlaceName(name);
        const float width = bar->getNameLabel()->getBoundingBox().size.width;
        EXPECT_EQ(bar->getNameLabel()->getString(), name);
        EXPECT_FLOAT_EQ(bar->getBackground()->getPreferredSize().width, width + 100 + 50);
        EXPECT_FLOAT_EQ(bar->getBackground()->getPreferredSize().height, 60);
        EXPECT_EQ(bar->getContainer()->getPosition(), engine::Vec2(width / 2 + 25, 30 + 15));
        EXPECT_EQ(bar->getNameLabel()->getPosition(), engine::Vec2(0, 0));
        EXPECT_EQ(bar->getBackground()->getPosition(), engine::Vec2(0, 0));
    }
    bar->setPlaceName("");
    EXPECT_EQ(bar->getContainer()->getPositionX(), 25) << "an empty name keeps the bar's own width";
}

} // namespace
