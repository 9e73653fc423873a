// The talk bubble and its choices: opening and closing, the plate, the choice looks and their drops, the line
// by line walk, what a taken choice costs and gives, the talk-open flag, and the events the owner hears.

#include "src/dialogue/DialoguePop.h"

#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/dialogue/TalkDB.h"
#include "src/store/FeedDB.h"
#include "src/store/LoginDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/task/GuideManager.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/AlertPop.h"
#include "tests/src/dialogue/BubbleFixture.h"

namespace {

using dialogue_test::BubbleTest;
using engine::Vec2;

// Talk 101: three choices under "Hello there"; "Yes" leads two lines deeper, "Maybe" to a follow-on line.
const char* const kTalk =
    R"({"Hello there":{"#1@Yes#Fine, then":{"#2@Go on#Further":{"#3@Back~b2#":null,"#6@Stop#":null}},)"
    R"("#4@No#":null,"#Maybe#Think it over":{"Read on":{"#5@Done#":null}}}})";

class DialoguePopTest : public BubbleTest {
protected:
    void SetUp() override {
        BubbleTest::SetUp();
        talks({{101, kTalk}});
    }
};

TEST_F(DialoguePopTest, OpensOnATapWithPlateLineAndChoices) {
    DialogueTalk* talk = bubble(101);
    EXPECT_FALSE(talk->getIsOpen());
    EXPECT_EQ(talk->getBubbleSize(), engine::Size(60, 60));
    tapBubble(talk);
    EXPECT_TRUE(talk->getIsOpen());
    EXPECT_TRUE(GameManager::getInstance()->getTalkOpen());
    EXPECT_TRUE(talk->holdsTalkOpen());
    ASSERT_EQ(eventNames(), std::vector<std::string>{"open"});
    EXPECT_EQ(events[0].line, "Hello there");
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{101, 0}));

    // A story character's plate: its name and grade E.
    ASSERT_NE(talk->getTopSprite(), nullptr);
    ASSERT_NE(talk->getNameLabel(), nullptr);
    EXPECT_EQ(talk->getNameLabel()->getString(), "Ann");
    EXPECT_NE(talk->getRankSprite(), nullptr);
    EXPECT_EQ(talk->getTalkLabel()->getString(), "   Hello there");

    advance(0.8);
    EXPECT_EQ(buttonLabels(talk), (std::vector<std::string>{"Yes", "No", "Maybe"}));
    EXPECT_TRUE(talk->getListBtnTouchable());
    EXPECT_EQ(talk->getBubbleSprite()->getContentSize(), talk->getMaxSize());
    EXPECT_EQ(GuideManager::getInstance()->getReferNode_TalkBtn(), talk->getListBtnVec()[0]);
}

TEST_F(DialoguePopTest, TalkIdZeroOnlyMarksItOpenAndOpeningAnOpenOneClosesIt) {
    DialogueTalk* none = bubble(0);
    tapBubble(none);
    EXPECT_TRUE(none->getIsOpen());
    EXPECT_TRUE(events.empty()) << "no talk, no open event";
    EXPECT_TRUE(TalkDB::getInstance()->getStack().empty());
    EXPECT_EQ(none->getTopSprite(), nullptr);
    none->removeFromParent();
    tick();
    EXPECT_FALSE(GameManager::getInstance()->getTalkOpen()) << "the flag it took goes with it";

    DialogueTalk* talk = bubble(101);
    openAndSettle(talk);
    talk->openDloguePop(0);
    EXPECT_FALSE(talk->getIsOpen());
    EXPECT_EQ(talk->getBubbleSize(), talk->getMinSize());
    EXPECT_FALSE(GameManager::getInstance()->getTalkOpen());
}

// A talk id without a row or tree has no first line: the bubble stays closed and takes no flag.
TEST_F(DialoguePopTest, TalkWithoutFirstLineDoesNotOpen) {
    DialogueTalk* talk = bubble(555);
    tapBubble(talk);
    EXPECT_FALSE(talk->getIsOpen());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(GameManager::getInstance()->getTalkOpen());
    EXPECT_TRUE(TalkDB::getInstance()->getStack().empty());
    EXPECT_EQ(talk->getTopSprite(), nullptr);
}

