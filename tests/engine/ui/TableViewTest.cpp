/*
 * Drives a TableView of equal-sized rows in a running scene and checks which cells it asks for,
 * places, keeps and drops. One Rows object is both data source and delegate: the table pulls cells
 * from it, and it logs the indexes asked for and touched and the scroll notices. makeTable only
 * wires a table up; the tests call reloadData before they look at cells, then compare the log with
 * the table's live indexes. The expected indexes follow from one rule: the view shows the
 * container from minus the offset up to minus the offset plus the view size.
 */
#include "engine/ui/TableView.h"

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/testing/EngineTest.h"
#include "engine/testing/TableDriver.h"

namespace engine {
namespace {

using Indexes = std::vector<ssize_t>;

// Ten rows of 100 x 50; cells made fresh unless the table still shows one, as game lists do.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    ssize_t count = 10;
    Size cellSize{100, 50};
    // Every request is logged here, including one answered with a cell the table still shows.
    // Tests clear it before a step to see only what that step asked for.
    Indexes asked;
    Indexes touched;
    int scrolls = 0;
    int zooms = 0;
    // Snapshot of the live indexes taken inside the last scroll notice, so a test can tell whether
    // the cells were already up to date when the delegate was called.
    Indexes liveWhenScrolled;

    Size tableCellSizeForIndex(TableView*, ssize_t) override { return cellSize; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        asked.push_back(idx);
        if (TableViewCell* live = table->cellAtIndex(idx))
            return live;
        TableViewCell* cell = TableViewCell::create();
        cell->setContentSize(cellSize);
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    // The downcast holds because this object is set as delegate only on tables, in makeTable.
    void scrollViewDidScroll(ScrollView* view) override {
        ++scrolls;
        liveWhenScrolled = static_cast<TableView*>(view)->getLiveIndexes();
    }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
};

class TableViewTest : public engine::testing::EngineTest {
protected:
    // A 100 x 120 view (2.4 rows) at (100, 100) in a running scene.
    TableView* makeTable(TableView::VerticalFillOrder order = TableView::VerticalFillOrder::BOTTOM_UP,
                         TableView::Direction direction = TableView::Direction::VERTICAL) {
        TableView* table = TableView::create(&rows, Size(100, 120));
        table->setDirection(direction);
        table->setVerticalFillOrder(order);
        table->setDelegate(&rows);
        table->setPosition(100, 100);
        Layer* layer = Layer::create();
        layer->addChild(table);
        runLayer(layer);
        return table;
    }

