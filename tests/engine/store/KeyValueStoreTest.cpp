#include "engine/store/KeyValueStore.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "tests/engine/fs/FsTestUtil.h"
#include "tests/engine/fs/TempDir.h"

using engine::FileUtils;
using engine::KeyValueStore;
using testsupport::getFile;
using testsupport::LogCatcher;
using testsupport::putFile;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->setWritablePath(tmp.path()); }
    void TearDown() override { engine::ResetRegistry::resetAll(); }

    KeyValueStore* store() { return KeyValueStore::getInstance(); }
    std::string file() const { return tmp.path() + KeyValueStore::kFileName; }
    // A new process: every singleton gone, the same writable path.
    void newProcess() {
        engine::ResetRegistry::resetAll();
        FileUtils::getInstance()->setWritablePath(tmp.path());
    }

    testsupport::TempDir tmp;
};

TEST_F(KeyValueStoreTest, AbsentKeysGiveTheDefaults) {
    EXPECT_FALSE(store()->getBool("passGuide"));
    EXPECT_EQ(store()->getInt("clientVersion"), 0);
    EXPECT_EQ(store()->getFloat("cityPosX_3"), 0.0f);
    EXPECT_EQ(store()->getDouble("d"), 0.0);
    EXPECT_EQ(store()->getString("resFirstDownloadStr"), "");
    EXPECT_TRUE(store()->getBool("passGuide", true));
    EXPECT_EQ(store()->getInt("clientVersion", 7), 7);
    EXPECT_EQ(store()->getString("s", "dflt"), "dflt");
}

// Values of every type read back at once, and again in a new process after a flush, exactly.
TEST_F(KeyValueStoreTest, ValuesRoundTripThroughTheFile) {
    static const char kAwkward[] = "line1\nline2\r\\=end\0tail 中文";
    const std::string awkward(kAwkward, sizeof kAwkward - 1);
    auto write = [&] {
        store()->setBool("payKey", true);
        store()->setBool("passGuide", false);
        store()->setInt("clientVersion", 10203);
        store()->setInt("usekey99", -2147483647 - 1);
        store()->setFloat("cityPosX_12", -1234.5678f);
        store()->setDouble("dbl", 0.1 + 0.2);
        store()->setString("usekey9", awkward);
        store()->setString("key=with\nodd\\chars", "v");
        store()->setString("empty", "");
        store()->setString("", "under an empty key"); // its line starts with "=": once lost on loading
        store()->setString("#hash", "h");             // its line looked like a comment: once lost
    };
    auto check = [&](const char* when) {
        EXPECT_TRUE(store()->getBool("payKey")) << when;
        EXPECT_FALSE(store()->getBool("passGuide", true)) << when;
        EXPECT_EQ(store()->getInt("clientVersion"), 10203) << when;
        EXPECT_EQ(store()->getInt("usekey99"), -2147483647 - 1) << when;
        EXPECT_EQ(store()->getFloat("cityPosX_12"), -1234.5678f) << when;
        EXPECT_EQ(store()->getDouble("dbl"), 0.1 + 0.2) << when;
        EXPECT_EQ(store()->getString("usekey9"), awkward) << when;
        EXPECT_EQ(store()->getString("key=with\nodd\\chars"), "v") << when;
        EXPECT_EQ(store()->getString("empty", "x"), "") << when;
        EXPECT_EQ(store()->getString("", "x"), "under an empty key") << when;
        EXPECT_EQ(store()->getString("#hash", "x"), "h") << when;
    };
    write();
    check("in memory");
    ASSERT_TRUE(store()->flush());
    newProcess();
    check("after a new process");
}

TEST_F(KeyValueStoreTest, OverwriteKeepsTheLastValue) {
    store()->setInt("pointDate", 5);
    store()->setInt("pointDate", 0);
    EXPECT_EQ(store()->getInt("pointDate", 9), 0);
}

// A value of another type reads as the default, never as a half-parsed number.
TEST_F(KeyValueStoreTest, TypeMismatchGivesTheDefault) {
    store()->setString("s", "12abc");
    store()->setInt("i", 3);
    store()->setString("big", "99999999999");
    EXPECT_EQ(store()->getInt("s", -1), -1);
    EXPECT_EQ(store()->getDouble("s", -1.0), -1.0);
    EXPECT_TRUE(store()->getBool("i", true));
    EXPECT_EQ(store()->getDouble("i"), 3.0);
    EXPECT_EQ(store()->getString("i"), "3");
    EXPECT_EQ(store()->getInt("big", -1), -1);
}

