/*
 * Reads and rewrites the point task records packed into each location's record text, and answers
 * questions about rows of the location table. Record calls fetch the text from GameStoryDB, unpack
 * it, and for a change pack the full list again and store it. Table calls by id go through row(),
 * which keeps rows until the content stamp changes, then through getText and getInt, which turn
 * missing values into "null", "error" or 0. The two halves meet in readRecords, which asks the
 * table for the scenery id of its points.
 */
#include "src/store/LocationDB.h"

#include <cstdlib>

#include "engine/base/ResetRegistry.h"
#include "src/store/BaseDB.h"
#include "src/store/GameStoryDB.h"
#include "src/util/Tools.h"

namespace {

const char* const kTable = "location";
constexpr size_t kRecordFields = 5;

bool holdsNoRecords(const std::string& text) {
    return text.empty() || text == "null" || text == " ";
}

// Text that does not start with a number gives 0 instead of an exception, so a damaged field does
// not stop the parse.
int number(const std::string& text) {
    return std::atoi(text.c_str());
}

// A column the row lacks reads as empty text, which number() then turns into 0.
std::string field(const BaseDB::Row& row, const char* column) {
    auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}

} // namespace

LocationDB* LocationDB::getInstance() {
    return engine::processSingleton<LocationDB>();
}

// ---- pointer-task records --------------------------------------------------------------------

