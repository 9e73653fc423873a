/*
 * Builds the reward window and pays the reward out when OK is pressed. Each factory stores the
 * task id, then runs its init method, which keeps a copy of the reward, builds the common window
 * and adds the rows that suit the layout. For a task reward the text depends on a kind worked out
 * from the live task data, and that step also fills in the name placed in the text. The copied
 * reward is what OK grants, so changing the labels later does not change the payment.
 */
#include "src/ui/GeneralPop.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/RewardData.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Tools.h"

using namespace engine;

namespace {
constexpr const char* kTag = "GeneralPop";
constexpr int kFrameChildZ = 50;
constexpr PointerTaskType kNoKind = -1;

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

// The kind of a multi-point child task, by its point kind.
PointerTaskType kindOfPoint(const PointerDirectData& point, bool trigger) {
    switch (point.getMainPointType()) {
    case MainManyPoint_1: {
        const int sceneryType = LocationDB::getInstance()->getSceneryType(point.getlocationId());
        return sceneryType == 2 ? 9 : sceneryType == 9 ? 7 : kNoKind;
    }
    case MainManyPoint_2:
        return 3;
    case MainManyPoint_3:
        return 6;
    case MainManyPoint_4:
        return 8;
    case MainManyPoint_5:
        return trigger ? 8 : 3;
    case MainManyPoint_6:
        return 5;
    default:
        return kNoKind;
    }
}
} // namespace

GeneralPop* GeneralPop::createALevelPop(const RewardStruct& reward, int taskId, const Size& size) {
    auto* pop = new GeneralPop();
    pop->setTaskId(taskId);
    // A pop that fails to initialise has not been autoreleased yet, so it is deleted directly.
    if (!pop->initLevelPop(reward, size)) {
        delete pop;
        return nullptr;
    }
    pop->autorelease();
    return pop;
}

GeneralPop* GeneralPop::createATaskPop(const RewardStruct& reward, int starNum, int taskId, const Size& size) {
    auto* pop = new GeneralPop();
    // The id must be set before initTaskPop: choosing the text for a trigger task looks that task
    // up by TaskId.
    pop->setTaskId(taskId);
    if (!pop->initTaskPop(reward, starNum, size)) {
        delete pop;
        return nullptr;
    }
    pop->autorelease();
    return pop;
}

GeneralPop::~GeneralPop() = default;

bool GeneralPop::initLevelPop(const RewardStruct& reward, const Size& size) {
    // Kept for btnClickHandle, which runs long after the caller's reference may have ended.
    rewardData = reward;
    if (!BasePop::init())
        return false;
    initWindow(size, "icon_ren.png", text(41), text(43));
    isLevelPop = true;
    addRewardNode(reward, Vec2(bgSize.width / 2, bgSize.height / 2 - 60));
    setNode(rootNode);
    return true;
}

bool GeneralPop::initTaskPop(const RewardStruct& reward, int starNum, const Size& size) {
    rewardData = reward;
    if (!BasePop::init())
        return false;
    // The text is resolved here, once, while the window is built; a later change of the task does
    // not alter it.
    initWindow(size, "icon_prompt.png", getTitle(reward.pointerType), getContent(reward.pointerType));
    // Stars go 20 below the middle and the rewards 90 below, which leaves 70 between the two rows.
    addTaskStarNode(starNum, Vec2(bgSize.width / 2, bgSize.height / 2 - 20));
    addRewardNode(reward, Vec2(bgSize.width / 2, bgSize.height / 2 - 90));
    setNode(rootNode);
    return true;
}

