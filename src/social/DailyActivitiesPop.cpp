/*
 * Lists activities as table rows and turns their button taps into join requests, purchases or a
 * jump to the shop. The rows are drawn from `activities`, a local copy of the activity store's
 * list, and each row button carries its index in that copy as its tag. Server replies go into the
 * store first, are copied back from there, and only then is the table asked to redraw. A purchase
 * takes two steps: the tap picks `curProduct`, and the order reply pays for it. The home scene is
 * set after creation and may be null, so its uses are guarded.
 */
#include "src/social/DailyActivitiesPop.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/bridge/ThirdInterHelper.h"
#include "src/home/HomeScene.h"
#include "src/social/SocialUi.h"
#include "src/store/ActivityDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/PriceData.h"
#include "src/store/UserDB.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"

using engine::Node;
using engine::Ref;
using engine::Size;
using engine::Vec2;

namespace {
const char* const kTag = "DailyActivitiesPop";
const char* const kRowButtonName = "row button";
const char* const kBuyButton = "btn_act_buy.png";
const char* const kStartButton = "btn_act_start.png";

// The two payment kinds, 2 and 5, get the buy picture; any other kind, such as join (4), falls
// through to the start picture.
std::string rowButtonImage(int type) {
    return type == DailyActivitiesPop::kTypeBuy || type == DailyActivitiesPop::kTypeTopUp ? kBuyButton : kStartButton;
}
} // namespace

DailyActivitiesPop::DailyActivitiesPop() {
    HandlerGame::getInstance()->registerListener(this);
}

// The command client was given the raw pointer, so it has to be released here or later replies
// would reach a destroyed pop.
DailyActivitiesPop::~DailyActivitiesPop() {
    HandlerGame::getInstance()->releaseListener(this);
}

DailyActivitiesPop* DailyActivitiesPop::create() {
    return engine::createWithInit(new DailyActivitiesPop);
}

bool DailyActivitiesPop::init() {
    if (!BasePop::init())
        return false;
    // No dimmed background: the base's fades then act on a hidden layer.
    setBackLayerVisable(false);
    // Created once and kept: `initView` empties and refills this node, so it has to exist before
    // the first call.
    content = Node::create();
    setNode(content);
    // Filled before `initView`, because the table asks for its row count as soon as it is reloaded
    // there.
    activities = ActivityDB::getInstance()->getActiviesDataVec();
    initView();
    return true;
}

// Changes this pop's copy but not the store, so the next list or successful join reply replaces it
// with the store's list again.
void DailyActivitiesPop::initWithData(const std::vector<protodata::ActivitiesDataPro>& list) {
    activities = list;
    initView();
}

void DailyActivitiesPop::initView() {
    // Makes the method repeatable: the old background, button and table go first, and `tableView`
    // is cleared so that it does not point at the removed table in the meantime.
    content->removeAllChildrenWithCleanup(true);
    tableView = nullptr;
    const std::string res = GameManager::getInstance()->getresPath();
    engine::Sprite* background = SocialUi::sprite(res + "activity_bg.png");
    content->addChild(background);
    bgSize = background->getContentSize();

    BaseButton* close =
        BaseButton::createButton(ButtonType_Scale, "btn_close.png", "", [this](Ref* sender) { btnCallBack(sender); });
    close->setTag(kCloseTag);
    const Size closeSize = close->getBtnSize();
    close->setPosition(bgSize.width - closeSize.width / 2, bgSize.height - closeSize.height / 2);
    background->addChild(close, 50);

    // The table is 80 shorter than the background and starts 15 above its bottom edge. For a
    // background 600 high it is 520 high and covers 15 to 535, which leaves 65 free at the top.
    tableView = engine::TableView::create(this, Size(bgSize.width, bgSize.height - 80));
    tableView->setDelegate(this);
    tableView->setDirection(engine::ScrollView::Direction::VERTICAL);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    // The table hangs on `content`, not on the background, so half the background's size is
    // subtracted to reach its lower-left corner.
    tableView->setPosition(-bgSize.width / 2, 15 - bgSize.height / 2);
    content->addChild(tableView);
    tableView->reloadData();
}

