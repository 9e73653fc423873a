/*
 * Shows a small modal form for a new player name, checks the entry locally and sends the rename
 * request. The balance is read at construction; initView then builds the views and must run before
 * a confirm can do anything. Both buttons lead to one handler, which tells them apart by tag and
 * either hides the pop or runs the name and balance checks. A failed check turns the price line
 * into an error and leaves the form open. The stored role data changes only when a reply carries
 * it.
 */
#include "src/social/ChangeNamePop.h"

#include <cstdio>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "src/util/Tools.h"

using engine::Size;

ChangeNamePop::ChangeNamePop() {
    HandlerGame::getInstance()->registerListener(this);
    // Read once; the confirm check compares the price with this copy, not with the current
    // balance.
    balance = UserDB::getInstance()->getUserData()->getkValue();
}

ChangeNamePop::~ChangeNamePop() {
    // Pairs with the registration in the constructor, so the handler keeps no pointer to a
    // destroyed listener.
    HandlerGame::getInstance()->releaseListener(this);
}

ChangeNamePop* ChangeNamePop::create() {
    return engine::createWithInit(new ChangeNamePop);
}

bool ChangeNamePop::init() {
    return BasePop::init();
}

void ChangeNamePop::initView() {
    const Size win = engine::Director::getInstance()->getWinSize();
    const float w = win.width / 2;
    const float h = win.height / 2;
    setTouchEnabled(true);
    engine::Node* container = engine::Node::create();
    setNode(container);
    engine::Scale9Sprite* frame = SocialUi::scale9("bar_bk.png", Size(w, h));
    frameSize = frame->getContentSize();
    container->addChild(frame);
    engine::Scale9Sprite* panel = SocialUi::scale9("bg_prop.png", Size(0.95f * w, 0.95f * h));
    container->addChild(panel);

    char priceText[128];
    // The size bound cuts a long translated text at 127 characters plus the terminator.
    std::snprintf(priceText, sizeof priceText, "%s %d", TextDB::getInstance()->getStringById(kPriceText).c_str(),
                  price);
    priceLabel = engine::Label::createWithTTF(priceText, "res/fonts/fangzhengzhjt.ttf", 20);
    priceLabel->setTextColor(engine::Color4B(0, 0, 0, 255));
    priceLabel->setAnchorPoint(engine::Vec2(0, 0));
    priceLabel->setPosition(w / 4, h / 2);
    panel->addChild(priceLabel, 11);
    priceIcon = SocialUi::sprite("ico_kv.png");
    priceIcon->setAnchorPoint(engine::Vec2(0, 0));
    priceIcon->setScale(0.5f);
    // The icon starts where the price text ends, so the label must already hold its text when its
    // width is read.
    priceIcon->setPosition(w / 4 + priceLabel->getContentSize().width, h / 2);
    panel->addChild(priceIcon, 11);

    engine::Scale9Sprite* field = SocialUi::scale9("login_editorbox.png", Size(240, 59));
    field->setPosition(w / 2, 0.8f * h);
    panel->addChild(field);
    editBox = engine::EditBox::create(Size(200, 40), SocialUi::scale9("white.png"));
    editBox->setFontSize(20);
    editBox->setFontColor(engine::Color3B(0, 0, 0));
    editBox->setReturnType(engine::EditBox::KeyboardReturnType::DONE);
    editBox->setDelegate(this);
    editBox->setMaxLength(14);
    editBox->setPlaceHolder(TextDB::getInstance()->getStringById(kPlaceholderText));
    // The centre of the 240 by 59 field: 240 / 2 = 120 and 59 / 2 = 29.5.
    editBox->setPosition(120, 29.5f);
    field->addChild(editBox, 10);

    BaseButton* cancel = BaseButton::createButton(ButtonType_Scale, "btn_not.png", "",
                                                  [this](engine::Ref* sender) { warnPopBtnCall(sender); });
    cancel->setTag(kCancelTag);
    cancel->setPosition(w / 4, h / 4);
    panel->addChild(cancel, 50);
    BaseButton* confirm = BaseButton::createButton(ButtonType_Scale, "btn_ok.png", "",
                                                   [this](engine::Ref* sender) { warnPopBtnCall(sender); });
    confirm->setTag(kConfirmTag);
    confirm->setPosition(3 * w / 4, h / 4);
    panel->addChild(confirm, 50);
}

void ChangeNamePop::warnPopBtnCall(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button)
        return;
    if (button->getTag() == kCancelTag) {
        hide(true);
        return;
    }
    // editBox is null until initView has built the form.
    if (button->getTag() != kConfirmTag || !editBox)
        return;
    const std::string name = editBox->getText();
    if (!Tools::checkRoleName(name)) {
        refuse(kBadNameText);
        return;
    }
    // A balance equal to the price passes: with a price of 50, 50 goes on and 49 is refused. The
    // name is checked first, so a bad name is reported even when the balance is also short.
    if (balance < price) {
        refuse(kShortText);
        return;
    }
    // The stored name follows the reply's role data, never the request.
    HandlerGame::getInstance()->requestChangeName(name);
    hide(true);
}

// Reuses the price label for the message, so the price and its icon stay gone afterwards; a second
// refusal just replaces the text.
void ChangeNamePop::refuse(int textId) {
    priceLabel->setString(TextDB::getInstance()->getStringById(textId));
    priceLabel->setPosition(50, frameSize.height / 2);
    priceLabel->setTextColor(engine::Color4B(170, 10, 10, 255));
    priceIcon->setVisible(false);
}

void ChangeNamePop::onChangeNameResp(protodata::ChangeNameResponse* response) {
    // A null reply or one without role data leaves the stored data untouched.
    if (response && response->has_roledata())
        UserDB::getInstance()->setRoleData(&response->roledata());
}
