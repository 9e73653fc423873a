/*
 * Shows the player's mails in tabs and sends back what is done with them. `mails` holds one list
 * per tab; the reply to the request made in `init` fills them, and `updateView` redraws everything
 * from `mails` and `selectedTab`. Row buttons carry their index in the shown list as tag, and
 * `mailOfButton` turns it back into a mail, so any change to a list or to the tab must be followed
 * by `updateView`. Single and batch operations both go through `sendMailGift`, whose marker tells
 * the reply handler which of the two it is answering. Handled mails are then removed locally,
 * without loading the list again.
 */
#include "src/social/EmailPop.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/TableViewCell.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/figure/SkeletonDataPro.h"
#include "src/home/HomeScene.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/AutoText.h"
#include "src/ui/BaseButton.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "EmailPop";
const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kHighlight(255, 69, 123);
const engine::Color3B kRed(255, 0, 0);
const engine::Size kFrameSize(700, 450);
const engine::Size kCellSize(652, 110);
const engine::Rect kBubbleInsets(20, 17, 20, 20);
const float kTabX[EmailPop::kTabCount] = {72, 167, 262};
// Sent in place of a mail id for a batch operation. The array is indexed by tab, so its order has
// to follow the tab order.
const int kAllIds[EmailPop::kTabCount] = {EmailPop::kAllNoticesId, EmailPop::kAllRelationsId, EmailPop::kAllRewardsId};

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

// A decimal number; text that is no number reads as 0.
int number(const std::string& field) {
    // `strtol` reads the leading digits and does not throw: "12x" gives 12.
    return static_cast<int>(std::strtol(field.c_str(), nullptr, 10));
}

bool isNone(const std::string& field) {
    // Tests the whole field: "0" means no items, while "0;5" is still read as a list of ids.
    return field == "null" || field == "0";
}

// The tab a mail type belongs to, or -1 for a type shown nowhere.
int tabOfMail(const protodata::MailDataPro& mail) {
    // Decides which buttons a mail gets, since each tab builds its own kind of row. Type 3 depends
    // on its content: with a reward string it needs the receive button, without one it is a plain
    // notice.
    switch (mail.mailtype()) {
    case 0:
        return EmailPop::Tab_Rewards;
    case 1:
    case 2:
        return EmailPop::Tab_Relations;
    case 3:
        return mail.rewardstr().empty() ? EmailPop::Tab_Notices : EmailPop::Tab_Rewards;
    case 4:
    case 5:
        return EmailPop::Tab_Notices;
    default:
        return -1;
    }
}

// How one reward is drawn. The icon is a child of the frame, so its scale multiplies with the
// frame's 0.6: 0.9 ends up as 0.54 on screen.
struct GiftLook {
    const char* frame;
    const char* icon; // null: the clothing's own icon
    float iconScale;
};

GiftLook lookOf(RewardKind kind) {
    switch (kind) {
    case RewardKind_Money:
        return {"email_bg2.png", "ico_money.png", 0.9f};
    case RewardKind_KValue:
        return {"email_bg3.png", "ico_kv.png", 0.9f};
    case RewardKind_Stamina:
        return {"email_bg1.png", "ico_stamina.png", 0.9f};
    case RewardKind_Clothes:
        return {"email_bg4.png", nullptr, 0.5f};
    // An unlisted kind shares the furniture look, so it still gets a frame and an icon.
    case RewardKind_Furniture:
    default:
        return {"email_bg4.png", "ico_furniture.png", 1.0f};
    }
}
} // namespace

EmailPop* EmailPop::create() {
    return engine::createWithInit(new EmailPop);
}

EmailPop::EmailPop() {
    HandlerGame::getInstance()->registerListener(this);
}

