// The ledger of the player's amounts, through the player store as the command client drives it: what a reply or a
// push writes, what goes on top of it, and what a role that goes up carries.

#include "src/store/AmountLedger.h"

#include <set>
#include <string>
#include <vector>

#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

class AmountLedgerTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        users = UserDB::getInstance();
        record = users->getUserData();
        record->setlevel(1);
        record->setmax_exp(UserDB::maxExpOf(1));
        record->setmax_stamina(16);
    }
    // Requests 1, 2, ... queued at the connection; `gone` left it without a reply.
    AmountLedger::StillQueued atConnection() {
        return [this](int32_t cmdIndex) { return queue.count(cmdIndex) > 0; };
    }
    void queueRequest(int32_t cmdIndex, bool carriesRole) {
        queue.insert(cmdIndex);
        users->requestQueued(cmdIndex, carriesRole, atConnection());
    }
    protodata::RoleData sendWithRole(int32_t cmdIndex) {
        protodata::RoleData up;
        users->upLoadRoleFor(cmdIndex, &up);
        return up;
    }
    // The reply to `cmdIndex` (0: a push) writes `role` whole.
    void answerWithRole(int32_t cmdIndex, const protodata::RoleData& role) {
        queue.erase(cmdIndex);
        if (cmdIndex == 0)
            users->pushBegins();
        else
            users->replyBegins(cmdIndex);
        users->setRoleData(&role);
        users->replyEnds();
    }
    static protodata::RoleData role(int money, int kValue, int time = 0) {
        protodata::RoleData made;
        made.set_money(money);
        made.set_kvalue(kValue);
        made.set_stamina(10);
        made.set_level(1);
        made.set_star(3);
        made.set_heart(4);
        made.set_fans(5);
        made.set_time(time);
        return made;
    }

    UserDB* users = nullptr;
    UserData* record = nullptr;
    std::set<int32_t> queue;
};

