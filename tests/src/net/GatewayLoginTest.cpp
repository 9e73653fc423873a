// The gateway login chain on the fake socket: the DNS query, the gateway addresses tried in turn, the
// gateway's answer in the client information, the game-server URL, and the login-client reply with the
// session token and the file "baseData".

#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/HandlerGame.h"
#include "src/store/LoginDB.h"
#include "src/store/PriceData.h"
#include "src/store/UserDB.h"
#include "tests/engine/fs/FaultFileSystem.h"
#include "tests/src/net/NetTestSupport.h"

using nettest::replyOf;

namespace {

class GatewayLoginTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FakeWebSocketHub::install();
        handler = HandlerGame::getInstance();
        info = ClientInfoDB::getInstance();
        settings = engine::KeyValueStore::getInstance();
    }
    // The gateway URL of each of `attempts` gateway logins, and whether each is in the gateway phase.
    std::vector<std::string> attemptUrls(int attempts) {
        std::vector<std::string> urls;
        for (int i = 0; i < attempts; ++i) {
            handler->requestLoginGW();
            urls.push_back(handler->getGatewayUrl());
            isLoginGW.push_back(handler->getIsLoginGW());
        }
        return urls;
    }
    static protodata::LoginClientResponse loginClient(int isUpdate, std::vector<int> npcs, int version = 4) {
        protodata::LoginClientResponse reply;
        reply.set_isupdatedata(isUpdate);
        reply.set_dataversion(version);
        reply.set_tokenstr("secret-token-77");
        for (int uid : npcs) {
            protodata::PlayerDataPro* npc = reply.add_npcdata();
            npc->set_uid(uid);
            npc->set_friendstatue(uid % 2);
        }
        return reply;
    }
    void loginClientReply(const protodata::LoginClientResponse& reply) {
        handler->responseLoginClient(replyOf(HandlerGame::kLoginClientCmdId, reply));
    }
    // The file writer's work done and its result heard on the engine thread.
    void landWrites() {
        ASSERT_TRUE(joinWorkers());
        drainQueue();
    }
    static std::vector<int> npcUids() {
        std::vector<int> uids;
        for (const protodata::PlayerDataPro* npc : LoginDB::getInstance()->getNPCDataProVec())
            uids.push_back(npc->uid());
        return uids;
    }

    HandlerGame* handler = nullptr;
    ClientInfoDB* info = nullptr;
    engine::KeyValueStore* settings = nullptr;
    std::vector<bool> isLoginGW;
};

TEST_F(GatewayLoginTest, DnsQueryNamesTheGatewayHostOnTheSetting) {
    EXPECT_EQ(handler->getLoginUrl(), "") << "no gateway address yet";
    info->setgwurl("gw.example:9000");
    EXPECT_EQ(handler->getLoginUrl(), "http://119.29.29.29/d?dn=gw.example&ttl=1");
    settings->setString(ClientInfoDB::kDnsQueryBaseKey, "http://dns.test/");
    EXPECT_EQ(handler->getLoginUrl(), "http://dns.test/d?dn=gw.example&ttl=1");
}

// Addresses A and B for host H: A, B, H in turn, then H again outside the gateway phase.
TEST_F(GatewayLoginTest, AttemptsUseTheAddressesInTurnThenTheHostAgain) {
    info->setgwurl("gw.example:9000");
    handler->setLoginGWIps({"10.0.0.1", "10.0.0.2"});
    handler->setLoginGWIps({"10.9.9.9"}); // the DNS answer after the fallback: ignored
    const std::vector<std::string> expected = {"ws://10.0.0.1:9000", "ws://10.0.0.2:9000", "ws://gw.example:9000",
                                               "ws://gw.example:9000"};
    EXPECT_EQ(handler->getLoginGWIps(), std::vector<std::string>(expected.begin(), expected.begin() + 3));
    EXPECT_EQ(attemptUrls(4), expected);
    EXPECT_EQ(isLoginGW, (std::vector<bool>{true, true, true, false}));
    // A new socket for each new URL; the fourth attempt stays on the third's.
    ASSERT_EQ(engine::FakeWebSocketHub::created(), 3u);
    EXPECT_EQ(engine::FakeWebSocketHub::record(1).url, "ws://10.0.0.2:9000");
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 4u);
}

