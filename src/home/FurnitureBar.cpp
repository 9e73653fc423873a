/*
 * Runs the furnishing strip from loaded records to the purchase request. Setup reads the
 * location's items into maps and builds the widgets; loadView then picks a slot and fills the
 * table. The table shows nowVec, rebuilt on a tab change, while taps write to showMap, which is
 * keyed by slot and outlives tab and slot changes. OK compares showMap with the owned ids and
 * derives two lists, one to buy and one to show, which go out directly or after the checkout pop.
 * The server's reply, not the request, then updates the stored furniture.
 */
#include "src/home/FurnitureBar.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/home/BarCells.h"
#include "src/home/FurnitureClearingPop.h"
#include "src/home/HomeScene.h"
#include "src/scenery/SceneryLayer.h"
#include "src/store/FeedDB.h"
#include "src/store/FurnitureDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/LocationDB.h"
#include "src/store/MedalGetManage.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/util/TaskText.h"

namespace {
const char* const kTag = "FurnitureBar";
const char* const kTabDef = "furniture_def.png";
const char* const kTabAct = "furniture_act.png";
constexpr int kBarHeight = 113;
constexpr int kNoMoneyText = 93;
// Decides both the icon path in addItemIcon and whether a purchase reaches the medals and the feed
// in onBuyFurnitureResp.
constexpr int kHomeSceneryType = 21;
constexpr float kSlideTime = 0.5f;

// The category icon by the slot items' title.
const char* categoryIcon(int title) {
    static const char* const icons[] = {"furniture_ico_desk.png", "furniture_ico_bed.png", "furniture_ico_photo.png",
                                        "furniture_ico_pet.png",  "furniture_ico_car.png", "furniture_ico_moto.png",
                                        "furniture_ico_light.png"};
    // Title 1 reads icons[0], the desk, and title 7 the light. Title 0, which loadView passes for
    // a slot without single items, gets the "more" icon.
    return title >= 1 && title <= 7 ? icons[title - 1] : "furniture_ico_more.png";
}

// Patterns with three placeholders leave d out; printf ignores surplus arguments. Output beyond 95
// characters is cut off, not overrun.
std::string format(const char* pattern, int a, int b, int c, int d = 0) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Location 1, slot 2, index 3 gives "furniture_1_2_3", the name preview hands to the scenery.
std::string previewName(const FurnitureData& record) {
    return format("furniture_%d_%d_%d", record.loc_id, record.pos_id, record.index_id);
}
} // namespace

FurnitureBar* FurnitureBar::create() {
    return engine::createWithInit(new FurnitureBar);
}

FurnitureBar::FurnitureBar() {
    // Paired with the release in the destructor: the handler is given this raw pointer, so the bar
    // must not stay registered once it is destroyed.
    HandlerGame::getInstance()->registerListener(this);
}

FurnitureBar::~FurnitureBar() {
    HandlerGame::getInstance()->releaseListener(this);
}

bool FurnitureBar::init() {
    if (!engine::Layer::init())
        return false;
    // -1 means no cell is selected; plateAt turns it into a null plate.
    selectIndex = -1;
    needMoney = 0;
    needKValue = 0;
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
    // The data comes before the view, because initBaseView reloads the table and the table asks
    // for the size of nowVec.
    loadAllData();
    initBaseView();
    return true;
}

// Takes a snapshot of the current location and drops the choices held in showMap. Later ownership
// changes in UserDB do not reach haveVec until this runs again.
void FurnitureBar::loadAllData() {
    nowVec.clear();
    locationId = GameManager::getInstance()->getcurLocationId();
    sceneryType = LocationDB::getInstance()->getSceneryType(locationId);
    FurnitureDB* furniture = FurnitureDB::getInstance();
    singleMap = furniture->getFurnitureDataSingleByLocation(locationId);
    themeMap = furniture->getFurnitureDataThemeByLocation(locationId);
    UserDB* user = UserDB::getInstance();
    haveVec = user->getFurnitureHaveByLocation(locationId);
    showMap.clear();
    // The shown list is not limited to this location, so ids without a record in singleMap are
    // passed over. singleMap must therefore be filled before this loop.
    for (const int id : user->getFurnitureShow()) {
        const auto it = singleMap.find(id);
        if (it != singleMap.end())
            showMap.emplace(it->second.pos_id, id); // the first shown item of a slot wins
    }
    ENGINE_LOGI(kTag, "FurnitureBar loadAllData ok");
}

