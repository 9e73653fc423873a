// The phone dialogue: opened by the call bar, read on by a tap, its own costs (a negative amount adds), the
// depth of its back operation 100 (also in a branch-job call built with five levels), and one application
// per choice however often it is tapped.

#include "src/dialogue/DialoguePhone.h"

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/gfx/Scale9Sprite.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "tests/src/dialogue/BubbleFixture.h"

namespace {

using dialogue_test::BubbleTest;

// Talk 201: a follow-on line, then one choice. Talk 202: five lines deep, op 100 at the bottom. Talk 203:
// costs.
const char* const kReadOn = R"({"Ring ring":{"It's me":{"#1@Hi#":null}}})";
const char* const kDeep = R"({"L1":{"#1@go#L2":{"#1@go#L3":{"#1@go#L4":{"#1@go#L5":{"#100@back#":null}}}}}})";
const char* const kCosts = R"({"Pay?":{"#1@Both~c10~p2#After":{"#1@Ok#":null},"#1@Gift~c-50#Thanks":{"#1@Ok#":null}}})";

class DialoguePhoneTest : public BubbleTest {
protected:
    void SetUp() override {
        BubbleTest::SetUp();
        talks({{201, kReadOn}, {202, kDeep}, {203, kCosts}});
    }
    // The bar's way: the dialogue below the bar, caller 7, opened once it has risen.
    DialoguePhone* phone(int talkId) {
        DialoguePhone* dialogue = DialoguePhone::create();
        dialogue->initData(recorder());
        dialogue->setCallPhonePeopleId(7);
        dialogue->setTalk_id(talkId);
        dialogue->setCurTaskId(4);
        dialogue->setPosition(900, 150);
        home->addChild(dialogue, 6);
        dialogue->showDialogPhone();
        advance(0.8);
        return dialogue;
    }
    // Takes choice 0 until the line offers operation 100.
    void walkToBack(DialoguePhone* dialogue) {
        for (int guard = 0; guard < 10; ++guard) {
            for (const auto& choice : dialogue->getTalkBtnData()) {
                if (choice->getoperation() == DialoguePhone::kBackOperation)
                    return;
            }
            if (dialogue->getListBtnVec().empty())
                tapBubble(dialogue);
            else
                choose(dialogue, 0);
            advance(0.8);
        }
        FAIL() << "no back choice reached";
    }
    // Index of the choice with operation 100 on the current line.
    static size_t backChoice(DialoguePhone* dialogue) {
        const auto choices = dialogue->getTalkBtnData();
        for (size_t i = 0; i < choices.size(); ++i) {
            if (choices[i]->getoperation() == DialoguePhone::kBackOperation)
                return i;
        }
        return choices.size();
    }
};

TEST_F(DialoguePhoneTest, LineWithoutChoicesReadsOnWhenTappedInsideOnly) {
    DialoguePhone* dialogue = phone(201);
    EXPECT_TRUE(dialogue->getIsOpen());
    EXPECT_FALSE(GameManager::getInstance()->getTalkOpen()) << "a call is no talk bubble";
    EXPECT_EQ(TalkDB::getInstance()->getCallPhonePeopleId(), 7);
    EXPECT_EQ(TalkDB::getInstance()->getCurTaskId(), 4);
    EXPECT_EQ(TalkDB::getInstance()->getCurTalk(), "Ring ring");
    EXPECT_TRUE(dialogue->getListBtnVec().empty());
    EXPECT_TRUE(events.empty()) << "no open event for a call";

    tap({100, 600});
    advance(0.8);
    EXPECT_EQ(TalkDB::getInstance()->getCurTalk(), "Ring ring");
    tapBubble(dialogue);
    advance(0.8);
    EXPECT_EQ(TalkDB::getInstance()->getCurTalk(), "It's me");
    EXPECT_EQ(buttonLabels(dialogue), std::vector<std::string>{"Hi"});
}

// Operation 100 backs up 3 lines, or 4 with 5000 fans from main task 18 on, then enters choice 0 there.
TEST_F(DialoguePhoneTest, BackOperationDepth) {
    struct Case {
        int fans;
        int mainTask;
        const char* line;
        const char* why;
    } cases[] = {{4999, 20, "L3", "below 5000 fans: 3"},
                 {5000, 17, "L3", "before main task 18: 3"},
                 {5000, 18, "L2", "5000 fans from main task 18: 4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        player()->setFans(c.fans);
        UserDB::getInstance()->setMainTaskId(c.mainTask);
        events.clear();
        DialoguePhone* dialogue = phone(202);
        for (int i = 0; i < 4; ++i)
            choose(dialogue, 0);
        ASSERT_EQ(TalkDB::getInstance()->getCurTalk(), "L5");
        choose(dialogue, 0);
        EXPECT_EQ(TalkDB::getInstance()->getCurTalk(), c.line);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().operation, 100);
        dialogue->removeFromParent();
        tick();
    }
}

// A branch-job call of five levels (fans over rule 0's 100, main task 18, still below 5000 fans) backs up four
// lines: "back" on the closing question returns to the first offer.
TEST_F(DialoguePhoneTest, BranchCallBacksUpItsOwnDepth) {
    branchCallRules();
    places({{21, "Shop A", 2}, {22, "Shop B", 2}, {23, "Shop C", 2}});
    setFans(500);
    UserDB::getInstance()->setMainTaskId(18);
    engine::Random::scriptRand({0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 2, 0, 0, 1, 0, 0});
    DialoguePhone* dialogue = phone(DialoguePhone::kBranchCallTalk);
    ASSERT_EQ(ManagerTalkDB::getInstance()->getCallLevels(), 5);
    tapBubble(dialogue);
    advance(0.8);
    const std::string firstOffer = TalkDB::getInstance()->getCurTalk();
    EXPECT_EQ(firstOffer, "Job3 Shop C");
    walkToBack(dialogue);
    ASSERT_LT(backChoice(dialogue), dialogue->getListBtnVec().size());
    choose(dialogue, backChoice(dialogue));
    EXPECT_EQ(TalkDB::getInstance()->getCurTalk(), firstOffer);
}

// Money 10 and stamina 2 for a player with 20 money and 1 stamina: nothing is taken, the cursor stays and
// the bar hears nothing; money -50 adds 50 and the talk goes on.
TEST_F(DialoguePhoneTest, CostsCheckedFirstAndRewardsAdd) {
    player()->setmoney(20);
    player()->setstamina(1);
    DialoguePhone* dialogue = phone(203);
    choose(dialogue, 0);
    EXPECT_EQ(player()->getmoney(), 20);
    EXPECT_EQ(player()->getstamina(), 1);
    EXPECT_EQ(shortages.kinds, std::vector<int>{1});
    EXPECT_EQ(TalkDB::getInstance()->getCurTalk(), "Pay?");
    EXPECT_TRUE(events.empty());

    choose(dialogue, 1);
    EXPECT_EQ(player()->getmoney(), 70);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].line, "Thanks");
    EXPECT_EQ(buttonLabels(dialogue), std::vector<std::string>{"Ok"});
}

