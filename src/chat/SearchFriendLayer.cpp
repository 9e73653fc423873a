/*
 * Looks up one player by id and offers to add them as a friend. Both buttons report to one
 * callback, which tells them apart by tag: the search button sends the typed id and keeps it in
 * awaitingUid, and the matching reply fills found and builds a row beneath the field. The row's
 * add button then sends found's id. The layer listens from its constructor to its destructor.
 */
#include "src/chat/SearchFriendLayer.h"

#include <cstdlib>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/EditBox.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/chat/InfoCell.h"
#include "src/home/HomeScene.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"

namespace {
const engine::Size kPanelSize(520, 140);
const engine::Size kRowSize(500, 100);
const engine::Color3B kBlack(0, 0, 0);
} // namespace

SearchFriendLayer* SearchFriendLayer::create() {
    return engine::createWithInit(new SearchFriendLayer);
}

SearchFriendLayer::SearchFriendLayer() {
    HandlerGame::getInstance()->registerListener(this);
}

SearchFriendLayer::~SearchFriendLayer() {
    // getExisting can give null, so teardown copes with a handler that is already gone.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

bool SearchFriendLayer::init() {
    if (!engine::Layer::init())
        return false;
    initView();
    return true;
}

void SearchFriendLayer::initView() {
    engine::Scale9Sprite* panel = SocialUi::scale9("ico_list_selected_01.png", kPanelSize);
    addChild(panel);

    editBox = engine::EditBox::create(engine::Size(330, 50), SocialUi::scale9("white.png"));
    editBox->setPlaceHolder(TextDB::getInstance()->getStringById(kPlaceholderText));
    editBox->setInputMode(engine::EditBox::InputMode::NUMERIC);
    editBox->setFontColor(engine::Color3B(0, 0, 0));
    editBox->setPosition(-60, 0);
    addChild(editBox, 2);

    searchButton = BaseButton::createButton(ButtonType_Scale, "btn_search_friend.png", "",
                                            [this](engine::Ref* sender) { btnCallBack(sender); });
    searchButton->setTag(kSearchTag);
    searchButton->setPosition(180, 0);
    addChild(searchButton, 2);

    resultLayer = engine::Node::create();
    // The row is centred one panel height, 140, below the field. Everything built for a reply
    // hangs under this node, so one call clears it.
    resultLayer->setPosition(0, -kPanelSize.height);
    addChild(resultLayer, 2);
}

void SearchFriendLayer::warn(int textId) {
    if (homeScene)
        homeScene->showDialog(TextDB::getInstance()->getStringById(textId));
}

void SearchFriendLayer::btnCallBack(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node)
        return;
    if (node->getTag() == kSearchTag) {
        const std::string text = editBox->getText();
        if (text.empty()) {
            warn(kEmptyText);
            return;
        }
        // A new search replaces the awaited id: after searching 1005 and then 2001, a found player
        // 1005 no longer matches and onPlayerInfo drops it.
        awaitingUid = std::atoi(text.c_str());
        HandlerGame::getInstance()->requestFindPlayerInfo(awaitingUid);
    } else if (node->getTag() == kAddTag && addButton && found) {
        // Disabled before the request goes out, so a second tap cannot repeat it while the reply
        // is pending.
        addButton->setBtnEnabled(false);
        HandlerGame::getInstance()->requestAddFriend(found->uid(), 2, 0);
    }
}

void SearchFriendLayer::onPlayerInfo(protodata::PlayerInfoResponse* response) {
    // Only the answer to this layer's own search: a found player of another id answers someone else.
    if (!response || awaitingUid == 0)
        return;
    if (response->issuccess() == 1 && response->playerinfo().uid() != awaitingUid)
        return;
    // Cleared once the reply is taken, so later player records fail the test above and leave the
    // row alone.
    awaitingUid = 0;
    found = std::make_shared<protodata::PlayerDataPro>(response->playerinfo());
    if (response->issuccess() != 1) {
        warn(kNotFoundText);
        return;
    }
    resultLayer->removeAllChildren();
    // The old button went with the children, and onAddFriendResp would use a stale pointer.
    addButton = nullptr;
    createPlayerInfo();
}

void SearchFriendLayer::createPlayerInfo() {
    if (!found)
        return;
    engine::Scale9Sprite* row = SocialUi::scale9("ico_list_selected_01.png", kRowSize);
    resultLayer->addChild(row);
    engine::Sprite* head = SocialUi::sprite(InfoCell::headImageOf(std::to_string(found->uid())));
    // Offsets count from the row's centre: with a width of 500 the head sits at x -190, both texts
    // start at -130 and the add button is at 190.
    head->setPosition(-kRowSize.width / 2 + 60, 0);
    resultLayer->addChild(head, 1);
    engine::Label* name = SocialUi::label(found->playname(), 24, kBlack);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(-kRowSize.width / 2 + 120, 18);
    resultLayer->addChild(name, 1);
    engine::Label* level = SocialUi::label("LV  " + std::to_string(found->lv()), 20, kBlack);
    level->setAnchorPoint({0, 0.5f});
    level->setPosition(-kRowSize.width / 2 + 120, -18);
    resultLayer->addChild(level, 1);
    addButton = BaseButton::createButton(ButtonType_Scale, "btn_add_ico.png", "",
                                         [this](engine::Ref* sender) { btnCallBack(sender); });
    addButton->setTag(kAddTag);
    addButton->setPosition(kRowSize.width / 2 - 60, 0);
    resultLayer->addChild(addButton, 1);
}

void SearchFriendLayer::onAddFriendResp(protodata::AddFriendResponse* response) {
    (void)response;
    warn(kAddedText);
    // Null as long as no row has been built.
    if (addButton)
        addButton->setBtnEnabled(true);
}
