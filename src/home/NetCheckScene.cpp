/*
 * Covers the gap between two locations. Control enters at enterScene, either straight away or
 * after the picture set up by initView has faded in; from there a server request, a two-stage
 * texture load, a sheet and clothes load and a possible travel animation run side by side. They do
 * not call one another when done: each clears its own flag or counter, and update looks at all of
 * these every frame. When nothing is left to wait for, update schedules successHandle once, which
 * passes the target and the held record to GameManager. A step that cannot run has to clear its
 * own flag, or the change would never finish.
 */
#include "src/home/NetCheckScene.h"

#include <algorithm>
#include <memory>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/figure/ClothesDataFileManager.h"
#include "src/figure/UserSkeletonModel.h"
#include "src/home/BottomBar.h"
#include "src/scenery/CoupleWorkButton.h"
#include "src/scenery/People.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/SoundCtrl.h"
#include "src/util/Tools.h"

using namespace engine;

namespace {
const char* const kTag = "NetCheckScene";
const char* const kPicture = "gotoLogin.png";
// The cars whose driver is drawn as a man for a male player.
const int kManCars[] = {1005, 1006, 1010, 1011, 1012, 1014, 1015, 1020, 1021};

// Decides only whether enterScene logs a warning for a target that is not positive; these screens
// pass silently, and the load is skipped either way.
bool isSpecialScreen(int location) {
    return location == GameManager::kWardrobe || location == GameManager::kRechargeShop ||
           location == GameManager::kSettings;
}

std::string fontPath() {
    return gameFontFile();
}

// Makes the armature, its file registered once and kept (every trip plays it again, and reading the file again
// would parse it in that frame); null (logged) when it cannot.
Armature* travelArmature(const std::string& file, const std::string& name) {
    ArmatureDataManager* data = ArmatureDataManager::getInstance();
    if (data->getFileReferenceCount(file) == 0)
        data->addArmatureFileInfo(file);
    Armature* armature = Armature::create(name);
    if (!armature)
        ENGINE_LOGW(kTag, "no travel armature %s; the change does not wait for it", name.c_str());
    return armature;
}
} // namespace

NetCheckScene* NetCheckScene::create() {
    return createWithInit(new NetCheckScene);
}

NetCheckScene* NetCheckScene::createGameScene() {
    return inNewScene(create());
}

NetCheckScene::~NetCheckScene() {
    // The handler can be absent by now, so it is asked for in the form that may give null. Leaving
    // its listeners here keeps a late reply from reaching a destroyed scene.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    // Gives back one reference per file in the list, which matches what holdArmatureFiles took.
    for (const std::string& file : heldArmatureFiles)
        ArmatureDataManager::getInstance()->removeArmatureFileInfo(file);
}

bool NetCheckScene::init() {
    if (!GameScene::init())
        return false;
    setName("net check scene");
    // Listening starts before enterScene can send a request, so the reply finds the scene
    // registered.
    HandlerGame::getInstance()->registerListener(this);
    scheduleUpdate();
    // Has to run this early, while the replaced screen's registrations still exist; once their
    // count has dropped to 0 there is nothing left to hold.
    holdArmatureFiles();
    return true;
}

void NetCheckScene::holdArmatureFiles() {
    std::vector<std::string> files = CoupleWorkButton::armatureFiles();
    files.push_back(GameManager::getInstance()->getresPath() + BottomBar::kMarkArmatureFile);
    ArmatureDataManager* data = ArmatureDataManager::getInstance();
    for (const std::string& file : files) {
        // Only a file in use: registering one here would read it for a screen that may never build from it.
        if (data->getFileReferenceCount(file) > 0 && data->addArmatureFileInfo(file))
            heldArmatureFiles.push_back(file);
    }
}

void NetCheckScene::initView(ChangeLocationIds* ids) {
    // The picture (a large file) is decoded on the loader thread; the view is built once it is cached.
    const RefPtr<NetCheckScene> self(this);
    const RefPtr<ChangeLocationIds> keep(ids);
    // Both captures keep their objects alive until the loader answers. If the scene has lost its
    // parent by then, no view is built and no request is sent. A null record passes through to
    // enterScene, which rejects it.
    preloadThen({GameManager::getInstance()->getresPath() + kPicture}, {}, [self, keep] {
        if (self->getParent())
            self->buildView(keep.get());
    });
}

