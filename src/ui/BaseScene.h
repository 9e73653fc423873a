#pragma once
// The layer under every game scene: records the window size, its centre and its corners at `init`.

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

class BaseScene : public engine::Layer {
public:
    static BaseScene* create();
    // A new engine scene holding a new layer.
    static engine::Scene* createScene();
    ~BaseScene() override;
    bool init() override;

    const engine::Size& getWinSize() const { return winSize; }
    const engine::Vec2& getCenterPos() const { return centerPos; }

protected:
    BaseScene() = default;

    engine::Size winSize;
    engine::Vec2 centerPos;
    engine::Vec2 leftBottomPos;
    engine::Vec2 leftTopPos;
    engine::Vec2 rightBottomPos;
    engine::Vec2 rightTopPos;
};
