/*
 * Exercises the content database layer on a real SQLite file, copied afresh for each test by the
 * fixture, which also sets the version that selects the file. Most checks go through the shared
 * instance, while direct SQL and raw SQLite connections play the part of other users of the same
 * file. To see where the device is waited on, a recording layer is put between SQLite and its
 * default file layer; it has to exist before the connection opens and outlive it. Work handed to
 * worker threads is waited for before its effects are checked, and again before the shared state
 * is reset.
 */
#include "src/store/BaseDB.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "src/res/ResPathManager.h"
#include "tests/support/TestFolder.h"

namespace {

using testing_support::pathExists;

// A writable path holding a fresh copy of the sample content database, version 1.
class BaseDBTest : public ::testing::Test {
protected:
    // The file is copied before the version is set, so that version 1 already names an existing
    // database when a test first queries. A failed copy is fatal here, and the test body is then
    // skipped instead of running against nothing.
    void SetUp() override {
        writable = folder.path;
        engine::FileUtils::getInstance()->setWritablePath(writable);
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writable + "data_1.db3"));
        ResPathManager::getInstance()->setDBVersion("1");
    }
    // Workers are drained first because a commit can leave a log sync queued; resetting while that
    // job still ran would take the shared objects away under it. The wait is bounded at five
    // seconds, so a stuck job cannot hang the run.
    void TearDown() override {
        engine::Workers::waitIdle(std::chrono::milliseconds(5000));
        engine::ResetRegistry::resetAll();
    }
    bool logged(const std::string& fragment) const { return folder.logged(fragment); }

    testing_support::TestFolder folder;
    // File names are appended to this directly, so the folder path has to end with a separator for
    // the files to land inside it.
    std::string writable;
};

// The default file layer of SQLite, recording each sync with its file and thread.
class SyncRecorder {
public:
    struct Sync {
        std::string file;
        std::thread::id thread;
    };
    // Starts from a copy of the default layer, so deleting, path handling, time and the rest keep
    // the original functions, and only opening a file is replaced. Connections opened before this
    // point keep the layer they were opened with and are not recorded.
    SyncRecorder() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "sync-recorder";
        // SQLite allocates this many bytes for each open file. The wrapper comes first and the
        // real layer's own object follows it in the same block: with 8-byte pointers File takes 32
        // bytes, so the real object starts 32 bytes in.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = open;
        // The second argument makes this the default layer, so connections that name no layer open
        // their files through it. SQLite keeps the pointer, not a copy, so the recorder must stay
        // where it is while registered.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Puts the original layer back as the default. A connection still open at this point would go
    // on using vfs_ and wrapped_ after they are gone, so connections have to be closed first.
    ~SyncRecorder() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // Returns a copy taken under the lock, because a worker may append a sync while the caller
    // walks the list.
    std::vector<Sync> syncs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return syncs_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        syncs_.clear();
    }

