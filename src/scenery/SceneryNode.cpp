#include "src/scenery/SceneryNode.h"

#include <algorithm>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/scenery/PointTask.h"
#include "src/social/EmailPop.h"
#include "src/task/GuideManager.h"
#include "src/task/TaskText.h"
#include "src/ui/BaseButton.h"
#include "src/ui/SoundCtrl.h"

namespace {
const char* const kTag = "SceneryNode";
const char* const kLockImage = "btn_lock.png";
const char* const kStarImage = "btn_star.png";
const char* const kStarArmature = "xing_xing3";
const char* const kCollectMovement = "collect";

// The node type and action type of a type word that builds no picture; false for a word that is none.
bool typeOfWord(const std::string& typ, _NodeType& node, _ActType& act) {
    struct Word {
        const char* word;
        _NodeType node;
        _ActType act;
    };
    static const Word words[] = {
        {"pointer", NodeType_Pointer, ActType_Pointer},
        {"singlepointer", NodeType_SinglePointer, ActType_SinglePointer},
        {"person", NodeType_Person, ActType_None},
        {"call", NodeType_Call, ActType_None},
        {"car", NodeType_Car, ActType_Car},
        {"rubbish", NodeType_Rubbish, ActType_Rubbish},
    };
    for (const Word& w : words) {
        if (typ == w.word) {
            node = w.node;
            act = w.act;
            return true;
        }
    }
    return false;
}

// The action type of an action word; false for a word that is none.
bool actionOfWord(const std::string& act, _ActType& type) {
    if (act == "scene")
        type = ActType_Scene;
    else if (act == "collection")
        type = ActType_Collection;
    else if (act == "list" || act == "list_car" || act == "list_bus" || act == "list_plane")
        type = ActType_List;
    else if (act == "email")
        type = ActType_Email;
    else
        return false;
    return true;
}

// Registers an armature file afresh ("remove, then add" keeps one reference) and makes the armature.
engine::Armature* freshArmature(const std::string& file, const std::string& name) {
    engine::ArmatureDataManager* data = engine::ArmatureDataManager::getInstance();
    data->removeArmatureFileInfo(file);
    data->addArmatureFileInfo(file);
    return engine::Armature::create(name);
}
} // namespace

SceneryNode* SceneryNode::create() {
    return engine::createWithInit(new SceneryNode);
}

SceneryNode::~SceneryNode() = default;

