/*
 * Exercises the audio engine as a recorder with a clock: play, stop and preload calls are logged,
 * and sounds end as advance moves time, when a test finishes them, or when they are stopped. Music
 * is one channel with a current track, while effects run side by side under ids. Without a set
 * length music plays on, but a one-shot effect ends at the next step. The engine is a singleton,
 * so TearDown resets it through the registry after each test.
 */
#include "engine/audio/AudioEngine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"

namespace engine {
namespace {

class AudioEngineTest : public ::testing::Test {
protected:
    void TearDown() override { ResetRegistry::resetAll(); }

    // Fetched anew for each test, since the framework builds a fresh fixture object, after the
    // previous TearDown has reset the engine.
    AudioEngine* audio = AudioEngine::getInstance();
};

std::vector<std::string> playedMusic(const AudioEngine* a) {
    std::vector<std::string> paths;
    for (const auto& c : a->callsOf(AudioCallKind::PlayMusic))
        paths.push_back(c.path);
    return paths;
}

// A rotation over a list as the scene music polls it: every 0.1 s, when nothing plays, start the
// next track without looping.
struct Rotation {
    AudioEngine* audio;
    // Must not be empty: start and poll index it without a check.
    std::vector<std::string> list;
    int index = 0;
    void start() { audio->playBackgroundMusic(list[index], false); }
    void poll() {
        if (audio->isBackgroundMusicPlaying())
            return;
        // Steps to the next index and wraps after the last: with two tracks, 0 goes to 1 and 1
        // back to 0.
        index = index + 1 < static_cast<int>(list.size()) ? index + 1 : 0;
        audio->playBackgroundMusic(list[index], false);
    }
};

TEST_F(AudioEngineTest, RotationMovesOnWhenTheTestFinishesATrack) {
    Rotation r{audio, {"music/a.mp3", "music/b.mp3"}};
    r.start();
    for (int i = 0; i < 30; ++i) { // endless by default: 3 s of polling changes nothing
        audio->advance(0.1f);
        r.poll();
    }
    EXPECT_EQ(playedMusic(audio), (std::vector<std::string>{"music/a.mp3"}));

    for (int n = 0; n < 3; ++n) {
        // Ends the track by hand; without a length, advancing time would not.
        audio->finishMusic();
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        r.poll();
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    }
    EXPECT_EQ(playedMusic(audio),
              (std::vector<std::string>{"music/a.mp3", "music/b.mp3", "music/a.mp3", "music/b.mp3"}));
}

// With lengths set, tracks end on engine time: frames of 1/60 s, a poll every 6 frames.
TEST_F(AudioEngineTest, RotationFollowsTrackLengthsOnEngineTime) {
    audio->setTrackLength("a", 1.0);
    audio->setTrackLength("b", 0.5);
    Rotation r{audio, {"a", "b"}};
    r.start();
    std::vector<std::pair<std::string, int>> starts{{"a", 0}};
    // Lengths must end on the exact poll frame: one frame late and b would start at 66, not 60.
    // The run stops at 200, before the a started at 180 could end at 240.
    for (int frame = 1; frame <= 200; ++frame) {
        audio->advance(1.0f / 60);
        if (frame % 6 == 0) {
            size_t before = audio->callsOf(AudioCallKind::PlayMusic).size();
            r.poll();
            // poll returns nothing, so a grown number of recorded plays is the sign that it
            // started a track.
            if (audio->callsOf(AudioCallKind::PlayMusic).size() != before)
                starts.emplace_back(audio->currentMusic(), frame);
        }
    }
    // a ends at frame 60 (polled at 60), b at 60 + 30 = 90, a at 150.
    EXPECT_EQ(starts,
              (std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 60}, {"a", 90}, {"b", 150}, {"a", 180}}));
}

