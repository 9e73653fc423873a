/*
 * Keeps each node's children retained and sorted by z, and builds transforms, displayed opacity
 * and displayed colour on request by climbing the parent links. Adding a child under a running
 * parent sends onEnter down its subtree; detaching runs onExit, then the optional clean-up, then
 * unlinks and releases. These passes call virtual methods that may alter the list being walked, so
 * they go through ChildWalk, and inserting, erasing or reordering first calls
 * beforeChildrenChange. Actions, timers and listeners are held by the Director's managers, which
 * the node tells when to pause, resume or drop its entries.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Last arrival number handed out by insertChild. It is incremented before use, so the first
// insertion gets 1 and a node that was never inserted keeps 0.
unsigned long long g_arrival = 0;

// A walk over a child list asks for the child this many places on: the children lie apart in memory, and a
// large scene's do not fit the cache, so each would otherwise stall the walk.
constexpr size_t kAhead = 8;

// The child `i` of a walk over `list`. What the walk reads of a node lies in its first 96 bytes: two lines
// from wherever in a line (at 16 bytes or more) the node starts.
inline Node* walkAt(const std::vector<Node*>& list, size_t i) {
    // The last eight steps ask for nothing, as no child lies that far on. With 10 children only i
    // = 0 and i = 1 prefetch, for children 8 and 9.
    if (i + kAhead < list.size()) {
        const char* ahead = reinterpret_cast<const char*>(list[i + kAhead]);
        // The 1 asks for the line with intent to write, since walks go on to change flags and
        // links in the node.
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
    }
    return list[i];
}

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}
EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

} // namespace

unsigned long long Node::treeGeneration_ = 0;

Node::Node() = default;

Node* Node::create() {
    return createWithInit(new Node);
}

bool Node::init() {
    return true;
}

void Node::fitToWindow() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
}

Node::~Node() {
    // Whatever clean-up did not drop yet goes now, so no manager keeps a dangling target.
    actions()->removeAllActionsFromTarget(this);
    ActionManager::forgetTarget(this);
    scheduler()->unscheduleAllForTarget(this);
    Scheduler::forgetTarget(this);
    if (listenersBound_)
        dispatcher()->removeEventListenersForTarget(this);
    releaseChildren();
    if (userObject_)
        userObject_->release();
}

// The children go in order, then the list.
void Node::releaseChildren() {
    // A node without children changes no drawing order, so its death leaves the generation alone.
    if (!children_.empty())
        ++treeGeneration_;
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* child = walkAt(children_, i);
        // Cleared before the release because a child that something else still holds outlives this
        // node, and would otherwise climb to a destroyed parent.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
}

// --- tree --------------------------------------------------------------------------------------

struct Node::ChildWalk {
    // Walks under way on one node form a stack linked through `outer`. The destructor pops its own
    // entry, which is right only when walks end in reverse order of starting, so create them as
    // local variables. The node must outlive the walk, because the destructor writes to it.
    // Copying is barred since the node points at this very object and `list` may point at its
    // `own`.
    explicit ChildWalk(Node& n) : node(n), list(&n.children_), outer(n.walks_) { n.walks_ = this; }
    ~ChildWalk() { node.walks_ = outer; }
    ChildWalk(const ChildWalk&) = delete;
    ChildWalk& operator=(const ChildWalk&) = delete;

    Node& node;
    const std::vector<Node*>* list; // the node's own list until it changes, then `own`
    std::vector<Node*> own;
    ChildWalk* outer;
};

// Call this before touching children_, while the old contents can still be copied. A walk that
// already has its copy keeps it: if an outer walk began at [a, b] and a nested one at [b] after a
// was removed, the next change copies [b] for the nested walk only. With no walk under way nothing
// is copied.
void Node::beforeChildrenChange() {
    for (ChildWalk* w = walks_; w; w = w->outer)
        if (w->list == &children_) {
            w->own = children_;
            w->list = &w->own;
        }
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        ENGINE_LOGE("node", "addChild with a null child, ignored");
        return;
    }
    // A child is never moved over from another parent; remove it there first. A node that became
    // its own parent would make the upward loops, such as the one in getScene, endless.
    if (child->parent_ || child == this) {
        ENGINE_LOGE("node", "addChild of a node that already has a parent, ignored");
        return;
    }
    // This reference belongs to the child list and is given back by detachChild or
    // releaseChildren.
    child->retain();
    child->parent_ = this;
    child->tag_ = tag;
    insertChild(child, localZOrder);
    // Comes last, so an onEnter handler already sees its parent, tag and place in the list. Under
    // a parent that is not running nothing happens yet; the parent's own onEnter will reach the
    // child.
    if (running_ && !child->running_)
        child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child)
        child->name_ = name;
    addChild(child, localZOrder, child ? child->tag_ : kInvalidTag);
}

void Node::insertChild(Node* child, int z) {
    // The search below needs children_ sorted by localZ_, so the z of a listed child must change
    // through reorderChild and not by writing the field.
    child->localZ_ = z;
    child->arrival_ = ++g_arrival;
    beforeChildrenChange();
    ++treeGeneration_;
    // upper_bound finds the first child with a greater z, which puts a newcomer behind its equals:
    // inserting z = 0 into z values [-1, 0, 0, 2] lands at index 3.
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int value, const Node* n) { return value < n->localZ_; });
    children_.insert(pos, child);
}

Node* Node::getChildByTag(int tag) const {
    // With duplicate tags the child earliest in drawing order wins, so reordering can change the
    // answer. Asking for kInvalidTag finds the first untagged child.
    for (Node* c : children_)
        if (c->tag_ == tag)
            return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name)
            return c;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_)
        parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this)
        return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    RefPtr<Node> keep(child); // alive through its exit and clean-up
    // Exit and clean-up run while the child is still linked, so its handlers can use getParent and
    // getScene.
    if (child->running_)
        child->onExit();
    if (cleanup)
        child->cleanup();
    // Looked up only now, because the handlers above may have changed the list and made an earlier
    // iterator invalid.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return; // moved elsewhere by its own exit handler
    beforeChildrenChange();
    ++treeGeneration_;
    children_.erase(it);
    child->parent_ = nullptr;
    // Gives back the list's reference. `keep` still holds the child until the function returns, so
    // it cannot die in the middle of this one.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag))
        removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name))
        removeChild(c, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // The first detach makes the walk take its copy, and the later ones erase from children_
    // without disturbing the index.
    ChildWalk walk(*this);
    for (size_t i = 0; i < walk.list->size(); ++i) {
        Node* c = (*walk.list)[i];
        // An earlier child's exit handler may have removed this one already. detachChild is called
        // directly, so an override of removeChild is not consulted here.
        if (c->parent_ == this)
            detachChild(c, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    // Only the position changes: no reference is taken or dropped and neither onExit nor onEnter
    // runs. Even an unchanged z moves the child behind its equals, so with a and b both at 0,
    // reordering a to 0 gives b, a.
    beforeChildrenChange();
    children_.erase(it);
    insertChild(child, localZOrder);
}

// --- properties --------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    position_ = position;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchor_ = anchor;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
}

void Node::setScale(float scale) {
    // Goes through the virtual per-axis setters, so a class that overrides those sees uniform
    // scaling too.
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}

void Node::setScaleX(float sx) {
    scaleX_ = sx;
}

void Node::setScaleY(float sy) {
    scaleY_ = sy;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
}

void Node::setRotationY(float degrees) {
    rotationY_ = degrees;
}

void Node::setVisible(bool visible) {
    visible_ = visible;
}

bool Node::isEffectivelyVisible() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    return true;
}

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    // The hook is called on this node only. Descendants are not told, but getDisplayedOpacity
    // computes their value afresh whenever asked.
    updateDisplayedOpacity();
}

uint8_t Node::getDisplayedOpacity() const {
    // The parent's flag decides, not this node's, and the climb ends at the first parent that does
    // not cascade. The product is an int, so it cannot overflow, and the division rounds down: 128
    // under a displayed 128 gives 16384 / 255 = 64.
    if (parent_ && parent_->cascadeOpacity_)
        return static_cast<uint8_t>(opacity_ * parent_->getDisplayedOpacity() / 255);
    return opacity_;
}

void Node::setColor(const Color3B& color) {
    color_ = color;
    updateDisplayedColor();
}

Color3B Node::getDisplayedColor() const {
    // Same rule as for opacity, applied per channel: 200 under a parent's 100 shows as 78.
    if (parent_ && parent_->cascadeColor_) {
        Color3B p = parent_->getDisplayedColor();
        return {static_cast<uint8_t>(color_.r * p.r / 255), static_cast<uint8_t>(color_.g * p.g / 255),
                static_cast<uint8_t>(color_.b * p.b / 255)};
    }
    return color_;
}

void Node::setLocalZOrder(int z) {
    // Without a parent there is no list to keep sorted; the stored z is used when addChild(child)
    // is called later.
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZ_ = z;
}

void Node::setUserObject(Ref* object) {
    // Retained before the old one is released, so setting the same object again cannot destroy it
    // in between.
    if (object)
        object->retain();
    if (userObject_)
        userObject_->release();
    userObject_ = object;
}

// --- geometry ----------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    Vec2 ap = getAnchorPointInPoints();
    // `base` is where the anchor ends up in the parent. For size 100x40, anchor (0.5, 0.5),
    // position (10, 10) and scale 2, `ap` is (50, 20). Ignoring the anchor, base is (60, 30) and
    // the lower-left corner lands at (-40, -10); otherwise base is (10, 10) and the corner lands
    // at (-90, -30).
    Vec2 base = ignoreAnchorForPosition_ ? position_ + ap : position_;
    // Unturned (most nodes): the product below without its multiplications by one and zero, the same values.
    if (rotation_ == 0 && rotationY_ == 0)
        return {scaleX_, 0, 0, scaleY_, base.x + scaleX_ * -ap.x, base.y + scaleY_ * -ap.y};
    float sx = scaleX_;
    // A turn about the vertical axis is flattened to a narrower x scale: 60 degrees halves the
    // width and 180 gives -1, a mirror image.
    if (rotationY_ != 0)
        sx *= static_cast<float>(std::cos(rotationY_ * M_PI / 180.0));
    // Read from the inside out: move the anchor to the origin, scale, rotate, then move it to
    // `base`. Another order would turn or scale about the wrong point.
    return AffineTransform::translation(base.x, base.y)
        .concat(AffineTransform::rotation(rotation_).concat(
            AffineTransform::scaling(sx, scaleY_).concat(AffineTransform::translation(-ap.x, -ap.y))));
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is applied after what has been gathered so far, so a local point passes
    // through the node first and the root last.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform().concat(t);
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    // Subtracting the anchor makes it the origin: a world point exactly on the anchor gives (0,
    // 0).
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

// --- lifecycle ---------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before anything else, so that a child added by a handler during the walk below, which
    // the walk does not see, is entered by addChild itself. Overrides have to call this base
    // method, or the node never counts as running.
    running_ = true;
    // A node stopped by pause() stays stopped when it enters; resume() starts it later.
    if (!paused_) {
        scheduler()->resumeTarget(this);
        actions()->resumeTarget(this);
    }
    ChildWalk walk(*this);
    for (size_t i = 0; i < walk.list->size(); ++i) {
        Node* c = walkAt(*walk.list, i);
        // Skips children that a sibling's handler has removed or that have entered by other means.
        if (c->parent_ == this && !c->running_)
            c->onEnter();
    }
}

void Node::onExit() {
    // Children leave first, while this node still counts as running. paused_ is left alone, so a
    // node paused by its owner is still paused when it enters again.
    ChildWalk walk(*this);
    for (size_t i = 0; i < walk.list->size(); ++i) {
        Node* c = walkAt(*walk.list, i);
        if (c->parent_ == this && c->running_)
            c->onExit();
    }
    scheduler()->pauseTarget(this);
    actions()->pauseTarget(this);
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (listenersBound_) {
        dispatcher()->removeEventListenersForTarget(this);
        listenersBound_ = false;
    }
    ChildWalk walk(*this);
    for (size_t i = 0; i < walk.list->size(); ++i)
        walkAt(*walk.list, i)->cleanup();
}

void Node::pause() {
    paused_ = true;
    scheduler()->pauseTarget(this);
    actions()->pauseTarget(this);
}

void Node::resume() {
    // Outside a running tree only the flag is cleared; the next onEnter then resumes the timers
    // and actions.
    paused_ = false;
    if (running_) {
        scheduler()->resumeTarget(this);
        actions()->resumeTarget(this);
    }
}

// --- actions -----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        ENGINE_LOGE("node", "runAction with a null action, ignored");
        return nullptr;
    }
    // An action started before the node has entered, or while it is paused, is added as paused and
    // waits for onEnter or resume.
    actions()->addAction(action, this, effectivelyPaused());
    return action;
}

void Node::stopAllActions() {
    actions()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actions()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actions()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    actions()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actions()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(this);
}

// --- schedules ---------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // As with actions, an update requested outside the running tree starts out paused.
    scheduler()->scheduleUpdate(this, priority, effectivelyPaused());
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(SchedulerFunc fn, const std::string& key) {
    schedule(std::move(fn), 0.f, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(SchedulerFunc fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(SchedulerFunc fn, float interval, unsigned repeat, float delay, const std::string& key) {
    scheduler()->schedule(std::move(fn), this, interval, repeat, delay, effectivelyPaused(), key);
}

void Node::scheduleOnce(SchedulerFunc fn, float delay, const std::string& key) {
    // Uses the same keys as the repeating schedules, so unschedule(key) also cancels a call that
    // is still waiting.
    schedule(std::move(fn), 0.f, 0u, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}

// --- traversal ---------------------------------------------------------------------------------

void Node::collectDrawOrder(std::vector<Node*>& out, bool visibleOnly) const {
    if (visibleOnly && !visible_)
        return;
    // One index serves both loops, which works because children_ is sorted by z: for z values [-2,
    // -1, 0, 3] two children go before this node and two after. The live list is read without a
    // ChildWalk, so overrides must not change the tree.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->collectDrawOrder(out, visibleOnly);
    out.push_back(const_cast<Node*>(this));
    for (; i < children_.size(); ++i)
        children_[i]->collectDrawOrder(out, visibleOnly);
}

std::string Node::describe() const {
    char buf[256];
    // Filled now but appended after the tag and name. The buffer is reused below, so each text has
    // to be added to `s` before the next snprintf.
    std::snprintf(buf, sizeof buf, " pos=(%g,%g) size=(%g,%g) z=%d", position_.x, position_.y, contentSize_.width,
                  contentSize_.height, localZ_);
    std::string s = Ref::classNameOf(this);
    if (tag_ != kInvalidTag)
        s += " tag=" + std::to_string(tag_);
    if (!name_.empty())
        s += " name=\"" + name_ + "\"";
    s += buf;
    if (scaleX_ != 1 || scaleY_ != 1) {
        std::snprintf(buf, sizeof buf, " scale=(%g,%g)", scaleX_, scaleY_);
        s += buf;
    }
    if (rotation_ != 0) {
        std::snprintf(buf, sizeof buf, " rot=%g", rotation_);
        s += buf;
    }
    // This is the node's own opacity, not the displayed one, so a node faded only by its parent
    // shows nothing here.
    if (opacity_ != 255)
        s += " opacity=" + std::to_string(opacity_);
    if (!visible_)
        s += " hidden";
    if (paused_)
        s += " paused";
    return s;
}

std::string Node::dumpTree() const {
    std::string out;
    dumpInto(out, 0);
    return out;
}

void Node::dumpInto(std::string& out, int depth) const {
    // Two spaces per level, so a grandchild of the starting node is indented by four. Each node is
    // printed before all its children, even those with negative z, which differs from drawing
    // order.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += describe();
    out += '\n';
    for (const Node* c : children_)
        c->dumpInto(out, depth + 1);
}

} // namespace engine
