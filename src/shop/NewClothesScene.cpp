/*
 * Runs a screen where a figure tries on clothes from six tabs, opened either from role creation or
 * by a player already in the game. initSceneWithModel has to follow creation, because the views
 * and lists are built from the figure it sets up. Item clicks dress only that figure; the player
 * record receives the outfit on submit when nothing worn needs paying for, or when the reply to a
 * bulk purchase arrives. Purchases leave through HandlerGame and return in onBuyClothesResp, where
 * singleBuy decides between staying and leaving. Star and heart gains fall as drops, and
 * collectAll settles those before leaveTo changes location.
 */
#include "src/shop/NewClothesScene.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/ui/TableViewCell.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/figure/UserSkeletonModel.h"
#include "src/home/FallCollect.h"
#include "src/home/TopBar.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/social/WeChatSharePop.h"
#include "src/store/ItemData.h"
#include "src/store/MainAchieveDB.h"
#include "src/store/TextDB.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/ui/ActionShake.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/SoundCtrl.h"
#include "src/ui/TabButtonGroup.h"
#include "src/ui/WarnPopup.h"
#include "src/util/Tools.h"

using namespace engine;
using Clothing = SkeletonDataPro::Clothing;

namespace {
const char* const kTag = "NewClothesScene";
const char* const kMarkArmatureFile = "animation/gantanhao.ExportJson";
const char* const kBuyBarName = "bar_buy";
const char* const kItemFrameName = "item frame";
const char* const kItemIconName = "item icon";
constexpr int kFirstCategory = 1;
constexpr int kZoomTabs = 2; // tabs 0 and 1 show the figure close up
constexpr float kZoomTime = 0.5f;

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

// Whether `a` lists before `b`: lower unlock level, then higher weight, lower body part, lower currency kind,
// lower price.
bool listsBefore(const Clothing& a, const Clothing& b) {
    // Each field counts only when the ones before it tie: level 2 with weight 0 lists before level
    // 3 with weight 9. Equal records compare false both ways, as std::stable_sort requires.
    if (a.unlockLevel != b.unlockLevel)
        return a.unlockLevel < b.unlockLevel;
    if (a.sortWeight != b.sortWeight)
        return a.sortWeight > b.sortWeight;
    if (a.partId != b.partId)
        return a.partId < b.partId;
    if (a.currency != b.currency)
        return a.currency < b.currency;
    return a.price < b.price;
}

// The lower bound makes a negative index count as not close up, so -1 gives false just as 2 does.
bool isCloseUpTab(int tab) {
    return tab >= 0 && tab < kZoomTabs;
}

// Keeps one id per piece. A piece with no leading number, such as an empty string, becomes 0 and
// still counts towards the size that taskComplete compares.
std::vector<int> idsOf(const std::vector<std::string>& pieces) {
    std::vector<int> ids;
    for (const std::string& piece : pieces)
        ids.push_back(std::atoi(piece.c_str()));
    return ids;
}

// Reads the level afresh for the lock checks, unlike the playerLevel member, which is fixed when
// the lists are built and drives the "new" marks.
int playerLv() {
    return UserDB::getInstance()->getUserLv();
}
} // namespace

// ---- creation ----------------------------------------------------------------------------------------

NewClothesScene* NewClothesScene::create() {
    return createWithInit(new NewClothesScene);
}

// Returns the layer rather than the scene around it, so a caller that wants to show it goes
// through getScene(). The scene needs physics for the edge box and the falling drops.
NewClothesScene* NewClothesScene::createGameScene() {
    NewClothesScene* layer = create();
    if (!layer)
        return nullptr;
    Scene* scene = Scene::createWithPhysics();
    scene->addChild(layer);
    return layer;
}

NewClothesScene::NewClothesScene() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    // Both registrations are undone in the destructor. They must stay paired, or the notifiers
    // would keep a pointer to a destroyed scene.
    UserDB::getInstance()->registerListener(this);
    HandlerGame::getInstance()->registerListener(this);
    // Taken before anything here can write a new outfit to the record. taskComplete compares
    // against this snapshot to see whether the clothes changed.
    entryClothesIds = Tools::getDelimitedVec(UserDB::getInstance()->getUserData()->getclothes(), ",");
}

bool NewClothesScene::init() {
    if (!GameScene::init())
        return false;
    setName("wardrobe scene");
    return true;
}

NewClothesScene::~NewClothesScene() {
    // The flag holds the result of the add call in initView, so only a registration that was made
    // is undone. The path has to be built the same way in both places.
    if (markArmatureAdded)
        ArmatureDataManager::getInstance()->removeArmatureFileInfo(GameManager::getInstance()->getresPath() +
                                                                   kMarkArmatureFile);
    UserDB::getInstance()->releaseListener(this);
    HandlerGame::getInstance()->releaseListener(this);
}

// ---- opening -----------------------------------------------------------------------------------------

