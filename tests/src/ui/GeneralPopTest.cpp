// The level-up and task reward pop: the reward row and star row, the explanatory text by kind of task, and
// the reward granted only on OK.

#include "src/ui/GeneralPop.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/login/LoginScene.h"
#include "src/res/ResPathManager.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/BaseDB.h"
#include "src/store/ItemData.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GameScene.h"
#include "tests/src/ui/GameUiFixture.h"

namespace {

// The height of 500 puts the top edge at 250 from the centre, which is where the row positions in
// LayoutsOfTheTwoPops are measured from.
const engine::Size kSize(660, 500);

// The task id is fixed at 9, the id of the trigger task that runTask sets up, while the pops get
// their own task id as a separate argument.
RewardStruct reward(int money, int exp, int stamina, int kValue, int pointerType = 0) {
    RewardStruct r;
    r.taskId = 9;
    r.money = money;
    r.exp = exp;
    r.stamina = stamina;
    r.kValue = kValue;
    r.pointerType = pointerType;
    return r;
}

// Adds to the screen images a data file, known texts, the icons of the rows and a running login
// scene. A test then makes a pop from a reward, reads its rows and labels or taps OK, and checks
// the player's amounts.
class GeneralPopTest : public gameui::GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writablePath() + "data_1.db3"));
        // The version matches the suffix of the data_1.db3 copied just above.
        ResPathManager::getInstance()->setDBVersion("1");
        // The rows go in before initData loads the texts, and after the base SetUp has copied
        // textDB.db3. Most texts carry their own id, so a failed comparison shows which row was
        // picked; 45 and 46 hold the "~B" placeholder instead.
        ASSERT_TRUE(BaseDB::executeSql(writablePath() + "textDB.db3",
                                       "insert into tb_text values (41, 'Level up!'), (42, 'Task done'),"
                                       "(43, 'You reached a new level.'), (44, 'Text 44'), (45, 'Meet ~B today'),"
                                       "(46, 'Work at ~B'), (47, 'Text 47'), (48, 'Text 48'), (49, 'Text 49');",
                                       nullptr));
        TextDB::getInstance()->initData();
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        // Blank frames stand in for the icons of both rows, so that the sprites can be made and
        // told apart by frame name.
        for (const char* name : {"ico_money.png", "ico_head.png", "ico_stamina.png", "ico_kv.png", "icon_ren.png",
                                 "star_04.png", "heart_04.png"})
            frames->addBlankFrame(name, engine::Size(40, 40));
        engine::Scene* scene = LoginScene::createScene();
        runScene(scene);
        // The GameScene is the first child of the scene that LoginScene creates, not the scene
        // itself; the pops are shown on it.
        host = dynamic_cast<GameScene*>(scene->getChildren().front());
        user = UserDB::getInstance()->getUserData(0);
        LoginDB::getInstance()->setTaskTotal(100);
    }
    // Gives null when the pop has no such row, which the tests use to check that a row was left
    // out.
    static engine::Node* row(GeneralPop* pop, const std::string& name) {
        return engine::testing::findByName(pop, name);
    }
    // The x of each item icon in the reward row, and the amounts shown.
    static std::vector<float> iconXs(GeneralPop* pop) {
        // Icons and amount labels are children of the same row, so the cast picks out the icons.
        // They come in child order, and a missing row gives an empty list.
        std::vector<float> xs;
        if (engine::Node* r = row(pop, "reward row"))
            for (engine::Node* child : r->getChildren())
                if (dynamic_cast<engine::Sprite*>(child))
                    xs.push_back(child->getPositionX());
        return xs;
    }
    static std::vector<std::string> amounts(GeneralPop* pop) {
        std::vector<std::string> texts;
        if (engine::Node* r = row(pop, "reward row"))
            for (engine::Node* child : r->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(child))
                    texts.push_back(label->getString());
        return texts;
    }
    // Touches the button's background sprite as a player would, instead of calling the handler. A
    // failed ASSERT leaves only this helper, so the calling test runs on.
    void tapOk(GeneralPop* pop) {
        BaseButton* ok = engine::testing::findByTag<BaseButton>(pop, GeneralPop::kOkTag);
        ASSERT_NE(ok, nullptr);
        tapNode(ok->getButtonSpriteBg());
    }
    // Makes a multi-point child of `kind` at `location` the current child of a task titled `title`: of the
    // main task, or of trigger task 9.
    void runTask(bool trigger, const std::string& title, MainManyPointType kind, int location) {
        // The runner is handed a raw pointer at the end, so the fixture keeps the item alive after
        // this method returns. The next call replaces it.
        item = std::make_unique<ItemData>();
        auto point = std::make_unique<PointerDirectData>();
        point->setMainPointType(kind);
        point->setlocationId(location);
        item->setpointerData(std::move(point));
        protodata::TaskDataPro record;
        record.set_title(title);
        TaskManager* runner = nullptr;
        if (trigger) {
            record.set_taskid(9);
            MainTaskDB::getInstance()->addTriggerTaskData(record);
            // Both the task's record and the player's "9:0" entry are in place before initTask, so
            // that the lookup by id 9 below finds a runner.
            ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_TriggerTasks, "9:0");
            TriggerTaskVecManager::getInstance()->initTask(0);
            runner = TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(9);
        } else {
            record.set_taskid(++mainTaskId); // the store keeps the first record of an id
            MainTaskDB::getInstance()->addMainTaskData(record);
            UserDB::getInstance()->setMainTaskId(mainTaskId);
            runner = MainTaskManagement::getInstance();
        }
        ASSERT_NE(runner, nullptr);
        runner->setCurItemData(item.get());
    }
    // Returns the explanatory text of a task pop that is never shown, since the text is set on
    // creation. Only the reward's pointer type and the pop's task id vary: taskText(1, 10) asks
    // for task 10 although the reward still says 9.
    std::string taskText(int pointerType, int taskId = 9) {
        RewardStruct r = reward(1, 0, 0, 0, pointerType);
        GeneralPop* pop = GeneralPop::createATaskPop(r, 1, taskId, kSize);
        return pop->getContentLabel()->getString();
    }

    GameScene* host = nullptr;
    // The player record as SetUp found it. A test that installs another record has to fetch that
    // one from UserDB.
    UserData* user = nullptr;
    std::unique_ptr<ItemData> item;
    // Raised before use, so the first main task of a test gets id 1, the next 2.
    int mainTaskId = 0;
};