// ---- table ---------------------------------------------------------------------------------------------

Size DailyActivitiesPop::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return Size(kRowWidth, kRowHeight);
}

engine::TableViewCell* DailyActivitiesPop::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // A cell that is already live is handed back unchanged, with its old content and tags; any
    // other index gets a newly built cell, not a recycled one.
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::TableViewCell* cell = engine::TableViewCell::create();
    cell->addChild(createTableCell(static_cast<int>(idx)));
    return cell;
}

ssize_t DailyActivitiesPop::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    return static_cast<ssize_t>(activities.size());
}

void DailyActivitiesPop::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    (void)table;
    (void)cell;
}

int64_t DailyActivitiesPop::topUpPercent(int bought, int target) {
    if (target < 1)
        return 0;
    // The cast applies to `bought` before the multiplication: 30000000 x 100 would not fit a
    // 32-bit int. The division drops the fraction, so 50 of 60 gives 83.
    return static_cast<int64_t>(bought) * 100 / target;
}

// Builds a row as one picture with the button, state image, bar or period as its children, placed
// from the picture's size. A row outside the list gives an empty node instead of null, so the
// caller can add it without a check.
Node* DailyActivitiesPop::createTableCell(int row) {
    Node* node = Node::create();
    if (row < 0 || static_cast<size_t>(row) >= activities.size())
        return node;
    const protodata::ActivitiesDataPro& activity = activities[static_cast<size_t>(row)];
    const int now = TimeManager::getInstance()->getCurTime();
    const std::string res = GameManager::getInstance()->getresPath();

    const std::string picturePath = getActImg(activity.imgurl());
    Node* picture = nullptr;
    if (!picturePath.empty())
        picture = engine::Sprite::create(picturePath);
    // Reached both when the picture file is absent and when the sprite could not be created from
    // it; either way the row needs a base to hold its other parts.
    if (!picture) {
        engine::Scale9Sprite* placeholder = SocialUi::scale9("btn_start_record.png");
        placeholder->setCapInsets(engine::Rect(26, 33, 1, 1));
        placeholder->setPreferredSize(Size(kRowWidth, 154));
        picture = placeholder;
    }
    // `getRowButton` finds the picture by this name.
    picture->setName(kPictureName);
    const Size p = picture->getContentSize();
    picture->setPosition(p.width / 2 + 40, p.height / 2);
    node->addChild(picture);

    const int type = activity.activitiestype();
    // The start second belongs to the window and the end second does not: with 1000 and 2000, a
    // clock at 1000 shows the button or state, while 2000 shows the period.
    if (activity.starttime() <= now && now < activity.endtime()) {
        // States up to 1 can have a button and states from 2 up get a state image below, so a row
        // does not show both. Kinds below 2 get no button.
        if (activity.actstate() <= 1 && type >= kTypeBuy) {
            BaseButton* button = BaseButton::createButton(ButtonType_Scale, rowButtonImage(type), "",
                                                          [this](Ref* sender) { btnCallBack(sender); });
            // Row indices share the tag space with the close button's 100, which `btnCallBack`
            // tests first.
            button->setTag(row);
            button->setName(kRowButtonName);
            const Size b = button->getBtnSize();
            button->setPosition(p.width - b.width / 2 + 25, p.height / 2 - b.height - 10);
            picture->addChild(button, 10);
        }
        if (activity.actstate() >= 2) {
            char image[32];
            // State 2 gives "act_statue_02.png". Even a ten-digit state needs 26 bytes with the
            // terminator, so the buffer of 32 is enough.
            std::snprintf(image, sizeof image, "act_statue_%02d.png", activity.actstate());
            engine::Sprite* state = SocialUi::sprite(image);
            state->setName(kStateName);
            state->setPosition(p.width - state->getContentSize().width / 2, p.height / 2);
            picture->addChild(state, 11);
        }
        // Independent of the state: a top-up row keeps its bar inside the window even after the
        // button has given way to a state image.
        if (type == kTypeTopUp) {
            engine::Sprite* barBack = SocialUi::sprite("act_pro_bg.png");
            const Size g = barBack->getContentSize();
            barBack->setPosition(p.width / 2 - 1.5f * g.width, p.height - g.height);
            picture->addChild(barBack, 10);
            const int bought = UserDB::getInstance()->getCurTotalBuyDiamond();
            const int64_t percent = topUpPercent(bought, activity.touchvalue());
            if (engine::ProgressTimer* bar = engine::ProgressTimer::create(SocialUi::sprite("act_pro_front.png"))) {
                bar->setType(engine::ProgressTimer::Type::BAR);
                // A midpoint at the left edge and a change rate in x alone make the bar grow from
                // left to right at full height.
                bar->setMidpoint(Vec2(0, 0.5f));
                bar->setBarChangeRate(Vec2(1, 0));
                bar->setAnchorPoint(Vec2(0, 0));
                bar->setPosition(1, 3);
                bar->setPercentage(static_cast<float>(percent));
                bar->setName(kBarName);
                barBack->addChild(bar);
            }
            // The label shows the raw totals, so 450 bought against a target of 300 reads
            // "450/300" beside a full bar.
            engine::Label* amount = engine::Label::createWithTTF(
                std::to_string(bought) + "/" + std::to_string(activity.touchvalue()), gameFontFile(), 18);
            amount->setName(kBarLabelName);
            amount->setPosition(g.width / 2, g.height / 2);
            barBack->addChild(amount);
        }
    } else {
        // Covers both an activity that has not started and one that is over; neither gets a
        // button.
        TimeManager* clock = TimeManager::getInstance();
        engine::Label* period = engine::Label::createWithTTF(clock->getCurTimeStr(activity.starttime()) + "~" +
                                                                 clock->getCurTimeStr(activity.endtime()),
                                                             gameFontFile(), 22);
        period->setName(kPeriodName);
        const Size w = period->getContentSize();
        period->setPosition(p.width - w.width / 2 + 10, p.height / 2 - w.height - 30);
        picture->addChild(period);
    }
    return node;
}

