/*
 * Routes the player between locations and keeps state that the screens share. gotoLocation records
 * a change and passes it to fadeScene or fadeEnd; fadeEnd drops the old location's resources,
 * updates the current ids and shows NetCheckScene, and toLocation builds the target screen under a
 * fading cover. Beside the routing it loads scenery sheets and music, offers the resource
 * download, queues pop-ups, progress notes and rewards, and rolls the payouts of collectibles.
 * resetGameData returns the player's part of this state to its start.
 */
#include "src/app/GameManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/WallClock.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "proto/base.data.pb.h"
#include "src/app/TimeManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "src/figure/ClothesDataFileManager.h"
#include "src/home/HomeScene.h"
#include "src/home/NetCheckScene.h"
#include "src/home/SettingScene.h"
#include "src/login/LoadResScene.h"
#include "src/res/ResPathManager.h"
#include "src/scenery/BranchTaskManager.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/People.h"
#include "src/scenery/PeoplePositionManager.h"
#include "src/scenery/RewardShellManager.h"
#include "src/shop/NewClothesScene.h"
#include "src/shop/RechargeShop.h"
#include "src/store/BaseDB.h"
#include "src/store/DateAndWorkMaster.h"
#include "src/store/FeedDB.h"
#include "src/store/FriendDB.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainAchieveDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/VisitUserDB.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/ManagerTaskMenu.h"
#include "src/task/MenuStatueManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/GameScene.h"
#include "src/ui/SceneMusicManager.h"
#include "src/ui/SoundCtrl.h"
#include "src/util/Tools.h"

using namespace engine;

namespace {
const char* const kTag = "GameManager";
// The live instance, set by the constructor and cleared by the destructor, so getExisting can
// answer null instead of creating a manager.
GameManager* g_live = nullptr;

KeyValueStore* store() {
    return KeyValueStore::getInstance();
}

// The path without its ending: scenery 12 gives scene/scenery_12 under the resource path, and the
// callers append .png, .plist or the m variants.
std::string sheetBase(int sceneryId) {
    return GameManager::getInstance()->getresPath() + "scene/scenery_" + std::to_string(sceneryId);
}
} // namespace

GameManager* GameManager::getInstance() {
    return processSingleton<GameManager>();
}

GameManager* GameManager::getExisting() {
    return g_live;
}

GameManager::GameManager() : resPath(ResPathManager::getInstance()->getAppPath()) {
    g_live = this;
}

GameManager::~GameManager() {
    // Another instance may have registered itself since; its pointer must not be cleared here.
    if (g_live == this)
        g_live = nullptr;
}

// Number 4 gives usekey4. The keys name entries on the device, so a changed format would lose the
// stored values.
std::string GameManager::useKey(int number) {
    char key[32];
    std::snprintf(key, sizeof key, "usekey%d", number);
    return key;
}

// --- routing ---

void GameManager::gotoLocation(SceneChangeType changeType, int locationId, PointerTaskType pointerType, bool isAnimate,
                               int carId, int visitUid) {
    collectAll();
    store()->setInt("pointDate", 0);
    setGoToScene(true);
    UserDB* user = UserDB::getInstance();
    // -1 stands for the current place: the visited apartment for change type 3, otherwise the
    // player's stored location. It is resolved before the record and the menu test use the id.
    if (locationId == -1)
        locationId = changeType == 3 ? CurVisitApartmentId : user->getCurLocation();

    ChangeLocationIds* record = ChangeLocationIds::create();
    record->fromLocationId = user->getCurLocation();
    record->toLocationId = locationId;
    record->changeType = changeType;
    record->pointerType = pointerType;
    record->isAnimate = isAnimate;
    record->carId = carId;
    record->visitUid = visitUid;
    setrecordChangeLocation(record);

    const bool visit = changeType == 3 || changeType == 4;
    const bool menuTarget = locationId == kWardrobe || locationId == kRechargeShop || locationId == kSettings;
    // Ordinary travel ends a visit and stores the point task type, in memory and in the user data.
    // Opening the wardrobe, the shop or the settings leaves both as they were, so a visit goes on
    // behind the menu.
    if (!visit && !menuTarget) {
        setCurVisitOtherPeopleApartment(false);
        setpointerTaskType(pointerType);
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_PointerType, std::to_string(pointerType));
    }
    if (visit) {
        // A visit given without a uid takes that of the loaded visited player; with none loaded it
        // stays 0.
        if (record->visitUid == 0) {
            if (protodata::PlayerDataPro* visited = VisitUserDB::getInstance()->getPlayerData())
                record->visitUid = visited->uid();
        }
        setCurVisitOtherPeopleApartment(true);
    }
    ENGINE_LOGI(kTag, "goto location scene change type==========%d", changeType);
    // Type 0 goes straight to fadeEnd even when isAnimate is set. Type 4 matches neither branch,
    // so it ends here with the record and the flags set and no scene replaced.
    if (changeType == 0)
        fadeEnd(record);
    else if (changeType >= 1 && changeType <= 3)
        fadeScene(record);
}

