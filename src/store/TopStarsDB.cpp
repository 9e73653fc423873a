#include "src/store/TopStarsDB.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/WallClock.h"
#include "engine/base/Workers.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/store/BaseDB.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "src/util/Calculate.h"

namespace {

const char* const kTag = "TopStarsDB";
const char* const kTable = "top_stars";

// The level names in rule order.
const char* const kLevelNames[] = {"F", "E", "D", "C", "B", "A", "S", "SS", "SSS"};

std::shared_ptr<TopStarsData> starOf(const BaseDB::Row& row) {
    auto star = std::make_shared<TopStarsData>();
    star->setid(BaseDB::intOf(row, "id"));
    star->setname(BaseDB::textOf(row, "name"));
    star->setfans(BaseDB::intOf(row, "fans"));
    star->setpre_rank(BaseDB::intOf(row, "pre_rank"));
    star->setsex(BaseDB::intOf(row, "sex") != 0);
    star->setclouthes(BaseDB::textOf(row, "clouthes"));
    star->setrelation_id(BaseDB::intOf(row, "relation_id"));
    return star;
}

// The drift of d percent: the product in 64 bits, the division in single precision.
float driftOf(int fans, int d) {
    return static_cast<float>(static_cast<int64_t>(fans) * d) / 100.0f;
}

// The whole part of fans + x in single precision, within the 32-bit range.
int drifted(int fans, float x) {
    return Calculate::cutTowardZero(static_cast<float>(fans) + x);
}

// The fans-level rules and their upper bounds, in rule order.
struct Rules {
    std::vector<protodata::FansLevelRuleDataPro*> list;
    std::vector<int> bounds;

    Rules() : list(LoginDB::getInstance()->getlevelRuleDataVec()) {
        for (const protodata::FansLevelRuleDataPro* rule : list)
            bounds.push_back(rule->fansdata());
    }
    int count() const { return static_cast<int>(bounds.size()); }
    bool has(int fans, int level) const { return TopStarsDB::inLevel(fans, bounds.data(), count(), level); }
    // The first matching level, or -1.
    int first(int fans) const {
        for (int i = 0; i < count(); ++i) {
            if (has(fans, i))
                return i;
        }
        return -1;
    }
};

engine::KeyValueStore* settings() {
    return engine::KeyValueStore::getInstance();
}

const std::vector<std::string> kColumns = {"id", "name", "fans", "pre_rank", "sex", "clouthes", "relation_id"};

// The ranking's rewrites run on a worker with a connection of their own, one at a time in the order asked, so
// no frame waits for the commit or the log's sync. Each reads the table back in ranking order and hands the
// result to `done` on the engine thread.
void rewriteOnWorker(const std::string& path, std::shared_ptr<const TopStarsDB::Cells> rows,
                     std::function<void(int result, BaseDB::Rows ranked)> done) {
    static engine::SerialWorker* writer = new engine::SerialWorker();
    writer->post([path, rows = std::move(rows), done = std::move(done)] {
        int result = 0;
        BaseDB::Rows ranked;
        {
            BaseDB db(path);
            result = db.insert(kTable, kColumns, *rows);
            if (result == 0)
                ranked = db.getMore(kTable, {}, "fans", false);
        }
        engine::runOnEngineThread(
            [done, result, ranked = std::move(ranked)]() mutable { done(result, std::move(ranked)); });
    });
}

constexpr size_t kNameCell = 1; // "name" in kColumns

// A row of cells in kColumns order as the table row.
BaseDB::Row rowOf(const std::vector<std::string>& cells) {
    BaseDB::Row row;
    for (size_t i = 0; i < kColumns.size() && i < cells.size(); ++i)
        row.emplace(kColumns[i], cells[i]);
    return row;
}

// The rows, best first as the table's "order by fans desc" gives them.
BaseDB::Rows rankedRows(const TopStarsDB::Cells& cells) {
    BaseDB::Rows rows;
    rows.reserve(cells.size());
    for (const std::vector<std::string>& row : cells)
        rows.push_back(rowOf(row));
    std::stable_sort(rows.begin(), rows.end(), [](const BaseDB::Row& a, const BaseDB::Row& b) {
        return BaseDB::intOf(a, "fans") > BaseDB::intOf(b, "fans");
    });
    return rows;
}

} // namespace

TopStarsDB* TopStarsDB::getInstance() {
    return engine::processSingleton<TopStarsDB>();
}

TopStarsDB::TopStarsDB() {
    initSqlTopStarsDB();
}

// --- ranking ---

void TopStarsDB::initSqlTopStarsDB() {
    // A new list of new records: whoever holds the old ones keeps them. A rewrite on its way holds the newest rows.
    _stars.clear();
    const BaseDB::Rows rows =
        _pendingRows ? rankedRows(*_pendingRows) : BaseDB::getInstance()->getMore(kTable, {}, "fans", false);
    for (const BaseDB::Row& row : rows)
        _stars.push_back(starOf(row));

    const int64_t now = TimeManager::getInstance()->getCurTime();
    const int today = std::atoi(engine::WallClock::format("%Y%m%d", now).c_str());
    const std::string dateKey = GameManager::useKey(kDateKey);
    if (today != settings()->getInt(dateKey, 0)) {
        settings()->setInt(dateKey, today);
        settings()->flush();
        settings()->setInt(GameManager::useKey(kPlaceKey), getRank(_stars) - 1);
        settings()->flush();
        randomStars();
    } else {
        addUserRangking();
    }
}

