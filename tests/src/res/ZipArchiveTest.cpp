#include "src/res/ZipArchive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/store/KeyValueStore.h"
#include "tests/support/TestFolder.h"
#include "tests/support/zip/ZipFixture.h"

namespace {

using testing_support::pathExists;
using testing_support::readFile;

bool isDir(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path;
        target = root + "target/";
        ASSERT_TRUE(ZipArchive::createDirectory(target.c_str()));
    }

    // Writes an archive with the entries in order; a name ending in "/" is a folder entry.
    std::string makeZip(const std::vector<testsupport::ZipFixtureEntry>& entries) {
        std::string path = root + "package.zip";
        EXPECT_TRUE(testsupport::writeZip(path, entries));
        return path;
    }
    bool logged(const std::string& fragment) const { return folder.logged(fragment); }

    testing_support::TestFolder folder;
    std::string root, target;
};

TEST_F(ZipArchiveTest, FileEntryGetsItsFoldersAndFolderEntriesAreMade) {
    std::string zip = makeZip({{"a/b/c.png", "png bytes"}, {"d/", ""}, {"top.txt", "top"}});
    ASSERT_TRUE(ZipArchive::unZipFile(zip, target));
    EXPECT_TRUE(isDir(target + "a/b"));
    EXPECT_EQ(readFile(target + "a/b/c.png"), "png bytes");
    EXPECT_TRUE(isDir(target + "d"));
    EXPECT_EQ(readFile(target + "top.txt"), "top");
    EXPECT_TRUE(logged("end uncompressing"));
}

TEST_F(ZipArchiveTest, ExtractingAgainOverwrites) {
    ASSERT_TRUE(ZipArchive::unZipFile(makeZip({{"x/data.json", "a much longer first version"}}), target));
    ASSERT_TRUE(ZipArchive::unZipFile(makeZip({{"x/data.json", "second"}}), target));
    EXPECT_EQ(readFile(target + "x/data.json"), "second");
}

TEST_F(ZipArchiveTest, MissingZipFails) {
    EXPECT_FALSE(ZipArchive::unZipFile(root + "nothing.zip", target));
    EXPECT_TRUE(logged("can not open downloaded zip file " + root + "nothing.zip"));
}

// A package may only write below its target folder.
TEST_F(ZipArchiveTest, EntriesLeavingTheTargetAreRefused) {
    const std::string outside = "outside-" + root.substr(root.size() - 7, 6);
    const std::vector<std::string> names = {"../" + outside,         root + outside, "a/../../" + outside,
                                            "a\\..\\..\\" + outside, "..",           "ok/../"};
    for (const std::string& name : names) {
        std::string zip = makeZip({{"fine.txt", "ok"}, {name, "evil"}});
        EXPECT_FALSE(ZipArchive::unZipFile(zip, target)) << name;
        EXPECT_TRUE(logged("leaves the target folder")) << name;
        folder.log.clear();
    }
    EXPECT_FALSE(pathExists(root + outside));
    EXPECT_FALSE(pathExists("/tmp/" + outside));
    EXPECT_FALSE(pathExists(target + "fine.txt")); // a refused package writes nothing
}

// Files in the target folder before a failed unpacking, and what must be there after it: the old files whole,
// no entry of the package, no temporary.
class ZipReplaceTest : public ZipArchiveTest {
protected:
    void SetUp() override {
        ZipArchiveTest::SetUp();
        folder.write("target/udata3_77.m", "the save file");
        folder.write("target/x/data.json", "old content");
    }
    void TearDown() override { engine::KeyValueStore::getInstance()->setDouble(ZipArchive::kMaxUnpackedKey, 0); }

