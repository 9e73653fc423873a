#include "src/ui/ListCutoverView.h"

#include <vector>

#include "engine/testing/EngineTest.h"
#include "engine/testing/TableDriver.h"

namespace {

struct PageSpy : ListCutoverViewDelegate {
    std::vector<int> directions;
    engine::Ref* sender = nullptr;
    void onListCutover(engine::Ref* listView, int direction) override {
        sender = listView;
        directions.push_back(direction);
    }
};

class ListCutoverViewTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        list = ListCutoverView::create();
        ASSERT_NE(list, nullptr);
        list->getListView()->setViewSize(engine::Size(300, 250));
        list->setItemsMargin(10);
        list->updateListItems(rows(6));
        runLayer(list);
    }

    // Rows of 90 points; with the margin six make a 600-point page.
    static std::vector<engine::Node*> rows(int count) {
        std::vector<engine::Node*> out;
        for (int i = 0; i < count; ++i) {
            engine::Node* row = engine::Node::create();
            row->setContentSize(engine::Size(100, 90));
            out.push_back(row);
        }
        return out;
    }

    ListCutoverView* list = nullptr;
    PageSpy spy;
};

TEST_F(ListCutoverViewTest, ItemsStackFromTheTopWithTheirMargin) {
    engine::ScrollView* view = list->getListView();
    EXPECT_EQ(view->getContainerSize(), engine::Size(view->getViewSize().width, 600));
    const auto& items = view->getContainer()->getChildren();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0]->getPosition(), engine::Vec2(0, 500));
    EXPECT_EQ(items[5]->getPosition(), engine::Vec2(0, 0));
    list->updateListItems({}); // refused: the page stays
    EXPECT_EQ(view->getContainer()->getChildren().size(), 6u);
}

// Only a release past an edge by more than the slop turns the page; without a delegate nothing.
TEST_F(ListCutoverViewTest, DragsPastAnEdgeAskForAPage) {
    engine::ScrollView* view = list->getListView();
    const float d = view->getContainerSize().height - view->getViewSize().height;
    ASSERT_GT(d, 0);
    const struct {
        float from; // offset where the drag starts
        float dy;
        std::vector<int> pages;
    } cases[] = {
        {0, 40, {ListCutoverViewDelegate::kNextPage}},       // past the bottom
        {-3, 8, {}},                                         // 5 past the bottom: not enough
        {-d + 3, -8, {}},                                    // 5 past the top: not enough
        {-d, -40, {ListCutoverViewDelegate::kPreviousPage}}, // past the top
        {-d / 2, 20, {}},                                    // inside the range
    };
    list->setDelegate(&spy);
    for (const auto& c : cases) {
        spy.directions.clear();
        engine::testing::ScrollDriver driver(*this, view);
        driver.setOffset(engine::Vec2(0, c.from));
        driver.dragBy(engine::Vec2(0, c.dy), 1);
        EXPECT_EQ(spy.directions, c.pages) << c.from << " " << c.dy;
    }
    EXPECT_EQ(spy.sender, view);

    list->setDelegate(nullptr);
    spy.directions.clear();
    engine::testing::ScrollDriver(*this, view).dragBy(engine::Vec2(0, 40), 1);
    EXPECT_TRUE(spy.directions.empty());
}

// A drag past the edge that never ends (the list left the scene) turns no page when the list moves later.
TEST_F(ListCutoverViewTest, UnfinishedDragTurnsNoPage) {
    list->setDelegate(&spy);
    engine::ScrollView* view = list->getListView();
    view->setContentOffset(engine::Vec2(0, 0));
    touchDown(0, {150, 125});
    touchMove(0, {150, 165});
    ASSERT_TRUE(view->isDragging());
    list->retain();
    list->removeFromParent();
    view->setContentOffset(engine::Vec2(0, -100));
    EXPECT_TRUE(spy.directions.empty());
    list->release();
}

// The next page opens at its top: the list moves down by the old page's overhang.
TEST_F(ListCutoverViewTest, NextPageOpensAtItsTop) {
    struct Loader : PageSpy {
        ListCutoverView* list = nullptr;
        void onListCutover(engine::Ref* view, int direction) override {
            PageSpy::onListCutover(view, direction);
            list->updateListItems(rows(6));
        }
    } loader;
    loader.list = list;
    list->setDelegate(&loader);
    engine::ScrollView* view = list->getListView();
    const float d = view->getContainerSize().height - view->getViewSize().height;
    engine::testing::ScrollDriver driver(*this, view);
    driver.setOffset(engine::Vec2(0, 0));
    driver.dragBy(engine::Vec2(0, 40), 1);
    ASSERT_EQ(loader.directions, std::vector<int>{ListCutoverViewDelegate::kNextPage});
    EXPECT_EQ(view->getContentOffset().y, 40 - d);
    EXPECT_EQ(view->getContainer()->getChildren().size(), 6u);
}

} // namespace
