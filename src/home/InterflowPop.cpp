/*
 * Builds and runs a pop panel with two tabs, a table and a person card, for ranking, contacts or
 * goals as curTableDataType says. initView makes the parts and then selects the first tab; each
 * tab click goes through tabClickCallback, which tells the owner first and then changes the type,
 * the table and the buttons. The same owner callback also ends the pop: closeCurPop shrinks the
 * panel, and shrinkFrameEnd passes it on under the name kRemoveName. Button handlers tell their
 * senders apart by tag, and the cards keep the player's uid in the tag of the buttons' parent.
 */
#include "src/home/InterflowPop.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "engine/ui/ClippingNode.h"
#include "engine/ui/DrawNode.h"
#include "engine/ui/ScrollView.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/AutoPeople.h"
#include "src/social/BadgePop.h"
#include "src/social/SocialUi.h"
#include "src/store/LoginDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/BaseScene.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/MyActionManager.h"
#include "src/ui/TabButtonGroup.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "InterflowPop";
constexpr SceneChangeType kVisitChange = 3;
// HomeScene::setSceneryId takes the values 0, 1 and 2 for a task, so a visit passes one outside
// them.
constexpr PointerTaskType kNoTask = 4;
// setPlayerNode hides the gift button from this count on: at 9 it can still show, at 10 it is
// gone.
constexpr int kGiftLimit = 10;

// The tab pictures of a layout, tab 0 and tab 1.
const char* const* tabPictures(tableDataType kind) {
    static const char* const ranking[] = {"starrank.png", "worldrank.png"};
    static const char* const contacts[] = {"table_contacts.png", "table_friends.png"};
    static const char* const goals[] = {"table_goals.png", "table_achieve.png"};
    // The tests depend on the order of the enumerators: the ranking kinds come first, then
    // contacts and friends, then goals and achievements. A new kind must be placed to suit.
    if (kind <= TableData_AreaRank)
        return ranking;
    return kind <= TableData_Friends ? contacts : goals;
}

// The tag is what closeBtnCallback and playNodeCall switch on, so buttons sharing a handler need
// different tags.
BaseButton* button(const char* picture, int tag, const BaseButton::ClickCallback& callback) {
    BaseButton* made = BaseButton::createButton(ButtonType_Scale, picture, "", callback);
    made->setTag(tag);
    return made;
}

} // namespace

InterflowPop::~InterflowPop() = default;

bool InterflowPop::init() {
    if (!engine::Layer::init())
        return false;
    // The kind must be set before init, since it decides whether the star ranking is fetched.
    // Other kinds leave stars as it was.
    if (curTableDataType >= TableData_Rank && curTableDataType <= TableData_AreaRank)
        stars = TopStarsDB::getInstance()->getTopstarsData();
    return true;
}

