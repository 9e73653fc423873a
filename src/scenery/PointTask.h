#pragma once
// A point-task marker on a scenery node: its first tap opens it; each later tap spends 1 stamina, counts one
// paid tap on its pointer and calls back; once the paid taps reach the pointer's cost the pointer reads 100
// (done) and the marker calls back once more. A refused spend ends the tap. For now the marker is a plain
// 60 x 60 tap area without pictures or its fill animation. Engine thread only.

#include <functional>
#include <memory>

#include "engine/scene/Node.h"

namespace engine {
class Event;
class Touch;
} // namespace engine

struct PData;

class PointTask : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;
    static constexpr float kSize = 60;

    // A marker for `data` calling `callback` with itself (autoreleased); null without a pointer.
    static PointTask* createPointTask(std::shared_ptr<PData> data, Callback callback);
    // The pointer the marker counts on (shared with its record).
    PData* getM_pData() const { return data.get(); }
    const std::shared_ptr<PData>& getSharedData() const { return data; }
    bool getIsOpen() const { return open; }
    // One tap on the marker, as the touch handler runs it.
    void tap();

protected:
    PointTask() = default;

private:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);

    std::shared_ptr<PData> data;
    Callback callback;
    bool open = false;
};
