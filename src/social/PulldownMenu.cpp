/*
 * Builds a folding option list from engine widgets and keeps the options, the chosen id with its
 * label, and the parent id in step. init loads the options before it builds the table, since the
 * table reads them back through the data source methods. A choice arrives by setValue, by
 * setParentId or by a tap in tableCellTouched; only the tap folds the panel and runs the cascade
 * callback, so values set from outside start no cascade. Opening and closing change the scale, the
 * z-order and the shown flag, and the touch handler reads that flag.
 */
#include "src/social/PulldownMenu.h"

#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/social/SocialUi.h"
#include "src/store/IdentityDB.h"
#include "src/ui/BaseButton.h"

namespace {
const char* const kTag = "PulldownMenu";
const engine::Color3B kBlack(0, 0, 0);
constexpr float kFontSize = 22;
const engine::Size kTableSize(130, 210);
const engine::Size kPanelSize(130, 220);
} // namespace

PulldownMenu* PulldownMenu::create(_PulldownType type) {
    return engine::createWithInit(new PulldownMenu, type);
}

// The table holds pointers to this menu as data source and delegate. They are cleared here because
// the table is a child node, which the base class lets go only after this body has run.
PulldownMenu::~PulldownMenu() {
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
}

bool PulldownMenu::init(_PulldownType type) {
    if (!engine::Node::init())
        return false;
    _type = type;
    initBaseData();
    initBaseView();
    return true;
}

// Province and city menus start with the full list across all parents; setParentId narrows it
// later.
void PulldownMenu::initBaseData() {
    IdentityDB* options = IdentityDB::getInstance();
    switch (_type) {
    case PulldownType_Year:
        _options = options->getAllYearDatas();
        break;
    case PulldownType_Horoscope:
        _options = options->getAllHoroscopeDatas();
        break;
    case PulldownType_Country:
        _options = options->getAllCountryDatas();
        break;
    case PulldownType_Province:
        _options = options->getAllProvinceDatas();
        break;
    case PulldownType_City:
        _options = options->getAllCityDatas();
        break;
    default:
        ENGINE_LOGW(kTag, "pull-down of unknown type %d lists nothing", static_cast<int>(_type));
        break;
    }
}

void PulldownMenu::initBaseView() {
    // One button both opens and closes, depending on _shown at the moment of the tap.
    _pullButton = BaseButton::createButton(ButtonType_Scale, "data_txt1.png", "", [this](engine::Ref*) {
        if (_shown)
            hideMenu();
        else
            showMenu();
    });
    _pullButton->setActScale(1.0f);
    addChild(_pullButton, 0);

    _valueLabel = SocialUi::label("", kFontSize, kBlack);
    _valueLabel->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    _valueLabel->setPosition(-18, 0);
    addChild(_valueLabel, 1);

    _arrow = SocialUi::sprite("data_btn3.png");
    _arrow->setPosition(50, 0);
    addChild(_arrow, 1);

    // Closed: folded up to its top edge, just under the button.
    _panel = SocialUi::scale9("data_txt2.png", kPanelSize);
    _panel->setAnchorPoint({0.5f, 1.0f});
    _panel->setPosition(0, -20);
    _panel->setScaleY(0);
    addChild(_panel, 2);

    _tableView = engine::TableView::create(this, kTableSize);
    _tableView->setDirection(engine::ScrollView::Direction::VERTICAL);
    _tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    _tableView->setDelegate(this);
    // The panel is 220 high and the table 210, so an offset of 5 leaves the same margin below and
    // above.
    _tableView->setPosition(0, 5);
    _panel->addChild(_tableView, 5);
    _tableView->reloadData();

    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return onPanelTouchBegan(touch); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener,
                                                                                                  _panel);
}

// Claims every touch; swallows only one that begins on the open panel, so the widgets under it stay still.
bool PulldownMenu::onPanelTouchBegan(engine::Touch* touch) {
    // The swallow flag stays on the listener between touches, so it is cleared first. Otherwise
    // one touch on the open panel would cause later touches elsewhere to be swallowed too.
    _touchListener->setSwallowTouches(false);
    if (_shown && touch) {
        const engine::Vec2 p = _panel->convertToNodeSpace(touch->getLocation());
        const engine::Size size = _panel->getContentSize();
        if (p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height)
            _touchListener->setSwallowTouches(true);
    }
    return true;
}

