#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

class AudioFrameLoopTest : public testing::EngineTest {};

// Track lengths pass on engine time as the harness ticks, in every test (the hook outlives resets).
TEST_F(AudioFrameLoopTest, TracksEndOnEngineTimeOncePerTick) {
    for (int run = 0; run < 2; ++run) {
        if (run == 1) { // a second test's fresh state: the audio engine and the director reset
            stop();
            start();
        }
        AudioEngine* audio = AudioEngine::getInstance();
        audio->setTrackLength("music/a.mp3", 0.5);
        audio->playBackgroundMusic("music/a.mp3");
        const unsigned effect = audio->playEffect("sfx/b.mp3", true);
        const unsigned oneShot = audio->playEffect("sfx/b.mp3");
        audio->setTrackLength("sfx/c.mp3", 0.25);
        const unsigned shortEffect = audio->playEffect("sfx/c.mp3");
        advance(0.45);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "run " << run;
        EXPECT_FALSE(audio->isEffectPlaying(shortEffect)) << "run " << run;
        EXPECT_FALSE(audio->isEffectPlaying(oneShot)) << "run " << run << ": no length, over by the first tick";
        advance(0.05);
        EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << "run " << run;
        EXPECT_TRUE(audio->isEffectPlaying(effect)) << "run " << run; // looping: never ends
    }
}

// An application driving the audio engine from its own hook does not make tracks age twice as fast;
// calls outside a tick still count in full.
TEST_F(AudioFrameLoopTest, SecondDriverInTheSameTickIsIgnored) {
    AudioEngine* audio = AudioEngine::getInstance();
    const int hook = Director::getInstance()->addPhysicsStep([](float dt) { AudioEngine::getInstance()->advance(dt); });
    audio->setTrackLength("music/a.mp3", 1.0);
    audio->playBackgroundMusic("music/a.mp3");
    advance(0.9);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->advance(0.1f);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    Director::getInstance()->removeHook(hook);
}

// A stopped animation loop (background) moves nothing.
TEST_F(AudioFrameLoopTest, StoppedLoopDoesNotAgeTracks) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setTrackLength("music/a.mp3", 0.5);
    audio->playBackgroundMusic("music/a.mp3");
    Director::getInstance()->stopAnimation();
    advance(2.0);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    Director::getInstance()->startAnimation();
    advance(0.5);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

} // namespace
} // namespace engine
