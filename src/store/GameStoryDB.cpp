/*
 * Parses separated text fields of the user data into ids and records, and stores changes by
 * rewriting the whole field. A change is a read, an edit in memory and a write, so two changes to
 * one field must follow each other, not interleave. Progress fields go through ManagerUserDataDes,
 * location records through UserDB. Adding a home touches two fields: the home list first, then the
 * unlocked places.
 */
#include "src/store/GameStoryDB.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "src/app/TimeManager.h"
#include "src/store/LocationDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "GameStoryDB";
const char* const kFirstHouseDone = "complete";

// Keeps the order and any duplicates of the text. A piece that does not begin with a number
// becomes 0.
std::vector<int> idsOf(const std::string& text) {
    std::vector<int> ids;
    for (const std::string& piece : Tools::getDelimitedVec(text, ","))
        ids.push_back(std::atoi(piece.c_str()));
    return ids;
}

// Each id as decimal text followed by ",".
template <class Ids> std::string listOf(const Ids& ids) {
    // The ids 11 and 16 give "11,16,"; an empty container gives an empty text.
    std::string text;
    for (int id : ids)
        text += std::to_string(id) + ",";
    return text;
}

// Integer division drops the last digit, so locations 12 and 16 both belong to city 10, and 23
// belongs to city 20.
int cityOf(int locationId) {
    return locationId / 10 * 10;
}

} // namespace

GameStoryDB* GameStoryDB::getInstance() {
    return engine::processSingleton<GameStoryDB>();
}

// ---- places ----------------------------------------------------------------------------------

std::set<int> GameStoryDB::getUnlockCity() {
    const std::vector<int> ids = idsOf(ManagerUserDataDes::getInstance()->getCityUnlockIds());
    return std::set<int>(ids.begin(), ids.end());
}

void GameStoryDB::addUnlockCity(int id) {
    if (id == 0)
        return;
    // The set absorbs an id that is already unlocked; the field is still rewritten, now sorted and
    // without duplicates.
    std::set<int> unlocked = getUnlockCity();
    unlocked.insert(id);
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_CityUnlock, listOf(unlocked));
}

void GameStoryDB::addUnlockCitys(const std::string& ids) {
    // Each id makes its own read and write of the field, so every step sees the ids added before
    // it. Pieces that parse to 0 are ignored by addUnlockCity.
    for (int id : idsOf(ids))
        addUnlockCity(id);
}

bool GameStoryDB::isUnlockCity(int id) {
    // The second condition works one way only: holding 21 makes 14 count as unlocked, but holding
    // 14 does not unlock 21.
    for (int member : getUnlockCity())
        if (member == id || (member / 10 == 2 && id / 10 == 1))
            return true;
    return false;
}

std::vector<engine::RefPtr<LocationData>> GameStoryDB::getLocationDataes(int sceneryType) {
    std::map<int, engine::RefPtr<LocationData>> rowsById; // the first row of an id
    for (const engine::RefPtr<LocationData>& row : LocationDB::getInstance()->getMoreLocation(sceneryType))
        rowsById.emplace(row->getId(), row);
    std::vector<engine::RefPtr<LocationData>> unlocked;
    // Walking the sorted set, not the rows, gives the ascending order. An unlocked id without a
    // row of this scenery type is skipped.
    for (int id : getUnlockCity()) {
        auto row = rowsById.find(id);
        if (row != rowsById.end())
            unlocked.push_back(row->second);
    }
    return unlocked;
}

// ---- private car -----------------------------------------------------------------------------

void GameStoryDB::setPrivateCar(int carId) {
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_PrivateCar, std::to_string(carId));
}

int GameStoryDB::getPrivateCar() {
    return std::atoi(ManagerUserDataDes::getInstance()->getPrivateCarData().c_str());
}

std::vector<int> GameStoryDB::getPrivateCarIds() {
    std::vector<int> cars;
    // Cars share this field with the other owned items and are told apart by id alone: 999 is left
    // out, 1000 is kept.
    for (int id : idsOf(ManagerUserDataDes::getInstance()->getAlreadyFitmentData()))
        if (id > 999)
            cars.push_back(id);
    return cars;
}

// ---- homes -----------------------------------------------------------------------------------

std::vector<int> GameStoryDB::getHomes() {
    return idsOf(ManagerUserDataDes::getInstance()->getAlreadyApartmentData());
}

