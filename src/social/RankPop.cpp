/*
 * Shows a ranking pop with two lists in one table, the stars and the paged world players, beside a
 * panel with either the selected player's profile or a dressed figure. World pages arrive through
 * onRankResp, are kept by page number and are joined into worldList; a table row becomes an index
 * into that list by adding pageOffset. updateView is the common refresh after a page or tab
 * change: it reloads the table, then sets the figure, the buttons and the selected record.
 * Selecting a world player also requests the details that onUerInfoResp later writes into the
 * profile panel. closeSelf plays the opening in reverse and then removes the pop.
 */
#include "src/social/RankPop.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/TableViewCell.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/scenery/AutoPeople.h"
#include "src/social/BadgePop.h"
#include "src/social/PhotoWall.h"
#include "src/social/SocialUi.h"
#include "src/store/IdentityDB.h"
#include "src/store/MedalDB.h"
#include "src/store/TextDB.h"
#include "src/task/GuideManager.h"
#include "src/ui/AutoText.h"
#include "src/ui/BaseButton.h"
#include "src/ui/BaseScene.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "RankPop";
const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kNearBlack(10, 10, 10);
const engine::Color3B kGray(100, 100, 100);
const engine::Color3B kStatusRed(210, 40, 40);
const engine::Size kFrameSize(840, 510);
const engine::Size kTableSize(460, 422);
const engine::Size kRowSize(460, 110);
const engine::Rect kBubbleInsets(20, 17, 20, 20);
// The tags repeat the values 1 and 2 across button groups. That works because each group has its
// own click handler, which compares only the tags of its group.
constexpr int kVisitTag = 1;
constexpr int kMedalsTag = 2;
constexpr int kStarTabTag = 1;
constexpr int kWorldTabTag = 2;
constexpr int kVisitChangeType = 3;
constexpr int kVisitPointerType = 4;

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

std::string format(const char* pattern, int a, int b) {
    char buffer[64];
    // snprintf never writes past the buffer and always ends the string, so an overlong result
    // would be cut at 63 characters.
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// Only 0 means man; each other value gives the lady figure.
UserSkeletonModel::Gender genderOf(int sex) {
    return sex == 0 ? UserSkeletonModel::Man : UserSkeletonModel::Lady;
}

int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A null sender or one that is not a node gives -1, which matches none of the tags defined
    // above.
    return node ? node->getTag() : -1;
}

engine::Label* rowLabel(const std::string& content, float size, const engine::Color3B& color) {
    return SocialUi::label(content, size, color);
}

} // namespace

// --- shared rules ---

std::string RankPop::fansLvToLower(const std::string& grade) {
    // Whole strings are compared, so "SS" cannot be taken for "S" and the order of the pairs does
    // not matter. A grade outside the table is returned unchanged.
    static const char* const kGrades[][2] = {{"A", "a"}, {"B", "b"}, {"C", "c"},   {"D", "d"},    {"E", "e"},
                                             {"F", "f"}, {"S", "s"}, {"SS", "ss"}, {"SSS", "sss"}};
    for (const auto& pair : kGrades) {
        if (grade == pair[0])
            return pair[1];
    }
    return grade;
}

// The lower-case grade is part of the image name: a grade of "SS" gives "rank_ss.png".
std::string RankPop::fansGradeImage(int fans) {
    return "rank_" + fansLvToLower(TopStarsDB::getInstance()->getFansLv(fans)) + ".png";
}

engine::Sprite* RankPop::createFansGrade(int fans) {
    engine::Sprite* holder = SocialUi::sprite("xinxin_bg.png");
    engine::Sprite* grade = SocialUi::sprite(fansGradeImage(fans));
    const engine::Size size = holder->getContentSize();
    grade->setPosition(size.width / 2 - 1, size.height / 2 - 2);
    // The node name records which image was used, so the grade can be told from the scene graph.
    grade->setName(fansGradeImage(fans));
    holder->addChild(grade);
    return holder;
}