// Integer division drops the last digit: from location 37 the target is 37 / 10 * 10 = 30, and a
// location ending in 0 is its own target.
void GameManager::backToCity() {
    gotoLocation(2, UserDB::getInstance()->getCurLocation() / 10 * 10, 4, false, 0, 0);
}

Node* GameManager::makeCover() const {
    const Size win = Director::getInstance()->getWinSize();
    if (Sprite* sprite = Sprite::create(getresPath() + "bblock.png")) {
        const Size own = sprite->getContentSize();
        // Each axis is stretched on its own to fill the window: a 10 x 10 image in a window of
        // 1136 x 640 gets the factors 113.6 and 64. An image without area is left unscaled, as the
        // division would fail.
        if (own.width > 0 && own.height > 0)
            sprite->setScale(win.width / own.width, win.height / own.height);
        sprite->setPosition(win.width / 2, win.height / 2);
        return sprite;
    }
    // Without the image a plain black layer covers the window the same way.
    ENGINE_LOGW(kTag, "no cover image bblock.png; covering with a black layer");
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 255), win.width, win.height);
    return layer;
}

void GameManager::fadeScene(ChangeLocationIds* record) {
    if (!record)
        return;
    Scene* running = Director::getInstance()->getRunningScene();
    // Without animation, or with no scene to put a cover on, the change happens within this call;
    // otherwise it waits for the end of the fade-in.
    if (!record->isAnimate || !running) {
        fadeEnd(record);
        return;
    }
    Node* cover = makeCover();
    cover->setName("location cover");
    running->addChild(cover, kCoverZOrder);
    auto* listener = EventListenerTouchOneByOne::create();
    // The cover claims and swallows touches during the fade, so the outgoing scene cannot react to
    // a tap and begin another change.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, cover);
    cover->setOpacity(0);
    // The record stays alive with the action even when a newer change replaces it meanwhile.
    RefPtr<ChangeLocationIds> keep(record);
    cover->runAction(
        Sequence::create(FadeIn::create(kCoverFadeTime), CallFunc::create([this, keep] { fadeEnd(keep.get()); })));
}

void GameManager::fadeEnd(ChangeLocationIds* record) {
    if (!record)
        return;
    // The record still names the old location, whatever the current ids say by the time a fade has
    // ended.
    removeTexture(record->fromLocationId);
    ClothesDataFileManager::getInstance()->removeAllClothes();
    // Menu targets are negative and leave the ids alone, so the place behind the menu is kept. A
    // visit moves curLocationId and curSceneryId but not the player's stored location, which is
    // where a later ordinary change to -1 leads back to.
    if (record->toLocationId >= 0) {
        if (record->changeType != 3 && record->changeType != 4)
            UserDB::getInstance()->setCurLocation(record->toLocationId);
        curLocationId = record->toLocationId;
        curSceneryId = LocationDB::getInstance()->getSceneryId(record->toLocationId);
    }
    NetCheckScene* netCheck = NetCheckScene::createGameScene();
    if (!netCheck)
        return;
    if (record->isAnimate) {
        ENGINE_LOGI(kTag, "net check scene enterscene================");
        netCheck->enterScene(record);
    } else {
        ENGINE_LOGI(kTag, "net check scene init view=================");
        netCheck->initView(record);
    }
    // The check scene has received the record by now, so it is set up before it takes over.
    Director::getInstance()->replaceScene(netCheck->getScene());
}