void NewClothesScene::initSceneWithModel(UserSkeletonModel* model, bool createRole) {
    // Holds a reference for the whole function, so the model stays alive until it has been copied,
    // whether it was handed in or made below.
    RefPtr<UserSkeletonModel> given(model);
    if (!given) {
        // No figure handed in: the player's own, from the player record.
        const UserData* record = UserDB::getInstance()->getUserData();
        if (createRole)
            ENGINE_LOGW(kTag, "role creation handed no figure; dressing the player's own");
        given = UserSkeletonModel::create(record->getGender() == 0 ? UserSkeletonModel::Man : UserSkeletonModel::Lady,
                                          record->getclothes());
    }
    if (!given) {
        ENGINE_LOGE(kTag, "no figure could be made; the wardrobe stays empty");
        return;
    }
    // Kept so that closing the screen during role creation can hand back the outfit the figure
    // came in with.
    entryOutfit = given->getDecorationStr();
    // The screen dresses the model returned by copyModel, not the one it was given, so trying
    // clothes on is separate from the caller's figure.
    figure = UserSkeletonModel::copyModel(given.get());
    if (!figure) {
        ENGINE_LOGE(kTag, "the figure could not be copied; the wardrobe stays empty");
        return;
    }
    figure->setPositionX(250 * GameManager::getInstance()->getWinScale());
    addChild(figure, kFigureZOrder);
    // Has to be set before initView, which uses it to choose the catalogue and to decide whether
    // the top bar, counters and share button are made.
    fromCreateRole = createRole;
    initView();
}

// The order matters: the armature file is registered before buildLists, whose tabs create marks
// from it, and buildButtons comes last because it attaches the close button to the panel made by
// buildLists.
void NewClothesScene::initView() {
    GameManager* manager = GameManager::getInstance();
    const std::string prefix = manager->getresPath();
    background = Sprite::create(prefix + "bk_normal.png");
    if (!background) {
        ENGINE_LOGW(kTag, "no background bk_normal.png; an empty sprite stands in");
        background = Sprite::create();
    }
    // Scaling works around the anchor, so the zoom in tabAction keeps this point of the picture in
    // place and grows the rest around it.
    background->setAnchorPoint(Vec2(0.2f, 0.8f));
    background->setPosition(winSize.width * 0.1f + 105, winSize.height * 0.75f + 35);
    addChild(background);

    markArmatureAdded = ArmatureDataManager::getInstance()->addArmatureFileInfo(prefix + kMarkArmatureFile);

    SkeletonDataPro* catalogue = SkeletonDataPro::getInstance();
    const int gender = figure->getGender();
    // Role creation offers only the free catalogue; otherwise the full catalogue for the figure's
    // gender is listed.
    buildLists(fromCreateRole ? catalogue->getFreeClotingMap(gender) : catalogue->getClotingMap(gender));

    if (!fromCreateRole) {
        topBar = TopBar::create();
        topBar->hideRankingFans(false);
        topBar->setPosition(0, winSize.height);
        addChild(topBar);
    }
    buildButtons();
}

// Fills the lists first and then builds the views that read them. The table asks for its rows
// during reloadData, so clothesByType and curTab must be final by then.
void NewClothesScene::buildLists(const SkeletonDataPro::ClothingMap& catalogue) {
    UserDB* user = UserDB::getInstance();
    clothesByType.clear();
    for (const auto& entry : catalogue) {
        const Clothing& clothing = entry.second;
        // Only the six categories have a tab; a record of another category would never show.
        if (clothing.modelType < kFirstCategory || clothing.modelType > kTabCount) {
            ENGINE_LOGW(kTag, "clothing %d has category %d, outside the tabs; not listed", clothing.id,
                        clothing.modelType);
            continue;
        }
        // Records of value kind 3 are listed only once the player owns them, so they cannot be
        // discovered or bought here.
        if (clothing.valueKind == 3 && !user->checkHasOwndClothes(clothing.id))
            continue;
        clothesByType[clothing.modelType].push_back(clothing);
    }
    // A stable sort keeps the catalogue's order for records that tie on every sort field.
    for (auto& entry : clothesByType)
        std::stable_sort(entry.second.begin(), entry.second.end(), listsBefore);
    // Tab 2 is outside the close-up tabs, which matches the figure's unzoomed start. Starting on
    // tab 0 or 1 would need the zoom applied here, since tabAction zooms only when the boundary is
    // crossed.
    curTab = 2;

    const float scale = GameManager::getInstance()->getWinScale();
    container = Node::create();
    container->setScale(scale);
    container->setPosition(winSize.width * 0.5f, winSize.height * 0.5f - 35);
    addChild(container);
    clothesPanel = frameSprite("clothes_bk.png");
    clothesPanel->setAnchorPoint(Vec2(0, 0.5f));
    container->addChild(clothesPanel);

    // The scene is both data source and delegate, so the row count, row size and cells come from
    // the callbacks further down.
    clothesTable = TableView::create(this, Size(600, 532));
    clothesTable->setDirection(ScrollView::Direction::VERTICAL);
    clothesTable->setPosition(15, 12);
    clothesTable->setDelegate(this);
    clothesTable->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    clothesPanel->addChild(clothesTable);
    clothesTable->reloadData();

    playerLevel = user->getUserLv();
    KeyValueStore* store = KeyValueStore::getInstance();
    const std::string levelKey = GameManager::useKey(6);
    // Marks appear once per level reached. With 4 stored and a player at level 5, the marks are
    // turned on and 5 is stored; the next visit finds 5 equal to 5 and leaves them off. Level 1
    // neither shows marks nor stores anything.
    if (store->getInt(levelKey, 0) != playerLevel && playerLevel >= 2) {
        showNewMarks = true;
        store->setInt(levelKey, playerLevel);
        store->flush();
    }
    // Comes after the level check because the tabs read showNewMarks. A current clothes task turns
    // the tab marks off, and setItemUI then marks the task's item instead.
    buildTabs(clothesTask() != nullptr);

    // Drops start from this node: createFallCollect takes its position and adds them to its
    // parent.
    fallNode = Node::create();
    fallNode->setPosition(420, 420);
    addChild(fallNode);
    // The edge box that keeps the falling collectibles on screen.
    Sprite* edge = Sprite::create();
    // Centred at y 380 with a height of 600, the box runs from y 80 to y 680 across the full
    // screen width.
    PhysicsBody* box = PhysicsBody::createEdgeBox(Size(winSize.width, 600), PHYSICSBODY_MATERIAL_DEFAULT, 3);
    if (PhysicsShape* shape = box->getShape(0)) {
        shape->setFriction(0.5f);
        shape->setRestitution(1.0f);
    }
    edge->setPosition(winSize.width * 0.5f, 380);
    box->attachToNode(edge);
    addChild(edge, 6, 0);
    edge->setName("edge box");

    GuideManager::getInstance()->openGuide(this, GameManager::getInstance()->getcurSceneryId(), 21);
}