// Choices can be touched only from 0.1 s after their drop ended (opened at 0: content at 0.3 s, the drop
// takes 0.2 s).
TEST_F(DialoguePopTest, ChoicesWaitUntilTheirDropHasEnded) {
    DialogueTalk* talk = bubble(101);
    tapBubble(talk);
    advance(0.45);
    ASSERT_EQ(talk->getListBtnVec().size(), 3u);
    EXPECT_FALSE(talk->getListBtnTouchable());
    tapNode(talk->getListBtnVec()[1]->getBtnScaleSpriteBg());
    EXPECT_EQ(events.size(), 1u) << "a touch during the drop does nothing";
    advance(0.1);
    EXPECT_FALSE(talk->getListBtnTouchable());
    advance(0.1);
    EXPECT_TRUE(talk->getListBtnTouchable());
    tapNode(talk->getListBtnVec()[1]->getBtnScaleSpriteBg());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "end");
}

TEST_F(DialoguePopTest, ChoicesWalkLineByLineAndBackUp) {
    DialogueTalk* talk = bubble(101);
    openAndSettle(talk);
    choose(talk, 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].operation, 1);
    EXPECT_EQ(events[1].line, "Fine, then");
    EXPECT_EQ(buttonLabels(talk), std::vector<std::string>{"Go on"});
    EXPECT_EQ(talk->getTalkLabel()->getString(), "   Fine, then");

    choose(talk, 0);
    EXPECT_EQ(buttonLabels(talk), (std::vector<std::string>{"Back", "Stop"}));
    // b2: two lines back, the touched choice itself not entered.
    choose(talk, 0);
    EXPECT_EQ(events.back().operation, 3);
    EXPECT_EQ(events.back().line, "Hello there");
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{101, 0}));
    EXPECT_EQ(buttonLabels(talk), (std::vector<std::string>{"Yes", "No", "Maybe"}));
}

// A line without choices reads on when the open bubble is tapped; the info mark shows meanwhile.
TEST_F(DialoguePopTest, LineWithoutChoicesReadsOnWithATap) {
    DialogueTalk* talk = bubble(101);
    openAndSettle(talk);
    choose(talk, 2);
    EXPECT_EQ(events.back().line, "Think it over");
    EXPECT_TRUE(talk->getListBtnVec().empty());
    EXPECT_EQ(talk->getInfoSprite()->getOpacity(), 255);
    tapBubble(talk);
    advance(0.8);
    EXPECT_EQ(TalkDB::getInstance()->getCurTalk(), "Read on");
    EXPECT_EQ(buttonLabels(talk), std::vector<std::string>{"Done"});
    EXPECT_EQ(talk->getInfoSprite()->getOpacity(), 0);
}

// A choice whose value is null ends the talk: "end" with the choice, then the bubble closes, reports
// "remove" tagged with its node id and gives the flag back.
TEST_F(DialoguePopTest, ChoiceEndingTheTalkReportsEndThenRemove) {
    DialogueTalk* talk = bubble(101);
    openAndSettle(talk);
    choose(talk, 1, 0.1);
    ASSERT_EQ(eventNames(), (std::vector<std::string>{"open", "end"}));
    EXPECT_EQ(events[1].operation, 4);
    EXPECT_EQ(events[1].line, "");
    EXPECT_TRUE(talk->getTalkEnd());
    EXPECT_EQ(talk->getLocalZOrder(), 4);
    EXPECT_TRUE(GameManager::getInstance()->getTalkOpen());

    ASSERT_TRUE(advanceUntil([this] { return events.size() == 3; }, 3.0));
    EXPECT_EQ(events[2].name, "remove");
    EXPECT_EQ(events[2].tag, 11);
    EXPECT_FALSE(talk->getIsOpen());
    EXPECT_EQ(talk->getBubbleSprite()->getContentSize(), talk->getMinSize());
    EXPECT_EQ(talk->getTopSprite(), nullptr);
    EXPECT_FALSE(GameManager::getInstance()->getTalkOpen());
}

