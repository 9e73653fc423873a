// The start-up road end to end, as a new user plays it: the application's launch on the built resource tree, the
// channel login answered from the SDK's thread (twice), the lookup, the gateway login, the resource database and
// the first packages from the road's stand-ins, the preload and the server choice.

#include "standin/LoginRoad.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/jni/JavaValue.h"
#include "engine/testing/EngineTest.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/java/JavaClasses.h"
#include "platform/java/JavaSide.h"
#include "src/app/GameApplication.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/LoginScene.h"
#include "src/net/HandlerGame.h"
#include "tests/src/login/LoginFlowFixture.h"

namespace {

class LoginRoadTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::copy(GROVE_RES_DIR, resPath(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        // The copy put files under resPath() without going through the file utilities, so lookup
        // results remembered from before it have to be dropped.
        engine::FileUtils::invalidateLookups();
        road = std::make_unique<standin::LoginRoad>();
        // The packages added with false are the ones expected to be downloaded before the server
        // choice; second_1, added with true, is expected only as a name in getsecresStr().
        for (const char* name : {"first_1", "first_2"})
            road->addPackage(false, name, zipBytes(name));
        road->addPackage(true, "second_1", zipBytes("second_1"));
        road->setDatabase(1, testing_support::readFile(resPath() + "data_1.db3"));
        ASSERT_TRUE(road->start());
        platform::JavaSide::install();
        platform::JavaSide::answer(platform::kAppActivity, "getGw_url", engine::JavaValue(road->gatewayAddress()));
    }
    void TearDown() override {
        // The base is torn down while the road's servers still exist; the road is released last.
        EngineTest::TearDown();
        road.reset();
    }
    // Builds a one-entry archive on disk and returns its bytes: first_1 yields
    // packages/first_1.txt holding the text "first_1", the path the test later looks for under
    // writablePath().
    std::string zipBytes(const std::string& name) {
        const std::string path = rootPath() + name + ".zip";
        EXPECT_TRUE(testsupport::writeZip(path, {{"packages/" + name + ".txt", name}}));
        return testing_support::readFile(path);
    }
    SFNativeOnlineUser channelUser() const {
        SFNativeOnlineUser user;
        user.productCode = road->channelUser().productCode;
        user.channelId = road->channelUser().channelId;
        user.userId = road->channelUser().userId;
        user.token = road->channelUser().token;
        return user;
    }
    std::vector<std::string> gets() const {
        std::vector<std::string> paths;
        for (const loopback::HttpRecord& r : road->http().requests()) {
            if (r.method == "GET")
                paths.push_back(r.path);
        }
        return paths;
    }

    std::unique_ptr<standin::LoginRoad> road;
};

TEST_F(LoginRoadTest, NewUserFromLaunchToTheServerChoice) {
    GameApplication app;
    ASSERT_TRUE(launch(app));
    engine::KeyValueStore* settings = engine::KeyValueStore::getInstance();
    settings->setString(ClientInfoDB::kDnsQueryBaseKey, road->dnsQueryBase());
    ASSERT_EQ(platform::ChannelSdk::callsTo("login").size(), 1u) << "the start-up scene opened the channel login";

    const SFNativeOnlineUser user = channelUser();
    // Both answers come back to back; the single gateway command and the single "/d" request
    // checked below show that the second one started nothing.
    runOnForeignThread([&user] {
        platform::ChannelSdk::answerLoginSuccess(user);
        platform::ChannelSdk::answerLoginSuccess(user);
    });
    ASSERT_TRUE(waitUntil([this] { return engine::testing::findFirst<ChooseServerScene>(runningScene()) != nullptr; },
                          std::chrono::milliseconds(20000)));

    std::vector<int> gatewayCommands;
    for (const standin::ReceivedRequest& r : road->gateway().requests())
        gatewayCommands.push_back(r.cmdId);
    EXPECT_EQ(gatewayCommands, std::vector<int>{HandlerGame::kLoginGWCmdId});
    // The list is in request order: the lookup, the database, then the packages as they were
    // added. second_1 is absent because it is not fetched on this road.
    EXPECT_EQ(gets(), (std::vector<std::string>{"/d", "/res/data_1.db3", "/res/first_1.zip", "/res/first_2.zip"}));
    EXPECT_EQ(settings->getInt(LoginScene::kClientVersionKey), LoginScene::kClientVersion);
    EXPECT_EQ(settings->getInt("usekey100"), 1);
    EXPECT_EQ(settings->getInt("usekey99"), 2);
    EXPECT_EQ(settings->getInt("usekey101"), 1);
    // A finished package leaves its unpacked file behind and its archive deleted.
    for (const char* name : {"first_1", "first_2"}) {
        EXPECT_TRUE(testing_support::pathExists(writablePath() + "packages/" + name + ".txt")) << name;
        EXPECT_FALSE(testing_support::pathExists(writablePath() + name + ".zip")) << name;
    }
    EXPECT_EQ(ClientInfoDB::getInstance()->getservers().size(), 3u) << "the list the server choice shows";
    EXPECT_EQ(ClientInfoDB::getInstance()->getserverIdBefore(), 0) << "a new account has used no server";
    EXPECT_EQ(ClientInfoDB::getInstance()->getsecresStr(), std::vector<std::string>{"second_1"});
}

} // namespace
