// The login chain end to end over loopback, on the real connection and WebSocket client: a gateway stand-in and
// the game-server stand-in it names, both answering from one small world. Gateway login, server choice,
// game-server login, first data load and a completed task, checked in the stores and in the requests the two
// stand-ins recorded; then, logged in, the photo round trip through the world's photo store, the profile and
// the fashion-week contest.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "engine/net/Md5.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/HandlerGame.h"
#include "src/net/PhotoSign.h"
#include "src/net/UPYunHelper.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/PriceData.h"
#include "src/store/UserDB.h"
#include "standin/GameWorld.h"
#include "standin/LoopbackHttpServer.h"
#include "tests/src/net/NetTestSupport.h"
#include "tests/src/net/WorldTest.h"

using standin::GameServerStandIn;
using standin::GameWorld;
using standin::ReceivedRequest;

namespace {

// Counts the replies of the chain.
struct ChainSpy : HandlerGame::Listener, HandlerGame::SysListener {
    void onLoginGWResp(protodata::LoginGWResponse*) override { ++loginGW; }
    void onNotifyGWResp(protodata::NotifyGWResponse*) override { ++notify; }
    void onLoginClientResp(protodata::LoginClientResponse*) override { ++loginClient; }
    void onFirstLoadDataResp(protodata::FirstLoadDataResponse*) override { ++firstLoad; }
    void onCompleteTaskResp(protodata::CompleteTaskResponse* reply) override {
        ++completeTask;
        tasksInReply = reply->maintaskdata_size();
    }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    int loginGW = 0, notify = 0, loginClient = 0, firstLoad = 0, completeTask = 0, tasksInReply = 0;
    std::vector<int> errors;

    // The profile replies, the last of each kept.
    void onPlayerInfo(protodata::PlayerInfoResponse* reply) override { keep(player, *reply); }
    void onPhotoSignResp(protodata::PhotoSignResponse* reply) override { keep(sign, *reply); }
    void onChangePhotoResp(protodata::ChangePhotoResponse* reply) override { keep(photo, *reply); }
    void onChangePlayerInfoResp(protodata::ChangePlayerInfoResponse* reply) override { keep(saved, *reply); }
    void onUerInfoResp(protodata::UerInfoResponse* reply) override { keep(profile, *reply); }
    void onFashionWeekListResp(protodata::FashionWeekListResponse* reply) override { keep(page, *reply); }
    void onFashionWeekVoteResp(protodata::FashionWeekVoteResponse* reply) override { keep(vote, *reply); }
    template <class Reply> void keep(Reply& into, const Reply& reply) {
        into = reply;
        ++profileReplies;
    }
    int profileReplies = 0;
    protodata::PlayerInfoResponse player;
    protodata::PhotoSignResponse sign;
    protodata::ChangePhotoResponse photo;
    protodata::ChangePlayerInfoResponse saved;
    protodata::UerInfoResponse profile;
    protodata::FashionWeekListResponse page;
    protodata::FashionWeekVoteResponse vote;
};

class LoginChainEndToEndTest : public nettest::WorldTest<ChainSpy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        nettest::writeErrorTexts(writablePath());
    }
    static std::vector<int> cmdIds(const std::vector<ReceivedRequest>& requests) {
        std::vector<int> ids;
        for (const ReceivedRequest& r : requests)
            ids.push_back(r.cmdId);
        return ids;
    }
    std::string gameUrl() const { return "ws://127.0.0.1:" + std::to_string(game->server().port()); }
    // Sends a profile request and pumps until its reply reached the listeners.
    bool ask(const std::function<void()>& request) {
        const int before = spy.profileReplies;
        request();
        return pumpUntil([&] { return spy.profileReplies > before; });
    }
};