// The owner reads the touched choice after the next line replaced the bubble's choices.
TEST_F(DialoguePopTest, TouchedChoiceOutlivesTheNextLine) {
    DialogueTalk* talk = bubble(101);
    std::vector<std::string> read;
    talk->setBtnCallBack([&read](engine::Ref* sender) {
        if (auto* button = dynamic_cast<BaseButton*>(sender))
            read.push_back(button->getTalkBtnData() ? button->getTalkBtnData()->getcontent() : "(none)");
    });
    openAndSettle(talk);
    choose(talk, 0, 0);
    EXPECT_EQ(read, std::vector<std::string>{"Yes"});
    EXPECT_EQ(talk->getTalkBtnData().size(), 1u) << "the next line's choices are in place";
    advance(0.8);
}

TEST_F(DialoguePopTest, DisabledButtonDoesNothing) {
    DialogueTalk* talk = bubble(101);
    openAndSettle(talk);
    BaseButton* no = talk->getListBtnVec()[1];
    no->setBtnEnabled(false);
    tapNode(no->getBtnScaleSpriteBg());
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{101, 0}));
}

// ---- plate and looks -------------------------------------------------------------------------------

// A passer-by found among the temporary people shows its own name and the grade of its fans (F without fan
// rules); the heart count wins over the star count.
TEST_F(DialoguePopTest, PlateOfATemporaryPersonWithItsCount) {
    protodata::PlayerDataPro vic = person(5000, "Vic", 10);
    TemporaryTaskManager::getInstance()->setTemporaryPeople(&vic);
    player()->setheart(2);
    player()->setstar(1);
    DialogueTalk* talk = bubble(101);
    talk->setPersonId(5000);
    talk->setpersonType(PersonBubble_Temporary);
    talk->setStarNum(3);
    talk->setHeartNum(4);
    tapBubble(talk);
    ASSERT_NE(talk->getNameLabel(), nullptr);
    EXPECT_EQ(talk->getNameLabel()->getString(), "Vic");
    ASSERT_NE(talk->getRankSprite(), nullptr);
    EXPECT_EQ(talk->getRankSprite()->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("rank_f.png"));
    ASSERT_NE(talk->getValueLabel(), nullptr);
    EXPECT_EQ(talk->getValueLabel()->getString(), "Hearts 2/4");

    // Nobody found: the plate alone, and the log says so.
    DialogueTalk* nobody = bubble(101, DialogueFront_Left, {300, 200});
    nobody->setPersonId(6000);
    nobody->setpersonType(PersonBubble_Temporary);
    talk->removeFromParent();
    tick();
    tapBubble(nobody);
    EXPECT_TRUE(nobody->getIsOpen());
    EXPECT_EQ(nobody->getNameLabel(), nullptr);
    EXPECT_EQ(nobody->getRankSprite(), nullptr);
    EXPECT_EQ(log().count("DialoguePop::createContent not find visitPeople"), 1u);
}

// The look of a choice button by the first row that matches: back image, tail icon and value.
TEST_F(DialoguePopTest, ChoiceLooks) {
    struct Case {
        const char* key;
        const char* back;
        const char* icon; // "" for none
        const char* value;
        const char* why;
    } cases[] = {
        {"#1@A~c500~r300#", "list_btn_back_03.png", "ico_money.png", "300", "the rent shows instead of the money"},
        {"#1@B~c40#", "list_btn_back_03.png", "ico_money.png", "40", "money"},
        {"#1@C~g7~p3#", "list_btn_back_04.png", "ico_kv.png", "7", "K-value before stamina"},
        {"#1@D~v9#", "list_btn_back_06.png", "ico_star_pro01.png", "9", "fans punishment"},
        {"#1@E~t5400#", "list_btn_back_04.png", "ico_time.png", "1h30min", "hours and minutes"},
        {"#1@F~t7200#", "list_btn_back_04.png", "ico_time.png", "2h", "whole hours"},
    };
    const Case more[] = {
        {"#1@G~t600#", "list_btn_back_04.png", "ico_time.png", "10min", "minutes"},
        {"#1@H~p4#", "list_btn_back_03.png", "ico_stamina.png", "4", "stamina"},
        {"#1@I~c-200#", "list_btn_back_01.png", "", "", "a reward is no price"},
    };
    std::vector<std::string> keys;
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(more), std::end(more));
    for (const Case& c : all)
        keys.push_back(c.key);
    talks({{102, oneLine("Pick", keys)}});
    DialogueTalk* talk = bubble(102);
    openAndSettle(talk);
    ASSERT_EQ(talk->getListBtnVec().size(), all.size());
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].why);
        BaseButton* button = talk->getListBtnVec()[i];
        EXPECT_EQ(button->getBtnScaleSpriteBg()->getSpriteFrame(), frames->getSpriteFrameByName(all[i].back));
        std::string value;
        for (engine::Label* label : engine::testing::findAll<engine::Label>(button)) {
            if (label != button->getContentLabel())
                value = label->getString();
        }
        EXPECT_EQ(value, all[i].value);
        engine::SpriteFrame* icon = nullptr;
        for (engine::Sprite* sprite : engine::testing::findAll<engine::Sprite>(button))
            icon = sprite->getSpriteFrame();
        EXPECT_EQ(icon, *all[i].icon ? frames->getSpriteFrameByName(all[i].icon) : nullptr);
    }
}