void FurnitureBar::initBaseView() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // A window scale of 1 gives 1136 - 40 = 1096 units. The positions on the right side below are
    // counted back from this width.
    const int width = static_cast<int>(GameManager::getInstance()->getWinScale() * 1136 - 40);
    const float w = static_cast<float>(width);
    engine::Node* panel = engine::Node::create();
    // The panel starts below the screen edge and slides up. Both halves are integer divisions, so
    // a height of 113 moves the centre from y -56 to y 56.
    panel->setPosition(engine::Vec2(win.width / 2, -kBarHeight / 2));
    addChild(panel);
    panel->runAction(engine::MoveTo::create(kSlideTime, engine::Vec2(win.width / 2, kBarHeight / 2)));

    engine::Scale9Sprite* back =
        engine::Scale9Sprite::createWithSpriteFrameName("furniture_back.png", engine::Rect(20, 20, 5, 5));
    // An empty sprite replaces a missing picture, since the panel, the buttons and the table all
    // hang on back.
    if (!back)
        back = engine::Scale9Sprite::create();
    back->setPreferredSize(engine::Size(w, kBarHeight));
    panel->addChild(back);

    // Wraps a member function as a button callback. The callback captures the bar itself, so a
    // button must not outlive it.
    auto button = [this](const char* picture, void (FurnitureBar::*handler)(engine::Ref*)) {
        return BaseButton::createButton(ButtonType_Scale, picture, "",
                                        [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
    };
    // Skips a widget that could not be created, and leaves the tag untouched for 0. Positions
    // count in the space of back, not of the window.
    auto place = [back](engine::Node* node, int tag, const engine::Vec2& at, int z) {
        if (!node)
            return;
        if (tag)
            node->setTag(tag);
        node->setPosition(at);
        back->addChild(node, z);
    };
    // The arrows reuse tags 1 and 2 of the tabs below. Each handler looks at its own sender, but a
    // lookup by tag on back would be ambiguous.
    place(button("furniture_left_right.png", &FurnitureBar::onBtnClick_Left_Right), 1, engine::Vec2(20, 56), 5);
    BaseButton* right = button("furniture_left_right.png", &FurnitureBar::onBtnClick_Left_Right);
    if (right)
        right->setScaleX(-1);
    place(right, 2, engine::Vec2(w - 130, 55), 5);
    // These pictures hold until loadView calls showTabs, which gives the current tab kTabAct and
    // the other two kTabDef.
    btnSingle = button(kTabDef, &FurnitureBar::onBtnClick_Single_Theme_Have);
    btnTheme = button(kTabAct, &FurnitureBar::onBtnClick_Single_Theme_Have);
    btnHave = button(kTabAct, &FurnitureBar::onBtnClick_Single_Theme_Have);
    // A tab's tag is its furnitureType plus one, and onBtnClick_Single_Theme_Have subtracts it
    // again. Changing the tags means changing that handler.
    place(btnSingle, 1, engine::Vec2(105, 132), 0);
    place(btnTheme, 2, engine::Vec2(220, 132), 0);
    place(btnHave, 3, engine::Vec2(335, 132), 0);
    const struct {
        BaseButton* tab;
        const char* icon;
    } icons[] = {{btnSingle, "furniture_ico_theme.png"},
                 {btnTheme, "furniture_ico_theme.png"},
                 {btnHave, "furniture_ico_own.png"}};
    // The Single tab begins with the theme picture. Its sprite is kept in typeIcon so that
    // loadView can swap in the category of the opened slot.
    for (const auto& entry : icons) {
        engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(entry.icon);
        if (!icon)
            icon = engine::Sprite::create();
        icon->setPosition(engine::Vec2(-2, 2));
        if (entry.tab)
            entry.tab->addChild(icon);
        if (entry.tab == btnSingle)
            typeIcon = icon;
    }
    if (engine::Scale9Sprite* line = engine::Scale9Sprite::createWithSpriteFrameName("line.png")) {
        // Stretches the line to w - 80: with w 1096 and a picture 8 wide the factor is 1016 / 8 =
        // 127. A zero width would divide by zero.
        const float own = line->getContentSize().width;
        if (own > 0)
            line->setScaleX((w - 80) / own);
        place(line, 0, engine::Vec2(w / 2, 112), 5);
    }
    // The width of w - 210 leaves space on the right for the arrow at w - 130 and the OK button at
    // w - 55.
    tableView = engine::TableView::create(this, engine::Size(w - 210, 110));
    tableView->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    tableView->setDelegate(this);
    place(tableView, 0, engine::Vec2(50, 5), 5);
    tableView->reloadData();
    okButton = button("furniture_ok.png", &FurnitureBar::onBtnClick_FurnitureOK);
    place(okButton, 0, engine::Vec2(w - 55, 56), 5);
}

// Returns null for a type outside 0 to 2, and also for a tab whose button could not be created, so
// callers check the result.
BaseButton* FurnitureBar::getTabButton(int type) const {
    return type == 0 ? btnSingle : type == 1 ? btnTheme : type == 2 ? btnHave : nullptr;
}

void FurnitureBar::showTabs() {
    for (int type = 0; type < 3; ++type) {
        if (BaseButton* tab = getTabButton(type))
            tab->setButtonImg(type == furnitureType ? kTabAct : kTabDef, "");
    }
}

// Can run again for another slot while the bar is open. It leaves showMap alone, so choices made
// on earlier slots still count at checkout.
void FurnitureBar::loadView(const std::string& key) {
    loadedKeys.push_back(key);
    furnitureType = 0;
    showTabs();
    // Has to come before the reload: building the Single cell of the shown item sets selectIndex
    // again, and a later reset would lose that.
    selectIndex = -1;
    // setFurnitureNowType filters by curPosId, so the slot must be known before the list is
    // rebuilt.
    curPosId = TaskText::number(key);
    setFurnitureNowType();
    int title = 0;
    // The items of a slot are expected to share a title; if they differ, the one with the highest
    // id decides the icon.
    for (const auto& entry : singleMap) {
        if (entry.second.pos_id == curPosId)
            title = entry.second.title;
    }
    if (typeIcon)
        typeIcon->setSpriteFrame(std::string(categoryIcon(title)));
    tableView->reloadData();
}

void FurnitureBar::onBtnClick_Single_Theme_Have(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    const int tag = node ? node->getTag() : 0;
    // A sender without a tab tag keeps the current type, yet the list is still rebuilt and the
    // selection reset.
    if (tag >= 1 && tag <= 3) {
        furnitureType = tag - 1;
        showTabs();
    }
    selectIndex = -1;
    setFurnitureNowType();
    tableView->reloadData();
}

// Cell indexes are positions in nowVec, so a caller must reload the table afterwards. Single and
// Theme list ids in ascending order, Have keeps the order of haveVec, and curPosId restricts
// Single alone.
void FurnitureBar::setFurnitureNowType() {
    nowVec.clear();
    if (furnitureType == 0) {
        for (const auto& entry : singleMap) {
            if (entry.second.pos_id == curPosId)
                nowVec.push_back(entry.first);
        }
    } else if (furnitureType == 1) {
        for (const auto& entry : themeMap)
            nowVec.push_back(entry.first);
    } else if (furnitureType == 2) {
        nowVec = haveVec;
    }
}

void FurnitureBar::onBtnClick_Left_Right(engine::Ref* sender) {
    BarCells::page(tableView, sender);
}

bool FurnitureBar::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    // The flag stays on the listener, so it is set anew for each touch: one at y 100 is swallowed,
    // one at y 300 goes on to whatever lies behind the bar.
    if (touch && touchListener)
        touchListener->setSwallowTouches(touch->getLocation().y <= kSwallowTop);
    return true;
}

