// The game-server login against the stand-ins: login client, first load, the role to the channel SDK, chat, the
// package check from task 16 or level 5, friends and activities, then sign-in or game; and the whole road from the
// server choice through role creation.

#include "src/login/LoginClientScene.h"

#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/voice/VoiceSdk.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/chat/ManagerChat.h"
#include "src/home/HomeScene.h"
#include "src/home/NetCheckScene.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/social/SignInScene.h"
#include "tests/src/login/ServerLoginFixture.h"

namespace {

using logintest::ServerLoginFixture;

constexpr int kLoginClient = 13003;
constexpr int kFirstLoad = 13017;
constexpr int kFriends = 13006;
constexpr int kActivities = 13028;
constexpr int kChangeScene = 13019;

class LoginClientSceneTest : public ServerLoginFixture {
protected:
    void SetUp() override {
        ServerLoginFixture::SetUp();
        platform::ChannelSdk::clearCalls();
        platform::VoiceSdk::reset();
    }
    // The login's own commands: entering the game then travels to the first location, whose ChangeScene
    // may already be out when a test looks, and the sign-in asks for its calendar.
    std::vector<int> loginCmds() const {
        std::vector<int> ids = gameCmds();
        // Only the tail is trimmed: 13003, 13017, 13006, 13028, 13019 loses its last id, while a
        // 13019 between the login's own commands stays and fails the comparison. The empty check
        // comes first because back() needs an element.
        while (!ids.empty() && (ids.back() == kChangeScene || ids.back() == HandlerGame::kDaySignListCmdId))
            ids.pop_back();
        return ids;
    }
    // Logged in at the gateway and told of server 1 (which holds the role), as the server choice leaves it.
    void chooseServer() {
        setServers({{1, "Maple", 1, 1, ""}}, 1);
        loginAtGateway();
        handler->requestNotifyGW(1);
        // A failed ASSERT leaves only this helper, so the calling test still goes on to
        // runLogin().
        ASSERT_TRUE(pumpUntil([&] { return steps.notify == 1; }));
    }
    // Starts the login without waiting for it; the caller has to pump. An empty scene is run first
    // when there is none, so replaceScene() has something to replace.
    void runLogin() {
        if (!runningScene())
            runScene(engine::Scene::create());
        LoginClientScene* scene = LoginClientScene::createGameScene();
        engine::Director::getInstance()->replaceScene(scene->getScene());
    }
    // Either scene counts, since the entry may still be at the first or already at the second when
    // a test looks.
    bool inGame() const { return running<NetCheckScene>() || running<HomeScene>(); }
    protodata::FirstLoadDataRequest firstLoadRequest() const {
        protodata::FirstLoadDataRequest request;
        for (const standin::ReceivedRequest& r : game->requests()) {
            if (r.cmdId == kFirstLoad) {
                // Parsing clears the message first, so with several first loads the last one is
                // returned, and with none a default message with empty strings.
                EXPECT_TRUE(request.ParseFromString(r.body));
            }
        }
        return request;
    }
};

TEST_F(LoginClientSceneTest, SignStateChoosesSignInOrGame) {
    struct Case {
        const char* reason;
        int state;
        bool game;
    };
    const std::vector<Case> cases = {
        {"taken today: the game", 1, true},
        {"not taken: the sign-in", 0, false},
        {"any other state: the sign-in", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        freshCase();
        platform::ChannelSdk::clearCalls();
        // Set before the login runs, because the sign state is read from the first-load reply.
        world.edit([&](standin::WorldData& data) { data.firstLoadSignState = c.state; });
        chooseServer();
        runLogin();
        if (c.game)
            EXPECT_TRUE(play([&] { return inGame(); }));
        else
            EXPECT_TRUE(playUntilRunning<SignInScene>());
        // The next scene can be up before the fourth request has arrived. The count is of the
        // untrimmed list, which may already hold a trailing ChangeScene or calendar request, hence
        // at least 4 and not exactly 4.
        EXPECT_TRUE(play([&] { return gameCmds().size() >= 4; }));
        EXPECT_EQ(loginCmds(), (std::vector<int>{kLoginClient, kFirstLoad, kFriends, kActivities}));
    }
}

TEST_F(LoginClientSceneTest, AnExistingRoleSendsEmptyNameAndClothesAndIsSubmitted) {
    // The store is a singleton, so a name and outfit left by a role creation in an earlier test
    // would otherwise be sent here.
    ClientInfoDB::getInstance()->setnewName("");
    ClientInfoDB::getInstance()->setnewClothes("");
    chooseServer();
    runLogin();
    ASSERT_TRUE(play([&] { return inGame(); }));
    const protodata::FirstLoadDataRequest request = firstLoadRequest();
    EXPECT_EQ(request.newname(), "");
    EXPECT_EQ(request.newclothes(), "");

    const std::vector<platform::ChannelCall> submitted = platform::ChannelSdk::callsTo("setRoleData");
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].args[0], "5001") << "the role id from the first load";
    EXPECT_EQ(ManagerChat::getInstance()->getUid(), "5001") << "chat logged in with the role id";
}

