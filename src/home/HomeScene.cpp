/*
 * Builds the game screen for one location and passes the calls of tasks, talks and bars on to its
 * children. The constructor registers for player and network news, init links the managers to this
 * scene, and setData stores the location before initView adds the bars and setSceneryId picks the
 * scenery layer. Later calls work through the child pointers stored on that path; when a target is
 * missing the call is skipped, but the counters and record lists are still filled. openTalk and
 * closeTalk are a pair: the first takes the task bar and bottom bar away, the second brings them
 * back.
 */
#include "src/home/HomeScene.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/GameManager.h"
#include "src/app/ProData.h"
#include "src/figure/UserSkeletonModel.h"
#include "src/home/BottomBar.h"
#include "src/home/TopBar.h"
#include "src/scenery/BranchTaskManager.h"
#include "src/scenery/PeoplePositionManager.h"
#include "src/scenery/PlaceNameBar.h"
#include "src/scenery/SceneryBarLayer.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/scenery/SceneryWorkLayer.h"
#include "src/scenery/VisitApartmentLayer.h"
#include "src/social/BadgePop.h"
#include "src/store/GameStoryDB.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/TalkDirectData.h"
#include "src/store/TextDB.h"
#include "src/store/UserData.h"
#include "src/store/VisitUserDB.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/ShowRoom.h"
#include "src/task/TaskBar.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "HomeScene";

engine::Size windowSize() {
    return engine::Director::getInstance()->getWinSize();
}

// Whether any of the talks takes place at `location`.
bool talksAt(const std::vector<TalkDirectData*>& talks, int location) {
    // Null entries are skipped, and an empty list gives false.
    for (const TalkDirectData* talk : talks) {
        if (talk && talk->getlocationId() == location)
            return true;
    }
    return false;
}
} // namespace

HomeScene* HomeScene::create() {
    return engine::createWithInit(new HomeScene);
}

HomeScene* HomeScene::createGameScene() {
    HomeScene* layer = create();
    // Checked before the physics scene is made, so a failed set-up leaves no empty scene behind.
    if (!layer)
        return nullptr;
    // The falling collectibles fall in the scene's physics world.
    engine::Scene* scene = engine::Scene::createWithPhysics();
    scene->addChild(layer);
    return layer;
}

HomeScene::HomeScene() {
    // Both registrations are undone in the destructor; without that the two would keep a pointer
    // to a deleted scene.
    UserDB::getInstance()->registerListener(this);
    HandlerGame::getInstance()->registerListener(this);
}

// A newer home scene may have registered already: only links that still point here are cleared.
HomeScene::~HomeScene() {
    // getExisting may give null, so a manager that does not exist is passed over here instead of
    // being made during teardown.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    UserDB::getInstance()->releaseListener(this);
    if (MainTaskManagement* main = MainTaskManagement::getExisting()) {
        if (main->getHomeScene() == this)
            main->setHomeScene(nullptr);
    }
    if (TriggerTaskVecManager* set = TriggerTaskVecManager::getExisting()) {
        if (set->getHomeScene() == this)
            set->setHomeScene(nullptr);
    }
    if (BranchTaskManager* branch = BranchTaskManager::getExisting()) {
        if (branch->getHomeScene() == this)
            branch->setHomeScene(nullptr);
    }
    if (PeoplePositionManager* people = PeoplePositionManager::getExisting()) {
        if (people->getHomeScene() == this)
            people->setHomeScene(nullptr);
    }
}

bool HomeScene::init() {
    if (!GameScene::init())
        return false;
    setName("home scene");
    // The icons of the drops and the lock and star pictures of the scenery's buttons; the bars and their pops; the
    // task bar, progress strip and goals pop; the guide overlay; the talk bubbles and the level-up pop.
    for (const char* sheet : kSheets) {
        const std::string icons = GameManager::getInstance()->getresPath() + sheet;
        // A sheet that is not in the resource folder is skipped and the loop goes on with the next
        // one.
        if (engine::FileUtils::getInstance()->exists(icons))
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(icons);
    }
    // A failed base set-up has returned by now, so the managers are not pointed at a scene that
    // could not be built.
    BranchTaskManager::getInstance()->setHomeScene(this);
    PeoplePositionManager::getInstance()->setHomeScene(this);
    MainTaskManagement::getInstance()->setHomeScene(this);
    TriggerTaskVecManager::getInstance()->setHomeScene(this);
    // The presets are written at every init while the main task id is below 2, so a position
    // stored under the same key in between goes back to -1540.
    if (UserDB::getInstance()->getMainTaskId() < 2) {
        // First run: the first street opens at its far end and the first home's flag is set.
        engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
        store->setInt("cityPosX_" + std::to_string(10), -1540);
        GameStoryDB::getInstance()->addHome(12);
        store->setBool("house" + std::to_string(31), true);
        store->flush();
    }
    return true;
}

