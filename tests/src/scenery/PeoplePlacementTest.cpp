// The two placers of the story and side-job characters on a task scenery whose person nodes carry the keys
// 0, 1, 2, 3, 4 and 13 (node "1,5" lists two keys): who stands where with which talk before and after the
// point task's record exists, the reuse or remaking of a figure, a node emptied without leaving freed
// figures in any list or link, a missing node, the side-job call, and what the ends of their talks start
// and where they send the player.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Random.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/HomeScene.h"
#include "src/scenery/BranchTaskManager.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/People.h"
#include "src/scenery/PeoplePositionManager.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/MainTaskManagement.h"
#include "src/ui/BaseButton.h"
#include "tests/src/scenery/SceneryFixture.h"
#include "tests/src/task/TaskRunnerFixture.h"

namespace {

constexpr int kStudio = 21;   // scenery type 2
constexpr int kBar = 141;     // scenery type 3
constexpr int kPlain = 131;   // scenery type 1
constexpr int kPartyBar = 22; // scenery type 3, the partner's other seat
constexpr int kPeopleScenery = 90;
constexpr int kPhotographer = 7;

class PlacementTest : public scenery_test::SceneryTest {
protected:
    void SetUp() override {
        SceneryTest::SetUp();
        std::string sql = "CREATE TABLE IF NOT EXISTS pointer (id INTEGER, scenery_id INTEGER, pointer_id INTEGER,"
                          " spending INTEGER, achieve_id INTEGER, chinese TEXT);"
                          "INSERT INTO pointer (scenery_id, pointer_id, spending, achieve_id) VALUES (90, 1, 1, 0),"
                          " (90, 2, 1, 0);";
        for (const auto& place : std::vector<std::pair<int, int>>{
                 {kStudio, 2}, {kBar, 3}, {kPlain, 1}, {kPartyBar, 3}, {300, 1}, {43, 1}, {49, 1}})
            sql += "INSERT INTO location (id, name, price, scenery_type, scenery_id) VALUES (" +
                   std::to_string(place.first) + ", 'P', 0, " + std::to_string(place.second) + ", 90);";
        database(sql);
        std::string persons;
        int x = 100;
        for (const char* keys : {"0", "1,5", "2", "3", "4", "13"}) {
            persons += std::string(persons.empty() ? "" : ",") + "{\"typ\": \"person\", \"pos\": \"" +
                       std::to_string(x) + ",100\", \"cmd\": \"" + keys + "\"}";
            x += 150;
        }
        oneLayer(kPeopleScenery, 1136, persons);
        LoginDB::getInstance()->setTaskTotal(100);
        user = UserDB::getInstance();
        user->setMainTaskId(10); // before the side jobs: the layer leaves the branch placer alone
    }
    // The player and the main-task runner at child `child` of main task `id`.
    void runnerAt(int id, int child) {
        user->setMainTaskId(id);
        user->setChildTaskId(child);
        const MainTaskData* task = MainTaskDB::getInstance()->getItem(id);
        const std::vector<ItemData*> children = task ? task->getTaskVec() : std::vector<ItemData*>();
        MainTaskManagement::getInstance()->setCurItemData(child >= 0 && static_cast<size_t>(child) < children.size()
                                                              ? children[static_cast<size_t>(child)]
                                                              : nullptr);
    }
    // A photo-shoot (kind 1) or other multi-point child of main task `id` at `location`, as its only child.
    static void manyPointTask(int id, int kind, int location, int people = kPhotographer) {
        MainTaskDB::getInstance()->addMainTaskData(
            tasktest::record(id, "Task", "",
                             {{3, std::to_string(kind) + ";" + std::to_string(location) + ";0;600;5;0;0;" +
                                      std::to_string(people) + ";0"}})); // ";0": no count-down
    }
    // A task scenery at `location` entered for `pointerType`, as the home scene builds it (the one before
    // leaves).
    SceneryTaskLayer* scenery(int location, PointerTaskType pointerType) {
        if (layer)
            layer->removeFromParent();
        at(location);
        GameManager::getInstance()->setpointerTaskType(pointerType);
        home->setpointerTaskType(pointerType);
        layer = SceneryTaskLayer::create();
        layer->setHomeScene(home);
        layer->setlocationId(location);
        layer->setScenery(kPeopleScenery, {}, {});
        home->addChild(layer, 3);
        return layer;
    }
    // The same with what its own set-up placed taken off again (figures, a started point task's record) and
    // the runner put back where it was, so that only the placer's next call stands on it.
    SceneryTaskLayer* bareScenery(int location, PointerTaskType pointerType) {
        const int task = user->getMainTaskId();
        const int child = user->getChildTaskId();
        scenery(location, pointerType);
        for (const auto& node : layer->getPersonVec())
            node.second->clearPerson();
        layer->setPeopleVec({});
        // The set-up's runner starts the point task it finds here: its record goes again.
        for (PointerTaskType type = 0; type <= 5; ++type) {
            PointerRecordData kind;
            kind.type = type;
            LocationDB::getInstance()->removeRecord(location, &kind);
        }
        runnerAt(task, child);
        return layer;
    }
    // The figures standing on the node of `key`, as "id/talk" texts.
    std::vector<std::string> on(int key) const {
        std::vector<std::string> out;
        SceneryNode* node = layer->getPersonVec().at(key);
        for (engine::Node* child : node->getChildren()) {
            if (const auto* figure = dynamic_cast<const People*>(child))
                out.push_back(std::to_string(figure->getPeopleID()) + "/" + std::to_string(figure->getCurTalkID()));
        }
        return out;
    }
    People* figureOn(int key) const {
        for (engine::Node* child : layer->getPersonVec().at(key)->getChildren()) {
            if (auto* figure = dynamic_cast<People*>(child))
                return figure;
        }
        return nullptr;
    }
    // A point-task record of `type` at `location`.
    static void record(int location, PointerTaskType type) {
        PointerRecordData data;
        data.locationId = location;
        data.type = type;
        data.duration = 600;
        data.progressNum = 5;
        LocationDB::getInstance()->writeRecord(location, &data);
    }
    // The taken choice with `operation`, as the bubble sends it.
    static BaseButton* choice(TalkButtonData& data, int operation, const char* name = "end") {
        data.setoperation(operation);
        BaseButton* button = BaseButton::create();
        button->setName(name);
        button->setTalkBtnData(&data);
        return button;
    }
    static ChangeLocationIds* lastChange() { return GameManager::getInstance()->getrecordChangeLocation(); }

