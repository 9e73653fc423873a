/*
 * Finds and edits entries of the engagement record by splitting its whole text on each call, so no
 * parsed copy has to be kept in step with the record. An entry is identified by kind and location
 * together, and the first match in text order wins. Each change ends in setPlayerDoingData, which
 * rebuilds the text and hands it to alterUserDataDes. The M_ fields and _entry are left behind as
 * results for callers and do not speed up or steer a later lookup.
 */
#include "src/store/DateAndWorkMaster.h"

#include <cstdlib>

#include "engine/base/ResetRegistry.h"
#include "src/store/FriendDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/task/ManagerTaskMenu.h"
#include "src/util/Tools.h"

namespace {
// Couple-work kinds in the order the lookups try them.
const PlayerDoingType kCoupleKinds[] = {PlayerDoing_CoupleWork3, PlayerDoing_CoupleWork4, PlayerDoing_CoupleWork5,
                                        PlayerDoing_CoupleWork6, PlayerDoing_CoupleWork0};

std::vector<std::string> entries() {
    return Tools::getDelimitedVec(ManagerUserDataDes::getInstance()->getEngagementData(), "+");
}

std::vector<std::string> fieldsOf(const std::string& entry) {
    return Tools::getDelimitedVec(entry, "#");
}

// The kind is field 0 and the location field 1, the reverse of the parameter order: "2#15#0#7#0"
// matches location 15 and type 2. Two fields are enough to match, so callers that read the person
// or completion field check the count themselves.
bool matches(const std::vector<std::string>& fields, int locationId, int type) {
    return fields.size() >= 2 && std::atoi(fields[0].c_str()) == type && std::atoi(fields[1].c_str()) == locationId;
}

// Undoes the split: the delimiter goes before every piece but the first, and an empty list gives
// an empty text.
std::string join(const std::vector<std::string>& pieces, const char* delimiter) {
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i)
        text += (i ? delimiter : "") + pieces[i];
    return text;
}

// Whether any entry with at least two fields is of that kind.
bool anyOfKind(int type) {
    for (const std::string& entry : entries()) {
        const std::vector<std::string> fields = fieldsOf(entry);
        if (fields.size() >= 2 && std::atoi(fields[0].c_str()) == type)
            return true;
    }
    return false;
}
} // namespace

DateAndWorkMaster* DateAndWorkMaster::getInstance() {
    return engine::processSingleton<DateAndWorkMaster>();
}

DateAndWorkMaster::~DateAndWorkMaster() = default;

// An empty result can stand for "no entry" because a match has at least two fields.
std::vector<std::string> DateAndWorkMaster::findEntry(int locationId, int type) {
    for (const std::string& entry : entries()) {
        std::vector<std::string> fields = fieldsOf(entry);
        if (matches(fields, locationId, type))
            return fields;
    }
    return {};
}

std::string DateAndWorkMaster::getPlayerDoingData(int locationId, PlayerDoingType type) {
    for (const std::string& entry : entries()) {
        if (matches(fieldsOf(entry), locationId, type))
            return entry;
    }
    return std::string();
}

std::string DateAndWorkMaster::getDateOrWorkData(int locationId, PlayerDoingType type) {
    // _entry is replaced even when nothing matches, while the M_ fields change only for an entry
    // of five fields. After a miss they still describe an earlier entry, so judge by the returned
    // text.
    _entry = getPlayerDoingData(locationId, type);
    const std::vector<std::string> fields = fieldsOf(_entry);
    if (fields.size() == 5) {
        M_DataType = static_cast<PlayerDoingType>(std::atoi(fields[0].c_str()));
        M_LocationID = std::atoi(fields[1].c_str());
        M_DataStep = std::atoi(fields[2].c_str());
        M_PersonID = std::atoi(fields[3].c_str());
        // Any text but "0" counts as completed.
        M_Complete = fields[4] != "0";
    }
    return _entry;
}

bool DateAndWorkMaster::getCurSceneHasWorkDate(int locationId) {
    return !findEntry(locationId, PlayerDoing_Date).empty();
}

bool DateAndWorkMaster::getCurSceneIsWorking(int locationId) {
    return !findEntry(locationId, PlayerDoing_Work).empty();
}

// Compare the result with -1 rather than testing it for truth, since 0 is a real kind. Kind 0 is
// tried last: with kinds 0 and 5 at one location the result is 5.
int DateAndWorkMaster::getCurSceneIsHaveCoupleWork(int locationId) {
    for (PlayerDoingType type : kCoupleKinds) {
        if (!findEntry(locationId, type).empty())
            return type;
    }
    return -1;
}

