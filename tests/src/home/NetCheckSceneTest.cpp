// The location-change scene: which request goes up, which targets preload nothing, the travel animation by
// change type, gender and car, the hand-over 0.75 s after the last of reply, textures and animation start,
// once, the wait for the figures' clothes, and the changes that must end although a sheet is missing.

#include "src/home/NetCheckScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/scene/Director.h"
#include "engine/testing/ArmatureDriver.h"
#include "proto/command.interface.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/figure/ClothesDataFileManager.h"
#include "src/home/HomeScene.h"
#include "src/net/Connection.h"
#include "src/net/HandlerGame.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "tests/src/home/HomeFixture.h"
#include "tests/src/net/NetTestSupport.h"

namespace {

// Drives the change scene with a fake socket and hand-fed events, so each condition of a hand-over
// can be met in a chosen order. change() builds and records the request's ids, enter() starts a
// scene on them, answer() delivers the reply through the game handler, and sentCommands() and
// runningHome() read the results. Tests that care about loading hold the texture cache's async
// completions before the scene is entered and release them later. Engine time moves through the
// fixture's tick and advance calls, which the delays are measured against.
class NetCheckSceneTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        engine::FakeWebSocketHub::install();
        // With the socket opening at once, a short advance after enter() is enough for the request
        // to show up among the sent frames.
        engine::FakeWebSocketHub::setOpenMode(engine::FakeWebSocketHub::OpenMode::Now);
        HandlerGame::getInstance()->setServerUrl("127.0.0.1", 9100);
    }
    // The defaults describe plain travel from 131: type 2, no animation, no car, nobody visited.
    // The same object is recorded in GameManager and returned, so the scene and the manager work
    // on one change.
    ChangeLocationIds* change(int to, SceneChangeType type = 2, bool animate = false, int car = 0, int uid = 0) {
        ChangeLocationIds* ids = ChangeLocationIds::create();
        ids->fromLocationId = 131;
        ids->toLocationId = to;
        ids->changeType = type;
        ids->pointerType = 4;
        ids->isAnimate = animate;
        ids->carId = car;
        ids->visitUid = uid;
        GameManager::getInstance()->setrecordChangeLocation(ids);
        return ids;
    }
    // A scene that entered the change and runs.
    NetCheckScene* enter(ChangeLocationIds* ids) {
        NetCheckScene* scene = NetCheckScene::createGameScene();
        // enterScene runs before the scene does, so a caller gets a scene whose preload and
        // animation state can already be read without a tick.
        scene->enterScene(ids);
        runScene(scene->getScene());
        return scene;
    }
    // An empty reply is enough, since the tests here need its arrival and not its contents. It
    // goes in through the handler, not straight to the scene, so the scene has to be listening to
    // receive it.
    void answer() {
        HandlerGame::getInstance()->responseChangeScene(
            nettest::replyOf(HandlerGame::kChangeSceneCmdId, protodata::ChangeSceneResponse()));
    }
    std::vector<int> sentCommands() const {
        std::vector<int> ids;
        // Without a socket the list stays empty, which lets a test check that nothing was asked
        // yet. Frames come from the latest socket, in sending order.
        if (engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last()) {
            for (const std::string& frame : socket->sentFrames())
                ids.push_back(nettest::decode(frame).cmdid());
        }
        return ids;
    }
    HomeScene* runningHome() const {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        // A home screen is the first child of the engine scene that runs. While the change scene
        // or an empty scene is running the result is null, so waiting for non-null means waiting
        // for the hand-over.
        return s && !s->getChildren().empty() ? dynamic_cast<HomeScene*>(s->getChildren().front()) : nullptr;
    }
};

TEST_F(NetCheckSceneTest, PlainTravelAsksForTheScene) {
    enter(change(211, 2));
    advance(0.1);
    EXPECT_EQ(sentCommands(), std::vector<int>{HandlerGame::kChangeSceneCmdId});
}

