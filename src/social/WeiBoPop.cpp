/*
 * Fills the pop's table with one of two kinds of row, feed notices or ranked stars, and reacts to
 * taps on them. The current table data type decides which list is counted, drawn and selected
 * from. init loads the stars, an initData overload builds the view and reloads the table, and the
 * table then asks for rows one at a time. Row builders and tap handling are tied together by tags:
 * a row carries its index and its background carries 0, which is how a tap finds what to
 * highlight.
 */
#include "src/social/WeiBoPop.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/social/InputBox.h"
#include "src/social/RankPop.h"
#include "src/social/SocialUi.h"
#include "src/store/FeedDB.h"
#include "src/store/NoticeData.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
const char* const kFeedTitle = "Feed Update!";
const engine::Color3B kInk(10, 10, 10);

engine::Label* inkLabel(const std::string& text, const engine::Color3B& color = kInk) {
    return SocialUi::label(text, 18, color);
}

engine::Scale9Sprite* rowBackground(float width, float height, bool selected) {
    engine::Scale9Sprite* back = SocialUi::scale9("bubble_small.png");
    back->setCapInsets(engine::Rect(20, 20, 1, 1));
    back->setPreferredSize(Size(width, height));
    back->setTag(0);
    // Sets the highlight when a row is built; tableCellTouched changes the same opacity on rows
    // that already exist.
    back->setOpacity(selected ? 255 : WeiBoPop::kDimOpacity);
    return back;
}

} // namespace

WeiBoPop* WeiBoPop::create() {
    return engine::createWithInit(new WeiBoPop);
}

WeiBoPop::WeiBoPop() {
    stars.clear();
}

WeiBoPop::~WeiBoPop() = default;

bool WeiBoPop::init() {
    if (!InterflowPop::init())
        return false;
    // Loaded before either initData runs, as the star overload searches this list. Its entries are
    // used without a null check, so it must hold none.
    stars = TopStarsDB::getInstance()->getTopstarsData();
    // Stars are the starting type, and neither initData changes it: the feed list shows only once
    // the type has been set to feeds.
    setCurTableDataType(tableDataType_Stars);
    setCurBgSize(Size(728, 450));
    return true;
}

// Takes over the vector but not the notices it points to. Nothing here deletes them, and they must
// stay valid as long as rows or cards can be built from them.
void WeiBoPop::initData(std::vector<NoticeData*> list, TabCallback callback) {
    feeds = std::move(list);
    tabCallback = std::move(callback);
    // The base reports to removePopCallBack, which filters the senders before the caller's own
    // callback is reached.
    setInterflowTabCallback([this](engine::Ref* sender) { removePopCallBack(sender); });
    InterflowPop::initView();
    tableView->reloadData();
}

void WeiBoPop::initData(TabCallback callback) {
    tabCallback = std::move(callback);
    setInterflowTabCallback([this](engine::Ref* sender) { removePopCallBack(sender); });
    InterflowPop::initView();
    // Selects the first entry with id 0, or the top row when there is none. This is settled before
    // the reload, because the rows read the selection while they are built.
    selectStarIndex = 0;
    for (size_t i = 0; i < stars.size(); ++i) {
        if (stars[i]->getid() == 0) {
            selectStarIndex = static_cast<int>(i);
            break;
        }
    }
    tableView->reloadData();
    // The first three rows keep the offset the reload left.
    if (selectStarIndex >= 3) {
        saveOffset = tableView->getContentOffset();
        // Moves the content down by the number of rows after the selected one: with 10 stars and
        // index 4 that is 10 - 1 - 4 = 5 row heights. The size is cast to int first, so the
        // subtraction stays signed.
        saveOffset.y = -static_cast<float>(static_cast<int>(stars.size()) - 1 - selectStarIndex) * kRowHeight;
        tableView->setContentOffset(saveOffset, false);
    }
}

