// The goals and achievements pop on a running home scene: goal rows with their checklists, counters, fills
// and rewards; the goals tab rebuilt the same each time; achievement rows with levels and percentages; row
// selection and the info card with its rewards; closing through the bottom bar.

#include "src/task/TaskPop.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/ScrollView.h"
#include "src/home/BottomBar.h"
#include "src/task/MenuItemTask.h"
#include "src/ui/BaseButton.h"
#include "tests/src/task/TaskRunnerFixture.h"

namespace {

using engine::Vec2;

// The pop with lists of the test's own in place of the stores' (taken before the panel is built).
class ShownPop : public TaskPop {
public:
    // The lists go in after init has run but before open calls initData, which is the step that
    // builds the panel, so an order change here would show other data.
    static ShownPop* make(MenuTaskList entries, std::vector<MainAchieveData> list) {
        ShownPop* pop = engine::createWithInit(new ShownPop());
        pop->goals = std::move(entries);
        pop->achievements = std::move(list);
        return pop;
    }
};

// With need left at 0 the line is a plain tick line. With need above 0 it is a counted one, whose
// ~N is replaced by the pair: need 5 and complete 2 give "2/5".
std::shared_ptr<MenuItemTask> line(const std::string& content, bool done, int need = 0, int complete = 0) {
    auto made = std::make_shared<MenuItemTask>();
    made->content = content;
    made->isComplete = done;
    made->needNum = need;
    made->completeNum = complete;
    return made;
}

// The type and id of the entry keep their defaults, since these tests tell rows apart by title. A
// money of 0 stands for no reward, so the row gets no "+" label.
std::shared_ptr<MenuTask> entry(const std::string& title, std::vector<std::shared_ptr<MenuItemTask>> lines,
                                int money = 0) {
    auto made = std::make_shared<MenuTask>();
    made->title = title;
    made->childTasks = std::move(lines);
    made->rewardMoney = money;
    return made;
}

// The numbers are level, then progress, then total: (1, 9, 1, 3) is achievement 1 at level 9 with
// 1 of 3 done. The coin reward is fixed at 50, while kv stays 0 unless a test wants the premium
// line on the card.
MainAchieveData achievement(int id, int level, int progress, int total, int kv = 0) {
    MainAchieveData a;
    a.setid(id);
    a.setname("Achievement " + std::to_string(id));
    a.setrule("Do it again");
    a.setleve(level);
    a.setprogress(progress);
    a.settotal(total);
    a.setreward_coin(50);
    a.setreward_kv(kv);
    return a;
}

// A null node or one that is not a label gives "(none)", because dynamic_cast turns both into
// null. A missing child therefore fails a comparison instead of crashing, and tree searches can
// call this on nodes of every type.
std::string text(engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    return label ? label->getString() : "(none)";
}

class TaskPopTest : public tasktest::TaskRunnerTest {
protected:
    // The base set-up comes first because it provides the resource folder and the home scene used
    // here. The sheets are copied before they are loaded, and the home scene must be running for
    // the later taps and timed steps to reach the pop.
    void SetUp() override {
        TaskRunnerTest::SetUp();
        for (const char* file : {"ui/task.plist", "ui/task.png", "ui/task_pop.plist", "ui/task_pop.png"})
            ASSERT_TRUE(testing_support::copyFile(std::string(GROVE_RES_DIR "/") + file, resPath() + file));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/task.plist"));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/task_pop.plist"));
        runLayer(home.get());
    }
    // Builds the pop with its data before it joins the scene. The callback notes the name of each
    // node it is handed in outer, so a test can count the calls.
    ShownPop* open(MenuTaskList entries, std::vector<MainAchieveData> list = {}) {
        ShownPop* pop = ShownPop::make(std::move(entries), std::move(list));
        pop->initData({}, [this](engine::Ref* node) { outer.push_back(dynamic_cast<engine::Node*>(node)->getName()); });
        home->addChild(pop, 1001);
        return pop;
    }
    // The goal rows' backgrounds, top row first.
    static std::vector<engine::Node*> rows(TaskPop* pop) {
        // Rows are stacked from the bottom up, so the last child is the top row. Reversing the
        // children makes index 0 the first entry of the list.
        std::vector<engine::Node*> out(pop->getGoalsLayer()->getChildren().rbegin(),
                                       pop->getGoalsLayer()->getChildren().rend());
        return out;
    }
    // The counter label (tag 6) is a child of the progress bar (tag 4), not of the row itself,
    // hence the two lookups.
    static std::string counter(engine::Node* row) { return text(row->getChildByTag(4)->getChildByTag(6)); }
    static float fill(engine::Node* row) {
        return dynamic_cast<engine::ProgressTimer*>(row->getChildByTag(4))->getPercentage();
    }
    std::vector<std::string> outer;
};

