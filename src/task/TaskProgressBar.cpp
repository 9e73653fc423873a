/*
 * Builds a sliding strip from one progress record and drives it through its life with node
 * actions. initData copies the kind and type out of the record, then picks the bar or the text
 * layout; both go through initView, which also starts the slide in. From there each stage starts
 * the next: moveLeftEnd runs on arrival, moveEndAction starts the way out after a delay or a tap,
 * and moveRigthEnd reports to the owner. showType and autoClose steer these stages, so both must
 * be settled before the slide in ends.
 */
#include "src/task/TaskProgressBar.h"

#include <cstdio>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/store/MedalDB.h"
#include "src/store/TextDB.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/SoundCtrl.h"

using engine::Label;
using engine::Size;
using engine::Vec2;

namespace {

const char* const kTag = "TaskProgressBar";
constexpr float kBarWidth = 400;
// Seconds for one slide, used on the way in and on the way out.
constexpr float kSlide = 0.2f;
constexpr float kAutoStay = 1.5f;

Label* label(const std::string& text, float size) {
    return gameTextLabel(text, size, engine::Color4B::WHITE);
}

} // namespace

TaskProgressBar* TaskProgressBar::create() {
    return engine::createWithInit(new TaskProgressBar());
}

bool TaskProgressBar::init() {
    return engine::Layer::init();
}

// The armature file is unregistered only if this strip's own add call reported success, so the
// pair stays balanced.
TaskProgressBar::~TaskProgressBar() {
    if (markFileAdded)
        engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo(kMarkArmatureFile);
}

void TaskProgressBar::setHomeScene(HomeScene* scene) {
    homeScene.reset(scene);
}

// ---- building -----------------------------------------------------------------------------------

void TaskProgressBar::initData() {
    if (!m_proData)
        return;
    showType = m_proData->showType;
    setCurProType(m_proData->proType);
    if (showType == 0) {
        initDataPro(m_proData->title, static_cast<float>(m_proData->progress));
    } else if (showType == 2) {
        // The medal's name and value must be in the record before the next line reads them.
        m_proData = getNewProData(m_proData);
        initDataPro(m_proData->title, static_cast<float>(m_proData->progress));
    } else {
        // Every kind other than 0 and 2 lands here, but initView adds the second line for kind 1
        // alone.
        initDataInfo(m_proData->title, m_proData->content);
    }
}

// Writes into the shared record itself, so other holders see the new title and value too. The same
// pointer comes back, unchanged when the medal id is below 1 or is not in the table.
std::shared_ptr<ProData> TaskProgressBar::getNewProData(std::shared_ptr<ProData> pro) {
    if (pro && pro->medalId >= 1) {
        for (const MedalData& medal : MedalDB::getInstance()->getMedalDataAll()) {
            if (medal.id == pro->medalId) {
                pro->title = medal.name;
                pro->progress = 100;
                break;
            }
        }
    }
    return pro;
}

void TaskProgressBar::initDataPro(const std::string& text, float value) {
    percent = value;
    firstText = text;
    initView();
    initViewPro(container);
    // The cast drops the fraction, so 99.9 still closes by itself while 100.4 waits for a tap. A
    // medal waits whatever its value. Changing autoClose after initView is in time, since it is
    // first read when the slide in ends.
    if (static_cast<int>(percent) == 100 || showType == 2) {
        autoClose = false;
        barSptTouchListener();
    }
}

void TaskProgressBar::initDataInfo(const std::string& first, const std::string& second) {
    firstText = first;
    secondText = second;
    initView();
}

std::string TaskProgressBar::getMedalImg(int medalId) {
    if (medalId < 1)
        return "";
    for (const MedalData& medal : MedalDB::getInstance()->getMedalDataAll()) {
        if (medal.id == medalId)
            return "medal_" + std::to_string(medal.id) + ".png";
    }
    return "";
}