EmailPop::~EmailPop() {
    // Looks the client up without creating it, as it may already be gone when the pop is
    // destroyed.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    // The table holds this pop as data source and delegate and is still alive while this body
    // runs; the pointers are cut so that it cannot call into a destroyed object.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

bool EmailPop::init() {
    if (!BasePop::init())
        return false;
    setName("email pop");
    // The reply handler works on nodes that `initBaseView` creates, so this order relies on the
    // reply arriving after `init` has finished.
    HandlerGame::getInstance()->requestMails();
    initBaseView();
    return true;
}

// --- view ---

void EmailPop::initBaseView() {
    engine::Node* content = engine::Node::create();
    setNode(content);
    engine::Scale9Sprite* frame = SocialUi::scale9("setting_bg.png", kFrameSize);
    content->addChild(frame);
    // The frame's own coordinates: its lower-left corner at the origin.
    auto place = [frame](engine::Node* node, float x, float y, int z) {
        node->setPosition(x, y);
        frame->addChild(node, z);
    };

    closeButton = BaseButton::createButton(ButtonType_Scale, "btn_close.png", "",
                                           [this](engine::Ref* sender) { onCloseBtnClick(sender); });
    place(closeButton, 690, 440, 10);

    // Each tab gets a button, a caption and a batch button, kept in parallel arrays under the same
    // index. The first tab is drawn as the active one until `updateView` runs.
    for (int tab = 0; tab < kTabCount; ++tab) {
        BaseButton* button =
            BaseButton::createButton(ButtonType_Scale, tab == 0 ? "tab_act_pop.png" : "tab_def_pop.png", "",
                                     [this](engine::Ref* sender) { onSelectBtnClick(sender); });
        // Tags count from 1; `onSelectBtnClick` subtracts one again.
        button->setTag(tab + 1);
        button->setScale(0.8f);
        place(button, kTabX[tab], 400, 10);
        tabButtons[tab] = button;
        // The button's picture is centred on the button: so is its caption.
        engine::Label* caption = SocialUi::label(text(kFirstTabText + tab), 30, tab == 0 ? kHighlight : kBlack);
        button->addChild(caption, 1);
        tabCaptions[tab] = caption;

        BaseButton* all = BaseButton::createButton(ButtonType_Scale, "btn_base.png", "",
                                                   [this](engine::Ref* sender) { onAllBtnClick(sender); });
        engine::Label* allCaption = SocialUi::label(text(kFirstBatchText + tab), 25, kHighlight);
        all->addChild(allCaption, 1);
        // The batch buttons all sit on the same spot, so they start hidden and `updateView` shows
        // at most one.
        all->setVisible(false);
        place(all, 550, 400, 10);
        allButtons[tab] = all;
    }

    engine::Scale9Sprite* line = SocialUi::scale9("line.png");
    line->setAnchorPoint({0, 0});
    // Stretches the line to the row width of 652: a picture 326 wide gets a scale of 2. A width of
    // zero is left alone to avoid dividing by it.
    const float lineWidth = line->getContentSize().width;
    if (lineWidth > 0)
        line->setScaleX(kCellSize.width / lineWidth);
    place(line, 24, 373, 10);

    tableView = engine::TableView::create(this, engine::Size(kCellSize.width, kTableHeight));
    tableView->setDirection(engine::ScrollView::Direction::VERTICAL);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    tableView->setDelegate(this);
    place(tableView, 24, 10, 5);
    tableView->reloadData();

    emptyLabel = SocialUi::label(text(kEmptyText), 30);
    // Stays hidden until a reply arrives, so the pop does not claim to be empty while the mails
    // are still loading.
    emptyLabel->setVisible(false);
    place(emptyLabel, 350, 245, 10);
}

void EmailPop::updateView() {
    // Every tab is put back to its inactive look first, so the method need not know which tab was
    // active before.
    for (int tab = 0; tab < kTabCount; ++tab) {
        tabButtons[tab]->setButtonImg("tab_def_pop.png", "");
        tabCaptions[tab]->setTextColor(engine::Color4B(kBlack, 255));
        allButtons[tab]->setVisible(false);
    }
    emptyLabel->setVisible(false);
    tabButtons[selectedTab]->setButtonImg("tab_act_pop.png", "");
    tabCaptions[selectedTab]->setTextColor(engine::Color4B(kHighlight, 255));
    allButtons[selectedTab]->setVisible(true);
    // With nothing to act on, the batch button gives way to the empty text.
    if (mails[selectedTab].empty()) {
        allButtons[selectedTab]->setVisible(false);
        emptyLabel->setVisible(true);
    }
    // Builds the rows again, which also gives their buttons indices that match the current list.
    tableView->reloadData();
}

// --- replies ---

void EmailPop::onMailsResp(protodata::MailsResponse* response) {
    if (!response)
        return;
    ENGINE_LOGD(kTag, "load Mails info ok");
    // The reply is taken as the full list, so the old entries go first; otherwise a second reply
    // would double them.
    for (std::vector<protodata::MailDataPro>& list : mails)
        list.clear();
    for (const protodata::MailDataPro& mail : response->mails()) {
        const int tab = tabOfMail(mail);
        if (tab >= 0)
            mails[tab].push_back(mail);
    }
    // Opens the first tab that has mail: with 0, 2 and 5 mails it is the second. If all are empty,
    // the selected tab stays.
    for (int tab = 0; tab < kTabCount; ++tab) {
        if (!mails[tab].empty()) {
            selectedTab = tab;
            break;
        }
    }
    ENGINE_LOGD(kTag, "sort Mails info ok");
    updateView();
}

void EmailPop::onMailGiftResp(protodata::MailGiftResponse* response) {
    if (!response)
        return;
    ENGINE_LOGD(kTag, "邮件操作回调");
    // The marker comes from the last `sendMailGift` call: 1 and up name a batch on tab marker - 1,
    // and 0 means a single mail, found below by its id.
    if (allMarker >= 1 && allMarker <= kTabCount) {
        showText(kDoneText);
        mails[allMarker - 1].clear();
        // Batches on the first two tabs also refresh the friend list; the third one does not.
        if (allMarker == 1 || allMarker == 2)
            HandlerGame::getInstance()->requestFriendList();
    } else {
        // The list that holds the mail, whatever tab is shown now; the shown one when none does.
        int tab = selectedTab;
        bool found = false;
        for (int i = 0; i < kTabCount && !found; ++i) {
            for (auto it = mails[i].begin(); it != mails[i].end(); ++it) {
                if (it->mailid() == response->mailid()) {
                    tab = i;
                    found = true;
                    // Erasing invalidates the iterator, so the inner loop is left at once, and
                    // `found` ends the outer one.
                    mails[i].erase(it);
                    break;
                }
            }
        }
        showText(tab == Tab_Rewards ? kReceivedText : kDoneText);
        if (tab == Tab_Relations)
            HandlerGame::getInstance()->requestFriendList();
    }
    // The unread mark goes only when every tab is empty, not just the shown one.
    if (mails[0].empty() && mails[1].empty() && mails[2].empty())
        UserDB::getInstance()->setisUnreadMail(false);

    // Read before `updateView`, because its reload can move the scroll position.
    const engine::Vec2 offset = tableView->getContentOffset();
    updateView();
    const float contentHeight = tableView->getContainerSize().height;
    // The old offset is restored only if it still lies inside the shorter list. With five rows
    // left (550) and a view 350 high, the limit is 200: an offset of -150 is put back, while -310
    // is dropped and the table stays where the reload left it.
    if (offset.y <= 0 && -offset.y < contentHeight - kTableHeight)
        tableView->setContentOffset(offset, false);
}

// --- buttons ---

void EmailPop::onCloseBtnClick(engine::Ref* sender) {
    (void)sender;
    GameManager::getInstance()->setCurShowPop(false);
    // Comes last, as removal can destroy this pop; no member may be used after it.
    removeFromParentAndCleanup(true);
}

void EmailPop::onSelectBtnClick(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button || button->getTag() < 1 || button->getTag() > kTabCount)
        return;
    selectedTab = button->getTag() - 1;
    updateView();
}