void TopStarsDB::randomStars() {
    engine::Random::srand48(static_cast<long>(engine::WallClock::seconds()));
    LoginDB* cache = LoginDB::getInstance();
    auto rows = std::make_shared<Cells>();
    rows->reserve(_stars.size());
    for (size_t place = 0; place < _stars.size(); ++place) {
        const TopStarsData& star = *_stars[place];
        const int d = static_cast<int>(engine::Random::lrand48() % 10) - 5;
        const float x = driftOf(star.getfans(), d);
        int fans = star.getfans();
        if (const protodata::PlayerDataPro* npc = cache->getNpcDataByUID(star.getrelation_id()))
            fans = npc->fans();
        else if (star.getid() > kLastKeptStar || x >= 0.0f)
            fans = drifted(star.getfans(), x);
        rows->push_back({std::to_string(star.getid()), star.getname(), std::to_string(fans), std::to_string(place),
                         star.getsex() ? "1" : "0", star.getclouthes(), std::to_string(star.getrelation_id())});
    }
    _pendingRows = rows;
    const unsigned long long rewrite = ++_rewrites;
    const std::weak_ptr<int> alive = _alive;
    rewriteOnWorker(BaseDB::getInstance()->getPath(), rows, [this, alive, rewrite](int result, BaseDB::Rows ranked) {
        if (alive.lock())
            landRewrite(rewrite, result, std::move(ranked));
    });
    // Until the rewrite lands the list stays as it was, with the player placed in it.
    addUserRangking();
}

void TopStarsDB::landRewrite(unsigned long long rewrite, int result, BaseDB::Rows ranked) {
    // A newer rewrite is on its way: its landing decides.
    if (rewrite != _rewrites)
        return;
    _pendingRows.reset();
    _writeResult = result;
    if (result != 0) {
        ENGINE_LOGW(kTag, "the ranking could not be rewritten (%d), keeping yesterday's", result);
        return;
    }
    _stars.clear();
    for (const BaseDB::Row& row : ranked)
        _stars.push_back(starOf(row));
    addUserRangking();
}

void TopStarsDB::addUserRangking() {
    UserDB* user = UserDB::getInstance();
    auto me = std::make_shared<TopStarsData>();
    me->setid(0);
    me->setname(user->getUserData()->getname());
    me->setclouthes(user->getUserData()->getclothes());
    me->setfans(user->getFans());
    me->setpre_rank(settings()->getInt(GameManager::useKey(kPlaceKey), 0));
    me->setsex(true);
    size_t at = 0;
    while (at < _stars.size() && _stars[at]->getfans() >= me->getfans())
        ++at;
    _stars.insert(_stars.begin() + static_cast<std::ptrdiff_t>(at), me);
    for (size_t place = 0; place < _stars.size(); ++place) {
        const long long gained = static_cast<long long>(_stars[place]->getpre_rank()) - static_cast<long long>(place);
        _stars[place]->setpre_rank(static_cast<int>(std::max<long long>(gained, INT_MIN)));
    }
}

int TopStarsDB::getRank(const Stars& stars) const {
    const int fans = UserDB::getInstance()->getFans();
    int rank = 1;
    for (const std::shared_ptr<TopStarsData>& star : stars) {
        if (star->getfans() > fans)
            ++rank;
    }
    return rank;
}

std::unique_ptr<TopStarsData> TopStarsDB::getStarDataByName(const std::string& name) {
    BaseDB::Row row;
    if (_pendingRows) {
        // The first in table order, as the query would find it once the rows are written.
        for (const std::vector<std::string>& cells : *_pendingRows) {
            if (cells.size() > kNameCell && cells[kNameCell] == name) {
                row = rowOf(cells);
                break;
            }
        }
    } else {
        row = BaseDB::getInstance()->getOne(kTable, {{"name", name}});
    }
    if (row.empty())
        return nullptr;
    auto star = std::make_unique<TopStarsData>(*starOf(row));
    star->setrelation_id(0);
    return star;
}

// --- fan levels ---

bool TopStarsDB::inLevel(int fans, const int* bounds, int count, int i) {
    if (fans < 0 || i < 0 || i >= count)
        return false;
    if (i == 0)
        return fans <= bounds[0];
    if (i == count - 1)
        return fans > bounds[count - 2];
    return fans > bounds[i - 1] && fans <= bounds[i];
}

std::string TopStarsDB::getFansLv(int fans) const {
    const Rules rules;
    const int level = rules.first(fans);
    return level < 0 ? std::string("F") : rules.list[static_cast<size_t>(level)]->rule();
}

int TopStarsDB::getFansLvValue(int fans) const {
    const Rules rules;
    for (int i = rules.count() - 1; i >= 0; --i) {
        if (rules.has(fans, i))
            return rules.list[static_cast<size_t>(i)]->id();
    }
    return 0;
}

int TopStarsDB::getNextFans(const std::string& level) const {
    size_t position = 0;
    for (size_t i = 0; i < sizeof kLevelNames / sizeof kLevelNames[0]; ++i) {
        if (level == kLevelNames[i])
            position = i;
    }
    const Rules rules;
    if (rules.list.empty()) {
        ENGINE_LOGW(kTag, "----TopStarsDB::getNextFans---not find fansLvRule");
        return 0;
    }
    return position < rules.bounds.size() ? rules.bounds[position] : 0;
}

float TopStarsDB::getFansRatio(int fans) const {
    const Rules rules;
    const int level = rules.first(fans);
    if (level < 0)
        return 0.0f;
    const int bound = rules.bounds[static_cast<size_t>(level)];
    // The last level has no upper bound; a bound of 0 holds only 0 fans, which have reached it.
    if (level == rules.count() - 1 || bound <= 0)
        return 100.0f;
    return static_cast<float>(fans) / static_cast<float>(bound) * 100.0f;
}
