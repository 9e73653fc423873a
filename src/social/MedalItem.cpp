/*
 * Builds a medal slot once in init and then reacts to touches. Init chooses the icon picture from
 * the owned and new flags, stacks plate, name and optional pulse around it, keeps the about text
 * and binds a touch listener to the icon. Later touches go through onTouchBegan, which tests the
 * icon's bounds and asks the card's edit state before creatAbout hands the text to the scene.
 */
#include "src/social/MedalItem.h"

#include "engine/actions/IntervalActions.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/social/BadgePop.h"
#include "src/social/SocialUi.h"
#include "src/ui/GameScene.h"
#include "src/util/Tools.h"

namespace {
const engine::Vec2 kIconPosition(0, 13);
} // namespace

MedalItem* MedalItem::createMedalItem(GameScene* scene, const std::string& icon, bool owned, bool isNew,
                                      const std::string& name, const std::string& about) {
    return engine::createWithInit(new MedalItem, scene, icon, owned, isNew, name, about);
}

MedalItem::~MedalItem() = default;

bool MedalItem::init(GameScene* scene, const std::string& icon, bool owned, bool isNew, const std::string& name,
                     const std::string& about) {
    if (!engine::Node::init())
        return false;
    _scene = scene;
    _owned = owned;
    _isNew = isNew;

    // An owned medal that is also new still starts gray, so the colour pulse added below stands
    // out against it.
    _icon = owned && !isNew ? engine::Sprite::createWithSpriteFrameName(icon) : Tools::createSpiteGray(icon.c_str());
    if (!_icon)
        _icon = engine::Sprite::create(); // logged by the maker; the slot keeps its plate and name
    _icon->setScale(kIconScale);
    _icon->setPosition(kIconPosition);
    addChild(_icon);

    engine::Scale9Sprite* plate = SocialUi::scale9("medal_info_bg.png", engine::Size(80, 22));
    plate->setPosition(0, -35);
    addChild(plate);
    engine::Label* label = SocialUi::label(name, 15);
    label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setPosition(0, -36);
    addChild(label);

    if (isNew) {
        _pulse = SocialUi::sprite(icon);
        _pulse->setScale(kIconScale);
        _pulse->setPosition(kIconPosition);
        _pulse->setOpacityModifyRGB(true);
        _pulse->setOpacity(0);
        // The first fade climbs from 0 to 255; later rounds swing between 50 and 255, one second
        // for each full round.
        _pulse->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeTo::create(kPulseTime, 255), engine::FadeTo::create(kPulseTime, 50))));
        addChild(_pulse);
    }

    _about = about;

    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    // The touch stays available to listeners behind the icon even after this slot claims it.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return onTouchBegan(touch); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, _icon);
    return true;
}

bool MedalItem::onTouchBegan(engine::Touch* touch) {
    if (!touch)
        return false;
    // Node space undoes the icon's position and 0.9 scale, so the point compares directly with the
    // unscaled content size; the edges count as inside.
    const engine::Vec2 p = _icon->convertToNodeSpace(touch->getLocation());
    const engine::Size size = _icon->getContentSize();
    if (p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height)
        return false;
    // Without a card the text shows too. While editing, the touch is still claimed, only without a
    // bubble.
    if (!_badgePop || !_badgePop->isEditData())
        creatAbout();
    return true;
}

void MedalItem::creatAbout() {
    if (_scene)
        _scene->showDialog(_about);
}
