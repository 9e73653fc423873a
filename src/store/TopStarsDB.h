#pragma once
// The local star ranking, as far as the relation persons use it today: one star by name and the fan levels
// of a fans count. The ranking's list, its daily drift and the player's place come with the store's own work.

#include <memory>
#include <string>

namespace engine {
struct SingletonAccess;
}

// One star of the `top_stars` table.
class TopStarsData {
public:
    int getid() const { return _id; }
    void setid(int value) { _id = value; }
    std::string getname() const { return _name; }
    void setname(std::string value) { _name = std::move(value); }
    int getfans() const { return _fans; }
    void setfans(int value) { _fans = value; }
    int getpre_rank() const { return _preRank; }
    void setpre_rank(int value) { _preRank = value; }
    bool getsex() const { return _sex; }
    void setsex(bool value) { _sex = value; }
    std::string getclouthes() const { return _clouthes; }
    void setclouthes(std::string value) { _clouthes = std::move(value); }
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
    static TopStarsDB* getInstance();

    // Reloads the ranking; the player store runs it on every fans change. The ranking list and its daily
    // drift come with the ranking's own work, so there is nothing to reload yet.
    void initSqlTopStarsDB() {}

    // The star of that name from `top_stars` (relation id 0), or null when none.
    std::unique_ptr<TopStarsData> getStarDataByName(const std::string& name);
    // The level name of a fans count from the login cache's fans-level rules; "F" when none matches.
    std::string getFansLv(int fans) const;
    // The id of the level rule holding the fans count (the last match); 0 when none or for a negative count.
    int getFansLvValue(int fans) const;

    // The level index of a fans count among the rules' upper bounds (level 0 up to the first bound, the last
    // level without an upper bound), or -1.
    static int levelOf(int fans, const int* bounds, int count);

private:
    friend struct engine::SingletonAccess;
    TopStarsDB() = default;
};
