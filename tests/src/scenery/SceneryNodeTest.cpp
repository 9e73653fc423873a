// The scenery node: node and action types by the type and action words, the destination of a scene button,
// the task star and lock of a button, following a target, the mail box's button, the point-task marker and
// the collect animation, the idle movements and touch sounds of animations.

#include "src/scenery/SceneryNode.h"

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ArmatureDriver.h"
#include "engine/testing/ArmatureFixture.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/scenery/PointTask.h"
#include "src/social/EmailPop.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "src/ui/SoundCtrl.h"
#include "tests/src/home/HomeFixture.h"

namespace {

// Builds single scenery nodes on a plain layer, with no scenery file and no home scene, and checks
// what initNode made of the type, action and command words. State that initNode depends on, such
// as unread mail, garbage or owned fitments, has to be set before it runs; taps, ticks and direct
// calls then exercise the finished node.
class SceneryNodeTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        loadIcons();
        // The frames go into the shared cache before any node is built, because nodes name their
        // pictures by frame.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resPath() + "scene/scenery_17.plist");
        layer = engine::Layer::create();
        runLayer(layer);
    }
    // Places every node at 300,200, so a test that taps two of them has to move one away.
    SceneryNode* node(const std::string& typ, const std::string& act, const std::string& cmd = "",
                      const std::string& pat = "sample_shop.png") {
        SceneryNode* n = SceneryNode::create();
        n->initNode(typ, engine::Vec2(300, 200), engine::Size(1, 1), engine::Vec2(-1, -1), pat, act, cmd, "");
        layer->addChild(n);
        return n;
    }
    // The frame name of the button's background tells which picture is showing: its own, the star
    // or the lock.
    std::string picture(SceneryNode* n) const { return n->getButton()->getButtonSpriteBg()->getSpriteFrameName(); }
    engine::Layer* layer = nullptr;
};

