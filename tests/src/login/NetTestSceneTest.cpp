// The developer test menu against the stand-ins: each entry sends its request (the premium and coin entries
// labelled the other way round), the account comes from settings, and replies only log.

#include "src/login/NetTestScene.h"

#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/text/MenuItemLabel.h"
#include "tests/src/login/ServerLoginFixture.h"

namespace {

using logintest::ServerLoginFixture;

class NetTestSceneTest : public ServerLoginFixture {
protected:
    NetTestScene* open() {
        NetTestScene* scene = NetTestScene::create();
        runLayer(scene);
        return scene;
    }
    // Finds a menu entry by its tag and returns null when the scene has none, which the table test
    // turns into a failure before using the item.
    engine::MenuItemLabel* entry(NetTestScene* scene, int tag) {
        for (engine::MenuItemLabel* item : all<engine::MenuItemLabel>(scene)) {
            if (item->getTag() == tag)
                return item;
        }
        return nullptr;
    }
    // Joins the gateway's commands and the game server's, in that order. This is not the order of
    // arrival, so the tests use the joined list for its size alone.
    std::vector<int> allCmds() const {
        std::vector<int> ids = gatewayCmds();
        for (int id : gameCmds())
            ids.push_back(id);
        return ids;
    }
};

TEST_F(NetTestSceneTest, EachEntrySendsItsRequest) {
    struct Case {
        const char* reason;
        int tag;
        const char* label;
        std::vector<int> sent; // after the login chain
    };
    const std::vector<Case> cases = {
        {"user login with the account of the settings", 0, "LoginRequest", {10000}},
        {"user data sends nothing", 1, "UserDataRequest", {}},
        {"\"BuySomeRequest\" buys premium currency", 2, "BuySomeRequest", {10004}},
        {"\"BuyDiamondRequest\" buys coins", 3, "BuyDiamondRequest", {10002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        freshCase();
        engine::KeyValueStore::getInstance()->setString(NetTestScene::kUserNameKey, "mira");
        engine::KeyValueStore::getInstance()->setString(NetTestScene::kPasswordKey, "s3cret");
        logIn();
        // The stand-ins record a request as they answer it: wait until the chain's four are in.
        ASSERT_TRUE(play([&] { return allCmds().size() == 4; }));
        const size_t gatewayBefore = gatewayCmds().size();
        const size_t gameBefore = gameCmds().size();
        const size_t before = gatewayBefore + gameBefore;
        NetTestScene* scene = open();
        engine::MenuItemLabel* item = entry(scene, c.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getLabel()->getString(), c.label);
        // Entries are 30 apart going down from 600, so tag 0 sits at 600 and tag 3 at 510.
        EXPECT_FLOAT_EQ(item->getPositionY(), 600 - 30.0f * c.tag);
        tapNode(item);
        // With no request expected there is nothing to wait for, so time is simply given for a
        // stray one to show up.
        if (c.sent.empty()) {
            settle();
        } else {
            // Waits for the first new command, then lets things settle so that an unwanted second
            // one would be in the list too.
            EXPECT_TRUE(play([&] { return allCmds().size() > before; }));
            settle();
        }
        const std::vector<int> atGateway = gatewayCmds();
        std::vector<int> sent(atGateway.begin() + static_cast<long>(gatewayBefore), atGateway.end());
        const std::vector<int> atGame = gameCmds();
        sent.insert(sent.end(), atGame.begin() + static_cast<long>(gameBefore), atGame.end());
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(NetTestSceneTest, TheAccountIsEmptyUntilSet) {
    logIn();
    tapNode(entry(open(), 0));
    std::string body;
    // Looks for command 10000 at both peers, so the test does not depend on which server the
    // request goes to. A body stays empty until one is found, which keeps the wait going.
    auto userLogin = [&] {
        for (standin::GameServerStandIn* peer : {gateway.get(), game.get()}) {
            for (const standin::ReceivedRequest& r : peer->requests()) {
                if (r.cmdId == 10000)
                    body = r.body;
            }
        }
        return !body.empty();
    };
    ASSERT_TRUE(play(userLogin));
    protodata::LoginRequest request;
    ASSERT_TRUE(request.ParseFromString(body));
    // A protobuf string that was not set reads as "", so this holds whether the client leaves the
    // field out or sends it empty.
    EXPECT_EQ(request.clientinfo().username(), "");
    EXPECT_EQ(request.clientinfo().password(), "");
}

} // namespace
