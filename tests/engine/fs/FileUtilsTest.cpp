/*
 * Exercises the FileUtils singleton against real files in a temporary folder, from path look-up
 * and whole-file reads to replacing writes, folder creation and name confinement. Each fixture
 * test starts with three search entries, writable first, then "res", then the resource root, so
 * placing the same name in two of them shows which one wins. The singleton is shared by the
 * process, so it is reset after every test. Log lines are counted as part of the contract, since
 * failures report once while probes stay silent. The last tests cover remembered look-ups: a name
 * is resolved first, the files or paths then change, and the name is resolved again.
 */
#include "engine/fs/FileUtils.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/base/ResetRegistry.h"
#include "tests/engine/fs/FsTestUtil.h"
#include "tests/engine/fs/TempDir.h"

using engine::FileUtils;
using testsupport::getFile;
using testsupport::LogCatcher;
using testsupport::putFile;

namespace {

// A resource root with "res/" and a writable folder, laid out as at launch:
// search paths [writable, "res", root].
class FileUtilsTest : public ::testing::Test {
protected:
    // The order matters: setting the resource root replaces the whole search list with that root,
    // so the list is built last and takes the root from its front.
    void SetUp() override {
        root = tmp.path() + "root/";
        writable = tmp.path() + "writable/";
        std::filesystem::create_directories(root + "res/sub");
        std::filesystem::create_directories(writable);
        fs = FileUtils::getInstance();
        fs->setResourceRoot(root);
        fs->setWritablePath(writable);
        // "res" is left relative on purpose, so that tests cover entries resolved against the
        // resource root as well as absolute ones.
        fs->setSearchPaths({fs->writablePath(), "res", fs->searchPaths().front()});
    }
    // Settings and remembered look-ups live in the singleton, so without the reset one test's
    // paths would carry over into the next.
    void TearDown() override { engine::ResetRegistry::resetAll(); }