// An id that is none of the three menu constants opens the home scene. When the target cannot be
// created, the running scene stays.
void GameManager::toLocation(int locationId, ChangeLocationIds* record) {
    GuideManager::getInstance()->clearData();
    GameScene* target = nullptr;
    if (locationId == kWardrobe) {
        NewClothesScene* wardrobe = NewClothesScene::createGameScene();
        if (wardrobe)
            wardrobe->initSceneWithModel(nullptr, false);
        target = wardrobe;
    } else if (locationId == kRechargeShop) {
        RechargeShop* shop = RechargeShop::createGameScene();
        if (shop)
            shop->initView(shopType - 1);
        target = shop;
    } else if (locationId == kSettings) {
        target = SettingScene::createGameScene();
    } else {
        HomeScene* home = HomeScene::createGameScene();
        // Without a record, the point task type stored by the last ordinary change is used.
        if (home)
            home->setData(locationId, record ? record->pointerType : pointerTaskType);
        target = home;
    }
    if (!target)
        return;
    Node* cover = makeCover();
    cover->setName("location cover");
    target->addChild(cover, kCoverZOrder);
    // Starts opaque, continuing the black on which fadeScene ended, and clears to show the new
    // screen. The cover stays a child of the target at opacity 0; it has no touch listener here,
    // so the screen can be used during the fade.
    cover->setOpacity(255);
    cover->runAction(FadeOut::create(kCoverFadeTime));
    Director::getInstance()->replaceScene(target->getScene());
}

// --- resources ---

bool GameManager::loadTexture(int locationId, TextureCallback callback, bool second) {
    const int sceneryId = LocationDB::getInstance()->getSceneryId(locationId);
    if (sceneryId == 0)
        ENGINE_LOGE(kTag, "no scenery for location %d, loading scenery 0", locationId);
    const std::string base = sheetBase(sceneryId);
    const std::string png = base + (second ? "m.png" : ".png");
    const std::string plist = base + (second ? "m.plist" : ".plist");
    // The second sheet is optional: without its picture there is no error line and no callback,
    // and the caller has to go by the result.
    if (second && !FileUtils::getInstance()->exists(png))
        return false;
    bool started = false;
    if (FileUtils::getInstance()->exists(plist)) {
        // The sheet is read and its picture decoded on the loader thread; its frames are in place before the
        // callback hears of the texture.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFileAsync(plist, [callback, png](bool) {
            if (callback)
                callback(TextureCache::getInstance()->getTextureForKey(png));
        });
        started = true;
    } else {
        ENGINE_LOGE(kTag, "sprite sheet %s missing; the location loads without it", plist.c_str());
        // The caller waits for the callback: answer on the next drain, with no texture.
        if (callback)
            runOnEngineThread([callback] { callback(nullptr); });
    }
    // Music belongs to the location, not to a sheet, so the load of the second sheet leaves it
    // alone.
    if (!second)
        loadMusic(locationId);
    return started;
}

void GameManager::removeTexture(int locationId) {
    const std::string base = sheetBase(LocationDB::getInstance()->getSceneryId(locationId));
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    TextureCache* textures = TextureCache::getInstance();
    // Covers the main sheet and the optional second one. The frames are removed by reading the
    // plist, so that step needs the file; the texture goes by its key either way.
    for (const char* suffix : {"", "m"}) {
        const std::string plist = base + suffix + ".plist";
        if (FileUtils::getInstance()->exists(plist))
            frames->removeSpriteFramesFromFile(plist);
        textures->removeTextureForKey(base + suffix + ".png");
    }
}

// The menu sheets are used as their constants give them, while the home sheets need the resource
// path in front.
std::vector<std::string> GameManager::screenSheets(int locationId) const {
    std::vector<std::string> sheets;
    if (locationId == kWardrobe)
        sheets.push_back(NewClothesScene::kSheet);
    else if (locationId == kRechargeShop)
        sheets.push_back(RechargeShop::kSheet);
    else if (locationId == kSettings)
        sheets.push_back(SettingScene::kSheet);
    else
        for (const char* sheet : HomeScene::kSheets)
            sheets.push_back(getresPath() + sheet);
    // Just files that exist are returned, in their listed order; the result may be empty.
    sheets.erase(std::remove_if(sheets.begin(), sheets.end(),
                                [](const std::string& sheet) { return !FileUtils::getInstance()->exists(sheet); }),
                 sheets.end());
    return sheets;
}