void InterflowPop::initView() {
    engine::Node* holder = engine::Node::create();
    // Read first, because the positions below and the touch test in onTouchBegan are worked out
    // from it.
    bgSize = getCurBgSize();
    const float W = bgSize.width;
    const float H = bgSize.height;

    bgSprite = SocialUi::scale9("bar_bk.png");
    bgSprite->setCapInsets(engine::Rect(30, 30, 2, 2));
    bgSprite->setPreferredSize(bgSize);
    // The anchor is the bottom right corner, so the panel grows out of that corner and touch
    // positions relative to it run from -width to 0 and from 0 to height.
    bgSprite->setAnchorPoint(Vec2(1, 0));
    bgSprite->setScale(0.01f);
    holder->addChild(bgSprite);

    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, bgSprite);

    contentNode = engine::Node::create();
    contentNode->setAnchorPoint(Vec2::ZERO);
    // The origin of the content is the middle of the panel: for a panel of 600 by 400, x runs from
    // -300 to 300 and y from -200 to 200.
    contentNode->setPosition(W / 2, H / 2);
    bgSprite->addChild(contentNode, 10);

    divider = SocialUi::sprite("line.png");
    divider->setAnchorPoint(Vec2(0, 1));
    divider->setPosition(-W / 2, H / 2 - 75);
    contentNode->addChild(divider);

    tableView = engine::TableView::create(this, Size(divider->getContentSize().width, H - 85));
    tableView->setDelegate(this);
    tableView->setDirection(engine::ScrollView::Direction::VERTICAL);
    // The table ends just under the divider. With H = 400 it starts at -192 and is 315 high, so
    // its top is at 123, while the divider hangs from 125.
    tableView->setPosition(-W / 2, 8 - H / 2);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    contentNode->addChild(tableView);
    tableView->reloadData();

    // A pop that starts on the goals shows a scroll view in place of the table. In the other cases
    // goalsView is not made here, which is why the tab code tests it for null.
    if (curTableDataType == TableData_Goals) {
        tableView->setVisible(false);
        tableView->setTouchEnabled(false);
        goalsLayer = engine::Layer::create();
        goalsView = engine::ScrollView::create(Size(520, 260), goalsLayer);
        goalsView->setContentOffset(Vec2(0, 0), false);
        goalsView->setAnchorPoint(Vec2(0, 1));
        goalsView->setTouchEnabled(true);
        goalsView->setDirection(engine::ScrollView::Direction::VERTICAL);
        goalsView->setPosition(-260, -165);
        contentNode->addChild(goalsView);
    }

    auto click = [this](engine::Ref* sender) { closeBtnCallback(sender); };
    closeButton = button("btn_close.png", kCloseTag, click);
    const Size close = closeButton->getBtnSize();
    closeButton->setPosition(W / 2 - close.width, H / 2 - close.height);
    contentNode->addChild(closeButton);

    if (curTableDataType >= TableData_StarRank && curTableDataType <= TableData_AreaRank) {
        visitBtn = button("visitapartment.png", kVisitTag, click);
        visitBtn->setPosition(W / 2 - 0.7f * visitBtn->getBtnSize().width, 0.2f * H);
        medalBtn = button("medal_See.png", kMedalTag, click);
        medalBtn->setPosition(W / 2 - 0.7f * medalBtn->getBtnSize().width, 0);
        pageDownBtn = button("downRank.png", kPageDownTag, click);
        pageDownBtn->setPosition(0.44f * W, -0.4f * H);
        pageUpBtn = button("upRank.png", kPageUpTag, click);
        pageUpBtn->setPosition(0.44f * W, -0.25f * H);
        pageBg = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), 60, 30);
        pageBg->setPosition(0.44f * W - 30, -0.35f * H);
        pageLabel = engine::Label::createWithTTF("", gameFontFile(), 18, Size::ZERO, engine::TextHAlignment::CENTER);
        pageLabel->setTextColor(engine::Color4B(180, 20, 20, 255));
        pageLabel->setPosition(30, 15);
        pageBg->addChild(pageLabel);
        updatePageLabel();
        for (BaseButton* one : {visitBtn, medalBtn, pageDownBtn, pageUpBtn})
            contentNode->addChild(one);
        contentNode->addChild(pageBg, 10);
        // Hidden until a tab other than the star ranking is selected; tabClickCallback switches
        // them.
        showRankingButtons(false);
    }

    tabGroup = TabButtonGroup::createGroup(2, "tab_def_pop.png", "tab_act_pop.png",
                                           [this](engine::Ref* sender) { tabClickCallback(sender); });
    contentNode->addChild(tabGroup);
    tabGroup->setTabOffset(true, 115);
    tabGroup->setPosition(70 - W / 2, H / 2 - 45);

    // Friends and achievements are the second tab of their layouts; the other kinds open on the
    // first.
    const int startTab = curTableDataType == TableData_Friends || curTableDataType == TableData_Achieve ? 1 : 0;
    const char* const* pictures = tabPictures(curTableDataType);
    for (int i = 0; i < 2; ++i) {
        if (BaseButton* tab = tabGroup->getTabByIndex(i))
            tab->addChild(SocialUi::sprite(pictures[i]));
    }
    if (rankingLayout()) {
        // The left of the panel is the person card's.
        divider->setPosition(-W / 5, H / 2 - 75);
        // The table and divider move from -W/2 to -W/5. For a width of 800 that is from -400 to
        // -160, which frees 240 on the left.
        tabGroup->setPosition(-125, H / 2 - 45);
        tableView->setPosition(-W / 5, 8 - H / 2);
    }
    // Selecting a tab runs tabClickCallback, which uses the table, the goals view and the ranking
    // buttons, so it must come after they are built.
    tabGroup->changeToTab(startTab);

    addChild(holder);
    // Grows the panel from the 0.01 set above to full size.
    bgSprite->runAction(engine::ScaleTo::create(kOpenTime, 1.0f));
}

