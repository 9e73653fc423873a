/*
 * Opens the share pop over a running home scene and reads what it shares from the calls recorded
 * on the Java side. The share data goes into the user's store before a pop is opened, since the
 * pop takes its rewards, count and link from there. Opening hides the home's controls, a coming
 * frame records the screen, a worker paints the picture, and the file is written after that. Tests
 * therefore step single frames to look between these stages and use waitUntil for what the worker
 * delivers. A share needs the finished file, so its Java call may come well after the tap, even
 * after the pop is gone.
 */
#include "src/social/WeChatSharePop.h"

#include <string>
#include <vector>

#include "engine/base/EngineQueue.h"
#include "engine/base/Random.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/testing/EngineTest.h"
#include "engine/text/Label.h"
#include "platform/java/JavaSide.h"
#include "proto/base.data.pb.h"
#include "proto/command.interface.pb.h"
#include "proto/game.pb.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/HomeScene.h"
#include "src/net/Connection.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"

namespace {

using engine::JavaRegistry;
using engine::JavaValue;

// The hud sprite stands for the home's own controls: whether it is visible tells if the pop has
// hidden them for the capture or given them back.
class WeChatSharePopTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::JavaSide::install();
        // These images are looked up as files in the resource folder, while the ones below are
        // sprite frames from the cache. Both must exist before the home scene and the pop are
        // built.
        for (const char* image : {"bblock.png", "btn_close.png", "wechat_friendcicle.png", "wechat_friendgood.png",
                                  "wechatshare_0.png", "wechatshare_1.png", "wechatshare_2.png", "wechatshare_3.png"})
            engine::PngFixture::writeSolid(resPath() + image, 40, 20, 0x336699ffu);
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        for (const char* frame :
             {"wechat_photoframe.png", "wechat_di.png", "ico_kv.png", "ico_stamina.png", "ico_money.png"})
            frames->addBlankFrame(frame, engine::Size(30, 30));
        home = HomeScene::createGameScene();
        runScene(home->getScene());
        hud = engine::Sprite::create(resPath() + "bblock.png");
        // The hud sits at order 5, below the pop, which openPop adds at 7.
        home->addChild(hud, 5);
    }

    // The content is "title#text#link", split at the '#' signs. Rewards are
    // "coins,premium,stamina"; friendreward feeds the moments button and friendsreward the friend
    // button, so the defaults give 5 premium on the first and 3 stamina on the second.
    void setShareData(int count, int total, const std::string& content = "Look#At me#http://s/x") {
        protodata::ShareDataPro data;
        data.set_sharenum(count);
        data.set_sharetotal(total);
        data.set_friendreward("0,5,0");
        data.set_friendsreward("20,0,3");
        data.set_shareconent(content);
        UserDB::getInstance()->setshareData(data);
    }

    // The home is handed over before intView builds the view on it. On return the hud is hidden
    // and the banner is on the home, but no screenshot exists yet: that takes at least one more
    // frame.
    WeChatSharePop* openPop() {
        WeChatSharePop* pop = WeChatSharePop::create();
        pop->setHomscene(home);
        pop->intView();
        home->addChild(pop, 7);
        return pop;
    }

    static std::string rewardLabel(BaseButton* button, int tag) {
        auto* label = dynamic_cast<engine::Label*>(button->getButtonSpriteBg()->getChildByTag(tag));
        return label ? label->getString() : "<none>";
    }

    // Holds one argument list for each recorded call, so its size is the number of shares sent. It
    // is static so that the waitUntil lambdas can call it without capturing the test.
    static std::vector<std::vector<JavaValue>> sends(const char* method) {
        std::vector<std::vector<JavaValue>> out;
        for (const auto& call : JavaRegistry::instance().callsTo(method))
            out.push_back(call.args);
        return out;
    }

    HomeScene* home = nullptr;
    engine::Sprite* hud = nullptr;
};