void GameManager::loadMusic(int locationId) {
    const std::string music = LocationDB::getInstance()->getSceneryMusic(locationId);
    // The text "null" marks a location without music of its own, where the current track goes on.
    // A track that is already set is not set again.
    if (music == "null" || music == musicName)
        return;
    musicName = music;
    SceneMusicManager::getInstance()->setMusicVec(music);
}

// Measured against the design width: a window 852 wide gives 0.75.
float GameManager::getWinScale() const {
    return Director::getInstance()->getWinSize().width / 1136.0f;
}

std::string GameManager::getRPath(const std::string& path, bool flag) const {
    (void)flag;
    return ResPathManager::getInstance()->getResPath(path, false);
}

// --- downloads ---

bool GameManager::runFileDownload(bool flag) {
    (void)flag;
    // The result true means that a download is due, not that the player was asked. downloadOffered
    // tells that apart: it stays false when there is no scene for the prompt or a download scene
    // already exists.
    downloadOffered = false;
    ClientInfoDB* info = ClientInfoDB::getInstance();
    const int serverVersion = info->getNextSecResVersion();
    const int clientVersion = store()->getInt(useKey(102), 0);
    const int serverParts = static_cast<int>(info->getsecresStr().size());
    const int clientParts = store()->getInt(useKey(103), 0);
    ENGINE_LOGI(kTag, "run file download start==================server version=%d,  client version=%d", serverVersion,
                clientVersion);
    // Both the version and the number of parts must have caught up. With version 7 on both sides,
    // 3 stored parts against 4 on the server still make a download due. Keys never stored count as
    // 0.
    if (clientVersion >= serverVersion && clientParts >= serverParts)
        return false;
    if (!loadResScene) {
        if (!CurScene) {
            ENGINE_LOGW(kTag, "second packages due but no scene to offer them on");
            return true;
        }
        TextDB* texts = TextDB::getInstance();
        AlertPop* prompt = CurScene->showAlert(
            texts->getStringById(5), texts->getStringById(6),
            [this](BasePop*, _PopEventType) {
                // The answer comes later than the test outside, and a download may have been set
                // up since; a second one is not started.
                if (loadResScene)
                    return;
                LoadResScene* download = LoadResScene::create();
                if (!download)
                    return;
                loadResScene = download;
                download->beginLoadRes();
                Scene* scene = Scene::create();
                scene->addChild(download);
                Director::getInstance()->replaceScene(scene);
            },
            1, true);
        downloadOffered = prompt != nullptr;
    }
    return true;
}

// --- flags ---

void GameManager::setPayKey(bool pending, std::function<void(bool saved)> saved) {
    // A pending payment must survive a crash before the grant arrives: `saved` hears when it is on the device.
    store()->setBool("payKey", pending);
    store()->flush(std::move(saved));
}

bool GameManager::getPayKey() const {
    return store()->getBool("payKey", false);
}

// Reports a success once: the value 1 is set back to 0, so the next call gives false. Other values
// are left as they are.
bool GameManager::isPopSuccess() {
    if (buyDiamondSuccess != 1)
        return false;
    buyDiamondSuccess = 0;
    return true;
}

// The flag is cleared as it is read, so a second call gives false.
bool GameManager::sumbitGost() {
    const bool was = isSumbitGost;
    isSumbitGost = false;
    return was;
}

