#pragma once
// The player's story progress in the world: unlocked places ("CN"), the private car ("PC"), the owned items
// with car ids ("AF"), the homes ("AA"), the landlord and rent step ("AK") of the progress text, and one
// record per location in the player record's `locRecord` (entries of id, "!", record and "^"). Keeps no
// state: every call reads or rewrites those texts on the spot, so new role data is seen at once.
//
//   Places      getUnlockCity, addUnlockCity, addUnlockCitys, isUnlockCity, getLocationDataes
//   Car         setPrivateCar, getPrivateCar, getPrivateCarIds
//   Homes       getHomes, addHome, homeHavePayCity
//   Rent        getTalkToFirstLandlordType, completeFirstHouse, tomorrowPayRent, aWeekLaterPayRent
//   Locations   getLocRecordVec, getLocRecordById, setLocRecordById ("^" and "!" never enter a record)
//
// Engine thread only.

#include <set>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "src/store/LocationData.h"

namespace engine {
struct SingletonAccess;
}

class GameStoryDB {
public:
    static GameStoryDB* getInstance();

    // ---- places ------------------------------------------------------------------------------
    // The unlocked ids, ascending.
    std::set<int> getUnlockCity();
    // Adds one id (0 is ignored) and writes the set back in ascending order, each id followed by ",".
    void addUnlockCity(int id);
    // Adds every id of a ","-separated list.
    void addUnlockCitys(const std::string& ids);
    // The id is in the set, or it is one of 10 to 19 and some id of 20 to 29 is.
    bool isUnlockCity(int id);
    // The rows of that scenery type whose ids are unlocked, in ascending id order.
    std::vector<engine::RefPtr<LocationData>> getLocationDataes(int sceneryType);

    // ---- private car -------------------------------------------------------------------------
    void setPrivateCar(int carId);
    // 0 when none.
    int getPrivateCar();
    // The ids above 999 of the owned items, in stored order.
    std::vector<int> getPrivateCarIds();

    // ---- homes -------------------------------------------------------------------------------
    // The home location ids in the order acquired.
    std::vector<int> getHomes();
    // Appends a new home and unlocks place 6 of its city (home 12 unlocks 16); a home held changes nothing.
    void addHome(int homeId);
    // Whether a home lies in the location's city.
    bool homeHavePayCity(int locationId);

    // ---- landlord and rent -------------------------------------------------------------------
    // 0 not started, 1 rent not yet due (also the due second), 2 rent due, 3 first house done.
    int getTalkToFirstLandlordType();
    void completeFirstHouse();
    // The rent falls due 60 / 240 seconds of game time from now.
    void tomorrowPayRent();
    void aWeekLaterPayRent();

    // ---- location records --------------------------------------------------------------------
    // The raw entries (id, "!", record), in order.
    std::vector<std::string> getLocRecordVec();
    // The location's record; empty when it has none.
    std::string getLocRecordById(int locationId);
    // Replaces the location's record in place, appends it, or removes the entry when `record` is empty.
    // "^" and "!" are dropped from the record (logged).
    void setLocRecordById(int locationId, const std::string& record);

private:
    friend struct engine::SingletonAccess;
    GameStoryDB() = default;
    void writeRentDue(int seconds);
};