// Types 20 to 25 share the task icon; another type is padded to two digits, so 7 gives
// "ico_achieve_07.png". For kind 2 the medal image replaces that choice, and an unknown medal
// falls back to the task icon.
std::string TaskProgressBar::chooseIcon() const {
    std::string name;
    if (curProType >= 20 && curProType <= 25) {
        name = "btn_task.png";
    } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "ico_achieve_%02d.png", curProType);
        name = buffer;
    }
    if (showType == 2)
        name = getMedalImg(m_proData ? m_proData->medalId : 0);
    return name.empty() ? "btn_task.png" : name;
}

void TaskProgressBar::initView() {
    const Size win = engine::Director::getInstance()->getWinSize();
    container = engine::Node::create();
    addChild(container);

    barBg = frameScale9("bar_bk.png", engine::Rect(35, 26, 2, 2));
    // Taken before the bar is stretched to 400; the heights here and in initViewPro are derived
    // from it.
    barNaturalSize = barBg->getContentSize();
    barBg->setPreferredSize(Size(kBarWidth, barNaturalSize.height));
    container->addChild(barBg);
    // The container's origin is the bar's left end, so the bar starts just beyond the right screen
    // edge.
    container->setPosition(win.width, barNaturalSize.height + 10);
    barSize = barBg->getBoundingBox().size;
    barBg->setPosition(barSize.width / 2, 0);

    Label* first = label(firstText, 18);
    first->setPosition(barSize.width / 2, first->getContentSize().height / 2);
    container->addChild(first);
    if (showType == 1) {
        Label* second = label(secondText, 18);
        second->setPosition(barSize.width / 2, 0);
        container->addChild(second);
    }

    engine::Sprite* disc = frameSprite("ico_gold_bg.png");
    const Size discSize = disc->getContentSize();
    disc->setPosition(discSize.width / 2 - 20, 0);
    container->addChild(disc);

    iconName = chooseIcon();
    icon = frameSprite(iconName);
    const Size iconSize = icon->getContentSize();
    icon->setPosition(discSize.width / 2, discSize.height / 2);
    // Stays invisible until moveLeftEnd fades it in.
    icon->setOpacity(0);
    disc->addChild(icon);

    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    markFileAdded = armatures->addArmatureFileInfo(kMarkArmatureFile);
    mark = engine::Armature::create("gantanhao");
    if (mark) {
        // The animation already loops while hidden; moveLeftEnd only has to make it visible.
        mark->getAnimation()->play("wait", -1, 1);
        mark->setVisible(false);
        mark->setPosition(discSize.width / 2 - 2 * iconSize.width / 3, discSize.height / 2 + iconSize.height / 4);
        disc->addChild(mark);
    } else {
        ENGINE_LOGW(kTag, "no armature gantanhao, the strip waits without its mark");
    }

    // With a bar 400 wide the move is -370, so the last 30 stay beyond the screen edge at rest.
    container->runAction(engine::Sequence::create(engine::MoveBy::create(kSlide, Vec2(30 - barSize.width, 0)),
                                                  engine::CallFunc::create([this] { moveLeftEnd(); })));
}

void TaskProgressBar::initViewPro(engine::Node* parent) {
    engine::Sprite* button = frameSprite("btn_bk6.png");
    proBtnSize = button->getContentSize();
    button->setPosition(barSize.width / 2, -barNaturalSize.height / 2);
    parent->addChild(button);

    engine::Sprite* fillSprite = frameSprite(showType == 2 ? "ico_gold.png" : "ico_green.png");
    fill = engine::ProgressTimer::create(fillSprite);
    fill->setType(engine::ProgressTimer::Type::BAR);
    // Midpoint x 0 with a change rate in x only makes the fill grow from left to right.
    fill->setMidpoint(Vec2(0, 0.5f));
    fill->setBarChangeRate(Vec2(1, 0));
    fill->setPercentage(percent);
    fill->setPosition(fillSprite->getContentSize().width / 2 + 15, proBtnSize.height / 2 + 3);
    button->addChild(fill);

    TextDB* texts = TextDB::getInstance();
    Label* caption = label(texts->getStringById(showType == 2 ? kMedalCaptionText : kCaptionText), 20);
    caption->setTextColor(engine::Color4B(10, 10, 10, 255));
    // Placed on the button's centre but added to the parent after the button, so the text draws
    // over the fill.
    caption->setPosition(barSize.width / 2, -barNaturalSize.height / 2);
    parent->addChild(caption);
}

