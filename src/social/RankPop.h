#pragma once
// The rankings pop, as far as the bottom bar and the feed pop-up open it: made with `create` and added to the
// home scene. Its rows, pages and cards come with the rankings. Engine thread only.

#include "engine/scene/Layer.h"

class RankPop : public engine::Layer {
public:
    static RankPop* create();
    bool init() override;

protected:
    RankPop() = default;
};