    testsupport::TempDir tmp;
    std::string root;
    std::string writable;
    FileUtils* fs = nullptr;
};

// Starts from the three entries of the fixture, which shows that a new resource root discards them
// instead of joining them.
TEST_F(FileUtilsTest, PathsEndWithSlashAndRootStartsTheSearchList) {
    fs->setWritablePath(tmp.path() + "w");
    EXPECT_EQ(fs->writablePath(), tmp.path() + "w/");
    fs->setResourceRoot(tmp.path() + "r");
    EXPECT_EQ(fs->resourceRoot(), tmp.path() + "r/");
    // One entry is left out of three, already with the slash that the argument lacked.
    EXPECT_EQ(fs->searchPaths(), std::vector<std::string>{tmp.path() + "r/"});
    fs->addSearchPath("first", true);
    fs->addSearchPath("last");
    // The flag puts an entry in front of the root; without it the entry goes to the end. Both come
    // back as given, with no slash added and no root joined.
    EXPECT_EQ(fs->searchPaths(), (std::vector<std::string>{"first", tmp.path() + "r/", "last"}));
}

// The first search entry holding the file wins; relative entries sit below the root.
TEST_F(FileUtilsTest, FullPathFollowsSearchOrder) {
    putFile(writable + "both.txt", "downloaded");
    putFile(root + "res/both.txt", "packaged");
    putFile(root + "res/sub/only-res.txt", "res");
    putFile(root + "only-root.txt", "root");

    EXPECT_EQ(fs->fullPath("both.txt"), writable + "both.txt");
    EXPECT_EQ(fs->readText("both.txt"), "downloaded");
    EXPECT_EQ(fs->fullPath("sub/only-res.txt"), root + "res/sub/only-res.txt");
    EXPECT_EQ(fs->fullPath("only-root.txt"), root + "only-root.txt");

    // Removing through FileUtils also drops the remembered answer, so the read below falls through
    // to the copy in "res".
    fs->remove(writable + "both.txt");
    EXPECT_EQ(fs->readText("both.txt"), "packaged");
}

TEST_F(FileUtilsTest, FullPathSkipsFoldersOfTheSameName) {
    // The folder sits in the first search entry, so a look-up that tested only for existence would
    // stop there and miss the file in "res".
    std::filesystem::create_directories(writable + "thing");
    putFile(root + "res/thing", "file");
    EXPECT_EQ(fs->fullPath("thing"), root + "res/thing");
    EXPECT_EQ(fs->existingPath("thing"), root + "res/thing");
    std::filesystem::create_directories(tmp.path() + "folder");
    EXPECT_EQ(fs->existingPath(tmp.path() + "folder"), "") << "an absolute folder is no file";
}

// An absolute name bypasses the search list, and fullPath hands it back even when nothing is
// there; exists is the call that tells whether the file is present.
TEST_F(FileUtilsTest, AbsoluteNameIsUnchangedAndSilent) {
    LogCatcher log;
    EXPECT_EQ(fs->fullPath("/no/such/file.png"), "/no/such/file.png");
    putFile(tmp.path() + "abs.txt", "abs");
    EXPECT_EQ(fs->fullPath(tmp.path() + "abs.txt"), tmp.path() + "abs.txt");
    EXPECT_TRUE(fs->exists(tmp.path() + "abs.txt"));
    EXPECT_FALSE(fs->exists("/no/such/file.png"));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(FileUtilsTest, MissingFileGivesEmptyAndOneLogLine) {
    {
        // A catcher per block starts each count at zero, so every group of calls is judged by its
        // own lines.
        LogCatcher log;
        EXPECT_EQ(fs->fullPath("missing.png"), "");
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("missing.png"), std::string::npos);
    }
    {
        LogCatcher log;
        EXPECT_EQ(fs->readText("missing.png"), "");
        EXPECT_TRUE(fs->readBytes("missing.png").empty());
        // One line for each failed read: the look-up and the read do not both report the same
        // missing file.
        EXPECT_EQ(log.lines.size(), 2u);
    }
    {
        LogCatcher log; // probes stay quiet
        EXPECT_FALSE(fs->exists("missing.png"));
        EXPECT_EQ(fs->existingPath("missing.png"), "");
        EXPECT_EQ(fs->existingPath("/no/such/file.png"), "");
        // Missing is -1 because 0 is the true size of an empty file.
        EXPECT_EQ(fs->fileSize("missing.png"), -1);
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(FileUtilsTest, ReadsBytesAndSizeExactly) {
    // The length is passed because the text holds a zero byte; without it the string would end
    // after "a". The six bytes also include a CR LF pair and 0xff, which a text-mode or
    // character-converting read could alter.
    std::string data("a\0b\r\n\xff", 6);
    putFile(root + "res/blob.bin", data);
    std::vector<uint8_t> bytes = fs->readBytes("blob.bin");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), data);
    EXPECT_EQ(fs->readText("blob.bin"), data);
    EXPECT_EQ(fs->fileSize("blob.bin"), 6);
    putFile(root + "res/empty.txt", "");
    EXPECT_TRUE(fs->exists("empty.txt"));
    EXPECT_EQ(fs->fileSize("empty.txt"), 0);
}

// A write replaces the whole file and leaves no temporary file beside it.
TEST_F(FileUtilsTest, WriteReplacesAtomically) {
    std::string path = writable + "baseData";
    // The first text is longer than the second, so overwriting in place without truncation would
    // leave its tail behind "second".
    ASSERT_TRUE(fs->writeText(path, "first version, rather long"));
    ASSERT_TRUE(fs->writeText(path, "second"));
    EXPECT_EQ(getFile(path), "second");
    // Starts with a zero byte, so treating the data as a C string would write nothing.
    std::vector<uint8_t> bytes = {0, 1, 2, 255};
    ASSERT_TRUE(fs->writeBytes(path, bytes.data(), bytes.size()));
    EXPECT_EQ(fs->readBytes(path), bytes);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(writable)) {
        (void)e;
        ++entries;
    }
    // Only "baseData" may remain after three writes; a leftover temporary would make it two.
    EXPECT_EQ(entries, 1);
}

