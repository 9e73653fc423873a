// The photo wall and the viewer against a loopback HTTP server: thumbnails under "/p/<name>.png!test", an object
// store under "/pics" that the credentials name, and the game server as the fixture's fake socket.

#include "src/social/PhotoWall.h"

#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Sprite.h"
#include "engine/jni/JNIEnv.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/jni/Jni.h"
#include "engine/net/HttpClient.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/Finders.h"
#include "engine/testing/TableDriver.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/bridge/ImagePicker.h"
#include "src/net/UPYunHelper.h"
#include "src/social/Photo.h"
#include "src/store/TextDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "src/util/OutsidePicture.h"
#include "standin/LoopbackHttpServer.h"
#include "tests/src/social/SocialFixture.h"

namespace {

using engine::testing::findByName;
using engine::testing::findFirst;

std::string png(int width, int height, uint32_t rgba = 0x3366ccffu) {
    const std::vector<uint8_t> bytes =
        engine::PngFixture::encode(engine::PngFixture::solidPixels(width, height, rgba), width, height);
    return std::string(bytes.begin(), bytes.end());
}

class PhotoWallTest : public social_test::SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        ASSERT_TRUE(store.start());
        store.routeObjectStore("/pics", 200, "!test");
        files = engine::FileUtils::getInstance();
    }
    void TearDown() override {
        SocialTest::TearDown(); // transfers stop and their workers are joined first
        store.stop();
    }

    // A wall two levels down (as on the card's data panel), so the viewer goes to the holder above.
    PhotoWall* wall(bool isSelf) {
        engine::Node* window = engine::Node::create();
        engine::Node* panel = engine::Node::create();
        window->setPosition(100, 50);
        panel->setPosition(30, 40);
        home->addChild(window, 5);
        window->addChild(panel);
        PhotoWall* made = PhotoWall::create(isSelf);
        made->setGameScene(home);
        panel->addChild(made);
        return made;
    }
    PhotoInfo photo(const std::string& name) const { return PhotoInfo(name, store.url("/p/" + name + ".png")); }
    void serveThumbnail(const std::string& name, int status = 200, bool held = false) {
        loopback::HttpRoute route;
        route.status = status;
        route.body = status == 200 ? png(80, 60) : "no";
        route.held = held;
        store.route("/p/" + name + ".png!test", route);
    }
    void cacheThumbnail(const std::string& name, const std::string& bytes = png(40, 40)) {
        writeWritable("photo/" + name + "_ico.png", bytes);
    }
    bool waitThumbnails(PhotoWall* w, size_t count) {
        return waitUntil([&] { return w->getThumbnails().size() == count; });
    }
    // The alerts on the scene, by content text.
    std::vector<std::string> alerts() {
        std::vector<std::string> out;
        for (AlertPop* alert : all<AlertPop>())
            out.push_back(alert->getContentLabel()->getString());
        return out;
    }
    static std::string text(int id) { return TextDB::getInstance()->getStringById(id); }
    // The credentials the server hands out for this store.
    protodata::PhotoSignResponse credentials(int index = 2) const {
        protodata::PhotoSignResponse sign;
        sign.set_url(store.url());
        sign.set_bucket("pics");
        sign.set_username("op");
        sign.set_password("pw-secret");
        sign.set_data("Sat, 01 Jan 2026 00:00:00 GMT");
        sign.set_downloaduri(store.url("/pics"));
        sign.set_photoindex(index);
        return sign;
    }
    protodata::ChangePhotoResponse changed(int success) const {
        protodata::ChangePhotoResponse reply;
        reply.set_issuccess(success);
        return reply;
    }
    // The Java picker reporting the saved picture.
    static void picked(const std::string& path) {
        engine::JNIEnv* env = engine::Jni::getEnv();
        engine::jstring str = env->newStringUTF(path.c_str());
        Java_org_grove_cpp_ImagePicker_onImageSaved(env, nullptr, str);
        env->deleteLocalRef(str);
    }
    static size_t pickerOpens() { return engine::JavaRegistry::instance().callsTo("openPhoto").size(); }
    // A photo of the player stored under "/pics" as the upload would leave it.
    PhotoInfo storedPhoto(int slot) {
        PhotoSign sign = PhotoSign::fromReply(credentials(slot));
        int done = -1;
        PhotoInfo info;
        UPYunHelper::getInstance()->uploadFile(writeWritable("up.png", png(30, 30)), sign,
                                               [&](int result, int, PhotoInfo stored) {
                                                   done = result;
                                                   info = stored;
                                               });
        EXPECT_TRUE(waitUntil([&] { return done != -1; }));
        EXPECT_EQ(done, 1);
        return info;
    }
    static engine::TableViewCell* cell(PhotoWall* w, ssize_t row) { return w->getTableView()->cellAtIndex(row); }

    loopback::LoopbackHttpServer store;
    engine::FileUtils* files = nullptr;
};

