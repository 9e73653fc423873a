/*
 * Searches the scene graph and measures nodes in world space. The finders by tag, name or type
 * rest on `findFirstIf` and `findAllIf`, which settle a null root to the running scene and share
 * one recursive walk. With no root and no running scene they find nothing.
 */
#include "engine/testing/Finders.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine::testing {
namespace {

Node* rootOr(Node* root) {
    return root ? root : Director::getInstance()->getRunningScene();
}

void walk(Node* n, const std::function<bool(Node*)>& pred, std::vector<Node*>& out, bool firstOnly) {
    // The node is tested before its children, so a parent comes ahead of its descendants in the
    // results.
    if (pred(n)) {
        out.push_back(n);
        if (firstOnly)
            return;
    }
    // A copy of the list, so a predicate that adds or removes children does not upset the loop.
    std::vector<Node*> children = n->getChildren();
    for (Node* c : children) {
        walk(c, pred, out, firstOnly);
        // `out` starts empty, so in a first-only search anything in it is the match, and every
        // level of the recursion stops here.
        if (firstOnly && !out.empty())
            return;
    }
}

} // namespace

std::vector<Node*> findAllIf(Node* root, const std::function<bool(Node*)>& pred) {
    std::vector<Node*> out;
    if (Node* r = rootOr(root))
        walk(r, pred, out, false);
    return out;
}

Node* findFirstIf(Node* root, const std::function<bool(Node*)>& pred) {
    std::vector<Node*> out;
    if (Node* r = rootOr(root))
        walk(r, pred, out, true);
    return out.empty() ? nullptr : out.front();
}

Node* findByTag(Node* root, int tag) {
    return findFirstIf(root, [tag](Node* n) { return n->getTag() == tag; });
}

Node* findByName(Node* root, const std::string& name) {
    return findFirstIf(root, [&name](Node* n) { return n->getName() == name; });
}

bool isEffectivelyVisible(const Node* node) {
    return node && node->isEffectivelyVisible();
}

Rect worldRect(const Node* node) {
    if (!node)
        return Rect::ZERO;
    Size s = node->getContentSize();
    // All four corners are transformed, so a rotated node gives a box larger than its content.
    return node->getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

Vec2 worldCenter(const Node* node) {
    if (!node)
        return Vec2::ZERO;
    Size s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

std::string dumpTree(const Node* root) {
    const Node* r = root ? root : Director::getInstance()->getRunningScene();
    return r ? r->dumpTree() : std::string("(no running scene)\n");
}

} // namespace engine::testing