void NetCheckScene::buildView(ChangeLocationIds* ids) {
    const Size win = Director::getInstance()->getWinSize();
    GameManager* manager = GameManager::getInstance();
    Sprite* picture = Sprite::create(manager->getresPath() + kPicture);
    if (!picture) {
        ENGINE_LOGW(kTag, "no loading picture gotoLogin.png; the change goes on without it");
        // Without a picture there is no fade to wait for, so the request goes out at once instead
        // of at the end of the fade.
        enterScene(ids);
        return;
    }
    // Starts transparent because the FadeIn below brings it up to full opacity.
    picture->setOpacity(0);
    picture->setScale(manager->getWinScale());
    picture->setPosition(win.width / 2, win.height / 2 + 25);
    picture->setName("loading picture");
    addChild(picture);
    // The unscaled size is the right one for placing children: the tip and figure are set in the
    // picture's own coordinates and take on its scale with it.
    const Size own = picture->getContentSize();

    if (Label* tip = Label::createWithTTF(Tools::ramdonPrompt(), fontPath(), 24, Size(520, 70), TextHAlignment::LEFT,
                                          TextVAlignment::TOP)) {
        // With the top-left corner as anchor, the 520-wide box starts 515 left of the picture's
        // centre. In a picture 1200 wide it runs from x = 85 to x = 605.
        tip->setAnchorPoint(Vec2(0, 1));
        tip->setPosition(own.width / 2 - 515, own.height / 2 - 60);
        picture->addChild(tip);
    }

    Random::srand(static_cast<unsigned>(WallClock::seconds()));
    const std::vector<protodata::PlayerDataPro*> people = LoginDB::getInstance()->getNPCDataProVec();
    // The list may be empty, and a draw from a range of 0 has no valid index, so the figure is
    // then left out.
    if (!people.empty()) {
        const int count = static_cast<int>(people.size());
        // Up to main task 16 the figure comes from the first nine entries at most; beyond that a
        // second draw over the whole list replaces the first. With 30 entries, task 16 gives an
        // index from 0 to 8 and task 17 one from 0 to 29.
        int index = Random::randMod(std::min(count, 9));
        if (UserDB::getInstance()->getMainTaskId() > 16)
            index = Random::randMod(count);
        if (People* figure = People::create()) {
            figure->initPeople(static_cast<int>(people[static_cast<size_t>(index)]->uid()), 0, DialogueFront_Left,
                               PersonBubble_Story);
            figure->setPosition(own.width / 2 + 300, own.height / 2 - 250);
            // The negative x scale mirrors the figure; its size is 0.9 in both directions.
            figure->setScale(-0.9f, 0.9f);
            picture->addChild(figure);
        }
    }

    // changeIds is not set until enterScene, so the callback needs its own reference to carry the
    // record through the fade.
    const RefPtr<ChangeLocationIds> keep(ids);
    picture->runAction(
        Sequence::create(FadeIn::create(kPictureFadeTime), CallFunc::create([this, keep] { enterScene(keep.get()); })));
}

void NetCheckScene::enterScene(ChangeLocationIds* ids) {
    if (!ids) {
        ENGINE_LOGE(kTag, "location change without its record; staying here");
        return;
    }
    // Set before the travel views are built, because they reset it to false when their armature
    // cannot be made.
    animating = ids->isAnimate;
    // This reference keeps the record alive until successHandle passes it on.
    changeIds = ids;
    carId = ids->carId;
    // An animation needs both isAnimate and change type 2; car id 0 then selects the plane and any
    // other id a car. A record with isAnimate set, type 1 and car 1005 gets no animation, and both
    // animating and carId are cleared so that update does not wait for one.
    if (animating && ids->changeType == 2) {
        if (carId == 0)
            initPlaneSceneView();
        else
            initCarSceneView(carId);
    } else {
        animating = false;
        carId = 0;
    }

    ENGINE_LOGI(kTag, "net check scene id==============%d", ids->visitUid);
    // Only one of the two requests is sent, and the two reply handlers set the same flag, so
    // update need not know which it was.
    if (ids->visitUid != 0)
        HandlerGame::getInstance()->requestEnterHouse(ids->visitUid, ids->toLocationId);
    else
        HandlerGame::getInstance()->requestChangeScene();

    // Set before the load: a sheet already cached answers inside the call.
    targetLocationId = ids->toLocationId;
    loadScreenSheets();
    if (targetLocationId > 0) {
        loadStage(false);
    } else {
        // The special screens need no scenery, and nothing is preloaded for any other target that is not
        // positive: waiting for a callback that never comes would keep the cover up for good.
        if (!isSpecialScreen(targetLocationId))
            ENGINE_LOGW(kTag, "no preload for location %d; going on without one", targetLocationId);
        texturesLoaded = true;
    }
}