TEST_F(LoginChainEndToEndTest, GatewayToCompletedTask) {
    ClientInfoDB* info = ClientInfoDB::getInstance();
    UserDB* user = UserDB::getInstance();
    LoginDB* cache = LoginDB::getInstance();

    // Gateway login: versions, download addresses, the server list naming the game stand-in.
    handler->setLoginGWIps({"127.0.0.1"});
    handler->requestLoginGW();
    ASSERT_TRUE(pumpUntil([&] { return spy.loginGW == 1; })) << "errors: " << spy.errors.size();
    EXPECT_FALSE(handler->getIsLoginGW());
    EXPECT_EQ(handler->getGatewayUrl(), "ws://127.0.0.1:" + std::to_string(gateway->server().port()));
    EXPECT_EQ(info->getuId(), "1001");
    EXPECT_EQ(info->getserverIdBefore(), 1);
    EXPECT_EQ(info->getresStr(), (std::vector<std::string>{"res_1.zip", "res_2.zip"}));
    ASSERT_EQ(info->getservers().size(), 2u);
    EXPECT_EQ(info->getservers()[1]->serverport(), game->server().port());

    // Server choice on the same gateway socket.
    handler->requestNotifyGW(1);
    ASSERT_TRUE(pumpUntil([&] { return spy.notify == 1; }));
    EXPECT_EQ(info->getchatId(), "chat-1001");
    EXPECT_EQ(handler->getServerUrl(), gameUrl());

    // Game-server login: the connection moves to the game server; rules, products, NPCs and the token arrive.
    handler->requestLoginClient();
    ASSERT_TRUE(pumpUntil([&] { return spy.loginClient == 1; }));
    EXPECT_EQ(Connection::getInstance()->getUrl(), gameUrl());
    EXPECT_EQ(cache->getlevelRuleDataVec().size(), 9u) << "the fans levels F to SSS";
    EXPECT_EQ(cache->getMaskWordVec(), std::vector<std::string>{"badword"});
    EXPECT_EQ(cache->getTaskTotal(), 2);
    ASSERT_EQ(cache->getNPCDataProVec().size(), 5u) << "Ada, Ben and the story's three people";
    ASSERT_EQ(cache->getNPCPrytyDataProVec().size(), 1u);
    EXPECT_EQ(cache->getNPCPrytyDataProVec()[0]->playname(), "Ada");
    EXPECT_EQ(PriceData::getInstance()->getDiamondProducts().size(), 2u);
    EXPECT_EQ(user->getFurnitureHave(), std::vector<int>{301});
    // The file is written on a worker; its version is stored once it landed.
    EXPECT_TRUE(
        pumpUntil([&] { return engine::KeyValueStore::getInstance()->getInt(HandlerGame::kDataVersionKey, 0) == 3; }));
    EXPECT_TRUE(engine::FileUtils::getInstance()->exists(HandlerGame::getBaseDataPath()));
    EXPECT_TRUE(pumpUntil([&] { return gateway->server().openSessions() == 0; })) << "the gateway socket went";

    // First data load: the role named, its task stored, logged in.
    handler->requestFirstLoadData("Mira", "101,202", 1);
    ASSERT_TRUE(pumpUntil([&] { return spy.firstLoad == 1; }));
    EXPECT_EQ(user->getUserName(), "Mira");
    EXPECT_EQ(user->getUserData()->getmoney(), 500);
    EXPECT_EQ(user->getUserData()->getclothes(), "101,202");
    EXPECT_EQ(*user->getMedals(), std::vector<int>{3});
    ASSERT_NE(MainTaskDB::getInstance()->getItem(1), nullptr);
    EXPECT_EQ(MainTaskDB::getInstance()->getItem(1)->gettaskTitle(), "First day");
    EXPECT_TRUE(GameManager::getInstance()->getIsLogin());
    EXPECT_EQ(info->getServerInfoById(1)->rolenum(), 1);

    // The task done on the client: the role and the achievement go up; the server's copy comes back.
    cache->getAchieveById(2, true)->set_progress(4);
    user->getUserData()->setmoney(620);
    user->setMainTaskId(2);
    handler->requestCompleteTask(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return spy.completeTask == 1; }));
    EXPECT_EQ(user->getUserData()->getmoney(), 620);
    EXPECT_EQ(user->getMainTaskId(), 2);
    EXPECT_EQ(*user->getMedals(), std::vector<int>{3}) << "medals are the server's";
    EXPECT_EQ(spy.tasksInReply, 1);
    ASSERT_NE(MainTaskDB::getInstance()->getItem(2), nullptr);
    EXPECT_EQ(MainTaskDB::getInstance()->getItem(2)->gettaskTitle(), "Second day");
    EXPECT_TRUE(cache->getAchieveUpdate().empty()) << "confirmed";
    EXPECT_EQ(TimeManager::getInstance()->getCurTime(), world.data().clock);
    EXPECT_TRUE(spy.errors.empty());

    // What the two stand-ins were sent.
    const auto toGateway = gateway->requests();
    const auto toGame = game->requests();
    EXPECT_EQ(cmdIds(toGateway), (std::vector<int>{13001, 13002}));
    EXPECT_EQ(cmdIds(toGame), (std::vector<int>{13003, 13017, 13015}));
    for (const ReceivedRequest& r : toGateway) {
        EXPECT_TRUE(r.decoded);
        EXPECT_EQ(r.tokenStr, "");
        EXPECT_EQ(r.session, 1);
    }
    ASSERT_EQ(toGame.size(), 3u);
    EXPECT_EQ(toGame[0].tokenStr, "");
    const std::vector<std::string> tokens = world.data().tokens;
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(toGame[1].tokenStr, tokens[0]);
    EXPECT_EQ(toGame[2].tokenStr, tokens[0]);
    EXPECT_EQ(toGame[2].cmdIndex, 5);
    protodata::LoginClientRequest login;
    ASSERT_TRUE(login.ParseFromString(toGame[0].body));
    EXPECT_EQ(login.dataversion(), 0);
    EXPECT_EQ(login.clientinfo().username(), "mira");
    protodata::CompleteTaskRequest complete;
    ASSERT_TRUE(complete.ParseFromString(toGame[2].body));
    EXPECT_EQ(complete.sdata().roledata().money(), 620);
    EXPECT_EQ(complete.sdata().roledata().rolename(), "Mira");
    EXPECT_FALSE(complete.sdata().roledata().has_roleid());
    ASSERT_EQ(complete.sdata().achievedata_size(), 1);
    EXPECT_EQ(complete.sdata().achievedata(0).achieveid(), 2);
    EXPECT_EQ(complete.sdata().achievedata(0).progress(), 4);
    EXPECT_EQ(world.data().role.money(), 620) << "the world took the role that went up";

    // Nothing left running: the stand-ins stop with their sessions, the client's socket goes with the reset.
    gateway->stop();
    game->stop();
    EXPECT_EQ(game->server().openSessions(), 0u);
}

