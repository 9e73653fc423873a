// The scene figure: how it dresses (player, non-player records, temporary people, ready-made armatures and
// names that may not become paths), its mouth and zoom by side, its talk bubble on the home scene (built,
// rebuilt, followed and removed), the codes it applies itself, that it leaves the talk-open flag of another
// talk alone, and that a figure that is gone hears nothing. Also a capture of a figure with its open bubble.

#include "src/scenery/People.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/testing/CaptureReader.h"
#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/task/GuideManager.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/scenery/FigureFixture.h"

namespace {

using engine::Vec2;
using figure_test::FigureTest;

class PeopleTest : public FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        player()->setclothes("1001,2001");
        talks({{101, oneLine("Hello there", {"#80001@Yes#", "#91005@Keep#", "#10004@Later#"})}});
    }
    // A figure set up as the scenery does it: on the person node, then given the home scene.
    People* figure(int peopleId, int talkId, _DialogueFront front = DialogueFront_Left,
                   _PersonBubbleType type = PersonBubble_Story) {
        People* person = People::create();
        person->setSceneryTaskLayer(layer);
        person->initPeople(peopleId, talkId, front, type);
        person->setBtnCallBack(recorder());
        node->addChild(person);
        person->setHomeScene(home);
        return person;
    }
    // The "end" event of a choice with that operation, as the bubble sends it.
    static BaseButton* endButton(TalkButtonData& choice, int operation) {
        choice.setoperation(operation);
        BaseButton* button = BaseButton::create();
        button->setName("end");
        button->setTalkBtnData(&choice);
        return button;
    }
};

// ---- dressing ---------------------------------------------------------------------------------------

TEST_F(PeopleTest, PlayerFigureIsTheLeadOnlyWithALayer) {
    People* alone = People::create();
    alone->initPeople(0, 0, DialogueFront_Left, PersonBubble_Story);
    EXPECT_EQ(armatureName(alone), "vuxo_test_rect");
    EXPECT_EQ(alone->getDecorationStr(), "1001,2001,");
    EXPECT_EQ(layer->getLeadPerson(), nullptr);

    People* lead = figure(0, 0);
    EXPECT_EQ(layer->getLeadPerson(), lead);
    EXPECT_EQ(lead->getDecorationStr(), "1001,2001,");
}

// The fallback outfits as the figure wears them: the last id of each part (hair, top, bottom, shoes).
constexpr const char* kStoryFallback = "2191,2021,2022,2023,";
constexpr const char* kTemporaryFallback = "2196,2053,2054,2055,";

