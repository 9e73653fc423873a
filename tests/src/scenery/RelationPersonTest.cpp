// The relation person: how it dresses (the player, clothes-id strings, named armatures and names that may
// not become paths), which bubble each kind shows and where, the bubble's events, the bubble going with the
// person, the choices' actions (friend, praise and rent requests, dates, couple work, break-ups, apartment
// visits, the clothes shop) and the rent reply reaching only the person that asked for it.

#include "src/scenery/RelationPerson.h"

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Random.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/Finders.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/FallCollect.h"
#include "src/net/Connection.h"
#include "src/res/ResPathManager.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/RewardShellManager.h"
#include "src/store/FriendDB.h"
#include "src/store/LocationDB.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/JobTaskData.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/scenery/FigureFixture.h"

namespace {

using engine::Vec2;

constexpr int kHere = 141;
constexpr int kPartner = 1200;

class RelationPersonTest : public figure_test::FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        database("CREATE TABLE IF NOT EXISTS pointer (id INTEGER, scenery_id INTEGER, pointer_id INTEGER,"
                 " spending INTEGER, achieve_id INTEGER, chinese TEXT);"
                 "INSERT INTO pointer (scenery_id, pointer_id, spending, achieve_id) VALUES (15, 1, 1, 0);"
                 "INSERT INTO location (id, name, scenery_type, scenery_id) VALUES (141, 'Bar', 3, 15);");
        player()->setclothes("1001,2001");
        UserDB::getInstance()->setCurLocation(kHere);
        GameManager::getInstance()->setcurLocationId(kHere);
        talks({{100002, oneLine("Hi", {"#93002@Friends#"})}, {10001, oneLine("Work?", {"#510@1 h#"})}});
    }
    // A person made as the creators make it: layer, set-up, the person node, the home scene.
    RelationPerson* person(int id, DatePersonType kind, const std::string& clothes, int talkId = 0) {
        RelationPerson* made = RelationPerson::create();
        made->setMsceneryLayer(layer);
        made->setCurTalkID(talkId);
        made->initPeople(id, kind, clothes, DialogueFront_Left);
        node->addChild(made);
        made->setHomeScene(home);
        return made;
    }
    // The taken choice `operation` of person `personId`, as the bubble sends it.
    static BaseButton* choice(TalkButtonData& data, int operation, int personId = 0, const char* name = "choice") {
        data.setoperation(operation);
        data.setCurPeopleId(personId);
        BaseButton* button = BaseButton::create();
        button->setName(name);
        button->setTalkBtnData(&data);
        return button;
    }
    // The partner with fans level 3 and favour `favour`, and its date-love rule (thresholds 10, 20, ...).
    static void partner(int favour, bool withRule = true) {
        fansLevels();
        protodata::PlayerDataPro record = TalkTest::person(kPartner, "Kim", 2500);
        record.set_goodoptional(favour);
        record.add_houseids(5);
        record.add_houseids(9);
        TemporaryTaskManager::getInstance()->setTemporaryPeople(&record);
        if (!withRule)
            return;
        protodata::DateLoveDataPro rule;
        rule.set_id(3);
        rule.set_level1(10);
        rule.set_level2(20);
        rule.set_level3(40);
        rule.set_level4(80);
        rule.set_level5(160);
        rule.set_level6(320);
        rule.set_level7(640);
        rule.set_fomula4d("a+2.9");
        rule.set_fomula4h("a*3");
        addDateLove(rule);
    }
    static ChangeLocationIds* lastChange() { return GameManager::getInstance()->getrecordChangeLocation(); }
    std::string ladyArmature() {
        engine::RefPtr<UserSkeletonModel> lady(UserSkeletonModel::create(UserSkeletonModel::Lady, "1001,"));
        return armatureName(lady.get());
    }
};

// ---- dressing ----------------------------------------------------------------------------------------

