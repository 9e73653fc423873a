/*
 * Keeps cell nodes only for the indexes in view, on top of the scrolling done by ScrollView.
 * reloadData measures all cells into sizes_ and starts_, sizes the container and picks the first
 * offset; from then on each reported scroll runs updateCells, which compares the indexes in view
 * with live_, drops those that left and asks the data source for the missing ones. Geometry
 * queries read the stored measurements, so a change in the source's count or sizes shows only
 * after another reloadData.
 */
#include "engine/ui/TableView.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/core/Ref.h"

namespace engine {

Size TableViewDataSource::tableCellSizeForIndex(TableView* table, ssize_t) {
    return cellSizeForTable(table);
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    return makeObject(new TableView(), [&](TableView& t) {
        t.dataSource_ = dataSource;
        return t.initWithViewSize(viewSize, container);
    });
}

TableView::~TableView() = default;

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container))
        return false;
    setDirection(Direction::VERTICAL);
    return true;
}

// Stores the pointer twice: here for cell taps and in the base for scroll callbacks. The base
// setter is not virtual, so calling it through a ScrollView pointer leaves tableDelegate_
// unchanged.
void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

// Set this before reloadData: live cells are not moved here, while offsetFromIndex follows the new
// order at once.
void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    fillOrder_ = order;
}

void TableView::setViewSize(const Size& size) {
    ScrollView::setViewSize(size);
    // Keeps a vertical container as wide as the view without changing its height. Before the first
    // layout sizes_ is empty and the container is left alone, which covers the call made during
    // initialisation.
    if (!sizes_.empty() && isVertical())
        setContainerSize(Size(size.width, getContainerSize().height));
}

// ---- layout ----------------------------------------------------------------------------------

void TableView::layoutContainer() {
    sizes_.clear();
    starts_.clear();
    const ssize_t count = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
    float total = 0;
    for (ssize_t i = 0; i < count; ++i) {
        const Size s = dataSource_->tableCellSizeForIndex(this, i);
        sizes_.push_back(s);
        // Each start is the sum of the extents before it: heights 40, 60 and 50 give starts 0, 40
        // and 100 and a total of 150.
        starts_.push_back(total);
        total += isVertical() ? s.height : s.width;
    }
    const Size view = getViewSize();
    setContainerSize(isVertical() ? Size(view.width, total) : Size(total, view.height));
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    if (idx < 0 || idx >= getCellCount())
        return Vec2::ZERO;
    const size_t i = size_t(idx);
    if (!isVertical())
        return Vec2(starts_[i], 0);
    if (fillOrder_ == VerticalFillOrder::BOTTOM_UP)
        return Vec2(0, starts_[i]);
    // Starts count down from the top while y counts up, so the cell's own height is subtracted
    // too. With heights 40, 60 and 50, index 0 sits at 110, index 1 at 50 and index 2 at 0.
    return Vec2(0, getContainerSize().height - starts_[i] - sizes_[i].height);
}

Rect TableView::cellRect(ssize_t idx) const {
    if (idx < 0 || idx >= getCellCount())
        return Rect::ZERO;
    return Rect(offsetFromIndex(idx), sizes_[size_t(idx)]);
}

std::vector<ssize_t> TableView::indexesInView() const {
    std::vector<ssize_t> out;
    const Node* container = getContainer();
    if (!container)
        return out;
    const Vec2 o = getContentOffset();
    const Size view = getViewSize();
    // A zero scale is replaced by 1 to avoid dividing by zero below.
    const float sx = container->getScaleX() != 0 ? container->getScaleX() : 1;
    const float sy = container->getScaleY() != 0 ? container->getScaleY() : 1;
    // The view in the container's space, along the scroll axis.
    float lo, hi;
    if (isVertical()) {
        // An offset of -300 in a 200-high view at scale 1 covers 300 to 500 in the container.
        lo = -o.y / sy;
        hi = (view.height - o.y) / sy;
    } else {
        lo = -o.x / sx;
        hi = (view.width - o.x) / sx;
    }
    // A negative scale turns the interval round.
    if (lo > hi)
        std::swap(lo, hi);
    for (ssize_t i = 0; i < getCellCount(); ++i) {
        const Rect r = cellRect(i);
        const float a = isVertical() ? r.getMinY() : r.getMinX();
        const float b = isVertical() ? r.getMaxY() : r.getMaxX();
        // Strict comparisons leave out a cell that only touches the edge. Indexes are added in
        // ascending order, which the binary search in updateCells relies on.
        if (b > lo && a < hi)
            out.push_back(i);
    }
    return out;
}

