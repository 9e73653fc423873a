/*
 * Lays out the home screen's button row and turns presses into pops or a change of location. The
 * story position in UserDB decides through refrushBtnEnabled which buttons are enabled, and
 * btnClick reads that same enabled flag to choose between the locked text and the button's action.
 * Pops are added to the home scene rather than to the bar, so setHomeScene has to come before a
 * press can open one. The goals pop is the one pop the bar keeps a reference to, which
 * flowPopCallBack gives up again.
 */
#include "src/home/BottomBar.h"

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/home/InterflowPop.h"
#include "src/social/PhonePop.h"
#include "src/social/RankPop.h"
#include "src/social/SocialUi.h"
#include "src/store/ItemData.h"
#include "src/store/MainTaskData.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TaskPop.h"
#include "src/ui/BaseButton.h"
#include "src/ui/SoundCtrl.h"

namespace {

constexpr const char* kTag = "BottomBar";
constexpr SceneChangeType kPlainChange = 2; // no visit, no travel animation

// Used for both adding and removing the armature data, so the two calls name the file in the same
// way.
std::string markFile() {
    return GameManager::getInstance()->getresPath() + BottomBar::kMarkArmatureFile;
}

// One button's unlock state: its normal or its grey picture, enabled or not.
void lockButton(BaseButton* button, bool unlocked, const char* normal, const char* grey) {
    button->setButtonImg(unlocked ? normal : grey, "");
    button->setBtnEnabled(unlocked);
}

} // namespace

BottomBar* BottomBar::create() {
    return engine::createWithInit(new BottomBar());
}

BottomBar::BottomBar() {
    // Done in the constructor because init already creates the armature from this data.
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(markFile());
}

BottomBar::~BottomBar() {
    engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo(markFile());
}

bool BottomBar::init() {
    if (!Node::init())
        return false;
    setName("bottom bar");
    // Child positions below are in unscaled units, with the origin at the screen's right edge;
    // negative x runs leftwards into the screen.
    setScale(GameManager::getInstance()->getWinScale());

    background = SocialUi::scale9("bar_bk.png");
    background->setCapInsets(engine::Rect(30, 30, 2, 2));
    // Anchored at its lower right corner: with x = 30 and a width of 500 the strip spans -470 to
    // 30, so its right end lies beyond the screen edge.
    background->setAnchorPoint(engine::Vec2(1, 0));
    background->setPositionX(30);
    background->setPreferredSize(engine::Size(500, 57));
    addChild(background);

    // One handler serves the four buttons; btnClick compares the sender with the stored pointers.
    // Capturing the bare pointer fits because the buttons are children of the bar.
    auto click = [this](engine::Ref* sender) { btnClick(sender); };
    rankButton = BaseButton::createButton(ButtonType_Scale, "btn_feedup.png", "", click);
    phoneButton = BaseButton::createButton(ButtonType_Scale, "btn_phone.png", "", click);
    clothesButton = BaseButton::createButton(ButtonType_Scale, "btn_clothes.png", "", click);
    taskButton = BaseButton::createButton(ButtonType_Scale, "btn_task.png", "", click);
    taskButton->setScale(0.9f);
    // The two arrays run in parallel: a button's place in the second picks its x in the first. The
    // steps are 100 units wide.
    const float xs[] = {-380, -280, -180, -80};
    BaseButton* buttons[] = {rankButton, phoneButton, clothesButton, taskButton};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setPosition(xs[i], 30);
        addChild(buttons[i]);
    }
    GuideManager::getInstance()->setReferNode_RankBtn(rankButton);

    clothesMark = engine::Armature::create("gantanhao");
    if (clothesMark) {
        clothesMark->getAnimation()->play("wait", -1, -1);
        // 40 units left of the wardrobe button's centre at -180 and 20 above it.
        clothesMark->setPosition(-220, 50);
        clothesMark->setVisible(false);
        addChild(clothesMark);
        const UserData* record = UserDB::getInstance()->getUserData(0);
        // The stored level is 0 when nothing was saved. With level 5, a stored 4 and main task 8
        // the mark shows; with a stored 5, or with main task 6, it stays hidden.
        const int listedAt = engine::KeyValueStore::getInstance()->getInt(GameManager::useKey(6), 0);
        if (record->getlevel() != listedAt && record->getcur_main_task_id() >= 7)
            clothesMark->setVisible(true);
    } else {
        ENGINE_LOGW(kTag, "no armature gantanhao, the wardrobe goes without its mark");
    }
    // Comes last because it sets pictures on all four buttons, which must exist by now.
    refrushBtnEnabled();
    return true;
}

void BottomBar::refrushBtnEnabled() {
    const UserDB* user = UserDB::getInstance();
    const int main = user->getMainTaskId();
    const int child = user->getChildTaskId();
    // Wardrobe and goals open in the middle of main task 6, once its child task index reaches 1.
    // At main 6, child 0 all four are locked; at main 9 the phone book joins them; rankings wait
    // for main 17, as 16 still fails the test.
    const bool dressing = main >= 7 || (main == 6 && child >= 1);
    lockButton(clothesButton, dressing, "btn_clothes.png", "btn_clothes_dis.png");
    lockButton(taskButton, dressing, "btn_task.png", "btn_task_dis.png");
    lockButton(rankButton, main > 16, "btn_feedup.png", "btn_feedup_dis.png");
    lockButton(phoneButton, main >= 9, "btn_phone.png", "btn_phone_dis.png");
}

