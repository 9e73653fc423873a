#include "engine/text/Menu.h"

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/testing/CaptureReader.h"
#include "engine/testing/EngineTest.h"
#include "engine/text/Label.h"
#include "engine/text/MenuItemLabel.h"

namespace engine {
namespace {

class MenuTest : public engine::testing::EngineTest {};

TEST_F(MenuTest, TapOnALabelItemCallsItBack) {
    std::vector<std::string> calls;
    auto item = [&](const std::string& text) {
        return MenuItemLabel::create(Label::createWithSystemFont(text, "Marker Felt", 20),
                                     [&calls, text](Ref*) { calls.push_back(text); });
    };
    MenuItemLabel* start = item("start");
    MenuItemLabel* quit = item("quit");
    Menu* menu = Menu::create(start, quit);
    menu->alignItemsVertically(10);
    Layer* layer = Layer::create();
    layer->addChild(menu);
    runLayer(layer);

    // Items 50 x 20, 10 apart, centred on the window centre (568, 320).
    EXPECT_EQ(start->getPosition(), Vec2(0, 15));
    EXPECT_EQ(quit->getPosition(), Vec2(0, -15));
    EXPECT_TRUE(tap(Vec2(568, 335)).claimedBy(menu));
    tap(Vec2(568, 305));
    tap(Vec2(700, 320)); // beside both
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "quit"}));

    quit->setEnabled(false);
    EXPECT_FALSE(tap(Vec2(568, 305)).claimedBy(menu));
    // Pressed on one item, released off it: nothing.
    drag(Vec2(568, 335), Vec2(700, 335));
    EXPECT_EQ(calls.size(), 2u);
}

// A label item's caption is drawn as glyphs inside the item.
TEST_F(MenuTest, CaptureDrawsALabelItemsCaption) {
    MenuItemLabel* start = MenuItemLabel::create(Label::createWithSystemFont("start", "Marker Felt", 20));
    Menu* menu = Menu::create(start);
    Layer* layer = Layer::create();
    layer->addChild(menu);
    runLayer(layer);
    const engine::testing::CaptureReader shot;
    // The item is 50 x 20 at the window centre (568, 320).
    const Rect item(543, 310, 50, 20);
    const uint32_t black = 0x000000ffu;
    EXPECT_GT(shot.countOtherThan(item, black), 50u);
    EXPECT_GT(shot.countColours(item), 4u) << "glyphs, not boxes";
    EXPECT_EQ(shot.countOtherThan(Rect(0, 0, 1136, 640), black), shot.countOtherThan(item, black));
}

} // namespace
} // namespace engine
