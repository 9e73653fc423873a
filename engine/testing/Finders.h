#pragma once
// Reading the scene graph in tests: recursive finders, visibility, world geometry and tree dumps.
// `root` null = the running scene. Depth-first in child order; the root itself is included.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"

namespace engine::testing {

// Every node below and including `root` for which `pred` holds.
std::vector<Node*> findAllIf(Node* root, const std::function<bool(Node*)>& pred);
Node* findFirstIf(Node* root, const std::function<bool(Node*)>& pred);

Node* findByTag(Node* root, int tag);
Node* findByName(Node* root, const std::string& name);
template <class T> T* findByTag(Node* root, int tag) {
    return dynamic_cast<T*>(findFirstIf(root, [tag](Node* n) { return n->getTag() == tag && dynamic_cast<T*>(n); }));
}
template <class T> T* findByName(Node* root, const std::string& name) {
    return dynamic_cast<T*>(
        findFirstIf(root, [&name](Node* n) { return n->getName() == name && dynamic_cast<T*>(n); }));
}
template <class T> std::vector<T*> findAll(Node* root = nullptr) {
    std::vector<T*> out;
    for (Node* n : findAllIf(root, [](Node* x) { return dynamic_cast<T*>(x) != nullptr; }))
        out.push_back(dynamic_cast<T*>(n));
    return out;
}
template <class T> T* findFirst(Node* root = nullptr) {
    return dynamic_cast<T*>(findFirstIf(root, [](Node* x) { return dynamic_cast<T*>(x) != nullptr; }));
}

// Visible itself and every ancestor visible.
bool isEffectivelyVisible(const Node* node);
// The content rectangle in world (design) coordinates: the bounding box of its transformed corners.
Rect worldRect(const Node* node);
// The world position of the content centre, where a tap hits the node.
Vec2 worldCenter(const Node* node);
// Indented tree with one `describe` line per node; "(no running scene)" when there is nothing.
std::string dumpTree(const Node* root = nullptr);

} // namespace engine::testing