// The result is null when the picture is missing, so the caller must check it before adding it to
// a scene.
Node* GameManager::loadingView() const {
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    Sprite* panel = Sprite::create(getresPath() + "gotoLogin.png");
    if (!panel) {
        ENGINE_LOGW(kTag, "no loading picture gotoLogin.png; no loading panel");
        return nullptr;
    }
    panel->setPosition(centre.x, centre.y + 25);
    Label* tip = Label::createWithTTF(Tools::ramdonPrompt(), gameFontFile(), 24, Size(520, 70), TextHAlignment::LEFT,
                                      TextVAlignment::TOP);
    // Anchored at its top left corner, so the text box extends right and down from the position.
    tip->setAnchorPoint(Vec2(0, 1));
    tip->setPosition(centre.x - 515, centre.y - 60);
    panel->addChild(tip);
    Random::srand(static_cast<unsigned>(WallClock::seconds()));
    if (People* figure = People::create()) {
        figure->initPeople(Random::randMod(31) + 1, 0, DialogueFront_Left, PersonBubble_Story);
        figure->setPosition(centre.x + 300, centre.y - 220);
        // The negative x factor mirrors the figure.
        figure->setScale(-0.9f, 0.9f);
        panel->addChild(figure);
    }
    return panel;
}

// --- music ---

void GameManager::pauseAllMusic() {
    // The stored switch is true when music is off. Its value is saved before it changes, so
    // playAllMusice can tell this pause from the player's own choice. With music on, false is
    // saved and the switch turns true; with music off, true is saved and nothing else happens.
    const bool musicOff = store()->getBool(useKey(4), false);
    store()->setBool("CurMusicStatue", musicOff);
    if (!musicOff) {
        store()->setBool(useKey(4), true);
        store()->flush();
        SoundCtrl::getInstance()->setMusic(false);
    }
}

void GameManager::playAllMusice() {
    // A saved true means that music was off before the pause, so it stays off.
    if (store()->getBool("CurMusicStatue", false))
        return;
    store()->setBool(useKey(4), false);
    store()->flush();
    SceneMusicManager::getInstance()->playMusic(0);
}

// --- reset ---

void GameManager::collectAll() {
    // CurScene is null after resetGameData, when there is nothing to collect from.
    if (CurScene)
        CurScene->collectAll();
}

// Log-out and re-login: the player rows, the queues, the routing state and every store and manager of the
// player start again. The login flag, the resource path, the visit fields and the UI flags stay.
void GameManager::resetGameData() {
    BaseDB::getInstance()->resetDB();
    UserDB::getInstance()->resetUserDB();

    // Entries left from one player must not show for the next, and they would also make the push
    // methods refuse equal new ones.
    popDataQue.clear();
    proDataQue.clear();
    rewardQue.clear();
    showRoomQue.clear();
    proReward.reset();

    curLocationId = 0;
    curSceneryId = 0;
    pointerTaskType = 4;
    shopType = 0;
    // A fade still running holds its own reference to its record, so the record is not freed under
    // it.
    recordChangeLocation = nullptr;
    buyDiamondSuccess = 0;
    DbName.clear();
    // loadMusic skips a track equal to this name; kept, it would stop the next player's first
    // location from setting the same music.
    musicName.clear();
    TalkOpen = false;
    isSumbitGost = false;
    GoToScene = false;
    collectTimes.clear();
    CurScene = nullptr;

    UserDB::getInstance()->clearData();
    // The runners and menus point into the task tables: they go before MainTaskDB empties them.
    MainTaskManagement::getInstance()->clearData();
    ManagerTaskMenu::getInstance()->clearData();
    MenuStatueManager::getInstance()->clearData();
    TriggerTaskVecManager::getInstance()->clearData();
    ManagerTalkDB::getInstance()->clearData();
    ManagerUserDataDes::getInstance()->clearData();
    DateAndWorkMaster::getInstance()->clearData();
    FeedDB::getInstance()->clearData();
    FriendDB::getInstance()->clearData();
    LoginDB::getInstance()->clearData();
    MainAchieveDB::getInstance()->clearData();
    MainTaskDB::getInstance()->clearData();
    GuideManager::getInstance()->clearData();
    // Comes after clearData, so that what it loads is not wiped again.
    GuideManager::getInstance()->reloadPass();
    SceneMusicManager::getInstance()->clearData();
    BranchTaskManager::getInstance()->clearData();
    ClothesDataFileManager::getInstance()->clearData();
    MPointerTaskManager::getInstance()->clearData();
    PeoplePositionManager::getInstance()->clearData();
    RewardShellManager::getInstance()->clearData();
}

// --- queues ---