// ---- touches ------------------------------------------------------------------------------------

engine::Rect TaskProgressBar::getCurrentRect() const {
    const Size box = barBg ? barBg->getBoundingBox().size : Size::ZERO;
    if (showType == 0 || showType == 2)
        return {-box.width / 2, -box.height / 2 - proBtnSize.height / 2, box.width, box.height + proBtnSize.height / 2};
    return {-box.width / 2, -box.height / 2, box.width, box.height};
}

void TaskProgressBar::barSptTouchListener() {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        if (touchNum != 0 || autoClose)
            return false;
        if (!getCurrentRect().containsPoint(barBg->convertTouchToNodeSpaceAR(touch)))
            return false;
        // Blocks further touches, so the leaving actions are not started a second time.
        touchNum = 1;
        return true;
    };
    // The release point is not checked: a touch that began on the strip counts even if the finger
    // has moved off it.
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) {
        moveEndAction(0.01f);
        SoundCtrl::getInstance()->playEffect(Effect_TaskComplete, false);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, barBg);
}

// ---- motion -------------------------------------------------------------------------------------

void TaskProgressBar::offerGuide(int step) {
    GuideManager::getInstance()->openGuide(homeScene.get(), GameManager::getInstance()->getcurLocationId(), step);
}

void TaskProgressBar::moveLeftEnd() {
    icon->runAction(engine::FadeIn::create(0.05f));
    if (autoClose) {
        moveEndAction(kAutoStay);
        for (int step : {15, 16, 17, 20, 32})
            offerGuide(step);
        return;
    }
    if (mark)
        mark->setVisible(true);
    // Set before the steps are offered, so that the reference node is in place when a guide opens.
    GuideManager::getInstance()->setReferNode_FinishTask(container);
    for (int step : {4, 10, 13, 29})
        offerGuide(step);
}

// The icon and the container wait for the same delay, so the icon fades as the strip starts to
// move; the mark disappears at once. The container travels the full bar width, ending 30 further
// right than it started.
void TaskProgressBar::moveEndAction(float delay) {
    icon->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeOut::create(0.05f)));
    if (mark)
        mark->setVisible(false);
    container->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                  engine::MoveBy::create(kSlide, Vec2(barSize.width, 0)),
                                                  engine::CallFunc::create([this] { moveRigthEnd(); })));
    // Runs as soon as the stay begins, not when the strip has left.
    if (autoClose)
        MainTaskManagement::getInstance()->updateLvCheck();
}

void TaskProgressBar::moveRigthEnd() {
    engine::RefPtr<TaskProgressBar> keep(this); // the owner removes the strip from its callback
    offerGuide(30);
    // Without a callback the medal action is skipped as well, and the strip stays in the tree off
    // screen.
    if (!m_func)
        return;
    // The tag has to be set before the callback, which receives the strip and can read it there.
    setTag(autoClose ? 0 : 1);
    if (showType == 2)
        getMedalAction(m_proData);
    // Calling a copy keeps the function alive even if the callback replaces m_func while it runs.
    EndFunc func = m_func;
    func(this);
}

// Hands over a raw pointer and the name of the icon shown; does nothing once the home scene is
// gone.
void TaskProgressBar::getMedalAction(const std::shared_ptr<ProData>& pro) {
    if (HomeScene* home = homeScene.get())
        home->runGetMedalAction(pro.get(), iconName);
}
