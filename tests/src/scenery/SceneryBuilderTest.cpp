// The scenery builder: components become nodes by the file's texts, the lookups keep the right node, the
// ground and the private car; files that are missing or malformed build an empty scenery.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "src/scenery/People.h"
#include "src/scenery/SceneryDB.h"
#include "src/scenery/SceneryHomeLayer.h"
#include "src/store/FurnitureDB.h"
#include "src/store/GameStoryDB.h"
#include "tests/src/scenery/SceneryFixture.h"

namespace {

using scenery_test::SceneryTest;

// Builds scenery layers from small JSON texts and checks which nodes, lookup maps and helper
// layers come out. A test puts its data in place first, has the layer built for a scenery number
// and a location, then reads the result back through the layer's getters. The first tests cover
// how a component's texts become a node and which node a lookup keeps when keys collide. The later
// ones cover the ground's physics body, the visibility of the travel lists, and input that is
// absent or of the wrong kind.
class SceneryBuilderTest : public SceneryTest {
protected:
    // Scenery 90 of one 1136-point layer holding `components`, built at location 131.
    SceneryHomeLayer* one(const std::string& components) {
        // The text has to be written before the build, which finds it by the same number 90. Loops
        // call this helper again and again, so each call puts its components in place of the
        // previous ones.
        oneLayer(90, 1136, components);
        return build(SceneryHomeLayer::create(), 90, 131);
    }
};

TEST_F(SceneryBuilderTest, ComponentsReadByTheirTexts) {
    // The fields after `component` are what the built node has to report; `why` only labels a
    // failure.
    struct Case {
        const char* why;
        const char* component;
        engine::Vec2 position;
        engine::Vec2 scale;
        _NodeType node;
        _ActType act;
        const char* cmd;
    };
    // A text with one field is treated differently by key: pos "40" fills the gap with 0 and gives
    // (40, 0), while sca 1 is dropped as a whole and leaves (1, 1). The act key also depends on
    // the type: "list_car" turns a car's action into ActType_List, "sit" leaves the rubbish action
    // alone, and "4$1200" on a person sets no action.
    const Case cases[] = {
        {"a picture with the defaults",
         R"({"typ": "png", "pos": "120,35", "pat": "pic.png"})",
         {120, 35},
         {1, 1},
         NodeType_Png,
         ActType_None,
         ""},
        {"integers by the atoi rule, decimals kept",
         R"({"typ": "png", "pos": "12.7,3", "sca": "0.5,0.8"})",
         {12, 3},
         {0.5f, 0.8f},
         NodeType_Png,
         ActType_None,
         ""},
        {"a number in cmd reads as its text; sca as the number 1 is one field, the default stays",
         R"({"typ": "btn", "pos": "1,2", "sca": 1, "pat": "pic.png", "act": "scene", "cmd": 1003})",
         {1, 2},
         {1, 1},
         NodeType_Btn,
         ActType_Scene,
         "1003"},
        {"anc with one field keeps the default, nothing else changes",
         R"({"typ": "png", "pos": "5,6", "anc": "0.5"})",
         {5, 6},
         {1, 1},
         NodeType_Png,
         ActType_None,
         ""},
        {"pos with one field reads 0 for the other",
         R"({"typ": "png", "pos": "40"})",
         {40, 0},
         {1, 1},
         NodeType_Png,
         ActType_None,
         ""},
        {"call", R"({"typ": "call", "pos": "1,1"})", {1, 1}, {1, 1}, NodeType_Call, ActType_None, ""},
        {"an action word replaces the type word's",
         R"({"typ": "car", "pos": "0,0", "act": "list_car"})",
         {0, 0},
         {1, 1},
         NodeType_Car,
         ActType_List,
         ""},
        {"no action word keeps the type word's",
         R"({"typ": "rubbish", "pos": "0,0", "act": "sit", "cmd": "4"})",
         {0, 0},
         {1, 1},
         NodeType_Rubbish,
         ActType_Rubbish,
         "4"},
        {"a person with a figure: its act is no action word",
         R"({"typ": "person", "pos": "0,0", "act": "4$1200"})",
         {0, 0},
         {1, 1},
         NodeType_Person,
         ActType_None,
         ""},
        {"an unknown type word", R"({"typ": "statue", "pos": "0,0"})", {0, 0}, {1, 1}, NodeType_None, ActType_None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SceneryHomeLayer* layer = one(c.component);
        // The lookup below goes into layer 0, so its presence is asserted first; a failed ASSERT
        // ends the whole test, not just this case.
        ASSERT_EQ(layer->getLayerNodes().size(), 1u);
        SceneryNode* node = nodeOf(layer, 0, "");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getPosition(), c.position);
        EXPECT_FLOAT_EQ(node->getScaleX(), c.scale.x);
        EXPECT_FLOAT_EQ(node->getScaleY(), c.scale.y);
        EXPECT_EQ(node->getnodeType(), c.node);
        EXPECT_EQ(node->getactionType(), c.act);
        EXPECT_EQ(node->getactionCommand(), c.cmd);
        // Takes this case's layer out of the scene before the next one is built; neither `layer`
        // nor `node` is used afterwards.
        layer->removeFromParent();
    }
}

TEST_F(SceneryBuilderTest, LookupsKeepTheirNode) {
    // The components collide on purpose: two persons claim 32, two furniture slots claim "5", and
    // the last picture carries three pointer entries of which one is too short. Their differing x
    // positions let the checks tell which node won.
    SceneryHomeLayer* layer = one(R"({"typ": "person", "pos": "0,0", "cmd": "31,32"},)"
                                  R"({"typ": "person", "pos": "9,0", "cmd": "32"},)"
                                  R"({"typ": "person", "pos": "20,0", "act": "4$1200", "cmd": "33"},)"
                                  R"({"typ": "png", "pos": "1,0", "act": "furniture", "cmd": "5"},)"
                                  R"({"typ": "ani", "pos": "2,0", "act": "furniture", "cmd": "5"},)"
                                  R"({"typ": "png", "pos": "3,0", "pat": "pic.png", "ppp": "5,0,-80;6,40,-80;7,1"})");
    const std::map<int, SceneryNode*> persons = layer->getPersonVec();
    ASSERT_EQ(persons.count(31), 1u);
    EXPECT_EQ(persons.at(31)->getPositionX(), 0);
    // One person node may stand under several ids: "31,32" registers the node at x 0 twice, and
    // the node at x 9 finds 32 already taken.
    EXPECT_EQ(persons.at(32), persons.at(31)) << "a later person node does not replace the first under 32";
    ASSERT_EQ(persons.count(33), 1u);
    People* figure = nullptr;
    // Keeps the first child that is a People; once one is found the cast is no longer tried.
    for (engine::Node* child : persons.at(33)->getChildren())
        figure = figure ? figure : dynamic_cast<People*>(child);
    ASSERT_NE(figure, nullptr);
    // The act text "4$1200" splits at the dollar sign into person 4 and talk 1200.
    EXPECT_EQ(figure->getPeopleID(), 4);
    EXPECT_EQ(figure->getCurTalkID(), 1200);
    EXPECT_FALSE(figure->getTalkPopRemove());

    // Slots are keyed by the command text and follow the opposite rule to persons: the png at x 1
    // gives way to the ani at x 2.
    ASSERT_EQ(layer->getFurnitureSlots().size(), 1u);
    EXPECT_EQ(layer->getFurnitureSlots().at("5")->getPositionX(), 2) << "the later slot of a key is the one kept";
    EXPECT_EQ(layer->getFurnitureSlots().at("5")->getnodeType(), NodeType_Ani);

    const std::map<int, SceneryNode*>& markers = layer->getPointerMarkers();
    ASSERT_EQ(markers.size(), 2u) << "the trailing ';' adds nothing; an entry of two fields is skipped";
    // An entry reads as key, x offset, y offset, so "6,40,-80" is stored under 6 with the offset
    // (40, -80).
    EXPECT_EQ(markers.at(5)->getPointerOffset(), engine::Vec2(0, -80));
    EXPECT_EQ(markers.at(6)->getPointerOffset(), engine::Vec2(40, -80));
    EXPECT_EQ(markers.at(6)->getactionType(), ActType_Pointer);
    // The marker hangs in the pointer layer and not beside its picture, so its position has to
    // include the picture's own: (3, 0) plus (40, -80) gives (43, -80).
    EXPECT_EQ(markers.at(6)->getParent(), layer->getpointerLayer());
    EXPECT_TRUE(log().contains("has 2 of three fields; skipped"));
    // A marker stands on its target's point in world space.
    EXPECT_EQ(markers.at(6)->getPosition(), engine::Vec2(43, -80));
}

TEST_F(SceneryBuilderTest, TheLaterFullWidthLayerHoldsTheGround) {
    // The first and third layers are as wide as the root's 2000 and the second is not, so both the
    // width match and the choice between two matches are put to the test.
    sceneryFile(91, R"({"layer": [{"width": 2000, "component": []}, {"width": 1500, "component": []},)"
                    R"( {"width": 2000, "component": []}], "width": 2000})");
    SceneryHomeLayer* layer = build(SceneryHomeLayer::create(), 91, 131);
    ASSERT_EQ(layer->getLayerNodes().size(), 3u);
    EXPECT_EQ(layer->getMainLayer(), layer->getLayerNodes()[2]);
    EXPECT_EQ(layer->getLayerNodes()[0]->getChildByTag(SceneryLayer::kGroundTag), nullptr);
    engine::Node* ground = layer->getLayerNodes()[2]->getChildByTag(SceneryLayer::kGroundTag);
    ASSERT_NE(ground, nullptr);
    // The x is half the layer's width, 2000 / 2 = 1000; with a box 2000 wide around that centre,
    // the ground spans x 0 to 2000.
    EXPECT_EQ(ground->getPosition(), engine::Vec2(1000, 380));
    EXPECT_EQ(ground->getLocalZOrder(), 6);
    const engine::PhysicsBody* body = engine::PhysicsBody::ofNode(ground);
    ASSERT_NE(body, nullptr);
    const engine::PhysicsShape* shape = body->getShape(0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getType(), engine::PhysicsShape::Type::EdgeBox);
    EXPECT_EQ(shape->getSize(), engine::Size(2000, 600));
    EXPECT_FLOAT_EQ(shape->getBorder(), 3);
    EXPECT_FLOAT_EQ(shape->getDensity(), 0.1f);
    EXPECT_FLOAT_EQ(shape->getFriction(), 0.5f);
    EXPECT_FLOAT_EQ(shape->getRestitution(), 1.0f);
    // Tag and draw order both equal the index in the file, so a layer can be found by its tag and
    // later layers lie in front of earlier ones.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layer->getLayerNodes()[i]->getTag(), static_cast<int>(i));
        EXPECT_EQ(layer->getLayerNodes()[i]->getLocalZOrder(), static_cast<int>(i));
    }
}

