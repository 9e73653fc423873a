/*
 * Stores posts as short content codes with a due time and expands them into text only when they
 * are shown. A post goes from addAFeedAction through post into the login cache; refreshFeedStates
 * later copies a due one into _notice, and upDateFeedData marks it read and credits its fans.
 * Until that mark is set, refreshFeedStates can pick the same post again. getFeedContent turns the
 * code into text, so templates, place names and the player's name are those found at display time.
 */
#include "src/store/FeedDB.h"

#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/app/TimeManager.h"
#include "src/store/BaseDB.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/PeopleDB.h"
#include "src/store/UserDB.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "FeedDB";
// Stands in for a missing branch template as well as for a missing advertiser name.
const char* const kAdFallback = "ADNAME";

// A missing column reads like an empty one, which number then turns into 0.
std::string field(const BaseDB::Row& row, const char* column) {
    auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}

int number(const std::string& text) {
    return std::atoi(text.c_str());
}

// Field `i` of a split code; empty when the code is shorter.
std::string at(const std::vector<std::string>& fields, size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

std::string locationName(int locationId) {
    return LocationDB::getInstance()->getName(locationId);
}

std::string playerName() {
    return UserDB::getInstance()->getUserData(0)->getname();
}
} // namespace

FeedDB* FeedDB::getInstance() {
    return engine::processSingleton<FeedDB>();
}

FeedDB::FeedDB() : _notice(std::make_unique<NoticeData>()) {}

// Ids are resolved in this table both when posting and when showing the text, so the same id can
// lead to different rows for different genders.
const char* FeedDB::postTable() {
    return UserDB::getInstance()->getUserData(0)->getGender() == 0 ? "feed_base_male" : "feed_base";
}

void FeedDB::post(int placeId, int placeType, const std::string& content, int fans, int delay) {
    const int now = TimeManager::getInstance()->getCurTime();
    auto feed = std::make_unique<protodata::FeedData>();
    LoginDB* cache = LoginDB::getInstance();
    feed->set_feedid(cache->getFeedMaxId());
    feed->set_havefeed(0);
    feed->set_content(content);
    feed->set_time(now + delay);
    feed->set_fansnum(fans);
    feed->set_placetype(placeType);
    // Type 1 is kept for a delay of exactly 0; a negative delay gives 2 although the post is due
    // at once.
    feed->set_feedtype(delay == 0 ? 1 : 2);
    feed->set_placeid(placeId);
    cache->setFeed(std::move(feed));
}

void FeedDB::addAFeedAction(int feedId) {
    const BaseDB::Row row = BaseDB::getInstance()->getOne(postTable(), {{"feed_id", std::to_string(feedId)}});
    const int delay = number(field(row, "time"));
    std::string content = "0/" + std::to_string(feedId);
    // Subtracting the negative delay moves the moment ahead. At time 10000, post 12 with delay
    // -3600 gets the code "0/12/13600", while post stamps it 6400, already due. getFeedContent
    // puts the third field in place of "T".
    if (delay < 0)
        content += "/" + std::to_string(TimeManager::getInstance()->getCurTime() - delay);
    post(number(field(row, "place_id")), number(field(row, "place_type")), content, number(field(row, "fans_num")),
         delay);
}

void FeedDB::addAFeedAction(int placeId, PlaceType placeType, const std::string& content, int fans, int delay) {
    // The stored type decides whether refreshFeedStates asks PeopleDB or LocationDB for the name,
    // so these two places must not be stored as persons.
    const int type = (placeId == 1000 || placeId == 1001) ? PlaceType_Location : placeType;
    post(placeId, type, content, fans, delay);
}

int FeedDB::refreshFeedStates() {
    const int now = TimeManager::getInstance()->getCurTime();
    // The scan stops at the first match in map order: one call yields one post, and the others
    // wait until it has been marked read.
    for (const auto& [id, feed] : LoginDB::getInstance()->getFeedDataMap()) {
        if (feed->havefeed() != 0 || feed->time() > now)
            continue;
        const std::string name = feed->placetype() == PlaceType_Person
                                     ? PeopleDB::getInstance()->getName(feed->placeid())
                                     : locationName(feed->placeid());
        // The notice is overwritten in place, so a pointer from getFeedNoticeData stays valid
        // across refreshes and shows the new post.
        _notice->setMID(feed->feedid());
        _notice->setMName(name);
        _notice->setMFansNum(feed->fansnum());
        _notice->setMWeiboName("@" + name);
        // This is still the raw code; getFeedContent makes the readable text from it.
        _notice->setMDiscription(feed->content());
        _notice->setMPicName("logo_" + std::to_string(feed->placetype()) + "_" + std::to_string(feed->placeid()) +
                             ".png");
        _notice->setMFeedType(feed->feedtype());
        return feed->feedid();
    }
    return -1;
}

// Call this once per post, since each call adds the fans again.
int FeedDB::upDateFeedData(const std::string& feedId) {
    protodata::FeedData* feed = LoginDB::getInstance()->getFeedDataById(number(feedId), true);
    if (!feed)
        return 0;
    feed->set_havefeed(1);
    UserDB::getInstance()->addFans(feed->fansnum());
    return feed->fansnum();
}

