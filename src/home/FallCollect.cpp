/*
 * Flies one reward drop and pays it out a single time. `setData` builds the icon, its touch
 * listener and a physics box, gives the box a random kick and starts the per-frame update.
 * `update` watches for the drop coming to rest and counts down to collection, while a tap on the
 * icon collects sooner. Both ways meet in `collect`, where the `collected` flag stops a second
 * payout, and finish in `deleteMe`. Rest, collection and destruction all let go of the physics
 * body through `dropBody`.
 */
#include "src/home/FallCollect.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Random.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/SoundCtrl.h"

using namespace engine;

FallCollect* FallCollect::create() {
    return createWithInit(new FallCollect);
}

FallCollect::~FallCollect() {
    // Covers a drop destroyed while still in flight; after rest or collection the body is already
    // null and this does nothing.
    dropBody();
}

const char* FallCollect::iconOf(_FallType type) {
    switch (type) {
    case FallType_Money:
        return "ico_money.png";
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
    }
    return "ico_money.png";
}

void FallCollect::setData(_FallType type, int value, const Vec2& position, Node* parent, Callback callback) {
    setfallType(type);
    setfallValue(value);
    collectCallback = std::move(callback);

    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    touchListener->onTouchMoved = [](Touch*, Event*) {};
    touchListener->onTouchEnded = [](Touch*, Event*) {};
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);

    icon = Sprite::createWithSpriteFrameName(iconOf(type));
    if (icon)
        addChild(icon);
    if (parent)
        parent->addChild(this, kZOrder);
    setPosition(position);

    const Size size = icon ? icon->getContentSize() : Size();
    body = PhysicsBody::createBox(size, PHYSICSBODY_MATERIAL_DEFAULT, Vec2(1, 1));
    // The pointer is kept beyond this call, so the node takes its own reference; `dropBody` gives
    // it back.
    body->retain();
    body->setMass(kMass);
    body->setRotationEnable(false);
    // Gravity belongs to the whole world, so this changes it for the other bodies of the running
    // scene too.
    if (PhysicsWorld* world = PhysicsWorld::ofRunningScene())
        world->setGravity(Vec2(0, kGravityY));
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
    // `% 30` plus 1 gives 1 to 30, so neither part of the kick is zero. With r1 = 44 and r2 odd, x
    // is (14 + 1) * 10000 = 150000, turned to -150000; y stays positive, so a drop starts upwards
    // to the left or right.
    float x = static_cast<float>((r1 % 30) + 1) * kImpulseStep;
    if (r2 % 2 != 0)
        x = -x;
    const float y = static_cast<float>((r3 % 30) + 1) * kImpulseStep;
    body->applyImpulse(Vec2(x, y));
    body->attachToNode(this);
    scheduleUpdate();
}

// May be called repeatedly: nulling `body` makes later calls return at once. The body leaves the
// world before the reference is released, since that release may be the last.
void FallCollect::dropBody() {
    if (!body)
        return;
    body->removeFromWorld();
    body->release();
    body = nullptr;
}

void FallCollect::update(float dt) {
    if (!landed) {
        const Vec2 now = getPosition();
        // Rest means the same position in two successive updates. Without an icon this branch is
        // skipped, which also holds after `collect` has nulled it, so a drop tapped in flight does
        // not start bobbing.
        if (icon && now.x == lastPosition.x && now.y == lastPosition.y) {
            // At rest: the body leaves the world and the icon bobs for ever (6 s a cycle).
            dropBody();
            landed = true;
            ActionInterval* up = EaseSineOut::create(MoveBy::create(kBobTime, Vec2(0, kBobHeight)));
            ActionInterval* down = EaseSineOut::create(MoveBy::create(kBobTime, Vec2(0, -kBobHeight)));
            // The icon goes to +10, back to 0, to -10 and back to 0, so a cycle adds no drift. It
            // moves inside the node, whose own position stays where the drop landed.
            icon->runAction(RepeatForever::create(Sequence::create(up, up->reverse(), down, down->reverse())));
        } else {
            lastPosition = now;
        }
    }
    // Counts in flight as well as at rest, so a drop that keeps moving is still collected in time.
    autoCollectCountdown -= dt;
    if (autoCollectCountdown <= 0) {
        autoCollectCountdown = 100000;
        // Kept as the last statement: the callback may free this node by the time `collect`
        // returns.
        collect();
    }
}

bool FallCollect::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    if (!icon || !isTouchMe(touch))
        return false;
    collect();
    return true;
}

bool FallCollect::isTouchMe(Touch* touch) const {
    if (!icon || !touch)
        return false;
    // Converting into the icon's own space makes the tappable area follow the bobbing.
    const Vec2 local = icon->convertToNodeSpace(touch->getLocation());
    const Size size = icon->getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

void FallCollect::collect() {
    if (collected)
        return;
    // Set before the callback runs, so a callback that calls `collect` again returns at once and
    // pays nothing more.
    collected = true;
    dropBody();
    // The callback may drop the creator's last link to this node.
    const RefPtr<FallCollect> self(this);
    if (collectCallback) {
        // A local copy keeps the running function alive even if the callback replaces
        // `collectCallback`.
        const Callback callback = collectCallback;
        callback(this);
    }
    // Has to come before the removal sequence below is started, or it would stop that too and the
    // node would stay.
    stopAllActions();
    if (icon) {
        icon->removeFromParentAndCleanup(true);
        icon = nullptr;
    }

    const std::string resPath = GameManager::getInstance()->getresPath();
    const std::string burst = resPath + "animation/xingxing.ExportJson";
    // Registered once and kept: every collect plays the same burst, and reading the file again would parse
    // it in the frame of the tap.
    ArmatureDataManager* armatures = ArmatureDataManager::getInstance();
    if (armatures->getFileReferenceCount(burst) == 0)
        armatures->addArmatureFileInfo(burst);
    starArmature = Armature::create("xingxing");
    if (starArmature) {
        addChild(starArmature);
        starArmature->getAnimation()->playWithIndex(0);
    }

    Label* label =
        Label::createWithTTF("+" + std::to_string(fallValue), gameFontFile(), 20, Size::ZERO, TextHAlignment::CENTER);
    if (label) {
        addChild(label);
        label->runAction(MoveBy::create(kLabelTime, Vec2(0, kLabelRise)));
    }
    // The wait equals the label's rise, so the node goes when the label reaches its top.
    runAction(Sequence::create(DelayTime::create(kLabelTime), CallFunc::create([this] { deleteMe(); })));
    SoundCtrl::getInstance()->playEffect(Effect_CollectStar, false);
}

void FallCollect::deleteMe() {
    // Reached from this node's own action: the pool frees it after the step.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}
