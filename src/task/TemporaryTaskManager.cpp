/*
 * Keeps the temporary jobs as one text in the user's progress data and works out date-love and
 * favour levels from the rules and formulas of the login cache. A job change reads that text,
 * splits it into jobs and fields, edits them and stores the whole text again, so no job is held in
 * memory between calls. The people map is the one piece of state in the object. Lookups by uid go
 * through it, so a person has to be registered before its rule, level or hearts can be found. The
 * favour methods share one table of level spans, built from a formula on demand.
 */
#include "src/task/TemporaryTaskManager.h"

#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/store/LoginDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TopStarsDB.h"
#include "src/util/Calculate.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "TemporaryTaskManager";
// Top of both scales, date love and favour. The favour table gets one entry for each level from 1
// to this, which is what makes `values.at(level)` valid in the loops below.
const int kTopLevel = 8;

std::string join(const std::vector<std::string>& pieces, char separator) {
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The separator goes in front of every piece but the first, so {"31", "1002"} gives
        // "31_1002" and an empty vector gives an empty text.
        if (i)
            text += separator;
        text += pieces[i];
    }
    return text;
}

// A job counts with its first five fields: place, uid, type, state, done.
bool isJob(const std::vector<std::string>& fields) {
    // Passing this test makes indexes 0 to 4 valid for direct writes such as `fields[4] = "1"`;
    // index 5, the favour, is not covered by it.
    return fields.size() >= 5;
}

int placeOf(const std::vector<std::string>& fields) {
    return TaskText::numberAt(fields, 0);
}

int typeOf(const std::vector<std::string>& fields) {
    return TaskText::numberAt(fields, 2);
}

// The inverse of `fieldsOf`: "31_1002_1_2_0_0" gives place 31, uid 1002, type 1, state 2, not
// done, favour 0. Type and state are cast without a range check, so a number outside the enums is
// carried along as it is.
JobTaskData parseJob(const std::vector<std::string>& fields) {
    JobTaskData job;
    job.placeId = placeOf(fields);
    job.uid = TaskText::numberAt(fields, 1);
    job.jobType = static_cast<JobType>(typeOf(fields));
    job.jobStatue = static_cast<JobStatue>(TaskText::numberAt(fields, 3));
    // Any number but 0 reads as done, and `fieldsOf` writes it back as "1".
    job.isComplete = TaskText::numberAt(fields, 4) != 0;
    job.addGoodOption = TaskText::numberAt(fields, 5);
    return job;
}

// The order has to match the indexes `parseJob` reads. Six fields are written each time, so a job
// stored with five gains its favour field once it passes through here.
std::vector<std::string> fieldsOf(const JobTaskData& job) {
    return {std::to_string(job.placeId),   std::to_string(job.uid),    std::to_string(job.jobType),
            std::to_string(job.jobStatue), job.isComplete ? "1" : "0", std::to_string(job.addGoodOption)};
}

// The old form "type#place#state#uid#done" joined by "+", rewritten in the new form; shorter pieces go.
std::string convertOldList(const std::string& list) {
    std::vector<std::string> jobs;
    for (const std::string& piece : Tools::getDelimitedVec(list, "+")) {
        const std::vector<std::string> old = Tools::getDelimitedVec(piece, "#");
        // The caller stores the converted list, so a piece skipped here is gone from the progress
        // text as well.
        if (old.size() < 5)
            continue;
        // Reorders the fields and adds a favour of 0: "1#31#2#1002#0" becomes "31_1002_1_2_0_0".
        const int fields[] = {TaskText::number(old[1]), TaskText::number(old[3]), TaskText::number(old[0]),
                              TaskText::number(old[2]), TaskText::number(old[4]), 0};
        std::vector<std::string> job;
        for (int field : fields)
            job.push_back(std::to_string(field));
        jobs.push_back(join(job, '_'));
    }
    return join(jobs, '@');
}

// Adds in 64 bits before clamping, so the sum of two ints cannot overflow: INT_MAX plus 1 stays
// INT_MAX.
int addClamped(int a, int b) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

// The default branch matters because `haveUpgrade` casts a person's `friendtype` to this enum
// unchecked; any number other than 1 and 2 ends there.
std::string favourFormula(GoodOPtionType type) {
    LoginDB* login = LoginDB::getInstance();
    switch (type) {
    case GoodOPtion_Partner:
        return login->getPartnerFunc();
    case GoodOPtion_Lovers:
        return login->getLoversFunc();
    default:
        return login->getMarriageFunc();
    }
}
} // namespace