void EmailPop::onCheckBtnClick(engine::Ref* sender) {
    const protodata::MailDataPro* mail = mailOfButton(sender);
    if (!mail)
        return;
    // Read before sending: `mail` points into the list and is good only until that list changes.
    const bool friendRequest = mail->mailtype() == 4;
    sendMailGift(mail->mailid(), 1, 0);
    // The reply to a single mail refreshes the friend list for the relations tab alone, so a type
    // 4 notice asks for it here.
    if (friendRequest)
        HandlerGame::getInstance()->requestFriendList();
}

void EmailPop::onRelationBtnClick(engine::Ref* sender) {
    const protodata::MailDataPro* mail = mailOfButton(sender);
    if (!mail)
        return;
    // Both buttons of a relation row end here and differ by name: "OK" sends 1, anything else 0.
    // The cast cannot give null, as `mailOfButton` has already made the same one.
    const bool agree = dynamic_cast<engine::Node*>(sender)->getName() == "OK";
    sendMailGift(mail->mailid(), agree ? 1 : 0, 0);
}

void EmailPop::onReceiveBtnClick(engine::Ref* sender) {
    if (const protodata::MailDataPro* mail = mailOfButton(sender))
        sendMailGift(mail->mailid(), 1, 0);
}

void EmailPop::onAllBtnClick(engine::Ref* sender) {
    (void)sender;
    // The marker is the tab plus one, because 0 is taken by single mails.
    sendMailGift(kAllIds[selectedTab], 1, selectedTab + 1);
}