    UserDB* user = nullptr;
    SceneryTaskLayer* layer = nullptr;
};

// ---- the story characters ----------------------------------------------------------------------------

// A photo shoot at a photo scenery: the player at 0 and the photographer with the start talk at 1 until its
// record exists; then the player at 3 and the photographer, removable and silent, at 2.
TEST_F(PlacementTest, PhotoShootWithoutAndWithItsRecord) {
    manyPointTask(30, 1, kStudio);
    runnerAt(30, 0);
    PeoplePositionManager* placer = PeoplePositionManager::getInstance();
    placer->initData(scenery(kStudio, 0));
    EXPECT_EQ(on(0), std::vector<std::string>{"0/0"});
    EXPECT_EQ(on(1), std::vector<std::string>{"7/9888"});
    EXPECT_FALSE(figureOn(1)->getTalkPopRemove());
    EXPECT_EQ(home->getRolePeoPle(), figureOn(0));
    EXPECT_EQ(layer->getLeadPerson(), figureOn(0));
    EXPECT_EQ(layer->getPeopleVec().size(), 2u);
    ASSERT_NE(placer->getCurItem(), nullptr);

    record(kStudio, 0);
    placer->initData(scenery(kStudio, 0));
    EXPECT_TRUE(on(0).empty());
    EXPECT_EQ(on(3), std::vector<std::string>{"0/0"});
    EXPECT_EQ(on(2), std::vector<std::string>{"7/0"});
    EXPECT_TRUE(figureOn(2)->getTalkPopRemove());
}

// Main task 8 past its last child places its photographer without a talk but with task id 8.
TEST_F(PlacementTest, MainEightOutOfRangeChild) {
    manyPointTask(8, 1, kStudio);
    runnerAt(8, 0); // the runner still on the shoot, the player's index past it
    user->setChildTaskId(4);
    PeoplePositionManager* placer = PeoplePositionManager::getInstance();
    placer->initData(scenery(kStudio, 0));
    EXPECT_TRUE(placer->getMain8Photo());
    EXPECT_EQ(on(1), std::vector<std::string>{"7/0"});
    EXPECT_EQ(figureOn(1)->getCurTaskId(), 0) << "no talk: the task id is kept for a talk only";
    advance(0.05);
    EXPECT_EQ(figureOn(1)->getTalkDialog(), nullptr);
}

// The handlers by kind and place (no records): who stands on which key.
TEST_F(PlacementTest, HandlersByKind) {
    struct Case {
        const char* reason;
        int kind;
        int taskLocation;
        int here;
        std::vector<int> keys; // keys with a figure
        int mirrored;          // key of the player facing 180, or -1
    } cases[] = {
        {"photo at a plain street: nobody", 1, kPlain, kPlain, {}, -1},
        {"date at a bar: partner at 4", 2, kBar, kBar, {0, 4}, -1},
        {"date at a photo scenery: nobody", 2, kStudio, kStudio, {}, -1},
        {"fashion away from its show place 49", 3, 43, 43, {0, 1}, -1},
        {"fashion at its show place: the player alone, mirrored", 3, 49, 49, {3}, 3},
        {"ceremony", 4, kPlain, kPlain, {0, 1}, -1},
        {"work without a second child: the player alone", 6, kPlain, kPlain, {0}, -1},
    };
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        manyPointTask(++id, c.kind, c.taskLocation);
        runnerAt(id, 0);
        PeoplePositionManager::getInstance()->initData(bareScenery(c.here, 0));
        std::vector<int> keys;
        for (int key : {0, 1, 2, 3, 4, 13}) {
            if (!on(key).empty())
                keys.push_back(key);
        }
        EXPECT_EQ(keys, c.keys);
        if (c.mirrored >= 0) {
            EXPECT_EQ(figureOn(c.mirrored)->getRotationY(), 180.f);
        }
    }
}