TEST_F(GatewayLoginTest, OddGatewayAddressesAreHandledAndLogged) {
    struct Case {
        const char* name;
        std::string gwurl;
        std::vector<std::string> dns;
        std::vector<std::string> urls;
        const char* logLine;
    };
    const Case cases[] = {
        {"no port", "gw.example", {"10.0.0.1"}, {"ws://10.0.0.1", "ws://gw.example"}, "has no port"},
        {"no address at all", "", {}, {}, "without a gateway address"},
        {"an empty DNS answer: the host alone", "gw.example:9000", {}, {"ws://gw.example:9000"}, "url ips ====0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        info->setgwurl(c.gwurl);
        handler->setLoginGWIps(c.dns);
        EXPECT_EQ(handler->getLoginGWIps(), c.urls);
        handler->requestLoginGW();
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), c.urls.empty() ? 0u : 1u);
        EXPECT_EQ(handler->getIsLoginGW(), !c.urls.empty());
        EXPECT_TRUE(log().contains(c.logLine));
    }
}

TEST_F(GatewayLoginTest, TestSwitchSendsToTheTestGateway) {
    info->setgwurl("gw.example:9000");
    info->setswitchUrl(1);
    settings->setString(ClientInfoDB::kTestGatewayUrlKey, "ws://test-gw.example:9090");
    handler->setLoginGWIps({});
    handler->requestLoginGW();
    EXPECT_EQ(engine::FakeWebSocketHub::last()->record().url, "ws://test-gw.example:9090");
}

// The server list stays readable after the reply it came in is handled and a second one replaces it.
TEST_F(GatewayLoginTest, GatewayReplyFillsTheClientInformation) {
    handler->setIsLoginGW(true);
    for (int round = 0; round < 2; ++round) {
        protodata::LoginGWResponse reply;
        reply.set_uid("u" + std::to_string(round));
        for (int id : {3, 4}) {
            protodata::ServerInfo* server = reply.add_servers();
            server->set_serverid(id);
            server->set_servername("s" + std::to_string(id + round));
        }
        reply.set_serveridbefore(4);
        reply.set_resstr("a.zip,,b.zip");
        reply.set_reviewing(1);
        reply.set_newfirversion(8);
        handler->responseLoginGW(replyOf(HandlerGame::kLoginGWCmdId, reply));
    }
    EXPECT_FALSE(handler->getIsLoginGW());
    EXPECT_EQ(info->getuId(), "u1");
    EXPECT_EQ(info->getchatId(), "0");
    EXPECT_EQ(info->getresStr(), (std::vector<std::string>{"a.zip", "b.zip"}));
    EXPECT_EQ(info->getreveiwing(), "1");
    EXPECT_EQ(info->getNextFirstResVersion(), 8);
    ASSERT_EQ(info->getservers().size(), 2u);
    EXPECT_EQ(info->getservers()[1]->servername(), "s5");
    info->setCreateRoleToServer();
    EXPECT_EQ(info->getServerInfoById(4)->rolenum(), 1);
}

TEST_F(GatewayLoginTest, NotifyReplyTakesTheLastServerOfItsId) {
    protodata::LoginGWResponse gateway;
    for (int port : {9100, 9200}) {
        protodata::ServerInfo* server = gateway.add_servers();
        server->set_serverid(3);
        server->set_serverip("game.example");
        server->set_serverport(port);
    }
    handler->responseLoginGW(replyOf(HandlerGame::kLoginGWCmdId, gateway));
    protodata::NotifyGWResponse notify;
    notify.set_serverid(3);
    notify.set_chatid("chat-9");
    handler->responseNotifyGW(replyOf(HandlerGame::kNotifyGWCmdId, notify));
    EXPECT_EQ(handler->getServerUrl(), "ws://game.example:9200");
    EXPECT_EQ(info->getchatId(), "chat-9");
    notify.set_serverid(5);
    handler->responseNotifyGW(replyOf(HandlerGame::kNotifyGWCmdId, notify));
    EXPECT_EQ(handler->getServerUrl(), "ws://game.example:9200") << "no match keeps the URL";
}