TEST_F(RelationPersonTest, DressingByKindAndOutfit) {
    const std::string figure = ladyArmature();
    struct Case {
        const char* reason;
        int id;
        DatePersonType kind;
        const char* clothes;
        std::string armature;
        float scaleX; // of the armature; 0: not checked
    } cases[] = {
        {"the player's own figure", 0, DatePerson_Visitor, "rex_suit", figure, 0},
        {"work kind, clothes ids", 9, DatePerson_Working, "1001,2001", figure, 0},
        {"work kind, an armature name: mirrored", 9, DatePerson_Working, "rex_suit", "rex_suit", -0.9f},
        {"work kind, a path: the fallback outfit", 9, DatePerson_Working, "../bones/rex_suit", figure, 0},
        {"visitor kind, one field: an armature", 9, DatePerson_Visitor, "rex_suit", "rex_suit", -0.9f},
        {"visitor kind, two fields: clothes ids", 9, DatePerson_Visitor, "1001,2001", figure, 0},
        {"visitor kind, \"null\": no such armature, the fallback", 9, DatePerson_Visitor, "null", figure, 0},
        {"a name with a blank: the fallback", 9, DatePerson_DatePartner, "rex suit", figure, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        RelationPerson* made = person(c.id, c.kind, c.clothes);
        EXPECT_EQ(armatureName(made), c.armature);
        if (c.scaleX != 0) {
            EXPECT_FLOAT_EQ(made->getArmature()->getScaleX(), c.scaleX);
            EXPECT_FLOAT_EQ(made->getArmature()->getScaleY(), 0.9f);
        }
        EXPECT_EQ(made->getM_Clothesstr(), c.clothes);
        made->removeFromParent();
    }
    const std::string file = ResPathManager::getInstance()->getAppPath() + "bones/rex_suit.ExportJson";
    EXPECT_GT(engine::ArmatureDataManager::getInstance()->getFileReferenceCount(file), 0)
        << "registered by its three files";
}

// Id 0 in a layer is the lead figure, dressed in the player's clothes.
TEST_F(RelationPersonTest, PlayerIsTheLead) {
    RelationPerson* made = person(0, DatePerson_Work, "rex_suit");
    EXPECT_EQ(layer->getLeadPerson(), made);
    EXPECT_EQ(made->getDecorationStr(), "1001,2001,");
}

// ---- bubbles -----------------------------------------------------------------------------------------

// Which kinds show a bubble, with which talk.
TEST_F(RelationPersonTest, BubbleByKind) {
    partner(15);
    struct Case {
        const char* reason;
        int id;
        DatePersonType kind;
        int talk;
        int shown; // 0: no bubble
    } cases[] = {
        {"a visitor with its talk", 9, DatePerson_Visitor, 100002, 100002},
        {"a visitor without a talk", 9, DatePerson_Visitor, 0, 0},
        {"a negative id never talks", -1, DatePerson_Visitor, 100002, 0},
        {"a date partner with its rule", kPartner, DatePerson_DatePartner, 21000, 21000},
        {"a date partner without a rule", 77, DatePerson_DatePartner, 21000, 0},
        {"during the date: silent", kPartner, DatePerson_Dating, 21000, 0},
        {"a working character: silent", 9, DatePerson_Working, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        RelationPerson* made = person(c.id, c.kind, "1001,2001", c.talk);
        DialogueTalk* bubble = made->getTalkDialog();
        EXPECT_EQ(bubble ? bubble->getTalk_id() : 0, c.shown);
        if (bubble && c.kind == DatePerson_DatePartner) {
            EXPECT_EQ(bubble->getHeartNum(), 4) << "level 2 + 2.9, cut";
        }
        made->removeFromParent();
    }
}

// A work character's talk by main task, place and job.
TEST_F(RelationPersonTest, WorkTalkByTaskAndPlace) {
    struct Case {
        int mainTask;
        int location;
        int talk;
    } cases[] = {{44, 13, 10001}, {44, 14, 10002}, {45, 13, 100010}, {45, 14, 10002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mainTask) + " at " + std::to_string(c.location));
        UserDB::getInstance()->setMainTaskId(c.mainTask);
        GameManager::getInstance()->setcurLocationId(c.location);
        RelationPerson* made = person(9, DatePerson_Work, "1001,2001");
        ASSERT_NE(made->getTalkDialog(), nullptr);
        EXPECT_EQ(made->getTalkDialog()->getTalk_id(), c.talk);
        EXPECT_EQ(made->getTalkDialog()->getpersonType(), PersonBubble_Temporary);
        made->removeFromParent();
    }
}

// The bubble stands 60 points left of the mouth when built, 80 from the next frame on, at z-order 6.
TEST_F(RelationPersonTest, BubbleBesideTheMouth) {
    RelationPerson* made = person(9, DatePerson_Visitor, "1001,2001", 100002);
    DialogueTalk* bubble = made->getTalkDialog();
    ASSERT_NE(bubble, nullptr);
    const Vec2 mouth = node->convertToWorldSpace(made->getMouthPoint());
    EXPECT_EQ(bubble->getPosition(), Vec2(mouth.x - 60, mouth.y));
    EXPECT_EQ(bubble->getLocalZOrder(), 6);
    EXPECT_EQ(bubble->getNodeId(), 11);
    node->setPosition(500, 120);
    tick();
    const Vec2 moved = node->convertToWorldSpace(made->getMouthPoint());
    EXPECT_EQ(bubble->getPosition(), Vec2(moved.x - 80, moved.y));
    EXPECT_EQ(home->getCurTalkPosition(), bubble->getPosition());
}

// "remove" takes the bubble only while TalkPopRemove holds; 301 goes on with talk 100003 in the same bubble
// and a "remove" right after keeps it; "open" zooms on the person node 200 points right.
TEST_F(RelationPersonTest, BubbleEvents) {
    RelationPerson* made = person(kPartner, DatePerson_Visitor, "1001,2001", 100002);
    made->setBtnCallBack(recorder());
    engine::Node* remove = engine::Node::create();
    remove->setName("remove");
    engine::Node* open = engine::Node::create();
    open->setName("open");
    made->talkCallBack(open);
    ASSERT_EQ(home->getOpenedTalks().size(), 1u);
    EXPECT_EQ(home->getOpenedTalks()[0].speaker, node);
    EXPECT_EQ(home->getOpenedTalks()[0].offset, -200);

    TalkButtonData data;
    DialogueTalk* bubble = made->getTalkDialog();
    made->talkCallBack(choice(data, 301, kPartner));
    EXPECT_FALSE(made->getTalkPopRemove());
    EXPECT_EQ(bubble->getTalk_id(), 100003);
    made->talkCallBack(remove);
    EXPECT_EQ(made->getTalkDialog(), bubble) << "the talk goes on";
    made->talkCallBack(choice(data, 111, kPartner, "end"));
    EXPECT_EQ(home->getClosedTalks(), 1);
    made->talkCallBack(remove);
    EXPECT_EQ(made->getTalkDialog(), nullptr);
    EXPECT_EQ(engine::testing::findFirst<DialogueTalk>(home), nullptr);
    EXPECT_EQ(events.size(), 5u) << "the owner's callback hears every event first";
}

// A person that leaves the scene takes its bubble with it; the bubble never calls back into it.
TEST_F(RelationPersonTest, BubbleGoesWithThePerson) {
    RelationPerson* made = person(9, DatePerson_Visitor, "1001,2001", 100002);
    engine::RefPtr<DialogueTalk> bubble(made->getTalkDialog());
    ASSERT_TRUE(bubble);
    made->removeFromParent();
    tick();
    EXPECT_EQ(bubble->getParent(), nullptr);
    EXPECT_FALSE(bubble->getBtnCallBack()) << "no callback into the freed person";
}

// ---- actions -----------------------------------------------------------------------------------------

// A date with a date-love level of 2 runs 7200 s with 6 stars (a*3) and reloads the place for type 3;
// 101 appends its job only with a rule; 200 ends it: "pointDate" 0, the date job gone, reload for type 4.
TEST_F(RelationPersonTest, DatesStartAndEnd) {
    partner(15);
    RelationPerson* made = person(kPartner, DatePerson_DatePartner, "1001,2001", 21000);
    TalkButtonData data;
    made->btnDoMethod(choice(data, 101, kPartner), 101, kPartner);
    std::unique_ptr<PointerRecordData> date = LocationDB::getInstance()->getRecord(kHere, 3);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->duration, 7200);
    EXPECT_EQ(date->progressNum, 6);
    std::unique_ptr<JobTaskData> job = TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kHere, JobType_Date);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobStatue, JobStatue_Started);
    ASSERT_NE(lastChange(), nullptr);
    EXPECT_EQ(lastChange()->toLocationId, kHere);
    EXPECT_EQ(lastChange()->pointerType, 3);

    made->btnDoMethod(choice(data, 101, 77), 101, 77);
    EXPECT_EQ(TemporaryTaskManager::getInstance()->getAllJobTaskData().size(), 1u)
        << "a person without a date-love rule leaves no stale job";

    engine::KeyValueStore::getInstance()->setInt("pointDate", 1);
    made->btnDoMethod(choice(data, 200, kPartner), 200, kPartner);
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getInt("pointDate", -1), 0);
    EXPECT_FALSE(TemporaryTaskManager::getInstance()->getSceneHaveTypeJob(kHere, JobType_Date));
    EXPECT_EQ(lastChange()->pointerType, 4);
    EXPECT_TRUE(made->getTalkPopRemove());
}