// A figure on a node listing the key is reused with the new talk; one on a node without it is made anew.
TEST_F(PlacementTest, FigureReusedOrRemade) {
    PeoplePositionManager* placer = PeoplePositionManager::getInstance();
    placer->initData(scenery(kPlain, 4));
    placer->createPeople(kPhotographer, 0, 1, 0, true, 0);
    People* first = figureOn(1);
    ASSERT_NE(first, nullptr);
    placer->createPeople(kPhotographer, 9888, 5, 0, true, 12);
    EXPECT_EQ(figureOn(1), first) << "node \"1,5\" lists key 5";
    EXPECT_EQ(first->getCurTalkID(), 9888);
    EXPECT_EQ(first->getCurTaskId(), 12);

    placer->createPeople(kPhotographer, 0, 2, 0, true, 0);
    EXPECT_TRUE(on(1).empty());
    EXPECT_EQ(on(2), std::vector<std::string>{"7/0"});
    size_t sevens = 0;
    for (const People* figure : layer->getPeopleVec())
        sevens += figure->getPeopleID() == kPhotographer ? 1 : 0;
    EXPECT_EQ(sevens, 1u);
    tick();
}

// A node emptied for a new figure drops its old figures from every list and link first: no freed player
// figure stays the lead, the home scene's player or an entry of either placer.
TEST_F(PlacementTest, EmptiedNodeLeavesNoFreedFigure) {
    PeoplePositionManager* placer = PeoplePositionManager::getInstance();
    placer->initData(scenery(kPlain, 4));
    People* player = figureOn(0);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(home->getRolePeoPle(), player);
    BranchTaskManager::getInstance()->initData(layer); // takes the layer's figures too
    placer->createPeople(5, 0, 0, 0, true, 0);
    EXPECT_EQ(on(0), std::vector<std::string>{"5/0"});
    EXPECT_EQ(home->getRolePeoPle(), nullptr);
    EXPECT_EQ(layer->getLeadPerson(), nullptr);
    for (const std::vector<People*>& list :
         {layer->getPeopleVec(), placer->getFigures(), BranchTaskManager::getInstance()->getFigures()}) {
        EXPECT_EQ(std::count(list.begin(), list.end(), player), 0);
    }
}