// ---- table --------------------------------------------------------------------------------------

engine::Size FurnitureBar::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return BarCells::cellSize();
}

ssize_t FurnitureBar::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    return static_cast<ssize_t>(nowVec.size());
}

engine::TableViewCell* FurnitureBar::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // A cell that is already live is returned as it stands, keeping its chosen mark, instead of
    // being built a second time.
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    const int index = static_cast<int>(idx);
    // The tab decides how an index is read: as a theme id for type 1, as a single item id for the
    // others.
    return BarCells::cell(furnitureType == 0   ? createTableCell_FurnitureItem_Single(index)
                          : furnitureType == 1 ? createTableCell_FurnitureItem_Theme(index)
                                               : createTableCell_FurnitureItem_Have(index));
}

// Searches the values, because showMap is keyed by slot and not by item id.
bool FurnitureBar::isShown(int id) const {
    for (const auto& entry : showMap) {
        if (entry.second == id)
            return true;
    }
    return false;
}

// For location 1, slot 2, index 3 the home scenery uses "f_ico_1_2_3.png"; other sceneries use
// "scenery_1/f_ico_1_2_3.png", which is why loc_id is passed twice there.
void FurnitureBar::addItemIcon(engine::Sprite* plate, const FurnitureData& record, bool withPrice, bool owned) {
    const std::string frame =
        sceneryType == kHomeSceneryType
            ? format("f_ico_%d_%d_%d.png", record.loc_id, record.pos_id, record.index_id)
            : format("scenery_%d/f_ico_%d_%d_%d.png", record.loc_id, record.loc_id, record.pos_id, record.index_id);
    const engine::Size plateSize = plate->getContentSize();
    BarCells::addIcon(plate, frame);
    // Owned items and the Have tab stop here, with the icon but without the buy picture and price.
    if (!withPrice || owned)
        return;
    if (engine::Sprite* buy = engine::Sprite::createWithSpriteFrameName("furniture_buy.png")) {
        buy->setScale(0.9f);
        buy->setPosition(engine::Vec2(plateSize.width / 2, 15));
        plate->addChild(buy);
    }
    engine::Sprite* currency =
        engine::Sprite::createWithSpriteFrameName(record.price_type == 2 ? "furniture_kv.png" : "furniture_money.png");
    // The price label becomes a child of this sprite, so an empty one keeps the price visible when
    // the picture is missing.
    if (!currency)
        currency = engine::Sprite::create();
    currency->setScale(0.9f);
    currency->setPosition(engine::Vec2(plateSize.width / 2 + 13, 17));
    plate->addChild(currency);
    engine::Label* price =
        engine::Label::createWithTTF(std::to_string(record.price), gameFontFile(), 15, engine::Size::ZERO,
                                     engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    if (price) {
        const engine::Size size = currency->getContentSize();
        price->setColor(engine::Color3B(0, 0, 0));
        price->setName("price");
        // Counted in the space of the currency sprite, so the label also takes on its 0.9 scale.
        price->setPosition(engine::Vec2(size.width / 2 + 12, size.height / 2 - 3));
        currency->addChild(price);
    }
}

engine::Node* FurnitureBar::createTableCell_FurnitureItem_Single(int index) {
    engine::Sprite* plate = nullptr;
    engine::Node* view = BarCells::plateView(plate);
    const int id = nowVec.at(static_cast<size_t>(index));
    if (isShown(id)) {
        BarCells::choose(plate, true);
        // Building the cell also selects it. The first tap on an item already shown therefore
        // counts as a repeated tap and takes the item off.
        selectIndex = index;
    }
    const auto it = singleMap.find(id);
    if (it != singleMap.end())
        addItemIcon(plate, it->second, true, contains(haveVec, id));
    return view;
}

// Themes get no chosen mark and no price. Location 5, index 2 gives
// "scenery_5/f_ico_theme_5_2.png".
engine::Node* FurnitureBar::createTableCell_FurnitureItem_Theme(int index) {
    engine::Sprite* plate = nullptr;
    engine::Node* view = BarCells::plateView(plate);
    const auto it = themeMap.find(nowVec.at(static_cast<size_t>(index)));
    if (it != themeMap.end()) {
        const FurnitureData& record = it->second;
        BarCells::addIcon(plate,
                          format("scenery_%d/f_ico_theme_%d_%d.png", record.loc_id, record.loc_id, record.index_id));
    }
    return view;
}

// Several cells can be marked here at once, one for each slot with an owned item on show, so
// selectIndex is not set.
engine::Node* FurnitureBar::createTableCell_FurnitureItem_Have(int index) {
    engine::Sprite* plate = nullptr;
    engine::Node* view = BarCells::plateView(plate);
    const int id = nowVec.at(static_cast<size_t>(index));
    if (isShown(id))
        BarCells::choose(plate, true);
    const auto it = singleMap.find(id);
    if (it != singleMap.end())
        addItemIcon(plate, it->second, false, true);
    return view;
}

engine::Sprite* FurnitureBar::plateAt(int index) const {
    if (index < 0 || !tableView)
        return nullptr;
    return BarCells::plateOf(tableView->cellAtIndex(index));
}

void FurnitureBar::setPlate(int index, bool active) const {
    BarCells::choose(plateAt(index), active);
}

void FurnitureBar::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    (void)table;
    if (!cell)
        return;
    // The marks change before the handler runs, so that a handler which takes an item off can
    // clear the new mark again. On the Have tab selectIndex is -1 and this changes nothing.
    setPlate(selectIndex, false);
    BarCells::choose(BarCells::plateOf(cell), true);
    const int index = static_cast<int>(cell->getIdx());
    if (furnitureType == 0)
        onClickTableCell_FurnitureItem_Single(index);
    else if (furnitureType == 1)
        onClickTableCell_FurnitureItem_Theme(index);
    else
        onClickTableCell_FurnitureItem_Have(index);
}

