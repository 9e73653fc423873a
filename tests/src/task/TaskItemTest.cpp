// One task bar item on a running home scene: rows laid out with the fixed label metric, folding by taps
// (the tap area folded and open), count-downs whose end action fires once from the one-second tick, call
// buttons, the phone-call entry, and refreshes that show newly done lines.

#include "src/task/TaskItem.h"

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "src/task/TaskBar.h"
#include "tests/src/task/TaskMenuFixture.h"

namespace {

using tasktest::record;

class TaskItemTest : public tasktest::TaskMenuTest {
protected:
    void SetUp() override {
        TaskMenuTest::SetUp();
        runLayer(home.get());
        states->initMenuStatue({}); // the stored states below count as the player's
    }
    // Builds the bar and returns its first item.
    TaskItem* build() {
        home->createTaskBar();
        return home->getTaskBar()->getItems().empty() ? nullptr : home->getTaskBar()->getItems().front().get();
    }
    static std::string content(engine::Node* row) {
        auto* label = row ? row->getChildByName<engine::Label>("content") : nullptr;
        return label ? label->getString() : "(none)";
    }
    static std::vector<std::string> popRequests() {
        std::vector<std::string> out;
        for (const PopData& pop : GameManager::getInstance()->getpopDataQue())
            out.push_back(std::to_string(pop.id) + ":" + std::to_string(pop.type));
        return out;
    }
    // Main task `id` at child 0 whose only child counts down 250 s, started `ago` seconds ago.
    void timedMain(int id, int ago, const std::string& des = "Hurry") {
        protodata::TaskDataPro task = record(id, "Timed", "", {{1, "131,1:0@11;250"}, {1, "131,2:0@12"}});
        task.mutable_itemdata(0)->set_des(des);
        addMain(task);
        user->setMainTaskId(id);
        user->setChildTaskId(0);
        mainCountDownStartedAgo(ago);
    }
    static void expectRect(const engine::Rect& got, const engine::Rect& want) {
        EXPECT_NEAR(got.origin.x, want.origin.x, 1e-3);
        EXPECT_NEAR(got.origin.y, want.origin.y, 1e-3);
        EXPECT_NEAR(got.size.width, want.size.width, 1e-3);
        EXPECT_NEAR(got.size.height, want.size.height, 1e-3);
    }
    // The item of main task 12 as timedMain makes it (started 10 s ago), open.
    TaskItem* openTimedItem() {
        timedMain(12, 10);
        states->setMainMenuStatue("open");
        TaskItem* item = build();
        advance(0.5);
        return item;
    }
    // The item of main task 3 at child 0 of its two talks, folded by the player.
    TaskItem* foldedMainItem() {
        addMain(record(3, "Baker", "", {{1, "131,1:0@11"}, {1, "131,2:0@12"}}));
        user->setMainTaskId(3);
        user->setChildTaskId(0);
        states->setMainMenuStatue("close");
        TaskItem* item = build();
        advance(0.5);
        return item;
    }
    // A tap at a point of the item's own space.
    engine::testing::Gesture tapAt(TaskItem* item, float x, float y) {
        return tap(item->convertToWorldSpace(engine::Vec2(x, y)));
    }
};

// Normal rows: a box, a tick and the text, 10 apart; a counted line shows done/needed.
TEST_F(TaskItemTest, NormalRowsAndTheirHeight) {
    protodata::TaskDataPro task = record(3, "Baker", "", {{1, "131,1:0@11"}, {11, "5"}});
    task.mutable_itemdata(1)->set_des("Find ~N rolls");
    addMain(task);
    user->setMainTaskId(3);
    user->setChildTaskId(1);
    des->setCompleteAsignTask(3, 2);
    TaskItem* item = build();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->getRows().size(), 2u);
    EXPECT_EQ(item->getRows()[0]->getPosition(), engine::Vec2(40, -40));
    EXPECT_EQ(item->getRows()[1]->getPosition(), engine::Vec2(40, -10 - 54)); // label 18 + 36
    EXPECT_EQ(item->getOpenSize().height, 54 + 18 + 10);
    EXPECT_EQ(content(item->getRows()[1]), "Find 2/5 rolls");
    for (const char* name : {"frame", "hook", "content"})
        EXPECT_NE(item->getRows()[0]->getChildByName(name), nullptr) << name;
    EXPECT_EQ(item->getRows()[0]->getChildByName("btnCallPhone"), nullptr);
    advance(1);
    EXPECT_EQ(item->getRows()[0]->getChildByName("hook")->getOpacity(), 255) << "done: ticked once open";
    EXPECT_EQ(item->getRows()[1]->getChildByName("hook")->getOpacity(), 0);
}