TemporaryTaskManager* TemporaryTaskManager::getInstance() {
    return engine::processSingleton<TemporaryTaskManager>();
}

TemporaryTaskManager::TemporaryTaskManager() = default;
TemporaryTaskManager::~TemporaryTaskManager() = default;

// --- jobs ---

std::string TemporaryTaskManager::getTemporaryTaskData() {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    std::string list = des->getEngagementData();
    // A "#" marks the old form, since the new one is built from numbers, "_" and "@". The
    // converted text has none, so the conversion does not run again on the next read.
    if (!list.empty() && list.find('#') != std::string::npos) {
        list = convertOldList(list);
        des->alterUserDataDes(DesData_Engagement, list);
    }
    return list;
}

// Fields stay text here, so a record too short to count, or one with extra fields, survives a read
// and store unchanged.
TemporaryTaskManager::Jobs TemporaryTaskManager::readJobs() {
    Jobs jobs;
    for (const std::string& job : Tools::getDelimitedVec(getTemporaryTaskData(), "@"))
        jobs.push_back(Tools::getDelimitedVec(job, "_"));
    return jobs;
}

// Replaces the whole list, so callers pass every job they want to keep; an empty vector stores an
// empty text.
void TemporaryTaskManager::storeJobs(const Jobs& jobs) {
    std::vector<std::string> texts;
    texts.reserve(jobs.size());
    for (const std::vector<std::string>& job : jobs)
        texts.push_back(join(job, '_'));
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Engagement, join(texts, '@'));
}

void TemporaryTaskManager::setGetJobSuccess(int placeId, int uid, JobType type, JobStatue statue) {
    Jobs jobs = readJobs();
    // The done flag and the favour keep the defaults of `JobTaskData`. Neither place nor uid is
    // checked against the jobs already listed.
    JobTaskData job;
    job.placeId = placeId;
    job.uid = uid;
    job.jobType = type;
    job.jobStatue = statue;
    jobs.push_back(fieldsOf(job));
    storeJobs(jobs);
}

void TemporaryTaskManager::completeJob(int placeId) {
    Jobs jobs = readJobs();
    for (std::vector<std::string>& fields : jobs) {
        if (isJob(fields) && placeOf(fields) == placeId) {
            fields[4] = "1";
            // Stopping at the first match leaves a second job at the same place open until the
            // first has been removed.
            break;
        }
    }
    storeJobs(jobs);
}

void TemporaryTaskManager::updateJobStatue(int placeId, JobStatue statue) {
    Jobs jobs = readJobs();
    if (jobs.empty()) {
        ENGINE_LOGW(kTag, "TemporaryTaskManager::updateJobStatue---not find job data");
        return;
    }
    for (std::vector<std::string>& fields : jobs) {
        if (isJob(fields) && placeOf(fields) == placeId) {
            // Index 3 is the state. The field is edited as text, so the other fields of the job
            // are not touched.
            fields[3] = std::to_string(statue);
            break;
        }
    }
    storeJobs(jobs);
}

void TemporaryTaskManager::setCurFriendAddGoodOption(int placeId, int goodOption) {
    // Works on parsed jobs, unlike the other setters: records that `isJob` rejects are not carried
    // over, and each remaining job is written with six fields.
    std::vector<JobTaskData> parsed = getAllJobTaskData();
    for (JobTaskData& job : parsed) {
        if (job.placeId == placeId) {
            job.addGoodOption = goodOption;
            break;
        }
    }
    Jobs jobs;
    for (const JobTaskData& job : parsed)
        jobs.push_back(fieldsOf(job));
    storeJobs(jobs);
}

void TemporaryTaskManager::removeCompleteJob(int placeId, JobType type) {
    Jobs jobs = readJobs();
    // The done flag is not consulted, so an open job of that place and type goes too. `remove_if`
    // keeps the order of the rest, on which the lookups of the first job at a place depend.
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                              [placeId, type](const std::vector<std::string>& fields) {
                                  // Without an `isJob` test, short records are compared as well,
                                  // by whatever `numberAt` yields for fields 0 and 2.
                                  return placeOf(fields) == placeId && typeOf(fields) == type;
                              }),
               jobs.end());
    storeJobs(jobs);
}

std::vector<JobTaskData> TemporaryTaskManager::getAllJobTaskData() {
    std::vector<JobTaskData> parsed;
    for (const std::vector<std::string>& fields : readJobs()) {
        if (isJob(fields))
            parsed.push_back(parseJob(fields));
    }
    return parsed;
}