// The world trusts nothing: a wrong password, a server it does not list, a game request without its token.
TEST_F(LoginChainEndToEndTest, TheWorldRefusesWhatItCannotTrust) {
    ClientInfoDB::getInstance()->setPassword("guess");
    handler->setLoginGWIps({"127.0.0.1"});
    handler->requestLoginGW();
    ASSERT_TRUE(pumpUntil([] { return false; }));
    ASSERT_EQ(spy.errors, std::vector<int>{GameWorld::kUnknownAccount});

    // A game-server request before any login: refused, and the chain never reached the game server's world.
    spy.errors.clear();
    Connection::getInstance()->cleanMessage();
    handler->setServerUrl("127.0.0.1", game->server().port());
    UserDB::getInstance()->getUserData()->setlevel(4);
    handler->requestLevelUp();
    ASSERT_TRUE(pumpUntil([] { return false; }));
    EXPECT_EQ(spy.errors, std::vector<int>{GameWorld::kNotLoggedIn});
    EXPECT_EQ(world.data().role.level(), 1);
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getlevel(), 4) << "a refusal writes nothing";
}

// The photo wall's round trip: credentials from the game server naming the world's store, the upload, the photo
// listed with the server as "name$url", its thumbnail fetched into the photo cache, then the photo taken off the
// list and out of the store with fresh credentials. Nothing is left running.
TEST_F(LoginChainEndToEndTest, PhotoRoundTrip) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    const standin::PhotoStorage storage = world.data().photos;
    UPYunHelper* photos = UPYunHelper::getInstance();

    ASSERT_TRUE(ask([&] { handler->requestPhotoSign(); }));
    const PhotoSign sign = PhotoSign::fromReply(spy.sign);
    EXPECT_EQ(sign.url, store->url());
    EXPECT_EQ(sign.photoIndex, 1);

    int uploaded = -1;
    PhotoInfo added;
    photos->uploadFile(writeWritable("picked.png", "PNGDATA"), sign, [&](int result, int, PhotoInfo info) {
        uploaded = result;
        added = info;
    });
    ASSERT_TRUE(waitUntil([&] { return uploaded != -1; }));
    ASSERT_EQ(uploaded, 1);
    EXPECT_EQ(added.name, "1001_1");
    EXPECT_EQ(added.url, storage.downloadUri + "/1001/1001_1.png");
    EXPECT_EQ(store->object("/pics/1001/1001_1.png"), "PNGDATA");
    EXPECT_EQ(store->requests().back().header("Authorization"),
              "UpYun grove-photos:" +
                  engine::md5Hex("PUT&/pics/1001/1001_1.png&" + sign.data + "&7&" + storage.password));

    const std::string entry = added.name + "$" + added.url;
    ASSERT_TRUE(ask([&] { handler->requestChangePhoto(entry, 1); }));
    EXPECT_EQ(spy.photo.issuccess(), 1);
    ASSERT_TRUE(ask([&] { handler->requestUserInfo(1001); }));
    ASSERT_EQ(spy.profile.photourls_size(), 1);
    EXPECT_EQ(spy.profile.photourls(0), entry);
    ASSERT_TRUE(ask([&] { handler->requestPhotoSign(); }));
    EXPECT_EQ(spy.sign.photoindex(), 2) << "slot 1 is taken";

    // The thumbnail, at the storage's thumbnail address, into the photo cache (the wall makes its folder).
    ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(writablePath() + "photo"));
    const std::string thumbnail = writablePath() + "photo/" + added.name + "_ico.png";
    int index = 0;
    std::string got;
    photos->downloadFile(3, added.url + "!test", thumbnail, [&](int i, std::string path) {
        index = i;
        got = path;
    });
    ASSERT_TRUE(waitUntil([&] { return index != 0; }));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(got, thumbnail);
    EXPECT_EQ(engine::FileUtils::getInstance()->readText(thumbnail), "PNGDATA");

    // Removal: off the server's list first, then out of the store with the credentials asked for after it.
    ASSERT_TRUE(ask([&] { handler->requestChangePhoto(entry, 2); }));
    EXPECT_EQ(spy.photo.issuccess(), 1);
    ASSERT_TRUE(ask([&] { handler->requestPhotoSign(); }));
    EXPECT_EQ(spy.sign.photoindex(), 1) << "slot 1 is free again";
    int deleted = -1;
    photos->deleteFile(PhotoSign::fromReply(spy.sign), added, [&](int result, PhotoInfo) { deleted = result; });
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(store->hasObject("/pics/1001/1001_1.png"));
    EXPECT_EQ(store->requests().back().method, "DELETE");
    ASSERT_TRUE(ask([&] { handler->requestUserInfo(1001); }));
    EXPECT_EQ(spy.profile.photourls_size(), 0);
    EXPECT_TRUE(spy.errors.empty());
    for (const auto& line : log().lines())
        EXPECT_EQ(line.message.find(storage.password), std::string::npos) << line.message;

    gateway->stop();
    game->stop();
    store->stop();
    EXPECT_TRUE(joinWorkers());
    EXPECT_EQ(engine::Workers::live(), 0);
}