std::string DailyActivitiesPop::getActImg(const std::string& imgUrl) {
    // The store's rule: a plain file name of the last "/" piece, query cut, "png" in it.
    const std::string name = ActivityDB::getPictureName(imgUrl);
    if (name.empty())
        return std::string();
    // Opening the file only tests that it is there and readable. Its content is not checked, which
    // is why `createTableCell` still tests the sprite for null.
    std::FILE* file = std::fopen(ActivityDB::getPicturePath(name).c_str(), "rb");
    if (!file)
        return std::string();
    std::fclose(file);
    return std::string(ActivityDB::kPictureFolder) + name;
}

Node* DailyActivitiesPop::getRowButton(int row) const {
    // Walks the nesting that `tableCellAtIndex` and `createTableCell` build: cell, first child,
    // picture, button. A change to that order has to be repeated here.
    engine::TableViewCell* cell = tableView ? tableView->cellAtIndex(row) : nullptr;
    if (!cell || cell->getChildren().empty())
        return nullptr;
    Node* picture = cell->getChildren().front()->getChildByName(kPictureName);
    return picture ? picture->getChildByName(kRowButtonName) : nullptr;
}

// ---- taps ----------------------------------------------------------------------------------------------

void DailyActivitiesPop::btnCallBack(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button)
        return;
    if (button->getTag() == kCloseTag) {
        // The pop does not remove itself: it renames the button and leaves the closing to the
        // callback. With no callback set, nothing more happens.
        button->setName("remove");
        if (closeCallback)
            closeCallback(sender);
        return;
    }
    const int row = button->getTag();
    // The list can be replaced without rebuilding the rows, as a join reply may do, so an index
    // stored in a button is checked again.
    if (row < 0 || static_cast<size_t>(row) >= activities.size())
        return;
    // Remembered so that the join reply knows which cell to redraw.
    selectedRow = row;
    const protodata::ActivitiesDataPro& activity = activities[static_cast<size_t>(row)];
    GameManager* manager = GameManager::getInstance();
    switch (activity.activitiestype()) {
    case kTypeJoin:
        HandlerGame::getInstance()->requestJoinActivities(activity.id(), 1);
        break;
    case kTypeTopUp:
        // No request is sent for a top-up: the pop hides and the player is taken to the recharge
        // shop, with the shop type set before the jump.
        hide(false);
        manager->setshopType(1);
        manager->gotoLocation(2, GameManager::kRechargeShop, manager->getpointerTaskType(), false, 0, 0);
        break;
    case kTypeBuy: {
        products = PriceData::getInstance()->getDiamondProducts();
        // Cleared first, so a tap that finds no product cannot leave an earlier tap's product to
        // be paid. The first product with the activity's id wins.
        curProduct = nullptr;
        for (const std::shared_ptr<protodata::DiamondProductData>& product : products) {
            if (product->activityid() == activity.id()) {
                curProduct = product;
                break;
            }
        }
        // An empty list also leaves `curProduct` null, so the else branch below runs as well.
        if (products.empty() && homeScene)
            homeScene->showDialog("DiamondProducts is size 0");
        if (curProduct) {
            // Within this class the loading layer is closed by `onDailyActivitiesDataPro`, not by
            // the order reply.
            if (homeScene)
                homeScene->showLoading();
            HandlerGame::getInstance()->requestBuyDiamond(curProduct->productindex());
        } else {
            ENGINE_LOGW(kTag, "no product for activity %d", activity.id());
            if (homeScene)
                homeScene->showDialog("curProductData is null");
        }
        break;
    }
    default:
        break;
    }
}

