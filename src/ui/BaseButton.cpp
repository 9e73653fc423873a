/*
 * Runs a tappable button as a small state machine over one background node, either a plain sprite
 * or a scale-9 sprite. The image setters build the background and hang the touch listener on it;
 * without a background nothing is registered and no touch arrives. Touches and setters change
 * _state, and updateState hands it to defHandle, actHandle or disHandle, which apply the look by
 * _type and then call the matching hook. The callback runs from onTouchEnded, after the look has
 * been reset. List mode lets touches through to what lies beneath and turns a drag into a
 * cancelled tap.
 */
#include "src/ui/BaseButton.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/ui/FrameSprite.h"

using namespace engine;

namespace {
const char* const kTag = "BaseButton";
constexpr int kBackgroundTag = 0;
constexpr int kCustomNodeTag = 1;
constexpr float kListMoveLimit = 4.0f;

EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

std::string fontFile() {
    return gameFontFile();
}
} // namespace

BaseButton* BaseButton::create() {
    return createWithInit(new BaseButton);
}

BaseButton* BaseButton::createButton(_ButtonType type, const std::string& normalImg, const std::string& pressedImg,
                                     ClickCallback callback) {
    BaseButton* button = create();
    if (!button)
        return nullptr;
    // The type goes in before the image, because setButtonImg ends by drawing the default look,
    // which depends on the type.
    button->setButtonType(type);
    button->setButtonImg(normalImg, pressedImg);
    button->setCallback(std::move(callback));
    return button;
}

BaseButton* BaseButton::createScale9Button(const std::string& frontImg, const std::string& bgImg, const Size& frontSize,
                                           const Size& bgSize, _ButtonType type, ClickCallback callback) {
    BaseButton* button = create();
    if (!button)
        return nullptr;
    button->setButtonType(type);
    button->setButtonScale9Img(frontImg, bgImg, frontSize, bgSize);
    button->setCallback(std::move(callback));
    return button;
}

bool BaseButton::init() {
    if (!Node::init())
        return false;
    _listener = EventListenerTouchOneByOne::create();
    // The button keeps its own reference, since the listener exists before a background is there
    // to register it on.
    _listener->retain();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    return true;
}

BaseButton::~BaseButton() {
    if (_listener) {
        // The listener's lambdas hold a bare `this`, so it must leave the dispatcher before the
        // button is gone.
        if (_listener->isRegistered())
            dispatcher()->removeEventListener(_listener);
        _listener->release();
    }
}

void BaseButton::initListener() {
    if (_listener) {
        if (_listener->isRegistered())
            dispatcher()->removeEventListener(_listener);
        _listener->release();
    }
    _listener = EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // A fresh listener would lose the pass-through set by openListProcess, so it is derived from
    // _listMode again.
    _listener->setSwallowTouches(!_listMode);
}

void BaseButton::registerListenerOn(Node* target) {
    // An already registered listener stays on its first target; moving it to another node takes
    // initListener first. Scene-graph priority makes touch order follow the background's place in
    // the drawing order.
    if (_listener && !_listener->isRegistered())
        dispatcher()->addEventListenerWithSceneGraphPriority(_listener, target);
}

Node* BaseButton::background() const {
    if (_bgSprite)
        return _bgSprite;
    return _bgScale9;
}

Sprite* BaseButton::makeImage(const std::string& name, bool isFile) const {
    if (isFile) {
        Sprite* sprite = Sprite::create(name);
        if (sprite)
            sprite->setAnchorPoint(_anchor);
        return sprite;
    }
    return Sprite::createWithSpriteFrameName(name);
}

// --- look ---