TEST_F(SceneryBuilderTest, PlaneListHidesTheCarListEvenWithAPrivateCar) {
    database("CREATE TABLE IF NOT EXISTS furniture (id INTEGER, loc_id INTEGER, pos_id INTEGER, index_id INTEGER,"
             " price_type INTEGER, price INTEGER, star_type INTEGER, star_num INTEGER, show_type INTEGER,"
             " title TEXT, theme_ids TEXT);"
             "INSERT INTO furniture VALUES (501, 2, 3, 4, 1, 10, 0, 0, 1, 0, '');");
    // The row for 501 is inserted before the table is loaded, and the private car is set before
    // the build, because its button is created along with the scenery.
    FurnitureDB::getInstance()->initData();
    GameStoryDB::getInstance()->setPrivateCar(501);
    SceneryHomeLayer* layer = build(SceneryHomeLayer::create(), 40, 40);
    ASSERT_NE(layer->getCarNode(), nullptr);
    ASSERT_NE(layer->getPrivateCarButton(), nullptr);
    EXPECT_EQ(layer->getPrivateCarButton()->getParent(), layer->getCarNode());
    // A negative local order draws the button behind the car node it belongs to.
    EXPECT_EQ(layer->getPrivateCarButton()->getLocalZOrder(), -1);
    ASSERT_NE(layer->getCarListNode(), nullptr);
    ASSERT_NE(layer->getBusListNode(), nullptr);
    ASSERT_NE(layer->getPlaneListNode(), nullptr);
    // All three list nodes exist at the same time; only their visibility decides which one the
    // player gets.
    EXPECT_FALSE(layer->getCarListNode()->isVisible());
    EXPECT_FALSE(layer->getBusListNode()->isVisible());
    EXPECT_TRUE(layer->getPlaneListNode()->isVisible());
}