void HomeScene::setData(int location, PointerTaskType type) {
    // The location, scenery id and task type must be stored before initView, because setSceneryId
    // reads m_locationid and pointerType to choose the layer.
    m_locationid = location;
    sceneryId = LocationDB::getInstance()->getSceneryId(location);
    pointerType = type;
    initView();
}

void HomeScene::initView() {
    const engine::Size win = windowSize();
    GameManager* manager = GameManager::getInstance();
    // Added without a z-order of its own, so the scenery at 3 and the bars at 6 and 7 cover it.
    addChild(engine::LayerColor::create(engine::Color4B(136, 203, 255, 255), win.width, win.height));

    topBar = TopBar::create();
    if (topBar) {
        topBar->sethomeScene(this);
        addChild(topBar, kBarZOrder);
        topBar->setPosition(0, win.height);
    }
    if (!manager->getCurVisitOtherPeopleApartment()) {
        if (BottomBar* bar = BottomBar::create()) {
            addChild(bar, kBarZOrder);
            bar->setHomeScene(this);
            bar->setPosition(win.width, 10);
            // The setter just stores the pointer, which is enough because the bar has already been
            // added and linked. On a visit bottomBar stays null, and the methods that use it test
            // for that.
            setM_BottomBar(bar);
        }
    }
    placeNameBar = PlaceNameBar::create();
    if (placeNameBar) {
        placeNameBar->setHomescene(this);
        placeNameBar->initView();
        addChild(placeNameBar, kBarZOrder);
        // The flag may have been changed by setPlaseNameVisible before the bar existed; it takes
        // effect here.
        placeNameBar->setVisible(getShowName());
    }
    createMenu();
    // The scenery comes last: when its layer is built the bars are in place and can be reached
    // through this scene. Its lower z-order still puts it behind them.
    setSceneryId(sceneryId);
}

bool HomeScene::getIsInMainTask() const {
    const UserData* user = UserDB::getInstance()->getUserData(0);
    const int main = user->getcur_main_task_id();
    const int child = user->getcur_child_task_id();
    const int location = user->getcur_location();
    MainTaskDB* tasks = MainTaskDB::getInstance();
    // A main task id past the last one means there is no current task. With 80 tasks, id 81 ends
    // here.
    if (tasks->getMainTaskCount() < main)
        return false;
    MainTaskData* task = tasks->getItem(main);
    if (!task)
        return false;
    // A negative child id means that no step has begun, so the task's start talks are tested. From
    // 0 up it is an index into the steps: with 3 steps, 2 is the last, and 3 gives false without
    // falling back to the start talks.
    if (child >= 0) {
        const std::vector<ItemData*> items = task->getTaskVec();
        if (static_cast<size_t>(child) < items.size() && items[static_cast<size_t>(child)])
            return talksAt(items[static_cast<size_t>(child)]->getspeakDataVec(), location);
        return false;
    }
    return talksAt(task->getStartDataVec(), location);
}