// The argument is a signed change, not a place. 3 gives the up image with "+3", -2 gives the down
// image with "-2", where the sign comes from to_string, and 0 gives the up image with a plain "0".
RankPop::ChangeOfPlace RankPop::changeOfPlace(int preRank) {
    if (preRank > 0)
        return {"rank_up.png", "+" + std::to_string(preRank)};
    if (preRank < 0)
        return {"rank_down.png", std::to_string(preRank)};
    return {"rank_up.png", "0"};
}

std::string RankPop::birthText(int yearId, int horoscopeId) {
    IdentityDB* options = IdentityDB::getInstance();
    std::string age;
    const IdentityData year = options->getYearDataByID(yearId);
    // A record with id 0 counts as not found, and its part of the text is left out. The year
    // record's id is used as the calendar year: tm_year counts from 1900, so a tm_year of 124 and
    // an id of 2000 give 124 + 1900 - 2000 = 24. The month and day of birth play no part.
    if (year.id != 0)
        age = std::to_string(engine::WallClock::localTime().tm_year + 1900 - year.id) + " ";
    const IdentityData horoscope = options->getHoroscopeDataByID(horoscopeId);
    return age + (horoscope.id != 0 ? horoscope.name : std::string());
}

// --- creation ---

RankPop* RankPop::create() {
    return engine::createWithInit(new RankPop);
}

// The first world page is requested already here, before init builds the widgets. The listener is
// registered ahead of the request so that the reply finds it; onRankResp then needs the table and
// labels from init.
RankPop::RankPop() {
    HandlerGame* handler = HandlerGame::getInstance();
    handler->registerListener(this);
    handler->requestRank(1, 0);
}

RankPop::~RankPop() {
    // The handler may already be gone at shutdown, hence the null test. The table's pointers back
    // to this pop are cleared because the table is released only later, with the other children.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

bool RankPop::init() {
    if (!engine::Layer::init())
        return false;
    setName("rank pop");
    // Both lists are fetched once and kept for the life of the pop. They must be in place before
    // updateView, which makes the table ask for its rows.
    stars = TopStarsDB::getInstance()->getTopstarsData();
    medals = MedalDB::getInstance()->getMedalDataAll();

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    container = engine::Node::create();
    container->setPosition(win.width / 2, win.height / 2);
    container->setScale(GameManager::getInstance()->getWinScale());
    addChild(container);
    frame = SocialUi::scale9("bar_bk.png", kFrameSize);
    // The container's origin is the window centre, so this start point lies 350 left of the right
    // edge and 80 above the bottom, before the container's own scale. For a 960 by 640 window it
    // is (130, -240). It is kept because closeSelf moves the frame back to it.
    frameStart = engine::Vec2(win.width / 2 - 350, 80 - win.height / 2);
    frame->setScale(0.2f);
    frame->setPosition(frameStart);
    container->addChild(frame);
    frame->runAction(
        engine::Spawn::create(engine::MoveTo::create(0.15f, engine::Vec2(0, 0)), engine::ScaleTo::create(0.3f, 1.0f)));

    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, frame);
    // updateView uses the table, buttons and labels without null tests, so the widgets have to be
    // built first.
    initBaseView();
    updateView();
    return true;
}

bool RankPop::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    // Swallowing each touch that reaches this listener keeps the scene behind the pop from
    // reacting while it is open.
    touchListener->setSwallowTouches(true);
    return true;
}

