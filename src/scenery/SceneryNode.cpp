#include "src/scenery/SceneryNode.h"

#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "src/app/GameManager.h"
#include "src/task/TaskText.h"
#include "src/ui/BaseButton.h"

namespace {
const char* const kTag = "SceneryNode";
const char* const kLockImage = "btn_lock.png";
const char* const kStarImage = "btn_star.png";

// The type word's node type and action type; false for a word that is none.
bool typeOfWord(const std::string& typ, _NodeType& node, _ActType& act) {
    struct Word {
        const char* word;
        _NodeType node;
        _ActType act;
    };
    static const Word words[] = {
        {"btn", NodeType_Btn, ActType_None},
        {"png", NodeType_Png, ActType_None},
        {"ani", NodeType_Ani, ActType_None},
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

// The action word's action type; false for a word that is none.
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
} // namespace

SceneryNode* SceneryNode::create() {
    return engine::createWithInit(new SceneryNode);
}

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
        // A slot shows the furniture placed on it; only its kind is kept for now.
        furnitureSlot = true;
        if (typ == "png")
            setnodeType(NodeType_Png);
        else if (typ == "ani")
            setnodeType(NodeType_Ani);
    } else if (typ == "png") {
        setnodeType(NodeType_Png);
        makeButton(pat, anchor, true, false);
    } else if (typ == "btn") {
        setnodeType(NodeType_Btn);
        btnImage = pat;
        makeButton(pat, engine::Vec2(-1, -1), false, act == "email");
    } else {
        _NodeType node = NodeType_None;
        _ActType type = ActType_None;
        if (typeOfWord(typ, node, type)) {
            setnodeType(node);
            setactionType(type);
        }
    }
    _ActType type = ActType_None;
    if (actionOfWord(act, type))
        setactionType(type);
    setactionTypeStr(act);
}

void SceneryNode::makeButton(const std::string& picture, const engine::Vec2& anchor, bool listMode, bool isEmail) {
    button =
        BaseButton::createButton(ButtonType_Scale, picture, "", [this](engine::Ref* sender) { clickNode(sender); });
    if (!button)
        return;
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

void SceneryNode::clickNode(engine::Ref* sender) {
    const engine::Node* node = dynamic_cast<engine::Node*>(sender);
    if (callback && !(node && node->getTag() == kEmailTag)) {
        callback(this);
        return;
    }
    ENGINE_LOGI(kTag, "mail box asked for on scenery %d; the mail pop is not part of this build", getsceneyrID());
}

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
        if (!button->getChildByTag(kTaskStarTag))
            button->addChild(engine::Node::create(), 0, kTaskStarTag);
        if (!btnImage.empty())
            button->setButtonImg(kStarImage, "");
    } else {
        button->removeChildByTag(kTaskStarTag);
        if (!btnImage.empty())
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

void SceneryNode::clearPerson() {
    if (getnodeType() == NodeType_Person)
        removeAllChildrenWithCleanup(true);
}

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