// The last non-zero of "coins,premium,stamina" decides the reward shown on each button.
TEST_F(WeChatSharePopTest, RewardsFromTheShareData) {
    setShareData(1, 3);
    WeChatSharePop* pop = openPop();
    EXPECT_EQ(pop->getMomentsRewardType(), WeChatSharePop::Reward_KValue);
    EXPECT_EQ(pop->getMomentsRewardNum(), 5);
    // "20,0,3" has both coins and stamina set; the later 3 replaces the 20, so the button offers
    // stamina and the coins are not shown.
    EXPECT_EQ(pop->getFriendRewardType(), WeChatSharePop::Reward_Stamina);
    EXPECT_EQ(pop->getFriendRewardNum(), 3);
    EXPECT_EQ(rewardLabel(pop->getMomentsButton(), WeChatSharePop::kMomentsLabelTag), "+5");
    EXPECT_EQ(rewardLabel(pop->getFriendButton(), WeChatSharePop::kFriendLabelTag), "+3");
    EXPECT_EQ(pop->getCountLabel()->getString(), "1/3");
}

// The messaging app reads the screenshot's file: a share tapped before it is written goes out once it is.
TEST_F(WeChatSharePopTest, WhileRewardedSharesRemainATapSharesAtOnce) {
    // One of three rewarded shares is used, so two remain and the pop shares without asking the
    // server first.
    setShareData(1, 3);
    WeChatSharePop* pop = openPop();
    pop->friendGoodCallBack();
    EXPECT_TRUE(sends("sendMsgToFriend").empty()) << "not before the screenshot is written";
    ASSERT_TRUE(waitUntil([] { return !sends("sendMsgToFriend").empty(); }));
    EXPECT_TRUE(engine::FileUtils::getInstance()->exists(writablePath() + "brightmoortakephoto_0.png"));
    pop->friendGoodCallBack();
    // No frame runs between this tap and the check, so the second send can only have been made
    // inside the callback itself.
    EXPECT_EQ(sends("sendMsgToFriend").size(), 2u) << "with the file written, at once";
    const auto friendSends = sends("sendMsgToFriend");
    ASSERT_EQ(friendSends.size(), 2u);
    // The arguments are link, title, text and the bare file name, without the writable folder.
    EXPECT_EQ(friendSends[0], (std::vector<JavaValue>{"http://s/x", "Look", "At me", "brightmoortakephoto_0.png"}));
    EXPECT_EQ(pop->getParent(), home); // stays open
    // An empty queue shows that the server was not told of either share.
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
}

// With none left the server hears of the share first; its reply shares and closes the pop.
TEST_F(WeChatSharePopTest, OnceNoneRemainTheShareGoesThroughTheServer) {
    setShareData(3, 3);
    WeChatSharePop* pop = openPop();
    EXPECT_EQ(rewardLabel(pop->getMomentsButton(), WeChatSharePop::kMomentsLabelTag), "");
    EXPECT_EQ(rewardLabel(pop->getFriendButton(), WeChatSharePop::kFriendLabelTag), "");
    // The reply takes the pop off the home, which would drop its last owner. This reference keeps
    // it alive for the checks that follow, and the release at the end pairs with it.
    pop->retain();
    pop->friendCircleCallBack();
    EXPECT_TRUE(sends("sendMsgToTimeLine").empty());
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 1u);

    // The reply brings new share data with a different count and link, so the checks can tell
    // whether the pop uses these or the ones it was opened with.
    protodata::ShareResponse body;
    body.mutable_sharedata()->set_sharenum(4);
    body.mutable_sharedata()->set_sharetotal(3);
    body.mutable_sharedata()->set_shareconent("New#Text#http://s/y");
    protodata::CommandResponse envelope;
    envelope.mutable_status()->set_scode(1);
    envelope.set_cmdid(HandlerGame::kShareCmdId);
    envelope.set_cmdindex(1);
    envelope.set_tokenstr("");
    envelope.set_serializedstring(body.SerializeAsString());
    // The envelope goes straight to the handler rather than through a socket, so the reply is
    // handled in full before the next line runs.
    HandlerGame::getInstance()->responseShare(envelope);

    EXPECT_EQ(pop->getCountLabel()->getString(), "4/3");
    EXPECT_EQ(pop->getParent(), nullptr) << "closed at once; the share waits for the screenshot's file";
    ASSERT_TRUE(waitUntil([] { return !sends("sendMsgToTimeLine").empty(); }));
    ASSERT_EQ(sends("sendMsgToTimeLine").size(), 1u);
    EXPECT_EQ(sends("sendMsgToTimeLine")[0][0], JavaValue("http://s/y"));
    EXPECT_EQ(pop->getParent(), nullptr); // closed
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(UserDB::getInstance()->getshareData()->sharenum(), 4);
    pop->release();
}

