// The offline save file: its name, its fixed record, what a load accepts, who deletes it, and the time-sync
// reply that follows a load.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/HandlerGame.h"
#include "src/store/UserDB.h"
#include "tests/src/net/NetTestSupport.h"

namespace {

// Saves the player's data to disk, loads it back and checks which requests and file deletions
// follow, using a fake web socket in place of a server. The fixture logs in one account with a
// known amount of money. Its helpers find the save file through the current user id and server id,
// so switching the account also switches the file they read and write. Tests either compare raw
// bytes at fixed offsets, damage such bytes before a load, or pump queued requests and answer
// them. The handler, connection and data stores are singletons, so each test relies on the set-up
// to put them into a known state.
class SaveFileTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FakeWebSocketHub::install();
        handler = HandlerGame::getInstance();
        files = engine::FileUtils::getInstance();
        account("u1001", 3);
        handler->setServerUrl("game.example", 9100);
        // Both saving and loading refuse to run while logged out, so without this flag the tests
        // would fail before they reach the record.
        GameManager::getInstance()->setIsLogin(true);
        UserDB::getInstance()->getUserData(0)->setmoney(321);
    }
    static void account(const std::string& uid, int serverId) {
        ClientInfoDB::getInstance()->setuId(uid);
        ClientInfoDB::getInstance()->setserverIdBefore(serverId);
    }
    // Worked out afresh on each call. A test that changes the account and still needs the earlier
    // file must keep its name first.
    std::string saveFile() const {
        ClientInfoDB* info = ClientInfoDB::getInstance();
        return handler->getSaveFileFullName(info->getserverIdBefore(), info->getuId());
    }
    std::vector<uint8_t> record() const { return files->readBytes(saveFile()); }
    void writeRecord(const std::vector<uint8_t>& bytes) const {
        ASSERT_TRUE(files->writeBytes(saveFile(), bytes.data(), bytes.size()));
    }
    // The requests sent so far, pumped out one by one (each answered with an empty success).
    std::vector<protodata::CommandRequest> sent() {
        std::vector<protodata::CommandRequest> out;
        Connection* connection = Connection::getInstance();
        // An answer can queue a further request, so the loop goes on until the queue is empty. The
        // limit of eight passes keeps a request that never leaves the queue from hanging the test.
        for (int i = 0; i < 8 && connection->getQueueSize() > 0; ++i) {
            drainQueue();
            connection->updateMe(0.02f);
            engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
            // The frame count must exceed the number already collected. Otherwise this pass sent
            // nothing new, and the last frame would be recorded and answered twice.
            if (!socket || socket->sentFrames().size() <= out.size())
                continue;
            out.push_back(nettest::decode(socket->sentFrames().back()));
            socket->receiveBinary(nettest::reply(out.back().cmdid()));
        }
        // Lets work left by the last answer finish before the caller looks at its effects, such as
        // the deleted file.
        drainQueue();
        return out;
    }

    HandlerGame* handler = nullptr;
    engine::FileUtils* files = nullptr;
};

TEST_F(SaveFileTest, UserIdNamesAFileOnlyWithSafeCharacters) {
    const std::string folder = files->writablePath();
    EXPECT_EQ(handler->getSaveFileFullName(3, "Ab-9_z"), folder + "udata3_Ab-9_z.m");
    // An empty id is accepted and still gives a name; an empty result is kept for ids with a
    // refused character.
    EXPECT_EQ(handler->getSaveFileFullName(3, ""), folder + "udata3_.m");
    for (const char* uid : {"../evil", "a/b", "a b", "a.b", "\xc3\xa9", "x\n"}) {
        SCOPED_TRACE(uid);
        EXPECT_EQ(handler->getSaveFileFullName(3, uid), "");
    }
    EXPECT_TRUE(log().contains("no save file"));
}

TEST_F(SaveFileTest, SavedRecordHasItsFixedLayoutAndLoadsBack) {
    ASSERT_TRUE(handler->saveUserData());
    const std::vector<uint8_t> bytes = record();
    ASSERT_EQ(bytes.size(), 580u);
    int32_t length = 0;
    // The record is 500 bytes of block, a 4-byte length at 500, the URL at 504 (50 bytes), the
    // user id at 554 (20 bytes) and the server id at 576. The id field ends at 574, so two bytes
    // lie unused before the server id.
    std::memcpy(&length, bytes.data() + 500, 4); // little-endian on this machine
    protodata::SynTimeRequest block;
    ASSERT_TRUE(block.ParseFromArray(bytes.data(), length));
    EXPECT_EQ(block.sdata().roledata().money(), 321);
    // Building the string from a char pointer stops at the first zero byte, so this also checks
    // that the 22-character URL is terminated inside its field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 504)), "ws://game.example:9100");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 554)), "u1001");
    EXPECT_EQ(bytes[576], 3);

    // Clears the value in memory, so the 321 found in the upload below can have come only from the
    // file.
    UserDB::getInstance()->getUserData(0)->setmoney(0);
    ASSERT_TRUE(handler->loadUserData());
    const auto requests = sent();
    ASSERT_EQ(requests.size(), 2u) << "the time sync, then the first load its reply asks for";
    EXPECT_EQ(requests[0].cmdid(), HandlerGame::kSynTimeCmdId);
    protodata::SynTimeRequest up;
    ASSERT_TRUE(up.ParseFromString(requests[0].serializedstring()));
    EXPECT_EQ(up.sdata().roledata().money(), 321);
    EXPECT_FALSE(files->exists(saveFile())) << "the time-sync reply deletes the file";

    EXPECT_EQ(requests[1].cmdid(), HandlerGame::kFirstLoadDataCmdId);
    protodata::FirstLoadDataRequest reload;
    ASSERT_TRUE(reload.ParseFromString(requests[1].serializedstring()));
    EXPECT_EQ(reload.newname(), "");
    EXPECT_EQ(reload.newclothes(), "");
    // The sex field is text, so its neutral value here is "0" and not an empty string like the two
    // fields above.
    EXPECT_EQ(reload.sex(), "0");
}

