// The web page pop: the page addresses, where the settings web view is placed, and that it goes away with the
// close button (before the pop's exit) or with the pop however it leaves; a missing Java method is a no-op.

#include "src/home/SettingPop.h"

#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/Finders.h"
#include "platform/java/JavaClasses.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/WebViewAndroid.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "tests/src/home/SettingFixture.h"

namespace {

using engine::JavaRegistry;
using engine::JavaValue;

// Checks the web page pop by the calls it leaves on the fake Java side, since no real web view
// exists here. SetUp opens a settings scene, show puts a pop of the wanted type on it, and views,
// removals and rectangle then read the recorded calls. Those records add up over a test, so a test
// that counts calls relies on what ran before it, or clears them first. Time is moved by hand with
// advance, which lets a test look at the pop between the close tap and the end of its exit.
class SettingPopTest : public home_test::SettingTest {
protected:
    SettingPop* show(URLTYPE type) {
        SettingPop* pop = SettingPop::create();
        pop->initView(type);
        pop->show(scene, PopAction_Scale);
        return pop;
    }
    static std::vector<engine::JavaCall> views() { return JavaRegistry::instance().callsTo("createWebViewSetting"); }
    static size_t removals() { return JavaRegistry::instance().callsTo("removeWebViewSetting").size(); }
    // x, y, width and height of the one settings web view made.
    static std::vector<int> rectangle() {
        // Any number of views other than one gives an empty list, so a comparison with four
        // numbers fails instead of reading the wrong call.
        const std::vector<engine::JavaCall> made = views();
        if (made.size() != 1)
            return {};
        std::vector<int> out;
        // Argument 0 is the page address; the rectangle starts at argument 1.
        for (size_t i = 1; i < made[0].args.size(); ++i)
            out.push_back(made[0].args[i].asInt());
        return out;
    }

