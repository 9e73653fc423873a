#include "engine/text/Menu.h"

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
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

} // namespace
} // namespace engine