void BaseButton::setButtonImg(const std::string& normalImg, const std::string& pressedImg) {
    _normalName = normalImg;
    _pressedName = pressedImg;
    const bool isFile = FileUtils::getInstance()->exists(normalImg);
    // A frame name on an existing sprite is swapped in place, which keeps the node, its icons and
    // its registered listener. A file image, or the first image, needs a new sprite.
    if (_bgSprite && !isFile) {
        _bgSprite->setSpriteFrame(normalImg);
    } else {
        Sprite* sprite = makeImage(normalImg, isFile);
        if (!sprite) {
            ENGINE_LOGE(kTag, "button image %s not found; the button has no background", normalImg.c_str());
        } else {
            // The old sprite goes only once the new one exists, so a failed load leaves it in
            // place. Icons added to the old sprite go with it.
            if (_bgSprite)
                _bgSprite->removeFromParentAndCleanup(true);
            _bgSprite = sprite;
            addChild(_bgSprite, 0, kBackgroundTag);
            // The old listener was tied to the removed sprite, so a new one is made and registered
            // on the new sprite.
            initListener();
            registerListenerOn(_bgSprite);
        }
    }
    _state = State_Default;
    updateState();
}

void BaseButton::setButtonScale9Img(const std::string& frontImg, const std::string& bgImg, const Size& frontSize,
                                    const Size& bgSize) {
    _normalName = frontImg;
    _pressedName = bgImg;
    auto makeScale9 = [](const std::string& name) -> Scale9Sprite* {
        Scale9Sprite* sprite = FileUtils::getInstance()->exists(name) ? Scale9Sprite::create(name)
                                                                      : Scale9Sprite::createWithSpriteFrameName(name);
        if (!sprite)
            return nullptr;
        const Size natural = sprite->getOriginalSize();
        // Only one unit at the centre stretches, which keeps the corners undistorted: a 40 x 20
        // image gets the inset (20, 10, 1, 1).
        sprite->setCapInsets(Rect(natural.width / 2, natural.height / 2, 1, 1));
        return sprite;
    };
    _bgScale9 = makeScale9(bgImg);
    if (!_bgScale9) {
        ENGINE_LOGE(kTag, "button image %s not found; the button has no background", bgImg.c_str());
        return;
    }
    addChild(_bgScale9, 0, kBackgroundTag);
    registerListenerOn(_bgScale9);
    _bgScale9->setPreferredSize(bgSize);
    if (!frontImg.empty()) {
        _frontScale9 = makeScale9(frontImg);
        if (_frontScale9) {
            _frontScale9->setPreferredSize(frontSize);
            _bgScale9->addChild(_frontScale9, 10);
        }
    }
    _contentLabel = Label::createWithTTF("", fontFile(), 20, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::TOP);
    // The left-middle anchor makes the text grow rightwards from its position; setContentPoint
    // relies on it.
    _contentLabel->setAnchorPoint(Vec2(0, 0.5f));
    _contentLabel->setColor(Color3B(10, 10, 10));
    _contentLabel->setPosition(35, bgSize.height / 2);
    _bgScale9->addChild(_contentLabel, 11);
    _state = State_Default;
    updateState();
}

void BaseButton::setFrontPoint(const Vec2& point) {
    if (!_frontScale9 || !_bgScale9)
        return;
    // The point (0, 0) asks for the default place: 10 in from the left and 1 above the middle. A
    // front 40 wide is then centred at x 30.
    if (point.x != 0 || point.y != 0) {
        _frontScale9->setPosition(point);
        return;
    }
    const Rect front = _frontScale9->getBoundingBox();
    const Rect back = _bgScale9->getBoundingBox();
    _frontScale9->setPosition(front.size.width / 2 + 10, back.size.height / 2 + 1);
}

void BaseButton::setContent(const std::string& text) {
    if (_contentLabel)
        _contentLabel->setString(text);
}

void BaseButton::setContentPoint(const Vec2& point) {
    // Centres the text on the point despite the left anchor: x 100 with a text 60 wide gives 70.
    // The width is read now, so the text must be set first; a later setContent does not centre
    // again.
    if (_contentLabel)
        _contentLabel->setPosition(point.x - _contentLabel->getContentSize().width / 2, point.y);
}