TEST_F(GatewayLoginTest, LoginClientRequestNamesTheStoredDataVersion) {
    settings->setInt(HandlerGame::kDataVersionKey, 6);
    handler->setServerUrl("game.example", 9100);
    info->setUserName("mira");
    handler->requestLoginClient();
    drainQueue();
    Connection::getInstance()->updateMe(0.02f);
    const auto& sent = engine::FakeWebSocketHub::last()->sentFrames();
    ASSERT_EQ(sent.size(), 1u);
    protodata::LoginClientRequest request;
    ASSERT_TRUE(request.ParseFromString(nettest::decode(sent[0]).serializedstring()));
    EXPECT_EQ(request.dataversion(), 6);
    EXPECT_EQ(request.clientinfo().username(), "mira");
    EXPECT_EQ(engine::FakeWebSocketHub::last()->record().url, "ws://game.example:9100");
}

// The token goes into every later envelope, and into no log line.
TEST_F(GatewayLoginTest, LoginClientReplySetsTheTokenWithoutLoggingIt) {
    protodata::LoginClientResponse reply = loginClient(0, {});
    reply.add_diamondproducts()->set_productindex(1);
    reply.add_coinproducts()->set_productindex(2);
    reply.add_ownerfurnitureids(301);
    reply.set_promotionsdata("offer");
    loginClientReply(reply);
    EXPECT_EQ(Connection::getInstance()->getCommandRequest(13015, "")->tokenstr(), "secret-token-77");
    EXPECT_FALSE(log().contains("secret-token-77"));
    EXPECT_EQ(PriceData::getInstance()->getDiamondProducts().size(), 1u);
    EXPECT_EQ(PriceData::getInstance()->getCoinProducts().size(), 1u);
    EXPECT_TRUE(PriceData::getInstance()->getStaminaProducts().empty());
    EXPECT_EQ(UserDB::getInstance()->getFurnitureHave(), std::vector<int>{301});
    EXPECT_EQ(UserDB::getInstance()->getpromotionsData(), "offer");
}