// The ids go into a server address: encoded, so an id cannot add parameters; a link without them is unchanged.
TEST_F(WeChatSharePopTest, LinkIdsAreUrlEncoded) {
    LoginDB::getInstance()->setuId("12 34&x=1");
    LoginDB::getInstance()->setchannelId("ch/7");
    LoginDB::getInstance()->setplatId("p9");
    setShareData(0, 1, "a#b#http://s/share?u=UID&c=CHNID&p=PLATID&again=UID");
    // The space becomes %20, '&' becomes %26, '=' becomes %3D and '/' becomes %2F. Each
    // placeholder is replaced at its first place only, so the UID after "again=" stays.
    EXPECT_EQ(openPop()->getLink(), "http://s/share?u=12%2034%26x%3D1&c=ch%2F7&p=p9&again=UID");
    // The link is built from the share data when a pop opens, so new data needs a new pop.
    setShareData(0, 1, "a#b#http://s/plain?x=1");
    EXPECT_EQ(openPop()->getLink(), "http://s/plain?x=1");
}

// Only the account layer's login fills the login cache's ids; after the gateway's login the client information
// holds them, and the link takes each id from there where the cache has none.
TEST_F(WeChatSharePopTest, LinkIdsFallBackToTheClientInformation) {
    // The choice is made for each id on its own, and an empty string in the cache counts as none.
    // The last case therefore mixes the two sources: the uid from the cache, channel and platform
    // from the client information.
    struct Case {
        const char* name;
        const char* cacheUid;
        const char* cacheChannel;
        const char* cachePlat;
        const char* link;
    } cases[] = {
        {"the gateway's login: the cache is empty", "", "", "", "http://s/share?u=1001&c=nimbo%201&p=7"},
        {"the account layer's login: the cache's ids", "55", "ch", "p9", "http://s/share?u=55&c=ch&p=p9"},
        {"only the uid cached", "55", "", "", "http://s/share?u=55&c=nimbo%201&p=7"},
    };
    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setuId("1001");
    // The space shows that an id from this source is encoded too, as "nimbo%201". The platform is
    // a number here and is written out as "7".
    info->setChannelId("nimbo 1");
    info->setPlatId(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three are set in each round, empty ones included, so nothing of the previous case is
        // left in the cache.
        LoginDB::getInstance()->setuId(c.cacheUid);
        LoginDB::getInstance()->setchannelId(c.cacheChannel);
        LoginDB::getInstance()->setplatId(c.cachePlat);
        setShareData(0, 1, "a#b#http://s/share?u=UID&c=CHNID&p=PLATID");
        EXPECT_EQ(openPop()->getLink(), c.link);
    }
}