void NewClothesScene::buildTabs(bool clothesTaskCurrent) {
    tabs = TabButtonGroup::createGroup(kTabCount, "tab_def_clothes.png", "tab_act_clothes.png",
                                       [this](Ref* group) { tabAction(group); });
    clothesPanel->addChild(tabs);
    tabs->setTabOffset(false, -84);
    // Selects the tab curTab already names. If the group calls back on this, tabAction sees no
    // crossing and starts no zoom.
    tabs->changeToTab(curTab);
    tabs->setPosition(-40, 500);

    const int gender = figure->getGender();
    const SkeletonDataPro::ModelTypeMap categories = SkeletonDataPro::getInstance()->getModelTypeMap(gender);
    // Tab i shows category i + 1, whatever else the catalogue holds.
    for (int i = 0; i < kTabCount; ++i) {
        BaseButton* tab = tabs->getTabByIndex(i);
        const auto category = categories.find(i + kFirstCategory);
        // A category the catalogue lacks for this gender leaves its tab without icon or mark,
        // while the tab itself stays so that indexes and categories keep matching.
        if (!tab || category == categories.end())
            continue;
        // Gender 0 uses icons with a "b_" prefix: a category named "hat" would load b_hat.png for
        // it and hat.png otherwise.
        Sprite* icon = frameSprite((gender == 0 ? "b_" : "") + category->second.name + ".png");
        icon->setName("tab icon");
        icon->setPosition(8, 0);
        tab->addChild(icon);
        // A mark needs all three: no clothes task, marks turned on for this visit, and something
        // in the category that unlocks now. The catalogue scan comes last, so it is skipped when
        // the flags already decide.
        if (clothesTaskCurrent || !showNewMarks || !checkNewUnLock(i + kFirstCategory))
            continue;
        if (Armature* mark = Armature::create("gantanhao")) {
            mark->setName("new mark");
            mark->getAnimation()->play("wait");
            mark->setScale(0.8f);
            mark->setPosition(-20, -10);
            tab->addChild(mark, 10);
        }
    }
}

// Looks for an unlock level equal to playerLevel, not merely reached: at level 5 an item unlocked
// at 4 is no longer new.
bool NewClothesScene::checkNewUnLock(int modelType) const {
    if (!figure)
        return false;
    for (const Clothing& clothing :
         SkeletonDataPro::getInstance()->getClothingMapByModelId(modelType, figure->getGender()))
        if (clothing.unlockLevel == playerLevel)
            return true;
    return false;
}

bool NewClothesScene::checkAlreadyClothing(int id) const {
    return UserDB::getInstance()->checkHasOwndClothes(id);
}

// Gives the current main task only if it is about clothes, and null otherwise. Callers use null to
// mean that the level-based marks apply.
ItemData* NewClothesScene::clothesTask() {
    ItemData* item = MainTaskManagement::getInstance()->getCurItemData();
    return item && item->gettaskType() == MainTaskType_Clothes ? item : nullptr;
}

void NewClothesScene::buildButtons() {
    submitButton =
        BaseButton::createButton(ButtonType_Scale, "clothes_ok.png", "", [this](Ref* sender) { sumbitHandle(sender); });
    submitButton->setPosition(100, 100);
    addChild(submitButton);

    // A child of the panel, placed from the panel's size, so it stays at the panel's corner
    // whatever scale the container has.
    closeButton =
        BaseButton::createButton(ButtonType_Scale, "btn_close.png", "", [this](Ref* sender) { closeHandle(sender); });
    const Size panel = clothesPanel->getContentSize();
    closeButton->setPosition(panel.width - 10, panel.height - 10);
    clothesPanel->addChild(closeButton);

    // Role creation needs only submit and close; the counters and sharing belong to an existing
    // player.
    if (fromCreateRole)
        return;
    UserData* record = UserDB::getInstance()->getUserData();
    // Builds a counter button that explains itself in a popup when pressed. The label is handed
    // back through the last parameter so that onUserDataChange can update its number later; the
    // text ids are captured by value because the press comes after this call has ended.
    auto counter = [this](const char* image, float y, int count, int titleId, int contentId,
                          Label** label) -> BaseButton* {
        BaseButton* button = BaseButton::createButton(ButtonType_Gray, image, "", [this, titleId, contentId](Ref*) {
            WarnPopup* pop = WarnPopup::create();
            if (!pop)
                return;
            pop->initView(Size(601, 376), true);
            pop->setShowInfor(text(titleId).c_str(), text(contentId).c_str());
            pop->show(this, PopAction_Scale);
        });
        button->setPosition(80, y);
        addChild(button);
        *label = gameLabel(std::to_string(count), 18, Color3B::WHITE, Vec2(0.5f, 0.5f));
        (*label)->setHorizontalAlignment(TextHAlignment::CENTER);
        const Size size = button->getBtnSize();
        (*label)->setPosition(size.width / 2 + 17, size.height / 2 - 3);
        if (Sprite* back = button->getButtonSpriteBg())
            back->addChild(*label);
        else
            button->addChild(*label);
        return button;
    };
    starButton = counter("star_num.png", 500, record->getstar(), 170, 171, &starLabel);
    heartButton = counter("love_num.png", 430, record->getheart(), 172, 173, &heartLabel);

    shareButton = BaseButton::createButton(ButtonType_Scale, "wechat_takephoto.png", "", [this](Ref*) {
        WeChatSharePop* pop = WeChatSharePop::create();
        if (!pop)
            return;
        pop->setClothesScene(this);
        pop->intView();
        addChild(pop, kShareZOrder);
        pop->setPosition(0, 0);
    });
    shareButton->setPosition(100, 250);
    shareButton->setScale(1.4f);
    addChild(shareButton);
}