void RankPop::initBaseView() {
    // Positions are in the frame's own coordinates, and z 5 is the usual layer; the close button
    // is placed at 10 to stay above the rest.
    auto place = [this](engine::Node* node, float x, float y, int z = 5) {
        node->setPosition(x, y);
        frame->addChild(node, z);
    };
    closeButton = SocialUi::button("btn_close.png", 0, [this](engine::Ref* sender) { onCloseBtnClick(sender); });
    place(closeButton, 830, 500, 10);
    dataTabA = SocialUi::button("data_actA.png", 1, [this](engine::Ref* sender) { onBtnClick_Data_Image(sender); });
    place(dataTabA, 38, 430);
    dataTabB = SocialUi::button("data_defB.png", 2, [this](engine::Ref* sender) { onBtnClick_Data_Image(sender); });
    place(dataTabB, 38, 315);

    initProfilePanel();

    figurePanel = SocialUi::sprite("sales_people_bg.png");
    figurePanel->setScale(0.97f);
    figurePanel->setAnchorPoint({0, 0.5f});
    // The pop opens on the profile panel, so the figure panel starts hidden; showDataPanel later
    // keeps exactly one of the two visible.
    figurePanel->setVisible(false);
    place(figurePanel, 60, 255);
    figure = AutoPeople::create();
    if (figure) {
        figure->setScale(0.8f);
        figure->setPosition(105, 35);
        figurePanel->addChild(figure);
    }

    // Both list tabs share this handler and are told apart by tag.
    auto changeType = [this](engine::Ref* sender) { onChangeTypeBtnClick(sender); };
    worldTab = SocialUi::tabButton("tab_act_pop.png", "worldrank.png", kWorldTabTag, changeType);
    place(worldTab, 340, 470);
    starTab = SocialUi::tabButton("tab_def_pop.png", "starrank.png", kStarTabTag, changeType);
    place(starTab, 456, 470);

    engine::Scale9Sprite* line = SocialUi::scale9("line.png");
    line->setAnchorPoint({0, 0.5f});
    // The line image is stretched to 550 units: an image 110 wide gets a scale of 5. The test
    // avoids a division by zero when the image has no width.
    const float lineWidth = line->getContentSize().width;
    if (lineWidth > 0)
        line->setScaleX(550 / lineWidth);
    place(line, 280, 438, 4);

    tableView = engine::TableView::create(this, kTableSize);
    tableView->setDirection(engine::ScrollView::Direction::VERTICAL);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    tableView->setDelegate(this);
    place(tableView, 280, 11);

    auto seeHouseAndMedal = [this](engine::Ref* sender) { onSeeHouseAndMedal(sender); };
    visitButton = SocialUi::button("visitapartment.png", kVisitTag, seeHouseAndMedal);
    place(visitButton, 785, 350);
    // The guide receives the visit button here, ahead of the openGuide call that onRankResp makes
    // for the first page.
    GuideManager::getInstance()->setReferNode_SeeHouseBtn(visitButton);
    medalsButton = SocialUi::button("medal_See.png", kMedalsTag, seeHouseAndMedal);
    place(medalsButton, 785, 250);

    // The page text is only a starting value; updateView rewrites it whenever the world list is
    // shown.
    const SocialUi::Pager pager = SocialUi::pager(format("%d/%d", curPage, pageCount),
                                                  [this](engine::Ref* sender) { onChangePageBtnClick(sender); });
    pageNode = pager.node;
    pageUp = pager.up;
    pageDown = pager.down;
    pageLabel = pager.label;
    place(pageNode, 785, 110);

    emptyLabel = engine::Label::createWithTTF(text(kEmptyText),
                                              GameManager::getInstance()->getresPath() + "fonts/minijianyihei.ttf", 35);
    emptyLabel->setVisible(false);
    place(emptyLabel, 500, 260);
}

