#include "engine/fs/ZipReader.h"

#include <gtest/gtest.h>

#include "engine/fs/FileUtils.h"
#include "tests/engine/fs/FsTestUtil.h"
#include "tests/engine/fs/TempDir.h"
#include "tests/support/zip/ZipFixture.h"

using engine::ZipEntryInfo;
using engine::ZipGlobalInfo;
using engine::ZipReader;
using testsupport::LogCatcher;
using testsupport::writeZip;
using testsupport::ZipFixtureEntry;

namespace {

struct Outcome {
    bool opened = false;
    bool readOk = false; // every chunk read and the CRC matched
    std::string data;
};

// Reads the current entry in small chunks, as an extractor does.
Outcome readEntry(ZipReader& zip, const char* password = nullptr) {
    Outcome out;
    out.opened = zip.openEntry(password);
    if (!out.opened)
        return out;
    char chunk[7];
    int n = 0;
    while ((n = zip.read(chunk, sizeof chunk)) > 0)
        out.data.append(chunk, static_cast<size_t>(n));
    bool closed = zip.closeEntry();
    out.readOk = n == 0 && closed;
    return out;
}

class ZipReaderTest : public ::testing::Test {
protected:
    std::string zipPath() const { return tmp.path() + "pack.zip"; }
    testsupport::TempDir tmp;
};

// Walks a package entry by entry: names come raw (the caller refuses unsafe ones), a damaged
// entry fails on its own and the walk goes on.
TEST_F(ZipReaderTest, ReadsEveryEntryInOrderWithRawNames) {
    std::string big(5000, 'z');
    ASSERT_TRUE(writeZip(zipPath(),
                         {
                             {"xml/guide.json", "{\"a\":1}"},
                             {"stored.bin", std::string("\0\1\2", 3), false},
                             {"broken.txt", big, true, true},
                             {"../x", "escape"},
                             {"/abs/x", "absolute"},
                             {"dir/", ""},
                             {"big.txt", big},
                         },
                         "resource pack"));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    ZipGlobalInfo global;
    ASSERT_TRUE(zip.globalInfo(global));
    EXPECT_EQ(global.entryCount, 7u);
    EXPECT_EQ(global.comment, "resource pack");

    struct Expected {
        std::string name;
        bool readOk;
        std::string data;
        bool confined;
    };
    const Expected expected[] = {
        {"xml/guide.json", true, "{\"a\":1}", true},
        {"stored.bin", true, std::string("\0\1\2", 3), true},
        {"broken.txt", false, "", true},
        {"../x", true, "escape", false},
        {"/abs/x", true, "absolute", false},
        {"dir/", true, "", true},
        {"big.txt", true, big, true},
    };
    LogCatcher log;
    ASSERT_TRUE(zip.firstEntry());
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        ZipEntryInfo info;
        ASSERT_TRUE(zip.entryInfo(info)) << i;
        EXPECT_EQ(info.name, e.name);
        EXPECT_EQ(zip.entryName(), e.name);
        EXPECT_EQ(info.isDirectory(), e.name.back() == '/');
        EXPECT_EQ(engine::FileUtils::isConfinedName(info.name), e.confined) << e.name;
        Outcome got = readEntry(zip);
        EXPECT_TRUE(got.opened) << e.name;
        EXPECT_EQ(got.readOk, e.readOk) << e.name;
        if (e.readOk) {
            EXPECT_EQ(got.data, e.data) << e.name;
            EXPECT_EQ(info.uncompressedSize, e.data.size());
        }
        bool more = zip.nextEntry();
        EXPECT_EQ(more, i + 1 < std::size(expected));
    }
    EXPECT_TRUE(zip.atEnd());
    EXPECT_FALSE(log.lines.empty()); // the damaged entry said why
}