// Takes the scenery id from the argument but the scenery type from m_locationid, so the location
// must be set first. Type 3 gives the bar scenery and type 4 the work scenery when no task
// applies; a task replaces either with the task scenery.
void HomeScene::setSceneryId(int id) {
    ENGINE_LOGI(kTag, "m_locationid %d", m_locationid);
    ENGINE_LOGI(kTag, "-----------------HomeScene::setSceneryId--------------------");
    GameManager* manager = GameManager::getInstance();
    const int type = LocationDB::getInstance()->getSceneryType(m_locationid);
    SceneryLayer* layer = nullptr;
    std::vector<std::string> furniture;
    std::vector<int> garbage;
    if (manager->getCurVisitOtherPeopleApartment()) {
        // A visited home is drawn from the visited player's furniture and garbage. The task
        // conditions are not tested in this branch.
        layer = VisitApartmentLayer::create();
        VisitUserDB* visit = VisitUserDB::getInstance();
        furniture = Tools::getDelimitedVec(visit->getFurnitureOwned(), ",", false);
        garbage = visit->getGarbageIdVec();
    } else {
        UserDB* user = UserDB::getInstance();
        furniture = Tools::getDelimitedVec(user->getfurnitureOwnd(), ",", false);
        garbage = user->getgarbageIds();
        // Tested in this order, stopping at the first that holds.
        const bool task = pointerType == 0 || getIsInMainTask() || pointerType == 2 || pointerType == 1 ||
                          TriggerTaskVecManager::getInstance()->getCurSceneHaveItem(m_locationid);
        if (type == 3) {
            layer = task ? static_cast<SceneryLayer*>(SceneryTaskLayer::create()) : SceneryBarLayer::create();
        } else if (type == 4) {
            layer = task ? static_cast<SceneryLayer*>(SceneryTaskLayer::create()) : SceneryWorkLayer::create();
        } else if (type == 7) {
            // Type 7 is a bar without a task, as type 3 is, but it has one exception among the
            // task cases, tested before the general one.
            if (!task) {
                layer = SceneryBarLayer::create();
            } else if (user->getMainTaskId() == 80 && m_locationid == 22 && pointerType != 2) {
                // The date of main task 80 at location 22.
                manager->setpointerTaskType(3);
                // The bar scenery is used although a task applies. Just the manager's task type
                // becomes 3; pointerType in this scene keeps the value it was entered with.
                layer = SceneryBarLayer::create();
            } else {
                layer = SceneryTaskLayer::create();
            }
        } else {
            // Every other scenery type gets the task scenery, whether or not a task applies.
            layer = SceneryTaskLayer::create();
        }
    }
    // Returning here leaves scenery as it was, null on the first call, and also skips the purchase
    // alert.
    if (!layer) {
        ENGINE_LOGE(kTag, "no scenery layer for location %d", m_locationid);
        return;
    }
    // The scene and location are handed over before setScenery builds the content, so both can be
    // read while it is being built.
    layer->setHomeScene(this);
    layer->setlocationId(m_locationid);
    layer->setScenery(id, furniture, garbage);
    addChild(layer, kSceneryZOrder);
    setCurCity(layer);

    if (manager->isPopSuccess()) {
        const std::string text = TextDB::getInstance()->getStringById(kPurchaseText);
        // The same text serves as title and content, and no callback is given, so closing the
        // alert has no effect on this scene.
        showAlert(text, text, nullptr, 1, true);
    }
}

// ---- task bar ----------------------------------------------------------------------------------

void HomeScene::createMenu() {
    if (taskBar)
        return;
    taskBar = TaskBar::create();
    if (!taskBar)
        return;
    addChild(taskBar.get(), kTaskBarZOrder);
    taskBar->setHomeScene(this);
    // The bar sits 30 from the left edge and 80 below the top: in a window 640 high its y is 560.
    taskBar->setPosition(30, windowSize().height - 80);
}

void HomeScene::createTaskBar() {
    // Counts the requests, including one for which no bar could be made.
    ++taskBarBuilds;
    createMenu();
    // Held for the call: a rebuild may come from inside one of the bar's items.
    if (const engine::RefPtr<TaskBar> bar = taskBar)
        bar->createTaskBarShow();
}

void HomeScene::removeMenu() {
    if (!taskBar)
        return;
    // Taken out of the tree before the reference is dropped, so the bar is still alive while it
    // leaves its parent. The null pointer then lets createMenu build a new one.
    taskBar->removeFromParent();
    taskBar = nullptr;
}

void HomeScene::refreshTaskItemState(_taskType type, int taskId) {
    refreshedTaskItems.emplace_back(type, taskId);
    if (const engine::RefPtr<TaskBar> bar = taskBar)
        bar->refreshTaskItem(type, taskId);
}