// Info rows hold the text only; the hint's item has the info pictures and no title.
TEST_F(TaskItemTest, InfoRowsAndAnEmptyTitle) {
    user->setChildTaskId(1);
    TaskItem* item = build();
    ASSERT_EQ(item->getCurTaskType(), TaskType_Info);
    ASSERT_EQ(item->getRows().size(), 1u);
    EXPECT_EQ(item->getRows()[0]->getPosition(), engine::Vec2(40, -18));
    EXPECT_EQ(item->getOpenSize().height, 18 * 2 + 36) << "the hint wraps at 200";
    EXPECT_EQ(item->getRows()[0]->getChildrenCount(), 1u);
    EXPECT_FALSE(item->getTitleLabel()->isVisible());
    advance(1);
    ASSERT_TRUE(item->getIsOpen());
    EXPECT_FALSE(item->getTitleLabel()->isVisible()) << "never shown, open or folded";
}

// Without lines nothing animates: every tap toggles, the open height stays 100.
TEST_F(TaskItemTest, AnItemWithoutLines) {
    TaskItem* item = TaskItem::create();
    auto entry = std::make_shared<MenuTask>();
    entry->title = "Nothing yet";
    item->setMenu(entry);
    item->setCurTaskType(TaskType_Main);
    item->initView();
    item->setTitle(entry->title);
    item->setChildrenTask({});
    home->addChild(item);
    item->setPosition(100, 500);
    advance(0.5);
    for (bool open : {true, false, true}) {
        tapAt(item, 20, -20);
        EXPECT_EQ(item->getIsOpen(), open);
        EXPECT_FALSE(item->getIsAnimating());
    }
    advance(0.5);
    EXPECT_EQ(item->getOpenSize().height, 100);
    EXPECT_EQ(item->getBarH(), 130);
    EXPECT_EQ(item->getTitleLabel()->getOpacity(), 255);
}

// Folded, only the header answers; open, the whole panel; taps during the fades are ignored.
TEST_F(TaskItemTest, TapArea) {
    TaskItem* item = foldedMainItem();
    const float third = 80 * 0.49f / 3;
    expectRect(item->getCurrentRect(), engine::Rect(-third, -40, 79 + third, 40 + third));
    tapAt(item, 150, -60);
    EXPECT_FALSE(item->getIsOpen()) << "below the header while folded";
    tapAt(item, 20, -20);
    EXPECT_TRUE(item->getIsOpen());
    EXPECT_EQ(states->getMainMenuStatue(), "open");
    EXPECT_TRUE(GameManager::getInstance()->getCurClickTaskBar());
    tapAt(item, 150, -60);
    EXPECT_TRUE(item->getIsOpen()) << "ignored while the fades run";
    advance(0.5);
    expectRect(item->getCurrentRect(),
               engine::Rect(-third, -item->getOpenSize().height, 280 + third, item->getOpenSize().height + third));
    tapAt(item, 150, -60);
    EXPECT_FALSE(item->getIsOpen());
    EXPECT_EQ(states->getMainMenuStatue(), "close");
}

TEST_F(TaskItemTest, CountDownText) {
    timedMain(12, 125);
    TaskItem* item = build();
    EXPECT_EQ(content(item->getRows()[0]), "Hurry(time left: 2min5s)");
    advance(1.01);
    EXPECT_EQ(content(item->getRows()[0]), "Hurry(time left: 2min4s)");
}

