// Scene routing: every target through the cover fade and the location-change scene, the change types, the
// city of a location, sheets and music of a location, the current scene's record and the second-package offer.

#include "src/app/GameManager.h"

#include <functional>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/HomeScene.h"
#include "src/home/NetCheckScene.h"
#include "src/home/SettingScene.h"
#include "src/login/LoadResScene.h"
#include "src/login/LoginScene.h"
#include "src/res/ResPathManager.h"
#include "src/scenery/People.h"
#include "src/shop/NewClothesScene.h"
#include "src/shop/RechargeShop.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/ui/GameUiFixture.h"

namespace {

// Scene changes are driven from outside here: a test calls the manager, then arrive() steps
// frames, answers the location-change scene in the server's place and stops once the wanted scene
// runs. Set-up makes a login scene the running one, so each test has a scene to leave. Locations,
// flags and records live in singletons such as GameManager and UserDB, so tests set the values
// they depend on before they start a trip.
class GameManagerTest : public gameui::GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        // The 1 in the file name is the version given to ResPathManager next; both are in place
        // before the login scene is created.
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writablePath() + "data_1.db3"));
        ResPathManager::getInstance()->setDBVersion("1");
        login = LoginScene::create();
        engine::Scene* scene = engine::Scene::create();
        // The layer must be the first child, because running() looks at the front child alone.
        scene->addChild(login);
        runScene(scene);
        manager = GameManager::getInstance();
    }
    // The game layer of the running scene.
    template <class T> T* running() const {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        // Null when no scene runs, when the scene is empty or when its layer is of another type,
        // so it can be polled on each frame of a change.
        return s && !s->getChildren().empty() ? dynamic_cast<T*>(s->getChildren().front()) : nullptr;
    }
    // Frames until `done` holds, the server answering the change as soon as the location-change scene runs.
    bool arrive(const std::function<bool()>& done, double seconds) {
        return advanceUntil(
            [&] {
                NetCheckScene* check = running<NetCheckScene>();
                // The predicate runs again and again while frames pass; this check keeps it from
                // answering the same scene twice.
                if (check && !check->getReplyReceived()) {
                    protodata::ChangeSceneResponse reply;
                    check->onChangeSceneResp(&reply);
                }
                return done();
            },
            seconds);
    }
    engine::Node* cover(engine::Node* root) const { return engine::testing::findByName(root, "location cover"); }
    // Takes a scenery id and not a location id: location 10 shows scenery 13, so a test that loads
    // location 10 installs sheet 13.
    void installSheet(int sceneryId) {
        const std::string base = resPath() + "scene/scenery_" + std::to_string(sceneryId);
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/sample/dots.plist", base + ".plist"));
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/sample/dots.png", base + ".png"));
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/sample/dots.png", resPath() + "scene/dots.png"));
    }

    // A plain pointer to the layer in the first scene. Tests go through it only while that scene
    // is still running.
    LoginScene* login = nullptr;
    GameManager* manager = nullptr;
};

// In these cases the city is the location with its last digit set to zero: 23 gives 20, 7 gives 0
// and 131 gives 130.
TEST_F(GameManagerTest, BackToCityGoesToTheLocationsCity) {
    struct Case {
        int from;
        int city;
    } cases[] = {{23, 20}, {7, 0}, {131, 130}};
    for (const Case& c : cases) {
        UserDB::getInstance()->setCurLocation(c.from);
        manager->backToCity();
        // Fetched anew on each pass, as every call to backToCity() writes a new trip. No frame has
        // run yet, so record and current location are set within the call itself.
        ChangeLocationIds* record = manager->getrecordChangeLocation();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->fromLocationId, c.from);
        EXPECT_EQ(record->toLocationId, c.city);
        EXPECT_EQ(record->changeType, 2);
        EXPECT_EQ(record->pointerType, 4);
        EXPECT_FALSE(record->isAnimate);
        EXPECT_EQ(UserDB::getInstance()->getCurLocation(), c.city);
    }
}