void GeneralPop::initWindow(const Size& size, const char* icon, const std::string& title, const std::string& content) {
    setTouchMode(Layer::TouchMode::AllAtOnce);
    setTouchEnabled(true);
    const Size win = Director::getInstance()->getWinSize();
    rootNode = Node::create();
    rootNode->setPosition(win.width / 2, win.height / 2);
    bgSprite = Scale9Sprite::createWithSpriteFrameName("bg_prop.png");
    if (!bgSprite) {
        ENGINE_LOGW(kTag, "%s", "frame image bg_prop.png missing; the window has no frame picture");
        // An empty sprite stands in for the missing picture, so the sizes and children below still
        // have something to attach to.
        bgSprite = Scale9Sprite::create();
    }
    bgSprite->setPreferredSize(size);
    rootNode->addChild(bgSprite);
    // Everything below is placed from the frame's lower left corner. In a window 500 high the
    // title is at 445, the top of the text at 400 and the OK button at 70; at a height under 360
    // the button's centre would fall below the frame.
    bgSize = bgSprite->getContentSize();
    const float w = bgSize.width;
    const float h = bgSize.height;

    Sprite* iconSprite = frameSprite(icon);
    iconSprite->setPosition(15, h - 15);
    bgSprite->addChild(iconSprite, kFrameChildZ);

    titleLabel =
        Label::createWithTTF(title, gameFontFile(), 30, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::TOP);
    titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    titleLabel->setColor(Color3B(0, 0, 0));
    titleLabel->setPosition(w / 2, h - 55);
    bgSprite->addChild(titleLabel, kFrameChildZ);

    contentLabel = Label::createWithTTF(content, gameFontFile(), 25);
    contentLabel->setAnchorPoint(Vec2(0, 1));
    contentLabel->setColor(Color3B(0, 0, 0));
    // A height of 0 leaves the label free to grow with its lines, and the upper left anchor makes
    // it grow downwards. The width leaves a margin of 20 on each side, so a window 600 wide wraps
    // its text at 560.
    contentLabel->setDimensions(size.width - 40, 0);
    contentLabel->setAlignment(TextHAlignment::LEFT);
    contentLabel->setPosition(20, h / 2 + 150);
    bgSprite->addChild(contentLabel, kFrameChildZ);

    // The callback holds a plain pointer to this pop, which owns the button through its nodes;
    // btnClickHandle keeps the pop alive while it runs.
    BaseButton* ok =
        BaseButton::createButton(ButtonType_Scale, "btn_ok.png", "", [this](Ref* sender) { btnClickHandle(sender); });
    if (ok) {
        ok->setTag(kOkTag);
        ok->setPosition(w / 2, h / 2 - 180);
        bgSprite->addChild(ok, kFrameChildZ);
    }
}

void GeneralPop::setShowInfo(const std::string& title, const std::string& content) {
    // The labels are null until initWindow has run, so an earlier call changes nothing.
    if (titleLabel)
        titleLabel->setString(title);
    if (contentLabel)
        contentLabel->setString(content);
}

std::string GeneralPop::getTitle(PointerTaskType type) {
    (void)type;
    return text(42);
}

std::string GeneralPop::getContent(PointerTaskType type) {
    // Resolving has a side effect needed below: it sets DateName, which replaces the B in texts 45
    // and 46. A caller passing 7 or 9 directly skips it, and the name then is whatever setDateName
    // or an earlier call left.
    if (type >= 0 && type <= 2)
        type = getCurPointType(type);
    switch (type) {
    case 3:
        return text(44);
    case 5:
        return text(49);
    case 6:
        return text(48);
    case 7:
        return Tools::replaceStr(text(46), "B", DateName);
    case 8:
        return text(47);
    case 9:
        return Tools::replaceStr(text(45), "B", DateName);
    default:
        return std::string();
    }
}

PointerTaskType GeneralPop::getCurPointType(PointerTaskType type) {
    if (type == 2) {
        // The branch data belongs to this block and is freed on return, so its name is copied into
        // DateName. Unlike a task point, a branch with another scenery type is not unknown but
        // kind 8: types 2, 9 and 4 give 9, 7 and 8.
        std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData();
        if (!branch)
            return kNoKind;
        DateName = branch->name;
        const int sceneryType = LocationDB::getInstance()->getSceneryType(branch->locationId);
        return sceneryType == 2 ? 9 : sceneryType == 9 ? 7 : 8;
    }
    if (type != 0 && type != 1)
        return type;
    // The main task has one runner, while a trigger task's runner is found by TaskId and may be
    // null, as may its current item.
    TaskManager* runner = type == 0 ? static_cast<TaskManager*>(MainTaskManagement::getInstance())
                                    : TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(TaskId);
    ItemData* item = runner ? runner->getCurItemData() : nullptr;
    if (!item)
        return kNoKind;
    // The name is set before the point is checked, so it can change even when the result is -1.
    if (MainTaskData* task = runner->getTaskData())
        DateName = task->gettaskTitle();
    const PointerDirectData* point = item->getpointerData();
    return point ? kindOfPoint(*point, type == 1) : kNoKind;
}

