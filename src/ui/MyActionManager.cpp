/*
 * Builds action sequences for callers to run and keeps one piece of state between calls, the list
 * of fan-out paths. createBtnDropDownAction appends a path to it and createBtnUpwardPullAction
 * reads one back by position, so the buttons must be fanned out in index order from an empty list.
 * Call releaseBezierConfigVec before a new fan-out, or the pull-back goes on using the older paths
 * at the front.
 */
#include "src/ui/MyActionManager.h"

#include "engine/actions/InstantActions.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/scene/Node.h"

using engine::BezierConfig;
using engine::FiniteTimeAction;
using engine::Vec2;

namespace {
constexpr const char* kTag = "MyActionManager";
constexpr float kBtnMoveTime = 0.2f;
} // namespace

std::unique_ptr<MyActionManager> MyActionManager::m_pInstance;

MyActionManager* MyActionManager::getInstance() {
    if (!m_pInstance) {
        m_pInstance.reset(new MyActionManager());
        // Each new instance adds a reset hook. After releaseMyActionManager the older hooks
        // remain, and resetting an already empty pointer does nothing.
        engine::ResetRegistry::add([] { m_pInstance.reset(); });
    }
    return m_pInstance.get();
}

void MyActionManager::releaseMyActionManager() {
    m_pInstance.reset();
}

MyActionManager::~MyActionManager() = default;

FiniteTimeAction* MyActionManager::createMoveAction(const Vec2& delta, engine::CallFunc* callback) {
    return engine::Sequence::create(engine::DelayTime::create(0.5f), engine::MoveBy::create(0.2f, delta), callback);
}

FiniteTimeAction* MyActionManager::createPhoneSkake(engine::CallFunc* first, engine::CallFunc* second) {
    auto* left = engine::RotateBy::create(0.025f, 10.f);
    auto* right = engine::RotateBy::create(0.025f, -10.f);
    // Each turn is followed by its reverse, so the node ends at the angle it started from however
    // often this repeats. One wiggle lasts 4 x 0.025 = 0.1 s.
    auto* wiggle = engine::Sequence::create(left, left->reverse(), right, right->reverse());
    // One ring takes 0.2 + 2 x 0.1 + 0.5 = 0.9 s, and five of them after the 0.2 s delay make 4.7
    // s. `first` sits inside the repeated part and runs once per ring; `second` runs once at the
    // end.
    auto* ring = engine::Sequence::create(engine::JumpBy::create(0.2f, Vec2(0, 0), 10.f, 2),
                                          engine::Repeat::create(wiggle, 2), engine::DelayTime::create(0.5f), first);
    return engine::Sequence::create(engine::DelayTime::create(0.2f), engine::Repeat::create(ring, 5), second);
}

BezierConfig MyActionManager::dropDownCurve(int index, float spacing, _btnFront front) {
    // All points are relative to the button's start, and negative y leads down. With a spacing of
    // 40, button 0 ends at (10, -40) on the right and (-10, -40) on the left. Button 2 ends at (0,
    // -120) on both sides, button 3 at (-25, -160) on the right and (15, -160) on the left.
    const float s = spacing;
    const float side = front == BtnFront_Right ? 1.f : -1.f;
    BezierConfig config;
    if (index == 0) {
        config.controlPoint_1 = Vec2(5 * side, -s / 4);
        config.controlPoint_2 = Vec2(10 * side, -s / 2);
        config.endPosition = Vec2(10 * side, -s);
    } else if (index == 1) {
        config.controlPoint_1 = Vec2(10 * side, -s / 2);
        config.controlPoint_2 = Vec2(20 * side, -s);
        config.endPosition = Vec2(20 * side, -2 * s);
    } else {
        // The end x of the third and later buttons is not mirrored between the two sides.
        const float endX = front == BtnFront_Right ? 50.f - 25.f * index : 15.f * index - 30.f;
        config.controlPoint_1 = Vec2(10 * side, -s);
        config.controlPoint_2 = Vec2(20 * side, -2 * s);
        config.endPosition = Vec2(endX, -(index + 1) * s);
    }
    return config;
}

FiniteTimeAction* MyActionManager::createBtnDropDownAction(int index, float spacing, _btnFront front,
                                                           engine::CallFuncN* callback) {
    const BezierConfig config = dropDownCurve(index, spacing, front);
    // Stored when the action is made, whether or not it is ever run. The position in the list
    // comes from the order of calls, not from `index`.
    bezierConfigVec.push_back(config);
    return engine::Sequence::create(engine::BezierBy::create(kBtnMoveTime, config), callback);
}

FiniteTimeAction* MyActionManager::createBtnUpwardPullAction(int index, engine::CallFuncN* callback) {
    // Covers negative indexes and a list already cleared. The action returned here leaves
    // `callback` out, so a caller must not count on it to finish its own work.
    if (index < 0 || static_cast<size_t>(index) >= bezierConfigVec.size()) {
        ENGINE_LOGW(kTag, "no fan-out path for button %d (%zu stored), hiding it in place", index,
                    bezierConfigVec.size());
        return engine::Hide::create();
    }
    auto* out = engine::BezierBy::create(kBtnMoveTime, bezierConfigVec[static_cast<size_t>(index)]);
    // The reversed path is relative too: it leads back to the start only from where the fan-out
    // ended. Hiding comes after the move, which keeps the button visible on its way.
    return engine::Sequence::create(out->reverse(), engine::Hide::create(), callback);
}

void MyActionManager::releaseBezierConfigVec() {
    bezierConfigVec.clear();
    ENGINE_LOGI(kTag, "%s", "----------clear btnList bezierConfig---01");
}

FiniteTimeAction* MyActionManager::createFeedUpInfoShow(const Vec2& delta, engine::CallFunc* callback) {
    return engine::Sequence::create(
        engine::DelayTime::create(0.2f),
        engine::Spawn::create(engine::FadeIn::create(0.5f), engine::MoveBy::create(0.5f, delta)),
        engine::DelayTime::create(0.2f), callback);
}

FiniteTimeAction* MyActionManager::createFeedUpShow01(const Vec2& delta, engine::CallFunc* callback, float delay) {
    // The comparison is exact, so even a delay of 0.001 takes the second form. That one leaves the
    // opacity alone, and the node has to be visible beforehand.
    if (delay == 0.f) {
        return engine::Sequence::create(
            engine::Spawn::create(engine::FadeIn::create(0.5f), engine::MoveBy::create(0.5f, delta)), callback);
    }
    return engine::Sequence::create(engine::DelayTime::create(delay), engine::MoveBy::create(0.5f, delta));
}

void MyActionManager::nodeFadeOut(engine::Node* node) {
    if (node)
        node->runAction(engine::FadeOut::create(0.2f));
}

void MyActionManager::nodeFadeIn(engine::Node* node, int opacity) {
    // The mask wraps rather than clamps: 256 becomes 0 and -1 becomes 255.
    if (node)
        node->runAction(engine::FadeTo::create(0.2f, opacity & 0xFF));
}
