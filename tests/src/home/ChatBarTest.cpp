// The world chat bar and panel: the slide in and out with the arrow, a tap during a slide, the voice stop and
// the open-chat flag, which touches the panel takes, and the chat addresses it keeps.

#include "src/home/ChatBar.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/store/KeyValueStore.h"
#include "platform/voice/VoiceSdk.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/chat/ManagerChat.h"
#include "src/home/ChatWorldPop.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "tests/src/home/SettingFixture.h"

namespace {

// A layer that takes every touch it gets.
struct TouchSink : engine::Layer {
    static TouchSink* create() { return engine::createWithInit(new TouchSink); }
    bool onTouchBegan(engine::Touch*, engine::Event*) override {
        // The count goes up for a touch that reaches this layer; returning true then claims it, so
        // began tells how many touches came through from whatever lies above.
        ++began;
        return true;
    }
    int began = 0;
};

// Each test places one bar on the home scene and works it by tapping the chat button, then moves
// time on with advance() and compares the panel's position with the two resting places, (0, 0) and
// (0, hiddenY()).
class ChatBarTest : public home_test::SettingTest {
protected:
    // Gives the bar its home scene before it joins the tree, then runs one frame, so the tests
    // start from a bar that has been through a frame. The bar sits at z-order 20, which leaves
    // room for a node beneath it.
    ChatBar* place() {
        ChatBar* bar = ChatBar::create();
        bar->setHomeScene(home);
        home->addChild(bar, 20);
        runFrames(1);
        return bar;
    }
    // Counts the play-stop commands sent to the voice tool module so far. It is a running total,
    // so the slide test expects 0 after opening and 1 after closing.
    static size_t voiceStops() {
        return platform::VoiceSdk::sendsOf(ManagerChat::kToolModule, ManagerChat::kPlayStopCmd).size();
    }
    // The closed resting place lies one window height plus the margin below the open one, which is
    // y 0. The tests derive it from the window size so that they hold at another size.
    float hiddenY() const { return -winSize().height - ChatBar::kHiddenMargin; }
};

TEST_F(ChatBarTest, ThePanelSlidesInAndOutInAThirdOfASecondWithTheArrowTurning) {
    ChatBar* bar = place();
    ChatWorldPop* panel = bar->getPanel();
    EXPECT_EQ(panel->getPosition(), engine::Vec2(0, hiddenY())) << "below the screen";
    EXPECT_TRUE(bar->getIsClosed());

    tapNode(bar->getChatButton());
    EXPECT_TRUE(bar->getIsMoving());
    // 0.15 s falls about half way through a slide of a third of a second, so the panel must be
    // strictly between its two resting places.
    advance(0.15);
    EXPECT_GT(panel->getPositionY(), hiddenY());
    EXPECT_LT(panel->getPositionY(), 0);
    // 0.15 + 0.2 = 0.35 s, just past the end of the slide, so the exact end position and the
    // settled flags can be compared.
    advance(0.2);
    EXPECT_EQ(panel->getPosition(), engine::Vec2(0, 0));
    EXPECT_FLOAT_EQ(bar->getArrow()->getRotation(), 180);
    EXPECT_FALSE(bar->getIsClosed());
    EXPECT_FALSE(bar->getIsMoving());
    EXPECT_TRUE(GameManager::getInstance()->getCurOpenChat());
    EXPECT_EQ(voiceStops(), 0u);

    // The same button now closes the panel, since the slide is over and the closed flag is false.
    // A tap while the bar was still moving would be ignored.
    tapNode(bar->getChatButton());
    advance(0.35);
    EXPECT_EQ(panel->getPosition(), engine::Vec2(0, hiddenY()));
    EXPECT_FLOAT_EQ(bar->getArrow()->getRotation(), 0);
    EXPECT_TRUE(bar->getIsClosed());
    EXPECT_FALSE(GameManager::getInstance()->getCurOpenChat());
    EXPECT_EQ(voiceStops(), 1u) << "closed: the voice playback stops";
}

TEST_F(ChatBarTest, ATapDuringASlideDoesNothing) {
    ChatBar* bar = place();
    tapNode(bar->getChatButton());
    advance(0.1);
    tapNode(bar->getChatButton());
    // 0.1 + 0.25 = 0.35 s from the first tap, so the first slide is over. Had the second tap
    // turned it round, the panel would not be at the origin.
    advance(0.25);
    EXPECT_EQ(bar->getPanel()->getPosition(), engine::Vec2(0, 0)) << "the first slide ends where it was going";
    EXPECT_FALSE(bar->getIsClosed());
    // Half a second is longer than one slide, so a tap that had been kept for later would have
    // moved the panel by now.
    advance(0.5);
    EXPECT_EQ(bar->getPanel()->getPosition(), engine::Vec2(0, 0)) << "and no second slide follows";
}

TEST_F(ChatBarTest, ThePanelTakesTouchesOnItsFrameOnly) {
    ChatBar* bar = place();
    tapNode(bar->getChatButton());
    advance(0.35);
    ChatWorldPop* panel = bar->getPanel();
    const engine::Size frame = panel->getBackground()->getContentSize();
    // The frame covers half the window's width plus 10 and nine tenths of its height, which leaves
    // open space on the right for the outside tap.
    EXPECT_EQ(frame, engine::Size(winSize().width / 2 + 10, winSize().height * 0.9f));
    EXPECT_EQ(panel->getBgRect(), engine::Rect(0, 0, frame.width, frame.height));

    // The sink goes in at z-order 1, under the bar's 20, so it can get a touch only when the panel
    // lets it pass.
    TouchSink* below = TouchSink::create();
    below->setTouchEnabled(true);
    home->addChild(below, 1);
    const engine::testing::Gesture inside = tap(engine::Vec2(20, 20));
    EXPECT_TRUE(inside.began.swallowed);
    EXPECT_TRUE(inside.claimedBy(panel->getBackground()));
    // 40 to the right of the frame's edge. The sink's count of 1 then covers both taps: the inside
    // one must not have reached it, and this one must have.
    const engine::testing::Gesture outside = tap(engine::Vec2(frame.width + 40, 200));
    EXPECT_FALSE(outside.claimedBy(panel->getBackground()));
    EXPECT_EQ(below->began, 1) << "only the touch outside the frame passes to the node below";
}

TEST_F(ChatBarTest, TheBarGoingTellsThatNoChatIsOpen) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // the line checked is a Debug line
    ChatBar* bar = place();
    tapNode(bar->getChatButton());
    advance(0.35);
    ASSERT_TRUE(GameManager::getInstance()->getCurOpenChat());
    // The bar is removed while its panel is open, with no closing tap, so the open-chat flag has
    // to be cleared by the removal itself.
    bar->removeFromParentAndCleanup(true);
    runFrames(2);
    EXPECT_FALSE(GameManager::getInstance()->getCurOpenChat());
    EXPECT_TRUE(log().contains("------------~~~ChatWorldPop----------------"));
}

