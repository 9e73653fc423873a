/*
 * Runs the phone book from the friend store's records to the view and back to game requests. Init
 * chooses the people, works out the pages, builds the widgets and then calls updateView, which
 * every change of list or page goes through again. Page and row together give an index into the
 * friends, while contacts are indexed by row alone; the figure, the buttons and the actions all
 * resolve the person from that shared state. Picking a row refreshes only the row shading, figure
 * and friend buttons. A gift is finished later, when the handler delivers the reply to this
 * registered listener.
 */
#include "src/social/PhonePop.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/TableViewCell.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/scenery/AutoPeople.h"
#include "src/social/BadgePop.h"
#include "src/social/RankPop.h"
#include "src/social/SocialUi.h"
#include "src/store/FriendDB.h"
#include "src/store/LoginDB.h"
#include "src/store/TextDB.h"
#include "src/store/TopStarsDB.h"
#include "src/store/UserDB.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/BaseScene.h"
#include "src/util/Tools.h"

namespace {
const engine::Color3B kNearBlack(10, 10, 10);
const engine::Color3B kPink(233, 64, 116);
const engine::Size kFrameSize(730, 450);
const engine::Size kTableSize(470, 350);
const engine::Size kRowSize(470, 110);
const engine::Rect kBubbleInsets(20, 17, 20, 20);
// The tab tags and the visit and medal tags reuse 1 and 2. They don't clash because each pair is
// read by its own click handler.
constexpr int kContactsTag = 1;
constexpr int kFriendsTag = 2;
constexpr int kVisitTag = 1;
constexpr int kMedalsTag = 2;
constexpr int kCallChangeType = 2;
constexpr int kVisitChangeType = 3;
constexpr int kVisitPointerType = 4;

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

// A sender that is null or not a node gives -1, which matches none of the tags the handlers test.
int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : -1;
}

UserSkeletonModel::Gender genderOf(int sex) {
    return sex == 0 ? UserSkeletonModel::Man : UserSkeletonModel::Lady;
}

// The rank shown for a person: a contact that is a star of the local ranking shows its place there.
int rankOf(const protodata::PlayerDataPro& person, bool contact) {
    // The place is the position in the star list counted from 1, and empty entries still count: a
    // match at index 3 shows #4. A contact that is not in the list falls back to the rank in its
    // own record.
    if (contact) {
        const TopStarsDB::Stars stars = TopStarsDB::getInstance()->getTopstarsData();
        for (size_t i = 0; i < stars.size(); ++i) {
            if (stars[i] && stars[i]->getrelation_id() == person.uid())
                return static_cast<int>(i) + 1;
        }
    }
    return person.rank();
}
} // namespace

PhonePop* PhonePop::create(int friendType) {
    PhonePop* pop = new PhonePop;
    if (pop->init(friendType)) {
        pop->autorelease();
        return pop;
    }
    // The constructor has already registered the pop with the handler, so a failed init must go
    // through the destructor, which takes the registration back.
    delete pop;
    return nullptr;
}

PhonePop::PhonePop() {
    HandlerGame::getInstance()->registerListener(this);
}