// A paid date is the same date: its job is recorded as for 101, so the reloaded place shows the partner and
// the heart bar for what the player paid; without a rule neither starts.
TEST_F(RelationPersonTest, PaidDateRecordsItsJob) {
    partner(15);
    RelationPerson* made = person(kPartner, DatePerson_Visitor, "1001,2001", 100002);
    TalkButtonData data;
    made->btnDoMethod(choice(data, 100, kPartner), 100, kPartner);
    std::unique_ptr<JobTaskData> job = TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kHere, JobType_Date);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->uid, kPartner);
    EXPECT_EQ(job->jobStatue, JobStatue_Started);
    ASSERT_NE(LocationDB::getInstance()->getRecord(kHere, 3), nullptr);
    ASSERT_NE(lastChange(), nullptr);
    EXPECT_EQ(lastChange()->pointerType, 3);

    made->btnDoMethod(choice(data, 100, 77), 100, 77);
    EXPECT_EQ(TemporaryTaskManager::getInstance()->getAllJobTaskData().size(), 1u)
        << "a person without a date-love rule leaves no job";
}

// 93004 visits one of the person's houses with its uid; without houses or a record it stays. 106 goes to
// the clothes shop keeping the pointer type. 93001 befriends only players and characters (types 1 to 4).
TEST_F(RelationPersonTest, VisitsShopAndFriendRequests) {
    partner(15);
    RelationPerson* made = person(kPartner, DatePerson_Visitor, "1001,2001", 100002);
    TalkButtonData data;
    engine::Random::scriptRand({1});
    made->btnDoMethod(choice(data, 93004, kPartner), 93004, kPartner);
    ASSERT_NE(lastChange(), nullptr);
    EXPECT_EQ(lastChange()->changeType, 3);
    EXPECT_EQ(lastChange()->toLocationId, 9);
    EXPECT_EQ(lastChange()->visitUid, kPartner);
    made->btnDoMethod(choice(data, 93004, 77), 93004, 77);
    EXPECT_EQ(lastChange()->toLocationId, 9);
    EXPECT_TRUE(log().contains("not have hoseids"));

    GameManager::getInstance()->setpointerTaskType(2);
    made->btnDoMethod(choice(data, 106), 106, 0);
    EXPECT_EQ(lastChange()->toLocationId, GameManager::kWardrobe);
    EXPECT_EQ(lastChange()->pointerType, 2);

    Connection* connection = Connection::getInstance();
    protodata::VisitorPeople visitor;
    visitor.mutable_player()->set_uid(1300);
    visitor.set_playertype(5);
    UserDB::getInstance()->setvisitorPeople(&visitor);
    const size_t before = connection->getQueueSize();
    made->btnDoMethod(choice(data, 93001), 93001, 0);
    EXPECT_EQ(connection->getQueueSize(), before) << "a helping character is not befriended";
    UserDB::getInstance()->getvisitorPeople()->set_playertype(2);
    made->btnDoMethod(choice(data, 93001), 93001, 0);
    EXPECT_EQ(connection->getQueueSize(), before + 1);
}

