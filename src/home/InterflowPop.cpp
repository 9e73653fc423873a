#include "src/home/InterflowPop.h"

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/Touch.h"
#include "engine/text/Label.h"
#include "engine/ui/ScrollView.h"
#include "src/scenery/AutoPeople.h"
#include "src/social/SocialUi.h"
#include "src/ui/BaseButton.h"

using engine::Size;
using engine::Vec2;

namespace {

const Size kViewSize(520, 260);
const Vec2 kViewFromCentre(-260, -165);

// The node and everything below it.
void collect(engine::Node* node, std::vector<engine::Node*>& out) {
    out.push_back(node);
    for (engine::Node* child : node->getChildren())
        collect(child, out);
}

} // namespace

bool InterflowPop::init() {
    if (!engine::Layer::init())
        return false;
    setTouchEnabled(true);
    if (curTableDataType >= tableDataType_Feeds && curTableDataType <= 3)
        stars = TopStarsDB::getInstance()->getTopstarsData();
    return true;
}

void InterflowPop::initView() {
    panel = engine::Scale9Sprite::createWithSpriteFrameName("bubble_small.png", engine::Rect(20, 20, 1, 1));
    panel->setPreferredSize(curBgSize);
    panel->setAnchorPoint(Vec2(1, 0));
    panel->setScale(0.01f);
    addChild(panel);
    panel->runAction(engine::ScaleTo::create(kOpenTime, 1.0f));
    const Vec2 centre(curBgSize.width / 2, curBgSize.height / 2);

    closeButton = BaseButton::createButton(ButtonType_Scale, "btn_close.png", "",
                                           [this](engine::Ref* sender) { onClose(sender); });
    closeButton->setPosition(curBgSize.width - 20, curBgSize.height - 20);
    panel->addChild(closeButton, 20);

    const char* pictures[2] = {"table_goals.png", "table_achieve.png"};
    for (int i = 0; i < 2; ++i) {
        tabs[i] = BaseButton::createButton(ButtonType_Scale, pictures[i], "",
                                           [this](engine::Ref* sender) { tabClickCallback(sender); });
        tabs[i]->setItemIndex(i);
        tabs[i]->setPosition(70.f + 130.f * static_cast<float>(i), curBgSize.height + 20);
        panel->addChild(tabs[i], 20);
    }

    tableView = engine::TableView::create(this, kViewSize);
    tableView->setDirection(engine::ScrollView::Direction::VERTICAL);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    tableView->setDelegate(this);
    tableView->setPosition(centre + kViewFromCentre);
    panel->addChild(tableView, 10);

    if (curTableDataType == tableDataType_Goals) {
        tableView->setVisible(false);
        tableView->setTouchEnabled(false);
        goalsLayer = engine::Layer::create();
        goalsLayer->setContentSize(Size::ZERO);
        goalsView = engine::ScrollView::create(kViewSize, goalsLayer);
        goalsView->setDirection(engine::ScrollView::Direction::VERTICAL);
        goalsView->setPosition(centre + kViewFromCentre);
        panel->addChild(goalsView, 10);
    }
    const bool secondFirst = curTableDataType == tableDataType_Friends || curTableDataType == tableDataType_Achieve;
    tabClickCallback(tabs[secondFirst ? 1 : 0]);
}

// ---- tabs ---------------------------------------------------------------------------------------

void InterflowPop::tabClickCallback(engine::Ref* sender) {
    auto* tab = dynamic_cast<BaseButton*>(sender);
    if (!tab)
        return;
    engine::RefPtr<InterflowPop> keep(this);
    const int index = tab->getItemIndex();
    tab->setTag(index);
    for (BaseButton* one : tabs)
        if (one)
            one->setSelected(one == tab);
    if (tabCallback)
        tabCallback(tab);
    if (curTableDataType != tableDataType_Goals && curTableDataType != tableDataType_Achieve)
        return;
    if (index == 0) {
        tableView->setVisible(false);
        if (goalsView)
            goalsView->setVisible(true);
        setCurTableDataType(tableDataType_Goals);
    } else {
        if (goalsView)
            goalsView->setVisible(false);
        removeInfoCard();
        tableView->setVisible(true);
        tableView->setTouchEnabled(true);
        setCurTableDataType(tableDataType_Achieve);
    }
    tableView->reloadData();
}

