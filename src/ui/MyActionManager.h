#pragma once
// Ready-made actions that several screens share, and the bezier paths of the last list-button fan-out.
//
//   Call bar    createMoveAction, createPhoneSkake
//   List menu   createBtnDropDownAction, createBtnUpwardPullAction, releaseBezierConfigVec
//   Feed        createFeedUpInfoShow, createFeedUpShow01
//   Fades       nodeFadeOut, nodeFadeIn
//
// Every factory returns a new autoreleased action for the caller to run. Durations in seconds, distances
// in points. Engine thread only.

#include <memory>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/core/Vec2.h"

namespace engine {
class CallFunc;
class CallFuncN;
class Node;
} // namespace engine

// The side a column of list buttons fans out to: 1 to the right (positive x), any other value to the left.
enum _btnFront {
    BtnFront_Left = 0,
    BtnFront_Right = 1,
};

class MyActionManager {
public:
    static MyActionManager* getInstance();
    // Drops the instance; the next getInstance makes a new one with an empty path list.
    static void releaseMyActionManager();
    virtual ~MyActionManager();

    // A copy of the stored fan-out paths, in creation order.
    virtual std::vector<engine::BezierConfig> getBezierConfigVec() { return bezierConfigVec; }
    virtual void setBezierConfigVec(std::vector<engine::BezierConfig> configs) { bezierConfigVec = std::move(configs); }

    // 0.5 s delay, a move by `delta` in 0.2 s, then `callback` when given.
    engine::FiniteTimeAction* createMoveAction(const engine::Vec2& delta, engine::CallFunc* callback = nullptr);
    // The ringing phone: 0.2 s delay, then 5 rings (a double hop, two wiggles, 0.5 s rest, `first`), then
    // `second`; 4.7 s in all.
    engine::FiniteTimeAction* createPhoneSkake(engine::CallFunc* first = nullptr, engine::CallFunc* second = nullptr);
    // Fans button `index` of a column out along a bezier path (stored for the pull-back) in 0.2 s, then
    // `callback` when given. `spacing` is the height of one button.
    engine::FiniteTimeAction* createBtnDropDownAction(int index, float spacing, _btnFront front,
                                                      engine::CallFuncN* callback = nullptr);
    // The relative path of button `index`: for `front` 1 the ends (10, -s), (20, -2s), then
    // (50 - 25i, -(i + 1)s); for any other front (-10, -s), (-20, -2s), then (15i - 30, -(i + 1)s).
    static engine::BezierConfig dropDownCurve(int index, float spacing, _btnFront front);
    // Pulls button `index` back along its stored path reversed in 0.2 s, hides it, then `callback`. An index
    // with no stored path gives a plain hide (logged).
    engine::FiniteTimeAction* createBtnUpwardPullAction(int index, engine::CallFuncN* callback = nullptr);
    void releaseBezierConfigVec();

    // 0.2 s delay, fade-in and move by `delta` together over 0.5 s, 0.2 s delay, `callback`.
    engine::FiniteTimeAction* createFeedUpInfoShow(const engine::Vec2& delta, engine::CallFunc* callback);
    // Delay exactly 0: fade-in and move by `delta` together over 0.5 s, then `callback`. Any other delay:
    // that delay and a 0.5 s move, without fade and without the callback.
    engine::FiniteTimeAction* createFeedUpShow01(const engine::Vec2& delta, engine::CallFunc* callback, float delay);

    // A 0.2 s fade-out on `node`; nothing for null.
    void nodeFadeOut(engine::Node* node);
    // A 0.2 s fade to `opacity` (its low 8 bits) on `node`; nothing for null.
    void nodeFadeIn(engine::Node* node, int opacity);

private:
    MyActionManager() = default;

    static std::unique_ptr<MyActionManager> m_pInstance;
    std::vector<engine::BezierConfig> bezierConfigVec;
};
