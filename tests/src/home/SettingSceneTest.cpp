// The settings screen: the switches and their keys, the account buttons by login mode, log-out, binding and exit
// through the channel substitute, the gift-code row and its replies, the binding reply, the way back and the
// corner button.

#include "src/home/SettingScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/testing/EditBoxDriver.h"
#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "engine/ui/EditBox.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/java/JavaClasses.h"
#include "proto/game.pb.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/SettingPop.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "src/ui/SceneMusicManager.h"
#include "src/ui/SoundCtrl.h"
#include "tests/src/home/SettingFixture.h"

namespace {

using engine::AudioCallKind;
using engine::AudioEngine;

// Plays the settings screen as a user would, by taps and typing, and checks the stored keys, the
// sounds, the sent requests, the alerts and the channel calls that follow. State is set before
// open, because the scene picks its buttons and labels when it is built; table tests therefore
// open a new scene in each round. The helpers count over the whole test so far, so several tests
// take a reading first and compare with it later. Where a key must survive, crashKeyValueStore
// throws away unflushed values before the check.
class SettingSceneTest : public home_test::SettingTest {
protected:
    // Whether the panel holds a button of that tag, and whether it shows.
    static bool shown(SettingScene* scene, int tag) {
        // A button that was never built and one that is hidden both give false. Tests that care
        // about the difference ask getButton for null instead.
        BaseButton* button = scene->getButton(tag);
        return button && button->isVisible();
    }
    static int clicks() {
        int count = 0;
        // The click is recognised by a part of its file path, so other effects are not counted.
        // The total covers the recorded calls so far, not just the latest tap.
        for (const engine::AudioCall& call : AudioEngine::getInstance()->callsOf(AudioCallKind::PlayEffect))
            count += call.path.find("dianji") != std::string::npos ? 1 : 0;
        return count;
    }
    int receivePackages() {
        int count = 0;
        // Counts gift-code requests among the ids sent so far, which lets a test prove that none
        // went out.
        for (int id : sentIds())
            count += id == HandlerGame::kReceivePackageCmdId ? 1 : 0;
        return count;
    }
    // Types `code` into the gift-code box and ends the edit.
    static void typeCode(SettingScene* scene, const std::string& code) {
        // Goes through the same begin, change and end steps as a real edit, so the box's own
        // limits and handlers apply to the text.
        engine::testing::EditBoxDriver box(scene->getGiftBox());
        box.beginEdit();
        box.type(code);
        box.endEdit();
    }
};

// Both keys store the off state: true means silent. The visible button offers the opposite of the
// current state, so with key 4 true the music-on button shows and the music-off button does not.
TEST_F(SettingSceneTest, SwitchPairsOpenFromTheMusicAndEffectKeys) {
    struct Case {
        bool musicOff, effectOff;
        const char* why;
    };
    const Case cases[] = {
        {false, false, "a new player: both play, the off buttons show"},
        {true, false, "music off: its on button shows"},
        {false, true, "effects off: their on button shows"},
        {true, true, "both off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both keys are written in each round, so nothing carries over from the round before, and
        // they are in place before the scene reads them.
        settings()->setBool(key(4), c.musicOff);
        settings()->setBool(key(5), c.effectOff);
        SettingScene* scene = open();
        EXPECT_EQ(shown(scene, SettingScene::Tag_MusicOff), !c.musicOff);
        EXPECT_EQ(shown(scene, SettingScene::Tag_MusicOn), c.musicOff);
        EXPECT_EQ(shown(scene, SettingScene::Tag_EffectOff), !c.effectOff);
        EXPECT_EQ(shown(scene, SettingScene::Tag_EffectOn), c.effectOff);
    }
}

TEST_F(SettingSceneTest, EachSwitchWritesItsFlushedKeyShowsItsPartnerAndActs) {
    // Gives the manager a track list, so that switching music back on has something to play.
    SceneMusicManager::getInstance()->setMusicVec("music/one.mp3,music/two.mp3");
    SettingScene* scene = open();
    SoundControl* sound = SoundCtrl::getInstance()->getSoundControl();

    tapNode(scene->getButton(SettingScene::Tag_MusicOff));
    crashKeyValueStore(); // only what was flushed is left
    // The default passed here is the opposite of the expected value, so a key that was never
    // flushed fails the check instead of passing by its default. The other key checks in this test
    // do the same.
    EXPECT_TRUE(settings()->getBool(key(4), false));
    EXPECT_FALSE(shown(scene, SettingScene::Tag_MusicOff));
    EXPECT_TRUE(shown(scene, SettingScene::Tag_MusicOn));
    EXPECT_FALSE(sound->getMusicOn());
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());

    tapNode(scene->getButton(SettingScene::Tag_MusicOn));
    crashKeyValueStore();
    EXPECT_FALSE(settings()->getBool(key(4), true));
    EXPECT_TRUE(shown(scene, SettingScene::Tag_MusicOff));
    EXPECT_FALSE(shown(scene, SettingScene::Tag_MusicOn));
    // Playing may have started more than once by now; the last entry is the one caused by the
    // music-on tap.
    const std::vector<engine::AudioCall> plays = AudioEngine::getInstance()->callsOf(AudioCallKind::PlayMusic);
    ASSERT_FALSE(plays.empty());
    EXPECT_NE(plays.back().path.find("one.mp3"), std::string::npos) << "the first track of the list";

    tapNode(scene->getButton(SettingScene::Tag_EffectOff));
    crashKeyValueStore();
    EXPECT_TRUE(settings()->getBool(key(5), false));
    EXPECT_TRUE(shown(scene, SettingScene::Tag_EffectOn));
    EXPECT_FALSE(sound->getEffectOn());
    // Read after effects were switched off, so a click made by that earlier tap is already in the
    // number.
    const int heard = clicks();
    tapNode(scene->getButton(SettingScene::Tag_EffectOn)); // its own click is not heard: effects are still off
    EXPECT_EQ(clicks(), heard);
    crashKeyValueStore();
    EXPECT_FALSE(settings()->getBool(key(5), true));
    EXPECT_TRUE(shown(scene, SettingScene::Tag_EffectOff));
    EXPECT_TRUE(sound->getEffectOn());
}

TEST_F(SettingSceneTest, EffectsSwitchedOffStayOffAfterARestart) {
    settings()->setBool(key(5), true);
    // The value has to be saved before the store is restarted, or the sound system would start
    // from the default.
    settings()->flush();
    restartKeyValueStore();
    SoundCtrl::getInstance()->init(); // what the sound system runs when it starts
    EXPECT_FALSE(SoundCtrl::getInstance()->getSoundControl()->getEffectOn());
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick);
    EXPECT_EQ(clicks(), 0);
}

