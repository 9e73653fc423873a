#include "src/store/BaseDB.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <utility>

#include <sqlite3.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "src/res/ResPathManager.h"

// Statements of the main connection not in use, by their SQL.
struct BaseDBStatements {
    std::unordered_map<std::string, sqlite3_stmt*> idle;

    ~BaseDBStatements() { clear(); }
    void clear() {
        for (const auto& kept : idle)
            sqlite3_finalize(kept.second);
        idle.clear();
    }
};

namespace {

const char* const kTag = "BaseDB";

// How long a connection waits for another one's write to end before its own fails as busy. The main database has
// a second writer, the star ranking's rewrite on a worker, whose transaction takes a few milliseconds: a write that
// meets it waits that long rather than being lost.
constexpr int kBusyTimeoutMs = 2000;

// Opens a connection as sqlite3_open_v2 does. SQLite's global memory accounting takes one mutex on every
// allocation and free, so the engine thread would queue behind any worker running a query; nothing here reads
// those figures (sqlite3_memory_used, a heap limit), so it is turned off, before the first open initializes
// SQLite. Every connection of the game opens through here.
int openConnection(const std::string& path, sqlite3** db, int flags) {
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured; // SQLITE_MISUSE when something else initialized SQLite first: the accounting stays on
    return sqlite3_open_v2(path.c_str(), db, flags, nullptr);
}

// How a statement binds its parameters: all as text, or table cells, which are numbers when they read as one.
enum class Binding { Text, Cells };

// A cell that reads whole as a double (white space around it allowed), as a number: digits with an optional
// sign are an integer while they fit in 64 bits, anything else a real; as SQLite reads an unquoted literal.
bool bindNumber(sqlite3_stmt* stmt, int index, const std::string& cell, int& rc) {
    std::istringstream in(cell);
    in.imbue(std::locale::classic());
    double real = 0;
    if (!(in >> real) || !(in >> std::ws).eof()) {
        return false;
    }
    const size_t begin = cell.find_first_not_of(" \t\n\v\f\r");
    const std::string number = cell.substr(begin, cell.find_last_not_of(" \t\n\v\f\r") + 1 - begin);
    const size_t digits = number[0] == '+' || number[0] == '-' ? 1 : 0;
    if (number.find_first_not_of("0123456789", digits) == std::string::npos) {
        errno = 0;
        const long long integer = std::strtoll(number.c_str(), nullptr, 10);
        if (errno != ERANGE) {
            rc = sqlite3_bind_int64(stmt, index, integer);
            return true;
        }
    }
    rc = sqlite3_bind_double(stmt, index, real);
    return true;
}

// One prepared statement with its parameters; finalized on scope exit, or reset and handed back to `kept` when
// it came from there (a statement of the same SQL in use meanwhile is prepared anew).
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, const std::vector<std::string>& params,
              Binding binding = Binding::Text, BaseDBStatements* kept = nullptr) {
        if (db == nullptr) {
            _rc = SQLITE_CANTOPEN;
            return;
        }
        if (kept != nullptr) {
            _kept = kept;
            _sql = sql;
            auto it = kept->idle.find(sql);
            if (it != kept->idle.end()) {
                _stmt = it->second;
                kept->idle.erase(it);
            }
        }
        if (_stmt == nullptr)
            _rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                                     kept != nullptr ? SQLITE_PREPARE_PERSISTENT : 0, &_stmt, nullptr);
        if (_rc != SQLITE_OK) {
            ENGINE_LOGE(kTag, "query failed (%d): %s: %s", _rc, sql.c_str(), sqlite3_errmsg(db));
        }
        for (size_t i = 0; _rc == SQLITE_OK && i < params.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            if (binding == Binding::Cells && bindNumber(_stmt, index, params[i], _rc)) {
                continue;
            }
            _rc =
                sqlite3_bind_text(_stmt, index, params[i].data(), static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
        }
    }
    ~Statement() {
        if (_kept != nullptr && _stmt != nullptr) {
            sqlite3_reset(_stmt);
            sqlite3_clear_bindings(_stmt);
            if (_kept->idle.emplace(_sql, _stmt).second)
                return;
        }
        sqlite3_finalize(_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return _rc == SQLITE_OK || _rc == SQLITE_DONE || _rc == SQLITE_ROW; }
    int code() const { return _rc == SQLITE_DONE || _rc == SQLITE_ROW ? SQLITE_OK : _rc; }

    // Steps once; true while a row is there.
    bool next() {
        if (_stmt == nullptr || !ok()) {
            return false;
        }
        _rc = sqlite3_step(_stmt);
        return _rc == SQLITE_ROW;
    }
    // Runs to the end; the SQLite code (0 on success).
    int run() {
        while (next()) {
        }
        return code();
    }
    int columns() const { return sqlite3_column_count(_stmt); }
    std::string name(int i) const { return sqlite3_column_name(_stmt, i); }
    // The field as text; SQL NULL reads as the empty text.
    std::string text(int i) const {
        const unsigned char* t = sqlite3_column_text(_stmt, i);
        return t == nullptr
                   ? std::string()
                   : std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(_stmt, i)));
    }
    BaseDB::Row row() const {
        BaseDB::Row r;
        for (int i = 0; i < columns(); ++i) {
            r.emplace(name(i), text(i));
        }
        return r;
    }

