#pragma once
// The local star ranking by fans and the fan levels.
//
//   Ranking     initSqlTopStarsDB (reload: the daily drift or the player's place), randomStars, addUserRangking,
//               getTopstarsData, getRank, getStarDataByName
//   Fan levels  getFansLv, getFansLvValue, getNextFans, getFansRatio (from the login cache's fans-level rules)
//
// The ranking is the table "top_stars" of the main content database, best first, plus one entry (id 0) for
// the player. Once per calendar day of the game clock (local time) the stars' fans drift by -5 to +4 percent
// and the table is rewritten; the day and the player's place before the drift are kept in the settings
// ("usekey2", "usekey3"). The rewrite runs on a worker: until it lands (a later frame) the list is yesterday's with
// the player placed in it, and reloads and look-ups by name read the new rows from memory. Records are shared: a
// reload makes new ones, and those handed out before stay valid for their holders. Engine thread only.

#include <memory>
#include <string>
#include <vector>

#include "src/store/BaseDB.h"

namespace engine {
struct SingletonAccess;
}

// One entry of the ranking.
class TopStarsData {
public:
    int getid() const { return _id; }
    void setid(int value) { _id = value; }
    std::string getname() const { return _name; }
    void setname(std::string value) { _name = std::move(value); }
    int getfans() const { return _fans; }
    void setfans(int value) { _fans = value; }
    // In the table: the 0-based place before the last drift; in memory: places gained since (negative when the
    // star fell).
    int getpre_rank() const { return _preRank; }
    void setpre_rank(int value) { _preRank = value; }
    bool getsex() const { return _sex; }
    void setsex(bool value) { _sex = value; }
    std::string getclouthes() const { return _clouthes; }
    void setclouthes(std::string value) { _clouthes = std::move(value); }
    // The uid of the non-player character this star is, or 0.
    int getrelation_id() const { return _relationId; }
    void setrelation_id(int value) { _relationId = value; }

private:
    int _id = 0;
    std::string _name;
    int _fans = 0;
    int _preRank = 0;
    bool _sex = false;
    std::string _clouthes;
    int _relationId = 0;
};

class TopStarsDB {
public:
    using Stars = std::vector<std::shared_ptr<TopStarsData>>;
    using Cells = std::vector<std::vector<std::string>>; // table rows, cells in column order

    // The store; the first call loads the ranking.
    static TopStarsDB* getInstance();

    // ---- ranking -----------------------------------------------------------------------------
    // Reads "top_stars" by fans, descending. On a new day (any date other than the stored one) stores the date
    // and the player's place and runs the drift; otherwise places the player.
    void initSqlTopStarsDB();
    // The daily drift: every star's fans change by d percent (d = lrand48 mod 10 - 5) and the table is
    // rewritten with each star's place as "pre_rank". Stars with id 31 or less never lose fans; a star that is
    // a non-player character takes that character's fans. The player is placed in the list at once; once the
    // rewrite has landed the list is reloaded from the table. A failed rewrite keeps the table and the list.
    void randomStars();
    // Inserts the player's entry after every star with at least the player's fans; then each entry's pre_rank
    // becomes its old place minus its current place.
    void addUserRangking();
    // 1 + the number of entries with more fans than the player (equal fans rank after the player).
    int getRank(const Stars& stars) const;
    // The ranking, best first (the same records).
    Stars getTopstarsData() const { return _stars; }
    // The first row of "top_stars" with that name as a new record (relation id 0), or null.
    std::unique_ptr<TopStarsData> getStarDataByName(const std::string& name);
    // The SQLite result of the last rewrite that landed (0 = success).
    int getWriteResult() const { return _writeResult; }
    // Whether a rewrite is still on its way to the table.
    bool rewritePending() const { return _pendingRows != nullptr; }

    // ---- fan levels --------------------------------------------------------------------------
    // Level 0 holds fans up to the first rule's bound, level i those above bound i-1 up to bound i, the last
    // level those above the one before it (no upper bound).
    // The first matching level's name; "F" for negative fans, no match or no rules.
    std::string getFansLv(int fans) const;
    // The last matching level's rule id; 0 for negative fans, no match or no rules.
    int getFansLvValue(int fans) const;
    // The upper bound of the level named "F" ... "SSS" (positions 0 to 8; another name counts as "F"); 0
    // without a rule at that position.
    int getNextFans(const std::string& level) const;
    // The fans as a percent of the matching level's upper bound (not of its span); 100 in the last level; 0 for
    // negative fans or no match.
    float getFansRatio(int fans) const;

    // Whether `fans` falls in level `i` of `count` levels with the given upper bounds.
    static bool inLevel(int fans, const int* bounds, int count, int i);

    static constexpr int kDateKey = 2;       // "usekey2": YYYYMMDD of the last drift
    static constexpr int kPlaceKey = 3;      // "usekey3": the player's 0-based place before it
    static constexpr int kLastKeptStar = 31; // stars up to this id never lose fans in the drift

private:
    friend struct engine::SingletonAccess;
    TopStarsDB();
    void landRewrite(unsigned long long rewrite, int result, BaseDB::Rows ranked);

    int _writeResult = 0;
    Stars _stars;
    std::shared_ptr<const Cells> _pendingRows; // the newest rewrite until it lands
    unsigned long long _rewrites = 0;          // rewrites asked, the newest's number
    // Held by the store alone: a rewrite landing after a reset finds it gone.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};