void NewClothesScene::setUIVisible(bool visible) {
    // The top bar, counters and share button are not made in role creation, so each pointer is
    // checked before use.
    for (Node* node : std::initializer_list<Node*>{topBar, starButton, heartButton, shareButton})
        if (node)
            node->setVisible(visible);
}

// ---- tabs and table ----------------------------------------------------------------------------------

void NewClothesScene::tabAction(Ref* sender) {
    // A sender that is not a tab group leaves the current tab selected, and the table is just
    // reloaded.
    auto* group = dynamic_cast<TabButtonGroup*>(sender);
    const int next = group ? group->getTabIndex() : curTab;
    // The zoom runs only when the boundary between close-up and normal tabs is crossed. Going from
    // 2 to 0 scales to 1.5 and moves the figure down 300; 0 to 1 does nothing; 1 to 2 scales back
    // to 1 and moves it up 300. The moves are relative, so repeating one without its opposite
    // would push the figure off its place.
    if (isCloseUpTab(next) != isCloseUpTab(curTab) && figure && background) {
        const bool closeUp = isCloseUpTab(next);
        const float scale = closeUp ? 1.5f : 1.0f;
        figure->runAction(Spawn::create(ScaleTo::create(kZoomTime, scale),
                                        MoveBy::create(kZoomTime, Vec2(0, closeUp ? -300.f : 300.f))));
        background->runAction(ScaleTo::create(kZoomTime, scale));
    }
    curTab = next;
    // The new tab's list is picked up through currentList, so curTab has to be updated before this
    // reload.
    if (clothesTable)
        clothesTable->reloadData();
}

// Returns null for a category with nothing listed. The pointer leads into clothesByType, so it
// must not be kept across a rebuild of the lists.
const std::vector<Clothing>* NewClothesScene::currentList() const {
    const auto entry = clothesByType.find(curTab + kFirstCategory);
    return entry == clothesByType.end() ? nullptr : &entry->second;
}

ssize_t NewClothesScene::numberOfCellsInTableView(TableView* table) {
    (void)table;
    const std::vector<Clothing>* list = currentList();
    // The empty case must leave first: size() is unsigned, so subtracting 1 from 0 would wrap to a
    // huge row count.
    if (!list || list->empty())
        return 0;
    // Rounds up to whole rows. If a row held 3, then 6 items would give (6 - 1) / 3 + 1 = 2 rows
    // and 7 would give 3.
    return static_cast<ssize_t>((list->size() - 1) / kItemsPerRow + 1);
}

Size NewClothesScene::tableCellSizeForIndex(TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return Size(400, 150);
}

void NewClothesScene::tableCellTouched(TableView* table, TableViewCell* cell) {
    (void)table;
    (void)cell;
    ENGINE_LOGD(kTag, "table cell touch");
}

TableViewCell* NewClothesScene::tableCellAtIndex(TableView* table, ssize_t idx) {
    // A cell already on show is returned as it is, so a change of outfit or ownership becomes
    // visible only after a reload.
    if (TableViewCell* live = table->cellAtIndex(idx))
        return live;
    TableViewCell* cell = TableViewCell::create();
    const std::vector<Clothing>* list = currentList();
    if (!list)
        return cell;
    const size_t first = static_cast<size_t>(idx) * kItemsPerRow;
    // Cuts the last row at the end of the list. If a row held 3, row 2 of a list of 7 would cover
    // index 6 alone, not 6 to 8.
    const size_t end = std::min(first + kItemsPerRow, list->size());
    for (size_t k = first; k < end; ++k) {
        const Clothing& clothing = (*list)[k];
        BaseButton* button = BaseButton::createButton(ButtonType_Scale, "clothes_blank.png", "", nullptr);
        // Columns are 170 apart, starting at 85: the first three buttons sit at x 85, 255 and 425.
        button->setPosition(static_cast<float>((k % kItemsPerRow) * 170 + 85), 65);
        button->openListProcess();
        // The tag carries the clothing id. itemClickEvent reads it to know what was clicked, and
        // getItemButton searches by it.
        button->setTag(clothing.id);
        cell->addChild(button);
        setItemUI(button, clothing);
    }
    return cell;
}

