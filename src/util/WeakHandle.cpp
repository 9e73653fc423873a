#include "src/util/WeakHandle.h"

#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace {

const char* const kTag = "WeakHandle";

// Held only as a node's user object: released when the node is destroyed, and its token with it.
class NodeWatch : public engine::Ref {
public:
    // Makes a watch held by `node` alone (not autoreleased: the pool must not keep it past the node).
    static NodeWatch* attachTo(engine::Node* node) {
        auto* watch = new NodeWatch();
        node->setUserObject(watch);
        watch->release();
        return watch;
    }
    std::shared_ptr<char> token = std::make_shared<char>(0);

private:
    NodeWatch() = default;
};

} // namespace

namespace weak_handle {

std::weak_ptr<void> watch(engine::Node* node) {
    if (!node)
        return {};
    engine::Ref* held = node->getUserObject();
    if (auto* watch = dynamic_cast<NodeWatch*>(held))
        return watch->token;
    if (held) {
        ENGINE_LOGW(kTag, "node %s holds another user object, not watched", node->getName().c_str());
        return {};
    }
    return NodeWatch::attachTo(node)->token;
}

} // namespace weak_handle
