/*
 * Stores polygons with their colours and border widths and derives a bounding box from their
 * points. Both rectangle and pointer calls end in the vector overload, the one place that appends,
 * so the list never holds a polygon without points.
 */
#include "engine/ui/DrawNode.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Ref.h"

namespace engine {

DrawNode* DrawNode::create() {
    return makeObject(new DrawNode(), [](DrawNode& d) { return d.init(); });
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!points || count <= 0)
        return;
    drawPolygon(std::vector<Vec2>(points, points + count), fillColor, borderWidth, borderColor);
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (points.empty())
        return;
    polygons_.push_back({points, fillColor, borderWidth, borderColor});
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // Corners (1, 2) and (4, 6) give (1, 2), (4, 2), (4, 6), (1, 6). Swapped corners yield the
    // same bounds, since those take minima and maxima.
    drawPolygon({origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)}, color, 0, color);
}

Rect DrawNode::getBounds() const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Polygon& p : polygons_)
        for (const Vec2& v : p.points) {
            // The first point seeds all four limits. Starting from zero would stretch the box to
            // the origin: (5, 5) and (8, 9) must give a 3 x 4 box at (5, 5).
            if (!any) {
                x0 = x1 = v.x;
                y0 = y1 = v.y;
                any = true;
            }
            x0 = std::min(x0, v.x);
            y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x);
            y1 = std::max(y1, v.y);
        }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::string DrawNode::describe() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, " polygons=%zu", polygons_.size());
    return Node::describe() + buf;
}

} // namespace engine