// ---- tabs ---------------------------------------------------------------------------------------

BaseButton* InterflowPop::getTab(int index) const {
    return tabGroup ? tabGroup->getTabByIndex(index) : nullptr;
}

// Serves two kinds of sender. A tab button is turned into a selection, which calls this method
// again with the group; the group then carries the real switch.
void InterflowPop::tabClickCallback(engine::Ref* sender) {
    if (!tabGroup)
        return;
    // One of the group's buttons given directly: select it as a click would (that comes back with the group).
    for (int i = 0; i < 2; ++i) {
        if (sender && sender == tabGroup->getTabByIndex(i)) {
            tabGroup->changeToTab(i);
            return;
        }
    }
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node)
        return;
    engine::RefPtr<InterflowPop> keep(this); // the owner's callback may take the pop away
    const int index = tabGroup->getTabIndex();
    ENGINE_LOGD(kTag, "----------------%d", index);
    // The owner reads the selected tab from the sender's tag, so it must be set before the
    // callback.
    node->setTag(index);
    if (tabCallback)
        tabCallback(node);

    if (goalsLayout()) {
        // The first goals tab needs the scroll view and no table, so it ends here, before the type
        // is changed or the table reloaded.
        if (node->getTag() == 0) {
            if (tableView) {
                tableView->setVisible(false);
                tableView->setTouchEnabled(false);
            }
            if (goalsView)
                goalsView->setVisible(true);
            return;
        }
        // Lets the achievements tab pass the test below on its first click.
        tabSwitchArmed = true;
        if (goalsView)
            goalsView->setVisible(false);
    }
    // A call that finds the switch unarmed just arms it and returns, and the next call does the
    // work. The flag stays set afterwards, so later clicks go straight through while there is a
    // table.
    if (!tabSwitchArmed || !tableView) {
        tabSwitchArmed = !tabSwitchArmed;
        return;
    }
    // A card still marked to be kept is removed at once, without its slide, because its row
    // belongs to the old tab.
    if (keepInfoCard && infoCard)
        removeInfoCard();
    tableView->setVisible(true);
    tableView->setTouchEnabled(true);
    updateCurTableDataType();
    if (curTableDataType >= TableData_StarRank && curTableDataType <= TableData_AreaRank) {
        // The ranking kinds return before the reload below, so selecting a tab does not rebuild
        // their rows here.
        showRankingButtons(curTableDataType != TableData_StarRank);
        return;
    }
    tableView->reloadData();
    // Set after the reload so that it applies to the new rows. A y of 0 counts as nothing saved.
    if (saveOffset.y != 0)
        tableView->setContentOffset(saveOffset, false);
}

void InterflowPop::updateCurTableDataType() {
    ENGINE_LOGD(kTag, "------------------InterflowPop::updateCurTableDataType--------------------");
    const int t = tabGroup ? tabGroup->getTabIndex() : 0;
    if (rankingLayout()) {
        // The kinds are computed by adding the tab index, so the ranking enumerators must follow
        // each other from TableData_StarRank. Tab 1 gives the one right after it; an index outside
        // 0 to 2 changes nothing.
        if (t >= 0 && t <= 2)
            curTableDataType = static_cast<tableDataType>(TableData_StarRank + t);
    } else if (curTableDataType <= TableData_Friends) {
        // The present kind decides the layout, and the tab chooses between its two kinds, so a pop
        // stays within its own pair.
        curTableDataType = t == 0 ? TableData_Contacts : TableData_Friends;
    } else {
        curTableDataType = t == 0 ? TableData_Goals : TableData_Achieve;
    }
}