// A kill between a temporary's write and its rename leaves the one fixed temporary, which the next write of
// the file takes over: kills never pile up files. Writers of one file on several threads take turns, each
// write whole.
TEST_F(FileUtilsTest, TemporaryIsOnePerFileAndWritersTakeTurns) {
    const std::string path = writable + "settings.kv";
    // Plants the leftover under the very name the next write will use, so that write must replace
    // stale content and not append to it or refuse.
    putFile(FileUtils::tempPathOf(path), "half a write before a kill");
    ASSERT_TRUE(fs->writeText(path, "after the restart"));
    EXPECT_EQ(getFile(path), "after the restart");
    EXPECT_FALSE(std::filesystem::exists(FileUtils::tempPathOf(path)));

    std::vector<std::thread> writers;
    std::atomic<int> written{0};
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            // Each writer has its own letter and length, for example 1002 times 'c' for t = 2, so
            // a mix of two writers can be told from one whole write.
            const std::string text(1000 + t, static_cast<char>('a' + t));
            for (int i = 0; i < 25; ++i)
                written += fs->writeText(path, text) ? 1 : 0;
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    // Four writers with 25 writes each: taking turns must not turn a clash into a failed write.
    EXPECT_EQ(written.load(), 100);
    const std::string last = getFile(path);
    // Stops the test on an empty or short file, before last[0] is used below.
    ASSERT_GE(last.size(), 1000u);
    // Which writer comes last is open, so the check only asks that every byte equals the first
    // one.
    EXPECT_EQ(last, std::string(last.size(), last[0]));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(writable)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// A write that cannot finish leaves what was there and cleans its temporary file.
TEST_F(FileUtilsTest, FailedWriteKeepsThePreviousState) {
    LogCatcher log;
    // The parent folder is missing, and a write does not create it.
    EXPECT_FALSE(fs->writeText(writable + "no-folder/file.txt", "x"));
    // The inner folder keeps the target from being empty, so the check further down can show that
    // the failed write left its contents alone.
    std::filesystem::create_directories(writable + "is-a-folder/inner");
    EXPECT_FALSE(fs->writeText(writable + "is-a-folder", "x"));
    EXPECT_TRUE(fs->directoryExists(writable + "is-a-folder/inner"));
    // The writable path ends with a slash and so names no file at all.
    EXPECT_FALSE(fs->writeText(writable, "x"));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(writable)) {
        (void)e;
        ++entries;
    }
    // Only "is-a-folder" is left, so none of the three failures left a temporary behind.
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST_F(FileUtilsTest, RemoveTakesOneFile) {
    putFile(writable + "gone.txt", "x");
    EXPECT_TRUE(fs->remove(writable + "gone.txt"));
    EXPECT_FALSE(fs->exists(writable + "gone.txt"));
    LogCatcher log;
    // Removing a file that is already gone counts as a failure and is logged, unlike the exists
    // probe above, which runs before the catcher is set up.
    EXPECT_FALSE(fs->remove(writable + "gone.txt"));
    EXPECT_EQ(log.lines.size(), 1u);
}

// Folders are made 0755 level by level; the process umask still applies and stays as it was.
TEST_F(FileUtilsTest, CreateDirectoryIsRecursiveWithMode0755) {
    // A umask of 027 makes the effect visible: 0755 without the bits of 027 is 0750.
    mode_t saved = ::umask(027);
    bool made = fs->createDirectory(writable + "act_img/a/b");
    // Asking for a folder that already exists succeeds, also with a trailing slash.
    bool again = fs->createDirectory(writable + "act_img/a/b/");
    // One call both reads the current mask and restores the old one. It comes before the
    // assertions, so a failing one cannot leave the whole process with mask 027.
    mode_t during = ::umask(saved);
    ASSERT_TRUE(made);
    EXPECT_TRUE(again);
    EXPECT_EQ(during, 027u);
    for (const char* level : {"act_img", "act_img/a", "act_img/a/b"}) {
        struct stat st {};
        ASSERT_EQ(::stat((writable + level).c_str(), &st), 0) << level;
        // The mask 07777 strips the file type bits from st_mode and keeps the permissions. Every
        // level is checked, since parents made on the way need the same mode as the last folder.
        EXPECT_EQ(st.st_mode & 07777, 0750u) << level;
    }

    ::umask(022);
    ASSERT_TRUE(fs->createDirectory(writable + "photo"));
    struct stat st {};
    ASSERT_EQ(::stat((writable + "photo").c_str(), &st), 0);
    // A umask of 022 takes nothing from 0755, so the requested mode shows in full.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ::umask(saved);
}

TEST_F(FileUtilsTest, CreateDirectoryFailsOnAFileInTheWay) {
    putFile(writable + "plain", "x");
    LogCatcher log;
    // A folder cannot be made below a plain file, and the recursive creation reports that once,
    // not once per level.
    EXPECT_FALSE(fs->createDirectory(writable + "plain/sub"));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(FileUtilsTest, DirectoryExistsUsesSearchPathsForRelativeNames) {
    // Found through the "res" entry, as root + "res/sub".
    EXPECT_TRUE(fs->directoryExists("sub"));
    EXPECT_TRUE(fs->directoryExists(root + "res/sub"));
    EXPECT_FALSE(fs->directoryExists("nothing"));
    putFile(root + "res/file", "x");
    EXPECT_FALSE(fs->directoryExists("file"));
}

// Workers read while the engine thread changes the search paths: every read sees one list or
// the other, never a torn one.
TEST_F(FileUtilsTest, ReadsOnOtherThreadsWhilePathsChange) {
    // "res" is in both lists used below and neither file changes, so at any moment the name
    // resolves to something. An empty text or a failed exists can then only come from a list seen
    // half changed.
    putFile(root + "res/shared.txt", "packaged");
    putFile(writable + "shared.txt", "downloaded");
    const std::vector<std::string> withWritable = fs->searchPaths();
    const std::vector<std::string> resOnly = {"res"};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                std::string text = fs->readText("shared.txt");
                if (text != "packaged" && text != "downloaded")
                    ++bad;
                if (!fs->exists("shared.txt"))
                    ++bad;
            }
        });
    for (int i = 0; i < 300; ++i)
        fs->setSearchPaths(i % 2 ? withWritable : resOnly);
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(bad.load(), 0);
}

