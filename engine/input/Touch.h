#pragma once
// One finger's touch record, in design coordinates.

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

namespace engine {

class Touch : public Ref {
public:
    enum class DispatchMode { AllAtOnce, OneByOne };

    static Touch* create(int id, const Vec2& location);

    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    // location - previous location
    Vec2 getDelta() const { return location_ - previous_; }

    // A new position: the current one becomes the previous.
    void moveTo(const Vec2& location);

private:
    Touch() = default;

    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

} // namespace engine