void FurnitureBar::preview(int slot, int id) {
    if (!sceneryLayer)
        return;
    const auto it = singleMap.find(id);
    // An id without a record, -1 included, sends an empty name for the slot.
    sceneryLayer->changeFurnitureShow(slot, it == singleMap.end() ? std::string() : previewName(it->second));
}

// Works as a toggle. A new index puts its item on the slot in place of the previous one; the
// selected index again empties the slot, which makes checkout drop it from the shown list.
void FurnitureBar::onClickTableCell_FurnitureItem_Single(int index) {
    if (index < 0 || static_cast<size_t>(index) >= nowVec.size())
        return;
    if (index != selectIndex) {
        selectIndex = index;
        const int id = nowVec[static_cast<size_t>(index)];
        if (singleMap.count(id)) {
            preview(curPosId, id);
            showMap[curPosId] = id;
        }
        return;
    }
    setPlate(index, false);
    preview(curPosId, -1);
    showMap.erase(curPosId);
    selectIndex = -1;
}

// Lays the theme over the current choices. With {1: 11, 2: 21} and members 22 for slot 2 and 33
// for slot 3, showMap becomes {1: 11, 2: 22, 3: 33}. A repeated tap applies the theme again and
// does not undo it.
void FurnitureBar::onClickTableCell_FurnitureItem_Theme(int index) {
    if (index < 0 || static_cast<size_t>(index) >= nowVec.size())
        return;
    selectIndex = index;
    const auto theme = themeMap.find(nowVec[static_cast<size_t>(index)]);
    if (theme == themeMap.end())
        return;
    for (const int member : theme->second.theme_ids) {
        // Members that are not single items of this location have no slot here and are skipped.
        const auto it = singleMap.find(member);
        if (it == singleMap.end())
            continue;
        preview(it->second.pos_id, member);
        showMap[it->second.pos_id] = member;
    }
}