void GeneralPop::addTaskStarNode(int starNum, const Vec2& position) {
    Node* row = Node::create();
    row->setName("star row");
    row->setAnchorPoint(Vec2(0.5f, 0.5f));
    row->setPosition(position);
    // Three stars stand at x 0, 40 and 80 in a row 120 wide, and the centre anchor places the
    // middle of that width on the given position. With no stars the row is empty.
    row->setContentSize(Size(kStarSpacing * starNum, 0));
    bgSprite->addChild(row, kFrameChildZ);
    const char* image = GameManager::getInstance()->getpointerTaskType() == 3 ? "heart_04.png" : "star_04.png";
    for (int i = 0; i < starNum; ++i) {
        Sprite* star = frameSprite(image);
        star->setPositionX(kStarSpacing * i);
        row->addChild(star);
    }
}

void GeneralPop::addRewardNode(const RewardStruct& reward, const Vec2& position) {
    struct Item {
        int amount;
        const char* icon;
    };
    const Item items[] = {{reward.money, "ico_money.png"},
                          {reward.exp, "ico_head.png"},
                          {reward.stamina, "ico_stamina.png"},
                          {reward.kValue, "ico_kv.png"}};
    // Counting comes first because the position of the first item depends on how many there are.
    // An amount of zero or less gets no place, and with none left no row is made.
    int count = 0;
    for (const Item& item : items)
        count += item.amount > 0 ? 1 : 0;
    if (count == 0)
        return;

    Node* row = Node::create();
    row->setName("reward row");
    row->setAnchorPoint(Vec2(0.5f, 0.5f));
    row->setPosition(position);
    bgSprite->addChild(row, kFrameChildZ);
    // Spreads the icons evenly around 0: one item starts at 0, two stand at -70 and 70, three at
    // -140, 0 and 140.
    const float start = (1 - count) * kItemSpacing / 2;
    Size rowSize;
    int shown = 0;
    for (const Item& item : items) {
        if (item.amount <= 0)
            continue;
        // Uses the number of items shown so far, not the index in the list, so a skipped amount
        // leaves no gap.
        const float x = start + shown * kItemSpacing;
        ++shown;
        Sprite* icon = frameSprite(item.icon);
        icon->setPositionX(x);
        row->addChild(icon);
        Label* amount = Label::createWithTTF("+" + std::to_string(item.amount), gameFontFile(), 28, Size::ZERO,
                                             TextHAlignment::CENTER, TextVAlignment::TOP);
        amount->setColor(Color3B(0, 0, 0));
        amount->setPosition(x + icon->getContentSize().width, 0);
        row->addChild(amount);
        const Rect box = amount->getBoundingBox();
        // Each pass overwrites the size, so it ends as the right edge of the last amount. The row
        // is centred by its anchor, so this width also shifts its children to the left by half of
        // it.
        rowSize = Size(box.origin.x + box.size.width, 0);
    }
    row->setContentSize(rowSize);
}

void GeneralPop::btnClickHandle(Ref* button) {
    (void)button;
    // Whoever removes this pop below must not free it while its button is still calling back.
    retain();
    // Balances the retain: the extra reference goes when the pool is next drained, after this
    // method has finished reading its members.
    autorelease();

    UserDB* users = UserDB::getInstance();
    // Only these four amounts are handed on; the pointer type in the stored reward served to
    // choose the text.
    RewardData granted;
    granted.money = rewardData.money;
    granted.exp = rewardData.exp;
    granted.stamina = rewardData.stamina;
    granted.kValue = rewardData.kValue;
    users->addReward(granted);

    // With a layer set, removing the pop is left to it, by task id; otherwise the pop removes
    // itself.
    if (sceneryTaskLayer)
        sceneryTaskLayer->removeGeneralPop(TaskId);
    else
        deleteMe();

    // The level is read after addReward, so it is the one that holds once the reward is in. A task
    // reward does not start the download, even at level 5.
    if (isLevelPop && users->getUserData(0)->getlevel() == 5)
        GameManager::getInstance()->runFileDownload(true);
}
