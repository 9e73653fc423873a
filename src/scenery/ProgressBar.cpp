/*
 * Turns a star count and a deadline into one completion call. `setData` works out how many stars a
 * slot holds, then either completes at once or builds the view and starts the tick. From there
 * stars arrive through `addStar` and time through `updateTime`, and both end in `completeTask`,
 * whose flag is shared so that whichever comes first wins. With a bonus, one slot's worth of stars
 * is added to the count, and the slot indexes subtract one again because the bonus icon is not in
 * the slot vector.
 */
#include "src/scenery/ProgressBar.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/ProgressTimer.h"
#include "src/app/TimeManager.h"
#include "src/ui/FrameSprite.h"

namespace {
constexpr const char* kTag = "ProgressBar";
constexpr float kFontSize = 18;
constexpr float kSlotScale = 0.95f;
// Slot looks: 1 the bonus icon, 2 an empty slot, 3 the partly filled star, 4 a full slot.
constexpr int kBonusLook = 1;
constexpr int kEmptyLook = 2;
constexpr int kFillLook = 3;
constexpr int kFullLook = 4;

engine::Label* makeLabel(const std::string& text) {
    return engine::LabelTTF::create(text, gameFontFile(), kFontSize, engine::Size::ZERO, engine::TextHAlignment::CENTER,
                                    engine::TextVAlignment::TOP);
}

// Up to a minute shows seconds, up to an hour minutes and seconds, and anything longer hours and
// minutes without seconds: 60 gives "60s", 61 gives "1m:1s", 3725 gives "1h:2m". Zero and small
// negative values fall through to the last form and read "0h:0m".
std::string countDownText(int s) {
    if (s > 0 && s <= 60)
        return std::to_string(s) + "s";
    if (s > 60 && s <= 3600)
        return std::to_string(s / 60) + "m:" + std::to_string(s % 60) + "s";
    return std::to_string(s / 3600) + "h:" + std::to_string((s % 3600) / 60) + "m";
}
} // namespace

ProgressBar* ProgressBar::createProgressBar(_ProgressType kind, Callback callback) {
    ProgressBar* bar = engine::createWithInit(new ProgressBar);
    if (!bar)
        return nullptr;
    bar->setM_progressType(kind);
    bar->setM_func(std::move(callback));
    return bar;
}

std::string ProgressBar::slotFrame(int look) const {
    return std::string(getM_progressType() == ProgressType_Heart ? "heart_0" : "star_0") + std::to_string(look) +
           ".png";
}

void ProgressBar::setData(const std::string& title, bool withBonus, int starsNeeded, int starsGained, int start,
                          int seconds) {
    bonus = withBonus;
    setmaxStar(starsNeeded);
    setCurStar(starsGained);
    startTime = start;
    duration = seconds;
    // Under five stars needed a slot would hold none (and every count divide by 0).
    starsPerSlot = std::max(1, starsNeeded / kSlots);
    // The given fifth counts as stars already gained: 50 needed and 13 gained make 10 per slot and
    // a count of 23, with four slots left to fill.
    if (bonus) {
        setCurStar(starsGained + starsPerSlot);
        slotCount = kSlots - 1;
    }
    // The view and the tick exist only for an unfinished task, so the labels and the fill stay
    // null after an immediate completion.
    if (getCurStar() < getmaxStar()) {
        initView();
        initData(title, "");
        schedule(&ProgressBar::updateTime, kTick);
    } else {
        completeTask();
    }
}

void ProgressBar::initView() {
    engine::Node* container = engine::Node::create();
    addChild(container);
    engine::Scale9Sprite* background =
        engine::Scale9Sprite::createWithSpriteFrameName("bar_bk.png", engine::Rect(31, 31, 2, 2));
    float backHeight = 0;
    if (background) {
        backHeight = background->getContentSize().height;
        background->setAnchorPoint(engine::Vec2(0, 0.5f));
        background->setPreferredSize(engine::Size(350, backHeight + 10));
        container->addChild(background);
    }
    container->setPosition(-20, backHeight / 2 + 10);

    titleLabel = makeLabel("VUDOZ Magazine");
    titleLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    titleLabel->setPosition(70, titleLabel->getContentSize().height - 5);
    container->addChild(titleLabel);

    std::vector<engine::Sprite*> slots;
    float lastX = 50;
    for (int i = 0; i < slotCount; ++i) {
        engine::Sprite* slot = engine::Sprite::createWithSpriteFrameName(slotFrame(kEmptyLook));
        if (!slot)
            continue;
        // With a bonus the slots start one place further right, leaving x 50 to the bonus icon:
        // for a frame 40 wide, slot 0 lands at (0 + 5 - 4) * 40 + 50 = 90. The last x is kept to
        // place the count-down label.
        lastX = slot->getContentSize().width * static_cast<float>(i + kSlots - slotCount) + 50;
        slot->setPosition(lastX, -10);
        slot->setScale(kSlotScale);
        container->addChild(slot, kSlots - i);
        // A slot whose frame is missing is skipped, so this vector can be shorter than
        // `slotCount`; code that indexes it checks its size.
        slots.push_back(slot);
    }
    setM_StarVec(slots);
    if (bonus) {
        engine::Sprite* given = engine::Sprite::createWithSpriteFrameName(slotFrame(kBonusLook));
        if (given) {
            given->setPosition(50, slots.empty() ? -10 : slots.front()->getPositionY());
            given->setScale(kSlotScale);
            container->addChild(given, kSlots);
        }
    }
    countDownLabel = makeLabel("0");
    countDownLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    countDownLabel->setPosition(lastX + 30, -10);
    container->addChild(countDownLabel);

    engine::Sprite* star = engine::Sprite::createWithSpriteFrameName(slotFrame(kFillLook));
    fill = star ? engine::ProgressTimer::create(star) : nullptr;
    if (fill) {
        // A bar with its midpoint at the left edge that changes in x only uncovers the star from
        // left to right.
        fill->setType(engine::ProgressTimer::Type::BAR);
        fill->setMidpoint(engine::Vec2(0, 0.5f));
        fill->setBarChangeRate(engine::Vec2(1, 0));
        fill->setScale(kSlotScale);
        fill->setPercentage(0);
        container->addChild(fill, kSlots);
        moveFillTo(getCurnIndexPer());
    }
}

