#pragma once
// The scene-graph node: tree, visual properties, geometry, lifecycle, and helpers for actions,
// schedules and touch listeners.
//
// Index: creation · tree · properties · geometry · lifecycle · actions · schedules · traversal
//
// Ownership: a parent retains its children. Removal with clean-up (the default) stops the child's
// actions, drops its schedules and removes its touch listeners, recursively; the child dies when
// nothing else holds it. Never delete a node yourself.
//
// Children are kept in drawing order: by local z, then arrival. Changing z re-sorts and counts as a
// new arrival. Drawing order of a node: children with z < 0, the node, children with z >= 0.
//
// Lifecycle: `onEnter` (parent first) when joining the running scene resumes the node's actions,
// timers, updates and listeners; `onExit` (children first) pauses them. `pause`/`resume` do the same
// for one node only (not recursive) while it stays in the tree; a paused node gets no touches.
//
// Geometry: points, y up, degrees clockwise. A node's position is its anchor point in the parent,
// except for nodes that ignore the anchor for position (layers, scenes): there the position is the
// lower-left corner, while scale and rotation still turn about the anchor.
//
// Derived classes (sprites, labels, widgets) override `init`, `setContentSize`, `setOpacity`/`setColor`
// propagation hooks, `describe` (tree dumps) and `collectDrawOrder` (traversal) as needed.
// Engine thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/sched/Scheduler.h"

namespace engine {

class Action;
class Scene;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // --- creation -----------------------------------------------------------------------------
    static Node* create();
    virtual bool init();
    ~Node() override;
    // Nodes and what derives from them live in the object pool.
    static void* operator new(size_t size) { return ObjectPool::allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { ObjectPool::deallocate(block, size); }

    // --- tree ---------------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);

    // First direct child with that tag / name, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T> T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    template <class T> T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Bumped by every change to any node's children or their order (drawing order may have changed).
    static unsigned long long treeGeneration() { return treeGeneration_; }
    // In drawing order. Take a copy before changing the tree while walking it.
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The scene at the root of this node's tree, or null when the root is not a scene.
    Scene* getScene() const;

    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);

    // --- properties ---------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // Fraction of the content size; (0, 0) for plain nodes.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    // When true, the position is the lower-left corner (layers and scenes).
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    // Negative scales mirror.
    virtual void setScale(float scale);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    // The x scale (callers set both alike).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, positive = clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // Rotation about the vertical axis in degrees; 180 mirrors left-right (flat projection).
    virtual void setRotationY(float degrees);
    float getRotationY() const { return rotationY_; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Visible itself and through every ancestor (a hidden parent hides its subtree).
    bool isEffectivelyVisible() const;

    // Own opacity 0..255; the displayed opacity is own x parent's displayed / 255 when cascading.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void setOpacityModifyRGB(bool on) { opacityModifyRGB_ = on; }
    virtual bool isOpacityModifyRGB() const { return opacityModifyRGB_; }

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // Free slots for the owner: a raw pointer (not owned) and a retained object.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return userObject_; }

    // --- geometry -----------------------------------------------------------------------------
    // Content rectangle in the parent's space (scale, mirror and rotation applied).
    Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- lifecycle ----------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, drops schedules and removes listeners, for this node and all below it.
    virtual void cleanup();
    // In the running scene's tree.
    bool isRunning() const { return running_; }
    // This node only: actions, timers, updates and touch listeners stop until `resume`.
    virtual void pause();
    virtual void resume();
    // Paused by `pause` (own flag; `onExit` pauses too but does not set it).
    bool isPaused() const { return paused_; }

    // --- actions ------------------------------------------------------------------------------
    // Runs `action` on this node (retained by the action manager); returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules ----------------------------------------------------------------------------
    // Per-frame `update(dt)` at priority 0 (or the one given).
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    // Keyed callbacks (keys are per node).
    void schedule(SchedulerFunc fn, const std::string& key);
    void schedule(SchedulerFunc fn, float interval, const std::string& key);
    void schedule(SchedulerFunc fn, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(SchedulerFunc fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Member-function callbacks, keyed by the member: schedule(&MyScene::updateGame, 0.02f).
    template <class T>
    void schedule(void (T::*selector)(float), float interval = 0, unsigned repeat = Scheduler::kRepeatForever,
                  float delay = 0) {
        T* self = static_cast<T*>(this);
        schedule([self, selector](float dt) { (self->*selector)(dt); }, interval, repeat, delay, selectorKey(selector));
    }
    template <class T> void scheduleOnce(void (T::*selector)(float), float delay) {
        schedule(selector, 0.f, 0u, delay);
    }
    template <class T> void unschedule(void (T::*selector)(float)) { unschedule(selectorKey(selector)); }
    template <class T> bool isScheduled(void (T::*selector)(float)) const { return isScheduled(selectorKey(selector)); }
    // Drops every timer and the update of this node (not its children).
    void unscheduleAllCallbacks();

    // --- traversal ----------------------------------------------------------------------------
    // Appends this node and its subtree in drawing order (children z < 0, self, children z >= 0).
    // With `visibleOnly`, invisible nodes and their subtrees are left out.
    virtual void collectDrawOrder(std::vector<Node*>& out, bool visibleOnly) const;
    // One line for tree dumps: class, tag, name, position, size, flags. Derived classes append to it.
    virtual std::string describe() const;
    // The tree below and including this node, indented, one `describe` line per node.
    std::string dumpTree() const;

protected:
    Node();

    // For nodes that fill the window (layers, scenes): content size = window size, anchor
    // (0.5, 0.5), position = lower-left corner.
    void fitToWindow();

    // Hooks for derived classes when the displayed opacity or colour may have changed.
    virtual void updateDisplayedOpacity() {}
    virtual void updateDisplayedColor() {}

private:
    template <class M> static std::string selectorKey(M member) {
        std::string key = "sel:";
        const auto* bytes = reinterpret_cast<const unsigned char*>(&member);
        static const char* hex = "0123456789abcdef";
        for (size_t i = 0; i < sizeof(member); ++i) {
            key += hex[bytes[i] >> 4];
            key += hex[bytes[i] & 15];
        }
        return key;
    }
    friend class ActionManager;
    friend class Scheduler;
    friend class EventDispatcher;
    static unsigned long long treeGeneration_;
    // A walk over the children that sees them as they were when it began: it reads the list in place and
    // takes its own copy only when the list changes under it.
    struct ChildWalk;
    void beforeChildrenChange();
    // Drops the children at destruction, in order.
    void releaseChildren();
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    bool effectivelyPaused() const { return !running_ || paused_; }
    void dumpInto(std::string& out, int depth) const;

    // Right after the object's own links: a walk over a child list (entering, leaving, clean-up, tear-down)
    // reads and writes these and no other part of the node, and asks for them ahead of itself (Node.cpp).
    bool running_ = false;
    bool paused_ = false;
    bool actionsPaused_ = false; // whether this target's actions are paused (read by the manager's step)
    // Set when a listener is bound to this node; cleared by the clean-up that removes them, so tear-down
    // asks the dispatcher only when something may be left.
    bool listenersBound_ = false;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    ChildWalk* walks_ = nullptr;     // walks over children_ under way, innermost first
    void* actionRecord_ = nullptr;   // the action manager's record of this target's actions
    void* scheduleRecord_ = nullptr; // the scheduler's record of this target's entries
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float rotationY_ = 0;
    bool visible_ = true;
    bool ignoreAnchorForPosition_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool opacityModifyRGB_ = false;
    int localZ_ = 0;
    unsigned long long arrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
};

} // namespace engine