// The world lists only photos that are the account's, in a slot, under their public URL and in the store.
TEST_F(LoginChainEndToEndTest, TheWorldListsOnlyStoredPhotosOfTheAccount) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    const std::string base = world.data().photos.downloadUri;
    const std::string stored = "/pics/1001/1001_2.png";
    ASSERT_TRUE(ask([&] { handler->requestPhotoSign(); }));
    int uploaded = -1;
    PhotoSign sign = PhotoSign::fromReply(spy.sign);
    sign.photoIndex = 2;
    UPYunHelper::getInstance()->uploadFile(writeWritable("picked.png", "IMG"), sign,
                                           [&](int result, int, PhotoInfo) { uploaded = result; });
    ASSERT_TRUE(waitUntil([&] { return uploaded == 1; }));
    ASSERT_TRUE(store->hasObject(stored));
    const struct {
        const char* name;
        std::string entry;
        int action;
        int success;
    } cases[] = {
        {"not in the store", "1001_3$" + base + "/1001/1001_3.png", 1, 0},
        {"another player's name", "1002_2$" + base + "/1002/1002_2.png", 1, 0},
        {"a URL elsewhere", "1001_2$http://elsewhere.test/1001/1001_2.png", 1, 0},
        {"no slot", "1001_99$" + base + "/1001/1001_99.png", 1, 0},
        {"removing one not listed", "1001_2$" + base + "/1001/1001_2.png", 2, 0},
        {"an unknown action", "1001_2$" + base + "/1001/1001_2.png", 3, 0},
        {"the stored one", "1001_2$" + base + "/1001/1001_2.png", 1, 1},
        {"the same one twice", "1001_2$" + base + "/1001/1001_2.png", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ask([&] { handler->requestChangePhoto(c.entry, c.action); }));
        EXPECT_EQ(spy.photo.issuccess(), c.success);
    }
    EXPECT_EQ(world.data().profiles.at(1001).photourls_size(), 1);
}

