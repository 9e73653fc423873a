#include "src/social/RankPop.h"

RankPop* RankPop::create() {
    return engine::createWithInit(new RankPop());
}

bool RankPop::init() {
    if (!engine::Layer::init())
        return false;
    setName("rank pop");
    return true;
}