void RankPop::initProfilePanel() {
    profilePanel = SocialUi::scale9("chat_bg.png", engine::Size(215, 490));
    profilePanel->setAnchorPoint({0, 0.5f});
    profilePanel->setPosition(60, 255);
    frame->addChild(profilePanel, 5);
    auto leftLabel = [this](const std::string& content, float size, float x, float y) {
        engine::Label* label = SocialUi::label(content, size, kBlack);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(x, y);
        profilePanel->addChild(label, 5);
        return label;
    };
    auto icon = [this](const char* image, float x, float y) {
        engine::Sprite* made = SocialUi::sprite(image);
        made->setPosition(x, y);
        profilePanel->addChild(made, 5);
        return made;
    };
    leftLabel(text(kNameCaptionText), 22, 10, 435);
    nameLabel = leftLabel("NameNameName", 21, 65, 435);
    icon("data_lv.png", 20, 385);
    engine::Sprite* levelBox = icon("data_lvback.png", 65, 385);
    levelLabel = SocialUi::label("LvLvLvLvLv", 20);
    const engine::Size boxSize = levelBox->getContentSize();
    levelLabel->setPosition(boxSize.width / 2, boxSize.height / 2);
    levelBox->addChild(levelLabel);
    icon("data_birth.png", 20, 338);
    birthLabel = leftLabel("Birth BirthBirth", 20, 65, 331);
    icon("data_place.png", 20, 280);
    placeLabel = leftLabel("Place", 20, 65, 285);
    // Unlike the other labels, this one hangs from its top left corner, so a place name that wraps
    // at 155 grows downwards and its first line stays beside the icon.
    placeLabel->setAnchorPoint({0, 1});
    placeLabel->setWidth(155);
    icon("data_sign.png", 20, 225);
    signText = AutoText::create("", "&");
    // The sign text and the photo wall may fail to be created. The panel is then built without
    // them, and onUerInfoResp tests both again before use.
    if (signText) {
        signText->setNormalTextFontName(gameFontFile());
        signText->setNormalTextFontSize(18);
        signText->setRichSize(engine::Size(155, 55));
        signText->setPosition(142, 206);
        profilePanel->addChild(signText, 5);
    }
    photoWall = PhotoWall::create(false);
    if (photoWall) {
        photoWall->setPosition(23, 10);
        profilePanel->addChild(photoWall, 5);
    }
}

// --- world pages ---

int RankPop::getPageRowCount(int page) const {
    // A page that is not held counts as zero rows, so the table stays empty instead of reading a
    // missing entry.
    auto held = pages.find(page);
    return held == pages.end() ? 0 : static_cast<int>(held->second.size());
}

// Adds up the rows of the held pages before the current one, which is the worldList index of the
// current page's first row. With 20 rows each on pages 1 and 2, page 3 starts at 40. The early
// break relies on pages being walked in ascending order.
int RankPop::pageOffset() const {
    int offset = 0;
    for (const auto& page : pages) {
        if (page.first >= curPage)
            break;
        offset += static_cast<int>(page.second.size());
    }
    return offset;
}

void RankPop::rebuildWorldList() {
    // The list is rebuilt in the same page order that pageOffset counts in. The two must agree, or
    // a tapped row would select another player's record.
    worldList.clear();
    for (const auto& page : pages)
        worldList.insert(worldList.end(), page.second.begin(), page.second.end());
}

void RankPop::onRankResp(protodata::RankResponse* response) {
    if (!response)
        return;
    const int page = response->pagenum();
    // A page is stored only once. A repeated reply is dropped before it can change the current
    // page or reset the selection.
    if (page < 1 || pages.count(page)) {
        ENGINE_LOGI(kTag, "world page %d not taken (%s)", page, page < 1 ? "no page" : "held already");
        return;
    }
    pages[page].assign(response->rankdatas().begin(), response->rankdatas().end());
    // worldList and curPage must both be up to date before updateView, which computes the page
    // offset from one and indexes the other.
    rebuildWorldList();
    curPage = page;
    loadedPages = page;
    pageCount = response->pagetotal();
    updateView();
    // The guide opens only once the first page is on screen. If that page is empty while the world
    // list is shown, updateView has already set curPage to 0, and the guide stays closed.
    if (curPage == 1)
        GuideManager::getInstance()->openGuide(this, GameManager::getInstance()->getcurLocationId(), kGuideStep);
}