// The result is a copy owned by the caller; changing it does not change the list, which takes
// edits through the setters above.
std::unique_ptr<JobTaskData> TemporaryTaskManager::getCurSceneJobTaskData(int placeId) {
    for (const JobTaskData& job : getAllJobTaskData()) {
        if (job.placeId == placeId)
            return std::make_unique<JobTaskData>(job);
    }
    return nullptr;
}

// Reaches jobs the lookup by place alone hides: with a type 1 job and then a type 2 job at place
// 31, that one returns the first, while this one asked for type 2 returns the second.
std::unique_ptr<JobTaskData> TemporaryTaskManager::getCurSceneJobTaskData(int placeId, JobType type) {
    for (const JobTaskData& job : getAllJobTaskData()) {
        if (job.placeId == placeId && job.jobType == type)
            return std::make_unique<JobTaskData>(job);
    }
    return nullptr;
}

bool TemporaryTaskManager::getSceneHaveTypeJob(int placeId, JobType type) {
    return getCurSceneJobTaskData(placeId, type) != nullptr;
}

// Looks at every place and ignores the done flag, so a finished job counts until it is removed.
bool TemporaryTaskManager::getCurJobTypeHavingTask(JobType type) {
    for (const JobTaskData& job : getAllJobTaskData()) {
        if (job.jobType == type)
            return true;
    }
    return false;
}

// --- people ---

void TemporaryTaskManager::setTemporaryPeople(const protodata::PlayerDataPro* person) {
    // Testing the map first avoids copying a record that `emplace` would then drop.
    if (!person || person->uid() <= 0 || _people.count(person->uid()))
        return;
    setTemporaryPeople(std::make_shared<protodata::PlayerDataPro>(*person));
}

void TemporaryTaskManager::setTemporaryPeople(std::shared_ptr<protodata::PlayerDataPro> person) {
    if (!person || person->uid() <= 0)
        return;
    const int uid = person->uid();
    // `emplace` leaves an existing entry alone, so pointers handed out earlier for this uid keep
    // pointing at the record in the map.
    _people.emplace(uid, std::move(person));
}

protodata::PlayerDataPro* TemporaryTaskManager::getPlayerDataByUid(int uid) const {
    auto it = _people.find(uid);
    return it == _people.end() ? nullptr : it->second.get();
}

std::string TemporaryTaskManager::getPlayerNameByUid(int uid) const {
    const protodata::PlayerDataPro* person = getPlayerDataByUid(uid);
    return person ? person->playname() : std::string("no_find_player_Name");
}

// --- date love ---

protodata::DateLoveDataPro* TemporaryTaskManager::getDateLoveDataByLV(int ruleId) const {
    for (protodata::DateLoveDataPro* rule : LoginDB::getInstance()->getdateLoveDataVec()) {
        if (rule->id() == ruleId)
            return rule;
    }
    return nullptr;
}

protodata::DateLoveDataPro* TemporaryTaskManager::getDateLoveDataByFans(int fans) const {
    // The fans level serves directly as the rule id.
    return getDateLoveDataByLV(TopStarsDB::getInstance()->getFansLvValue(fans));
}

protodata::DateLoveDataPro* TemporaryTaskManager::getDateLoveDataByUid(int uid) const {
    const protodata::PlayerDataPro* person = getPlayerDataByUid(uid);
    return person ? getDateLoveDataByFans(person->fans()) : nullptr;
}

// Each threshold belongs to the level below it. With thresholds 10, 20 and so on to 70, a value of
// 10 is level 1, 11 is level 2, 70 is level 7 and 71 is level 8. The favour levels treat an exact
// hit the other way round.
int TemporaryTaskManager::getDateLoveDataTime(int ruleId, int value) const {
    const protodata::DateLoveDataPro* rule = getDateLoveDataByLV(ruleId);
    if (!rule)
        return 1;
    // level8 is not a threshold: above level7 is the top level.
    const int thresholds[] = {rule->level1(), rule->level2(), rule->level3(), rule->level4(),
                              rule->level5(), rule->level6(), rule->level7()};
    if (value <= thresholds[0])
        return 1;
    for (int k = 2; k <= 7; ++k) {
        // Level k covers the values above `thresholds[k - 2]` up to and including `thresholds[k -
        // 1]`; k from 2 to 7 stays within the seven entries.
        if (value > thresholds[k - 2] && value <= thresholds[k - 1])
            return k;
    }
    return kTopLevel;
}

int TemporaryTaskManager::getDateLoveDataTimeByUid(int uid) const {
    const protodata::PlayerDataPro* person = getPlayerDataByUid(uid);
    if (!person)
        return 1;
    // Two different values of the person are used: the fans choose the rule, the favour is placed
    // on its thresholds.
    return getDateLoveDataTime(TopStarsDB::getInstance()->getFansLvValue(person->fans()), person->goodoptional());
}

