/*
 * Runs a task bubble that a first tap opens and further taps pay for, one stamina each, until the
 * cost is met. The touch handlers change only state: the open flag, the power spent and the target
 * percentage. The per-frame update then moves the sizes and the fill toward that state. Progress
 * is written to the shared PData before the owner's callback hears of it. Completion is reported
 * from update rather than from the last tap, so the fill is seen to reach its end first.
 */
#include "src/scenery/PointTask.h"

#include <cmath>
#include <cstdlib>

#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/Rect.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/LabelTTF.h"
#include "src/app/GameManager.h"
#include "src/scenery/PointerDB.h"
#include "src/scenery/ProgressNode.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/PointerDirectData.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/ui/FrameSprite.h"
#include "src/util/TaskText.h"

namespace {
constexpr const char* kTag = "PointTask";
constexpr float kFadeIn = 0.01f;
// Percentage points the fill gains per frame, and also the distance below which it snaps onto its
// target.
constexpr int kFillStep = 2;

engine::Label* makeLabel(const std::string& text, float size) {
    return engine::LabelTTF::create(text, gameFontFile(), size, engine::Size::ZERO, engine::TextHAlignment::CENTER,
                                    engine::TextVAlignment::TOP);
}

// One step toward the target, then a snap onto it when that step ended within a step of it, so a full
// opening or closing takes kResizeFrames frames. After the last step but one the rest may come out a hair
// under a step by rounding: the snap leaves a thousandth of a step for that, so it never comes a frame early.
float stepToward(float current, float closed, float open, bool opening) {
    // The step comes from the whole distance, not the remaining one, so the speed is constant.
    // With 100 closed, 200 open and 10 frames it is 10: from 180 the result is 190, still a full
    // step away, and the next frame gives 200.
    const float step = std::fabs(open - closed) / PointTask::kResizeFrames;
    // Equal closed and open values leave nothing to move. This is the normal case for the heights,
    // which initView makes the same in both states.
    if (step == 0)
        return current;
    const float target = opening ? open : closed;
    const float next = current < target ? current + step : current > target ? current - step : current;
    return std::fabs(next - target) < step * 0.999f ? target : next;
}
} // namespace

PointTask* PointTask::createPointTask(std::shared_ptr<PData> data, Callback callback) {
    if (!data)
        return nullptr;
    auto* bubble = new PointTask;
    // The data must be in place before createWithInit, because init reads it at once through
    // initData.
    bubble->data = std::move(data);
    bubble->setM_func(std::move(callback));
    return engine::createWithInit(bubble);
}

PointTask::~PointTask() = default;

bool PointTask::init() {
    if (!engine::Layer::init())
        return false;
    scheduleUpdate();
    // The power and the title have to be known before initView, which prints them and derives the
    // open widths from the title.
    initData();
    initView();
    return true;
}

void PointTask::initData() {
    // A single task carries its own cost and text. Otherwise both come from the pointer table,
    // where a missing entry means cost 0 and an empty title, and the cost is copied back into the
    // data.
    if (data->isSingle) {
        setAllPower(data->spending);
        setcurPower(data->progress);
        title = data->text;
        return;
    }
    const std::map<std::string, std::string> row = PointerDB::getPointer(data->sceneryId, data->pointerId);
    const auto spending = row.find("spending");
    const auto chinese = row.find("chinese");
    setAllPower(spending == row.end() ? 0 : TaskText::number(spending->second));
    setcurPower(data->progress);
    data->spending = getAllPower();
    title = chinese == row.end() ? std::string() : chinese->second;
}

// Later tests override earlier ones, so a non-zero "pointDate" gives red even for a single-point
// task that had just chosen purple. initView asks once, so the colour does not follow later
// changes of the task.
std::string PointTask::fillImage() const {
    std::string image = "blue_bg.png";
    const ItemData* item = MainTaskManagement::getInstance()->getCurItemData();
    if (item && item->gettaskType() == MainTaskType_SinglePoint) {
        image = "purple_bg.png";
    } else if (item && item->gettaskType() == MainTaskType_ManyPoint && item->getpointerData() &&
               item->getpointerData()->getMainPointType() == MainManyPoint_2) {
        const int type = LocationDB::getInstance()->getSceneryType(GameManager::getInstance()->getcurLocationId());
        if (type == 3 || type == 7)
            image = "red_bg.png";
    }
    if (engine::KeyValueStore::getInstance()->getInt("pointDate") != 0)
        image = "red_bg.png";
    return image;
}

