// The atomic write through a file layer that records and fails calls: the data is written and synced, then
// renamed over the file, then the folder synced; a power cut at any point leaves the old file or the new one.

#include <filesystem>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "tests/engine/fs/FaultFileSystem.h"
#include "tests/engine/fs/FsTestUtil.h"
#include "tests/engine/fs/TempDir.h"

namespace {

using engine::FileUtils;
using fstest::FaultFileSystem;
using Op = FaultFileSystem::Op;
using testsupport::getFile;
using testsupport::LogCatcher;

class WritePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = tmp.path() + "writable";
        std::filesystem::create_directories(folder);
        file = folder + "/settings.kv";
    }
    void TearDown() override { engine::ResetRegistry::resetAll(); }

    testsupport::TempDir tmp;
    std::string folder;
    std::string file;
};

TEST_F(WritePathTest, DataIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    FaultFileSystem layer;
    ASSERT_TRUE(FileUtils::getInstance()->writeText(file, "new"));
    EXPECT_EQ(layer.trace(), (std::vector<std::string>{"open settings.kv.tmp", "write settings.kv.tmp",
                                                       "sync settings.kv.tmp", "close settings.kv.tmp",
                                                       "rename settings.kv.tmp settings.kv", "sync folder writable"}));
    // Told it is written, a power cut keeps it.
    EXPECT_EQ(layer.afterPowerCut(file), std::optional<std::string>("new"));
}

// Each step that fails stops the write: false, the old file as it was (on disk and after a power cut), no
// temporary left; the next write goes through.
TEST_F(WritePathTest, AFailedStepKeepsTheOldFile) {
    ASSERT_TRUE(FileUtils::getInstance()->writeText(file, "old"));
    const Op steps[] = {Op::Open, Op::Write, Op::Sync, Op::Close, Op::Rename};
    for (Op step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        FaultFileSystem layer;
        layer.failNext(step);
        LogCatcher log;
        EXPECT_FALSE(FileUtils::getInstance()->writeText(file, "new"));
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(getFile(file), "old");
        EXPECT_FALSE(std::filesystem::exists(FileUtils::tempPathOf(file)));
        EXPECT_EQ(layer.afterPowerCut(file), std::optional<std::string>("old"));
        ASSERT_TRUE(FileUtils::getInstance()->writeText(file, "old"));
    }
}

// A power cut after each call of a write that goes on to succeed: the file is the old one until the rename
// and the folder are on the device, then the new one; never empty, never missing.
TEST_F(WritePathTest, APowerCutAtAnyCallLeavesTheOldFileOrTheNew) {
    ASSERT_TRUE(FileUtils::getInstance()->writeText(file, "old"));
    FaultFileSystem layer;
    layer.holdAt(Op::Open);
    std::optional<std::string> seen[6];
    std::thread writer([&] { EXPECT_TRUE(FileUtils::getInstance()->writeText(file, "new")); });
    const Op order[] = {Op::Open, Op::Write, Op::Sync, Op::Close, Op::Rename, Op::SyncFolder};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(layer.waitUntilHeld(order[i]));
        seen[i] = layer.afterPowerCut(file);
        if (i + 1 < 6)
            layer.holdAt(order[i + 1]);
        layer.releaseOne(order[i]);
    }
    writer.join();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(seen[i], std::optional<std::string>("old")) << "before call " << i;
    EXPECT_EQ(layer.afterPowerCut(file), std::optional<std::string>("new"));
}

} // namespace
