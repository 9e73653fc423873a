#pragma once
// A shape of a physics body: a solid box or the four edges of a box outline, centred on the body's
// position plus the shape's offset. Axis-aligned: bodies do not turn.
// Engine thread only.

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/physics/PhysicsMaterial.h"

namespace engine {

class PhysicsBody;

class PhysicsShape : public Ref {
public:
    enum class Type { Box, EdgeBox };

    // Autoreleased. `border` is the edge thickness of an edge box (at least 1).
    static PhysicsShape* createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset);
    static PhysicsShape* createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                       const Vec2& offset);

    Type getType() const { return type_; }
    const Size& getSize() const { return size_; }
    const Vec2& getOffset() const { return offset_; }
    float getBorder() const { return border_; }
    // The body it belongs to (not retained), or null.
    PhysicsBody* getBody() const { return body_; }

    const PhysicsMaterial& getMaterial() const { return material_; }
    // Restitution and friction as given; the density as `setDensity`.
    void setMaterial(const PhysicsMaterial& material);
    float getDensity() const { return material_.density; }
    // Changes the shape's mass (density x area); the body's mass changes by the difference, also
    // when it was set with `PhysicsBody::setMass`.
    void setDensity(float density);
    float getRestitution() const { return material_.restitution; }
    void setRestitution(float restitution) { material_.restitution = restitution; }
    float getFriction() const { return material_.friction; }
    void setFriction(float friction) { material_.friction = friction; }

    // Area in square points (a box's; an edge box has none).
    float getArea() const;
    // The solid rectangle (a box) or the outline's rectangle (an edge box) around `bodyPosition`.
    Rect getRect(const Vec2& bodyPosition) const;

private:
    friend class PhysicsBody;
    PhysicsShape() = default;

    Type type_ = Type::Box;
    Size size_;
    Vec2 offset_;
    float border_ = 1;
    PhysicsMaterial material_;
    PhysicsBody* body_ = nullptr;
};

} // namespace engine
