#pragma once
// Delivers touches and custom events to listeners.
//
// Touch order: fixed-priority listeners below 0 (lowest first), then scene-graph listeners front-most
// first (the reverse of drawing order in the running scene; two on one node: later-registered first),
// then fixed-priority listeners above 0. All-at-once listeners come after the one-by-one ones and
// never swallow.
// Began: listeners whose node is not running or is paused are skipped (visibility is not checked);
// began is called; a claim stops the touch only if the listener swallows *after* began returned.
// Moved/ended/cancelled go only to the touch's claimers, in claim order, skipping those removed or
// whose node was paused or left the scene since. Adding and removing listeners during dispatch is safe.
// Custom events: listeners by name, fixed priority (default 1), called synchronously on the caller's
// thread in priority order, then registration order. Custom dispatch is safe from any thread; touches
// and registration belong to the engine thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine {

class Node;
class Scene;

// Who took part in one touch event, for tests.
struct TouchDispatchResult {
    std::vector<Node*> delivered; // nodes whose listener got the event (null for fixed-priority ones)
    std::vector<Node*> claimed;   // began only: nodes whose listener claimed
    Node* swallowedBy = nullptr;  // began only: the claimer that stopped the touch
    bool swallowed = false;       // began only: stopped by a swallowing claimer (maybe node-less)
    bool claimedAny() const { return !claimed.empty(); }
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Retains `listener`. Registering a listener twice is refused (logged).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for scene-graph listeners and refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener for `eventName` at fixed priority 1; returned (held by the dispatcher).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    // The listeners bound to `node` (and with `recursive`, to its subtree).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    // Synchronous delivery of a custom event.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // A touch from the view, in design coordinates. Began creates the touch record; ended and
    // cancelled drop it. Events for unknown ids (or a began for an id already down) are ignored.
    TouchDispatchResult handleTouch(EventTouch::EventCode code, int id, const Vec2& location);
    // Touches currently down.
    size_t activeTouchCount() const;
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Listeners registered (for tests and leak checks).
    size_t listenerCount() const;
    size_t listenerCountForTarget(const Node* node) const;

private:
    struct ActiveTouch;
    struct DispatchScope;
    void registerListener(EventListener* listener);
    void unregister(EventListener* listener);
    using Order = std::shared_ptr<const std::vector<EventListener*>>;
    // The touch listeners of `type` in delivery order (enabled or not), kept until the scene graph, the running
    // scene or the listeners change.
    Order touchOrder(EventListener::Type type);
    bool isDeliverable(const EventListener* l) const;

    void endDispatch();

    // Custom events may be dispatched from another thread (picker results): the listener list and
    // every retain/release the dispatcher does are guarded; removals during a dispatch are released
    // when the outermost dispatch ends.
    mutable std::recursive_mutex mutex_;
    // Retained, by registration order (unique per dispatcher), so removal is not a scan.
    std::map<unsigned long long, EventListener*> listeners_;
    // Scene-graph listeners by node, in registration order: node tear-down touches only its own.
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;
    std::vector<EventListener*> graveyard_; // removed during dispatch, released after it
    std::map<int, ActiveTouch*> touches_;
    unsigned long long nextOrder_ = 0;
    // Bumped at every registration and removal.
    unsigned long long listenersGeneration_ = 0;
    struct KeptOrder {
        unsigned long long tree = 0;
        unsigned long long listeners = 0;
        const Scene* scene = nullptr;
        Order oneByOne;
        Order allAtOnce;
    };
    KeptOrder kept_;
    std::vector<Node*> drawOrder_; // the running scene's drawing order, reused by each new order
    int dispatching_ = 0;
    bool enabled_ = true;
};

} // namespace engine