void BottomBar::btnClick(engine::Ref* sender) {
    // Tested before the sound, so a blocked bar stays silent. A locked button passes this point
    // and clicks before its text shows.
    if (!CanTouch)
        return;
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick);
    auto* button = dynamic_cast<BaseButton*>(sender);
    if (!button)
        return;
    if (!button->getBtnEnabled()) {
        if (homeScene)
            homeScene->showDialog(TextDB::getInstance()->getStringById(kLockedText));
        return;
    }
    // Held for the press: the pops and the location change may take the bar's scene away.
    engine::RefPtr<BottomBar> keep(this);
    if (button == clothesButton) {
        GameManager* manager = GameManager::getInstance();
        // The pointer task type is read from the manager and handed straight back to it, so the
        // move keeps the current one.
        manager->gotoLocation(kPlainChange, GameManager::kWardrobe, manager->getpointerTaskType(), false, 0, 0);
        if (homeScene)
            homeScene->collectAll();
        return;
    }
    // Open menus are closed before a new pop is added. The wardrobe branch has already returned
    // and leaves them alone.
    if (homeScene)
        homeScene->closeAllMenu();
    if (button == rankButton) {
        createWeiBoPop(0);
    } else if (button == phoneButton) {
        // A press on the button resets the relation type to 0, whereas openPhonePop keeps whatever
        // setM_RelationType stored last.
        M_RelationType = static_cast<RelationDataType>(0);
        createPhonePop(0);
    } else if (button == taskButton) {
        createTaskPop(0);
    }
}

// ---- pops ---------------------------------------------------------------------------------------

void BottomBar::createWeiBoPop(float unused) {
    (void)unused;
    if (!homeScene)
        return;
    if (RankPop* pop = RankPop::create())
        homeScene->addChild(pop, kTaskPopZOrder);
}

void BottomBar::createPhonePop(float unused) {
    (void)unused;
    if (!homeScene)
        return;
    // The relation type is fixed at creation, so it must be set before this call; the home scene
    // is handed over before the pop is added to it.
    PhonePop* pop = PhonePop::create(M_RelationType);
    if (!pop)
        return;
    pop->setHomeScene(homeScene);
    homeScene->addChild(pop, kTaskPopZOrder);
}

void BottomBar::openPhonePop() {
    createPhonePop(0);
}

void BottomBar::openTaskPop() {
    createTaskPop(0);
}

void BottomBar::createTaskPop(float unused) {
    (void)unused;
    if (!homeScene)
        return;
    TaskPop* pop = TaskPop::create();
    if (!pop)
        return;
    // The old goals pop goes only once the new one exists, so a failed create leaves the open pop
    // in place and two are not shown at once.
    if (taskPop)
        taskPop->removeFromParent();
    taskPop = pop;
    pop->initData({}, [this](engine::Ref* sender) { flowPopCallBack(sender); });
    pop->setPosition(engine::Director::getInstance()->getWinSize().width - 50, 80);
    homeScene->addChild(pop, kTaskPopZOrder);
}

void BottomBar::flowPopCallBack(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // The null test on taskPop makes a second "remove" report do nothing.
    if (!node || node->getName() != InterflowPop::kRemoveName || !taskPop)
        return;
    // The local reference keeps the pop alive until this method returns, since the call may come
    // from within the pop. Clearing the member first means getTaskPop already gives null while the
    // nodes are being taken down.
    engine::RefPtr<TaskPop> pop = taskPop;
    taskPop.reset();
    pop->removeAllChildren();
    pop->removeFromParent();
}

// ---- the wardrobe mark --------------------------------------------------------------------------

void BottomBar::setExclamatoryMarkClothVisible(bool visible) {
    (void)visible;
    // The rules are applied first so that story progress made just before this call counts. While
    // the wardrobe is still locked the mark is left as it was.
    refrushBtnEnabled();
    if (clothesMark && clothesButton->getBtnEnabled())
        clothesMark->setVisible(true);
}

bool BottomBar::getExclamatoryMarkCloth() const {
    return clothesMark && clothesMark->isVisible();
}

bool BottomBar::checkCurTaskHaveCloth() {
    MainTaskManagement* tasks = MainTaskManagement::getInstance();
    const MainTaskData* task = tasks->getTaskData();
    if (!task)
        return false;
    // The child task id is used as an index into the task's list. A negative id, one past the end
    // or a null entry gives false; with three children, ids 0 to 2 are looked up.
    const int i = tasks->getChildTaskId();
    const std::vector<ItemData*> children = task->getTaskVec();
    return i >= 0 && static_cast<size_t>(i) < children.size() && children[static_cast<size_t>(i)] &&
           children[static_cast<size_t>(i)]->gettaskType() == MainTaskType_Clothes;
}