void SceneryNode::initNode(const std::string& typ, const engine::Vec2& pos, const engine::Size& scale,
                           const engine::Vec2& anchor, const std::string& pat, const std::string& act,
                           const std::string& cmd, const std::string& ani) {
    setactionType(ActType_None);
    setPosition(pos);
    setScaleX(scale.width);
    setScaleY(scale.height);
    setactionCommand(cmd);
    setaniCmd(ani);
    setpath(pat);

    if (act == "furniture" || act == "car") {
        furnitureShowManager(typ, anchor, act, cmd);
    } else if (typ == "png") {
        setnodeType(NodeType_Png);
        makeButton(pat, anchor, true, false);
    } else if (typ == "ani") {
        setnodeType(NodeType_Ani);
        animalShowManager(anchor);
    } else if (typ == "btn") {
        setnodeType(NodeType_Btn);
        btnImage = pat;
        makeButton(pat, anchor, false, act == "email");
        if (button)
            GuideManager::getInstance()->setReferNode_VecBtn(button->getButtonSpriteBg(), cmd);
    } else {
        _NodeType node = NodeType_None;
        _ActType type = ActType_None;
        if (typeOfWord(typ, node, type)) {
            setnodeType(node);
            setactionType(type);
            if (node == NodeType_Rubbish)
                rubbishShowManager(anchor);
        }
    }
    _ActType type = ActType_None;
    if (actionOfWord(act, type))
        setactionType(type);
    setactionTypeStr(act);

    schedule([this](float dt) { updateWaitAni(dt); }, kWaitInterval, "wait ani");
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return aniSpriteTouchBegan(touch, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void SceneryNode::makeButton(const std::string& picture, const engine::Vec2& anchor, bool listMode, bool isEmail) {
    button =
        BaseButton::createButton(ButtonType_Scale, picture, "", [this](engine::Ref* sender) { clickNode(sender); });
    if (!button) {
        ENGINE_LOGW(kTag, "no button picture %s on scenery %d", picture.c_str(), getsceneyrID());
        return;
    }
    if (listMode) {
        if (engine::Sprite* bg = button->getButtonSpriteBg())
            bg->setAnchorPoint(anchor);
        button->openListProcess();
        button->setActScale(1.0f);
    }
    if (isEmail)
        button->setTag(kEmailTag);
    addChild(button);
    if (listMode)
        nodeSize = button->getBtnSize();
}

void SceneryNode::furnitureShowManager(const std::string& typ, const engine::Vec2& anchor, const std::string& act,
                                       const std::string& cmd) {
    (void)cmd;
    furnitureSlot = true;
    isCarSlot = act == "car";
    slotAnchor = anchor;
    if (typ == "png")
        setnodeType(NodeType_Png);
    else if (typ == "ani")
        setnodeType(NodeType_Ani);
}

void SceneryNode::animalShowManager(const engine::Vec2& anchor) {
    const std::string name = getpath();
    if (name.empty())
        return;
    aniArmature = freshArmature(GameManager::getInstance()->getresPath() + "animation/" + name + ".ExportJson", name);
    if (!aniArmature)
        return;
    if (anchor.x >= 0 && anchor.y >= 0)
        aniArmature->setAnchorPoint(anchor);
    addChild(aniArmature);
    nodeSize = aniArmature->getContentSize();
    if (GameManager::getInstance()->getCurVisitOtherPeopleApartment())
        setactionType(ActType_Fitment);
}

void SceneryNode::rubbishShowManager(const engine::Vec2& anchor) {
    rubbishButton =
        BaseButton::createButton(ButtonType_Scale, getpath(), "", [this](engine::Ref* sender) { clickNode(sender); });
    if (!rubbishButton)
        return;
    if (engine::Sprite* bg = rubbishButton->getButtonSpriteBg()) {
        if (anchor.x >= 0 && anchor.y >= 0)
            bg->setAnchorPoint(anchor);
    }
    rubbishButton->openListProcess();
    rubbishButton->setActScale(1.0f);
    addChild(rubbishButton);
    // Shown only while the apartment holds that garbage.
    const std::vector<int> garbage = getRubishData();
    const int id = TaskText::number(getactionCommand());
    rubbishButton->setVisible(std::find(garbage.begin(), garbage.end(), id) != garbage.end());
}

// ---- taps --------------------------------------------------------------------------------------

void SceneryNode::clickNode(engine::Ref* sender) {
    const engine::Node* node = dynamic_cast<engine::Node*>(sender);
    if (callback && !(node && node->getTag() == kEmailTag)) {
        // The layer may rebuild the node's children from the callback: keep the node for the call.
        const engine::RefPtr<SceneryNode> self(this);
        callback(this);
        return;
    }
    openMailBox();
}

void SceneryNode::openMailBox() {
    if (!homeScene) {
        ENGINE_LOGW(kTag, "mail box asked for on scenery %d without a home scene", getsceneyrID());
        return;
    }
    EmailPop* box = EmailPop::create();
    if (!box)
        return;
    box->setHomeScene(homeScene);
    box->show(homeScene, PopAction_Scale);
}

// ---- point-task marker -------------------------------------------------------------------------

void SceneryNode::startPoint(std::shared_ptr<PData> record) {
    // An old marker would stay tappable with a stale pointer: it goes first, silently.
    if (pointTask) {
        pointTask->removeFromParentAndCleanup(true);
        pointTask = nullptr;
    }
    pointTask = PointTask::createPointTask(std::move(record), [this](engine::Ref* sender) { clickNode(sender); });
    if (pointTask)
        addChild(pointTask);
}

void SceneryNode::endPoint() {
    SoundCtrl::getInstance()->playEffect(Effect_PointDone, false);
    if (!pointTask)
        return;
    pointTask->removeFromParentAndCleanup(true);
    pointTask = nullptr;
}

PData* SceneryNode::getPData() const {
    return pointTask ? pointTask->getM_pData() : nullptr;
}

// ---- following ---------------------------------------------------------------------------------

void SceneryNode::setPointerTarget(engine::Node* target, const engine::Vec2& offset) {
    pointerTarget = target;
    pointerOffset = offset;
}

void SceneryNode::updataPos() {
    if (!pointerTarget)
        return;
    // A target scaled to 0 has no point to follow on that axis but its origin.
    const double sx = pointerTarget->getScaleX();
    const double sy = pointerTarget->getScaleY();
    const engine::Vec2 local(sx != 0 ? static_cast<float>(pointerOffset.x * (1.0 / sx)) : 0.f,
                             sy != 0 ? static_cast<float>(pointerOffset.y * (1.0 / sy)) : 0.f);
    setPosition(pointerTarget->convertToWorldSpace(local));
}

// ---- buttons -----------------------------------------------------------------------------------

void SceneryNode::lockButton(bool lock) {
    if (button && !btnImage.empty())
        button->setButtonImg(lock ? kLockImage : btnImage, "");
    setisLock(lock);
}

void SceneryNode::setIsHaveTask(bool has) {
    hasTask = has;
    if (!button)
        return;
    if (has) {
        if (!button->getChildByTag(kTaskStarTag)) {
            const std::string file = GameManager::getInstance()->getresPath() + "animation/xing_xing3.ExportJson";
            if (engine::Armature* star = freshArmature(file, kStarArmature)) {
                star->getAnimation()->playWithIndex(0, -1, -1);
                button->addChild(star, 0, kTaskStarTag);
            }
        }
        button->setButtonImg(kStarImage, "");
    } else {
        button->removeChildByTag(kTaskStarTag);
        button->setButtonImg(btnImage, "");
    }
}

int SceneryNode::getLocationId() const {
    if (getactionType() != ActType_Scene)
        return -1;
    const std::string cmd = getactionCommand();
    if (cmd == "back")
        return GameManager::getInstance()->getcurLocationId() / 10 * 10;
    const int id = TaskText::number(cmd);
    return id == 0 ? -1 : id;
}

void SceneryNode::playCollecting() {
    ++collectingPlays;
    if (!aniArmature)
        return;
    const engine::ArmatureData* data = aniArmature->getArmatureData();
    if (!data || !data->animation.getMovement(kCollectMovement))
        return;
    aniArmature->getAnimation()->play(kCollectMovement, -1, 0);
}

void SceneryNode::clearPerson() {
    if (getnodeType() == NodeType_Person)
        removeAllChildrenWithCleanup(true);
}

// ---- furniture slots ---------------------------------------------------------------------------

void SceneryNode::showBuyButton() {
    if (furnitureSlot)
        buyButtonShown = true;
}

void SceneryNode::hideBuyButton() {
    if (furnitureSlot)
        buyButtonShown = false;
}

void SceneryNode::changeFurnitureUI(const std::string& imageKey) {
    if (furnitureSlot)
        furniturePreview = imageKey;
}

void SceneryNode::updataFurnitureUI() {
    if (!furnitureSlot)
        return;
    furniturePreview.clear();
    ++furnitureRefreshes;
}

// ---- idle --------------------------------------------------------------------------------------

void SceneryNode::updateWaitAni(float dt) {
    if (!aniArmature || getaniCmd().empty())
        return;
    waitTime -= dt;
}

bool SceneryNode::aniSpriteTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    return false;
}