// "baseData" holds the reply body that brought non-player data; "dataVersion" names what the file holds.
TEST_F(GatewayLoginTest, BaseDataFollowsTheUpdateFlag) {
    std::string path; // in each case's own writable folder
    engine::FileUtils* files = nullptr;
    struct Case {
        const char* name;
        std::function<void()> before; // files and settings before the reply
        protodata::LoginClientResponse reply;
        bool fileHoldsReply;
        int version; // "dataVersion" afterwards
        std::vector<int> npcs;
        bool nullLogged;
    };
    const protodata::LoginClientResponse stored = loginClient(1, {7, 8}, 3);
    auto storeFile = [&] {
        const std::string bytes = stored.SerializeAsString();
        ASSERT_TRUE(files->writeBytes(path, bytes.data(), bytes.size()));
        settings->setInt(HandlerGame::kDataVersionKey, 3);
    };
    const Case cases[] = {
        {"update: the body kept, then its version", [] {}, loginClient(1, {5, 6}), true, 4, {5, 6}, false},
        {"update without NPCs: nothing changes", storeFile, loginClient(1, {}), false, 3, {}, true},
        {"no update: the file's NPCs", storeFile, loginClient(0, {}), false, 3, {7, 8}, false},
        {"no update, no file yet", [] {}, loginClient(0, {}), false, 0, {}, true},
        {"no update, a damaged file: the version goes",
         [&] {
             ASSERT_TRUE(files->writeText(path, "\xff\xff\xff"));
             settings->setInt(HandlerGame::kDataVersionKey, 3);
         },
         loginClient(0, {}),
         false,
         0,
         {},
         true},
        {"an unwritable file keeps the old version, the NPCs arrive",
         [&] {
             settings->setInt(HandlerGame::kDataVersionKey, 3);
             ASSERT_TRUE(files->createDirectory(path));
         },
         loginClient(1, {5, 6}),
         false,
         3,
         {5, 6},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        path = HandlerGame::getBaseDataPath();
        files = engine::FileUtils::getInstance();
        c.before();
        loginClientReply(c.reply);
        landWrites();
        if (c.fileHoldsReply) {
            const std::vector<uint8_t> bytes = files->readBytes(path);
            protodata::LoginClientResponse reread;
            ASSERT_TRUE(reread.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
            EXPECT_EQ(reread.SerializeAsString(), c.reply.SerializeAsString());
        }
        if (std::string(c.name).find("nothing changes") != std::string::npos) {
            EXPECT_EQ(files->readBytes(path).size(), stored.SerializeAsString().size());
        }
        EXPECT_EQ(settings->getInt(HandlerGame::kDataVersionKey, 0), c.version);
        EXPECT_EQ(npcUids(), c.npcs);
        EXPECT_EQ(log().contains("npc_data is null"), c.nullLogged);
    }
}

// The reply's body reaches "baseData" off the engine thread: the reply is handled while the write is held on
// the device, the version names the new data only once the file holds them, a power cut meanwhile leaves the
// old file whole, and a login meanwhile reads the bytes on their way.
TEST_F(GatewayLoginTest, BaseDataIsWrittenOffTheEngineThreadInOrder) {
    fstest::FaultFileSystem layer;
    const std::string path = HandlerGame::getBaseDataPath();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string old = loginClient(1, {7, 8}, 3).SerializeAsString();
    ASSERT_TRUE(files->writeBytes(path, old.data(), old.size()));
    settings->setInt(HandlerGame::kDataVersionKey, 3);

    layer.holdAt(fstest::FaultFileSystem::Op::Sync);
    const protodata::LoginClientResponse fresh = loginClient(1, {5, 6}, 4);
    loginClientReply(fresh);
    ASSERT_TRUE(layer.waitUntilHeld(fstest::FaultFileSystem::Op::Sync));
    EXPECT_EQ(npcUids(), (std::vector<int>{5, 6}));
    drainQueue();
    EXPECT_EQ(settings->getInt(HandlerGame::kDataVersionKey, 0), 3) << "named before the file holds it";
    EXPECT_EQ(layer.afterPowerCut(path), old);

    // A relaunch's login while the write is held: the server's data are those on their way.
    loginClientReply(loginClient(0, {}, 4));
    EXPECT_EQ(npcUids(), (std::vector<int>{5, 6}));

    layer.release();
    landWrites();
    EXPECT_EQ(settings->getInt(HandlerGame::kDataVersionKey, 0), 4);
    EXPECT_EQ(layer.afterPowerCut(path), fresh.SerializeAsString());
    loginClientReply(loginClient(0, {}, 4));
    EXPECT_EQ(npcUids(), (std::vector<int>{5, 6}));
}

// A second body asked while the first is still held on the device lands after it: the file ends with the newer
// data and the version that names them, and a login meanwhile reads the newest bytes on their way.
TEST_F(GatewayLoginTest, BaseDataWritesLandInTheOrderAsked) {
    fstest::FaultFileSystem layer;
    const std::string path = HandlerGame::getBaseDataPath();
    layer.holdAt(fstest::FaultFileSystem::Op::Sync);
    loginClientReply(loginClient(1, {5, 6}, 4));
    ASSERT_TRUE(layer.waitUntilHeld(fstest::FaultFileSystem::Op::Sync));
    const protodata::LoginClientResponse newer = loginClient(1, {9}, 5);
    loginClientReply(newer);
    loginClientReply(loginClient(0, {}, 5));
    EXPECT_EQ(npcUids(), (std::vector<int>{9}));

    layer.release();
    landWrites();
    EXPECT_EQ(settings->getInt(HandlerGame::kDataVersionKey, 0), 5);
    EXPECT_EQ(layer.afterPowerCut(path), newer.SerializeAsString());
    loginClientReply(loginClient(0, {}, 5));
    EXPECT_EQ(npcUids(), (std::vector<int>{9}));
}

} // namespace
