/*
 * Fills a table view with either one room row or a row for each friend, acting as the table's data
 * source and delegate. The mode setters store the mode, the friends and the selection first and
 * refresh last, because the table asks for row counts and cells during the refresh. A touch moves
 * the highlight, records the friend here and in the private store, and only then tells the window.
 * Unread marks reach a row in two ways: a new message changes a live cell, and a newly made cell
 * asks the store.
 */
#include "src/chat/FriendAndRoomLayer.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/TableViewCell.h"
#include "proto/base.data.pb.h"
#include "src/chat/InfoCell.h"
#include "src/chat/ManagerFriendChat.h"
#include "src/social/SocialUi.h"
#include "src/store/FriendDB.h"
#include "src/store/TextDB.h"

namespace {
const char* const kTag = "FriendAndRoomLayer";
const engine::Size kCellSize(400, 100);
const engine::Size kTableSize(420, 500);
const engine::Color3B kBlack(0, 0, 0);

// The content node of a list cell (tagged with the index).
engine::Node* contentOf(engine::TableViewCell* cell) {
    // The content node's tag equals the row, so the cell's own index finds it. A null cell, which
    // a row without a live cell gives, yields null, and the helpers below then do nothing.
    return cell ? cell->getChildByTag(static_cast<int>(cell->getIdx())) : nullptr;
}
} // namespace

FriendAndRoomLayer* FriendAndRoomLayer::create() {
    return engine::createWithInit(new FriendAndRoomLayer);
}

FriendAndRoomLayer::FriendAndRoomLayer() {
    ManagerChat::getInstance()->registerChatListener(this);
}

FriendAndRoomLayer::~FriendAndRoomLayer() {
    if (ManagerChat* chat = ManagerChat::getExisting())
        chat->relaseChatListener(this);
    // The table is destroyed with the children, after this body has run, and it holds plain
    // pointers to this layer, so they are cleared while the layer is still whole.
    if (table) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

bool FriendAndRoomLayer::init() {
    return engine::Layer::init();
}

void FriendAndRoomLayer::initView() {
    // The holder and the table are set together, so an existing holder means an existing table.
    // The old table is detached before removal so that it cannot call this layer afterwards.
    if (tableHolder) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
        tableHolder->removeFromParent();
    }
    tableHolder = engine::Node::create();
    addChild(tableHolder);
    table = engine::TableView::create(this, kTableSize);
    table->setDirection(engine::ScrollView::Direction::VERTICAL);
    table->setDelegate(this);
    table->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    tableHolder->addChild(table);
    // Loaded last, when the delegate and the fill order are in place; row 0 ends up at the top.
    table->reloadData();
}

void FriendAndRoomLayer::refresh(bool reload) {
    // Asking for a reload before a table exists falls through to building one, and false replaces
    // the table even if there is one.
    if (reload && table)
        table->reloadData();
    else
        initView();
}

void FriendAndRoomLayer::setRoomListData(bool reload) {
    ManagerChat::getInstance()->setCurChatSourceType(ChatSource_Room);
    // The only row is the selected one. This must be set before the refresh, because makeCell
    // compares it with the row to choose the background.
    selectedIndex = 0;
    roomMode = true;
    refresh(reload);
}

void FriendAndRoomLayer::setFriendListData(bool reload) {
    ManagerChat::getInstance()->setCurChatSourceType(ChatSource_Private);
    friendList = FriendDB::getInstance()->getPlayerFriendDataProVec();
    roomMode = false;
    // No friend row is highlighted until one is touched.
    selectedIndex = -1;
    refresh(reload);
}

// ---- table ----

ssize_t FriendAndRoomLayer::numberOfCellsInTableView(engine::TableView* view) {
    (void)view;
    return roomMode ? 1 : static_cast<ssize_t>(friendList.size());
}

engine::Size FriendAndRoomLayer::tableCellSizeForIndex(engine::TableView* view, ssize_t idx) {
    (void)view;
    (void)idx;
    return kCellSize;
}

engine::TableViewCell* FriendAndRoomLayer::tableCellAtIndex(engine::TableView* view, ssize_t idx) {
    // A row that already has a live cell gets that cell back, with its present background and
    // icons, instead of a second one.
    if (engine::TableViewCell* live = view->cellAtIndex(idx))
        return live;
    return roomMode ? createTableCellRoom(static_cast<int>(idx)) : createTableCell(static_cast<int>(idx));
}

void FriendAndRoomLayer::setCellSelected(engine::TableViewCell* cell, bool selected) {
    engine::Node* content = contentOf(cell);
    if (!content)
        return;
    // The old background goes first; otherwise two children would share the tag and the next
    // lookup could find the wrong one. The new one is added at -1 to stay behind the head, texts
    // and icons.
    if (engine::Node* old = content->getChildByTag(kBackgroundTag))
        old->removeFromParent();
    engine::Scale9Sprite* background =
        SocialUi::scale9(selected ? "ico_list_selected_01.png" : "ico_list_selected_00.png", kCellSize);
    background->setAnchorPoint({0, 0});
    background->setTag(kBackgroundTag);
    content->addChild(background, -1);
}

void FriendAndRoomLayer::showNewInfo(engine::TableViewCell* cell, bool unread) {
    engine::Node* content = contentOf(cell);
    if (!content)
        return;
    // The two icons share one position and exactly one is visible. The room row's icon has no tag,
    // so it is never switched.
    if (engine::Node* icon = content->getChildByTag(kNewInfoTag))
        icon->setVisible(unread);
    if (engine::Node* icon = content->getChildByTag(kFriendInfoTag))
        icon->setVisible(!unread);
}