int TemporaryTaskManager::getNeedHeratCount(int uid) const {
    const protodata::DateLoveDataPro* rule = getDateLoveDataByUid(uid);
    // Null has two causes, an unknown person or a fans level without a rule, and the log tells
    // them apart. Past this check both exist, so the level below does not come from a fallback.
    if (!rule) {
        ENGINE_LOGW(kTag, "no date-love rule for person %d (%s); the hearts of the date read 0", uid,
                    getPlayerDataByUid(uid) ? "no rule for its fans level" : "not a known person");
        return 0;
    }
    const int level = getDateLoveDataTimeByUid(uid);
    return Calculate::cutTowardZero(Calculate::getInstance()->evaluteExpr(rule->fomula4h(), level));
}

// --- favour ---

std::map<int, int> TemporaryTaskManager::getGoodOptionLV_ValueMap(GoodOPtionType type) const {
    std::map<int, int> values;
    const std::string formula = favourFormula(type);
    if (formula.empty()) {
        ENGINE_LOGW(kTag, "TemporaryTaskManager::getGoodOptionLV_ValueMap---------fanucStr is null");
        return values;
    }
    // Each entry is the span of that level alone, not a running total. The table is evaluated anew
    // on every call, so it follows the formula now in the login cache.
    for (int level = 1; level <= kTopLevel; ++level)
        values[level] = Calculate::cutTowardZero(Calculate::getInstance()->evaluteExpr(formula, level));
    return values;
}

// Adds up the spans until they exceed the value. With spans 10, 20, 30 the sums are 10, 30, 60: a
// value of 9 is level 1, 10 and 29 are level 2, and 30 is level 3.
int TemporaryTaskManager::getCurGoodOptionLv(int value, GoodOPtionType type) const {
    if (value < 1)
        return 1;
    const std::map<int, int> values = getGoodOptionLV_ValueMap(type);
    if (values.empty())
        return 1;
    // Wider than int because eight int spans can add up past its range.
    long long sum = 0;
    for (int level = 1; level <= kTopLevel; ++level) {
        sum += values.at(level);
        if (value < sum)
            return level;
        // The cap is needed when the value equals the sum of all eight spans, which would
        // otherwise give level 9, a level the table does not have.
        if (value == sum)
            return std::min(level + 1, kTopLevel);
    }
    return kTopLevel;
}

// Takes the spans off one by one until the next no longer fits. With spans 10, 20, 30 a value of
// 35 leaves 25, then 5, and returns 5; a value of 30 returns 0, the start of level 3, in step with
// `getCurGoodOptionLv`.
int TemporaryTaskManager::getCurLvGoodOpionValue(int value, GoodOPtionType type) const {
    if (value <= 0)
        return 0;
    const std::map<int, int> values = getGoodOptionLV_ValueMap(type);
    if (values.empty())
        return value;
    long long rest = value;
    for (int level = 1; level <= kTopLevel; ++level) {
        if (rest - values.at(level) < 0)
            return static_cast<int>(rest);
        rest -= values.at(level);
    }
    return values.at(kTopLevel); // a full bar at the top level
}

int TemporaryTaskManager::getCurGoodOptionAllValue(int value, GoodOPtionType type) const {
    if (value < 0)
        return 0;
    const std::map<int, int> values = getGoodOptionLV_ValueMap(type);
    // Without a formula the span is twice the value, while `getCurLvGoodOpionValue` returns the
    // value itself: 40 reads as 40 of 80. The clamp keeps the doubling within int.
    if (values.empty())
        return addClamped(value, value);
    // For a value of 35 and spans 10, 20, 30 the level is 3 and the result 30, which pairs with
    // the 5 gathered in that level.
    return values.at(getCurGoodOptionLv(value, type));
}

bool TemporaryTaskManager::haveUpgrade(int uid, int add) const {
    const protodata::PlayerDataPro* person = getPlayerDataByUid(uid);
    if (!person || person->friendtype() == GoodOPtion_Lovers)
        return false;
    const auto type = static_cast<GoodOPtionType>(person->friendtype());
    // Compares the level before and after the gain. At level 8 the answer is false since no higher
    // level exists, and without a formula both sides read 1. Clamping stops a large gain from
    // wrapping to a negative favour.
    return getCurGoodOptionLv(addClamped(person->goodoptional(), add), type) >
           getCurGoodOptionLv(person->goodoptional(), type);
}
