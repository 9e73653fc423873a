/*
 * Shows one tutorial step at a time on a single reused layer. showGuide detaches the previous
 * step, reads the record into the hole and action fields, then builds the hole with its frame, the
 * moving hand and the prompt, which all read those fields. Touches inside the hole also reach the
 * game below, while those outside are swallowed. A press that stays in the hole until release
 * closes a tap step; a swipe step remains until it is replaced or closed from elsewhere.
 */
#include "src/task/Guide.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/GameManager.h"
#include "src/res/SourceCtrl.h"
#include "src/task/GuideManager.h"
#include "src/ui/AutoText.h"
#include "src/ui/BaseButton.h"
#include "src/util/Tools.h"

using engine::Vec2;

namespace {

const char* const kTag = "Guide";

// Swipe steps: a tap never closes them; the next step or a screen does.
bool isSwipeStep(int step) {
    // The step id decides here, not _actionType. A swipe record whose id is absent from this list
    // closes on a tap in its hole.
    switch (step) {
    case 6:
    case 8:
    case 11:
    case 18:
    case 23:
    case 26:
    case 30:
    case 32:
    case 34:
    case 39:
        return true;
    default:
        return false;
    }
}

// Leading blanks, one sign and decimal digits; anything else reads 0.
int number(const std::string& text) {
    // A missing attribute therefore counts as 0 instead of failing, and "120px" reads 120.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

// The one overlay of the process, dropped with the other singletons by the harness.
struct GuideHolder {
    // This reference keeps the layer alive while it has no parent, as between two steps.
    engine::RefPtr<Guide> guide;
    GuideHolder() : guide(engine::createWithInit(new Guide())) {}
};

Guide* Guide::getInstance() {
    return engine::processSingleton<GuideHolder>()->guide.get();
}

bool Guide::init() {
    return engine::Layer::init();
}

// ---- showing ------------------------------------------------------------------------------------

void Guide::showGuide(engine::Node* parent, int step, const Vec2& target) {
    // Teardown comes before any check, so a null parent or an unusable record still takes the
    // previous step off the screen.
    removeAllChildren();
    removeFromParent();
    _hole = nullptr;
    _motionNode = nullptr;
    _listener.reset();
    if (!parent)
        return;

    SourceCtrl* records = SourceCtrl::getInstance();
    const std::string id = records->FindAttribute(XmlGuide, step, "id");
    const std::vector<std::string> rect =
        Tools::getDelimitedVec(records->FindAttribute(XmlGuide, step, "clickrect"), ",", false);
    // A clickrect such as "10,20,300" is one value short and stops here, before the fields of the
    // previous step are overwritten.
    if (id.empty() || rect.size() < 4) {
        ENGINE_LOGW(kTag, "no usable guide record for step %d, nothing shown", step);
        return;
    }
    _stepId = number(id);
    _modelType = number(records->FindAttribute(XmlGuide, step, "modelType"));
    _actionType = number(records->FindAttribute(XmlGuide, step, "actionType"));
    _prompt = records->FindAttribute(XmlGuide, step, "promptstr");
    // The record's offset is added to the target: "10,-20,120,80" at target (300, 400) puts a 120
    // by 80 hole at (310, 380). The cast drops fractions toward zero.
    _holeX = static_cast<int>(target.x + static_cast<float>(number(rect[0])));
    _holeY = static_cast<int>(target.y + static_cast<float>(number(rect[1])));
    _holeW = number(rect[2]);
    _holeH = number(rect[3]);

    const float width = engine::Director::getInstance()->getWinSize().width;
    // Both borders count as on screen: at width 960, x 0 and x 960 pass and 961 does not. Height
    // plays no part in this test.
    if (_holeX < 0 || static_cast<float>(_holeX) > width) {
        ENGINE_LOGI(kTag, "guide step %d lies off screen at x %d, not shown", step, _holeX);
        return;
    }
    parent->addChild(this, kZOrder);
    // Stacking comes from the z-orders, not from this call order: hole 1, arrows and prompt 2,
    // hand and spot 3.
    initClipArea();
    initMotion();
    initPrompt();
}

void Guide::initClipArea() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    _hole = engine::Scale9Sprite::create(kHolePicture);
    // An empty sprite replaces a missing picture because the listener, the touch test and the
    // frame pieces all depend on _hole.
    if (!_hole)
        _hole = engine::Scale9Sprite::create();
    addChild(_hole, 1);
    _pressed = false;

    _listener = engine::EventListenerTouchOneByOne::create();
    _listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    _listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    _listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener.get(),
                                                                                                  _hole);

    // Type 1 scales the whole picture evenly to the wanted width and ignores _holeH: a picture 100
    // wide with _holeW 150 gets scale 1.5. Other types stretch the sprite to exactly _holeW by
    // _holeH.
    if (_modelType == 1) {
        const float pictureWidth = _hole->getContentSize().width;
        _hole->setScale(pictureWidth > 0 ? static_cast<float>(_holeW) / pictureWidth : 1.f);
    } else {
        _hole->setPreferredSize(engine::Size(static_cast<float>(_holeW), static_cast<float>(_holeH)));
    }
    _hole->setPosition(static_cast<float>(_holeX), static_cast<float>(_holeY));