engine::TableViewCell* FriendAndRoomLayer::makeCell(int idx) {
    engine::TableViewCell* cell = engine::TableViewCell::create();
    // The cell's index and the content's tag must agree before setCellSelected runs, since it
    // finds the content through them: row 3 needs a content node tagged 3.
    cell->setIdx(idx);
    engine::Node* content = engine::Node::create();
    content->setTag(idx);
    cell->addChild(content);
    setCellSelected(cell, idx == selectedIndex);
    return cell;
}

engine::TableViewCell* FriendAndRoomLayer::createTableCellRoom(int idx) {
    engine::TableViewCell* cell = makeCell(idx);
    engine::Node* content = contentOf(cell);
    engine::Sprite* world = SocialUi::sprite("ico_world.png");
    world->setPosition(60, kCellSize.height / 2);
    content->addChild(world);
    engine::Label* title = SocialUi::label(TextDB::getInstance()->getStringById(kRoomTitleText), 24, kBlack);
    title->setAnchorPoint({0, 0.5f});
    title->setPosition(120, kCellSize.height / 2);
    content->addChild(title);
    engine::Sprite* icon = SocialUi::sprite("ico_friend_info.png");
    icon->setPosition(kCellSize.width - 40, kCellSize.height / 2);
    content->addChild(icon);
    return cell;
}

engine::TableViewCell* FriendAndRoomLayer::createTableCell(int idx) {
    engine::TableViewCell* cell = makeCell(idx);
    // A row outside the list, or one with no record, still returns a cell, with only its
    // background.
    if (idx < 0 || idx >= static_cast<int>(friendList.size()) || !friendList[idx])
        return cell;
    const protodata::PlayerDataPro& record = *friendList[idx];
    engine::Node* content = contentOf(cell);
    engine::Sprite* head = SocialUi::sprite(InfoCell::headImageOf(std::to_string(record.uid())));
    // The uid goes through the same function as the heads in the message view, so equal numbers
    // show the same face in both.
    head->setPosition(60, kCellSize.height / 2);
    content->addChild(head);
    engine::Label* name = SocialUi::label(record.playname(), 24, kBlack);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(120, 65);
    content->addChild(name);
    engine::Label* level = SocialUi::label("LV  " + std::to_string(record.lv()), 20, kBlack);
    level->setAnchorPoint({0, 0.5f});
    level->setPosition(120, 30);
    content->addChild(level);
    engine::Sprite* newInfo = SocialUi::sprite("ico_new_info.png");
    newInfo->setTag(kNewInfoTag);
    newInfo->setPosition(kCellSize.width - 40, kCellSize.height / 2);
    content->addChild(newInfo);
    engine::Sprite* friendInfo = SocialUi::sprite("ico_friend_info.png");
    friendInfo->setTag(kFriendInfoTag);
    friendInfo->setPosition(kCellSize.width - 40, kCellSize.height / 2);
    content->addChild(friendInfo);
    // Runs after both icons have been added with their tags, as it finds them by tag. This also
    // restores the mark of a friend whose message came while the row had no cell.
    showNewInfo(cell, ManagerFriendChat::getInstance()->getHaveUnReadNews(record.yyuid()));
    return cell;
}

void FriendAndRoomLayer::tableCellTouched(engine::TableView* view, engine::TableViewCell* cell) {
    if (!cell)
        return;
    // The old row may be scrolled away and have no cell, which is ignored. Touching the selected
    // row again clears its highlight here and sets it back two lines below.
    setCellSelected(view->cellAtIndex(selectedIndex), false);
    selectedIndex = static_cast<int>(cell->getIdx());
    setCellSelected(cell, true);
    if (roomMode) {
        chosen.reset();
    } else if (selectedIndex >= 0 && selectedIndex < static_cast<int>(friendList.size())) {
        chosen = friendList[selectedIndex];
        // Must come before the callback: the window reads the current conversation from the store
        // there.
        ManagerFriendChat::getInstance()->setCurPlayerData(chosen);
        // Changes only the icon; the unread state held by the store is not touched here.
        showNewInfo(cell, false);
    }
    ENGINE_LOGD(kTag, "cell %d touched", selectedIndex);
    // Called last, so the window sees the new selection and the chosen friend already in place.
    if (cellCallback)
        cellCallback(cell);
}

void FriendAndRoomLayer::scrollViewDidScroll(engine::ScrollView* view) {
    (void)view;
    // Puts the highlight back on the selected row while the table moves. If that row has no live
    // cell nothing happens, and makeCell gives it the right background when it returns.
    if (table)
        setCellSelected(table->cellAtIndex(selectedIndex), true);
}

// ---- chat ----

void FriendAndRoomLayer::onReceiveNewMsgInfo(ChatMsgInfo info, int own) {
    // The private chat store has counted it; this list only marks the friend's cell.
    if (roomMode || own != 0 || !table)
        return;
    const int sender = std::atoi(info.sendId.c_str());
    // The chosen friend's conversation needs no mark.
    if (chosen && chosen->yyuid() == sender)
        return;
    for (size_t i = 0; i < friendList.size(); ++i) {
        if (friendList[i] && friendList[i]->yyuid() == info.peerYYUid) {
            // List position and row are the same number. A row with no live cell is skipped here,
            // and createTableCell asks the store about it later.
            showNewInfo(table->cellAtIndex(static_cast<ssize_t>(i)), true);
            return;
        }
    }
}
