// The incoming-call bar on the home scene: its caption and head, ringing until it answers itself, a touch
// that ends off the phone, a call without a talk, the friendship choice and the pop-up queue entry it
// takes at the end.

#include "src/dialogue/IncomingTelegramBar.h"

#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialoguePhone.h"
#include "src/net/Connection.h"
#include "src/store/TextDB.h"
#include "tests/src/dialogue/BubbleFixture.h"

namespace {

using dialogue_test::BubbleTest;

// Slide-in (0.5 s wait and 0.2 s move), then 0.2 s and five ring cycles of 0.9 s.
constexpr double kSlideIn = 0.7;
constexpr double kRinging = 4.7;

class IncomingTelegramBarTest : public BubbleTest {
protected:
    void SetUp() override {
        BubbleTest::SetUp();
        talks({{301, R"({"Hello there":{"#93005@Friends?#":null,"#93006@Bye#":null}})"}});
    }
    IncomingTelegramBar* call(int talkId, int person, bool withCallback = true) {
        IncomingTelegramBar* bar = IncomingTelegramBar::create();
        bar->setCurTaskId(4);
        bar->setPersonId(person);
        bar->setTalk_id(talkId);
        bar->setHomeScene(home);
        if (withCallback) {
            bar->initData([this](engine::Ref* sender) {
                auto* node = dynamic_cast<engine::Node*>(sender);
                notices.push_back(node ? node->getName() + ":" + std::to_string(node->getTag()) : "?");
            });
        } else {
            bar->initData(nullptr);
        }
        bar->setPosition(1136, 0);
        home->addChild(bar, 6);
        return bar;
    }
    std::vector<std::string> notices;
};

TEST_F(IncomingTelegramBarTest, CaptionAndHeadByCaller) {
    const std::string suffix = TextDB::getInstance()->getStringById(IncomingTelegramBar::kSuffixText);
    engine::KeyValueStore::getInstance()->setBool("callPhone", true);
    engine::KeyValueStore::getInstance()->setInt("phonePeopleId", 12);
    engine::KeyValueStore::getInstance()->setString("callPhoneName", "Mystery");
    struct Case {
        int person;
        std::string caption;
        const char* head;
        const char* why;
    } cases[] = {
        {40, TextDB::getInstance()->getStringById(IncomingTelegramBar::kFixedCallerText) + suffix, "phone_head.png",
         "callers 5 and 40 have the fixed caption"},
        {-5, "Ann" + suffix, "phone_head_05.png", "a negative id names its person; the fixed caption is not used"},
        {12, "Mystery" + suffix, "phone_head.png", "the stored call-back name for its caller"},
        {kAnn, "Ann" + suffix, "phone_head.png", "another caller: the stored name is ignored"},
    };
    // Person 5 is Ann for this table.
    addCharacter(person(5, "Ann"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        IncomingTelegramBar* bar = call(301, c.person);
        EXPECT_EQ(bar->getCaption()->getString(), c.caption);
        EXPECT_EQ(bar->headFrame(), c.head);
        bar->removeFromParent();
    }
}

// Nobody touches the phone: it answers itself when the fifth ring ends; the talk opens.
TEST_F(IncomingTelegramBarTest, RingsThenAnswersItself) {
    IncomingTelegramBar* bar = call(301, kAnn);
    advance(kSlideIn + kRinging - 0.1);
    EXPECT_FALSE(bar->getIsOpen());
    advance(0.2);
    EXPECT_TRUE(bar->getIsOpen());
    advance(0.8);
    ASSERT_NE(bar->getPhone(), nullptr);
    EXPECT_TRUE(bar->getPhone()->getIsOpen());
}

// A touch that begins on the phone and ends off it answers nothing.
TEST_F(IncomingTelegramBarTest, TouchEndingOffThePhoneAnswersNothing) {
    IncomingTelegramBar* bar = call(301, kAnn);
    advance(kSlideIn + 0.1);
    const engine::Vec2 phone = engine::testing::worldCenter(bar->getPhoneIcon());
    drag(phone, phone + engine::Vec2(0, 200));
    EXPECT_FALSE(bar->getIsOpen());
    tap(phone);
    EXPECT_TRUE(bar->getIsOpen());
}

// A call without a talk ends at once: it slides out and tells its creator.
TEST_F(IncomingTelegramBarTest, CallWithoutTalkEnds) {
    IncomingTelegramBar* bar = call(0, kAnn);
    advance(kSlideIn + 0.1);
    tap(engine::testing::worldCenter(bar->getPhoneIcon()));
    advance(0.8 + 0.8);
    EXPECT_EQ(notices, std::vector<std::string>{"remove:0"});
}

// The friendship choice asks the server about the caller and clears the pending call-back; the call then
// slides out, takes its own queue entry off (not the head before it) and tells its creator.
TEST_F(IncomingTelegramBarTest, FriendshipChoiceEndsTheCall) {
    engine::KeyValueStore* keys = engine::KeyValueStore::getInstance();
    keys->setBool("callPhone", true);
    keys->setInt("phonePeopleId", kAnn);
    std::deque<PopData>& queue = GameManager::getInstance()->getpopDataQue();
    queue.clear();
    PopData other;
    other.id = 99;
    PopData mine;
    mine.id = 301;
    mine.type = 1;
    queue.push_back(other);
    queue.push_back(mine);

    IncomingTelegramBar* bar = call(301, kAnn);
    bar->setPopEntry(mine);
    advance(kSlideIn + 0.1);
    tap(engine::testing::worldCenter(bar->getPhoneIcon()));
    advance(0.7 + 0.8); // the phone rises, then its choices settle
    ASSERT_NE(bar->getPhone(), nullptr);
    ASSERT_TRUE(bar->getPhone()->getIsOpen());
    const size_t before = Connection::getInstance()->getQueueSize();
    choose(bar->getPhone(), 0);
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), before + 1) << "AddFriend sent";
    EXPECT_FALSE(keys->getBool("callPhone"));
    EXPECT_EQ(keys->getInt("phonePeopleId"), 0);
    advance(0.8);
    EXPECT_EQ(notices, std::vector<std::string>{"remove:301"});
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().id, 99) << "an unrelated pop-up stays";
}

// Caller 0 sends nothing; the call-back keys are cleared all the same.
TEST_F(IncomingTelegramBarTest, FriendshipWithoutCallerSendsNothing) {
    engine::KeyValueStore::getInstance()->setBool("callPhone", true);
    IncomingTelegramBar* bar = call(301, 0);
    advance(kSlideIn + 0.1);
    tap(engine::testing::worldCenter(bar->getPhoneIcon()));
    advance(0.7 + 0.8); // the phone rises, then its choices settle
    ASSERT_NE(bar->getPhone(), nullptr);
    const size_t before = Connection::getInstance()->getQueueSize();
    choose(bar->getPhone(), 0);
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), before);
    EXPECT_FALSE(engine::KeyValueStore::getInstance()->getBool("callPhone"));
}

} // namespace
