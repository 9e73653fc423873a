#pragma once
// The location table of the main content database: name, scenery and music of a location id.

#include <string>

namespace engine {
struct SingletonAccess;
}

class LocationDB {
public:
    static LocationDB* getInstance();

    // The `name` column; "null" when no row has the id.
    std::string getName(int locationId);
    // `scenery_id` as an int; 0 when the row or the value is missing.
    int getSceneryId(int locationId);
    // `scenery_type` as an int; 0 when missing.
    int getSceneryType(int locationId);
    // `scenery_music`: a ","-joined list of music names; "null" when empty or missing, "error" on a failed query.
    std::string getSceneryMusic(int locationId);

private:
    friend struct engine::SingletonAccess;
    LocationDB() = default;
    int getInt(int locationId, const char* column);
};