void NewClothesScene::setItemUI(BaseButton* button, const Clothing& clothing) {
    // Whether an item counts as worn comes from the figure on screen, not from the saved record,
    // so clothes being tried on are highlighted too.
    const bool worn = figure && figure->getCurClotingIdByPartId(clothing.partId) == clothing.id;
    Sprite* frame = frameSprite(worn ? "clothes_act_item.png" : "clothes_def_item.png");
    frame->setName(kItemFrameName);
    button->addChild(frame);
    const Size size = frame->getContentSize();
    Sprite* icon = frameSprite(clothing.icon);
    icon->setName(kItemIconName);
    icon->setPosition(size.width / 2, size.height / 2);
    frame->addChild(icon);

    ItemData* task = clothesTask();
    // With a clothes task, only the item it names is marked. Without one, the items that unlock at
    // exactly the player's level are marked, provided showNewMarks is on.
    const bool marked =
        task ? task->getclothesId() == clothing.id : showNewMarks && clothing.unlockLevel == playerLevel;
    if (marked) {
        Sprite* mark = frameSprite("gantanhao.png");
        mark->setName("new mark");
        mark->setPosition(30, size.height - 40);
        frame->addChild(mark, 10);
    }

    bool owned = false;
    // Role creation leaves owned false and adds no lock or price.
    if (!fromCreateRole) {
        owned = checkAlreadyClothing(clothing.id);
        if (!owned) {
            addItemUIByClothing(frame, clothing);
            // The buy bar shows only on the item being worn, so an item is tried on first and can
            // then be bought. It is looked up by name because locked and unpriced items get no
            // bar.
            if (Node* bar = frame->getChildByName(kBuyBarName))
                bar->setVisible(worn);
        }
    }
    // Ownership overrides the level outside role creation. For a player at level 3, an item of
    // level 5 shakes and refuses when not owned, but can be worn when owned.
    const bool locked = playerLv() < clothing.unlockLevel && (fromCreateRole || !owned);
    if (locked)
        button->setCallback([this](Ref* sender) { lockedAction(dynamic_cast<BaseButton*>(sender)); });
    else
        button->setCallback([this](Ref* sender) { itemClickEvent(sender); });
}

void NewClothesScene::addItemUIByClothing(Node* frame, const Clothing& clothing) {
    const Size size = frame->getContentSize();
    // A locked item shows its lock and level only; returning here keeps the price and the buy bar
    // off it.
    if (playerLv() < clothing.unlockLevel) {
        Sprite* lock = frameSprite("clothes_lock.png");
        lock->setName("lock");
        lock->setPosition(size.width / 2, 23);
        frame->addChild(lock, 10);
        char level[32];
        std::snprintf(level, sizeof level, "LV %d", clothing.unlockLevel);
        Label* label = gameLabel(level, 20, Color3B::BLACK, Vec2(0.5f, 1.0f));
        const Size lockSize = lock->getContentSize();
        label->setPosition(lockSize.width / 2 + 15, lockSize.height / 2 + 10);
        lock->addChild(label);
        return;
    }
    // The star or heart icon announces what a purchase adds, so it is left off items without a
    // currency.
    if (clothing.valueKind != 0 && clothing.currency != 0 && (clothing.valueKind == 1 || clothing.valueKind == 2)) {
        Sprite* addition = frameSprite(clothing.valueKind == 1 ? "icon_star.png" : "icon_love.png");
        addition->setName("addition");
        addition->setPosition(size.width - 33, size.height - 28);
        frame->addChild(addition);
    }
    // Currency 2 is paid from money and 1 from the k value, matching the checks in
    // buyClothesEvent. Any other value has no price, and the item gets neither price tag nor buy
    // bar.
    const char* currencyIcon = clothing.currency == 2   ? "clothes_moneybuy.png"
                               : clothing.currency == 1 ? "clothes_kvbuy.png"
                                                        : nullptr;
    if (!currencyIcon)
        return;
    Sprite* price = frameSprite(currencyIcon);
    price->setName("price");
    price->setPosition(size.width / 2 + 20, 24);
    // One level above the buy bar, which overlaps it, so the price stays readable when the bar is
    // visible.
    frame->addChild(price, 11);
    Label* amount = gameLabel(std::to_string(clothing.price), 18, Color3B::BLACK, Vec2(0.5f, 1.0f));
    amount->setName("price text");
    amount->setPosition(74, price->getContentSize().height / 2 + 9);
    price->addChild(amount);

    // The record is captured by value, so the press does not depend on the list entry still being
    // there.
    BaseButton* bar = BaseButton::createButton(ButtonType_Gray, "clothes_buybar.png", "",
                                               [this, clothing](Ref*) { buyClothes(clothing); });
    bar->setName(kBuyBarName);
    bar->setPosition(size.width / 2, 21);
    frame->addChild(bar, 10);
}

void NewClothesScene::lockedAction(BaseButton* button) {
    if (button) {
        if (Node* frame = button->getChildByName(kItemFrameName)) {
            if (Node* icon = frame->getChildByName(kItemIconName)) {
                const Size size = frame->getContentSize();
                // Stopping the old shake and centring the icon again keeps quick repeated clicks
                // from starting at a shaken position and drifting away.
                icon->stopAllActions();
                icon->setPosition(size.width / 2, size.height / 2);
                icon->runAction(ActionShake::create(0.5f, 5.0f));
            }
        }
    }
    showDialog(text(174));
}

