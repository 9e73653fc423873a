// The rename pop: the name and balance checks with their label texts, and the stored name following only
// the server's role data.

#include "src/social/ChangeNamePop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "tests/src/social/SocialFixture.h"

namespace {

// Drives the rename pop through its confirm and cancel buttons and checks what it sends, shows and
// stores. Each test opens a pop with a chosen balance, then calls the button handler directly with
// the tagged node, so no touch is simulated. Outgoing requests are read back from the recorded
// command ids, and server replies are fed in by hand. The user data is a shared singleton, so the
// name is reset before each test and the balance before each pop.
class ChangeNamePopTest : public social_test::SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        TextDB::getInstance()->initData();
        for (const char* image : {"bar_bk.png", "bg_prop.png", "ico_kv.png", "login_editorbox.png", "white.png",
                                  "btn_ok.png", "btn_not.png"})
            engine::SpriteFrameCache::getInstance()->addBlankFrame(image, engine::Size(40, 40));
        user()->setname("Old");
    }
    static UserData* user() { return UserDB::getInstance()->getUserData(); }

    // The balance has to be stored before create(), because the pop keeps the value it read while
    // being made. The 0.3 s lets the scale action finish before a test uses the pop.
    ChangeNamePop* open(int balance) {
        user()->setkValue(balance);
        ChangeNamePop* pop = ChangeNamePop::create();
        pop->initView();
        pop->show(home, PopAction_Scale);
        advance(0.3);
        return pop;
    }
    // ASSERT_NE leaves only this helper when the button is missing; the calling test goes on with
    // its own checks. It also requires the void return type.
    void confirm(ChangeNamePop* pop, const std::string& name) {
        pop->getEditBox()->setText(name);
        engine::Node* ok = byTag(ChangeNamePop::kConfirmTag, pop);
        ASSERT_NE(ok, nullptr);
        pop->warnPopBtnCall(ok);
    }
    // Counts over everything recorded so far in the test, so a test that sends several times
    // compares with a count taken beforehand.
    int renames() {
        int count = 0;
        for (int id : sentIds())
            count += id == HandlerGame::kChangeNameCmdId ? 1 : 0;
        return count;
    }
};

TEST_F(ChangeNamePopTest, ShowsThePrice) {
    ChangeNamePop* pop = open(30);
    EXPECT_EQ(pop->getPriceLabel()->getString(), TextDB::getInstance()->getStringById(70) + " 10");
    EXPECT_TRUE(pop->getPriceIcon()->isVisible());
    EXPECT_EQ(pop->getEditBox()->getMaxLength(), 14);
    EXPECT_EQ(pop->getEditBox()->getPlaceHolder(), TextDB::getInstance()->getStringById(71));
}

TEST_F(ChangeNamePopTest, Checks) {
    struct Case {
        std::string name;
        int balance;
        int refusal; // 0: sent
        const char* reason;
    };
    const std::string three = "\xe5\x90\x8d"; // a three-byte character
    // The length limit is in bytes: ten three-byte characters make 30 and are refused, 28 is
    // refused and 27 passes. A balance of 9 fails against the price of 10, while exactly 10 is
    // enough.
    const std::vector<Case> cases = {
        {"", 30, 73, "empty"},
        {social_test::repeat(three, 10), 30, 73, "30 bytes, though the box admits 14 characters"},
        {social_test::repeat("a", 28), 30, 73, "28 bytes"},
        {"Ann Lee", 30, 73, "a space is a forbidden word"},
        {"混蛋Ann", 30, 73, "forbidden word"},
        {"Ann", 9, 72, "balance below the price"},
        {"", 0, 73, "the name is checked first"},
        {social_test::repeat("a", 27), 10, 0, "27 bytes and exactly the price"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const int before = renames();
        ChangeNamePop* pop = open(c.balance);
        // A sent rename takes the pop off the scene; this reference keeps the object alive so that
        // getParent() can still be read.
        engine::RefPtr<ChangeNamePop> held(pop);
        confirm(pop, c.name);
        if (c.refusal == 0) {
            EXPECT_EQ(renames(), before + 1);
            EXPECT_EQ(lastSent<protodata::ChangeNameRequest>(HandlerGame::kChangeNameCmdId).newname(), c.name);
            advance(0.3);
            EXPECT_EQ(pop->getParent(), nullptr) << "closed once sent";
            continue;
        }
        EXPECT_EQ(renames(), before);
        EXPECT_EQ(pop->getPriceLabel()->getString(), TextDB::getInstance()->getStringById(c.refusal));
        EXPECT_EQ(pop->getPriceLabel()->getTextColor(), engine::Color4B(170, 10, 10, 255));
        EXPECT_FALSE(pop->getPriceIcon()->isVisible());
        EXPECT_EQ(pop->getParent(), home) << "left open for another try";
        pop->deleteMe();
    }
}

// The balance is the one read when the pop was made.
TEST_F(ChangeNamePopTest, BalanceReadAtConstruction) {
    ChangeNamePop* pop = open(5);
    user()->setkValue(100);
    // Still refused with text 72: the pop compares its own 5 with the price of 10, not the 100 now
    // stored.
    confirm(pop, "Ann");
    EXPECT_EQ(pop->getPriceLabel()->getString(), TextDB::getInstance()->getStringById(72));
}

// The name changes with the reply's role data only: a refused rename leaves it alone.
TEST_F(ChangeNamePopTest, NameFollowsTheReply) {
    confirm(open(30), "Ann");
    EXPECT_EQ(user()->getname(), "Old") << "not before the reply";
    runFrames(3);
    engine::FakeWebSocketHub::last()->receiveBinary(
        nettest::reply(HandlerGame::kChangeNameCmdId, 0, "name taken", std::string()));
    runFrames(3);
    EXPECT_EQ(user()->getname(), "Old");

    confirm(open(30), "Ann");
    protodata::ChangeNameResponse reply;
    reply.mutable_roledata()->set_rolename("Ann");
    // 30 less the price of 10; the stored balance is taken from the reply along with the name.
    reply.mutable_roledata()->set_kvalue(20);
    answer(HandlerGame::kChangeNameCmdId, reply);
    EXPECT_EQ(user()->getname(), "Ann");
    EXPECT_EQ(user()->getkValue(), 20);
}

TEST_F(ChangeNamePopTest, CancelCloses) {
    ChangeNamePop* pop = open(30);
    engine::RefPtr<ChangeNamePop> held(pop);
    pop->warnPopBtnCall(byTag(ChangeNamePop::kCancelTag, pop));
    advance(0.3);
    EXPECT_EQ(pop->getParent(), nullptr);
    EXPECT_EQ(renames(), 0);
}

} // namespace