    void expectUntouched() {
        EXPECT_EQ(readFile(target + "udata3_77.m"), "the save file");
        EXPECT_EQ(readFile(target + "x/data.json"), "old content");
        EXPECT_FALSE(pathExists(target + "new.txt"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(target))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
};

// A package naming the client's own state, or damaged, or past the unpacked-size cap (as its entries declare,
// or as they really unpack) replaces nothing.
TEST_F(ZipReplaceTest, RefusedOrFailedPackageLeavesTheOldFiles) {
    struct Case {
        const char* name;
        std::vector<testsupport::ZipFixtureEntry> entries;
        double cap; // 0: the default
        const char* logged;
    };
    const std::string big(5000, 'b');
    const Case cases[] = {
        {"save file", {{"new.txt", "n"}, {"x/data.json", "new"}, {"udata3_77.m", "forged"}}, 0, "own state"},
        {"settings", {{"new.txt", "n"}, {"settings.kv", "diamond=9999"}}, 0, "own state"},
        {"save file through the current folder", {{"new.txt", "n"}, {"./udata3_77.m", "forged"}}, 0, "own state"},
        {"settings in other case", {{"new.txt", "n"}, {"Settings.KV", "x"}}, 0, "own state"},
        {"text database", {{"new.txt", "n"}, {"textDB.db3", "x"}}, 0, "own state"},
        {"content database", {{"new.txt", "n"}, {"data_12.db3", "x"}}, 0, "own state"},
        {"content database journal", {{"new.txt", "n"}, {"data_3.db3-journal", "x"}}, 0, "own state"},
        {"base data", {{"new.txt", "n"}, {"baseData", "x"}}, 0, "own state"},
        {"a temporary", {{"new.txt", "n"}, {"x/data.json.tmp", "x"}}, 0, "own state"},
        {"damaged entry", {{"new.txt", "n"}, {"x/data.json", big, true, true}}, 0, "zip file x/data.json"},
        {"stored entry failing its checksum",
         {{"new.txt", "n"}, {"x/data.json", big, false, true}},
         0,
         "zip file x/data.json"},
        {"a part file downloads resume from", {{"new.txt", "n"}, {"x/data.json.part", "x"}}, 0, "own state"},
        {"a player's photo", {{"new.txt", "n"}, {"photo/12.png", "x"}}, 0, "own state"},
        {"the activity pictures' folder", {{"new.txt", "n"}, {"act_img/", ""}}, 0, "own state"},
        {"another package's zip", {{"new.txt", "n"}, {"first_2.zip", "x"}}, 0, "own state"},
        // The folder "m" is made for "m/inner" while "m" itself waits for its rename.
        {"a file and a folder of one name",
         {{"x/data.json", "new"}, {"m", "file"}, {"m/inner", "x"}},
         0,
         "lands on a folder"},
        {"declared past the cap", {{"new.txt", "n"}, {"x/data.json", big}}, 4000, "declare more than the cap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::KeyValueStore::getInstance()->setDouble(ZipArchive::kMaxUnpackedKey, c.cap);
        folder.log.clear();
        EXPECT_FALSE(ZipArchive::unZipFile(makeZip(c.entries), target));
        EXPECT_TRUE(logged(c.logged));
        expectUntouched();
    }
}

// The older path, which checks no declared size, stops an entry at the cap as it unpacks: the old file stays.
TEST_F(ZipReplaceTest, OlderPathStopsAnEntryAtTheCap) {
    engine::KeyValueStore::getInstance()->setDouble(ZipArchive::kMaxUnpackedKey, 1000);
    ZipArchive archive;
    ASSERT_TRUE(archive.unzipOpenFile(makeZip({{"data.json", std::string(5000, 'b')}, {"new.txt", "n"}}).c_str()));
    folder.write("target/data.json", "old content");
    EXPECT_TRUE(archive.unzipFileToAndOverWrite(target, true));
    EXPECT_TRUE(logged("unpacks past the cap of 1000 bytes"));
    EXPECT_EQ(readFile(target + "data.json"), "old content");
    EXPECT_EQ(readFile(target + "new.txt"), "n");
    EXPECT_FALSE(pathExists(target + "data.json.tmp"));
}

// Names that only look like the client's files, or lie below a folder, are a package's own.
TEST(ZipClientState, OnlyTheTopLevelStateIsRefused) {
    for (const char* name :
         {"settings.kv", "textDB.db3", "data_1.db3", "DATA_20.DB3", "udata1_5.m", "baseData", "a/b.json.tmp",
          "./settings.kv", ".//udata1_5.m", "././textDB.db3", "a/b.png.part", "first_1.zip", "photo/a.png", "photo",
          "Photo/", "./act_img/x.png", "brightmoortakephoto_3.png", "17_1700000000.amr"})
        EXPECT_TRUE(ZipArchive::isClientState(name)) << name;
    for (const char* name : {"db/clothes_db.db3", "data/identity.db3", "x/settings.kv", "data_x.db3", "data_.db3",
                             "scenery_json/scenery_1.json", "ui/photo/a.png", "photo_frame.png", "photos/a.png",
                             "ui/first_1.zip", "ui/part.png"})
        EXPECT_FALSE(ZipArchive::isClientState(name)) << name;
}

// Packages as the two usual writers make them (tests/support/zip/make_packages.py), unpacked into a folder that
// already holds the files they would replace: what is on disk afterwards.
class ZipWrittenPackagesTest : public ZipArchiveTest {
protected:
    void SetUp() override {
        ZipArchiveTest::SetUp();
        plantOldFiles();
    }
    // The files before each unpacking, and none of the packages' new ones.
    void plantOldFiles() {
        folder.write("target/xml/guide.json", "old guide");
        folder.write("target/x/data.json", "old content");
        folder.write("target/fold/keep.txt", "kept");
        folder.write("target/photo/12_ico.png", "the player's photo");
        for (const char* added : {"ui/tiny.txt", "z.txt"})
            ::unlink((target + added).c_str());
    }
    static std::string package(const std::string& writer, const std::string& kind) {
        return std::string(GROVE_ZIP_PACKAGES) + "/" + writer + "_" + kind + ".zip";
    }
    void expectNoTemporary() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(target))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    static std::string guide() {
        std::string text = "{\"guide\":[";
        for (int i = 0; i < 200; ++i)
            text += (i > 0 ? "," : "") + std::to_string(i);
        return text + "]}\n";
    }
    static constexpr const char* kTiny = "hi\n";
};

// Stored, deflated and zip64 packages (64-bit sizes, and the directory's end in its zip64 record) unpack whole.
TEST_F(ZipWrittenPackagesTest, StoredDeflatedAndZip64PackagesUnpack) {
    for (const char* writer : {"infozip", "python"}) {
        for (const char* kind : {"stored", "deflate", "zip64"}) {
            SCOPED_TRACE(std::string(writer) + " " + kind);
            plantOldFiles();
            ASSERT_TRUE(ZipArchive::unZipFile(package(writer, kind), target));
            EXPECT_EQ(readFile(target + "xml/guide.json"), guide());
            EXPECT_EQ(readFile(target + "ui/tiny.txt"), kTiny);
            expectNoTemporary();
        }
    }
}

// A package the client may not apply whole replaces nothing: one compressed with bzip2 (read as it stands, an
// entry would be its compressed bytes), one with a file over a folder the target holds (its first entry would
// be renamed into place before the folder stops the second), one writing into the player's photos.
TEST_F(ZipWrittenPackagesTest, RefusedPackagesReplaceNothing) {
    const struct {
        const char* kind;
        const char* logged;
    } cases[] = {
        {"bzip2", "compressed with method 12 (bzip2)"},
        {"overfolder", "fold lands on a folder"},
        {"photo", "photo/12_ico.png names the client's own state"},
    };
    for (const char* writer : {"infozip", "python"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(writer) + " " + c.kind);
            plantOldFiles();
            folder.log.clear();
            EXPECT_FALSE(ZipArchive::unZipFile(package(writer, c.kind), target));
            EXPECT_TRUE(logged(c.logged));
            EXPECT_EQ(readFile(target + "xml/guide.json"), "old guide");
            EXPECT_EQ(readFile(target + "x/data.json"), "old content");
            EXPECT_EQ(readFile(target + "fold/keep.txt"), "kept");
            EXPECT_TRUE(isDir(target + "fold"));
            EXPECT_EQ(readFile(target + "photo/12_ico.png"), "the player's photo");
            EXPECT_FALSE(pathExists(target + "ui/tiny.txt"));
            EXPECT_FALSE(pathExists(target + "z.txt"));
            expectNoTemporary();
        }
    }
}

// The older path, which keeps what it could unpack, writes no bzip2 entry as its compressed bytes either.
TEST_F(ZipWrittenPackagesTest, OlderPathWritesNoEntryOfAnotherMethod) {
    for (const char* writer : {"infozip", "python"}) {
        SCOPED_TRACE(writer);
        ZipArchive archive;
        ASSERT_TRUE(archive.unzipOpenFile(package(writer, "bzip2").c_str()));
        EXPECT_FALSE(archive.unzipFileToAndOverWrite(target, true));
        EXPECT_EQ(readFile(target + "xml/guide.json"), "old guide");
        expectNoTemporary();
    }
}

TEST_F(ZipArchiveTest, DamagedEntryFails) {
    EXPECT_FALSE(ZipArchive::unZipFile(makeZip({{"good.txt", "fine"}, {"bad.txt", std::string(4000, 'b'), true, true}}),
                                       target));
    EXPECT_FALSE(pathExists(target + "good.txt"));
    EXPECT_FALSE(pathExists(target + "good.txt.tmp"));
}

TEST_F(ZipArchiveTest, OverlongEntryNameIsAnError) {
    std::string name(600, 'n');
    EXPECT_FALSE(ZipArchive::unZipFile(makeZip({{name, "x"}}), target));
    EXPECT_TRUE(logged("too long"));
}

TEST_F(ZipArchiveTest, CreateDirectory) {
    EXPECT_TRUE(ZipArchive::createDirectory(target.c_str())); // exists already
    EXPECT_FALSE(ZipArchive::createDirectory((root + "no/such/parent").c_str()));
    std::string made = root + "made";
    mode_t old = umask(022);
    ASSERT_TRUE(ZipArchive::createDirectory(made.c_str()));
    mode_t during = umask(old);
    EXPECT_EQ(during, 022u); // the call left the mask alone
    struct stat info;
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    std::ofstream(root + "file") << "x";
    EXPECT_FALSE(ZipArchive::createDirectory((root + "file").c_str())); // a file is not a folder
}

TEST_F(ZipArchiveTest, OlderPathExtractsIntoTheFolder) {
    ZipArchive archive;
    ASSERT_TRUE(archive.unzipOpenFile(makeZip({{"one.txt", "1"}, {"two.txt", "22"}}).c_str()));
    EXPECT_TRUE(logged("2  entries in the zip file"));
    EXPECT_TRUE(archive.unzipFileToAndOverWrite(target, true));
    EXPECT_EQ(readFile(target + "two.txt"), "22");
    EXPECT_FALSE(archive.unzipOpenFile((root + "missing.zip").c_str()));
}

// `lines` numbered lines, and their gzip stream (trimmed to its length).
struct Gzipped {
    explicit Gzipped(int lines) {
        for (int i = 0; i < lines; ++i) {
            text += "grove buffer " + std::to_string(i) + "\n";
        }
        std::vector<unsigned char> source(text.begin(), text.end());
        packed.resize(text.size() + 64);
        unsigned long length = packed.size();
        EXPECT_EQ(ZipArchive::compreBufferToZip(source.data(), source.size(), packed.data(), length), 0);
        packed.resize(length);
    }
    std::string text;
    std::vector<unsigned char> packed;
};

TEST(ZipBufferTest, GzipRoundTrip) {
    Gzipped gz(500);
    const std::string& text = gz.text;
    std::vector<unsigned char>& packed = gz.packed;
    const unsigned long packedLength = packed.size();
    ASSERT_LT(packedLength, text.size());
    EXPECT_EQ(packed[0], 0x1f); // gzip magic
    EXPECT_EQ(packed[1], 0x8b);
    std::vector<unsigned char> plain(text.size());
    unsigned long plainLength = plain.size();
    ASSERT_EQ(ZipArchive::compreZipToBuffer(packed.data(), packedLength, plain.data(), plainLength), 0);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + static_cast<long>(plainLength)), text);
}