    // Shared by every table a test makes, so a change to count or cellSize shows at the next
    // reloadData.
    Rows rows;
};

// Ten rows of 50 make a container 500 high. Bottom-up, cell i sits at 50 * i, so cell 2 is at 100.
// Top-down, it sits at 500 - 50 * (i + 1), giving 450 and 350, and the offset starts at 120 - 500
// = -380 so that the top rows are in view.
TEST_F(TableViewTest, ReloadAsksForTheCellsInViewInIndexOrderForEitherFillOrder) {
    struct Case {
        TableView::VerticalFillOrder order;
        Vec2 offset;
        float cell0Y, cell2Y;
    } cases[] = {
        {TableView::VerticalFillOrder::BOTTOM_UP, Vec2(0, 0), 0, 100},
        {TableView::VerticalFillOrder::TOP_DOWN, Vec2(0, 120 - 500), 450, 350},
    };
    for (const Case& c : cases) {
        // Both passes log into the same Rows, so the first table's requests have to go before the
        // second table is made.
        rows.asked.clear();
        TableView* table = makeTable(c.order);
        table->reloadData();
        EXPECT_EQ(rows.asked, (Indexes{0, 1, 2}));
        EXPECT_EQ(table->getContainerSize(), Size(100, 500));
        EXPECT_EQ(table->getContentOffset(), c.offset);
        EXPECT_EQ(table->cellAtIndex(0)->getPosition().y, c.cell0Y);
        EXPECT_EQ(table->cellAtIndex(2)->getPosition().y, c.cell2Y);
        EXPECT_EQ(table->cellAtIndex(2)->getIdx(), 2);
        EXPECT_EQ(table->cellAtIndex(3), nullptr);
    }
}

TEST_F(TableViewTest, ScrolledOutCellsAreDroppedNeverReused) {
    TableView* table = makeTable();
    table->reloadData();
    // Holding references keeps the dropped cells alive. Their parent can still be read, and a new
    // cell cannot land on the same address and pass for the old one.
    RefPtr<TableViewCell> first(table->cellAtIndex(0));
    RefPtr<TableViewCell> third(table->cellAtIndex(2));
    rows.asked.clear();

    table->setContentOffset(Vec2(0, -100)); // the view covers container y 100..220
    // Row 1 spans 50..100 and only touches the lower edge of 100..220, so it is out. Row 4 spans
    // 200..250 and is partly in view, so it counts.
    EXPECT_EQ(table->getLiveIndexes(), (Indexes{2, 3, 4}));
    // Cell 2 was live already and is not asked for again.
    EXPECT_EQ(rows.asked, (Indexes{3, 4}));
    EXPECT_EQ(first->getParent(), nullptr) << "dropped from the container";
    EXPECT_EQ(table->cellAtIndex(2), third.get()) << "a cell still in view stays";
    EXPECT_NE(table->cellAtIndex(3), first.get());

    table->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(table->getLiveIndexes(), (Indexes{0, 1, 2}));
    EXPECT_NE(table->cellAtIndex(0), first.get()) << "a cell coming back is asked for anew";
    // One request from the reload and one from coming back into view.
    EXPECT_EQ(table->getCellRequestCount(0), 2u);
}

TEST_F(TableViewTest, ReloadDropsEveryLiveCellRecomputesAndResetsTheOffset) {
    TableView* table = makeTable();
    table->reloadData();
    // The view now covers 200..320, so cell 4 is live and can be held.
    table->setContentOffset(Vec2(0, -200));
    RefPtr<TableViewCell> old(table->cellAtIndex(4));
    rows.asked.clear();

    table->reloadData();
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(rows.asked, (Indexes{0, 1, 2}));

    // Fewer rows than fill the view: the single row shows at the top.
    rows.count = 1;
    table->reloadData();
    EXPECT_EQ(table->getContainerSize(), Size(100, 50));
    // The offset turns positive when the content is shorter than the view: 120 - 50 = 70 lifts the
    // single row to the top edge.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 70));
    EXPECT_EQ(table->getLiveIndexes(), (Indexes{0}));

    rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(table->getLiveIndexes().empty());
    // The container itself is checked too, since an empty index list alone would not show that the
    // old cell node was removed.
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
}

TEST_F(TableViewTest, UpdateCellDropsAndAsksAgainOnlyWhenInView) {
    TableView* table = makeTable();
    table->reloadData();
    RefPtr<TableViewCell> before(table->cellAtIndex(1));
    table->updateCellAtIndex(1);
    EXPECT_NE(table->cellAtIndex(1), before.get());
    EXPECT_EQ(before->getParent(), nullptr);
    EXPECT_EQ(table->cellAtIndex(1)->getIdx(), 1);
    // The replacement has to land in the old cell's place: index 1 * 50.
    EXPECT_EQ(table->cellAtIndex(1)->getPosition(), Vec2(0, 50));
    EXPECT_EQ(table->getCellRequestCount(1), 2u);

    // Row 7 spans 350..400, outside the visible 0..120, so the update must cause no request at
    // all.
    table->updateCellAtIndex(7);
    EXPECT_EQ(table->getCellRequestCount(7), 0u);
    EXPECT_EQ(table->cellAtIndex(7), nullptr);
}

TEST_F(TableViewTest, TapTouchesTheCellUnderTheEndPointAndADragScrolls) {
    TableView* table = makeTable();
    table->reloadData();
    engine::testing::TableDriver driver(*this, table);

    driver.tapCell(1);
    EXPECT_EQ(rows.touched, (Indexes{1}));

    // A wobble of 4 points is still a tap: cell 1 spans y 150..200 on screen.
    drag(Vec2(150, 160), Vec2(150, 156));
    // Both ends of the wobble, y 160 and 156, lie in cell 1, so the same index is logged a second
    // time.
    EXPECT_EQ(rows.touched, (Indexes{1, 1}));

    const int scrollsBefore = rows.scrolls;
    driver.dragBy(Vec2(30, -60)); // vertical table: only y follows
    EXPECT_EQ(rows.touched.size(), 2u) << "a drag touches nothing";
    EXPECT_EQ(driver.offset(), Vec2(0, -60));
    EXPECT_GT(rows.scrolls, scrollsBefore);
    // At offset -60 the view covers 60..180: row 0 ends at 50 and is gone, while row 3 starts at
    // 150 and has come in.
    EXPECT_EQ(driver.visibleIndexes(), (Indexes{1, 2, 3}));

    // Past the end: follows the finger, then clamps at release.
    auto g = driver.dragBy(Vec2(0, 200));
    // From -60 a drag of 200 would lead to 140, beyond the upper limit of 0 for content taller
    // than the view.
    EXPECT_EQ(driver.offset(), Vec2(0, 0));
    EXPECT_TRUE(g.claimedBy(table));
    EXPECT_EQ(rows.zooms, 0);
}

TEST_F(TableViewTest, TouchesOutsideTheViewOrWithTouchOffAreNotClaimed) {
    TableView* table = makeTable();
    table->reloadData();
    // The view spans 100..200 in x and 100..220 in y, so this point is to the left of it.
    EXPECT_FALSE(tap(Vec2(50, 150)).claimedBy(table));
    EXPECT_FALSE(tap(Vec2(150, 230)).claimedBy(table)) << "just above the view";
    EXPECT_TRUE(tap(Vec2(150, 219)).claimedBy(table));
    table->setTouchEnabled(false);
    EXPECT_FALSE(tap(Vec2(150, 150)).claimedBy(table));
    // Of the four taps only the one at y 219 counts. It is 119 above the view's lower edge, which
    // falls in row 2 (100..150).
    EXPECT_EQ(rows.touched, (Indexes{2}));
}

TEST_F(TableViewTest, DelegateHearsScrollsAfterTheCellsAreUpdated) {
    TableView* table = makeTable();
    table->reloadData();
    // Counting starts here, so notices sent during the reload do not matter.
    rows.scrolls = 0;
    table->setContentOffset(Vec2(0, -300));
    EXPECT_EQ(rows.scrolls, 1);
    // Offset -300 shows 300..420, which reaches rows 6, 7 and 8. Stale indexes here would mean the
    // notice went out before the cells were updated.
    EXPECT_EQ(rows.liveWhenScrolled, (Indexes{6, 7, 8}));
    table->setContentOffset(Vec2(0, -300));
    EXPECT_EQ(rows.scrolls, 1) << "no change, no notice";
}

TEST_F(TableViewTest, HorizontalTablesLayCellsAlongX) {
    rows.cellSize = Size(110, 100);
    TableView* table = makeTable(TableView::VerticalFillOrder::TOP_DOWN, TableView::Direction::HORIZONTAL);
    // The wider view must be set before the reload, which picks the cells to show: 250 across
    // cells of 110 takes in cells 0 to 2.
    table->setViewSize(Size(250, 100));
    table->reloadData();
    EXPECT_EQ(table->getContainerSize(), Size(1100, 100));
    EXPECT_EQ(table->getLiveIndexes(), (Indexes{0, 1, 2}));
    EXPECT_EQ(table->cellAtIndex(2)->getPosition(), Vec2(220, 0));
    EXPECT_EQ(table->minContainerOffset(), Vec2(250 - 1100, 0));
    // Paging as the furniture bar does: clamp to the smallest offset, animated.
    table->setContentOffset(Vec2(std::max(-600.f, table->minContainerOffset().x), 0), true);
    EXPECT_TRUE(table->isAnimating());
    advance(0.5);
    EXPECT_EQ(table->getContentOffset(), Vec2(-600, 0));
    // The view shows 600..850 in x: cell 5 spans 550..660 and cell 7 spans 770..880, so both are
    // partly visible.
    EXPECT_EQ(table->getLiveIndexes(), (Indexes{5, 6, 7}));
}

} // namespace
} // namespace engine