TEST_F(ZipReaderTest, DamagedStoredEntryFailsItsCrc) {
    ASSERT_TRUE(writeZip(zipPath(), {{"a.txt", "plain stored text", false, true}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    ASSERT_TRUE(zip.firstEntry());
    LogCatcher log;
    Outcome got = readEntry(zip);
    EXPECT_TRUE(got.opened);
    EXPECT_FALSE(got.readOk);
    EXPECT_EQ(log.lines.size(), 1u);
}

// An entry whose stream ends before the size it declares is damaged, though no CRC was checked.
TEST_F(ZipReaderTest, EntryShorterThanItsDeclaredSizeIsDamaged) {
    ASSERT_TRUE(writeZip(zipPath(), {{"short.txt", std::string(5000, 's')}}));
    std::string bytes = testsupport::getFile(zipPath());
    const std::string declared("\x88\x13\x00\x00", 4); // 5000, little-endian: the local and central headers
    int patched = 0;
    for (size_t at = bytes.find(declared); at != std::string::npos; at = bytes.find(declared, at + 4), ++patched)
        bytes.replace(at, 4, std::string("\x70\x17\x00\x00", 4)); // 6000
    ASSERT_EQ(patched, 2);
    testsupport::putFile(zipPath(), bytes);
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    ASSERT_TRUE(zip.firstEntry());
    LogCatcher log;
    Outcome got = readEntry(zip);
    EXPECT_TRUE(got.opened);
    EXPECT_EQ(got.data.size(), 5000u);
    EXPECT_FALSE(got.readOk);
    EXPECT_EQ(log.lines.size(), 1u);
}

// An encrypted entry never reads as plain data without its password: it does not open. With the password
// it reads whole where minizip was built with decryption, else opening it fails with a log line.
TEST_F(ZipReaderTest, EncryptedEntryNeedsItsPassword) {
    ASSERT_TRUE(writeZip(zipPath(), {{"secret.txt", "hidden words", true, false, "pw1"}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    ASSERT_TRUE(zip.firstEntry());
    ZipEntryInfo info;
    ASSERT_TRUE(zip.entryInfo(info));
    EXPECT_TRUE(info.encrypted);
    LogCatcher log;
    EXPECT_FALSE(readEntry(zip).readOk);
    EXPECT_FALSE(readEntry(zip, "").readOk);
    size_t before = log.lines.size();
    Outcome right = readEntry(zip, "pw1");
    if (right.opened) {
        EXPECT_TRUE(right.readOk);
        EXPECT_EQ(right.data, "hidden words");
    } else {
        EXPECT_EQ(log.lines.size(), before + 1);
    }
}

// Zip64 archives of both usual writers (tests/support/zip/make_packages.py) give each entry's real sizes, read
// from the zip64 extra field, where the 32-bit fields hold 0xFFFFFFFF.
TEST(ZipReaderPackages, Zip64SizesAreRead) {
    for (const char* writer : {"infozip", "python"}) {
        SCOPED_TRACE(writer);
        ZipReader zip;
        ASSERT_TRUE(zip.open(std::string(GROVE_ZIP_PACKAGES) + "/" + writer + "_zip64.zip"));
        ZipGlobalInfo global;
        ASSERT_TRUE(zip.globalInfo(global));
        EXPECT_EQ(global.entryCount, 2u);
        ASSERT_TRUE(zip.firstEntry());
        ZipEntryInfo info;
        ASSERT_TRUE(zip.entryInfo(info));
        EXPECT_EQ(info.name, "xml/guide.json");
        EXPECT_EQ(info.uncompressedSize, 702u);
        EXPECT_LT(info.compressedSize, 702u);
        Outcome got = readEntry(zip);
        EXPECT_TRUE(got.readOk);
        EXPECT_EQ(got.data.size(), 702u);
    }
}

// Only stored and deflated entries open: a bzip2 one read as it stands would be its compressed bytes.
TEST(ZipReaderPackages, OtherMethodsDoNotOpen) {
    ZipReader zip;
    ASSERT_TRUE(zip.open(std::string(GROVE_ZIP_PACKAGES) + "/python_bzip2.zip"));
    ASSERT_TRUE(zip.firstEntry());
    ZipEntryInfo info;
    ASSERT_TRUE(zip.entryInfo(info));
    EXPECT_EQ(info.method, 12);
    LogCatcher log;
    EXPECT_FALSE(zip.openEntry());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("method 12 (bzip2)"), std::string::npos) << log.lines[0];
    EXPECT_EQ(zip.read(nullptr, 0), -1);
}

TEST_F(ZipReaderTest, LongNamesComeWhole) {
    std::string name = std::string(600, 'n') + ".png";
    ASSERT_TRUE(writeZip(zipPath(), {{name, "x"}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    ASSERT_TRUE(zip.firstEntry());
    EXPECT_EQ(zip.entryName(), name);
}

TEST_F(ZipReaderTest, MissingOrBogusArchiveFailsWithALogLine) {
    testsupport::putFile(tmp.path() + "not.zip", "this is not a zip file at all");
    for (std::string path : {tmp.path() + "missing.zip", tmp.path() + "not.zip"}) {
        LogCatcher log;
        ZipReader zip;
        EXPECT_FALSE(zip.open(path));
        EXPECT_FALSE(zip.isOpen());
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_FALSE(zip.firstEntry());
        EXPECT_EQ(zip.read(nullptr, 0), -1);
    }
}

TEST_F(ZipReaderTest, ReadWithoutAnOpenEntryFails) {
    ASSERT_TRUE(writeZip(zipPath(), {{"a.txt", "a"}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    char buf[4];
    LogCatcher log;
    EXPECT_EQ(zip.read(buf, sizeof buf), -1);
    EXPECT_FALSE(zip.closeEntry());
    zip.close();
    zip.close();
    EXPECT_FALSE(zip.isOpen());
}

} // namespace
