#pragma once
// One named button of the newbie guide: a scenery button's picture (not owned: a weak handle, null once the
// picture has died) and the name steps find it by (the scenery node's action command text).

#include <string>

#include "src/util/WeakHandle.h"

namespace engine {
class Node;
} // namespace engine

struct GuideReferBtn {
    WeakHandle<engine::Node> picture;
    std::string name;
};
