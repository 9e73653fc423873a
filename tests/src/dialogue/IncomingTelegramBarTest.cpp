// The incoming-call bar on the home scene: its caption and head, ringing until it answers itself, a touch
// that ends off the phone, a call without a talk, the friendship choice and the pop-up queue entry it
// takes at the end, and every result code, each from a call of its own: what it writes and what it asks the
// server (the frames the connection sent, decoded).

#include "src/dialogue/IncomingTelegramBar.h"

#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/store/KeyValueStore.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/DialoguePhone.h"
#include "src/net/Connection.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/MainTaskDB.h"
#include "src/store/TextDB.h"
#include "src/task/MainTaskManagement.h"
#include "tests/src/dialogue/BubbleFixture.h"
#include "tests/src/net/NetTestSupport.h"
#include "tests/src/task/TaskRunnerFixture.h"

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
    IncomingTelegramBar* call(int talkId, int person, bool withCallback = true, int taskId = 4) {
        IncomingTelegramBar* bar = IncomingTelegramBar::create();
        bar->setCurTaskId(taskId);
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
    // Rings `talkId` for task `taskId` from Ann, answers with a tap, takes the first choice of each line until
    // the talk ends and lets the bar slide out.
    IncomingTelegramBar* talkThrough(int talkId, int taskId = 4, SceneryTaskLayer* layer = nullptr) {
        IncomingTelegramBar* bar = call(talkId, kAnn, true, taskId);
        bar->setSceneTaskLayer(layer);
        advance(kSlideIn + 0.1);
        tap(engine::testing::worldCenter(bar->getPhoneIcon()));
        advance(0.7 + 0.8); // the phone rises, then its choices settle
        for (int line = 0; line < 5 && bar->getPhone() && bar->getPhone()->getIsOpen(); ++line) {
            // The game clock runs with the frames: the choice is applied at the second read here.
            choiceTime = TimeManager::getInstance()->getCurTime();
            choose(bar->getPhone(), 0);
        }
        advance(0.8);
        return bar;
    }
    // Requests that went out to the fake game server since the start, decoded, as "<command> <fields>".
    std::vector<std::string> sent() {
        runFrames(3);
        std::vector<std::string> out;
        for (size_t i = 0; i < engine::FakeWebSocketHub::created(); ++i) {
            for (const std::string& frame : engine::FakeWebSocketHub::record(i).sent)
                out.push_back(describe(nettest::decode(frame)));
        }
        return out;
    }
    // Answers the request in flight with an empty reply, so the next one may go.
    void answerInFlight(int cmdId) {
        if (engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last())
            socket->receiveBinary(nettest::reply(cmdId));
        runFrames(3);
    }
    static std::string describe(const protodata::CommandRequest& request) {
        if (request.cmdid() == HandlerGame::kAddFriendCmdId) {
            protodata::AddFriendRequest body;
            EXPECT_TRUE(body.ParseFromString(request.serializedstring()));
            return "AddFriend uid " + std::to_string(body.uid()) + " relation " + std::to_string(body.relationtype()) +
                   " affirm " + std::to_string(body.affirmfriend());
        }
        if (request.cmdid() == HandlerGame::kCompleteTaskCmdId) {
            protodata::CompleteTaskRequest body;
            EXPECT_TRUE(body.ParseFromString(request.serializedstring()));
            return "CompleteTask friend " + std::to_string(body.frienduid()) + " favour " +
                   std::to_string(body.addgoodoption());
        }
        return std::to_string(request.cmdid());
    }
    // The fake game server takes the requests; tasks 1 and 2 are known.
    void serveRequests() {
        engine::FakeWebSocketHub::install();
        HandlerGame::getInstance()->setServerUrl("game.test", 9100);
        LoginDB::getInstance()->setTaskTotal(100);
    }
    // A clock reading of the table: kNow is the second the last choice was taken, kHourLeft the count-down
    // start that leaves a two-hour count-down one hour at that second; other texts stand as they are.
    static constexpr const char* kNow = "now";
    static constexpr const char* kHourLeft = "hour left";
    std::string at(const std::string& reading) const {
        if (reading == kNow)
            return std::to_string(choiceTime);
        if (reading == kHourLeft)
            return std::to_string(choiceTime - 7200 + 3600);
        return reading;
    }
    std::vector<std::string> notices;
    int choiceTime = 0;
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

// A quick player taps the phone while the bar still moves in: the call is answered, the phone rises with its talk
// and the bar stays until the talk ends; a call without a talk then ends once.
TEST_F(IncomingTelegramBarTest, APhoneTappedWhileTheBarSlidesInIsAnswered) {
    struct Case {
        const char* when;
        double at; // seconds after the bar was made (its move starts at 0.5 s)
    };
    const Case cases[] = {{"as it starts to move", 0.55}, {"nearly in", 0.66}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        notices.clear();
        IncomingTelegramBar* bar = call(301, kAnn);
        advance(c.at);
        tap(engine::testing::worldCenter(bar->getPhoneIcon()));
        EXPECT_TRUE(bar->getIsOpen());
        advance(kSlideIn + 1.5);
        EXPECT_TRUE(notices.empty()) << "the bar is still up";
        ASSERT_NE(bar->getPhone(), nullptr);
        EXPECT_TRUE(bar->getPhone()->getIsOpen()) << "the call's talk shows";
        for (int line = 0; line < 5 && bar->getPhone() && bar->getPhone()->getIsOpen(); ++line)
            choose(bar->getPhone(), 1);
        advance(0.8);
        EXPECT_EQ(notices, std::vector<std::string>{"remove:301"}) << "the talk ended it once";
        bar->removeFromParent();

        notices.clear();
        IncomingTelegramBar* silent = call(0, kAnn);
        advance(c.at);
        tap(engine::testing::worldCenter(silent->getPhoneIcon()));
        advance(kSlideIn + 1.6);
        EXPECT_EQ(notices, std::vector<std::string>{"remove:0"}) << "a call without a talk ends once";
        silent->removeFromParent();
    }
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

// ---- result codes --------------------------------------------------------------------------------

// The main-task codes, each from a call whose talk ends with that one choice; main task 1 stands at its
// first child, the second child's count-down of two hours having begun at 100000. Per code: the progress
// text field it writes, the player's task and child afterwards, and what it asked the server.
TEST_F(IncomingTelegramBarTest, MainTaskCodes) {
    serveRequests();
    MainTaskDB::getInstance()->addMainTaskData(tasktest::record(1, "One", "", {{1, "131,3:0@41"}, {5, "132;7200"}}));
    MainTaskDB::getInstance()->addMainTaskData(tasktest::record(2, "Two", "131,3:0@42", {{5, "132"}}));
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    struct Case {
        const char* choice;
        std::string countDown;
        std::string phoneCountDown;
        std::string childTalk;
        int mainTask;
        int child;
        std::vector<std::string> sent;
        const char* why;
    } cases[] = {
        {"#10001@Later#", kHourLeft, "0", "0", 1, 0, {}, "an hour left: now - 7200 + 3600"},
        {"#10003@Call me#", "100000", kNow, "0", 1, 0, {}, "the phone count-down starts now"},
        {"#91003@Go on#", "100000", "0", "1", 1, 0, {}, "the running child's talk index moves on"},
        {"#91006@Jump~m2#",
         "100000",
         "0",
         "0",
         2,
         -1,
         {"CompleteTask friend 0 favour 0"},
         "the story jumps to task 2, before its first child, and asks the server to complete"},
        {"#93005@Friends#",
         "100000",
         "0",
         "0",
         1,
         0,
         {"AddFriend uid 3 relation 1 affirm 3"},
         "the caller's friendship: relation type 1, affirm 3"},
        // Last: it opens a guide step over the home scene.
        {"#10002@Done#", "", "0", "0", 1, 1, {}, "the count-down ends: its start emptied, the running child completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TimeManager::getInstance()->setCurTime(100000);
        des->alterUserDataDes(DesData_MainTaskCountTime, "");
        des->alterUserDataDes(DesData_CountTimeCallPhone, "");
        des->setMainInfoData(MainInfo_ChildItemTalkIndex, "0");
        UserDB::getInstance()->setMainTaskId(1);
        UserDB::getInstance()->setChildTaskId(0);
        MainTaskManagement::getInstance()->initDataTask();
        ASSERT_EQ(des->getMainTaskCountTime(), "100000");
        const int talkId = 310 + static_cast<int>(&c - cases);
        talks({{talkId, oneLine("Well?", {c.choice})}});
        const size_t before = sent().size();
        notices.clear();

        IncomingTelegramBar* bar = talkThrough(talkId);
        EXPECT_EQ(des->getMainTaskCountTime(), at(c.countDown));
        EXPECT_EQ(std::to_string(des->getCountTimeCallPhone()), at(c.phoneCountDown));
        EXPECT_EQ(des->getMainInfoStatue(MainInfo_ChildItemTalkIndex), c.childTalk);
        EXPECT_EQ(player()->getcur_main_task_id(), c.mainTask);
        EXPECT_EQ(player()->getcur_child_task_id(), c.child);
        const std::vector<std::string> all = sent();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.sent);
        EXPECT_EQ(notices, std::vector<std::string>{"remove:" + std::to_string(talkId)}) << "the call ended";
        if (!c.sent.empty())
            answerInFlight(c.sent[0].rfind("AddFriend", 0) == 0 ? HandlerGame::kAddFriendCmdId
                                                                : HandlerGame::kCompleteTaskCmdId);
        bar->removeFromParent();
    }
}

// The trigger-task codes on trigger task 4, which has a start talk, then a phone child with a two-hour
// count-down (begun at 100000), then a child at 132; trigger 9 has a count-down start but no runner.
TEST_F(IncomingTelegramBarTest, TriggerTaskCodes) {
    using Refreshed = std::vector<std::pair<_taskType, int>>;
    serveRequests();
    MainTaskDB::getInstance()->addTriggerTaskData(
        tasktest::record(4, "Four", "131,3:0@43", {{8, "3:0@302;7200"}, {5, "132"}}));
    engine::RefPtr<SceneryTaskLayer> layer(SceneryTaskLayer::create());
    TriggerTaskVecManager* set = TriggerTaskVecManager::getInstance();
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    struct Case {
        const char* choice;
        int barTask;      // the call's task, and so the cursor's and the choice's
        const char* open; // record TT before
        const char* openAfter;
        std::string start4;     // the count-down start of 4 afterwards
        std::string startTalk4; // start talks played of 4 afterwards
        int taskBarBuilds;
        Refreshed refreshed;
        const char* why;
    } cases[] = {
        {"#11001@Later#", 4, "4:0", "4:0", kHourLeft, "0", 0, {}, "an hour left, the task bar untouched"},
        {"#11001@Later#", 9, "4:0", "4:0", "100000", "0", 0, {}, "a task without a runner: nothing"},
        {"#11002@Done#",
         4,
         "4:0",
         "4:1",
         "",
         "0",
         1,
         {{TaskType_Trigger, 4}, {TaskType_Trigger, 4}},
         "the running child completed (the runner refreshes its entry), its count-down dropped, the entry "
         "refreshed and the task bar rebuilt"},
        {"#11002@Done#",
         4,
         "4:-1",
         "4:0",
         "100000",
         "0",
         2,
         {},
         "before the first child the task is taken (the runner rebuilds the task bar), then the bar rebuilds it"},
        {"#11002@Done#", 9, "4:0", "4:0", "100000", "0", 0, {}, "no runner: nothing, no task bar"},
        {"#92003@Next#",
         4,
         "4:-1",
         "4:0",
         "100000",
         "1",
         1,
         {},
         "the next start talk: its only one played, the runner takes the task"},
        {"#92003@Next#", 9, "4:-1", "4:-1", "100000", "0", 0, {}, "no runner: nothing"},
        {"#1004@Bye#", 4, "4:0", "4:0", "100000", "0", 0, {}, "the task scenery's end-of-talk hook changes nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TimeManager::getInstance()->setCurTime(100000);
        des->alterUserDataDes(DesData_TriggerTasks, c.open);
        des->alterUserDataDes(DesData_TriggerCountTime, "4:100000~9:5");
        set->setTriXmlInfo(TriXML_StartTalk, 4, "0");
        set->initTask(0);
        const int builds = home->getTaskBarBuilds();
        const size_t refreshedBefore = home->getRefreshedTaskItems().size();
        const int talkId = 320 + static_cast<int>(&c - cases);
        talks({{talkId, oneLine("Well?", {c.choice})}});
        notices.clear();

        IncomingTelegramBar* bar = talkThrough(talkId, c.barTask, layer.get());
        EXPECT_EQ(des->getTriggerTaskId(), c.openAfter);
        EXPECT_EQ(set->getCountTime(4), at(c.start4));
        EXPECT_EQ(set->getCountTime(9), "5") << "another task's count-down stays";
        EXPECT_EQ(set->getTriXmlInfo(TriXML_StartTalk, 4), c.startTalk4);
        EXPECT_EQ(home->getTaskBarBuilds() - builds, c.taskBarBuilds);
        const Refreshed& all = home->getRefreshedTaskItems();
        EXPECT_EQ(Refreshed(all.begin() + static_cast<std::ptrdiff_t>(refreshedBefore), all.end()), c.refreshed);
        EXPECT_EQ(notices, std::vector<std::string>{"remove:" + std::to_string(talkId)}) << "the call ended";
        bar->removeFromParent();
    }
}

} // namespace
