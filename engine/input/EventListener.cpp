/*
 * Builds each listener with plain new and hands it to autorelease, so a caller that wants to keep
 * one must retain it or register it with the dispatcher before the pool drains.
 */
#include "engine/input/EventListener.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne;
    l->autorelease();
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce;
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* l = new EventListenerCustom;
    l->name_ = eventName;
    l->callback_ = std::move(callback);
    l->autorelease();
    return l;
}

} // namespace engine