std::vector<std::unique_ptr<PointerRecordData>> LocationDB::readRecords(int locationId, const std::string& text) {
    std::vector<std::unique_ptr<PointerRecordData>> records;
    if (holdsNoRecords(text))
        return records;
    int sceneryId = 0;
    // A separate flag is needed because 0 is also a possible scenery id. The lookup happens at
    // most once per call, and not at all when no record has a usable point.
    bool sceneryRead = false;
    for (const std::string& recordText : Tools::getDelimitedVec(text, "@")) {
        // The text "100;60;2;0;1;5,1#6,0#@" becomes one record with start 100, duration 60,
        // progress number 2, stars 0 and type 1, and with point 5 at progress 1 and point 6 at
        // progress 0. An empty piece after the last "@" would fail the field count below and be
        // skipped.
        const std::vector<std::string> fields = Tools::getDelimitedVec(recordText, ";");
        if (fields.size() < kRecordFields)
            continue;
        auto record = std::make_unique<PointerRecordData>();
        record->startTime = number(fields[0]);
        record->duration = number(fields[1]);
        record->progressNum = number(fields[2]);
        record->stars = number(fields[3]);
        record->type = number(fields[4]);
        record->locationId = locationId;
        if (fields.size() > kRecordFields) {
            for (const std::string& pointerText : Tools::getDelimitedVec(fields[kRecordFields], "#")) {
                const std::vector<std::string> pieces = Tools::getDelimitedVec(pointerText, ",");
                if (pieces.size() < 2)
                    continue;
                if (!sceneryRead) {
                    sceneryId = getSceneryId(locationId);
                    sceneryRead = true;
                }
                auto point = std::make_shared<PData>();
                point->sceneryId = sceneryId;
                point->pointerId = number(pieces[0]);
                point->progress = number(pieces[1]);
                record->points.push_back(std::move(point));
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Packs records in the layout readRecords takes apart, so the field order must match in both. The
// location and scenery ids are left out because reading derives them from the location. An empty
// list gives an empty text.
std::string LocationDB::writeRecords(const std::vector<const PointerRecordData*>& records) {
    std::string text;
    for (const PointerRecordData* record : records) {
        for (int value : {record->startTime, record->duration, record->progressNum, record->stars, record->type})
            text += std::to_string(value) + ";";
        for (const std::shared_ptr<PData>& point : record->points)
            if (point)
                text += std::to_string(point->pointerId) + "," + std::to_string(point->progress) + "#";
        text += "@";
    }
    return text;
}

// When several records share the type, the first in stored order is returned. It is moved out of
// the temporary list, so the caller owns it, and changes to it reach the store only through
// writeRecord.
std::unique_ptr<PointerRecordData> LocationDB::getRecord(int locationId, PointerTaskType type) {
    for (std::unique_ptr<PointerRecordData>& record :
         readRecords(locationId, GameStoryDB::getInstance()->getLocRecordById(locationId)))
        if (record->type == type)
            return std::move(record);
    return nullptr;
}

std::vector<std::unique_ptr<PointerRecordData>> LocationDB::getAllRecord() {
    std::vector<std::unique_ptr<PointerRecordData>> all;
    for (const std::string& entry : GameStoryDB::getInstance()->getLocRecordVec()) {
        if (holdsNoRecords(entry))
            continue;
        // An entry is the location id, "!" and that location's record text, as in
        // "12!100;60;2;0;1;@" for location 12.
        const std::vector<std::string> pieces = Tools::getDelimitedVec(entry, "!");
        if (pieces.size() < 2)
            continue;
        for (std::unique_ptr<PointerRecordData>& record : readRecords(number(pieces[0]), pieces[1]))
            all.push_back(std::move(record));
    }
    return all;
}

void LocationDB::replaceRecord(int locationId, PointerTaskType type, const PointerRecordData* replacement) {
    GameStoryDB* story = GameStoryDB::getInstance();
    // This list owns the old records, while the list below holds bare pointers into it, so it has
    // to live until writeRecords has run.
    const std::vector<std::unique_ptr<PointerRecordData>> stored =
        readRecords(locationId, story->getLocRecordById(locationId));
    std::vector<const PointerRecordData*> records;
    bool found = false;
    for (const std::unique_ptr<PointerRecordData>& old : stored) {
        // Only the first record of the type is replaced or left out; later ones of that type stay.
        // With stored types 1, 2, 3, replacing type 2 gives 1, new, 3, and removing it gives 1, 3.
        if (found || old->type != type) {
            records.push_back(old.get());
            continue;
        }
        found = true;
        if (replacement)
            records.push_back(replacement);
    }
    if (!found && replacement)
        records.push_back(replacement);
    // The full text is built again from the records that could be read, so pieces readRecords
    // skipped are not carried over.
    story->setLocRecordById(locationId, writeRecords(records));
}

void LocationDB::writeRecord(int locationId, const PointerRecordData* record) {
    if (record)
        replaceRecord(locationId, record->type, record);
}

// Only the type of the passed record counts; its other fields are not compared with the stored
// one. A null record changes nothing.
void LocationDB::removeRecord(int locationId, const PointerRecordData* record) {
    if (record)
        replaceRecord(locationId, record->type, nullptr);
}

// Takes just the fifth field of each record and so avoids building points and looking up the
// scenery. The field count test is the one readRecords uses, which keeps both in agreement on what
// counts as a record.
std::vector<PointerTaskType> LocationDB::getPointertaskTypeVec(int locationId) {
    std::vector<PointerTaskType> types;
    const std::string text = GameStoryDB::getInstance()->getLocRecordById(locationId);
    if (holdsNoRecords(text))
        return types;
    for (const std::string& recordText : Tools::getDelimitedVec(text, "@")) {
        const std::vector<std::string> fields = Tools::getDelimitedVec(recordText, ";");
        if (fields.size() >= kRecordFields)
            types.push_back(number(fields[4]));
    }
    return types;
}

// ---- location table --------------------------------------------------------------------------

std::vector<engine::RefPtr<LocationData>> LocationDB::getMoreLocation(int sceneryType) {
    std::vector<engine::RefPtr<LocationData>> locations;
    for (const BaseDB::Row& row :
         BaseDB::getInstance()->getMore(kTable, {{"scenery_type", std::to_string(sceneryType)}})) {
        engine::RefPtr<LocationData> location(LocationData::create());
        location->setId(number(field(row, "id")));
        location->setName(field(row, "name"));
        location->setPrice(number(field(row, "price")));
        location->setUnLockLevel(number(field(row, "unlock_lv")));
        location->setScenery_type(number(field(row, "scenery_type")));
        location->setRecord(field(row, "record"));
        locations.push_back(location);
    }
    return locations;
}

// The returned pointer stays good while further rows are added, since the map does not move its
// elements, but a stamp change clears the map and ends it. Callers should copy what they need
// before asking again.
const BaseDB::Row* LocationDB::row(int locationId) {
    BaseDB* db = BaseDB::getInstance();
    const unsigned long stamp = db->contentStamp();
    if (stamp != _rowsStamp) {
        _rows.clear();
        _rowsStamp = stamp;
    }
    auto it = _rows.find(locationId);
    if (it != _rows.end())
        return &it->second;
    BaseDB::Row read;
    // A failed read is not kept, so the next call tries again.
    if (!db->getRowById(kTable, locationId, read))
        return nullptr;
    return &_rows.emplace(locationId, std::move(read)).first->second;
}

std::string LocationDB::getText(int locationId, const char* column) {
    const BaseDB::Row* fields = row(locationId);
    if (fields == nullptr)
        return "error";
    auto it = fields->find(column);
    if (it == fields->end())
        return fields->empty() ? "null" : "error"; // no such row; no such column
    if (it->second.empty() || it->second == " ")
        return "null";
    return it->second;
}

std::string LocationDB::getName(int locationId) {
    return getText(locationId, "name");
}

// A result of 0 can mean a stored 0, an empty value, an unknown id or a failed read; callers that
// must tell these apart need getText.
int LocationDB::getInt(int locationId, const char* column) {
    const std::string value = getText(locationId, column);
    if (value == "null" || value == "error")
        return 0;
    return number(value);
}

int LocationDB::getSceneryId(int locationId) {
    return getInt(locationId, "scenery_id");
}

int LocationDB::getSceneryType(int locationId) {
    return getInt(locationId, "scenery_type");
}

std::string LocationDB::getSceneryMusic(int locationId) {
    return getText(locationId, "scenery_music");
}

std::string LocationDB::getSceneryData(int locationId) {
    return getText(locationId, "data");
}

int LocationDB::getPrice(int locationId) {
    return getInt(locationId, "price");
}