TEST_F(PeopleTest, DressingByOutfit) {
    const std::pair<int, const char*> records[] = {
        {1200, "1001,2001"},        {1201, "null"},    {1202, "error"}, {1203, "rex_suit"},
        {1204, "../../writable/x"}, {1205, "rex suit"}};
    for (const auto& [uid, clothes] : records) {
        protodata::PlayerDataPro record = person(uid, "P" + std::to_string(uid));
        record.set_clothes(clothes);
        record.set_sex(1);
        TemporaryTaskManager::getInstance()->setTemporaryPeople(&record);
    }

    struct Case {
        int id;
        _PersonBubbleType type;
        const char* armature;
        const char* outfit;
        const char* why;
    } cases[] = {
        {kAnn, PersonBubble_Story, "vuxo_test_rect", "1001,2001,", "a story character's record"},
        {9, PersonBubble_Story, "vuxo_test_rect", kStoryFallback, "no record: the story fallback"},
        {9999, PersonBubble_Temporary, "vuxo_test_rect", kTemporaryFallback, "no temporary person: its fallback"},
        {1200, PersonBubble_Temporary, "vuxo_test_rect", "1001,2001,", "a temporary person's record"},
        {1201, PersonBubble_Temporary, "vuxo_test_rect", "", "\"null\" dresses the figure"},
        {1202, PersonBubble_Temporary, "vuxo_test_rect", "", "\"error\" dresses the figure"},
        {1203, PersonBubble_Temporary, "rex_suit", "", "a ready-made armature"},
        {1204, PersonBubble_Temporary, "vuxo_test_rect", kTemporaryFallback, "a path is no armature name"},
        {1205, PersonBubble_Temporary, "vuxo_test_rect", kTemporaryFallback, "a blank is no armature name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        People* person = figure(c.id, 0, DialogueFront_Left, c.type);
        EXPECT_EQ(armatureName(person), c.armature);
        EXPECT_EQ(person->getDecorationStr(), c.outfit);
    }
    People* rex = figure(1203, 0, DialogueFront_Left, PersonBubble_Temporary);
    ASSERT_NE(rex->getArmature(), nullptr);
    EXPECT_FLOAT_EQ(rex->getArmature()->getScaleX(), -0.9f) << "mirrored";
    EXPECT_FLOAT_EQ(rex->getArmature()->getScaleY(), 0.9f);
    // The story character's outfit and gender, the temporary person's gender.
    EXPECT_EQ(log().count("PeopleDB----no find playData"), 3u);
}

// ---- bubble -----------------------------------------------------------------------------------------

// Side 0 speaks from (-60, 390) and zooms 200 to the left of the middle; side 1 from (60, 390), -200.
TEST_F(PeopleTest, SideSetsTheMouthAndTheZoom) {
    struct Case {
        _DialogueFront front;
        Vec2 mouth;
        float offset;
    } cases[] = {{DialogueFront_Right, {-60, 390}, 200}, {DialogueFront_Left, {60, 390}, -200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.front);
        People* person = figure(kAnn, 101, c.front);
        EXPECT_EQ(person->getMouthPoint(), c.mouth);
        DialogueTalk* bubble = person->getTalkDialog();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getParent(), home);
        EXPECT_EQ(bubble->getPosition(), node->convertToWorldSpace(c.mouth));
        tapBubble(bubble);
        ASSERT_FALSE(home->getOpenedTalks().empty());
        EXPECT_EQ(home->getOpenedTalks().back().speaker, node);
        EXPECT_FLOAT_EQ(home->getOpenedTalks().back().offset, c.offset);
        person->removeFromParent();
        tick();
    }
}

TEST_F(PeopleTest, BubbleIsBuiltFollowedAndReportedToTheGuide) {
    People* person = figure(kAnn, 101);
    DialogueTalk* bubble = person->getTalkDialog();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getTalk_id(), 101);
    EXPECT_EQ(bubble->getPersonId(), kAnn);
    EXPECT_EQ(bubble->getNodeId(), 11);
    EXPECT_EQ(bubble->getLocalZOrder(), 4);
    EXPECT_EQ(person->getHolder(), node);
    GuideManager* guide = GuideManager::getInstance();
    EXPECT_EQ(guide->getReferNode_TalkFigure(), node);
    ASSERT_EQ(guide->getOpenedSteps().size(), 3u);
    EXPECT_EQ(guide->getOpenedSteps()[0].step, 1);
    EXPECT_EQ(guide->getOpenedSteps()[1].step, 5);
    EXPECT_EQ(guide->getOpenedSteps()[2].step, 14);

    node->setPosition(500, 120);
    tick();
    const Vec2 mouth = node->convertToWorldSpace(person->getMouthPoint());
    EXPECT_EQ(bubble->getPosition(), mouth);
    EXPECT_EQ(home->getCurTalkPosition(), mouth);
}

// A talk id of 0 keeps the task and removes the bubble 0.01 s later; a new talk rebuilds it then.
TEST_F(PeopleTest, SetTalkIdRebuildsTheBubbleLater) {
    People* person = figure(kAnn, 101);
    person->setTalkID(101, 4);
    DialogueTalk* first = person->getTalkDialog();
    EXPECT_EQ(first->getCurTaskId(), 0) << "not before the rebuild";
    advance(0.02);
    ASSERT_NE(person->getTalkDialog(), nullptr);
    EXPECT_NE(person->getTalkDialog(), first);
    EXPECT_EQ(person->getTalkDialog()->getCurTaskId(), 4);

    person->setTalkID(0, 5);
    EXPECT_EQ(person->getCurTaskId(), 4);
    EXPECT_NE(person->getTalkDialog(), nullptr);
    advance(0.02);
    EXPECT_EQ(person->getTalkDialog(), nullptr);
    EXPECT_EQ(engine::testing::findFirst<DialogueTalk>(home), nullptr);
}