void FurnitureBar::onClickTableCell_FurnitureItem_Have(int index) {
    if (index < 0 || static_cast<size_t>(index) >= nowVec.size())
        return;
    const int id = nowVec[static_cast<size_t>(index)];
    const auto it = singleMap.find(id);
    if (it == singleMap.end())
        return;
    const int slot = it->second.pos_id;
    // An item that is on show is taken off by the tap. The return right after the erase is
    // required, as the loop's iterator belongs to the erased entry.
    for (const auto& entry : showMap) {
        if (entry.second == id) {
            setPlate(index, false);
            preview(slot, -1);
            showMap.erase(entry.first);
            return;
        }
    }
    // A slot holds one item, so the marks of its other owned items go. A cell that is not live has
    // no plate to change and takes its mark from isShown when it is built.
    for (size_t i = 0; i < nowVec.size(); ++i) {
        const auto other = singleMap.find(nowVec[i]);
        if (other != singleMap.end() && other->second.pos_id == slot)
            setPlate(static_cast<int>(i), false);
    }
    // The loop above also cleared the tapped item, which belongs to the same slot, so it is marked
    // again here.
    setPlate(index, true);
    preview(slot, id);
    showMap[slot] = id;
}

// ---- checkout -----------------------------------------------------------------------------------

void FurnitureBar::onBtnClick_FurnitureOK(engine::Ref* sender) {
    (void)sender;
    // The player can return from the pop and press OK again; without the reset the totals would
    // add up over the presses.
    buyVec.clear();
    needMoney = 0;
    needKValue = 0;
    // With showMap {1: 11, 2: 22} and 11 owned, only 22 is to be bought. Items that were merely
    // rearranged cost nothing.
    for (const auto& entry : showMap) {
        if (!contains(haveVec, entry.second))
            buyVec.push_back(entry.second);
    }
    for (const int id : buyVec) {
        const auto it = singleMap.find(id);
        if (it == singleMap.end())
            continue;
        if (it->second.price_type == 1)
            needMoney += it->second.price;
        else if (it->second.price_type == 2)
            needKValue += it->second.price;
    }
    // Starts from the full shown list, so entries of other locations pass through unchanged.
    // Without a scenery layer there are no slots to visit and the list stays as stored.
    newShowVec = UserDB::getInstance()->getFurnitureShow();
    const std::vector<int> slots = sceneryLayer ? sceneryLayer->getFurtureActionCommands() : std::vector<int>();
    for (const int slot : slots) {
        // Every entry of this slot at this location: the first is replaced, later ones dropped, so the
        // slot's display (the last entry) and the purchase agree.
        std::vector<size_t> entries;
        for (size_t i = 0; i < newShowVec.size(); ++i) {
            const auto it = singleMap.find(newShowVec[i]);
            if (it != singleMap.end() && it->second.pos_id == slot)
                entries.push_back(i);
        }
        const auto choice = showMap.find(slot);
        // A slot that showed nothing gains an entry if something was chosen for it, and otherwise
        // stays absent.
        if (entries.empty()) {
            if (choice != showMap.end())
                newShowVec.push_back(choice->second);
            continue;
        }
        // Erases from the back so that the smaller indexes stay valid. For entries {2, 5, 7} it
        // removes 7, then 5, and index 2 can still be used below.
        for (size_t n = entries.size(); n-- > 1;)
            newShowVec.erase(newShowVec.begin() + static_cast<std::ptrdiff_t>(entries[n]));
        // No choice means that the player emptied the slot, so its remaining entry goes too.
        if (choice == showMap.end())
            newShowVec.erase(newShowVec.begin() + static_cast<std::ptrdiff_t>(entries[0]));
        else
            newShowVec[entries[0]] = choice->second;
    }
    // With both totals at zero the request goes out at once, even with an empty buyVec, because
    // the shown list may have changed.
    if (needMoney > 0 || needKValue > 0) {
        clearingPop = FurnitureClearingPop::create();
        if (!clearingPop)
            return;
        clearingPop->initView(needMoney, needKValue);
        clearingPop->show(homeScene, PopAction_Scale);
        clearingPop->setCallback([this](int answer) { onClearingEventBack(answer); });
        return;
    }
    sendBuy();
}

