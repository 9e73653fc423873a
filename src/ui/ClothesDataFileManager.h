#pragma once
// Reference counts of the clothes sprite sheets per clothing id. Only the release of all sheets, which the
// router calls at every location change, so far.

#include <cstddef>
#include <map>

namespace engine {
struct SingletonAccess;
}

class ClothesDataFileManager {
public:
    static ClothesDataFileManager* getInstance();

    // Drops every count (the sheets go with their textures).
    void removeAllClothes() { _counts.clear(); }
    void addClothes(int clothesId) { ++_counts[clothesId]; }
    size_t getClothesCount() const { return _counts.size(); }

private:
    friend struct engine::SingletonAccess;
    ClothesDataFileManager() = default;

    std::map<int, int> _counts;
};