void NetCheckScene::loadScreenSheets() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    std::vector<std::string> sheets = GameManager::getInstance()->screenSheets(targetLocationId);
    // A sheet the cache still holds needs no preload: the screen adds its sheets itself when it is built, which
    // puts the frames of one held back in place without reading it.
    sheets.erase(
        std::remove_if(sheets.begin(), sheets.end(),
                       [frames](const std::string& sheet) { return frames->isSpriteFramesWithFileLoaded(sheet); }),
        sheets.end());
    // Counts the sheets still to load plus one for the clothes callback: three sheets with one
    // cached give 2 + 1 = 3. It is raised before any load starts, since an answer arriving inside
    // the call would otherwise count down first.
    screenSheetsPending += static_cast<int>(sheets.size()) + 1;
    const RefPtr<NetCheckScene> self(this);
    // The success value is ignored, so a sheet that fails to load also counts down and does not
    // hold up the change.
    for (const std::string& sheet : sheets)
        frames->addSpriteFramesWithFileAsync(sheet, [self](bool) { --self->screenSheetsPending; });
    // The clothes of the figures the target shows: the player's and those it showed last time.
    const UserData* player = UserDB::getInstance()->getUserData(0);
    // Gender 0 means Man; without player data the preload runs with Lady and no clothes, so its
    // callback is still asked for.
    const auto gender = player && player->getGender() == 0 ? UserSkeletonModel::Man : UserSkeletonModel::Lady;
    ClothesDataFileManager::getInstance()->preloadLocation(targetLocationId, player ? player->getclothes() : "", gender,
                                                           [self] { --self->screenSheetsPending; });
}

bool NetCheckScene::loadStage(bool second) {
    // The load may answer after the scene is gone: the callback holds the scene until then.
    const RefPtr<NetCheckScene> self(this);
    // The result matters to onLoadOverCallBack: false there means no callback will follow, and the
    // wait must be ended directly.
    return GameManager::getInstance()->loadTexture(
        targetLocationId, [self](Texture2D* texture) { self->onLoadOverCallBack(texture); }, second);
}

void NetCheckScene::initPlaneSceneView() {
    const Size win = Director::getInstance()->getWinSize();
    GameManager* manager = GameManager::getInstance();
    planeArmature = travelArmature(manager->getresPath() + "animation/feixing.ExportJson", "feixing");
    if (planeArmature) {
        planeArmature->getAnimation()->play("Animation1");
        planeArmature->setPosition(win.width / 2, win.height / 2);
        // The callback comes from the armature, a child of this scene; it is what clears
        // animating.
        planeArmature->getAnimation()->setMovementEventCallFunc(
            [this](Armature* armature, MovementEventType type, const std::string& id) {
                animationEvent(armature, type, id);
            });
        planeArmature->setScale(manager->getWinScale());
        addChild(planeArmature, kTravelZOrder);
    } else {
        // With no armature no movement event can arrive, so the wait is dropped here. The place
        // names and the sound still follow.
        animating = false;
    }

    // The names come from the manager's record, not from changeIds; when it has none, both texts
    // are empty.
    ChangeLocationIds* record = manager->getrecordChangeLocation();
    LocationDB* locations = LocationDB::getInstance();
    const std::string from = record ? locations->getName(record->fromLocationId) : std::string();
    const std::string to = record ? locations->getName(record->toLocationId) : std::string();
    Node* names = Node::create();
    names->setName("place names");
    names->setPosition(win.width / 2, win.height / 2);
    names->setScale(manager->getWinScale());
    // One step below the travel armature, so the plane passes in front of the names.
    addChild(names, kNamesZOrder);
    struct Name {
        const std::string& text;
        Vec2 at;
        float delay;
    };
    // The departure name appears at the lower left from 1.0 s to 1.5 s, the destination at the
    // upper right from 1.8 s to 2.3 s. The entries refer to the strings above, which outlive the
    // loop.
    const Name labels[] = {{from, Vec2(-300, -30), 1.0f}, {to, Vec2(300, 30), 1.8f}};
    for (const Name& one : labels) {
        Label* label = Label::createWithTTF(one.text, fontPath(), 18, Size::ZERO, TextHAlignment::CENTER);
        if (!label)
            continue;
        label->setPosition(one.at);
        label->setOpacity(0);
        names->addChild(label);
        label->runAction(Sequence::create(DelayTime::create(one.delay), FadeIn::create(0.5f)));
    }
    SoundCtrl::getInstance()->playEffect(Effect_Plane, false);
}