// Fills in the details that the ranking record does not supply here: birth, place, sign and
// photos. It is the answer to the request that setPlayerInfo sends.
void RankPop::onUerInfoResp(protodata::UerInfoResponse* response) {
    if (!response)
        return;
    birthLabel->setString(birthText(response->year(), response->horoscope()));
    placeLabel->setString(BadgePop::placeText(response->province(), response->city()));
    if (signText)
        signText->setText(response->sign());
    if (photoWall) {
        photoWall->updataPhotoWall(BadgePop::photosFromEntries(
            std::vector<std::string>(response->photourls().begin(), response->photourls().end())));
    }
}

// --- refresh ---

void RankPop::updateView() {
    // The selection goes back to the first row before the reload, because the row builders read it
    // to choose the opacity. It then matches the record at pageOffset that is selected below.
    selectedWorldRow = 0;
    tableView->reloadData();
    if (rankType == Rank_Stars) {
        visitButton->setVisible(false);
        medalsButton->setVisible(false);
        emptyLabel->setVisible(false);
        pageNode->setVisible(false);
        createPerson(selectedStar);
        // Rows are 110 high in a table of 422, so the first three (330) fit in view from the top,
        // while the fourth ends at 440. From index 3 on, the saved scroll position is restored to
        // bring the selected star back into view.
        if (selectedStar >= 3)
            tableView->setContentOffset(savedStarOffset, false);
        return;
    }
    const bool empty = worldList.empty();
    if (empty)
        curPage = 0;
    visitButton->setVisible(!empty);
    medalsButton->setVisible(!empty);
    emptyLabel->setVisible(empty);
    pageNode->setVisible(true);
    pageLabel->setString(format("%d/%d", curPage, pageCount));
    const int offset = pageOffset();
    createPerson(offset);
    // setPlayerInfo runs last because it refines the visibility set above: the visit button stays
    // only for a player who has houses.
    setPlayerInfo(offset);
}

// --- rows ---

engine::Size RankPop::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return kRowSize;
}

ssize_t RankPop::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    if (rankType == Rank_Stars)
        return static_cast<ssize_t>(stars.size());
    // Only the current page is listed, though worldList holds all loaded pages.
    return getPageRowCount(curPage);
}

engine::TableViewCell* RankPop::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::TableViewCell* cell = engine::TableViewCell::create();
    engine::Node* row = nullptr;
    if (rankType == Rank_Stars)
        row = createTableCellStarsRank(static_cast<int>(idx));
    else if (rankType == Rank_World)
        row = createTableCellWorldRank(static_cast<int>(idx));
    // When a row builder finds no record it returns null, and the cell stays blank, so the row
    // count and the indexes of the other rows are not disturbed.
    if (row)
        cell->addChild(row);
    return cell;
}

engine::Node* RankPop::rowBase(int place, int fans, bool selected) {
    engine::Node* row = engine::Node::create();
    // The row and its background both carry tag 0, and tableCellTouched follows that path to
    // change the opacity. The badge has tag 2 and its label tag 3, which both row builders use to
    // read the label's height.
    row->setTag(0);
    engine::Scale9Sprite* bg = SocialUi::scale9("bubble_small.png", kRowSize);
    bg->setCapInsets(kBubbleInsets);
    bg->setTag(0);
    bg->setPosition(230, 50);
    bg->setOpacity(selected ? kSelectedOpacity : kRowOpacity);
    row->addChild(bg);
    engine::Sprite* grade = createFansGrade(fans);
    grade->setPosition(50, 60);
    row->addChild(grade);
    engine::Sprite* badge = SocialUi::sprite("ranking_bg.png");
    badge->setTag(2);
    const engine::Size badgeSize = badge->getContentSize();
    badge->setPosition(50, badgeSize.height / 2 + 5);
    row->addChild(badge);
    engine::Label* placeLabelOfRow = rowLabel(std::to_string(place), 18, kNearBlack);
    placeLabelOfRow->setTag(3);
    placeLabelOfRow->setPosition(badgeSize.width / 2, badgeSize.height / 2);
    badge->addChild(placeLabelOfRow);
    return row;
}