// Acts on a node named kRemoveName and ignores other senders.
void WeiBoPop::removePopCallBack(engine::Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node || node->getName() != kRemoveName)
        return;
    // The feed states are refreshed before the caller hears of the removal; an id below 1 queues
    // no pop.
    const int feedId = FeedDB::getInstance()->refreshFeedStates();
    if (feedId >= 1)
        GameManager::getInstance()->pushPopData(feedId, 5, 0, 4);
    // Called last, so nothing of this pop is used after the caller's code has run.
    if (tabCallback)
        tabCallback(node);
}

// ---- rows ----------------------------------------------------------------------------------------------

Size WeiBoPop::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return Size(kRowWidth, kRowHeight);
}

ssize_t WeiBoPop::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    // Any type other than feeds counts as stars, the same choice createTableCell makes, so count
    // and rows come from one list.
    return static_cast<ssize_t>(getCurTableDataType() == tableDataType_Feeds ? feeds.size() : stars.size());
}

Node* WeiBoPop::createTableCell(ssize_t idx) {
    const int index = static_cast<int>(idx);
    return getCurTableDataType() != tableDataType_Feeds ? createTableViewCellStars(index)
                                                        : createTableViewCellFeed(index);
}

// Needs a non-null feed; both callers check that first. An empty part still leaves its separating
// space.
std::string WeiBoPop::joinedText(const NoticeData* feed) {
    return feed->getMName() + " " + feed->getMWeiboName() + " " + feed->getMDiscription();
}

std::string WeiBoPop::feedRowText(const std::string& joined) {
    // Compares bytes, not characters, so text with multi-byte characters is cut after fewer of
    // them. A text of exactly kFeedCut bytes stays whole.
    if (joined.size() <= kFeedCut)
        return joined;
    return "  " + InputBox::cutAtCharacter(joined, kFeedCut) + "...";
}

Node* WeiBoPop::createTableViewCellFeed(int index) {
    Node* node = Node::create();
    node->setTag(index);
    // An index outside the list or a null notice gives an empty row that still carries its tag.
    if (index < 0 || static_cast<size_t>(index) >= feeds.size() || !feeds[static_cast<size_t>(index)])
        return node;
    const NoticeData* feed = feeds[static_cast<size_t>(index)];
    engine::Scale9Sprite* back = rowBackground(530, 111, index == selectFeedIndex);
    back->setPosition(265, 50.5f);
    node->addChild(back);
    engine::Sprite* picture = SocialUi::sprite(feed->getMPicName());
    picture->setTag(1);
    // Puts the picture's left edge at 10. For a picture 80 wide the centre is 50, and the texts
    // further down start at 50 + 40 + 10 = 100.
    picture->setPosition(picture->getContentSize().width / 2 + 10, 55.5f);
    node->addChild(picture);
    engine::Sprite* info = SocialUi::sprite("ico_info.png");
    info->setTag(2);
    info->setPosition(530 - info->getContentSize().width / 2 - 5, 55.5f);
    node->addChild(info);
    engine::Label* title = inkLabel(kFeedTitle);
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setTag(3);
    const float x = picture->getPositionX() + picture->getContentSize().width / 2 + 10;
    title->setPosition(x, 111 - title->getContentSize().height);
    node->addChild(title);
    // The shortened text, wrapped in a fixed box below the title; the card from createFeedInfo
    // shows it in full.
    engine::Label* text = inkLabel(feedRowText(joinedText(feed)));
    text->setAnchorPoint(Vec2(0, 1));
    text->setDimensions(430, 50);
    text->setTag(4);
    text->setPosition(x, title->getPositionY() - title->getContentSize().height / 2 - 5);
    node->addChild(text);
    return node;
}

