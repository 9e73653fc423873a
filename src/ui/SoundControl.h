#pragma once
// The effect and music tables under SoundCtrl, with the in-memory on/off switches (both on at launch).
// Engine thread only.

#include <map>
#include <string>

class SoundControl {
public:
    // Files `path` under `number` unless the number is taken (the first entry stays), then preloads it.
    void pushEffect(int number, const std::string& path);
    void pushMusic(int number, const std::string& path);
    // Plays the effect of `number` (pitch 1, pan 0, gain 1) when effects are on; an unregistered number plays
    // nothing.
    void playEffect(int number, bool loop);
    // Plays the music of `number` looping when it differs from the current one, music is on and a music was
    // already current; the number becomes current in every case.
    void playMusic(int number);
    // Effects off stops every playing effect.
    void setEffect(bool on);
    // Music on with a current music plays it looping; otherwise the background music stops (data kept).
    void setMusic(bool on);
    void pauseSound();
    void resumeSound();
    void stopAllEffect();

    bool getEffectOn() const { return isEffectOn; }
    bool getMusicOn() const { return isMusicOn; }
    const std::map<int, std::string>& getEffectMap() const { return effectMap; }

private:
    std::map<int, std::string> musicMap;
    std::map<int, std::string> effectMap;
    int curMusicId = 0;
    bool isMusicOn = true;
    bool isEffectOn = true;
};