TEST_F(ChatBarTest, ThePanelKeepsTheChatAddressesEncoded) {
    // The base address, ids, name and scripted draw are all set before the panel is created,
    // because the test reads finished addresses from it straight afterwards.
    engine::KeyValueStore::getInstance()->setString(ClientInfoDB::kWebSiteBaseKey, "https://chat.test");
    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setchatId("room 1");
    info->setuId("1001");
    info->setserverIdBefore(3);
    info->setVersion(12);
    UserDB::getInstance()->getUserData(0)->setname("Ann & Bo");
    // The draw is scripted as 4321, and 4321 modulo 1000 is 321, so the address must end in
    // rand=321.
    engine::Random::scriptLrand48({4321});
    ChatWorldPop* panel = ChatWorldPop::create();
    const std::string chat = panel->getRoomChatUrl();
    const std::string prefix =
        "https://chat.test/im/im.php?roomid=room%201&user=1001&name=Ann%20%26%20Bo&serid=3&ver=12"
        "&rand=";
    // This has to be a fatal check: substr() below throws if the address is shorter than the
    // prefix. The spaces become %20 and the ampersand %26, since a bare ampersand in the name
    // would start a new parameter.
    ASSERT_EQ(chat.compare(0, prefix.size(), prefix), 0) << chat;
    EXPECT_EQ(chat.substr(prefix.size()), "321") << "the game's 48-bit draw, modulo 1000";
    EXPECT_EQ(engine::Random::lastSrand48Seed(), engine::WallClock::seconds()) << "seeded from the clock shim";
    // The action address shares the room, user, server and version fields but carries acttype=1
    // and has neither a name nor a random part, so it can be compared whole.
    EXPECT_EQ(panel->getRoomActionUrl(),
              "https://chat.test/im/im.php?roomid=room%201&user=1001&acttype=1&serid=3&ver=12");
}

} // namespace
