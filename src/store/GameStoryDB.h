#pragma once
// The story store, as far as the game clock uses it so far: the player's homes, kept in record "AA" of the
// progress text. Engine thread only.

#include <vector>

namespace engine {
struct SingletonAccess;
}

class GameStoryDB {
public:
    static GameStoryDB* getInstance();

    // The location ids of the player's homes, in the order they were acquired.
    std::vector<int> getHomes() const;

private:
    friend struct engine::SingletonAccess;
    GameStoryDB() = default;
};
