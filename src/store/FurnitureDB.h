#pragma once
// The furniture catalogue of the apartments, read once from the table "furniture" of the main content
// database. Lookups return new maps keyed by item id (ascending); the store itself never changes through
// them. Engine thread only.

#include <map>

#include "src/store/FurnitureData.h"

namespace engine {
struct SingletonAccess;
}

class FurnitureDB {
public:
    // The catalogue; made and loaded on first use.
    static FurnitureDB* getInstance();

    // (Re)loads the catalogue: the rows by id, the first row of an id kept.
    void initData();
    std::map<int, FurnitureData> getFurnitureDataAll() const { return _furniture; }
    // The single items (no theme ids).
    std::map<int, FurnitureData> getFurnitureDataSingleAll() const;
    // The single items / the themes of one location.
    std::map<int, FurnitureData> getFurnitureDataSingleByLocation(int locationId) const;
    std::map<int, FurnitureData> getFurnitureDataThemeByLocation(int locationId) const;

private:
    friend struct engine::SingletonAccess;
    FurnitureDB();
    template <class Keep> std::map<int, FurnitureData> select(Keep keep) const;

    std::map<int, FurnitureData> _furniture;
};