TEST_F(GameManagerTest, RechargeShopThroughTheCoverFade) {
    // The shop type counts from 1 and the tab from 0, so type 3 opens tab 2 below.
    manager->setshopType(3);
    // Differs from the pointer type 4 of the trip, so the later check can tell that the trip did
    // not overwrite it.
    manager->setpointerTaskType(9);
    manager->setCurVisitOtherPeopleApartment(true);
    manager->gotoLocation(2, GameManager::kRechargeShop, 4, true, 0, 0);
    EXPECT_TRUE(manager->getGoToScene());
    // The cover is added to the old scene within the call, still fully transparent, and blocks
    // touches from that moment on.
    engine::Node* fadeIn = cover(login->getScene());
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_EQ(fadeIn->getLocalZOrder(), 1000);
    EXPECT_EQ(fadeIn->getOpacity(), 0);
    EXPECT_TRUE(tap({100, 100}).swallowedBy(fadeIn)) << "the cover takes every touch";
    // Half a second is not enough to finish the fade, so the scene must not have changed yet.
    advance(0.5);
    EXPECT_EQ(running<LoginScene>(), login) << "still fading";

    ASSERT_TRUE(arrive([this] { return running<RechargeShop>() != nullptr; }, 3.0));
    EXPECT_EQ(running<RechargeShop>()->getCurTab(), 2);
    EXPECT_EQ(manager->getpointerTaskType(), 9);
    EXPECT_TRUE(manager->getCurVisitOtherPeopleApartment()) << "a shop trip leaves the visit flag as it was";
    // A second cover, found under the new layer this time. It starts visible and fades away.
    engine::Node* fadeOut = cover(running<RechargeShop>());
    ASSERT_NE(fadeOut, nullptr);
    EXPECT_GT(fadeOut->getOpacity(), 0);
    advance(1.1);
    EXPECT_EQ(fadeOut->getOpacity(), 0);
    // Once transparent it must let touches through, or the shop could not be used.
    EXPECT_FALSE(tap({100, 100}).claimedBy(fadeOut));
}

TEST_F(GameManagerTest, EveryTargetOpensItsScene) {
    struct Case {
        int location;
        const char* scene;
    } cases[] = {
        {GameManager::kWardrobe, "wardrobe scene"}, {GameManager::kSettings, "setting scene"}, {10, "home scene"}};
    // The trips follow one another in one engine, each leaving from the scene the last one
    // reached. Location 10 has to stay last, because the checks after the loop read the home
    // scene.
    for (const Case& c : cases) {
        manager->gotoLocation(2, c.location, 4, true, 0, 0);
        ASSERT_TRUE(arrive(
            [&c] {
                engine::Scene* s = engine::Director::getInstance()->getRunningScene();
                // The empty check comes first, since front() on an empty list is undefined.
                return s && !s->getChildren().empty() && s->getChildren().front()->getName() == c.scene;
            },
            3.0))
            << c.location;
    }
    EXPECT_EQ(running<HomeScene>()->getLocationId(), 10);
    // Location 10 is drawn with scenery 13; the two ids are separate numbers.
    EXPECT_EQ(manager->getcurSceneryId(), 13);
}

TEST_F(GameManagerTest, DirectEntryGoesHomeWithoutAFade) {
    UserDB::getInstance()->setCurLocation(10);
    // With -1 as the target, the trip goes to the current location set above, here 10.
    manager->gotoLocation(0, -1, 3, false, 0, 0);
    EXPECT_EQ(cover(login->getScene()), nullptr);
    // The change is queued within the call; the login scene goes on running until a frame passes.
    engine::Scene* next = engine::Director::getInstance()->getNextScene();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(engine::testing::findFirst<NetCheckScene>(next), nullptr);
    ASSERT_TRUE(arrive([this] { return running<HomeScene>() != nullptr; }, 3.0));
    EXPECT_EQ(running<HomeScene>()->getLocationId(), 10);
    EXPECT_EQ(running<HomeScene>()->getPointerType(), 3);
    // Unlike the shop trip, this one does store its pointer type, in the manager and in the user
    // data.
    EXPECT_EQ(manager->getpointerTaskType(), 3);
    EXPECT_EQ(ManagerUserDataDes::getInstance()->getCurScenePointerType(), 3);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getInt("pointDate", -1), 0);
}

