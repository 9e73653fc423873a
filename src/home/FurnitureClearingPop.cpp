/*
 * Builds the checkout dialog, which shows the two totals and reports the player's choice as a
 * number. The owner calls create, then initView with the totals, and sets a callback; until that
 * is set, taps on the buttons are ignored. The dialog neither checks balances nor closes itself on
 * a tap, as both are left to the callback.
 */
#include "src/home/FurnitureClearingPop.h"

#include <cstdio>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"

namespace {
constexpr int kTitleText = 94;
constexpr int kPromptText = 95;
constexpr int kZ = 10;

// Returns null when the label cannot be created; addAt accepts that, other users must check first.
engine::Label* blackLabel(const std::string& text, float size, engine::TextHAlignment align) {
    engine::Label* label = engine::Label::createWithTTF(text, gameFontFile(), size, engine::Size::ZERO, align,
                                                        engine::TextVAlignment::TOP);
    if (label)
        label->setColor(engine::Color3B(0, 0, 0));
    return label;
}

// A missing picture or label leaves a gap in the dialog instead of stopping its construction.
void addAt(engine::Node* parent, engine::Node* child, const engine::Vec2& at) {
    if (!child)
        return;
    child->setPosition(at);
    parent->addChild(child, kZ);
}

std::string amountText(int value) {
    char text[32];
    // The longest int takes 11 characters, so the text needs at most 17 bytes with its terminator.
    // 250 gives "x    250".
    std::snprintf(text, sizeof text, "x    %d", value);
    return text;
}
} // namespace

FurnitureClearingPop* FurnitureClearingPop::create() {
    return engine::createWithInit(new FurnitureClearingPop);
}

FurnitureClearingPop::~FurnitureClearingPop() = default;

bool FurnitureClearingPop::init() {
    if (!BasePop::init())
        return false;
    callback = nullptr;
    return true;
}

void FurnitureClearingPop::initView(int money, int kValue) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* content = engine::Node::create();
    content->setPosition(engine::Vec2(win.width / 2, win.height / 2));
    engine::Scale9Sprite* frame = engine::Scale9Sprite::createWithSpriteFrameName("bg_prop.png");
    if (!frame)
        frame = engine::Scale9Sprite::create();
    frame->setPreferredSize(engine::Size(600, 380));
    content->addChild(frame);
    // Must match the preferred size set above, since the positions below are measured within the
    // frame.
    const float w = 600;
    const float h = 380;
    TextDB* texts = TextDB::getInstance();
    addAt(frame, blackLabel(texts->getStringById(kTitleText), 35, engine::TextHAlignment::CENTER),
          engine::Vec2(w / 2, h - 45));
    addAt(frame, blackLabel(texts->getStringById(kPromptText), 30, engine::TextHAlignment::CENTER),
          engine::Vec2(w / 4 + 20, h - 100));
    addAt(frame, engine::Sprite::createWithSpriteFrameName("ico_money.png"), engine::Vec2(w / 2 - 100, h / 2 + 40));
    addAt(frame, engine::Sprite::createWithSpriteFrameName("ico_kv.png"), engine::Vec2(w / 2 - 100, h / 2 - 35));
    // The rows sit at y 230 and 150, next to their currency pictures.
    const struct {
        int value;
        float y;
    } amounts[] = {{money, h / 2 + 40}, {kValue, h / 2 - 40}};
    for (const auto& amount : amounts) {
        engine::Label* label = blackLabel(amountText(amount.value), 35, engine::TextHAlignment::LEFT);
        if (!label)
            continue;
        // Anchored at the left edge, both amounts begin at x 290 however many digits they have.
        label->setAnchorPoint(engine::Vec2(0, 0.5f));
        label->setName("amount");
        addAt(frame, label, engine::Vec2(w / 2 - 10, amount.y));
    }
    // The offsets from the centre put the buttons at x 120, 300 and 480. The answer numbers are
    // the ones FurnitureBar::onClearingEventBack tests for.
    const struct {
        int answer;
        const char* picture;
        float dx;
    } buttons[] = {{1, "btn_not.png", -180}, {2, "btn_wait.png", 0}, {3, "btn_ok.png", 180}};
    for (const auto& b : buttons) {
        BaseButton* button = BaseButton::createButton(ButtonType_Scale, b.picture, "",
                                                      [this](engine::Ref* sender) { onBtnClick(sender); });
        if (!button)
            continue;
        // The tag carries the answer to onBtnClick, so one handler serves the three buttons.
        button->setTag(b.answer);
        addAt(frame, button, engine::Vec2(w / 2 + b.dx, 70));
    }
    setNode(content);
}

void FurnitureClearingPop::onBtnClick(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || !callback)
        return;
    const int answer = node->getTag();
    // The bar's callback takes this pop off its parent, so nothing of the pop should be used after
    // the call.
    if (answer >= 1 && answer <= 3)
        callback(answer);
}