// Items are centred on the row's 0 at 140 apart, in the order coins, experience, stamina, premium.
TEST_F(GeneralPopTest, RewardItemsAreCentred) {
    struct Case {
        RewardStruct r;
        std::vector<float> xs;
        std::vector<std::string> texts;
    };
    // With n items the first icon sits at -(n - 1) * 70: four start at -210, two at -70 and one
    // stands at 0. Zero and negative amounts take no place, so -5 coins with 7 stamina leaves a
    // single icon at 0.
    const Case cases[] = {
        {reward(150, 20, 0, 0), {-70, 70}, {"+150", "+20"}},
        {reward(0, 0, 0, 5), {0}, {"+5"}},
        {reward(1, 2, 3, 0), {-140, 0, 140}, {"+1", "+2", "+3"}},
        {reward(1, 2, 3, 4), {-210, -70, 70, 210}, {"+1", "+2", "+3", "+4"}},
        {reward(0, 0, 0, 0), {}, {}},
        {reward(-5, 0, 7, 0), {0}, {"+7"}},
    };
    for (const Case& c : cases) {
        GeneralPop* pop = GeneralPop::createATaskPop(c.r, 2, 9, kSize);
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(iconXs(pop), c.xs);
        EXPECT_EQ(amounts(pop), c.texts);
    }
    // The helpers above give empty lists for an empty row as well as for a missing one; this
    // checks that a reward of nothing makes no row at all.
    GeneralPop* pop = GeneralPop::createATaskPop(reward(0, 0, 0, 0), 2, 9, kSize);
    EXPECT_EQ(row(pop, "reward row"), nullptr);
}

TEST_F(GeneralPopTest, LayoutsOfTheTwoPops) {
    // The second argument is the task id here, and it wins over the 9 inside the reward. For a
    // task pop the second argument is the number of stars and the third the task id.
    GeneralPop* level = GeneralPop::createALevelPop(reward(10, 0, 0, 0), 3, kSize);
    EXPECT_TRUE(level->getIsLevelPop());
    EXPECT_EQ(level->getTaskId(), 3);
    EXPECT_EQ(level->getTitleLabel()->getString(), "Level up!");
    EXPECT_EQ(level->getContentLabel()->getString(), "You reached a new level.");
    EXPECT_FLOAT_EQ(row(level, "reward row")->getPositionY(), 250 - 60);
    EXPECT_EQ(row(level, "star row"), nullptr);
    EXPECT_FLOAT_EQ(level->getBgSprite()->getContentSize().width, 660);

    GeneralPop* taskPop = GeneralPop::createATaskPop(reward(10, 0, 0, 0), 3, 9, kSize);
    EXPECT_FALSE(taskPop->getIsLevelPop());
    EXPECT_EQ(taskPop->getTitleLabel()->getString(), "Task done");
    // The star row takes the place near the top edge, so the reward row sits at 160 here against
    // 190 in the level pop.
    EXPECT_FLOAT_EQ(row(taskPop, "star row")->getPositionY(), 250 - 20);
    EXPECT_FLOAT_EQ(row(taskPop, "reward row")->getPositionY(), 250 - 90);
    EXPECT_FLOAT_EQ(taskPop->getContentLabel()->getPositionX(), 20);
}