std::string FeedDB::getFeedContent(const std::string& code) {
    const std::vector<std::string> fields = Tools::getDelimitedVec(code, "/");
    if (fields.empty())
        return std::string();
    if (number(fields[0]) != 0)
        return getBranchFeedContent(code);
    const BaseDB::Row row = BaseDB::getInstance()->getOne(postTable(), {{"feed_id", at(fields, 1)}});
    std::string text = field(row, "content");
    if (fields.size() > 2)
        text = Tools::replaceStr(text, "T", TimeManager::getInstance()->getDateTimeByT(number(fields[2])));
    // The name goes in last so that a "T" inside it is not taken for the time placeholder.
    return Tools::replaceStr(text, "R", playerName());
}

std::string FeedDB::getBranchFeedContent(const std::string& code) {
    const std::vector<std::string> fields = Tools::getDelimitedVec(code, "/");
    if (fields.empty())
        return "not find branch feed content";
    const int kind = number(fields[0]);
    const bool advert = kind == 2 || kind == 9;
    // Exactly five fields mean the long form, with the branch id in field 4; otherwise it is in
    // field 2. "2/30/Rose/500/17" fills template 17 with the time 500, "Rose" for A and B, and
    // location 30 for S.
    const bool full = fields.size() == 5;
    std::string text = getBranchFeedById(number(at(fields, full ? 4 : 2)));
    // Each fill works on the result of the one before, so the order of the calls matters: text
    // already inserted is searched again for the next key.
    auto fill = [&text](const char* key, const std::string& value) { text = Tools::replaceStr(text, key, value); };
    const int placeId = number(at(fields, 1));
    if (advert && full) {
        fill("T", TimeManager::getInstance()->getDateTimeByT(number(fields[3])));
        fill("A", fields[2]);
        fill("B", fields[2]);
        fill("S", locationName(placeId));
    } else if (advert) {
        // In the short advertiser form field 1 is an advertiser id, not a place: "2/5/17" names
        // advertiser 5 in template 17.
        fill("A", getAdNameByID(placeId));
    } else if (full) {
        fill("N", fields[2]);
        fill("T", TimeManager::getInstance()->getDateTimeByT(number(fields[3])));
        // Integer division drops the last digit, so place 23 gives location 20 for C and location
        // 23 for S.
        fill("C", locationName(placeId / 10 * 10));
        fill("S", locationName(placeId));
    } else {
        fill("N", at(fields, 1));
    }
    fill("R", playerName());
    return text;
}

std::string FeedDB::getBranchFeedById(int feedId) {
    const BaseDB::Row row = BaseDB::getInstance()->getOne("branch_feed", {{"feedId", std::to_string(feedId)}});
    if (row.empty()) {
        ENGINE_LOGW(kTag, "not find table feed up");
        return kAdFallback;
    }
    return field(row, "content");
}

int FeedDB::getRandBranchFeedId(int type) {
    const BaseDB::Rows rows = BaseDB::getInstance()->getMore("branch_feed", {{"type", std::to_string(type)}});
    if (rows.empty()) {
        ENGINE_LOGW(kTag, "not find branch feed data");
        return 1;
    }
    // Casting before the modulo keeps the index within the rows whatever the sign of the random
    // number. The id is read from the chosen row, so ids need not be consecutive.
    return number(field(rows[static_cast<size_t>(engine::Random::rand()) % rows.size()], "feedId"));
}

std::string FeedDB::getRandBranchAdName() {
    const int count = BaseDB::getInstance()->getTalbeRowCount("ad_name");
    if (count < 1) {
        ENGINE_LOGW(kTag, "not find table adname");
        return kAdFallback;
    }
    // Ids are taken to run from 1 to the row count, so with 8 rows the draw is 1 to 8. An id
    // without a row ends in the fallback name.
    const BaseDB::Row row =
        BaseDB::getInstance()->getOne("ad_name", {{"adID", std::to_string(engine::Random::randMod(count) + 1)}});
    return row.empty() ? std::string(kAdFallback) : field(row, "adName");
}

std::string FeedDB::getAdNameByID(int adId) {
    const BaseDB::Row row = BaseDB::getInstance()->getOne("ad_name", {{"adID", std::to_string(adId)}});
    if (row.empty()) {
        ENGINE_LOGW(kTag, "not find table adname");
        return kAdFallback;
    }
    return field(row, "adName");
}

int FeedDB::getRandBranchAdID() {
    const int count = BaseDB::getInstance()->getTalbeRowCount("ad_name");
    // On an empty table the id 1 is still returned, and getAdNameByID then answers with its
    // fallback.
    return count < 1 ? 1 : engine::Random::randMod(count) + 1;
}

// The old notice is destroyed, so pointers obtained from getFeedNoticeData must be fetched again.
// The posts in the login cache are not touched.
void FeedDB::clearData() {
    _notice = std::make_unique<NoticeData>();
}