TEST_F(GameManagerTest, RecordedVisitChangesNoScene) {
    UserDB::getInstance()->setCurLocation(10);
    // Change type 4 fills in the record and sets the flags, but queues no scene even though
    // animation is asked for.
    manager->gotoLocation(4, 211, 2, true, 0, 0);
    EXPECT_TRUE(manager->getCurVisitOtherPeopleApartment());
    EXPECT_TRUE(manager->getGoToScene());
    EXPECT_EQ(manager->getrecordChangeLocation()->toLocationId, 211);
    EXPECT_EQ(engine::Director::getInstance()->getNextScene(), nullptr);
    // Leaves time for a delayed change to show itself before the scene is checked.
    advance(2.0);
    EXPECT_EQ(running<LoginScene>(), login);
    EXPECT_EQ(UserDB::getInstance()->getCurLocation(), 10);
}

TEST_F(GameManagerTest, ApartmentVisitLeavesTheOwnLocation) {
    UserDB::getInstance()->setCurLocation(10);
    // Supplies the target for the -1 in the next call.
    manager->setCurVisitApartmentId(211);
    manager->gotoLocation(3, -1, 2, false, 0, 77);
    EXPECT_EQ(manager->getrecordChangeLocation()->toLocationId, 211);
    ASSERT_TRUE(arrive([this] { return running<HomeScene>() != nullptr; }, 3.0));
    // The two locations part here: UserDB keeps the player's own 10 while the manager follows the
    // visit to 211.
    EXPECT_EQ(UserDB::getInstance()->getCurLocation(), 10);
    EXPECT_EQ(manager->getcurLocationId(), 211);
}

TEST_F(GameManagerTest, MissingSheetStillEndsTheChange) {
    // The waiting caller hears back once, on a later tick, with no texture.
    int calls = 0;
    // A made-up pointer that is never followed. It differs from null, so the later check proves
    // that the callback really passed null.
    engine::Texture2D* texture = reinterpret_cast<engine::Texture2D*>(1);
    EXPECT_FALSE(manager->loadTexture(
        13,
        [&](engine::Texture2D* t) {
            ++calls;
            texture = t;
        },
        false));
    // The answer must not arrive inside loadTexture() itself, so a caller can finish its own
    // set-up first.
    EXPECT_EQ(calls, 0);
    advance(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(texture, nullptr);

    // The same missing sheet on a full trip: the home scene must still be reached.
    manager->gotoLocation(2, 13, 4, true, 0, 0);
    EXPECT_TRUE(arrive([this] { return running<HomeScene>() != nullptr; }, 3.0));
}

TEST_F(GameManagerTest, SheetLoadsWithItsFramesAndMissingSecondSheetAnswersNothing) {
    installSheet(13);
    int firstCalls = 0;
    engine::Texture2D* loaded = nullptr;
    // True says that a load has started; the callback still comes on a later tick.
    EXPECT_TRUE(manager->loadTexture(
        10,
        [&](engine::Texture2D* t) {
            ++firstCalls;
            loaded = t;
        },
        false));
    int secondCalls = 0;
    // The last argument asks for the second sheet, which is not installed. Unlike a missing first
    // sheet, this gives false and the callback is never called.
    EXPECT_FALSE(manager->loadTexture(
        10, [&](engine::Texture2D*) { ++secondCalls; }, true));
    advance(0.1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_NE(loaded, nullptr);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("dot_red.png"));
    // Takes the location id, as the load did, and clears the frames of its sheet from the cache.
    manager->removeTexture(10);
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("dot_red.png"));
}

TEST_F(GameManagerTest, SameMusicListRestartsNothing) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    manager->loadMusic(10);
    // The first name of the list "street_day,street_rain" is the one that plays.
    EXPECT_EQ(audio->currentMusic(), "music/street_day");
    // Empties the log, so that any call found afterwards comes from the repeated load.
    audio->clearCalls();
    manager->loadMusic(10);
    EXPECT_TRUE(audio->calls().empty());
    manager->loadMusic(211); // no music there: the current list keeps playing
    EXPECT_TRUE(audio->calls().empty());
    EXPECT_EQ(manager->getmusicName(), "street_day,street_rain");
}

TEST_F(GameManagerTest, CurrentSceneIsForgottenWhenItLeaves) {
    EXPECT_EQ(manager->getCurScene(), login);
    LoginScene* other = LoginScene::create();
    engine::Scene* holder = engine::Scene::create();
    holder->addChild(other);
    runScene(holder);
    EXPECT_EQ(manager->getCurScene(), other);
    // Just the layer goes while its scene keeps running. The manager has to drop its pointer at
    // that point, or it would keep one to a layer that has left.
    other->removeFromParent();
    EXPECT_EQ(manager->getCurScene(), nullptr);

    // Due second packages with no scene to offer them on: nothing breaks.
    ClientInfoDB::getInstance()->setNextSecResVersion(2);
    // True means that packages are due, even if there is no scene to show the offer on.
    EXPECT_TRUE(manager->runFileDownload(false));
}