void PointTask::initView() {
    engine::Node* container = engine::Node::create();
    addChild(container);
    bubble = engine::Scale9Sprite::createWithSpriteFrameName("point_bg.png", engine::Rect(33, 33, 1, 1));
    if (!bubble)
        bubble = engine::Scale9Sprite::create();
    // Anchored at the middle of its left edge, the bubble grows only to the right, and the arrow
    // stays under the middle of the closed shape.
    bubble->setAnchorPoint(engine::Vec2(0, 0.5f));
    closedBubble = bubble->getContentSize();
    container->addChild(bubble);
    const float w = closedBubble.width;
    const float h = closedBubble.height;

    if (engine::Sprite* arrow = engine::Sprite::createWithSpriteFrameName("point_direct.png")) {
        arrow->setPosition(w / 2, -12 - h / 2);
        container->addChild(arrow);
    }
    staminaIcon = engine::Sprite::createWithSpriteFrameName("ico_stamina.png");
    if (!staminaIcon)
        staminaIcon = engine::Sprite::create();
    staminaIcon->setOpacity(0);
    staminaIcon->setScale(0.5f);
    staminaIcon->setPosition(0, h / 2);
    bubble->addChild(staminaIcon, 10);
    const engine::Size icon = staminaIcon->getContentSize();
    staminaLabel = makeLabel(std::to_string(getAllPower() - getcurPower()), 21);
    staminaLabel->setTextColor(engine::Color4B(0, 0, 0, 255));
    staminaLabel->setPosition(icon.width * 3 / 2, icon.height / 2);
    staminaLabel->setOpacity(0);
    // The label is a child of the icon, which is drawn at half scale, so doubling it here brings
    // the text back to its nominal size.
    staminaLabel->setScale(2.0f);
    staminaIcon->addChild(staminaLabel);

    track = engine::Scale9Sprite::createWithSpriteFrameName("break_bg.png", engine::Rect(25, 25, 2, 2));
    if (!track)
        track = engine::Scale9Sprite::create();
    track->setAnchorPoint(engine::Vec2(0, 0.5f));
    closedTrack = track->getContentSize();
    // Centres the closed track in the closed bubble: widths 80 and 50 put its left edge at 15.
    track->setPosition(w / 2 - closedTrack.width / 2, 0);
    container->addChild(track);

    fill = ProgressNode::create();
    fill->set9Sprite(fillImage(), engine::Rect(25, 25, 1, 1));
    fill->setPWidth(closedTrack.width);
    fill->setPro(100);
    fill->setPosition(w / 2 - closedTrack.width / 2, -closedTrack.height / 2);
    container->addChild(fill);

    titleLabel = makeLabel(title, 18);
    titleLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    titleLabel->setPosition(30, 0);
    titleLabel->setOpacity(0);
    container->addChild(titleLabel);
    const float t = titleLabel->getBoundingBox().size.width;
    // Only the widths depend on the title: one 100 wide opens the bubble to 270 and the track to
    // 170.
    openBubble = engine::Size(t + 170, h);
    openTrack = engine::Size(t + 70, closedTrack.height);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Touches are passed on, so a tap outside that closes this bubble can still act on whatever
    // lies under it.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return bubbleTouchBegan(touch, event);
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { bubbleTouchEnded(touch, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, bubble);
}

engine::Size PointTask::SpriteCurrentSize(const engine::Size& current, const engine::Size& closed,
                                          const engine::Size& open) const {
    // The direction is read from the open flag each frame, so a change in mid-move turns back from
    // the current size instead of jumping.
    return engine::Size(stepToward(current.width, closed.width, open.width, getIsOpen()),
                        stepToward(current.height, closed.height, open.height, getIsOpen()));
}

engine::Rect PointTask::getCurrentRect() const {
    // The rectangle is relative to the anchor, as convertToNodeSpaceAR gives the touch point. A
    // bubble 80 by 60 covers x 0 to 80 and y -30 to 30, and the area grows as it opens.
    const engine::Size size = bubble->getBoundingBox().size;
    return engine::Rect(0, -size.height / 2, size.width, size.height);
}

bool PointTask::isSpent() const {
    return getAllPower() <= 0 || getcurPower() >= getAllPower();
}

int PointTask::percentOf(float width) const {
    // A pointer costing nothing is full.
    if (getAllPower() <= 0 || openTrack.width <= 0)
        return 100;
    // Whole units of width are counted first, then turned into a percentage, both rounded down.
    // With an open track of 170 and 1 of 3 spent, 170 / 3 gives 56, and 56 / 170 gives 32 percent.
    const int part = static_cast<int>(std::floor(width)) * getcurPower() / getAllPower();
    return static_cast<int>(std::floor(static_cast<float>(part) / openTrack.width * 100));
}

void PointTask::update(float) {
    bubble->setPreferredSize(SpriteCurrentSize(bubble->getBoundingBox().size, closedBubble, openBubble));
    track->setPreferredSize(SpriteCurrentSize(track->getBoundingBox().size, closedTrack, openTrack));
    const float b = track->getBoundingBox().size.width;
    // The exact float comparison relies on stepToward returning the target itself at the end. The
    // stamina flag lets this block run once per opening, and closing clears it.
    if ((b == openTrack.width || b == closedTrack.width) && getIsOpen() && !getIsStaminaShow()) {
        setIsStaminaShow(true);
        const engine::Size icon = staminaIcon->getContentSize();
        staminaIcon->setPosition(bubble->getContentSize().width - icon.width, icon.height / 2 + 5);
        for (engine::Node* part : {static_cast<engine::Node*>(staminaIcon), static_cast<engine::Node*>(staminaLabel),
                                   static_cast<engine::Node*>(titleLabel)})
            part->runAction(engine::FadeIn::create(kFadeIn));
        GuideManager* guide = GuideManager::getInstance();
        const int location = GameManager::getInstance()->getcurLocationId();
        guide->closeGuide(18);
        for (int step : {36, 37, 38})
            guide->openGuide(nullptr, location, step);
    }
    fill->setPWidth(b);
    // An untouched or closed bubble shows a full fill, so 100 alone does not mean finished. That
    // is why the report below also asks for the open width and the spent cost.
    if (getcurPower() == 0 || b == closedTrack.width) {
        fill->setPro(100);
    } else if (shownPercent != targetPercent) {
        // From 32 toward 65 the fill shows 34, 36 and so on, and at 64 it is near enough to become
        // 65. Until then the scale flag makes both touch handlers ignore taps.
        shownPercent = static_cast<int>(fill->getPro()) + kFillStep;
        if (std::abs(targetPercent - shownPercent) < kFillStep) {
            shownPercent = targetPercent;
            setIsScaleAct(false);
        } else {
            setIsScaleAct(true);
        }
        fill->setPro(static_cast<float>(shownPercent));
    }
    if (!reported && fill->getPro() == 100 && b == openTrack.width && isSpent() && getM_func()) {
        // Reported once: the owner ends the bubble on it.
        reported = true;
        setpointerType(PointerType_Finished);
        data->progress = 100;
        // Holds the bubble until the callback has returned, even if the owner removes it from the
        // scene there.
        const engine::RefPtr<PointTask> self(this);
        getM_func()(this);
    }
}

bool PointTask::bubbleTouchBegan(engine::Touch* touch, engine::Event*) {
    if (getIsScaleAct())
        return true;
    const engine::Vec2 p = bubble->convertToNodeSpaceAR(touch->getLocation());
    if (getCurrentRect().containsPoint(p)) {
        setIsTouchMe(true);
    } else if (shownPercent == targetPercent && fill->getPro() != 0) {
        if (getIsOpen() && getIsStaminaShow()) {
            setIsOpen(false);
            setIsStaminaShow(false);
            for (engine::Node* part :
                 {static_cast<engine::Node*>(staminaIcon), static_cast<engine::Node*>(staminaLabel),
                  static_cast<engine::Node*>(titleLabel)}) {
                // A fade still running would raise the opacity again after it is set to 0.
                part->stopAllActions();
                part->setOpacity(0);
            }
        }
        setIsTouchMe(false);
    }
    return true;
}

void PointTask::bubbleTouchEnded(engine::Touch*, engine::Event*) {
    if (getIsScaleAct() || !getIsTouchMe())
        return;
    const float b = track->getBoundingBox().size.width;
    if (!getIsOpen()) {
        setIsOpen(true);
        // Earlier progress appears at once: shown and target are made equal, so update has no
        // climb to play. With no progress, update keeps the fill at 100.
        if (getcurPower() != 0) {
            targetPercent = percentOf(openTrack.width);
            fill->setPro(static_cast<float>(targetPercent));
            shownPercent = targetPercent;
        }
        return;
    }
    // Nothing left to spend: a further tap costs nothing.
    if (isSpent()) {
        fill->setPro(100);
        return;
    }
    // Stamina is taken before anything is counted, so a refusal leaves the power, the label and
    // the data as they were.
    if (!UserDB::getInstance()->delStamina(1))
        return;
    ENGINE_LOGI(kTag, "------------you are touch me");
    // This must come before the power is raised. On the first paid tap the fill still stands at
    // 100 and has to restart from 0, while later taps continue from the percentage shown.
    shownPercent = getcurPower() == 0 ? 0 : static_cast<int>(fill->getPro());
    fill->setPro(static_cast<float>(shownPercent));
    setcurPower(getcurPower() + 1);
    staminaLabel->setString(std::to_string(getAllPower() - getcurPower()));
    data->progress = getcurPower();
    // The callback may drop the owner's hold on the bubble, yet the target is still written to it
    // afterwards.
    const engine::RefPtr<PointTask> self(this);
    if (getM_func()) {
        setpointerType(PointerType_Progress);
        getM_func()(this);
    }
    targetPercent = percentOf(b);
}

void PointTask::tap() {
    // Stands in for a touch inside the bubble. The null arguments work because bubbleTouchEnded
    // uses neither, and a moving fill still blocks the tap.
    setIsTouchMe(true);
    bubbleTouchEnded(nullptr, nullptr);
}
