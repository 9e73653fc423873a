// Scene music and sound effects: the music-off switch, the rotation driven by the wait layer's tick, bounds
// of the track index, and the effect table with its switch.

#include "engine/audio/AudioEngine.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/GameManager.h"
#include "src/login/LoginScene.h"
#include "src/ui/SceneMusicManager.h"
#include "src/ui/SoundCtrl.h"
#include "tests/src/ui/GameUiFixture.h"

using engine::AudioCallKind;
using engine::AudioEngine;

namespace {

class SceneMusicTest : public gameui::GameUiTest {
protected:
    SceneMusicManager* music() { return SceneMusicManager::getInstance(); }
    AudioEngine* audio() { return AudioEngine::getInstance(); }
    // The stored value is an off switch: true silences the music, false allows it.
    void musicOff(bool off) { engine::KeyValueStore::getInstance()->setBool("usekey4", off); }
};

TEST_F(SceneMusicTest, MusicOffPreloadsButPlaysNothing) {
    // Starts a track while music is on, so that there is something for the new list to stop.
    music()->setMusicVec("old.mp3");
    ASSERT_TRUE(audio()->isBackgroundMusicPlaying());
    // Forgets the start of old.mp3, which would otherwise count as a play in the checks below.
    audio()->clearCalls();
    musicOff(true);
    music()->setMusicVec("a.mp3,b.mp3");
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying()) << "the old list's track stops";
    EXPECT_TRUE(audio()->isMusicPreloaded("music/a.mp3"));
    EXPECT_TRUE(audio()->isMusicPreloaded("music/b.mp3"));
    music()->refreshMusic();
    EXPECT_TRUE(audio()->callsOf(AudioCallKind::PlayMusic).empty());
    musicOff(false);
    // The new list left the index at 0 although nothing played, so this refresh moves on to track
    // 1, b.mp3, and not to a.mp3.
    music()->refreshMusic();
    EXPECT_EQ(audio()->currentMusic(), "music/b.mp3") << "the track after the kept index";
}

TEST_F(SceneMusicTest, TwoTracksRotateOnTheWaitLayersTick) {
    // The running scene brings the tick that moves the music on; no refreshMusic call is made
    // here.
    runScene(LoginScene::createScene());
    // Empty pieces between the commas are dropped, which leaves two tracks.
    music()->setMusicVec(",a.mp3,,b.mp3,");
    std::vector<std::string> played;
    for (int i = 0; i < 4; ++i) {
        played.push_back(audio()->currentMusic());
        // A looping track would never end, and the rotation waits for the end of a track before it
        // starts the next.
        EXPECT_FALSE(audio()->isMusicLooping());
        audio()->finishMusic();
        tick(0.1f);
    }
    // The third entry shows the wrap from the last track back to the first.
    EXPECT_EQ(played, (std::vector<std::string>{"music/a.mp3", "music/b.mp3", "music/a.mp3", "music/b.mp3"}));
}

TEST_F(SceneMusicTest, PlayingOutsideTheListDoesNothing) {
    music()->setMusicVec("a.mp3");
    // With the list empty even index 0 is out of range, as -1 is for any list.
    music()->clearData();
    audio()->clearCalls();
    music()->playMusic(0);
    music()->playMusic(-1);
    music()->refreshMusic();
    EXPECT_TRUE(audio()->callsOf(AudioCallKind::PlayMusic).empty());
    // The voice-chat restore after a log-out emptied the list.
    GameManager::getInstance()->playAllMusice();
    EXPECT_TRUE(audio()->callsOf(AudioCallKind::PlayMusic).empty());
}

TEST_F(SceneMusicTest, EmptyListTextPlaysNothing) {
    music()->setMusicVec(",,");
    EXPECT_TRUE(music()->getMusicVec().empty());
    EXPECT_TRUE(audio()->callsOf(AudioCallKind::PlayMusic).empty());
}

TEST_F(SceneMusicTest, EffectsPlayByNameExceptThirteen) {
    SoundCtrl* sound = SoundCtrl::getInstance();
    // Holds before any effect has been played, so the first play finds its file loaded.
    EXPECT_TRUE(audio()->isEffectPreloaded("effect_music/Photograph.mp3"));
    EXPECT_EQ(sound->getSoundControl()->getEffectMap().size(), 17u);
    audio()->clearCalls();
    sound->playEffect(Effect_None);
    EXPECT_TRUE(audio()->callsOf(AudioCallKind::PlayEffect).empty());
    sound->playEffect(Effect_CollectStar);
    auto calls = audio()->callsOf(AudioCallKind::PlayEffect);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "effect_music/diaoluoxinxing.mp3");
    EXPECT_FALSE(calls[0].loop);
}

TEST_F(SceneMusicTest, EffectsOffStopsAndMutesUntilOn) {
    SoundCtrl* sound = SoundCtrl::getInstance();
    sound->playEffect(Effect_ButtonClick);
    EXPECT_EQ(audio()->activeEffects().size(), 1u);
    sound->setEffect(false);
    EXPECT_TRUE(audio()->activeEffects().empty());
    sound->playEffect(Effect_ButtonClick);
    EXPECT_TRUE(audio()->activeEffects().empty());
    sound->setEffect(true);
    // Switching effects back on does not revive the stopped one: the single active effect is the
    // one played here.
    sound->playEffect(Effect_ButtonClick);
    EXPECT_EQ(audio()->activeEffects().size(), 1u);
}

TEST_F(SceneMusicTest, VoiceChatPauseStopsMusicAndRestoreStartsTrackZero) {
    music()->setMusicVec("a.mp3,b.mp3");
    // Moves on to b.mp3 first; otherwise a restart at track 0 would look the same as resuming the
    // paused track.
    audio()->finishMusic();
    music()->refreshMusic();
    ASSERT_EQ(audio()->currentMusic(), "music/b.mp3");
    // Pausing also turns the music-off switch on, and the restore turns it off again before it
    // plays.
    GameManager::getInstance()->pauseAllMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(SceneMusicManager::isMusicOff());
    GameManager::getInstance()->playAllMusice();
    EXPECT_FALSE(SceneMusicManager::isMusicOff());
    EXPECT_EQ(audio()->currentMusic(), "music/a.mp3");
}

} // namespace