bool GameManager::pushPopData(int id, InfoPopType type, int value, int priority) {
    // Priority is not compared: a request with the same id, type and value is refused even when
    // its priority differs.
    for (const PopData& queued : popDataQue) {
        if (queued.id == id && queued.type == type && queued.value == value)
            return false;
    }
    const PopData request{id, value, type, priority <= 0 ? 4 : priority};
    // An empty queue, or one led by a feed, takes the request at its end; priority plays no part
    // in the placing. Otherwise, with F a feed, A, B, F, C plus N becomes F, C, N, A, B, and A, B
    // without a feed becomes N, A, B.
    if (popDataQue.empty() || popDataQue.front().type == InfoPopType_Feed) {
        popDataQue.push_back(request);
        return true;
    }
    // The requests ahead of the first feed pop-up go after the new one, keeping their order.
    const auto firstFeed =
        std::find_if(popDataQue.begin(), popDataQue.end(), [](const PopData& p) { return p.type == InfoPopType_Feed; });
    // Copied first, because the erase destroys these entries and invalidates the iterators.
    std::deque<PopData> ahead(popDataQue.begin(), firstFeed);
    popDataQue.erase(popDataQue.begin(), firstFeed);
    popDataQue.push_back(request);
    popDataQue.insert(popDataQue.end(), ahead.begin(), ahead.end());
    return true;
}

void GameManager::pushProData(const std::string& title, const std::string& content, int progress, ProType proType,
                              ShowType showType, int taskId, const RewardData* reward, int medalId) {
    // One reward slot serves the whole queue: a given reward replaces the one before, even when
    // the entry itself is then dropped as a duplicate, and null leaves the slot as it is.
    if (reward)
        proReward = *reward;
    // Title, content and medal are not compared, so the wording queued first stays.
    for (const std::shared_ptr<ProData>& queued : proDataQue) {
        if (queued->progress == progress && queued->proType == proType && queued->showType == showType &&
            queued->taskId == taskId)
            return;
    }
    proDataQue.push_back(
        std::make_shared<ProData>(ProData{title, content, progress, proType, showType, taskId, medalId}));
}

void GameManager::pushRewardQue(const RewardStruct& reward) {
    // One reward waits per task, location and pointer type; a later one with the same three is
    // dropped.
    for (const RewardStruct& queued : rewardQue) {
        if (queued.taskId == reward.taskId && queued.locationId == reward.locationId &&
            queued.pointerType == reward.pointerType)
            return;
    }
    rewardQue.push_back(reward);
}

void GameManager::pushShowRoomData(const std::string& title, const std::string& content, const std::string& reward) {
    // There is no duplicate test here: two equal calls queue two entries.
    showRoomQue.push_back(ShowRoomData{title, content, reward});
}

// --- collectibles ---

RefPtr<FallData> GameManager::getCollectData(int id) {
    // Null means that the id is cooling down. The entry blocks until updateCollect erases it, not
    // just until its time has passed.
    if (collectTimes.count(id))
        return nullptr;
    // Stores the end of the cool-down, so updateCollect needs no more than the current time to
    // compare.
    collectTimes[id] = TimeManager::getInstance()->getCurTime() + kCollectCoolDown;
    // The pool takes over the creating reference and the RefPtr adds its own, so the payout
    // outlives the next drain for as long as the caller holds it.
    RefPtr<FallData> data(static_cast<FallData*>((new FallData())->autorelease()));
    // Money and exp come out as 0, 1 or 2, and stamina is 1 about once in ten; a payout can
    // therefore be all zeros.
    data->setmoney(static_cast<int>(Random::lrand48() % 3));
    data->setexp(static_cast<int>(Random::lrand48() % 3));
    data->setstamina(Random::lrand48() % 10 == 0 ? 1 : 0);
    return data;
}

void GameManager::updateCollect(float dt) {
    (void)dt;
    const double now = TimeManager::getInstance()->getCurTime();
    // One expired entry goes per call: the erase invalidates the iterator, so the loop ends there.
    // Three entries expiring together need three calls.
    for (auto it = collectTimes.begin(); it != collectTimes.end(); ++it) {
        if (it->second <= now) {
            collectTimes.erase(it);
            return;
        }
    }
}