// The figure's own codes on "end", then the owner's callback in every case.
TEST_F(PeopleTest, EndCodes) {
    People* twin = figure(kAnn, 7);
    People* person = figure(kAnn, 101);
    layer->setPeopleVec({twin, person});
    TimeManager::getInstance()->setCurTime(123456);
    TalkButtonData choice;

    person->setTalkPopRemove(false);
    person->talkCallBack(endButton(choice, 80001));
    EXPECT_EQ(person->getCurTalkID(), 101) << "80001 without TalkPopRemove changes nothing";
    EXPECT_EQ(twin->getCurTalkID(), 7);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "end");
    EXPECT_EQ(events[0].operation, 80001);
    EXPECT_EQ(home->getClosedTalks(), 1);

    person->talkCallBack(endButton(choice, 91004));
    EXPECT_TRUE(person->getTalkPopRemove());
    person->talkCallBack(endButton(choice, 91003));
    EXPECT_EQ(twin->getCurTalkID(), 0) << "the first figure of the same person";
    EXPECT_EQ(person->getCurTalkID(), 0);
    EXPECT_NE(person->getTalkDialog(), nullptr) << "the bubble stays until it is removed";
    person->talkCallBack(endButton(choice, 91005));
    EXPECT_FALSE(person->getTalkPopRemove());
    person->talkCallBack(endButton(choice, 10004));
    EXPECT_EQ(ManagerUserDataDes::getInstance()->getMainTaskCountTime(), "123456");
    EXPECT_EQ(events.size(), 5u);
}

// Through a real bubble: "open" zooms, the last choice's "end" closes the talk view, and "remove" takes the
// bubble away (kept while TalkPopRemove is false).
TEST_F(PeopleTest, TalkFromTapToRemove) {
    People* person = figure(kAnn, 101);
    tapBubble(person->getTalkDialog());
    advance(0.8);
    EXPECT_EQ(GuideManager::getInstance()->getClosedSteps(), std::vector<int>{30});
    tapNode(person->getTalkDialog()->getListBtnVec()[0]->getBtnScaleSpriteBg());
    ASSERT_TRUE(advanceUntil([this] { return events.size() == 3; }, 3.0));
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"open", "end", "remove"}));
    EXPECT_EQ(home->getClosedTalks(), 1);
    EXPECT_EQ(person->getCurTalkID(), 0);
    EXPECT_EQ(person->getTalkDialog(), nullptr);
    tick();
    EXPECT_EQ(engine::testing::findFirst<DialogueTalk>(home), nullptr);
    EXPECT_FALSE(GameManager::getInstance()->getTalkOpen());
}

// A figure's rebuild while another figure's talk is open leaves that talk's flag alone.
TEST_F(PeopleTest, RebuildDuringAnotherTalkKeepsTheFlag) {
    People* talking = figure(kAnn, 101);
    People* other = figure(kAnn, 101, DialogueFront_Right);
    other->removeFromParent();
    SceneryNode* far = SceneryNode::create();
    far->setPosition(900, 100);
    layer->addChild(far);
    far->addChild(other);
    other->setHomeScene(home);
    tapBubble(talking->getTalkDialog());
    advance(0.8);
    ASSERT_TRUE(talking->getTalkDialog()->holdsTalkOpen());
    other->setTalkID(101, 2);
    advance(0.1);
    EXPECT_TRUE(GameManager::getInstance()->getTalkOpen());
    EXPECT_TRUE(talking->getTalkDialog()->holdsTalkOpen());
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{101, 0}));
}

