/*
 * Checks how resource names turn into paths, and how the database file name is built from a
 * version set at run time. The fixture points the writable path at a scratch folder, and each test
 * changes files or settings and then asks the same manager again.
 */
#include "src/res/ResPathManager.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "src/bridge/ClientInfoDB.h"
#include "tests/support/TestFolder.h"

namespace {

class ResPathManagerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance()->setWritablePath(folder.path); }
    void TearDown() override { engine::ResetRegistry::resetAll(); }
    testing_support::TestFolder folder;
    // Fetched while the fixture is constructed, before SetUp sets the writable path, so the
    // manager has to look that path up when asked.
    ResPathManager* paths = ResPathManager::getInstance();
};

// A downloaded copy in the writable path wins; otherwise the bare name goes to the search paths.
TEST_F(ResPathManagerTest, WritableCopyBeatsThePackagedFile) {
    EXPECT_EQ(paths->getResPath("xml/guide.json", false), "xml/guide.json");
    folder.write("xml/guide.json", "{}");
    EXPECT_EQ(paths->getResPath("xml/guide.json", false), folder.path + "xml/guide.json");
    EXPECT_EQ(paths->getResPath("xml/guide.json", true), folder.path + "xml/guide.json");
    folder.write("xml/folder/inner", "x");
    EXPECT_EQ(paths->getResPath("xml/folder", false), "xml/folder"); // a folder is not a file
}

TEST_F(ResPathManagerTest, DatabasePathsCarryTheVersion) {
    ClientInfoDB::getInstance()->setresDownloadUrl("http://res.example/db/");
    EXPECT_EQ(paths->getDBVersion(), "");
    paths->setDBVersion("12");
    EXPECT_EQ(paths->getDBVersion(), "12");
    EXPECT_EQ(paths->getLocPath(), folder.path);
    EXPECT_EQ(paths->getLocResDBPath(), folder.path + "data_12.db3");
    // The address is joined as it stands, so the slash at its end has to come with the setting.
    EXPECT_EQ(paths->getWebResDBPath(), "http://res.example/db/data_12.db3");
    EXPECT_EQ(paths->getAppPath(), "");
}

} // namespace
