#pragma once
// The message node the application keeps alive from launch: never in a scene, scheduled every frame while
// dispatching, with no work of its own yet.

#include "engine/scene/Node.h"

class DispatchMsgNode : public engine::Node {
public:
    static DispatchMsgNode* create();
    bool init() override;

    // Schedules the per-frame update (priority 0, not paused); a second call does nothing.
    void startDispatch();
    // Unschedules it; nothing when not dispatching.
    void stopDispatch();
    bool isDispatching() const { return dispatching; }

protected:
    DispatchMsgNode() = default;

private:
    bool dispatching = false;
};
