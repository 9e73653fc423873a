/*
 * Builds one item of a scenery from the words of its record: a picture, an armature, a button, a
 * furniture slot, a rubbish pile, or a bare position for pointers, persons and cars. initNode
 * picks the builder by these words and sets the action type. Taps on pictures, buttons, rubbish
 * and the task marker go through clickNode, those on armatures through aniSpriteTouchBegan, and
 * both hand the node to one callback; a furniture slot's own buttons open the furniture bar
 * instead. Slots are redrawn from the shown furniture of the player or of the visited one, and a
 * timer plays idle movements.
 */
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
#include "src/scenery/SceneryLayer.h"
#include "src/social/EmailPop.h"
#include "src/store/FurnitureDB.h"
#include "src/store/UserDB.h"
#include "src/store/VisitUserDB.h"
#include "src/task/GuideManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/SoundCtrl.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {

// The word that makes a person node a seat.
const char* const kSeat = "sit";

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
    // The list words share one type; which of them it was stays readable in the action type string
    // that initNode stores.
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

// Touch sounds by armature name.
struct AnimalSound {
    const char* name;
    EffectSoundName effect;
};
// Names must match whole. The furniture names have the form of the keys built in
// updataFurnitureUI: furniture_12_6_1 is location 12, position 6, index 1.
const AnimalSound kAnimalSounds[] = {
    {"dh_s_miaomi", Effect_Cat},      {"dh_s_wangcai", Effect_Dog},     {"furniture_12_6_1", Effect_Cat},
    {"furniture_31_6_1", Effect_Dog}, {"furniture_93_7_1", Effect_Dog},
};

// A "pat" of a downloaded scenery file stays under the resource folder: no "..", no root, no drive.
bool confinedPath(const std::string& pat) {
    if (pat.empty() || pat[0] == '/' || pat[0] == '\\')
        return false;
    if (pat.find("..") != std::string::npos)
        return false;
    return !(pat.size() >= 2 && pat[1] == ':');
}

