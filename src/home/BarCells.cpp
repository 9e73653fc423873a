/*
 * Builds and reads back the nested nodes of a bar's table cell, keeping no state of its own. A bar
 * gets a view and its plate from plateView, wraps the view with cell and hangs an icon on the
 * plate; later plateOf walks the same tags down again so that choose can swap the picture. Both
 * tags are 0, so plateView and plateOf must change together.
 */
#include "src/home/BarCells.h"

#include <algorithm>

#include "engine/gfx/Sprite.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "src/ui/FrameSprite.h"

engine::TableViewCell* BarCells::cell(engine::Node* view) {
    engine::TableViewCell* made = engine::TableViewCell::create();
    view->setPosition(engine::Vec2(cellSize().width / 2, cellSize().height / 2));
    made->addChild(view);
    return made;
}

engine::Node* BarCells::plateView(engine::Sprite*& plate) {
    engine::Node* view = engine::Node::create();
    view->setTag(0);
    plate = frameSprite(kPlateDef);
    plate->setTag(0);
    view->addChild(plate);
    return view;
}

engine::Sprite* BarCells::plateOf(engine::TableViewCell* cell) {
    // A null cell or a missing view comes out as null, which choose accepts, so callers can chain
    // the two without a test.
    engine::Node* view = cell ? cell->getChildByTag(0) : nullptr;
    return view ? view->getChildByTag<engine::Sprite>(0) : nullptr;
}

void BarCells::choose(engine::Sprite* plate, bool chosen) {
    if (plate)
        plate->setSpriteFrame(std::string(chosen ? kPlateAct : kPlateDef));
}

engine::Sprite* BarCells::addIcon(engine::Sprite* plate, const std::string& frame) {
    engine::Sprite* icon = frameSprite(frame);
    icon->setName(frame);
    const engine::Size size = plate->getContentSize();
    icon->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    plate->addChild(icon);
    return icon;
}

void BarCells::page(engine::TableView* table, engine::Ref* arrow) {
    auto* node = dynamic_cast<engine::Node*>(arrow);
    if (!node || !table)
        return;
    // Scrolling towards the end lowers x. From x = -200 with most = 0, tag 1 gives min(400, 0) =
    // 0; tag 2 with least = -500 gives max(-800, -500) = -500.
    const engine::Vec2 offset = table->getContentOffset();
    if (node->getTag() == 1) {
        const float most = table->maxContainerOffset().x;
        if (offset.x < most)
            table->setContentOffset(engine::Vec2(std::min(offset.x + kPageStep, most), offset.y), true);
    } else if (node->getTag() == 2) {
        const float least = table->minContainerOffset().x;
        if (offset.x > least)
            table->setContentOffset(engine::Vec2(std::max(offset.x - kPageStep, least), offset.y), true);
    }
}
