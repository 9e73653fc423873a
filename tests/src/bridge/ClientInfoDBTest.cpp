/*
 * Exercises the client-info singleton through its public setters and getters: values are written
 * in groups, as the SDK, platform and server replies supply them, and read back one by one. The
 * tests share one fixture, which fetches the instance after the engine is set up and then works on
 * that pointer. The server list is checked by object address and by the role count on the messages
 * themselves, so both the lookup and the object it changes are visible. The gateway address is
 * different: it comes from the key-value store, through static members.
 */
#include "src/bridge/ClientInfoDB.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"

namespace {

class ClientInfoDBTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        info = ClientInfoDB::getInstance();
    }
    ClientInfoDB* info = nullptr;
};

TEST_F(ClientInfoDBTest, StartsEmpty) {
    EXPECT_TRUE(info->getservers().empty());
    EXPECT_EQ(info->getserverIdBefore(), 0);
    EXPECT_EQ(info->getIsGost(), 0);
    // The guest flag is 0 but explicitly set in the message, so a reader can tell it from a field
    // nobody filled in.
    EXPECT_TRUE(info->getClientInfo()->has_isgost());
    EXPECT_EQ(info->getUserName(), "");
    EXPECT_EQ(info->getswitchUrl(), 0);
}

// An empty other id falls back to the user name; a given one is kept.
TEST_F(ClientInfoDBTest, SdkInfoOtherIdFallback) {
    info->setSdkInfo("a", "b", "c", "");
    EXPECT_EQ(info->getUserName(), "a");
    EXPECT_EQ(info->getOtherSession(), "b");
    EXPECT_EQ(info->getPassword(), "c");
    EXPECT_EQ(info->getotherId(), "a");
    info->setSdkInfo("a", "b", "c", "d");
    EXPECT_EQ(info->getotherId(), "d");
}

// The platform id text is read as atoi reads it, without overflow.
TEST_F(ClientInfoDBTest, PlatformIdTable) {
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal, so negating it would give a wider type.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"17", 17},
        {"12x", 12},
        {"5a", 5},
        {"abc", 0},
        {"", 0},
        {" 42", 42},
        {"-3", -3},
        {"x12", 0},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
    };
    // Reading stops at the first character that is no digit: "12x" gives 12, while "x12" stops at
    // once and gives 0. Leading blanks are skipped, and twenty digits clamp to the int limit of
    // their sign.
    for (const Case& c : cases) {
        info->setGameIdInfo(c.text, "ch", "k1", "k2", "1.2.3.4");
        EXPECT_EQ(info->getPlatId(), c.expected) << c.text;
    }
    EXPECT_EQ(info->getChannelId(), "ch");
    EXPECT_EQ(info->getumengkey(), "k1");
    EXPECT_EQ(info->getwxkey(), "k2");
    EXPECT_EQ(info->getIp(), "1.2.3.4");
}

TEST_F(ClientInfoDBTest, ClientInfoAndServerReply) {
    info->setClientInfo(110, 2, "imei-1");
    EXPECT_EQ(info->getVersion(), 110);
    EXPECT_EQ(info->getOsId(), 2);
    EXPECT_EQ(info->getImei(), "imei-1");

    info->setFromServer("0", "u77", "err", 120, "http://client/", "http://res/", 3, 9);
    EXPECT_EQ(info->getchatId(), "0");
    EXPECT_EQ(info->getuId(), "u77");
    EXPECT_EQ(info->getnetErr(), "err");
    EXPECT_EQ(info->getnewVersion(), 120);
    EXPECT_EQ(info->getclientDownloadUrl(), "http://client/");
    EXPECT_EQ(info->getresDownloadUrl(), "http://res/");
    EXPECT_EQ(info->getresVersion(), 3);
    EXPECT_EQ(info->getdbVersion(), 9);
}

// Lookups by server id take the first match; marking a role touches only the last server used.
TEST_F(ClientInfoDBTest, ServerListLookupsAndRoleMark) {
    protodata::ServerInfo first, duplicate, other;
    first.set_serverid(3);
    first.set_servername("first");
    duplicate.set_serverid(3);
    duplicate.set_servername("second");
    other.set_serverid(4);
    // The list takes the addresses of these locals, so the lookups below can tell the two servers
    // with id 3 apart by pointer.
    info->setservers({&first, &duplicate, &other});

    EXPECT_EQ(info->getServerInfoById(3), &first);
    EXPECT_EQ(info->getServerInfoById(4), &other);
    EXPECT_EQ(info->getServerInfoById(5), nullptr);

    // Id 9 is in no entry, so the mark must find nothing; the sum over all three servers stays 0.
    info->setserverIdBefore(9);
    info->setCreateRoleToServer();
    EXPECT_EQ(first.rolenum() + duplicate.rolenum() + other.rolenum(), 0);

    info->setserverIdBefore(3);
    info->setCreateRoleToServer();
    EXPECT_EQ(first.rolenum(), 1);
    EXPECT_EQ(duplicate.rolenum(), 0);
}

TEST_F(ClientInfoDBTest, ResetsClearOnlyTheirFields) {
    info->setnewName("Ann");
    info->setnewClothes("1,2,");
    info->setUserName("u");
    info->resetNewRoleData();
    EXPECT_EQ(info->getnewName(), "");
    EXPECT_EQ(info->getnewClothes(), "");
    EXPECT_EQ(info->getUserName(), "u");
    info->setIsGost(1);
    info->resetClientInfo();
    EXPECT_EQ(info->getUserName(), "");
    EXPECT_EQ(info->getIsGost(), 0);
}

// The test gateway is a setting with a built-in default.
TEST_F(ClientInfoDBTest, TestGatewaySetting) {
    EXPECT_EQ(ClientInfoDB::getTestGatewayUrl(), ClientInfoDB::kDefaultTestGatewayUrl);
    // The stored value counts from the very next read, without fetching the singleton again.
    engine::KeyValueStore::getInstance()->setString(ClientInfoDB::kTestGatewayUrlKey, "ws://10.0.0.9:9090");
    EXPECT_EQ(ClientInfoDB::getTestGatewayUrl(), "ws://10.0.0.9:9090");
}

} // namespace