    void SetUp() override {
        // The base fixture registers the blank frames first, so that the scene finds its images
        // when it is opened.
        SettingTest::SetUp();
        scene = open();
    }
    SettingScene* scene = nullptr;
};

// The address is a static function of stored data, so no pop is shown here. In the id, the space
// becomes %20 and the ampersand %26, which keeps it from starting a new query field.
TEST_F(SettingPopTest, PageAddressesOnThePublishersSite) {
    engine::KeyValueStore::getInstance()->setString(ClientInfoDB::kWebSiteBaseKey, "https://pages.test");
    LoginDB::getInstance()->setuId("u 7&8");
    ClientInfoDB::getInstance()->setVersion(12);
    struct Case {
        int type;
        const char* name;
        const char* address;
        const char* why;
    };
    const Case cases[] = {
        {100, "Mira", "https://pages.test/im/aboutus.html", "about"},
        {101, "Mira", "https://pages.test/im/help.html", "help"},
        {102, "Mira", "https://pages.test/im/qa.php?user=u%207%268&name=Mira&ver=12", "feedback: the id encoded"},
        {102, "Ann & Bo=1", "https://pages.test/im/qa.php?user=u%207%268&name=Ann%20%26%20Bo%3D1&ver=12",
         "a name with spaces, & and = stays one value"},
        {102, "\xE5\xAD\x97", "https://pages.test/im/qa.php?user=u%207%268&name=%E5%AD%97&ver=12",
         "a non-ASCII name as its UTF-8 bytes"},
        {99, "Mira", "https://pages.test/im/aboutus.html", "an unknown kind: the about page"},
        {0, "Mira", "https://pages.test/im/aboutus.html", "zero too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The name is read from the player data when the address is built, so it has to be stored
        // before the call.
        UserDB::getInstance()->getUserData(0)->setname(c.name);
        EXPECT_EQ(SettingPop::pageAddress(c.type), c.address);
    }
}

// The panel is 0.8 of the window: 1136 x 0.8 = 908.8 and 640 x 0.8 = 512. Centred, it starts at
// (1136 - 908.8) / 2 = 113.6, cut to 113, and (640 - 512) / 2 = 64. The view is 80 shorter than
// the panel, 512 - 80 = 432.
TEST_F(SettingPopTest, TheViewCoversThePanelLessItsBottomOnA1136By640Window) {
    UserDB::getInstance()->getUserData(0)->setname("Mira");
    SettingPop* pop = show(URLTYPE_Feedback);
    EXPECT_EQ(rectangle(), (std::vector<int>{113, 64, 908, 432})) << "908.8 x 512, each value cut";
    EXPECT_EQ(views()[0].args[0], JavaValue(SettingPop::pageAddress(URLTYPE_Feedback)));
    EXPECT_EQ(views()[0].receiver, platform::JavaSide::activity());
    EXPECT_EQ(pop->getPanel()->getContentSize(), pop->getPreferredSize());
    EXPECT_EQ(pop->getCloseButton()->getPosition(),
              engine::Vec2(pop->getPreferredSize().width, pop->getPreferredSize().height))
        << "on the panel's top-right corner";
    EXPECT_FALSE(log().contains("qa.php")) << "the address is never logged";
    EXPECT_FALSE(log().contains("Mira"));
}

TEST_F(SettingPopTest, TheViewFollowsTheWindowSize) {
    // The window changes after SetUp opened the scene but before the pop is made. The panel is
    // then 1024 x 576, its corner at 128 and 72, and the view 576 - 80 = 496 high.
    setFrameSize(engine::Size(1280, 720));
    ASSERT_EQ(winSize(), engine::Size(1280, 720));
    show(URLTYPE_About);
    EXPECT_EQ(rectangle(), (std::vector<int>{128, 72, 1024, 496}));
}

TEST_F(SettingPopTest, CloseRemovesTheViewBeforeThePopHides) {
    SettingPop* pop = show(URLTYPE_Help);
    advance(0.3); // the entrance
    ASSERT_EQ(views().size(), 1u);
    tapNode(pop->getCloseButton());
    // The removal is already recorded right after the tap, while the pop is still in the scene for
    // its exit. Without this order the web view would stay up during the animation.
    EXPECT_EQ(removals(), 1u);
    EXPECT_EQ(engine::testing::findFirst<SettingPop>(scene), pop) << "the exit animation still runs";
    advance(0.3);
    runFrames(1);
    EXPECT_EQ(engine::testing::findFirst<SettingPop>(scene), nullptr);
    EXPECT_EQ(removals(), 1u) << "removed once";
}

// Nobody taps close here: replacing the running scene takes the pop with it, and that path must
// remove the view as well, once.
TEST_F(SettingPopTest, TheViewGoesWithTheSceneThatHoldsThePop) {
    show(URLTYPE_About);
    advance(0.3);
    SettingScene* next = SettingScene::createGameScene();
    runScene(next->getScene());
    runFrames(2);
    EXPECT_EQ(removals(), 1u);
}

TEST_F(SettingPopTest, AMissingJavaMethodIsASilentNoOp) {
    // Taken away before the pop is shown, so the attempt to create the view finds no method.
    platform::JavaSide::remove(platform::kAppActivity, "createWebViewSetting");
    SettingPop* pop = show(URLTYPE_About);
    EXPECT_TRUE(views().empty());
    advance(0.3);
    // Removed after the pop has opened, so that the closing path is the one that cannot get the
    // activity.
    platform::JavaSide::remove(platform::kAppActivity, "getInstance");
    tapNode(pop->getCloseButton());
    advance(0.3);
    EXPECT_EQ(removals(), 0u) << "no activity: nothing reaches the Java side";
    EXPECT_EQ(engine::testing::findFirst<SettingPop>(scene), nullptr) << "the pop closes all the same";
    // Local references taken on the way must be released even when a lookup fails half-way.
    EXPECT_EQ(JavaRegistry::instance().liveLocalRefs(), 0u);
}

TEST_F(SettingPopTest, TheGeneralWebViewCallsReachTheActivity) {
    WebViewAndroid* web = WebViewAndroid::getInstance();
    // Drops whatever was recorded while the scene opened, because the list below is compared as a
    // whole.
    JavaRegistry::instance().clearCalls();
    web->createWebViewAndroid("https://a.test", "title");
    web->setWebViewInAndOut(true);
    web->setWebViewVisibleFalse();
    web->setWebViewURL("https://b.test");
    web->removeWebView();
    std::vector<std::string> described;
    for (const engine::JavaCall& call : JavaRegistry::instance().calls()) {
        // Fetching the activity is a call of its own; it is left out so that the list holds one
        // entry for each request, in order.
        if (call.method != "getInstance")
            described.push_back(call.describe());
    }
    const std::string activity = platform::kAppActivity;
    EXPECT_EQ(described, (std::vector<std::string>{
                             activity + ".openWebView(\"https://a.test\", \"title\")",
                             activity + ".setWebViewVesibleIn(true)",
                             activity + ".setWebViewVesibleFalse()",
                             activity + ".setWebViewVeURL(\"https://b.test\")",
                             activity + ".removeWebView()",
                         }));
    EXPECT_EQ(JavaRegistry::instance().liveLocalRefs(), 0u);
}

// Walks through three states: neither target nor callback, a target with a null callback, and
// both. The count stays 0 for the first two and becomes 1 with the third.
TEST_F(SettingPopTest, TheConfirmCallbackRunsOnlyWithATargetAndACallback) {
    struct Target : engine::Ref {
        void confirm(engine::Node* node) {
            ++calls;
            sawNull = node == nullptr;
        }
        int calls = 0;
        bool sawNull = false;
    };
    Target target;
    SettingPop* pop = SettingPop::create();
    pop->warnCofirm(0);
    pop->setCallbackFunc(&target, nullptr);
    pop->warnCofirm(0);
    EXPECT_EQ(target.calls, 0);
    // The handler belongs to a derived class, so its member pointer needs an explicit cast to the
    // pop's callback type.
    pop->setCallbackFunc(&target, static_cast<SettingPop::ConfirmCallback>(&Target::confirm));
    pop->warnCofirm(0);
    EXPECT_EQ(target.calls, 1);
    // The node argument arrives as null, so a handler for this callback cannot rely on it.
    EXPECT_TRUE(target.sawNull);
}

} // namespace