void InterflowPop::showRankingButtons(bool visible) {
    // The casts give the list a single element type. In layouts without a ranking the entries may
    // be null and are skipped.
    for (engine::Node* one : {static_cast<engine::Node*>(medalBtn), static_cast<engine::Node*>(visitBtn),
                              static_cast<engine::Node*>(pageUpBtn), static_cast<engine::Node*>(pageDownBtn),
                              static_cast<engine::Node*>(pageBg)}) {
        if (one)
            one->setVisible(visible);
    }
}

void InterflowPop::updatePageLabel() {
    // On page 2 of 5 the label reads "2/5". Each change of curPage in this code is followed by a
    // call to this method.
    if (pageLabel)
        pageLabel->setString(std::to_string(curPage) + "/" + std::to_string(pageCount));
}

// ---- buttons and closing ------------------------------------------------------------------------

void InterflowPop::visit(const protodata::PlayerDataPro* player) {
    // Besides a missing player this catches an empty list of homes, which would make the remainder
    // below divide by zero.
    if (!player || player->houseids_size() < 1)
        return;
    // Picks one of the player's homes at random: with 3 homes, a random number of 7 gives index 1.
    const int k = engine::Random::rand() % player->houseids_size();
    GameManager::getInstance()->gotoLocation(kVisitChange, player->houseids(k), kNoTask, false, 0, player->uid());
}

void InterflowPop::showMedals(protodata::PlayerDataPro* player) {
    // The scene that holds the home screen: the first scene layer above the pop.
    BaseScene* scene = nullptr;
    // The search starts at the parent, so the pop must still be in the tree when this is called.
    for (engine::Node* node = getParent(); node && !scene; node = node->getParent())
        scene = dynamic_cast<BaseScene*>(node);
    if (!scene) {
        ENGINE_LOGW(kTag, "no scene to show the medals on");
        return;
    }
    BadgePop* card = BadgePop::create();
    if (!card)
        return;
    card->show(scene, PopAction_Scale);
    card->initView(player);
}

void InterflowPop::closeBtnCallback(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node)
        return;
    switch (node->getTag()) {
    case kCloseTag:
        closeCurPop();
        break;
    case kVisitTag:
        visit(curPlayer);
        break;
    case kMedalTag:
        if (curPlayer)
            showMedals(curPlayer);
        break;
    case kPageDownTag:
        // Going forward asks the server for the next page and stops at the last one: with 3 pages,
        // a tap on page 3 does nothing.
        if (curPage < pageCount) {
            ++curPage;
            updatePageLabel();
            HandlerGame::getInstance()->requestRank(curPage, 0);
        }
        break;
    case kPageUpTag:
        // Going back sends no request here; onUpdatePage and a reload show the earlier page. Page
        // 1 is the lowest.
        if (curPage >= 2) {
            --curPage;
            updatePageLabel();
            onUpdatePage();
            if (tableView)
                tableView->reloadData();
        }
        break;
    default:
        break;
    }
}

// Just starts the shrinking. The pop stays in the tree until the animation ends and the owner acts
// on shrinkFrameEnd, so code that runs right after this call can still use its parent.
void InterflowPop::closeCurPop() {
    if (!bgSprite)
        return;
    bgSprite->runAction(
        engine::Sequence::create(engine::ScaleTo::create(kOpenTime, 0.01f),
                                 engine::CallFuncN::create([this](engine::Node* panel) { shrinkFrameEnd(panel); })));
}