TEST_F(GeneralPopTest, StarsOrHeartsByThePointerTaskType) {
    GeneralPop* pop = GeneralPop::createATaskPop(reward(1, 0, 0, 0), 3, 9, kSize);
    engine::Node* stars = row(pop, "star row");
    ASSERT_EQ(stars->getChildrenCount(), 3u);
    // Three icons at 40 each make the row 120 wide and put the third at 2 * 40 = 80.
    EXPECT_FLOAT_EQ(stars->getContentSize().width, 120);
    EXPECT_FLOAT_EQ(stars->getChildren()[2]->getPositionX(), 80);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(stars->getChildren()[0])->getSpriteFrameName(), "star_04.png");

    // The type is read from GameManager while the pop is created, so it has to be set first.
    GameManager::getInstance()->setpointerTaskType(3);
    pop = GeneralPop::createATaskPop(reward(1, 0, 0, 0), 2, 9, kSize);
    stars = row(pop, "star row");
    ASSERT_EQ(stars->getChildrenCount(), 2u);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(stars->getChildren()[1])->getSpriteFrameName(), "heart_04.png");

    // Unlike the reward row, the star row exists even with nothing in it.
    EXPECT_EQ(row(GeneralPop::createATaskPop(reward(1, 0, 0, 0), 0, 9, kSize), "star row")->getChildrenCount(), 0u);
}

// Point kind 5 reads text 44 for a main task and text 47 for a trigger task.
TEST_F(GeneralPopTest, TextByKindOfTask) {
    // The reward's pointer type chooses the task that is asked: 0 the current main task, 1 the
    // trigger task with the pop's task id.
    runTask(false, "Cafe date", MainManyPoint_5, 10);
    EXPECT_EQ(taskText(0), "Text 44");
    runTask(true, "Side job", MainManyPoint_5, 10);
    EXPECT_EQ(taskText(1, 9), "Text 47");
    EXPECT_EQ(taskText(1, 10), ""); // no trigger task of that id

    struct Case {
        MainManyPointType kind;
        const char* text;
    };
    const Case cases[] = {{MainManyPoint_2, "Text 44"},
                          {MainManyPoint_3, "Text 48"},
                          {MainManyPoint_4, "Text 47"},
                          {MainManyPoint_6, "Text 49"},
                          {MainManyPoint_None, ""}};
    // Each round starts a new main task under a fresh id, so no case sees the kind of the one
    // before.
    for (const Case& c : cases) {
        runTask(false, "T", c.kind, 10);
        EXPECT_EQ(taskText(0), c.text) << c.kind;
    }
    // Type 7 takes text 46, "Work at ~B", although the current main task is of kind None and would
    // give no text. The placeholder becomes empty and not the main task's title "T".
    EXPECT_EQ(taskText(7), "Work at "); // a specific kind stays; no name was set
    EXPECT_EQ(taskText(4), "");
}

// Point kind 1 takes the text from the scenery type of its location; "~B" shows the task's title.
TEST_F(GeneralPopTest, PlaceholderShowsTheTaskTitleOrTheBranchName) {
    runTask(false, "Anna", MainManyPoint_1, 13); // 13 has scenery type 2
    EXPECT_EQ(taskText(0), "Meet Anna today");
    runTask(false, "Anna", MainManyPoint_1, 10); // type 1: no text
    EXPECT_EQ(taskText(0), "");
    runTask(true, "Side job", MainManyPoint_1, 13);
    EXPECT_EQ(taskText(1, 9), "Meet Side job today"); // the trigger task's own title

    // Pointer type 2 takes its text from the branch entry: the second field is the location and
    // the last the name for "~B". Location 13 gives text 45, as for a main task, but location 10
    // gives text 47 where a main task shows nothing.
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch, "3/13/0/2/1/0/Boss");
    EXPECT_EQ(taskText(2), "Meet Boss today");
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch, "3/10/0/2/1/0/Boss");
    EXPECT_EQ(taskText(2), "Text 47");
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch, "");
    EXPECT_EQ(taskText(2), "");
}