const protodata::MailDataPro* EmailPop::mailOfButton(engine::Ref* sender) const {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button)
        return nullptr;
    // The tag is looked up in the shown tab's list, so only buttons of the rows now on display
    // give the right mail. The returned pointer must not be kept across a change of that list.
    const std::vector<protodata::MailDataPro>& list = mails[selectedTab];
    const int index = button->getTag();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<size_t>(index)];
}

void EmailPop::sendMailGift(int mailId, int isAccept, int marker) {
    // Set before the request so that it is in place when the reply comes. There is one marker for
    // the whole pop, and each new call overwrites it.
    allMarker = marker;
    HandlerGame::getInstance()->requestMailGift(mailId, isAccept);
}

void EmailPop::showText(int textId) const {
    if (homeScene)
        homeScene->showDialog(text(textId));
}

// --- rewards ---

std::vector<Reward> EmailPop::getRewardsVec(const std::string& rewardStr) {
    std::vector<Reward> rewards;
    // Fields count by position: money, K value, stamina, clothes ids, furniture ids.
    // "100,0,5,12;13,null" gives money 100, stamina 5 and the clothes 12 and 13, one of each.
    const std::vector<std::string> fields = Tools::getDelimitedVec(rewardStr, ",");
    const RewardKind amounts[] = {RewardKind_Money, RewardKind_KValue, RewardKind_Stamina};
    // A zero amount is left out, so it takes up no icon place. A shorter string simply yields
    // fewer rewards.
    for (size_t i = 0; i < fields.size() && i < 3; ++i) {
        const int amount = number(fields[i]);
        if (amount != 0)
            rewards.push_back({amounts[i], 0, amount});
    }
    const RewardKind items[] = {RewardKind_Clothes, RewardKind_Furniture};
    // Fields after the fifth are ignored. Each id becomes an entry of its own with count 1, so an
    // id listed twice appears twice.
    for (size_t i = 3; i < fields.size() && i < 5; ++i) {
        if (isNone(fields[i]))
            continue;
        for (const std::string& id : Tools::getDelimitedVec(fields[i], ";"))
            rewards.push_back({items[i - 3], number(id), 1});
    }
    return rewards;
}

std::string EmailPop::getClothesIcoPathById(int clothingId) {
    // The catalogue is asked with the player's gender as well as the id. An empty icon name makes
    // the reward row skip that gift.
    const int gender = UserDB::getInstance()->getUserData()->getGender();
    return SkeletonDataPro::getInstance()->getClotingDataById(clothingId, gender).icon;
}

// --- table ---

void EmailPop::scrollViewDidScroll(engine::ScrollView* view) {
    (void)view;
}

void EmailPop::scrollViewDidZoom(engine::ScrollView* view) {
    (void)view;
}

engine::TableViewCell* EmailPop::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::TableViewCell* cell = engine::TableViewCell::create();
    engine::Scale9Sprite* bg = SocialUi::scale9("bubble_small.png", kCellSize);
    bg->setCapInsets(kBubbleInsets);
    bg->setAnchorPoint({0, 0});
    bg->setPosition(0, 0);
    bg->setOpacity(180);
    cell->addChild(bg);
    const int index = static_cast<int>(idx);
    engine::Node* content = nullptr;
    // The row kind follows `selectedTab`, the same value that `numberOfCellsInTableView` counts
    // by; the two have to agree.
    switch (selectedTab) {
    case Tab_Notices:
        content = createTableCell_Notice(index);
        break;
    case Tab_Relations:
        content = createTableCell_Relation(index);
        break;
    default:
        content = createTableCell_Rewards(index);
        break;
    }
    // A builder returns null for an index outside its list; the cell then shows just its bubble.
    if (content)
        bg->addChild(content);
    return cell;
}

void EmailPop::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    (void)table;
    (void)cell;
}

engine::Size EmailPop::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return kCellSize;
}

ssize_t EmailPop::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    return static_cast<ssize_t>(mails[selectedTab].size());
}