void InterflowPop::shrinkFrameEnd(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!tabCallback || !node)
        return;
    // The owner removes the pop (and with it the panel running this) from inside the callback.
    engine::RefPtr<InterflowPop> keep(this);
    engine::RefPtr<engine::Node> keepPanel(node);
    // The owner's callback is the one used for tab clicks; this name tells it that the pop is to
    // be removed.
    node->setName(kRemoveName);
    // A local copy is called, so the function stays alive even if the owner replaces the member
    // while it runs.
    const TabCallback callback = tabCallback;
    callback(node);
}

// ---- table --------------------------------------------------------------------------------------

void InterflowPop::scrollViewDidScroll(engine::ScrollView* view) {
    (void)view;
    ENGINE_LOGD(kTag, "------------table scroll");
}

void InterflowPop::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    (void)table;
    ENGINE_LOGD(kTag, "-----------interflowpop cell touched-------%d", cell ? static_cast<int>(cell->getIdx()) : -1);
}

Size InterflowPop::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    // Every row has the same size, so the index is not needed.
    return Size(528, 105);
}

engine::TableViewCell* InterflowPop::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // A row that is already live is returned as it is, without building its content again.
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::TableViewCell* cell = engine::TableViewCell::create();
    // Without content the cell is still returned, just empty.
    if (engine::Node* content = createTableCell(idx))
        cell->addChild(content);
    return cell;
}

ssize_t InterflowPop::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    // No rows by default, so reloadData builds no cells unless a derived class gives another
    // count.
    return 0;
}

engine::Node* InterflowPop::createTableCell(ssize_t idx) {
    engine::Node* node = engine::Node::create();
    // The fades find a row's content by this tag, so content built elsewhere must also carry its
    // row index.
    node->setTag(static_cast<int>(idx));
    return node;
}

void InterflowPop::tableViewFeedFadeOut() {
    if (!tableView)
        return;
    MyActionManager* actions = MyActionManager::getInstance();
    for (int i = 0; i < cellSize; ++i) {
        // A row that is not live at the moment gives null and is skipped, so just the rows present
        // are faded.
        engine::TableViewCell* cell = tableView->cellAtIndex(i);
        engine::Node* row = cell ? cell->getChildByTag(i) : nullptr;
        if (!row)
            continue;
        for (engine::Node* part : row->getChildren())
            actions->nodeFadeOut(part);
    }
}

void InterflowPop::tableViewFeedFadeIn() {
    if (!tableView)
        return;
    // The row to light up depends on the kind: the chosen one for ranking and achievements, the
    // first one otherwise.
    const int selected = curTableDataType == TableData_Rank      ? selectFeedIndex
                         : curTableDataType == TableData_Achieve ? selectedAchieveRow
                                                                 : 0;
    MyActionManager* actions = MyActionManager::getInstance();
    for (int i = 0; i < cellSize; ++i) {
        engine::TableViewCell* cell = tableView->cellAtIndex(i);
        engine::Node* row = cell ? cell->getChildByTag(i) : nullptr;
        if (!row)
            continue;
        const std::vector<engine::Node*> parts = row->getChildren();
        for (size_t j = 0; j < parts.size(); ++j) {
            // Just the first part of the selected row, and just if its tag is 0, returns to full
            // opacity. With row 2 selected, its other parts and all of rows 0 and 1 go to
            // kDimOpacity.
            const bool bright = i == selected && j == 0 && parts[j]->getTag() == 0;
            actions->nodeFadeIn(parts[j], bright ? 255 : kDimOpacity);
        }
    }
}

// ---- info card ----------------------------------------------------------------------------------

void InterflowPop::openInfoCard(engine::Node* card, const Vec2& hidePos) {
    infoCard = card;
    infoCardHome = hidePos;
    infoCardOpen = card != nullptr;
    // Protects the card from the end of the touch that opened it. The next touch that begins
    // inside the panel clears the flag, and its end closes the card. Passing null clears the card
    // and both flags.
    keepInfoCard = card != nullptr;
}