TEST_F(GeneralPopTest, OkGrantsTheRewardAndTellsTheLayer) {
    user->setlevel(2);
    user->setexp(100);
    user->setmax_exp(162);
    user->setstamina(20);
    user->setmax_stamina(17);
    user->setmoney(5);
    user->setkValue(1);
    // The same reward waits in the queue as the pop shows; OK has to take it out as well as grant
    // it.
    GameManager::getInstance()->getrewardQue().push_back(reward(150, 70, 3, 2));
    SceneryTaskLayer* layer = SceneryTaskLayer::create();
    host->addChild(layer);
    GeneralPop* pop = GeneralPop::createATaskPop(reward(150, 70, 3, 2), 1, 9, kSize);
    // The link goes both ways: the pop needs the layer to report to, and the layer's own pointer
    // to the pop must be cleared once the pop is gone.
    pop->setSceneryTaskLayer(layer);
    layer->setGeneralPop(pop);
    pop->show(host, PopAction_Scale);
    advance(0.3);
    EXPECT_EQ(user->getmoney(), 5); // nothing before OK

    tapOk(pop);
    EXPECT_EQ(user->getlevel(), 3); // 100 + 70 reached the maximum: one level, experience back to 0
    // 170 is 8 above the maximum of 162, and those 8 points are dropped rather than carried into
    // level 3.
    EXPECT_EQ(user->getexp(), 0);
    EXPECT_EQ(user->getstamina(), 23); // uncapped
    EXPECT_EQ(user->getmoney(), 155);
    EXPECT_EQ(user->getkValue(), 3);
    EXPECT_EQ(pop->getParent(), nullptr);
    EXPECT_TRUE(GameManager::getInstance()->getrewardQue().empty());
    EXPECT_EQ(layer->getGeneralPop(), nullptr);
    advance(0.1);
}

// A player record that notes which amounts change, in order.
class RecordingUserData : public UserData {
public:
    // Each setter notes its name and then calls the base, so the amounts still change as in a
    // plain record.
    explicit RecordingUserData(std::vector<std::string>& calls) : calls(calls) {}
    void setexp(int value) override { calls.push_back("exp"), UserData::setexp(value); }
    void setstamina(int value) override { calls.push_back("stamina"), UserData::setstamina(value); }
    void setmoney(int value) override { calls.push_back("money"), UserData::setmoney(value); }
    void setkValue(int value) override { calls.push_back("kValue"), UserData::setkValue(value); }

private:
    // Belongs to the test and must outlive every setter call on this record.
    std::vector<std::string>& calls;
};

TEST_F(GeneralPopTest, OkGrantsExperienceStaminaCoinsPremiumInThatOrder) {
    std::vector<std::string> calls;
    // Replaces the record that SetUp stored in `user`; the pop grants to whatever record UserDB
    // holds when OK is tapped.
    UserDB::getInstance()->setUserData(
        engine::makeObject(new RecordingUserData(calls), [](UserData&) { return true; }));
    // Leaves room for the 20 experience without a level-up, so a single "exp" entry is expected.
    UserDB::getInstance()->getUserData(0)->UserData::setmax_exp(100);
    GeneralPop* pop = GeneralPop::createATaskPop(reward(150, 20, 1, 2), 1, 9, kSize);
    pop->show(host, PopAction_Scale);
    advance(0.3);
    tapOk(pop);
    EXPECT_EQ(calls, (std::vector<std::string>{"exp", "stamina", "money", "kValue"}));
    advance(0.1);
}

TEST_F(GeneralPopTest, WithoutALayerThePopRemovesItself) {
    // No layer is set here, so the pop has to leave its parent by itself, and a reward of nothing
    // leaves the coins at 0.
    GeneralPop* pop = GeneralPop::createATaskPop(reward(0, 0, 0, 0), 1, 9, kSize);
    pop->show(host, PopAction_Scale);
    advance(0.3);
    tapOk(pop);
    EXPECT_EQ(pop->getParent(), nullptr);
    EXPECT_EQ(user->getmoney(), 0);
    advance(0.1);
}

// Reaching level 5 offers the second packages from the level-up pop only.
TEST_F(GeneralPopTest, LevelFiveOfferComesFromTheLevelPopOnly) {
    // The player is already at level 5, so it is the kind of pop, not the level, that holds the
    // offer back. This pop goes first, while the log has no download line yet.
    user->setlevel(5);
    GeneralPop* taskPop = GeneralPop::createATaskPop(reward(1, 0, 0, 0), 1, 9, kSize);
    taskPop->show(host, PopAction_Scale);
    advance(0.3);
    tapOk(taskPop);
    EXPECT_FALSE(log().contains("run file download start"));

    user->setlevel(4);
    // 630 + 10 = 640 reaches the maximum of 637, so OK on the level pop raises level 4 to 5.
    user->setexp(630);
    user->setmax_exp(637);
    GeneralPop* levelPop = GeneralPop::createALevelPop(reward(0, 10, 0, 0), 9, kSize);
    levelPop->show(host, PopAction_Scale);
    advance(0.3);
    tapOk(levelPop);
    EXPECT_EQ(user->getlevel(), 5);
    EXPECT_TRUE(log().contains("run file download start"));
}

} // namespace