// A count-down that has run out shows text 133; its action fires on the next tick, once, and the tick stops.
TEST_F(TaskItemTest, EndOfACountDown) {
    struct Case {
        int mainTask;
        int childAfter;
        std::vector<std::string> pops;
        const char* why;
    };
    const Case cases[] = {
        {78, 1, {}, "task 78 completes its child"},
        {44, 0, {}, "task 44 does nothing"},
        {12, 0, {"12:1"}, "another task places its call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GameManager::getInstance()->getpopDataQue().clear();
        timedMain(c.mainTask, 300);
        main->initDataTask();
        TaskItem* item = build();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(content(item->getRows()[0]), "Hurry" + text(133));
        home->createTaskBar(); // rebuilds only format
        item = home->getTaskBar()->getItems().front().get();
        EXPECT_EQ(user->getChildTaskId(), 0);
        EXPECT_TRUE(popRequests().empty());
        engine::RefPtr<TaskItem> first(item);
        advance(1.01);
        EXPECT_EQ(user->getChildTaskId(), c.childAfter);
        EXPECT_EQ(popRequests(), c.pops);
        EXPECT_FALSE(first->isScheduled(&TaskItem::updateMainCountTime));
        GameManager::getInstance()->getpopDataQue().clear();
        advance(3);
        EXPECT_EQ(user->getChildTaskId(), c.childAfter) << "once";
        EXPECT_TRUE(popRequests().empty());
        home->removeMenu();
    }
}

// A trigger's kind-7 first child completes from the call button and rebuilds the bar under the handler.
TEST_F(TaskItemTest, CallThatRebuildsTheBar) {
    addTrigger(record(4, "Rush", "", {{7, "0;600"}, {1, "131,2:0@42"}}, "a"));
    openTriggers("4:0");
    set->insertNewCountTime(4, TimeManager::getInstance()->getCurTime());
    set->setTriXmlInfo(TriXML_MenuStatue, 4, "open");
    TaskItem* item = build();
    ASSERT_NE(item, nullptr);
    advance(0.5);
    engine::Node* button = byName("btnCallPhone", item);
    ASSERT_NE(button, nullptr);
    tapNode(button);
    EXPECT_EQ(set->getTriggerTaskMainId(4), (std::vector<int>{4, 1}));
    ASSERT_EQ(home->getTaskBar()->getItems().size(), 1u);
    EXPECT_NE(home->getTaskBar()->getItems().front().get(), item) << "rebuilt";
    advance(0.5);
    EXPECT_TRUE(GameManager::getInstance()->getCurClickTaskBar());
}

// The call button works on an open item and leaves it open; on a folded item the same tap does nothing.
TEST_F(TaskItemTest, CallButtonOpenAndFolded) {
    TaskItem* item = openTimedItem();
    engine::Node* button = byName("btnCallPhone", item);
    ASSERT_NE(button, nullptr);
    const engine::Vec2 at = engine::testing::worldCenter(button);
    tap(at);
    EXPECT_EQ(popRequests(), std::vector<std::string>{"12:1"});
    EXPECT_TRUE(item->getIsOpen());
    EXPECT_TRUE(GameManager::getInstance()->getCurClickCallPhone());

    GameManager::getInstance()->getpopDataQue().clear();
    item->btnClick(nullptr);
    advance(0.5);
    tap(at);
    EXPECT_TRUE(popRequests().empty());
    EXPECT_FALSE(item->getIsOpen());
}

// A tap on the call button is the button's alone: the item does not fold, and a button under the bar (the
// mail box on the street) does not open too. The item itself still lets its taps through, and folds at the next
// tap on it.
TEST_F(TaskItemTest, CallButtonKeepsItsTouch) {
    auto* below = engine::Node::create();
    below->setContentSize(engine::Director::getInstance()->getWinSize());
    home->addChild(below, -1);
    int belowTouched = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [&belowTouched](engine::Touch*, engine::Event*) {
        ++belowTouched;
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

    TaskItem* item = openTimedItem();
    engine::Node* button = byName("btnCallPhone", item);
    ASSERT_NE(button, nullptr);
    const engine::Vec2 at = engine::testing::worldCenter(button);
    for (int call = 0; call < 2; ++call) {
        tap(at);
        advance(0.5);
        EXPECT_EQ(popRequests(), std::vector<std::string>{"12:1"}) << "call " << call;
        EXPECT_EQ(belowTouched, 0) << "call " << call;
        EXPECT_TRUE(item->getIsOpen()) << "call " << call;
        GameManager::getInstance()->getpopDataQue().clear();
    }

    tapAt(item, 20, -20);
    EXPECT_EQ(belowTouched, 1) << "the item's own taps pass";
    EXPECT_FALSE(item->getIsOpen()) << "the calls left no mark that swallows the item's next tap";
}

// The pending phone call: its row counts down; at the end of the hour its call is placed once, from the
// tick, and the refresh goes on.
TEST_F(TaskItemTest, PhoneCallEntry) {
    callStartedAgo(3598);
    TaskItem* item = build();
    ASSERT_EQ(item->getCurTaskType(), TaskType_CallPhone);
    ASSERT_EQ(item->getRows().size(), 1u);
    EXPECT_EQ(item->getRows()[0]->getPosition(), engine::Vec2(40, -15));
    EXPECT_EQ(item->getOpenSize().height, 18 * 2 + 36 + 30) << "the text wraps at 200";
    EXPECT_EQ(content(item->getRows()[0]), "Your agent calls back in 2s.");
    EXPECT_NE(item->getRows()[0]->getChildByName("btnCallPhone"), nullptr);
    TimeManager::getInstance()->setCurTime(TimeManager::getInstance()->getCurTime() + 5);
    home->createTaskBar();
    item = home->getTaskBar()->getItems().front().get();
    EXPECT_EQ(content(item->getRows()[0]), "Missed call");
    EXPECT_TRUE(popRequests().empty()) << "building never calls";
    advance(1.01);
    EXPECT_EQ(popRequests(), std::vector<std::string>{"0:3"});
    GameManager::getInstance()->getpopDataQue().clear();
    advance(3);
    EXPECT_TRUE(popRequests().empty());
    EXPECT_TRUE(item->isScheduled(&TaskItem::updateContentTime));
}

// A refresh that finds a newly done line unfolds a folded main item and stores "open".
TEST_F(TaskItemTest, RefreshUnfoldsOnANewlyDoneLine) {
    TaskItem* item = foldedMainItem();
    home->refreshTaskItemState(TaskType_Main, 3);
    EXPECT_FALSE(item->getIsOpen()) << "nothing newly done";
    user->setChildTaskId(1);
    home->refreshTaskItemState(TaskType_Main, 3);
    EXPECT_TRUE(item->getIsOpen());
    EXPECT_TRUE(item->getIsAnimating());
    EXPECT_EQ(states->getMainMenuStatue(), "open");
    advance(0.5);
    EXPECT_EQ(item->getRows()[0]->getChildByName("hook")->getOpacity(), 255);
    EXPECT_TRUE(item->getLines()[0]->isComplete);
}

// A counted trigger line keeps its count current and is ticked once it is done.
TEST_F(TaskItemTest, CountedTriggerLine) {
    protodata::TaskDataPro task = record(1001, "Shells", "", {{11, "5"}, {1, "131,2:0@12"}});
    task.mutable_itemdata(0)->set_des("Collect ~N shells");
    addTrigger(task);
    des->alterUserDataDes(DesData_TriggerTasks, "1001:0");
    des->setCompleteAsignTask(1001, 2);
    set->setTriXmlInfo(TriXML_MenuStatue, 1001, "open");
    TaskItem* item = build();
    advance(0.5);
    EXPECT_EQ(content(item->getRows()[0]), "Collect 2/5 shells");
    des->setCompleteAsignTask(1001, 3);
    home->refreshTaskItemState(TaskType_Trigger, 1001);
    EXPECT_EQ(content(item->getRows()[0]), "Collect 3/5 shells");
    EXPECT_EQ(item->getRows()[0]->getChildByName("hook")->getOpacity(), 0);
    des->setCompleteAsignTask(1001, 5);
    set->setTriggerIds(1001, 1);
    home->refreshTaskItemState(TaskType_Trigger, 1001);
    advance(0.5);
    EXPECT_EQ(content(item->getRows()[0]), "Collect 5/5 shells");
    EXPECT_EQ(item->getRows()[0]->getChildByName("hook")->getOpacity(), 255);
}

} // namespace
