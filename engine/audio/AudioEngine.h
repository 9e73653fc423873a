#pragma once
// The audio engine: one background-music channel and any number of short effects.
//
// Index: music · effects · engine time · recorder (tests) · reset
//
// Headless: nothing is decoded or heard. Every call is recorded in order, and the channel keeps
// the state a real one would report: a track plays until it is stopped, the test finishes it, or
// its configured length passes on engine time (music: default endless; a one-shot effect without a
// length ends at the first engine step after its start; a looping track or effect never ends on its
// own). An ended effect is released. Files are never opened, so a missing file is not reported, as
// on a device.
// Engine thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

enum class AudioCallKind {
    PreloadMusic,
    PlayMusic,
    StopMusic,
    PauseMusic,
    ResumeMusic,
    PreloadEffect,
    PlayEffect,
    StopEffect,
    StopAllEffects,
    PauseAllEffects,
    ResumeAllEffects,
};

// One recorded call. Fields a kind does not use keep their defaults.
struct AudioCall {
    AudioCallKind kind;
    std::string path = {};
    bool loop = false;
    unsigned int soundId = 0;           // PlayEffect: the id returned; StopEffect: the id asked for
    bool releaseData = false;           // StopMusic
    float pitch = 1, pan = 0, gain = 1; // PlayEffect

    bool operator==(const AudioCall& o) const {
        return kind == o.kind && path == o.path && loop == o.loop && soundId == o.soundId &&
               releaseData == o.releaseData && pitch == o.pitch && pan == o.pan && gain == o.gain;
    }
};

class AudioEngine {
public:
    // The process-wide engine (dropped by ResetRegistry::resetAll).
    static AudioEngine* getInstance();

    // --- music ---------------------------------------------------------------------------------
    void preloadBackgroundMusic(const std::string& path);
    // Replaces whatever the channel held and starts `path` from its beginning.
    void playBackgroundMusic(const std::string& path, bool loop = false);
    // Stops the channel; with `releaseData` the track's preloaded data is dropped too.
    void stopBackgroundMusic(bool releaseData = false);
    // Pause and resume the current track; without one (or when already so) they change nothing.
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while a track is loaded, not paused and not finished.
    bool isBackgroundMusicPlaying() const;

    // --- effects -------------------------------------------------------------------------------
    void preloadEffect(const std::string& path);
    // Starts an effect and returns its sound id (never 0; ids are not reused).
    unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    // Stops one effect; an unknown or finished id changes nothing.
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();

    // --- engine time ---------------------------------------------------------------------------
    // Moves the playing (not paused) tracks and effects on by `dt` seconds; those with a length
    // that has passed end, and so do one-shot effects without a length. The engine hooks it into the frame loop
    // (physics step) when the audio engine is first made; during a tick only the first call counts, so an application
    // that hooks it as well does not make tracks age twice as fast.
    void advance(float dt);

    // --- recorder (tests) ----------------------------------------------------------------------
    // Every call above except the queries and `advance`, in order.
    const std::vector<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Calls of one kind, in order.
    std::vector<AudioCall> callsOf(AudioCallKind kind) const;

    // Path of the track in the channel (playing, paused or finished); empty after a stop.
    const std::string& currentMusic() const { return music_.path; }
    bool isMusicLooping() const { return music_.loop; }
    bool isMusicPaused() const { return music_.active && music_.paused; }
    // Ends the current track as if it had played to its end (looping or not).
    void finishMusic();

    // How long `path` plays, in seconds of engine time, for music and effects; 0 = no length.
    void setTrackLength(const std::string& path, double seconds);

    // Ids of the effects still playing or paused, in start order.
    std::vector<unsigned int> activeEffects() const;
    bool isEffectPlaying(unsigned int soundId) const;
    bool isEffectPaused(unsigned int soundId) const;
    // Path an id was started with; empty when unknown.
    std::string effectPath(unsigned int soundId) const;
    // Ends one effect as if it had played to its end.
    void finishEffect(unsigned int soundId);

    bool isMusicPreloaded(const std::string& path) const { return preloadedMusic_.count(path) != 0; }
    bool isEffectPreloaded(const std::string& path) const { return preloadedEffects_.count(path) != 0; }

    // --- reset ---------------------------------------------------------------------------------
    // Empty channel, no effects, no preloads or lengths, ids from 1 again, no recorded calls.
    void reset();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

private:
    friend struct SingletonAccess;
    AudioEngine();

    struct Track {
        std::string path;
        bool loop = false;
        bool active = false; // loaded and not finished or stopped
        bool paused = false;
        double elapsed = 0;
    };
    // True when the track has now played its configured length; without one, `lengthless`.
    bool advanceTrack(Track& t, double dt, bool lengthless) const;
    void record(AudioCall call) { calls_.push_back(std::move(call)); }

    Track music_;
    std::map<unsigned int, Track> effects_;
    unsigned int nextSoundId_ = 1;
    std::set<std::string> preloadedMusic_;
    std::set<std::string> preloadedEffects_;
    std::map<std::string, double> lengths_;
    std::vector<AudioCall> calls_;
    unsigned long long advancedInFrame_ = 0; // 1 + the director's frame count of the last in-tick step
};

} // namespace engine