engine::Node* RankPop::createTableCellStarsRank(int index) {
    // Entries of the star list can be null. Such an entry still takes up a row, so the places of
    // the stars after it do not shift.
    if (index < 0 || static_cast<size_t>(index) >= stars.size() || !stars[static_cast<size_t>(index)])
        return nullptr;
    const TopStarsData& star = *stars[static_cast<size_t>(index)];
    engine::Node* row = rowBase(index + 1, star.getfans(), index == selectedStar);
    const float placeHeight = row->getChildByTag(2)->getChildByTag(3)->getContentSize().height;

    const ChangeOfPlace change = changeOfPlace(star.getpre_rank());
    engine::Sprite* changeImage = SocialUi::sprite(change.image);
    changeImage->setTag(4);
    changeImage->setName(change.image);
    const engine::Size changeSize = changeImage->getContentSize();
    // All offsets follow from the image width. At a width of 40 the centre is at 90 and the right
    // edge at 110, and the name and fans below start 10 further, at 120.
    changeImage->setPosition(2 * changeSize.width + 10, 55);
    row->addChild(changeImage);
    engine::Label* changeText = rowLabel(change.text, 18, kNearBlack);
    changeText->setTag(5);
    changeText->setPosition(changeSize.width / 2, changeSize.height / 2);
    changeImage->addChild(changeText);

    const float x = changeImage->getPositionX() + changeSize.width / 2 + 10;
    engine::Label* name = rowLabel(star.getname(), 18, kNearBlack);
    name->setAnchorPoint({0, 0.5f});
    name->setTag(6);
    name->setPosition(x, 110 - placeHeight - 25);
    row->addChild(name);
    engine::Label* fans = rowLabel(text(kStarFansText) + ":" + std::to_string(star.getfans()), 18, kGray);
    fans->setAnchorPoint({0, 0.5f});
    fans->setTag(7);
    fans->setPosition(x, 40);
    row->addChild(fans);
    return row;
}

engine::Node* RankPop::createTableCellWorldRank(int index) {
    if (curPage == 0)
        return nullptr;
    const int offset = pageOffset();
    // index is the row within the page, while at counts through the whole list. With 20 rows on
    // page 1, row 0 of page 2 has at = 20 and shows place 21. The selection is compared with
    // index, as it is stored per page.
    const int at = offset + index;
    if (index < 0 || at >= static_cast<int>(worldList.size()))
        return nullptr;
    const protodata::PlayerDataPro& record = worldList[static_cast<size_t>(at)];
    engine::Node* row = rowBase(at + 1, record.fans(), index == selectedWorldRow);
    const float placeHeight = row->getChildByTag(2)->getChildByTag(3)->getContentSize().height;

    engine::Label* name = rowLabel(record.playname(), 18, kNearBlack);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(100, 110 - placeHeight - 25);
    name->setName("name");
    row->addChild(name);
    engine::Label* status = rowLabel(text(kStatusText) + Tools::get_K_String(record.socialstatus()), 18, kStatusRed);
    status->setAnchorPoint({0, 1});
    status->setPosition(100, 47);
    row->addChild(status, 1);

    // Draws at most kMaxRowMedals icons. An id without a match in the medal list draws nothing but
    // keeps its gap, since the x position depends on i. For images 100 wide the first two slots
    // are at 253 and 306, closer than the scaled width of 65, so neighbours overlap slightly.
    for (int i = 0; i < kMaxRowMedals && i < record.medals_size(); ++i) {
        for (const MedalData& medal : medals) {
            if (medal.id != record.medals(i))
                continue;
            engine::Sprite* icon = SocialUi::sprite("medal_" + std::to_string(medal.id) + ".png");
            icon->setName("medal_" + std::to_string(medal.id) + ".png");
            icon->setScale(0.65f);
            icon->setPosition(253 + static_cast<float>(i) * 0.53f * icon->getContentSize().width, 55);
            row->addChild(icon);
        }
    }
    return row;
}

