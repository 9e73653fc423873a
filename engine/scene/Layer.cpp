/*
 * Turns dispatcher touch events into calls on a layer's virtual handlers. The listener exists
 * exactly while touch is enabled, so touchListener_ doubles as the enabled flag. Mode and
 * swallowing are stored apart from it and read when a listener is built, which lets them be set
 * before touch is enabled.
 */
#include "engine/scene/Layer.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"

namespace engine {

Layer::Layer() = default;

Layer* Layer::create() {
    return createWithInit(new Layer);
}

bool Layer::init() {
    if (!Node::init())
        return false;
    fitToWindow();
    return true;
}

// The listener's callbacks capture a raw `this`, so it has to leave the dispatcher before the
// layer is gone.
Layer::~Layer() {
    if (touchListener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
    }
}

void Layer::setTouchEnabled(bool enabled) {
    // Keeps a repeated enable from registering a second listener, and a repeated disable from
    // touching a null one.
    if (enabled == isTouchEnabled())
        return;
    if (enabled) {
        registerTouchListener();
    } else {
        Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_)
        return;
    touchMode_ = mode;
    // The mode decides which listener class is built, so a live listener is replaced by a new one
    // instead of being altered.
    if (isTouchEnabled()) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallow) {
    swallow_ = swallow;
    // Only the one-by-one listener has this setting, and the type test makes the cast valid. In
    // all-at-once mode the value is just stored, and registerTouchListener applies it when a
    // one-by-one listener is next built.
    if (touchListener_ && touchListener_->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(touchListener_)->setSwallowTouches(swallow);
}

void Layer::registerTouchListener() {
    EventListener* listener = nullptr;
    if (touchMode_ == TouchMode::OneByOne) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow_);
        // The callbacks go through virtual calls, so a subclass's overrides are reached.
        l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        listener = l;
    } else {
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        listener = l;
    }
    // The layer's own reference, released by setTouchEnabled(false) or the destructor; it keeps
    // touchListener_ valid while the dispatcher removes it.
    listener->retain();
    touchListener_ = listener;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// Claims nothing by default; a subclass returns true to claim the touch.
bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

// Adds nothing while touch is off; the swallow setting shows in one-by-one mode only.
std::string Layer::describe() const {
    std::string s = Node::describe();
    if (isTouchEnabled())
        s += touchMode_ == TouchMode::OneByOne ? (swallow_ ? " touch=swallow" : " touch=pass") : " touch=all";
    return s;
}

} // namespace engine