// --- panel ---

void PulldownMenu::showMenu() {
    // Without this guard a second call would save kOpenZOrder as the old order, and hideMenu could
    // no longer return the menu to its own depth.
    if (_shown)
        return;
    _savedZOrder = getLocalZOrder();
    setLocalZOrder(kOpenZOrder);
    _shown = true;
    _arrow->setScaleY(-1);
    // A fold still running after a quick second tap would pull the scale the other way, so it is
    // stopped first. The callback below runs once the unfolding has been started, not when its 0.1
    // seconds are over.
    _panel->stopAllActions();
    _panel->runAction(engine::ScaleTo::create(kPanelTime, 1.0f, 1.0f));
    if (_showHideCallback)
        _showHideCallback(true);
}

void PulldownMenu::hideMenu() {
    if (!_shown)
        return;
    setLocalZOrder(_savedZOrder);
    _shown = false;
    _arrow->setScaleY(1);
    _panel->stopAllActions();
    _panel->runAction(engine::ScaleTo::create(kPanelTime, 1.0f, 0.0f));
    if (_showHideCallback)
        _showHideCallback(false);
}

// --- value ---

void PulldownMenu::selectOption(const IdentityData& option) {
    _value = option.id;
    _valueLabel->setString(option.name);
}

void PulldownMenu::setValue(int id) {
    // The match is held as a copy because setParentId may replace _options. setParentId also
    // chooses the first option of the new list, so selectOption has to come last to put the wanted
    // one in place.
    IdentityData found;
    for (const IdentityData& option : _options) {
        if (option.id == id)
            found = option;
    }
    setParentId(found.parentId);
    selectOption(found);
}

void PulldownMenu::setParentId(int id) {
    // The same parent again keeps both the list and the present choice; only a change of parent
    // falls back to the first option.
    if (id == _parentId)
        return;
    _parentId = id;
    if (_type == PulldownType_Province)
        _options = IdentityDB::getInstance()->getProvinceDatasByCountryID(id);
    else if (_type == PulldownType_City)
        _options = IdentityDB::getInstance()->getCityDatasByProvinceID(id);
    _tableView->reloadData();
    // With no children nothing is chosen, and the label says so rather than naming the old choice.
    selectOption(_options.empty() ? IdentityData() : _options.front());
}

// --- table ---

void PulldownMenu::scrollViewDidScroll(engine::ScrollView* view) {
    (void)view;
}

void PulldownMenu::scrollViewDidZoom(engine::ScrollView* view) {
    (void)view;
}

engine::TableViewCell* PulldownMenu::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::TableViewCell* cell = engine::TableViewCell::create();
    // An index outside the options yields an empty cell rather than null, so the table still gets
    // a node to place.
    if (idx < 0 || static_cast<size_t>(idx) >= _options.size())
        return cell;
    engine::Scale9Sprite* bg = SocialUi::scale9("bubble_small_.png", engine::Size(kCellWidth, kCellHeight));
    bg->setAnchorPoint({0, 0});
    cell->addChild(bg);
    engine::Label* name = SocialUi::label(_options[static_cast<size_t>(idx)].name, kFontSize, kBlack);
    name->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    name->setPosition(kCellWidth / 2, kCellHeight / 2);
    bg->addChild(name, 5);
    return cell;
}

void PulldownMenu::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    (void)table;
    if (!cell || cell->getIdx() < 0 || static_cast<size_t>(cell->getIdx()) >= _options.size())
        return;
    const IdentityData option = _options[static_cast<size_t>(cell->getIdx())];
    // The pick names its parent without reloading the list (a full list stays full).
    _value = option.id;
    // After a pick from the full city list, a setParentId call with that same parent returns
    // early, so the pick is not replaced by the first option.
    _parentId = option.parentId;
    _valueLabel->setString(option.name);
    // The value and parent are stored before the callback below runs, so the owner can read the
    // new state through getValue and getParentId inside it.
    hideMenu();
    if (_cascadeCallback)
        _cascadeCallback(_type);
}

engine::Size PulldownMenu::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return engine::Size(kCellWidth, kCellHeight);
}

ssize_t PulldownMenu::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    return static_cast<ssize_t>(_options.size());
}