void NetCheckScene::initCarSceneView(int car) {
    const Size win = Director::getInstance()->getWinSize();
    const std::string resPath = GameManager::getInstance()->getresPath();
    const std::string name = "car_" + std::to_string(car);
    // This path is also the cache key that animationEvent rebuilds to drop the texture, so the two
    // spellings must stay the same.
    TextureCache::getInstance()->addImage(resPath + "car_ani/" + name + ".png");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resPath + "car_ani/" + name + ".plist");

    std::string armatureName = name;
    const bool male = UserDB::getInstance()->getUserData(0)->getGender() == 0;
    // Only the armature name changes; the sheet keeps the plain one. Car 1005 uses car_1005_man
    // for a male player and car_1005 otherwise, while car 1007, not in the list, uses car_1007 for
    // both.
    if (male && std::find(std::begin(kManCars), std::end(kManCars), car) != std::end(kManCars))
        armatureName = name + "_man";
    carArmature = travelArmature(resPath + "animation/" + armatureName + ".ExportJson", armatureName);
    if (!carArmature) {
        animating = false;
        return;
    }
    carArmature->getAnimation()->playWithIndex(0);
    carArmature->setPosition(win.width / 2, 0);
    carArmature->getAnimation()->setMovementEventCallFunc(
        [this](Armature* armature, MovementEventType type, const std::string& id) {
            animationEvent(armature, type, id);
        });
    addChild(carArmature, kTravelZOrder);
}

// The event type is not looked at, so the first event of any kind ends the wait, whether or not
// the animation has finished. For a car the sheet's texture also leaves the cache; with the plane
// carId is 0 and nothing is removed.
void NetCheckScene::animationEvent(Armature* armature, MovementEventType type, const std::string& movementId) {
    (void)armature;
    (void)type;
    (void)movementId;
    animating = false;
    if (carId != 0) {
        TextureCache::getInstance()->removeTextureForKey(GameManager::getInstance()->getresPath() + "car_ani/car_" +
                                                         std::to_string(carId) + ".png");
    }
}

void NetCheckScene::onLoadOverCallBack(Texture2D* texture) {
    (void)texture;
    if (firstTextureCallback) {
        // Cleared before the second stage starts, because that load may answer inside the call:
        // the nested call must take the path that sets texturesLoaded, not start the stage again.
        // The texture is not checked, so a missing one also moves the load on.
        firstTextureCallback = false;
        if (!loadStage(true))
            texturesLoaded = true;
        return;
    }
    texturesLoaded = true;
}

void NetCheckScene::onChangeSceneResp(protodata::ChangeSceneResponse* reply) {
    // A missing reply clears the unread mark but still counts as an answer, so the change goes
    // ahead.
    UserDB::getInstance()->setisUnreadMail(reply && reply->haveunreadmail() != 0);
    replyReceived = true;
}

void NetCheckScene::onEnterHouseResp(protodata::EnterHouseResponse* reply) {
    (void)reply;
    replyReceived = true;
}

void NetCheckScene::update(float dt) {
    GameScene::update(dt);
    // Before enterScene has sent its request replyReceived is false, which keeps the scene waiting
    // during the picture's fade. If the reply comes at 0.4 s, the sheets at 0.9 s and the textures
    // at 1.2 s, the hand-over falls about 0.75 s after 1.2 s, near 1.95 s.
    if (handOverScheduled || !replyReceived || !texturesLoaded || screenSheetsPending > 0 || animating)
        return;
    // The delay runs from the first frame all of them hold; later frames do not restart it.
    handOverScheduled = true;
    scheduleOnce(&NetCheckScene::successHandle, kHandOverDelay);
}

void NetCheckScene::successHandle(float dt) {
    (void)dt;
    ENGINE_LOGI(kTag, "net check scene success handle====================");
    GameManager::getInstance()->toLocation(targetLocationId, changeIds.get());
}