void RankPop::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    if (!cell)
        return;
    // The highlight is changed directly on the two cells, without a reload, so the list keeps its
    // scroll position. A row that is scrolled out of view may have no cell, which is why each step
    // accepts null.
    auto setOpacity = [](engine::TableViewCell* of, int opacity) {
        engine::Node* row = of ? of->getChildByTag(0) : nullptr;
        engine::Node* bg = row ? row->getChildByTag(0) : nullptr;
        if (bg)
            bg->setOpacity(static_cast<uint8_t>(opacity));
    };
    const int index = static_cast<int>(cell->getIdx());
    if (rankType == Rank_Stars) {
        // The old row is dimmed before the new one is highlighted. In the other order, a tap on
        // the row already selected would leave it dimmed.
        setOpacity(table->cellAtIndex(selectedStar), kRowOpacity);
        setOpacity(cell, kSelectedOpacity);
        selectedStar = index;
        createPerson(index);
        return;
    }
    setOpacity(table->cellAtIndex(selectedWorldRow), kRowOpacity);
    setOpacity(cell, kSelectedOpacity);
    selectedWorldRow = index;
    // World rows are numbered within the page, so the offset is added to reach the record in
    // worldList.
    createPerson(pageOffset() + index);
    setPlayerInfo(pageOffset() + index);
}

// The index refers to the star list or to the whole worldList, depending on rankType. When it
// matches no entry the figure is hidden, so the previous person's clothes do not remain on show.
void RankPop::createPerson(int index) {
    if (!figure)
        return;
    if (rankType == Rank_Stars && index >= 0 && static_cast<size_t>(index) < stars.size() &&
        stars[static_cast<size_t>(index)]) {
        figure->setVisible(true);
        // Every star is shown as the lady figure, the player's own entry too.
        figure->initPeople(stars[static_cast<size_t>(index)]->getclouthes(), UserSkeletonModel::Lady);
        return;
    }
    if (rankType == Rank_World && index >= 0 && static_cast<size_t>(index) < worldList.size()) {
        const protodata::PlayerDataPro& record = worldList[static_cast<size_t>(index)];
        figure->setVisible(true);
        figure->initPeople(record.clothes(), genderOf(record.sex()));
        return;
    }
    figure->setVisible(false);
}

void RankPop::setPlayerInfo(int index) {
    // Star entries have no player record, and an empty list has none either, so both buttons are
    // hidden and the last selectedRecord is left as it was.
    if (rankType != Rank_World || index < 0 || static_cast<size_t>(index) >= worldList.size()) {
        visitButton->setVisible(false);
        medalsButton->setVisible(false);
        return;
    }
    medalsButton->setVisible(true);
    // A copy is kept because rebuildWorldList clears the list when another page arrives, while the
    // visit and medal buttons still need the record.
    selectedRecord = worldList[static_cast<size_t>(index)];
    visitButton->setVisible(selectedRecord.houseids_size() > 0);
    nameLabel->setString(selectedRecord.playname());
    levelLabel->setString("LV. " + std::to_string(selectedRecord.lv()));
    selectedUid = std::to_string(selectedRecord.uid());
    // Each selection sends a request, including the automatic one after a page change. Name and
    // level change at once; the other profile fields keep their old content until the reply comes.
    HandlerGame::getInstance()->requestUserInfo(selectedRecord.uid());
}

// --- buttons ---

void RankPop::showDataPanel(bool profile) {
    // The panels and the images of their two tabs are switched together, so the tab drawn as
    // active always belongs to the visible panel.
    profilePanel->setVisible(profile);
    figurePanel->setVisible(!profile);
    dataTabA->setButtonImg(profile ? "data_actA.png" : "data_defA.png", "");
    dataTabB->setButtonImg(profile ? "data_defB.png" : "data_actB.png", "");
}

void RankPop::onBtnClick_Data_Image(engine::Ref* sender) {
    const int tag = tagOf(sender);
    if (tag == 1) {
        // The profile panel describes a world player, so it cannot be opened while the stars are
        // listed.
        if (rankType == Rank_Stars)
            return;
        showDataPanel(true);
    } else if (tag == 2) {
        showDataPanel(false);
    }
}