void BaseButton::addIcon(Node* icon, int zOrderOnScale9) {
    // Callers make sure that a background exists. As its child, the icon scales with it on a
    // press; the given order counts on a scale-9 background only.
    if (_bgSprite)
        _bgSprite->addChild(icon);
    else
        _bgScale9->addChild(icon, zOrderOnScale9);
}

Sprite* BaseButton::makeIcon(const std::string& frameName, float scale) const {
    if (!background())
        return nullptr;
    Sprite* icon = Sprite::createWithSpriteFrameName(frameName);
    if (icon)
        icon->setScale(scale);
    return icon;
}

void BaseButton::setMiddleImg(const std::string& frameName, float scale) {
    if (Sprite* icon = makeIcon(frameName, scale)) {
        const Size size = getBtnSize();
        // Sits 20 left of the centre: x 80 on a button 200 wide.
        icon->setPosition(size.width / 2 - 20, size.height / 2);
        addIcon(icon, 10);
    }
}

void BaseButton::setTailImg(const std::string& frameName, float scale) {
    if (Sprite* icon = makeIcon(frameName, scale)) {
        const Size size = getBtnSize();
        // Uses the icon's unscaled width: an icon 40 wide on a button 200 wide is centred at x
        // 182, so at scale 1 it sticks out by 2.
        icon->setPosition(size.width - icon->getContentSize().width / 2 + 2, size.height / 2 + 1);
        addIcon(icon, 10);
    }
}

void BaseButton::setTailImgAndValue(const std::string& frameName, const std::string& value, float scale) {
    if (!background())
        return;
    const Size size = getBtnSize();
    Label* valueLabel = Label::createWithTTF(value, fontFile(), 20);
    valueLabel->setColor(Color3B(10, 10, 10));
    valueLabel->setAnchorPoint(Vec2(1, 0.5f));
    valueLabel->setPosition(size.width - 15, size.height / 2);
    if (Sprite* icon = makeIcon(frameName, scale)) {
        icon->setAnchorPoint(Vec2(1, 0.5f));
        // The icon ends 5 left of the value. On a button 200 wide with a value 50 wide, the value
        // covers 135 to 185 and the icon's right edge is at 130.
        icon->setPosition(size.width - valueLabel->getContentSize().width - 20, size.height / 2);
        addIcon(icon, 11);
    }
    addIcon(valueLabel, 11);
}

void BaseButton::setNode(Node* node) {
    if (_customNode)
        removeChildByTag(kCustomNodeTag, true);
    _customNode = node;
    if (node)
        addChild(node, 1, kCustomNodeTag);
}

Size BaseButton::getBtnSize() const {
    // The sprite's content size leaves out its scale, so icon places and the touch area do not
    // shift while the button is drawn pressed.
    if (_bgSprite)
        return _bgSprite->getContentSize();
    if (_bgScale9)
        return _bgScale9->getBoundingBox().size;
    return Size::ZERO;
}

// --- state ---

void BaseButton::setBtnEnabled(bool enabled) {
    _enabled = enabled;
    _state = enabled ? State_Default : State_Disabled;
    updateState();
}

void BaseButton::openListProcess() {
    _listMode = true;
    if (_listener)
        _listener->setSwallowTouches(false);
}

void BaseButton::setSelected(bool selected) {
    _selected = selected;
    // Shows the active look at once, with or without check mode; check mode decides whether that
    // look survives the end of a tap.
    _state = selected ? State_Active : State_Default;
    updateState();
}

void BaseButton::updateState() {
    switch (_state) {
    case State_Active:
        actHandle();
        break;
    case State_Default:
        defHandle();
        break;
    case State_Disabled:
        disHandle();
        break;
    default:
        break;
    }
}