void HomeScene::openTaskItemShow(_taskType type, int taskId) {
    if (taskBar)
        taskBar->openMenu(type, taskId);
}

void HomeScene::closeAllMenu() {
    ++menuCloses;
    // The tap flag is cleared even when there is no task bar, as during a talk.
    GameManager::getInstance()->setCurClickTaskBar(false);
    if (taskBar)
        taskBar->closeAllMenu();
}

// ---- bottom bar --------------------------------------------------------------------------------

void HomeScene::setBottomBarVisible(bool visible) {
    // MoveBy is relative, so the move must run once per change. Without this test two hides in a
    // row would put the bar 300 down, and one show would bring it back by just 150.
    if (!bottomBar || bottomBarShown == visible)
        return;
    bottomBarShown = visible;
    if (visible) {
        bottomBar->setVisible(true);
        bottomBar->runAction(engine::MoveBy::create(kBottomBarSlideTime, engine::Vec2(0, kBottomBarSlide)));
        GuideManager::getInstance()->openGuide(this, GameManager::getInstance()->getcurLocationId(), 41);
    } else {
        bottomBar->runAction(engine::MoveBy::create(kBottomBarSlideTime, engine::Vec2(0, -kBottomBarSlide)));
        // The bar disappears at once; the move still matters because the next show adds the same
        // 150 and must end at the starting place.
        bottomBar->setVisible(false);
    }
}

void HomeScene::setExclamatoryMarkClothVisible(bool visible) {
    exclamatoryMarkCloth = visible;
    if (bottomBar)
        bottomBar->setExclamatoryMarkClothVisible(visible);
}

void HomeScene::openPhonePop() {
    closeAllMenu();
    if (bottomBar)
        bottomBar->openPhonePop();
}

void HomeScene::openTaskPop() {
    closeAllMenu();
    ++taskPopRequests;
    // Held for the call: the pop's set-up may change the bars.
    if (const engine::RefPtr<BottomBar> bar = bottomBar)
        bar->openTaskPop();
}

void HomeScene::setBottomBar(BottomBar* bar) {
    // Setting the same bar again must stop here, or the lines below would take it out of the tree.
    // Null is accepted and just removes the current bar.
    if (bottomBar == bar)
        return;
    if (bottomBar)
        bottomBar->removeFromParent();
    bottomBar = bar;
    if (!bar)
        return;
    bar->setHomeScene(this);
    // A bar that already has a parent stays where it is and is just linked to this scene.
    if (!bar->getParent())
        addChild(bar, kBarZOrder);
}

void HomeScene::refreshBottomBar() {
    if (bottomBar)
        bottomBar->refrushBtnEnabled();
}

// ---- place-name bar ----------------------------------------------------------------------------

void HomeScene::setPlaseNameVisible(bool visible) {
    if (placeNameBar)
        placeNameBar->setVisible(visible);
    // Stored even without a bar, so that initView can apply it when it creates one.
    setShowName(visible);
}

void HomeScene::setPlaceName(const std::string& name) {
    if (placeNameBar)
        placeNameBar->setPlaceName(name);
}

// ---- scenery -----------------------------------------------------------------------------------

void HomeScene::openTalk(SceneryNode* speaker, float offsetX) {
    openedTalks.push_back({speaker, offsetX});
    // The task bar is removed, not hidden; closeTalk gets a new one from createMenu.
    removeMenu();
    if (bottomBar)
        bottomBar->setCanTouch(false);
    setHaveTalkIsOpen(true);
    // Just a scenery that can scroll is moved to the speaker. For any other kind, or none, the
    // cast gives null and the rest of the opening still happens.
    if (auto* moving = dynamic_cast<SceneryMoveLayer*>(scenery))
        moving->locationSceneryNode(speaker, offsetX);
    setBottomBarVisible(false);
    GuideManager::getInstance()->openGuide(this, m_locationid, 2);
    GuideManager::getInstance()->openGuide(this, m_locationid, 28);
}

void HomeScene::closeTalk() {
    ++closedTalks;
    createMenu();
    if (bottomBar)
        bottomBar->setCanTouch(true);
    setHaveTalkIsOpen(false);
    if (auto* moving = dynamic_cast<SceneryMoveLayer*>(scenery))
        moving->exitLocation();
    // This also offers guide step 41, but just if the bar was really hidden; otherwise the call
    // returns early.
    setBottomBarVisible(true);
}

