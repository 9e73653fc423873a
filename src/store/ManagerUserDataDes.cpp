/*
 * Splits the packed progress text of the player record into a table of tagged records and rebuilds
 * the text when a record is written. A typical read goes through record, which first compares the
 * player's text with the one last seen and parses again on a difference; alterUserDataDes is the
 * one place that stores the text back. Main info and trigger info have a second level: their
 * fields are split into maps that remember the record value they came from. setTriggerTaskIdDes
 * and setTriggerCountTime change only the table, so a write of some record has to follow before
 * the next reload.
 */
#include "src/store/ManagerUserDataDes.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "src/store/LocationDB.h"
#include "src/store/UserDB.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "ManagerUserDataDes";

// Also bounds the type check in alterUserDataDes. Each tag below must stand at the position of its
// enum value, since kTags is indexed by type.
constexpr int kRecordCount = 25;
// The tag of each record type, in type order.
const char* const kTags[kRecordCount] = {"BR", "BT", "EN", "FA", "AC", "AF", "AA", "AK", "CT", "CP", "LC", "TT", "TC",
                                         "CN", "PC", "LR", "RP", "FU", "AI", "NT", "MI", "TI", "CA", "MA", "OD"};

const char* const kMainInfoDefault = "0:0:-1:0";
const char* const kTriggerInfoDefault = "-1@-1@-1@-1";
constexpr size_t kBranchFields = 7;

// The fields of `text` between `separator`s, empty ones kept in their place.
std::vector<std::string> fieldsOf(const std::string& text, char separator) {
    // A field is known by its position, so "8//0" gives three fields with an empty middle one. An
    // empty text gives one empty field.
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// `value` without the characters that would cut the progress text apart.
std::string withoutReserved(_desDataType type, const std::string& value) {
    // A ";" inside a value would end the record early, and the rest would be read as another
    // piece. The log line indexes kTags, so the type must be in range.
    std::string kept;
    kept.reserve(value.size());
    for (char c : value)
        if (c != ';' && c != '\0')
            kept += c;
    if (kept.size() != value.size())
        ENGINE_LOGW(kTag, "record %s: dropped %d reserved characters from its value", kTags[type],
                    static_cast<int>(value.size() - kept.size()));
    return kept;
}

} // namespace

ManagerUserDataDes* ManagerUserDataDes::getInstance() {
    return engine::processSingleton<ManagerUserDataDes>();
}

// ---- table -----------------------------------------------------------------------------------

void ManagerUserDataDes::getUserDataDes() {
    const std::string des = UserDB::getInstance()->getDesValue();
    // Parsing here would wipe trigger values that so far were set in the table only. With any
    // other text the table is rebuilt and such values are lost.
    if (des.empty() && _loaded && _text.empty())
        return;
    disassembleDes(des);
}

void ManagerUserDataDes::disassembleDes(const std::string& text) {
    _records.clear();
    for (const std::string& piece : Tools::getDelimitedVec(text, ";")) {
        if (piece.size() < 2)
            continue;
        const std::string tag = piece.substr(0, 2);
        for (int type = 0; type < kRecordCount; ++type) {
            if (tag == kTags[type]) {
                // emplace leaves an existing key alone, which is how the first of two equal tags
                // wins.
                _records.emplace(static_cast<_desDataType>(type), piece.substr(2));
                break;
            }
        }
    }
    _loaded = true;
    _text = text;
}

void ManagerUserDataDes::loadIfStale() {
    if (!_loaded || UserDB::getInstance()->getDesValue() != _text)
        getUserDataDes();
}

void ManagerUserDataDes::alterUserDataDes(_desDataType type, const std::string& value) {
    if (static_cast<int>(type) < 0 || static_cast<int>(type) >= kRecordCount) {
        ENGINE_LOGW(kTag, "no record of type %d, the progress text stays", static_cast<int>(type));
        return;
    }
    // Must come before the assignment: parsing afterwards would clear the new value, and not
    // parsing at all could rebuild the text from outdated records.
    loadIfStale();
    _records[type] = withoutReserved(type, value);
    std::string text;
    // The map is ordered by type, which gives the text its fixed order. An emptied record stays in
    // the table but not in the text: clearing PC in "CN13;PC1001;OD4;" stores "CN13;OD4;".
    for (const auto& entry : _records) {
        if (entry.second.empty())
            continue;
        text += kTags[entry.first];
        text += entry.second;
        text += ';';
    }
    // Remembering the text just built spares the next loadIfStale from parsing it again.
    _text = text;
    UserDB::getInstance()->setDesValue(text);
}