void RankPop::onChangeTypeBtnClick(engine::Ref* sender) {
    const int tag = tagOf(sender);
    if (tag == kStarTabTag && rankType == Rank_World) {
        starTab->setButtonImg("tab_act_pop.png", "");
        worldTab->setButtonImg("tab_def_pop.png", "");
        rankType = Rank_Stars;
        // Switching to the stars forces the figure panel. Going back to the world list does not
        // undo this; the profile returns only when its tab is tapped.
        showDataPanel(false);
    } else if (tag == kWorldTabTag && rankType == Rank_Stars) {
        starTab->setButtonImg("tab_def_pop.png", "");
        worldTab->setButtonImg("tab_act_pop.png", "");
        rankType = Rank_World;
        // The scroll position has to be read before updateView reloads the table with world rows.
        savedStarOffset = tableView->getContentOffset();
    }
    // A tap on the tab that is already active still refreshes the view, which moves the world
    // selection back to the first row.
    updateView();
}

void RankPop::onChangePageBtnClick(engine::Ref* sender) {
    const int tag = tagOf(sender);
    if (tag == SocialUi::kPageUpTag) {
        if (curPage > 1) {
            --curPage;
            updateView();
        }
        return;
    }
    // The last page is the limit, and a page count of 0 also stops here because curPage is then
    // not below it.
    if (tag != SocialUi::kPageDownTag || curPage >= pageCount)
        return;
    ++curPage;
    // A page that is already held is drawn straight away. Otherwise it is requested, and the
    // redraw happens in onRankResp when it arrives.
    if (pages.count(curPage))
        updateView();
    else
        HandlerGame::getInstance()->requestRank(curPage, 0);
}

void RankPop::onSeeHouseAndMedal(engine::Ref* sender) {
    const int tag = tagOf(sender);
    if (tag == kVisitTag) {
        const int houses = selectedRecord.houseids_size();
        // The test also protects the remainder below from a division by zero. With 3 houses the
        // remainder is 0, 1 or 2, so one of the player's houses is picked at random.
        if (houses <= 0)
            return;
        const int houseId = selectedRecord.houseids(static_cast<int>(engine::Random::lrand48() % houses));
        GameManager::getInstance()->gotoLocation(kVisitChangeType, houseId, kVisitPointerType, false, 0,
                                                 selectedRecord.uid());
    } else if (tag == kMedalsTag) {
        // The medal card is shown on the scene that holds this pop, so nothing opens unless the
        // parent is a BaseScene.
        auto* scene = dynamic_cast<BaseScene*>(getParent());
        BadgePop* card = BadgePop::create();
        if (!card || !scene)
            return;
        card->show(scene, PopAction_Scale);
        card->initView(&selectedRecord);
    }
}

void RankPop::onCloseBtnClick(engine::Ref* sender) {
    (void)sender;
    closeSelf();
}

void RankPop::closeSelf() {
    // An opening animation that is still running would work against the closing one, so it is
    // stopped first. The two actions then run side by side, the scaling for 0.15 seconds and the
    // move for 0.3; the removal waits for the longer one.
    frame->stopAllActions();
    frame->runAction(engine::ScaleTo::create(0.15f, 0.2f));
    frame->runAction(engine::MoveTo::create(0.3f, frameStart));
    // The removal runs on the pop itself, not inside the frame's own action.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                                       engine::CallFunc::create([this] { shrinkFrameEnd(); })));
}

void RankPop::shrinkFrameEnd() {
    // The parent's reference may be the last one, so no member may be used after this call.
    removeFromParentAndCleanup(true);
}

void RankPop::scrollViewDidScroll(engine::ScrollView* view) {
    (void)view;
}

void RankPop::scrollViewDidZoom(engine::ScrollView* view) {
    (void)view;
}
