#pragma once
// The background music of the current place: a list of tracks played one after another, round and round,
// while music is switched on (the key "usekey4" of the key-value store is false or absent). The network-wait
// layer's 0.1 s tick calls `refreshMusic`, which starts the next track once the last one has ended.
// Engine thread only.

#include <string>
#include <vector>

namespace engine {
struct SingletonAccess;
}

class SceneMusicManager {
public:
    static SceneMusicManager* getInstance();
    ~SceneMusicManager();

    void init() {}
    // Stops the music, takes the ","-separated names as the new list, preloads them and, with music on,
    // plays track 0. The track index is kept.
    void setMusicVec(const std::string& names);
    // Plays track `index` once (no loop). An index outside the list does nothing.
    void playMusic(int index);
    // When nothing plays, music is on and the list is not empty: the track after the current one.
    void refreshMusic();
    void clearData();
    void plauseMusic();
    void resumeMusic();

    const std::vector<std::string>& getMusicVec() const { return musicVec; }
    int getMusicIndex() const { return musicIndex; }
    // The music-off switch of the key-value store.
    static bool isMusicOff();
    static std::string musicOffKey();

private:
    friend struct engine::SingletonAccess;
    SceneMusicManager() = default;

    std::vector<std::string> musicVec;
    int musicIndex = 0;
};
