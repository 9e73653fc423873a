/*
 * Builds box and edge shapes and reports density changes to the owning body as a difference in
 * mass. Negative sizes become zero, and an edge box has zero area, so its density never adds mass.
 */
#include "engine/physics/PhysicsShape.h"

#include <algorithm>

#include "engine/physics/PhysicsBody.h"

namespace engine {

PhysicsShape* PhysicsShape::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    auto* shape = new PhysicsShape();
    shape->type_ = Type::Box;
    shape->size_ = Size(std::max(0.f, size.width), std::max(0.f, size.height));
    shape->material_ = material;
    shape->offset_ = offset;
    shape->autorelease();
    return shape;
}

PhysicsShape* PhysicsShape::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                          const Vec2& offset) {
    // Starts as a box, then changes type before anyone else sees it.
    PhysicsShape* shape = createBox(size, material, offset);
    shape->type_ = Type::EdgeBox;
    shape->border_ = std::max(1.f, border);
    return shape;
}

void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
    material_.restitution = material.restitution;
    material_.friction = material.friction;
    setDensity(material.density);
}

void PhysicsShape::setDensity(float density) {
    // Taken before the density is overwritten. A 10 x 10 box going from 0.1 to 0.3 reports +20.
    const float before = material_.density * getArea();
    material_.density = density;
    if (body_)
        body_->shapeMassChanged(material_.density * getArea() - before);
}

float PhysicsShape::getArea() const {
    return type_ == Type::Box ? size_.width * size_.height : 0.f;
}

Rect PhysicsShape::getRect(const Vec2& bodyPosition) const {
    // From centre to minimum corner: a 10 x 4 shape centred on (20, 10) starts at (15, 8).
    const Vec2 centre = bodyPosition + offset_;
    return Rect(centre.x - size_.width / 2, centre.y - size_.height / 2, size_.width, size_.height);
}

} // namespace engine