void GameStoryDB::addHome(int homeId) {
    std::vector<int> homes = getHomes();
    // A home already held returns before either field is written, which keeps the list free of
    // duplicates and in the order acquired.
    if (std::find(homes.begin(), homes.end(), homeId) != homes.end())
        return;
    homes.push_back(homeId);
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_AlreadyApartment, listOf(homes));
    addUnlockCity(cityOf(homeId) + 6);
}

bool GameStoryDB::homeHavePayCity(int locationId) {
    // Compares cities, not exact locations: home 12 answers true for location 17 and false for 21.
    for (int home : getHomes())
        if (cityOf(home) == cityOf(locationId))
            return true;
    return false;
}

// ---- landlord and rent -----------------------------------------------------------------------

int GameStoryDB::getTalkToFirstLandlordType() {
    // The field holds one of three forms: empty, the finished word, or the due time as decimal
    // seconds. The word must be tested before the number is parsed, since atoi would turn it into
    // 0 and the rent would look overdue.
    const std::string step = ManagerUserDataDes::getInstance()->getApartmentInfoData();
    if (step.empty())
        return 0;
    if (step == kFirstHouseDone)
        return 3;
    // The comparison is strict: with a due time of 5000, second 5000 still gives 1 and 5001 gives
    // 2.
    return TimeManager::getInstance()->getCurTime() > std::atoi(step.c_str()) ? 2 : 1;
}

void GameStoryDB::completeFirstHouse() {
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_ApartmentInfo, kFirstHouseDone);
}

// Replaces whatever step was stored, the finished word included, so the landlord step returns to 1
// until the new due time has passed.
void GameStoryDB::writeRentDue(int seconds) {
    const int due = TimeManager::getInstance()->getCurTime() + seconds;
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_ApartmentInfo, std::to_string(due));
}

void GameStoryDB::tomorrowPayRent() {
    writeRentDue(60);
}

void GameStoryDB::aWeekLaterPayRent() {
    writeRentDue(240);
}

// ---- location records ------------------------------------------------------------------------

std::vector<std::string> GameStoryDB::getLocRecordVec() {
    return Tools::getDelimitedVec(UserDB::getInstance()->getLocRecord(), "^");
}

std::string GameStoryDB::getLocRecordById(int locationId) {
    for (const std::string& entry : getLocRecordVec()) {
        const std::vector<std::string> pieces = Tools::getDelimitedVec(entry, "!");
        // The first entry with the id decides. An entry holding only an id gives an empty record,
        // the same answer as no entry.
        if (!pieces.empty() && std::atoi(pieces[0].c_str()) == locationId)
            return pieces.size() > 1 ? pieces[1] : std::string();
    }
    return std::string();
}

void GameStoryDB::setLocRecordById(int locationId, const std::string& record) {
    std::string kept;
    kept.reserve(record.size());
    // "^" ends an entry and "!" parts the id from the record, so either one inside a record would
    // break the parsing of the stored text. Zero characters are dropped along with them.
    for (char c : record)
        if (c != '^' && c != '!' && c != '\0')
            kept += c;
    if (kept.size() != record.size())
        ENGINE_LOGW(kTag, "location %d: dropped %d reserved characters from its record", locationId,
                    static_cast<int>(record.size() - kept.size()));

    std::vector<std::string> entries = getLocRecordVec();
    // An entry without "!" is parsed whole, because substr then runs to its end. The first match
    // is taken, the same entry getLocRecordById reads.
    auto found = std::find_if(entries.begin(), entries.end(), [locationId](const std::string& entry) {
        return std::atoi(entry.substr(0, entry.find('!')).c_str()) == locationId;
    });
    const std::string entry = std::to_string(locationId) + "!" + kept;
    if (found != entries.end()) {
        // The filtered text decides, not the argument: a record of only "^!" ends up empty and
        // removes the entry.
        if (kept.empty())
            entries.erase(found);
        else
            *found = entry;
    } else if (!kept.empty()) {
        entries.push_back(entry);
    }
    // Every entry gets a closing "^", so records a and b of locations 12 and 15 are stored as
    // "12!a^15!b^". Removing the last entry stores an empty text.
    std::string text;
    for (const std::string& each : entries)
        text += each + "^";
    UserDB::getInstance()->setLocRecord(text);
}