// Four choices drop from under the bubble along their curves (h = the button height, 65).
TEST_F(DialoguePopTest, FourChoicesDropToTheirCurveEnds) {
    talks({{103, oneLine("Pick", {"#1@A#", "#1@B#", "#1@C#", "#1@D#"})}});
    struct Case {
        _DialogueFront side;
        float startX;
        float endX[4];
        const char* why;
    } cases[] = {{DialogueFront_Left, -227.5f, {10, 20, 0, -25}, "side 1"},
                 {DialogueFront_Right, 227.5f, {-10, -20, 0, 15}, "side 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DialogueTalk* talk = bubble(103, c.side);
        openAndSettle(talk);
        ASSERT_EQ(talk->getListBtnVec().size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const Vec2 at = talk->getListBtnVec()[static_cast<size_t>(i)]->getPosition();
            EXPECT_FLOAT_EQ(at.x, c.startX + c.endX[i]) << i;
            EXPECT_FLOAT_EQ(at.y, 32.5f - 65 * (i + 1)) << i;
        }
        talk->removeFromParent();
        tick();
    }
}

// ---- what a taken choice costs and gives ---------------------------------------------------------------

// Every cost is checked before anything is taken: a short one is refused through its own store only.
TEST_F(DialoguePopTest, CostsAreCheckedBeforeAnyIsTaken) {
    struct Case {
        const char* key;
        std::vector<int> notices;
        int money, stamina, kValue; // afterwards
        bool taken;
        const char* why;
    } cases[] = {
        {"#7@A~c100~p5~g4#", {}, 900, 45, 16, true, "all covered: all taken"},
        {"#7@B~c100~p60#", {1}, 1000, 50, 20, false, "stamina short: the money stays"},
        {"#7@C~c2000~p5#", {0}, 1000, 50, 20, false, "money short"},
        {"#7@D~c100~p5~g30#", {2}, 1000, 50, 20, false, "K-value short: money and stamina stay"},
        {"#7@E~c1000~p50~g20#", {}, 0, 0, 0, true, "exactly the balance"},
    };
    int id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        player()->setmoney(1000);
        player()->setstamina(50);
        player()->setkValue(20);
        shortages.kinds.clear();
        events.clear();
        talks({{id, oneLine("Pay?", {c.key})}});
        DialogueTalk* talk = bubble(id++);
        openAndSettle(talk);
        choose(talk, 0, 0);
        EXPECT_EQ(shortages.kinds, c.notices);
        EXPECT_EQ(player()->getmoney(), c.money);
        EXPECT_EQ(player()->getstamina(), c.stamina);
        EXPECT_EQ(player()->getkValue(), c.kValue);
        EXPECT_EQ(eventNames(), c.taken ? (std::vector<std::string>{"open", "end"}) : std::vector<std::string>{"open"});
        EXPECT_EQ(TalkDB::getInstance()->getStack().size(), c.taken ? 3u : 2u) << "the cursor moves only when taken";
        talk->removeFromParent();
        tick();
    }
}