void ProgressBar::moveFillTo(int slot) {
    const std::vector<engine::Sprite*>& slots = getM_StarVec();
    if (fill && slot >= 0 && slot < static_cast<int>(slots.size()))
        fill->setPosition(slots[static_cast<size_t>(slot)]->getPosition());
}

void ProgressBar::initData(const std::string& title, const std::string& countDown) {
    // For 50 stars needed, a bonus and 23 gained, the count is 33: 33 / 10 - 1 = 2 full slots and
    // 3 stars over, so the fill sits on slot index 2 at 30 %.
    const int full = getCurStar() / starsPerSlot - (bonus ? 1 : 0);
    const int rest = getCurStar() % starsPerSlot;
    const std::vector<engine::Sprite*>& slots = getM_StarVec();
    for (int i = 0; i < full && i < static_cast<int>(slots.size()); ++i)
        slots[static_cast<size_t>(i)]->setSpriteFrame(slotFrame(kFullLook));
    if (fill) {
        // Possible when the stars needed are no multiple of five: 12 needed make 2 per slot, so 10
        // gained fill all five slots while the task still runs, and no slot is left for the fill.
        if (full >= slotCount) {
            fill->setVisible(false);
        } else {
            moveFillTo(full);
            fill->setPercentage(static_cast<float>(rest) / static_cast<float>(starsPerSlot) * 100);
        }
    }
    if (titleLabel)
        titleLabel->setString(title);
    if (countDownLabel)
        countDownLabel->setString(countDown);
}

void ProgressBar::addStar(int n) {
    if (getCurnIndexPer() >= slotCount || completed) {
        ENGINE_LOGI(kTag, "-----------full stars-1-");
        return;
    }
    setCurStar(getCurStar() + n);
    setCurnIndexPer(getCurStar() / starsPerSlot - (bonus ? 1 : 0));
    const int rest = getCurStar() % starsPerSlot;
    // No stars over means a slot was filled exactly, so it counts as 100 and not as 0: at 10 per
    // slot, 20 stars give 100 and 23 give 30.
    const float percent = rest == 0 ? 100.f : static_cast<float>(rest) / static_cast<float>(starsPerSlot) * 100;
    const std::vector<engine::Sprite*>& slots = getM_StarVec();
    if (static_cast<int>(percent) == 100) {
        const int done = std::min(getCurnIndexPer(), static_cast<int>(slots.size()));
        for (int i = 0; i < done; ++i)
            slots[static_cast<size_t>(i)]->setSpriteFrame(slotFrame(kFullLook));
        if (fill)
            fill->setPercentage(0);
        if (getCurnIndexPer() >= slotCount) {
            ENGINE_LOGI(kTag, "-----------full stars-0-");
            // The owner may let go of the bar in this call, so nothing of the bar is touched after
            // it.
            completeTask();
            return;
        }
        moveFillTo(getCurnIndexPer());
    } else if (fill) {
        fill->setPercentage(percent);
    }
    // Ends tasks whose stars run out before the slots do: with 3 needed at one per slot, the third
    // star only reaches index 3 of 5.
    if (getCurStar() >= getmaxStar())
        completeTask();
}

void ProgressBar::completeTask() {
    // The owner removes the bar on this call; later stars and ticks must not complete the task again.
    if (completed)
        return;
    // Set before the callback runs, so a callback that leads back here returns at the check above.
    completed = true;
    // Keeps the bar alive until the callback returns, even if the owner drops its last reference
    // inside it.
    const engine::RefPtr<ProgressBar> self(this);
    if (getM_func())
        getM_func()(this);
}

int ProgressBar::surplusTime() const {
    return duration - (TimeManager::getInstance()->getCurTime() - startTime);
}

void ProgressBar::updateTime(float dt) {
    // Recomputed from the game clock on each tick, so late or skipped ticks add no drift. The
    // tick's own length comes off too: with 60 s left by the clock, a 1 s tick shows "59s".
    timeLeft = static_cast<float>(surplusTime()) - dt;
    if (countDownLabel)
        countDownLabel->setString(countDownText(static_cast<int>(timeLeft)));
    if (timeLeft <= 0)
        completeTask();
}

void ProgressBar::startCountDown(float) {
    if (getIsCountDown())
        return;
    schedule(&ProgressBar::updateTime, kTick);
}