void BaseButton::defHandle() {
    Node* bg = background();
    if (!bg) {
        ENGINE_LOGD(kTag, "--BaseButton::defHandle----not fint btn init");
        return;
    }
    switch (_type) {
    case ButtonType_Scale:
        bg->setScale(1.0f);
        break;
    case ButtonType_Gray:
        bg->setColor(Color3B(255, 255, 255));
        break;
    case ButtonType_Actimg:
        // Changing images needs a plain sprite; on a scale-9 background this returns before the
        // hook is called.
        if (!_bgSprite) {
            ENGINE_LOGD(kTag, "--BaseButton::defHandle----not fint btn init ButtonType_Actimg");
            return;
        }
        _bgSprite->setSpriteFrame(_normalName);
        break;
    }
    if (_defaultHook)
        _defaultHook(this);
}

void BaseButton::actHandle() {
    Node* bg = background();
    if (!bg) {
        ENGINE_LOGD(kTag, "--BaseButton::actHandle----not fint btn init");
        return;
    }
    switch (_type) {
    case ButtonType_Scale:
        // _touchInvalid holds back the scaling only; the active hook below still runs.
        if (!_touchInvalid)
            bg->setScale(_actScale);
        break;
    case ButtonType_Gray: {
        // Clamped before the cast, which would otherwise wrap: 300 becomes 255 and -5 becomes 0.
        const auto g = static_cast<uint8_t>(_actGray < 0 ? 0 : (_actGray > 255 ? 255 : _actGray));
        bg->setColor(Color3B(g, g, g));
        break;
    }
    case ButtonType_Actimg:
        if (!_bgSprite) {
            ENGINE_LOGD(kTag, "--BaseButton::actHandle----not fint btn init   ButtonType_Actimg");
            return;
        }
        // Without a pressed image the normal one stays, so the press shows only through the hook.
        _bgSprite->setSpriteFrame(_pressedName.empty() ? _normalName : _pressedName);
        break;
    }
    if (_activeHook)
        _activeHook(this);
}

void BaseButton::disHandle() {
    // The disabled state has no look of its own: what was drawn last stays unless the hook changes
    // it.
    if (_disabledHook)
        _disabledHook(this);
}

// --- touch ---

bool BaseButton::isTouchButton(Touch* touch) const {
    Node* bg = background();
    if (!isVisible() || !bg || !touch)
        return false;
    // In the background's own space its position, scale and parents are already accounted for, so
    // the test is a plain rectangle with its edges included.
    const Vec2 p = bg->convertToNodeSpace(touch->getLocation());
    const Size size = getBtnSize();
    return p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
}

bool BaseButton::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    if (!isVisible())
        return false;
    const bool inside = isTouchButton(touch);
    if (_listMode) {
        _moved = false;
        // The start point and a cleared _moved give each touch its own drag measurement.
        _touchStart = touch->getLocation();
    }
    if (inside)
        _state = State_Active;
    updateState();
    // False leaves the touch to others, and this button then gets no move or end for it.
    return inside;
}

void BaseButton::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    if (_listMode) {
        const bool wasMoved = _moved;
        // Once past 4 units _moved stays set for this touch, so sliding back does not revive the
        // tap: a slip of 3 still taps, one of 5 does not.
        if (_touchStart.distance(touch->getLocation()) > kListMoveLimit)
            _moved = true;
        // The look drops to default only at the moment the drag is recognised.
        if (_moved && !wasMoved)
            _state = State_Default;
    }
    // Runs on every move, so the state's hook is called repeatedly during one touch and must bear
    // that.
    updateState();
}

void BaseButton::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    // A drag in a list is no tap: there is no callback, and onTouchMoved has already put the
    // default look back.
    if (_listMode && _moved)
        return;
    // The look is reset before the callback, so whatever the callback sets, such as setSelected,
    // is not overwritten here.
    _state = (_checkMode && _selected) ? State_Active : State_Default;
    updateState();
    // The finger must be lifted on the button. Outside list mode it may leave and return in
    // between, as only the release point counts.
    if (_callback && isTouchButton(touch)) {
        // The callback may remove the button: the pool frees it after this handler.
        retain();
        autorelease();
        _callback(this);
    }
}
