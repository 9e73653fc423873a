/*
 * Stacks a fill over a background at the node's origin and puts a number beside them; initWithImg
 * creates these parts, and the setters do nothing to a part that does not exist yet.
 */
#include "src/home/ProgressTool.h"

#include <cmath>

#include "engine/gfx/Sprite.h"
#include "engine/ui/ProgressTimer.h"
#include "src/app/GameManager.h"
#include "src/social/SocialUi.h"

ProgressTool* ProgressTool::create() {
    return engine::createWithInit(new ProgressTool());
}

ProgressTool::~ProgressTool() = default;

void ProgressTool::initWithImg(std::string backgroundFrame, std::string barFrame) {
    background = SocialUi::sprite(backgroundFrame);
    bar = engine::ProgressTimer::create(SocialUi::sprite(barFrame));
    // Midpoint x = 0 with a change rate of 1 across and 0 down makes the fill grow rightwards from
    // its left edge at full height: at 50 percent, a bar 90 wide shows its left 45.
    bar->setType(engine::ProgressTimer::Type::BAR);
    bar->setMidpoint(engine::Vec2(0, 0.5f));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    addChild(background);
    addChild(bar);
    // Equal left-middle anchors make the two pictures start at the same point, so the fill lies on
    // its background.
    background->setAnchorPoint(engine::Vec2(0, 0.5f));
    bar->setAnchorPoint(engine::Vec2(0, 0.5f));

    textLabel = engine::Label::createWithBMFont(GameManager::getInstance()->getresPath() + "fonts/top_bar.fnt", "0",
                                                engine::TextHAlignment::LEFT, 0, engine::Vec2::ZERO);
    textLabel->setWidth(kTextLineWidth);
    textLabel->setPosition(kTextX, kTextY);
    addChild(textLabel);
}

void ProgressTool::setPro(float fraction) {
    if (!bar)
        return;
    // A gauge whose maximum is 0 is given 0/0 or x/0: it shows empty rather than a fill of inf or NaN.
    bar->setPercentage(std::isfinite(fraction) ? fraction * 100.f : 0.f);
}

void ProgressTool::setText(std::string text) {
    if (textLabel)
        textLabel->setString(text);
}

void ProgressTool::setAlignType(engine::TextHAlignment alignment) {
    (void)alignment;
}