// A scenery without the key's node places nothing there and goes on.
TEST_F(PlacementTest, MissingNodeSkipsItsFigure) {
    PeoplePositionManager* placer = PeoplePositionManager::getInstance();
    placer->initData(scenery(kPlain, 4));
    const size_t before = layer->getPeopleVec().size();
    placer->createPeople(kPhotographer, 9888, 9, 0, false, 0);
    EXPECT_EQ(layer->getPeopleVec().size(), before);
    EXPECT_TRUE(log().contains("no person node 9"));
}

// The ends of the characters' talks: 80001 counts the story talk and hands the talks out again, 80002 only
// counts; 102 without a running task record starts the point task and re-enters the place.
TEST_F(PlacementTest, TalkEnds) {
    manyPointTask(30, 1, kStudio);
    runnerAt(30, 0);
    PeoplePositionManager* placer = PeoplePositionManager::getInstance();
    placer->initData(scenery(kStudio, 0));
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    des->setMainInfoData(MainInfo_StoryTalkIndex, "2");
    TalkButtonData data;
    placer->talkBtnClick(choice(data, 80001, "choice"));
    EXPECT_EQ(des->getMainInfoStatue(MainInfo_StoryTalkIndex), "3");
    EXPECT_EQ(layer->getSetUpCalls().storyPeopleTalk, 2) << "the set-up's, then the choice's";
    placer->talkBtnClick(choice(data, 80002));
    EXPECT_EQ(des->getMainInfoStatue(MainInfo_StoryTalkIndex), "4");
    EXPECT_EQ(layer->getSetUpCalls().storyPeopleTalk, 2);
    GameManager::getInstance()->setrecordChangeLocation(nullptr);
    placer->talkBtnClick(choice(data, 102, "remove"));
    EXPECT_EQ(lastChange(), nullptr) << "remove and open do nothing";

    placer->talkBtnClick(choice(data, 102));
    ASSERT_NE(lastChange(), nullptr);
    EXPECT_EQ(lastChange()->changeType, 2);
    EXPECT_EQ(lastChange()->toLocationId, kStudio);
    EXPECT_EQ(lastChange()->pointerType, 0);
    EXPECT_NE(LocationDB::getInstance()->getRecord(kStudio, 0), nullptr) << "the shoot's point task";
}

// ---- the side-job characters -------------------------------------------------------------------------

class BranchPlacementTest : public PlacementTest {
protected:
    void SetUp() override {
        PlacementTest::SetUp();
        user->getUserData(0)->setlevel(3);
        std::vector<protodata::PunishmentDataPro*> rules;
        grading.set_id(5);
        grading.set_fomula4d("a*2");
        grading.set_starnum(9);
        rules.push_back(&grading);
        LoginDB::getInstance()->setpunishmentDataVec(rules);
    }
    // A side job of 2 hours at `location`, graded by rule `rule`, with party person `person`.
    static void sideJob(int location, int rule = 5, int person = 0) {
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch, "2/" + std::to_string(location) + "/0/" +
                                                                                std::to_string(rule) + "/0/" +
                                                                                std::to_string(person) + "/Job");
    }
    std::vector<std::string> branchScenery(int location) {
        BranchTaskManager::getInstance()->initData(scenery(location, 2));
        std::vector<std::string> all;
        for (int key : {0, 1, 2, 3, 4}) {
            for (const std::string& f : on(key))
                all.push_back(std::to_string(key) + ":" + f);
        }
        return all;
    }
    protodata::PunishmentDataPro grading;
};

