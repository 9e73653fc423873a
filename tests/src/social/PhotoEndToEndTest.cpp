// The own card's photo wall end to end over loopback, on the real connection, command client and storage client:
// the world's game server answers the profile and photo commands, its photo store holds the pictures, and the
// picker is the Java side's substitute. A photo is added (credentials, picker, upload, registration, thumbnail),
// viewed, and deleted again (off the server's list, out of the store and out of the cache).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/PngFixture.h"
#include "engine/jni/JNIEnv.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/jni/Jni.h"
#include "engine/net/HttpClient.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/bridge/ImagePicker.h"
#include "src/home/HomeScene.h"
#include "src/net/Connection.h"
#include "src/social/BadgePop.h"
#include "src/social/Photo.h"
#include "src/social/PhotoWall.h"
#include "src/store/TextDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/net/WorldTest.h"
#include "tests/src/social/SocialFixture.h"

namespace {

using engine::testing::findByName;
using engine::testing::findByTag;

// Every change-photo answer, and the errors.
struct PhotoSpy : HandlerGame::Listener, HandlerGame::SysListener {
    void onChangePhotoResp(protodata::ChangePhotoResponse* reply) override { changes.push_back(reply->issuccess()); }
    void onUerInfoResp(protodata::UerInfoResponse*) override { ++profiles; }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    std::vector<int> changes;
    int profiles = 0;
    std::vector<int> errors;
};

class PhotoEndToEndTest : public nettest::WorldTest<PhotoSpy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(social_test::installContent(*this));
        files = engine::FileUtils::getInstance();
    }
    // Nothing waits for the server, and the wait layer is gone.
    bool settled() {
        return waitUntil([] { return Connection::getInstance()->getWaitWebNum() == 0; }) && (runFrames(3), true);
    }
    std::string ownKey(const std::string& name) const { return "/pics/" + world.data().uId + "/" + name + ".png"; }

    engine::FileUtils* files = nullptr;
};

TEST_F(PhotoEndToEndTest, AddViewAndDeleteAPhotoOfTheOwnCard) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    HomeScene* home = HomeScene::createGameScene();
    runScene(home->getScene());
    BadgePop* card = BadgePop::create();
    card->show(home, PopAction_Scale);
    card->initView(nullptr);
    ASSERT_TRUE(waitUntil([&] { return card->isProfileApplied(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(card->getPulldown(PulldownType_City)->getValue(), 1101) << "the world's stored profile";
    PhotoWall* wall = card->getPhotoWall();
    EXPECT_TRUE(wall->getPhotos().empty());

    // Add: credentials, the picker, the upload, the registration, the thumbnail.
    tapNode(findByName(wall, PhotoWall::kAddItemName));
    ASSERT_TRUE(waitUntil([&] { return wall->getAwaiting() == PhotoWall::Await_Picker; }));
    const auto opens = engine::JavaRegistry::instance().callsTo("openPhoto");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].args.at(0), engine::JavaValue("1001"));
    EXPECT_EQ(opens[0].args.at(1), engine::JavaValue(1)) << "the world's lowest free slot";
    const std::vector<uint8_t> picture =
        engine::PngFixture::encode(engine::PngFixture::solidPixels(64, 48, 0xd04060ffu), 64, 48);
    const std::string picked = writeWritable("DCIM/picked.png", std::string(picture.begin(), picture.end()));
    runOnForeignThread([&] {
        engine::JNIEnv* env = engine::Jni::getEnv();
        engine::jstring path = env->newStringUTF(picked.c_str());
        Java_org_grove_cpp_ImagePicker_onImageSaved(env, nullptr, path);
        env->deleteLocalRef(path);
    });
    ASSERT_TRUE(waitUntil([&] { return wall->getThumbnails().size() == 1; }));
    EXPECT_EQ(store->object(ownKey("1001_1")), files->readText(picked));
    EXPECT_EQ(spy.changes, std::vector<int>{1});
    const std::string entry = "1001_1$" + world.data().photos.downloadUri + "/1001/1001_1.png";
    ASSERT_EQ(world.data().profiles.at(1001).photourls_size(), 1);
    EXPECT_EQ(world.data().profiles.at(1001).photourls(0), entry);
    EXPECT_EQ(files->readText(PhotoWall::thumbnailPath("1001_1")), files->readText(picked));
    EXPECT_EQ(store->requests().back().path, ownKey("1001_1") + "!test");
    ASSERT_TRUE(settled());
    BaseButton* thumbnail = findByTag<BaseButton>(wall->getTableView(), 0);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_TRUE(engine::testing::isEffectivelyVisible(thumbnail));
    EXPECT_EQ(wall->getItemCount(), 3) << "thumbnail, add and delete";

    // The full picture: downloaded, saved into the cache, shown.
    tapNode(thumbnail);
    Photo* viewer = engine::testing::findFirst<Photo>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return viewer->isShown(); }));
    EXPECT_TRUE(files->exists(PhotoWall::picturePath("1001_1")));
    tapNode(viewer->getCloseButton());
    runFrames(2);
    EXPECT_EQ(engine::testing::findFirst<Photo>(), nullptr);

    // Again: from the cache, shown at once and said so, with no second download.
    const size_t storeRequests = store->requests().size();
    tapNode(thumbnail);
    viewer = engine::testing::findFirst<Photo>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isShown());
    EXPECT_FALSE(viewer->isDownloaded());
    EXPECT_EQ(store->requests().size(), storeRequests);
    tapNode(viewer->getCloseButton());
    runFrames(2);

    // Delete: off the server's list, then out of the store with fresh credentials, then out of the cache.
    tapNode(findByName(wall, PhotoWall::kDeleteItemName));
    ASSERT_TRUE(wall->isDeleteMode());
    tapNode(findByTag<BaseButton>(wall->getTableView(), 0));
    ASSERT_TRUE(waitUntil([&] { return wall->getPendingOp() == PhotoWall::Pending_None; }));
    EXPECT_EQ(spy.changes, (std::vector<int>{1, 1}));
    EXPECT_EQ(world.data().profiles.at(1001).photourls_size(), 0);
    EXPECT_FALSE(store->hasObject(ownKey("1001_1")));
    EXPECT_EQ(store->requests().back().method, "DELETE");
    EXPECT_FALSE(files->exists(PhotoWall::thumbnailPath("1001_1")));
    EXPECT_FALSE(files->exists(PhotoWall::picturePath("1001_1")));
    EXPECT_TRUE(wall->getPhotos().empty());
    bool deletedTold = false;
    for (AlertPop* alert : all<AlertPop>())
        deletedTold = deletedTold || alert->getContentLabel()->getString() == TextDB::getInstance()->getStringById(225);
    EXPECT_TRUE(deletedTold);
    EXPECT_TRUE(spy.errors.empty());

    // The storage password went nowhere: no log line, no file.
    const std::string password = world.data().photos.password;
    for (const auto& line : log().lines())
        EXPECT_EQ(line.message.find(password), std::string::npos) << line.message;
    engine::KeyValueStore::getInstance()->flush();
    for (const auto& item : std::filesystem::recursive_directory_iterator(rootPath())) {
        if (item.is_regular_file()) {
            EXPECT_EQ(files->readText(item.path().string()).find(password), std::string::npos) << item.path();
        }
    }

    // Nothing left running.
    gateway->stop();
    game->stop();
    store->stop();
    EXPECT_TRUE(joinWorkers());
    EXPECT_EQ(engine::Workers::live(), 0);
}

} // namespace
