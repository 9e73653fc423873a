/*
 * Plays a list of tracks in turn by polling instead of waiting for an end-of-track callback.
 * setMusicVec loads the list and starts it, playMusic records the index and plays that track once,
 * and refreshMusic, called on a regular tick, moves on when the engine reports silence.
 */
#include "src/ui/SceneMusicManager.h"

#include <cstdio>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/GameManager.h"
#include "src/util/Tools.h"

using engine::AudioEngine;

namespace {
const char* const kTag = "SceneMusicManager";

// Preloading and playing both build their path here, so that they name the same file.
std::string trackPath(const std::string& name) {
    return GameManager::getInstance()->getresPath() + "music/" + name;
}
} // namespace

SceneMusicManager* SceneMusicManager::getInstance() {
    return engine::processSingleton<SceneMusicManager>();
}

SceneMusicManager::~SceneMusicManager() {
    AudioEngine::getInstance()->stopBackgroundMusic(true);
}

std::string SceneMusicManager::musicOffKey() {
    char key[32];
    std::snprintf(key, sizeof key, "usekey%d", 4);
    return key;
}

bool SceneMusicManager::isMusicOff() {
    return engine::KeyValueStore::getInstance()->getBool(musicOffKey(), false);
}

void SceneMusicManager::setMusicVec(const std::string& names) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic(true);
    musicVec = Tools::getDelimitedVec(names, ",");
    for (const std::string& name : musicVec)
        audio->preloadBackgroundMusic(trackPath(name));
    // With music off the list is only kept. Once the switch is back on, refreshMusic starts it
    // after the old index: an index of 2 and five new tracks begin at track 3.
    if (!isMusicOff() && !musicVec.empty())
        playMusic(0);
}

// The music-off switch is not checked here; callers do that themselves.
void SceneMusicManager::playMusic(int index) {
    if (index < 0 || index >= static_cast<int>(musicVec.size())) {
        ENGINE_LOGD(kTag, "no track %d in a list of %zu, nothing played", index, musicVec.size());
        return;
    }
    musicIndex = index;
    // Played without looping, since a looping track would never fall silent and refreshMusic could
    // not advance.
    AudioEngine::getInstance()->playBackgroundMusic(trackPath(musicVec[static_cast<size_t>(index)]), false);
}

void SceneMusicManager::refreshMusic() {
    if (AudioEngine::getInstance()->isBackgroundMusicPlaying() || isMusicOff() || musicVec.empty())
        return;
    const int last = static_cast<int>(musicVec.size()) - 1;
    // Three tracks run 0, 1, 2, 0. An index left over from a longer list also goes to 0, and a
    // single track repeats.
    const int next = (musicIndex < last && musicVec.size() > 1) ? musicIndex + 1 : 0;
    playMusic(next);
}

// The engine is not told to stop: a running track plays on, and the empty list keeps refreshMusic
// from starting another.
void SceneMusicManager::clearData() {
    musicVec.clear();
    musicIndex = 0;
}

void SceneMusicManager::plauseMusic() {
    AudioEngine::getInstance()->pauseBackgroundMusic();
}

void SceneMusicManager::resumeMusic() {
    AudioEngine::getInstance()->resumeBackgroundMusic();
}
