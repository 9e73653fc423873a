// The list menu: where its buttons start and end, what a locked entry shows, the close that folds it away,
// and the entries it holds only while it lives.
#include "src/scenery/ListButton.h"

#include <gtest/gtest.h>

#include "engine/text/Label.h"
#include "src/scenery/SceneryBtnData.h"
#include "tests/src/scenery/SceneryFixture.h"

namespace {

using scenery_test::SceneryTest;

// Opens list menus on the home scene and reads their buttons' positions, labels and flags, letting
// time run where the fan unfolds or folds. The test holds the entries itself and gives the menu
// plain pointers, so reference counts show what the menu keeps. What the menu reports through its
// callback is gathered in one list.
class ListButtonTest : public SceneryTest {
protected:
    // `count` open, free entries named "A", "B", ...
    static std::vector<engine::RefPtr<SceneryBtnData>> entries(int count) {
        std::vector<engine::RefPtr<SceneryBtnData>> out;
        for (int i = 0; i < count; ++i) {
            out.emplace_back(SceneryBtnData::create());
            out.back()->setsceneName(std::string(1, static_cast<char>('A' + i)));
            // True means open here: the locked case below is made by setting it to false.
            out.back()->setisLock(true);
            out.back()->setsceneId(100 + i);
        }
        return out;
    }
    // Plain pointers for ListButton::create(); the list they come from must outlive the call, as
    // nothing here holds them.
    static std::vector<SceneryBtnData*> raw(const std::vector<engine::RefPtr<SceneryBtnData>>& held) {
        std::vector<SceneryBtnData*> out;
        for (const auto& entry : held)
            out.push_back(entry.get());
        return out;
    }
    // A menu of `list` at window point (500, y), fanned to `front` and unfolded.
    ListButton* open(const std::vector<engine::RefPtr<SceneryBtnData>>& list, float y, _btnFront front) {
        // The callback notes what the menu passes on, which is an entry for a destination and null
        // for the close button.
        ListButton* menu = ListButton::create(raw(list), [this](engine::Ref* sender) { heard.push_back(sender); });
        menu->setmBtnFront(front);
        home->addChild(menu, 50);
        menu->setPosition(500, y);
        menu->showListBtn(0);
        return menu;
    }
    // Plain pointers used for comparison only; they hold nothing, so the reference counts stay
    // true.
    std::vector<engine::Ref*> heard;
};

// Buttons start on one point and spread out: each is 65 lower than the one before, and each
// destination moves 10 further right. Two destinations thus end at x 160 and 170, while the close
// button ends 195 below the start at the original x of 150.
TEST_F(ListButtonTest, TwoDestinationsFanOutToTheRight) {
    const auto list = entries(2);
    ListButton* menu = open(list, 400, BtnFront_Right);
    const std::vector<BaseButton*>& buttons = menu->getButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[2]->getTag(), ListButton::kCloseTag);
    for (BaseButton* button : buttons)
        EXPECT_EQ(button->getPosition(), engine::Vec2(150, 110.5f));
    // Enough time for the unfolding to end, so the positions read next are final.
    advance(0.3);
    EXPECT_EQ(buttons[0]->getPosition(), engine::Vec2(160, 110.5f - 65));
    EXPECT_EQ(buttons[1]->getPosition(), engine::Vec2(170, 110.5f - 130));
    EXPECT_EQ(buttons[2]->getPosition(), engine::Vec2(150, 110.5f - 195));
    menu->showListBtn(0);
    EXPECT_EQ(menu->getButtons().size(), 3u) << "an open menu adds nothing";
}

// Reads the positions straight after opening, before any time passes, so these are starting
// points. With five entries at y 100 the start is 435.5 instead of 110.5, which is 325 or five
// steps of 65 higher.
TEST_F(ListButtonTest, StartOfTheFan) {
    struct Case {
        const char* why;
        int destinations;
        float y;
        _btnFront front;
        engine::Vec2 first;
        engine::Vec2 close;
    };
    const Case cases[] = {
        {"one to the left", 1, 400, BtnFront_Left, {-150, 110.5f}, {-150, 110.5f}},
        {"five near the bottom start higher and further out", 5, 100, BtnFront_Right, {225, 435.5f}, {245, 435.5f}},
        {"near the top of the screen", 2, 600, BtnFront_Right, {150, 65}, {150, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto list = entries(c.destinations);
        ListButton* menu = open(list, c.y, c.front);
        EXPECT_EQ(menu->getButtons().front()->getPosition(), c.first);
        EXPECT_EQ(menu->getButtons().back()->getPosition(), c.close);
        menu->removeFromParent();
    }
}

// Both entries get the same price, so the lock alone decides whether "30" appears. The touch flag
// also differs: false on the open entry, true on the locked one.
TEST_F(ListButtonTest, ALockedEntryShowsTheLockAndNoPrice) {
    auto list = entries(2);
    list[0]->setprice(30);
    list[1]->setprice(30);
    list[1]->setisLock(false);
    ListButton* menu = open(list, 400, BtnFront_Right);
    // Collects the text of every label under the button, so the check does not depend on where the
    // price label sits.
    auto texts = [](BaseButton* button) {
        std::vector<std::string> out;
        for (engine::Label* label : engine::testing::findAll<engine::Label>(button))
            out.push_back(label->getString());
        return out;
    };
    const std::vector<std::string> priced = texts(menu->getButtons()[0]);
    EXPECT_NE(std::find(priced.begin(), priced.end(), "30"), priced.end());
    EXPECT_FALSE(menu->getButtons()[0]->getTouchInVail());
    const std::vector<std::string> locked = texts(menu->getButtons()[1]);
    EXPECT_EQ(std::find(locked.begin(), locked.end(), "30"), locked.end());
    EXPECT_TRUE(menu->getButtons()[1]->getTouchInVail());
}

TEST_F(ListButtonTest, ADestinationReportsItsEntryAndTheCloseFoldsTheMenuAway) {
    const auto list = entries(2);
    ListButton* menu = open(list, 400, BtnFront_Right);
    advance(0.3);
    // One reference is the test's list and the other the menu's; the menu must not rely on its
    // caller to keep entries alive.
    EXPECT_EQ(list[0]->getReferenceCount(), 2u) << "the menu holds its entries";
    menu->btnClickHandle(menu->getButtons()[1]);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], list[1].get());
    EXPECT_EQ(menu->getParent(), home) << "a destination leaves the menu open";

    // The button after the last destination is the close button. It reports null and marks the
    // menu closed at once, but the node stays until the folding ends, between 0.1 and 0.3 s later.
    menu->btnClickHandle(menu->getButtons()[2]);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], nullptr);
    EXPECT_FALSE(menu->getIsOpen());
    advance(0.1);
    EXPECT_NE(engine::testing::findFirst<ListButton>(home), nullptr);
    advance(0.2);
    EXPECT_EQ(engine::testing::findFirst<ListButton>(home), nullptr);
    // One more frame lets releases still pending after the removal happen before the count is
    // read.
    runFrames(1);
    EXPECT_EQ(list[0]->getReferenceCount(), 1u) << "and lets them go with it";
}

} // namespace