void NewClothesScene::itemClickEvent(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button || !figure)
        return;
    const int id = button->getTag();
    ENGINE_LOGI(kTag, "clothes item click cid=======%d", id);
    // These two ids belong to the guide, which moves on to its step 22 when one of them is
    // clicked.
    if (id == kGuideClothesId || id == kAnyClothesTaskId)
        GuideManager::getInstance()->openGuide(this, GameManager::getInstance()->getcurLocationId(), 22);
    const int gender = figure->getGender();
    const Clothing clothing = SkeletonDataPro::getInstance()->getClotingDataById(id, gender);
    // Only category 6 can be taken off: clicking a worn piece clears its body part. In the other
    // categories a click always puts the item on, even if it is worn already.
    if (clothing.modelType == 6 && figure->getCurClotingIdByPartId(clothing.partId) == id)
        figure->cleanSkeletonByPartId(clothing.partId);
    else
        figure->setSkeletonModelByCId(id, gender);
    // Redraws the rows so that highlights and buy bars follow the figure's new outfit.
    reloadKeepingOffset();
}

void NewClothesScene::reloadKeepingOffset() {
    if (!clothesTable)
        return;
    // The offset is saved and put back without animation, so the list stays where the player had
    // scrolled. This suits callers that leave the number of rows unchanged.
    const Vec2 offset = clothesTable->getContentOffset();
    clothesTable->reloadData();
    clothesTable->setContentOffset(offset, false);
}

BaseButton* NewClothesScene::getItemButton(int clothingId) const {
    if (!clothesTable)
        return nullptr;
    // Searches only the cells currently live in the table, so an item scrolled out of view, or on
    // another tab, gives null.
    for (ssize_t idx : clothesTable->getLiveIndexes()) {
        TableViewCell* cell = clothesTable->cellAtIndex(idx);
        for (Node* child : cell->getChildren())
            if (child->getTag() == clothingId)
                if (auto* button = dynamic_cast<BaseButton*>(child))
                    return button;
    }
    return nullptr;
}

void NewClothesScene::onUserDataChange(UserData* data) {
    // Role creation has no counters to refresh.
    if (fromCreateRole || !data)
        return;
    if (starLabel)
        starLabel->setString(std::to_string(data->getstar()));
    if (heartLabel)
        heartLabel->setString(std::to_string(data->getheart()));
}

void NewClothesScene::onExit() {
    GameScene::onExit();
    // Credits drops still falling when the scene goes away by some path other than leaveTo. After
    // leaveTo, drops already collected have left the list and are not credited again.
    collectAll();
}

// ---- buying ------------------------------------------------------------------------------------------

void NewClothesScene::buyClothes(const Clothing& clothing) {
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
    // The confirm callback receives only a node, so the chosen item is kept here until the player
    // answers.
    clothingToBuy = clothing;
    const std::string currency = text(clothing.currency == 2 ? 175 : 176);
    char content[256];
    // The message is cut to 255 characters if the texts are longer, since snprintf respects the
    // buffer size and terminates it.
    std::snprintf(content, sizeof content, "%s%d %s%s", text(178).c_str(), clothing.price, currency.c_str(),
                  text(179).c_str());
    WarnPopup* pop = WarnPopup::create();
    if (!pop)
        return;
    pop->initView(Size(601, 376), false);
    pop->setShowInfor(text(177).c_str(), content);
    pop->setCallbackFunc(this, static_cast<WarnPopup::ConfirmSelector>(&NewClothesScene::buyClothesEvent));
    pop->show(this, PopAction_Scale);
}

void NewClothesScene::buyClothesEvent(Node* sender) {
    (void)sender;
    SoundCtrl::getInstance()->playEffect(Effect_BuyClothes, false);
    const UserData* record = UserDB::getInstance()->getUserData();
    // The balance is read at confirmation, not when the popup opened, and having exactly the price
    // is enough. Only a shortage of money also makes the figure angry. A currency other than 1 or
    // 2 sends nothing.
    if (clothingToBuy.currency == 2) {
        if (record->getmoney() < clothingToBuy.price) {
            showAlert(text(180), text(181), nullptr, 1, true);
            if (figure)
                figure->triggerAngry();
            return;
        }
        requestBuyEvent(clothingToBuy.id);
    } else if (clothingToBuy.currency == 1) {
        if (record->getkValue() < clothingToBuy.price) {
            showAlert(text(182), text(183), nullptr, 1, true);
            return;
        }
        requestBuyEvent(clothingToBuy.id);
    }
}

void NewClothesScene::requestBuyEvent(int clothingId) {
    requestBuyEvent(std::vector<int>{clothingId}, true);
}

void NewClothesScene::requestBuyEvent(const std::vector<int>& clothingIds, bool single) {
    // Set before the request goes out, because onBuyClothesResp relies on it to tell a purchase
    // made from the list from one made on submit.
    singleBuy = single;
    HandlerGame::getInstance()->requestBuyClothes(clothingIds);
}