// pat without its folders up to the first "/" and without everything from its first ".".
std::string armatureName(const std::string& pat) {
    // Reduces "animation/cat.ExportJson" to "cat". The folder goes first, so that a dot in its
    // name, as in "v1.2/cat.ExportJson", does not cut the armature's name away.
    std::string name = pat;
    const size_t slash = name.find('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// A negative anchor on either axis counts as none given and leaves the node's own.
void setAnchorWhenGiven(engine::Node* node, const engine::Vec2& anchor) {
    if (node && anchor.x >= 0 && anchor.y >= 0)
        node->setAnchorPoint(anchor);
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

    // The action word is tested before the type word: a slot also comes with type "png" or "ani"
    // and would otherwise be built as a plain picture or armature.
    if (act == "furniture" || act == "car") {
        furnitureShowManager(typ, anchor, act, cmd);
    } else if (typ == "png") {
        setnodeType(NodeType_Png);
        makeButton(pat, anchor, true, false);
    } else if (typ == "ani") {
        setnodeType(NodeType_Ani);
        animalShowManager(pat, anchor, act, cmd);
    } else if (typ == "btn") {
        setnodeType(NodeType_Btn);
        // Kept because lockButton and setIsHaveTask replace the button's picture and need this one
        // to put it back.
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
            // Of these types only rubbish gets a child here; the others stay bare positions for
            // their picture to come later.
            if (node == NodeType_Rubbish)
                rubbishShowManager(pat, anchor, act, cmd);
        }
    }
    // This runs after the builders on purpose: a known action word overrides the type they set,
    // and any other word leaves it. An armature in a visited apartment becomes ActType_Fitment in
    // animalShowManager, but with the word "list" it ends as ActType_List.
    _ActType type = ActType_None;
    if (actionOfWord(act, type))
        setactionType(type);
    setactionTypeStr(act);

    // Timer and listener are set on every node, even one without an armature; both handlers return
    // at once when idleArmature gives none.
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
    // The node lives on without its picture and button stays null, which is why the methods that
    // use the button test it first.
    if (!button) {
        ENGINE_LOGW(kTag, "no button picture %s on scenery %d", picture.c_str(), getsceneyrID());
        return;
    }
    // List mode is the route of "png" nodes: only there are the anchor applied to the picture and
    // nodeSize taken from the button. A "btn" node passes its anchor too, but it is not used.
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
    // The order matters. updataFurnitureUI returns at once unless the slot flag is set, draws by
    // slotAnchor and isCarSlot, and may show the buy button, so all of these must stand before the
    // call at the end. It also matches records against the scenery id, which therefore has to be
    // on the node before initNode for the furniture to show at once.
    furnitureSlot = true;
    setactionCommand(cmd);
    slotAnchor = anchor;
    isCarSlot = act == "car";
    buyButton = BaseButton::createButton(ButtonType_Scale, isCarSlot ? "btn_buyqc.png" : "btn_buyjg.png", "",
                                         [this](engine::Ref* sender) { onBuyFurnitureClick(sender); });
    if (buyButton) {
        setAnchorWhenGiven(buyButton, anchor);
        buyButton->setPosition(engine::Vec2(0, 100));
        addChild(buyButton, 100);
        hideBuyButton();
    }
    if (typ == "png")
        setnodeType(NodeType_Png);
    else if (typ == "ani")
        setnodeType(NodeType_Ani);
    updataFurnitureUI();
}

void SceneryNode::animalShowManager(const std::string& pat, const engine::Vec2& anchor, const std::string& act,
                                    const std::string& cmd) {
    // The path comes from the scenery's data and is joined to the resource folder, so a path that
    // could lead out of it builds nothing.
    if (!confinedPath(pat)) {
        ENGINE_LOGW(kTag, "armature path refused on scenery %d", getsceneyrID());
        return;
    }
    aniArmature = freshArmature(GameManager::getInstance()->getresPath() + pat, armatureName(pat));
    if (!aniArmature)
        return;
    setAnchorWhenGiven(aniArmature, anchor);
    addChild(aniArmature);
    if (act == "email" && !UserDB::getInstance()->getisUnreadMail())
        aniArmature->setVisible(false);
    nodeSize = aniArmature->getContentSize();
    // This comes after the mail test and overrides its result: in a visited apartment the armature
    // shows only when its command is among the owned furniture, so "12" shows with "12" and "15"
    // owned and "13" does not.
    if (GameManager::getInstance()->getCurVisitOtherPeopleApartment()) {
        setactionType(ActType_Fitment);
        const std::vector<std::string> owned = getFitmentData();
        aniArmature->setVisible(std::find(owned.begin(), owned.end(), cmd) != owned.end());
    }
}

void SceneryNode::rubbishShowManager(const std::string& pat, const engine::Vec2& anchor, const std::string& act,
                                     const std::string& cmd) {
    (void)act;
    rubbishButton =
        BaseButton::createButton(ButtonType_Scale, pat, "", [this](engine::Ref* sender) { clickNode(sender); });
    if (!rubbishButton)
        return;
    setAnchorWhenGiven(rubbishButton->getButtonSpriteBg(), anchor);
    rubbishButton->openListProcess();
    rubbishButton->setActScale(1.0f);
    addChild(rubbishButton);
    // Shown only while the apartment holds that garbage.
    const std::vector<int> garbage = getRubishData();
    // The command's number is the garbage id, the same one SceneryMoveLayer::startCleaning sends
    // when this pile is cleaned. A pile that is not held is still built, only hidden.
    const int id = TaskText::number(cmd);
    rubbishButton->setVisible(std::find(garbage.begin(), garbage.end(), id) != garbage.end());
}

// ---- taps --------------------------------------------------------------------------------------

void SceneryNode::clickNode(engine::Ref* sender) {
    const engine::Node* node = dynamic_cast<engine::Node*>(sender);
    // Two cases reach the mail box: a sender tagged kEmailTag, whether or not a callback is set,
    // and any click on a node without a callback.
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
    // The node passes its reference to the record on and keeps none; getPData asks the marker for
    // it. If no marker can be made, pointTask stays null and the node counts as unmarked.
    pointTask = PointTask::createPointTask(std::move(record), [this](engine::Ref* sender) { clickNode(sender); });
    if (pointTask)
        addChild(pointTask);
}

void SceneryNode::endPoint() {
    // The sound plays even when there is no marker to remove.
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

// Places the node at a fixed distance from its target. convertToWorldSpace multiplies a local
// point by the target's scale, so the offset is divided by it first: an offset of 100 on a target
// scaled to 2 becomes 50 and comes out as 100 again. Only the target's own scale is undone, not
// that of its parents. The result is a window point used as the node's position, so it suits a
// parent whose space is the window's.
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
    // A button already showing the picture keeps it: a refresh on a location being left, whose sheet is already
    // released, changes nothing.
    const std::string picture = lock ? kLockImage : btnImage;
    const engine::Sprite* shown = button ? button->getButtonSpriteBg() : nullptr;
    // An empty btnImage marks a node that was not built as "btn"; its picture is left alone, and
    // only the lock state below changes.
    if (button && !btnImage.empty() && (!shown || shown->getSpriteFrameName() != picture))
        button->setButtonImg(picture, "");
    setisLock(lock);
}

// Lock, star and plain picture share the one button, so the later call of lockButton and this
// method decides what is seen. The flag is stored even without a button.
void SceneryNode::setIsHaveTask(bool has) {
    hasTask = has;
    if (!button)
        return;
    if (has) {
        // The tag keeps a repeated call from adding a second star on top of the first.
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

// Gives the location a tap leads to, or -1 for a node that is no "scene" or whose command has no
// number other than 0. "back" rounds the current id down to its ten by integer division: from 23
// it leads to 20.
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
    // Each request counts, even when there is no armature or it lacks the movement and nothing
    // plays.
    ++collectingPlays;
    if (!aniArmature)
        return;
    const engine::ArmatureData* data = aniArmature->getArmatureData();
    if (!data || !data->animation.getMovement(kCollectMovement))
        return;
    aniArmature->getAnimation()->play(kCollectMovement, -1, 0);
}

void SceneryNode::clearPerson() {
    // Other node types are left alone, as their children are the picture, button or slot display
    // itself.
    if (getnodeType() == NodeType_Person)
        removeAllChildrenWithCleanup(true);
}

bool SceneryNode::isSeat() const {
    return getnodeType() == NodeType_Person && (getactionTypeStr() == kSeat || getactionCommand() == kSeat);
}

// ---- furniture slots ---------------------------------------------------------------------------

void SceneryNode::showBuyButton() {
    if (buyButton)
        buyButton->setVisible(true);
}

void SceneryNode::hideBuyButton() {
    if (buyButton)
        buyButton->setVisible(false);
}

bool SceneryNode::getBuyButtonShown() const {
    return buyButton && buyButton->isVisible();
}

// Takes down whichever display the slot has and clears the pointers, so that the next
// showFurniture starts from an empty slot. The buy button is not part of it: it is built once and
// only shown or hidden.
void SceneryNode::clearFurnitureDisplay() {
    for (engine::Node* shown : {static_cast<engine::Node*>(furnitureSprite), static_cast<engine::Node*>(carButton),
                                static_cast<engine::Node*>(furnitureArmature)}) {
        if (shown)
            shown->removeFromParent();
    }
    furnitureSprite = nullptr;
    carButton = nullptr;
    furnitureArmature = nullptr;
}

// Draws furniture by its show type: 1 is a picture, 2 an armature, and other values draw nothing.
// The old display must be gone before the call, since the pointers are simply overwritten. The key
// names the file: furniture_12_6_1 is read from "furniture/furniture_12_6_1.png" or
// "animation/furniture_12_6_1.ExportJson".
void SceneryNode::showFurniture(const std::string& key, int showType) {
    if (showType == 1) {
        const std::string picture = "furniture/" + key + ".png";
        if (!isCarSlot) {
            furnitureSprite = engine::Sprite::create(picture);
            if (!furnitureSprite) {
                ENGINE_LOGW(kTag, "no furniture picture %s", picture.c_str());
                return;
            }
            setAnchorWhenGiven(furnitureSprite, slotAnchor);
            addChild(furnitureSprite);
            return;
        }
        // A car picture is a button rather than a sprite, so that tapping the car opens the
        // furniture bar just as the buy button does.
        carButton = BaseButton::createButton(ButtonType_Scale, picture, "",
                                             [this](engine::Ref* sender) { onBuyFurnitureClick(sender); });
        if (!carButton) {
            ENGINE_LOGW(kTag, "no car picture %s", picture.c_str());
            return;
        }
        setAnchorWhenGiven(carButton->getButtonSpriteBg(), slotAnchor);
        carButton->setPosition(engine::Vec2(0, 15));
        carButton->setActScale(1.0f);
        carButton->openListProcess();
        addChild(carButton);
    } else if (showType == 2) {
        furnitureArmature =
            freshArmature(GameManager::getInstance()->getresPath() + "animation/" + key + ".ExportJson", key);
        if (!furnitureArmature)
            return;
        setAnchorWhenGiven(furnitureArmature, slotAnchor);
        addChild(furnitureArmature);
    }
}

// Swaps the slot's display for another key without asking the furniture data. The path holds the
// key now shown, so the same key again does nothing, and an empty key clears the slot. Whether a
// picture or an armature is drawn follows the node type set at build time, not a record's show
// type.
void SceneryNode::changeFurnitureUI(const std::string& imageKey) {
    if (!furnitureSlot || getpath() == imageKey)
        return;
    setpath(imageKey);
    if (getnodeType() == NodeType_Png) {
        for (engine::Node* shown :
             {static_cast<engine::Node*>(furnitureSprite), static_cast<engine::Node*>(carButton)}) {
            if (shown)
                shown->removeFromParent();
        }
        furnitureSprite = nullptr;
        carButton = nullptr;
        if (!imageKey.empty())
            showFurniture(imageKey, 1);
    } else if (getnodeType() == NodeType_Ani) {
        if (furnitureArmature)
            furnitureArmature->removeFromParent();
        furnitureArmature = nullptr;
        if (!imageKey.empty())
            showFurniture(imageKey, 2);
    }
}

void SceneryNode::updataFurnitureUI() {
    if (!furnitureSlot)
        return;
    ++furnitureRefreshes;
    GameManager* game = GameManager::getInstance();
    const bool visiting = game->getCurVisitOtherPeopleApartment();
    const std::map<int, FurnitureData> candidates =
        FurnitureDB::getInstance()->getFurnitureDataSingleByLocation(game->getcurLocationId());
    const std::vector<int> shown =
        visiting ? VisitUserDB::getInstance()->getFurnitureIdVec() : UserDB::getInstance()->getFurnitureShow();
    const int slot = TaskText::number(getactionCommand());
    std::string key;
    int showType = 0;
    // Looks for shown furniture that belongs to this slot, by position and by scenery id. An id
    // without a record for the current location is skipped. The loop does not stop at a match, so
    // of several that fit the last one is drawn.
    for (const int id : shown) {
        const auto it = candidates.find(id);
        if (it == candidates.end() || it->second.pos_id != slot || it->second.loc_id != getsceneyrID())
            continue;
        const FurnitureData& record = it->second;
        key = "furniture_" + std::to_string(record.loc_id) + "_" + std::to_string(record.pos_id) + "_" +
              std::to_string(record.index_id);
        showType = record.show_type;
    }
    // The old display goes whether or not a match was found, so furniture put away leaves an empty
    // slot.
    clearFurnitureDisplay();
    if (!key.empty()) {
        setpath(key);
        showFurniture(key, showType);
        return;
    }
    if (isCarSlot && !visiting)
        showBuyButton();
    // An empty path records the empty slot, so changeFurnitureUI treats any real key as new.
    setpath(std::string());
}

void SceneryNode::onBuyFurnitureClick(engine::Ref* sender) {
    (void)sender;
    // Taps on the buy button and on a car both arrive here; in a visited apartment they do
    // nothing. The command tells the bar which slot is meant.
    if (GameManager::getInstance()->getCurVisitOtherPeopleApartment())
        return;
    if (SceneryLayer* layer = getsceneryLayer())
        layer->openFurnitureBar(getactionCommand());
}

// ---- idle --------------------------------------------------------------------------------------

void SceneryNode::updateWaitAni(float dt) {
    engine::Armature* armature = idleArmature();
    if (!armature)
        return;
    // The idle command reads "movement,seconds": with "wave,5" the movement starts once the wait
    // falls below 0 and the wait is set to 5 again. A command with fewer than two fields plays
    // nothing.
    waitTime -= dt;
    if (getnodeType() != NodeType_Ani || waitTime >= 0 || getaniCmd().empty())
        return;
    const std::vector<std::string> fields = Tools::getDelimitedVec(getaniCmd(), ",");
    if (fields.size() < 2)
        return;
    // The wait is refilled before the movement is looked up, so an armature that lacks it is asked
    // again only after the full wait, not at each tick.
    waitTime = static_cast<float>(TaskText::number(fields[1]));
    const engine::ArmatureData* data = armature->getArmatureData();
    if (data && data->animation.getMovement(fields[0]))
        armature->getAnimation()->play(fields[0], -1, 0);
}

bool SceneryNode::aniSpriteTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    engine::Armature* armature = idleArmature();
    if (!armature || !touch)
        return false;
    const engine::Vec2 point = armature->convertTouchToNodeSpace(touch);
    if (!armature->getBoundingBox().containsPoint(point))
        return false;
    // Only the sound depends on visibility; a hit on a hidden armature still reaches the callback
    // below.
    if (armature->isVisible()) {
        for (const AnimalSound& sound : kAnimalSounds) {
            if (armature->getArmatureName() == sound.name)
                SoundCtrl::getInstance()->playEffect(sound.effect);
        }
    }
    if (callback)
        callback(this);
    // False on every path: the tap is noticed but not claimed, so a drag that starts on an
    // armature can still scroll the scenery.
    return false;
}