// Sends the lists as the last OK press left them, so onBtnClick_FurnitureOK must have run before.
void FurnitureBar::sendBuy() {
    HandlerGame::getInstance()->requestBuyFurniture(buyVec, newShowVec);
}

void FurnitureBar::onClearingEventBack(int answer) {
    ENGINE_LOGI(kTag, "callback");
    // Clearing the pointer below makes a second answer from the same pop end here. Answer 2 needs
    // no branch: the pop goes and the choices in showMap remain.
    if (!clearingPop)
        return;
    clearingPop->removeFromParent();
    clearingPop = nullptr;
    if (answer == 1) {
        if (sceneryLayer)
            sceneryLayer->updataFurnitureShow();
        // The delay lets this callback return before closeSelf has the bar removed.
        scheduleOnce(&FurnitureBar::closeSelf, kCloseDelay);
    } else if (answer == 3) {
        const UserData* user = UserDB::getInstance()->getUserData();
        // The balances are read at the moment of the answer, and both must cover their total: with
        // needMoney 300, a balance of 300 passes and 299 brings the alert.
        if (user && user->getmoney() >= needMoney && user->getkValue() >= needKValue) {
            sendBuy();
        } else if (engine::Node* parent = sceneryLayer ? static_cast<engine::Node*>(sceneryLayer) : homeScene) {
            // On the scenery the bar edits, under the bars.
            AlertPop::showOn(parent, "", TextDB::getInstance()->getStringById(kNoMoneyText), nullptr, 1, true);
        } else {
            ENGINE_LOGW(kTag, "a bar on no scenery and no home scene: the too-few-coins alert is not shown");
        }
    }
}

