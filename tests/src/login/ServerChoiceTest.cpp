// The server choice against the gateway stand-in: the list with the last server preselected, the start checks on
// the selected row, the gateway's answers and the close button back to role creation.

#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/TableDriver.h"
#include "engine/text/Label.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/LoginClientScene.h"
#include "src/login/NewCreateRoleScene.h"
#include "tests/src/login/ServerLoginFixture.h"

namespace {

using logintest::ServerLoginFixture;

class ServerChoiceTest : public ServerLoginFixture {
protected:
    // A cell the table does not currently hold, or a label that is missing, gives a replacement
    // text, so the test fails on the comparison instead of crashing.
    std::string rowText(ServerListPop* pop, ssize_t row, int tag) {
        engine::TableViewCell* cell = pop->getTableView()->cellAtIndex(row);
        auto* label = cell ? dynamic_cast<engine::Label*>(cell->getChildByTag(tag)) : nullptr;
        return label ? label->getString() : std::string("(no label)");
    }
    // The highlight is read from the colour of the name label; a missing cell or label gives the
    // colour (1, 2, 3) rather than a null access.
    engine::Color3B rowColour(ServerListPop* pop, ssize_t row) {
        engine::TableViewCell* cell = pop->getTableView()->cellAtIndex(row);
        engine::Node* label = cell ? cell->getChildByTag(ServerListPop::kRowNameTag) : nullptr;
        return label ? label->getColor() : engine::Color3B(1, 2, 3);
    }
    // Collects the header in child order, which is the order the tests compare: id with its word,
    // name, state. The cast is unchecked, so kHeaderTextTag must stay reserved for labels among
    // the panel's children.
    std::vector<std::string> headerTexts(ServerListPop* pop) {
        std::vector<std::string> texts;
        for (engine::Node* child : pop->getPanel()->getChildren()) {
            if (child->getTag() == ServerListPop::kHeaderTextTag)
                texts.push_back(static_cast<engine::Label*>(child)->getString());
        }
        return texts;
    }
};

TEST_F(ServerChoiceTest, ListsTheServersWithTheLaterRowOfTheLastServerSelected) {
    // A server is given as id, name, status, number of roles and notice; the last argument is the
    // id of the last server used. Here 7 matches rows 1 and 2, and the later row wins. Status 2
    // shows text 124 and status 3 shows text 125.
    setServers({{4, "Ash", 1, 0, ""}, {7, "Oak", 2, 0, ""}, {7, "Oak again", 3, 0, ""}}, 7);
    loginAtGateway();
    ServerListPop* pop = openServerChoice(false);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getRowCount(), 3);
    EXPECT_EQ(pop->getSelectedIndex(), 2) << "the last of the rows with the last server's id";
    EXPECT_EQ(headerTexts(pop), (std::vector<std::string>{"7" + text(127), "Oak again", text(125)}));
    EXPECT_EQ(rowText(pop, 0, ServerListPop::kRowLabelTag), "4" + text(127));
    EXPECT_EQ(rowText(pop, 1, ServerListPop::kRowStateTag), text(124));
    EXPECT_EQ(rowColour(pop, 2), ServerListPop::kHighlight);
    EXPECT_EQ(rowColour(pop, 0), ServerListPop::kPlain);
    // The pop was opened with false, so it has no close button.
    EXPECT_EQ(pop->getChildByTag(ServerListPop::kCloseTag), nullptr);
}

// A later gateway reply frees the records the client information pointed into: the open pop still shows and
// starts from its own rows.
TEST_F(ServerChoiceTest, ALaterGatewayReplyLeavesTheOpenListIntact) {
    setServers({{1, "Maple", 1, 0, ""}, {2, "Birch", 1, 0, ""}}, 1);
    loginAtGateway();
    ServerListPop* pop = openServerChoice(false);
    ASSERT_NE(pop, nullptr);
    setServers({{9, "Elm", 1, 0, ""}}, 9);
    handler->requestLoginGW();
    // The first login was counted as 1, so 2 means that the second reply has been handled and the
    // client's list replaced.
    ASSERT_TRUE(pumpUntil([&] { return steps.loginGW == 2; }));
    ASSERT_EQ(ClientInfoDB::getInstance()->getservers().size(), 1u);
    // Makes the table fill its rows again; without this, cells drawn before the second reply would
    // still show the old names and prove nothing about where the rows come from.
    pop->getTableView()->reloadData();
    EXPECT_EQ(rowText(pop, 0, ServerListPop::kRowNameTag), "Maple");
    EXPECT_EQ(rowText(pop, 1, ServerListPop::kRowNameTag), "Birch");
}

