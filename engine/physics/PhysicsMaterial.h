#pragma once
// The material of a physics shape: density (mass per square point), restitution (bounce, 0..1)
// and friction. Two touching shapes combine by multiplying each.

namespace engine {

struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
        : density(aDensity), restitution(aRestitution), friction(aFriction) {}
};

// What `PhysicsBody::createBox` and `createEdgeBox` take when given no material.
inline constexpr PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT{0.1f, 0.5f, 0.5f};

} // namespace engine