// Each pop of the run writes its own screenshot; the controls hide for the capture and come back after.
TEST_F(WeChatSharePopTest, ScreenshotsAreNumberedAndControlsComeBack) {
    setShareData(0, 0);
    WeChatSharePop* first = openPop();
    // The controls are hidden as soon as the pop opens, before any frame, so that the frame which
    // records the screen cannot show them. The banner is there for the picture only and goes when
    // they return.
    EXPECT_FALSE(hud->isVisible());
    EXPECT_NE(home->getChildByTag(WeChatSharePop::kBannerTag), nullptr);
    runFrames(1);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(home->getChildByTag(WeChatSharePop::kBannerTag), nullptr);
    EXPECT_TRUE(first->isVisible());
    // The photo path stays empty until the file is written, so it serves as the signal that the
    // file can be read.
    ASSERT_TRUE(waitUntil([first] { return !first->getPhotoPath().empty(); }));
    EXPECT_EQ(first->getPhotoPath(), writablePath() + "brightmoortakephoto_0.png");
    EXPECT_TRUE(engine::FileUtils::getInstance()->exists(first->getPhotoPath()));
    EXPECT_TRUE(log().contains("cap true screen ok"));

    WeChatSharePop* second = openPop();
    ASSERT_TRUE(waitUntil([second] { return !second->getPhotoPath().empty(); }));
    EXPECT_EQ(second->getPhotoName(), "brightmoortakephoto_1.png");
    EXPECT_TRUE(engine::FileUtils::getInstance()->exists(writablePath() + "brightmoortakephoto_1.png"));
}

// The captured picture itself is the photo in the frame. The frame that takes it (the coming one for a pop opened
// between frames) only records the screen and shows the pop without the photo; the photo arrives from the worker in
// a later frame, without decoding the file; the file holds the same picture.
TEST_F(WeChatSharePopTest, ScreenshotShowsInTheFrameOpenedBetweenOrInsideFrames) {
    setShareData(0, 0);
    struct Case {
        const char* what;
        bool insideATick;
    } cases[] = {{"opened between frames, as by a tap", false}, {"opened inside a frame", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeChatSharePop* pop = nullptr;
        if (c.insideATick) {
            // The opening is only queued here and runs inside the coming tick, so the pop is still
            // null until then. The other branch opens it at once, and the same single tick then
            // records the screen for both.
            engine::runOnEngineThread([&] { pop = openPop(); });
        } else {
            pop = openPop();
        }
        tick();
        ASSERT_NE(pop, nullptr);
        EXPECT_TRUE(pop->isVisible());
        EXPECT_TRUE(hud->isVisible());
        EXPECT_EQ(pop->getPhoto(), nullptr) << "the frame that records does not wait for the painting";
        ASSERT_TRUE(waitUntil([pop] { return pop->getPhoto() != nullptr; }));
        engine::Sprite* photo = nullptr;
        // The photo has no tag; it is found in the frame by its order 9 and then compared with
        // what the pop itself reports.
        for (engine::Node* child : pop->getFrame()->getChildren())
            if (child->getLocalZOrder() == 9)
                photo = dynamic_cast<engine::Sprite*>(child);
        ASSERT_EQ(photo, pop->getPhoto());
        // The number in the name rises with each pop, so the name is asked for rather than written
        // out.
        const std::string path = writablePath() + pop->getPhotoName();
        // The texture carries the path as its key, yet the texture cache knows nothing under that
        // path: the sprite was made from the captured pixels, not loaded from the file.
        EXPECT_EQ(photo->getTexture()->getKey(), path);
        EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(path), nullptr) << "no file decoded";
        EXPECT_FALSE(log().contains("could not be shown"));

        // The photo can be on screen before its file is complete, so the file needs a wait of its
        // own before it is decoded for the comparison.
        ASSERT_TRUE(waitUntil([pop] { return !pop->getPhotoPath().empty(); }));
        EXPECT_EQ(pop->getPhotoPath(), path);
        engine::Image* written = engine::Image::createWithImageFile(path);
        ASSERT_NE(written, nullptr);
        const engine::Texture2D* shown = photo->getTexture();
        ASSERT_EQ(written->getWidth(), shown->getPixelsWide());
        ASSERT_EQ(written->getHeight(), shown->getPixelsHigh());
        EXPECT_TRUE(written->pixels() == shown->getPixels()) << "the file holds the picture shown";
        // Closing gives the next case a home without the earlier pop on it.
        pop->closeCallBack();
    }
}