// Profile and contest answers agree with the world: a save charges the rename from the world's balance (not the
// one the client states) and leaves the client's record to the card; lookups find who exists; votes count once.
TEST_F(LoginChainEndToEndTest, ProfileAndContestAnswersFollowTheWorld) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    UserDB* user = UserDB::getInstance();
    ASSERT_EQ(user->getUserData()->getkValue(), 10);

    ASSERT_TRUE(
        ask([&] { handler->requestChangePlayerInfo("Mira Bell", 1997, 4, 1, 12, 1201, "Harbour", "Hi", 999); }));
    EXPECT_EQ(spy.saved.issuccess(), 1);
    EXPECT_EQ(spy.saved.kvalue(), 5) << "10 less the rename price";
    EXPECT_EQ(user->getUserName(), "Mira") << "the record waits for the card";
    EXPECT_EQ(user->getUserData()->getkValue(), 10);
    ASSERT_TRUE(ask([&] { handler->requestUserInfo(1001); }));
    EXPECT_EQ(spy.profile.year(), 1997);
    EXPECT_EQ(spy.profile.place(), "Harbour");
    EXPECT_EQ(spy.profile.city(), 1201);
    world.edit([](standin::WorldData& data) { data.role.set_kvalue(2); });
    ASSERT_TRUE(ask([&] { handler->requestChangePlayerInfo("Mira B", 0, 0, 0, 0, 0, "", "", 999); }));
    EXPECT_EQ(spy.saved.issuccess(), 0) << "the rename costs more than the world's balance";
    EXPECT_EQ(spy.saved.kvalue(), 2);
    EXPECT_EQ(world.data().role.rolename(), "Mira Bell");

    const struct {
        int uid;
        int success;
        const char* name;
    } lookups[] = {{1001, 1, "Mira Bell"}, {1002, 1, "Noor"}, {7, 0, ""}, {4242, 0, ""}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.uid);
        ASSERT_TRUE(ask([&] { handler->requestFindPlayerInfo(l.uid); }));
        EXPECT_EQ(spy.player.issuccess(), l.success);
        EXPECT_EQ(spy.player.playerinfo().playname(), l.name);
    }

    // The contest: three others on one page; joining once puts the account last, on page 2.
    ASSERT_TRUE(ask([&] { handler->requestFashionWeekList(1); }));
    EXPECT_EQ(spy.page.temporarytaskplayer_size(), 3);
    EXPECT_EQ(spy.page.pagetotal(), 1);
    EXPECT_EQ(spy.page.fashionweekvotesjoin(), 0);
    EXPECT_EQ(spy.page.fashionweekrank(), 0);
    const struct {
        int action;
        int uid;
        int success;
    } votes[] = {{1, 0, 1}, {1, 0, 0}, {2, 1004, 1}, {2, 4242, 0}};
    for (const auto& v : votes) {
        SCOPED_TRACE(v.action * 10000 + v.uid);
        ASSERT_TRUE(ask([&] { handler->requestFashionWeekVote(v.action, v.uid); }));
        EXPECT_EQ(spy.vote.issuccess(), v.success);
    }
    ASSERT_TRUE(ask([&] { handler->requestFashionWeekList(2); }));
    EXPECT_EQ(spy.page.pagenum(), 2);
    EXPECT_EQ(spy.page.pagetotal(), 2);
    ASSERT_EQ(spy.page.temporarytaskplayer_size(), 1);
    EXPECT_EQ(spy.page.temporarytaskplayer(0).uid(), 1001);
    EXPECT_EQ(spy.page.fashionweekrank(), 4);
    EXPECT_EQ(spy.page.fashionweekvotesjoin(), 1);
    EXPECT_EQ(spy.page.lastfashionweekvotes(), 2);
    EXPECT_TRUE(spy.errors.empty());
}

} // namespace