// A punishment above the player's fans shows the alert of texts 78 and 79 and takes nothing; one the player
// can bear posts the feed of a branch job (texts 80, the job's name) with the fans taken.
TEST_F(DialoguePopTest, FansPunishment) {
    talks({{104, oneLine("Sorry?", {"#8@Pay~c100~v150#", "#8@Bear~c100~v50#"})}});
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch, "2/21/0/0/0/0/the shoot");
    GameManager::getInstance()->setpointerTaskType(2);
    DialogueTalk* talk = bubble(104);
    openAndSettle(talk);
    choose(talk, 0, 0);
    AlertPop* alert = engine::testing::findFirst<AlertPop>(home);
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(engine::testing::findFirstIf(alert,
                                           [](engine::Node* n) {
                                               auto* label = dynamic_cast<engine::Label*>(n);
                                               return label && label->getString() == "Too few fans";
                                           }),
              nullptr);
    EXPECT_EQ(player()->getmoney(), 1000);
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{104, 0}));
    EXPECT_TRUE(LoginDB::getInstance()->getFeedDataMap().empty());
    alert->removeFromParent();

    choose(talk, 1, 0);
    EXPECT_EQ(player()->getmoney(), 900);
    const auto feeds = LoginDB::getInstance()->getFeedDataMap();
    ASSERT_EQ(feeds.size(), 1u);
    const protodata::FeedData* feed = feeds.begin()->second;
    EXPECT_EQ(feed->content(), "Zoe let the shoot down");
    EXPECT_EQ(feed->fansnum(), -50);
    EXPECT_EQ(feed->placeid(), 1001);
    EXPECT_EQ(feed->placetype(), 2);
}

// A reward drops as a collectible 250 points left of the button; the next main task and the mood go to the
// player record and the lead figure.
TEST_F(DialoguePopTest, RewardsMoodAndNextMainTask) {
    talks({{105, oneLine("Thanks", {"#9@Take~c-200~p5~g-3~m12~s2#"})}});
    DialogueTalk* talk = bubble(105);
    openAndSettle(talk);
    BaseButton* take = talk->getListBtnVec()[0];
    const Vec2 at = take->getParent()->convertToWorldSpace(take->getPosition()) + Vec2(-250, 0);
    choose(talk, 0, 0);
    EXPECT_EQ(player()->getstamina(), 45);
    EXPECT_EQ(player()->getmoney(), 1000) << "the money comes when the collectible is picked up";
    ASSERT_EQ(home->getFallDrops().size(), 2u);
    EXPECT_EQ(home->getFallDrops()[0].type, FallType_Money);
    EXPECT_EQ(home->getFallDrops()[0].amount, 200);
    EXPECT_EQ(home->getFallDrops()[0].position, at);
    EXPECT_EQ(home->getFallDrops()[1].type, FallType_KValue);
    EXPECT_EQ(home->getFallDrops()[1].amount, 3);
    EXPECT_EQ(UserDB::getInstance()->getNextMainTaskId(), 12);
    EXPECT_EQ(home->getAngryReactions(), 1);
    EXPECT_EQ(home->getHappyReactions(), 0);
}

// ---- the talk-open flag ------------------------------------------------------------------------------

// A bubble that opens by itself waits 0.5 s, and only while no other talk is open; a bubble that never held
// the flag leaves it alone when it goes.
TEST_F(DialoguePopTest, AutoOpenOnlyWhileNoTalkIsOpen) {
    DialogueTalk* self = bubble(101, DialogueFront_Left, {700, 200}, true);
    EXPECT_TRUE(GameManager::getInstance()->getTalkOpen());
    advance(0.45);
    EXPECT_FALSE(self->getIsOpen());
    advance(0.1);
    EXPECT_TRUE(self->getIsOpen());
    EXPECT_EQ(eventNames(), std::vector<std::string>{"open"});

    // Another talk is open now: a second auto bubble stays closed, a tap does not open it, and when it goes
    // the first talk keeps the flag.
    DialogueTalk* waiting = bubble(101, DialogueFront_Left, {300, 200}, true);
    advance(1.0);
    EXPECT_FALSE(waiting->getIsOpen());
    tapBubble(waiting);
    EXPECT_FALSE(waiting->getIsOpen());
    waiting->removeFromParent();
    tick();
    EXPECT_TRUE(GameManager::getInstance()->getTalkOpen());
    EXPECT_TRUE(self->holdsTalkOpen());
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{101, 0})) << "the open talk's cursor is kept";
}

} // namespace