// A pop closed and freed while its photo is still being painted is not touched when the pixels arrive, and a
// share tapped before the close still goes out once the file is written.
TEST_F(WeChatSharePopTest, PopFreedBeforeItsPhotoArrivesIsNotTouched) {
    setShareData(1, 3);
    WeChatSharePop* pop = openPop();
    tick(); // recorded; a worker paints
    // The rest depends on the photo still being on its way here; had it already arrived, closing
    // the pop would prove nothing.
    ASSERT_EQ(pop->getPhoto(), nullptr);
    // The share is tapped while the file does not exist yet, so it has to wait, and it must do so
    // without needing the pop that started it.
    pop->friendCircleCallBack();
    pop->closeCallBack();
    // Closing took away the home's reference, which leaves the one from create() in the pool. Any
    // other holder, such as the pending capture, would show as a higher count, and the drain would
    // not free the pop.
    ASSERT_EQ(pop->getReferenceCount(), 1u) << "held by the pool alone";
    engine::AutoreleasePool::drain(); // freed before any frame could hand it the pixels
    // The workers finish first, and the frames after that let their results be handed over on the
    // engine's side, where a stale pointer to the pop would be used.
    ASSERT_TRUE(joinWorkers());
    runFrames(2);
    EXPECT_EQ(sends("sendMsgToTimeLine").size(), 1u);
    EXPECT_TRUE(engine::FileUtils::getInstance()->exists(writablePath() + "brightmoortakephoto_0.png"));
    EXPECT_TRUE(log().contains("cap true screen ok"));
    // A photo whose pop is gone is dropped quietly and is not logged as a failure.
    EXPECT_FALSE(log().contains("could not be shown"));
}

// The banner is drawn from the engine's generator: a scripted draw picks it.
TEST_F(WeChatSharePopTest, BannerIsPickedByTheEngineGenerator) {
    setShareData(0, 0);
    // The draw must be scripted before the pop opens, because the banner is picked during opening.
    // There are four banner images, 0 to 3.
    engine::Random::scriptRand({6});
    openPop();
    // The banner is read before any frame runs, since the frame that takes the screenshot removes
    // it.
    auto* banner = dynamic_cast<engine::Sprite*>(home->getChildByTag(WeChatSharePop::kBannerTag));
    ASSERT_NE(banner, nullptr);
    const std::string key = banner->getTexture()->getKey();
    EXPECT_EQ(key.substr(key.rfind('/') + 1), "wechatshare_2.png"); // 6 mod 4
}

TEST_F(WeChatSharePopTest, FailedCaptureStillRestoresAndOnlyPngOrJpgNames) {
    setShareData(0, 0);
    // The failure is set before the pop opens, so its own first capture fails. The controls must
    // still come back, or the home would stay without them.
    engine::ScreenCapture::getInstance()->setFailing(true);
    WeChatSharePop* pop = openPop();
    runFrames(2);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_TRUE(log().contains("cap true screen fail"));
    EXPECT_FALSE(engine::FileUtils::getInstance()->exists(writablePath() + "brightmoortakephoto_0.png"));

    // The failed capture is counted already, so any increase after this could come only from the
    // names below.
    const size_t captures = engine::ScreenCapture::getInstance()->getRecords().size();
    // The ending is compared with its case, so "shot.PNG" is refused like a name with no ending. A
    // refusal never runs the callback, so a caller must not wait for it.
    for (const char* name : {"shot.PNG", "shot", "shot.gif"})
        pop->saveScreenshot(name, [](const std::string&) { ADD_FAILURE() << "refused names get no callback"; });
    runFrames(2);
    EXPECT_EQ(engine::ScreenCapture::getInstance()->getRecords().size(), captures);
    EXPECT_TRUE(hud->isVisible());
}

} // namespace