// ---- cells -----------------------------------------------------------------------------------

void TableView::reloadData() {
    stopAnimation();
    while (!live_.empty())
        dropCell(live_.begin()->first);
    layoutContainer();
    Vec2 first = Vec2::ZERO;
    // Index 0 is at the top, so the view starts at the lowest offset: content 500 high in a
    // 200-high view starts at -300.
    if (isVertical() && fillOrder_ == VerticalFillOrder::TOP_DOWN)
        first.y = minContainerOffset().y;
    moveContainer(clampOffset(first));
    // moveContainer reports nothing when the offset is unchanged, so cells are requested here as
    // well. If the move did load them, this pass asks only for indexes that are still not live.
    updateCells();
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    auto it = live_.find(idx);
    return it == live_.end() ? nullptr : it->second.get();
}

// The size is not measured again; the new cell is placed by the last reload's layout. Out of view,
// the old cell is only dropped, and a later scroll asks for a new one.
void TableView::updateCellAtIndex(ssize_t idx) {
    if (idx < 0 || idx >= getCellCount())
        return;
    dropCell(idx);
    const std::vector<ssize_t> inView = indexesInView();
    if (std::find(inView.begin(), inView.end(), idx) != inView.end())
        askForCell(idx);
}

std::vector<ssize_t> TableView::getLiveIndexes() const {
    std::vector<ssize_t> out;
    for (const auto& [idx, cell] : live_)
        out.push_back(idx);
    return out;
}

unsigned TableView::getCellRequestCount(ssize_t idx) const {
    auto it = requestCounts_.find(idx);
    return it == requestCounts_.end() ? 0 : it->second;
}

void TableView::updateCells() {
    // A data source that scrolls the table while making a cell would re-enter here; the outer
    // pass finishes the job.
    if (updating_)
        return;
    updating_ = true;
    const std::vector<ssize_t> inView = indexesInView();
    // Indexes are collected first because dropCell erases from live_, which would invalidate the
    // iterator of this loop.
    std::vector<ssize_t> gone;
    for (const auto& [idx, cell] : live_)
        if (!std::binary_search(inView.begin(), inView.end(), idx))
            gone.push_back(idx);
    for (ssize_t idx : gone)
        dropCell(idx);
    for (ssize_t idx : inView)
        if (!live_.count(idx))
            askForCell(idx);
    updating_ = false;
}

void TableView::dropCell(ssize_t idx) {
    auto it = live_.find(idx);
    if (it == live_.end())
        return;
    // This reference keeps the cell alive after its map entry is erased, until it has been removed
    // from its parent.
    RefPtr<TableViewCell> cell = it->second;
    live_.erase(it);
    if (cell->getParent())
        cell->removeFromParentAndCleanup(true);
}

void TableView::askForCell(ssize_t idx) {
    if (!dataSource_ || !getContainer())
        return;
    // Counted before the source answers, so requests that return null are included.
    ++requests_;
    ++requestCounts_[idx];
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    // The index stays out of live_, so the next updateCells pass with it in view asks again.
    if (!cell) {
        ENGINE_LOGW("ui", "table data source gave no cell for %zd", idx);
        return;
    }
    cell->setIdx(idx);
    cell->setPosition(offsetFromIndex(idx));
    // A cell already in the container is only repositioned. One from another parent is detached
    // without clean-up, since it goes on being used here.
    if (cell->getParent() != getContainer()) {
        if (cell->getParent())
            cell->removeFromParentAndCleanup(false);
        getContainer()->addChild(cell);
    }
    live_[idx] = cell;
}

void TableView::onScroll() {
    // Cells are updated first, so a delegate that looks them up sees the set for the new offset.
    updateCells();
    ScrollView::onScroll();
}

void TableView::onTap(const Vec2& where) {
    // The end point is checked again because a touch that began just inside the edge can end
    // outside it and still be a tap.
    if (!tableDelegate_ || !isTouchInside(where) || !getContainer())
        return;
    const Vec2 p = getContainer()->convertToNodeSpace(where);
    for (const auto& [idx, cell] : live_)
        if (cellRect(idx).containsPoint(p)) {
            // The handler may reload the table and empty live_. The extra reference keeps the cell
            // alive through the call, and returning straight after avoids using the loop's
            // iterator again.
            RefPtr<TableViewCell> keep(cell);
            tableDelegate_->tableCellTouched(this, keep.get());
            return;
        }
}

std::string TableView::describe() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " cells=%zd live=%zu", getCellCount(), live_.size());
    return ScrollView::describe() + buf;
}

} // namespace engine
