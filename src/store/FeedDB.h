#pragma once
// The store side of the feed: posts made from the post tables or from codes the caller built, kept in the
// login cache (which uploads them), the due unread post picked for the feed pop-up, reading a post, and the
// display texts of content codes.
//
//   Posting    addAFeedAction (table post / given post)
//   Notice     refreshFeedStates, getFeedNoticeData, upDateFeedData
//   Texts      getFeedContent, getBranchFeedContent, getBranchFeedById
//   Random     getRandBranchFeedId, getRandBranchAdName, getAdNameByID, getRandBranchAdID
//   Reset      clearData
//
// Content codes: "0/feedId[/time]" for table posts; "kind/place/text/time/branchId" and "kind/x/branchId" for
// branch posts (kinds 2 and 9 advertiser posts, the others person posts). Engine thread only.

#include <memory>
#include <string>

#include "src/store/NoticeData.h"

namespace engine {
struct SingletonAccess;
}

// The writer of a post: 3 a person, any other value a location.
enum PlaceType {
    PlaceType_Location = 2,
    PlaceType_Person = 3,
};

class FeedDB {
public:
    static FeedDB* getInstance();

    // Posts the table post of that id (due after the row's delay; a negative delay is due at once and names
    // a moment that far ahead).
    void addAFeedAction(int feedId);
    // Posts a post with the caller's content code; the places 1000 and 1001 are always locations.
    void addAFeedAction(int placeId, PlaceType placeType, const std::string& content, int fans, int delay);
    // The four-text form posts nothing.
    void addAFeedAction(const std::string&, const std::string&, const std::string&, const std::string&) {}

    // Puts the oldest due unread post into the notice and returns its id; -1 (notice unchanged) when none.
    int refreshFeedStates();
    // The current notice, owned by the store.
    NoticeData* getFeedNoticeData() { return _notice.get(); }
    // Marks the post read, credits its fans and returns them; 0 for a post the cache does not hold.
    int upDateFeedData(const std::string& feedId);

    // The display text of a content code; empty for an empty code.
    std::string getFeedContent(const std::string& code);
    // The display text of a branch code; "not find branch feed content" for an empty code.
    std::string getBranchFeedContent(const std::string& code);
    // The template of a `branch_feed` row; "ADNAME" (logged) when there is none.
    std::string getBranchFeedById(int feedId);

    // A random `branch_feed` id of that type; 1 (logged) when the type has none.
    int getRandBranchFeedId(int type);
    // A random advertiser's name / that advertiser's name; "ADNAME" when there is none.
    std::string getRandBranchAdName();
    std::string getAdNameByID(int adId);
    int getRandBranchAdID();

    // A new empty notice.
    void clearData();

private:
    friend struct engine::SingletonAccess;
    FeedDB();
    // "feed_base_male" for a male player, "feed_base" otherwise.
    static const char* postTable();
    static void post(int placeId, int placeType, const std::string& content, int fans, int delay);

    std::unique_ptr<NoticeData> _notice;
};