Node* WeiBoPop::createTableViewCellStars(int index) {
    Node* node = Node::create();
    node->setTag(index);
    if (index < 0 || static_cast<size_t>(index) >= stars.size())
        return node;
    const TopStarsData& star = *stars[static_cast<size_t>(index)];
    const bool selected = index == selectStarIndex;
    engine::Scale9Sprite* back = rowBackground(528, 110, selected);
    back->setPosition(264, 50);
    node->addChild(back);
    // Building the selected row also refreshes the person shown, if the entry has id 0. This
    // covers the first display, before any tap; it happens again whenever that row is rebuilt.
    if (selected && star.getid() == 0)
        createPerson(index);

    // Each star row built replaces this member, so it refers to the latest row's label. The row
    // owns the label, and without the font the row goes without one.
    gradeLabel = engine::Label::createWithBMFont(GameManager::getInstance()->getresPath() + "fonts/icon_section.fnt",
                                                 TopStarsDB::getInstance()->getFansLv(star.getfans()));
    if (gradeLabel) {
        gradeLabel->setScale(0.8f);
        gradeLabel->setPosition(50, 60);
        gradeLabel->setName("grade");
        node->addChild(gradeLabel, 100);
    }
    engine::Sprite* badge = SocialUi::sprite("ranking_bg.png");
    badge->setTag(2);
    badge->setPosition(50, badge->getContentSize().height / 2 + 10);
    node->addChild(badge);
    char place[16];
    // Places count from 1, so index 0 reads "#1".
    std::snprintf(place, sizeof place, "#%d", index + 1);
    engine::Label* placeLabel = inkLabel(place);
    placeLabel->setTag(3);
    placeLabel->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
    badge->addChild(placeLabel, 100);

    const RankPop::ChangeOfPlace change = RankPop::changeOfPlace(star.getpre_rank());
    engine::Sprite* arrow = SocialUi::sprite(change.image);
    arrow->setTag(4);
    // The image name doubles as the node's name, so the direction of the change can be read from
    // the row.
    arrow->setName(change.image);
    // Depends on the arrow's width: at 40 wide its centre is 90, and the name and fan count start
    // at 90 + 20 + 10 = 120.
    arrow->setPosition(2 * arrow->getContentSize().width + 10, 55);
    node->addChild(arrow);
    engine::Label* moved = inkLabel(change.text);
    moved->setTag(5);
    moved->setPosition(arrow->getContentSize().width / 2, arrow->getContentSize().height / 2);
    arrow->addChild(moved);

    const float x = arrow->getPositionX() + arrow->getContentSize().width / 2 + 10;
    engine::Label* name = inkLabel(star.getname());
    name->setAnchorPoint(Vec2(0, 0.5f));
    name->setTag(6);
    name->setPosition(x, 110 - placeLabel->getContentSize().height - 25);
    node->addChild(name);
    engine::Label* fans = inkLabel(std::to_string(star.getfans()), engine::Color3B(100, 100, 100));
    fans->setAnchorPoint(Vec2(0, 0.5f));
    fans->setTag(7);
    fans->setPosition(x, 40);
    node->addChild(fans);
    return node;
}

// ---- taps ----------------------------------------------------------------------------------------------

void WeiBoPop::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    // Taps are ignored while a feed's card is open.
    if (infoCardOpen || !cell)
        return;
    const int index = static_cast<int>(cell->getIdx());
    const bool starTable = getCurTableDataType() != tableDataType_Feeds;
    // A reference to the member for the current table, so the code below serves both, and each
    // table keeps its own selection.
    int& selected = starTable ? selectStarIndex : selectFeedIndex;
    const int old = selected;
    selected = index;
    createPerson(index);
    // Dims the old row before brightening the new one, so a second tap on the same row leaves it
    // bright. An old row that is out of view may have no cell; it comes out dim when rebuilt,
    // since the selection has already moved.
    if (engine::TableViewCell* oldCell = table->cellAtIndex(old)) {
        if (Node* row = oldCell->getChildByTag(old))
            if (Node* back = row->getChildByTag(0))
                back->setOpacity(kDimOpacity);
    }
    if (Node* row = cell->getChildByTag(index))
        if (Node* back = row->getChildByTag(0))
            back->setOpacity(255);
    // A star tap ends here; only feeds open a card.
    if (starTable || static_cast<size_t>(index) >= feeds.size())
        return;

    // Keeps the rows still beneath the card, whose place is worked out from the current scroll
    // position.
    table->setTouchEnabled(false);
    tableViewFeedFadeOut();
    const float viewWidth = table->getViewSize().width;
    const float cellY = cell->getPositionY();
    const float windowY = cell->convertToWorldSpace(Vec2(0, 0)).y;
    // The card is a child of the scrolled container, so cellY minus windowY turns a window height
    // into the container's. With cellY 300, windowY 200 and a background 450 high, y is 580, which
    // is 480 in the window, whatever row was tapped. The x of twice the view's width starts it
    // outside the right edge.
    const Vec2 position(2 * viewWidth, cellY + getCurBgSize().height - windowY + 30);
    Node* card = createFeedInfo(position, feeds[static_cast<size_t>(index)]);
    table->getContainer()->addChild(card);
    openInfoCard(card, position);
    // Slides in by one view width, so the card's right edge stops at the view's: from 1060 to 530
    // for a view 530 wide.
    card->runAction(engine::MoveBy::create(0.2f, Vec2(-viewWidth, 0)));
}