void InterflowPop::closeInfoCard() {
    if (!infoCard)
        return;
    engine::Node* card = infoCard;
    // Stops a slide that is still running, so that a second call does not leave two moves on the
    // card.
    card->stopAllActions();
    card->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.2f, infoCardHome), engine::CallFunc::create([this, card] {
                                     // Another card may have been opened during the 0.2 seconds;
                                     // the end of the old slide must not remove it.
                                     if (card == infoCard)
                                         infoBgMoveOutCallback();
                                 })));
}

void InterflowPop::removeInfoCard() {
    if (infoCard)
        infoCard->removeFromParent();
    infoCard = nullptr;
    infoCardOpen = false;
    keepInfoCard = false;
    // Turned back on with every removal, so the table can be scrolled again whichever way the card
    // went.
    if (tableView)
        tableView->setTouchEnabled(true);
}

void InterflowPop::infoBgMoveOutCallback() {
    // The card goes first, then the rows brighten again.
    removeInfoCard();
    tableViewFeedFadeIn();
}

// ---- cards --------------------------------------------------------------------------------------

engine::ClippingNode* InterflowPop::createShapeNode() {
    static const engine::Color4F kGreen(0, 1, 0, 1);
    engine::DrawNode* stencil = engine::DrawNode::create();
    const std::vector<Vec2> strip = {Vec2(0, 0), Vec2(250, 0), Vec2(250, 100), Vec2(0, 100)};
    stencil->drawPolygon(strip, kGreen, 0, kGreen);
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    // Inverted, the stencil cuts out what lies inside the strip and shows the rest. The cards
    // stand at y -98, so the 100 high strip covers -98 to 2 on the panel and hides the part of a
    // figure that hangs below its lower edge.
    clip->setInverted(true);
    return clip;
}

engine::Node* InterflowPop::cardHolder(const std::string& clothes, const Vec2& figureAt) {
    engine::Node* holder = engine::Node::create();
    holder->setContentSize(Size(200, 400));
    personFigure = AutoPeople::create();
    if (personFigure) {
        personFigure->initPeople(clothes, UserSkeletonModel::Lady);
        personFigure->setPosition(figureAt);
        holder->addChild(personFigure, 10);
    }
    // The holder starts at the top edge of the strip in createShapeNode. A figure placed at -90 in
    // it therefore stands 90 lower and loses that part to the clipping.
    holder->setPosition(0, 100);
    return holder;
}

void InterflowPop::setPersonNode(PopPersonData data) {
    personData = std::move(data);
    if (personNode) {
        personNode->removeAllChildren();
        personNode = nullptr;
    }
    // The data is kept even if the panel does not exist yet, but a card is built just after
    // initView.
    if (!bgSprite)
        return;
    engine::Node* holder = cardHolder(personData.clothes, Vec2(100, -90));
    engine::Sprite* stand = SocialUi::sprite("sales_people_bg.png");
    stand->setPosition(130, 5);
    stand->setAnchorPoint(Vec2(0.5f, 0));
    personNode = createShapeNode();
    if (curTableDataType >= TableData_StarRank && curTableDataType <= TableData_AreaRank) {
        holder->addChild(stand, 1);
        // In the ranking layout the card stands at the left edge, in the space initView left free,
        // and the figure is raised onto its stand, clear of the cut strip.
        personNode->setPosition(0, -98);
        if (personFigure)
            personFigure->setPosition(115, 40);
    } else {
        // In the other layouts the card stands at two thirds of the width: x 600 on a panel 900
        // wide.
        personNode->setPosition(2 * bgSize.width / 3, -98);
        if (tabGroup)
            tabGroup->setPosition(70 - bgSize.width / 2, bgSize.height / 2 - 45);
    }
    personNode->addChild(holder, 10);
    bgSprite->addChild(personNode, 10);
}

