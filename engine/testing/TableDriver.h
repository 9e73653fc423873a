#pragma once
// Driving a scroll view or table view in tests through the real touch dispatcher.
//
//     TableDriver table(*this, pop->getTableView());
//     table.tapCell(2);                 // tableCellTouched with cell 2
//     table.dragBy({0, 120});           // scrolls; clamped at release
//     EXPECT_EQ(table.visibleIndexes(), (std::vector<ssize_t>{3, 4, 5}));

#include <vector>

#include <sys/types.h>

#include "engine/core/Vec2.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/TableView.h"

namespace engine::testing {

class ScrollDriver {
public:
    ScrollDriver(TestEngine& engine, ScrollView* view) : engine_(engine), view_(view) {}

    ScrollView* view() const { return view_; }
    Vec2 offset() const { return view_->getContentOffset(); }
    Vec2 minOffset() const { return view_->minContainerOffset(); }
    Vec2 maxOffset() const { return view_->maxContainerOffset(); }
    void setOffset(const Vec2& offset, bool animated = false) { view_->setContentOffset(offset, animated); }
    // The centre of the view rectangle in world coordinates.
    Vec2 viewCenter() const;
    // A drag of `delta` starting at the view's centre, in `steps` moves.
    Gesture dragBy(const Vec2& delta, int steps = 5);

protected:
    TestEngine& engine_;
    ScrollView* view_;
};

class TableDriver : public ScrollDriver {
public:
    TableDriver(TestEngine& engine, TableView* table) : ScrollDriver(engine, table), table_(table) {}

    TableView* table() const { return table_; }
    // Indexes of the live cells, ascending.
    std::vector<ssize_t> visibleIndexes() const { return table_->getLiveIndexes(); }
    TableViewCell* cell(ssize_t idx) const { return table_->cellAtIndex(idx); }
    // Taps the middle of the visible part of live cell `idx`; an empty gesture when it is not live.
    Gesture tapCell(ssize_t idx);
    // `tableCellAtIndex` calls for one index, and in all.
    unsigned cellRequests(ssize_t idx) const { return table_->getCellRequestCount(idx); }
    unsigned cellRequests() const { return table_->getCellRequestCount(); }

private:
    TableView* table_;
};

} // namespace engine::testing