int DateAndWorkMaster::getCurCoupleWorkPersonID(int locationId) {
    for (PlayerDoingType type : kCoupleKinds) {
        const std::vector<std::string> fields = findEntry(locationId, type);
        // The first kind with an entry decides. If that entry lacks five fields the answer is -1,
        // and the remaining kinds are not tried.
        if (!fields.empty())
            return fields.size() == 5 ? std::atoi(fields[3].c_str()) : -1;
    }
    return -1;
}

std::string DateAndWorkMaster::getCurDatePersonName(int locationId) {
    const std::vector<std::string> fields = findEntry(locationId, PlayerDoing_Date);
    if (fields.size() <= 3)
        return std::string();
    // Reached only when a date with a person field was found; on a miss M_PersonID keeps its
    // earlier value.
    M_PersonID = std::atoi(fields[3].c_str());
    return FriendDB::getInstance()->getPerponName(M_PersonID);
}

int DateAndWorkMaster::getCurWorkSceneId() {
    for (const std::string& entry : entries()) {
        const std::vector<std::string> fields = fieldsOf(entry);
        if (fields.size() >= 2 && std::atoi(fields[0].c_str()) == PlayerDoing_Work)
            return std::atoi(fields[1].c_str());
    }
    return -1;
}

bool DateAndWorkMaster::getHaveDate() {
    return anyOfKind(PlayerDoing_Date);
}

bool DateAndWorkMaster::getHaveWork() {
    return anyOfKind(PlayerDoing_Work);
}

bool DateAndWorkMaster::getHaveCallPerson(int locationId, PlayerDoingType type) {
    const int kind = type == PlayerDoing_Work ? PlayerDoing_CoupleWork0 : type;
    return !findEntry(locationId, kind).empty();
}

std::shared_ptr<MenuTask> DateAndWorkMaster::getCurSceneTask(int locationId) {
    for (const std::shared_ptr<MenuTask>& menu : ManagerTaskMenu::getInstance()->getDataAndWorkVec({})) {
        if (menu && menu->taskId == locationId)
            return menu;
    }
    return nullptr;
}

bool DateAndWorkMaster::getCurSceneHaveTask(int locationId) {
    return getCurSceneTask(locationId) != nullptr;
}

// Only the first match is replaced or removed, and a replacement keeps its place in the order. The
// text of `entry` is not compared with the pair, so the caller must build it with the same kind
// and location or later lookups for the pair will miss it.
void DateAndWorkMaster::setPlayerDoingData(int locationId, PlayerDoingType type, const std::string& entry) {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    std::vector<std::string> list = entries();
    // Handled apart so that the first entry is stored without a leading "+".
    if (list.empty()) {
        if (!entry.empty())
            des->alterUserDataDes(DesData_Engagement, entry);
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (!matches(fieldsOf(list[i]), locationId, type))
            continue;
        if (entry.empty())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            list[i] = entry;
        // Removing the sole entry joins an empty list, which stores an empty text. The return that
        // follows also ends the loop before the shifted indices could matter.
        des->alterUserDataDes(DesData_Engagement, join(list, "+"));
        return;
    }
    if (!entry.empty())
        des->alterUserDataDes(DesData_Engagement, des->getEngagementData() + "+" + entry);
}

// Storing over an existing pair starts it anew, because the completion field is written as "0"
// again. Type 2, location 15, step 0 and person 7 give "2#15#0#7#0". When `keep` is false, step
// and person are ignored.
void DateAndWorkMaster::setDateOrWorkData(bool keep, PlayerDoingType type, int locationId, int step, int personId) {
    if (!keep) {
        setPlayerDoingData(locationId, type, std::string());
        return;
    }
    const std::string entry = std::to_string(type) + "#" + std::to_string(locationId) + "#" + std::to_string(step) +
                              "#" + std::to_string(personId) + "#0";
    setPlayerDoingData(locationId, type, entry);
}

// The completed entry stays in the record, so getHaveWork and the other lookups still find it
// until setDateOrWorkData is called with `keep` false.
int DateAndWorkMaster::completeDateOrWorkTask(PlayerDoingType type, int locationId) {
    std::vector<std::string> fields = findEntry(locationId, type);
    // An entry without all five fields names no person; it is left as it is.
    if (fields.size() != 5)
        return 0;
    const int personId = std::atoi(fields[3].c_str());
    fields[4] = "1";
    // Only the last field differs, so the new text has the same kind and location and replaces the
    // entry that was just read.
    _entry = join(fields, "#");
    setPlayerDoingData(locationId, type, _entry);
    return personId;
}

void DateAndWorkMaster::clearData() {
    _entry.clear();
    // Kind 0 is also a real couple-work kind, so a cleared type does not by itself mean that
    // nothing was read.
    M_DataType = PlayerDoing_CoupleWork0;
    M_LocationID = 0;
    M_DataStep = 0;
    M_PersonID = 0;
    M_Complete = false;
}