// A back choice the player cannot pay for does not back the talk up.
TEST_F(DialoguePhoneTest, RefusedBackLeavesTheCursor) {
    talks({{205, R"({"Q":{"#1@go#R":{"#100@back~c5000#":null}}})"}});
    DialoguePhone* dialogue = phone(205);
    choose(dialogue, 0);
    events.clear();
    choose(dialogue, 0);
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{205, 0, 0}));
    EXPECT_EQ(shortages.kinds, std::vector<int>{0});
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(dialogue->getIsOpen());
}

// Back operation 100 that ends the talk closes the dialogue without a call back; any other ending choice
// calls back with the empty line.
TEST_F(DialoguePhoneTest, EndingChoices) {
    talks({{204, R"({"L1":{"#1@end#":null,"#1@go#L2":{"#1@go#L3":{"#1@go#L4":{"#100@back#":null}}}}})"}});
    DialoguePhone* closing = phone(204);
    choose(closing, 1);
    choose(closing, 0);
    choose(closing, 0);
    ASSERT_EQ(TalkDB::getInstance()->getCurTalk(), "L4");
    events.clear();
    choose(closing, 0); // back 3 to L1, into its choice 0, which ends the talk
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(closing->getBubbleSprite()->isVisible());
    EXPECT_FALSE(closing->getIsOpen());
    EXPECT_TRUE(closing->getListBtnVec().empty());
    closing->removeFromParent();
    tick();

    DialoguePhone* ending = phone(204);
    choose(ending, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].operation, 1);
    EXPECT_EQ(events[0].line, "");
}

// A second tap on the same choice during the pull-up applies nothing more.
TEST_F(DialoguePhoneTest, DoubleTapAppliesOnce) {
    DialoguePhone* dialogue = phone(203);
    BaseButton* gift = dialogue->getListBtnVec()[1];
    tapNode(gift->getBtnScaleSpriteBg());
    tapNode(gift->getBtnScaleSpriteBg());
    advance(0.8);
    EXPECT_EQ(player()->getmoney(), 1050);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{203, 0, 1}));
}

} // namespace