PhonePop::~PhonePop() {
    // The handler may no longer exist at this point, so it is looked up and checked rather than
    // assumed.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    // The table keeps plain pointers to this pop as its source and delegate. They are cleared here
    // because the table, as a child, can live a little longer than this destructor body.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

int PhonePop::filterOf(int friendType) {
    return friendType == 6 ? 1 : friendType;
}

void PhonePop::selectPlayData() {
    contacts.clear();
    friends.clear();
    FriendDB* store = FriendDB::getInstance();
    const FriendDB::FriendList npcs = store->getNpcFriendDataProVec();
    const FriendDB::FriendList players = store->getPlayerFriendDataProVec();
    const int filter = filterOf(friendType);
    for (const FriendDB::Friend& person : npcs) {
        // Type 0 takes everyone; otherwise the relation must equal the filter, so type 6 collects
        // the people whose friendtype is 1. Null records are dropped here, which keeps both lists
        // free of them.
        if (person && (friendType == 0 || person->friendtype() == filter))
            contacts.push_back(person);
    }
    for (const FriendDB::Friend& person : players) {
        if (person && (friendType == 0 || person->friendtype() == filter))
            friends.push_back(person);
    }
}

bool PhonePop::init(int type) {
    if (!engine::Layer::init())
        return false;
    setName("phone pop");
    friendType = type;
    shownList = List_Contacts;
    selectedRow = 0;
    curPage = 0;
    pageCount = 0;
    pageSize = kPageSize;
    // Needs friendType, which the filter reads, and must come before the page count and the table,
    // which both depend on the chosen lists.
    selectPlayData();
    if (!friends.empty()) {
        curPage = 1;
        // Rounds up so a partly filled last page counts: 25 friends give (25 + 11) / 12 = 3 pages.
        // Without friends, page and count both stay 0.
        pageCount = (static_cast<int>(friends.size()) + pageSize - 1) / pageSize;
    }

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* container = engine::Node::create();
    container->setPosition(win.width - 50, 80);
    container->setScale(GameManager::getInstance()->getWinScale());
    addChild(container);
    frame = SocialUi::scale9("bar_bk.png", kFrameSize);
    frame->setCapInsets(engine::Rect(30, 30, 2, 2));
    // Anchored at its lower right corner, the frame grows out of that corner when it opens and
    // shrinks back into it on closing.
    frame->setAnchorPoint({1, 0});
    frame->setScale(0.01f);
    container->addChild(frame);
    frame->runAction(engine::ScaleTo::create(0.2f, 1.0f));

    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, frame);
    // The widgets must exist first, since updateView uses the buttons, the page node and the table
    // without null checks.
    initBaseView();
    updateView();
    return true;
}

bool PhonePop::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    touchListener->setSwallowTouches(true);
    return true;
}

void PhonePop::initBaseView() {
    // Everything hangs on the frame, so it scales with the opening and closing animation.
    // Positions are in the frame's own coordinates, and a higher z draws in front: the line at 4
    // lies behind the tabs, the close button at 10 above the rest.
    auto place = [this](engine::Node* node, float x, float y, int z = 5) {
        node->setPosition(x, y);
        frame->addChild(node, z);
    };
    place(SocialUi::button("btn_close.png", 0, [this](engine::Ref* sender) { onCloseBtnClick(sender); }), 720, 440, 10);
    auto changeType = [this](engine::Ref* sender) { onChangeTypeBtnClick(sender); };
    contactsTab = SocialUi::tabButton("tab_act_pop.png", "table_contacts.png", kContactsTag, changeType);
    place(contactsTab, 70, 405);
    friendsTab = SocialUi::tabButton("tab_def_pop.png", "table_friends.png", kFriendsTag, changeType);
    place(friendsTab, 185, 405);
    engine::Scale9Sprite* line = SocialUi::scale9("line.png");
    line->setScaleX(0.9f);
    place(line, 249, 373, 4);

    tableView = engine::TableView::create(this, kTableSize);
    tableView->setDirection(engine::ScrollView::Direction::VERTICAL);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    tableView->setDelegate(this);
    place(tableView, 12, 15);

    figure = AutoPeople::create();
    // The figure is optional: without it the book still works, and createPerson returns at once.
    if (figure) {
        figure->setScale(0.8f);
        place(figure, 555, 10);
    }
    callButton = SocialUi::button("btn_phone_call.png", 0, [this](engine::Ref* sender) { onCallBtnClick(sender); });
    // The call and visit buttons share this spot. They never show together, because the call needs
    // a relation type other than 0 and the visit needs type 0.
    place(callButton, 675, 265);
    sendVitButton = SocialUi::button("sendstanima.png", 0, [this](engine::Ref* sender) { onSendVitBtnClick(sender); });
    place(sendVitButton, 675, 350);
    auto seeHouseAndMedal = [this](engine::Ref* sender) { onSeeHouseAndMedal(sender); };
    visitButton = SocialUi::button("visitapartment.png", kVisitTag, seeHouseAndMedal);
    place(visitButton, 675, 265);
    medalsButton = SocialUi::button("medal_See.png", kMedalsTag, seeHouseAndMedal);
    place(medalsButton, 675, 180);

    // Both arrows use one handler, which tells them apart by tag. Hiding the pager's node hides
    // the arrows and the label together.
    const SocialUi::Pager pager = SocialUi::pager("0/0", [this](engine::Ref* sender) { onChangePageBtnClick(sender); });
    pageNode = pager.node;
    pageUp = pager.up;
    pageDown = pager.down;
    pageLabel = pager.label;
    place(pageNode, 675, 70);
}