// Couple work: 510, 520, 530 and 540 take a work job of 1, 4, 8 or 12 hours here, each a point task of that
// many hours in seconds needing the stars of its own sub-item of the couple data, a work job without a
// partner that has not started, and the place reloaded for point-task type 5.
TEST_F(RelationPersonTest, CoupleWorkByHours) {
    writeResource("xml/couple_data.json",
                  R"({"root": {"item": [{"id": "1", "item": [{"id": "1", "progress_num": "99"}]},)"
                  R"({"id": "2", "item": [{"id": "1", "progress_num": "2"},)"
                  R"({"id": "4", "progress_num": "6"}, {"id": "8", "progress_num": "10"},)"
                  R"({"id": "12", "progress_num": "14"}]}]}})");
    struct Case {
        int code;
        int seconds;
        int stars;
        const char* why;
    } cases[] = {
        {510, 3600, 2, "one hour, sub-item 1"},
        {520, 14400, 6, "four hours, sub-item 4"},
        {530, 28800, 10, "eight hours, sub-item 8"},
        {540, 43200, 14, "twelve hours, sub-item 12"},
    };
    RelationPerson* made = person(kPartner, DatePerson_Work, "1001,2001", 10001);
    TemporaryTaskManager* jobs = TemporaryTaskManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        jobs->removeCompleteJob(kHere, JobType_Work);
        TalkButtonData data;
        made->btnDoMethod(choice(data, c.code, kPartner), c.code, kPartner);
        std::unique_ptr<PointerRecordData> work = LocationDB::getInstance()->getRecord(kHere, 5);
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(work->duration, c.seconds);
        EXPECT_EQ(work->progressNum, c.stars);
        const std::vector<JobTaskData> all = jobs->getAllJobTaskData();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].placeId, kHere);
        EXPECT_EQ(all[0].uid, 0) << "a work job has no partner";
        EXPECT_EQ(all[0].jobType, JobType_Work);
        EXPECT_EQ(all[0].jobStatue, JobStatue_None);
        ASSERT_NE(lastChange(), nullptr);
        EXPECT_EQ(lastChange()->changeType, 2);
        EXPECT_EQ(lastChange()->toLocationId, kHere);
        EXPECT_EQ(lastChange()->pointerType, 5);
    }
}

