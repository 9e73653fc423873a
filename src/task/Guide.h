#pragma once
// The newbie-guide overlay: one step drawn over the screen that offered it. A dark frame covers everything
// but a hole over the step's target; a hand shows a tap (pulsing) or a swipe (moving); tap steps get a prompt
// bubble with a skip button. Touches that begin in the hole reach the game below too (swallowing is switched
// off in began); all others are swallowed. A tap that ends in the hole closes a tap step; the one that closes
// step 43 finishes the guide for good ("passGuide" written and flushed).
//
// Index: showGuide, closeGuide, setPress, setVogue_Korea, onPassClick, onMotionActionCallBack, touches
//
// Each step's shape comes from its record in "xml/guide.json": "modelType" (1 circular hole), "actionType"
// (0 tap, 1 swipe right, 2 swipe left), "promptstr" (rich text, "#" segments) and "clickrect" (x, y offsets
// from the target point, hole width and height). A missing record, a short "clickrect" or a hole centre left
// of 0 or right of the window width shows nothing.
//
// One overlay for the process (`getInstance`), added to a parent at z-order 1000 per shown step and removed
// again. Its parent is whoever holds it then; the step-26 picture is a weak handle. Engine thread only.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "src/util/WeakHandle.h"

namespace engine {
class Scale9Sprite;
} // namespace engine

class Guide : public engine::Layer {
public:
    static constexpr int kZOrder = 1000;
    static constexpr const char* kHolePicture = "guide_circle.png";
    static constexpr const char* kFramePicture = "guide_rect.png";

    static Guide* getInstance();
    bool init() override;

    // Shows `step` on `parent` with the hole centred at `target` plus the record's offsets.
    void showGuide(engine::Node* parent, int step, const engine::Vec2& target);
    // Removes the overlay from its parent (nothing when it has none).
    void closeGuide();
    // Sets pressed and turns swallowing on, when a step's listener exists.
    void setPress(bool pressed);
    // The scenery button picture of the step-26 follow-up (not owned).
    void setVogue_Korea(engine::Node* picture) { _vogue.reset(picture); }
    // The skip button: closes this step only.
    void onPassClick(engine::Ref* button);
    // Puts the hand of a swipe step back at its start.
    void onMotionActionCallBack();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // What the shown step is made of (for readers of the screen).
    int getStepId() const { return _stepId; }
    int getModelType() const { return _modelType; }
    int getActionType() const { return _actionType; }
    bool getPress() const { return _pressed; }
    engine::Scale9Sprite* getHole() const { return _hole; }
    engine::Node* getMotionNode() const { return _motionNode; }
    engine::Vec2 getHoleCentre() const { return {static_cast<float>(_holeX), static_cast<float>(_holeY)}; }

private:
    Guide() = default;
    friend struct GuideHolder;

    void initClipArea();
    void initMotion();
    void initPrompt();
    bool inHole(engine::Touch* touch) const;
    engine::Vec2 motionStart() const;

    // Bound to the hole; held here too, since the hole's clean-up (any removal of the overlay) drops it from
    // the dispatcher while `setPress` may still reach it.
    engine::RefPtr<engine::EventListenerTouchOneByOne> _listener;
    engine::Scale9Sprite* _hole = nullptr; // a child
    engine::Node* _motionNode = nullptr;   // a child
    bool _pressed = false;
    WeakHandle<engine::Node> _vogue;
    int _stepId = 0;
    int _modelType = 0;
    int _actionType = 0;
    std::string _prompt;
    int _holeX = 0, _holeY = 0;
    int _holeW = 0, _holeH = 0;
};