// --- refresh ---

int PhonePop::selectedFriendIndex() const {
    // Page 2, row 3 gives 1 * 12 + 3 = 15. With no friends curPage is 0 and the result is
    // negative, which selectedFriend turns into null.
    return (curPage - 1) * pageSize + selectedRow;
}

// Works from page and row whichever list is shown, so code that must respect the shown list checks
// shownList or calls selectedPerson. The pointer stays owned by the friends list.
protodata::PlayerDataPro* PhonePop::selectedFriend() const {
    const int index = selectedFriendIndex();
    if (index < 0 || static_cast<size_t>(index) >= friends.size())
        return nullptr;
    return friends[static_cast<size_t>(index)].get();
}

protodata::PlayerDataPro* PhonePop::selectedPerson() const {
    if (shownList == List_Friends)
        return selectedFriend();
    if (selectedRow < 0 || static_cast<size_t>(selectedRow) >= contacts.size())
        return nullptr;
    return contacts[static_cast<size_t>(selectedRow)].get();
}

// Called after every change of selection. On the contacts list it has nothing to do, because
// updateView has already hidden the friend buttons.
void PhonePop::updateFriendButtons() {
    if (shownList != List_Friends)
        return;
    const protodata::PlayerDataPro* chosen = selectedFriend();
    // A friend already marked with a gift loses the button, as does an empty selection.
    sendVitButton->setVisible(chosen && chosen->havegiftstamina() == 0);
    // The visit shows only where the filter allows it, and only for a friend with an apartment.
    if (friendType == 0 && !friends.empty())
        visitButton->setVisible(chosen && chosen->houseids_size() > 0);
}

void PhonePop::updateView() {
    const bool friendsShown = shownList == List_Friends;
    const bool anyFriend = !friends.empty();
    const bool pageControls = friendsShown && anyFriend;
    sendVitButton->setVisible(pageControls);
    visitButton->setVisible(pageControls);
    medalsButton->setVisible(pageControls);
    pageNode->setVisible(pageControls);
    if (pageControls) {
        char page[32];
        std::snprintf(page, sizeof page, "%d/%d", curPage, pageCount);
        pageLabel->setString(page);
    }
    if (friendType != 0) {
        sendVitButton->setVisible(false);
        visitButton->setVisible(false);
        medalsButton->setVisible(false);
        // There is someone to call only if the list now shown has a row.
        callButton->setVisible(!(friendsShown ? friends.empty() : contacts.empty()));
    } else {
        callButton->setVisible(false);
    }
    // The selection has to be reset before the reload, because rows read selectedRow to choose
    // their shading. The friend buttons and the figure come last, as they look up the newly
    // selected person.
    selectedRow = 0;
    tableView->reloadData();
    updateFriendButtons();
    createPerson();
}

// Dresses the one figure again for the selected person instead of making a new one; when nobody is
// selected, as on an empty list, it is hidden.
void PhonePop::createPerson() {
    if (!figure)
        return;
    const protodata::PlayerDataPro* person = selectedPerson();
    if (!person) {
        figure->setVisible(false);
        return;
    }
    figure->initPeople(person->clothes(), genderOf(person->sex()));
    figure->setVisible(true);
}

// --- table ---

engine::Size PhonePop::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return kRowSize;
}

