/*
 * Registers listeners and calls them for touches and custom events. Registration stores a retained
 * listener under a growing number and, for scene-graph listeners, under its node as well. A touch
 * began asks listeners in a cached order and records those that claim it; later events for that id
 * go through the record until it ends. Callbacks may change the listeners at any moment, so loops
 * run over copies or shared lists, check each listener again just before calling it, and leave the
 * release of removed ones to the end of the outermost dispatch.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>

#include "engine/base/FrameEnd.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

// What is remembered about one touch between its began and its ended or cancelled. Claimers are
// kept in claim order and hold a reference of their own, so a listener removed in mid-touch can
// still be checked and skipped.
struct EventDispatcher::ActiveTouch {
    Touch* touch = nullptr;               // retained
    std::vector<EventListener*> claimers; // retained
    // Decided at began and kept for the whole touch: when true, all-at-once listeners get none of
    // its events.
    bool swallowed = false;
};

// One dispatch in progress, for as long as it is in scope: listeners removed meanwhile are
// released when the outermost one ends.
struct EventDispatcher::DispatchScope {
    // Create it only with `mutex_` held and after the lock object, so that the count changes under
    // the lock and the scope ends before the lock is let go.
    explicit DispatchScope(EventDispatcher& d) : dispatcher(d) { ++dispatcher.dispatching_; }
    ~DispatchScope() { dispatcher.endDispatch(); }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

    EventDispatcher& dispatcher;
};

EventDispatcher::EventDispatcher() = default;

// A claimer of a touch still down has two references, one from the touch and one from its
// registration. The loop drops the first and `removeAllEventListeners` the second.
EventDispatcher::~EventDispatcher() {
    for (auto& [id, t] : touches_) {
        for (EventListener* l : t->claimers)
            l->release();
        t->touch->release();
        delete t;
    }
    touches_.clear();
    removeAllEventListeners();
}

// The caller has already checked the listener and set its node and priority; the entry in
// `byNode_` depends on that node.
void EventDispatcher::registerListener(EventListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    listener->retain();
    listener->registered_ = true;
    // Numbers are not reused, so walking `listeners_` by key is walking it in registration order.
    listener->order_ = nextOrder_++;
    listeners_.emplace(listener->order_, listener);
    // Makes the next `touchOrder` call build its lists anew.
    ++listenersGeneration_;
    if (listener->node_) {
        // The key is a plain pointer that does not keep the node alive, so the node's listeners
        // have to be removed before it is destroyed.
        byNode_[listener->node_].push_back(listener);
        // `unregister` does not clear this flag, so it tells that a listener was bound at some
        // time, not that one is bound now.
        listener->node_->listenersBound_ = true;
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ENGINE_LOGE("input", "listener registration without a listener or a node, ignored");
        return;
    }
    if (listener->registered_) {
        ENGINE_LOGE("input", "listener registered twice, ignored");
        return;
    }
    listener->node_ = node;
    // Zero is what `isDeliverable` and `touchOrder` take as the mark of a scene-graph listener.
    listener->fixedPriority_ = 0;
    registerListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) {
        ENGINE_LOGE("input", "null listener, ignored");
        return;
    }
    if (listener->registered_) {
        ENGINE_LOGE("input", "listener registered twice, ignored");
        return;
    }
    // With priority 0 and no node, `isDeliverable` would turn the listener down every time.
    if (fixedPriority == 0) {
        ENGINE_LOGE("input", "fixed priority 0 is kept for scene-graph listeners, ignored");
        return;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    registerListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* l = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

// Takes the listener out of both indexes, marks it unregistered and gives up the registration's
// reference. The release comes last, as it may destroy the listener.
void EventDispatcher::unregister(EventListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The order alone is not proof: a listener of another dispatcher may carry the same number.
    auto it = listeners_.find(listener->order_);
    if (it == listeners_.end() || it->second != listener)
        return;
    listeners_.erase(it);
    ++listenersGeneration_;
    if (listener->node_) {
        auto bound = byNode_.find(listener->node_);
        if (bound != byNode_.end()) {
            auto& list = bound->second;
            auto at = std::find(list.begin(), list.end(), listener);
            if (at != list.end())
                list.erase(at);
            // Nodes without listeners have no entry, so `touchOrder` can skip the walk through the
            // scene when the map is empty.
            if (list.empty())
                byNode_.erase(bound);
        }
    }
    // Loops already running may still have this listener in their list; this flag makes them pass
    // over it. It also lets the listener be registered again later.
    listener->registered_ = false;
    listener->node_ = nullptr;
    // During a dispatch the listener may be the very one whose callback is running, and the lists
    // being walked hold plain pointers, so the reference is kept until `endDispatch`.
    if (dispatching_ > 0)
        graveyard_.push_back(listener);
    else
        listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener)
        unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node)
        return;
    // A copy, because `unregister` shortens the node's own list and erases it from the map once it
    // is empty.
    std::vector<EventListener*> bound;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto it = byNode_.find(node);
        if (it != byNode_.end())
            bound = it->second;
    }
    for (EventListener* l : bound)
        unregister(l);
    if (recursive)
        for (Node* c : node->getChildren())
            removeEventListenersForTarget(c, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Collected first, since `unregister` erases from the map being walked here.
    std::vector<EventListener*> named;
    for (const auto& [order, l] : listeners_)
        if (l->type_ == EventListener::Type::Custom && static_cast<EventListenerCustom*>(l)->name_ == eventName)
            named.push_back(l);
    for (EventListener* l : named)
        unregister(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Copied for the same reason: erasing inside the loop would invalidate its iterator.
    std::vector<EventListener*> all;
    all.reserve(listeners_.size());
    for (const auto& [order, l] : listeners_)
        all.push_back(l);
    for (EventListener* l : all)
        unregister(l);
}

// Dispatches nest when a callback sends another event. With two open, the inner one takes the
// count from 2 to 1 and returns; the outer one reaches 0 and releases.
void EventDispatcher::endDispatch() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (--dispatching_ > 0)
        return;
    std::vector<EventListener*> dead;
    // The list is emptied before anything is released, because a listener's destruction may run
    // code that comes back here and adds to `graveyard_`.
    dead.swap(graveyard_);
    for (EventListener* l : dead)
        l->release();
}

size_t EventDispatcher::listenerCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return listeners_.size();
}

size_t EventDispatcher::listenerCountForTarget(const Node* node) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Null asks for the listeners bound to no node, which are the fixed-priority ones, custom
    // listeners included.
    if (!node)
        return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                 [](const auto& entry) { return !entry.second->node_; }));
    auto it = byNode_.find(node);
    return it == byNode_.end() ? 0 : it->second.size();
}

// --- custom events -----------------------------------------------------------------------------

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event)
        return;
    if (event->getType() != Event::Type::Custom) {
        ENGINE_LOGE("input", "touch events come through handleTouch, ignored");
        return;
    }
    auto* custom = static_cast<EventCustom*>(event);
    // Held while the callbacks run. The mutex is recursive, so a callback may register, remove or
    // dispatch on the same thread, while other threads wait.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!enabled_)
        return;
    // A snapshot of the matching listeners: one added by a callback does not get the current
    // event.
    std::vector<EventListenerCustom*> order;
    for (const auto& [registered, l] : listeners_)
        if (l->type_ == EventListener::Type::Custom &&
            static_cast<EventListenerCustom*>(l)->name_ == custom->getEventName())
            order.push_back(static_cast<EventListenerCustom*>(l));
    // Lower priority first, then earlier registration. Listeners registered in turn with
    // priorities 1, -2 and 1 are called second, first, third.
    std::stable_sort(order.begin(), order.end(), [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_ : a->order_ < b->order_;
    });
    DispatchScope scope(*this);
    for (EventListenerCustom* l : order) {
        // Tested right before each call, since an earlier callback may have removed or disabled
        // this listener.
        if (!l->registered_ || !l->enabled_ || !l->callback_)
            continue;
        l->callback_(custom);
        if (custom->isStopped())
            break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on this stack frame, so a callback must not keep the pointer after it
    // returns.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

// --- touches -----------------------------------------------------------------------------------

bool EventDispatcher::isDeliverable(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_)
        return false;
    // A scene-graph listener depends on its node being in a running scene and not paused; a
    // fixed-priority one only on being registered and enabled.
    if (l->fixedPriority_ == 0)
        return l->node_ && l->node_->isRunning() && !l->node_->isPaused();
    return true;
}

// Both lists are built together and the requested one is returned. The shared pointer keeps a list
// alive for a caller still walking it after a rebuild has replaced it.
EventDispatcher::Order EventDispatcher::touchOrder(EventListener::Type type) {
    const Scene* scene = Director::getInstance()->getRunningScene();
    // A null `oneByOne` means nothing has been built yet. Enabled and paused states are not part
    // of this test, which is why callers run `isDeliverable` on each entry.
    const bool kept = kept_.oneByOne && kept_.tree == Node::treeGeneration() &&
                      kept_.listeners == listenersGeneration_ && kept_.scene == scene;
    if (!kept) {
        // Index into the paired lists below: 0 for one-by-one, 1 for all-at-once.
        const auto kind = [](const EventListener* l) { return l->type_ == EventListener::Type::TouchOneByOne ? 0 : 1; };
        // Scene-graph listeners front-most first (the reverse of drawing order), two on one node the
        // later-registered first; those whose node is not in the running scene are left out.
        std::vector<EventListener*> graph[2];
        if (scene && !byNode_.empty()) {
            drawOrder_.clear();
            scene->collectDrawOrder(drawOrder_, false);
            for (auto n = drawOrder_.rbegin(); n != drawOrder_.rend(); ++n) {
                auto bound = byNode_.find(*n);
                if (bound == byNode_.end())
                    continue;
                for (auto l = bound->second.rbegin(); l != bound->second.rend(); ++l)
                    if ((*l)->type_ != EventListener::Type::Custom)
                        graph[kind(*l)].push_back(*l);
            }
        }
        // Fixed priorities: below 0 before the scene graph, above 0 after it; lowest first, then by registration.
        std::vector<EventListener*> below[2], above[2];
        // The map gives registration order and the stable sorts keep it among equals: priorities
        // 5, 2, 5 come out as 2, the first 5, the second 5.
        for (const auto& [order, l] : listeners_)
            if (l->type_ != EventListener::Type::Custom && l->fixedPriority_ != 0)
                (l->fixedPriority_ < 0 ? below : above)[kind(l)].push_back(l);
        const auto byPriority = [](const EventListener* a, const EventListener* b) {
            return a->fixedPriority_ < b->fixedPriority_;
        };
        Order sorted[2];
        for (int k = 0; k < 2; ++k) {
            std::stable_sort(below[k].begin(), below[k].end(), byPriority);
            std::stable_sort(above[k].begin(), above[k].end(), byPriority);
            // A new vector at every rebuild, never an edit of the old one. With fixed priorities
            // -3, -1 and 2 and two nodes, it reads -3, -1, front node, back node, 2.
            auto list = std::make_shared<std::vector<EventListener*>>();
            list->reserve(below[k].size() + graph[k].size() + above[k].size());
            list->insert(list->end(), below[k].begin(), below[k].end());
            list->insert(list->end(), graph[k].begin(), graph[k].end());
            list->insert(list->end(), above[k].begin(), above[k].end());
            sorted[k] = std::move(list);
        }
        kept_ = {Node::treeGeneration(), listenersGeneration_, scene, std::move(sorted[0]), std::move(sorted[1])};
    }
    return type == EventListener::Type::TouchOneByOne ? kept_.oneByOne : kept_.allAtOnce;
}

// Began makes a record and offers the touch to the one-by-one listeners; the other codes look the
// record up and go to its claimers. Either way the all-at-once listeners follow unless the touch
// was swallowed.
TouchDispatchResult EventDispatcher::handleTouch(EventTouch::EventCode code, int id, const Vec2& location) {
    TouchDispatchResult result;
    if (!enabled_)
        return result;
    // Work a listener holds for the frame's end (a settings flush) runs once the dispatch is over, and
    // a flush does not wait for the disk.
    FrameEnd::Scope frame;
    // Locals end in reverse order: the scope releases removed listeners under the lock, then the
    // lock opens, and last the frame scope runs the held work without it.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    DispatchScope scope(*this);
    // Makes the listener's node the current target and records the delivery; the returned
    // reference keeps the node alive while the listener's callback runs.
    auto enter = [&result](EventListener* l, EventTouch& event) {
        RefPtr<Node> node(l->node_);
        event.setCurrentTarget(node.get());
        result.delivered.push_back(node.get());
        return node;
    };
    auto deliverAllAtOnce = [&](Touch* touch, EventTouch& event) {
        // Held for the loop: a callback that changes the listeners or the tree makes a new order, not this one.
        const Order order = touchOrder(EventListener::Type::TouchAllAtOnce);
        for (EventListener* l : *order) {
            if (!isDeliverable(l))
                continue;
            auto* all = static_cast<EventListenerTouchAllAtOnce*>(l);
            RefPtr<Node> node = enter(l, event);
            // Each call passes on a single touch, so the vector has one element even when several
            // fingers are down.
            std::vector<Touch*> touches{touch};
            const auto& fn = code == EventTouch::EventCode::Began   ? all->onTouchesBegan
                             : code == EventTouch::EventCode::Moved ? all->onTouchesMoved
                             : code == EventTouch::EventCode::Ended ? all->onTouchesEnded
                                                                    : all->onTouchesCancelled;
            if (fn)
                fn(touches, &event);
            if (event.isStopped())
                break;
        }
    };

    if (code == EventTouch::EventCode::Began) {
        // The first record stays as it is and the caller gets an empty result.
        if (touches_.count(id)) {
            ENGINE_LOGW("input", "touch %d began while already down, ignored", id);
            return result;
        }
        auto* active = new ActiveTouch;
        active->touch = Touch::create(id, location);
        // This reference belongs to the record and is released when the touch finishes, or in the
        // destructor if it never does.
        active->touch->retain();
        touches_[id] = active;
        RefPtr<Touch> touch(active->touch);
        EventTouch event(code, {touch.get()});
        const Order order = touchOrder(EventListener::Type::TouchOneByOne);
        for (EventListener* l : *order) {
            if (!isDeliverable(l))
                continue;
            auto* one = static_cast<EventListenerTouchOneByOne*>(l);
            RefPtr<Node> node = enter(l, event);
            // A listener without a began callback cannot claim, though it still counts as
            // delivered.
            bool claimed = one->onTouchBegan ? one->onTouchBegan(touch.get(), &event) : false;
            // A listener that removed itself during began is not recorded, and its claim does not
            // swallow the touch either.
            if (claimed && l->registered_) {
                l->retain();
                active->claimers.push_back(l);
                result.claimed.push_back(node.get());
                // The flag as it is now: began may have changed it for this very touch.
                if (one->isSwallowTouches()) {
                    active->swallowed = true;
                    result.swallowed = true;
                    result.swallowedBy = node.get();
                    break;
                }
            }
            if (event.isStopped())
                break;
        }
        // Suppose A claims without swallowing, then B claims and swallows. C is not asked, this
        // call is skipped, and later moves reach A, then B. Had only A claimed, the all-at-once
        // listeners would be called here.
        if (!active->swallowed)
            deliverAllAtOnce(touch.get(), event);
        return result;
    }

    auto found = touches_.find(id);
    // An id that never began or has already finished gives an empty result.
    if (found == touches_.end())
        return result;
    ActiveTouch* active = found->second;
    bool finishing = code == EventTouch::EventCode::Ended || code == EventTouch::EventCode::Cancelled;
    // Erased before any callback runs, so a callback that starts a touch with the same id gets a
    // new record. `active` stays valid until it is deleted below.
    if (finishing)
        touches_.erase(found);
    // Moved before delivery, so that every listener sees the new location.
    active->touch->moveTo(location);
    RefPtr<Touch> touch(active->touch);
    EventTouch event(code, {touch.get()});
    // Plain pointers, kept alive by the references the record holds until the end of this call.
    std::vector<EventListener*> claimers = active->claimers;
    for (EventListener* l : claimers) {
        // Removed or paused since began, or out of the scene: this touch no longer reaches it.
        if (!isDeliverable(l))
            continue;
        auto* one = static_cast<EventListenerTouchOneByOne*>(l);
        RefPtr<Node> node = enter(l, event);
        const auto& fn = code == EventTouch::EventCode::Moved   ? one->onTouchMoved
                         : code == EventTouch::EventCode::Ended ? one->onTouchEnded
                                                                : one->onTouchCancelled;
        if (fn)
            fn(touch.get(), &event);
        if (event.isStopped())
            break;
    }
    if (!active->swallowed)
        deliverAllAtOnce(touch.get(), event);
    if (finishing) {
        // Hands the claim's reference over instead of releasing it in place. A claimer that was
        // also removed during this dispatch is then listed twice, once for each reference it is
        // owed.
        for (EventListener* l : active->claimers)
            graveyard_.push_back(l); // released when this dispatch ends
        active->touch->release();
        delete active;
    }
    return result;
}

size_t EventDispatcher::activeTouchCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return touches_.size();
}

} // namespace engine