TEST_F(ServerChoiceTest, TappingARowMovesTheHighlightAndSendsNothing) {
    setServers({{1, "Maple", 1, 0, ""}, {2, "Birch", 1, 0, ""}}, 1);
    loginAtGateway();
    ServerListPop* pop = openServerChoice(false);
    ASSERT_NE(pop, nullptr);
    // Row 0 is preselected as the last server, so tapping row 1 has to move both the selection and
    // the colour.
    engine::testing::TableDriver table(*this, pop->getTableView());
    table.tapCell(1);
    EXPECT_EQ(pop->getSelectedIndex(), 1);
    EXPECT_EQ(rowColour(pop, 1), ServerListPop::kHighlight);
    EXPECT_EQ(rowColour(pop, 0), ServerListPop::kPlain);
    settle();
    EXPECT_EQ(gatewayCmds(), (std::vector<int>{13001}));
}

// The checks read the selected row (B), which the request names; the last server (A) only preselects.
TEST_F(ServerChoiceTest, StartChecksTheSelectedRow) {
    // A is the last server and B the row tapped, and the first two cases give them opposite
    // states: a check that read A would refuse the first and let the second through. A notice is
    // split at its "&", so "Shut&Back soon" gives the title "Shut" and the content "Back soon";
    // without one, the whole notice is the content and text 128 the title.
    struct Case {
        const char* reason;
        int statusA;
        int statusB;
        const char* noticeB;
        bool alert; // an alert comes up at the start tap, with this title and content
        std::string title;
        std::string content;
        bool sendsAtOnce; // the notification goes out without a tap on the alert
    };
    const std::vector<Case> cases = {
        {"A closed, B open: B is notified", 0, 1, "", false, "", "", true},
        {"B closed: refused with 128/129", 1, 0, "", true, text(128), text(129), false},
        {"B closed with a notice: its notice, nothing sent", 1, 0, "Shut&Back soon", true, "Shut", "Back soon", false},
        {"B open with a notice: the notice, its OK sends B", 1, 1, "News&Hello", true, "News", "Hello", false},
        {"status outside 0..4 counts as open", 1, 7, "", false, "", "", true},
        {"a notice without \"&\" is the content under 128", 1, 1, "just words", true, text(128), "just words", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        freshCase();
        setServers({{1, "Maple", c.statusA, 1, ""}, {2, "Birch", c.statusB, 1, c.noticeB}}, 1);
        loginAtGateway();
        ServerListPop* pop = openServerChoice(false);
        ASSERT_NE(pop, nullptr);
        engine::testing::TableDriver(*this, pop->getTableView()).tapCell(1);
        tapButton(pop->getStartButton());
        EXPECT_EQ(!alerts().empty(), c.alert);
        if (c.alert) {
            EXPECT_EQ(alertTitle(), c.title);
            EXPECT_EQ(alertContent(), c.content);
        }
        // With no alert in the way, the gateway hears of server 2 straight from the start tap and
        // the case is finished.
        if (c.sendsAtOnce) {
            EXPECT_TRUE(play([&] { return notifiedServer() == 2; }));
            continue;
        }
        // Waits before checking for 0, the value while no server has been notified, so that a
        // request sent too early would be seen.
        settle();
        EXPECT_EQ(notifiedServer(), 0) << "nothing sent before the alert's OK";
        tapAlertOk();
        // The same OK has two meanings: on an open server it confirms the notice and sends the
        // row, on a closed one (status 0) it just dismisses the alert.
        if (c.statusB > 0) {
            EXPECT_TRUE(play([&] { return notifiedServer() == 2; })) << "the notice's OK sends the selected row";
        } else {
            settle();
            EXPECT_EQ(notifiedServer(), 0) << "a closed server is never notified";
        }
    }
}

// Only a role count of exactly one leads to the game-server login; both 0 and 2 lead to role
// creation. The reply's verify value comes first: when it is 0, the role count of one no longer
// matters and the pop stays with an alert.
TEST_F(ServerChoiceTest, GatewayAnswers) {
    struct Case {
        const char* reason;
        int roleNum;
        int verify;
        bool toLogin;    // the game-server login opens
        bool toCreation; // role creation opens
    };
    const std::vector<Case> cases = {
        {"no role: role creation, the guide will run", 0, 1, false, true},
        {"exactly one role: the game-server login", 1, 1, true, false},
        {"two roles: role creation like none", 2, 1, false, true},
        {"refused: alert 128/130, the pop stays", 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        freshCase();
        // Set to true beforehand so that a change is visible: the way to role creation turns it
        // off, while the login and the refusal leave it on.
        engine::KeyValueStore::getInstance()->setBool("passGuide", true);
        world.edit([&](standin::WorldData& data) { data.notifyVerify = c.verify; });
        // The server under test is also the last one used, so it is preselected and the start
        // button can be tapped without choosing a row.
        setServers({{1, "Maple", 1, 0, ""}, {3, "Cedar", 1, c.roleNum, ""}}, 3);
        loginAtGateway();
        ServerListPop* pop = openServerChoice(false);
        ASSERT_NE(pop, nullptr);
        tapButton(pop->getStartButton());
        if (c.toLogin)
            EXPECT_TRUE(playUntilRunning<LoginClientScene>());
        else if (c.toCreation)
            EXPECT_TRUE(playUntilRunning<NewCreateRoleScene>());
        else
            EXPECT_TRUE(play([&] { return !alerts().empty(); }));
        EXPECT_EQ(notifiedServer(), 3);
        EXPECT_EQ(engine::KeyValueStore::getInstance()->getBool("passGuide", true), !c.toCreation);
        if (c.verify == 1) {
            // After an accepted reply the client information names the notified server, by id and
            // by name.
            EXPECT_EQ(ClientInfoDB::getInstance()->getserverIdBefore(), 3);
            EXPECT_EQ(ClientInfoDB::getInstance()->getserverNameBefore(), "Cedar");
        } else {
            // Gives a wrong scene change time to happen before the choice is checked to be still
            // open.
            settle();
            EXPECT_NE(running<ChooseServerScene>(), nullptr);
            EXPECT_EQ(alertTitle(), text(128));
            EXPECT_EQ(alertContent(), text(130));
        }
    }
}

TEST_F(ServerChoiceTest, AcceptedIdNotListedIsARefusal) {
    setServers({{1, "Maple", 1, 1, ""}}, 1);
    loginAtGateway();
    ServerListPop* pop = openServerChoice(false);
    ASSERT_NE(pop, nullptr);
    // The reply is built here and handed straight to the pop, which lets it accept an id, 99, that
    // the list does not hold. The pop needs a listed server to go on, so it shows the refusal
    // text, and the last server stays 1.
    protodata::NotifyGWResponse reply;
    reply.set_isverify(1);
    reply.set_serverid(99);
    pop->onNotifyGWResp(&reply);
    settle();
    EXPECT_NE(running<ChooseServerScene>(), nullptr);
    EXPECT_EQ(alertContent(), text(130));
    EXPECT_EQ(ClientInfoDB::getInstance()->getserverIdBefore(), 1);
}

TEST_F(ServerChoiceTest, UnlistedLastServerStartsFromRowZero) {
    // No row has the id 42, so the selection falls back to row 0 and the header describes that
    // row, with text 123 for its status 1. The start then notifies server 1, the row shown, and
    // not the remembered 42.
    setServers({{1, "Maple", 1, 0, ""}, {2, "Birch", 1, 0, ""}}, 42);
    loginAtGateway();
    ServerListPop* pop = openServerChoice(false);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getSelectedIndex(), 0);
    EXPECT_EQ(headerTexts(pop), (std::vector<std::string>{"1" + text(127), "Maple", text(123)}));
    tapButton(pop->getStartButton());
    EXPECT_TRUE(play([&] { return notifiedServer() == 1; }));
}

TEST_F(ServerChoiceTest, CloseButtonFromRoleCreationOpensANewOneAndSendsNothing) {
    setServers({{1, "Maple", 1, 0, ""}}, 1);
    loginAtGateway();
    // Passing true opens the pop as role creation does, with the close button that the other tests
    // do not have.
    ServerListPop* pop = openServerChoice(true);
    ASSERT_NE(pop, nullptr);
    BaseButton* close = buttonWithTag(pop, ServerListPop::kCloseTag);
    ASSERT_NE(close, nullptr);
    tapButton(close);
    EXPECT_TRUE(playUntilRunning<NewCreateRoleScene>());
    // Leaves time for a stray request, so the lone login command shows that closing the choice
    // notifies no server.
    settle();
    EXPECT_EQ(gatewayCmds(), (std::vector<int>{13001}));
}

} // namespace