ssize_t PhonePop::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    if (shownList == List_Contacts)
        return static_cast<ssize_t>(contacts.size());
    if (friends.empty() || curPage < 1)
        return 0;
    if (curPage < pageCount)
        return pageSize;
    // The last page holds what the full pages before it leave over: 27 friends on 3 pages give 27
    // - 24 = 3 rows, and 24 on 2 pages give a full 12.
    return static_cast<ssize_t>(friends.size()) - static_cast<ssize_t>(pageCount - 1) * pageSize;
}

engine::TableViewCell* PhonePop::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // A row the table already holds is handed back untouched, so later shading changes are made on
    // the live cell in tableCellTouched.
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::TableViewCell* cell = engine::TableViewCell::create();
    const bool contact = shownList == List_Contacts;
    // A friend row is offset by the pages before it: row 4 of page 2 is friend 16. An index
    // outside the list yields an empty cell, not null.
    const ssize_t at = contact ? idx : static_cast<ssize_t>(curPage - 1) * pageSize + idx;
    const std::vector<Person>& list = contact ? contacts : friends;
    if (at < 0 || static_cast<size_t>(at) >= list.size() || !list[static_cast<size_t>(at)])
        return cell;
    const protodata::PlayerDataPro& person = *list[static_cast<size_t>(at)];

    engine::Node* row = engine::Node::create();
    // Tag 0 on the row, and again on its background below, is the path tableCellTouched follows to
    // change the shading. Both tags must stay as they are.
    row->setTag(0);
    cell->addChild(row);
    engine::Scale9Sprite* bg = SocialUi::scale9("bubble_small.png", kRowSize);
    bg->setCapInsets(kBubbleInsets);
    bg->setTag(0);
    bg->setAnchorPoint({0, 0});
    // Shading is also set when a row is built, so a selected row that scrolled away and is made
    // again comes back highlighted.
    bg->setOpacity(idx == selectedRow ? kSelectedOpacity : kRowOpacity);
    row->addChild(bg);

    engine::Sprite* grade = RankPop::createFansGrade(person.fans());
    grade->setPosition(50, 65);
    row->addChild(grade);
    engine::Sprite* badge = SocialUi::sprite("ranking_bg.png");
    badge->setPosition(50, 23);
    row->addChild(badge);
    engine::Label* rank = SocialUi::label("#" + std::to_string(rankOf(person, contact)), 18, kNearBlack);
    rank->setName("rank");
    const engine::Size badgeSize = badge->getContentSize();
    rank->setPosition(badgeSize.width / 2, badgeSize.height / 2);
    badge->addChild(rank, 10);

    engine::Label* name = SocialUi::label(person.playname(), 20, kNearBlack);
    // The left edge is the anchor, so names of any length start at the same x.
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(100, 80);
    name->setName("name");
    row->addChild(name);
    if (!contact) {
        engine::Label* status =
            SocialUi::label(text(kStatusText) + Tools::get_K_String(person.socialstatus()), 18, kPink);
        status->setAnchorPoint({0, 0.5f});
        status->setPosition(100, 55);
        row->addChild(status);
    }

    // The favour bar.
    TemporaryTaskManager* favour = TemporaryTaskManager::getInstance();
    // The relation kind picks the favour scale, so level, points gathered and points needed must
    // all be read with the same kind.
    const auto kind = static_cast<GoodOPtionType>(person.friendtype());
    const int level = favour->getCurGoodOptionLv(person.goodoptional(), kind);
    const int gathered = favour->getCurLvGoodOpionValue(person.goodoptional(), kind);
    const int needed = favour->getCurGoodOptionAllValue(person.goodoptional(), kind);
    engine::Sprite* bar = SocialUi::sprite("proBg_01.png");
    bar->setAnchorPoint({0, 0.5f});
    bar->setPosition(205, 25);
    bar->setName("favour");
    row->addChild(bar);
    const engine::Size barSize = bar->getContentSize();
    const bool lovers = person.friendtype() == 1;
    engine::Sprite* heart = SocialUi::sprite(lovers ? "heart_04.png" : "star_04.png");
    heart->setPosition(0, barSize.height / 2);
    bar->addChild(heart, 10);
    engine::ProgressTimer* progress = engine::ProgressTimer::create(
        SocialUi::sprite(lovers ? "progress_phone_couple.png" : "progress_phone_work.png"));
    if (progress) {
        progress->setType(engine::ProgressTimer::Type::BAR);
        // Midpoint x 0 with change along x only makes the bar fill from left to right at full
        // height.
        progress->setMidpoint({0, 0.5f});
        progress->setBarChangeRate({1, 0});
        progress->setAnchorPoint({0, 0});
        progress->setPosition(1, 3);
        // The division is done in floats, as whole numbers would drop the fraction: 30 of 120
        // gives 25 percent. When nothing is needed the bar stays empty instead of dividing by
        // zero.
        progress->setPercentage(needed > 0 ? static_cast<float>(gathered) / static_cast<float>(needed) * 100 : 0);
        progress->setName("progress");
        bar->addChild(progress);
    }
    engine::Label* levelLabel = SocialUi::label("Lv " + std::to_string(level), 18);
    levelLabel->setPosition(barSize.width / 2, barSize.height / 2);
    levelLabel->setName("level");
    bar->addChild(levelLabel, 1);
    engine::Label* amount = SocialUi::label(std::to_string(gathered) + "/" + std::to_string(needed), 18);
    amount->setPosition(barSize.width - 40, barSize.height / 2);
    amount->setName("amount");
    bar->addChild(amount, 1);
    return cell;
}

