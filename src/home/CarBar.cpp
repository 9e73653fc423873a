/*
 * Lists the player's cars in a sideways table and applies a touched one at once. loadAllData fills
 * carIds, whose order is the table's order: a cell index leads to an id in carIds and from there
 * to a record in carFurniture, which supplies the picture names. Data must be loaded before
 * initBaseView, since that reloads the table. The car button and the scenery layer come from
 * outside, and without them touches and OK have no effect beyond the bar itself.
 */
#include "src/home/CarBar.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "src/app/GameManager.h"
#include "src/home/BarCells.h"
#include "src/scenery/SceneryLayer.h"
#include "src/store/FurnitureDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"

namespace {
constexpr int kBarHeight = 113;
// Furniture records from this pos_id upwards count as cars.
constexpr int kFirstCarSlot = 1000;

std::string carName(const char* pattern, const FurnitureData& record) {
    // The pattern must take exactly three ints, in this order. Location 1, position 1000 and index
    // 2 turn "f_ico_%d_%d_%d.png" into "f_ico_1_1000_2.png". A name longer than 95 characters
    // would be cut by snprintf.
    char text[96];
    std::snprintf(text, sizeof text, pattern, record.loc_id, record.pos_id, record.index_id);
    return text;
}
} // namespace

CarBar* CarBar::create() {
    return engine::createWithInit(new CarBar);
}

bool CarBar::init() {
    if (!engine::Layer::init())
        return false;
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    // Tied to this layer's place in the scene graph, so the bar sees a touch according to how it
    // is drawn.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
    loadAllData();
    initBaseView();
    return true;
}

void CarBar::loadAllData() {
    carFurniture = FurnitureDB::getInstance()->getFurnitureDataSingleAll();
    // Cleared first so that a repeated load does not list the cars twice.
    carIds.clear();
    for (const int id : UserDB::getInstance()->getFurnitureHave()) {
        // Owned ids without a single furniture record are skipped. Owning 12, 40 and 40, with 12
        // at position 3 and 40 at position 1001, gives two entries, both for 40.
        const auto it = carFurniture.find(id);
        if (it != carFurniture.end() && it->second.pos_id >= kFirstCarSlot)
            carIds.push_back(it->second.id);
    }
}

void CarBar::initBaseView() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Cut to whole points. At a window scale of 1 this is 1096, which puts the right arrow at 966
    // and OK at 1041, with the table running from 50 to 936 between the arrows.
    const float w = static_cast<float>(static_cast<int>(GameManager::getInstance()->getWinScale() * 1136 - 40));
    engine::Node* panel = engine::Node::create();
    // The halves are integer divisions: the panel's centre starts at -56 and rises to 56 within
    // half a second.
    panel->setPosition(engine::Vec2(win.width / 2, -kBarHeight / 2));
    addChild(panel);
    panel->runAction(engine::MoveTo::create(0.5f, engine::Vec2(win.width / 2, kBarHeight / 2)));
    engine::Scale9Sprite* back =
        engine::Scale9Sprite::createWithSpriteFrameName("furniture_back.png", engine::Rect(20, 20, 5, 5));
    // An empty strip stands in for a missing frame, because the arrows, the table and OK all need
    // it as their parent.
    if (!back)
        back = engine::Scale9Sprite::create();
    back->setPreferredSize(engine::Size(w, kBarHeight));
    panel->addChild(back);

    // Takes null, so a control that could not be made is simply left out. Positions count from the
    // strip's lower left corner.
    auto add = [back](engine::Node* node, int tag, const engine::Vec2& at) {
        if (!node)
            return;
        node->setTag(tag);
        node->setPosition(at);
        back->addChild(node, 5);
    };
    auto arrow = [this]() {
        return BaseButton::createButton(ButtonType_Scale, "furniture_left_right.png", "",
                                        [this](engine::Ref* sender) { onBtnClick_Left_Right(sender); });
    };
    // The tags 1 and 2 on the arrows are what BarCells::page reads to tell the direction. Both use
    // one picture, mirrored for the right side.
    add(arrow(), 1, engine::Vec2(20, 56));
    BaseButton* right = arrow();
    if (right)
        right->setScaleX(-1);
    add(right, 2, engine::Vec2(w - 130, 55));
    carTable = engine::TableView::create(this, engine::Size(w - 210, 110));
    carTable->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    carTable->setDelegate(this);
    add(carTable, 0, engine::Vec2(50, 5));
    carTable->reloadData();
    okButton = BaseButton::createButton(ButtonType_Scale, "furniture_ok.png", "",
                                        [this](engine::Ref* sender) { onBtnClick_OK(sender); });
    // Shares tag 2 with the right arrow; the OK callback ignores its sender, so the number plays
    // no part there.
    add(okButton, 2, engine::Vec2(w - 55, 56));
}

bool CarBar::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    // Swallowing is decided anew for each touch: one at y = 115 stops at the bar, one at y = 116
    // also reaches the nodes below.
    if (touch && touchListener)
        touchListener->setSwallowTouches(touch->getLocation().y <= kSwallowTop);
    return true;
}

engine::Size CarBar::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return BarCells::cellSize();
}

ssize_t CarBar::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    return static_cast<ssize_t>(carIds.size());
}

engine::TableViewCell* CarBar::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // A cell the table already holds is returned as it is, which keeps its chosen look.
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::Sprite* plate = nullptr;
    engine::TableViewCell* cell = BarCells::cell(BarCells::plateView(plate));
    if (idx >= 0 && static_cast<size_t>(idx) < carIds.size()) {
        const auto it = carFurniture.find(carIds[static_cast<size_t>(idx)]);
        if (it != carFurniture.end())
            BarCells::addIcon(plate, carName("f_ico_%d_%d_%d.png", it->second));
    }
    return cell;
}

void CarBar::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    if (!cell)
        return;
    // The old plate is reset before the new one is lit, so touching the chosen car again leaves it
    // lit. The old cell may be gone from the table; plateOf and choose let that null through.
    BarCells::choose(BarCells::plateOf(table->cellAtIndex(selectedIndex)), false);
    BarCells::choose(BarCells::plateOf(cell), true);
    selectedIndex = static_cast<int>(cell->getIdx());
    // Without a car button the highlight still moves, but no private car is stored.
    if (!car || selectedIndex < 0 || static_cast<size_t>(selectedIndex) >= carIds.size())
        return;
    const auto it = carFurniture.find(carIds[static_cast<size_t>(selectedIndex)]);
    if (it == carFurniture.end())
        return;
    GameStoryDB::getInstance()->setPrivateCar(it->second.id);
    car->setButtonImg(carName("furniture/furniture_%d_%d_%d.png", it->second), "");
}

void CarBar::onBtnClick_Left_Right(engine::Ref* sender) {
    BarCells::page(carTable, sender);
}

void CarBar::onBtnClick_OK(engine::Ref* sender) {
    (void)sender;
    // Nothing may use the bar's members after this call.
    if (sceneryLayer)
        sceneryLayer->closeCarBar(); // removes this bar
}