TEST_F(LoginClientSceneTest, ChatInitFailingSkipsOnlyTheChatLogin) {
    platform::VoiceSdk::setInitResult(7);
    chooseServer();
    runLogin();
    ASSERT_TRUE(play([&] { return inGame(); }));
    EXPECT_EQ(ManagerChat::getInstance()->getUid(), "");
    EXPECT_TRUE(platform::VoiceSdk::sends().empty());
    EXPECT_TRUE(play([&] { return gameCmds().size() >= 4; }));
    EXPECT_EQ(platform::ChannelSdk::callsTo("setRoleData").size(), 1u);
}

// The cases sit on the edges: 15 with 4 is just below both limits, while 16 with 1 and 1 with 5
// each reach one alone, so either is enough. The package is due in each case, so the first shows
// that the check itself is skipped.
TEST_F(LoginClientSceneTest, SecondPackagesFromTask16OrLevel5) {
    struct Case {
        const char* reason;
        int task;
        int level;
        bool downloadSceneHeld; // an in-game download scene exists, so no prompt can come up
        bool stops;             // only the package prompt shows; no friends, no activities
    };
    const std::vector<Case> cases = {
        {"task 15 at level 4: no check", 15, 4, false, false},
        {"task 16: the prompt, the entry stops", 16, 1, false, true},
        {"level 5: the prompt, the entry stops", 1, 5, false, true},
        {"due without a prompt: the entry goes on", 16, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        freshCase();
        world.edit([&](standin::WorldData& data) {
            data.role.set_cur_main_task_id(c.task);
            data.role.set_level(c.level);
            data.newSecVersion = 5; // newer than the device's copy: due
        });
        chooseServer();
        // A plain node will do, as the slot only has to be filled. It must be set before the login
        // reaches the package check.
        engine::RefPtr<engine::Ref> held(c.downloadSceneHeld ? engine::Node::create() : nullptr);
        GameManager::getInstance()->setloadResScene(held.get());
        runLogin();
        if (c.stops) {
            ASSERT_TRUE(play([&] { return !alerts().empty(); }));
            EXPECT_EQ(alertTitle(), text(5));
            // Gives a wrongly sent friends or activities request time to arrive before the list is
            // compared.
            settle();
            EXPECT_EQ(gameCmds(), (std::vector<int>{kLoginClient, kFirstLoad}));
            EXPECT_NE(running<LoginClientScene>(), nullptr);
        } else {
            EXPECT_TRUE(play([&] { return inGame(); }));
            EXPECT_TRUE(play([&] { return gameCmds().size() >= 4; }));
            EXPECT_EQ(loginCmds(), (std::vector<int>{kLoginClient, kFirstLoad, kFriends, kActivities}));
        }
        // Emptied while held still owns the node, so the manager singleton does not carry it into
        // a later test and hold back the prompt there.
        GameManager::getInstance()->setloadResScene(nullptr);
    }
}

// A new account from the server choice to the game: notify, role creation, start, login client, first load.
TEST_F(LoginClientSceneTest, NewAccountFromTheServerChoiceToTheGame) {
    // With no role name the start button leads to role creation instead of straight to the login.
    world.edit([](standin::WorldData& data) { data.role.set_rolename(""); });
    setServers({{1, "Maple", 1, 0, ""}, {2, "Birch", 2, 0, ""}}, 0);
    loginAtGateway();
    ServerListPop* pop = openServerChoice(false);
    ASSERT_NE(pop, nullptr);
    tapButton(pop->getStartButton());
    ASSERT_TRUE(playUntilRunning<NewCreateRoleScene>());
    NewCreateRoleScene* creation = running<NewCreateRoleScene>();
    tapButton(creation->getBoyButton());
    creation->getNameBox()->setText("Juno");
    // Read before the start tap, while the creation scene and its model are still there, to
    // compare with the clothes sent later.
    const std::string outfit = creation->getUserModel()->getDecorationStr();
    tapButton(creation->getStartButton());
    ASSERT_TRUE(play([&] { return inGame(); }));
    EXPECT_TRUE(play([&] { return gameCmds().size() >= 4; }));

    // Role creation adds no command of its own at either server: the name, outfit and sex travel
    // inside the first-load request.
    EXPECT_EQ(gatewayCmds(), (std::vector<int>{13001, 13002}));
    EXPECT_EQ(loginCmds(), (std::vector<int>{kLoginClient, kFirstLoad, kFriends, kActivities}));
    const protodata::FirstLoadDataRequest request = firstLoadRequest();
    EXPECT_EQ(request.newname(), "Juno");
    EXPECT_EQ(request.newclothes(), outfit);
    EXPECT_EQ(request.sex(), "0");
    const standin::WorldData data = world.data();
    EXPECT_EQ(data.role.rolename(), "Juno");
    EXPECT_EQ(data.servers[0].rolenum(), 1) << "the chosen server now holds the role";
    // The default is true, so this passes only if the flow really stored false; a missing key
    // fails.
    EXPECT_FALSE(engine::KeyValueStore::getInstance()->getBool("passGuide", true));
    EXPECT_EQ(ClientInfoDB::getInstance()->getserverIdBefore(), 1);
}

} // namespace