private:
    // The base must stay the first member: SQLite only knows the sqlite3_file pointer, and of()
    // casts that same address back to File.
    struct File {
        sqlite3_file base;
        // Points into the same allocation, just behind this struct, so it is never freed on its
        // own.
        sqlite3_file* real;
        SyncRecorder* owner;
        // Held by pointer because SQLite hands over raw memory and no constructor runs on it.
        // Allocated in open once the real file has its methods, and deleted in close.
        std::string* name;
    };
    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return of(f)->real; }

    // Opens the real file in the space behind the wrapper, then places the wrapper's method table
    // in front of it, so that later calls on the file arrive here first.
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<SyncRecorder*>(vfs->pAppData);
        File* file = of(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->owner = self;
        // SQLite calls xClose after a failed open too, if the methods are set. Leaving them null
        // until the real file has its own keeps close from running on a file with no name and
        // nothing to close.
        file->base.pMethods = nullptr;
        // The real layer gets its own vfs pointer, not the copy: pAppData in the copy holds the
        // recorder, while the default layer may keep data of its own in that field.
        const int rc = self->real_->xOpen(self->real_, name, file->real, flags, outFlags);
        // Tests the methods and not the result code, since a layer may fail and still set them.
        // Such a file must be closed, so it is wrapped like a successful one and the error code is
        // passed on.
        if (file->real->pMethods == nullptr)
            return rc;
        // SQLite passes a null name for temporary files, and a std::string cannot be built from
        // null; these are recorded under an empty name.
        file->name = new std::string(name != nullptr ? name : "");
        file->base.pMethods = &self->wrapped(file->real->pMethods->iVersion);
        return rc;
    }
    // Every other call goes straight to the real file.
    sqlite3_io_methods& wrapped(int version) {
        // One table serves all files, because each callback finds its real file through the
        // argument it is given. It is filled in again at each open.
        sqlite3_io_methods& m = wrapped_;
        // SQLite uses the shared-memory calls from version 2 on and the fetch calls from version 3
        // on. Passing on the real file's version keeps it from calling a forwarder whose real
        // counterpart does not exist.
        m.iVersion = version;
        m.xClose = close;
        m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), p, n, o);
        };
        m.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), p, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
        m.xSync = sync;
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
        m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* o) {
            return real(f)->pMethods->xCheckReservedLock(real(f), o);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return real(f)->pMethods->xFileControl(real(f), op, a);
        };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        m.xShmMap = [](sqlite3_file* f, int i, int s, int e, void volatile** p) {
            return real(f)->pMethods->xShmMap(real(f), i, s, e, p);
        };
        m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return real(f)->pMethods->xShmLock(real(f), o, n, fl);
        };
        m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
        return m;
    }
    // Closes the real file and frees the name, but not the File itself: that block belongs to
    // SQLite.
    static int close(sqlite3_file* f) {
        File* file = of(f);
        const int rc = file->real->pMethods->xClose(file->real);
        delete file->name;
        return rc;
    }
    // Notes the sync before it is carried out, so one that fails is listed as well. The lock
    // covers only the list and is released before the device is waited on, so a slow sync does not
    // hold up another thread's record.
    static int sync(sqlite3_file* f, int flags) {
        File* file = of(f);
        {
            std::lock_guard<std::mutex> lock(file->owner->mutex_);
            file->owner->syncs_.push_back({*file->name, std::this_thread::get_id()});
        }
        return file->real->pMethods->xSync(file->real, flags);
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods wrapped_{};
    std::mutex mutex_;
    std::vector<Sync> syncs_;
};