Node* WeiBoPop::createFeedInfo(const Vec2& position, const NoticeData* feed) {
    engine::Sprite* card = SocialUi::sprite("pop_bk2.png");
    // Anchored at the upper right corner, the point the caller's position refers to.
    card->setAnchorPoint(Vec2(1, 1));
    card->setPosition(position);
    // A null notice still gives a bare card, so the caller has something to open.
    if (!feed)
        return card;
    const Size c = card->getContentSize();
    engine::Scale9Sprite* bubble = SocialUi::scale9("bubble_small.png");
    bubble->setCapInsets(engine::Rect(16, 16, 1, 1));
    bubble->setPreferredSize(Size(490, 220));
    bubble->setPosition(c.width / 2, c.height - 110);
    card->addChild(bubble);
    engine::Sprite* picture = SocialUi::sprite(feed->getMPicName());
    const Size p = picture->getContentSize();
    picture->setPosition(p.width, c.height - p.height / 2 - 10);
    card->addChild(picture);
    engine::Label* title = inkLabel(kFeedTitle);
    title->setAnchorPoint(Vec2(0, 0.5f));
    const float x = picture->getPositionX() + p.width / 2 + 10;
    title->setPosition(x, c.height - title->getContentSize().height / 2 - 10);
    card->addChild(title);
    engine::Label* text = inkLabel(joinedText(feed));
    text->setAnchorPoint(Vec2(0, 1));
    // Leaves one picture width free on both sides and no fixed height, so long text can grow
    // downwards. A card 500 wide with a picture of 80 gives lines of 340.
    text->setDimensions(c.width - 2 * p.width, 0);
    text->setName("text");
    text->setPosition(x, title->getPositionY() - title->getContentSize().height);
    card->addChild(text);
    engine::Sprite* info = SocialUi::sprite("ico_info.png");
    info->setFlippedX(true);
    info->setPosition(info->getContentSize().width / 2, info->getContentSize().height);
    card->addChild(info);
    // A count of zero or less gets no label.
    if (feed->getMFansNum() >= 1) {
        engine::Label* fans = inkLabel("+" + std::to_string(feed->getMFansNum()) + " fans");
        fans->setName("fans");
        fans->setPosition(c.width / 2, title->getContentSize().height);
        card->addChild(fans);
    }
    return card;
}

// Passes the star at `index` on to the person display. In the feed table, or with an index outside
// the list, the default data is passed instead, so a tap on a feed replaces the star shown before.
void WeiBoPop::createPerson(int index) {
    PopPersonData data;
    if (getCurTableDataType() != tableDataType_Feeds && index >= 0 && static_cast<size_t>(index) < stars.size()) {
        const TopStarsData& star = *stars[static_cast<size_t>(index)];
        data.clothes = star.getclouthes();
        data.fansGrade = TopStarsDB::getInstance()->getFansLv(star.getfans());
        data.rank = index + 1;
        data.fans = star.getfans();
    }
    setPersonNode(data);
}