void FurnitureBar::closeSelf(float dt) {
    (void)dt;
    // A local copy, because the last call removes the bar and its members must not be read after
    // that. Keep that call last.
    SceneryLayer* layer = sceneryLayer;
    if (!layer)
        return;
    layer->updateEditFurnitureBtn();
    layer->updataFurnitureShow();
    layer->closeFurnitureBar(); // removes this bar
}

void FurnitureBar::onBuyFurnitureResp(protodata::BuyFurnitureResponse* response) {
    if (!response)
        return;
    UserDB* user = UserDB::getInstance();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The reply may list every owned id: only ids not owned before are added and drop their star.
    const std::vector<int> ownedBefore = user->getFurnitureHave();
    // Also guards against repeats within the reply: with 11 owned before and a reply of 11, 22,
    // 22, only 22 is added, with a single drop.
    std::vector<int> added;
    for (const int id : response->furnitureids()) {
        if (contains(ownedBefore, id) || contains(added, id))
            continue;
        added.push_back(id);
        user->addFurnitureHave(id);
        const auto it = singleMap.find(id);
        if (it != singleMap.end() && sceneryLayer) {
            sceneryLayer->createFallCollect(it->second.star_type == 1 ? FallType_Star : FallType_Heart,
                                            it->second.star_num, engine::Vec2(win.width / 2, win.height / 2), true);
        }
    }
    // The server's list replaces the stored one as a whole; newShowVec is not consulted here.
    user->setFurnitureShow(std::vector<int>(response->showfurnitureids().begin(), response->showfurnitureids().end()));
    const int location = GameManager::getInstance()->getcurLocationId();
    if (LocationDB::getInstance()->getSceneryType(location) == kHomeSceneryType) {
        for (const int id : response->showfurnitureids()) {
            const auto it = singleMap.find(id);
            if (it != singleMap.end() && it->second.loc_id == location)
                GameStoryDB::getInstance()->setPrivateCar(id);
        }
        // Goes by the items of the last checkout, not by the reply's ids, which may include items
        // owned for longer.
        for (const int b : buyVec) {
            if (b >= 1000 && b <= 1003)
                MedalGetManage::getInstance()->getMedal(MedalType_Furniture, b);
            if (b < 1000 || b > 9999)
                continue;
            // The item itself has normally been added to the owned list by now, hence the test
            // against b. Buying 1002 with no other id from 1000 to 9999 owned posts 9999; with
            // 1001 owned as well it posts 10020.
            bool first = true;
            for (const int owned : user->getFurnitureHave()) {
                if (owned >= 1000 && owned <= 9999 && owned != b)
                    first = false;
            }
            FeedDB::getInstance()->addAFeedAction(first ? 9999 : b * 10);
            if (sceneryLayer)
                sceneryLayer->refreshFeedUpInfo();
        }
    }
    // closeSelf does nothing without a scenery layer, so it is not scheduled then.
    if (sceneryLayer)
        scheduleOnce(&FurnitureBar::closeSelf, kCloseDelay);
}