TEST_F(PhotoWallTest, AnEmptyWallShowsOnlyTheAddItemAndOnlyOnTheOwnWall) {
    PhotoWall* own = wall(true);
    PhotoWall* stranger = wall(false);
    EXPECT_EQ(own->getItemCount(), 1);
    EXPECT_EQ(own->getTableView()->getCellCount(), 1);
    EXPECT_NE(findByName(cell(own, 0), PhotoWall::kAddItemName), nullptr);
    EXPECT_EQ(findByName(cell(own, 0), PhotoWall::kDeleteItemName), nullptr);
    EXPECT_EQ(stranger->getItemCount(), 0);
    EXPECT_EQ(stranger->getTableView()->getCellCount(), 0);
    EXPECT_TRUE(files->directoryExists(writablePath() + "photo")) << "the wall makes the cache folder";
}

// Three cached thumbnails are taken at once, without a request: five items in three rows.
TEST_F(PhotoWallTest, CachedThumbnailsComeAtOnceThenAddThenDelete) {
    for (const char* name : {"1001_1", "1001_2", "1001_3"})
        cacheThumbnail(name);
    PhotoWall* own = wall(true);
    own->updataPhotoWall({photo("1001_1"), photo("1001_2"), photo("1001_3")});
    ASSERT_EQ(own->getThumbnails().size(), 3u);
    EXPECT_EQ(own->getThumbnails()[2], writablePath() + "photo/1001_3_ico.png");
    EXPECT_EQ(store.requestCount(), 0u);
    EXPECT_EQ(own->getItemCount(), 5);
    ASSERT_EQ(own->getTableView()->getCellCount(), 3);
    EXPECT_NE(findByName(cell(own, 1), PhotoWall::kAddItemName), nullptr);
    // Every thumbnail shows 66 x 66 whatever its picture.
    auto* button = engine::testing::findByTag<BaseButton>(cell(own, 0), 1);
    ASSERT_NE(button, nullptr);
    EXPECT_NEAR(button->getButtonSpriteBg()->getContentSize().width * button->getScale(), 66, 0.01);
    EXPECT_TRUE(button->isListProcess());
    engine::testing::TableDriver table(*this, own->getTableView());
    table.setOffset(table.maxOffset()); // the third row comes into view
    ASSERT_NE(cell(own, 2), nullptr);
    EXPECT_NE(findByName(cell(own, 2), PhotoWall::kDeleteItemName), nullptr);
}

// Names from other players become cache paths: an entry whose name is no photo name is left out, and no file
// of its is read, written or deleted.
TEST_F(PhotoWallTest, EntriesWhoseNamesAreNoPhotoNamesAreLeftOut) {
    const std::string outside = writeWritable("secret_ico.png", "not a picture");
    serveThumbnail("1002_1");
    PhotoWall* stranger = wall(false);
    stranger->updataPhotoWall({PhotoInfo("../secret", store.url("/p/x.png")), photo("1002_1"),
                               PhotoInfo("1002_1/../../x", store.url("/p/y.png")), PhotoInfo("", "")});
    ASSERT_EQ(stranger->getPhotos().size(), 1u);
    EXPECT_EQ(stranger->getPhotos()[0].name, "1002_1");
    ASSERT_TRUE(waitThumbnails(stranger, 1));
    EXPECT_EQ(files->readText(outside), "not a picture");
    ASSERT_EQ(store.requestCount(), 1u);
    EXPECT_EQ(store.requests()[0].path, "/p/1002_1.png!test");
}