// Rent: only the person that sent 800 drops the reply's rent, once, as a shell drop 250 points left of its
// button, and once into the reward buffer; a reply of 0 changes nothing.
TEST_F(RelationPersonTest, RentReachesOnlyItsAsker) {
    layer->setScenery(15, {}, {}); // the bar: a ground for the drops
    RelationPerson* asker = person(9, DatePerson_Work, "1001,2001");
    RelationPerson* other = person(10, DatePerson_Work, "1001,2001");
    TalkButtonData data;
    BaseButton* button = choice(data, 800);
    button->setPosition(600, 300);
    home->addChild(button);
    asker->btnDoMethod(button, 800, 0);
    const Vec2 at = home->convertToWorldSpaceAR(button->getPosition());
    EXPECT_EQ(asker->getRentDropPosition(), Vec2(at.x - 250, at.y));
    EXPECT_TRUE(asker->getRentPending());
    UserDB::getInstance()->setRentValue(150);

    protodata::ReceiveRantResponse reply;
    reply.set_issuccess(1);
    reply.set_rentmoney(150);
    other->onReceiveRentResp(&reply);
    asker->onReceiveRentResp(&reply);
    asker->onReceiveRentResp(&reply); // a second reply nobody asked for
    ASSERT_EQ(layer->getCollectibles().size(), 1u);
    EXPECT_TRUE(layer->getCollectibles()[0]->getisShell());
    EXPECT_EQ(layer->getCollectibles()[0]->getfallValue(), 150);
    EXPECT_EQ(RewardShellManager::getInstance()->getRewardShell(false)->money, 150);
    EXPECT_EQ(UserDB::getInstance()->getRentValue(), 0);
    EXPECT_EQ(UserDB::getInstance()->getIsRent(), 2);

    asker->btnDoMethod(button, 800, 0);
    reply.set_rentmoney(0);
    asker->onReceiveRentResp(&reply);
    EXPECT_EQ(layer->getCollectibles().size(), 1u);
    EXPECT_FALSE(asker->getRentPending());
}

} // namespace
