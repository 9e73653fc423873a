/*
 * Maps numbers to sound files and lets two switches decide whether a request reaches the audio
 * engine. The current music number is tracked even while music is off, so that setMusic can start
 * the right track later; 0 means none yet.
 */
#include "src/ui/SoundControl.h"

#include "engine/audio/AudioEngine.h"

using engine::AudioEngine;

void SoundControl::pushEffect(int number, const std::string& path) {
    // A taken number keeps its first path, yet the new path is still preloaded below.
    effectMap.emplace(number, path);
    AudioEngine::getInstance()->preloadEffect(path);
}

void SoundControl::pushMusic(int number, const std::string& path) {
    musicMap.emplace(number, path);
    AudioEngine::getInstance()->preloadBackgroundMusic(path);
}

void SoundControl::playEffect(int number, bool loop) {
    if (!isEffectOn)
        return;
    auto it = effectMap.find(number);
    if (it == effectMap.end())
        return;
    AudioEngine::getInstance()->playEffect(it->second, loop, 1.0f, 0.0f, 1.0f);
}

void SoundControl::playMusic(int number) {
    // From the initial state playMusic(1) only makes 1 current, without sound. After that
    // playMusic(2) plays 2, or setMusic(true) plays 1.
    if (number != curMusicId && isMusicOn && curMusicId != 0) {
        auto it = musicMap.find(number);
        if (it != musicMap.end())
            AudioEngine::getInstance()->playBackgroundMusic(it->second, true);
    }
    // Unregistered numbers become current too; setMusic(true) then finds no path and stops the
    // music.
    curMusicId = number;
}

void SoundControl::setEffect(bool on) {
    isEffectOn = on;
    if (!on)
        stopAllEffect();
}

void SoundControl::setMusic(bool on) {
    isMusicOn = on;
    auto it = musicMap.find(curMusicId);
    if (on && curMusicId != 0 && it != musicMap.end()) {
        AudioEngine::getInstance()->playBackgroundMusic(it->second, true);
        return;
    }
    AudioEngine::getInstance()->stopBackgroundMusic(false);
}

// Pausing leaves both switches as they are.
void SoundControl::pauseSound() {
    AudioEngine::getInstance()->pauseBackgroundMusic();
    AudioEngine::getInstance()->pauseAllEffects();
}

void SoundControl::resumeSound() {
    AudioEngine::getInstance()->resumeBackgroundMusic();
    AudioEngine::getInstance()->resumeAllEffects();
}

void SoundControl::stopAllEffect() {
    AudioEngine::getInstance()->stopAllEffects();
}