// Uses only static functions on strings, so it needs neither the fixture nor any files.
TEST(FileUtilsConfinement, JoinsOnlyNamesThatStayInside) {
    struct Case {
        std::string name;
        bool allowed;
    };
    // A ".." is refused as a whole path component wherever it stands, even in "a/../b", which
    // would resolve to a place inside. Dots within a longer component, as in "..c", are plain
    // characters. Backslashes and zero bytes are refused too; the latter needs the explicit length
    // 3, or the name would shrink to the allowed "a".
    const Case cases[] = {
        {"a.png", true},
        {"xml/guide.json", true},
        {"a/b/c.png", true},
        {"dir/", true},
        {"./a", true},
        {"a..b/..c/d..", true},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"a/../b", false},
        {"/etc/x", false},
        {"/", false},
        {"a\\b", false},
        {"..\\x", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        std::string joined = FileUtils::confinedPath("/w/", c.name);
        EXPECT_EQ(FileUtils::isConfinedName(c.name), c.allowed) << c.name;
        // A refused name gives an empty path, never a cleaned-up one.
        EXPECT_EQ(joined, c.allowed ? "/w/" + c.name : "") << c.name;
    }
    EXPECT_EQ(FileUtils::confinedPath("/w", "x"), "/w/x");
}

} // namespace

