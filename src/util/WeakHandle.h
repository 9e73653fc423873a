#pragma once
// A non-owning handle to an engine node that reads null once the node has died, for references a screen
// hands out and never takes back (the guide's target nodes, for one).
//
//     WeakHandle<BaseButton> button(someButton);
//     if (BaseButton* live = button.get()) ...   // null after the button was freed
//
// How: the node gets a small watch object as its user object; the node releases its user object when it is
// destroyed, and the watch's token dies with it. Handles hold only a weak reference to the token, so a check
// costs one atomic read. A node whose user object slot already holds something else cannot be watched: the
// handle then stays empty (and says so in the log), so it never points at a dead node. Engine thread only.

#include <memory>

namespace engine {
class Node;
} // namespace engine

namespace weak_handle {
// The token that lives as long as `node` (empty when the node cannot be watched, or is null).
std::weak_ptr<void> watch(engine::Node* node);
} // namespace weak_handle

template <class T> class WeakHandle {
public:
    WeakHandle() = default;
    WeakHandle(T* node) { reset(node); } // NOLINT: implicit, like the raw pointer it replaces

    void reset(T* node = nullptr) {
        _token = node ? weak_handle::watch(node) : std::weak_ptr<void>();
        _node = _token.expired() ? nullptr : node;
    }
    // The node while it lives, else null.
    T* get() const { return _token.expired() ? nullptr : _node; }
    explicit operator bool() const { return get() != nullptr; }
    // Was a node handed over at all (alive or not).
    bool wasSet() const { return _node != nullptr; }

private:
    T* _node = nullptr;
    std::weak_ptr<void> _token;
};