void InterflowPop::onClose(engine::Ref* sender) {
    (void)sender;
    panel->runAction(engine::Sequence::create(
        engine::ScaleTo::create(kOpenTime, 0.01f), engine::CallFunc::create([this] {
            engine::RefPtr<InterflowPop> keep(this); // the callback may take the pop and its panel away
            engine::RefPtr<engine::Node> keepPanel(panel);
            engine::Node* removeNode = engine::Node::create();
            removeNode->setName(kRemoveName);
            if (tabCallback)
                tabCallback(removeNode);
        })));
}

// ---- table --------------------------------------------------------------------------------------

engine::TableViewCell* InterflowPop::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::TableViewCell* cell = engine::TableViewCell::create();
    if (engine::Node* content = createTableCell(idx))
        cell->addChild(content);
    return cell;
}

Size InterflowPop::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return Size(520, 112);
}

ssize_t InterflowPop::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    return 0;
}

void InterflowPop::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    (void)table;
    (void)cell;
}

engine::Node* InterflowPop::createTableCell(ssize_t idx) {
    engine::Node* node = engine::Node::create();
    node->setTag(static_cast<int>(idx));
    return node;
}

void InterflowPop::fadeCells(bool in) {
    if (!tableView)
        return;
    for (ssize_t idx : tableView->getLiveIndexes()) {
        std::vector<engine::Node*> nodes;
        for (engine::Node* child : tableView->cellAtIndex(idx)->getChildren())
            collect(child, nodes);
        for (engine::Node* node : nodes)
            node->runAction(in ? static_cast<engine::Action*>(engine::FadeIn::create(0.2f))
                               : engine::FadeOut::create(0.2f));
    }
}

void InterflowPop::tableViewFeedFadeOut() {
    fadeCells(false);
}

// ---- info card ----------------------------------------------------------------------------------

void InterflowPop::openInfoCard(engine::Node* card, const Vec2& home) {
    infoCard = card;
    infoCardHome = home;
    infoCardOpen = true;
}

void InterflowPop::closeInfoCard() {
    if (!infoCard)
        return;
    engine::Node* card = infoCard;
    card->stopAllActions();
    card->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.2f, infoCardHome), engine::CallFunc::create([this, card] {
                                     if (card != infoCard)
                                         return;
                                     removeInfoCard();
                                     fadeCells(true);
                                 })));
}

void InterflowPop::removeInfoCard() {
    if (infoCard)
        infoCard->removeFromParent();
    infoCard = nullptr;
    infoCardOpen = false;
    if (tableView)
        tableView->setTouchEnabled(true);
}

// ---- person card --------------------------------------------------------------------------------

void InterflowPop::setPersonNode(PopPersonData data) {
    personData = std::move(data);
    if (!panel)
        return;
    if (!personFigure) {
        personFigure = AutoPeople::create();
        if (personFigure) {
            personFigure->setPosition(curBgSize.width - 100, 40);
            panel->addChild(personFigure, 15);
        }
        personLabel = SocialUi::label("", 18, engine::Color3B(10, 10, 10));
        personLabel->setPosition(curBgSize.width - 100, curBgSize.height - 40);
        panel->addChild(personLabel, 15);
    }
    if (personFigure)
        personFigure->initPeople(personData.clothes, UserSkeletonModel::Lady);
    personLabel->setString("#" + std::to_string(personData.rank) + " " + personData.fansGrade);
}

// ---- touches ------------------------------------------------------------------------------------

bool InterflowPop::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    if (!panel)
        return false;
    const Vec2 p = panel->convertTouchToNodeSpace(touch);
    const Size size = panel->getContentSize();
    const bool inside = p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
    if (inside && infoCardOpen)
        closeInfoCard();
    // Inside the panel its own pieces had the touch first; outside, pass-through decides.
    return inside || !isPenetrate;
}
