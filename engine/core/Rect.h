/*
 * Keeps a rectangle as origin and size and derives its far edges and centre on demand, so there is
 * no second copy of an edge to keep in step. The tests and the union go through those derived
 * edges. They expect a width and height of at least 0, and nothing here checks or normalises them.
 */
#pragma once
// An axis-aligned rectangle: origin (lower-left corner) and size.

#include <algorithm>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr Vec2 center() const { return {getMidX(), getMidY()}; }

    // Points on the edges count as inside.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Overlap with positive area or touching edges.
    constexpr bool intersectsRect(const Rect& r) const {
        // Negates the four ways of lying apart; strict comparisons let a shared edge count: {0, 0,
        // 10, 10} meets {10, 0, 5, 5}.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWithRect(const Rect& r) const {
        // An empty rectangle still counts by its origin: ZERO joined with {10, 10, 5, 5} gives {0,
        // 0, 15, 15}.
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // Exact float comparison, so edges that differ by a rounding error make the rectangles
    // unequal.
    constexpr bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    constexpr bool operator==(const Rect& r) const { return equals(r); }
    constexpr bool operator!=(const Rect& r) const { return !equals(r); }

    static const Rect ZERO;
};

inline const Rect Rect::ZERO{0, 0, 0, 0};

} // namespace engine