// Orderly restart keeps unflushed values (the host flushes at exit); a crash loses them.
TEST_F(KeyValueStoreTest, RestartKeepsUnflushedValuesCrashLosesThem) {
    store()->setInt("usekey8", 1);
    ASSERT_TRUE(store()->flush());
    store()->setBool("payKey", true); // set without flush
    store()->setInt("usekey8", 2);

    store()->simulateRestart();
    EXPECT_TRUE(store()->getBool("payKey"));
    EXPECT_EQ(store()->getInt("usekey8"), 2);

    store()->setBool("payKey", false);
    store()->setString("unflushed", "gone");
    store()->simulateCrash();
    EXPECT_TRUE(store()->getBool("payKey"));
    EXPECT_EQ(store()->getString("unflushed", "absent"), "absent");
    EXPECT_EQ(store()->getInt("usekey8"), 2);
}

TEST_F(KeyValueStoreTest, CrashBeforeAnyFlushLosesEverything) {
    store()->setInt("a", 1);
    store()->simulateCrash();
    EXPECT_EQ(store()->getInt("a", -1), -1);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// A write torn before its rename leaves a temporary file; the main file is still whole.
TEST_F(KeyValueStoreTest, LeftoverTemporaryFileIsIgnored) {
    store()->setInt("clientVersion", 10203);
    ASSERT_TRUE(store()->flush());
    std::string good = getFile(file());
    putFile(file() + ".tmp123-1", "# grove key-value store 1\nclientVersion=1\ndataVer");
    newProcess();
    EXPECT_EQ(store()->getInt("clientVersion"), 10203);
    store()->setInt("dataVersion", 4);
    ASSERT_TRUE(store()->flush());
    newProcess();
    EXPECT_EQ(store()->getInt("dataVersion"), 4);
    EXPECT_EQ(store()->getInt("clientVersion"), 10203);
}

// A file cut short keeps its whole lines; the cut line is dropped (it may hold a partial
// number) and the damage is logged. The next flush writes a clean file.
TEST_F(KeyValueStoreTest, TruncatedFileKeepsWholeLines) {
    store()->setInt("a", 1);
    store()->setInt("b", 22);
    store()->setInt("c", 12345);
    ASSERT_TRUE(store()->flush());
    std::string text = getFile(file());
    ASSERT_EQ(text.substr(text.size() - 8), "c=12345\n");
    putFile(file(), text.substr(0, text.size() - 4)); // "c=12"
    newProcess();
    LogCatcher log;
    EXPECT_EQ(store()->getInt("a"), 1);
    EXPECT_EQ(store()->getInt("b"), 22);
    EXPECT_EQ(store()->getInt("c", -1), -1);
    EXPECT_EQ(log.lines.size(), 1u);
    ASSERT_TRUE(store()->flush());
    newProcess();
    EXPECT_EQ(store()->getInt("b"), 22);
}

TEST_F(KeyValueStoreTest, GarbageFileLoadsWhatIsValid) {
    std::string garbage = "\x01\x02\xff\xfe no separator\n=no key\nbad\\escape=1\nok=5\n\\=x\\\n";
    garbage += std::string("\0\0\0\n", 4);
    putFile(file(), garbage + "last=7\n");
    LogCatcher log;
    EXPECT_EQ(store()->getInt("ok"), 5);
    EXPECT_EQ(store()->getInt("last"), 7);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(KeyValueStoreTest, EmptyFileIsAnEmptyStore) {
    putFile(file(), "");
    LogCatcher log;
    EXPECT_EQ(store()->getInt("a", 3), 3);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(KeyValueStoreTest, FlushFailsWhenTheFolderIsGone) {
    std::string folder = tmp.path() + "sub/";
    std::filesystem::create_directories(folder);
    FileUtils::getInstance()->setWritablePath(folder);
    store()->setInt("a", 1);
    std::filesystem::remove_all(folder);
    LogCatcher log;
    EXPECT_FALSE(store()->flush());
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(store()->getInt("a"), 1);
}

// Used before the host set the writable path, the store picks the file up once it is set;
// the values set meanwhile win and the rest of the file is kept.
TEST_F(KeyValueStoreTest, EarlyUseMergesTheFileOnceThePathIsKnown) {
    store()->setInt("kept", 1);
    store()->setInt("changed", 1);
    ASSERT_TRUE(store()->flush());
    newProcess();
    FileUtils::getInstance()->setWritablePath("");
    LogCatcher log;
    store()->setInt("changed", 2);
    EXPECT_EQ(store()->getInt("kept", -1), -1);
    EXPECT_FALSE(store()->flush());
    FileUtils::getInstance()->setWritablePath(tmp.path());
    EXPECT_EQ(store()->getInt("kept"), 1);
    EXPECT_EQ(store()->getInt("changed"), 2);
    EXPECT_EQ(store()->filePath(), file());
    ASSERT_TRUE(store()->flush());
    store()->simulateCrash();
    EXPECT_EQ(store()->getInt("kept"), 1);
    EXPECT_EQ(store()->getInt("changed"), 2);
}

} // namespace