    // Read after the resize, in the hole's own space, since the pieces are its children and follow
    // its position and scale.
    const float hw = _hole->getContentSize().width;
    const float hh = _hole->getContentSize().height;
    struct Piece {
        engine::Size size;
        Vec2 anchor;
        Vec2 position;
    };
    // The pieces meet at the hole's edges and are oversized to reach past the screen borders. For
    // a 100 by 80 hole on a 960 by 640 screen, left spans x -2880 to 0 and right 100 to 2980, both
    // at y 0 to 80; top starts at y 80 and bottom ends at y 0, both from x -1440 to 1440.
    const Piece pieces[] = {
        {{3 * win.width, hh}, {1, 0.5f}, {0, hh / 2}},         // left
        {{3 * win.width, hh}, {0, 0.5f}, {hw, hh / 2}},        // right
        {{3 * win.width, 2 * win.height}, {0.5f, 0}, {0, hh}}, // top
        {{3 * win.width, 2 * win.height}, {0.5f, 1}, {0, 0}},  // bottom
    };
    // The picture is looked up once; the other pieces share its frame.
    engine::SpriteFrame* framePicture = nullptr;
    for (const Piece& piece : pieces) {
        engine::Scale9Sprite* frame = framePicture ? engine::Scale9Sprite::createWithSpriteFrame(framePicture)
                                                   : engine::Scale9Sprite::create(kFramePicture);
        if (!frame)
            continue;
        framePicture = frame->getSpriteFrame();
        frame->setPreferredSize(piece.size);
        frame->setAnchorPoint(piece.anchor);
        frame->setPosition(piece.position);
        _hole->addChild(frame);
    }
    if (_actionType != 0) {
        // A swipe darkens nothing: the hole and its frame turn transparent together.
        _hole->setCascadeOpacityEnabled(true);
        // Opacity leaves the content size alone, so inHole still works on the unseen hole.
        _hole->setOpacity(0);
    }
}

// Where the hand starts: type 1 begins 200 left of the hole and type 2 200 right of it; other
// types stay on it.
Vec2 Guide::motionStart() const {
    const float x = static_cast<float>(_holeX);
    const float y = static_cast<float>(_holeY);
    if (_actionType == 1)
        return {x - 200, y};
    if (_actionType == 2)
        return {x + 200, y};
    return {x, y};
}

void Guide::initMotion() {
    const float x = static_cast<float>(_holeX);
    const float y = static_cast<float>(_holeY);
    engine::Scale9Sprite* arrows = engine::Scale9Sprite::createWithSpriteFrameName("guide_arrows.png");
    if (arrows) {
        arrows->setPosition(x, y + 100);
        // Type 1, whose hand moves right, mirrors the picture; type 2 uses it as drawn.
        if (_actionType == 0)
            arrows->setVisible(false);
        else if (_actionType == 1)
            arrows->setScaleX(-1);
        addChild(arrows, 2);
    }

    // Hand and spot share this node, so a single move action carries both.
    _motionNode = engine::Node::create();
    _motionNode->setPosition(x, y);
    addChild(_motionNode, 3);

    engine::Sprite* hand = engine::Sprite::createWithSpriteFrameName("ico_hand.png");
    if (hand) {
        hand->setPosition(45, -65);
        _motionNode->addChild(hand, 10);
        if (_actionType == 0)
            hand->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::ScaleTo::create(0.5f, 0.8f), engine::DelayTime::create(1.0f),
                                         engine::ScaleTo::create(0.4f, 1.0f))));
    }
    engine::Sprite* spot = engine::Sprite::createWithSpriteFrameName("guide_spot.png");
    if (spot) {
        spot->setPosition(10, -10);
        _motionNode->addChild(spot);
        // This loop lasts 1.9 seconds, the same as the hand's above, and the spot fades in at 0.5
        // seconds, just when the hand has finished shrinking. Changing one duration alone makes
        // them drift apart.
        if (_actionType == 0)
            spot->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::DelayTime::create(0.5f), engine::FadeIn::create(0.2f), engine::ScaleTo::create(0.4f, 1.5f),
                engine::FadeOut::create(0.2f), engine::DelayTime::create(0.5f), engine::ScaleTo::create(0.1f, 1.0f))));
        else
            spot->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::ScaleTo::create(0.8f, 1.2f), engine::ScaleTo::create(0.8f, 1.0f))));
    }

    if (_actionType == 1 || _actionType == 2) {
        const Vec2 start = motionStart();
        // The end mirrors the start across the hole: with x 500, type 1 runs from 300 to 700.
        // MoveTo has a fixed destination, so the callback must put the node back or later rounds
        // would not move.
        const Vec2 end(2 * x - start.x, y);
        _motionNode->setPosition(start);
        _motionNode->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveTo::create(2.0f, end), engine::CallFunc::create([this] { onMotionActionCallBack(); }))));
    }
}