// ---- replies -------------------------------------------------------------------------------------------

void DailyActivitiesPop::onBuyDiamondResp(protodata::BuyDiamondResponse* response) {
    // Without a product from an earlier buy tap there is no price to pay. Dividing by 100.0
    // instead of 100 keeps the fraction: a price of 1250 is passed on as 12.5.
    if (!response || !curProduct)
        return;
    // The activity's product, by its description; no pending-payment flag and no poll here.
    ThirdInterHelper::getInstance()->exchangeGoods(curProduct->price() / 100.0, response->orderid().c_str(),
                                                   curProduct->productdesc().c_str(), curProduct->productdiamond(),
                                                   response->actid());
}

void DailyActivitiesPop::onBuyDiamondStateResp(protodata::BuyDiamondStateResponse* response) {
    (void)response;
    // Puts the request off to a later scheduler tick, so it is not sent from inside the reply's
    // own handling.
    scheduleOnce(&DailyActivitiesPop::delayFun, 0.01f);
}

void DailyActivitiesPop::delayFun(float dt) {
    (void)dt;
    ActivityDB::getInstance()->requestActtivityData();
}

void DailyActivitiesPop::onDailyActivitiesDataPro(protodata::ActivitiesResponse* response) {
    ActivityDB* store = ActivityDB::getInstance();
    // A null or empty reply leaves the store's list as it was; the rows are then redrawn from that
    // list and the loading layer still closes.
    if (response && response->activitiesdatas_size() > 0)
        store->setActiviesDataVec(std::vector<protodata::ActivitiesDataPro>(response->activitiesdatas().begin(),
                                                                            response->activitiesdatas().end()));
    activities = store->getActiviesDataVec();
    if (tableView)
        tableView->reloadData();
    if (homeScene)
        homeScene->closeLoading();
}

void DailyActivitiesPop::onJoinActivitiesDataPro(protodata::JoinActivitiesResponse* response) {
    if (!response || response->issuccess() == 0)
        return;
    const protodata::ActivitiesDataPro& joined = response->activitiesdata();
    ActivityDB* store = ActivityDB::getInstance();
    // The store is updated before the copy is taken, otherwise the rows would keep the old state.
    store->updateActivityData(joined);
    activities = store->getActiviesDataVec();
    // State 2 is the first one that shows a state image instead of a button, so the tapped row has
    // to be redrawn. The task record is stored before its id goes to the trigger manager and the
    // task is initialised.
    if (joined.activitiestype() == kTypeJoin && joined.actstate() == 2) {
        MainTaskDB::getInstance()->addTriggerTaskData(joined.acttaskdata());
        TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
        triggers->insertNewTriggerIds(joined.acttaskdata().taskid());
        triggers->initTask(0);
        if (tableView)
            tableView->updateCellAtIndex(selectedRow);
    }
}