// The type word sets the node type and a default action; a known action word then replaces the
// action and leaves the node type alone. So "pointer" with "scene" stays a pointer node but acts
// as a scene button.
TEST_F(SceneryNodeTest, TypesByTheTypeWordThenTheActionWord) {
    struct Case {
        const char* typ;
        const char* act;
        _NodeType node;
        _ActType action;
        const char* why;
    } cases[] = {
        {"png", "list_bus", NodeType_Png, ActType_List, "a bus list is a travel list"},
        {"pointer", "scene", NodeType_Pointer, ActType_Scene, "the action word wins over the pointer's action"},
        {"btn", "scene", NodeType_Btn, ActType_Scene, "a scene button"},
        {"btn", "email", NodeType_Btn, ActType_Email, "the mail box"},
        {"png", "collection", NodeType_Png, ActType_Collection, "a collection point"},
        {"singlepointer", "", NodeType_SinglePointer, ActType_SinglePointer, "a single pointer"},
        {"person", "sit", NodeType_Person, ActType_None, "any other action word keeps the type's"},
        {"call", "", NodeType_Call, ActType_None, "the call place"},
        {"car", "", NodeType_Car, ActType_Car, "the car place"},
        {"rubbish", "", NodeType_Rubbish, ActType_Rubbish, "a piece of garbage"},
        {"ani", "furniture", NodeType_Ani, ActType_None, "an animated furniture slot"},
        {"lamp", "", NodeType_None, ActType_None, "an unknown type word keeps the constructor's type"},
        {"lamp", "list_plane", NodeType_None, ActType_List, "an unknown type still takes the action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SceneryNode* n = node(c.typ, c.act);
        EXPECT_EQ(n->getnodeType(), c.node);
        EXPECT_EQ(n->getactionType(), c.action);
        // The action text is kept as given even where it names no action type, as with "sit".
        EXPECT_EQ(n->getactionTypeStr(), c.act);
    }
}

// Which person nodes seat their figures: the action word "sit" at any of the places the command lists, or
// the command "sit" itself, which stands for place 0.
TEST_F(SceneryNodeTest, SeatsByTheActionWordOrTheCommand) {
    struct Case {
        const char* typ;
        const char* act;
        const char* cmd;
        bool seat;
        const char* why;
    } cases[] = {
        {"person", "sit", "14", true, "the action word seats at place 14"},
        {"person", "sit", "11,12", true, "and at every place it stands for"},
        {"person", "", "sit", true, "the command \"sit\", which stands for place 0"},
        {"person", "", "14", false, "a plain person node"},
        {"person", "3$21000", "14", false, "a story figure's node"},
        {"png", "sit", "", false, "only a person node seats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The action has to be the word "sit" itself: "3$21000" is an action text too, but it
        // seats nobody.
        EXPECT_EQ(node(c.typ, c.act, c.cmd)->isSeat(), c.seat);
    }
}

TEST_F(SceneryNodeTest, DestinationOfASceneButton) {
    // The current location matters to "back" alone: from 27 it leads to 20.
    GameManager::getInstance()->setcurLocationId(27);
    struct Case {
        const char* act;
        const char* cmd;
        // -1 stands for no destination. Leading digits are enough, so "31x" gives 31, while "abc"
        // yields no number and ends like "0". With the action "list" even a valid 131 is not read
        // as a destination.
        int location;
        const char* why;
    } cases[] = {
        {"scene", "back", 20, "back is the current city"},
        {"scene", "131", 131, "a location id"},
        {"scene", "31x", 31, "read from the start"},
        {"scene", "0", -1, "0 is no destination"},
        {"scene", "abc", -1, "no digits"},
        {"list", "131", -1, "not a scene button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(node("btn", c.act, c.cmd)->getLocationId(), c.location);
    }
}

TEST_F(SceneryNodeTest, TaskStarOnceAndLockPictures) {
    SceneryNode* n = node("btn", "scene", "131");
    n->setIsHaveTask(true);
    // A repeated call must not stack a second star on the button.
    n->setIsHaveTask(true);
    int stars = 0;
    // The children are counted, since a lookup by tag would find one star and hide a duplicate.
    for (engine::Node* child : n->getButton()->getChildren())
        stars += child->getTag() == SceneryNode::kTaskStarTag ? 1 : 0;
    EXPECT_EQ(stars, 1);
    EXPECT_NE(dynamic_cast<engine::Armature*>(n->getButton()->getChildByTag(SceneryNode::kTaskStarTag)), nullptr);
    EXPECT_EQ(picture(n), "btn_star.png");
    n->setIsHaveTask(false);
    EXPECT_EQ(n->getButton()->getChildByTag(SceneryNode::kTaskStarTag), nullptr);
    // The node has to remember its own picture, because both the star and the lock replace the one
    // on the button.
    EXPECT_EQ(picture(n), "sample_shop.png");
    // Locked after the task was cleared, so the lock picture is checked without a star in play.
    n->lockButton(true);
    EXPECT_TRUE(n->getisLock());
    EXPECT_EQ(picture(n), "btn_lock.png");
    n->lockButton(false);
    EXPECT_EQ(picture(n), "sample_shop.png");
}

// The offset is in the target's scaled units: at scale 0.5 the node stands at the target's point of twice it.
TEST_F(SceneryNodeTest, FollowsItsTargetInScaledUnits) {
    engine::Node* target = engine::Node::create();
    target->setPosition(100, 50);
    // A scale other than 1 is needed here; at 1 the scaled and the plain offset would be the same.
    target->setScale(0.5f);
    layer->addChild(target);
    SceneryNode* n = node("pointer", "");
    n->updataPos();
    EXPECT_EQ(n->getPosition(), engine::Vec2(300, 200)) << "no target: stays";
    // The offset 40,-20 divided by the scale 0.5 is the target's own point 80,-40. Scaled back it
    // lies 40,-20 from the target's position: 100 + 40 = 140 and 50 - 20 = 30.
    n->setPointerTarget(target, engine::Vec2(40, -20));
    n->updataPos();
    EXPECT_EQ(n->getPosition(), target->convertToWorldSpace(engine::Vec2(80, -40)));
    EXPECT_EQ(n->getPosition(), engine::Vec2(140, 30));
}

// The mail box's button never reaches the layer; with no home scene nothing opens.
TEST_F(SceneryNodeTest, MailBoxButtonOpensTheMailBoxOnly) {
    // The reference keeps the scene alive for the whole test, as it is neither run nor added to a
    // parent. The mail node learns of it further down, so the first tap finds no home scene.
    engine::RefPtr<HomeScene> home(HomeScene::create());
    int calls = 0;
    SceneryNode* mail = node("btn", "email", "", "sample_mail.png");
    SceneryNode* shop = node("btn", "scene", "171");
    // Both nodes start at the same point; apart, each tap reaches one button.
    shop->setPosition(600, 200);
    // Both nodes get the same callback, so a count that stays at 0 after the mail tap shows that
    // the mail button bypasses it.
    for (SceneryNode* n : {mail, shop})
        n->setCallback([&calls](engine::Ref*) { ++calls; });
    EXPECT_EQ(mail->getButton()->getTag(), SceneryNode::kEmailTag);
    tapNode(mail->getButton()->getButtonSpriteBg());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(byName("email pop"), nullptr) << "no home scene: nothing opens";
    tapNode(shop->getButton()->getButtonSpriteBg());
    EXPECT_EQ(calls, 1);

    // From here on the node has a place to open the mail box in.
    mail->setHomeScene(home.get());
    mail->clickNode(mail->getButton());
    // The search starts at the home scene, since that scene is not the running one.
    EXPECT_NE(byName("email pop", home.get()), nullptr);
    // The one call is still the shop's; opening the mail box added none.
    EXPECT_EQ(calls, 0 + 1);
}

// A second marker replaces the first, which no longer answers; ending plays the point-done sound even
// without a marker.
TEST_F(SceneryNodeTest, MarkersReplaceAndEnd) {
    SoundCtrl::getInstance()->initEffect();
    // Enough stamina for the cost of 3, so that the second tap can pay.
    UserDB::getInstance()->getUserData(0)->setstamina(10);
    SceneryNode* n = node("pointer", "", "1");
    std::vector<engine::Ref*> senders;
    n->setCallback([&senders](engine::Ref* sender) { senders.push_back(sender); });
    auto first = std::make_shared<PData>();
    auto second = std::make_shared<PData>();
    first->spending = second->spending = 3;
    first->isSingle = second->isSingle = true; // carry their own cost
    n->startPoint(first);
    PointTask* old = n->getPointTask();
    n->startPoint(second);
    EXPECT_EQ(old->getParent(), nullptr) << "the old marker left";
    // The node holds the very record it was given, not a copy, so progress made through the marker
    // shows in the test's own pointer.
    EXPECT_EQ(n->getPData(), second.get());
    int markers = 0;
    for (engine::Node* child : n->getChildren())
        markers += dynamic_cast<PointTask*>(child) ? 1 : 0;
    EXPECT_EQ(markers, 1);
    n->getPointTask()->tap(); // opens
    n->getPointTask()->tap(); // pays
    ASSERT_EQ(senders.size(), 1u);
    // The marker takes the tap, but the callback gets the node as its sender, so a listener can
    // tell which place was paid for.
    EXPECT_EQ(senders[0], n) << "the layer hears the node";
    EXPECT_EQ(second->progress, 1);

    // Earlier sounds are dropped, so that the count below covers the two endings alone.
    engine::AudioEngine::getInstance()->clearCalls();
    n->endPoint();
    // By now the marker is gone, and the sound must still play: two calls, two sounds.
    n->endPoint();
    EXPECT_EQ(n->getPData(), nullptr);
    int sounds = 0;
    for (const engine::AudioCall& call : engine::AudioEngine::getInstance()->callsOf(engine::AudioCallKind::PlayEffect))
        sounds += call.path.find("zhizhenwancheng") != std::string::npos ? 1 : 0;
    EXPECT_EQ(sounds, 2);
}

TEST_F(SceneryNodeTest, CollectPlaysOnlyWhereTheArmatureHasIt) {
    SceneryNode* cat = node("ani", "", "", "animation/sample_cat.ExportJson");
    ASSERT_NE(cat->getAniArmature(), nullptr);
    cat->playCollecting();
    // The whole list is compared: "collect" once and nothing else. The node has no ani text, so no
    // idle movement can mix in.
    EXPECT_EQ(engine::testing::playedMovements(cat->getAniArmature()), std::vector<std::string>{"collect"});
    // A picture node has no armature, and the call must pass without touching one.
    SceneryNode* plain = node("png", "");
    plain->playCollecting(); // no armature: nothing
    EXPECT_EQ(plain->getAniArmature(), nullptr);
}

// Garbage shows only while it lies in the apartment.
TEST_F(SceneryNodeTest, RubbishShowsWhileItsGarbageLies) {
    for (const bool lying : {true, false}) {
        SceneryNode* n = SceneryNode::create();
        // The list holds the ids of the garbage still lying about and must be set before initNode,
        // which looks for the command "7" in it: 3,7 has it, 3 alone does not.
        n->setRubishData(lying ? std::vector<int>{3, 7} : std::vector<int>{3});
        n->initNode("rubbish", engine::Vec2(), engine::Size(1, 1), engine::Vec2(0.5f, 0), "sample_rubbish.png", "", "7",
                    "");
        // The button exists in both cases; cleared garbage is hidden, not left out.
        ASSERT_NE(n->getRubbishButton(), nullptr);
        EXPECT_EQ(n->getRubbishButton()->isVisible(), lying);
    }
}

// An animation node of the armature `name` (written below animation/ with an "idle" movement, 80 x 60).
class SceneryAnimalTest : public SceneryNodeTest {
protected:
    // The armature's name is a parameter because the touch sound depends on it. The file is
    // written before initNode, which loads it by path.
    SceneryNode* animal(const std::string& name, const std::string& act = "", const std::string& cmd = "",
                        const std::string& ani = "") {
        engine::testing::ArmatureFixture figure(name, engine::Size(80, 60));
        figure.bone("body").movement("idle", 10);
        // ASSERT_TRUE can't be used in a function that returns a value, so a failed write is
        // recorded and the caller's check for a missing armature ends the test.
        EXPECT_TRUE(figure.write(resPath() + "animation/" + name + ".ExportJson"));
        SceneryNode* n = SceneryNode::create();
        n->initNode("ani", engine::Vec2(300, 200), engine::Size(1, 1), engine::Vec2(0, 0),
                    "animation/" + name + ".ExportJson", act, cmd, ani);
        // The counter runs on across nodes and taps, so tests reset it before each tap they
        // measure.
        n->setCallback([this](engine::Ref*) { ++callbacks; });
        layer->addChild(n);
        return n;
    }
    // The paths in the order played since the last clearCalls().
    std::vector<std::string> effects() const {
        std::vector<std::string> paths;
        for (const engine::AudioCall& call :
             engine::AudioEngine::getInstance()->callsOf(engine::AudioCallKind::PlayEffect))
            paths.push_back(call.path);
        return paths;
    }
    int callbacks = 0;
};

TEST_F(SceneryAnimalTest, IdleMovementPlaysEveryFewSeconds) {
    struct Case {
        const char* ani;
        // Both are totals since the node was made, so 2 means one more play, not two more.
        size_t first, later; // plays after 0.6 s, after 4.2 s
        const char* why;
    } cases[] = {
        {"idle,3", 1, 2, "at the first tick, then when the 3 s ran out"},
        {"idle", 0, 0, "a movement without seconds never plays"},
        {"sleep,3", 0, 0, "a movement the armature lacks never plays"},
        {"", 0, 0, "no ani text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SceneryNode* cat = animal("sample_pet", "", "", c.ani);
        ASSERT_NE(cat->getAniArmature(), nullptr);
        // "idle,3" plays within this span and then waits 3 s. The second play falls inside the
        // next 3.6 s and a third would come after about 6 s, so the count is exact at both points.
        advance(0.6);
        EXPECT_EQ(engine::testing::playedMovements(cat->getAniArmature()).size(), c.first);
        advance(3.6);
        EXPECT_EQ(engine::testing::playedMovements(cat->getAniArmature()).size(), c.later);
        // Removed so that it doesn't keep ticking beside the node of the next case.
        cat->removeFromParent();
    }
}

// A touch inside the armature's box barks or mews for a visible named armature and always calls back; the
// touch is never claimed.
TEST_F(SceneryAnimalTest, TouchSoundsAndCallbacks) {
    struct Case {
        const char* name;
        const char* act;
        bool unreadMail;
        std::vector<std::string> sounds;
        const char* why;
    } cases[] = {
        {"dh_s_wangcai", "", false, {"effect_music/gou.mp3"}, "a visible dog barks"},
        {"dh_s_miaomi", "", false, {"effect_music/maojiao.mp3"}, "a visible cat mews"},
        {"dh_s_wangcai", "email", false, {}, "a mail box hidden without unread mail: silent, still calls back"},
        {"dh_s_wangcai", "email", true, {"effect_music/gou.mp3"}, "with unread mail it shows"},
        {"sample_pet", "", false, {}, "an armature without a sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set before the node is made, because it decides whether a mail box armature shows.
        UserDB::getInstance()->setisUnreadMail(c.unreadMail);
        SceneryNode* pet = animal(c.name, c.act);
        ASSERT_NE(pet->getAniArmature(), nullptr);
        // The unread flag matters to the "email" action alone; the other animals show without
        // mail.
        EXPECT_EQ(pet->getAniArmature()->isVisible(), std::string(c.act) != "email" || c.unreadMail);
        // Sounds from building the node or from the case before must not count.
        engine::AudioEngine::getInstance()->clearCalls();
        callbacks = 0;
        // The armature is 80 x 60, so 40,30 is its middle. Converting from the node's own space
        // keeps the tap right wherever the node stands.
        tap(pet->convertToWorldSpace(engine::Vec2(40, 30)));
        EXPECT_EQ(effects(), c.sounds);
        EXPECT_EQ(callbacks, 1);
        callbacks = 0;
        // 200 lies well past the right edge at 80, at the same height, so the width alone rules it
        // out.
        tap(pet->convertToWorldSpace(engine::Vec2(200, 30)));
        EXPECT_EQ(callbacks, 0) << "outside the box";
        // The next animal stands at the same point; if this one stayed, both would answer the tap
        // and the callback count would be 2.
        pet->removeFromParent();
    }
}

TEST_F(SceneryAnimalTest, VisitShowsOnlyTheVisitedPlayersFitments) {
    // While visiting, an "ani" node without an action word becomes a fitment, where it would
    // otherwise have no action, and its command is looked up among the visited player's fitments.
    GameManager::getInstance()->setCurVisitOtherPeopleApartment(true);
    struct Case {
        const char* act;
        const char* cmd;
        bool visible;
        _ActType action;
        const char* why;
    } cases[] = {
        {"", "5", true, ActType_Fitment, "an owned fitment"},
        {"", "6", false, ActType_Fitment, "not owned: hidden"},
        {"email", "6", false, ActType_Email, "the mail box keeps its action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // With unread mail a mail box would normally show, so the hidden one in the third case
        // comes from the visit rule.
        UserDB::getInstance()->setisUnreadMail(true);
        SceneryNode* n = SceneryNode::create();
        // Given before initNode, which compares the command with it: "5" is in the list and shows,
        // "6" is not and hides.
        n->setFitmentData({"5"});
        n->initNode("ani", engine::Vec2(), engine::Size(1, 1), engine::Vec2(0, 0), "animation/sample_cat.ExportJson",
                    c.act, c.cmd, "");
        // A fitment the player doesn't own still gets its armature; it is made invisible.
        ASSERT_NE(n->getAniArmature(), nullptr);
        EXPECT_EQ(n->getAniArmature()->isVisible(), c.visible);
        EXPECT_EQ(n->getactionType(), c.action);
    }
}

} // namespace