// The skip button is built here too, so a swipe step or a step without text has none.
void Guide::initPrompt() {
    if (_prompt.empty() || _actionType != 0)
        return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* prompt = engine::Node::create();
    addChild(prompt, 2);

    engine::Scale9Sprite* bubble = engine::Scale9Sprite::createWithSpriteFrameName("guide_prompt.png");
    if (bubble) {
        bubble->setPreferredSize(engine::Size(430, 200));
        prompt->addChild(bubble);
    }
    if (AutoText* text = AutoText::create(_prompt, "#")) {
        text->setRichSize(engine::Size(380, 110));
        prompt->addChild(text);
    }
    BaseButton* skip = BaseButton::createButton(ButtonType_Scale, "guidebreak.png", "",
                                                [this](engine::Ref* button) { onPassClick(button); });
    if (skip) {
        skip->setPosition(150, -70);
        prompt->addChild(skip, 10);
    }

    const float x = static_cast<float>(_holeX);
    const float y = static_cast<float>(_holeY);
    // The prompt goes toward the middle of the screen. On 960 by 640, a hole at (700, 200) puts it
    // at (440, 350) with the bubble flipped on both axes. Text and button are siblings of the
    // bubble, so they are not mirrored. Step 2 keeps its prompt below the hole even in the lower
    // half.
    float promptX = x + 260;
    if (x >= win.width / 2) {
        promptX = x - 260;
        if (bubble)
            bubble->setScaleX(-1);
        if (skip)
            skip->setPosition(120, -70);
    }
    float promptY = y - 150;
    if (y < win.height / 2 && _stepId != 2) {
        promptY = y + 150;
        if (bubble)
            bubble->setScaleY(-1);
    }
    prompt->setPosition(promptX, promptY);
}

// ---- closing ------------------------------------------------------------------------------------

void Guide::closeGuide() {
    // Only detaches the layer; its children and listener stay until the next showGuide.
    if (getParent())
        removeFromParent();
}

// Does nothing before a step has been built. Both values last until the next onTouchBegan, which
// works them out again.
void Guide::setPress(bool pressed) {
    if (!_listener)
        return;
    _pressed = pressed;
    _listener->setSwallowTouches(true);
}

void Guide::onPassClick(engine::Ref* button) {
    (void)button;
    closeGuide();
}

void Guide::onMotionActionCallBack() {
    if (_motionNode)
        _motionNode->setPosition(motionStart());
}

// ---- touches ------------------------------------------------------------------------------------

bool Guide::inHole(engine::Touch* touch) const {
    if (!_hole)
        return false;
    // Converting to the hole's space accounts for its scale: at scale 1.5, a touch 140 from the
    // left edge becomes about 93 and is inside a picture 100 wide. The edges count as inside.
    const Vec2 p = _hole->convertTouchToNodeSpace(touch);
    const engine::Size size = _hole->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
}

bool Guide::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    _pressed = inHole(touch);
    // Read by the dispatcher after began: a touch in the hole also reaches the game below.
    if (_listener)
        _listener->setSwallowTouches(!_pressed);
    // Claiming touches outside the hole as well is what lets them be swallowed, and it brings
    // their end to the step 26 check.
    return true;
}

void Guide::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    (void)event;
    // A finger that leaves the hole cancels the press, and coming back does not restore it.
    if (_pressed)
        _pressed = inHole(touch);
}

void Guide::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    // Holds the layer while openGuide or removeFromParent may detach it during this call.
    engine::RefPtr<Guide> keep(this);
    if (_stepId == 26) {
        if (engine::Node* picture = _vogue.get()) {
            const float x = picture->convertToWorldSpace(Vec2::ZERO).x;
            const float width = engine::Director::getInstance()->getWinSize().width;
            // The picture's origin must be more than 200 from both sides: at width 960, x 201
            // passes while 200 and 760 do not. Where the finger was lifted does not matter.
            if (x > 200 && x < width - 200)
                GuideManager::getInstance()->openGuide(getParent(), GameManager::getInstance()->getcurSceneryId(), 27);
        }
    }
    // If step 27 was built just above, initClipArea has cleared _pressed, so this same touch does
    // not close it.
    if (!_pressed || isSwipeStep(_stepId))
        return;
    // Finishing needs a tap in the hole of step 43; the skip button closes the overlay without
    // setting the flag.
    if (_stepId == 43) {
        engine::KeyValueStore* settings = engine::KeyValueStore::getInstance();
        settings->setBool(GuideManager::kPassKey, true);
        settings->flush();
        GuideManager::getInstance()->setPass(true);
        ENGINE_LOGI(kTag, "%s", "newbie guide finished");
    }
    removeFromParent();
}