TEST_F(SceneryBuilderTest, UnreadableFilesBuildAnEmptyScenery) {
    // A null `json` means that nothing is written for 92. That case has to stay first in the
    // table, since the later cases do write a text under this number.
    struct Case {
        const char* why;
        const char* json; // null: no file
        const char* logged;
    };
    // Two cases hold nearly complete data. A layer's own width of 10 does not stand in for the
    // root's, and a valid layer array is refused when "width" comes before it, so member order
    // matters.
    const Case cases[] = {
        {"no file", nullptr, "no scenery file for 92"},
        {"not JSON", "{\"layer\": [", "is not JSON"},
        {"no root width", R"({"layer": [{"width": 10, "component": [{"typ": "png", "pos": "1,1"}]}]})",
         "no numeric \"width\""},
        {"no layer array first", R"({"width": 10, "layer": []})", "first member is no layer array"},
        {"a root that is no object", "[1, 2]", "the root is no object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.json)
            sceneryFile(92, c.json);
        SceneryHomeLayer* layer = build(SceneryHomeLayer::create(), 92, 131);
        EXPECT_TRUE(layer->getLayerNodes().empty());
        EXPECT_EQ(layer->getSceneryWidth(), 0);
        // The pointer and collect layers do not depend on the file, so code using them finds them
        // in an empty scenery too.
        EXPECT_NE(layer->getpointerLayer(), nullptr);
        EXPECT_NE(layer->getCollectLayer(), nullptr);
        // The expected messages all differ, so one left in the log by an earlier case cannot pass
        // for this one's.
        EXPECT_TRUE(log().contains(c.logged));
        layer->removeFromParent();
    }
}

TEST_F(SceneryBuilderTest, LayersAndComponentsOfTheWrongKindReadEmpty) {
    // Layer 0 is a number, layer 1 has an object where the component array belongs, and layer 2
    // mixes a number with an object whose typ is an array.
    sceneryFile(93, R"({"layer": [7, {"width": "800", "component": {"typ": "png"}},)"
                    R"( {"width": 800, "component": [3, {"typ": ["png"], "pos": "1,2"}]}], "width": 800})");
    SceneryDB* db = SceneryDB::getInstance();
    // Elements of the wrong kind still count, which keeps the indexes in step with the file.
    EXPECT_EQ(db->getLayerSize(93), 3);
    EXPECT_EQ(db->getLayerValueByField(93, 0, "width"), "");
    EXPECT_EQ(db->getLayerValueByField(93, 1, "width"), "800");
    // An object in place of the component array counts as no components, even though it looks like
    // one.
    EXPECT_EQ(db->getComponentSize(93, 1), 0);
    EXPECT_EQ(db->getComponentValueByField(93, 2, 0, "typ"), "");
    EXPECT_EQ(db->getComponentValueByField(93, 2, 1, "typ"), "") << "an array reads as the empty text";
    EXPECT_EQ(db->getComponentValueByField(93, 2, 1, "pos"), "1,2");
    // Index 9 is past the three layers and gives the empty text instead of failing.
    EXPECT_EQ(db->getComponentValueByField(93, 9, 0, "pos"), "");
    SceneryHomeLayer* layer = build(SceneryHomeLayer::create(), 93, 131);
    EXPECT_EQ(layer->getLayerNodes().size(), 3u);
    // The number 3 and the object with the array typ each still become a node, and the ground is
    // the third child.
    EXPECT_EQ(layer->getLayerNodes()[2]->getChildrenCount(), 3u) << "two components and the ground";
}

} // namespace