// The login mode decides first: mode 1, a guest, gets the binding button whatever the game id.
// Other modes get log-out unless the id is on the list without it, so mode 1 with id 3 binds,
// while mode 0 with id 3 has neither button.
TEST_F(SettingSceneTest, TheAccountButtonFollowsTheLoginModeAndThePlatform) {
    struct Case {
        int loginMode;
        const char* gameId; // 3, 5 and 31 offer no log-out
        bool bind, logout;
        const char* why;
    };
    const Case cases[] = {
        {0, "0", false, true, "an ordinary channel login logs out"},
        {2, "0", false, true, "a bound account logs out"},
        {1, "0", true, false, "a guest binds instead"},
        {1, "3", true, false, "a guest binds whatever the platform says"},
        {0, "3", false, false, "a platform without log-out: neither"},
        {2, "31", false, false, "another platform without log-out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        settings()->setInt(key(8), c.loginMode);
        // Sets the answer the Java side gives for the game id; it must stand before the scene asks
        // for it.
        platform::JavaSide::answer(platform::kRequestParameterManager, "getCurGameId", engine::JavaValue(c.gameId));
        SettingScene* scene = open();
        EXPECT_EQ(scene->getButton(SettingScene::Tag_Bind) != nullptr, c.bind);
        EXPECT_EQ(scene->getButton(SettingScene::Tag_Logout) != nullptr, c.logout);
        const engine::Size panel = scene->getPanel()->getContentSize();
        // At most one of the two exists in each case, and both use one place: 130 right of the
        // panel's centre and 30 below it. The button that is absent is skipped.
        for (int tag : {SettingScene::Tag_Bind, SettingScene::Tag_Logout}) {
            if (BaseButton* button = scene->getButton(tag)) {
                EXPECT_EQ(button->getPosition(), engine::Vec2(panel.width / 2 + 130, panel.height / 2 - 30));
            }
        }
    }
}

TEST_F(SettingSceneTest, LogOutResetsTheGameDataBeforeTheChannelLogOut) {
    // Puts one entry into the queue, so that a size of 0 later proves a reset and not a queue that
    // was empty all along.
    GameManager::getInstance()->pushPopData(7, 1, 0, 1);
    // A value that neither the reset nor the entry above can produce: if the channel log-out is
    // never called, 99 remains and the test fails.
    size_t queuedAtLogOut = 99;
    // The size is taken inside the channel call itself. Read after the tap, it would show that a
    // reset happened but not that it came first.
    platform::ChannelSdk::setOnCall([&](const platform::ChannelCall& call) {
        // Log-out travels through the channel's login operation, with its first argument telling
        // the two apart.
        if (call.op == "login" && !call.args.empty() && call.args[0] == "logout")
            queuedAtLogOut = GameManager::getInstance()->getpopDataQue().size();
    });
    SettingScene* scene = open();
    tapNode(scene->getButton(SettingScene::Tag_Logout));
    // The hook holds a reference to a local variable, so it is taken off before that variable goes
    // out of scope.
    platform::ChannelSdk::setOnCall({});
    EXPECT_EQ(queuedAtLogOut, 0u) << "the channel log-out ran, after the reset";
}

TEST_F(SettingSceneTest, BindingMarksKey12AndStartsTheChannelLogin) {
    // Mode 1 is what makes the binding button exist.
    settings()->setInt(key(8), 1);
    SettingScene* scene = open();
    tapNode(scene->getButton(SettingScene::Tag_Bind));
    crashKeyValueStore();
    // Key 12 has to be flushed by the tap, since the crash above leaves nothing else of it.
    EXPECT_EQ(settings()->getInt(key(12), 0), 1);
    const std::vector<platform::ChannelCall> logins = platform::ChannelSdk::callsTo("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].args, std::vector<std::string>{"login"});
}

TEST_F(SettingSceneTest, ExitEndsTheGameThroughTheChannel) {
    SettingScene* scene = open();
    BaseButton* exitButton = scene->getButton(SettingScene::Tag_Exit);
    const engine::Size size = exitButton->getBtnSize();
    // The button stands outside the panel: its centre is half its own width plus 55 past the right
    // edge. A button 60 wide would be centred 85 beyond it.
    EXPECT_EQ(exitButton->getPosition(),
              engine::Vec2(scene->getPanel()->getContentSize().width + size.width / 2 + 55, size.height))
        << "beside the panel's right edge";
    tapNode(exitButton);
    EXPECT_EQ(platform::ChannelSdk::callsTo("exit").size(), 1u);
    EXPECT_FALSE(directorEnded()) << "the channel has the last word";
    // The tap merely asks the channel. The game ends once the channel answers that it has no exit
    // dialog of its own, and that answer takes effect when the queue is drained.
    ASSERT_TRUE(platform::ChannelSdk::answerNoExiter());
    drainQueue();
    EXPECT_TRUE(directorEnded());
}

TEST_F(SettingSceneTest, ThePageButtonsOpenTheirPages) {
    const struct {
        int tag;
        const char* page;
    } cases[] = {
        {SettingScene::Tag_About, "/im/aboutus.html"},
        {SettingScene::Tag_Help, "/im/help.html"},
        {SettingScene::Tag_Feedback, "/im/qa.php?"},
    };
    SettingScene* scene = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Cleared in each round, so that the single view expected below belongs to this page and
        // not to an earlier one.
        engine::JavaRegistry::instance().clearCalls();
        tapNode(scene->getButton(c.tag));
        const auto views = engine::JavaRegistry::instance().callsTo("createWebViewSetting");
        ASSERT_EQ(views.size(), 1u);
        // Only the path is compared, because this test sets no base address for the site.
        EXPECT_NE(views[0].args.at(0).asString().find(c.page), std::string::npos);
        SettingPop* pop = engine::testing::findFirst<SettingPop>(scene);
        ASSERT_NE(pop, nullptr);
        advance(0.3);
        tapNode(pop->getCloseButton());
        // Lets the exit finish before the next round, where the first pop found must be the new
        // one.
        advance(0.3);
        EXPECT_EQ(engine::testing::findFirst<SettingPop>(scene), nullptr);
    }
}

TEST_F(SettingSceneTest, TheInformationLabelsShowThePlayerAndTheClient) {
    // The names and numbers are stored before the scene opens, as the labels are checked without
    // any later refresh.
    UserDB::getInstance()->getUserData(0)->setname("Mira");
    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setserverNameBefore("Harbour 3");
    info->setChannelId("nimbo");
    info->setVersion(27);
    SettingScene* scene = open();
    std::vector<std::string> texts;
    for (engine::Label* label : all<engine::Label>(scene->getPanel()))
        texts.push_back(label->getString());
    // Each text must match a whole label, in any order. The user id 1001 is not set here; it comes
    // with the fixture's player.
    for (const std::string& expected :
         {std::string("Name: Mira"), std::string("UID: 1001"), std::string("Partition: Harbour 3"),
          std::string("ChanneId: nimbo"), text(192), std::string("客服端版本：27")}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    }
}

// Beginning an edit locks the screen's buttons, and the first change of the text unlocks them. The
// click count tells the two apart: unchanged for the dropped tap, one more for the tap after
// typing.
TEST_F(SettingSceneTest, AClickWhileTheGiftBoxIsBeingEditedIsDroppedWithoutSound) {
    SettingScene* scene = open();
    engine::testing::EditBoxDriver box(scene->getGiftBox());
    ASSERT_TRUE(box.beginEdit());
    EXPECT_TRUE(scene->getIsEditing());
    const int heard = clicks();
    tapNode(scene->getButton(SettingScene::Tag_MusicOff));
    EXPECT_EQ(clicks(), heard);
    EXPECT_TRUE(shown(scene, SettingScene::Tag_MusicOff)) << "nothing switched";

    box.type("A"); // the first change ends the lock
    EXPECT_FALSE(scene->getIsEditing());
    tapNode(scene->getButton(SettingScene::Tag_Redeem));
    EXPECT_EQ(clicks(), heard + 1);
    // One letter is enough for a request, since the box is no longer empty.
    EXPECT_EQ(receivePackages(), 1);
}

TEST_F(SettingSceneTest, TheGiftCodeGoesUpAsTypedAndAnEmptyBoxSendsNothing) {
    SettingScene* scene = open();
    tapNode(scene->getButton(SettingScene::Tag_Redeem));
    // An empty box ends the tap quietly: no request goes up and no alert explains it.
    EXPECT_EQ(receivePackages(), 0);
    EXPECT_TRUE(alerts().empty());

    const std::string thirty = " GROVE-2026 with spaces 12345 "; // 30 characters, kept as typed
    // Guards the sample itself: at exactly 30 characters it is the longest code the box takes, so
    // the spaces at both ends would be the first thing lost to trimming or an earlier cut.
    ASSERT_EQ(thirty.size(), 30u);
    typeCode(scene, thirty);
    tapNode(scene->getButton(SettingScene::Tag_Redeem));
    EXPECT_EQ(lastSent<protodata::ReceivePackageRequest>(HandlerGame::kReceivePackageCmdId).code(), thirty);
}

// The limit counts characters, not bytes. Typed are 31 characters of 3 bytes, 93 in all; kept are
// 30, so 90 bytes. A limit in bytes would have left 10 characters.
TEST_F(SettingSceneTest, TheGiftBoxCutsALongerCodeAtThirtyCharacters) {
    SettingScene* scene = open();
    const std::string han = "\xE5\xAD\x97"; // one character of three bytes
    std::string typed;
    for (int i = 0; i < 31; ++i)
        typed += han;
    typeCode(scene, typed);
    EXPECT_EQ(scene->getGiftBox()->getText(), typed.substr(0, 90));
}

// The reply value 1 means success, -1 has a refusal text of its own, and anything else falls to
// the third text under the same refusal title. The typed code is cleared on success alone.
TEST_F(SettingSceneTest, TheGiftCodeReplyPicksOneOfThreeAlerts) {
    struct Case {
        int isSuccess;
        int title, content;
        bool emptied;
        const char* why;
    };
    const Case cases[] = {
        {1, 201, 197, true, "redeemed: the box is emptied"},
        {-1, 202, 198, false, "refused as -1"},
        {0, 202, 199, false, "any other value: the third text"},
        {7, 202, 199, false, "an unknown value too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SettingScene* scene = open();
        // The box must hold something, or the tap would send no request for the reply to answer.
        typeCode(scene, "GIFT");
        tapNode(scene->getButton(SettingScene::Tag_Redeem));
        protodata::ReceivePackageResponse reply;
        reply.set_issuccess(c.isSuccess);
        answer(HandlerGame::kReceivePackageCmdId, reply);
        // Exactly one alert is expected, so the one from the round before must have gone with its
        // scene.
        EXPECT_EQ(alerts(), std::vector<std::string>{text(c.title) + "|" + text(c.content)});
        EXPECT_EQ(scene->getGiftBox()->getText(), c.emptied ? "" : "GIFT");
    }
}

TEST_F(SettingSceneTest, ABindingReplyPutsAWorkingLogOutButtonInTheBindingButtonsPlace) {
    // Sets up a guest whose binding has been started: mode 1 in key 8 and the mark in key 12.
    settings()->setInt(key(8), 1);
    settings()->setInt(key(12), 1);
    SettingScene* scene = open();
    // Kept now, because the reply takes the binding button away and the new button has to stand in
    // the same place.
    const engine::Vec2 place = scene->getButton(SettingScene::Tag_Bind)->getPosition();
    // The reply comes unasked (the client never sends the request); its fields are not read.
    protodata::BindAccountResponse reply;
    scene->onBindAccountResp(&reply);
    EXPECT_EQ(scene->getButton(SettingScene::Tag_Bind), nullptr);
    BaseButton* logout = scene->getButton(SettingScene::Tag_Logout);
    ASSERT_NE(logout, nullptr);
    EXPECT_EQ(logout->getPosition(), place);
    crashKeyValueStore();
    // Binding moves the login mode from 1 to 2 and clears the mark in key 12. The defaults given
    // here, 0 and 1, differ from the expected values, so a missing key is noticed.
    EXPECT_EQ(settings()->getInt(key(8), 0), 2);
    EXPECT_EQ(settings()->getInt(key(12), 1), 0);
    EXPECT_EQ(alerts(), std::vector<std::string>{text(195) + "|" + text(196)});
    // The alert is taken away first, so that the tap below can reach the button.
    home_test::closeAlerts();

    tapNode(logout);
    const std::vector<platform::ChannelCall> logins = platform::ChannelSdk::callsTo("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].args, std::vector<std::string>{"logout"});
    EXPECT_NE(open()->getButton(SettingScene::Tag_Logout), nullptr) << "the next visit offers log-out";
}

TEST_F(SettingSceneTest, ABindingReplyOnAScreenWithLogOutLeavesOneLogOutButton) {
    SettingScene* scene = open();
    ASSERT_NE(scene->getButton(SettingScene::Tag_Logout), nullptr);
    // The handler is given a null reply and has to cope, as it reads none of the reply's fields.
    scene->onBindAccountResp(nullptr);
    int logouts = 0;
    // The children are counted one by one, because getButton hands back a single button and would
    // hide a second one with the same tag.
    for (engine::Node* child : scene->getPanel()->getChildren())
        logouts += child->getTag() == SettingScene::Tag_Logout ? 1 : 0;
    EXPECT_EQ(logouts, 1);
}

TEST_F(SettingSceneTest, CloseGoesBackToTheApartmentOrTheCurrentLocation) {
    struct Case {
        bool visiting;
        int changeType, target;
        const char* why;
    };
    const Case cases[] = {
        {false, 2, 30, "back to the player's own location"},
        {true, 3, 62, "back into the visited apartment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GameManager* manager = GameManager::getInstance();
        // Both destinations, 30 and 62, are set in each round, so the visiting flag alone decides
        // which one the record carries and whether its change type is 2 or 3.
        UserDB::getInstance()->setCurLocation(30);
        manager->setCurVisitOtherPeopleApartment(c.visiting);
        manager->setCurVisitApartmentId(62);
        // This value must turn up again as the pointer type of the recorded move.
        manager->setpointerTaskType(1);
        SettingScene* scene = open();
        tapNode(scene->getButton(SettingScene::Tag_Close));
        // The move is checked through the record that the close button leaves in the manager, not
        // through the scene that follows.
        ChangeLocationIds* change = manager->getrecordChangeLocation();
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->changeType, c.changeType);
        EXPECT_EQ(change->toLocationId, c.target);
        EXPECT_EQ(change->pointerType, 1);
        EXPECT_FALSE(change->isAnimate);
        EXPECT_EQ(change->carId, 0);
    }
}

TEST_F(SettingSceneTest, TheCornerButtonSwitchesToTheTestGatewayFromTheThresholdOn) {
    struct Case {
        int setting; // 0: not set
        int threshold;
        const char* why;
    };
    const Case cases[] = {
        {0, SettingScene::kDefaultTestGatewayTaps, "the default count"},
        {2, 2, "a count from the settings"},
        {-4, SettingScene::kDefaultTestGatewayTaps, "a count below 1 is not taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Zero leaves the key untouched. That case has to come first, because a count written in
        // one round stays in the store for the next.
        if (c.setting != 0)
            settings()->setInt(SettingScene::kTestGatewayTapsKey, c.setting);
        // The round before leaves the switch at 1, so it is set back before the new screen is
        // tapped.
        ClientInfoDB::getInstance()->setswitchUrl(0);
        SettingScene* scene = open();
        const int heard = clicks();
        // Taps one time fewer than needed. With a threshold of 2 that is a single tap: the switch
        // still reads 0, and the second tap turns it to 1.
        for (int tap = 1; tap < c.threshold; ++tap)
            tapNode(scene->getCornerButton());
        EXPECT_EQ(ClientInfoDB::getInstance()->getswitchUrl(), 0);
        tapNode(scene->getCornerButton());
        EXPECT_EQ(ClientInfoDB::getInstance()->getswitchUrl(), 1);
        // Put back by hand, so that the next tap has to set it again; otherwise the 1 could be
        // left over from the tap before.
        ClientInfoDB::getInstance()->setswitchUrl(0);
        tapNode(scene->getCornerButton());
        EXPECT_EQ(ClientInfoDB::getInstance()->getswitchUrl(), 1) << "every later tap too";
        EXPECT_EQ(clicks(), heard) << "no click sound";
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(open()->getCornerTapCount(), 0) << "a new screen counts again";
    }
}

// A capture of the screen with its packaged pictures, saved as a picture.
TEST_F(SettingSceneTest, ACaptureOfTheSettings) {
    // The picture sheet and its frame list are copied to the resource path before the scene is
    // opened, so that the scene can load them.
    for (const char* file : {"ui/setting.plist", "ui/setting.png"})
        ASSERT_TRUE(testing_support::copyFile(std::string(GROVE_RES_DIR "/") + file, resPath() + file));
    UserDB::getInstance()->getUserData(0)->setname("Mira");
    ClientInfoDB::getInstance()->setserverNameBefore("Harbour 3");
    ClientInfoDB::getInstance()->setChannelId("nimbo");
    open();
    // Gives the scene frames to be drawn in before it is captured.
    runFrames(2);
    const std::string path = writablePath() + "settings.png";
    ASSERT_TRUE(engine::ScreenCapture::getInstance()->saveRunningScene(path));
    engine::Image* image = engine::Image::createWithImageFile(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 1136);
    // Compares the middle of the 1136 x 640 picture, which the panel covers, with a point near its
    // corner, so a capture of one flat colour fails.
    EXPECT_NE(image->getPixel(568, 320), image->getPixel(2, 2)) << "the panel is drawn over the background";
    // Kept for a look beside the build.
    testing_support::copyFile(path, GROVE_CAPTURE_DIR "/settings.png");
}

} // namespace
