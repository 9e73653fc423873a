/*
 * Builds a rectangle's bounds, a composition, an inverse and a rotation from the six coefficients,
 * each returned as a new value.
 */
#include "engine/core/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    // Starts from a real corner, since starting from 0 would stretch the box to the origin.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::concat(const AffineTransform& f) const {
    // The translation of `f` goes through this linear part: scaling(2, 2) after translation(3, 0)
    // gives tx = 6.
    return {a * f.a + c * f.b, b * f.a + d * f.b,        a * f.c + c * f.d,
            b * f.c + d * f.d, a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
}

AffineTransform AffineTransform::invert() const {
    float det = a * d - b * c;
    if (det == 0)
        return IDENTITY;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The old translation is negated through the inverse linear part: scaling(2, 4) has det 8, so
    // ia = 0.5 and id = 0.25.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

AffineTransform AffineTransform::rotation(float degrees) {
    double rad = degrees * M_PI / 180.0;
    float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    // Clockwise: (1, 0) turns towards (0, -1).
    return {cs, -sn, sn, cs, 0, 0};
}

} // namespace engine