void PhonePop::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    if (!cell)
        return;
    // Follows the two tag 0 steps to the background. It accepts a null cell, which the table may
    // give for a selected row that is scrolled out of view.
    auto setOpacity = [](engine::TableViewCell* of, int opacity) {
        engine::Node* row = of ? of->getChildByTag(0) : nullptr;
        engine::Node* bg = row ? row->getChildByTag(0) : nullptr;
        if (bg)
            bg->setOpacity(static_cast<uint8_t>(opacity));
    };
    // The old row is dimmed first, while selectedRow still names it. Touching the selected row
    // again therefore dims and then relights it, leaving it highlighted.
    setOpacity(table->cellAtIndex(selectedRow), kRowOpacity);
    setOpacity(cell, kSelectedOpacity);
    selectedRow = static_cast<int>(cell->getIdx());
    createPerson();
    updateFriendButtons();
}

// --- buttons ---

void PhonePop::onChangeTypeBtnClick(engine::Ref* sender) {
    const int tag = tagOf(sender);
    if (tag == kContactsTag && shownList == List_Friends) {
        shownList = List_Contacts;
        contactsTab->setButtonImg("tab_act_pop.png", "");
        friendsTab->setButtonImg("tab_def_pop.png", "");
    } else if (tag == kFriendsTag && shownList == List_Contacts) {
        shownList = List_Friends;
        contactsTab->setButtonImg("tab_def_pop.png", "");
        friendsTab->setButtonImg("tab_act_pop.png", "");
    }
    // Runs even when the active tab is pressed again, which moves the selection back to the first
    // row. The friends page is kept across a change of list.
    updateView();
}

// Keeps curPage between 1 and pageCount. A press at either end returns before the refresh, so the
// selected row stays.
void PhonePop::onChangePageBtnClick(engine::Ref* sender) {
    const int tag = tagOf(sender);
    if (tag == SocialUi::kPageUpTag && curPage >= 2)
        --curPage;
    else if (tag == SocialUi::kPageDownTag && curPage < pageCount)
        ++curPage;
    else
        return;
    updateView();
}