// A figure that leaves the scene takes its bubble with it; one that dies off the scene drops the bubble's
// callback; neither hears the bubble again.
TEST_F(PeopleTest, FigureThatIsGoneGetsNoCallBack) {
    People* person = figure(kAnn, 101);
    engine::RefPtr<DialogueTalk> bubble(person->getTalkDialog());
    tapBubble(bubble.get());
    advance(0.8);
    person->removeFromParent();
    tick();
    EXPECT_EQ(bubble->getParent(), nullptr);
    EXPECT_FALSE(bubble->getBtnCallBack());
    bubble->removeMe(0);
    EXPECT_EQ(events.size(), 1u) << "only the open event";
    EXPECT_FALSE(GameManager::getInstance()->getTalkOpen());

    // Never on the running scene: the bubble is on it, the figure dies with its node.
    engine::RefPtr<SceneryNode> offScene(SceneryNode::create());
    People* ghost = People::create();
    ghost->initPeople(kAnn, 101, DialogueFront_Left, PersonBubble_Story);
    ghost->setBtnCallBack(recorder());
    offScene->addChild(ghost);
    ghost->setHomeScene(home);
    engine::RefPtr<DialogueTalk> orphan(ghost->getTalkDialog());
    ASSERT_EQ(orphan->getParent(), home);
    offScene.reset();
    tick();
    EXPECT_EQ(orphan->getParent(), nullptr);
    EXPECT_FALSE(orphan->getBtnCallBack());
}

// Another scene replaces the home scene while a figure's talk is open: the figure and its bubble go with it.
TEST_F(PeopleTest, HomeSceneLeavesWithAnOpenTalk) {
    People* person = figure(kAnn, 101);
    tapBubble(person->getTalkDialog());
    advance(0.8);
    const size_t bubbles = engine::liveCountOf<DialogueTalk>();
    EXPECT_EQ(bubbles, 1u);
    runScene(engine::Scene::create());
    advance(0.1);
    EXPECT_EQ(engine::liveCountOf<DialogueTalk>(), 0u);
    EXPECT_EQ(engine::liveCountOf<People>(), 0u);
    EXPECT_FALSE(GameManager::getInstance()->getTalkOpen());
    EXPECT_EQ(events.size(), 1u);
}

// A capture of a figure speaking: the plate, the line and three choices under the bubble.
TEST_F(PeopleTest, CaptureOfAFigureWithItsOpenBubble) {
    talks({{110, oneLine("Hi", {"#1@One#", "#1@Two#", "#1@Three#"})}});
    People* person = figure(kAnn, 110);
    DialogueTalk* bubble = person->getTalkDialog();
    tapBubble(bubble);
    advance(1.0);
    ASSERT_EQ(bubble->getListBtnVec().size(), 3u);

    bool saved = false;
    engine::ScreenCapture::getInstance()->captureScreen([&saved](bool ok, const std::string&) { saved = ok; },
                                                        "talk.png");
    tick();
    ASSERT_TRUE(saved);
    engine::testing::CaptureReader shot(writablePath() + "talk.png");
    ASSERT_TRUE(shot.loaded());

    const engine::Rect plate = engine::testing::worldRect(bubble->getTopSprite());
    EXPECT_EQ(shot.at(plate.getMinX() + 5, plate.getMidY()), dialogue_test::kBlue) << "the plate";
    const engine::Rect badge = engine::testing::worldRect(bubble->getRankSprite());
    EXPECT_EQ(shot.at(badge.getMidX(), badge.getMidY()), dialogue_test::kMagenta) << "grade E";
    const engine::Rect line = engine::testing::worldRect(bubble->getTalkLabel());
    EXPECT_EQ(shot.at(line.getMaxX() - 60, line.getMaxY() + 5), dialogue_test::kWhite) << "the bubble around it";
    EXPECT_GT(shot.countOtherThan(line, dialogue_test::kWhite), 10u) << "the line's glyphs";
    for (BaseButton* button : bubble->getListBtnVec()) {
        const engine::Rect back = engine::testing::worldRect(button->getBtnScaleSpriteBg());
        EXPECT_EQ(shot.at(back.getMaxX() - 5, back.getMidY()), dialogue_test::kGreen) << button->getTag();
        const engine::Rect front = engine::testing::worldRect(button->getBtnScaleSpriteFront());
        EXPECT_EQ(shot.at(front.getMinX() + 3, front.getMidY()), dialogue_test::kYellow) << button->getTag();
    }
    const engine::Rect body = engine::testing::worldRect(person->getArmature());
    int painted = 0;
    for (float y = body.getMinY(); y < body.getMaxY(); y += 4)
        for (float x = body.getMinX(); x < body.getMaxX(); x += 4)
            painted += shot.at(x, y) != dialogue_test::kBlack ? 1 : 0;
    EXPECT_GT(painted, 20) << "the figure";
}

} // namespace