TEST_F(NetCheckSceneTest, AVisitAsksForTheHouse) {
    // Type 3 with a visited uid is the visit: the uid 77 and the target 211 must come out as the
    // uid and houseid of the request.
    enter(change(211, 3, false, 0, 77));
    advance(0.1);
    // An assertion, not an expectation, because the next line reads frame 0.
    ASSERT_EQ(sentCommands(), std::vector<int>{HandlerGame::kEnterHouseCmdId});
    protodata::CommandRequest request = nettest::decode(engine::FakeWebSocketHub::last()->sentFrames().at(0));
    protodata::EnterHouseRequest body;
    // The frame is an envelope with the command id; the request proper is serialized inside it and
    // needs a second parse.
    ASSERT_TRUE(body.ParseFromString(request.serializedstring()));
    EXPECT_EQ(body.uid(), 77);
    EXPECT_EQ(body.houseid(), 211);
}

// The plain path decodes its loading picture on the loader thread: the view, and with it the request, wait
// for it; a change replaced before the picture arrives builds nothing.
TEST_F(NetCheckSceneTest, ThePlainPathBuildsItsPictureOnceDecoded) {
    ASSERT_TRUE(engine::PngFixture::writeSolid(resPath() + "gotoLogin.png", 8, 8, 0xffffffffu));
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    // Held before initView, so the decode cannot complete before the test has seen the scene
    // without its picture.
    textures->setHoldAsyncCompletions(true);
    NetCheckScene* scene = NetCheckScene::createGameScene();
    scene->initView(change(hometest::kSquare));
    runScene(scene->getScene());
    tick();
    EXPECT_EQ(scene->getChildByName("loading picture"), nullptr);
    textures->setHoldAsyncCompletions(false);
    tick();
    engine::Node* picture = scene->getChildByName("loading picture");
    ASSERT_NE(picture, nullptr);
    // One tick after the release the picture exists but is still fading in, so no request is out.
    // The 1.1 s below take it past the fade, and exactly one command follows.
    EXPECT_LT(picture->getOpacity(), 255);
    EXPECT_TRUE(sentCommands().empty()) << "the request goes once the picture is in";
    advance(1.1);
    EXPECT_EQ(sentCommands(), std::vector<int>{HandlerGame::kChangeSceneCmdId});

    // The first half left the picture in the cache. Unless it is removed, the second scene has no
    // decode to wait for and the replacement would not happen in between.
    textures->removeTextureForKey(resPath() + "gotoLogin.png");
    textures->setHoldAsyncCompletions(true);
    NetCheckScene* replaced = NetCheckScene::createGameScene();
    replaced->initView(change(hometest::kSquare));
    runScene(replaced->getScene());
    // The empty scene takes over while the decode is still held; the completion released
    // afterwards finds its change replaced. The count of 1 below is the request of the first half.
    runScene(engine::Scene::create());
    tick();
    textures->setHoldAsyncCompletions(false);
    advance(1.1);
    EXPECT_EQ(sentCommands().size(), 1u) << "the replaced change asks nothing";
}

// The special screens need no scenery; a target that is not positive gets no preload either and must not
// wait for one.
TEST_F(NetCheckSceneTest, TargetsWithoutAPreloadWaitOnlyForTheReply) {
    for (const int target : {GameManager::kWardrobe, GameManager::kRechargeShop, GameManager::kSettings, 0}) {
        SCOPED_TRACE(target);
        NetCheckScene* scene = enter(change(target));
        // Read right after entering, without a tick: with nothing to preload, the texture
        // condition is met from the start and only the reply is open.
        EXPECT_TRUE(scene->getTexturesLoaded());
        advance(0.2);
        EXPECT_FALSE(scene->getHandOverScheduled());
        // Handed straight to the scene as null, so the change cannot depend on what the reply
        // contains.
        scene->onChangeSceneResp(nullptr);
        tick();
        EXPECT_TRUE(scene->getHandOverScheduled());
    }
}

