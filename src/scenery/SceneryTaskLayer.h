#pragma once
// The playable scenery layer, as far as the reward pop uses it so far: it holds the one open reward pop and
// is told when its reward has been taken. The characters, tap-point tasks and pop-up queue come with the
// scenery world. Engine thread only.

#include "engine/scene/Layer.h"
#include "src/app/ChangeLocationIds.h"

class GeneralPop;

class SceneryTaskLayer : public engine::Layer {
public:
    static SceneryTaskLayer* create();
    ~SceneryTaskLayer() override;

    // The stars earned for the finished point task of `taskId`.
    virtual int getCurManyPointTaskStarNum(PointerTaskType type, int taskId);
    // The open reward pop (owned by the scene graph), or null.
    GeneralPop* getGeneralPop() const { return generalPop; }
    void setGeneralPop(GeneralPop* pop) { generalPop = pop; }
    // When the layer holds a reward pop: removes it from its parent and takes the reward at the head of the
    // reward queue off. Nothing when it holds none.
    void removeGeneralPop(int taskId);

protected:
    SceneryTaskLayer() = default;

private:
    GeneralPop* generalPop = nullptr;
};