// What the player changes while a request waits is not in its reply: it goes on top of what the reply writes, by
// the rule it was made with. Capped stamina is the clock's regeneration, counted again from the stamina time.
TEST_F(AmountLedgerTest, LocalChangesWhileARequestWaitsGoOnTopOfItsReply) {
    struct Case {
        const char* what;
        void (*change)(UserDB*);
        int (*read)(const UserData*);
        int expected; // over the reply's value
    };
    const Case cases[] = {
        {"coins picked up", [](UserDB* u) { u->addMoney(7); }, [](const UserData* r) { return r->getmoney(); }, 107},
        {"coins spent", [](UserDB* u) { EXPECT_TRUE(u->delMoney(30)); },
         [](const UserData* r) { return r->getmoney(); }, 70},
        {"premium currency spent", [](UserDB* u) { EXPECT_TRUE(u->delKValue(2)); },
         [](const UserData* r) { return r->getkValue(); }, 18},
        {"stamina granted past the cap", [](UserDB* u) { u->addStamina(20, true); },
         [](const UserData* r) { return r->getstamina(); }, 30},
        {"stamina regenerated (capped)", [](UserDB* u) { u->addStamina(3, false); },
         [](const UserData* r) { return r->getstamina(); }, 10},
        {"stamina spent", [](UserDB* u) { EXPECT_TRUE(u->delStamina(4)); },
         [](const UserData* r) { return r->getstamina(); }, 6},
        {"a star", [](UserDB* u) { u->addStar(1); }, [](const UserData* r) { return r->getstar(); }, 4},
        {"a heart", [](UserDB* u) { u->addHeart(2); }, [](const UserData* r) { return r->getheart(); }, 6},
        {"fans", [](UserDB* u) { u->addFans(3); }, [](const UserData* r) { return r->getFans(); }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        users->clearData();
        record = users->getUserData();
        answerWithRole(0, role(100, 20));
        queueRequest(1, true);
        sendWithRole(1);
        c.change(users);
        answerWithRole(1, role(100, 20));
        EXPECT_EQ(c.read(record), c.expected);
        // The next role takes it up; its reply has it, and nothing goes on top twice.
        queueRequest(2, true);
        const protodata::RoleData up = sendWithRole(2);
        protodata::RoleData heard = role(up.money(), up.kvalue());
        heard.set_stamina(up.stamina());
        heard.set_star(up.star());
        heard.set_heart(up.heart());
        heard.set_fans(up.fans());
        answerWithRole(2, heard);
        EXPECT_EQ(c.read(record), c.expected);
        EXPECT_TRUE(users->ledger().unheard().empty());
    }
}

// Experience gained while a request waits crosses a level again over the reply, one gain at a time.
TEST_F(AmountLedgerTest, ExperienceGainsAreCountedAgainInTurn) {
    answerWithRole(0, role(0, 0));
    queueRequest(1, true);
    sendWithRole(1);
    users->addExp(record->getmax_exp() - 1);
    users->addExp(5); // crosses level 1; the surplus goes
    users->addExp(2);
    answerWithRole(1, role(0, 0));
    EXPECT_EQ(record->getlevel(), 2);
    EXPECT_EQ(record->getexp(), 2);
    EXPECT_EQ(record->getmax_exp(), UserDB::maxExpOf(2));
}

// A price the shop takes for a purchase is the server's to take: the roles that go up before the purchase is
// answered leave it out (also the role of the request it was taken for), its reply has it, and a purchase dropped
// unanswered has it back with the next whole role.
TEST_F(AmountLedgerTest, APriceIsLeftOutOfTheRolesUntilItsRequestIsAnswered) {
    answerWithRole(0, role(100, 50));
    // Its own role: the server charges it with the request that carries it.
    ASSERT_TRUE(users->chargeKValueForNext(10));
    queueRequest(1, true);
    EXPECT_EQ(record->getkValue(), 40);
    EXPECT_EQ(sendWithRole(1).kvalue(), 50);
    answerWithRole(1, role(100, 40));
    EXPECT_EQ(record->getkValue(), 40);

    // A synced request queued ahead of the purchase: its role leaves the price out, its reply keeps it taken.
    queueRequest(2, true);
    ASSERT_TRUE(users->chargeKValueForNext(10));
    queueRequest(3, false);
    EXPECT_EQ(sendWithRole(2).kvalue(), 40);
    answerWithRole(2, role(100, 40));
    EXPECT_EQ(record->getkValue(), 30);
    answerWithRole(3, role(1100, 30));
    EXPECT_EQ(record->getkValue(), 30);
    EXPECT_EQ(record->getmoney(), 1100);

    // Dropped unanswered: still out of the roles, then back with the next whole role.
    ASSERT_TRUE(users->chargeKValueForNext(10));
    queueRequest(4, false);
    queue.erase(4);
    queueRequest(5, true);
    EXPECT_EQ(sendWithRole(5).kvalue(), 30);
    EXPECT_EQ(record->getkValue(), 20);
    answerWithRole(5, role(1100, 30));
    EXPECT_EQ(record->getkValue(), 30);
    EXPECT_EQ(users->ledger().entryCount(), 0u);
}

// One entry per queued request, in queue order; answered or dropped, it leaves.
TEST_F(AmountLedgerTest, OneEntryPerQueuedRequestInQueueOrder) {
    queueRequest(1, true);
    queueRequest(2, false);
    queueRequest(3, true);
    EXPECT_EQ(users->ledger().entryIndices(), (std::vector<int32_t>{1, 2, 3}));
    answerWithRole(1, role(0, 0));
    EXPECT_EQ(users->ledger().entryIndices(), (std::vector<int32_t>{2, 3}));
    queue.erase(2); // dropped after an error
    queueRequest(4, false);
    EXPECT_EQ(users->ledger().entryIndices(), (std::vector<int32_t>{3, 4}));
}

// A reply computed before a push (its server time is older) does not take back what the push wrote: a payment
// credited while a synced request was out stays, with what the player did since on top.
TEST_F(AmountLedgerTest, AReplyOlderThanAPushLeavesThePushsAmounts) {
    answerWithRole(0, role(100, 10, 1000));
    queueRequest(1, true);
    sendWithRole(1);
    answerWithRole(0, role(100, 70, 1003)); // the payment
    users->addMoney(5);
    answerWithRole(1, role(100, 10, 1002)); // the answer stored before it
    EXPECT_EQ(record->getkValue(), 70);
    EXPECT_EQ(record->getmoney(), 105);
    // A later answer is the server's word again.
    queueRequest(2, true);
    EXPECT_EQ(sendWithRole(2).kvalue(), 70);
    answerWithRole(2, role(105, 65, 1004));
    EXPECT_EQ(record->getkValue(), 65);
}

// While a payment is pending the server keeps its own premium currency: a local change of it stays unheard over
// the roles that go up then, and goes on top of their replies.
TEST_F(AmountLedgerTest, PremiumCurrencyStaysUnheardWhileAPaymentIsPending) {
    answerWithRole(0, role(100, 10));
    GameManager::getInstance()->setPayKey(true);
    users->addKValue(3);
    queueRequest(1, true);
    const protodata::RoleData up = sendWithRole(1);
    EXPECT_TRUE(up.lockkey());
    answerWithRole(1, role(100, 10)); // the server's own
    EXPECT_EQ(record->getkValue(), 13);
    GameManager::getInstance()->setPayKey(false);
    queueRequest(2, true);
    sendWithRole(2);
    answerWithRole(2, role(100, 13));
    EXPECT_EQ(record->getkValue(), 13);
}

// Drops of what the server counted already (a purchase's stars) go up with the roles until collected, so no whole
// role takes them back; collected, they are not news to the server.
TEST_F(AmountLedgerTest, OwedDropsGoUpUntilCollectedAndAreNotCountedTwice) {
    answerWithRole(0, role(0, 0));           // 3 stars
    users->oweAmount(AmountLedger::Star, 5); // the server has 8
    queueRequest(1, true);
    EXPECT_EQ(sendWithRole(1).star(), 8);
    protodata::RoleData answer = role(0, 0);
    answer.set_star(8);
    answerWithRole(1, answer);
    EXPECT_EQ(record->getstar(), 3) << "not shown before collected";
    users->collectOwed(AmountLedger::Star, 5);
    EXPECT_EQ(record->getstar(), 8);
    queueRequest(2, true);
    EXPECT_EQ(sendWithRole(2).star(), 8);
    answerWithRole(2, answer);
    EXPECT_EQ(record->getstar(), 8);
}

// What the server has not heard of outlives a start-over, to the next load of the same role only.
TEST_F(AmountLedgerTest, UnheardChangesOutliveAResetForTheSameRole) {
    protodata::RoleData mine = role(100, 10);
    mine.set_roleid(7);
    answerWithRole(0, mine);
    users->addMoney(9);
    users->clearData();
    record = users->getUserData();
    answerWithRole(0, mine);
    EXPECT_EQ(record->getmoney(), 109);

    users->addMoney(4);
    users->clearData();
    record = users->getUserData();
    protodata::RoleData other = role(100, 10);
    other.set_roleid(8);
    answerWithRole(0, other);
    EXPECT_EQ(record->getmoney(), 100);
}

// A spend the server's balance no longer covers leaves 0, never a negative amount.
TEST_F(AmountLedgerTest, ASpendPastTheServersBalanceLeavesZero) {
    answerWithRole(0, role(100, 10));
    queueRequest(1, true);
    sendWithRole(1);
    ASSERT_TRUE(users->delMoney(80));
    answerWithRole(1, role(50, 10));
    EXPECT_EQ(record->getmoney(), 0);
}

} // namespace
