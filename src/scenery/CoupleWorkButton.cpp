/*
 * Puts an animated heart on a scenery node and turns a tap on it into a phone-book pop for one
 * relation type. createButton filters the request, then initView builds the icon and its touch
 * listener. The icon holds the button as its user object and the listener is bound to the icon,
 * which is why the listener's lambdas can capture a plain this. The relation type is stored only
 * as the icon's tag, and onTouchEnded reads it back from there.
 */
#include "src/scenery/CoupleWorkButton.h"

#include <string>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "src/app/GameManager.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/store/UserDB.h"

namespace {

const char* const kTag = "CoupleWorkButton";

std::string heartFile(const char* name) {
    return GameManager::getInstance()->getresPath() + "animation/" + name + ".ExportJson";
}

} // namespace

CoupleWorkButton* CoupleWorkButton::createButton(engine::Node* parent, HomeScene* scene, RelationDataType type,
                                                 const engine::Vec2& position) {
    if (type != 1 && type != 2 && type != 3 && type != 6)
        return nullptr;
    // Both tests come before the button is built, so a refused request registers no armature
    // files.
    if (!parent || UserDB::getInstance()->getMainTaskId() < kFirstMainTask)
        return nullptr;
    CoupleWorkButton* button = new CoupleWorkButton;
    // Autoreleased: the icon holds it; without an icon the pool frees it.
    button->autorelease();
    button->setMHomeScene(scene);
    button->initView(parent, type, position);
    // A missing icon means initView failed; the button can still be read here because the pool has
    // not drained yet.
    return button->icon ? button : nullptr;
}

std::vector<std::string> CoupleWorkButton::armatureFiles() {
    return {heartFile(kRedHeart), heartFile(kBlueHeart)};
}

// Registration has to happen before initView, whose Armature::create looks the heart up by name.
CoupleWorkButton::CoupleWorkButton() {
    engine::ArmatureDataManager* data = engine::ArmatureDataManager::getInstance();
    for (const std::string& file : armatureFiles())
        data->addArmatureFileInfo(file);
}

// The file names are built again here, so they match the registered ones only while getresPath
// still gives the same path.
CoupleWorkButton::~CoupleWorkButton() {
    engine::ArmatureDataManager* data = engine::ArmatureDataManager::getInstance();
    for (const std::string& file : armatureFiles())
        data->removeArmatureFileInfo(file);
}

void CoupleWorkButton::initView(engine::Node* parent, RelationDataType type, const engine::Vec2& position) {
    if (!parent)
        return;
    const char* name = (type == 1 || type == 6) ? kRedHeart : kBlueHeart;
    engine::Armature* heart = engine::Armature::create(name);
    if (!heart) {
        ENGINE_LOGW(kTag, "no armature %s; no couple-work button", name);
        return;
    }
    icon = heart;
    heart->getAnimation()->play("wait");
    // Lowers the icon by its own height: y 300 with a height of 80 gives 220.
    heart->setPosition(position.x, position.y - heart->getContentSize().height);
    heart->setTag(type);
    // The icon keeps the button: both go with the scenery.
    heart->setUserObject(this);
    parent->addChild(heart);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, heart);
}

// Only the size of the bounding box is used, not its position in the parent. A box of 80 by 100
// gives x from -40 to 40 and y from 50 to 150, measured from the anchor.
engine::Rect CoupleWorkButton::getBtnRect() const {
    if (!icon)
        return engine::Rect();
    const engine::Rect box = icon->getBoundingBox();
    const float w = box.size.width;
    const float h = box.size.height;
    return engine::Rect(-w / 2, h / 2, w, h);
}

bool CoupleWorkButton::inside(const engine::Touch* touch) const {
    return icon && touch && getBtnRect().containsPoint(icon->convertToNodeSpaceAR(touch->getLocation()));
}

bool CoupleWorkButton::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    return inside(touch);
}

void CoupleWorkButton::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}

// The touch must end inside as well as begin there, so sliding off the icon cancels the tap. The
// relation type is set before the pop is created, so that the phone book opens for it.
void CoupleWorkButton::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    (void)event;
    if (!inside(touch) || !homeScene)
        return;
    BottomBar* bar = homeScene->getM_BottomBar();
    if (!bar)
        return;
    bar->setM_RelationType(static_cast<RelationDataType>(icon->getTag()));
    bar->createPhonePop(0.1f);
}
