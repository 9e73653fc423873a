/*
 * Pairs two floats with componentwise arithmetic that returns new values, leaving negative results
 * as they are.
 */
#pragma once
// A width and a height in points.

#include "engine/core/Vec2.h"

namespace engine {

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit in both directions, so a point is not taken for a size unless the caller writes the
    // conversion.
    explicit constexpr Size(const Vec2& v) : width(v.x), height(v.y) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    // No clamping at 0: {2, 5} - {3, 1} gives {-1, 4}.
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    explicit constexpr operator Vec2() const { return {width, height}; }

    static const Size ZERO;
};

inline const Size Size::ZERO{0, 0};

} // namespace engine
