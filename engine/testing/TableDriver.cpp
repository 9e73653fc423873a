#include "engine/testing/TableDriver.h"

#include <algorithm>

namespace engine::testing {

Vec2 ScrollDriver::viewCenter() const {
    return view_->getViewRect().center();
}

Gesture ScrollDriver::dragBy(const Vec2& delta, int steps) {
    const Vec2 from = viewCenter();
    return engine_.drag(from, from + delta, steps);
}

Gesture TableDriver::tapCell(ssize_t idx) {
    TableViewCell* c = table_->cellAtIndex(idx);
    if (!c)
        return Gesture();
    // The cell's world rectangle cut to the view's, so a cell half out of view is hit inside it.
    const Rect cell = table_->getContainer()->getNodeToWorldTransform().apply(table_->cellRect(idx));
    const Rect view = table_->getViewRect();
    const float x0 = std::max(cell.getMinX(), view.getMinX()), x1 = std::min(cell.getMaxX(), view.getMaxX());
    const float y0 = std::max(cell.getMinY(), view.getMinY()), y1 = std::min(cell.getMaxY(), view.getMaxY());
    return engine_.tap(Vec2((x0 + x1) / 2, (y0 + y1) / 2));
}

} // namespace engine::testing