void InterflowPop::setPlayerNode(protodata::PlayerDataPro* player, int hideSocial) {
    // The pointer is stored, not a copy of the data, so the record must outlive its use by the
    // buttons. Null is stored too and makes the visit and medal buttons do nothing.
    curPlayer = player;
    if (!player || !bgSprite)
        return;
    engine::Node* holder = cardHolder(player->clothes(), Vec2(80, -90));
    // playNodeCall reads the uid from the parent of the tapped button, so the card's buttons must
    // be direct children of this holder.
    holder->setTag(player->uid());
    auto click = [this](engine::Ref* sender) { playNodeCall(sender); };
    cardSendBtn = button("sendstanima.png", kCardGiftTag, click);
    cardSendBtn->setPosition(190, 300);
    // No gift button if this player has had a gift already or the gift count has reached the
    // limit.
    if (player->havegiftstamina() == 1 || LoginDB::getInstance()->getgiftNum() >= kGiftLimit)
        cardSendBtn->setVisible(false);
    cardVisitBtn = button("visitapartment.png", kCardVisitTag, click);
    cardVisitBtn->setPosition(190, 180);
    // The same condition as in visit, so the button shows just when a tap on it can lead
    // somewhere.
    cardVisitBtn->setVisible(player->houseids_size() >= 1);
    cardMedalBtn = button("medal_See.png", kCardMedalTag, click);
    cardMedalBtn->setPosition(190, 60);
    // Tested after the gift condition so that it has the last word: a non-zero value hides gift
    // and medals but leaves the visit button as it is.
    if (hideSocial != 0) {
        cardSendBtn->setVisible(false);
        cardMedalBtn->setVisible(false);
    } else {
        cardMedalBtn->setVisible(true);
    }
    for (BaseButton* one : {cardSendBtn, cardVisitBtn, cardMedalBtn})
        holder->addChild(one);
    personNode = createShapeNode();
    personNode->setPosition(2 * bgSize.width / 3, -98);
    personNode->addChild(holder, 10);
    bgSprite->addChild(personNode, 10);
}

void InterflowPop::playNodeCall(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || !node->getParent())
        return;
    const int uid = node->getParent()->getTag();
    switch (node->getTag()) {
    case kCardGiftTag:
        HandlerGame::getInstance()->requestGiftStamina(uid);
        break;
    case kCardVisitTag:
        // The player is looked up by uid and may not be found; visit accepts null.
        visit(getPlayerDataByUid(uid));
        break;
    case kCardMedalTag: {
        engine::RefPtr<InterflowPop> keep(this);
        // Closing just starts the shrink animation, so showMedals can still find the scene through
        // the pop's parents.
        closeCurPop();
        if (curPlayer)
            showMedals(curPlayer);
        break;
    }
    default:
        break;
    }
}

protodata::PlayerDataPro* InterflowPop::getPlayerDataByUid(int uid) {
    // Ids up to 1000 are looked up in the NPC list and higher ones in the player list: 1000 goes
    // to the first, 1001 to the second. The result is owned by the list and is null when there is
    // no match.
    const People& people = uid <= 1000 ? NPCFriendVec : PlayerFriendVec;
    for (protodata::PlayerDataPro* one : people) {
        if (one && one->uid() == uid)
            return one;
    }
    return nullptr;
}

void InterflowPop::setPersonNodeNull() {
    if (!personNode)
        return;
    personNode->removeAllChildren();
    personNode->removeFromParent();
    personNode = nullptr;
    // The figure was a child of the removed card, so its pointer is cleared along with it.
    personFigure = nullptr;
}

// ---- touches ------------------------------------------------------------------------------------

bool InterflowPop::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    if (!bgSprite)
        return false;
    const Vec2 p = bgSprite->convertTouchToNodeSpaceAR(touch);
    // Measured from the bottom right anchor. On a panel 600 wide and 400 high, (-100, 50) is
    // inside and (10, 50) is not.
    const bool inside = p.x >= -bgSize.width && p.x <= 0 && p.y >= 0 && p.y <= bgSize.height;
    if (!inside)
        return !isPenetrate;
    if (infoCard)
        keepInfoCard = false;
    return true;
}

void InterflowPop::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}

void InterflowPop::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    // Closes the card when the touch began inside the panel and nothing opened a card during it,
    // since openInfoCard would have set the flag again.
    if (infoCard && !keepInfoCard)
        closeInfoCard();
}

void InterflowPop::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}