// A list handed in while a thumbnail of the previous one is on its way: that result is ignored.
TEST_F(PhotoWallTest, AStaleThumbnailIsIgnoredAndTheNewListLoadsFromItsStart) {
    serveThumbnail("1002_1", 200, true);
    serveThumbnail("1003_1");
    serveThumbnail("1003_2");
    PhotoWall* stranger = wall(false);
    stranger->updataPhotoWall({photo("1002_1")});
    ASSERT_TRUE(waitUntil([&] { return store.requestCount() == 1; }));
    stranger->updataPhotoWall({photo("1003_1"), photo("1003_2")});
    EXPECT_EQ(stranger->getGeneration(), 2);
    store.release("/p/1002_1.png!test");
    ASSERT_TRUE(waitThumbnails(stranger, 2));
    EXPECT_EQ(stranger->getThumbnails(), (std::vector<std::string>{writablePath() + "photo/1003_1_ico.png",
                                                                   writablePath() + "photo/1003_2_ico.png"}));
    EXPECT_EQ(stranger->getItemCount(), 2);
}

// A failed download shows text 227 and stops the list; the storage client leaves no file, so the next list
// fetches it again.
TEST_F(PhotoWallTest, AFailedThumbnailIsFetchedAgainForTheNextList) {
    serveThumbnail("1002_1", 404);
    serveThumbnail("1002_2");
    PhotoWall* stranger = wall(false);
    stranger->updataPhotoWall({photo("1002_1"), photo("1002_2")});
    ASSERT_TRUE(waitUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(alerts(), std::vector<std::string>{text(227)});
    EXPECT_TRUE(stranger->getThumbnails().empty());
    EXPECT_FALSE(files->exists(PhotoWall::thumbnailPath("1002_1")));
    EXPECT_EQ(store.requestCount(), 1u) << "the rest of the list waits";

    serveThumbnail("1002_1");
    stranger->updataPhotoWall({photo("1002_1"), photo("1002_2")});
    ASSERT_TRUE(waitThumbnails(stranger, 2));
    EXPECT_EQ(store.requestCount(), 3u);
}

TEST_F(PhotoWallTest, AThumbnailThatIsNoPictureIsRemovedAndShownAsBad) {
    cacheThumbnail("1002_1", "garbage");
    PhotoWall* stranger = wall(false);
    stranger->updataPhotoWall({photo("1002_1")});
    ASSERT_EQ(stranger->getThumbnails().size(), 1u);
    EXPECT_FALSE(files->exists(PhotoWall::thumbnailPath("1002_1")));
    engine::Node* frame = findByName(cell(stranger, 0), PhotoWall::kFrameName);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_NE(findFirst<BaseButton>(cell(stranger, 0)), nullptr);
    EXPECT_TRUE(log().contains("no picture", "PhotoWall"));
}

// A delete takes the first photo of that name off the list, its thumbnail with it (the later ones move up), then
// with fresh credentials out of the storage and the cache. Delete mode stays on.
TEST_F(PhotoWallTest, ADeleteRemovesThePhotoEverywhere) {
    const PhotoInfo stored = storedPhoto(2);
    ASSERT_TRUE(store.hasObject("/pics/1001/1001_2.png"));
    for (const char* name : {"1001_1", "1001_2", "1001_3"})
        cacheThumbnail(name);
    writeWritable("photo/1001_2.png", png(10, 10));
    PhotoWall* own = wall(true);
    own->updataPhotoWall({photo("1001_1"), stored, photo("1001_3")});
    ASSERT_EQ(own->getThumbnails().size(), 3u);

    own->onClickDel(nullptr);
    EXPECT_TRUE(own->isDeleteMode());
    auto* mark = findByName(cell(own, 0), PhotoWall::kDeleteMarkName);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    tapNode(engine::testing::findByTag<BaseButton>(cell(own, 0), 1)); // the second thumbnail
    const auto change = lastSent<protodata::ChangePhotoRequest>(HandlerGame::kChangePhotoCmdId);
    EXPECT_EQ(change.photourls(), "1001_2$" + stored.url);
    EXPECT_EQ(change.photoaction(), 2);

    answer(HandlerGame::kChangePhotoCmdId, changed(1));
    ASSERT_EQ(own->getPhotos().size(), 2u);
    EXPECT_EQ(own->getPhotos()[1].name, "1001_3");
    EXPECT_EQ(own->getThumbnails()[1], PhotoWall::thumbnailPath("1001_3"));
    EXPECT_EQ(alerts(), std::vector<std::string>{text(225)});
    EXPECT_EQ(sentIds().back(), HandlerGame::kPhotoSignCmdId);

    answer(HandlerGame::kPhotoSignCmdId, credentials());
    EXPECT_FALSE(store.hasObject("/pics/1001/1001_2.png"));
    EXPECT_EQ(store.requests().back().method, "DELETE");
    EXPECT_FALSE(files->exists(PhotoWall::thumbnailPath("1001_2")));
    EXPECT_FALSE(files->exists(PhotoWall::picturePath("1001_2")));
    EXPECT_TRUE(files->exists(PhotoWall::thumbnailPath("1001_3")));
    EXPECT_TRUE(own->isDeleteMode());
    EXPECT_EQ(own->getPendingOp(), PhotoWall::Pending_None);
    EXPECT_EQ(pickerOpens(), 0u);
    for (const auto& line : log().lines())
        EXPECT_EQ(line.message.find("pw-secret"), std::string::npos) << line.message;
}

// The credentials after a confirmed delete are the delete's, whatever the mode by then: leaving delete mode
// before they come neither opens the picker nor leaves the picture in the storage.
TEST_F(PhotoWallTest, LeavingDeleteModeBeforeTheCredentialsStillDeletes) {
    const PhotoInfo stored = storedPhoto(1);
    cacheThumbnail("1001_1");
    PhotoWall* own = wall(true);
    own->updataPhotoWall({stored});
    own->onClickDel(nullptr);
    own->onClickPhoto(engine::testing::findByTag<BaseButton>(cell(own, 0), 0));
    answer(HandlerGame::kChangePhotoCmdId, changed(1));
    own->onClickDel(nullptr); // delete mode off again
    own->onClickAdd(nullptr); // busy: the add waits
    answer(HandlerGame::kPhotoSignCmdId, credentials());
    EXPECT_EQ(pickerOpens(), 0u);
    EXPECT_FALSE(store.hasObject("/pics/1001/1001_1.png"));
    EXPECT_EQ(own->getPendingOp(), PhotoWall::Pending_None);
}

// Only the wall that asked acts on a reply: not a second own wall, never another player's, and nobody on a
// reply no one asked for.
TEST_F(PhotoWallTest, OnlyTheWallThatAskedActsOnAReply) {
    PhotoWall* asking = wall(true);
    PhotoWall* idle = wall(true);
    PhotoWall* stranger = wall(false);
    HandlerGame* handler = HandlerGame::getInstance();
    handler->reponsePhotoSign(nettest::replyOf(HandlerGame::kPhotoSignCmdId, credentials()));
    handler->reponseChangePhoto(nettest::replyOf(HandlerGame::kChangePhotoCmdId, changed(1)));
    EXPECT_EQ(pickerOpens(), 0u);

    asking->onClickAdd(nullptr);
    EXPECT_EQ(sentIds(), std::vector<int>{HandlerGame::kPhotoSignCmdId});
    answer(HandlerGame::kPhotoSignCmdId, credentials(3));
    ASSERT_EQ(pickerOpens(), 1u);
    EXPECT_EQ(engine::JavaRegistry::instance().callsTo("openPhoto")[0].args.at(1), engine::JavaValue(3));
    EXPECT_EQ(asking->getAwaiting(), PhotoWall::Await_Picker);
    EXPECT_EQ(idle->getPendingOp(), PhotoWall::Pending_None);
    EXPECT_EQ(stranger->getPendingOp(), PhotoWall::Pending_None);
    handler->reponseChangePhoto(nettest::replyOf(HandlerGame::kChangePhotoCmdId, changed(1))); // awaited by none
    EXPECT_TRUE(asking->getPhotos().empty());
    EXPECT_EQ(asking->getAwaiting(), PhotoWall::Await_Picker);
}

// The add: picker, upload to the storage, the entry registered; a refusal or a failed upload tells so.
TEST_F(PhotoWallTest, AnAddUploadsThePickedPictureAndRegistersIt) {
    PhotoWall* own = wall(true);
    own->onClickDel(nullptr);
    own->onClickAdd(nullptr);
    EXPECT_FALSE(own->isDeleteMode()) << "the add item leaves delete mode";
    answer(HandlerGame::kPhotoSignCmdId, credentials(2));
    const std::string picture = writeWritable("picked.png", png(120, 90));
    picked(picture);
    tick();
    EXPECT_EQ(own->getAwaiting(), PhotoWall::Await_Upload);
    EXPECT_EQ(home->getLoadingFlag(), 1);
    ASSERT_TRUE(waitUntil([&] { return own->getAwaiting() == PhotoWall::Await_Change; }));
    EXPECT_EQ(home->getLoadingFlag(), 0);
    EXPECT_EQ(store.object("/pics/1001/1001_2.png"), files->readText(picture));
    const auto change = lastSent<protodata::ChangePhotoRequest>(HandlerGame::kChangePhotoCmdId);
    EXPECT_EQ(change.photourls(), "1001_2$" + store.url("/pics") + "/1001/1001_2.png");
    EXPECT_EQ(change.photoaction(), 1);

    answer(HandlerGame::kChangePhotoCmdId, changed(1));
    ASSERT_TRUE(waitThumbnails(own, 1));
    EXPECT_EQ(own->getPhotos()[0].name, "1001_2");
    EXPECT_TRUE(files->exists(PhotoWall::thumbnailPath("1001_2")));
    EXPECT_EQ(store.requests().back().path, "/pics/1001/1001_2.png!test");
    EXPECT_EQ(own->getItemCount(), 3);

    // A refusal leaves the list as it is.
    own->onClickAdd(nullptr);
    answer(HandlerGame::kPhotoSignCmdId, credentials(3));
    picked(picture);
    tick();
    ASSERT_TRUE(waitUntil([&] { return own->getAwaiting() == PhotoWall::Await_Change; }));
    answer(HandlerGame::kChangePhotoCmdId, changed(0));
    EXPECT_EQ(own->getPhotos().size(), 1u);
    EXPECT_EQ(alerts(), std::vector<std::string>{text(223)});
}

TEST_F(PhotoWallTest, AFailedUploadTellsItsStatus) {
    store.routeObjectStore("/pics", 500, "!test");
    PhotoWall* own = wall(true);
    own->onClickAdd(nullptr);
    answer(HandlerGame::kPhotoSignCmdId, credentials(2));
    picked(writeWritable("picked.png", png(20, 20)));
    tick();
    ASSERT_TRUE(waitUntil([&] { return own->getPendingOp() == PhotoWall::Pending_None; }));
    EXPECT_EQ(alerts(), std::vector<std::string>{text(223) + "   error:500"});
    EXPECT_EQ(home->getLoadingFlag(), 0);
    EXPECT_EQ(sentIds(), std::vector<int>{HandlerGame::kPhotoSignCmdId}) << "nothing registered";
}

// A picker that never answers (cancelled) holds nothing up: the add item asks again.
TEST_F(PhotoWallTest, ACancelledPickerLeavesTheAddFree) {
    PhotoWall* own = wall(true);
    own->onClickAdd(nullptr);
    answer(HandlerGame::kPhotoSignCmdId, credentials(2));
    ASSERT_EQ(own->getAwaiting(), PhotoWall::Await_Picker);
    own->onClickAdd(nullptr);
    answer(HandlerGame::kPhotoSignCmdId, credentials(2));
    EXPECT_EQ(sentIds(), (std::vector<int>{HandlerGame::kPhotoSignCmdId, HandlerGame::kPhotoSignCmdId}));
    EXPECT_EQ(pickerOpens(), 2u);
}

// A picture that comes back after its wall is gone reaches no one.
TEST_F(PhotoWallTest, APictureForAWallThatIsGoneIsDropped) {
    PhotoWall* own = wall(true);
    own->onClickAdd(nullptr);
    answer(HandlerGame::kPhotoSignCmdId, credentials(2));
    own->getParent()->getParent()->removeFromParentAndCleanup(true);
    runFrames(2);
    picked(writeWritable("picked.png", png(20, 20)));
    tick();
    EXPECT_TRUE(joinWorkers());
    EXPECT_EQ(store.requestCount(), 0u);
}

// --- the viewer ---

TEST_F(PhotoWallTest, TheViewerShowsACachedPictureWithoutARequest) {
    cacheThumbnail("1002_1");
    writeWritable("photo/1002_1.png", png(300, 200));
    PhotoWall* stranger = wall(false);
    stranger->updataPhotoWall({photo("1002_1")});
    tapNode(engine::testing::findFirst<BaseButton>(cell(stranger, 0)));
    Photo* viewer = findFirst<Photo>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getParent(), stranger->getParent()->getParent());
    EXPECT_EQ(viewer->getLocalZOrder(), PhotoWall::kViewerZOrder);
    EXPECT_EQ(viewer->convertToWorldSpace(engine::Vec2(0, 0)), engine::Vec2(0, 0));
    EXPECT_EQ(viewer->getRequest(), nullptr);
    EXPECT_EQ(viewer->getSpinner(), nullptr);
    ASSERT_NE(viewer->getPicture(), nullptr);
    EXPECT_FLOAT_EQ(viewer->getPicture()->getScale(), 1.0f);
    EXPECT_EQ(store.requestCount(), 0u);
    // It swallows every touch, and its close button removes it.
    EXPECT_TRUE(tap(engine::Vec2(5, 5)).began.swallowed);
    tapNode(viewer->getCloseButton());
    EXPECT_EQ(findFirst<Photo>(), nullptr);
}