private:
    sqlite3_stmt* _stmt = nullptr;
    int _rc = SQLITE_OK;
    BaseDBStatements* _kept = nullptr;
    std::string _sql;
};

// "a=? AND b=?" with the values appended to `params`, in the map's key order.
std::string conditionList(const BaseDB::Values& conditions, const char* joiner, std::vector<std::string>& params) {
    std::string out;
    for (const auto& [column, value] : conditions) {
        if (!out.empty()) {
            out += joiner;
        }
        out += column + "=?";
        params.push_back(value);
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts, const char* joiner) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        out += (i == 0 ? "" : joiner) + parts[i];
    }
    return out;
}

// A value as an SQL string literal, quotes doubled (only for the snapshot script's text).
std::string quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out + "'";
}

const std::string& field(const BaseDB::Row& row, const char* column) {
    static const std::string kEmpty;
    auto it = row.find(column);
    return it == row.end() ? kEmpty : it->second;
}

int execPlain(sqlite3* db, const char* sql) {
    if (db == nullptr) {
        return SQLITE_CANTOPEN;
    }
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        ENGINE_LOGE(kTag, "statement failed (%d): %s: %s", rc, sql, error != nullptr ? error : "");
    }
    sqlite3_free(error);
    return rc;
}

// Runs `body` between "begin;" and "commit;"; rolls back when it returns an error code.
template <class Body> int inTransaction(sqlite3* db, Body body) {
    int rc = execPlain(db, "begin;");
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = body();
    if (rc != SQLITE_OK) {
        execPlain(db, "rollback;");
        return rc;
    }
    rc = execPlain(db, "commit;");
    if (rc != SQLITE_OK) {
        execPlain(db, "rollback;");
    }
    return rc;
}

// Writes through any object or side connection of this process, on any thread: what a reader kept from a database
// may be out of date once this moves.
std::atomic<unsigned long>& committed() {
    static std::atomic<unsigned long> count{0};
    return count;
}

// Counts a write once it is over (committed or not), so no reader keeps what it read while the write ran.
struct CountsWrite {
    CountsWrite() = default;
    CountsWrite(const CountsWrite&) = delete;
    CountsWrite& operator=(const CountsWrite&) = delete;
    ~CountsWrite() { ++committed(); }
};

// The main database keeps a write-ahead log and commits without syncing it (synchronous=NORMAL): a commit on the
// engine thread only writes the log. After each commit a worker syncs the log on a connection of its own, so the
// commit is on the device shortly after without a frame waiting; a crash of the process loses no commit, a power
// cut at most the commits of that moment, and the database stays whole. Once the log holds kCheckpointFrames
// pages the worker also copies it into the file (a passive checkpoint: it syncs the log and the file and never
// blocks the engine's readers or writers), as SQLite's own checkpoint would, but off the committing thread. The
// commit that then starts the log anew syncs its header on its own thread: once per that many pages, and at the
// first commit of a run. One worker at a time; requests meanwhile coalesce per file.
class LogSyncer {
public:
    static constexpr int kCheckpointFrames = 1000;

