#pragma once
// A shape node: filled polygons in its own space, recorded for tests and for clipping stencils
// (a capture does not paint them). Engine thread only.

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawNode : public Node {
public:
    struct Polygon {
        std::vector<Vec2> points;
        Color4F fillColor;
        float borderWidth = 0;
        Color4F borderColor;
    };

    static DrawNode* create();

    void drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // The axis-aligned rectangle between two corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void clear() { polygons_.clear(); }

    const std::vector<Polygon>& getPolygons() const { return polygons_; }
    // The bounding box of every point drawn, in the node's space (zero when empty).
    Rect getBounds() const;

    std::string describe() const override;

protected:
    DrawNode() = default;

private:
    std::vector<Polygon> polygons_;
};

} // namespace engine
