#pragma once
// A table view: a scroll view whose container holds one cell per index, asked from a data
// source while it is in view.
//
// Layout: vertical tables stack cells along y (the container is the view's width and the sum of
// the heights); horizontal ones along x. Vertical fill order: bottom-up (the default: index 0 at
// the container's bottom) or top-down (index 0 at its top).
//
// `reloadData` drops every live cell, asks for the count and the sizes, recomputes the
// container, resets the offset to show the first cell (clamped into the range) and asks for the
// cells in view, in index order. Whenever the offset changes, cells that left the view are
// dropped (removed with clean-up: never reused) and cells that came into view are asked for,
// in index order, before the delegate hears `scrollViewDidScroll`. A cell is in view when its
// rectangle overlaps the view with positive area.
//
// A tap (see ScrollView) calls the delegate's `tableCellTouched` with the live cell under the
// point where the touch ended; a drag scrolls. The data source and delegate are not owned.
// Engine thread only.

#include <map>
#include <vector>

#include <sys/types.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

namespace engine {

class TableView;

// Fixed names: game classes override them.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of the cell at `idx`; by default `cellSizeForTable`.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx);
    virtual Size cellSizeForTable(TableView*) { return Size::ZERO; }
    // A new cell for `idx` (autoreleased), or the table's live one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView*, TableViewCell*) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    // Also the scroll delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return tableDelegate_; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    void reloadData();
    // The live cell at `idx`, or null.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    // Drops the live cell at `idx` (if any) and, when `idx` is in view, asks for it again.
    void updateCellAtIndex(ssize_t idx);
    // Indexes of the live cells, ascending.
    std::vector<ssize_t> getLiveIndexes() const;
    // The number of cells as of the last reload.
    ssize_t getCellCount() const { return ssize_t(sizes_.size()); }
    // Where cell `idx` sits in the container (its lower-left corner) and its rectangle there.
    Vec2 offsetFromIndex(ssize_t idx) const;
    Rect cellRect(ssize_t idx) const;
    // How often `tableCellAtIndex` was asked (for one index / in all) since the table was made.
    unsigned getCellRequestCount(ssize_t idx) const;
    unsigned getCellRequestCount() const { return requests_; }

    void setViewSize(const Size& size) override;
    std::string describe() const override;

protected:
    TableView() = default;
    void onScroll() override;
    void onTap(const Vec2& where) override;

private:
    bool isVertical() const { return getDirection() != Direction::HORIZONTAL; }
    // The indexes whose cells overlap the view, ascending.
    std::vector<ssize_t> indexesInView() const;
    void layoutContainer();
    void updateCells();
    void dropCell(ssize_t idx);
    void askForCell(ssize_t idx);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BOTTOM_UP;
    std::vector<Size> sizes_;
    std::vector<float> starts_;                     // cumulative extent before each index along the scroll axis
    std::map<ssize_t, RefPtr<TableViewCell>> live_; // children of the container
    std::map<ssize_t, unsigned> requestCounts_;
    unsigned requests_ = 0;
    bool updating_ = false;
};

} // namespace engine