// A commit on the engine thread (the day's ranking rewrite, the log-out's reset) syncs nothing there: a worker
// then syncs the log, so the rows are on the device without a frame waiting.
TEST_F(BaseDBTest, CommitsSyncOffTheCallingThread) {
    // Created before the first query, so that the connection opens its files through the recorder.
    SyncRecorder recorder;
    BaseDB* db = BaseDB::getInstance();
    // The first commit of a run starts the log, whose header is synced where the commit runs.
    ASSERT_EQ(db->update("relation_person", {{"name", "Warm"}}, {{"id", "1001"}}), 1);
    // Lets the syncs caused by the warm-up commit finish, so that none of them arrives after the
    // clear below and is counted for the first case.
    ASSERT_TRUE(engine::Workers::waitIdle(std::chrono::milliseconds(5000)));
    // SQLite names the write-ahead log after the database file with "-wal" added.
    const std::string log = writable + "data_1.db3-wal";
    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<void()> check;
    } cases[] = {
        {"a list insert",
         [&] {
             EXPECT_EQ(db->insert("top_stars", {"id", "name"}, {{"1", "Ada"}, {"2", "Bo"}, {"3", "Cy"}}), 0);
         },
         [&] { EXPECT_EQ(db->getTalbeRowCount("top_stars"), 3); }},
        {"the reset", [&] { db->resetDB(); }, [&] { EXPECT_EQ(db->getTalbeRowCount("feed"), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        c.write();
        // A worker may already have synced by now, so the list need not be empty; what matters is
        // that no entry carries this thread's id.
        for (const SyncRecorder::Sync& s : recorder.syncs())
            EXPECT_NE(s.thread, std::this_thread::get_id()) << "synced " << s.file << " on the calling thread";
        ASSERT_TRUE(engine::Workers::waitIdle(std::chrono::milliseconds(5000)));
        bool logSynced = false;
        // Walks the list again once the workers are idle. A sync of the database file alone would
        // not do: the committed rows are in the log, so the log has to be among the synced files.
        for (const SyncRecorder::Sync& s : recorder.syncs()) {
            EXPECT_NE(s.thread, std::this_thread::get_id()) << s.file;
            logSynced = logSynced || s.file == log;
        }
        EXPECT_TRUE(logSynced) << "the commit is not on the device";
        c.check();
    }
    engine::ResetRegistry::resetAll(); // the connection goes before the recording layer
}

// The two header bytes SQLite keeps the journal mode in: 2 and 2 for the write-ahead log, 1 and 1 for a rollback
// journal; read from the file, without opening it as a database.
std::string journalBytes(const std::string& path) {
    const std::string bytes = testing_support::readFile(path);
    // Both bytes must exist, hence at least 20 bytes. Each is turned into a decimal number and the
    // two texts are joined, so 2 and 2 read as "22", not as a sum.
    return bytes.size() < 20 ? std::string("(short)") : std::to_string(bytes[18]) + std::to_string(bytes[19]);
}

// The mode is set where the file is installed: it is kept in the file, nothing is left beside it, and the game's
// first open then syncs nothing on its thread. A file that is no database, or is missing, stays as it was.
TEST_F(BaseDBTest, TheLogModeIsSetAtTheInstallAndTheFirstOpenSyncsNothing) {
    const std::string path = writable + "data_1.db3";
    // Forces rollback mode first, so that the change from "11" to "22" is the work of the call
    // under test and not the state of the sample file.
    ASSERT_TRUE(BaseDB::executeSql(path, "PRAGMA journal_mode=DELETE", nullptr));
    ASSERT_EQ(journalBytes(path), "11");
    EXPECT_TRUE(BaseDB::useWriteAheadLog(path));
    EXPECT_EQ(journalBytes(path), "22");
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(pathExists(path + suffix)) << suffix;
    EXPECT_TRUE(BaseDB::useWriteAheadLog(path)) << "a second switch is a no-op";
    EXPECT_EQ(journalBytes(path), "22");

    {
        // Created after the switch and before the first getInstance() of this test, so that what
        // it records comes from the open and the query, not from changing the mode.
        SyncRecorder recorder;
        EXPECT_EQ(BaseDB::getInstance()->getValueById("location", 10, "name"), "Maple Street");
        for (const SyncRecorder::Sync& s : recorder.syncs())
            EXPECT_NE(s.thread, std::this_thread::get_id()) << "the open synced " << s.file;
        engine::ResetRegistry::resetAll(); // the connection goes before the recording layer
    }

    // The stream is a temporary and closes at the end of the statement, so all 4096 bytes are in
    // the file before the next call reads it.
    std::ofstream(writable + "junk.db3", std::ios::binary) << std::string(4096, 'x');
    EXPECT_FALSE(BaseDB::useWriteAheadLog(writable + "junk.db3"));
    EXPECT_EQ(testing_support::readFile(writable + "junk.db3"), std::string(4096, 'x'));
    EXPECT_FALSE(BaseDB::useWriteAheadLog(writable + "missing.db3"));
    EXPECT_FALSE(pathExists(writable + "missing.db3"));
}

// A process killed right after a commit, before any checkpoint, loses none of it.
TEST_F(BaseDBTest, ACommitSurvivesTheProcessDyingAtOnce) {
    // Two rows at the start mean that the three found at the end can only have come from the
    // child.
    ASSERT_EQ(BaseDB::getInstance()->getTalbeRowCount("top_stars"), 2);
    engine::ResetRegistry::resetAll(); // the child opens its own connection
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child works on a connection of its own with the path given outright, independent of
        // the shared instance.
        BaseDB db(writable + "data_1.db3");
        const int rc = db.insert("top_stars", {"id", "name"}, {{"1", "Ada"}, {"2", "Bo"}, {"3", "Cy"}});
        // Leaves without running destructors or exit handlers, so the connection is never closed.
        // A normal close of the last connection would checkpoint the log and hide what is tested
        // here. The exit status carries the result of the insert to the parent.
        _exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only if the child ended by exiting and not by a signal, so
    // this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Sets path and version again after the reset above, before the shared instance is used, so
    // that it opens the file the child wrote.
    engine::FileUtils::getInstance()->setWritablePath(writable);
    ResPathManager::getInstance()->setDBVersion("1");
    EXPECT_EQ(BaseDB::getInstance()->getTalbeRowCount("top_stars"), 3);
}

// Two different answers are told apart: "null" for a query that ran but found no row or nothing
// but an empty or blank field, and "error" for a query that could not run.
TEST_F(BaseDBTest, ValueByIdAnswersNullAndError) {
    BaseDB* db = BaseDB::getInstance();
    EXPECT_EQ(db->getPath(), writable + "data_1.db3");
    EXPECT_EQ(db->getValueById("location", 10, "name"), "Maple Street");
    EXPECT_EQ(db->getValueById("location", 999, "name"), "null");          // no row
    EXPECT_EQ(db->getValueById("location", 13, "record"), "null");         // empty field
    EXPECT_EQ(db->getValueById("location", 211, "scenery_music"), "null"); // a single blank
    EXPECT_EQ(db->getValueById("no_such_table", 1, "name"), "error");
    EXPECT_EQ(db->getFieldVecByFiled("no_such_table", "id", "1", "name"), BaseDB::Column{"error"});
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(db->getFieldVecByFiled("passerby_talk", "talk_type", "1", "talk_id"), (BaseDB::Column{"1", "2"}));
}

// SQLite's memory accounting locks one global mutex per allocation, shared by every thread that queries: the
// game's connections run without it (its counter then stays at zero).
TEST_F(BaseDBTest, QueriesTakeNoGlobalMemoryLock) {
    BaseDB* db = BaseDB::getInstance();
    EXPECT_EQ(db->getValueById("location", 10, "name"), "Maple Street");
    // Runs a second connection as well, so that the zero below covers allocations made through the
    // side path and not only the main one.
    EXPECT_TRUE(BaseDB::executeSql(writable + "side.db3", "CREATE TABLE t(a); INSERT INTO t VALUES (1);", nullptr));
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

TEST_F(BaseDBTest, RowQueries) {
    BaseDB* db = BaseDB::getInstance();
    EXPECT_EQ(db->getTalbeRowCount("location"), 21);
    // A missing table counts as 0, so the count alone does not tell it from an empty one.
    EXPECT_EQ(db->getTalbeRowCount("no_such_table"), 0);
    BaseDB::Row row = db->getOne("relation_person", {{"id", "1002"}});
    EXPECT_EQ(row["name"], "Wren");
    EXPECT_EQ(row["sex"], "1");
    EXPECT_TRUE(db->getOne("relation_person", {{"id", "77"}}).empty());
    EXPECT_EQ(db->getOne("relation_person", {{"sex", "1"}})["name"], "Wren"); // first of several
    EXPECT_EQ(db->getOne("branch_feed", {{"type", "2"}, {"feedId", "12"}})["content"], "Dinner with ~N.");
    // A value is data, never SQL.
    EXPECT_TRUE(db->getOne("location", {{"name", "x' OR '1'='1"}}).empty());

    // An empty condition list selects the whole table, here the same 21 rows as counted above.
    EXPECT_EQ(db->getMore("location", {}).size(), 21u);
    EXPECT_TRUE(db->getMore("feed", {{"id", "9"}}).empty());
    std::vector<std::string> ids;
    // Ascending by id, compared as numbers: sorted as text, 1001 would come right after 1 and
    // before 2.
    for (const BaseDB::Row& r : db->getMore("furniture", {}, "id", true)) {
        ids.push_back(r.at("id"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "301", "1001"}));
    // Passing false sorts from the highest down, so the first row is the star with the most fans.
    BaseDB::Rows stars = db->getMore("top_stars", {}, "fans", false);
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_EQ(stars[0].at("name"), "Kai");
}

TEST_F(BaseDBTest, ResetPutsBackANewPlayerAndLeavesOtherColumns) {
    BaseDB* db = BaseDB::getInstance();
    db->resetDB();
    BaseDB::Row user = db->getOne("user", {{"id", "0"}});
    // The whole row is compared, so a column the reset leaves at another value fails the test, and
    // so does one added to the table without being listed here.
    const BaseDB::Row expected = {
        {"id", "0"},
        {"name", ""},
        {"sex", "1"},
        {"money", "200"},
        {"stamina", "15"},
        {"kvalue", "20"},
        {"level", "1"},
        {"exp", "0"},
        {"star", "0"},
        {"heart", "0"},
        {"max_exp", "50"},
        {"cur_scene_id", "13"},
        {"cur_main_task_id", "1"},
        {"cur_child_task_id", "-1"},
        {"clothes", "0,117,2,74,17,5,122,58"},
        {"stamina_time", "1419070014"},
        {"des", ""},
    };
    EXPECT_EQ(user, expected);
    for (const BaseDB::Row& r : db->getMore("relation_person", {})) {
        EXPECT_EQ(r.at("relation_type"), "0");
    }
    // The loops would pass on an empty table too. This check, like those on scenery_music and rule
    // further down, shows that the rows are still there and that columns outside the reset keep
    // their content.
    EXPECT_EQ(db->getOne("relation_person", {{"id", "1003"}})["refusal_talk"], "I'm busy.");
    for (const BaseDB::Row& r : db->getMore("location", {})) {
        EXPECT_EQ(r.at("record"), "");
    }
    EXPECT_EQ(db->getValueById("location", 10, "scenery_music"), "street_day,street_rain");
    EXPECT_EQ(db->getTalbeRowCount("feed"), 0);
    for (const BaseDB::Row& r : db->getMore("achievements", {})) {
        EXPECT_EQ(r.at("level"), "0");
        EXPECT_EQ(r.at("progress"), "0");
    }
    EXPECT_EQ(db->getValueById("achievements", 2, "rule"), "a*5+b");
}

TEST_F(BaseDBTest, ResetLogsAFailingStatement) {
    BaseDB* db = BaseDB::getInstance();
    // Dropping the table through a side connection makes exactly the statement that empties it
    // fail, while the tables of the others still exist.
    ASSERT_EQ(BaseDB::executeSql(db->getPath(), "DROP TABLE feed", nullptr), true);
    db->resetDB();
    EXPECT_TRUE(logged("delete from feed;"));
    EXPECT_EQ(db->getValueById("user", 0, "money"), "200"); // the other statements still ran
}

TEST_F(BaseDBTest, QuotesRoundTrip) {
    BaseDB* db = BaseDB::getInstance();
    // An update returns the number of rows it changed: 1 here, and 0 at the end of this test,
    // where no row has the id. An insert returns 0 on success, so the two results must not be read
    // alike.
    EXPECT_EQ(db->update("relation_person", {{"name", "O'Neil"}}, {{"id", "1001"}}), 1);
    EXPECT_EQ(db->getValueById("relation_person", 1001, "name"), "O'Neil");
    // The text already holds doubled quotes. It must come back unchanged, neither collapsed to
    // single ones nor doubled once more.
    EXPECT_EQ(db->insert("ad_name", {{"adID", "3"}, {"adName", "Bob's ''Burgers'"}}), 0);
    EXPECT_EQ(db->getOne("ad_name", {{"adID", "3"}})["adName"], "Bob's ''Burgers'");
    EXPECT_EQ(db->update("relation_person", {{"name", "x"}}, {{"id", "555"}}), 0);
}

// Number cells go in as numbers, which a TEXT column writes back in SQLite's number form.
TEST_F(BaseDBTest, ListInsertReplacesTheTableWithNumberCellsAsNumbers) {
    BaseDB* db = BaseDB::getInstance();
    const std::vector<std::string> columns = {"id", "name", "fans", "pre_rank", "sex", "clouthes", "relation_id"};
    // "007" goes in as the integer 7 and reads back as "7", and "1e3" goes in as a real and reads
    // back as "1000.0". "12ab" is not a number as a whole and the empty cell is none at all, so
    // both stay text.
    EXPECT_EQ(db->insert("top_stars", columns,
                         {{"5", "Lux", "300", "1", "1", "007", ""}, {"6", "Nyx's", "-3.5", "2", "0", "12ab", "1e3"}}),
              0);
    BaseDB::Rows rows = db->getMore("top_stars", {}, "id", true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("clouthes"), "7");
    EXPECT_EQ(rows[0].at("fans"), "300");
    EXPECT_EQ(rows[0].at("relation_id"), "");
    EXPECT_EQ(rows[1].at("name"), "Nyx's");
    EXPECT_EQ(rows[1].at("fans"), "-3.5");
    EXPECT_EQ(rows[1].at("clouthes"), "12ab");
    EXPECT_EQ(rows[1].at("relation_id"), "1000.0");
    // Since a list insert replaces the content, an empty list is a valid call that leaves the
    // table empty.
    EXPECT_EQ(db->insert("top_stars", columns, {}), 0);
    EXPECT_EQ(db->getTalbeRowCount("top_stars"), 0);
}

// In a downloaded table whose columns declare no type, what a cell reads as decides how it is stored and sorted.
TEST_F(BaseDBTest, ListInsertCellsIntoAColumnWithoutAType) {
    const std::string path = writable + "data_1.db3";
    ASSERT_TRUE(BaseDB::executeSql(path, "CREATE TABLE ranking (name, fans)", nullptr));
    // The description doubles as the row's name for the lookup below and is pasted into the SQL
    // there, so it must not contain a quote. The type is spelled as SQLite's typeof returns it.
    // The 20-digit case is above the largest 64-bit integer, 9223372036854775807, and so is stored
    // as a real.
    const struct {
        const char* what;
        const char* cell;
        const char* type;
        const char* stored;
    } cases[] = {
        {"digits", "300", "integer", "300"},
        {"leading zeros", "007", "integer", "7"},
        {"sign and white space", " +25 ", "integer", "25"},
        {"negative", "-4", "integer", "-4"},
        {"decimal point", "-3.5", "real", "-3.5"},
        {"exponent", "1e3", "real", "1000.0"},
        {"too long for 64 bits", "99999999999999999999", "real", "1.0e+20"},
        {"digits then letters", "12ab", "text", "12ab"},
        {"a lone exponent", "1e", "text", "1e"},
        {"empty", "", "text", ""},
        {"blank", " ", "text", " "},
    };
    std::vector<std::vector<std::string>> rows;
    for (const auto& c : cases) {
        rows.push_back({c.what, c.cell});
    }
    ASSERT_EQ(BaseDB::getInstance()->insert("ranking", {"name", "fans"}, rows), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The placeholders match no expected value, so a query that fails or finds no row shows up
        // as a mismatch.
        std::string type = "?";
        std::string stored = "?";
        BaseDB::executeSql(path, std::string("SELECT typeof(fans), fans FROM ranking WHERE name = '") + c.what + "'",
                           [&](char** table, int& found, int&) {
                               // The cells come as one flat array with the column names first.
                               // With two columns, 0 and 1 are names, 2 is the type and 3 the
                               // value; without a row, 2 and 3 do not exist, hence the test on the
                               // count.
                               if (found == 1) {
                                   type = table[2];
                                   stored = table[3] != nullptr ? table[3] : "NULL";
                               }
                           });
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(stored, c.stored);
    }

    // Replaces the rows of the cases above, so the sort sees just these three. As numbers they
    // fall 1000, 300, 25; as text the order would be 300, 25, 1000.
    ASSERT_EQ(BaseDB::getInstance()->insert("ranking", {"name", "fans"}, {{"a", "300"}, {"b", "25"}, {"c", "1000"}}),
              0);
    std::vector<std::string> order;
    for (const BaseDB::Row& row : BaseDB::getInstance()->getMore("ranking", {}, "fans", false)) {
        order.push_back(row.at("fans"));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1000", "300", "25"}));
}

TEST_F(BaseDBTest, FailedListInsertRollsBackAndKeepsTheOldRows) {
    BaseDB* db = BaseDB::getInstance();
    const std::vector<std::string> columns = {"id", "name"};
    // A row with too many cells, and one with too few (which must not store NULLs).
    const std::vector<std::vector<std::vector<std::string>>> bad = {
        {{"7", "Ok"}, {"8", "Too", "many", "cells"}, {"9", "Never"}},
        {{"7", "Ok"}, {"8"}},
    };
    // The first row of each list is good, so by the time the bad one is met the old rows may be
    // gone and a new one written. Finding Juno and Kai again shows that both steps were undone.
    for (const auto& rowsIn : bad) {
        EXPECT_NE(db->insert("top_stars", columns, rowsIn), 0);
        BaseDB::Rows rows = db->getMore("top_stars", {}, "id", true);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].at("name"), "Juno");
        EXPECT_EQ(rows[1].at("name"), "Kai");
    }
    EXPECT_NE(db->insert("no_such_table", columns, {{"1", "a"}}), 0);
}

TEST_F(BaseDBTest, DeleteNeedsACondition) {
    BaseDB* db = BaseDB::getInstance();
    // Without any condition the statement would cover the whole table, so the call has to be
    // refused; the count after it confirms that both rows are still there.
    EXPECT_NE(db->del("feed", {}, {}), 0);
    EXPECT_EQ(db->getTalbeRowCount("feed"), 2);
    EXPECT_EQ(db->del("feed", {{"id", "1"}}, {{"haveFeed", "0"}}), 0);
    EXPECT_EQ(db->getTalbeRowCount("feed"), 1);
}

// Queries keep their prepared statements: one asked again binds its new values, sees what another connection
// wrote since (a statement stopped at its first row holds no snapshot), and a new version's file is read through
// statements of its own connection.
TEST_F(BaseDBTest, AQueryAskedAgainBindsAnewAndSeesOtherWriters) {
    BaseDB* db = BaseDB::getInstance();
    EXPECT_EQ(db->getValueById("location", 10, "name"), "Maple Street");
    EXPECT_NE(db->getValueById("location", 11, "name"), "Maple Street");
    EXPECT_EQ(db->getOne("location", {{"id", "10"}})["name"], "Maple Street");
    EXPECT_EQ(db->getOne("relation_person", {{"sex", "1"}})["name"], "Wren");
    ASSERT_TRUE(
        BaseDB::executeSql(writable + "data_1.db3", "UPDATE location SET name='Elm Row' WHERE id=10;", nullptr));
    // Has the same form as a query asked before the other connection wrote, so a statement still
    // holding its old snapshot would answer Maple Street.
    EXPECT_EQ(db->getOne("location", {{"id", "10"}})["name"], "Elm Row");
    EXPECT_EQ(db->getValueById("location", 10, "name"), "Elm Row");
    EXPECT_EQ(db->getOne("relation_person", {{"sex", "1"}})["name"], "Wren");

    ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writable + "data_2.db3"));
    ResPathManager::getInstance()->setDBVersion("2");
    // The second file is a fresh copy without the other writer's change, so Maple Street instead
    // of Elm Row proves that the answer comes from the new file.
    EXPECT_EQ(db->getValueById("location", 10, "name"), "Maple Street");
    EXPECT_EQ(db->getPath(), writable + "data_2.db3");
}

