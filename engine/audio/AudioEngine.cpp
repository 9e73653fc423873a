/*
 * Models playback as state only: calls change music_ or effects_ and are appended to calls_ for
 * later inspection. Time enters through advance, which the first instance hooks into the
 * director's physics step and which ages tracks against the lengths stored by path in lengths_.
 * Finished music keeps its path with active cleared, while an ended effect is erased from the map,
 * so presence in effects_ means playing or paused.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/base/ResetRegistry.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
// Tolerance for summed frame times reaching a track length (60 steps of 1/60 make 1 s).
constexpr double kTimeEpsilon = 1e-6;
} // namespace

AudioEngine* AudioEngine::getInstance() {
    return processSingleton<AudioEngine>();
}

AudioEngine::AudioEngine() {
    // The director keeps its hooks across resets, so one registration serves every instance.
    static const bool hooked = [] {
        // The hook looks the instance up at each step instead of capturing this, so it stays valid
        // when the singleton is dropped and made again.
        Director::getInstance()->addPhysicsStep([](float dt) { AudioEngine::getInstance()->advance(dt); });
        return true;
    }();
    (void)hooked;
}

// --- music -----------------------------------------------------------------------------------

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    preloadedMusic_.insert(path);
    record({AudioCallKind::PreloadMusic, path});
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    // The values after loop are active, paused and elapsed, so a new track starts unpaused at time
    // 0 even if the previous one was paused.
    music_ = Track{path, loop, true, false, 0};
    record({AudioCallKind::PlayMusic, path, loop});
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    // The path is copied into the call, and used for the preload entry, before music_ is cleared.
    AudioCall call{AudioCallKind::StopMusic, music_.path};
    call.releaseData = releaseData;
    if (releaseData)
        preloadedMusic_.erase(music_.path);
    music_ = Track{};
    record(std::move(call));
}

void AudioEngine::pauseBackgroundMusic() {
    // The active check keeps a finished track, whose path is still held, from being marked as
    // paused.
    if (music_.active)
        music_.paused = true;
    record({AudioCallKind::PauseMusic, music_.path});
}

void AudioEngine::resumeBackgroundMusic() {
    if (music_.active)
        music_.paused = false;
    record({AudioCallKind::ResumeMusic, music_.path});
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return music_.active && !music_.paused;
}

void AudioEngine::finishMusic() {
    // The path and loop setting stay, so currentMusic still names the finished track.
    music_.active = false;
    music_.paused = false;
}

// --- effects ---------------------------------------------------------------------------------

void AudioEngine::preloadEffect(const std::string& path) {
    preloadedEffects_.insert(path);
    record({AudioCallKind::PreloadEffect, path});
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    unsigned int id = nextSoundId_++;
    if (nextSoundId_ == 0) // after wrap-around, 0 stays "no sound"
        nextSoundId_ = 1;
    effects_[id] = Track{path, loop, true, false, 0};
    AudioCall call{AudioCallKind::PlayEffect, path, loop, id};
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    record(std::move(call));
    return id;
}

void AudioEngine::stopEffect(unsigned int soundId) {
    auto it = effects_.find(soundId);
    // The path is copied before the entry is erased; an id not in the map is still recorded, with
    // an empty path.
    AudioCall call{AudioCallKind::StopEffect, it != effects_.end() ? it->second.path : std::string(), false, soundId};
    if (it != effects_.end())
        effects_.erase(it);
    record(std::move(call));
}

void AudioEngine::stopAllEffects() {
    effects_.clear();
    record({AudioCallKind::StopAllEffects});
}

void AudioEngine::pauseAllEffects() {
    for (auto& [id, t] : effects_)
        t.paused = true;
    record({AudioCallKind::PauseAllEffects});
}

void AudioEngine::resumeAllEffects() {
    for (auto& [id, t] : effects_)
        t.paused = false;
    record({AudioCallKind::ResumeAllEffects});
}

std::vector<unsigned int> AudioEngine::activeEffects() const {
    std::vector<unsigned int> ids;
    // The map iterates by rising id, the order in which ids are handed out.
    for (const auto& [id, t] : effects_)
        ids.push_back(id);
    return ids;
}

bool AudioEngine::isEffectPlaying(unsigned int soundId) const {
    auto it = effects_.find(soundId);
    return it != effects_.end() && !it->second.paused;
}

bool AudioEngine::isEffectPaused(unsigned int soundId) const {
    auto it = effects_.find(soundId);
    return it != effects_.end() && it->second.paused;
}

std::string AudioEngine::effectPath(unsigned int soundId) const {
    auto it = effects_.find(soundId);
    if (it != effects_.end())
        return it->second.path;
    // An ended or stopped effect has left the map, so its path comes from the recorded PlayEffect
    // call; once clearCalls has run, that source is gone and the result is empty.
    for (const auto& c : calls_)
        if (c.kind == AudioCallKind::PlayEffect && c.soundId == soundId)
            return c.path;
    return {};
}

void AudioEngine::finishEffect(unsigned int soundId) {
    effects_.erase(soundId);
}

// --- engine time -----------------------------------------------------------------------------

void AudioEngine::setTrackLength(const std::string& path, double seconds) {
    // Zero or a negative value removes the length, so the path counts as lengthless from the next
    // step.
    if (seconds > 0)
        lengths_[path] = seconds;
    else
        lengths_.erase(path);
}

bool AudioEngine::advanceTrack(Track& t, double dt, bool lengthless) const {
    // Paused tracks gather no time, and looping ones return here even when their path has a
    // length.
    if (!t.active || t.paused || t.loop)
        return false;
    auto it = lengths_.find(t.path);
    if (it == lengths_.end())
        return lengthless;
    // Time adds up only while the path has a length, so one set in mid-play is measured from the
    // next step. With a length of 1 and steps of 0.5, the first step gives 0.5 and goes on, the
    // second gives 1.0 and ends the track.
    t.elapsed += dt;
    return t.elapsed + kTimeEpsilon >= it->second;
}

void AudioEngine::advance(float dt) {
    if (dt <= 0)
        return;
    const Director* director = Director::getInstance();
    if (director->isInTick()) {
        // The added 1 keeps the value apart from the initial 0 of advancedInFrame_: with a total
        // of 0 frames the mark is 1, so the first step is counted. Outside a tick there is no such
        // check, and each call with a positive dt moves time on.
        const unsigned long long frame = director->getTotalFrames() + 1;
        if (advancedInFrame_ == frame)
            return; // this frame's time is already counted
        advancedInFrame_ = frame;
    }
    // Music without a length plays on. A one-shot effect without a length is over by the first step after its
    // start, as a real sound file would be soon; so only looping, paused and timed effects stay in the map, and
    // the effects a session starts and never stops cost no frame anything.
    if (!lengths_.empty() && advanceTrack(music_, dt, false))
        finishMusic();
    // erase returns the next entry, so the iterator is advanced by hand only when the effect
    // stays.
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (advanceTrack(it->second, dt, true))
            it = effects_.erase(it);
        else
            ++it;
    }
}

// --- recorder --------------------------------------------------------------------------------

std::vector<AudioCall> AudioEngine::callsOf(AudioCallKind kind) const {
    std::vector<AudioCall> out;
    for (const auto& c : calls_)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

// advancedInFrame_ is left as it is, so a reset in a tick whose time was already counted does not
// let that frame count again.
void AudioEngine::reset() {
    music_ = Track{};
    effects_.clear();
    nextSoundId_ = 1;
    preloadedMusic_.clear();
    preloadedEffects_.clear();
    lengths_.clear();
    calls_.clear();
}

} // namespace engine