namespace {
// A row's mail text: rich text cut at "#", plain font size 22, in its box.
void addMailText(engine::Node* row, const std::string& content, const engine::Size& area, float x, float y) {
    // If the rich text cannot be created, the row is still shown with its buttons.
    AutoText* label = AutoText::create(content, "#");
    if (!label)
        return;
    label->setNormalTextFontSize(22);
    label->setRichSize(area);
    label->setPosition(x, y);
    row->addChild(label, 5);
}

BaseButton* addRowButton(engine::Node* row, const char* image, int index, float x, float y,
                         std::function<void(engine::Ref*)> action) {
    BaseButton* button = BaseButton::createButton(ButtonType_Scale, image, "", std::move(action));
    button->openListProcess();
    // The index `mailOfButton` reads back; it refers to the list of the tab the row was built for.
    button->setTag(index);
    button->setPosition(x, y);
    row->addChild(button, 5);
    return button;
}
} // namespace

engine::Node* EmailPop::createTableCell_Notice(int index) {
    const std::vector<protodata::MailDataPro>& list = mails[Tab_Notices];
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    engine::Node* row = engine::Node::create();
    addMailText(row, list[static_cast<size_t>(index)].content(), engine::Size(480, 80), 260, 55);
    addRowButton(row, "email_check.png", index, 587, 55, [this](engine::Ref* sender) { onCheckBtnClick(sender); });
    return row;
}

engine::Node* EmailPop::createTableCell_Relation(int index) {
    const std::vector<protodata::MailDataPro>& list = mails[Tab_Relations];
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    engine::Node* row = engine::Node::create();
    // The box is 100 narrower than a notice's to make room for a second button: it spans 20 to
    // 400, against 20 to 500 there.
    addMailText(row, list[static_cast<size_t>(index)].content(), engine::Size(380, 80), 210, 55);
    auto action = [this](engine::Ref* sender) { onRelationBtnClick(sender); };
    // `onRelationBtnClick` tells the two buttons apart by these names, so they are part of the
    // logic.
    addRowButton(row, "email_refuse.png", index, 477, 55, action)->setName("NO");
    addRowButton(row, "email_agree.png", index, 587, 55, action)->setName("OK");
    return row;
}

engine::Node* EmailPop::createTableCell_Rewards(int index) {
    const std::vector<protodata::MailDataPro>& list = mails[Tab_Rewards];
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    const protodata::MailDataPro& mail = list[static_cast<size_t>(index)];
    engine::Node* row = engine::Node::create();
    // One low line in the upper part of the row, which leaves the space below for the gift icons.
    addMailText(row, mail.content(), engine::Size(500, 30), 270, 80);
    addRowButton(row, "email_receive.png", index, 587, 55, [this](engine::Ref* sender) { onReceiveBtnClick(sender); });

    const std::vector<Reward> rewards = getRewardsVec(mail.rewardstr());
    // Rewards beyond `kMaxGiftIcons` are not drawn, though the receive button still covers the
    // whole mail.
    for (size_t i = 0; i < rewards.size() && i < static_cast<size_t>(kMaxGiftIcons); ++i) {
        const Reward& reward = rewards[i];
        const GiftLook look = lookOf(reward.kind);
        // A null icon in the look marks clothing, whose picture depends on the item and is looked
        // up by id.
        const std::string icon = look.icon ? std::string(look.icon) : getClothesIcoPathById(reward.itemId);
        if (icon.empty())
            continue; // a clothing the catalogue does not know: its place stays empty
        engine::Sprite* frame = SocialUi::sprite(look.frame);
        frame->setScale(0.6f);
        // The place follows the reward's index: 45, 100, 155 and so on, which is why a skipped
        // gift leaves a gap instead of moving the others up.
        frame->setPosition(45 + 55 * static_cast<float>(i), 40);
        frame->setName("gift");
        frame->setTag(static_cast<int>(i));
        row->addChild(frame, 5);
        engine::Sprite* iconSprite = SocialUi::sprite(icon);
        iconSprite->setScale(look.iconScale);
        // Given in the frame's own unscaled coordinates: 40 across becomes 24 on the row after the
        // frame's scale of 0.6.
        iconSprite->setPosition(40, 50);
        iconSprite->setName(icon);
        frame->addChild(iconSprite, 1);
        engine::Label* count = SocialUi::label("x " + std::to_string(reward.count), 22, kRed);
        count->setPosition(40, 10);
        frame->addChild(count, 2);
    }
    return row;
}