TEST_F(AudioEngineTest, LoopingMusicNeverEndsAndPausedMusicDoesNotAge) {
    audio->setTrackLength("loop.mp3", 0.5);
    audio->playBackgroundMusic("loop.mp3", true);
    // Twenty times the length set, yet looping keeps the track alive.
    audio->advance(10);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    audio->setTrackLength("once.mp3", 1.0);
    audio->playBackgroundMusic("once.mp3");
    audio->advance(0.5f);
    audio->pauseBackgroundMusic();
    // A pause reads as not playing, just like an end; isMusicPaused tells them apart.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isMusicPaused());
    audio->advance(5);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->advance(0.4f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Played time is 0.5 + 0.4 + 0.1 = 1.0, the full length; the 5 s spent paused are not in it.
    audio->advance(0.1f);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->currentMusic(), "once.mp3"); // finished, still the channel's track

    // Resuming a finished track does not bring it back.
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, StopWithAndWithoutReleasingData) {
    audio->preloadBackgroundMusic("m1");
    audio->playBackgroundMusic("m1", true);
    // Without release the channel is emptied but the preloaded data stays; with true, below, the
    // data goes too.
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->currentMusic(), "");
    EXPECT_TRUE(audio->isMusicPreloaded("m1"));

    audio->playBackgroundMusic("m1", true);
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isMusicPreloaded("m1"));

    // Pause and resume without a track leave the channel silent.
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    auto stops = audio->callsOf(AudioCallKind::StopMusic);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_FALSE(stops[0].releaseData);
    EXPECT_TRUE(stops[1].releaseData);
    // The record names the track being stopped, which the call itself does not pass.
    EXPECT_EQ(stops[1].path, "m1");
}

TEST_F(AudioEngineTest, CallsRecordedInOrderWithArguments) {
    audio->preloadEffect("e/click.mp3");
    unsigned id = audio->playEffect("e/click.mp3", false, 1.0f, 0.0f, 1.0f);
    audio->playBackgroundMusic("music/x.mp3", false);
    audio->stopAllEffects();
    audio->isBackgroundMusicPlaying(); // queries are not recorded

    // The expected call carries the id playEffect returned, so the log can be matched to a running
    // effect.
    AudioCall play{AudioCallKind::PlayEffect, "e/click.mp3", false, id};
    AudioCall music{AudioCallKind::PlayMusic, "music/x.mp3", false};
    std::vector<AudioCall> expected{
        {AudioCallKind::PreloadEffect, "e/click.mp3"}, play, music, {AudioCallKind::StopAllEffects}};
    EXPECT_EQ(audio->calls(), expected);
}

TEST_F(AudioEngineTest, EffectIdsAreDistinctNonZeroAndStopOneStopsOnlyIt) {
    unsigned a = audio->playEffect("a");
    unsigned b = audio->playEffect("b", true);
    // The same file played twice gives two effects with their own ids.
    unsigned c = audio->playEffect("a");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_EQ(audio->activeEffects(), (std::vector<unsigned>{a, b, c}));
    EXPECT_EQ(audio->effectPath(c), "a");

    audio->stopEffect(b);
    audio->stopEffect(9999); // unknown: nothing happens
    EXPECT_EQ(audio->activeEffects(), (std::vector<unsigned>{a, c}));
    EXPECT_FALSE(audio->isEffectPlaying(b));

    // A new id after stops is still fresh.
    unsigned d = audio->playEffect("d");
    // Ids rise past the last one given rather than refilling the gap left by b, so an old id does
    // not come to mean a new effect.
    EXPECT_GT(d, c);
}

TEST_F(AudioEngineTest, EffectsEndByLengthUnlessLoopingOrPaused) {
    audio->setTrackLength("short", 0.25);
    unsigned once = audio->playEffect("short");
    unsigned looping = audio->playEffect("short", true);
    unsigned other = audio->playEffect("other", true);
    audio->advance(0.2f);
    EXPECT_TRUE(audio->isEffectPlaying(once));
    // 0.2 + 0.05 reaches the 0.25 set for short; the looping play of the same file goes on.
    audio->advance(0.05f);
    EXPECT_FALSE(audio->isEffectPlaying(once));
    EXPECT_TRUE(audio->isEffectPlaying(looping));
    EXPECT_TRUE(audio->isEffectPlaying(other));
    // finishEffect ends even a looping effect, which time alone would not.
    audio->finishEffect(other);
    EXPECT_EQ(audio->activeEffects(), (std::vector<unsigned>{looping}));
}

