#pragma once
// SQLite access: the main content database, open for the run, and side databases opened per query.
//
//   Connection   getInstance, openDB_Main, closeDB_Main, getPath
//   Side files   executeSql, quickCheck, useWriteAheadLog
//   Files        removeDatabase
//   Queries      getTalbeRowCount, getFieldVecByFiled, getValueById, getRowById, getOne, getMore; textOf, intOf
//   Keeping      contentStamp (what a reader keeps of the content is good while it holds)
//   Changes      insert (rows / one row), update, del, resetDB
//   Snapshot     getGostStr
//
// Every value goes into SQL as a bound parameter; table and column names are constants of the calling
// code and never come from outside. Engine thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct BaseDBStatements;

class BaseDB {
public:
    using Row = std::map<std::string, std::string>; // column name -> field text
    using Rows = std::vector<Row>;                  // in the order SQLite returns them
    using Column = std::vector<std::string>;
    using Values = std::map<std::string, std::string>; // column name -> value (bound as text)
    // Result table of `executeSql`: column names first, then the rows; row and column counts.
    using TableCallback = std::function<void(char** table, int& rows, int& columns)>;

    // The one object for the run, on the main content database of the current database version.
    static BaseDB* getInstance();

    // Follows the current database version: the file is (re)opened when the version's path changes.
    BaseDB();
    // On a fixed file.
    explicit BaseDB(std::string path);
    ~BaseDB();
    BaseDB(const BaseDB&) = delete;
    BaseDB& operator=(const BaseDB&) = delete;

    // Opens the main database when none is open (or when the path moved); never creates the file.
    // Returns whether a connection is open afterwards. A failed open is logged once per path.
    bool openDB_Main();
    void closeDB_Main();
    // No effect; kept for the stores that bracket their queries with them.
    void openDB() {}
    void closeDB() {}
    // The file the main connection is (or would be) open on.
    const std::string& getPath() const { return _path; }

    // Opens `path` (created when missing), runs `sql` and hands the result table to `callback`.
    // False (and one log line) when the query fails; the callback is then not called.
    static bool executeSql(const std::string& path, const std::string& sql, const TableCallback& callback);
    // `executeSql` for each query in order over one connection: one open and one schema read for all. A query
    // that fails is logged and its callback not called; the others still run. False when any failed.
    using Query = std::pair<std::string, TableCallback>;
    static bool executeSqls(const std::string& path, const std::vector<Query>& queries);
    // Whether `path` is a database that opens read-only and passes SQLite's quick check (a downloaded file
    // before it is taken into use). Never creates the file. Any thread: it uses a connection of its own.
    static bool quickCheck(const std::string& path);
    // The same, and the file holds a table of each name in `tables`.
    static bool quickCheck(const std::string& path, const std::vector<std::string>& tables);
    // Puts the file at `path` into write-ahead-log mode, which it keeps: the switch syncs the file and removes its
    // journal, so it belongs where the file is installed, not in the first open on the engine thread. Never
    // creates the file; no other connection may be open on it. True when the file is in that mode. Any thread.
    static bool useWriteAheadLog(const std::string& path);

    // Removes a database file together with the files SQLite keeps beside it (the write-ahead log, its shared
    // memory, a rollback journal): left behind, a log or journal would be played into the next file of that name.
    // No connection may be open on it. True when none of them is left (none there is fine). Any thread.
    static bool removeDatabase(const std::string& path);

    // Rows of the table; 0 when the query fails.
    int getTalbeRowCount(const std::string& table);
    // `column` of every row where `whereColumn` = `whereValue`; {"error"} when the query fails.
    Column getFieldVecByFiled(const std::string& table, const std::string& whereColumn, const std::string& whereValue,
                              const std::string& column);
    // `column` of the row with that id; "null" when there is no row or the field is "" or " ";
    // "error" when the query fails.
    std::string getValueById(const std::string& table, int id, const std::string& column);
    // The row with that id into `row` (left empty when there is none); false when the query fails.
    bool getRowById(const std::string& table, int id, Row& row);
    // The first row matching every condition (at least one); empty when none or on failure.
    Row getOne(const std::string& table, const Values& conditions);
    // Every row matching every condition (all rows for none); empty on failure.
    Rows getMore(const std::string& table, const Values& conditions);
    // The same, ordered by `orderColumn`, descending when `ascending` is false.
    Rows getMore(const std::string& table, const Values& conditions, const std::string& orderColumn, bool ascending);
    // A field of a row: its text (empty when the row has no such column), or that text read the way `atoi`
    // reads it (0 when missing or not a number).
    static std::string textOf(const Row& row, const char* column);
    static int intOf(const Row& row, const char* column);

    // Replaces the whole table by `rows` (cells in `columns` order) in one transaction: on the first failure
    // everything is rolled back and that SQLite code returned; 0 on success. A cell that reads whole as a
    // number goes in as an integer or a real (so a column without a declared type sorts it as a number), any
    // other cell as text.
    int insert(const std::string& table, const std::vector<std::string>& columns,
               const std::vector<std::vector<std::string>>& rows);
    // Inserts one row; returns the SQLite result code.
    int insert(const std::string& table, const Values& values);
    // Sets `values` on the rows matching `conditions` (at least one); returns the number of rows changed.
    int update(const std::string& table, const Values& values, const Values& conditions);
    // Deletes the rows matching every condition of both maps; refuses (SQLITE_MISUSE) when both are empty.
    int del(const std::string& table, const Values& conditions, const Values& moreConditions);
    // Puts the player's local rows back to a new player's values. Failed statements are logged.
    void resetDB();

    // Changes whenever what this object reads may have changed: a connection opened or closed (a new file, after a
    // database version change or a download put in place), or a write through any BaseDB of the process or through
    // executeSql(s) (any thread). A reader may keep rows it read for as long as the stamp it read them under is
    // current. Follows the version as any query does.
    unsigned long contentStamp();

    // A script of UPDATE statements that would put the current player rows back (values quoted).
    std::string getGostStr();

private:
    sqlite3* connection();

    std::string _path;
    sqlite3* _db = nullptr;
    bool _followVersion = false;
    unsigned long _stamp = 0;
    std::string _failedPath; // last path whose open failed, so the failure is logged once
    // The queries' statements prepared on the connection, kept by their SQL: a query asked again is only
    // reset and bound. Finalized before the connection closes.
    std::unique_ptr<BaseDBStatements> _statements;
};