TEST_F(GameManagerTest, SecondPackagesAreOfferedOnlyWhenDue) {
    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setNextSecResVersion(3);
    info->setsecresStr({"a.zip", "b.zip"});
    info->setresDownloadUrl("http://127.0.0.1:1/res/"); // refused at once: nothing leaves the machine
    engine::KeyValueStore::getInstance()->setInt("usekey102", 3);
    engine::KeyValueStore::getInstance()->setInt("usekey103", 2);
    EXPECT_FALSE(manager->runFileDownload(false));
    EXPECT_EQ(engine::testing::findFirst<AlertPop>(login), nullptr);

    // Only this value changes between the two calls, so it alone turns the answer from false to
    // true.
    engine::KeyValueStore::getInstance()->setInt("usekey103", 1);
    EXPECT_TRUE(manager->runFileDownload(false));
    AlertPop* offer = engine::testing::findFirst<AlertPop>(login);
    ASSERT_NE(offer, nullptr);
    advance(0.3);
    for (BaseButton* b : engine::testing::findAll<BaseButton>(offer)) {
        // The alert may hold several buttons; the tag picks the one that accepts.
        if (b->getTag() == PopEvent_OK)
            tapNode(b->getButtonSpriteBg());
    }
    ASSERT_TRUE(advanceUntil([this] { return running<LoadResScene>() != nullptr; }, 1.0));
    EXPECT_TRUE(running<LoadResScene>()->getIsLoading());
    // While the download runs the offer is not made again. (The download may already have failed and shown its
    // own alert: nothing answers on that port.)
    EXPECT_TRUE(manager->runFileDownload(false));
    EXPECT_FALSE(manager->getDownloadOffered());
    // Alerts are told apart by title, because a failed download may rightly show one of its own.
    const std::string offerTitle = TextDB::getInstance()->getStringById(5);
    for (AlertPop* pop : engine::testing::findAll<AlertPop>(running<LoadResScene>()))
        EXPECT_NE(pop->getTitleLabel()->getString(), offerTitle);
}

TEST_F(GameManagerTest, LoadingPanelCarriesATipAndAMirroredFigure) {
    // Runs before the picture is written below; afterwards the same call returns a panel.
    EXPECT_EQ(manager->loadingView(), nullptr) << "no picture, no panel";
    engine::PngFixture::writeSolid(resPath() + "gotoLogin.png", 8, 8, 0xffffffffu);
    engine::Node* panel = manager->loadingView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(), engine::Vec2(568, 345));
    engine::Label* tip = engine::testing::findFirst<engine::Label>(panel);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getAnchorPoint(), engine::Vec2(0, 1));
    // The tip is placed by its top left corner, at (53, 260), measured from the middle (568, 320)
    // of the 1136 x 640 design.
    EXPECT_EQ(tip->getPosition(), engine::Vec2(568 - 515, 320 - 60));
    People* figure = engine::testing::findFirst<People>(panel);
    ASSERT_NE(figure, nullptr);
    // Just the range 1 to 31 is checked, because the test does not fix which figure appears.
    EXPECT_GE(figure->getPeopleID(), 1);
    EXPECT_LE(figure->getPeopleID(), 31);
    EXPECT_EQ(figure->getPosition(), engine::Vec2(568 + 300, 320 - 220));
    // The negative x scale mirrors the figure, and 0.9 on both axes makes it slightly smaller.
    EXPECT_FLOAT_EQ(figure->getScaleX(), -0.9f);
    EXPECT_FLOAT_EQ(figure->getScaleY(), 0.9f);
}

TEST_F(GameManagerTest, PurchaseSuccessShowsOnce) {
    manager->setbuyDiamondSuccess(1);
    // Reading the flag also clears it, so the second call gives false and the success is reported
    // once per purchase.
    EXPECT_TRUE(manager->isPopSuccess());
    EXPECT_FALSE(manager->isPopSuccess());
    manager->setPayKey(true);
    EXPECT_TRUE(manager->getPayKey());
    EXPECT_EQ(manager->getresPath(), "");
}

} // namespace