// The player's outfit is preloaded with the target's sheets, off the engine thread, and the hand-over waits for it:
// the home scene's figure finds it decoded.
TEST_F(NetCheckSceneTest, TheHandOverWaitsForThePlayersClothes) {
    ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/db/clothes_db.db3", writablePath() + "db/clothes_db.db3"));
    ClothesDataFileManager* clothes = ClothesDataFileManager::getInstance();
    const std::string sheet = clothes->getClothesStrById(1001, UserSkeletonModel::Lady);
    // The clothes manager may name the sheet by an absolute path, which is used as it is; a
    // relative one is placed under the resource path. Both the plist and the png are copied there,
    // as the sheet needs the two.
    const std::string target = !sheet.empty() && sheet[0] == '/' ? sheet : resPath() + sheet;
    for (const std::string extension : {".plist", ".png"})
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/decoration/g_hair_1001" + extension, target + extension));
    UserDB::getInstance()->getUserData(0)->setclothes("1001,");
    UserDB::getInstance()->getUserData(0)->setGender(UserSkeletonModel::Lady);

    engine::TextureCache* textures = engine::TextureCache::getInstance();
    textures->setHoldAsyncCompletions(true);
    NetCheckScene* scene = enter(change(hometest::kSquare));
    answer();
    EXPECT_TRUE(clothes->isSheetLoading(1001, UserSkeletonModel::Lady));
    for (int round = 0; round < 4; ++round) {
        // The pending list is read anew in each round, because finishing one load can lead to
        // another being queued. Everything but the hair sheet is let through, which leaves the
        // clothes as the one open condition.
        for (const std::string& name : textures->pendingAsyncLoads())
            if (name.find("g_hair_1001") == std::string::npos)
                textures->releaseAsyncLoad(name);
        advance(0.1);
    }
    EXPECT_TRUE(scene->getTexturesLoaded());
    // Longer than the 0.75 s delay, so a hand-over that ignored the clothes would have been
    // scheduled by now.
    advance(1.0);
    EXPECT_FALSE(scene->getHandOverScheduled()) << "the clothes hold the change";
    textures->setHoldAsyncCompletions(false);
    ASSERT_TRUE(advanceUntil([this] { return runningHome() != nullptr; }, 1.0));
    EXPECT_TRUE(clothes->isSheetCached(1001, UserSkeletonModel::Lady));
    EXPECT_FALSE(log().contains("not preloaded", "clothes"));
}

// The home screen's sheets go to the loader for the first home only: a later change finds them held, waits for no
// load of them and still hands over, to a screen whose sheets are all in place.
TEST_F(NetCheckSceneTest, ALaterChangeWaitsForNoSheetStillHeld) {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first change" : "second change");
        // Read before entering, as the change scene then replaces the running one. It is null in
        // the first round and the first round's home in the second, so the wait below cannot take
        // the old screen for the new.
        const HomeScene* before = runningHome();
        // Holding the completions keeps each requested load in the pending list, where the test
        // can see what this change asked for.
        textures->setHoldAsyncCompletions(true);
        enter(change(hometest::kSquare));
        answer();
        const std::vector<std::string> pending = textures->pendingAsyncLoads();
        const bool homeSheetAsked = std::any_of(pending.begin(), pending.end(), [](const std::string& name) {
            return name.find("ui/hud") != std::string::npos;
        });
        // Round 0 must ask for the home screen's sheets and round 1 must not, since they are still
        // held from the first home.
        EXPECT_EQ(homeSheetAsked, round == 0);
        textures->setHoldAsyncCompletions(false);
        ASSERT_TRUE(advanceUntil([this, before] { return runningHome() != nullptr && runningHome() != before; }, 3.0));
        const std::vector<std::string> sheets = GameManager::getInstance()->screenSheets(hometest::kSquare);
        ASSERT_FALSE(sheets.empty());
        for (const std::string& sheet : sheets)
            EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    }
}

TEST_F(NetCheckSceneTest, OneHandOverThreeQuartersOfASecondAfterTheLastCondition) {
    NetCheckScene* scene = enter(change(hometest::kSquare, 2, true));
    ASSERT_NE(scene->getPlaneArmature(), nullptr);
    // Held: its start is fired by hand.
    scene->getPlaneArmature()->getAnimation()->pause();
    answer();
    EXPECT_TRUE(scene->getReplyReceived());
    ASSERT_TRUE(advanceUntil([scene] { return scene->getTexturesLoaded(); }, 1.0)) << "both sheets load";
    // Reply and textures are both in, and 2 s is well past the delay: if the animation did not
    // count as a condition, the home would already be running.
    advance(2.0);
    EXPECT_FALSE(scene->getHandOverScheduled()) << "the plane holds the change";
    engine::testing::fireMovementEvent(scene->getPlaneArmature(), engine::MovementEventType::START);
    engine::testing::fireMovementEvent(scene->getPlaneArmature(), engine::MovementEventType::COMPLETE);
    // The delay counts from the animation's start, the last condition. After 0.7 s it is still
    // short of 0.75 s; the further 0.2 s allowed below reach 0.9 s and must contain the hand-over.
    advance(0.7);
    EXPECT_EQ(runningHome(), nullptr);
    ASSERT_TRUE(advanceUntil([this] { return runningHome() != nullptr; }, 0.2));
    EXPECT_EQ(runningHome()->getLocationId(), hometest::kSquare);
    const HomeScene* home = runningHome();
    // A second hand-over would put another HomeScene in place, so the same pointer after one more
    // second shows there was one.
    advance(1.0);
    EXPECT_EQ(runningHome(), home) << "one hand-over";
}