TEST_F(TaskPopTest, GoalCountersAndFills) {
    struct Case {
        std::vector<std::shared_ptr<MenuItemTask>> lines;
        const char* counter;
        float fill;
        const char* why;
    };
    // The fill is a whole-number step per unit times the units done: 100 / 3 = 33, times 3 = 99,
    // while 100 / 5 = 20, times 2 = 40. Lines are taken in order, so a tick after a counted 2/5
    // makes 3/5, but a second counted line replaces the pair with 1/3 instead of summing to 3/8.
    const Case cases[] = {
        {{line("a", true), line("b", true), line("c", true)}, "3/3", 99, "3 of 3 fills 99 % (integer steps)"},
        {{line("a", true), line("b", false)}, "1/2", 50, "one of two"},
        {{line("Buy ~N apples", false, 5, 2)}, "2/5", 40, "a counted line sets the pair"},
        {{line("Buy ~N apples", false, 5, 2), line("b", true)}, "3/5", 60, "a later ticked line adds one"},
        {{line("Buy ~N apples", false, 5, 2), line("Sell ~N", false, 3, 1)}, "1/3", 33, "a later counted line wins"},
        {{}, "0/0", 0, "no lines: 0/0 and an empty fill, no division by zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TaskPop* pop = open({entry("Errand", c.lines)});
        ASSERT_EQ(rows(pop).size(), 1u);
        EXPECT_EQ(counter(rows(pop)[0]), c.counter);
        EXPECT_FLOAT_EQ(fill(rows(pop)[0]), c.fill);
        // Each case removes its pop, so the next one opens on a home scene without leftovers.
        pop->removeFromParent();
    }
    TaskPop* pop = open({entry("Errand", {line("Buy ~N apples", false, 5, 2)})});
    EXPECT_EQ(text(rows(pop)[0]->getChildByTag(5)), "Buy 2/5 apples");
}

// Rows laid out from the bottom, the first entry on top; the content is as high as its rows.
TEST_F(TaskPopTest, GoalsListLayout) {
    TaskPop* pop = open({entry("Main", {line("a", false), line("b", false), line("c", false)}, 120),
                         entry("Side", {line("x", false)})});
    engine::Node* content = pop->getGoalsLayer();
    // A row is 40 per line plus 115 high: 155 for one line, 235 for three. With the margin of 3 at
    // the bottom this gives 3 + 155 + 235 = 393, the same sum as written here.
    EXPECT_EQ(content->getContentSize(), engine::Size(520, 158 + 155 + 80));
    // The content starts at 260 - 393 = -133, which puts its top edge at 260, so the list opens at
    // its first entry and not at its end.
    EXPECT_EQ(content->getPosition(), Vec2(0, 260 - 393));
    const std::vector<engine::Node*> shown = rows(pop);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(text(shown[0]->getChildByTag(2)), "Main");
    EXPECT_EQ(shown[0]->getPosition(), Vec2(0, 155 + 3)) << "row 1, over the one-line row";
    EXPECT_EQ(shown[1]->getPosition(), Vec2(0, 3));
    EXPECT_EQ(shown[0]->getContentSize().height, 40 * 3 + 115);
    EXPECT_TRUE(engine::testing::findFirstIf(shown[0], [](engine::Node* n) { return text(n) == "+120"; }))
        << "the money reward";
    // rfind with position 0 only tests whether the text starts with "+". Nodes without text read
    // "(none)" and never match.
    EXPECT_FALSE(engine::testing::findFirstIf(shown[1], [](engine::Node* n) { return text(n).rfind('+', 0) == 0; }))
        << "no reward, no label";
}

TEST_F(TaskPopTest, GoalsTabRebuiltTheSameEachTime) {
    TaskPop* pop = open({entry("Main", {line("a", true), line("b", false)}), entry("Side", {})});
    // The whole node tree is compared as text, so rows left over from the first build or added
    // twice would show up as a difference.
    const std::string first = pop->getGoalsLayer()->dumpTree();
    pop->tabClickCallback(pop->getTab(1));
    EXPECT_EQ(pop->getCurTableDataType(), tableDataType_Achieve);
    EXPECT_FALSE(pop->getGoalsView()->isVisible());
    pop->tabClickCallback(pop->getTab(0));
    EXPECT_EQ(pop->getGoalsLayer()->dumpTree(), first);
    EXPECT_TRUE(pop->getGoalsView()->isVisible());
    EXPECT_FALSE(pop->getTableView()->isVisible());
    // Two clicks are made here but three calls are expected, so a call made outside them, such as
    // while the pop is opened, counts too.
    EXPECT_EQ(outer, (std::vector<std::string>{"", "", ""})) << "every tab click reaches the outer callback";
}

TEST_F(TaskPopTest, AchievementRows) {
    // The three rows cover a level just below the highest with 1 * 100 / 3 = 33 %, the highest
    // level with a full bar, and a total of 0, which must not be divided by.
    TaskPop* pop = open({}, {achievement(1, 9, 1, 3), achievement(2, 10, 5, 5), achievement(3, 0, 4, 0)});
    pop->tabClickCallback(pop->getTab(1));
    engine::TableView* table = pop->getTableView();
    ASSERT_EQ(table->getCellCount(), 3);
    engine::Node* first = table->cellAtIndex(0)->getChildren()[0];
    EXPECT_EQ(text(first->getChildByTag(7)), "Lv 9");
    EXPECT_EQ(text(first->getChildByTag(6)), "33 %");
    EXPECT_FLOAT_EQ(dynamic_cast<engine::ProgressTimer*>(first->getChildByTag(5))->getPercentage(), 33);
    engine::Node* second = table->cellAtIndex(1)->getChildren()[0];
    EXPECT_EQ(second->getChildByTag(7), nullptr) << "level 10 shows the highest mark";
    EXPECT_TRUE(engine::testing::findFirstIf(second, [](engine::Node* n) {
        auto* s = dynamic_cast<engine::Sprite*>(n);
        return s && s->getSpriteFrameName() == "highest.png";
    }));
    // The table returns null for a row that is scrolled out of view, so this row is checked only
    // when it has a cell.
    engine::TableViewCell* third = table->cellAtIndex(2);
    if (third) {
        EXPECT_EQ(text(third->getChildren()[0]->getChildByTag(6)), "0 %") << "a target of 0 reads 0 %";
    }
}

TEST_F(TaskPopTest, SelectionAndInfoCard) {
    TaskPop* pop = open({}, {achievement(1, 2, 1, 3, 0), achievement(2, 2, 1, 3, 0), achievement(3, 2, 1, 3, 8)});
    pop->tabClickCallback(pop->getTab(1));
    engine::TableView* table = pop->getTableView();
    // The cell is looked up again at each call, because the table may rebuild or reuse cells after
    // a scroll or a new selection, and a kept pointer could then be stale.
    auto background = [table](ssize_t i) { return table->cellAtIndex(i)->getChildren()[0]->getChildByTag(0); };
    EXPECT_EQ(background(0)->getOpacity(), 255) << "the first row is selected when the tab opens";
    EXPECT_EQ(background(1)->getOpacity(), TaskPop::kUnselectedOpacity);

    table->setContentOffset(Vec2(0, 0)); // bring the third row into view
    ASSERT_NE(table->cellAtIndex(2), nullptr);
    pop->tableCellTouched(table, table->cellAtIndex(2));
    EXPECT_EQ(background(2)->getOpacity(), 255);
    EXPECT_EQ(background(0)->getOpacity(), TaskPop::kUnselectedOpacity);
    ASSERT_TRUE(pop->getInfoCardOpen());
    engine::Node* card = pop->getInfoCard();
    auto hasKv = [](engine::Node* node) {
        return engine::testing::findFirstIf(node, [](engine::Node* n) {
                   auto* s = dynamic_cast<engine::Sprite*>(n);
                   return s && s->getSpriteFrameName() == "ico_kv.png";
               }) != nullptr;
    };
    EXPECT_TRUE(hasKv(card)) << "premium currency 8";
    EXPECT_TRUE(engine::testing::findFirstIf(card, [](engine::Node* n) { return text(n) == "+8"; }));
    // The selection must stay at row 2: a touch let through here would move it to 1 while the card
    // still shows the third achievement.
    pop->tableCellTouched(table, table->cellAtIndex(1));
    EXPECT_EQ(pop->getSelectedAchieveRow(), 2) << "touches wait while the card is open";

    // A touch inside the panel slides the card back and removes it.
    tapNode(pop->getPanel());
    // The card is removed only at the end of its slide, so time has to pass before the pointer is
    // expected to be null.
    advance(0.25);
    EXPECT_FALSE(pop->getInfoCardOpen());
    EXPECT_EQ(pop->getInfoCard(), nullptr);

    pop->tableCellTouched(table, table->cellAtIndex(0));
    ASSERT_TRUE(pop->getInfoCardOpen());
    EXPECT_FALSE(hasKv(pop->getInfoCard())) << "no premium currency, no line";
}

// Frames not loaded never crash the pop: an achievement without its icon frame, and a pop without any of
// its sheets, still build every row and the info card, with empty sprites standing in and a log line each.
TEST_F(TaskPopTest, MissingFramesLeaveEmptySprites) {
    // The pass with sheets has to run first, since the other one empties the shared frame cache
    // and nothing here loads it again.
    for (const bool sheets : {true, false}) {
        SCOPED_TRACE(sheets ? "only the icon of achievement 99 is missing" : "no frames at all");
        if (!sheets)
            engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        // Clearing the log in each pass makes sure that the icon line found below was written by
        // this pass and not by the one before.
        log().clear();
        // The data reaches every kind of sprite: ticked and open lines, a money reward, an
        // ordinary level, the highest mark at level 10 and a premium reward of 8 on the card.
        TaskPop* pop = open({entry("Main", {line("a", true), line("b", false)}, 120)},
                            {achievement(99, 2, 1, 3, 8), achievement(98, 10, 3, 3)});
        ASSERT_EQ(rows(pop).size(), 1u);
        pop->tabClickCallback(pop->getTab(1));
        engine::TableView* table = pop->getTableView();
        ASSERT_EQ(table->getCellCount(), 2);
        engine::Node* first = table->cellAtIndex(0)->getChildren()[0];
        EXPECT_EQ(text(first->getChildByTag(6)), "33 %") << "the row is whole";
        EXPECT_TRUE(log().contains("ico_achieve_99.png"));
        pop->tableCellTouched(table, table->cellAtIndex(0));
        ASSERT_TRUE(pop->getInfoCardOpen());
        EXPECT_TRUE(engine::testing::findFirstIf(pop->getInfoCard(), [](engine::Node* n) { return text(n) == "+8"; }));
        pop->removeFromParent();
    }
}

TEST_F(TaskPopTest, OutsideTouchesAreSwallowed) {
    TaskPop* pop = open({entry("Main", {})});
    advance(0.25);
    // It matters who takes the touch: the panel has to consume it itself, so that nothing of the
    // home scene underneath reacts while the pop is open.
    EXPECT_TRUE(tap({100, 500}).swallowedBy(pop->getPanel())) << "the panel's listener takes it";
}

// The bottom bar opens the pop at (W - 50, 80) and removes it when its close button has shrunk the panel.
TEST_F(TaskPopTest, OpenedAndClosedThroughTheBottomBar) {
    BottomBar* bar = BottomBar::create();
    // The bar must be set before openTaskPop, as the scene opens the pop through it. This pop is
    // made by the bar and not by ShownPop, so it has none of the test's own lists.
    home->setBottomBar(bar);
    home->openTaskPop();
    TaskPop* pop = bar->getTaskPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getParent(), home.get());
    EXPECT_EQ(pop->getLocalZOrder(), 1001);
    EXPECT_EQ(pop->getPosition(), Vec2(winSize().width - 50, 80));
    EXPECT_EQ(pop->getCurBgSize(), engine::Size(528, 350));
    advance(0.25);
    tapNode(pop->getCloseButton()->getButtonSpriteBg());
    advance(0.25);
    // Both ends are checked: the bar must drop its pointer and the scene must lose the node, or a
    // later opening would meet a pop that is already gone.
    EXPECT_EQ(bar->getTaskPop(), nullptr);
    EXPECT_EQ(engine::testing::findFirst<TaskPop>(home.get()), nullptr);
}

} // namespace