// A one-shot effect without a length is released by the next step, whether lengths are known for other files
// or not; a looping or paused one stays. A session of clicks leaves nothing behind.
TEST_F(AudioEngineTest, LengthlessOneShotEffectsAreReleased) {
    for (bool otherLengths : {false, true}) {
        SCOPED_TRACE(otherLengths ? "other files have lengths" : "no lengths at all");
        // Each pass needs a fresh engine, or the first pass's ring would still be active and break
        // the exact list comparisons.
        audio->reset();
        if (otherLengths)
            audio->setTrackLength("music/a.mp3", 30);
        const unsigned click = audio->playEffect("sfx/click.mp3");
        const unsigned ring = audio->playEffect("sfx/ring.mp3", true);
        EXPECT_TRUE(audio->isEffectPlaying(click)) << "playing until the engine moves on";
        audio->advance(1.0f / 60);
        EXPECT_FALSE(audio->isEffectPlaying(click));
        EXPECT_EQ(audio->effectPath(click), "sfx/click.mp3") << "still named by its call";
        EXPECT_EQ(audio->activeEffects(), (std::vector<unsigned>{ring}));

        const unsigned held = audio->playEffect("sfx/click.mp3");
        audio->pauseAllEffects();
        audio->advance(1);
        EXPECT_TRUE(audio->isEffectPaused(held)) << "a paused effect does not play on to its end";
        audio->resumeAllEffects();
        audio->advance(1.0f / 60);
        EXPECT_FALSE(audio->isEffectPlaying(held));

        // One step after each click releases it, so the list holds ring alone however many were
        // played.
        for (int i = 0; i < 1000; ++i) {
            audio->playEffect("sfx/click.mp3");
            audio->advance(1.0f / 60);
        }
        EXPECT_EQ(audio->activeEffects(), (std::vector<unsigned>{ring}));
    }
}

TEST_F(AudioEngineTest, PauseResumeAndStopAllEffects) {
    audio->setTrackLength("x", 1.0);
    unsigned a = audio->playEffect("x");
    unsigned b = audio->playEffect("y", true);
    audio->pauseAllEffects();
    EXPECT_TRUE(audio->isEffectPaused(a));
    EXPECT_TRUE(audio->isEffectPaused(b));
    audio->advance(5); // paused effects do not age
    EXPECT_EQ(audio->activeEffects().size(), 2u);

    audio->resumeAllEffects();
    EXPECT_TRUE(audio->isEffectPlaying(a));
    EXPECT_TRUE(audio->isEffectPlaying(b));
    // Of the 1.0 s length 0.5 is used up; had the paused 5 s counted, a would be gone.
    audio->advance(0.5f);
    EXPECT_TRUE(audio->isEffectPlaying(a));

    audio->stopAllEffects();
    EXPECT_TRUE(audio->activeEffects().empty());
    // Effects stopping leave the music channel alone.
    audio->playBackgroundMusic("m", true);
    audio->stopAllEffects();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

// Each test starts from a fresh engine.
TEST_F(AudioEngineTest, ResetStartsFresh) {
    audio->setTrackLength("m", 1);
    audio->preloadEffect("e");
    audio->playBackgroundMusic("m");
    audio->playEffect("e");
    ResetRegistry::resetAll();

    // Fetched again, since the pointer taken before the reset may no longer be valid.
    AudioEngine* fresh = AudioEngine::getInstance();
    EXPECT_TRUE(fresh->calls().empty());
    EXPECT_FALSE(fresh->isBackgroundMusicPlaying());
    EXPECT_FALSE(fresh->isEffectPreloaded("e"));
    // Numbering restarts at 1 after either kind of reset.
    EXPECT_EQ(fresh->playEffect("e"), 1u);
    fresh->reset();
    EXPECT_TRUE(fresh->calls().empty());
    EXPECT_EQ(fresh->playEffect("e"), 1u);
    audio = fresh;
}

} // namespace
} // namespace engine