    static void request(const std::string& path, bool checkpoint) {
        std::lock_guard<std::mutex> lock(mutex());
        auto [it, added] = wanted().emplace(path, checkpoint);
        if (!added) { // its sync has not started yet: it takes this request along
            it->second = it->second || checkpoint;
            return;
        }
        ++unsynced();
        worker().post([path] {
            std::unique_lock<std::mutex> taken(mutex());
            const auto wantedNow = wanted().find(path);
            const bool withCheckpoint = wantedNow->second;
            wanted().erase(wantedNow);
            taken.unlock();
            syncLog(path, withCheckpoint);
            taken.lock();
            if (--unsynced() == 0)
                idle().notify_all();
        });
    }
    // Until the worker has nothing left (a connection going away, at exit or a reset).
    static void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex());
        idle().wait(lock, [] { return unsynced() == 0; });
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& idle() {
        static std::condition_variable cv;
        return cv;
    }
    static std::map<std::string, bool>& wanted() {
        static std::map<std::string, bool> paths; // path -> a checkpoint wanted too; one sync posted for each
        return paths;
    }
    static int& unsynced() {
        static int count = 0; // syncs posted and not yet done
        return count;
    }
    static engine::SerialWorker& worker() {
        static engine::SerialWorker* serial = new engine::SerialWorker(); // never destroyed: posted to at exit
        return *serial;
    }
    static void syncLog(const std::string& path, bool checkpoint) {
        sqlite3* db = nullptr;
        int rc = openConnection(path, &db, SQLITE_OPEN_READWRITE);
        // A fresh connection opens the log only once it reads.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "PRAGMA schema_version;", nullptr, nullptr, nullptr);
        sqlite3_file* log = nullptr;
        if (rc == SQLITE_OK)
            rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
        if (rc == SQLITE_OK && log != nullptr && log->pMethods != nullptr)
            rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
        if (rc == SQLITE_OK && checkpoint)
            rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK)
            ENGINE_LOGW(kTag, "syncing the log of %s failed: %s", path.c_str(),
                        db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
    }
};

// Called on the committing thread after each commit to the log, with the pages it holds; replaces the automatic
// checkpoint, which would sync on that thread.
int afterCommit(void* owner, sqlite3*, const char*, int frames) {
    LogSyncer::request(static_cast<const BaseDB*>(owner)->getPath(), frames >= LogSyncer::kCheckpointFrames);
    return SQLITE_OK;
}

} // namespace

BaseDB* BaseDB::getInstance() {
    return engine::processSingleton<BaseDB>();
}

BaseDB::BaseDB()
    : _path(ResPathManager::getInstance()->getLocResDBPath()), _followVersion(true),
      _statements(std::make_unique<BaseDBStatements>()) {
    openDB_Main();
}

BaseDB::BaseDB(std::string path) : _path(std::move(path)), _statements(std::make_unique<BaseDBStatements>()) {
    openDB_Main();
}

BaseDB::~BaseDB() {
    LogSyncer::waitIdle();
    closeDB_Main();
}