void HomeScene::createFallCollect(_FallType type, int value, const engine::Vec2& worldPosition) {
    // Recorded before the scenery is asked, so a drop is listed even when there is no layer to
    // show it.
    fallDrops.push_back({type, value, worldPosition});
    if (scenery)
        scenery->createFallCollect(type, value, worldPosition, false);
}

void HomeScene::collectAll() {
    if (scenery)
        scenery->collectAll();
}

void HomeScene::scollToPostionX(float x) {
    if (auto* moving = dynamic_cast<SceneryMoveLayer*>(scenery))
        moving->scollToPostionX(x);
}

void HomeScene::leadAngry() {
    // The reaction is counted even if the scenery has no lead figure to show it.
    ++angryReactions;
    if (scenery) {
        if (UserSkeletonModel* lead = scenery->getLeadPerson())
            lead->triggerAngry();
    }
}

void HomeScene::leadHappy() {
    ++happyReactions;
    if (scenery) {
        if (UserSkeletonModel* lead = scenery->getLeadPerson())
            lead->triggerHappy();
    }
}

// ---- pops and screenshots ----------------------------------------------------------------------

ShowRoom* HomeScene::popShowRoom(const std::string& title, const std::string& content, const std::string& reward) {
    ShowRoom* show = ShowRoom::create();
    if (!show)
        return nullptr;
    show->openShowRoom(title, content, reward);
    addChild(show, kBarZOrder);
    return show;
}

void HomeScene::runGetMedalAction(const ProData* pro, const std::string& image) {
    (void)image;
    BadgePop* card = BadgePop::create();
    if (!card)
        return;
    card->show(this, PopAction_Scale);
    // The card's view is built before a medal is selected in it. Without a progress record the
    // card opens with no selection from here.
    card->initView(nullptr);
    if (pro)
        card->getMedal(pro->medalId);
}

std::vector<ControlNodeState> HomeScene::setUIVisible(bool visible) {
    std::vector<ControlNodeState> states;
    for (engine::Node* child : getChildren()) {
        if (child == scenery)
            continue;
        // The state holds a reference, so a child removed in the meantime can still be examined by
        // setUIReturnBack. The old visibility is read before it is overwritten: a bar hidden by a
        // talk is recorded as false and goes back to false.
        states.push_back({engine::RefPtr<engine::Node>(child), child->isVisible()});
        child->setVisible(visible);
    }
    return states;
}

void HomeScene::setUIReturnBack(const std::vector<ControlNodeState>& states) {
    for (const ControlNodeState& state : states) {
        // A child that has left this scene, or moved to another parent, keeps its present
        // visibility.
        if (state.node && state.node->getParent() == this)
            state.node->setVisible(state.visible);
    }
}

void HomeScene::onUserDataChangeError(UserDataChangeErrType kind) {
    struct Offer {
        int title;
        int content;
        int shopType;
    };
    Offer offer{};
    switch (kind) {
    case UserDataChangeErr_Money:
        offer = {157, 158, 2};
        break;
    case UserDataChangeErr_Stamina:
        offer = {158, 159, 3};
        break;
    case UserDataChangeErr_KValue:
        offer = {157, 160, 1};
        break;
    // Other kinds of error show no alert and leave the stored shop type alone.
    default:
        return;
    }
    TextDB* texts = TextDB::getInstance();
    showAlert(
        texts->getStringById(offer.title), texts->getStringById(offer.content),
        [this](BasePop* pop, _PopEventType event) { shopHandle(pop, event); }, 2, true);
    // The shop type is stored when the alert is opened, not when it is confirmed, so it is ready
    // by the time shopHandle goes to the shop.
    GameManager::getInstance()->setshopType(offer.shopType);
}

void HomeScene::shopHandle(BasePop* pop, _PopEventType event) {
    (void)pop;
    // Any other event leaves the player at the present location.
    if (event != PopEvent_OK)
        return;
    GameManager* manager = GameManager::getInstance();
    manager->gotoLocation(2, GameManager::kRechargeShop, manager->getpointerTaskType(), false, 0, 0);
}