// A write that meets another connection's (the ranking's rewrite on its worker) waits for it to end instead of
// failing as busy: on the main connection and on a side connection alike.
TEST_F(BaseDBTest, AWriteWaitsForAnotherConnectionsWrite) {
    BaseDB* db = BaseDB::getInstance();
    // Opens the main connection before the lock is taken, so that the update below has to wait as
    // a write and not while opening the file.
    ASSERT_EQ(db->getValueById("relation_person", 1001, "name"), "Tobias");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db->getPath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. SQLite has one writer per database, not per
    // table, so a change to location also holds up the update of relation_person.
    ASSERT_EQ(
        sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE location SET record='x' WHERE id=10;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The commit has to come from another thread because this one is blocked inside the update.
    // This thread leaves the other connection alone until the join, so the two never use it at the
    // same time.
    std::thread committer([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(db->update("relation_person", {{"name", "Warm"}}, {{"id", "1001"}}), 1);
    committer.join();
    // Takes the lock a second time, now for executeSql, which writes through a connection of its
    // own and needs its own waiting.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread second([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    EXPECT_TRUE(BaseDB::executeSql(db->getPath(), "UPDATE location SET record='y' WHERE id=13;", nullptr));
    second.join();
    sqlite3_close(other);
    EXPECT_EQ(db->getValueById("relation_person", 1001, "name"), "Warm");
    EXPECT_EQ(db->getValueById("location", 10, "record"), "x");
    EXPECT_EQ(db->getValueById("location", 13, "record"), "y");
}

// Used before the version is known, the layer creates nothing and opens the right file once it is set.
TEST_F(BaseDBTest, EarlyUseCreatesNoFileAndFollowsTheVersion) {
    // With an empty version the file name becomes "data_.db3", which does not exist. A plain
    // SQLite open would create it as an empty database.
    ResPathManager::getInstance()->setDBVersion("");
    BaseDB* db = BaseDB::getInstance();
    EXPECT_EQ(db->getValueById("location", 10, "name"), "error");
    EXPECT_EQ(db->getTalbeRowCount("location"), 0);
    EXPECT_FALSE(pathExists(writable + "data_.db3"));
    EXPECT_TRUE(logged("can not open the content database " + writable + "data_.db3"));
    // The same instance is used on, so a failed open must not stick: the next query has to try
    // again with the path of the new version.
    ResPathManager::getInstance()->setDBVersion("1");
    EXPECT_EQ(db->getValueById("location", 10, "name"), "Maple Street");
    EXPECT_EQ(db->getPath(), writable + "data_1.db3");
}

TEST_F(BaseDBTest, ExecuteSqlOnASideDatabase) {
    const std::string path = writable + "data_1.db3";
    int calls = 0;
    std::vector<std::string> cells;
    auto collect = [&](char** table, int& rows, int& columns) {
        ++calls;
        // The names form a row of their own ahead of the data, hence rows + 1: two ads with two
        // columns give (2 + 1) * 2 = 6 cells.
        for (int i = 0; i < (rows + 1) * columns; ++i) {
            cells.push_back(table[i] != nullptr ? table[i] : "NULL");
        }
    };
    EXPECT_TRUE(BaseDB::executeSql(path, "SELECT adID, adName FROM ad_name ORDER BY adID", collect));
    EXPECT_EQ(cells, (std::vector<std::string>{"adID", "adName", "1", "Fizz Cola", "2", "Cloud Shoes"}));
    // Starts at -1 so that a callback that never ran can be told from one that was given 0 rows.
    int seenRows = -1;
    EXPECT_TRUE(BaseDB::executeSql(path, "SELECT * FROM ad_name WHERE adID = 99",
                                   [&](char**, int& rows, int&) { seenRows = rows; }));
    EXPECT_EQ(seenRows, 0);
    // Clears the count from the query that succeeded, so the zero below shows that a failing
    // statement does not reach the callback.
    calls = 0;
    EXPECT_FALSE(BaseDB::executeSql(path, "SELEKT nothing", collect));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(logged("execute sql error!!   sql=SELEKT nothing   errorMsg="));
}

TEST_F(BaseDBTest, SnapshotScriptQuotesValues) {
    BaseDB* db = BaseDB::getInstance();
    // Puts a quote into a stored value before the script is built; in the script it must appear
    // doubled, or the literal would end after "it".
    db->update("location", {{"record", "it's"}}, {{"id", "10"}});
    std::string script = db->getGostStr();
    EXPECT_NE(script.find("UPDATE location SET record = 'it''s' WHERE id = '10';"), std::string::npos);
    // The fragments are matched with their exact spacing, including the blank before each comma,
    // so a change in how the script is put together fails here even if the SQL means the same.
    EXPECT_NE(script.find("UPDATE user SET clothes = '0,120,2,80,17,5,122,60' ,cur_child_task_id = '3' ,"),
              std::string::npos);
    EXPECT_NE(script.find("where id = '0';"), std::string::npos);
    EXPECT_NE(script.find("UPDATE relation_person SET relation_type = '2' WHERE id = '1002';"), std::string::npos);
    EXPECT_NE(script.find("UPDATE feed SET haveFeed = '0' WHERE id = '1';"), std::string::npos);
    // The script does not cover each row: 1002 gets a statement, while no WHERE clause in the
    // whole text names 1003.
    EXPECT_EQ(script.find("WHERE id = '1003'"), std::string::npos);
}

} // namespace