bool BaseDB::openDB_Main() {
    if (_followVersion) {
        std::string current = ResPathManager::getInstance()->getLocResDBPath();
        if (current != _path) {
            closeDB_Main();
            _path = std::move(current);
        }
    }
    if (_db != nullptr) {
        return true;
    }
    ++_stamp;
    // A missing file stays missing: creating it would leave an empty database that shadows the download.
    int rc = openConnection(_path, &_db, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) {
        if (_failedPath != _path) {
            ENGINE_LOGE(kTag, "can not open the content database %s: %s", _path.c_str(),
                        _db != nullptr ? sqlite3_errmsg(_db) : sqlite3_errstr(rc));
            _failedPath = _path;
        }
        sqlite3_close(_db);
        _db = nullptr;
        return false;
    }
    _failedPath.clear();
    sqlite3_busy_timeout(_db, kBusyTimeoutMs);
    // Kept in the file once set, which its install does (`useWriteAheadLog`): then this only reads the mode. A
    // file that cannot take the log (read-only) keeps its rollback journal.
    sqlite3_exec(_db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    execPlain(_db, "PRAGMA synchronous=NORMAL;");
    sqlite3_wal_hook(_db, afterCommit, this);
    return true;
}

void BaseDB::closeDB_Main() {
    if (_statements)
        _statements->clear();
    if (_db != nullptr) {
        sqlite3_close(_db);
        _db = nullptr;
        ++_stamp;
    }
}

unsigned long BaseDB::contentStamp() {
    openDB_Main();
    return _stamp + committed().load();
}

sqlite3* BaseDB::connection() {
    openDB_Main();
    return _db;
}

bool BaseDB::executeSql(const std::string& path, const std::string& sql, const TableCallback& callback) {
    return executeSqls(path, {{sql, callback}});
}

bool BaseDB::executeSqls(const std::string& path, const std::vector<Query>& queries) {
    sqlite3* db = nullptr;
    // Opening may create the database.
    const int opened = openConnection(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    engine::FileUtils::invalidateLookup(path);
    if (opened != SQLITE_OK) {
        ENGINE_LOGE(kTag, "execute sql error!!   sql=%s   errorMsg=%s", queries.empty() ? "" : queries[0].first.c_str(),
                    db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    bool all = true;
    for (const auto& [sql, callback] : queries) {
        char** table = nullptr;
        int rows = 0;
        int columns = 0;
        char* error = nullptr;
        if (sqlite3_get_table(db, sql.c_str(), &table, &rows, &columns, &error) != SQLITE_OK) {
            ENGINE_LOGE(kTag, "execute sql error!!   sql=%s   errorMsg=%s", sql.c_str(), error != nullptr ? error : "");
            sqlite3_free(error);
            sqlite3_free_table(table);
            all = false;
            continue;
        }
        if (callback)
            callback(table, rows, columns);
        sqlite3_free_table(table);
    }
    sqlite3_close(db);
    ++committed(); // the queries may have written
    return all;
}

namespace {

// Opens `path` with `flags` (never creating it) on a connection of its own and runs `pragma`: true when its first
// cell reads `answer`. Otherwise logs the path with `unopened`, or with `refused` and SQLite's message.
bool pragmaAnswers(const std::string& path, int flags, const char* pragma, const char* answer, const char* unopened,
                   const char* refused) {
    sqlite3* db = nullptr;
    if (openConnection(path, &db, flags) != SQLITE_OK) {
        ENGINE_LOGW(kTag, "%s %s", path.c_str(), unopened);
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    bool answered = false;
    if (sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* cell = sqlite3_column_text(statement, 0);
        answered = cell != nullptr && std::string(reinterpret_cast<const char*>(cell)) == answer;
    }
    sqlite3_finalize(statement);
    if (!answered)
        ENGINE_LOGW(kTag, "%s %s: %s", path.c_str(), refused, sqlite3_errmsg(db));
    // The last connection closing on a file in write-ahead-log mode takes the log in and removes it and its
    // shared memory.
    sqlite3_close(db);
    return answered;
}

} // namespace

bool BaseDB::quickCheck(const std::string& path) {
    return pragmaAnswers(path, SQLITE_OPEN_READONLY, "PRAGMA quick_check", "ok", "does not open as a database",
                         "fails the quick check");
}

bool BaseDB::quickCheck(const std::string& path, const std::vector<std::string>& tables) {
    if (!quickCheck(path))
        return false;
    sqlite3* db = nullptr;
    if (openConnection(path, &db, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    bool all = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &statement,
                                  nullptr) == SQLITE_OK;
    for (const std::string& table : tables) {
        if (!all)
            break;
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        all = sqlite3_step(statement) == SQLITE_ROW;
        if (!all)
            ENGINE_LOGW(kTag, "%s holds no table %s", path.c_str(), table.c_str());
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return all;
}

bool BaseDB::useWriteAheadLog(const std::string& path) {
    return pragmaAnswers(path, SQLITE_OPEN_READWRITE, "PRAGMA journal_mode=WAL", "wal",
                         "does not open for the log switch", "stays out of write-ahead-log mode");
}

namespace {

// Removes `path`; true when it is gone (or was never there).
bool removeFile(const std::string& path) {
    const bool gone = ::unlink(path.c_str()) == 0 || errno == ENOENT;
    const int savedErrno = errno;
    engine::FileUtils::invalidateLookup(path);
    errno = savedErrno;
    if (gone)
        return true;
    ENGINE_LOGW(kTag, "cannot remove %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

} // namespace

bool BaseDB::removeDatabase(const std::string& path) {
    // The file first: a log without its database is never played into anything.
    bool all = removeFile(path);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        all = removeFile(path + suffix) && all;
    return all;
}

int BaseDB::getTalbeRowCount(const std::string& table) {
    Statement st(connection(), "SELECT * FROM " + table, {}, Binding::Text, _statements.get());
    int count = 0;
    while (st.next()) {
        ++count;
    }
    return st.ok() ? count : 0;
}

BaseDB::Column BaseDB::getFieldVecByFiled(const std::string& table, const std::string& whereColumn,
                                          const std::string& whereValue, const std::string& column) {
    Statement st(connection(), "select " + column + " from " + table + " where " + whereColumn + "=?", {whereValue},
                 Binding::Text, _statements.get());
    Column out;
    while (st.next()) {
        out.push_back(st.text(0));
    }
    if (!st.ok()) {
        return {"error"};
    }
    return out;
}

std::string BaseDB::getValueById(const std::string& table, int id, const std::string& column) {
    Column values = getFieldVecByFiled(table, "id", std::to_string(id), column);
    if (values.empty() || values[0].empty() || values[0] == " ") {
        return "null";
    }
    return values[0];
}

bool BaseDB::getRowById(const std::string& table, int id, Row& row) {
    Statement st(connection(), "select * from " + table + " where id=?", {std::to_string(id)}, Binding::Text,
                 _statements.get());
    row = st.next() ? st.row() : Row();
    return st.ok();
}

BaseDB::Row BaseDB::getOne(const std::string& table, const Values& conditions) {
    std::vector<std::string> params;
    std::string sql = "select * from " + table + " where " + conditionList(conditions, " AND ", params);
    Statement st(connection(), sql, params, Binding::Text, _statements.get());
    return st.next() ? st.row() : Row();
}

BaseDB::Rows BaseDB::getMore(const std::string& table, const Values& conditions) {
    return getMore(table, conditions, std::string(), true);
}

BaseDB::Rows BaseDB::getMore(const std::string& table, const Values& conditions, const std::string& orderColumn,
                             bool ascending) {
    std::vector<std::string> params;
    std::string sql = "select * from " + table;
    if (!conditions.empty()) {
        sql += " where " + conditionList(conditions, " AND ", params);
    }
    if (!orderColumn.empty()) {
        sql += " order by " + orderColumn;
        if (!ascending) {
            sql += " DESC ";
        }
    }
    Statement st(connection(), sql, params, Binding::Text, _statements.get());
    Rows out;
    while (st.next()) {
        out.push_back(st.row());
    }
    return st.ok() ? out : Rows();
}

std::string BaseDB::textOf(const Row& row, const char* column) {
    return field(row, column);
}

int BaseDB::intOf(const Row& row, const char* column) {
    return std::atoi(field(row, column).c_str());
}

int BaseDB::insert(const std::string& table, const std::vector<std::string>& columns,
                   const std::vector<std::vector<std::string>>& rows) {
    sqlite3* db = connection();
    if (db == nullptr) {
        return SQLITE_CANTOPEN;
    }
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        marks += i == 0 ? "?" : ",?";
    }
    const std::string sql = "INSERT INTO " + table + "(" + joined(columns, ",") + ") VALUES (" + marks + ")";
    const CountsWrite counted;
    return inTransaction(db, [&] {
        int rc = Statement(db, "DELETE FROM " + table, {}).run();
        for (size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
            // A row must fill every column: a short one would quietly store NULLs.
            if (rows[i].size() != columns.size()) {
                ENGINE_LOGE(kTag, "insert into %s: row %zu has %zu cells for %zu columns", table.c_str(), i,
                            rows[i].size(), columns.size());
                rc = SQLITE_RANGE;
                break;
            }
            rc = Statement(db, sql, rows[i], Binding::Cells).run();
            if (rc != SQLITE_OK) {
                ENGINE_LOGE(kTag, "insert into %s failed at row %zu (%d): %s", table.c_str(), i, rc,
                            sqlite3_errmsg(db));
            }
        }
        return rc;
    });
}

int BaseDB::insert(const std::string& table, const Values& values) {
    sqlite3* db = connection();
    if (db == nullptr) {
        return SQLITE_CANTOPEN;
    }
    std::vector<std::string> names;
    std::vector<std::string> params;
    std::string marks;
    for (const auto& [column, value] : values) {
        names.push_back(column);
        params.push_back(value);
        marks += marks.empty() ? "?" : ",?";
    }
    const std::string sql = "INSERT INTO " + table + " (" + joined(names, ",") + ") VALUES (" + marks + ")";
    const CountsWrite counted;
    return inTransaction(db, [&] { return Statement(db, sql, params).run(); });
}

int BaseDB::update(const std::string& table, const Values& values, const Values& conditions) {
    sqlite3* db = connection();
    if (db == nullptr || values.empty() || conditions.empty()) {
        return 0;
    }
    std::vector<std::string> params;
    std::string assignments = conditionList(values, " , ", params);
    std::string sql =
        "UPDATE " + table + " set " + assignments + " where " + conditionList(conditions, " AND ", params);
    int changed = 0;
    const CountsWrite counted;
    int rc = inTransaction(db, [&] {
        int code = Statement(db, sql, params).run();
        changed = code == SQLITE_OK ? sqlite3_changes(db) : 0;
        return code;
    });
    return rc == SQLITE_OK ? changed : 0;
}

int BaseDB::del(const std::string& table, const Values& conditions, const Values& moreConditions) {
    Values all = conditions;
    all.insert(moreConditions.begin(), moreConditions.end());
    if (all.empty()) {
        ENGINE_LOGE(kTag, "refusing to delete every row of %s without a condition", table.c_str());
        return SQLITE_MISUSE;
    }
    std::vector<std::string> params;
    std::string sql = "DELETE FROM " + table + " where " + conditionList(all, " AND ", params);
    const CountsWrite counted;
    return Statement(connection(), sql, params).run();
}

void BaseDB::resetDB() {
    static const char* const kStatements[] = {
        "begin;",
        "update 'user' SET id=0,name='',money=200,stamina=15,kvalue=20,level=1,exp=0,star=0,heart=0,max_exp=50,"
        "cur_scene_id=13,cur_main_task_id=1,cur_child_task_id=-1,clothes='0,117,2,74,17,5,122,58',"
        "stamina_time=1419070014,des='';",
        "update 'relation_person' SET relation_type=0;",
        "update 'location' SET record='';",
        "delete from feed;",
        "update achievements SET level=0,progress=0;",
        "commit;",
    };
    sqlite3* db = connection();
    if (db == nullptr) {
        ENGINE_LOGE(kTag, "reset of the player rows skipped: no content database at %s", _path.c_str());
        return;
    }
    const CountsWrite counted;
    for (const char* sql : kStatements) {
        execPlain(db, sql);
    }
}

std::string BaseDB::getGostStr() {
    std::string script;
    for (const Row& row : getMore("location", {})) {
        const std::string& record = field(row, "record");
        if (!record.empty()) {
            script +=
                "UPDATE location SET record = " + quoted(record) + " WHERE id = " + quoted(field(row, "id")) + ";";
        }
    }
    Row user = getOne("user", {{"id", "0"}});
    if (!user.empty()) {
        std::vector<std::string> sets;
        for (const auto& [column, value] : user) {
            sets.push_back(column + " = " + quoted(value) + " ");
        }
        script += "UPDATE user SET " + joined(sets, ",") + "where id = '0';";
    }
    for (const Row& row : getMore("relation_person", {})) {
        const std::string& type = field(row, "relation_type");
        if (type != "0") {
            script += "UPDATE relation_person SET relation_type = " + quoted(type) +
                      " WHERE id = " + quoted(field(row, "id")) + ";";
        }
    }
    for (const Row& row : getMore("feed", {})) {
        const std::string& have = field(row, "haveFeed");
        if (have == "0") {
            script += "UPDATE feed SET haveFeed = " + quoted(have) + " WHERE id = " + quoted(field(row, "id")) + ";";
        }
    }
    ENGINE_LOGI(kTag, "%s", script.c_str());
    return script;
}