void ManagerUserDataDes::clearData() {
    _records.clear();
    _mainInfo.clear();
    _triggerInfo.clear();
    _loaded = false;
    _text.clear();
    _mainInfoLoaded = false;
    _mainInfoFrom.clear();
    _triggerInfoLoaded = false;
    _triggerInfoFrom.clear();
}

std::string ManagerUserDataDes::tableValue(_desDataType type) const {
    auto it = _records.find(type);
    return it == _records.end() ? std::string() : it->second;
}

std::string ManagerUserDataDes::record(_desDataType type) {
    loadIfStale();
    return tableValue(type);
}

// ---- records ---------------------------------------------------------------------------------

std::string ManagerUserDataDes::getCallPhoneResidueTime() {
    return record(DesData_CallPhoneTime);
}

std::string ManagerUserDataDes::getEngagementData() {
    return record(DesData_Engagement);
}

std::string ManagerUserDataDes::getAlreadyFitmentData() {
    return record(DesData_AlreadyFitment);
}

std::string ManagerUserDataDes::getAlreadyApartmentData() {
    return record(DesData_AlreadyApartment);
}

std::string ManagerUserDataDes::getApartmentInfoData() {
    return record(DesData_ApartmentInfo);
}

std::string ManagerUserDataDes::getMainTaskCountTime() {
    return record(DesData_MainTaskCountTime);
}

int ManagerUserDataDes::getCountTimeCallPhone() {
    return std::atoi(record(DesData_CountTimeCallPhone).c_str());
}

std::string ManagerUserDataDes::getMainLimitTaskCountTime() {
    return record(DesData_MainLimitTaskTime);
}

std::string ManagerUserDataDes::getTriggerTaskId() {
    // Parses a non-empty text even when it is unchanged, so a value from setTriggerTaskIdDes that
    // no write has stored yet gives way to the stored one.
    getUserDataDes();
    return tableValue(DesData_TriggerTasks);
}

std::string ManagerUserDataDes::getTriggerTaskCountTime() {
    return record(DesData_TriggerCountTime);
}

std::string ManagerUserDataDes::getCityUnlockIds() {
    return record(DesData_CityUnlock);
}

std::string ManagerUserDataDes::getPrivateCarData() {
    return record(DesData_PrivateCar);
}

std::string ManagerUserDataDes::getLocationRecordData() {
    return record(DesData_LocationRecord);
}

std::string ManagerUserDataDes::getRelationPersonData() {
    return record(DesData_RelationPerson);
}

std::string ManagerUserDataDes::getFeedUpData() {
    return record(DesData_FeedUp);
}

std::string ManagerUserDataDes::getAchieveInfoData() {
    return record(DesData_AchieveInfo);
}

int ManagerUserDataDes::getNextMainTaskId() {
    return std::atoi(record(DesData_NextMainTask).c_str());
}

int ManagerUserDataDes::getCompleteMainAsignTaskNum() {
    return std::atoi(record(DesData_MainAssignTask).c_str());
}

void ManagerUserDataDes::setTriggerTaskIdDes(const std::string& text) {
    // Brings the table up to date first, so that the next write does not parse again and overwrite
    // this value, unless the text changes in between.
    loadIfStale();
    _records[DesData_TriggerTasks] = withoutReserved(DesData_TriggerTasks, text);
}

void ManagerUserDataDes::setTriggerCountTime(const std::string& text) {
    loadIfStale();
    _records[DesData_TriggerCountTime] = withoutReserved(DesData_TriggerCountTime, text);
}

std::string ManagerUserDataDes::getFransNumData() {
    return std::to_string(UserDB::getInstance()->getFans());
}

// ---- branch task -----------------------------------------------------------------------------

std::unique_ptr<BranchData> ManagerUserDataDes::getBranchData() {
    const std::string text = record(DesData_Branch);
    if (text.empty())
        return nullptr;
    // For "8/12/0//3/1001/x" this reads 8 hours, location 12, not complete, no fans rule, talk
    // index 3, person 1001 and name x. Fields past the seventh are ignored.
    const std::vector<std::string> fields = fieldsOf(text, '/');
    if (fields.size() < kBranchFields)
        return nullptr;
    auto branch = std::make_unique<BranchData>();
    branch->hours = std::atoi(fields[0].c_str());
    branch->locationId = std::atoi(fields[1].c_str());
    branch->isComplete = fields[2] == "1";
    // atoi would turn an empty field into 0, which does not mean "no rule".
    branch->fansRuleId = fields[3].empty() ? -1 : std::atoi(fields[3].c_str());
    branch->talkIndex = std::atoi(fields[4].c_str());
    branch->personId = std::atoi(fields[5].c_str());
    branch->name = fields[6];
    return branch;
}

