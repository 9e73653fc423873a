#include "src/home/FallCollect.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/ui/SoundCtrl.h"

using namespace engine;

namespace {
const char* const kTag = "FallCollect";
// The count-down once it has run out, so it never fires again.
constexpr float kSpentCountdown = 100000.f;
} // namespace

FallCollect* FallCollect::create() {
    return createWithInit(new FallCollect);
}

FallCollect::~FallCollect() {
    if (body) {
        body->removeFromWorld();
        body->release();
    }
}

const char* FallCollect::iconOf(_FallType type) {
    switch (type) {
    case FallType_Exp:
        return "ico_head.png";
    case FallType_Stamina:
        return "ico_stamina.png";
    case FallType_KValue:
        return "ico_kv.png";
    case FallType_CoupleStar:
        return "star_04.png";
    case FallType_Heart5:
    case FallType_Heart6:
        return "heart_04.png";
    case FallType_Star:
        return "star_05.png";
    case FallType_Heart:
        return "heart_05.png";
    default:
        return "ico_money.png";
    }
}

void FallCollect::setData(_FallType type, int value, const Vec2& position, Node* parent,
                          const CollectCallback& callback) {
    setfallType(type);
    setfallValue(value);
    collectCallback = callback;

    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* touch, Event*) {
        if (!icon || !isTouchMe(touch))
            return false;
        collect();
        return true;
    };
    touchListener->onTouchMoved = [](Touch*, Event*) {};
    touchListener->onTouchEnded = [](Touch*, Event*) {};
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);

    icon = Sprite::createWithSpriteFrameName(iconOf(type));
    if (!icon) {
        ENGINE_LOGW(kTag, "no icon frame %s; the drop shows an empty sprite", iconOf(type));
        icon = Sprite::create();
    }
    addChild(icon);
    if (parent)
        parent->addChild(this, 10);
    setPosition(position);

    body = PhysicsBody::createBox(icon->getContentSize(), PHYSICSBODY_MATERIAL_DEFAULT, Vec2(1, 1));
    body->retain();
    body->setMass(1000);
    body->setRotationEnable(false);
    PhysicsWorld* world = PhysicsWorld::forScene(getScene());
    if (!world)
        world = PhysicsWorld::ofRunningScene();
    if (world)
        world->setGravity(Vec2(0, kGravityY));
    else
        ENGINE_LOGW(kTag, "no physics world for the drop of %d; it waits for one", value);
    body->setCategoryBitmask(1);
    body->setContactTestBitmask(1);
    body->setCollisionBitmask(1);
    body->setGroup(-2);
    if (PhysicsShape* shape = body->getShape(0)) {
        shape->setRestitution(0.42f);
        shape->setFriction(0.2f);
        shape->setDensity(1.0f);
    }
    body->setGravityEnable(true);
    const long r1 = Random::lrand48();
    const long r2 = Random::lrand48();
    const long r3 = Random::lrand48();
    float pushX = static_cast<float>((r1 % 30 + 1) * 10000);
    if (r2 % 2 != 0)
        pushX = -pushX;
    body->applyImpulse(Vec2(pushX, static_cast<float>((r3 % 30 + 1) * 10000)));
    body->attachToNode(this);
    scheduleUpdate();
}

void FallCollect::update(float dt) {
    if (!landed) {
        if (icon && getPosition() == lastPosition) {
            dropBody();
            landed = true;
            auto* up = EaseSineOut::create(MoveBy::create(1.5f, Vec2(0, 10)));
            auto* down = EaseSineOut::create(MoveBy::create(1.5f, Vec2(0, -10)));
            icon->runAction(RepeatForever::create(Sequence::create(up, up->reverse(), down, down->reverse())));
        } else {
            lastPosition = getPosition();
        }
    }
    autoCollectCountdown -= dt;
    if (autoCollectCountdown <= 0) {
        autoCollectCountdown = kSpentCountdown;
        collect();
    }
}

void FallCollect::dropBody() {
    if (!body)
        return;
    body->removeFromWorld();
    body->release();
    body = nullptr;
}

void FallCollect::collect() {
    if (collected)
        return;
    collected = true;
    dropBody();
    // The callback may drop the creator's last reference to this node: keep it for the rest of the call.
    RefPtr<FallCollect> keep(this);
    if (collectCallback)
        collectCallback(this);
    stopAllActions();
    if (icon) {
        icon->removeFromParentAndCleanup(true);
        icon = nullptr;
    }
    Label* label = Label::createWithTTF("+" + std::to_string(fallValue),
                                        GameManager::getInstance()->getresPath() + "fonts/fangzhengzhjt.ttf", 20);
    label->setAlignment(TextHAlignment::CENTER);
    addChild(label);
    label->runAction(
        Sequence::create(MoveBy::create(kLabelRiseTime, Vec2(0, 40)), CallFunc::create([this] { deleteMe(); })));
    SoundCtrl::getInstance()->playEffect(Effect_CollectStar, false);
}

void FallCollect::deleteMe() {
    removeFromParentAndCleanup(true);
}

bool FallCollect::isTouchMe(Touch* touch) const {
    if (!icon || !touch)
        return false;
    const Vec2 local = icon->convertToNodeSpace(touch->getLocation());
    const Size size = icon->getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}