void PhonePop::onCallBtnClick(engine::Ref* sender) {
    (void)sender;
    const protodata::PlayerDataPro* person = selectedPerson();
    const int uid = person ? person->uid() : 0;
    // A missing person and a record with uid 0 are treated alike: a message if a home scene is
    // set, and no call.
    if (uid == 0) {
        if (homeScene)
            homeScene->showDialog(kNoCallText);
        return;
    }
    const int location = UserDB::getInstance()->getCurLocation();
    // Compares the unfiltered type, so a book opened with 6 lists the same people as 1 but does
    // not arrange a date.
    const bool date = friendType == 1;
    TemporaryTaskManager::getInstance()->setGetJobSuccess(location, uid, date ? JobType_Date : JobType_Call,
                                                          date ? JobStatue_Agreed : JobStatue_None);
    GameManager* manager = GameManager::getInstance();
    // The destination is the player's current location, the same one recorded with the job above.
    manager->gotoLocation(kCallChangeType, location, manager->getpointerTaskType(), false, 0, 0);
}

void PhonePop::onSendVitBtnClick(engine::Ref* sender) {
    (void)sender;
    const protodata::PlayerDataPro* chosen = selectedFriend();
    if (!chosen)
        return;
    // Remembered because the reply arrives later, when another row or page may be selected.
    giftUid = chosen->uid();
    HandlerGame::getInstance()->requestGiftStamina(giftUid);
}

void PhonePop::onSeeHouseAndMedal(engine::Ref* sender) {
    const protodata::PlayerDataPro* chosen = selectedFriend();
    if (!chosen)
        return;
    const int tag = tagOf(sender);
    if (tag == kVisitTag) {
        const int houses = chosen->houseids_size();
        if (houses <= 0)
            return; // no apartment to choose from
        // The remainder picks a valid index, 0 to 2 for three apartments; the check above also
        // rules out a remainder by zero.
        const int houseId = chosen->houseids(static_cast<int>(engine::Random::lrand48() % houses));
        GameManager::getInstance()->gotoLocation(kVisitChangeType, houseId, kVisitPointerType, false, 0, chosen->uid());
    } else if (tag == kMedalsTag) {
        // The card opens on the scene that holds this book. With any other kind of parent no card
        // is created at all.
        auto* scene = dynamic_cast<BaseScene*>(getParent());
        BadgePop* card = scene ? BadgePop::create() : nullptr;
        if (!card)
            return;
        card->show(scene, PopAction_Scale);
        card->initView(chosen);
    }
}

// A null or unsuccessful reply changes nothing. The mark is written through the shared record, so
// the friend store sees it too.
void PhonePop::onGiftStaminaResp(protodata::GiftStaminaResponse* response) {
    if (!response || response->issuccess() != 1)
        return;
    // The friend the gift was sent to, wherever the selection is now.
    for (const Person& person : friends) {
        if (person && giftUid != 0 && person->uid() == giftUid)
            person->set_havegiftstamina(1);
    }
    // The button follows the friend selected now: if the selection has moved to someone who can
    // still get a gift, it stays visible.
    const protodata::PlayerDataPro* chosen = selectedFriend();
    if (shownList == List_Friends && chosen && chosen->havegiftstamina() != 0)
        sendVitButton->setVisible(false);
    LoginDB::getInstance()->setgiftNum(response->giftnum());
    if (homeScene)
        homeScene->showDialog(text(kGiftDoneText));
}

void PhonePop::onCloseBtnClick(engine::Ref* sender) {
    (void)sender;
    closeSelf();
}

void PhonePop::closeSelf() {
    // Stops an opening animation still in progress, which would otherwise go on scaling the frame
    // against the shrink.
    frame->stopAllActions();
    frame->runAction(engine::ScaleTo::create(0.2f, 0.01f));
    // The delay matches the 0.2 second shrink, so the pop is removed once the frame is small. It
    // runs on the pop itself, so stopping the frame's actions does not cancel it.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                       engine::CallFunc::create([this] { shrinkFrameEnd(); })));
}

void PhonePop::shrinkFrameEnd() {
    // This can release the last reference to the pop, so no member may be used after it.
    removeFromParentAndCleanup(true);
}

// The table delegate requires both scroll callbacks; scrolling changes neither the selection nor
// the page.
void PhonePop::scrollViewDidScroll(engine::ScrollView* view) {
    (void)view;
}

void PhonePop::scrollViewDidZoom(engine::ScrollView* view) {
    (void)view;
}