TEST_F(SaveFileTest, AUserIdOfTwentyBytesFillsItsFieldAndStillMatches) {
    account("abcdefghij0123456789", 3);
    ASSERT_TRUE(handler->saveUserData());
    // Byte 573, the last of the field, holds the final character. No room is left for a
    // terminator, so matching the id must be bounded by the field's width.
    EXPECT_NE(record()[554 + 19], 0);
    EXPECT_TRUE(handler->loadUserData());
}

TEST_F(SaveFileTest, ValuesThatDoNotFitTheRecordAreRefused) {
    struct Case {
        const char* name;
        std::function<void(HandlerGame*)> arrange;
    };
    const Case cases[] = {
        {"a block over 500 bytes",
         [](HandlerGame*) { UserDB::getInstance()->getUserData(0)->setdes(std::string(490, 'x')); }},
        {"a server URL over 50 bytes",
         [](HandlerGame* h) { h->setServerUrl(std::string(40, 'h') + ".example", 9100); }},
        {"a user id over 20 bytes", [](HandlerGame*) { account("abcdefghij0123456789X", 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a fresh fixture; otherwise the long text of the first case could
        // cause the later refusals. The calls stay paired, as the framework's own set-up is closed
        // here and its final tear-down closes the last one.
        TearDown();
        SetUp();
        c.arrange(handler);
        EXPECT_FALSE(handler->saveUserData());
        EXPECT_FALSE(files->exists(saveFile()));
        EXPECT_TRUE(log().contains("do not fit the record"));
    }
}

// A load sends only a whole record of this server, account and server URL; the file stays otherwise.
TEST_F(SaveFileTest, LoadRefusesRecordsOfOthersAndDamagedOnes) {
    ASSERT_TRUE(handler->saveUserData());
    const std::vector<uint8_t> good = record();
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Every case spoils one thing in a sound record. The length bytes f5 01 00 00 read as 501, one
    // past the block's size, and four ff bytes read as -1.
    const Case cases[] = {
        {"another server's record", [](std::vector<uint8_t>& r) { r[576] = 4; }},
        {"another account's record", [](std::vector<uint8_t>& r) { r[554] = 'x'; }},
        {"another server URL", [](std::vector<uint8_t>& r) { r[510] = 'X'; }},
        {"a negative length", [](std::vector<uint8_t>& r) { std::memset(r.data() + 500, 0xff, 4); }},
        {"a length over 500", [](std::vector<uint8_t>& r) { r[500] = 0xf5, r[501] = 0x01, r[502] = 0, r[503] = 0; }},
        {"a short file", [](std::vector<uint8_t>& r) { r.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Damages a copy, so faults don't add up from case to case and each refusal has a single
        // cause.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        writeRecord(bytes);
        EXPECT_FALSE(handler->loadUserData());
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
        EXPECT_TRUE(files->exists(saveFile()));
    }
    GameManager::getInstance()->setIsLogin(false);
    // Puts the sound record back, which leaves the login state as the sole reason for the refusal.
    writeRecord(good);
    EXPECT_FALSE(handler->loadUserData()) << "logged out";
    EXPECT_FALSE(handler->saveUserData());
}

// Every reply with a role deletes the file of the current server and account, and no other.
TEST_F(SaveFileTest, RoleReplyDeletesOnlyTheCurrentAccountsFile) {
    ASSERT_TRUE(handler->saveUserData());
    const std::string mine = saveFile();
    account("u1001", 4);
    ASSERT_TRUE(handler->saveUserData());
    const std::string otherServer = saveFile();
    account("u2002", 3);
    ASSERT_TRUE(handler->saveUserData());
    const std::string otherAccount = saveFile();
    // Returns to the first account. The three files now differ from each other in server id or
    // user id, so a deletion that ignored either part of the name would show up below.
    account("u1001", 3);

    protodata::LevelUpResponse noRole;
    handler->responseLevelUp(nettest::replyOf(HandlerGame::kLevelUpCmdId, noRole));
    EXPECT_TRUE(files->exists(mine)) << "no role, no delete";

    GameManager::getInstance()->setIsLogin(false);
    protodata::LevelUpResponse withRole;
    withRole.mutable_roledata()->set_level(2);
    handler->responseLevelUp(nettest::replyOf(HandlerGame::kLevelUpCmdId, withRole));
    EXPECT_TRUE(files->exists(mine)) << "logged out, the file stays";

    GameManager::getInstance()->setIsLogin(true);
    // The same reply as before, with only the login state changed. The deleting case comes last
    // because the two checks above need the file to be there.
    handler->responseLevelUp(nettest::replyOf(HandlerGame::kLevelUpCmdId, withRole));
    EXPECT_FALSE(files->exists(mine));
    EXPECT_TRUE(files->exists(otherServer));
    EXPECT_TRUE(files->exists(otherAccount));
}

} // namespace