// Every change that makes a file appear, go or move between search entries is seen by the next look-up, after
// the same name was looked up (found or not) before it.
TEST_F(FileUtilsTest, LookupsFollowEveryChange) {
    struct Case {
        const char* what;
        // An empty name stands for the absolute "abs.txt" in the temporary folder, filled in by
        // the loop below.
        const char* name;                      // looked up before and after
        // The steps are stored as functions because the loop must run them at set moments, after
        // it has rebuilt the folders for the case.
        std::function<void()> before;          // the files as they were
        std::function<void()> change;          // then this
        std::function<std::string()> expected; // existingPath afterwards ("" for none)
    };
    auto none = [] { return std::string(); };
    // Writes past FileUtils, so nothing is dropped from the remembered look-ups until the case
    // announces the change itself.
    auto plainWrite = [](const std::string& path) { std::ofstream(path, std::ios::binary) << "outside"; };
    const std::vector<Case> cases = {
        {"written", "new.txt", [] {}, [&] { fs->writeText(writable + "new.txt", "x"); },
         [&] { return writable + "new.txt"; }},
        {"written in front of a lower one", "both.txt", [&] { putFile(root + "res/both.txt", "packaged"); },
         [&] { fs->writeText(writable + "both.txt", "downloaded"); }, [&] { return writable + "both.txt"; }},
        {"written below a folder", "sub/deep.txt", [] {},
         [&] { FileUtils::replaceFile(root + "res/sub/deep.txt", "x", 1); }, [&] { return root + "res/sub/deep.txt"; }},
        {"written by absolute name", "", [] {}, [&] { fs->writeText(tmp.path() + "abs.txt", "x"); },
         [&] { return tmp.path() + "abs.txt"; }},
        {"removed", "gone.txt", [&] { putFile(writable + "gone.txt", "x"); },
         [&] { fs->remove(writable + "gone.txt"); }, none},
        {"removed from the front", "both.txt",
         [&] {
             putFile(writable + "both.txt", "downloaded");
             putFile(root + "res/both.txt", "packaged");
         },
         [&] { fs->remove(writable + "both.txt"); }, [&] { return root + "res/both.txt"; }},
        {"renamed away", "old.txt", [&] { putFile(writable + "old.txt", "x"); },
         [&] {
             // A rename outside FileUtils changes two names, so both are announced: the old one
             // may be remembered as found, the new one as missing.
             std::rename((writable + "old.txt").c_str(), (writable + "new.txt").c_str());
             FileUtils::invalidateLookup(writable + "old.txt");
             FileUtils::invalidateLookup(writable + "new.txt");
         },
         none},
        {"renamed in", "new.txt", [&] { putFile(writable + "old.txt", "x"); },
         [&] {
             std::rename((writable + "old.txt").c_str(), (writable + "new.txt").c_str());
             FileUtils::invalidateLookup(writable + "old.txt");
             FileUtils::invalidateLookup(writable + "new.txt");
         },
         [&] { return writable + "new.txt"; }},
        {"written outside and announced", "late.txt", [] {},
         [&] {
             plainWrite(root + "res/late.txt");
             FileUtils::invalidateLookup(root + "res/late.txt");
         },
         [&] { return root + "res/late.txt"; }},
        {"written outside through a linked folder", "link/late.txt",
         [&] { std::filesystem::create_directory_symlink(root + "res/sub", root + "res/link"); },
         [&] {
             // The file is written and announced under its real folder but looked up through the
             // link, so dropping only the answers that match the announced path as text would
             // leave "link/late.txt" remembered as missing.
             plainWrite(root + "res/sub/late.txt");
             FileUtils::invalidateLookup(root + "res/sub/late.txt");
         },
         [&] { return root + "res/link/late.txt"; }},
        {"folder removed outside", "sub/inside.txt", [&] { putFile(root + "res/sub/inside.txt", "x"); },
         [&] {
             std::filesystem::remove_all(root + "res/sub");
             // A whole folder went at once, so every remembered look-up is dropped instead of
             // naming each file.
             FileUtils::invalidateLookups();
         },
         none},
        {"folder added to the search paths", "extra.txt",
         [&] {
             std::filesystem::create_directories(tmp.path() + "extra");
             putFile(tmp.path() + "extra/extra.txt", "x");
         },
         [&] { fs->addSearchPath(tmp.path() + "extra"); }, [&] { return tmp.path() + "extra/extra.txt"; }},
        {"search order changed", "both.txt",
         [&] {
             putFile(writable + "both.txt", "downloaded");
             putFile(root + "res/both.txt", "packaged");
         },
         [&] {
             // No file changes here; only the order does, so a new search list must by itself make
             // earlier answers void.
             fs->setSearchPaths({"res", fs->writablePath()});
         },
         [&] { return root + "res/both.txt"; }},
        {"resource root moved", "moved.txt",
         [&] {
             std::filesystem::create_directories(tmp.path() + "root2");
             putFile(tmp.path() + "root2/moved.txt", "x");
         },
         [&] { fs->setResourceRoot(tmp.path() + "root2"); }, [&] { return tmp.path() + "root2/moved.txt"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the fixture for each case: the singleton is reset, the folder emptied and the
        // three search entries set again. Names such as "both.txt" recur between cases and must
        // not find files or remembered answers of an earlier one.
        TearDown();
        std::filesystem::remove_all(tmp.path());
        std::filesystem::create_directories(tmp.path());
        SetUp();
        c.before();
        const std::string name = *c.name ? c.name : tmp.path() + "abs.txt";
        // This look-up gives the cache something to remember, found or missing; without it the
        // change below would be tested against an empty cache.
        const std::string earlier = fs->existingPath(name);
        EXPECT_EQ(fs->existingPath(name), earlier) << "a second look-up agrees with the first";
        c.change();
        const std::string expected = c.expected();
        // Guards the table itself: if the answer were the same before and after, a stale look-up
        // would pass unnoticed.
        EXPECT_NE(earlier, expected) << "the change must change the answer";
        EXPECT_EQ(fs->existingPath(name), expected);
        EXPECT_EQ(fs->exists(name), !expected.empty());
        // fullPath is compared only for relative names that are found, because it returns an
        // absolute name unchanged whether or not the file exists.
        if (*c.name && !expected.empty()) {
            EXPECT_EQ(fs->fullPath(name), expected);
        }
    }
}

// A kept answer whose file went without notice costs one failed read, and the next look-up finds the truth.
TEST_F(FileUtilsTest, AReadOfAVanishedFileDropsItsLookup) {
    putFile(writable + "both.txt", "downloaded");
    putFile(root + "res/both.txt", "packaged");
    // Makes FileUtils remember the writable copy before it disappears.
    ASSERT_EQ(fs->fullPath("both.txt"), writable + "both.txt");
    std::filesystem::remove(writable + "both.txt"); // unannounced
    {
        LogCatcher log;
        // The read does not fall back to the copy in "res" within the same call; it fails, logs
        // once and forgets the remembered path.
        EXPECT_EQ(fs->readText("both.txt"), "");
        EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_EQ(fs->readText("both.txt"), "packaged");
    // Eight bytes is the length of "packaged"; the vanished "downloaded" had ten.
    EXPECT_EQ(fs->fileSize("both.txt"), 8);
}