void ManagerUserDataDes::completeBranch() {
    std::vector<std::string> fields = fieldsOf(record(DesData_Branch), '/');
    if (fields.size() < kBranchFields) {
        ENGINE_LOGW(kTag, "no branch task of seven fields to complete");
        return;
    }
    fields[2] = "1";
    // Only the first seven fields are joined again; whatever follows a further "/" is dropped from
    // the record.
    std::string text = fields[0];
    for (size_t i = 1; i < kBranchFields; ++i)
        text += "/" + fields[i];
    alterUserDataDes(DesData_Branch, text);
}

bool ManagerUserDataDes::getCurSceneHasBranchTask(int locationId) {
    const std::unique_ptr<BranchData> branch = getBranchData();
    if (!branch || branch->locationId != locationId)
        return false;
    const int sceneryType = LocationDB::getInstance()->getSceneryType(branch->locationId);
    return sceneryType != 2 && sceneryType != 9;
}

// ---- completed point-task counts -------------------------------------------------------------

std::string ManagerUserDataDes::getCompleteAsignTaskNumData() {
    return record(DesData_AssignedTasks);
}

int ManagerUserDataDes::getCompleteAsignTaskNum(int taskId) {
    std::string taken = "0";
    // The loop runs on after a match, so the last entry counts: "3:1~5:2~3:4" gives 4 for task 3.
    // Appending a count of 0 relies on this.
    for (const std::string& entry : Tools::getDelimitedVec(record(DesData_AssignedTasks), "~")) {
        const std::vector<std::string> pieces = Tools::getDelimitedVec(entry, ":");
        if (pieces.size() >= 2 && std::atoi(pieces[0].c_str()) == taskId)
            taken = pieces[1];
    }
    return std::atoi(taken.c_str());
}

void ManagerUserDataDes::setCompleteAsignTask(int taskId, int count) {
    const std::string old = record(DesData_AssignedTasks);
    std::string result;
    bool pending = true;
    for (const std::string& entry : Tools::getDelimitedVec(old, "~")) {
        const std::vector<std::string> pieces = Tools::getDelimitedVec(entry, ":");
        // With count 4, task 3 in "3:1~5:2" is rewritten in place to "3:4~5:2". A count of 0 fails
        // this test and is appended below, giving "3:1~5:2~3:0".
        if (!pieces.empty() && std::atoi(pieces[0].c_str()) == taskId && count != 0) {
            result += pieces[0] + ":" + std::to_string(count) + "~";
            pending = false;
        } else {
            result += entry + "~";
        }
    }
    if (pending)
        result = old + "~" + std::to_string(taskId) + ":" + std::to_string(count);
    // The loop ends each entry with "~"; the last one is cut so that a later append does not leave
    // an empty entry in the middle.
    if (!result.empty() && result.back() == '~')
        result.pop_back();
    alterUserDataDes(DesData_AssignedTasks, result);
}

std::string ManagerUserDataDes::withoutTask(const std::string& record, int taskId) {
    std::string kept;
    for (const std::string& entry : Tools::getDelimitedVec(record, "~")) {
        // atoi stops at the ":", so an entry needs no splitting: "12:3" reads as 12.
        if (std::atoi(entry.c_str()) == taskId)
            continue;
        kept += (kept.empty() ? "" : "~") + entry;
    }
    return kept;
}

void ManagerUserDataDes::removeAsignTask(int taskId) {
    alterUserDataDes(DesData_AssignedTasks, withoutTask(record(DesData_AssignedTasks), taskId));
}

// ---- main-task and trigger info --------------------------------------------------------------

void ManagerUserDataDes::fillFields(std::map<int, std::string>& fields, const std::string& text,
                                    const std::string& fallback, const char* separator) {
    fields.clear();
    const std::vector<std::string> pieces = Tools::getDelimitedVec(text.empty() ? fallback : text, separator);
    for (size_t i = 0; i < pieces.size(); ++i)
        fields[static_cast<int>(i)] = pieces[i];
}