// Downloaded, the picture is saved as PNG from the next frame on (by a worker) and shown from the cache, fitted to
// the window.
TEST_F(PhotoWallTest, TheViewerDownloadsSavesAndFitsThePicture) {
    const struct {
        int width, height;
        float scale;
    } cases[] = {{2272, 640, 0.5f}, {500, 300, 1.0f}, {1136, 1280, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string name = "1002_" + std::to_string(c.width);
        loopback::HttpRoute route;
        route.body = png(c.width, c.height);
        store.route("/p/" + name + ".png", route);
        Photo* viewer = Photo::create();
        home->addChild(viewer, 20);
        viewer->setPhoto(photo(name));
        ASSERT_TRUE(waitUntil([&] { return viewer->isDownloaded(); }));
        EXPECT_FALSE(files->exists(PhotoWall::picturePath(name))) << "saved after the next frame";
        EXPECT_NE(viewer->getSpinner(), nullptr);
        // The next frame hands the pixels to a worker, which encodes and writes them.
        ASSERT_TRUE(waitUntil([&] { return viewer->isShown(); }));
        EXPECT_TRUE(files->exists(PhotoWall::picturePath(name)));
        EXPECT_EQ(viewer->getSpinner(), nullptr);
        ASSERT_NE(viewer->getPicture(), nullptr);
        EXPECT_FLOAT_EQ(viewer->getPicture()->getScale(), c.scale);
        viewer->onCloseBtnClick(nullptr);
    }
    EXPECT_FLOAT_EQ(Photo::getFitScale(engine::Size(2000, 2000), engine::Size(1136, 640)), 0.32f);
}

TEST_F(PhotoWallTest, AViewerWithoutAPictureSaysSo) {
    loopback::HttpRoute notPng;
    notPng.body = "<html>";
    store.route("/p/1002_7.png", notPng);
    const struct {
        const char* why;
        PhotoInfo photo;
    } cases[] = {
        {"not found", photo("1002_6")},
        {"no picture", photo("1002_7")},
        {"a name that is no photo name", PhotoInfo("../x", store.url("/p/x.png"))},
        {"a picture past the size cap", photo("1002_8")},
    };
    engine::KeyValueStore::getInstance()->setDouble(OutsidePicture::kMaxPixelsKey, 200 * 100);
    loopback::HttpRoute big;
    big.body = png(201, 100);
    store.route("/p/1002_8.png", big);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Photo* viewer = Photo::create();
        home->addChild(viewer, 20);
        viewer->setPhoto(c.photo);
        ASSERT_TRUE(waitUntil([&] { return !alerts().empty(); }));
        EXPECT_EQ(alerts(), std::vector<std::string>{text(227)});
        EXPECT_FALSE(viewer->isDownloaded());
        for (AlertPop* alert : all<AlertPop>())
            alert->removeFromParentAndCleanup(true);
        viewer->onCloseBtnClick(nullptr);
    }
    EXPECT_FALSE(files->exists(writablePath() + "x.png"));
    EXPECT_FALSE(files->exists(PhotoWall::picturePath("1002_8")));
    EXPECT_TRUE(log().contains("a picture of 201x100, past the cap: refused"));
}

// Closed before the reply: the reply finds no one.
TEST_F(PhotoWallTest, AViewerClosedBeforeItsReplyDropsIt) {
    loopback::HttpRoute slow;
    slow.body = png(20, 20);
    slow.held = true;
    store.route("/p/1002_8.png", slow);
    Photo* viewer = Photo::create();
    home->addChild(viewer, 20);
    viewer->setPhoto(photo("1002_8"));
    ASSERT_TRUE(waitUntil([&] { return store.requestCount() == 1; }));
    viewer->onCloseBtnClick(nullptr);
    runFrames(2);
    store.release("/p/1002_8.png");
    EXPECT_TRUE(waitUntil([] { return engine::HttpClient::getInstance()->pendingCount() == 0; }));
    runFrames(3);
    EXPECT_FALSE(files->exists(PhotoWall::picturePath("1002_8")));
}

} // namespace