// Without a side job the call is queued (only while "BT" is empty), and a side-job visit shows the
// no-side-job talks by scenery type.
TEST_F(BranchPlacementTest, WithoutASideJob) {
    GameManager* manager = GameManager::getInstance();
    BranchTaskManager::getInstance()->initData(scenery(kPlain, 4));
    ASSERT_EQ(manager->getpopDataQue().size(), 1u);
    EXPECT_EQ(manager->getpopDataQue().front().type, 3);
    EXPECT_EQ(manager->getpopDataQue().front().priority, 4);
    manager->getpopDataQue().clear();
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_CallPhoneTime, "99000");
    BranchTaskManager::getInstance()->initData(scenery(kPlain, 4));
    EXPECT_TRUE(manager->getpopDataQue().empty()) << "a refused call waits";

    struct Case {
        int location;
        std::vector<std::string> figures;
    } cases[] = {{kStudio, {"0:0/0", "1:3/9996"}},
                 {kBar, {"0:0/0", "2:14/9997"}},
                 {300, {"0:0/0", "1:14/9997"}},
                 {kPlain, {"0:0/0"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(branchScenery(c.location), c.figures);
    }
}

// A photo side job: the start talk with the dress stars (rule 5: level 3 * 2) until its record exists;
// without its rule the stars are 0. Party jobs: the partner at key 3, at 22 at key 4.
TEST_F(BranchPlacementTest, SideJobFigures) {
    sideJob(kStudio);
    EXPECT_EQ(branchScenery(kStudio), (std::vector<std::string>{"0:0/0", "1:3/9999"}));
    EXPECT_EQ(figureOn(1)->getStarNum(), 6);
    EXPECT_FALSE(figureOn(1)->getTalkPopRemove());
    EXPECT_EQ(BranchTaskManager::getInstance()->getCoefficientOfDress(77), 0) << "no rule";
    record(kStudio, 2);
    EXPECT_EQ(branchScenery(kStudio), (std::vector<std::string>{"2:3/0", "3:0/0"}));

    sideJob(kBar, 5, 14);
    EXPECT_EQ(branchScenery(kBar), (std::vector<std::string>{"0:0/0", "3:14/9998"}));
    EXPECT_EQ(figureOn(3)->getPeopleType(), PersonBubble_Temporary);
    sideJob(kPartyBar, 5, 14);
    EXPECT_EQ(branchScenery(kPartyBar), (std::vector<std::string>{"0:0/0", "4:14/9998"}));
}

// The ends of the side-job talks: 102 starts the job's point task (not twice, not without its rule) and
// re-enters a photo place (-1) or goes to the job's place; 101 goes to a bar's city; 103 to the wardrobe
// with the current pointer type; without a side job 101 and 102 do nothing.
TEST_F(BranchPlacementTest, TalkEnds) {
    BranchTaskManager* branch = BranchTaskManager::getInstance();
    TalkButtonData data;
    data.setTime(1800);
    branch->initData(scenery(kStudio, 2));
    branch->talkBtnClick(choice(data, 102));
    branch->talkBtnClick(choice(data, 101));
    EXPECT_EQ(lastChange(), nullptr) << "no side job";

    sideJob(kStudio);
    branch->talkBtnClick(choice(data, 102));
    ASSERT_NE(lastChange(), nullptr);
    EXPECT_EQ(lastChange()->toLocationId, kStudio) << "-1: the current place";
    EXPECT_EQ(lastChange()->pointerType, 2);
    std::unique_ptr<PointerRecordData> started = LocationDB::getInstance()->getRecord(kStudio, 2);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->duration, 1800);
    EXPECT_EQ(started->progressNum, 9);

    sideJob(kBar, 77);
    branch->talkBtnClick(choice(data, 102));
    EXPECT_EQ(lastChange()->toLocationId, kBar);
    EXPECT_EQ(LocationDB::getInstance()->getRecord(kBar, 2), nullptr) << "no grading rule: no point task";
    branch->talkBtnClick(choice(data, 101));
    EXPECT_EQ(lastChange()->toLocationId, 140);
    EXPECT_EQ(lastChange()->pointerType, 4);

    GameManager::getInstance()->setpointerTaskType(3);
    branch->talkBtnClick(choice(data, 103));
    EXPECT_EQ(lastChange()->toLocationId, GameManager::kWardrobe);
    EXPECT_EQ(lastChange()->pointerType, 3);
}

} // namespace