void ManagerUserDataDes::loadFieldsIfStale(_desDataType type) {
    loadIfStale();
    const std::string text = tableValue(type);
    // The flag is needed besides the comparison: an absent record equals the initially empty
    // _mainInfoFrom, and without the flag the map would stay empty instead of taking the default
    // fields.
    if (type == DesData_MainInfo && (!_mainInfoLoaded || text != _mainInfoFrom)) {
        fillFields(_mainInfo, text, kMainInfoDefault, ":");
        _mainInfoLoaded = true;
        _mainInfoFrom = text;
    } else if (type == DesData_TriggerInfo && (!_triggerInfoLoaded || text != _triggerInfoFrom)) {
        fillFields(_triggerInfo, text, kTriggerInfoDefault, "@");
        _triggerInfoLoaded = true;
        _triggerInfoFrom = text;
    }
}

void ManagerUserDataDes::getMainInfoData() {
    getUserDataDes();
    _mainInfoLoaded = false;
    loadFieldsIfStale(DesData_MainInfo);
}

std::string ManagerUserDataDes::getMainInfoStatue(_mainInfoType field) {
    getMainInfoData();
    auto it = _mainInfo.find(field);
    // Only the child field hides its "-1"; another field holding it is returned as stored.
    if (it == _mainInfo.end() || (field == MainInfo_ChildTaskDes && it->second == "-1"))
        return std::string();
    return it->second;
}

void ManagerUserDataDes::setMainInfoData(_mainInfoType field, const std::string& value) {
    loadFieldsIfStale(DesData_MainInfo);
    _mainInfo[field] = field == MainInfo_ChildTaskDes && value.empty() ? "-1" : value;
    // Setting field 1 to "3" on an empty record starts from the default fields and stores
    // "0:3:-1:0:".
    std::string text;
    for (int i = 0; i < static_cast<int>(_mainInfo.size()); ++i) {
        auto it = _mainInfo.find(i);
        text += (it == _mainInfo.end() ? std::string() : it->second) + ":";
    }
    alterUserDataDes(DesData_MainInfo, text);
    // Taken from the table, not from the local text, because alterUserDataDes may have dropped
    // characters. While the two match, loadFieldsIfStale keeps the map as it is.
    _mainInfoFrom = tableValue(DesData_MainInfo);
}

void ManagerUserDataDes::getTriggerInfoData() {
    getUserDataDes();
    _triggerInfoLoaded = false;
    loadFieldsIfStale(DesData_TriggerInfo);
}

std::string ManagerUserDataDes::getTriggerStatue(TriggerInfoType field) {
    getTriggerInfoData();
    auto it = _triggerInfo.find(field);
    if (it == _triggerInfo.end() || it->second == "-1")
        return std::string();
    return it->second;
}

void ManagerUserDataDes::setTriggerInfoData(TriggerInfoType field, const std::string& value) {
    loadFieldsIfStale(DesData_TriggerInfo);
    _triggerInfo[field] = value;
    // Writing "-1" for an empty field keeps two separators from meeting: setting field 0 to "5" on
    // an empty record gives "5@-1@-1@-1@".
    std::string text;
    for (int i = 0; i < static_cast<int>(_triggerInfo.size()); ++i) {
        auto it = _triggerInfo.find(i);
        text += (it == _triggerInfo.end() || it->second.empty() ? std::string("-1") : it->second) + "@";
    }
    alterUserDataDes(DesData_TriggerInfo, text);
    _triggerInfoFrom = tableValue(DesData_TriggerInfo);
}

std::vector<int> ManagerUserDataDes::getTriggerTaskMainIdVec() {
    // "12~30:4~31:5" gives [30, 4]: the entry without a child is passed over, and the first one
    // with both parts ends the search.
    for (const std::string& entry : Tools::getDelimitedVec(getTriggerTaskId(), "~")) {
        const std::vector<std::string> pieces = Tools::getDelimitedVec(entry, ":");
        if (pieces.size() >= 2)
            return {std::atoi(pieces[0].c_str()), std::atoi(pieces[1].c_str())};
    }
    return {};
}

// ---- pointer type ----------------------------------------------------------------------------

int ManagerUserDataDes::getCurScenePointerType() {
    const std::string text = record(DesData_PointerType);
    // The empty text is tested before atoi, which would turn it into 0; a stored "0" does come
    // back as 0.
    return text.empty() ? 4 : std::atoi(text.c_str());
}