void NewClothesScene::sumbitHandle(Ref* sender) {
    (void)sender;
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
    // Starts from an empty list so that items from an earlier, abandoned submit are not bought
    // along with this one.
    buyList.clear();
    if (!figure)
        return;
    const int gender = figure->getGender();
    UserDB* user = UserDB::getInstance();
    for (const auto& worn : figure->getCurClothesData()) {
        // A negative id is not a garment to look up, so that body part is passed over.
        if (worn.second < 0)
            continue;
        const Clothing clothing = SkeletonDataPro::getInstance()->getClotingDataById(worn.second, gender);
        // Only worn items that have a currency and are not owned need paying for; free ones pass
        // without a purchase.
        if (clothing.currency >= 1 && !user->checkHasOwndClothes(clothing.id))
            buyList.push_back(clothing);
    }
    // Anything unpaid stops the submit here, and outBuyColthes continues from the player's answer.
    if (!buyList.empty()) {
        showAlert(
            text(168), text(169), [this](BasePop* pop, _PopEventType event) { outBuyColthes(pop, event); }, 3, true);
        return;
    }
    // The outfit goes back to the role creation scene and the player record is left alone.
    if (fromCreateRole) {
        backToCreateRole(figure->getDecorationStr());
        return;
    }
    // Must come before taskComplete, which reads the outfit from the record rather than from the
    // figure.
    user->getUserData()->setclothes(figure->getDecorationStr());
    taskComplete();
}

void NewClothesScene::outBuyColthes(BasePop* pop, _PopEventType event) {
    (void)pop;
    // Cancel leaves the screen without saving the outfit. Any answer other than cancel or OK keeps
    // the player here with the clothes still on.
    if (event == PopEvent_Cancel) {
        leaveTo(-1);
        return;
    }
    if (event != PopEvent_OK)
        return;
    // Prices are summed per currency in a wide type, so many items cannot overflow int. Items
    // costing 300 and 200 in currency 2 and 10 in currency 1 give 500 and 10.
    long long moneySum = 0;
    long long premiumSum = 0;
    for (const Clothing& clothing : buyList) {
        if (clothing.currency == 2)
            moneySum += clothing.price;
        else if (clothing.currency == 1)
            premiumSum += clothing.price;
    }
    const UserData* record = UserDB::getInstance()->getUserData();
    auto toShop = [this](BasePop*, _PopEventType answer) {
        if (answer == PopEvent_OK)
            leaveTo(GameManager::kRechargeShop);
    };
    GameManager* manager = GameManager::getInstance();
    // Both totals must be covered before anything is bought. If both fall short, only the k value
    // shop is offered, as it is checked first. The shop type is set before the prompt so that it
    // is in place when leaveTo opens the shop.
    if (record->getkValue() < premiumSum) {
        manager->setshopType(1);
        showAlert(text(164), text(165), toShop, 2, true);
        return;
    }
    if (record->getmoney() < moneySum) {
        manager->setshopType(2);
        showAlert(text(166), text(167), toShop, 2, true);
        return;
    }
    SoundCtrl::getInstance()->playEffect(Effect_BuyClothes, false);
    std::vector<int> ids;
    for (const Clothing& clothing : buyList)
        ids.push_back(clothing.id);
    // False marks this as the submit purchase, so a successful reply saves the outfit and leaves.
    requestBuyEvent(ids, false);
}

void NewClothesScene::onBuyClothesResp(protodata::BuyClothesResponse* response) {
    ENGINE_LOGI(kTag, "on buy clothes ");
    if (!response)
        return;
    // A refusal changes no ownership, amounts or outfit, and the player stays on the screen.
    if (response->issuccess() != 1) {
        showAlert("", "buy clothes error!", nullptr, 2, true);
        return;
    }
    UserDB* user = UserDB::getInstance();
    // Only what the reply carries: an absent field would read as zero and go up with the next sync.
    if (response->has_clothes())
        user->setClothesOwnd(response->clothes());
    AmountLedger::ServerAmounts amounts;
    if (response->has_money())
        amounts.value[AmountLedger::Money] = response->money();
    if (response->has_kvalue())
        amounts.value[AmountLedger::KValue] = response->kvalue();
    user->applyServerAmounts(amounts);
    // The counts grow only as the drops are collected: drops still falling are already part of the totals.
    const long long starGain =
        static_cast<long long>(response->star()) - user->getStar() - uncollectedValue(FallType_Star);
    const long long heartGain =
        static_cast<long long>(response->heart()) - user->getHeart() - uncollectedValue(FallType_Heart);
    // With 100 stars counted, 5 still falling and 112 in the reply, the gain is 112 - 100 - 5 = 7,
    // so the falling drops are not awarded twice. The clamp keeps the narrowing to int in range;
    // zero and negative gains are dropped by buyOKAdditionSet.
    buyOKAdditionSet(1, static_cast<int>(std::max<long long>(std::min<long long>(starGain, INT_MAX), INT_MIN)));
    buyOKAdditionSet(2, static_cast<int>(std::max<long long>(std::min<long long>(heartGain, INT_MAX), INT_MIN)));
    // A single purchase keeps the screen open. The redraw removes the price and buy bar, because
    // ownership was updated above.
    if (singleBuy) {
        reloadKeepingOffset();
        return;
    }
    // The worn items were bought by this reply, so the outfit can now be stored, and it must be
    // stored before taskComplete reads it.
    if (figure)
        user->getUserData()->setclothes(figure->getDecorationStr());
    taskComplete();
}

void NewClothesScene::buyOKAdditionSet(int additionType, int amount) {
    if (amount <= 0)
        return;
    // The server has counted the rise already: the drops only show it, and the roles that go up meanwhile carry it.
    if (additionType == 1) {
        MainAchieveDB::getInstance()->growAchieve(AchieveType_Kind1, amount);
        // The amount is recorded as owed before the drop exists, so collectRes has something to
        // settle when the drop is collected.
        UserDB::getInstance()->oweAmount(AmountLedger::Star, amount);
        createFallCollect(FallType_Star, amount, fallNode);
    } else if (additionType == 2) {
        MainAchieveDB::getInstance()->growAchieve(AchieveType_Kind2, amount);
        UserDB::getInstance()->oweAmount(AmountLedger::Heart, amount);
        createFallCollect(FallType_Heart, amount, fallNode);
    }
}