// Only a whole stream is a success: a cut stream or one that does not fit is an error, an exact fit is not.
TEST(ZipBufferTest, InflateSucceedsOnlyForAWholeStream) {
    Gzipped gz(200);
    const std::string& text = gz.text;
    const unsigned long packedLength = gz.packed.size();
    const struct {
        const char* what;
        unsigned long inputLength;
        unsigned long capacity;
        int result;
    } cases[] = {
        {"whole stream, room to spare", packedLength, text.size() + 10, 0},
        {"whole stream, exact fit", packedLength, text.size(), 0},
        {"trailer cut off", packedLength - 4, text.size() + 10, -1},
        {"cut in the middle", packedLength / 2, text.size() + 10, -1},
        {"output one byte short", packedLength, text.size() - 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> plain(c.capacity);
        unsigned long plainLength = plain.size();
        EXPECT_EQ(ZipArchive::compreZipToBuffer(gz.packed.data(), c.inputLength, plain.data(), plainLength), c.result);
        if (c.result == 0) {
            EXPECT_EQ(std::string(plain.begin(), plain.begin() + static_cast<long>(plainLength)), text);
        } else {
            EXPECT_EQ(plainLength, c.capacity); // left as given
        }
    }
}

TEST(ZipBufferTest, CompressErrors) {
    unsigned char out[16];
    unsigned long length = sizeof out;
    unsigned char in[] = {1};
    EXPECT_EQ(ZipArchive::compreBufferToZip(in, 0, out, length), -1);
    EXPECT_EQ(ZipArchive::compreBufferToZip(nullptr, 1, out, length), -1);
    // Not a gzip stream.
    unsigned char junk[] = {'n', 'o', 't', ' ', 'g', 'z', 'i', 'p'};
    length = sizeof out;
    EXPECT_EQ(ZipArchive::compreZipToBuffer(junk, sizeof junk, out, length), -1);
}

} // namespace
