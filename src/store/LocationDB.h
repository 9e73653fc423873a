#pragma once
// The location table of the main content database (name, scenery, music, data, price; the rows of one
// scenery type) and the pointer-task records of each location, kept in the location's record text
// (GameStoryDB::getLocRecordById / setLocRecordById). The table's rows read by id are kept while the content
// database's stamp (BaseDB::contentStamp) holds, so a screen asking for one location's fields again and again
// reads its row once; a new database or a write through BaseDB drops them. Records are read afresh every call.
//
//   Records   getRecord, getAllRecord, writeRecord, removeRecord, getPointertaskTypeVec
//   Table     getMoreLocation, getName, getSceneryType, getSceneryId, getSceneryMusic, getSceneryData, getPrice
//
// A record text of "", "null" or " " holds no records; a record under five fields and a pointer without ","
// are skipped. Engine thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "src/store/BaseDB.h"
#include "src/store/LocationData.h"
#include "src/store/PointerRecordData.h"

namespace engine {
struct SingletonAccess;
}

class LocationDB {
public:
    static LocationDB* getInstance();

    // ---- pointer-task records ----------------------------------------------------------------
    // The location's record of that type, newly read (the pointers carry the location's scenery id), or null.
    std::unique_ptr<PointerRecordData> getRecord(int locationId, PointerTaskType type);
    // Every record of every location, in stored order.
    std::vector<std::unique_ptr<PointerRecordData>> getAllRecord();
    // Stores `record` in place of the location's record of its type, or after the others. Not kept.
    void writeRecord(int locationId, const PointerRecordData* record);
    // Removes the location's record of the type of `record`; the last one removes the location's entry.
    void removeRecord(int locationId, const PointerRecordData* record);
    // The types of the location's records, in stored order.
    std::vector<PointerTaskType> getPointertaskTypeVec(int locationId);

    // ---- location table ----------------------------------------------------------------------
    // The rows of that scenery type, in table order (scenery id left 0).
    std::vector<engine::RefPtr<LocationData>> getMoreLocation(int sceneryType);
    // Texts: "null" when no row has the id or the value is empty; numbers: 0 then.
    std::string getName(int locationId);
    int getSceneryType(int locationId);
    int getSceneryId(int locationId);
    // A ","-joined list of music names.
    std::string getSceneryMusic(int locationId);
    // Column "data".
    std::string getSceneryData(int locationId);
    int getPrice(int locationId);

private:
    friend struct engine::SingletonAccess;
    LocationDB() = default;
    int getInt(int locationId, const char* column);
    // The field as BaseDB::getValueById gives it ("null", "error"), from the kept row.
    std::string getText(int locationId, const char* column);
    // The kept row of that id (empty when there is none), read when missing or stale; null when the read failed.
    const BaseDB::Row* row(int locationId);

    unsigned long _rowsStamp = 0;
    std::unordered_map<int, BaseDB::Row> _rows;
    // Every readable record of a record text, with that location id.
    std::vector<std::unique_ptr<PointerRecordData>> readRecords(int locationId, const std::string& text);
    static std::string writeRecords(const std::vector<const PointerRecordData*>& records);
    // Stores the location's records with the first of `type` replaced by `replacement` (appended when there
    // is none), or removed when `replacement` is null.
    void replaceRecord(int locationId, PointerTaskType type, const PointerRecordData* replacement);
};