// ---- rewards -----------------------------------------------------------------------------------------

void NewClothesScene::createFallCollect(_FallType type, int value, Node* source) {
    if (!source)
        return;
    FallCollect* drop = FallCollect::create();
    if (!drop)
        return;
    // The drop calls back into collectRes when collected; that callback is what credits the value.
    drop->setData(type, value, source->getPosition(), source->getParent(), [this](Ref* sender) { collectRes(sender); });
    // The list tracks plain pointers without owning them. collectRes takes each one out again.
    fallCollects.push_back(drop);
}

void NewClothesScene::collectRes(Ref* sender) {
    auto* drop = dynamic_cast<FallCollect*>(sender);
    if (!drop)
        return;
    UserDB* user = UserDB::getInstance();
    const int value = drop->getfallValue();
    // Ordinary kinds are added to the player's amounts, whereas stars and hearts settle what
    // buyOKAdditionSet recorded as owed. Adding those directly would count them on top of the
    // server's total.
    switch (drop->getfallType()) {
    case FallType_Money:
        user->addMoney(value);
        break;
    case FallType_Exp:
        user->addExp(value);
        break;
    case FallType_Stamina:
        user->addStamina(value, true);
        break;
    case FallType_KValue:
        user->addKValue(value);
        break;
    case FallType_Star:
        // A purchase's stars and hearts: the server has counted them in its role already.
        user->collectOwed(AmountLedger::Star, value);
        break;
    case FallType_Heart:
        user->collectOwed(AmountLedger::Heart, value);
        break;
    default:
        break;
    }
    // Once credited, the drop leaves the list, so neither uncollectedValue nor collectAll meets it
    // again. A drop that is not in the list changes nothing.
    fallCollects.erase(std::remove(fallCollects.begin(), fallCollects.end(), drop), fallCollects.end());
}

void NewClothesScene::collectAll() {
    // Loops over a copy because collecting can run collectRes, which erases from fallCollects and
    // would invalidate the iterators.
    const std::vector<FallCollect*> drops = fallCollects;
    for (FallCollect* drop : drops)
        drop->collect();
}

int NewClothesScene::uncollectedValue(_FallType type) const {
    long long sum = 0;
    for (const FallCollect* drop : fallCollects)
        if (drop->getfallType() == type && !drop->isCollected())
            sum += drop->getfallValue();
    // Summed in a wide type and capped, so a very large total becomes INT_MAX instead of wrapping
    // negative.
    return static_cast<int>(std::min<long long>(sum, INT_MAX));
}

// ---- task --------------------------------------------------------------------------------------------

void NewClothesScene::taskComplete() {
    ItemData* task = MainTaskManagement::getInstance()->getCurItemData();
    // Reads the outfit from the player record, so callers store the new one first.
    const std::vector<int> worn =
        idsOf(Tools::getDelimitedVec(UserDB::getInstance()->getUserData()->getclothes(), ","));
    if (task && task->gettaskType() == MainTaskType_Clothes) {
        const int wanted = task->getclothesId();
        bool done = false;
        // A task that names an item is done when that item, or the one with id kAnyClothesTaskId,
        // is worn.
        if (wanted != 0) {
            done = std::any_of(worn.begin(), worn.end(),
                               [wanted](int id) { return id == wanted || id == kAnyClothesTaskId; });
        } else {
            const std::vector<int> entry = idsOf(entryClothesIds);
            // With no item named, any change from the entry outfit will do. From 3,8,12 to 3,8,15
            // counts because 15 is new, and to 3,8 because the size differs; 12,3,8 is the same
            // outfit in another order and does not count.
            done = worn.size() != entry.size() || std::any_of(worn.begin(), worn.end(), [&entry](int id) {
                       return std::find(entry.begin(), entry.end(), id) == entry.end();
                   });
        }
        if (done)
            MainTaskManagement::getInstance()->completeChildTask();
    }
    // The screen is left whether or not the task was completed.
    leaveTo(-1);
}

void NewClothesScene::leaveTo(int locationId) {
    // Collected before the move, so values still falling are credited while the scene is in place.
    // Ordinary exits pass -1 as the location, and the recharge shop passes its own id.
    collectAll();
    GameManager* manager = GameManager::getInstance();
    manager->gotoLocation(2, locationId, manager->getpointerTaskType(), false, 0, 0);
}

// ---- leaving -----------------------------------------------------------------------------------------

void NewClothesScene::closeHandle(Ref* sender) {
    (void)sender;
    ENGINE_LOGI(kTag, "close btn click");
    // Closing discards what was tried on: role creation gets the entry outfit back, and otherwise
    // the record is left unwritten.
    if (fromCreateRole)
        backToCreateRole(entryOutfit);
    else
        backToLocation();
}

void NewClothesScene::backToCreateRole(const std::string& outfit) {
    NewCreateRoleScene* roleScene = NewCreateRoleScene::createGameScene();
    if (!roleScene || !figure)
        return;
    // The new scene's figure is set up before the switch, with the current gender and whichever
    // outfit the caller chose: the worn one on submit, the entry one on close.
    roleScene->initUserModel(figure->getGender(), outfit);
    Director::getInstance()->replaceScene(roleScene->getScene());
}

void NewClothesScene::backToLocation() {
    leaveTo(-1);
}