TEST_F(NetCheckSceneTest, TravelAnimationByChangeTypeGenderAndCar) {
    // An empty armature name marks a change that must travel without animation. In the rows gender
    // 0 is the male player and 1 the female, and car 0 means no car, which leaves the plane.
    struct Case {
        SceneChangeType type;
        bool animate;
        int car;
        int gender;
        const char* armature;
        const char* why;
    } cases[] = {
        {2, true, 0, 1, "feixing", "the plane"},
        {2, true, 1010, 0, "car_1010_man", "a man drives car 1010 for a male player"},
        {2, true, 1010, 1, "car_1010", "the plain car for a female player"},
        {3, true, 1010, 0, "", "a visit travels without animation"},
        {2, false, 1010, 0, "", "an unanimated change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UserDB::getInstance()->getUserData(0)->setGender(c.gender);
        NetCheckScene* scene = enter(change(hometest::kSquare, c.type, c.animate, c.car));
        // The car wins over the plane when there is one; null means that the scene built neither.
        engine::Armature* travel = scene->getCarArmature() ? scene->getCarArmature() : scene->getPlaneArmature();
        if (c.armature[0] == '\0') {
            EXPECT_EQ(travel, nullptr);
            EXPECT_FALSE(scene->getAnimating());
            // The rows without animation ask for car 1010, yet the scene must not take it over.
            EXPECT_EQ(scene->getCarId(), 0);
            continue;
        }
        ASSERT_NE(travel, nullptr);
        EXPECT_EQ(travel->getArmatureName(), c.armature);
        EXPECT_TRUE(scene->getAnimating());
        // START alone has to clear the flag; the end of the animation is not needed for the change
        // to go on.
        engine::testing::fireMovementEvent(travel, engine::MovementEventType::START);
        EXPECT_FALSE(scene->getAnimating()) << "the start of the animation lets the change go on";
    }
}

// The plane's file is read by the first trip and kept: a second trip shows the plane from the same reading.
TEST_F(NetCheckSceneTest, EachTripPlaysThePlaneFromOneReading) {
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    const std::string file = GameManager::getInstance()->getresPath() + "animation/feixing.ExportJson";
    ASSERT_NE(enter(change(hometest::kSquare, 2, true, 0))->getPlaneArmature(), nullptr);
    // Holding the shared pointer keeps the first reading alive, so a second reading could not turn
    // up at the same address and pass the comparison below.
    const std::shared_ptr<const engine::ArmatureData> read = armatures->getArmatureData("feixing");
    ASSERT_NE(read, nullptr);
    ASSERT_NE(enter(change(hometest::kSquare, 2, true, 0))->getPlaneArmature(), nullptr);
    EXPECT_EQ(armatures->getArmatureData("feixing"), read) << "the second trip read the file again";
    // Two trips, still one reference: the second does not add its own.
    EXPECT_EQ(armatures->getFileReferenceCount(file), 1);
}

// No sheet for the target: the preload answers with no texture and the change still ends.
TEST_F(NetCheckSceneTest, MissingFirstSheetStillEnds) {
    NetCheckScene* scene = enter(change(132));
    answer();
    // The limit of 2 s leaves room for the failed preload and the 0.75 s delay after it; a scene
    // that waited for a texture would run into it.
    ASSERT_TRUE(advanceUntil([this] { return runningHome() != nullptr; }, 2.0));
    EXPECT_EQ(runningHome()->getLocationId(), 132);
    (void)scene;
}

} // namespace
