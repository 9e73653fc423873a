#pragma once
// The network-wait layer of every game scene: a spinner shown while requests are pending or a loading
// indication is on; while shown it takes every touch. Its 0.1 s tick turns the spinner and moves the scene
// music on, shown or not.

#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

class NetLoadLayer : public engine::Layer {
public:
    static constexpr float kTickInterval = 0.1f;
    static constexpr float kDegreesPerTick = 30.0f;

    static NetLoadLayer* create();
    ~NetLoadLayer() override;
    bool init() override;

    virtual void updateLoading(float dt);
    // Shows the layer and makes it take touches exactly when `on`.
    void setIsNetLoad(bool on);
    bool getIsNetLoad() const { return isNetLoad; }
    engine::Sprite* getLoadingSprite() const { return loadingSprite; }
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

protected:
    NetLoadLayer() = default;

private:
    engine::Sprite* loadingSprite = nullptr;
    bool isNetLoad = false;
};
